/*
 * Works out a view's plane in model space, fits, zooms or recentres a view, and lets a thread
 * pause or beep. The zoom and centring calls reach the rest of the library through the one shared
 * table of get_view_hooks, so a hook that is not installed just leaves its step out. Where a view
 * is fitted or recentred here, the redraw comes last, after the camera steps.
 */
#include "kernel/kernapi/api/tolerance_compare.h"
#include "outside/win32/alerts.h"
#include "outside/win32/message_queue.h"
#include "outside/win32/tick_count.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_hooks.h"
#include "viewkit/view/viewport_manager.h"

view_hooks &get_view_hooks() {
    static view_hooks hooks{};
    return hooks;
}

transf get_view_to_model_transf(view3d *view) {
    if (view == nullptr)
        view = get_All_Views().get_active_viewport();
    if (view == nullptr)
        return transf();
    obri_camera &camera = view->get_camera();
    // The repaired up vector keeps u from vanishing when up lies along the view.
    camera.GetOut();
    // n points from the target to the eye, u is up × n and v is n × u. An eye at (0, 0, 10) above
    // a target at the origin, with up (0, 1, 0), gives n = z, u = x and v = y.
    unit_vector const n = normalise(camera.GetPosition() - camera.GetTarget());
    unit_vector const u = normalise(camera.GetUp() * n);
    unit_vector const v = normalise(n * u);
    return coordinate_transf(camera.GetTarget(), u, v);
}

int zoom_window(pick_event const &first, pick_event const &second, int refresh) {
    if (get_view_hooks().zoom_window)
        return get_view_hooks().zoom_window(first, second, refresh);
    return 1;
}

int zoom_all_in_view(view3d *view, double factor, int refresh) {
    if (view == nullptr || view->get_rendering_context() == nullptr)
        return 0;
    if (get_view_hooks().update_view_extrema)
        get_view_hooks().update_view_extrema(view->get_rendering_context(), view);
    // The factor applies on top of the fit, so it must follow the hook; a factor of 1 changes
    // nothing.
    if (!is_equal(factor, 1.0))
        view->zoom_scale(factor);
    if (refresh)
        view->refresh();
    return 1;
}

int recenter_view(view3d *view, int refresh) {
    if (view == nullptr || view->get_rendering_context() == nullptr)
        return 0;
    if (get_view_hooks().recenter_view)
        get_view_hooks().recenter_view(view->get_rendering_context(), view);
    if (refresh)
        view->refresh();
    return 1;
}

void sleep_milliseconds(int ms) {
    if (ms <= 0)
        return;
    // A thread timer's identifier is the window system's choice: the one answered is watched.
    UINT_PTR const id = SetTimer(nullptr, 123, (UINT)ms, nullptr);
    if (id == 0)
        return;
    DWORD const start = GetTickCount();
    DWORD const end = start + (DWORD)ms;
    DWORD now = start;
    // The clock bounds the wait even when other messages do the waking. The second test ends it if
    // the tick count wraps to below start.
    while (now < end && now >= start) {
        WaitMessage();
        MSG msg;
        // Only this timer's message is taken: everything else stays in the queue.
        if (PeekMessageA(&msg, (HWND)-1, WM_TIMER, WM_TIMER, PM_NOREMOVE) && msg.wParam == id) {
            PeekMessageA(&msg, (HWND)-1, WM_TIMER, WM_TIMER, PM_REMOVE);
            break;
        }
        now = GetTickCount();
    }
    KillTimer(nullptr, id);
}

void system_bell(int duration, int frequency) { Beep((DWORD)frequency, (DWORD)duration); }
