#pragma once
// The PNM picture-file driver: a portable pixmap or greymap, in text or binary form, written
// from the image protocol. Lines, points and text are accepted and ignored.

#include <stdio.h>

#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"

class driver_pnm : public driver_context {
    FILE *file_;
    int colour_;
    int binary_;

    void start_file(char const *path, int colour, int binary);

public:
    driver_pnm();
    driver_pnm(driver_context *source, char const *path, int colour, int binary);
    driver_pnm(char const *path, int colour, int binary);
    // A copy writes nowhere: the file stays with the driver that opened it.
    driver_pnm(driver_pnm const &other);
    driver_pnm &operator=(driver_pnm const &other);
    ~driver_pnm() override;

    unsigned long get_driver_capabilities() override { return 2; }
    int is_valid() override { return file_ != nullptr; }
    void flush() override;
    void clear() override {}
    void set_foreground_color(unsigned int index) override;
    void set_background_color(unsigned int index) override;
    unsigned get_foreground_color() override { return 0; }
    unsigned get_background_color() override { return 7; }
    void set_foreground_to_background() override {}
    void set_drawing_mode(drawing_mode m) override;
    int draw_polyline_2d(int n, float const *xy, int fill) override;
    int draw_text_2d(float x, float y, char const *text) override;
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override;
    void image_start(int x, int y, int width, int height) override;
    int draw_scanline(int x, int y, int width, int *pixels) override;
    void image_end() override;
};

class view_3d_PNM : public view3d {
public:
    view_3d_PNM();
    view_3d_PNM(view3d *base, char const *path, int colour, int binary);
    view_3d_PNM(char const *path, int colour, int binary);
    ~view_3d_PNM() override;
};
