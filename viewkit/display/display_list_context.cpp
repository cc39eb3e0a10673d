// The display-list rendering context and its deformable figures.

#include "viewkit/display/display_list_context.h"

#include "viewkit/pick/pick_manager.h"

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/position.h"
#include "outside/tesskit/indexed_mesh.h"
#include "renderkit/entities/material_shortcuts.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/drivers/driver_extrema.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/sketch/sketch_methods.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_context.h"

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header makes this one shared object, to which both get_type and the accessor return a
// reference.
rendering_context_type const Display_List_Context_Type("dl_context");

rendering_context_type const &get_Display_List_Context_Type() { return Display_List_Context_Type; }

namespace {

// Measures the root list in an extents view over view, then fits or recentres the view.
void measure(DL_parent *root, view3d *view, int recenter) {
    if (view == nullptr)
        return;
    // Declared outside the try block so that the cleanup can delete it, whether or not its
    // constructor finished.
    view_3d_extrema *extents = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        extents = new view_3d_extrema(view);
        // The mode covers only the drawing of the root list and is off again before the view
        // itself is adjusted.
        set_extrema_mode(1);
        root->draw(extents);
        set_extrema_mode(0);
        if (recenter)
            extents->recenter_view();
        else
            extents->recompute_parameters();
        extents->update_base_view();
    // Resets the mode again for the case where the draw raised before reaching its own reset.
    EXCEPTION_CATCH(true)
        set_extrema_mode(0);
        delete extents;
    EXCEPTION_END
}

}  // namespace

display_list_context::display_list_context() : root_(new DL_parent) {}

display_list_context::~display_list_context() {
    ENTITY_LIST all;
    // The entities are collected first, because removing them changes the context's own records
    // during the loop. This has to happen here and not in the base destructor, where virtual calls
    // would no longer reach this class's delete_data. It also precedes the deletion of the root,
    // under which the trees hang.
    get_entities(all, nullptr);
    all.init();
    while (ENTITY *e = all.next())
        rendering_context::remove(e);
    delete root_;
    root_ = nullptr;
    // The figures are the application's: they only lose their context.
    while (tk_list_object *o = deformables_.del_head()) {
        auto *entry = static_cast<dl_deflist_object *>(o);
        // With its context cleared, a figure that outlives this object skips remove_deformable in
        // its own destructor.
        if (entry->figure != nullptr)
            entry->figure->context_ = nullptr;
        delete entry;
    }
}

// The datum is recorded for the owner only. For a part of it, such as a face of a displayed body,
// the owner's tree is found first and then searched for the item of that part; null means that
// either step found nothing.
void *display_list_context::find_data(ENTITY const *entity) const {
    if (entity == nullptr)
        return nullptr;
    ENTITY *owner = get_owner(const_cast<ENTITY *>(entity));
    auto *d = static_cast<DL_entity *>(rendering_context::find_data(owner));
    if (d != nullptr && owner != entity)
        return d->find_entity(entity);
    return d;
}

void *display_list_context::compute_data(ENTITY *entity) {
    DL_entity *item = sketch_entity(entity, get_default_color(), nullptr);
    // An entity whose sketch gives no item adds nothing to the root, and the null is returned as
    // its datum.
    if (item != nullptr)
        root_->add(item);
    return item;
}

// A datum passed in is used as it is, without checking that it belongs to the entity; the lookup
// runs only for null. The result can still be null, so callers test it.
DL_entity *display_list_context::find_dl_data(ENTITY *entity, void *data) {
    return static_cast<DL_entity *>(data != nullptr ? data : find_data(entity));
}

// Deleting a null result does nothing, so an entity without a tree needs no test.
void display_list_context::delete_data(ENTITY *entity, void *data) { delete find_dl_data(entity, data); }

void display_list_context::set_data_color(ENTITY *entity, rgb_color const &color, void *data) {
    if (DL_entity *d = find_dl_data(entity, data))
        d->set_color(color, 0);
}

void display_list_context::display_in_view(ENTITY *entity, view3d *view, void *data) {
    if (DL_entity *d = find_dl_data(entity, data))
        d->draw(view);
}

void display_list_context::erase_from_view(ENTITY *entity, view3d *view, void *data) {
    if (DL_entity *d = find_dl_data(entity, data))
        d->erase(view);
}

void display_list_context::highlight_in_view(ENTITY *entity, int on, view3d *view, void *data) {
    DL_entity *d = find_dl_data(entity, data);
    if (d == nullptr)
        return;
    // The entity's own item must exist to get this far, but it is not highlighted itself. Each
    // edge is looked up afresh, because data belongs to the face or loop. The recursion is one
    // level deep, since an edge is neither, and an edge without an item is passed over.
    if (is_FACE(entity) || is_LOOP(entity)) {
        // A face or loop shows its highlight through its edges' items.
        ENTITY_LIST edges;
        get_edges(entity, edges);
        edges.init();
        while (ENTITY *e = edges.next())
            highlight_in_view(e, on, view, find_data(e));
        return;
    }
    d->highlight(view, on);
}

void display_list_context::display_all(view3d *view) {
    if (view == nullptr)
        return;
    // Drawing changes the view's settings, so they are saved here and put back after the flush.
    // The global list is drawn first, then the entity trees, then the deformable figures.
    view_context saved = view->get_view_context();
    get_global_display_list().draw(view);
    root_->draw(view);
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next())
        static_cast<dl_deflist_object *>(o)->figure->draw_figure(view);
    view->flush();
    view->set_view_context(saved);
}

