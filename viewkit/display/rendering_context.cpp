/*
 * Keeps the pictures of entities in step with the model, through contexts that each own a set of
 * views and managers that each own a chain of contexts. A context computes a datum for an entity,
 * stores it on the entity's display attribute under its own key, and draws from it in its views;
 * derived contexts supply the computing and drawing steps. Lights take a separate path, with data
 * held by a light manager. Managers mostly repeat a request over their contexts, and one manager
 * may be active for the whole process. Views reach their context through hooks installed at load.
 */
#include "viewkit/display/rendering_context.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "intersct/interface/raytest_api.h"
#include "kernel/geomhusk/entity_box.h"
#include "kernel/geomhusk/entity_filter.h"
#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/list_header.h"
#include "renderkit/entities/rh_entity.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/display/display_attrib.h"
#include "viewkit/display/display_bracket.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/drivers/driver_extrema.h"
#include "viewkit/display/figures.h"
#include "viewkit/lights/render_light.h"
#include "viewkit/pick/pick_functions.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_hooks.h"
#include "viewkit/view/viewport_manager.h"

// Read when a manager is constructed, so a later change of the option does not alter managers that
// already exist.
option_header auto_display_option("auto_disp#lay", 1);

rendering_context_type const Rendering_Context_Type("rendering_context");

namespace {

constinit RENDERING_MANAGER *active_manager = nullptr;

// Asks about every context, not just the one collecting entities, so an entity shown by another
// context passes too.
int displayed_anywhere(ENTITY const *e) { return is_displayed(e); }

// The views of a context fill the rendering-context hooks of the views.
void hook_refresh(rendering_context *context, view3d *view) { context->refresh(view); }
void hook_remove_view(rendering_context *context, view3d *view) { context->remove_view(view); }
void hook_update_view_extrema(rendering_context *context, view3d *view) { context->update_view_extrema(view); }
void hook_recenter_view(rendering_context *context, view3d *view) { context->recenter_view(view); }

// Constructing this static object at load fills the hooks, which lets a view call its context
// without the view code depending on this class.
struct view_hooks_at_load {
    view_hooks_at_load() {
        view_hooks &h = get_view_hooks();
        h.refresh = hook_refresh;
        h.remove_view = hook_remove_view;
        h.update_view_extrema = hook_update_view_extrema;
        h.recenter_view = hook_recenter_view;
    }
} view_hooks_installed;

// Measures the box of the displayed top-level entities in an extents view over view, then fits
// (recenter 0) or recentres (1) the view on it.
void fit_view(rendering_context *context, view3d *view, int recenter) {
    if (view == nullptr)
        return;
    // The entities are gathered first; with nothing displayed there is no box to fit, and the view
    // is left as it was.
    ENTITY_LIST list;
    entity_filter *shown = new entity_test_filter(displayed_anywhere);
    context->get_entities(list, shown);
    // The filter was made for this one query and is released as soon as the list is filled.
    shown->lose();
    if (list.iteration_count() == 0)
        return;
    view_3d_extrema *extents = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        extents = new view_3d_extrema(view);
        position low, high;
        check_outcome(get_entity_box(list, nullptr, low, high));
        double const lx = low.x(), ly = low.y(), lz = low.z();
        double const hx = high.x(), hy = high.y(), hz = high.z();
        // All eight corners are needed because the view may look from any direction, and two
        // opposite corners need not be the outermost points on the screen.
        position const corners[8] = {{lx, ly, lz}, {hx, ly, lz}, {hx, hy, lz}, {lx, hy, lz},
                                     {lx, hy, hz}, {lx, ly, hz}, {hx, ly, hz}, {hx, hy, hz}};
        // These points go to the extents view, which measures them; nothing appears in the real
        // view.
        for (position const &p : corners)
            extents->draw_point_3d(p);
        if (recenter)
            extents->recenter_view();
        else
            extents->recompute_parameters();
        // The new parameters reach the real view here; until then they exist just in the extents
        // view.
        extents->update_base_view();
    // With true the extents view is deleted after success as well as after failure.
    EXCEPTION_CATCH(true)
        delete extents;
    EXCEPTION_END
}

}  // namespace

