// Display-list items: linking, colour, drawing, copying and transforming.

#include "viewkit/dlist/dl_item.h"

#include <math.h>
#include <string.h>

#include "intersct/zk_husk/utils/silhouette_edges.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/grid/input_grid.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/sketch/sketch_edge.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_context.h"
#include "viewkit/view/viewport_manager.h"

// The length of a drawn WCS axis, as a fraction of the view's larger side. At 0.1, a view 200 wide
// and 100 high gets axes 20 long.
option_header wcs_scale_option("wcs_scale", 0.1);
// Read by DL_wcs::get_color on each call, so switching it takes effect at the next draw without
// rebuilding any item.
option_header use_active_wcs_color_option("use_active_wcs_color", 1);

namespace {

// The settings below are shared by the whole display list and read while drawing. A DL_point
// stores neither style nor size, so a change here alters existing points the next time they are
// drawn.
point_style point_style_setting = POINT_DEFAULT;
int point_size_setting = 10;
// Non-zero makes DL_grid::execute draw nothing; the other items here draw as before.
int extrema_mode_setting = 0;
// Zero stops DL_silhouette::execute from making or renewing silhouettes; a list it already holds
// for the view is still drawn, even after the camera has moved.
int dynamic_silhouette_setting = 1;

// The result comes from new[] and belongs to the caller, which must release it with delete[]. Null
// stays null, so "no string" and the empty string remain distinct.
char *copy_string(char const *s) {
    if (s == nullptr)
        return nullptr;
    size_t const n = strlen(s) + 1;
    char *copy = new char[n];
    memcpy(copy, s, n);
    return copy;
}

FILE *debug_fp() { return get_debug_file_ptr(); }

}  // namespace

namespace {

// Runs act for the item in the views that accept display-list drawing. A view whose rendering
// context answers 0 to dl_item_display_ok, as the base context does, is passed over; a view with
// no context at all is still drawn. A null item does nothing.
template <class Act>
void in_all_views(DL_item *item, Act act) {
    if (item == nullptr)
        return;
    viewport_iterator views(&get_All_Views());
    while (view3d *view = views.next()) {
        rendering_context *rc = view->get_rendering_context();
        if (rc != nullptr && !rc->dl_item_display_ok())
            continue;
        // Drawing an item changes the view's foreground colour and often its line, point or text
        // settings. Putting the saved context back keeps them from leaking into whatever is drawn
        // there next.
        view_context saved = view->get_view_context();
        act(view);
        view->set_view_context(saved);
    }
}

}  // namespace

void display_in_all_views(DL_item *item) {
    in_all_views(item, [item](view3d *view) { item->draw(view); });
}

// Erasing paints the item over in the background colour; the item stays in its list and shows
// again at the next draw.
void erase_from_all_views(DL_item *item) {
    in_all_views(item, [item](view3d *view) { item->erase(view); });
}

// Items added here belong to the list: those still in it when it is destroyed are deleted by its
// flush.
DL_parent &get_global_display_list() {
    // Made on first use, freed with the library.
    static DL_parent global;
    return global;
}

// This setter and the two others that answer the old value let a caller change a setting briefly
// and then restore it.
point_style set_point_style(point_style s) {
    point_style const old = point_style_setting;
    point_style_setting = s;
    return old;
}
point_style get_point_style() { return point_style_setting; }
int set_point_size(int s) {
    int const old = point_size_setting;
    point_size_setting = s;
    return old;
}
int get_point_size() { return point_size_setting; }
void set_extrema_mode(int mode) { extrema_mode_setting = mode; }
int get_extrema_mode() { return extrema_mode_setting; }
int dynamic_silhouette_display(int on) {
    int const old = dynamic_silhouette_setting;
    dynamic_silhouette_setting = on;
    return old;
}

// ---- DL_item

DL_item::DL_item() : previous_(nullptr), next_(nullptr), color_(get_default_color()), flags_(2u) {}
DL_item::DL_item(DL_item const &other) = default;
DL_item &DL_item::operator=(DL_item const &other) = default;
DL_item::~DL_item() { detach(); }

// Called on a neighbour of an item that is leaving the list. A link to that item is replaced by
// the item's own link on the same side: when B leaves A, B, C, A's next_ becomes C and C's
// previous_ becomes A.
void DL_item::remove_reference_to(DL_item *item) {
    if (item == nullptr)
        return;
    if (item == previous_)
        previous_ = item->previous_;
    if (item == next_)
        next_ = item->next_;
}

// The neighbours read this item's links to close the gap, so both must be told before the links
// are cleared. At the ends of a list a neighbour is the parent itself. A second call finds null
// links and does nothing, which lets destructors detach again.
void DL_item::detach() {
    if (previous_ != nullptr)
        previous_->remove_reference_to(this);
    if (next_ != nullptr)
        next_->remove_reference_to(this);
    previous_ = next_ = nullptr;
}