int display_list_context::is_highlighted(ENTITY const *entity) const {
    // A light's datum is its display light, not a tree.
    if (is_light_entity(entity))
        return 0;
    auto *d = static_cast<DL_entity *>(find_data(entity));
    return d != nullptr && d->is_highlighted();
}

// The manager's count is returned only when the root reports a hit; otherwise the answer is 0,
// even if the manager already holds earlier picks.
int display_list_context::pick(pick_manager *pm) { return root_->pick(pm) != 0 ? pm->count() : 0; }

rendering_figure *display_list_context::make_figure(ENTITY_LIST const &list, view3d *view) {
    return new display_list_figure(list, view, this);
}

// The new figure registers itself with this context in its constructor, so nothing is added to the
// list here. The view is not used.
deformable_figure *display_list_context::make_deformable(ENTITY_LIST const &list, view3d *) {
    return new dl_deformable(&list, this);
}

void display_list_context::update_view_extrema(view3d *view) { measure(root_, view, 0); }

void display_list_context::recenter_view(view3d *view) { measure(root_, view, 1); }

void display_list_context::debug(int level) {
    rendering_context::debug(level);
    root_->debug(level, 0);
}

// Only the trees under the root are transformed; the deformable figures carry their own transform,
// applied in draw_figure.
void display_list_context::scale_data(transf const &t) { root_->transform(t); }

rendering_context_type const &display_list_context::get_type() const { return Display_List_Context_Type; }

// The context owns the entry but not the figure it points to.
dl_deflist_object *display_list_context::add_deformable(dl_deformable *figure) {
    auto *entry = new dl_deflist_object(figure);
    deformables_.add_tail(entry);
    return entry;
}

void display_list_context::remove_deformable(dl_deformable *figure) {
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next()) {
        auto *entry = static_cast<dl_deflist_object *>(o);
        if (entry->figure == figure) {
            // del takes out the element the walk stands on, which must be done before the entry is
            // freed. The walk ends at once, as a figure is registered only once, by its
            // constructor.
            deformables_.del();
            delete entry;
            return;
        }
    }
}

// ---- dl_deformable

dl_deformable::dl_deformable(ENTITY_LIST const *entities, display_list_context *context)
    : deformable_figure(entities), context_(context), view_(nullptr) {
    if (context_ != nullptr)
        context_->add_deformable(this);
}

dl_deformable::~dl_deformable() {
    // The pointer is null when the context was destroyed first, and there is then no list to
    // leave.
    if (context_ != nullptr)
        context_->remove_deformable(this);
}

// Redraws everything in the context, which reaches this figure through draw_figure. The
// application's callback must therefore not call draw, or the two would call each other without
// end.
void dl_deformable::draw(view3d *view) {
    if (context_ != nullptr)
        context_->display_all(view);
}

void dl_deformable::draw_figure(view3d *view) {
    immediate_callback const cb = get_immediate_callback();
    if (cb == nullptr || view == nullptr)
        return;
    // The transform is in place before the callback runs, so the callback can give its points in
    // the figure's own coordinates.
    view->set_model_transform(get_transform());
    // Opens the figure for drawing: add_mesh, add_marker and add_polyline draw into this view and
    // do nothing while it is null, so they work only during the callback.
    view_ = view;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        cb(&get_entities(), this);
    EXCEPTION_CATCH(true)
        view_ = nullptr;
        // Removes the figure's transform so that it does not carry over to whatever is drawn next
        // in this view.
        view->clear_model_transform();
    EXCEPTION_END
}

void *dl_deformable::add_mesh(INDEXED_MESH *mesh, rgb_color const &color, int, int, int) {
    if (view_ == nullptr || mesh == nullptr)
        return nullptr;
    view_->set_foreground_rgb(color);
    view_->set_line_width(2);
    // Each polygon is drawn as a closed outline, with the modulo joining the last vertex to the
    // first: four vertices give 0-1, 1-2, 2-3 and 3-0. A null polygon counts as having no
    // vertices, and a side shared by two polygons is drawn twice.
    for (int i = 0, n = mesh->get_num_polygon(); i < n; ++i) {
        indexed_polygon *p = mesh->get_polygon(i);
        int const k = p != nullptr ? p->num_vertex() : 0;
        for (int j = 0; j < k; ++j)
            view_->draw_line(p->get_vertex(j)->get_position(), p->get_vertex((j + 1) % k)->get_position());
    }
    // Null on success too: nothing is stored, so there is no item to hand back and the result does
    // not signal failure.
    return nullptr;
}

void *dl_deformable::add_mesh(INDEXED_MESH *mesh, RH_MATERIAL *material, int, int) {
    // The components start at black in case the query leaves them unset. The material is reduced
    // to this one colour, and the last three arguments below are ignored by the overload that
    // receives them.
    double r = 0, g = 0, b = 0;
    rh_get_material_color(material, r, g, b);
    return add_mesh(mesh, rgb_color(r, g, b), 1, 0, 0);
}

void *dl_deformable::add_marker(position &p, marker_type, rgb_color const &color, float size) {
    if (view_ == nullptr)
        return nullptr;
    view_->set_foreground_rgb(color);
    // The size is cut to whole units, not rounded: 3.7 becomes 3.
    view_->set_point_size((int)size);
    view_->draw_point_3d(p);
    return nullptr;
}

void *dl_deformable::add_polyline(int n, position *const points, rgb_color const &color, float width) {
    if (view_ == nullptr)
        return nullptr;
    view_->set_foreground_rgb(color);
    // The width is cut in the same way, so 2.9 draws as 2.
    view_->set_line_width((int)width);
    view_->draw_polyline_3d_positions(n, points, 0);
    return nullptr;
}