// Keeps its own copy of the name, so the caller's string may go away. A null name becomes an empty
// one, and get_name can be compared without a null test.
rendering_context_type::rendering_context_type(char const *name) {
    size_t const n = name ? strlen(name) : 0;
    name_ = new char[n + 1];
    if (n)
        memcpy(name_, name, n);
    name_[n] = '\0';
}

rendering_context_type::~rendering_context_type() { delete[] name_; }

// Tests the type at level 2 of the entity's class hierarchy, so an entity of a class derived from
// the light class counts as a light too.
int is_light_entity(ENTITY const *entity) { return entity != nullptr && entity->identity(2) == RH_LIGHT_TYPE; }

// ---- rendering_context

rendering_context::rendering_context()
    : next_(nullptr), views_(nullptr), manager_(nullptr), light_manager_(nullptr), wire_width_(2.0f) {}

// Deletes the light manager and then the views along with their viewport manager, so a view that
// must outlive the context has to be taken out with remove_view first.
rendering_context::~rendering_context() {
    delete light_manager_;
    light_manager_ = nullptr;
    if (views_) {
        viewport_iterator it(views_);
        // Each back pointer is cleared before the views are deleted, so that no view still refers
        // to this context while it is being destroyed.
        while (view3d *view = it.next())
            view->set_rendering_context(nullptr);
        views_->delete_all_views();
        delete views_;
        views_ = nullptr;
    }
}

void rendering_context::entlist_add(ENTITY *entity) { entities_.add(entity); }

void rendering_context::entlist_remove(ENTITY *entity) { entities_.remove(entity); }

// Appends to the caller's list without emptying it. Entities that are not top-level are left out
// even if they were listed, and a null filter accepts the rest. The walk uses the cursor inside
// entities_, so the filter must not start another walk of that list.
void rendering_context::get_entities(ENTITY_LIST &list, entity_filter *filter) {
    entities_.init();
    while (ENTITY *e = entities_.next())
        if (is_toplevel(e) && (filter == nullptr || filter->test(e)))
            list.add(e);
}

// Looks at the entity's own attribute alone. Since add stores the datum on the top-level owner,
// asking for a face of a displayed body gives null unless the face has a record itself.
void *rendering_context::find_data(ENTITY const *entity) const {
    if (entity == nullptr)
        return nullptr;
    DISPLAY_ATTRIB const *attrib = find_DISPLAY_ATTRIB(entity);
    return attrib ? attrib->get_data(this) : nullptr;
}

// Computes and records this context's datum for the entity's top-level owner, then draws it or
// just lists it. Adding a face therefore shows its whole body.
void rendering_context::add(ENTITY *entity, int display_it) {
    if (entity == nullptr)
        return;
    entity = get_owner(entity);
    // This is the member function, which asks about this context alone; being shown elsewhere does
    // not stop the add. It also makes a repeated add harmless.
    if (is_displayed(entity))
        return;
    // The datum is carried as an untyped pointer from here on, and whether the entity is a light
    // decides which type it is cast back to.
    void *data = is_light_entity(entity) ? (void *)compute_light(entity) : compute_data(entity);
    if (data) {
        outcome const stored = display_bracket([&] {
            // One attribute serves all contexts, so an existing one gets a further record and the
            // records of other contexts stay.
            if (DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(entity)) {
                attrib->remove(this);
                attrib->update_revision();
                attrib->set_data(this, data);
            } else {
                new DISPLAY_ATTRIB(entity, this, data);
            }
        });
        if (!stored.ok()) {
            // Stored nowhere: the datum is this call's to free, and there is nothing to draw.
            remove_entity(entity, data);
            return;
        }
    }
    // Without drawing, a top-level entity is still listed, so get_entities finds it.
    if (display_it)
        display(entity, data);
    else if (is_toplevel(entity))
        entlist_add(entity);
}

