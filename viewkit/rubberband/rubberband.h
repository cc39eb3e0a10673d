#pragma once
// Rubberband drivers give feedback while the cursor moves. The application adds drivers to the
// current rubberband manager; the mouse path tells the managers of every move and of the end of
// a drag, the views of their deletion. Managers form a stack, so that a nested interaction sets
// the outer drivers aside and gets them back.

#include "viewkit/pick/pick_event.h"

class rubberband_driver {
    int use_count_;

protected:
    virtual ~rubberband_driver();

public:
    rubberband_driver() : use_count_(0) {}
    rubberband_driver(rubberband_driver const &) = default;
    rubberband_driver &operator=(rubberband_driver const &) = default;

    virtual void start(pick_event const &) {}
    virtual void update(pick_event const &) {}
    virtual void stop() {}
    virtual void repaint(view3d *) {}
    // When the driver is added to a manager, and when it is removed.
    virtual void init() {}
    virtual void end() {}
    // 1 for exactly the class's own name.
    virtual int is_a(char const *name) const;
    virtual void delete_view_notify(view3d const *) {}

    void increment_use() { ++use_count_; }
    // Deletes the driver when this was its last use.
    void lose();
    int use_count() const { return use_count_; }
};

struct rubberband_driver_entry {
    rubberband_driver_entry *previous;
    rubberband_driver_entry *next;
    rubberband_driver *driver;
};

// Newest driver first.
class rubberband_driver_list {
protected:
    rubberband_driver_entry *first_;
    rubberband_driver_entry *cursor_;

public:
    rubberband_driver_list() : first_(nullptr), cursor_(nullptr) {}
    rubberband_driver_list(rubberband_driver_list const &) = delete;
    rubberband_driver_list &operator=(rubberband_driver_list const &) = delete;
    ~rubberband_driver_list();

    void add(rubberband_driver *driver);
    // Unlinks and frees the entry of the driver; the driver itself is left alone.
    void remove(rubberband_driver *driver);
    rubberband_driver *init();
    rubberband_driver *next();
    int count() const;
    // Each driver, newest first; f may remove the driver it is given.
    template <class F>
    void each(F f) {
        for (rubberband_driver_entry *e = first_; e != nullptr;) {
            rubberband_driver_entry *after = e->next;
            f(e->driver);
            e = after;
        }
    }
};

class rubberband_manager : public rubberband_driver_list {
    rubberband_manager *previous_;

public:
    explicit rubberband_manager(rubberband_manager *previous) : previous_(previous) {}
    // Stops every driver, then ends and loses each.
    ~rubberband_manager();
    rubberband_manager *previous() const { return previous_; }
    // Stops every driver, then ends, loses and unlinks each.
    void clear_drivers();
};

rubberband_manager *rb_push();
rubberband_manager *rb_pop();
void rb_add_driver(rubberband_driver *driver);
void rb_remove_driver(char const *name);
void rb_remove_driver(rubberband_driver *driver);
// Deferred (answering 0) while a notification runs.
int rb_clear_drivers(int all);
void rb_start_notify(pick_event const &event);
void rb_update_notify(pick_event const &event);
void rb_stop_notify();
void rb_repaint_notify(view3d *view);
void rb_delete_view_notify(view3d *view);
// The drivers of the n-th manager down the stack, 0 the current one.
rubberband_driver_list *rb_list(int n);
rubberband_driver *init(rubberband_driver_list *list);
rubberband_driver *next(rubberband_driver_list *list);
