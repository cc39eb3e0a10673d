/*
 * Draws small scenes through a gl_context into a window and checks what comes back: pixels,
 * projection matrices, pick records, light numbers and counts of compiled lists. The fixture
 * starts the OpenGL side, makes the context and at the end undoes both, along with the bodies a
 * test has entered. A typical test makes a view, adds entities inside an operation, calls
 * display_all and then reads pixels. Hooks and default settings are global, so a test that changes
 * one puts it back or leaves that to TearDown.
 */
#include "gllink/gl_ctx/gl_context.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gllink/gllink.h"
#include "kernel/zk_husk/api/api_history.h"
#include "outside/win32/framebuffer.h"
#include "outside/win32/win32_test.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/rh_entity_api.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/gl_bitmaps.h"
#include "tests/support/trapped_modeller_test.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/viewport_manager.h"
#include "viewkit/windows/driver_ms.h"

namespace {

using entity_test::operation;

// The block (-20, -10, 0)–(20, 10, 10) seen from above over a camera window of 100 × 100 in a
// view of 128 × 128 pixels: its top face covers columns 38–89 and rows 51–76.
class GlContext : public TrappedModellerTest {
protected:
    gl_context *context = nullptr;
    // Bodies that TearDown deletes. block() enters its own; a test that calls make_block_body
    // directly has to push the body here itself.
    std::vector<BODY *> bodies;
    view3d *saved_active = nullptr;