// Works on the entity as given, without going to its owner, and takes away both the record and the
// listing. Either may be absent.
void rendering_context::remove(ENTITY *entity) {
    if (entity == nullptr)
        return;
    if (DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(entity))
        attrib->remove(this);
    entlist_remove(entity);
}

// Rebuilds the datum of an entity this context already has a record for. Others are ignored, so an
// update never shows something new in this context.
void rendering_context::update(ENTITY *entity) {
    DISPLAY_ATTRIB *attrib = entity ? find_DISPLAY_ATTRIB(entity) : nullptr;
    if (attrib == nullptr || attrib->get_data(this) == nullptr)
        return;
    attrib->remove(this);
    void *data = is_light_entity(entity) ? (void *)compute_light(entity) : compute_data(entity);
    // The old record is already gone here, so an entity that no longer yields a datum is left
    // without one in this context.
    if (data == nullptr)
        return;
    attrib->update_revision();
    attrib->set_data(this, data);
    display(entity, data);
}

// This base version rebuilds the whole datum for a moved entity.
void rendering_context::update_transform(ENTITY *entity) { update(entity); }

// Differs from update in two ways: the entity need not have a datum in this context yet, and the
// attribute's revision is left alone. If nothing can be computed, the present record stays.
void rendering_context::roll(ENTITY *entity) {
    DISPLAY_ATTRIB *attrib = entity ? find_DISPLAY_ATTRIB(entity) : nullptr;
    if (attrib == nullptr)
        return;
    void *data = is_light_entity(entity) ? (void *)compute_light(entity) : compute_data(entity);
    if (data == nullptr)
        return;
    attrib->set_data(this, data);
    display(entity, data);
}

// Runs one drawing step for an entity in each view of the context. A null datum means the stored
// one is used. The result is 0 when there is no datum and 1 otherwise, even if the context has no
// views, and the callers use it to decide whether the entity list changes.
int rendering_context::in_each_view(ENTITY *entity, void *data,
                                     void (rendering_context::*step)(ENTITY *, view3d *, void *)) {
    if (data == nullptr)
        data = find_data(entity);
    if (data == nullptr)
        return 0;
    int const light = is_light_entity(entity);
    viewport_iterator it(views_);
    while (view3d *view = it.next()) {
        // A step may set colours and styles, so each view gets its own context back afterwards.
        view_context saved = view->get_view_context();
        // A light's datum is a render_light, which draws itself, so the context's own step must
        // not be handed it.
        if (light) {
            auto *l = static_cast<render_light *>(data);
            if (step == &rendering_context::display_in_view)
                l->draw(view);
            else
                l->erase(view);
        } else {
            (this->*step)(entity, view, data);
            view->flush();
        }
        view->set_view_context(saved);
    }
    flush_graphics();
    return 1;
}

// A part of a body can be drawn by itself but is not listed; the list is kept to top-level
// entities.
void rendering_context::display(ENTITY *entity, void *data) {
    if (in_each_view(entity, data, &rendering_context::display_in_view) && is_toplevel(entity))
        entlist_add(entity);
}

// Takes the picture and the listing away but leaves the datum on the attribute, so display can
// bring the entity back without computing it again. Use remove to drop the record as well.
void rendering_context::erase(ENTITY *entity, void *data) {
    if (in_each_view(entity, data, &rendering_context::erase_from_view))
        entlist_remove(entity);
}

// Changes how the existing datum is drawn and computes nothing. Lights and entities without a
// datum of their own in this context are skipped.
void rendering_context::highlight(ENTITY *entity, int on) {
    if (is_light_entity(entity))
        return;
    void *data = find_data(entity);
    if (data == nullptr)
        return;
    viewport_iterator it(views_);
    while (view3d *view = it.next()) {
        view_context saved = view->get_view_context();
        highlight_in_view(entity, on, view, data);
        view->flush();
        view->set_view_context(saved);
    }
    flush_graphics();
}

