/*
 * Passes cursor moves, the end of a drag and repaints on to the drivers of the current manager,
 * the top of a stack linked through previous(); a view's deletion goes down the whole stack. A
 * cursor event becomes start, update or stop by comparing its view with notified_view, the view
 * told last. A driver gains a use when it is added and loses it when it is taken out, which may
 * delete it. While a notification walks the list, rb_clear_drivers only leaves its request in
 * deferred_clear, and the notification guard carries it out at the end.
 */
#include "viewkit/rubberband/rubberband.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "viewkit/view/view_hooks.h"

rubberband_driver::~rubberband_driver() = default;

int rubberband_driver::is_a(char const *name) const { return name != nullptr && strcmp(name, "Rubberband_Driver") == 0; }

void rubberband_driver::lose() {
    // A driver never counted goes as one counted once would.
    if (use_count_-- <= 1)
        delete this;
}

// ---- the driver list

rubberband_driver_list::~rubberband_driver_list() {
    // Only the entries are freed here; the uses of the drivers are given up in clear_drivers(),
    // which a manager runs before this destructor is reached.
    while (first_ != nullptr) {
        rubberband_driver_entry *next = first_->next;
        delete first_;
        first_ = next;
    }
}

void rubberband_driver_list::add(rubberband_driver *driver) {
    auto *e = new rubberband_driver_entry{nullptr, first_, driver};
    if (first_ != nullptr)
        first_->previous = e;
    first_ = e;
}

void rubberband_driver_list::remove(rubberband_driver *driver) {
    for (rubberband_driver_entry *e = first_; e != nullptr; e = e->next) {
        if (e->driver != driver)
            continue;
        if (e->previous != nullptr)
            e->previous->next = e->next;
        else
            first_ = e->next;
        if (e->next != nullptr)
            e->next->previous = e->previous;
        // With an earlier entry to step back to, a walk that removes the driver it stands on gets
        // the following one from next().
        if (cursor_ == e)
            cursor_ = e->previous;
        delete e;
        return;
    }
}

rubberband_driver *rubberband_driver_list::init() {
    cursor_ = first_;
    return cursor_ != nullptr ? cursor_->driver : nullptr;
}

rubberband_driver *rubberband_driver_list::next() {
    if (cursor_ == nullptr)
        return nullptr;
    cursor_ = cursor_->next;
    return cursor_ != nullptr ? cursor_->driver : nullptr;
}

int rubberband_driver_list::count() const {
    int n = 0;
    for (rubberband_driver_entry *e = first_; e != nullptr; e = e->next)
        ++n;
    return n;
}

// ---- managers

void rubberband_manager::clear_drivers() {
    // Two passes, so that every driver has been stopped before the first end() runs. Unlinking
    // comes before lose(), which may delete the driver.
    each([](rubberband_driver *d) { d->stop(); });
    each([this](rubberband_driver *d) {
        d->end();
        remove(d);
        d->lose();
    });
}

rubberband_manager::~rubberband_manager() { clear_drivers(); }

namespace {

rubberband_manager *current = nullptr;
view3d *notified_view = nullptr;
int busy = 0;
// 1 pop every manager, 2 clear the current manager's drivers.
int deferred_clear = 0;

void pop_all() {
    while (current != nullptr)
        rb_pop();
}

// What a notification asked for while it ran.
void after_notification() {
    // The flag and the request are reset before any driver is ended, so a clear asked for from
    // end() runs at once instead of being left behind.
    busy = 0;
    int const clear = deferred_clear;
    deferred_clear = 0;
    if (clear == 1)
        pop_all();
    else if (clear == 2 && current != nullptr)
        current->clear_drivers();
    // This runs after the notifying function has stored its view, so the next event with a view
    // begins with start.
    if (clear != 0)
        notified_view = nullptr;
}

// Busy for the span of a notification, the deferred clear carried out at its end on every way
// out.
struct notification {
    notification() { busy = 1; }
    ~notification() { after_notification(); }
};

void hook_delete_view(view3d *view) { rb_delete_view_notify(view); }

struct rubberband_hooks_at_load {
    rubberband_hooks_at_load() { get_view_hooks().rb_delete_view_notify = hook_delete_view; }
} rubberband_hooks_installed;

}  // namespace

