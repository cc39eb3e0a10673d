/*
 * Gives the rendering tests a scene, a camera with a known view, simple shapes, and the arithmetic
 * to predict where a point lands and how bright it is. While a test runs, bad floating-point
 * operations stop the program instead of passing silently into pixels. make_camera must come
 * before render, pixel and screen_of, which use the camera and view it stores.
 */
#include "tests/outside/renderware/render_fixture.h"

#include <fenv.h>

#include <string>

namespace renderware_fixture {

namespace {
int const traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

void render_test::SetUp() {
    open_library::SetUp();
    // Remembers which traps were already on, so that TearDown can leave them alone.
    traps_before_ = fegetexcept();
    feenableexcept(traps);
    scene = RwCreateScene();
    ASSERT_NE(scene, nullptr);
}

void render_test::TearDown() {
    // Turns off only what SetUp turned on. If division by zero was trapped before, it stays
    // trapped and just the other two are cleared.
    fedisableexcept(traps & ~traps_before_);
    open_library::TearDown();
}

// Puts the camera at z = 5, looking down the z axis with y up. The projection and window are kept
// as well, because screen_of repeats the camera's arithmetic from them; changing the camera
// directly afterwards would make its answers wrong.
RwCamera *render_test::make_camera(int width, int height, int projection, RwReal w, RwReal h) {
    camera = RwCreateCamera(width, height);
    EXPECT_NE(camera, nullptr);
    RwSetCameraPosition(camera, 0, 0, 5);
    RwSetCameraLookAt(camera, 0, 0, -1);
    RwSetCameraLookUp(camera, 0, 1, 0);
    RwSetCameraProjection(camera, projection);
    RwSetCameraViewwindow(camera, w, h);
    RwSetCameraBackColor(camera, 0.5f, 0.5f, 0.5f);
    projection_ = projection;
    w_ = w;
    h_ = h;
    return camera;
}

void render_test::render() {
    ASSERT_EQ(RwBeginCameraUpdate(camera), camera);
    ASSERT_EQ(RwRenderScene(scene), scene);
    ASSERT_EQ(RwEndCameraUpdate(camera), camera);
}

// Rows follow one another from the top, three bytes to a pixel: in a width of 10, pixel (2, 1)
// starts at byte 36. The indices are not checked.
render_test::rgb render_test::pixel(int i, int j) const {
    unsigned char const *p = &camera->rgb[(size_t(j) * size_t(camera->width) + size_t(i)) * 3];
    return {p[0], p[1], p[2]};
}

// Projection 1 divides by the distance from the camera, so z must be below 5. With a window of 1
// by 1 and 100 pixels across, x = 1 at z = 0 gives 0.2 and lands at 60; without the division it
// lands at 100. The y axis is turned over, since rows count downwards.
void render_test::screen_of(double x, double y, double z, double &sx, double &sy) const {
    double const depth = 5 - z;
    double nx = x / w_, ny = y / h_;
    if (projection_ == 1) {
        nx /= depth;
        ny /= depth;
    }
    sx = (nx + 1) / 2 * camera->width;
    sy = (1 - ny) / 2 * camera->height;
}

// The setters must follow RwModelBegin, which resets the state, and precede RwAddPolygon, which
// copies it. The corners run counter-clockwise as the camera sees them when x0 < x1 and y0 < y1.
// The clump is not put into the scene here.
_clump *make_square(square_spec const &s) {
    EXPECT_NE(RwModelBegin(), 0);
    EXPECT_NE(RwClumpBegin(), 0);
    RwSetColor(s.colour[0], s.colour[1], s.colour[2]);
    RwSetSurface(s.surface[0], s.surface[1], s.surface[2]);
    RwSetGeometrySampling(s.geometry);
    RwSetLightSampling(s.light_sampling);
    RwSetOpacity(s.opacity);
    long const a = RwAddVertex(RwReal(s.x0), RwReal(s.y0), RwReal(s.z));
    long const b = RwAddVertex(RwReal(s.x1), RwReal(s.y0), RwReal(s.z));
    long const c = RwAddVertex(RwReal(s.x1), RwReal(s.y1), RwReal(s.z));
    long const d = RwAddVertex(RwReal(s.x0), RwReal(s.y1), RwReal(s.z));
    long const indices[4] = {a, b, c, d};
    EXPECT_NE(RwAddPolygon(4, indices, 7), nullptr);
    _clump *clump = RwClumpEnd(nullptr);
    EXPECT_NE(RwModelEnd(), 0);
    return clump;
}

// Clamps before scaling, so the result stays within 0 to 255. The highlight is added without the
// colour. For c = 1, a = d = 0.5, s = 0 and diffuse = 1 the sum is 0.1 + 0.5 = 0.6, which gives
// 153.
int lit(double c, double a, double d, double s, double diffuse, double specular) {
    double v = c * (a * 0.2 + d * diffuse) + s * specular;
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    return int(lround(255 * v));
}

// Goes through the P6 reader, so rgb must hold width * height * 3 bytes; with too few the raster
// is null and the test is marked as failed, but it still returns.
_RwRaster *make_raster(int width, int height, std::vector<unsigned char> const &rgb) {
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<unsigned char> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    _RwRaster *raster = rw_raster_from_bytes(bytes.data(), bytes.size(), 0);
    EXPECT_NE(raster, nullptr);
    return raster;
}

}  // namespace renderware_fixture