// Bit 1 of flags_ is the highlight and bit 2 the inheritance; each setter leaves the other bit
// alone. A new item starts at 2, so it inherits and is not highlighted; highlighting it gives 3,
// and removing the highlight gives 2 again.
void DL_item::set_highlight(int on) { flags_ = on ? (flags_ | 1u) : (flags_ & ~1u); }
void DL_item::set_inherit(int on) { flags_ = on ? (flags_ | 2u) : (flags_ & ~2u); }

// Settles the colour for this item and passes it on through the two references. A forced colour
// from above wins. Otherwise a highlight takes over and becomes forced, so everything below is
// drawn highlighted too. Otherwise an item that does not inherit puts in its own colour without
// forcing it, so its children may still replace it. An inheriting item keeps the colour it was
// given.
void DL_item::compute_color(view3d *view, rgb_color &color, int &forced) {
    if (!forced) {
        if (is_highlighted()) {
            color = get_highlight_color();
            forced = 1;
        } else if (!inherit_color()) {
            color = get_color();
        }
    }
    if (view != nullptr)
        view->set_foreground_rgb(color);
}

// The colour is passed as forced; without that, a highlight or an own colour further down would
// replace the background colour and part of the picture would remain.
void DL_item::erase(view3d *view) {
    if (view != nullptr)
        execute(view, view->get_background_rgb(), 1);
}

void DL_item::highlight(view3d *view, int on) {
    set_highlight(on);
    draw(view);
}

// Stores the other item's colour but leaves the inherit bit set, so a later change of colour above
// can reach this item again.
void DL_item::migrate_defaults(DL_item *from) {
    if (from != nullptr && inherit_color())
        color_ = from->color_;
}

void DL_item::set_color(rgb_color color, int inherit) {
    color_ = color;
    set_inherit(inherit);
}

void DL_item::debug_indent(int indent) {
    for (int i = 0; i < indent; ++i)
        fputs("   ", debug_fp());
}

void DL_item::debug(int, int indent) {
    debug_indent(indent);
    fprintf(debug_fp(), "DL_item: color = %g, %g, %g, highlight = %d, inherit = %d\n", color_.red(), color_.green(),
            color_.blue(), is_highlighted(), inherit_color());
}

// ---- DL_parent

DL_parent::DL_parent() : first_(nullptr), last_(nullptr) {}
DL_parent::DL_parent(DL_parent const &other) = default;
DL_parent &DL_parent::operator=(DL_parent const &other) = default;
// The children go first, while this item still has its place in the outer list; then it leaves
// that list.
DL_parent::~DL_parent() {
    flush();
    detach();
}

// The children form a ring closed by their parent: the first child's previous_ and the last
// child's next_ point to it. When the leaving item is at an end, first_ or last_ moves one step
// inward. If that step lands on the parent, the item was the sole child and both become null
// together.
void DL_parent::remove_reference_to(DL_item *item) {
    if (item == nullptr)
        return;
    if (item == first_) {
        first_ = item->next_;
        if (first_ == this)
            first_ = last_ = nullptr;
    }
    if (item == last_) {
        last_ = item->previous_;
        if (last_ == this)
            first_ = last_ = nullptr;
    }
    // A parent is an item as well, so the one leaving may be its sibling in an outer list rather
    // than its child; the base version mends those links.
    DL_item::remove_reference_to(item);
}

// Appends the item and takes ownership, since flush deletes the children. The item's links are
// simply overwritten, so it must not be in another list at this point: detach it first. A null
// item is ignored.
void DL_parent::add(DL_item *item) {
    if (item == nullptr)
        return;
    if (last_ == nullptr) {
        first_ = item;
        item->previous_ = this;
    } else {
        last_->next_ = item;
        item->previous_ = last_;
    }
    last_ = item;
    item->next_ = this;
}

// Puts the item ahead of the other children, so it is drawn and tried for picking first. With
// children present, last_ stays as it is; in an empty list the item is both ends and links to the
// parent on both sides. As with add, it must come in unlinked.
void DL_parent::insert_top(DL_item *item) {
    if (item == nullptr)
        return;
    item->previous_ = this;
    if (first_ != nullptr) {
        item->next_ = first_;
        first_->previous_ = item;
        first_ = item;
    } else {
        first_ = last_ = item;
        item->next_ = this;
    }
}

