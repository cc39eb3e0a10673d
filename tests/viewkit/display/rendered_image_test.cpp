/*
 * Sends a small image through the callback's start, line and end calls and follows it to the view
 * last given to api_prepare_to_render, into a file or a recording driver. The renderer and the
 * driver write to the one shared call_log, so a single list shows how conversion and drawing calls
 * interleave. Tests that compare the log prepare the view first, clear the log, and only then
 * deliver. The last test delivers nothing and instead reads back the camera, resolution and
 * clipping that preparing took from the view.
 */
#include "viewkit/display/rendered_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/kernutil/interrupt/interrupt.h"
#include "kernel/kernutil/vector/position.h"
#include "renderkit/intrface/render_api.h"
#include "renderkit/intrface/render_env.h"
#include "renderkit/intrface/render_start.h"
#include "tests/renderkit/test_renderer.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/drivers/driver_pnm.h"
#include "viewkit/view/view3d.h"

namespace {

using renderkit_test::call_log;

// A renderer that notes the conversion set-up it is given.
class converting_renderer : public renderkit_test::test_renderer {
public:
    converting_renderer() : test_renderer("conv") {}
    void set_conversion_method(int m) override { call_log().push_back("method " + std::to_string(m)); }
    void set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g) override {
        char text[96];
        snprintf(text, sizeof text, "map %d %d %d %d %d %d %d", a, b, c, d, e, f, g);
        call_log().push_back(text);
    }
    void convert_image_start(int w, int h) override {
        call_log().push_back("convert start " + std::to_string(w) + " " + std::to_string(h));
    }
    void convert_rgb_scanline(unsigned char *rgb, int *out) override {
        call_log().push_back("convert line");
        // The count is fixed at the three pixels of a delivered row. The first byte of each pixel
        // stands for its grey, so the second row of deliver gives 10, 40, 70.
        for (int i = 0; i < 3; ++i)
            out[i] = rgb[3 * i];
    }
    void convert_image_end() override { call_log().push_back("convert end"); }
};

// A driver that answers a grey colour map and notes the image calls.
class grey_driver : public viewkit_test::recording_driver {
public:
    // Handed out by get_color_map, so a test that wants another mode sets it before it prepares
    // the view.
    ColorMode mode = COLOR_GREY;
    std::vector<int> pixels;
    grey_driver() : recording_driver(0, 0, 40, 30) {}
    void get_color_map(ColorMode &m, int &r, int &g, int &b) override {
        m = mode;
        r = g = b = 256;
    }
    void clear() override { call_log().push_back("clear"); }
    void image_start(int x, int y, int w, int h) override {
        char text[64];
        snprintf(text, sizeof text, "view start %d %d %d %d", x, y, w, h);
        call_log().push_back(text);
    }
    // Rows are appended one after another and their place is ignored, so pixels shows the order of
    // arrival. Nothing is logged here, which is why drawn lines are absent from the expected call
    // lists.
    int draw_scanline(int, int, int n, int *p) override {
        pixels.insert(pixels.end(), p, p + n);
        return 0;
    }
    void image_end() override { call_log().push_back("view end"); }
};

class RenderedImages : public ModellerTest {
protected:
    // Copied while the fixture is constructed, before rendering starts. Preparing a view
    // overwrites this shared environment, and TearDown puts the copy back.
    RNDR_ENVIRONMENT saved_env = rndr_modal_environment();
    toolkit_rbase_app_callback cb;
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_rendering());
        call_log().clear();
    }
    void TearDown() override {
        // Lets go of the view first, so that no test leaves its own view behind as the image
        // target.
        api_prepare_to_render(nullptr);
        // Takes the first renderer afresh each time round, as the one before has just left the
        // list. The loop ends only because each removal shortens that list.
        while (toolkit_callback *r = rbase_renderers().first())
            remove_rbase_cb(static_cast<rbase_callback *>(r));
        rndr_modal_environment() = saved_env;
        EXPECT_TRUE(terminate_rendering());
        ModellerTest::TearDown();
    }
    // Three by two: row 0 red, green, blue; row 1 grey levels.
    void deliver(int clear = 0) {
        unsigned char rows[2][9] = {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {10, 20, 30, 40, 50, 60, 70, 80, 90}};
        // The clear flag travels as the last argument. With 1 the driver is cleared before its
        // image starts.
        cb.image_start(0, 0, 0, 3, 2, 1.0f, clear);
        cb.image_scanline(0, rows[0]);
        cb.image_scanline(1, rows[1]);
        cb.image_end(0);
    }
    // Links view and driver in both directions. The caller deletes the view and must read d before
    // doing so.
    static view3d *grey_view(grey_driver *&d) {
        auto *view = new view3d;
        d = new grey_driver;
        d->set_view3d(view);
        view->set_driver_context(d);
        return view;
    }
};

