#pragma once
// The program's own raster driver: the 2D polylines and points a view hands it rasterised into
// an RGB buffer the size of the viewport (black background, exclusive-or in rubberband mode), so
// that a wire-frame picture can be written through a picture file's image protocol.

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "viewkit/view/driver_context.h"

class view3d;

class raster_driver : public driver_context {
    int width_, height_;
    std::vector<uint8_t> rgb_;
    rgb_color foreground_, background_;

    void plot(int x, int y);

public:
    raster_driver(int width, int height);
    unsigned long get_driver_capabilities() override { return 0; }
    void clear() override;
    void set_foreground_rgb(rgb_color c) override { foreground_ = c; }
    rgb_color get_foreground_rgb() override { return foreground_; }
    void set_background_rgb(rgb_color c) override { background_ = c; }
    rgb_color get_background_rgb() override { return background_; }
    void set_foreground_to_background() override { foreground_ = background_; }
    void set_drawing_mode(drawing_mode m) override { get_view_context().set_drawing_mode(m); }
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override;
    void image_start(int, int, int, int) override {}
    int draw_scanline(int, int, int, int *) override { return 0; }
    void image_end() override {}
    int draw_polyline_2d(int n, float const *xy, int fill) override;
    int draw_point_2d(float x, float y) override;

    int width() const { return width_; }
    int height() const { return height_; }
    // Red, green and blue of pixel (x, y), row 0 at the top.
    uint8_t const *pixel(int x, int y) const { return &rgb_[3 * ((size_t)y * width_ + x)]; }
    // The pixels of row y packed red << 16 | green << 8 | blue.
    void packed_row(int y, int *out) const;
};

// A view of that size drawing into a new raster driver (the view owns it).
view3d *raster_view(int width, int height, raster_driver *&driver);
// Sends the buffer row by row through a binary colour PNM file driver into file, which it closes;
// 0 when the file cannot be written (or is null).
int write_raster_ppm(raster_driver const &driver, FILE *file);
// The same into the file at path.
int write_raster_ppm(raster_driver const &driver, char const *path);