void rendering_context::set_color(ENTITY *entity, rgb_color const &color) {
    if (is_light_entity(entity))
        return;
    void *data = find_data(entity);
    if (data == nullptr)
        return;
    // The stored datum is recoloured before drawing, so later redraws from it keep the new colour.
    set_data_color(entity, color, data);
    // Drawing also lists a top-level entity, so recolouring one that was erased brings it back.
    display(entity, data);
}

void rendering_context::add_view(view3d *view) {
    // A view belongs to one context at a time, so it leaves its former one before joining this
    // one.
    if (view && view->get_rendering_context() && view->get_rendering_context() != this)
        view->get_rendering_context()->remove_view(view);
    // The viewport manager is made on first use, and a null view still creates it.
    if (views_ == nullptr)
        views_ = new viewport_manager;
    if (view == nullptr)
        return;
    views_->add(view);
    // The back pointer is set before the refresh, so that the refresh is directed to this context.
    view->set_rendering_context(this);
    view->refresh();
}

// Detaches the view without deleting it; afterwards the context's destructor no longer reaches it.
void rendering_context::remove_view(view3d *view) {
    if (views_ == nullptr || view == nullptr)
        return;
    views_->remove(view);
    view->set_rendering_context(nullptr);
}

void rendering_context::refresh_all() {
    viewport_iterator it(views_);
    while (view3d *view = it.next())
        refresh(view);
}

// Makes the drawable form of a light and registers it with the light manager, which is created for
// the first light. The returned pointer is for use as the datum; the manager remains the owner.
render_light *rendering_context::compute_light(ENTITY *entity) {
    if (!is_light_entity(entity))
        return nullptr;
    auto *light = new render_light(static_cast<RH_LIGHT *>(entity));
    if (light_manager_ == nullptr)
        light_manager_ = new render_light_manager(this);
    light_manager_->add(light);
    return light;
}

void rendering_context::remove_entity(ENTITY *entity, void *data) {
    // A light's datum belongs to the light manager.
    if (is_light_entity(entity)) {
        // A light without a manager was never registered, so there is nothing to release.
        if (data != nullptr && light_manager_ != nullptr)
            light_manager_->remove(static_cast<render_light *>(data));
        return;
    }
    // For other entities the datum's real type is known to the derived context alone, so it does
    // the freeing.
    delete_data(entity, data);
}

void rendering_context::refresh(view3d *view) {
    if (view == nullptr)
        return;
    // Without clearing first, pictures of entities that are gone would stay on the screen.
    view->clear();
    display_all(view);
}

// Answers for this context and this very entity; unlike the function of the same name outside the
// class, it does not look at the owner.
int rendering_context::is_displayed(ENTITY const *entity) const { return find_data(entity) != nullptr; }

rendering_figure *rendering_context::make_figure(ENTITY_LIST const &list, view3d *view) {
    // The null context makes the figure sketch every entity afresh, because this base class cannot
    // assume that its data are display list items. The caller receives the new figure to delete.
    return new display_list_figure(list, view, nullptr);
}

void rendering_context::update_view_extrema(view3d *view) { fit_view(this, view, 0); }

void rendering_context::recenter_view(view3d *view) { fit_view(this, view, 1); }

void rendering_context::debug(int) {
    obri_fprintf(get_debug_file_ptr(), "Rendering Context Type = %s\n", get_type().get_name());
}

// The base version ignores the transform and recomputes each displayed entity instead.
void rendering_context::scale_data(transf const &) {
    // A separate list is walked because update draws the entity, which adds to entities_, and that
    // must not happen in the middle of a walk over it.
    ENTITY_LIST list;
    entity_filter *shown = new entity_test_filter(displayed_anywhere);
    get_entities(list, shown);
    shown->lose();
    list.init();
    while (ENTITY *e = list.next())
        update(e);
}

rendering_context_type const &rendering_context::get_type() const { return Rendering_Context_Type; }

// A context that has never had a view has no viewport manager, and answers 0.
int rendering_context::find_view(view3d *view) { return views_ ? views_->find(view) : 0; }

