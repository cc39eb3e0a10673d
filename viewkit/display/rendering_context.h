#pragma once
// rendering_context: one back end that turns model entities into pictures in a set of views. The
// base runs the whole life of an entity's picture (compute, store on the entity's display
// attribute, draw in every view, update, roll, erase, highlight, recolour, fit a view); a back
// end supplies only the operations that make, draw and drop its own datum. RENDERING_MANAGER
// groups contexts and forwards the entity-level display calls to each.

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/transf.h"
#include "viewkit/color/rgb_color.h"

class ENTITY;
class entity_filter;
class view3d;
class viewport_manager;
class pick_manager;
class render_light;
class render_light_manager;
class rendering_figure;
class deformable_figure;
class RENDERING_MANAGER;

// An identity tag: a context is of a type when get_type answers that very object.
class rendering_context_type {
    char *name_;

public:
    explicit rendering_context_type(char const *name);
    ~rendering_context_type();
    rendering_context_type(rendering_context_type const &) = delete;
    rendering_context_type &operator=(rendering_context_type const &) = delete;
    char const *get_name() const { return name_; }
};

extern rendering_context_type const Rendering_Context_Type;

// "auto_disp#lay": the auto-display flag a new manager starts with.
extern option_header auto_display_option;

// A light entity of the render library: its datum is a display light, not back-end data.
int is_light_entity(ENTITY const *entity);

class rendering_context {
    rendering_context *next_;
    ENTITY_LIST entities_;
    viewport_manager *views_;
    RENDERING_MANAGER *manager_;
    render_light_manager *light_manager_;
    float wire_width_;

    friend class RENDERING_MANAGER;

    // Runs step for the entity in each view (a light is left to the display lights), giving each
    // view its view context back after; then flushes the graphics. 0, and nothing done, where the
    // entity has no data here.
    int in_each_view(ENTITY *entity, void *data, void (rendering_context::*step)(ENTITY *, view3d *, void *));

protected:
    virtual void entlist_add(ENTITY *entity);
    virtual void entlist_remove(ENTITY *entity);
    // Updates every displayed top-level entity; the base does not use the transform.
    virtual void scale_data(transf const &t);
    // Edges hit by the pick ray; the picking library gives it its body.
    int pick_edge(pick_manager *pm);

public:
    rendering_context();
    // The view and light managers and the entity list are this context's alone.
    rendering_context(rendering_context const &) = delete;
    rendering_context &operator=(rendering_context const &) = delete;

    virtual void get_entities(ENTITY_LIST &list, entity_filter *filter = nullptr);
    // Deletes the light manager, detaches and deletes every view, frees the entity list.
    virtual ~rendering_context();
    virtual void *find_data(ENTITY const *entity) const;
    virtual void add(ENTITY *entity, int display);
    virtual void remove(ENTITY *entity);
    virtual void update(ENTITY *entity);
    virtual void update_transform(ENTITY *entity);
    virtual void roll(ENTITY *entity);
    virtual void display(ENTITY *entity, void *data);
    virtual void erase(ENTITY *entity, void *data);
    virtual void highlight(ENTITY *entity, int on);
    virtual void set_color(ENTITY *entity, rgb_color const &color);
    virtual void add_view(view3d *view);
    virtual void remove_view(view3d *view);
    virtual void refresh_all();
    virtual void SetRenderToBitmap(int) {}
    virtual int GetRenderToBitmap() { return 0; }
    virtual void *compute_data(ENTITY *entity) = 0;
    // A new display light in the light manager (made on first use); null for other entities.
    virtual render_light *compute_light(ENTITY *entity);
    virtual void remove_entity(ENTITY *entity, void *data);
    virtual void delete_data(ENTITY *entity, void *data) = 0;
    virtual void set_data_color(ENTITY *entity, rgb_color const &color, void *data) = 0;
    virtual void display_in_view(ENTITY *entity, view3d *view, void *data) = 0;
    virtual void erase_from_view(ENTITY *entity, view3d *view, void *data) = 0;
    virtual void highlight_in_view(ENTITY *entity, int on, view3d *view, void *data) = 0;
    virtual void display_all(view3d *view) = 0;
    virtual void refresh(view3d *view);
    virtual int is_displayed(ENTITY const *entity) const;
    virtual int is_highlighted(ENTITY const *) const { return 0; }
    virtual int pick(pick_manager *) { return 0; }
    virtual rendering_figure *make_figure(ENTITY_LIST const &list, view3d *view);
    virtual deformable_figure *make_deformable(ENTITY_LIST const &, view3d *) { return nullptr; }
    virtual void update_view_extrema(view3d *view);
    virtual void recenter_view(view3d *view);
    virtual int dl_item_display_ok() { return 0; }
    virtual void debug(int level);
    virtual rendering_context_type const &get_type() const;

