/*
 * Writes an image as a PNM file, grey or colour, in text or binary form. The form is fixed when
 * the file is opened, and image_start, draw_scanline and image_end must all follow it, since
 * header and pixel layout depend on binary_ and colour_. Rows are written in the order they
 * arrive; their coordinates are ignored.
 */
#include "viewkit/drivers/driver_pnm.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/drivers/picture_file.h"

driver_pnm::driver_pnm() : raster_file_driver(), binary_(0) {}

driver_pnm::driver_pnm(driver_context *source, char const *path, int colour, int binary)
    : raster_file_driver(source ? *source : window_less_driver()), binary_(0) {
    start_file(path, colour, binary);
}

driver_pnm::driver_pnm(char const *path, int colour, int binary)
    : raster_file_driver(), binary_(0) {
    start_file(path, colour, binary);
}

// The caller has already chosen the mode of the stream, so a binary picture needs one opened in
// binary mode.
driver_pnm::driver_pnm(FILE *file, int colour, int binary) : raster_file_driver(), binary_(0) {
    if (take_file(file, colour))
        binary_ = binary;
}

driver_pnm::driver_pnm(driver_pnm const &o)
    : raster_file_driver(o), binary_(o.binary_) {}

driver_pnm &driver_pnm::operator=(driver_pnm const &o) {
    if (this == &o)
        return *this;
    raster_file_driver::operator=(o);
    binary_ = o.binary_;
    return *this;
}

void driver_pnm::start_file(char const *path, int colour, int binary) {
    // Binary mode keeps the C library from translating pixel bytes that happen to equal a line
    // feed, as it would on Windows.
    if (!open_file(path, binary ? "wb" : "w", "PNM", colour))
        return;
    binary_ = binary;
}

void driver_pnm::image_start(int, int, int width, int height) {
    if (file_ == nullptr)
        return;
    // The format number: 6 is binary colour, 5 binary grey, 3 text colour and 2 text grey.
    int const magic = binary_ ? (colour_ ? 6 : 5) : (colour_ ? 3 : 2);
    obri_fprintf(file_, "P%d\n", magic);
    obri_fprintf(file_, "# Keswin Technology Inc\n");
    obri_fprintf(file_, "# Velumar\n");
    obri_fprintf(file_, "%d %d\n255", width, height);
    // Binary pixels must follow the 255 after exactly one whitespace character. In text form
    // draw_scanline starts each row with the line break itself.
    if (binary_)
        obri_fprintf(file_, "\n");
}

int driver_pnm::draw_scanline(int, int, int n, int *pixels) {
    if (file_ == nullptr || pixels == nullptr)
        return 0;
    for (int i = 0; i < n; ++i) {
        int const v = pixels[i];
        // A colour pixel is packed as 0xRRGGBB: 0x102030 gives 16, 32 and 48.
        int const red = (v >> 16) & 255, green = (v >> 8) & 255, blue = v & 255;
        if (binary_ && colour_) {
            unsigned char const bytes[3] = {(unsigned char)red, (unsigned char)green, (unsigned char)blue};
            obri_fwrite(bytes, 1, 3, file_);
        } else if (binary_) {
            obri_putc(v & 255, file_);
        } else if (colour_) {
            obri_fprintf(file_, i % 6 == 0 ? "\n%d %d %d" : "  %d %d %d", red, green, blue);
        } else {
            // Text grey prints the value unmasked, so it must already lie in 0 to 255.
            obri_fprintf(file_, i % 16 == 0 ? "\n%d" : " %d", v);
        }
    }
    return 0;
}

void driver_pnm::image_end() {
    // Only the text form gets a final line break; in binary it would be an extra byte after the
    // pixels.
    if (file_ && !binary_)
        obri_fprintf(file_, "\n");
}

view_3d_PNM::view_3d_PNM() : picture_file_view() {}

view_3d_PNM::view_3d_PNM(view3d *base, char const *path, int colour, int binary)
    : picture_file_view(base, path, colour, binary) {}

view_3d_PNM::view_3d_PNM(char const *path, int colour, int binary) : picture_file_view(path, colour, binary) {}

view_3d_PNM::~view_3d_PNM() = default;
