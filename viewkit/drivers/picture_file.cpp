/*
 * Holds what the picture-file drivers have in common: acquiring and closing the FILE, fitting a
 * viewport to a page for the vector drivers, and the calls the raster drivers ignore. The FILE
 * pointer also serves as the driver's window handle, so the two are set together throughout.
 */
#include "viewkit/drivers/picture_file.h"


#include "kernel/kernutil/callback/obri_io.h"

FILE *open_picture_file(char const *path, char const *mode, char const *kind) {
    FILE *file = path ? fopen(path, mode) : nullptr;
    if (file == nullptr)
        fprintf(stderr, "Unable to open %s file %s\n", kind, path ? path : "");
    return file;
}

picture_file_driver::picture_file_driver(picture_file_driver const &o)
    : driver_context(o), file_(nullptr), colour_(o.colour_) {
    set_window_handle(nullptr);
}

// The handle is set again after the base assignment, so it matches file_ whatever the base did to
// it.
picture_file_driver &picture_file_driver::operator=(picture_file_driver const &o) {
    if (this == &o)
        return *this;
    driver_context::operator=(o);
    // The file stays this driver's own.
    set_window_handle((HWND)file_);
    colour_ = o.colour_;
    return *this;
}

picture_file_driver::~picture_file_driver() {
    if (file_)
        fclose(file_);
}

// Expects a driver that holds no file yet, since file_ is overwritten. On failure both file_ and
// the handle are null, and is_valid gives 0.
int picture_file_driver::open_file(char const *path, char const *mode, char const *kind, int colour) {
    file_ = open_picture_file(path, mode, kind);
    set_window_handle((HWND)file_);
    if (file_ == nullptr)
        return 0;
    colour_ = colour;
    return 1;
}

int picture_file_driver::take_file(FILE *file, int colour) {
    file_ = file;
    set_window_handle((HWND)file_);
    if (file_ == nullptr)
        return 0;
    colour_ = colour;
    return 1;
}

void picture_file_driver::flush() {
    if (file_)
        obri_fflush(file_);
}

void picture_file_driver::set_background_color(unsigned int) {}
void picture_file_driver::set_drawing_mode(drawing_mode) {}

void vector_file_driver::fit_page() {
    int x = 0, y = 0, w = 0, h = 0;
    get_viewport(x, y, w, h);
    // An empty side of the viewport gives no ratio.
    double const sx = w > 0 ? page_width_ / w : 0, sy = h > 0 ? page_height_ / h : 0;
    // The smaller ratio keeps both sides on the page: a 200 by 100 page and a 400 by 400 viewport
    // give 0.5 and 0.25, so 0.25. With one side empty the other decides; with both empty the scale
    // is 0.
    scale_ = w > 0 && h > 0 ? (sx < sy ? sx : sy) : w > 0 ? sx : sy;
    if (get_view3d())
        get_view3d()->invalidate_ctm();
}

void vector_file_driver::set_viewport(int x, int y, int w, int h) {
    // The base must store the rectangle first, because fit_page reads it back through
    // get_viewport.
    driver_context::set_viewport(x, y, w, h);
    compute_scale();
}

void vector_file_driver::set_background_rgb(rgb_color) {}

void vector_file_driver::set_text_size(int s) {
    if (s <= 0)
        s = 12;
    text_size_ = s;
    driver_context::set_text_size(s);
}

void raster_file_driver::set_foreground_color(unsigned int) {}
int raster_file_driver::draw_polyline_2d(int, float const *, int) { return 0; }
int raster_file_driver::draw_text_2d(float, float, char const *) { return 0; }

void raster_file_driver::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    mode = colour_ ? COLOR_DIRECT : COLOR_GREY;
    r = g = b = 256;
}