namespace {

int toplevel_test(ENTITY const *e) { return is_toplevel(e); }

// The array of the ray test: never null, so that no candidates means no hits.
ENTITY *const *none_or(std::vector<ENTITY *> const &array) {
    // Static, so the address handed out stays valid after the function returns.
    static ENTITY *const none = nullptr;
    return array.empty() ? &none : array.data();
}

}  // namespace

// Finds the edges near the pick ray among the displayed top-level entities and offers each to the
// pick manager. The result is the sum of what save_current_if_ok answers, and 0 when the event's
// view is missing or belongs to no context.
int rendering_context::pick_edge(pick_manager *pm) {
    pick_event const event = pm->center();
    pick_ray const ray = get_pick_ray(event, 1);
    int ax = 0, ay = 0;
    get_pick_aperture(ax, ay);
    view3d *view = event.view();
    if (view == nullptr || view->get_rendering_context() == nullptr)
        return 0;
    // The mean aperture is (ax + ay) / 2 and the radius is half of that, hence the factor 0.25. An
    // aperture of 10 by 10 pixels at 0.1 units per pixel gives 20 × 0.1 × 0.25 = 0.5 units, which
    // is 5 pixels.
    double const radius = (ax + ay) * view->get_units_per_pixel() * 0.25;
    ENTITY_LIST shown;
    entity_filter *filter = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        filter = new entity_and_filter(new entity_test_filter(displayed_anywhere), new entity_test_filter(toplevel_test));
        get_entities(shown, filter);
    // With true the filter is released on success too; the null test covers a failure while it was
    // being made.
    EXCEPTION_CATCH(true)
        if (filter != nullptr)
            filter->lose();
    EXCEPTION_END
    std::vector<ENTITY *> array;
    // The ray test takes a plain array, so the list is copied into contiguous storage.
    shown.init();
    while (ENTITY *e = shown.next())
        array.push_back(e);
    ENTITY_LIST hits;
    double *params = nullptr;
    outcome const out = api_ray_test_ents(ray.point(), ray.direction(), radius, 0, (int)array.size(), none_or(array),
                                          hits, params);
    // The parameters are not used, and they are freed before the outcome is checked so that a
    // failed test does not leak them.
    if (params != nullptr)
        obri_free(params);
    check_outcome(out);
    int saved = 0;
    // The hit list grows by the edges of hit vertices; each entity is in it once, so an edge hit
    // itself and through a vertex is visited once.
    for (int i = 0; ENTITY *e = hits[i]; ++i) {
        // A removed entry keeps its slot in the list under this marker, which is not an entity and
        // must not be examined.
        if (e == LIST_ENTRY_DELETED)
            continue;
        if (is_EDGE(e)) {
            // The edge is on the pick path just while it is being tested, so push and pop must
            // stay paired.
            pm->push_level(nullptr, e);
            saved += pm->save_current_if_ok();
            pm->pop_level();
        } else if (is_VERTEX(e)) {
            // The edges are appended to the list being walked, so this same loop reaches them
            // later.
            get_edges(e, hits);
        }
    }
    return saved;
}

// The views take the new scale first, then the data are rebuilt, and the refresh comes last so
// that it shows both changes together.
void rendering_context::update_scale(double scale) {
    viewport_iterator it(views_);
    while (view3d *view = it.next())
        view->update_model_scale(scale);
    scale_data(scale_transf(scale));
    refresh_all();
}

// ---- RENDERING_MANAGER

RENDERING_MANAGER::RENDERING_MANAGER(rendering_context *context)
    : first_(nullptr), auto_display_(auto_display_option.on()) {
    if (context)
        add_rendering_context(context);
}

