#pragma once
// The Interleaf picture-file driver: an ASCII document with one frame a picture, sized in
// inches so that the viewport fills the requested page area.

#include "viewkit/drivers/picture_file.h"

class driver_ileaf : public vector_file_driver {
    unsigned int foreground_;
    int line_pattern_;
    int line_width_;
    char *font_;  // owned
    int x_offset_, y_offset_;
    int object_number_;
    int group_number_;
    int frame_empty_;

    void start_file(char const *path, int colour, double width_mm, double height_mm);
    void compute_scale() override;
    void frame_head();

public:
    driver_ileaf();
    driver_ileaf(driver_context *source, char const *path, int colour, double width_mm, double height_mm);
    driver_ileaf(char const *path, int colour, double width_mm, double height_mm);
    // A copy writes nowhere and holds its own font name.
    driver_ileaf(driver_ileaf const &other);
    driver_ileaf &operator=(driver_ileaf const &other);
    // Closes the open frame and the file.
    ~driver_ileaf() override;

    unsigned long get_driver_capabilities() override { return 3; }
    void clear() override;
    void set_foreground_color(unsigned int index) override;
    unsigned get_foreground_color() override { return foreground_; }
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

class view_3d_Ileaf : public picture_file_view<driver_ileaf> {
public:
    view_3d_Ileaf();
    view_3d_Ileaf(view3d *base, char const *path, int colour, double width_mm, double height_mm);
    view_3d_Ileaf(char const *path, int colour, double width_mm, double height_mm);
    ~view_3d_Ileaf() override;
};