void DL_parent::flush() {
    DL_item *item = first_;
    if (item == nullptr)
        return;
    // The ring is cut and the parent emptied before any child is deleted, so the children's
    // destructors do not call back into this parent while it is being cleared.
    first_->previous_ = nullptr;
    last_->next_ = nullptr;
    first_ = last_ = nullptr;
    while (item != nullptr && item != this) {
        // Read before the delete, as the item's memory is gone afterwards.
        DL_item *const next = item->next_;
        // Its destructor unlinks it from the next child, which becomes the unhooked head.
        delete item;
        item = next;
    }
}

// Turns the parent that closes the ring into null, so callers outside can loop until null without
// knowing about the ring.
DL_item *DL_parent::next_item(DL_item const *item) const {
    if (item == nullptr)
        return nullptr;
    DL_item *const n = item->next_;
    return n == this ? nullptr : n;
}

DL_item *DL_parent::prev_item(DL_item const *item) const {
    if (item == nullptr)
        return nullptr;
    DL_item *const p = item->previous_;
    return p == this ? nullptr : p;
}

// Colour and force flag are passed by value, so what one child settles for itself does not reach
// its siblings. The sum of the children's answers is non-zero when a drawing call below reported
// something, which picking relies on.
int DL_parent::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    int sum = 0;
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        sum += c->execute(view, color, forced);
    return sum;
}

// Searches depth first in drawing order, so where an entity occurs twice the earlier one is found.
DL_entity *DL_parent::find_entity(ENTITY const *entity) {
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        if (DL_entity *found = c->find_entity(entity))
            return found;
    return nullptr;
}

// The same source goes all the way down, even past a child that does not inherit: that child keeps
// its colour, while inheriting items below it still store the source's. Called with itself, a
// parent skips its own colour and serves just its children.
void DL_parent::migrate_defaults(DL_item *from) {
    if (from != this)
        DL_item::migrate_defaults(from);
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        c->migrate_defaults(from);
}

void DL_parent::set_color(rgb_color color, int inherit) {
    DL_item::set_color(color, inherit);
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        c->migrate_defaults(this);
}

void DL_parent::transform(transf const &t) {
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        c->transform(t);
}

// Containers are not copied: each level hands on the same target, so the leaves' copies end up
// side by side in one flat parent, without the entity levels.
void DL_parent::make_figure(view3d *view, DL_parent *parent) {
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        c->make_figure(view, parent);
}

void DL_parent::debug_children(int level, int indent) {
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_)
        c->debug(level, indent + 1);
}

// Order is kept, because copies are appended in the order they are met. A child whose deep_copy
// answers null is left out, as add ignores null.
void DL_parent::copy_children_from(DL_parent *from) {
    if (from == nullptr)
        return;
    for (DL_item *c = from->first_; c != nullptr && c != from; c = c->next_)
        add(c->deep_copy());
}

// Takes charge of a freshly made, still childless container and fills it with copies of this
// item's children. On failure the container is deleted together with the copies it already holds,
// so no half-made tree is left behind. Only children are copied here; the colour and flags are
// those the new container was built with.
DL_item *DL_parent::finish_copy(DL_parent *copy) {
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy->copy_children_from(this);
    EXCEPTION_CATCH(false)
        delete copy;
        copy = nullptr;
    EXCEPTION_END
    return copy;
}

DL_item *DL_parent::deep_copy() { return finish_copy(new DL_parent); }

void DL_parent::debug_head(char const *label) {
    rgb_color const c = own_color();
    fprintf(debug_fp(), "%s: color = %g, %g, %g, highlight = %d, inherit = %d\n", label, c.red(), c.green(), c.blue(),
            is_highlighted(), inherit_color());
}

// The level counts down once per generation: 0 prints this line alone, 1 adds the children, 2 the
// grandchildren.
void DL_parent::debug(int level, int indent) {
    debug_indent(indent);
    debug_head("DL_parent");
    if (level > 0)
        debug_children(level - 1, indent);
}

// ---- DL_entity

DL_entity::DL_entity(ENTITY *entity) : entity_(entity) {}

// The copy refers to the same entity; the entity itself is not copied.
DL_item *DL_entity::deep_copy() { return finish_copy(new DL_entity(entity_)); }

// Tests itself before its children, so the outermost item for an entity is the one found.
DL_entity *DL_entity::find_entity(ENTITY const *entity) {
    if (entity == entity_)
        return this;
    return DL_parent::find_entity(entity);
}

void DL_entity::debug(int level, int indent) {
    debug_indent(indent);
    debug_head("DL_entity");
    debug_indent(indent);
    fprintf(debug_fp(), " entity = %s %p\n", get_entity_type_string(entity_), (void const *)entity_);
    if (level > 0)
        debug_children(level - 1, indent);
}

// ---- DL_view_dependent

