/*
 * Turns the image protocol into a TARGA stream: image_start writes an 18-byte header,
 * draw_scanline appends one row per call, and image_end appends a footer. Rows go out in the order
 * they arrive, since the x and y arguments are ignored. For run-length images, get_runs first
 * plans a row's packets in runs_, then draw_scanline writes them; that table lives from
 * image_start to image_end. With no open file, these calls return without writing.
 */
#include "viewkit/drivers/driver_targa.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/drivers/picture_file.h"

driver_targa::driver_targa()
    : raster_file_driver(), run_length_(0), runs_(nullptr), id_length_(0),
      colour_map_type_(0), image_type_(0), first_entry_(0), map_length_(0), entry_size_(0), x_origin_(0),
      y_origin_(0), width_(0), height_(0), pixel_depth_(0), descriptor_(0), refused_(0) {}

// A null source falls back to the windowless driver, so the base always has settings to copy.
// Members are cleared before start_file because it may return early.
driver_targa::driver_targa(driver_context *source, char const *path, int colour, int run_length)
    : raster_file_driver(source ? *source : window_less_driver()), run_length_(0),
      runs_(nullptr), id_length_(0), colour_map_type_(0), image_type_(0), first_entry_(0), map_length_(0),
      entry_size_(0), x_origin_(0), y_origin_(0), width_(0), height_(0), pixel_depth_(0), descriptor_(0),
      refused_(0) {
    start_file(path, colour, run_length);
}

driver_targa::driver_targa(char const *path, int colour, int run_length)
    : raster_file_driver(window_less_driver()), run_length_(0), runs_(nullptr),
      id_length_(0), colour_map_type_(0), image_type_(0), first_entry_(0), map_length_(0), entry_size_(0),
      x_origin_(0), y_origin_(0), width_(0), height_(0), pixel_depth_(0), descriptor_(0), refused_(0) {
    start_file(path, colour, run_length);
}

// The base copy holds no file, so the copy's drawing calls return before they reach runs_; that is
// why the table can stay null here.
driver_targa::driver_targa(driver_targa const &o)
    : raster_file_driver(o), run_length_(o.run_length_), runs_(nullptr),
      id_length_(o.id_length_), colour_map_type_(o.colour_map_type_), image_type_(o.image_type_),
      first_entry_(o.first_entry_), map_length_(o.map_length_), entry_size_(o.entry_size_),
      x_origin_(o.x_origin_), y_origin_(o.y_origin_), width_(o.width_), height_(o.height_),
      pixel_depth_(o.pixel_depth_), descriptor_(o.descriptor_), refused_(0) {}

driver_targa &driver_targa::operator=(driver_targa const &o) {
    if (this == &o)
        return *this;
    // The base assignment keeps this driver's own file. The width and run-length flag must be
    // copied before the table below is sized from them.
    raster_file_driver::operator=(o);
    run_length_ = o.run_length_;
    id_length_ = o.id_length_, colour_map_type_ = o.colour_map_type_, image_type_ = o.image_type_;
    first_entry_ = o.first_entry_, map_length_ = o.map_length_, entry_size_ = o.entry_size_;
    x_origin_ = o.x_origin_, y_origin_ = o.y_origin_, width_ = o.width_, height_ = o.height_;
    pixel_depth_ = o.pixel_depth_, descriptor_ = o.descriptor_;
    refused_ = o.refused_;
    // The run table is this driver's own, sized to the width it now has.
    delete[] runs_;
    runs_ = run_length_ ? new int[width_ > 0 ? width_ : 1] : nullptr;
    return *this;
}

driver_targa::~driver_targa() {
    delete[] runs_;
}

// The run-length flag is taken only after the file has opened; after a failure file_ stays null,
// and the image calls do nothing.
void driver_targa::start_file(char const *path, int colour, int run_length) {
    if (!open_file(path, "wb", "TARGA", colour))
        return;
    run_length_ = run_length;
}


namespace {

// Stores the low byte first whatever the host's byte order: 640 becomes 128, 2.
void put16(uint8_t *at, uint16_t v) {
    at[0] = (uint8_t)(v & 255);
    at[1] = (uint8_t)(v >> 8);
}

}  // namespace

