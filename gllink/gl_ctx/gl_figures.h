#pragma once
// Figures of the OpenGL context: a group of entities drawn under the figure's transform from
// display lists of its own, and a deformable figure whose callback draws immediately.

#include "gllink/gl_utl/gl_lists.h"
#include "intersct/interface/tk_list.h"
#include "viewkit/display/figures.h"

class gl_context;

class gl_figure : public rendering_figure {
    GLSceneList scene_;
    gl_context *context_;
    int drawn_ = 0;

public:
    gl_figure(ENTITY_LIST const &entities, gl_context *context, texture_list *textures);
    gl_figure(gl_figure const &) = delete;
    gl_figure &operator=(gl_figure const &) = delete;
    ~gl_figure() override;

    void draw(view3d *view) override;
    void erase(view3d *view, int keep) override;
    void draw_figure(view3d *view);
    int drawn() const { return drawn_; }
};

class gl_deformable : public deformable_figure {
    gl_context *context_;
    rgb_color colour_ = rgb_color(0, 0, 0);
    int mode_ = 0;  // the materials last set: 0 none, 1 mesh, 2 marker, 3 polyline

    void line_materials(rgb_color const &colour, int mode);

public:
    gl_deformable(ENTITY_LIST const *entities, gl_context *context);
    gl_deformable(gl_deformable const &) = delete;
    gl_deformable &operator=(gl_deformable const &) = delete;
    ~gl_deformable() override;

    void draw(view3d *view) override;
    void erase(view3d *, int) override {}
    unsigned capabilities() override { return 2; }
    void *add_mesh(INDEXED_MESH *mesh, rgb_color const &colour, int sides, int a, int b) override;
    void *add_mesh(INDEXED_MESH *mesh, RH_MATERIAL *material, int a, int b) override;
    void *add_marker(position &p, marker_type type, rgb_color const &colour, float size) override;
    void *add_polyline(int count, position *const points, rgb_color const &colour, float width) override;
    virtual void draw_figure(view3d *view);
    int material_mode() const { return mode_; }
};

class gl_deflist_object : public tk_list_object {
public:
    gl_deformable *figure;
    explicit gl_deflist_object(gl_deformable *f) : figure(f) {}
    gl_deflist_object(gl_deflist_object const &) = default;
    gl_deflist_object &operator=(gl_deflist_object const &) = default;
};

// Called with the materials' colour each time a deformable figure sets them (null: none).
using gl_material_fn = void (*)(int mode, rgb_color const &colour);
gl_material_fn set_gl_material_hook(gl_material_fn hook);