DL_view_dependent::DL_view_dependent(view3d *view) : view_(view), perspective_(0) {
    if (view != nullptr) {
        eye_ = view->get_eye();
        target_ = view->get_target();
        perspective_ = view->get_perspective() ? 1 : 0;
    }
}

// The constructor samples the view's camera as it is now, so the stored camera is put back over
// it. Otherwise lines computed for an older camera would count as up to date in view_has_changed.
DL_item *DL_view_dependent::deep_copy() {
    auto *copy = new DL_view_dependent(view_);
    copy->eye_ = eye_;
    copy->target_ = target_;
    copy->perspective_ = perspective_;
    return finish_copy(copy);
}

// A figure made for another view gets none of these lines, since they are right for one camera
// only.
void DL_view_dependent::make_figure(view3d *view, DL_parent *parent) {
    if (view == view_)
        DL_parent::make_figure(view, parent);
}

int DL_view_dependent::execute(view3d *view, rgb_color color, int forced) {
    if (view != view_)
        return 0;
    return DL_parent::execute(view, color, forced);
}

// The remembered camera moves along with the lines. Under a parallel view a pure shift leaves the
// direction from target to eye unchanged, so the shifted lines still count as current; a rotation
// changes it and leads to new ones.
void DL_view_dependent::transform(transf const &t) {
    eye_ *= t;
    target_ *= t;
    DL_parent::transform(t);
}

// Tells whether lines computed for the remembered camera are out of date. A null or different view
// answers 0, as this list has nothing to do with it; switching between perspective and parallel
// answers 1.
int DL_view_dependent::view_has_changed(view3d *view) {
    if (view == nullptr || view != view_)
        return 0;
    int const perspective = view->get_perspective() ? 1 : 0;
    if (perspective != perspective_)
        return 1;
    position const eye = view->get_eye(), target = view->get_target();
    // In a parallel view the outline depends on the viewing direction alone. Moving eye (0,0,10)
    // and target (0,0,0) to (5,0,10) and (5,0,0) gives (0,0,1) both times, so panning costs no
    // recomputation.
    if (!perspective) {
        unit_vector const now = normalise(eye - target), then = normalise(eye_ - target_);
        return (now - then).len() < resabs ? 0 : 1;
    }
    // In perspective the outline depends on where the eye stands, so both points must agree within
    // resabs.
    return ((eye - eye_).len() < resabs && (target - target_).len() < resabs) ? 0 : 1;
}

void DL_view_dependent::debug(int level, int indent) {
    debug_indent(indent);
    fputs("DL_view_dependent\n", debug_fp());
    if (level > 0) {
        debug_indent(indent);
        fprintf(debug_fp(), " view = %p\n", (void const *)view_);
    }
}

// ---- DL_silhouette

DL_silhouette::DL_silhouette(FACE *face, transf const *t)
    : DL_entity((ENTITY *)face), transform_(t != nullptr ? *t : transf()) {}

DL_item *DL_silhouette::deep_copy() { return finish_copy(new DL_silhouette(get_face(), &transform_)); }

// The cast relies on the children being DL_view_dependent items, the kind execute adds. Null means
// that no lines have been made for this view yet.
DL_view_dependent *DL_silhouette::find_view(view3d *view) {
    for (DL_item *c = first(); c != nullptr; c = next_item(c))
        if (c->get_view() == view)
            return static_cast<DL_view_dependent *>(c);
    return nullptr;
}

// Fills the list with sketched lines, which outlive the temporary edges. If the computation fails,
// the list keeps what was sketched up to then, possibly nothing.
void DL_silhouette::compute_silhouettes(view3d *view, DL_view_dependent *list) {
    position const eye = view->get_eye(), target = view->get_target();
    int const perspective = view->get_perspective();
    // The silhouette edges are temporary: the stacked board is closed rolling them back, and a
    // failure only ends the computation.
    API_TRIAL_BEGIN
        ENTITY_LIST edges;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            zk_make_silhouette_edges(get_face(), transform_, eye, target, perspective, &edges);
            rgb_color const c = get_color();
            for (int i = 0; i < edges.count(); ++i)
                if (ENTITY *e = edges[i])
                    sketch_sil_edge((EDGE *)e, c, list);
        EXCEPTION_CATCH(false)
        EXCEPTION_END
    API_TRIAL_END
}

// Keeps one list of lines per view and renews it when the camera has changed, so several views can
// show the same face with different outlines.
int DL_silhouette::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    DL_view_dependent *list = find_view(view);
    if (dynamic_silhouette_setting && view != nullptr) {
        if (list != nullptr && list->view_has_changed(view)) {
            // The list's destructor also takes it out of this item's children, so no separate
            // removal is needed.
            delete list;
            list = nullptr;
        }
        if (list == nullptr) {
            list = new DL_view_dependent(view);
            // Added before it is filled, so it already has an owner whatever happens in the
            // computation. An empty list counts as a result too: a face without outline is not
            // computed again until the camera changes.
            add(list);
            compute_silhouettes(view, list);
        }
    }
    return list != nullptr ? list->execute(view, color, forced) : 0;
}

