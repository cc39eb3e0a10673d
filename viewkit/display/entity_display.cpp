/*
 * Shows, erases, highlights and colours model entities by finding the display attribute on an
 * entity or its top-level owner and passing the request to the rendering contexts recorded there.
 * Colour is kept on the model as an attribute, so a change is written to the model first and then
 * sent to the contexts. During a roll the handler collects the owners whose colour was touched,
 * and after_roll must run once the model has settled, because it reads the colours back from it.
 * The transient drawing calls bypass the attributes and draw straight into the active manager's
 * views.
 */
#include "viewkit/display/entity_display.h"

#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/vertex.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/display/display_attrib.h"
#include "viewkit/display/display_bracket.h"
#include "viewkit/display/gi_entity_handler.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

rgb_color default_color(0, 1, 0);
rgb_color highlight_color(1, 1, 1);
rgb_color active_wcs_color(0, 1, 0);

// Being static, this handler is never deleted, and replacing current_handler leaves it in place.
gi_entity_handler library_handler;
gi_entity_handler *current_handler = &library_handler;

// The contexts recorded on an attribute, taken before any of them changes the records.
std::vector<rendering_context *> contexts_of(DISPLAY_ATTRIB *attrib) {
    // A null attribute gives an empty list, so callers can loop over the result without testing
    // the attribute first.
    std::vector<rendering_context *> list;
    if (attrib)
        for (rendering_context *c = attrib->get_first_rendering_context(); c; c = attrib->get_next_rendering_context())
            list.push_back(c);
    return list;
}

ATTRIB_RGB *find_rgb(ENTITY const *entity) {
    return static_cast<ATTRIB_RGB *>(find_attrib(entity, ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE));
}

}  // namespace

gi_entity_handler *get_gi_entity_handler() { return current_handler; }

void set_gi_entity_handler(gi_entity_handler *handler) { current_handler = handler; }

void report_colour_roll(ENTITY *owner, BULLETIN_TYPE type, int colour_differs) {
    if (current_handler == nullptr)
        return;
    // A change that leaves the colour alike matches no branch and is dropped, which saves a
    // needless recolouring after the roll.
    if (type == CREATE_BULLETIN)
        current_handler->roll_create(owner);
    else if (type == DELETE_BULLETIN)
        current_handler->roll_delete(owner);
    else if (type == CHANGE_BULLETIN && colour_differs)
        current_handler->roll_update(owner);
}

DISPLAY_ATTRIB *find_display_attrib(ENTITY const *entity) {
    if (entity == nullptr)
        return nullptr;
    if (DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(entity))
        return attrib;
    ENTITY *owner = get_owner(const_cast<ENTITY *>(entity));
    // An entity that is its own owner has already been searched, so a second lookup is skipped.
    return owner && owner != entity ? find_DISPLAY_ATTRIB(owner) : nullptr;
}

void display_entity(ENTITY *entity, RENDERING_MANAGER *manager) {
    // The manager is chosen in order: the one given, the one already showing the entity or its
    // owner, then the active one. With none of them the call does nothing.
    if (manager == nullptr)
        manager = get_rendering_manager(entity);
    if (manager == nullptr)
        manager = active_rendering_manager();
    if (manager)
        manager->display(entity);
}

void display_entity(ENTITY *entity, rendering_context *context) {
    if (context)
        context->add(entity, 1);
}

// An attribute without any context counts as not displayed, so finding the attribute is not
// enough.
int is_displayed(ENTITY const *entity) {
    DISPLAY_ATTRIB const *attrib = find_display_attrib(entity);
    return attrib && attrib->first_context() ? 1 : 0;
}

int is_displayed(ENTITY const *entity, rendering_context const *context) {
    DISPLAY_ATTRIB const *attrib = find_display_attrib(entity);
    return attrib && attrib->has_record(context) ? 1 : 0;
}

void update_entity_display(ENTITY *entity) {
    for (rendering_context *c : contexts_of(find_display_attrib(entity)))
        c->update(entity);
}

