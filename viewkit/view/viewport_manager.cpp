/*
 * Keeps views in a singly linked list and tracks which one is active. The manager owns its links
 * and, when it is destroyed or validated, deletes views too, while remove and delete_view only
 * unlink and leave the view to the caller. View destructors may come back into the list, so a link
 * is always taken out before its view is deleted. The shared list of get_All_Views serves the free
 * functions at the end.
 */
#include "viewkit/view/viewport_manager.h"

#include "viewkit/view/view3d.h"
#include "viewkit/view/view_callback.h"
#include "viewkit/view/view_hooks.h"

viewport_manager::~viewport_manager() { delete_all_views(); }

viewport_link *viewport_manager::find_link(view3d *view) {
    for (viewport_link *l = head_; l; l = l->next)
        if (l->view == view)
            return l;
    return nullptr;
}

void viewport_manager::add(view3d *view) {
    if (find_link(view))
        return;
    head_ = new viewport_link{view, head_};
    if (active_ == nullptr)
        active_ = view;
}

void viewport_manager::remove(view3d *view) {
    // at points to the pointer that leads to the current link, so unlinking the head needs no case
    // of its own.
    viewport_link **at = &head_;
    while (*at && (*at)->view != view)
        at = &(*at)->next;
    if (*at == nullptr)
        return;
    viewport_link *gone = *at;
    *at = gone->next;
    delete gone;
    if (active_ == view)
        active_ = head_ ? head_->view : nullptr;
}

// The drivers are told while the view is still listed. The view object itself is not deleted here.
void viewport_manager::delete_view(view3d *view) {
    if (get_view_hooks().rb_delete_view_notify)
        get_view_hooks().rb_delete_view_notify(view);
    remove(view);
}

view3d *viewport_manager::find(HWND window) {
    for (viewport_link *l = head_; l; l = l->next)
        if (l->view->has_window(window))
            return l->view;
    return nullptr;
}

int viewport_manager::find(view3d *view) { return find_link(view) != nullptr; }

int viewport_manager::count() {
    int n = 0;
    for (viewport_link *l = head_; l; l = l->next)
        ++n;
    return n;
}

void viewport_manager::validate_all_views() {
    viewport_link **at = &head_;
    while (*at) {
        view3d *view = (*at)->view;
        if (view->is_valid()) {
            at = &(*at)->next;
            continue;
        }
        viewport_link *gone = *at;
        *at = gone->next;
        delete gone;
        if (active_ == view)
            active_ = head_ ? head_->view : nullptr;
        delete view;
        // The view's destructor may have changed the list: walk it again from the head.
        at = &head_;
    }
}

void viewport_manager::delete_all_views() {
    viewport_link *l = head_;
    // The list is emptied first, so a view's destructor that looks itself up or removes itself
    // finds nothing and cannot free a link this loop still holds.
    head_ = nullptr;
    while (l) {
        viewport_link *next = l->next;
        view3d *view = l->view;
        delete l;
        delete view;
        l = next;
    }
    active_ = nullptr;
}

viewport_iterator::viewport_iterator(viewport_manager *manager)
    : current_(manager ? manager->head_ : nullptr), manager_(manager) {}

view3d *viewport_iterator::next() {
    if (current_ == nullptr)
        return nullptr;
    view3d *view = current_->view;
    // Stepping on before answering lets the caller remove the returned view; the link after it
    // must stay until the next call.
    current_ = current_->next;
    return view;
}

void viewport_iterator::reset() { current_ = manager_ ? manager_->head_ : nullptr; }

viewport_manager &get_All_Views() {
    // The callback list is made first, so that it outlives the views deleted at unload.
    static view_callback_list &callbacks = get_view_callback_list();
    (void)callbacks;
    static viewport_manager all;
    return all;
}

namespace {
// Forces the list into being at load, rather than at the first call.
struct all_views_at_load {
    all_views_at_load() { get_All_Views(); }
} all_views_made;
}  // namespace

view3d *find_view(HWND window) { return get_All_Views().find(window); }

extern "C" void delete_all_views() { get_All_Views().delete_all_views(); }

void flush_graphics() {
    if (view3d *active = get_All_Views().get_active_viewport())
        active->flush();
}
