#pragma once
// Figures: pictures of some entities moved fast in one view under a transform. A
// display_list_figure copies the entities' display items once and draws them in exclusive-or
// mode; a deformable_figure is the base of figures whose primitives a back end adds and then
// changes in place, optionally drawn by the application through an immediate callback.

#include <stdint.h>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "viewkit/color/rgb_color.h"

class DL_item;
class INDEXED_MESH;
class RH_MATERIAL;
class display_list_context;
class position;
class view3d;

// The marker kinds a back end may draw; the display list draws every kind as a point.
enum marker_type : int32_t { MARKER_POINT = 0 };

class rendering_figure {
    transf transform_;

public:
    rendering_figure() = default;
    rendering_figure(rendering_figure const &) = default;
    rendering_figure &operator=(rendering_figure const &) = default;
    virtual ~rendering_figure() = default;
    virtual void draw(view3d *view) = 0;
    virtual void erase(view3d *view, int flag) = 0;
    virtual void set_transform(transf const &t) { transform_ = t; }
    transf const &get_transform() const { return transform_; }
};

class display_list_figure : public rendering_figure {
    DL_item *list_;

protected:
    void display(view3d *view);

public:
    // Copies of each entity's display items for the view: the context's when it shows the
    // entity, else a fresh sketch in the entity's colour.
    display_list_figure(ENTITY_LIST const &entities, view3d *view, display_list_context *context);
    display_list_figure(display_list_figure const &) = default;
    display_list_figure &operator=(display_list_figure const &) = default;
    ~display_list_figure() override;
    void draw(view3d *view) override { display(view); }
    // Drawing again in exclusive-or mode takes the picture away.
    void erase(view3d *view, int) override { display(view); }
    DL_item *get_list() const { return list_; }
};

class deformable_figure;
using immediate_callback = void (*)(ENTITY_LIST const *, deformable_figure *);

class deformable_figure : public rendering_figure {
    immediate_callback callback_;
    ENTITY_LIST *entities_;  // owned copy

public:
    explicit deformable_figure(ENTITY_LIST const *entities);
    deformable_figure(deformable_figure const &) = delete;
    deformable_figure &operator=(deformable_figure const &) = delete;
    ~deformable_figure() override;
    virtual unsigned capabilities() = 0;
    virtual void *add_mesh(INDEXED_MESH *, rgb_color const &, int, int, int) { return nullptr; }
    virtual void *add_mesh(INDEXED_MESH *, RH_MATERIAL *, int, int) { return nullptr; }
    virtual void *add_marker(position &, marker_type, rgb_color const &, float) { return nullptr; }
    virtual void *add_marker_doubles(double x, double y, double z, marker_type type, rgb_color const &color,
                                     float size);
    virtual void *add_polyline(int, position *const, rgb_color const &, float) { return nullptr; }
    // count positions from xyz, handed to add_polyline.
    virtual void *add_polyline_doubles(int count, double *const xyz, rgb_color const &color, float width);
    virtual void add_done() {}
    virtual void change_start() {}
    virtual void *change_mesh_vertices(void *, INDEXED_MESH *) { return nullptr; }
    virtual void *change_marker_vertices(void *, position &, float) { return nullptr; }
    virtual void *change_polyline_vertices(void *, int, position *const, float) { return nullptr; }
    virtual void change_done() {}

    void set_immediate_callback(immediate_callback cb) { callback_ = cb; }
    immediate_callback get_immediate_callback() const { return callback_; }
    ENTITY_LIST const &get_entities() const { return *entities_; }
};