    // The window state is cleared before rendering starts, so nothing left by an earlier test
    // reaches the new context. If the ASSERT fails, the test body is skipped but TearDown still
    // runs, with a null context, which delete accepts.
    void SetUp() override {
        TrappedModellerTest::SetUp();
        win32_reset();
        ASSERT_TRUE(initialize_opengl_rendering());
        saved_active = get_All_Views().get_active_viewport();
        context = new gl_context;
    }
    // The context goes first, while the bodies it displays still exist and rendering is still
    // started; terminate_opengl_rendering then pairs with the start in SetUp. The compile hook and
    // the forced palette format would otherwise act on the next test.
    void TearDown() override {
        delete context;
        for (BODY *b : bodies)
            EXPECT_TRUE(api_del_entity(b).ok());
        get_All_Views().set_active_viewport(saved_active);
        set_gl_compile_hook(nullptr);
        win32_force_palette_format(0, 0, 0, 0);
        win32_reset();
        EXPECT_TRUE(terminate_opengl_rendering());
        TrappedModellerTest::TearDown();
    }
    BODY *block(position const &low, position const &high) {
        BODY *b = nullptr;
        operation([&] { b = obri_test::make_block_body(low, high).body; });
        bodies.push_back(b);
        return b;
    }
    // Looks straight down from z = 100 without perspective, so the height of a point does not
    // change where it lands on the screen.
    view_3d_MS *view(int width = 128, int height = 128) {
        auto *v = new view_3d_MS(0, 0, width, height, 0, WS_POPUP | WS_VISIBLE);
        v->set_perspective(0);
        v->set_eye(position(0, 0, 100));
        v->set_target(position(0, 0, 0));
        v->set_up(vector(0, 1, 0));
        // The size is in model units. With 128 pixels over 100 units a unit is 1.28 pixels: x = 20
        // lands at 64 + 25.6 = 89.6 and, as rows count downwards, y = 10 at 64 − 12.8 = 51.2.
        v->set_width(100);
        v->set_height(100);
        v->set_yon(1000);
        v->set_background_rgb(rgb_color(0, 0, 1));
        context->add_view(v);
        return v;
    }
    void add(ENTITY *e) {
        operation([&] { context->add(e, 1); });
    }
    static win32_rgb at(view3d *v, int x, int y) { return win32_pixel(v->get_window_handle(), x, y); }
    // Makes the view's context current first, because glGetDoublev answers for the current one.
    // The values come column by column: m[5] scales y, m[10] scales z and m[14] shifts z.
    static std::vector<double> projection(view3d *v, gl_context *c) {
        std::vector<double> m(16);
        c->make_current(v, c->Get_gl_context_data(v));
        mesa_calls const mesa;
        glGetDoublev(GL_PROJECTION_MATRIX, m.data());
        return m;
    }
};

win32_rgb const blue{0, 0, 255};

// Every channel has to lie within the tolerance, so one channel is enough to make two colours
// differ. The tests pass 10 to ask for a clear difference: (0, 0, 250) is not near blue at 2 but
// is at 10.
bool near_colour(win32_rgb a, win32_rgb b, int tolerance = 2) {
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

// Compiles of entity lists: the lights recompile at every redraw, as they follow the eye.
int compiles = 0;
unsigned light_list = 0;
// Leaves out the default light's list, so light_list has to be set before the hook goes in, and
// anew in each test, as every context has its own default light.
void count_compile(unsigned name, unsigned) { compiles += name != light_list; }
unsigned default_light_list(gl_context *c) {
    auto *d = static_cast<GLLight *>(c->get_light_manager()->get_default_light());
    return d->light_list()->dl_id(0);
}

TEST_F(GlContext, ABlockShowsItsTopFaceOverTheBackgroundInEveryView) {
    view3d *v = view();
    add(block(position(-20, -10, 0), position(20, 10, 10)));
    context->display_all(v);
    win32_rgb const centre = at(v, 64, 64);
    EXPECT_FALSE(near_colour(centre, blue, 10));
    // The two samples lie two pixels inside opposite corners of the top face: (38 + 2, 51 + 2) and
    // (89 − 2, 76 − 2). Matching the centre there shows that the face is evenly lit and reaches
    // its edges.
    EXPECT_TRUE(near_colour(at(v, 40, 53), centre));
    EXPECT_TRUE(near_colour(at(v, 87, 74), centre));
    EXPECT_EQ(at(v, 5, 5), blue);
    EXPECT_EQ(at(v, 64, 30), blue);
    EXPECT_EQ(at(v, 20, 64), blue);
    // A second view of another size draws the same lists: nothing is compiled again.
    compiles = 0;
    light_list = default_light_list(context);
    set_gl_compile_hook(count_compile);
    view3d *w = view(96, 64);
    // 150 × 100 units over 96 × 64 pixels give 0.64 pixels a unit both ways, so the block stays
    // undistorted and centred on (48, 32).
    w->set_width(150);
    w->set_height(100);
    context->display_all(w);
    EXPECT_EQ(compiles, 0);
    EXPECT_TRUE(near_colour(at(w, 48, 32), centre));
    EXPECT_EQ(at(w, 2, 2), blue);
}

TEST_F(GlContext, ANearDistanceBelowOneIsOne) {
    view3d *v = view();
    double const nears[][2] = {{0.5, 1.0}, {2.0, 2.0}};
    for (auto const &c : nears) {
        v->set_hither(c[0]);
        context->display_all(v);
        std::vector<double> const m = projection(v, context);
        double const f = v->get_yon(), n = c[1];
        // With far 1000 and near 1 the value is −2 / 999. A near distance of 0.5 would change it
        // by only about 1e-6, so the tolerance is relative to the value.
        EXPECT_NEAR(m[10], -2 / (f - n), 1e-6 * 2 / (f - n)) << c[0];
        EXPECT_NEAR(m[14], -(f + n) / (f - n), 1e-6) << c[0];
    }
}

TEST_F(GlContext, PerspectiveTakesTheDoubledHalfAngle) {
    view3d *v = view();
    v->set_perspective(1);
    add(block(position(-20, -10, 0), position(20, 10, 10)));
    context->display_all(v);
    std::vector<double> const m = projection(v, context);
    double const d = 100, h = v->get_height();
    // Height 100 at distance 100 gives a half angle of atan(0.5) = 26.57°. The factor 114.592 is
    // close to 360 / π, so it doubles the angle and turns it into degrees in one step: 53.13°,
    // from which f = 2.
    double const fov = atan2(h / 2, d) * 114.592 * M_PI / 180;
    double const f = 1 / tan(fov / 2);
    EXPECT_NEAR(m[5], f, 1e-6 * f);
    // The top face at distance 90: half width 20 projects to 20 / 90 × f of the half view.
    double const half = 20 / 90.0 * f * 64;
    // Counts the covered pixels of the middle row: half is 20 / 90 × 2 × 64 = 28.4, so about 57
    // are expected. The bottom, at distance 100, projects smaller than the top, so the sides add
    // no width.
    int lit = 0;
    for (int x = 0; x < 128; ++x)
        lit += !near_colour(at(v, x, 64), blue, 10);
    EXPECT_NEAR(lit, 2 * half, 1.5);
}

TEST_F(GlContext, PicksFindTheBlockAndNothingBesideIt) {
    view3d *v = view();
    BODY *b = block(position(-20, -10, 0), position(20, 10, 10));
    add(b);
    context->display_all(v);
    pick_event const hit(64, 64, 1, v), miss(5, 5, 1, v);
    pick_manager on(PICK_ALL, &hit);
    v->pick_mode(1, 64, 64, 3, 3);
    EXPECT_GT(context->pick(&on), 0);
    pick_manager off(PICK_ALL, &miss);
    v->pick_mode(1, 5, 5, 3, 3);
    EXPECT_EQ(context->pick(&off), 0);
    v->pick_mode(0, 0, 0, 0, 0);
}

TEST_F(GlContext, PicksComeFarthestFirstTheEntityBeforeItsFace) {
    view3d *v = view();
    obri_test::block_body low, high;
    // Seen from z = 100 the top faces lie at distances 90 (low, z = 10) and 70 (high, z = 30),
    // both under the picked pixel.
    operation([&] {
        low = obri_test::make_block_body(position(-20, -10, 0), position(20, 10, 10));
        high = obri_test::make_block_body(position(-5, -5, 20), position(5, 5, 30));
    });
    bodies.push_back(low.body);
    bodies.push_back(high.body);
    // The nearer body is added first, so an order taken from the additions would be the opposite
    // of the expected one.
    add(high.body);
    add(low.body);
    pick_event const hit(64, 64, 1, v);
    pick_manager m(PICK_ALL, &hit);
    v->pick_mode(1, 64, 64, 1, 1);
    int const n = context->pick(&m);
    v->pick_mode(0, 0, 0, 0, 0);
    ASSERT_EQ(n, 4);
    // Saved records run newest first: read them back into the order they were saved.
    std::vector<ENTITY *> saved;
    for (pick_record *r = m.get_first(); r != nullptr; r = r->next())
        saved.insert(saved.begin(), r->get_entity(0));
    std::vector<ENTITY *> const expected = {low.body, low.faces[5], high.body, high.faces[5]};
    EXPECT_EQ(saved, expected);
}

TEST_F(GlContext, AFullSelectionBufferIsTriedOnceMoreLarger) {
    view3d *v = view();
    // 300 thin blocks stacked under the aperture: each shows its top face, 5 words a hit.
    for (int i = 0; i < 300; ++i)
        add(block(position(-1, -1, 0.1 * i), position(1, 1, 0.1 * i + 0.05)));
    pick_event const hit(64, 64, 1, v);
    pick_manager m(PICK_ALL, &hit);
    v->pick_mode(1, 64, 64, 3, 3);
    // 300 hits of 5 words need at least 1500 words of buffer. A body can count beside its face, as
    // in the test above, so only a lower bound is checked.
    EXPECT_GE(context->pick(&m), 300);
    v->pick_mode(0, 0, 0, 0, 0);
}

TEST_F(GlContext, AHighlightedFaceShowsTheHighlightAlone) {
    view3d *v = view();
    obri_test::block_body bb;
    operation([&] { bb = obri_test::make_block_body(position(-20, -10, 0), position(20, 10, 10)); });
    bodies.push_back(bb.body);
    add(bb.body);
    // Without specular light the face shows its colour unsaturated.
    SetDefaultGLSurfaceProps(0.2f, 0.8f, 0.0f, 0.0f, 40);
    rgb_color const was = set_highlight_color(rgb_color(1, 0, 0));
    context->set_data_color(bb.body, rgb_color(), nullptr);
    context->display_all(v);
    win32_rgb const before = at(v, 64, 64);
    FACE *top = bb.faces[5];
    EXPECT_EQ(context->is_highlighted(top), 0);
    context->highlight(top, 1);
    context->display_all(v);
    // The highlight belongs to the face alone: neither its body nor another face of the same block
    // answers as highlighted.
    EXPECT_EQ(context->is_highlighted(top), 1);
    EXPECT_EQ(context->is_highlighted(bb.body), 0);
    win32_rgb const lit = at(v, 64, 64);
    EXPECT_FALSE(near_colour(lit, before, 10));
    EXPECT_GT(lit.r, lit.g + 50);
    EXPECT_GT(lit.r, lit.b + 50);
    EXPECT_EQ(context->is_highlighted(bb.faces[4]), 0);
    context->highlight(top, 0);
    context->display_all(v);
    EXPECT_EQ(context->is_highlighted(top), 0);
    EXPECT_TRUE(near_colour(at(v, 64, 64), before));
    set_highlight_color(was);
    SetDefaultGLSurfaceProps(0.2f, 0.8f, 0.8f, 0.0f, 40);
    // Recolouring an entity without display data changes nothing.
    BODY *other = block(position(0, 0, 0), position(1, 1, 1));
    compiles = 0;
    light_list = default_light_list(context);
    set_gl_compile_hook(count_compile);
    // This block was never passed to add(), so the context holds nothing to recolour; a count
    // above 0 would mean that it compiled lists for an entity it does not show.
    context->set_data_color(other, rgb_color(1, 0, 0), nullptr);
    EXPECT_EQ(compiles, 0);
}

TEST_F(GlContext, AContextThatCannotBeMadeIsReportedAndDrawsNothing) {
    win32_fail_gl_contexts(2);
    view3d *v = view();
    add(block(position(-20, -10, 0), position(20, 10, 10)));
    context->display_all(v);
    ASSERT_FALSE(win32_message_boxes().empty());
    EXPECT_EQ(win32_message_boxes().front().caption, "GetLastError");
    EXPECT_TRUE(win32_message_boxes().front().flags & MB_ICONINFORMATION);
    // Black rather than blue: not even the background was painted.
    EXPECT_EQ(at(v, 64, 64), (win32_rgb{0, 0, 0}));
}

TEST_F(GlContext, AFigureIsDrawnMovedByItsTransformAndErased) {
    view3d *v = view();
    BODY *b = block(position(-5, -5, 0), position(5, 5, 10));
    ENTITY_LIST list;
    list.add(b);
    rendering_figure *f = context->make_figure(list, v);
    ASSERT_NE(f, nullptr);
    f->set_transform(translate_transf(vector(30, 0, 0)));
    f->draw(v);
    auto *g = static_cast<gl_figure *>(f);
    EXPECT_EQ(g->drawn(), 1);
    EXPECT_EQ(context->current_figure(), nullptr);
    // 30 units at 1.28 pixels a unit: centred on column 102.
    EXPECT_NE(at(v, 102, 64), blue);
    // The shifted block runs from x = 25 to 35, columns 96 to 108, so the centre is background. A
    // figure drawn without its transform would cover it.
    EXPECT_EQ(at(v, 64, 64), blue);
    // With 1 as second argument the figure keeps its drawn mark and its pixels; with 0 it loses
    // both and the background returns.
    f->erase(v, 1);
    EXPECT_EQ(g->drawn(), 1);
    EXPECT_NE(at(v, 102, 64), blue);
    f->erase(v, 0);
    EXPECT_EQ(g->drawn(), 0);
    EXPECT_EQ(at(v, 102, 64), blue);
    delete f;
}

// Collects the mode of each material setting. The vector is one static shared by its users, so it
// has to be cleared before recording.
struct material_log {
    static std::vector<int> &modes() {
        static std::vector<int> m;
        return m;
    }
    static void record(int mode, rgb_color const &) { modes().push_back(mode); }
};

// Five calls make three runs: two red markers, two red polylines, one green marker. The kind
// changes after the second call, kind and colour after the fourth, hence the modes 2, 3, 2, with 2
// for markers and 3 for lines.
void marks_and_lines(ENTITY_LIST const *, deformable_figure *f) {
    position a(0, 0, 20), b(10, 0, 20);
    f->add_marker(a, MARKER_POINT, rgb_color(1, 0, 0), 5);
    f->add_marker(b, MARKER_POINT, rgb_color(1, 0, 0), 5);
    position line[3] = {position(-40, -30, 20), position(40, -30, 20), position(40, 30, 20)};
    f->add_polyline(3, line, rgb_color(1, 0, 0), 3);
    f->add_polyline(3, line, rgb_color(1, 0, 0), 3);
    f->add_marker(a, MARKER_POINT, rgb_color(0, 1, 0), 5);
}

TEST_F(GlContext, ADeformableFigureDrawsThroughItsCallback) {
    view3d *v = view();
    ENTITY_LIST none;
    deformable_figure *f = context->make_deformable(none, v);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->capabilities(), 2u);
    // Without a callback: nothing drawn, the matrix stack as it was.
    f->draw(v);
    GLint depth = 0;
    {
        mesa_calls const mesa;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    }
    // 1 is the depth of an untouched stack; a push without its pop would leave 2.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(at(v, 64, 64), blue);
    f->set_immediate_callback(marks_and_lines);
    material_log::modes().clear();
    gl_material_fn const was = set_gl_material_hook(material_log::record);
    f->draw(v);
    // Put back right after the draw, so that the later redraw is not recorded.
    set_gl_material_hook(was);
    // One setting per run of one colour and kind.
    EXPECT_EQ(material_log::modes(), (std::vector<int>{2, 3, 2}));
    // The marker at the centre and the polyline along row 102 (y = -30) glow red and green.
    win32_rgb const centre = at(v, 64, 64);
    EXPECT_GT(centre.r, 200);
    win32_rgb const line = at(v, 64, 102);
    EXPECT_GT(line.r, 200);
    EXPECT_LT(line.b, 50);
    f->erase(v, 0);
    EXPECT_NE(at(v, 64, 102), blue) << "erase does nothing";
    delete f;
    context->display_all(v);
    EXPECT_EQ(at(v, 64, 102), blue);
}

TEST_F(GlContext, TexturesAreSharedByFacesAndGoWithTheirLastUser) {
    // The process id keeps two runs at the same time from using one file.
    std::string const path = std::string(::testing::TempDir()) + "gl_context_" + std::to_string(getpid()) + ".bmp";
    gl_bitmaps::bytes const file = gl_bitmaps::make_bmp(4, 4, 24);
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    view3d *v = view();
    obri_test::block_body bb;
    operation([&] { bb = obri_test::make_block_body(position(-20, -10, 0), position(20, 10, 10)); });
    bodies.push_back(bb.body);
    ENTITY_LIST two;
    two.add(bb.faces[5]);
    two.add(bb.faces[4]);
    operation([&] { EXPECT_TRUE(api_rh_set_material_texture(two, path.c_str()).ok()); });
    add(bb.body);
    // Both faces name the same path, so they share one texture object with two references.
    texture_list_object *t = context->textures().find_texture(path.c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->get_references(), 2);
    EXPECT_EQ(context->textures().count(), 1);
    // An update keeps the texture while the entity's lists are made again.
    operation([&] { context->update(bb.body); });
    t = context->textures().find_texture(path.c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->get_references(), 2);
    // Removing the entity lowers both uses and the texture goes.
    operation([&] { context->remove(bb.body); });
    EXPECT_EQ(context->textures().count(), 0);
    context->display_all(v);
    EXPECT_EQ(at(v, 64, 64), blue);
    remove(path.c_str());
}

TEST_F(GlContext, AMissingTextureFileLeavesTheFaceUntextured) {
    view3d *v = view();
    obri_test::block_body bb;
    operation([&] { bb = obri_test::make_block_body(position(-20, -10, 0), position(20, 10, 10)); });
    bodies.push_back(bb.body);
    ENTITY_LIST top;
    top.add(bb.faces[5]);
    // Setting the texture succeeds although the file does not exist; its absence shows only in the
    // empty texture list after add().
    operation([&] { EXPECT_TRUE(api_rh_set_material_texture(top, "no such file.bmp").ok()); });
    add(bb.body);
    EXPECT_EQ(context->textures().count(), 0);
    context->display_all(v);
    EXPECT_NE(at(v, 64, 64), blue);
    // Starts as 1, so a query that wrote nothing would fail the test.
    GLboolean textured = 1;
    {
        mesa_calls const mesa;
        glGetBooleanv(GL_TEXTURE_2D, &textured);
    }
    EXPECT_FALSE(textured);
}

TEST_F(GlContext, RenderingToABitmapShowsTheSamePicture) {
    view3d *v = view();
    add(block(position(-20, -10, 0), position(20, 10, 10)));
    context->display_all(v);
    std::vector<win32_rgb> const on_screen = win32_read_pixels(v->get_window_handle(), 0, 0, 128, 128);
    ASSERT_EQ(on_screen.size(), 128u * 128u);
    // The window cleared, then drawn through the memory bitmap.
    {
        win32_frame const f = win32_framebuffer(GetDC(v->get_window_handle()));
        ASSERT_NE(f.rgb, nullptr);
        // Black is far from the blue background, so a background pixel that the copy from the
        // bitmap missed would be counted as different.
        memset(f.rgb, 0, f.stride * (size_t)f.height);
    }
    context->SetRenderToBitmap(1);
    EXPECT_EQ(context->GetRenderToBitmap(), 1);
    context->display_all(v);
    gl_context_data *d = context->bitmap_data();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->bitmap, nullptr);
    EXPECT_EQ(d->width, 128);
    EXPECT_EQ(d->height, 128);
    std::vector<win32_rgb> const through = win32_read_pixels(v->get_window_handle(), 0, 0, 128, 128);
    int differ = 0;
    for (size_t i = 0; i < through.size(); ++i)
        differ += !near_colour(through[i], on_screen[i]);
    EXPECT_EQ(differ, 0);
    // The same size keeps the bitmap; another makes a new one of that size.
    HBITMAP const first = d->bitmap;
    int const format = d->format;
    context->display_all(v);
    EXPECT_EQ(d->bitmap, first);
    EXPECT_EQ(d->format, format);
    // Output extents of the driver take the copy, stretched: half the size, the centre at 32.
    {
        win32_frame const f = win32_framebuffer(GetDC(v->get_window_handle()));
        memset(f.rgb, 0, f.stride * (size_t)f.height);
    }
    v->get_driver_context()->set_output_extents(0, 0, 64, 64);
    context->display_all(v);
    // The 128 × 128 picture shrinks by half: window pixel (32, 32) shows (64, 64) and (2, 2) shows
    // (4, 4). Pixel (100, 100) lies outside the 64 × 64 extents and keeps the black of the
    // clearing.
    EXPECT_TRUE(near_colour(at(v, 32, 32), on_screen[64 * 128 + 64]));
    EXPECT_TRUE(near_colour(at(v, 2, 2), on_screen[4 * 128 + 4]));
    EXPECT_EQ(at(v, 100, 100), (win32_rgb{0, 0, 0}));
    v->get_driver_context()->set_output_extents(0, 0, 0, 0);
    // The bitmap takes its size from the viewport, not from the window, which stays 128 × 128.
    v->set_viewport(0, 0, 64, 32);
    context->display_all(v);
    EXPECT_EQ(d->width, 64);
    EXPECT_EQ(d->height, 32);
    context->SetRenderToBitmap(0);
}