// The outer drivers are stopped but stay in their manager with their uses. notified_view is kept,
// so a new driver may get update before any start.
rubberband_manager *rb_push() {
    if (current != nullptr)
        current->each([](rubberband_driver *d) { d->stop(); });
    current = new rubberband_manager(current);
    return current;
}

rubberband_manager *rb_pop() {
    if (current != nullptr) {
        rubberband_manager *gone = current;
        // current moves on before the delete, so whatever stop() and end() call finds the outer
        // manager and not the dying one.
        current = gone->previous();
        delete gone;
    }
    return current;
}

void rb_add_driver(rubberband_driver *driver) {
    if (driver == nullptr)
        return;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (current == nullptr)
            current = new rubberband_manager(nullptr);
        driver->increment_use();
        current->add(driver);
        driver->init();
    EXCEPTION_CATCH(false)
        // The destroyed manager must not stay current: the one before it takes over.
        if (current != nullptr) {
            rubberband_manager *gone = current;
            current = gone->previous();
            delete gone;
        }
    EXCEPTION_END
}

void rb_remove_driver(char const *name) {
    if (current == nullptr)
        return;
    current->each([name](rubberband_driver *d) {
        if (!d->is_a(name))
            return;
        d->stop();
        d->end();
        current->remove(d);
        d->lose();
    });
}

void rb_remove_driver(rubberband_driver *driver) {
    if (current == nullptr || driver == nullptr)
        return;
    // Only the current manager is searched; a driver held further down the stack stays there and
    // keeps its use.
    current->each([driver](rubberband_driver *d) {
        if (d != driver)
            return;
        d->stop();
        d->end();
        current->remove(d);
        d->lose();
    });
}

int rb_clear_drivers(int all) {
    if (busy) {
        // Clearing now would free entries that the running walk still points to.
        deferred_clear = all ? 1 : 2;
        return 0;
    }
    if (all)
        pop_all();
    else if (current != nullptr)
        current->clear_drivers();
    notified_view = nullptr;
    return 1;
}

void rb_start_notify(pick_event const &event) { rb_update_notify(event); }

void rb_update_notify(pick_event const &event) {
    if (current == nullptr)
        return;
    notification running;
    view3d *v = event.view();
    // From view A to view B the drivers get stop, then start. From A to no view they get stop
    // alone, and the next event with a view brings start.
    if (v == notified_view) {
        current->each([&](rubberband_driver *d) { d->update(event); });
    } else {
        if (notified_view != nullptr)
            current->each([](rubberband_driver *d) { d->stop(); });
        if (v != nullptr)
            current->each([&](rubberband_driver *d) { d->start(event); });
    }
    notified_view = v;
}

void rb_stop_notify() {
    if (current == nullptr || notified_view == nullptr)
        return;
    notification running;
    current->each([](rubberband_driver *d) { d->stop(); });
    notified_view = nullptr;
}

void rb_repaint_notify(view3d *view) {
    if (current == nullptr)
        return;
    notification running;
    current->each([view](rubberband_driver *d) { d->repaint(view); });
}

void rb_delete_view_notify(view3d *view) {
    // Outer managers are told too, since their drivers may still hold the view.
    for (rubberband_manager *m = current; m != nullptr; m = m->previous())
        m->each([view](rubberband_driver *d) { d->delete_view_notify(view); });
    // A later view at the same address must count as a new one.
    if (notified_view == view)
        notified_view = nullptr;
}

rubberband_driver_list *rb_list(int n) {
    rubberband_manager *m = current;
    for (int i = 0; i < n && m != nullptr; ++i)
        m = m->previous();
    return n < 0 ? nullptr : m;
}

// Both helpers move the list's single cursor, so two walks over one list at the same time disturb
// each other.
rubberband_driver *init(rubberband_driver_list *list) { return list != nullptr ? list->init() : nullptr; }

rubberband_driver *next(rubberband_driver_list *list) { return list != nullptr ? list->next() : nullptr; }
