#pragma once
// pick_event: a cursor position in a view, with the button and the key state the window system
// delivered with it. A plain value, copied freely; the view is not owned.

#include "outside/win32/win32_types.h"

class view3d;

class pick_event {
    int x_;
    int y_;
    int button_;
    view3d *view_;
    unsigned int state_;

public:
    pick_event() : x_(0), y_(0), button_(0), view_(nullptr), state_(0) {}
    pick_event(int x, int y, int button, view3d *view, unsigned int state = 0)
        : x_(x), y_(y), button_(button), view_(view), state_(state) {}
    // The view is the one whose driver has that window, null when none.
    pick_event(int x, int y, int button, HWND window, unsigned int state = 0);

    int x() const { return x_; }
    int y() const { return y_; }
    int button() const { return button_; }
    view3d *view() const { return view_; }
    unsigned int state() const { return state_; }
    void set_x(int x) { x_ = x; }
    void set_y(int y) { y_ = y; }
    void set_button(int b) { button_ = b; }
    void set_view(view3d *v) { view_ = v; }
    void set_state(unsigned int s) { state_ = s; }
    HWND window() const;
    void set_window(HWND window);

    int left_button() const { return button_ == 1; }
    int middle_button() const { return button_ == 2; }
    int right_button() const { return button_ == 3; }
    int shift_state() const { return (state_ & 4u) != 0; }
    int control_state() const { return (state_ & 8u) != 0; }
    // No bit of the state word stands for the alt key.
    int alt_state() const { return 0; }
    unsigned int add_state(unsigned int bits) { return state_ |= bits; }
    int has_state(unsigned int bits) const { return (state_ & bits) != 0; }

    int operator==(pick_event const &o) const {
        return x_ == o.x_ && y_ == o.y_ && button_ == o.button_ && view_ == o.view_ && state_ == o.state_;
    }
};