void DL_silhouette::transform(transf const &t) {
    // The face itself is not moved, so the accumulated transform is what places outlines computed
    // later; the base call moves the lines that already exist.
    transform_ *= t;
    DL_parent::transform(t);
}

void DL_silhouette::debug(int, int indent) {
    debug_indent(indent);
    fputs("DL_silhouette\n", debug_fp());
}

// ---- DL_wcs

DL_wcs::DL_wcs(WCS *wcs) : DL_entity(wcs) {
    if (wcs != nullptr) {
        origin_ = wcs->origin();
        x_axis_ = wcs->x_axis();
        y_axis_ = wcs->y_axis();
        z_axis_ = wcs->z_axis();
    }
}

WCS *DL_wcs::get_wcs() { return (WCS *)get_entity(); }

// Built afresh from the WCS, so the copy starts from the axes the WCS has now, not from those
// transformed in this item.
DL_item *DL_wcs::deep_copy() { return new DL_wcs(get_wcs()); }

// Decided on each call, so the colour follows when another WCS becomes active. compute_color asks
// for an own colour only when the item is neither forced, highlighted nor inheriting.
rgb_color DL_wcs::get_color() {
    if (use_active_wcs_color_option.on() && get_wcs() != nullptr && get_wcs() == wcs_get_active())
        return get_active_wcs_color();
    return own_color();
}

// Draws three labelled lines from the origin, sized from the view, so the axes keep the same share
// of the view at any zoom. Only the lines count in the answer: a pick that meets just a letter
// does not hit the WCS.
int DL_wcs::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    if (get_wcs() == nullptr || view == nullptr)
        return 0;
    double const w = view->get_width(), h = view->get_height();
    double const length = (w > h ? w : h) * wcs_scale_option.value();
    view->set_text_size(-1);
    unit_vector const axes[3] = {x_axis_, y_axis_, z_axis_};
    char const *const names[3] = {"X", "Y", "Z"};
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        position const p = origin_ + length * axes[i];
        view->draw_text_3d(p, names[i]);
        sum += view->draw_line(origin_, p);
    }
    return sum;
}

// The axes are unit vectors and carry direction alone; a scaling transform moves the origin but
// does not lengthen the drawn axes.
void DL_wcs::transform(transf const &t) {
    origin_ *= t;
    x_axis_ *= t;
    y_axis_ *= t;
    z_axis_ *= t;
}

void DL_wcs::debug(int, int indent) {
    debug_indent(indent);
    fputs("DL_wcs\n", debug_fp());
}

// ---- DL_polyline

DL_polyline::DL_polyline(int count, position const *points, int fill)
    : count_(count > 0 && points != nullptr ? count : 0), points_(nullptr), fill_(fill) {
    if (count_ > 0) {
        // Points are packed as x, y, z floats, so point 2 occupies entries 6 to 8. The count was
        // set to 0 for a null array or a count below 1, so points_ is null exactly when count_ is
        // 0. The cast makes the size product size_t rather than int.
        points_ = new float[3 * (size_t)count_];
        for (int i = 0; i < count_; ++i) {
            points_[3 * i] = (float)points[i].x();
            points_[3 * i + 1] = (float)points[i].y();
            points_[3 * i + 2] = (float)points[i].z();
        }
    }
}

// The base part is built new rather than copied, here and in the arrow, point and text copies: the
// copy belongs to no list and starts with the default colour and flags. Copied links would tie it
// to neighbours that do not know it.
DL_polyline::DL_polyline(DL_polyline const &other) : DL_item(), count_(other.count_), points_(nullptr), fill_(other.fill_) {
    if (count_ > 0) {
        points_ = new float[3 * (size_t)count_];
        memcpy(points_, other.points_, sizeof(float) * 3 * (size_t)count_);
    }
}

// The base part is left alone, so the item keeps its place in its list, its colour and its flags.
DL_polyline &DL_polyline::operator=(DL_polyline const &other) {
    if (this != &other) {
        float *copy = nullptr;
        if (other.count_ > 0) {
            // Allocated before the old array is freed, so a failed allocation leaves this item as
            // it was.
            copy = new float[3 * (size_t)other.count_];
            memcpy(copy, other.points_, sizeof(float) * 3 * (size_t)other.count_);
        }
        delete[] points_;
        points_ = copy;
        count_ = other.count_;
        fill_ = other.fill_;
    }
    return *this;
}

