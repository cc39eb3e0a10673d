#include "viewkit/drivers/picture_file.h"

#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"

FILE *open_picture_file(char const *path, char const *mode, char const *kind) {
    FILE *file = path ? fopen(path, mode) : nullptr;
    if (file == nullptr)
        fprintf(stderr, "Unable to open %s file %s\n", kind, path ? path : "");
    return file;
}

char *copy_text(char const *text) {
    if (text == nullptr)
        return nullptr;
    size_t const n = strlen(text) + 1;
    char *copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

picture_file_driver::picture_file_driver(picture_file_driver const &o)
    : driver_context(o), file_(nullptr), colour_(o.colour_) {
    set_window_handle(nullptr);
}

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

int picture_file_driver::open_file(char const *path, char const *mode, char const *kind, int colour) {
    file_ = open_picture_file(path, mode, kind);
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

void raster_file_driver::set_foreground_color(unsigned int) {}
int raster_file_driver::draw_polyline_2d(int, float const *, int) { return 0; }
int raster_file_driver::draw_text_2d(float, float, char const *) { return 0; }

void raster_file_driver::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    mode = colour_ ? COLOR_DIRECT : COLOR_GREY;
    r = g = b = 256;
}
