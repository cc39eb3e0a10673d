#include "viewkit/drivers/driver_pnm.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/drivers/picture_file.h"

driver_pnm::driver_pnm() : driver_context(), file_(nullptr), colour_(0), binary_(0) {}

driver_pnm::driver_pnm(driver_context *source, char const *path, int colour, int binary)
    : driver_context(source ? *source : window_less_driver()), file_(nullptr), colour_(0), binary_(0) {
    start_file(path, colour, binary);
}

driver_pnm::driver_pnm(char const *path, int colour, int binary)
    : driver_context(), file_(nullptr), colour_(0), binary_(0) {
    start_file(path, colour, binary);
}

driver_pnm::driver_pnm(driver_pnm const &o)
    : driver_context(o), file_(nullptr), colour_(o.colour_), binary_(o.binary_) {
    set_window_handle(nullptr);
}

driver_pnm &driver_pnm::operator=(driver_pnm const &o) {
    if (this == &o)
        return *this;
    driver_context::operator=(o);
    // The file stays this driver's own.
    set_window_handle((HWND)file_);
    colour_ = o.colour_;
    binary_ = o.binary_;
    return *this;
}

driver_pnm::~driver_pnm() {
    if (file_)
        fclose(file_);
}

void driver_pnm::start_file(char const *path, int colour, int binary) {
    file_ = open_picture_file(path, binary ? "wb" : "w", "PNM");
    set_window_handle((HWND)file_);
    if (file_ == nullptr)
        return;
    colour_ = colour;
    binary_ = binary;
}

void driver_pnm::flush() {
    if (file_)
        obri_fflush(file_);
}

void driver_pnm::set_foreground_color(unsigned int) {}
void driver_pnm::set_background_color(unsigned int) {}
void driver_pnm::set_drawing_mode(drawing_mode) {}
int driver_pnm::draw_polyline_2d(int, float const *, int) { return 0; }
int driver_pnm::draw_text_2d(float, float, char const *) { return 0; }

void driver_pnm::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    mode = colour_ ? COLOR_DIRECT : COLOR_GREY;
    r = g = b = 256;
}

void driver_pnm::image_start(int, int, int width, int height) {
    if (file_ == nullptr)
        return;
    int const magic = binary_ ? (colour_ ? 6 : 5) : (colour_ ? 3 : 2);
    obri_fprintf(file_, "P%d\n", magic);
    obri_fprintf(file_, "# Keswin Technology Inc\n");
    obri_fprintf(file_, "# Velumar\n");
    obri_fprintf(file_, "%d %d\n255", width, height);
    if (binary_)
        obri_fprintf(file_, "\n");
}

int driver_pnm::draw_scanline(int, int, int n, int *pixels) {
    if (file_ == nullptr || pixels == nullptr)
        return 0;
    for (int i = 0; i < n; ++i) {
        int const v = pixels[i];
        int const red = (v >> 16) & 255, green = (v >> 8) & 255, blue = v & 255;
        if (binary_ && colour_) {
            unsigned char const bytes[3] = {(unsigned char)red, (unsigned char)green, (unsigned char)blue};
            obri_fwrite(bytes, 1, 3, file_);
        } else if (binary_) {
            obri_putc(v & 255, file_);
        } else if (colour_) {
            obri_fprintf(file_, i % 6 == 0 ? "\n%d %d %d" : "  %d %d %d", red, green, blue);
        } else {
            obri_fprintf(file_, i % 16 == 0 ? "\n%d" : " %d", v);
        }
    }
    return 0;
}

void driver_pnm::image_end() {
    if (file_ && !binary_)
        obri_fprintf(file_, "\n");
}

view_3d_PNM::view_3d_PNM() : view3d() {
    driver_pnm *driver = new driver_pnm();
    set_driver_context(driver);
    driver->set_view3d(this);
}

view_3d_PNM::view_3d_PNM(view3d *base, char const *path, int colour, int binary) : view3d(*base) {
    driver_pnm *driver = new driver_pnm(base->get_driver_context(), path, colour, binary);
    give_driver(driver);
    driver->set_view3d(this);
}

view_3d_PNM::view_3d_PNM(char const *path, int colour, int binary) : view3d() {
    driver_pnm *driver = new driver_pnm(path, colour, binary);
    set_driver_context(driver);
    driver->set_view3d(this);
}

view_3d_PNM::~view_3d_PNM() = default;