DL_polyline::~DL_polyline() { delete[] points_; }

DL_item *DL_polyline::deep_copy() { return new DL_polyline(*this); }
void DL_polyline::make_figure(view3d *, DL_parent *parent) {
    if (parent != nullptr)
        parent->add(deep_copy());
}

int DL_polyline::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    if (view == nullptr)
        return 0;
    view->set_line_style(LINE_SOLID);
    return view->draw_polyline_3d(count_, points_, fill_);
}

// Each point is computed in double and rounded back to float, so small errors build up over many
// successive transforms.
void DL_polyline::transform(transf const &t) {
    for (int i = 0; i < count_; ++i) {
        position p(points_[3 * i], points_[3 * i + 1], points_[3 * i + 2]);
        p *= t;
        points_[3 * i] = (float)p.x();
        points_[3 * i + 1] = (float)p.y();
        points_[3 * i + 2] = (float)p.z();
    }
}

void DL_polyline::debug(int level, int indent) {
    debug_indent(indent);
    fputs("DL_polyline\n", debug_fp());
    if (level <= 0)
        return;
    debug_indent(indent);
    fprintf(debug_fp(), " fill = %s\n", fill_ ? "True" : "False");
    debug_indent(indent);
    fprintf(debug_fp(), " number of points = %d\n", count_);
    // The points themselves are printed from level 100 up, as a polyline may hold a great many.
    if (level >= 100)
        for (int i = 0; i < count_; ++i) {
            debug_indent(indent + 1);
            fprintf(debug_fp(), "%g %g %g\n", points_[3 * i], points_[3 * i + 1], points_[3 * i + 2]);
        }
}

// ---- DL_arrow

DL_arrow::DL_arrow(position const &base, vector const &direction, unit_vector const &orientation, double head_size,
                   arrow_head_type head, arrow_size_type size)
    : base_(base), direction_(direction), orientation_(orientation), head_size_(head_size), head_type_(head),
      size_type_(size) {}

// With no orientation given, the head is set up around a direction made perpendicular to the
// shaft.
DL_arrow::DL_arrow(position const &base, vector const &direction, double head_size, arrow_head_type head,
                   arrow_size_type size)
    : base_(base), direction_(direction), orientation_(normalise(direction.make_ortho())), head_size_(head_size),
      head_type_(head), size_type_(size) {}

DL_arrow::DL_arrow(DL_arrow const &other)
    : DL_item(), base_(other.base_), direction_(other.direction_), orientation_(other.orientation_),
      head_size_(other.head_size_), head_type_(other.head_type_), size_type_(other.size_type_) {}

DL_arrow &DL_arrow::operator=(DL_arrow const &other) {
    base_ = other.base_;
    direction_ = other.direction_;
    orientation_ = other.orientation_;
    head_size_ = other.head_size_;
    head_type_ = other.head_type_;
    size_type_ = other.size_type_;
    return *this;
}

DL_item *DL_arrow::deep_copy() { return new DL_arrow(*this); }
void DL_arrow::make_figure(view3d *, DL_parent *parent) {
    if (parent != nullptr)
        parent->add(deep_copy());
}

// Draws the shaft and then up to two heads made of lines. The answer is 0 even when lines were
// drawn, so an arrow adds nothing to its parent's sum.
int DL_arrow::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    if (view == nullptr)
        return 0;
    view->set_line_style(LINE_SOLID);
    position const tip = base_ + direction_;
    position const shaft[2] = {base_, tip};
    view->draw_polyline_3d_positions(2, shaft, 0);
    if (head_type_ == ARROW_NO_HEAD)
        return 0;
    // The cross product is perpendicular to both shaft and orientation, and gives the second axis
    // for the head's ring.
    vector const q = direction_ * orientation_;
    // A negative head size means the head is sized by the shaft's own length.
    double const r = head_size_ < 0.0 ? direction_.len() : head_size_;
    double const s = (int)size_type_ / 5.0;
    // The number of ring points: 16 for a round head, 4 for the rest. They are made in opposite
    // pairs, so h is 8 or 2 and the angle advances by 22.5 or 90 degrees.
    int const n = head_type_ == ARROW_ROUND_HEAD ? 16 : 4;
    int const h = n / 2;
    double const pi = 2.0 * asin(1.0);
    // The head's ring lives on the stack: at most 17 points.
    position ring[17];
    // Draws one head: for each pair of opposite ring points a V through the apex, then the ring
    // joining them. The along factor places the ring on the shaft's line, negative meaning behind
    // the apex; across sets its half width. With a shaft of length 10, a negative head size and s
    // equal to 1, the factors -0.2 and 0.08 put the ring 2 behind the tip with radius 0.8.
    auto head = [&](position const &apex, double along, double across) {
        for (int i = 0; i < h; ++i) {
            double const theta = i * pi / h;
            vector const side = across * cos(theta) * r * orientation_ + across * sin(theta) * q;
            vector const u = s * (along * direction_ + side);
            vector const w = s * (along * direction_ - side);
            // The closing point goes in slot n, after the n ring points, and lies a hair short of
            // the first one.
            if (i == 0)
                ring[n] = apex + 0.99999 * u;
            ring[i] = apex + u;
            ring[h + i] = apex + w;
            position const v[3] = {apex + u, apex, apex + w};
            view->draw_polyline_3d_positions(3, v, 0);
        }
        view->draw_polyline_3d_positions(n + 1, ring, 0);
    };
    head(tip, -0.2, 0.08);
    if (head_type_ != ARROW_BACK_MIDDLE && head_type_ != ARROW_FORWARD_MIDDLE)
        return 0;
    // The second head sits at the middle of the shaft, half as wide as the one at the tip. The
    // sign of the head type's value decides on which side of the middle the ring falls, and so
    // which way the head points.
    head(base_ + 0.5 * direction_, (double)head_type_ * 0.2, 0.04);
    return 0;
}

