#pragma once
// The PNM picture-file driver: a portable pixmap or greymap, in text or binary form, written
// from the image protocol. Lines, points and text are accepted and ignored.

#include "viewkit/drivers/picture_file.h"

class driver_pnm : public raster_file_driver {
    int binary_;

    void start_file(char const *path, int colour, int binary);

public:
    driver_pnm();
    driver_pnm(driver_context *source, char const *path, int colour, int binary);
    driver_pnm(char const *path, int colour, int binary);
    // Writes into a file already open, which is closed with the driver.
    driver_pnm(FILE *file, int colour, int binary);
    // A copy writes nowhere: the file stays with the driver that opened it.
    driver_pnm(driver_pnm const &other);
    driver_pnm &operator=(driver_pnm const &other);

    unsigned long get_driver_capabilities() override { return 2; }
    void image_start(int x, int y, int width, int height) override;
    int draw_scanline(int x, int y, int width, int *pixels) override;
    void image_end() override;
};

class view_3d_PNM : public picture_file_view<driver_pnm> {
public:
    view_3d_PNM();
    view_3d_PNM(view3d *base, char const *path, int colour, int binary);
    view_3d_PNM(char const *path, int colour, int binary);
    ~view_3d_PNM() override;
};
