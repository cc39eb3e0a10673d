#pragma once
// A library open with the floating-point traps on (as the modeller runs), one scene and one
// camera, squares made through the modelling calls, and the lit colour computed by hand.

#include <math.h>

#include <vector>

#include "tests/outside/renderware/renderware_fixture.h"

namespace renderware_fixture {

class render_test : public open_library {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A camera of that size at (0, 0, 5) looking along -z with y up, perspective or parallel,
    // with view window half size (w, h) and a grey background; the scene is `scene`.
    RwCamera *make_camera(int width, int height, int projection, RwReal w, RwReal h);
    // Begin, render, end.
    void render();

    // The image pixel (i, j) of the camera.
    struct rgb {
        int r, g, b;
        friend bool operator==(rgb const &, rgb const &) = default;
    };
    rgb pixel(int i, int j) const;

    // The projection of (x, y) on the plane z = 0 to image pixel coordinates (the camera's frame
    // as make_camera leaves it).
    void screen_of(double x, double y, double z, double &sx, double &sy) const;

    RwScene *scene = nullptr;
    RwCamera *camera = nullptr;
    int projection_ = 1;
    double w_ = 0.5, h_ = 0.5;

  private:
    int traps_before_ = 0;
};

// A square clump from (x0, y0) to (x1, y1) at depth z, its vertices counter-clockwise seen from
// +z, with the colour, surface, geometry and light sampling given and one polygon of tag 7.
struct square_spec {
    double x0, y0, x1, y1, z;
    RwReal colour[3] = {1, 1, 1};
    RwReal surface[3] = {1, 1, 0};
    int geometry = rwSOLID;
    int light_sampling = rwFACET;
    RwReal opacity = 1;
};
_clump *make_square(square_spec const &s);

// round(255 × clamp(c × (a × 0.2 + d × diffuse) + s × specular)).
int lit(double c, double a, double d, double s, double diffuse, double specular);

// A raster of the given pixels (rows from the top, red, green, blue).
_RwRaster *make_raster(int width, int height, std::vector<unsigned char> const &rgb);

}  // namespace renderware_fixture