void DL_arrow::transform(transf const &t) {
    direction_ *= t;
    base_ *= t;
    orientation_ *= t;
}

void DL_arrow::debug(int level, int indent) {
    debug_indent(indent);
    fputs("DL_arrow\n", debug_fp());
    if (level <= 0)
        return;
    FILE *fp = debug_fp();
    debug_indent(indent);
    fprintf(fp, " base = (%f, %f, %f)\n", base_.x(), base_.y(), base_.z());
    debug_indent(indent);
    fprintf(fp, " direction = (%f, %f, %f)\n", direction_.x(), direction_.y(), direction_.z());
    debug_indent(indent);
    fprintf(fp, " direction.len()       = %f\n", direction_.len());
    debug_indent(indent);
    fprintf(fp, " |direction| as passed = %f\n", head_size_);
    debug_indent(indent);
    fprintf(fp, " orientation = (%f, %f, %f)\n", orientation_.x(), orientation_.y(), orientation_.z());
    debug_indent(indent);
    fprintf(fp, " type_o_head = %d\n", (int)head_type_);
    debug_indent(indent);
    fprintf(fp, " size_o_head = %d\n", (int)size_type_);
}

// ---- DL_point

DL_point::DL_point(position const &p) : position_(p) {}
DL_point::DL_point(DL_point const &other) : DL_item(), position_(other.position_) {}
DL_point &DL_point::operator=(DL_point const &other) {
    position_ = other.position_;
    return *this;
}
DL_item *DL_point::deep_copy() { return new DL_point(*this); }
void DL_point::make_figure(view3d *, DL_parent *parent) {
    if (parent != nullptr)
        parent->add(deep_copy());
}

int DL_point::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    if (view == nullptr)
        return 0;
    // Style and size are set just before the draw, since the view may still hold those of an
    // earlier item.
    view->set_line_style(LINE_SOLID);
    view->set_point_style(point_style_setting);
    view->set_point_size(point_size_setting);
    return view->draw_point_3d(position_);
}

void DL_point::transform(transf const &t) { position_ *= t; }

void DL_point::debug(int level, int indent) {
    debug_indent(indent);
    fputs("DL_point\n", debug_fp());
    if (level > 0) {
        debug_indent(indent);
        fprintf(debug_fp(), " (%g, %g, %g)\n", position_.x(), position_.y(), position_.z());
    }
}

// ---- DL_text

DL_text::DL_text(position const &origin, char const *text, char const *font, int size)
    : origin_(origin), text_(nullptr), font_(nullptr), size_(size) {
    text_ = copy_string(text);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        font_ = copy_string(font);
    EXCEPTION_CATCH(false)
        delete[] text_;
        text_ = nullptr;
    EXCEPTION_END
}

DL_text::DL_text(DL_text const &other)
    : DL_item(), origin_(other.origin_), text_(copy_string(other.text_)), font_(nullptr), size_(other.size_) {
    font_ = copy_string(other.font_);
}

DL_text &DL_text::operator=(DL_text const &other) {
    if (this != &other) {
        // Both strings are copied before the old ones are freed, so a failed copy leaves the item
        // with the strings it had.
        char *const text = copy_string(other.text_);
        char *const font = copy_string(other.font_);
        delete[] text_;
        delete[] font_;
        text_ = text;
        font_ = font;
        origin_ = other.origin_;
        size_ = other.size_;
    }
    return *this;
}

DL_text::~DL_text() {
    delete[] text_;
    delete[] font_;
}

