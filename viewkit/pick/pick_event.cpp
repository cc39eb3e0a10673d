/*
 * Links events to views through the global list of views, turning a window handle into its view
 * and back again. It also holds the zoom onto the rectangle between two events, which the
 * constructor of a static object puts into the view hooks at load time, so no explicit call has to
 * install it.
 */
#include "viewkit/pick/pick_event.h"

#include <math.h>

#include "viewkit/view/view3d.h"
#include "viewkit/view/view_hooks.h"
#include "viewkit/view/viewport_manager.h"

pick_event::pick_event(int x, int y, int button, HWND window, unsigned int state)
    : x_(x), y_(y), button_(button), view_(get_All_Views().find(window)), state_(state) {}

HWND pick_event::window() const { return view_ != nullptr ? view_->get_window_handle() : nullptr; }

void pick_event::set_window(HWND window) { view_ = get_All_Views().find(window); }

namespace {

// The view of the first event looks at the middle of the window between the two events' model
// points on its target plane, sized to that window.
int zoom_onto_window(pick_event const &first, pick_event const &second, int refresh) {
    view3d *view = first.view();
    if (view == nullptr)
        return 1;
    position p1 = view->get_target(), p2 = p1;
    int const x1 = first.x(), y1 = first.y(), x2 = second.x(), y2 = second.y();
    view->drawable_to_world(x1, y1, p1);
    view->drawable_to_world(x2, y2, p2);
    // Taken before the target moves; adding it to the new target keeps the viewing direction and
    // distance.
    vector const out = view->get_eye() - view->get_target();
    vector const diagonal = p1 - p2;
    double const width = fabs(diagonal % view->get_right());
    // The absolute value lets the corners come in either order.
    double const height = fabs(diagonal % view->get_up());
    position const target = interpolate(0.5, p1, p2);
    view->set_target(target);
    view->set_eye(target + out);
    // Read before the resize and put back after it, so the zoom leaves the focal length unchanged.
    double const focal = view->get_focal_length();
    view->set_size(width, height);
    view->set_focal_length(focal);
    if (refresh)
        view->refresh();
    return 1;
}

struct zoom_hook_at_load {
    zoom_hook_at_load() { get_view_hooks().zoom_window = zoom_onto_window; }
} zoom_hook_installed;

}  // namespace