TEST_F(GlContext, LightEntitiesTakeLightNumbersThroughTheContext) {
    view3d *v = view();
    std::vector<RH_LIGHT *> made;
    char const *kinds[] = {"spot", "spot", "point"};
    for (char const *k : kinds) {
        RH_LIGHT *l = nullptr;
        operation([&] {
            EXPECT_TRUE(api_rh_create_light(k, l).ok());
            EXPECT_TRUE(api_rh_set_light_state(l, 1).ok());
        });
        made.push_back(l);
    }
    for (RH_LIGHT *l : made)
        add(l);
    auto *lights = static_cast<GLLightList *>(context->get_light_manager());
    ASSERT_NE(lights, nullptr);
    std::vector<int> numbers;
    for (RH_LIGHT *l : made) {
        auto *gl = static_cast<GLLight *>(lights->lookup(l));
        ASSERT_NE(gl, nullptr);
        numbers.push_back(gl->Id());
    }
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
    context->display_all(v);
    EXPECT_FALSE(lights->get_default_light()->is_displayed());
    // Removing the first frees number 0 for the next light.
    operation([&] { context->remove(made[0]); });
    RH_LIGHT *next = nullptr;
    operation([&] { EXPECT_TRUE(api_rh_create_light("point", next).ok()); });
    add(next);
    auto *gl = static_cast<GLLight *>(lights->lookup(next));
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->Id(), 0);
    made.push_back(next);
    // made[0] is still in this list, so remove() has to accept an entity that the context no
    // longer holds. Each light leaves the context before lose() ends it, so no display data is
    // left for a lost entity.
    for (RH_LIGHT *l : made)
        operation([&] {
            context->remove(l);
            l->lose();
        });
}