DL_item *DL_text::deep_copy() { return new DL_text(*this); }
void DL_text::make_figure(view3d *, DL_parent *parent) {
    if (parent != nullptr)
        parent->add(deep_copy());
}

int DL_text::execute(view3d *view, rgb_color color, int forced) {
    compute_color(view, color, forced);
    if (view == nullptr)
        return 0;
    // When the view does not accept the font, it is asked again with null, so the text is drawn
    // anyway instead of being dropped.
    if (!view->set_text_font(font_))
        view->set_text_font(nullptr);
    view->set_text_size(size_);
    return view->draw_text_3d(origin_, text_ != nullptr ? text_ : "");
}

// Only the anchor point moves; the text size stays, even under a scaling transform.
void DL_text::transform(transf const &t) { origin_ *= t; }

void DL_text::debug(int level, int indent) {
    debug_indent(indent);
    FILE *fp = debug_fp();
    fputs("DL_text\n", fp);
    if (level <= 0)
        return;
    debug_indent(indent);
    fprintf(fp, " origin = (%g, %g, %g)\n", origin_.x(), origin_.y(), origin_.z());
    debug_indent(indent);
    fprintf(fp, " font name = %s\n", font_ != nullptr ? font_ : "<nil>");
    debug_indent(indent);
    fprintf(fp, " font size = %d\n", size_);
    debug_indent(indent);
    fprintf(fp, " %s\n", text_ != nullptr ? text_ : "");
}

// ---- DL_grid

DL_grid::DL_grid(input_grid *grid)
    : grid_(grid), active_to_model_(wcs_active_to_model()), model_to_active_(wcs_model_to_active()) {}

// The copy shares the grid but takes its two transforms from the WCS active at the time of
// copying.
DL_item *DL_grid::deep_copy() { return new DL_grid(grid_); }

// Grids never widen a measured extent.
int DL_grid::execute(view3d *view, rgb_color color, int forced) {
    // The colour is set inside the test, so a hidden grid leaves the view's foreground untouched.
    if (grid_ != nullptr && grid_->is_displayed() && view != nullptr && extrema_mode_setting == 0) {
        compute_color(view, color, forced);
        grid_->draw(view, active_to_model_, model_to_active_);
    }
    return 0;
}

void DL_grid::transform(transf const &t) {
    active_to_model_ *= t;
    model_to_active_ *= t;
}

void DL_grid::debug(int, int indent) {
    debug_indent(indent);
    fputs("DL_grid\n", debug_fp());
}

// ---- picking: the manager's view is in pick mode, so a draw call answers non-zero when the
// primitive meets the pick window.

namespace {

// Picks by drawing: the item is executed in the pick view, and a non-zero answer offers the
// manager's current levels as a hit. The forced colour is a mere filler that bypasses highlights
// and own colours. The manager may still turn the hit down, and then the answer is 0.
int pick_primitive(DL_item *item, pick_manager *pm) {
    if (item->execute(pm->view(), rgb_color(0), 1) == 0)
        return 0;
    return pm->save_current_if_ok();
}

}  // namespace

// With PICK_FIRST the search ends at the first accepted hit in drawing order; the other methods go
// on so that later children are offered too.
int DL_parent::pick(pick_manager *pm) {
    int result = 0;
    for (DL_item *c = first_; c != nullptr && c != this; c = c->next_) {
        if (c->pick(pm) == 0)
            continue;
        result = 1;
        if (pm->method() == PICK_FIRST)
            break;
    }
    return result;
}

int DL_entity::pick(pick_manager *pm) {
    if (pm->proceed_with_pick(entity_) == 0)
        return 0;
    // The level must be open while the children are tried, so that a hit below is saved under this
    // entity, and closed again whatever the outcome. An entity the manager refuses is skipped with
    // everything below it.
    pm->push_level(this, entity_);
    int const result = DL_parent::pick(pm);
    pm->pop_level();
    return result;
}

// Tries just the lines already made for the pick view and computes none: a silhouette not yet
// drawn there cannot be hit.
int DL_silhouette::pick(pick_manager *pm) {
    DL_view_dependent *list = find_view(pm->view());
    return list != nullptr ? list->pick(pm) : 0;
}

// A WCS draws itself instead of through children, so it opens its own level and is then tested
// like a primitive.
int DL_wcs::pick(pick_manager *pm) {
    pm->push_level(this, get_wcs());
    int const result = pick_primitive(this, pm);
    pm->pop_level();
    return result;
}

int DL_polyline::pick(pick_manager *pm) { return pick_primitive(this, pm); }

int DL_point::pick(pick_manager *pm) { return pick_primitive(this, pm); }

int DL_text::pick(pick_manager *pm) { return pick_primitive(this, pm); }
