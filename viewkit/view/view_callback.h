#pragma once
// View callbacks: the application hears of refreshes, camera changes and deletions of views.

#include "kernel/kernutil/callback/callback.h"

class view3d;

enum view_event_type { view_refreshed = 0, view_deleted = 1, view_camera_changed = 2 };

class view_callback : public toolkit_callback {
public:
    ~view_callback() override;
    virtual void execute(view_event_type event, view3d *view);
};

class view_callback_list : public toolkit_callback_list {
public:
    constexpr view_callback_list() {}
    ~view_callback_list() override;
    // Only for a view whose driver knows it: each callback in list order.
    void execute(view_event_type event, view3d *view);
};

view_callback_list &get_view_callback_list();
