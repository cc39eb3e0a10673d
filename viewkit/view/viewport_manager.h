#pragma once
// viewport_manager: a list of views with an active one; All_Views holds every view in existence.

#include "outside/win32/win32_types.h"

class view3d;

struct viewport_link {
    view3d *view;
    viewport_link *next;
};

class viewport_manager {
    viewport_link *head_;
    view3d *active_;

    viewport_link *find_link(view3d *view);
    friend class viewport_iterator;

public:
    viewport_manager() : head_(nullptr), active_(nullptr) {}
    ~viewport_manager();
    viewport_manager(viewport_manager const &) = delete;
    viewport_manager &operator=(viewport_manager const &) = delete;

    // At the head, once; active when none was.
    void add(view3d *view);
    // Unlinks; a removed active view hands over to the head's view.
    void remove(view3d *view);
    // Tells the rubberband drivers, then removes.
    void delete_view(view3d *view);
    view3d *find(HWND window);
    int find(view3d *view);
    int count();
    // Deletes the views whose driver is not valid.
    void validate_all_views();
    void delete_all_views();
    view3d *get_active_viewport() const { return active_; }
    void set_active_viewport(view3d *view) { active_ = view; }
};

class viewport_iterator {
    viewport_link *current_;
    viewport_manager *manager_;

public:
    explicit viewport_iterator(viewport_manager *manager);
    view3d *next();
    void reset();
};

view3d *find_view(HWND window);
viewport_manager &get_All_Views();
extern "C" void delete_all_views();
void flush_graphics();
