#pragma once
// A driver for tests: a viewport of its own, a validity switch, counts of what was asked of it,
// and the 2D polylines the base hands down.

#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_callback.h"

namespace viewkit_test {

// One call of draw_polyline_2d.
struct polyline_2d {
    std::vector<float> xy;
    int fill;
    int points() const { return (int)xy.size() / 2; }
};

class recording_driver : public driver_context {
public:
    std::vector<polyline_2d> polylines;
    // 0 hands draw_polyline_2d to the base instead of recording it.
    int record_2d = 1;
    // What a recorded draw_polyline_2d answers, and an error it raises once it has recorded.
    int polyline_answer = 0;
    int raise_on_polyline = 0;
    int valid = 1;
    int *destroyed = nullptr;
    int flushes = 0;
    int foreground = 7, background = 0;

    recording_driver(int x, int y, int w, int h, int *destroyed_count = nullptr) : destroyed(destroyed_count) {
        set_viewport(x, y, w, h);
    }
    ~recording_driver() override {
        if (destroyed)
            ++*destroyed;
    }
    unsigned long get_driver_capabilities() override { return 0; }
    int is_valid() override { return valid; }
    void flush() override { ++flushes; }
    void set_foreground_color(unsigned int index) override { foreground = (int)index; }
    unsigned get_foreground_color() override { return (unsigned)foreground; }
    void set_background_color(unsigned int index) override { background = (int)index; }
    unsigned get_background_color() override { return (unsigned)background; }
    void set_foreground_to_background() override { foreground = background; }
    void set_drawing_mode(drawing_mode m) override { get_view_context().set_drawing_mode(m); }
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override {
        mode = COLOR_DIRECT;
        r = g = b = 256;
    }
    void image_start(int, int, int, int) override {}
    int draw_scanline(int, int, int, int *) override { return 0; }
    void image_end() override {}
    int draw_polyline_2d(int n, float const *xy, int fill) override {
        if (!record_2d)
            return driver_context::draw_polyline_2d(n, xy, fill);
        polylines.push_back({std::vector<float>(xy, xy + 2 * n), fill});
        if (raise_on_polyline)
            sys_error(raise_on_polyline);
        return polyline_answer;
    }
    // Flag bit 0, as a driver that made its own window holds it.
    void own_window() { store_flags(get_flags() | 1ul); }
};

// A view given a recording driver that knows it, as the file and window views set theirs up.
inline view3d *view_with_driver(int w, int h, int *destroyed = nullptr) {
    auto *view = new view3d;
    auto *driver = new recording_driver(0, 0, w, h, destroyed);
    driver->set_view3d(view);
    view->set_driver_context(driver);
    return view;
}

// Counts the view events by kind.
class counting_callback : public view_callback {
public:
    int *counts;
    explicit counting_callback(int *three) : counts(three) {}
    void execute(view_event_type event, view3d *) override { ++counts[(int)event]; }
};

}  // namespace viewkit_test