// Deletes every context still in the chain, so a context that is to survive must be moved to
// another manager beforehand.
RENDERING_MANAGER::~RENDERING_MANAGER() {
    rendering_context *c = first_;
    first_ = nullptr;
    while (c) {
        // The link is read before the context is deleted, and the context is fully detached by
        // then, so its destructor sees no manager and no neighbour.
        rendering_context *next = c->next();
        c->set_next(nullptr);
        c->set_rendering_manager(nullptr);
        delete c;
        c = next;
    }
    // Otherwise active_rendering_manager would go on answering a deleted object.
    if (active_manager == this)
        active_manager = nullptr;
}

// Returns the address of the pointer that leads to the context, so unlink can treat the head like
// any other place. In a chain A, B, looking for B gives the address of A's next_, and looking for
// A gives the address of first_. Null means the context is not in this chain.
rendering_context **RENDERING_MANAGER::link_to(rendering_context *context) {
    rendering_context **at = &first_;
    while (*at && *at != context)
        at = &(*at)->next_;
    return *at ? at : nullptr;
}

// Gives an uncoloured entity the current default colour as an attribute of its own. Later changes
// of the default then leave it alone, and an entity that already has either kind of colour is not
// touched.
void RENDERING_MANAGER::add(ENTITY *entity, int flag) {
    if (!flag || entity == nullptr)
        return;
    if (find_ATTRIB_COL(entity) || find_attrib(entity, ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE))
        return;
    set_entity_color(entity, get_default_color());
}

void RENDERING_MANAGER::remove(ENTITY *entity) {
    for (rendering_context *c = first_; c; c = c->next())
        c->remove(entity);
}

void RENDERING_MANAGER::update(ENTITY *entity, int) {
    for (rendering_context *c = first_; c; c = c->next())
        c->update(entity);
}

void RENDERING_MANAGER::update_transform(ENTITY *entity) {
    for (rendering_context *c = first_; c; c = c->next())
        c->update_transform(entity);
}

void RENDERING_MANAGER::add_rendering_context(rendering_context *context) {
    if (context == nullptr || contains_rendering_context(context))
        return;
    // The old manager gives the context up without deleting it, which keeps each context in one
    // chain and so deleted once.
    if (RENDERING_MANAGER *old = context->get_rendering_manager(); old && old != this)
        old->unlink(context);
    context->set_next(nullptr);
    rendering_context **at = &first_;
    // The new context goes to the end, so the first one remains the default.
    while (*at)
        at = &(*at)->next_;
    *at = context;
    context->set_rendering_manager(this);
}

// Deletes the context as well, but just when it was in this chain; another manager's context is
// left untouched.
void RENDERING_MANAGER::remove_rendering_context(rendering_context *context) {
    if (context == nullptr || !unlink(context))
        return;
    context->set_rendering_manager(nullptr);
    delete context;
}

// Takes the context out of the chain without deleting it. Its manager pointer is left as it was,
// so the caller must set it.
int RENDERING_MANAGER::unlink(rendering_context *context) {
    rendering_context **at = link_to(context);
    if (at == nullptr)
        return 0;
    *at = context->next();
    context->set_next(nullptr);
    return 1;
}

// Moves the context to the head, which is what makes it the default. With A, B, C in the chain,
// choosing C gives C, A, B, and the order of the others stays.
void RENDERING_MANAGER::set_default_rendering_context(rendering_context *context) {
    if (context == nullptr || first_ == context)
        return;
    if (!unlink(context)) {
        // A context from elsewhere leaves its old manager, so that only this one deletes it.
        if (RENDERING_MANAGER *old = context->get_rendering_manager(); old && old != this)
            old->unlink(context);
        context->set_rendering_manager(this);
    }
    context->set_next(first_);
    first_ = context;
}

// Without a context the view goes to the default one, the first in the chain; an empty chain
// leaves the view unattached.
void RENDERING_MANAGER::add_view(view3d *view, rendering_context *context) {
    if (context)
        context->add_view(view);
    else if (first_)
        first_->add_view(view);
}

void RENDERING_MANAGER::remove_view(view3d *view) {
    if (rendering_context *c = find_rendering_context(view))
        c->remove_view(view);
}

void RENDERING_MANAGER::Activate() { active_manager = this; }

