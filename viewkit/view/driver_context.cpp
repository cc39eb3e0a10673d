#include "viewkit/view/driver_context.h"

#include <string.h>

#include <memory>

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/view/view3d.h"

driver_context::driver_context()
    : window_(nullptr), flags_(0), view_context_(), viewport_width_(0), viewport_height_(0), viewport_x_(0),
      viewport_y_(0), y_down_(1), display_width_(0), display_height_(0), display_x_(0), display_y_(0),
      extents_x_(0), extents_y_(0), extents_width_(0), extents_height_(0), view_(nullptr) {}

driver_context::driver_context(HWND window)
    : window_(window), flags_(0), view_context_(), viewport_width_(500), viewport_height_(500), viewport_x_(0),
      viewport_y_(0), y_down_(1), display_width_(500), display_height_(500), display_x_(0), display_y_(0),
      extents_x_(0), extents_y_(0), extents_width_(0), extents_height_(0), view_(nullptr) {}

driver_context::driver_context(driver_context const &o)
    : window_(o.window_), flags_(o.flags_), view_context_(), viewport_width_(o.viewport_width_),
      viewport_height_(o.viewport_height_), viewport_x_(o.viewport_x_), viewport_y_(o.viewport_y_), y_down_(1),
      display_width_(o.display_width_), display_height_(o.display_height_), display_x_(o.display_x_),
      display_y_(o.display_y_), extents_x_(o.extents_x_), extents_y_(o.extents_y_),
      extents_width_(o.extents_width_), extents_height_(o.extents_height_), view_(nullptr) {}

driver_context &driver_context::operator=(driver_context const &o) {
    if (this == &o)
        return *this;
    window_ = o.window_;
    flags_ = o.flags_;
    view_context_ = o.view_context_;
    viewport_width_ = o.viewport_width_;
    viewport_height_ = o.viewport_height_;
    viewport_x_ = o.viewport_x_;
    viewport_y_ = o.viewport_y_;
    y_down_ = o.y_down_;
    display_width_ = o.display_width_;
    display_height_ = o.display_height_;
    display_x_ = o.display_x_;
    display_y_ = o.display_y_;
    extents_x_ = o.extents_x_;
    extents_y_ = o.extents_y_;
    extents_width_ = o.extents_width_;
    extents_height_ = o.extents_height_;
    view_ = o.view_;
    return *this;
}

driver_context::~driver_context() = default;

void driver_context::set_view3d(view3d *view) { view_ = view; }
void driver_context::name_window(char const *) {}
unsigned int *driver_context::get_display() { return nullptr; }
HDC driver_context::get_device_context() { return nullptr; }
void driver_context::release_device_context(HDC) {}
int driver_context::is_valid() { return 1; }

void driver_context::set_display_window(int x, int y, int w, int h) {
    display_x_ = x;
    display_y_ = y;
    display_width_ = w;
    display_height_ = h;
}

void driver_context::get_display_window(int &x, int &y, int &w, int &h) {
    x = display_x_;
    y = display_y_;
    w = display_width_;
    h = display_height_;
}

void driver_context::set_viewport(int x, int y, int w, int h) {
    viewport_x_ = x;
    viewport_y_ = y;
    viewport_width_ = w;
    viewport_height_ = h;
    if (view_)
        view_->invalidate_ctm();
}

void driver_context::get_viewport(int &x, int &y, int &w, int &h) {
    x = viewport_x_;
    y = viewport_y_;
    w = viewport_width_;
    h = viewport_height_;
}

void driver_context::recompute_viewport() {}
void driver_context::clear() {}
void driver_context::flush() {}

// Each pair is defined through its other half: a driver overrides one of them.
void driver_context::set_foreground_color(unsigned int index) { set_foreground_rgb(rgb_color((int)index)); }
void driver_context::set_foreground_rgb(rgb_color c) { set_foreground_color((unsigned)(int)c); }
unsigned driver_context::get_foreground_color() { return (unsigned)(int)get_foreground_rgb(); }
rgb_color driver_context::get_foreground_rgb() { return rgb_color((int)get_foreground_color()); }
void driver_context::set_background_color(unsigned int index) { set_background_rgb(rgb_color((int)index)); }
void driver_context::set_background_rgb(rgb_color c) { set_background_color((unsigned)(int)c); }
unsigned driver_context::get_background_color() { return (unsigned)(int)get_background_rgb(); }
rgb_color driver_context::get_background_rgb() { return rgb_color((int)get_background_color()); }

drawing_mode driver_context::get_drawing_mode() { return view_context_.get_drawing_mode(); }
void driver_context::set_line_style(line_style s) { view_context_.set_line_style(s); }
line_style driver_context::get_line_style() { return view_context_.get_line_style(); }
void driver_context::set_line_width(int w) { view_context_.set_line_width(w); }
int driver_context::get_line_width() { return view_context_.get_line_width(); }
void driver_context::set_point_style(point_style s) { view_context_.set_point_style(s); }
point_style driver_context::get_point_style() { return view_context_.get_point_style(); }
void driver_context::set_point_size(int s) { view_context_.set_point_size(s); }
int driver_context::get_point_size() { return view_context_.get_point_size(); }