void driver_targa::image_start(int, int, int width, int height) {
    if (file_ == nullptr)
        return;
    // The header holds 16 bits of each size: a larger image cannot be described.
    refused_ = width < 0 || height < 0 || width > 65535 || height > 65535;
    // Refusing comes before the casts below, which would otherwise wrap: a width of 70000 would be
    // written as 4464. Until image_end, refused_ makes draw_scanline drop the rows.
    if (refused_)
        return;
    id_length_ = 0;
    colour_map_type_ = 0;
    // Colour with run-length gives 2 + 8 = 10, plain grey gives 3.
    image_type_ = (uint8_t)((colour_ ? 2 : 3) + (run_length_ ? 8 : 0));
    first_entry_ = 0;
    map_length_ = 0;
    entry_size_ = 0;
    x_origin_ = 0;
    y_origin_ = 0;
    width_ = (uint16_t)width;
    height_ = (uint16_t)height;
    pixel_depth_ = colour_ ? 24 : 8;
    descriptor_ = 32;
    // An earlier image may not have been ended, so its table is released first. A width of 0 still
    // allocates one int, keeping the pointer non-null.
    if (run_length_) {
        delete[] runs_;
        runs_ = new int[width > 0 ? width : 1];
    }
    uint8_t header[18];
    header[0] = id_length_;
    header[1] = colour_map_type_;
    header[2] = image_type_;
    put16(header + 3, first_entry_);
    put16(header + 5, map_length_);
    header[7] = entry_size_;
    put16(header + 8, x_origin_);
    put16(header + 10, y_origin_);
    put16(header + 12, width_);
    put16(header + 14, height_);
    header[16] = pixel_depth_;
    header[17] = descriptor_;
    obri_fwrite(header, 1, 18, file_);
}

// Colour goes out low byte first: 0x112233 is written as 33, 22, 11 in hexadecimal. Grey keeps
// only the low byte of the value.
void driver_targa::put_pixel(int value) {
    if (colour_) {
        uint8_t const bytes[3] = {(uint8_t)(value & 255), (uint8_t)((value >> 8) & 255),
                                  (uint8_t)((value >> 16) & 255)};
        obri_fwrite(bytes, 1, 3, file_);
    } else {
        obri_putc(value & 255, file_);
    }
}

// Only entries at packet starts are meaningful; those inside a run are left unset. For the pixels
// A A A B C the first pass stores -3 at 0 and -1 at 3 and 4, and the second turns the entry at 3
// into 2. After it, a negative start is a run of at least two, and a positive one counts raw
// pixels.
void driver_targa::get_runs(int n, int const *pixels) {
    // Runs of equal pixels, at most 128 long, their lengths stored negative at their starts.
    for (int j = 0; j < n;) {
        int k = 1;
        while (j + k < n && k < 128 && pixels[j + k] == pixels[j])
            ++k;
        runs_[j] = -k;
        j += k;
    }
    // Consecutive single pixels, at most 128 of them, become one raw packet.
    for (int j = 0; j < n;) {
        if (runs_[j] != -1) {
            j += -runs_[j];
            continue;
        }
        int k = 0;
        while (j + k < n && k < 128 && runs_[j + k] == -1)
            ++k;
        runs_[j] = k;
        j += k;
    }
}

int driver_targa::draw_scanline(int, int, int n, int *pixels) {
    if (file_ == nullptr || refused_ || pixels == nullptr)
        return 0;
    // A row is at most the image's width: the run table holds no more.
    if (n > (int)width_)
        n = width_;
    // A run-length row needs the table of an open image.
    if (n <= 0 || (run_length_ && runs_ == nullptr))
        return 0;
    if (!run_length_) {
        for (int i = 0; i < n; ++i)
            put_pixel(pixels[i]);
        return 0;
    }
    get_runs(n, pixels);
    // Each step lands on the next packet start. A A A B C is written as 130, A, then 1, B, C: a
    // run of 3 gives 127 + 3, with the high bit set, and a raw packet of 2 gives 2 - 1.
    for (int j = 0; j < n;) {
        int const count = runs_[j];
        if (count < 0) {
            obri_putc(127 - count, file_);
            put_pixel(pixels[j]);
            j -= count;
        } else {
            obri_putc(count - 1, file_);
            for (int i = 0; i < count; ++i)
                put_pixel(pixels[j + i]);
            j += count;
        }
    }
    return 0;
}

void driver_targa::image_end() {
    if (file_ == nullptr)
        return;
    // A refused image had no header, so it gets no footer either; clearing the flag lets the next
    // image start afresh.
    if (refused_) {
        refused_ = 0;
        return;
    }
    delete[] runs_;
    // A null table also makes draw_scanline ignore run-length rows that come before the next
    // image_start.
    runs_ = nullptr;
    static char const footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                    'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    obri_fwrite(footer, 1, 26, file_);
}

view_3d_TARGA::view_3d_TARGA() : picture_file_view() {}

view_3d_TARGA::view_3d_TARGA(view3d *base, char const *path, int colour, int run_length)
    : picture_file_view(base, path, colour, run_length) {}

view_3d_TARGA::view_3d_TARGA(char const *path, int colour, int run_length)
    : picture_file_view(path, colour, run_length) {}

view_3d_TARGA::~view_3d_TARGA() = default;
