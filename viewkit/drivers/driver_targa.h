#pragma once
// The TARGA picture-file driver: 24-bit colour or 8-bit grey, uncompressed or run-length
// encoded, written from the image protocol. Lines, points and text are accepted and ignored.

#include <stdint.h>

#include "viewkit/drivers/picture_file.h"

class driver_targa : public raster_file_driver {
    int run_length_;
    // One int a pixel of a row while a run-length image is open.
    int *runs_;
    // The header fields.
    uint8_t id_length_, colour_map_type_, image_type_;
    uint16_t first_entry_, map_length_;
    uint8_t entry_size_;
    uint16_t x_origin_, y_origin_, width_, height_;
    uint8_t pixel_depth_, descriptor_;
    // 1 from an image_start that was refused to its image_end: nothing of that image is written.
    int refused_;

    void start_file(char const *path, int colour, int run_length);
    void get_runs(int n, int const *pixels);
    void put_pixel(int value);

public:
    driver_targa();
    driver_targa(driver_context *source, char const *path, int colour, int run_length);
    driver_targa(char const *path, int colour, int run_length);
    // A copy writes nowhere: the file stays with the driver that opened it.
    driver_targa(driver_targa const &other);
    driver_targa &operator=(driver_targa const &other);
    ~driver_targa() override;

    unsigned long get_driver_capabilities() override { return 3; }
    // An image wider or taller than the header's 16 bits can hold is refused: nothing is written.
    void image_start(int x, int y, int width, int height) override;
    // A row longer than the image is cut to its width.
    int draw_scanline(int x, int y, int width, int *pixels) override;
    void image_end() override;
};

class view_3d_TARGA : public picture_file_view<driver_targa> {
public:
    view_3d_TARGA();
    view_3d_TARGA(view3d *base, char const *path, int colour, int run_length);
    view_3d_TARGA(char const *path, int colour, int run_length);
    ~view_3d_TARGA() override;
};