    int is_a(rendering_context_type const &type) const { return &get_type() == &type; }
    int find_view(view3d *view);
    viewport_manager *views() const { return views_; }
    void update_scale(double scale);

    rendering_context *next() const { return next_; }
    void set_next(rendering_context *next) { next_ = next; }
    RENDERING_MANAGER *get_rendering_manager() const { return manager_; }
    void set_rendering_manager(RENDERING_MANAGER *manager) { manager_ = manager; }
    render_light_manager *get_light_manager() const { return light_manager_; }
    void set_light_manager(render_light_manager *lights) { light_manager_ = lights; }
    float get_wire_width() const { return wire_width_; }
    void set_wire_width(float width) { wire_width_ = width; }
};

class RENDERING_MANAGER {
    rendering_context *first_;
    int auto_display_;

    // The link that points at the context (the head or a predecessor's next), or null.
    rendering_context **link_to(rendering_context *context);
    // Takes the context out of the list without deleting it; 0 when it was not listed.
    int unlink(rendering_context *context);

public:
    // A null context makes an empty list.
    explicit RENDERING_MANAGER(rendering_context *context = nullptr);
    // The contexts belong to one manager.
    RENDERING_MANAGER(RENDERING_MANAGER const &) = delete;
    RENDERING_MANAGER &operator=(RENDERING_MANAGER const &) = delete;

    virtual ~RENDERING_MANAGER();
    virtual void add(ENTITY *entity, int flag);
    virtual void remove(ENTITY *entity);
    virtual void update(ENTITY *entity, int);
    virtual void update_transform(ENTITY *entity);
    virtual void add_rendering_context(rendering_context *context);
    virtual void remove_rendering_context(rendering_context *context);
    virtual void set_default_rendering_context(rendering_context *context);
    virtual void add_view(view3d *view, rendering_context *context = nullptr);
    virtual void remove_view(view3d *view);
    virtual void Activate();
    virtual void display(ENTITY *entity);
    virtual int is_displayed(ENTITY const *entity) const;
    virtual void redisplay(ENTITY *entity);
    virtual void roll_display(ENTITY *entity);
    virtual void erase(ENTITY *entity);
    virtual void highlight(ENTITY *entity, int on);
    virtual int is_highlighted(ENTITY const *entity) const;
    virtual void set_color(ENTITY *entity, rgb_color const &color);
    virtual void update_display_scale(double scale);

    int contains_rendering_context(rendering_context *context) const;
    rendering_context *find_rendering_context(rendering_context_type const &type) const;
    // The first whose type name begins with the text (the empty text: the first).
    rendering_context *find_rendering_context(char const *name) const;
    rendering_context *find_rendering_context(view3d *view) const;
    void refresh();
    rendering_context *first_rendering_context() const { return first_; }
    int get_auto_display() const { return auto_display_; }
    void set_auto_display(int on) { auto_display_ = on; }
};

RENDERING_MANAGER *active_rendering_manager();
// The manager of the first context recorded on the entity, else on its top-level owner.
RENDERING_MANAGER *get_rendering_manager(ENTITY const *entity);
