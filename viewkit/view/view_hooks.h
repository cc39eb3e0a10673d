#pragma once
// Where views reach the parts of the library that come later: rendering contexts, rubberband
// drivers and the zoom onto a picked window. Each hook is null until its part installs it, and a
// null hook does nothing.

class view3d;
class rendering_context;
class pick_event;

struct view_hooks {
    // The context draws everything it shows into the view.
    void (*refresh)(rendering_context *context, view3d *view);
    // The context drops the view from its list.
    void (*remove_view)(rendering_context *context, view3d *view);
    // The context fits the view to what it shows, or centres the view on it.
    void (*update_view_extrema)(rendering_context *context, view3d *view);
    void (*recenter_view)(rendering_context *context, view3d *view);
    // The rubberband drivers hear that a view goes.
    void (*rb_delete_view_notify)(view3d *view);
    // The image output of a renderer lets go of a view that goes.
    void (*image_view_deleted)(view3d *view);
    // The zoom onto the window between two picks.
    int (*zoom_window)(pick_event const &first, pick_event const &second, int refresh);
};

view_hooks &get_view_hooks();