TEST_F(RenderedImages, AFullColourFileTakesTheBytesAsTheyCome) {
    add_rbase_cb(new converting_renderer);
    // The process id keeps test runs going on at the same time from writing to the same file.
    std::string const path = ::testing::TempDir() + "vk_image_" + std::to_string(getpid()) + ".ppm";
    auto *view = new view_3d_PNM(path.c_str(), 1, 1);
    ASSERT_TRUE(api_prepare_to_render(view).ok());
    call_log().clear();
    deliver();
    delete view;
    for (std::string const &s : call_log())
        EXPECT_EQ(s.find("convert"), std::string::npos) << s;
    FILE *fp = fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    unsigned char bytes[256];
    size_t const n = fread(bytes, 1, sizeof bytes, fp);
    fclose(fp);
    remove(path.c_str());
    unsigned char const want[18] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The 18 bytes are 2 rows of 3 pixels of 3 bytes. They are compared from the end of the file,
    // so the length of the header does not matter, and this check keeps bytes + n - 18 from
    // pointing before the buffer.
    ASSERT_GE(n, sizeof want);
    EXPECT_EQ(std::vector<unsigned char>(bytes + n - 18, bytes + n), std::vector<unsigned char>(want, want + 18));
}

TEST_F(RenderedImages, AGreyViewSetsUpTheConversionAndClearsFirst) {
    add_rbase_cb(new converting_renderer);
    grey_driver *d = nullptr;
    view3d *view = grey_view(d);
    ASSERT_TRUE(api_prepare_to_render(view).ok());
    call_log().clear();
    deliver(1);
    // The conversion encloses the drawing: it starts before the view's image does and ends after
    // it.
    std::vector<std::string> const want = {"map 255 255 255 1 1 1 0", "method 4", "convert start 3 2", "clear",
                                           "view start 0 0 3 2",      "convert line", "convert line", "view end",
                                           "convert end"};
    EXPECT_EQ(call_log(), want);
    EXPECT_EQ(d->pixels, (std::vector<int>{255, 0, 0, 10, 40, 70}));
    delete view;
}

TEST_F(RenderedImages, NoViewADeletedViewAndLinesBeforeAnyStartGoNowhere) {
    grey_driver *d = nullptr;
    view3d *view = grey_view(d);
    // No converting renderer is added in this test, so the driver answers direct colour rather
    // than grey.
    d->mode = COLOR_DIRECT;
    ASSERT_TRUE(api_prepare_to_render(nullptr).ok());
    call_log().clear();
    deliver(1);
    EXPECT_TRUE(call_log().empty());
    EXPECT_TRUE(d->pixels.empty());
    // Lines and an end before any start find no buffer.
    ASSERT_TRUE(api_prepare_to_render(view).ok());
    unsigned char line[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    cb.image_scanline(0, line);
    cb.image_end(0);
    EXPECT_TRUE(d->pixels.empty());
    // An image of no width allocates nothing and paints nothing.
    cb.image_start(0, 0, 0, 0, 2, 1.0f, 0);
    cb.image_scanline(0, line);
    cb.image_end(0);
    EXPECT_TRUE(d->pixels.empty());
    // The view goes: later images do not reach it.
    delete view;
    EXPECT_EQ(get_image_view(), nullptr);
    // Nothing is checked afterwards. The delivery only has to run through without touching the
    // deleted view.
    deliver();
}

TEST_F(RenderedImages, PreparingSetsTheRenderEnvironmentFromTheView) {
    struct field_case {
        int perspective;
        double width, height, distance, field;
    } const cases[] = {{1, 120, 60, 30, 90}, {0, 80, 50, 30, 50}};
    for (field_case const &c : cases) {
        SCOPED_TRACE(c.perspective);
        view3d *view = viewkit_test::view_with_driver(321, 123);
        view->set_target(position(1, 2, 3));
        view->set_eye(position(1, 2, 3 + c.distance));
        view->set_width(c.width);
        view->set_height(c.height);
        view->set_perspective(c.perspective);
        // Left pending on purpose, as preparing has to clear an earlier interrupt.
        signal_interrupt();
        ASSERT_TRUE(api_prepare_to_render(view).ok());
        EXPECT_EQ(check_interrupt(), 0);
        position eye, target;
        vector up;
        // The cases expect 0 or 1, so a projection that the call fails to fill in shows up as 9.
        Projection_Type projection = (Projection_Type)9;
        double field = 0;
        ASSERT_TRUE(api_rh_get_view(eye, target, up, projection, field).ok());
        EXPECT_EQ((int)projection, c.perspective);
        EXPECT_NEAR(field, c.field, 1e-9);
        EXPECT_LT((eye - view->get_eye()).len(), 1e-12);
        EXPECT_LT((target - position(1, 2, 3)).len(), 1e-12);
        int w = 0, h = 0;
        double s1 = 0, s2 = 0;
        // Width and height differ, so a swap of the two would be noticed.
        ASSERT_TRUE(api_rh_get_resolution(w, h, s1, s2).ok());
        EXPECT_EQ(w, 321);
        EXPECT_EQ(h, 123);
        EXPECT_EQ(s1, 1.0);
        EXPECT_EQ(s2, 1.0);
        double hither = 0, yon = 0;
        ASSERT_TRUE(api_rh_get_clipping(hither, yon).ok());
        EXPECT_EQ(hither, view->get_hither());
        EXPECT_EQ(yon, view->get_yon());
        delete view;
    }
}

}  // namespace
