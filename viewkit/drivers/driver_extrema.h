#pragma once
// The extents driver: draws nothing and measures every 3D point it is given in the coordinates
// of its view, so that a camera framing them all (or only recentred on them) can be made and
// carried back to the view the extents view was made from.

#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"

class driver_extrema : public driver_context {
    int computed_;
    double x_min_, y_min_, x_max_, y_max_, z_min_, z_max_;
    // The apex of a viewing wedge of the field angle holding every point, per screen axis.
    double x_centre_, x_apex_;
    double y_centre_, y_apex_;
    double x_slope_, y_slope_;
    int first_point_;
    float orientation_[4][4];

    void update_extrema(float const *p);
    // The centre of what was measured, across the view.
    void centre(double &xc, double &yc) const;

public:
    // A window-less driver with the viewport of source; nothing measured yet.
    explicit driver_extrema(driver_context *source);
    driver_extrema(driver_extrema const &other);
    driver_extrema &operator=(driver_extrema const &other);

    // Reads the view's orientation and field; the extents themselves are kept.
    void init_extrema();
    int is_extrema_computed() const { return computed_; }
    // A camera framing everything measured, or one only moved onto its centre; nothing when
    // nothing was measured.
    void recompute_parameters();
    void recenter_view();

    unsigned long get_driver_capabilities() override { return 1; }
    int draw_polyline_3d(int n, float const *xyz, int fill) override;
    int draw_point_3d(position const &p) override;
    int draw_text_3d(position const &p, char const *text) override;
    int draw_polyline_2d(int n, float const *xy, int fill) override;
    int draw_text_2d(float x, float y, char const *text) override;
    int draw_scanline(int x, int y, int width, int *pixels) override;
    void set_foreground_color(unsigned int index) override;
    void set_background_color(unsigned int index) override;
    unsigned get_foreground_color() override { return 7; }
    unsigned get_background_color() override { return 0; }
    void set_foreground_to_background() override {}
    void set_drawing_mode(drawing_mode m) override;
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override;
    void image_start(int x, int y, int width, int height) override;
    void image_end() override {}
    void clear() override {}
    void flush() override {}
};

// A throw-away view with the camera and viewport of base, whose driver only measures.
class view_3d_extrema : public view3d {
    view3d *base_view_;

public:
    explicit view_3d_extrema(view3d *base);
    // The copy measures on its own copy of the driver.
    view_3d_extrema(view_3d_extrema const &other);
    view_3d_extrema &operator=(view_3d_extrema const &other);

    void recompute_parameters();
    void recenter_view();
    // The base view takes this view's camera once one was computed.
    void update_base_view();
    view3d *get_base_view() const { return base_view_; }
};
