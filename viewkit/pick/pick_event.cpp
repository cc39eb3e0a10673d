#include "viewkit/pick/pick_event.h"

#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

pick_event::pick_event(int x, int y, int button, HWND window, unsigned int state)
    : x_(x), y_(y), button_(button), view_(get_All_Views().find(window)), state_(state) {}

HWND pick_event::window() const { return view_ != nullptr ? view_->get_window_handle() : nullptr; }

void pick_event::set_window(HWND window) { view_ = get_All_Views().find(window); }