void erase_entity(ENTITY *entity) {
    DISPLAY_ATTRIB *attrib = find_display_attrib(entity);
    // Losing the attribute drops the records of every context at once, and the bracket's outcome
    // is ignored. An entity without an attribute needs no bracket.
    if (attrib == nullptr)
        return;
    (void)display_bracket([&] { attrib->lose(); });
}

void redisplay_entity(ENTITY *entity) {
    DISPLAY_ATTRIB *attrib = find_display_attrib(entity);
    for (rendering_context *c : contexts_of(attrib)) {
        // The record has to go first: add returns early while the context still holds a datum for
        // the top-level owner, and nothing would be rebuilt.
        attrib->remove(c);
        c->add(entity, 1);
    }
}

void highlight_entity(ENTITY *entity, int on) {
    // A vertex is not passed to the contexts. It is drawn here as a large point in each of the
    // views, and a vertex without geometry is skipped.
    if (is_VERTEX(entity)) {
        APOINT const *point = static_cast<VERTEX *>(entity)->geometry();
        if (point == nullptr)
            return;
        // The vertex's coordinates are in its owner's space, so the owner's transform is applied
        // to get the place where the picture shows it.
        position const at = point->coords() * get_owner_transf(entity);
        viewport_iterator it(&get_All_Views());
        while (view3d *view = it.next()) {
            // Style, size and foreground are changed below for this one point; the saved context
            // is put back so that later drawing in the view is not affected.
            view_context saved = view->get_view_context();
            view->set_point_style((point_style)2);
            view->set_point_size(10);
            // Switching off paints the same point in the background colour, so style and size must
            // be the same for both cases.
            if (on)
                view->set_foreground_rgb(highlight_color);
            else
                view->set_foreground_to_background();
            view->draw_point_3d(at);
            view->flush();
            view->set_view_context(saved);
        }
        return;
    }
    for (rendering_context *c : contexts_of(find_display_attrib(entity)))
        c->highlight(entity, on);
}

int is_highlighted(ENTITY const *entity) {
    for (rendering_context *c : contexts_of(find_display_attrib(entity)))
        if (c->is_highlighted(entity))
            return 1;
    return 0;
}

rgb_color set_entity_color(ENTITY *entity, rgb_color color) {
    // This is the answer when the entity is null or had no colour attribute of its own; a colour
    // inherited from an owner is not looked up.
    rgb_color previous = default_color;
    if (entity == nullptr)
        return previous;
    ATTRIB_COL *index = find_ATTRIB_COL(entity);
    (void)display_bracket([&] {
        // The indexed colour is read before its attribute is lost, since index must not be used
        // afterwards.
        if (index) {
            previous = rgb_color(index->colour());
            // An entity never keeps both kinds of colour.
            index->lose();
        }
        // An existing RGB attribute is changed in place, which avoids a second one on the entity.
        // Its colour replaces any indexed colour as the previous one.
        if (ATTRIB_RGB *rgb = find_rgb(entity)) {
            previous = rgb->color();
            rgb->set_color(color);
        } else {
            new ATTRIB_RGB(entity, color);
        }
        // The model already has the new colour here; this step brings the stored pictures into
        // line with it.
        for (rendering_context *c : contexts_of(find_display_attrib(entity)))
            c->set_color(entity, color);
    });
    return previous;
}

// Walks from the entity up its owners and answers the first colour found, RGB before indexed at
// each level. For example, an uncoloured face of a red body gives red, while a blue face of that
// body gives blue. A null entity or a chain without colour gives the default.
rgb_color get_entity_color(ENTITY *entity) {
    // Owner chains end at a top-level entity.
    while (entity) {
        if (ATTRIB_RGB const *rgb = find_rgb(entity))
            return rgb->color();
        if (ATTRIB_COL const *index = find_ATTRIB_COL(entity))
            return rgb_color(index->colour());
        ENTITY *owner = entity->owner();
        // A top-level entity may be its own owner, and without this test the loop would not end.
        if (owner == entity)
            break;
        entity = owner;
    }
    return default_color;
}

rgb_color set_default_color(rgb_color color) {
    rgb_color const previous = default_color;
    default_color = color;
    return previous;
}

