/*
 * Lets tests look at what was drawn, by copying pixels out of the framebuffer behind a window or a
 * device context, or by saving a window's framebuffer as an image file. Windows and contexts are
 * first resolved to a framebuffer, then share one bounds-checked read, on which the single-pixel
 * calls are built too.
 */
#include <stdio.h>

#include "outside/win32/framebuffer.h"
#include "outside/win32/gdi_internal.h"
#include "outside/win32/win32_test.h"

namespace {

// All or nothing: a rectangle reaching even one pixel outside gives an empty result, not a clipped
// one. Pixels come row by row, so in a 3 × 2 read the element 4 is the one at (x + 1, y + 1). The
// sums are 64-bit so that a large x plus width cannot overflow.
std::vector<win32_rgb> read(win32_layer::framebuffer *f, int x, int y, int width, int height) {
    std::vector<win32_rgb> out;
    if (f == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || int64_t(x) + width > f->width ||
        int64_t(y) + height > f->height)
        return out;
    out.reserve(size_t(width) * size_t(height));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            BYTE const *p = f->at(x + i, y + j);
            out.push_back(win32_rgb{p[0], p[1], p[2]});
        }
    return out;
}

win32_layer::framebuffer *of(HDC dc) {
    win32_layer::device_context *d = win32_layer::find_dc(dc);
    return d ? win32_layer::target_of(*d) : nullptr;
}

win32_rgb first_or_black(std::vector<win32_rgb> const &pixels) {
    return pixels.empty() ? win32_rgb{0, 0, 0} : pixels[0];
}

}  // namespace

std::vector<win32_rgb> win32_read_pixels(HWND window, int x, int y, int width, int height) {
    return read(win32_layer::window_framebuffer(window), x, y, width, height);
}

std::vector<win32_rgb> win32_read_pixels(HDC dc, int x, int y, int width, int height) {
    return read(of(dc), x, y, width, height);
}

win32_rgb win32_pixel(HWND window, int x, int y) { return first_or_black(win32_read_pixels(window, x, y, 1, 1)); }

win32_rgb win32_pixel(HDC dc, int x, int y) { return first_or_black(win32_read_pixels(dc, x, y, 1, 1)); }

BOOL win32_write_ppm(HWND window, char const *path) {
    win32_layer::framebuffer const *f = win32_layer::window_framebuffer(window);
    if (f == nullptr || path == nullptr)
        return 0;
    FILE *file = fopen(path, "wb");
    if (file == nullptr)
        return 0;
    bool ok = fprintf(file, "P6\n%d %d\n255\n", f->width, f->height) > 0;
    ok = ok && fwrite(f->pixels.data(), 1, f->pixels.size(), file) == f->pixels.size();
    // fclose stands first so that the file is closed even after a failed write.
    ok = fclose(file) == 0 && ok;
    return ok;
}
