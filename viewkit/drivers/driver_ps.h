#pragma once
// The PostScript picture-file driver: a program in millimetres, one page a picture, with the
// viewport's centre on the page's origin and the viewport scaled to fill the page.

#include "viewkit/drivers/picture_file.h"

class driver_ps : public vector_file_driver {
    int current_dash_;
    int current_line_width_;
    // The font in effect in the file, and the one asked for and not yet written; owned.
    char *current_font_;
    char *pending_font_;
    int current_font_size_;
    float x_offset_, y_offset_;
    int page_empty_;

    void start_file(char const *path, int colour, double width_mm, double height_mm);
    void compute_scale() override;
    void put_point(char const *operation, float x, float y);

public:
    driver_ps();
    driver_ps(driver_context *source, char const *path, int colour, double width_mm, double height_mm);
    driver_ps(char const *path, int colour, double width_mm, double height_mm);
    // A copy writes nowhere and holds its own font names.
    driver_ps(driver_ps const &other);
    driver_ps &operator=(driver_ps const &other);
    // Closes the open page and the file.
    ~driver_ps() override;

    unsigned long get_driver_capabilities() override { return 3; }
    void clear() override;
    void set_foreground_rgb(rgb_color c) override;
    rgb_color get_foreground_rgb() override;
    void set_foreground_to_background() override;
    void set_line_style(line_style s) override;
    void set_line_width(int w) override;
    int set_text_font(char const *font) override;
    int draw_polyline_2d(int n, float const *xy, int fill) override;
    int draw_text_2d(float x, float y, char const *text) override;
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override;
    void image_start(int x, int y, int width, int height) override;
    int draw_scanline(int x, int y, int width, int *pixels) override;
    void image_end() override;
};

class view_3d_PS : public picture_file_view<driver_ps> {
public:
    view_3d_PS();
    view_3d_PS(view3d *base, char const *path, int colour, double width_mm, double height_mm);
    view_3d_PS(char const *path, int colour, double width_mm, double height_mm);
    ~view_3d_PS() override;
};
