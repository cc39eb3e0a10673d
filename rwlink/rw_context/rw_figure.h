#pragma once
// Figures in a RenderWare context, both clumps in its scene: a plain figure holds one child
// clump per entity under the figure's transform; a deformable figure holds meshes, markers and
// polylines (the latter two drawn as small solids) whose vertices are later moved in place. An
// add operation answers the index of its first vertex, which the change operations take back.

#include "kernel/kernutil/list/entity_list.h"
#include "outside/renderware/rw_types.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "viewkit/display/figures.h"

class renderware_context;
class rendering_context;
class rw_texture_list;

class renderware_figure : public rendering_figure {
    _clump *clump_ = nullptr;
    rendering_context *context_;
    int drawn_ = 0;

public:
    renderware_figure(ENTITY_LIST const &list, rendering_context *context, rw_texture_list *textures);
    renderware_figure(renderware_figure const &) = delete;
    renderware_figure &operator=(renderware_figure const &) = delete;
    ~renderware_figure() override;
    void draw(view3d *view) override;
    void erase(view3d *view, int flag) override;

    _clump *get_clump() const { return clump_; }
    int is_drawn() const { return drawn_; }
};

class renderware_deformable : public deformable_figure {
    _clump *clump_ = nullptr;
    renderware_context *context_;
    int drawn_ = 0;
    CRwInterface builder_;
    long next_vertex_ = 1;
    rgb_color last_colour_;
    int last_kind_ = 0;
    int state_valid_ = 0;
    int states_set_ = 0;

    // kind 1 for markers and polylines, 0 for meshes.
    void set_state(rgb_color const &colour, int kind);
    void *advance(long added);

public:
    renderware_deformable(ENTITY_LIST const *list, renderware_context *context);
    renderware_deformable(renderware_deformable const &) = delete;
    renderware_deformable &operator=(renderware_deformable const &) = delete;
    ~renderware_deformable() override;

    void draw(view3d *view) override;
    void erase(view3d *view, int flag) override;
    unsigned capabilities() override { return 1; }
    void *add_mesh(INDEXED_MESH *mesh, rgb_color const &colour, int, int flip_a, int flip_b) override;
    void *add_mesh(INDEXED_MESH *mesh, RH_MATERIAL *material, int flip_a, int flip_b) override;
    void *add_marker(position &p, marker_type type, rgb_color const &colour, float size) override;
    void *add_polyline(int count, position *const points, rgb_color const &colour, float width) override;
    void add_done() override;
    void *change_mesh_vertices(void *data, INDEXED_MESH *mesh) override;
    void *change_marker_vertices(void *data, position &p, float size) override;
    void *change_polyline_vertices(void *data, int count, position *const points, float width) override;

    // The figure's transform put on its clump, without drawing.
    void draw_figure();
    // The context is going (and with the last one the library): the figure lets go of its clump
    // while the library still holds it, and stops using the context.
    void forget_context();

    _clump *get_clump() const { return clump_; }
    renderware_context *get_context() const { return context_; }
    int is_drawn() const { return drawn_; }
    long next_vertex() const { return next_vertex_; }
    // How many times a modelling state was set.
    int states_set() const { return states_set_; }
};
