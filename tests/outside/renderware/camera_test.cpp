// Cameras: sizes, the frame kept orthonormal, the backdrop, and the image copied into a device
// context of the window layer.

#include <math.h>

#include "outside/win32/windows.h"
#include "outside/win32/win32_test.h"
#include "tests/outside/renderware/render_fixture.h"

namespace {

using renderware_fixture::make_raster;
using renderware_fixture::make_square;
using renderware_fixture::open_library;
using renderware_fixture::render_test;
using renderware_fixture::square_spec;

// Checks cameras at two levels: through return values and getters, and through the pixels of a
// finished image. The size and frame tests need just an open library. The image tests build on the
// render fixture: make a camera, add clumps and lights to the shared scene, render, then compare
// single pixels with values worked out by hand. The last test carries the image one step further,
// into a window's device context, and reads it back from there.
class RwCameras : public open_library {};
class RwCameraImage : public render_test {
  protected:
    // The render fixture goes down before the window layer is reset, so its teardown still meets
    // the window state that the test left behind.
    void TearDown() override {
        render_test::TearDown();
        win32_reset();
    }
};

TEST_F(RwCameras, SizesOutsideOneTo16384AreRefused) {
    EXPECT_EQ(RwCreateCamera(0, 10), nullptr);
    EXPECT_EQ(RwCreateCamera(10, 0), nullptr);
    EXPECT_EQ(RwCreateCamera(-1, 10), nullptr);
    EXPECT_EQ(RwCreateCamera(16385, 1), nullptr);
    EXPECT_EQ(RwCreateCamera(1, 16385), nullptr);
    // Both ends of the range in one camera: the greatest width with the least height.
    RwCamera *camera = RwCreateCamera(16384, 1);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(rw_live_objects().cameras, 1);
    EXPECT_EQ(RwDestroyCamera(camera), 1);
    // The same pointer a second time reports 0, and the live count is not what guards this: the
    // call itself must notice that the camera is gone.
    EXPECT_EQ(RwDestroyCamera(camera), 0);
    // With the library closed even a valid size gives null.
    RwClose();
    EXPECT_EQ(RwCreateCamera(10, 10), nullptr);
}

// One row of the frame test. The given vectors need be neither unit length nor perpendicular; the
// wanted ones are what the getters return after both have been set.
struct frame_case {
    char const *name;
    RwVec3 at, up;  // set in this order
    // The right vector is at x up: (0, 0, -1) x (0, 1, 0) = (1, 0, 0).
    RwVec3 want_at, want_up, want_right;
};

class RwCameraFrame : public open_library, public ::testing::WithParamInterface<frame_case> {};

// The look-at is set first and keeps its direction; the look-up set after it gives way, losing
// whatever part of it lies along the look-at. Swapping the two calls would test a different rule.
TEST_P(RwCameraFrame, FrameReadsBackOrthonormal) {
    frame_case const &c = GetParam();
    RwCamera *camera = RwCreateCamera(4, 4);
    ASSERT_NE(RwSetCameraLookAt(camera, c.at.x, c.at.y, c.at.z), nullptr);
    ASSERT_NE(RwSetCameraLookUp(camera, c.up.x, c.up.y, c.up.z), nullptr);
    RwVec3 at, up, right;
    ASSERT_EQ(RwGetCameraLookAt(camera, &at), &at);
    ASSERT_EQ(RwGetCameraLookUp(camera, &up), &up);
    ASSERT_EQ(RwGetCameraLookRight(camera, &right), &right);
    // Normalising in floating point is not exact, so each component may differ by up to 1e-6.
    auto near3 = [](RwVec3 a, RwVec3 b) {
        return fabs(a.x - b.x) < 1e-6 && fabs(a.y - b.y) < 1e-6 && fabs(a.z - b.z) < 1e-6;
    };
    EXPECT_TRUE(near3(at, c.want_at)) << at.x << " " << at.y << " " << at.z;
    EXPECT_TRUE(near3(up, c.want_up)) << up.x << " " << up.y << " " << up.z;
    EXPECT_TRUE(near3(right, c.want_right)) << right.x << " " << right.y << " " << right.z;
    // Perpendicular and unit whatever was given.
    EXPECT_NEAR(at.x * up.x + at.y * up.y + at.z * up.z, 0, 1e-6);
    EXPECT_NEAR(up.x * up.x + up.y * up.y + up.z * up.z, 1, 1e-6);
}

float const r2 = float(1 / sqrt(2.0));
// Slanted, traced: the look-at (1, 0, -1) becomes (r2, 0, -r2). The up (1, 1, -1) has a part of
// length 2 * r2 along it, which is (1, 0, -1); taking that away leaves (0, 1, 0). In
// UpNotPerpendicular the same step removes (0, 0, 1) from (0, 1, 1).
INSTANTIATE_TEST_SUITE_P(
    Frames, RwCameraFrame,
    ::testing::Values(frame_case{"AlongMinusZ", {0, 0, -1}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                      frame_case{"UpNotPerpendicular", {0, 0, -1}, {0, 1, 1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                      frame_case{"LongLookAt", {0, 0, -3}, {0, 2, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                      frame_case{"Slanted", {1, 0, -1}, {1, 1, -1}, {r2, 0, -r2}, {0, 1, 0}, {r2, 0, r2}}),
    [](auto const &info) { return std::string(info.param.name); });

TEST_F(RwCameras, LookAtAlongTheUpKeepsTheRightAndBadVectorsAreRefused) {
    RwCamera *camera = RwCreateCamera(4, 4);
    // Looking straight up: the present up (0, 1, 0) cannot stay, the right (1, 0, 0) does.
    ASSERT_NE(RwSetCameraLookAt(camera, 0, 1, 0), nullptr);
    RwVec3 up, right;
    RwGetCameraLookUp(camera, &up);
    RwGetCameraLookRight(camera, &right);
    EXPECT_NEAR(right.x, 1, 1e-6);
    // With the right kept, the up follows as right x at: (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    EXPECT_NEAR(up.z, 1, 1e-6);
    // A zero vector has no direction, and an up along the look-at has no perpendicular part left
    // to normalise. Both are refused, and the up read afterwards is still (0, 0, 1), so a refusal
    // leaves the frame as it was.
    EXPECT_EQ(RwSetCameraLookAt(camera, 0, 0, 0), nullptr);
    EXPECT_EQ(RwSetCameraLookUp(camera, 0, 2, 0), nullptr);  // along look-at
    RwGetCameraLookUp(camera, &up);
    EXPECT_NEAR(up.z, 1, 1e-6);
    EXPECT_EQ(RwSetCameraProjection(camera, 3), nullptr);
    EXPECT_EQ(RwSetCameraViewwindow(camera, 0, 1), nullptr);
}

TEST_F(RwCameraImage, BackdropFillsEmptyPixelsScaledAndClearingBringsTheBackground) {
    // A view window of 2 reaches from -2 to 2, so 40 pixels span 4 units across and 30 span 4
    // units down: 10 and 7.5 pixels per unit.
    make_camera(40, 30, rwPARALLEL, 2, 2);
    std::vector<unsigned char> const texels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    _RwRaster *raster = make_raster(2, 2, texels);
    ASSERT_EQ(RwSetCameraBackdrop(camera, raster), camera);
    EXPECT_EQ(RwGetCameraBackdrop(camera), raster);
    RwAddClumpToScene(scene, make_square(square_spec{-0.5, -0.5, 0.5, 0.5, 0}));
    render();
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 40; ++i) {
            // Columns are 20 - 5 to 20 + 5 and rows 15 - 3.75 to 15 + 3.75. A pixel counts by its
            // centre: row 11 (11.5) and row 18 (18.5) are inside, row 19 is not.
            bool const square = i >= 15 && i < 25 && j >= 11 && j < 19;  // rows 11.25 ... 18.75
            // Integer division picks the nearest texel of the 2 by 2 raster. Pixel (39, 29) gives
            // column 78 / 40 = 1 and row 58 / 30 = 1, so texel 3, bytes 9 to 11: 100, 110, 120.
            unsigned char const *t = &texels[size_t((j * 2 / 30) * 2 + i * 2 / 40) * 3];
            if (!square)
                ASSERT_EQ(pixel(i, j), (rgb{t[0], t[1], t[2]})) << i << " " << j;
            else
                ASSERT_EQ(pixel(i, j), (rgb{51, 51, 51})) << i << " " << j;  // ambient only
        }
    ASSERT_EQ(RwClearCameraBackdrop(camera), camera);
    EXPECT_EQ(RwGetCameraBackdrop(camera), nullptr);
    render();
    EXPECT_EQ(pixel(0, 0), (rgb{128, 128, 128}));
    // A raster destroyed stops being a backdrop rather than being read after.
    RwSetCameraBackdrop(camera, raster);
    RwDestroyRaster(raster);
    EXPECT_EQ(RwGetCameraBackdrop(camera), nullptr);
    render();
    EXPECT_EQ(pixel(0, 0), (rgb{128, 128, 128}));
}

TEST_F(RwCameraImage, ViewportPlacesTheProjectionAndTheClearRegionIsWhatIsCleared) {
    make_camera(40, 30, rwPARALLEL, 2, 2);
    // The viewport covers columns 20 to 39 and rows 10 to 29, the clear region columns and rows 0
    // to 9. They do not overlap, so each can be seen on its own, and the probes below sit on
    // either side of their edges.
    RwSetCameraViewport(camera, 20, 10, 20, 20);
    RwSetCameraClearRegion(camera, 0, 0, 10, 10);
    RwAddClumpToScene(scene, make_square(square_spec{-2, -2, 2, 2, 0}));
    render();
    // The square fills the viewport only; the clear region is grey; the rest stays black.
    EXPECT_EQ(pixel(20, 10), (rgb{51, 51, 51}));
    EXPECT_EQ(pixel(39, 29), (rgb{51, 51, 51}));
    EXPECT_EQ(pixel(19, 10), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(9, 9), (rgb{128, 128, 128}));
    EXPECT_EQ(pixel(10, 10), (rgb{0, 0, 0}));
}

TEST_F(RwCameraImage, DeviceControlSizesTheCopyThatDoublesEveryPixel) {
    make_camera(40, 30, rwPERSPECTIVE, 0.5f, 0.5f);
    RwAddLightToScene(scene, RwCreateLight(rwDIRECTIONAL, 0, 0, -1, 1));
    square_spec s{-1.3, -0.9, 1.1, 1.2, 0};
    s.colour[0] = 0.5f;
    RwAddClumpToScene(scene, make_square(s));
    render();
    // The class has to be registered before CreateWindowExA can find it by name. A WS_POPUP window
    // without further styles has no border or caption, so its client area is the full 100 by 80
    // and the 80 by 60 copy fits.
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "RwCameraWindow";
    RegisterClassA(&c);
    HWND window =
        CreateWindowExA(0, "RwCameraWindow", "", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(RwSetCameraWindow(camera, window), camera);
    EXPECT_EQ(RwGetCameraWindow(camera), window);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    // Twice the camera's 40 by 30 in both directions.
    RwOutputSize size = {80, 60, camera};
    // The block's own size only: 12 bytes (two integers and a 32-bit pointer) is refused.
    EXPECT_EQ(RwDeviceControl(rwOUTPUTSIZE, 0, &size, 12), 0);
    // An unknown request, a null block and a zero width are each answered with 0.
    EXPECT_EQ(RwDeviceControl(999, 0, &size, sizeof size), 0);
    EXPECT_EQ(RwDeviceControl(rwOUTPUTSIZE, 0, nullptr, sizeof size), 0);
    RwOutputSize bad = {0, 60, camera};
    EXPECT_EQ(RwDeviceControl(rwOUTPUTSIZE, 0, &bad, sizeof bad), 0);
    // The accepted size is held by the library until the next copy, which must therefore follow
    // this call.
    ASSERT_EQ(RwDeviceControl(rwOUTPUTSIZE, 0, &size, sizeof size), 1);
    ASSERT_EQ(RwCopyCameraImage(camera, dc), 1);
    std::vector<win32_rgb> const got = win32_read_pixels(dc, 0, 0, 80, 60);
    ASSERT_EQ(got.size(), 80u * 60u);
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 80; ++i) {
            // Halving the target position finds its source: (6, 4) and (7, 5) both come from
            // camera pixel (3, 2).
            rgb const want = pixel(i / 2, j / 2);
            win32_rgb const p = got[size_t(j) * 80 + size_t(i)];
            ASSERT_EQ((rgb{p.r, p.g, p.b}), want) << i << " " << j;
        }
    // The size held for one copy only: the next is the camera's own.
    ReleaseDC(window, dc);
    // A new window is made, so the pixels of the doubled copy cannot be mistaken for those of the
    // second one.
    DestroyWindow(window);
    window = CreateWindowExA(0, "RwCameraWindow", "", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    dc = GetDC(window);
    // Read before the copy, as the value that a pixel outside the camera's own size must keep.
    win32_rgb const untouched = win32_pixel(dc, 40, 30);
    ASSERT_EQ(RwCopyCameraImage(camera, dc), 1);
    // (39, 29) is the last pixel of a 40 by 30 image and (40, 30) lies just past it; a copy still
    // doubled would have reached both.
    rgb const last = pixel(39, 29);
    EXPECT_EQ(win32_pixel(dc, 39, 29), (win32_rgb{BYTE(last.r), BYTE(last.g), BYTE(last.b)}));
    EXPECT_EQ(win32_pixel(dc, 40, 30), untouched);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

}  // namespace
