#pragma once
// driver_context: the base of every output driver. A view owns one and forwards to it every
// drawing, colour, style, window and image call; the base holds the drawing attributes, the
// viewport and window rectangles, and does the device-independent half of drawing.

#include <stdint.h>

#include "kernel/kernutil/vector/position.h"
#include "outside/win32/win32_types.h"
#include "viewkit/view/view_context.h"
#include "viewkit/view/view_matrices.h"

class view3d;

// How the pixel ints of draw_scanline are encoded.
enum ColorMode : int32_t { COLOR_DIRECT = 0, COLOR_CUBE = 1, COLOR_GREY = 2, COLOR_PALETTE = 3 };

class driver_context {
    HWND window_;
    uint32_t flags_;
    view_context view_context_;
    int32_t viewport_width_, viewport_height_, viewport_x_, viewport_y_;
    int32_t y_down_;
    int32_t display_width_, display_height_, display_x_, display_y_;
    int32_t extents_x_, extents_y_, extents_width_, extents_height_;
    view3d *view_;

public:
    // No window, y down, everything else 0.
    driver_context();
    // That window, with viewport and display window (0, 0, 500, 500).
    explicit driver_context(HWND window);
    // Window, flags, rectangles copied; default drawing attributes and no view.
    driver_context(driver_context const &other);
    driver_context &operator=(driver_context const &other);

    // Slots 0 to 50, in order.
    virtual ~driver_context();
    virtual void set_view3d(view3d *view);
    virtual void name_window(char const *name);
    virtual unsigned long get_driver_capabilities() = 0;
    virtual unsigned int *get_display();
    virtual HDC get_device_context();
    virtual void release_device_context(HDC dc);
    virtual int is_valid();
    virtual void set_display_window(int x, int y, int w, int h);
    virtual void get_display_window(int &x, int &y, int &w, int &h);
    virtual void set_viewport(int x, int y, int w, int h);
    virtual void get_viewport(int &x, int &y, int &w, int &h);
    virtual void recompute_viewport();
    virtual void clear();
    virtual void flush();
    virtual void set_foreground_color(unsigned int index);
    virtual void set_foreground_rgb(rgb_color c);
    virtual unsigned get_foreground_color();
    virtual rgb_color get_foreground_rgb();
    virtual void set_background_color(unsigned int index);
    virtual void set_background_rgb(rgb_color c);
    virtual unsigned get_background_color();
    virtual rgb_color get_background_rgb();
    virtual void set_foreground_to_background() = 0;
    virtual void set_drawing_mode(drawing_mode m) = 0;
    virtual drawing_mode get_drawing_mode();
    virtual void set_line_style(line_style s);
    virtual line_style get_line_style();
    virtual void set_line_width(int w);
    virtual int get_line_width();
    virtual void set_point_style(point_style s);
    virtual point_style get_point_style();
    virtual void set_point_size(int s);
    virtual int get_point_size();
    virtual int set_text_font(char const *font);
    virtual void set_text_size(int s);
    virtual void set_rubberband_mode(int m);
    virtual int get_rubberband_mode();
    virtual int draw_polyline_3d(int n, float const *xyz, int fill);
    virtual int draw_polyline_2d(int n, float const *xy, int fill);
    virtual int draw_point_3d(position const &p);
    virtual int draw_point_2d(float x, float y);
    virtual int draw_line(position const &a, position const &b);
    virtual int set_pixel(float x, float y);
    virtual int draw_text_3d(position const &p, char const *text);
    virtual int draw_text_2d(float x, float y, char const *text);
    virtual void get_color_map(ColorMode &mode, int &r, int &g, int &b) = 0;
    virtual void image_start(int x, int y, int width, int height) = 0;
    virtual int draw_scanline(int x, int y, int width, int *pixels) = 0;
    virtual void image_end() = 0;
    virtual void copy_to_clipboard(int a, int b, int c, int d);

    // Calls the driver's own setter for each attribute that differs.
    void set_view_context(view_context &vc);
    view_context &get_view_context() { return view_context_; }
    int draw_polyline_3d_positions(int n, position const *points, int fill);
    HWND get_window_handle() const { return window_; }
    int has_window(HWND h) const { return h == window_; }
    view3d *get_view3d() const { return view_; }
    // Bit 0 keeps its stored value.
    void set_flags(unsigned long f);
    unsigned long get_flags() const { return flags_; }
    int get_y_down() const { return y_down_; }
    void set_output_extents(int x, int y, int w, int h);
    void get_output_extents(int &x, int &y, int &w, int &h) const;

protected:
    void set_window_handle(HWND h) { window_ = h; }
    // Every bit stored, bit 0 included: for a driver that makes its own window.
    void store_flags(unsigned long f) { flags_ = (uint32_t)f; }

private:
    int draw_polygon_3d(int n, float const *xyz, int fill);
};

// A driver without window: viewport and display window (0, 0, 500, 500). The drivers made from
// another driver copy this one when given none.
driver_context const &window_less_driver();

// The capacities, in floats, of the two scratch arrays of the filled-polygon path (0 when freed).
void get_polygon_scratch_capacities(int &first, int &second);

// The outcode of a homogeneous point: 0 when visible (a point on a boundary is inside).
int ClipPoint(Coord4D const &p);
// Clips the segment to the view volume: 1 when some part is visible (a and b then hold it, with
// a flag for each end the clipper moved), 0 when none is.
int ClipLine(Coord4D &a, Coord4D &b, int &a_moved, int &b_moved);
// The same on integer points against the rectangle (xmin, ymin)-(xmax, ymax).
int ClipLine2D(int xmin, int ymin, int xmax, int ymax, int *a, int *b, int &a_moved, int &b_moved);
