#pragma once
// view_context: the drawing attributes a driver holds (colours, modes, styles, sizes, font).

#include <stdint.h>

#include "viewkit/color/rgb_color.h"

// The numbers are what drivers and saved settings see; other values are the drivers' own.
enum drawing_mode : int32_t { DRAW_COPY = 0, DRAW_XOR = 1 };
enum line_style : int32_t { LINE_SOLID = 0 };
enum point_style : int32_t { POINT_DEFAULT = 0 };

class view_context {
    rgb_color foreground_;
    rgb_color background_;
    drawing_mode drawing_mode_;
    line_style line_style_;
    int32_t line_width_;
    point_style point_style_;
    int32_t point_size_;
    char *text_font_;
    int32_t text_size_;
    int32_t rubberband_mode_;

public:
    // White on black, width 1, point size 10, no font, text size 12.
    view_context();
    view_context(view_context const &other);
    view_context &operator=(view_context const &other);
    ~view_context();

    void set_foreground_color(rgb_color c) { foreground_ = c; }
    void set_foreground_color(unsigned int index) { foreground_ = rgb_color((int)index); }
    rgb_color get_foreground_color() const { return foreground_; }
    void set_background_color(rgb_color c) { background_ = c; }
    void set_background_color(unsigned int index) { background_ = rgb_color((int)index); }
    rgb_color get_background_color() const { return background_; }
    void set_drawing_mode(drawing_mode m) { drawing_mode_ = m; }
    drawing_mode get_drawing_mode() const { return drawing_mode_; }
    void set_line_style(line_style s) { line_style_ = s; }
    line_style get_line_style() const { return line_style_; }
    void set_line_width(int w) { line_width_ = w; }
    int get_line_width() const { return line_width_; }
    void set_point_style(point_style s) { point_style_ = s; }
    point_style get_point_style() const { return point_style_; }
    void set_point_size(int s) { point_size_ = s; }
    int get_point_size() const { return point_size_; }
    // A fresh copy replaces the old one, unless the pointer is the one held.
    void set_text_font(char const *font);
    char const *get_text_font() const { return text_font_; }
    void set_text_size(int s) { text_size_ = s; }
    int get_text_size() const { return text_size_; }
    void set_rubberband_mode(int m) { rubberband_mode_ = m; }
    int get_rubberband_mode() const { return rubberband_mode_; }
};