// Takes the channel's bits out of i and scales them to 0–255. 0x20 with 3 bits from bit 5 is 1 of
// 7, and 255 / 7 gives 36; 0x01 with 2 bits is 1 of 3, which gives 85. Widths of 0 and 9 both
// answer 0.
TEST(GlPalette, ChannelsOfFewBitsAndOfNone) {
    struct channel_case {
        int i, bits, shift;
        int value;
    } const cases[] = {{0xE0, 3, 5, 255}, {0x20, 3, 5, 36}, {0x1C, 3, 2, 255}, {0x03, 2, 0, 255},
                       {0x01, 2, 0, 85},  {0xFF, 0, 0, 0},  {0xFF, 9, 0, 0}};
    for (channel_case const &c : cases)
        EXPECT_EQ(gl_palette_channel(c.i, c.bits, c.shift), c.value) << c.i << " " << c.bits;
}

TEST_F(GlContext, AForcedPaletteFormatMakesAPaletteOnlyForFewBits) {
    struct palette_case {
        int colour, red, green, blue;
        bool made;
    } const cases[] = {{8, 3, 3, 2, true}, {8, 4, 4, 0, true}, {24, 8, 8, 8, false}};
    for (palette_case const &c : cases) {
        // Forced before the view is made, so the data the context makes for it finds the format in
        // place.
        win32_force_palette_format(c.colour, c.red, c.green, c.blue);
        view3d *v = view();
        gl_context_data *d = context->Get_gl_context_data(v);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->palette != nullptr, c.made) << c.colour;
        // The view leaves the context before it is deleted, because the context lives on through
        // the next cases.
        context->remove_view(v);
        delete v;
    }
}

}  // namespace