int driver_context::set_text_font(char const *font) {
    view_context_.set_text_font(font);
    return 1;
}

void driver_context::set_text_size(int s) { view_context_.set_text_size(s); }
void driver_context::set_rubberband_mode(int m) { view_context_.set_rubberband_mode(m); }
int driver_context::get_rubberband_mode() { return view_context_.get_rubberband_mode(); }

// The projection and clipping of polylines and the 2D primitives come with the drivers.
int driver_context::draw_polyline_3d(int, float const *, int) { return 0; }
int driver_context::draw_polyline_2d(int, float const *, int) { return 0; }
int driver_context::draw_point_2d(float, float) { return 0; }

int driver_context::draw_point_3d(position const &p) {
    float x = 0, y = 0;
    if (view_ == nullptr || !view_->world_to_drawable(p, x, y))
        return 0;
    if (view_->get_pickmode() == 1)
        return 1;
    return draw_point_2d(x, y);
}

int driver_context::draw_line(position const &a, position const &b) {
    float const xyz[6] = {(float)a.x(), (float)a.y(), (float)a.z(), (float)b.x(), (float)b.y(), (float)b.z()};
    return draw_polyline_3d(2, xyz, 0);
}

int driver_context::set_pixel(float x, float y) {
    float const xy[4] = {x, y, x, y};
    return draw_polyline_2d(2, xy, 0);
}

int driver_context::draw_text_3d(position const &p, char const *text) {
    float x = 0, y = 0;
    if (view_ == nullptr || !view_->world_to_drawable(p, x, y))
        return 0;
    if (view_->get_pickmode() == 1)
        return 1;
    return draw_text_2d(x, y, text);
}

int driver_context::draw_text_2d(float x, float y, char const *text) {
    if (view_ && view_->get_pickmode() == 1)
        return viewport_x_ <= x && x <= viewport_x_ + viewport_width_ && viewport_y_ <= y &&
               y <= viewport_y_ + viewport_height_;
    obri_printf("driver_context::draw_text_2d: %d %d %s\n", (int)x, (int)y, text ? text : "");
    return 0;
}

void driver_context::copy_to_clipboard(int a, int b, int c, int d) {
    obri_printf("copy to clipboard: %d %d %d %d\n", a, b, c, d);
}

void driver_context::set_view_context(view_context &vc) {
    view_context const &own = view_context_;
    if (vc.get_foreground_color() != own.get_foreground_color())
        set_foreground_color((unsigned)(int)vc.get_foreground_color());
    if (vc.get_background_color() != own.get_background_color())
        set_background_color((unsigned)(int)vc.get_background_color());
    if (vc.get_line_style() != own.get_line_style())
        set_line_style(vc.get_line_style());
    if (vc.get_line_width() != own.get_line_width())
        set_line_width(vc.get_line_width());
    if (vc.get_point_style() != own.get_point_style())
        set_point_style(vc.get_point_style());
    if (vc.get_point_size() != own.get_point_size())
        set_point_size(vc.get_point_size());
    char const *font = vc.get_text_font();
    if (font && (own.get_text_font() == nullptr || strcmp(font, own.get_text_font()) != 0))
        set_text_font(font);
    if (vc.get_text_size() != own.get_text_size())
        set_text_size(vc.get_text_size());
    if (vc.get_drawing_mode() != own.get_drawing_mode())
        set_drawing_mode(vc.get_drawing_mode());
    if (vc.get_rubberband_mode() != own.get_rubberband_mode())
        set_rubberband_mode(vc.get_rubberband_mode());
}

int driver_context::draw_polyline_3d_positions(int n, position const *points, int fill) {
    if (n <= 0 || points == nullptr)
        return draw_polyline_3d(0, nullptr, fill);
    float local[300];
    std::unique_ptr<float[]> heap(n <= 100 ? nullptr : new float[(size_t)n * 3]);
    float *xyz = heap ? heap.get() : local;
    for (int i = 0; i < n; ++i) {
        xyz[3 * i] = (float)points[i].x();
        xyz[3 * i + 1] = (float)points[i].y();
        xyz[3 * i + 2] = (float)points[i].z();
    }
    return draw_polyline_3d(n, xyz, fill);
}

void driver_context::set_flags(unsigned long f) { flags_ = (uint32_t)((f & ~1ul) | (flags_ & 1u)); }

void driver_context::set_output_extents(int x, int y, int w, int h) {
    extents_x_ = x;
    extents_y_ = y;
    extents_width_ = w;
    extents_height_ = h;
}

void driver_context::get_output_extents(int &x, int &y, int &w, int &h) const {
    x = extents_x_;
    y = extents_y_;
    w = extents_width_;
    h = extents_height_;
}

int ClipPoint(Coord4D const &p) {
    int code = 0;
    if (p.y > p.w)
        code |= 1;
    if (p.y < -p.w)
        code |= 2;
    if (p.x > p.w)
        code |= 4;
    if (p.x < -p.w)
        code |= 8;
    if (p.z > p.w)
        code |= 16;
    if (p.z < 0)
        code |= 32;
    return code;
}
