// The raster driver of the program.

#include "tools/obri/raster_driver.h"

#include <math.h>
#include <stdio.h>

#include "viewkit/drivers/driver_pnm.h"
#include "viewkit/view/view3d.h"

// A negative size counts as zero. width_ and height_ are declared ahead of rgb_, so the buffer is
// sized from the clamped values: 4 by 2 pixels take 24 bytes.
raster_driver::raster_driver(int width, int height)
    : driver_context(), width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      rgb_((size_t)width_ * (size_t)height_ * 3, 0), foreground_(1, 1, 1), background_(0, 0, 0) {
    set_viewport(0, 0, width_, height_);
    set_display_window(0, 0, width_, height_);
}

// Each component is scaled by 255 and rounded, so 0.5 becomes 128. The narrowing to a byte relies
// on rgb_color keeping its components between 0 and 1.
void raster_driver::clear() {
    uint8_t const r = (uint8_t)lround(background_.red() * 255), g = (uint8_t)lround(background_.green() * 255),
                  b = (uint8_t)lround(background_.blue() * 255);
    for (size_t i = 0; i + 2 < rgb_.size(); i += 3) {
        rgb_[i] = r;
        rgb_[i + 1] = g;
        rgb_[i + 2] = b;
    }
}

void raster_driver::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    mode = COLOR_DIRECT;
    r = g = b = 256;
}

// Every pixel drawn passes through here. Coordinates are first made relative to the viewport's
// corner, and what then falls outside the buffer is dropped, so callers need not clip. With a
// width of 100, x = 100 lands in column 99 while 101 is discarded.
void raster_driver::plot(int x, int y) {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    get_viewport(vx, vy, vw, vh);
    x -= vx;
    y -= vy;
    // The viewport holds its far edges: they fall on the last column and row.
    if (x == width_)
        x = width_ - 1;
    if (y == height_)
        y = height_ - 1;
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t *p = &rgb_[3 * ((size_t)y * width_ + x)];
    uint8_t const c[3] = {(uint8_t)lround(foreground_.red() * 255), (uint8_t)lround(foreground_.green() * 255),
                          (uint8_t)lround(foreground_.blue() * 255)};
    // Exclusive-or with the same colour twice restores the old pixel, which is how a rubberband
    // line is erased by drawing it again.
    int const xor_mode = get_rubberband_mode();
    for (int k = 0; k < 3; ++k)
        p[k] = xor_mode ? (uint8_t)(p[k] ^ c[k]) : c[k];
}

// xy holds n pairs, x before y. The fill argument is ignored, so a closed outline is drawn as
// lines only, and a single point is plotted as one pixel.
int raster_driver::draw_polyline_2d(int n, float const *xy, int) {
    if (xy == nullptr || n <= 0)
        return 0;
    int const xor_mode = get_rubberband_mode();
    int last_x = 0, last_y = 0;
    for (int i = 0; i < n; ++i) {
        int const x1 = (int)lround(xy[2 * i]), y1 = (int)lround(xy[2 * i + 1]);
        if (i == 0) {
            if (n == 1)
                plot(x1, y1);
            last_x = x1;
            last_y = y1;
            continue;
        }
        // Bresenham from the last point; in exclusive-or mode a shared corner is drawn once.
        int x = last_x, y = last_y;
        // dy is kept negative so that one error term serves all directions. From (0, 0) to (3, 1),
        // dx = 3, dy = -1 and err starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
        int const dx = abs(x1 - x), dy = -abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        int err = dx + dy;
        bool first = true;
        for (;;) {
            if (!(xor_mode && first && i > 1))
                plot(x, y);
            first = false;
            // The test follows the plot, so the end pixel is drawn and a segment of no length
            // stops after one pixel.
            if (x == x1 && y == y1)
                break;
            int const e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        last_x = x1;
        last_y = y1;
    }
    return 0;
}

int raster_driver::draw_point_2d(float x, float y) {
    plot((int)lround(x), (int)lround(y));
    return 0;
}

// out must have room for width() values, and y must be a valid row, as neither is checked.
void raster_driver::packed_row(int y, int *out) const {
    for (int x = 0; x < width_; ++x) {
        uint8_t const *p = pixel(x, y);
        out[x] = p[0] << 16 | p[1] << 8 | p[2];
    }
}

view3d *raster_view(int width, int height, raster_driver *&driver) {
    auto *view = new view3d;
    driver = new raster_driver(width, height);
    driver->set_view3d(view);
    view->set_driver_context(driver);
    return view;
}

int write_raster_ppm(raster_driver const &driver, FILE *file) {
    if (file == nullptr)
        return 0;
    // The file driver closes the file with it; what it could not write shows before that.
    driver_pnm pnm(file, 1, 1);
    int const w = driver.width(), h = driver.height();
    // At least one element, so that row.data() points at real storage even when the picture has no
    // width.
    std::vector<int> row((size_t)(w > 0 ? w : 1));
    pnm.image_start(0, 0, w, h);
    for (int y = 0; y < h; ++y) {
        driver.packed_row(y, row.data());
        pnm.draw_scanline(0, y, w, row.data());
    }
    pnm.image_end();
    // The result is worked out while pnm still exists, so the stream is open here; flushing first
    // brings out errors on bytes that were still buffered.
    return fflush(file) == 0 && !ferror(file);
}

int write_raster_ppm(raster_driver const &driver, char const *path) {
    // A failed open gives a null file, which the other overload turns into 0.
    return write_raster_ppm(driver, fopen(path, "wb"));
}