// Each context keeps its own datum, so the entity is computed once per context, and contexts that
// already show it do nothing.
void RENDERING_MANAGER::display(ENTITY *entity) {
    for (rendering_context *c = first_; c; c = c->next())
        c->add(entity, 1);
}

int RENDERING_MANAGER::is_displayed(ENTITY const *entity) const {
    for (rendering_context *c = first_; c; c = c->next())
        if (int const shown = c->is_displayed(entity))
            return shown;
    return 0;
}

void RENDERING_MANAGER::redisplay(ENTITY *entity) {
    // The null datum makes each context draw from its stored one. Nothing is recomputed, so a
    // change in the model does not show.
    for (rendering_context *c = first_; c; c = c->next())
        c->display(entity, nullptr);
}

void RENDERING_MANAGER::roll_display(ENTITY *entity) {
    for (rendering_context *c = first_; c; c = c->next())
        c->roll(entity);
}

void RENDERING_MANAGER::erase(ENTITY *entity) {
    // This calls remove rather than the context's own erase, so the records go as well as the
    // pictures.
    for (rendering_context *c = first_; c; c = c->next())
        c->remove(entity);
}

void RENDERING_MANAGER::highlight(ENTITY *entity, int on) {
    for (rendering_context *c = first_; c; c = c->next())
        c->highlight(entity, on);
}

int RENDERING_MANAGER::is_highlighted(ENTITY const *entity) const {
    for (rendering_context *c = first_; c; c = c->next())
        if (int const lit = c->is_highlighted(entity))
            return lit;
    return 0;
}

void RENDERING_MANAGER::set_color(ENTITY *entity, rgb_color const &color) {
    for (rendering_context *c = first_; c; c = c->next())
        c->set_color(entity, color);
}

void RENDERING_MANAGER::update_display_scale(double scale) {
    for (rendering_context *c = first_; c; c = c->next())
        c->update_scale(scale);
}

int RENDERING_MANAGER::contains_rendering_context(rendering_context *context) const {
    for (rendering_context *c = first_; c; c = c->next())
        if (c == context)
            return 1;
    return 0;
}

rendering_context *RENDERING_MANAGER::find_rendering_context(rendering_context_type const &type) const {
    for (rendering_context *c = first_; c; c = c->next())
        if (c->is_a(type))
            return c;
    return nullptr;
}

rendering_context *RENDERING_MANAGER::find_rendering_context(char const *name) const {
    // The comparison covers just the length of the given name, so a prefix is enough: "render"
    // finds a context of type "rendering_context". A null or empty name matches the first context.
    size_t const n = name ? strlen(name) : 0;
    for (rendering_context *c = first_; c; c = c->next())
        if (strncmp(c->get_type().get_name(), name ? name : "", n) == 0)
            return c;
    return nullptr;
}

rendering_context *RENDERING_MANAGER::find_rendering_context(view3d *view) const {
    for (rendering_context *c = first_; c; c = c->next())
        if (c->find_view(view))
            return c;
    return nullptr;
}

void RENDERING_MANAGER::refresh() {
    for (rendering_context *c = first_; c; c = c->next())
        c->refresh_all();
}

RENDERING_MANAGER *active_rendering_manager() { return active_manager; }

// Answers the manager of the first context recorded on the entity and otherwise tries its
// top-level owner. An attribute without a context, or a context without a manager, also leads on
// to the owner.
RENDERING_MANAGER *get_rendering_manager(ENTITY const *entity) {
    if (entity == nullptr)
        return nullptr;
    if (DISPLAY_ATTRIB const *attrib = find_DISPLAY_ATTRIB(entity))
        if (rendering_context *first = attrib->first_context())
            if (RENDERING_MANAGER *m = first->get_rendering_manager())
                return m;
    ENTITY *owner = get_owner(const_cast<ENTITY *>(entity));
    // The recursion ends at a top-level entity, which is its own owner.
    if (owner && owner != entity)
        return get_rendering_manager(owner);
    return nullptr;
}