rgb_color get_default_color() { return default_color; }

rgb_color set_highlight_color(rgb_color color) {
    rgb_color const previous = highlight_color;
    highlight_color = color;
    return previous;
}

rgb_color get_highlight_color() { return highlight_color; }

rgb_color set_active_wcs_color(rgb_color color) {
    rgb_color const previous = active_wcs_color;
    // The colour is stored before the callbacks run, so a callback that asks for it gets the new
    // one.
    active_wcs_color = color;
    // The active WCS is drawn again in the new colour.
    WCS *active = wcs_get_active();
    // The WCS itself has not changed, so the same one is passed in both places.
    get_WCS_callback_list().execute((wcs_change_type)2, active, active);
    return previous;
}

rgb_color get_active_wcs_color() { return active_wcs_color; }

// ---- transient drawing

namespace {

// Runs draw in every view of every context of the active manager, giving each view its view
// context back after when asked.
template <class Draw>
void in_every_managed_view(bool keep_context, Draw draw) {
    // The manager is looked up at each call, so drawing follows whichever one is active at that
    // moment.
    RENDERING_MANAGER *manager = active_rendering_manager();
    if (manager == nullptr)
        return;
    for (rendering_context *c = manager->first_rendering_context(); c; c = c->next()) {
        viewport_iterator it(c->views());
        while (view3d *view = it.next()) {
            // Without keeping the context, whatever draw sets in the view remains in force after
            // the call.
            if (!keep_context) {
                draw(view);
                continue;
            }
            view_context saved = view->get_view_context();
            draw(view);
            view->set_view_context(saved);
        }
    }
}

}  // namespace

void display_polyline(int n, position const *points, rgb_color &color, int fill) {
    if (n < 2 || points == nullptr)
        return;
    // The test is made once, before any view is touched, because a null reference must not be read
    // as a colour.
    bool const coloured = !is_null_ref(color);
    in_every_managed_view(true, [&](view3d *view) {
        if (coloured)
            view->set_foreground_rgb(color);
        view->draw_polyline_3d_positions(n, points, fill);
    });
}

void erase_polyline(int n, position const *points, int fill) {
    if (n < 2 || points == nullptr)
        return;
    in_every_managed_view(true, [&](view3d *view) {
        // The polyline is painted over rather than removed, so the caller must pass the same
        // points and fill as when it was drawn.
        view->set_foreground_to_background();
        view->draw_polyline_3d_positions(n, points, fill);
    });
}

void display_position(position const &point, rgb_color &color, point_style style) {
    bool const coloured = !is_null_ref(color);
    in_every_managed_view(true, [&](view3d *view) {
        if (coloured)
            view->set_foreground_rgb(color);
        view->set_point_style(style);
        view->draw_point_3d(point);
    });
}

void set_foreground_color(rgb_color &color) {
    if (is_null_ref(color))
        return;
    // Passing false is what lets the colour outlast the call.
    in_every_managed_view(false, [&](view3d *view) { view->set_foreground_rgb(color); });
}

// ---- the roll handler

gi_entity_handler::~gi_entity_handler() = default;

void gi_entity_handler::roll_create(ENTITY *e) { roll_entities_.add(e); }

// The entity listed is the owner of a deleted colour, not a deleted entity; its picture must fall
// back to an inherited or default colour.
void gi_entity_handler::roll_delete(ENTITY *e) { roll_entities_.add(e); }

void gi_entity_handler::roll_update(ENTITY *e) { roll_entities_.add(e); }

// Taking an entity off the list keeps after_roll from reading it.
void gi_entity_handler::remove_roll_entity(ENTITY *e) { roll_entities_.remove(e); }

void gi_entity_handler::after_roll() {
    roll_entities_.init();
    while (ENTITY *e = roll_entities_.next()) {
        if (!is_displayed(e))
            continue;
        // The colour is read now rather than when the roll was reported, so several changes to one
        // entity end in its final colour.
        rgb_color const color = get_entity_color(e);
        for (rendering_context *c : contexts_of(find_display_attrib(e)))
            c->set_color(e, color);
    }
}
