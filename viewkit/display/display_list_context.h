#pragma once
// display_list_context: the library's own rendering context. Each displayed entity's datum is
// the display-list tree its sketch methods build, kept under one root list and replayed to draw,
// erase, highlight, recolour and measure. It also serves deformable figures that the
// application draws itself at each redraw.

#include "intersct/interface/tk_list.h"
#include "viewkit/display/figures.h"
#include "viewkit/display/rendering_context.h"

class DL_entity;
class DL_parent;
class dl_deformable;

rendering_context_type const &get_Display_List_Context_Type();
extern rendering_context_type const Display_List_Context_Type;

class dl_deflist_object : public tk_list_object {
public:
    dl_deformable *figure;
    explicit dl_deflist_object(dl_deformable *f) : figure(f) {}
    dl_deflist_object(dl_deflist_object const &) = default;
    dl_deflist_object &operator=(dl_deflist_object const &) = default;
};

class display_list_context : public rendering_context {
    DL_parent *root_;
    tk_list deformables_;

    friend class dl_deformable;

protected:
    void scale_data(transf const &t) override;
    DL_entity *find_dl_data(ENTITY *entity, void *data);
    dl_deflist_object *add_deformable(dl_deformable *figure);
    void remove_deformable(dl_deformable *figure);

public:
    display_list_context();
    // Removes every entity, deletes the trees and lets go of its deformable figures, which
    // stay the application's (their context is cleared).
    ~display_list_context() override;
    void *find_data(ENTITY const *entity) const override;
    void *compute_data(ENTITY *entity) override;
    void delete_data(ENTITY *entity, void *data) override;
    void set_data_color(ENTITY *entity, rgb_color const &color, void *data) override;
    void display_in_view(ENTITY *entity, view3d *view, void *data) override;
    void erase_from_view(ENTITY *entity, view3d *view, void *data) override;
    void highlight_in_view(ENTITY *entity, int on, view3d *view, void *data) override;
    void display_all(view3d *view) override;
    int is_highlighted(ENTITY const *entity) const override;
    int pick(pick_manager *pm) override;
    rendering_figure *make_figure(ENTITY_LIST const &list, view3d *view) override;
    deformable_figure *make_deformable(ENTITY_LIST const &list, view3d *view) override;
    void update_view_extrema(view3d *view) override;
    void recenter_view(view3d *view) override;
    int dl_item_display_ok() override { return 1; }
    void debug(int level) override;
    rendering_context_type const &get_type() const override;

    DL_parent *get_root() const { return root_; }
    int deformable_count() const { return deformables_.count(); }
};

// A figure the application draws in immediate mode, through its callback, at every redraw of
// its context's views; nothing is stored.
class dl_deformable : public deformable_figure {
    display_list_context *context_;
    view3d *view_;

    friend class display_list_context;

public:
    dl_deformable(ENTITY_LIST const *entities, display_list_context *context);
    ~dl_deformable() override;
    void draw(view3d *view) override;
    void erase(view3d *, int) override {}
    virtual void draw_figure(view3d *view);
    unsigned capabilities() override { return 2; }
    void *add_mesh(INDEXED_MESH *mesh, rgb_color const &color, int, int, int) override;
    void *add_mesh(INDEXED_MESH *mesh, RH_MATERIAL *material, int, int) override;
    void *add_marker(position &p, marker_type, rgb_color const &color, float size) override;
    void *add_polyline(int n, position *const points, rgb_color const &color, float width) override;
    display_list_context *get_context() const { return context_; }
};
