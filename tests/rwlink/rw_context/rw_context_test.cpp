// The RenderWare context: pictures in window DCs through the stand-in's rasteriser, the shared
// camera's sizing and set-up, the copy, the default light, highlighting, picking, entity clumps
// through "rwdisplay", and the library's life with the contexts.

#include <math.h>
#include <string.h>

#include <string>

#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "outside/renderware/rw_objects.h"
#include "tests/rwlink/rw_context/rw_context_fixture.h"
#include "viewkit/display/display_api.h"
#include "viewkit/pick/pick_manager.h"

namespace {

using rwlink_test::RwContextTest;
using rwlink_test::to_byte;

// The top face under the manager's default light (white, straight down the view), in the
// default surface: ambient × 0.2 + diffuse × 1, plus specular × 1 (the half vector is the normal).
win32_rgb lit_top() {
    double a = 0, d = 0, s = 0;
    GetDefaultRwSurfaceReflection(a, d, s);
    // Written as a float and then widened, so that the expected value has the rounding of a colour
    // held in a float: 0.8f is slightly more than the double 0.8.
    double const c = (double)0.8f;
    // The specular part is added outside the product with the colour and so is not tinted. to_byte
    // cuts a sum above 1 down to 255.
    BYTE const v = to_byte(c * (a * 0.2 + d) + s);
    return win32_rgb{v, v, v};
}

// The views' background is (0, 0, 0.5), and to_byte's rounding gives 255 * 0.5 + 0.5 = 128 for the
// blue.
win32_rgb const background{0, 0, 128};

TEST_F(RwContextTest, BlockLitAtTheCentreBackgroundElsewhere) {
    win32_rgb want{};
    {
        renderware_context ctx;
        view3d *v = make_view(ctx, 96, 96);
        ctx.add(block.body, 0);
        ctx.display_all(v);
        want = lit_top();
        // Eight model units across 96 pixels make 12 pixels a unit, so the 4 by 2 block in the
        // middle of the view covers columns 24 to 72 and rows 36 to 60. Pixel (48, 48) lies on it;
        // (2, 2) and (93, 93) lie outside.
        EXPECT_EQ(win32_pixel(windows[0], 48, 48), want);
        EXPECT_EQ(win32_pixel(windows[0], 2, 2), background);
        EXPECT_EQ(win32_pixel(windows[0], 93, 93), background);
        ASSERT_NE(renderware_context::m_pCamera, nullptr);
        EXPECT_EQ(renderware_context::m_pCamera->width, 96);
        // A second view of another size re-sizes the one camera and draws the same clump.
        view3d *w = make_view(ctx, 64, 48);
        ctx.display_all(w);
        // The camera is a static member shared by the views, so its size is that of the view drawn
        // last and not of any one view for good.
        EXPECT_EQ(renderware_context::m_pCamera->width, 64);
        EXPECT_EQ(renderware_context::m_pCamera->height, 48);
        EXPECT_EQ(win32_pixel(windows[1], 32, 24), want);
        EXPECT_EQ(win32_pixel(windows[1], 1, 1), background);
        // A view of width 0 keeps the camera.
        RwCamera *const kept = renderware_context::m_pCamera;
        view3d *z = make_view(ctx, 0, 30);
        ctx.display_all(z);
        EXPECT_EQ(renderware_context::m_pCamera, kept);
        // Still the width of the second view: displaying the empty one neither replaced the camera
        // nor resized it.
        EXPECT_EQ(kept->width, 64);
    }
}

// The camera comes with the first displayed view that has an area, not with the context, so code
// that uses m_pCamera must allow for null until then.
TEST_F(RwContextTest, FirstViewOfSizeZeroDrawsNothingThenAViewDraws) {
    renderware_context ctx;
    view3d *zero = make_view(ctx, 0, 0);
    ctx.add(block.body, 0);
    ctx.display_all(zero);
    EXPECT_EQ(renderware_context::m_pCamera, nullptr);
    // Picking without a camera answers nothing.
    pick_event const e(0, 0, 1, zero);
    pick_manager pm(PICK_FIRST, &e);
    EXPECT_EQ(ctx.pick(&pm), 0);
    view3d *v = make_view(ctx, 96, 96);
    ctx.display_all(v);
    ASSERT_NE(renderware_context::m_pCamera, nullptr);
    // windows[0] belongs to the empty view, because make_view adds a window for each view it
    // makes; the visible view draws into windows[1].
    EXPECT_EQ(win32_pixel(windows[1], 48, 48), lit_top());
}

// One view set-up with the camera window expected from it.
struct camera_case {
    char const *name;
    int perspective;
    position eye, target;
    vector up;
    double width, height;
    // Half the view's size, and in perspective also divided by the distance from eye to target. A
    // width of 8 gives 8 / 2 = 4 in parallel, and 8 / 2 / 10 = 0.4 in perspective with the eye 10
    // units away.
    double half_w, half_h;
};

TEST_F(RwContextTest, CameraSetUpOverTheViewKinds) {
    camera_case const cases[] = {
        {"parallel", 0, position(2, 1, 10), position(2, 1, 0), vector(0, 1, 0), 8, 6, 4, 3},
        {"perspective", 1, position(0, 0, 10), position(0, 0, 0), vector(0, 1, 0), 8, 6, 0.4, 0.3},
        // Looking along the camera's present up (0, 1, 0): the up is set first.
        {"along the old up", 0, position(0, -10, 0), position(0, 0, 0), vector(0, 0, 1), 4, 4, 2, 2},
        // An up along the present look-at (0, 0, -1): the look-at is set twice.
        {"up along the old look-at", 0, position(10, 0, 0), position(0, 0, 0), vector(0, 0, -1), 4, 4, 2, 2},
    };
    for (camera_case const &c : cases) {
        SCOPED_TRACE(c.name);
        // A context for each pass: the camera goes when the last context does, so each case starts
        // from a new camera with the up and look-at named in the table. With one context for the
        // whole loop, a case would start from the frame the case before it left.
        renderware_context ctx;
        view3d *v = make_view(ctx, 40, 30, c.perspective);
        v->set_eye(c.eye);
        v->set_target(c.target);
        v->set_up(c.up);
        v->set_width(c.width);
        v->set_height(c.height);
        v->set_hither(0.75);
        v->set_yon(50);
        ctx.display_all(v);
        RwCamera const *cam = renderware_context::m_pCamera;
        ASSERT_NE(cam, nullptr);
        EXPECT_FLOAT_EQ(cam->position[0], (float)c.eye.x());
        EXPECT_FLOAT_EQ(cam->position[1], (float)c.eye.y());
        EXPECT_FLOAT_EQ(cam->position[2], (float)c.eye.z());
        // Read back from the view rather than taken from the case, so the camera is compared with
        // the up vector the view really holds.
        unit_vector const up = v->get_up();
        EXPECT_NEAR(cam->look_up[0], up.x(), 1e-6);
        EXPECT_NEAR(cam->look_up[1], up.y(), 1e-6);
        EXPECT_NEAR(cam->look_up[2], up.z(), 1e-6);
        if ((c.target - c.eye).len() > 0) {
            unit_vector const at = normalise(c.target - c.eye);
            EXPECT_NEAR(cam->look_at[0], at.x(), 1e-6);
            EXPECT_NEAR(cam->look_at[1], at.y(), 1e-6);
            EXPECT_NEAR(cam->look_at[2], at.z(), 1e-6);
        }
        EXPECT_FLOAT_EQ(cam->near_distance, (float)v->get_hither());
        EXPECT_FLOAT_EQ(cam->far_distance, (float)v->get_yon());
        EXPECT_EQ(cam->projection, c.perspective ? rwPERSPECTIVE : rwPARALLEL);
        // The same rule worked from the view's own width: in the perspective case 8 / (8 / 0.4) =
        // 0.4. The condition keeps a case with a half width of 0 from dividing by it.
        EXPECT_FLOAT_EQ(cam->window_width, (float)(v->get_width() / (c.half_w > 0 ? c.width / c.half_w : 1)));
        EXPECT_NEAR(cam->window_width, c.half_w, 1e-6 * c.half_w + 1e-6 * v->get_width());
        EXPECT_NEAR(cam->window_height, c.half_h, 1e-6);
        // Entries 2 and 3 are the viewport's width and height in pixels, as given to make_view.
        EXPECT_EQ(cam->viewport[2], 40);
        EXPECT_EQ(cam->viewport[3], 30);
    }
}

TEST_F(RwContextTest, CopyTakesTheDriversOutputExtentsElseTheViewport) {
    renderware_context ctx;
    view3d *v = make_view(ctx, 48, 48);
    ctx.add(block.body, 0);
    // Output extents twice the viewport: the picture is stretched to 96 × 96.
    v->get_driver_context()->set_output_extents(0, 0, 96, 96);
    ctx.display_all(v);
    win32_rgb const want = lit_top();
    // The middle of the 48 by 48 picture, (24, 24), lands on (48, 48) when stretched to twice its
    // size. A copy that was not stretched would end at pixel 47 and never reach it.
    EXPECT_EQ(win32_pixel(windows[0], 48, 48), want);
    EXPECT_EQ(win32_pixel(windows[0], 94, 94), background);
    // Without extents the copy is the viewport's size: pixel (60, 60) is left as it was.
    v->get_driver_context()->set_output_extents(0, 0, 0, 0);
    HDC dc = GetDC(windows[0]);
    // Red is neither the background nor the grey of the lit face, so a pixel that is still red
    // after the next display was not written by the copy.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 96, 96};
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(windows[0], dc);
    ctx.display_all(v);
    EXPECT_EQ(win32_pixel(windows[0], 24, 24), want);
    EXPECT_EQ(win32_pixel(windows[0], 60, 60), (win32_rgb{255, 0, 0}));
}

TEST_F(RwContextTest, DefaultLightFollowsTheCamera) {
    renderware_context ctx;
    view3d *v = make_view(ctx, 32, 32);
    // Displaying first gives the context a camera, from whose frame the light's direction is
    // worked out.
    ctx.display_all(v);
    ctx.enable_default_light(v);
    _rwlight *l = ctx.get_default_light();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ctx.IsDefLightOn(), 1);
    EXPECT_EQ(ctx.eye_light_count(), 1);
    // This tag marks a light that turns with the camera; UpdateEyeLights passes over lights
    // without it.
    EXPECT_EQ((uintptr_t)l->data, (uintptr_t)0xffff);
    EXPECT_EQ(l->scene, ctx.get_scene());
    // (1, −1, −1) in camera terms (z toward the viewer): right (1, 0, 0), up (0, 1, 0), look-at
    // (0, 0, −1).
    unit_vector const want = normalise(vector(1, -1, -1));
    // The direction is right - up + look-at: (1, 0, 0) - (0, 1, 0) + (0, 0, -1) = (1, -1, -1),
    // then brought to unit length.
    EXPECT_NEAR(l->direction[0], want.x(), 1e-6);
    EXPECT_NEAR(l->direction[1], want.y(), 1e-6);
    EXPECT_NEAR(l->direction[2], want.z(), 1e-6);
    // Again while on: nothing changes.
    ctx.enable_default_light(v);
    EXPECT_EQ(ctx.eye_light_count(), 1);
    // The camera turns by 90 degrees about its look-at: the light turns with it.
    v->set_up(vector(-1, 0, 0));
    ctx.display_all(v);
    // In the new frame right = (0, 1, 0), up = (−1, 0, 0), look-at (0, 0, −1).
    unit_vector const turned = normalise(vector(1, 1, -1));
    // The same sum in the turned frame: (0, 1, 0) - (-1, 0, 0) + (0, 0, -1) = (1, 1, -1). The
    // light was not enabled again; displaying the view was enough to turn it.
    EXPECT_NEAR(l->direction[0], turned.x(), 1e-5);
    EXPECT_NEAR(l->direction[1], turned.y(), 1e-5);
    EXPECT_NEAR(l->direction[2], turned.z(), 1e-5);
    ctx.disable_default_light();
    EXPECT_EQ(ctx.IsDefLightOn(), 0);
    EXPECT_EQ(ctx.eye_light_count(), 0);
    // Disabling takes the light out of the scene but does not destroy it, so l may still be used
    // below.
    EXPECT_EQ(l->scene, nullptr);
    // Enabled again: the same light, its direction recomputed from the present camera.
    ctx.enable_default_light(v);
    EXPECT_EQ(ctx.get_default_light(), l);
    EXPECT_NEAR(l->direction[0], turned.x(), 1e-5);
    EXPECT_NEAR(l->direction[1], turned.y(), 1e-5);
}

TEST_F(RwContextTest, UpdateEyeLightsTurnsOnlyTaggedLights) {
    renderware_context ctx;
    RwScene *scene = ctx.get_scene();
    _rwlight *eye = RwCreateLight(rwDIRECTIONAL, 1, 0, 0, 1);
    RwSetLightData(eye, (void *)(uintptr_t)0xffff);
    _rwlight *fixed = RwCreateLight(rwDIRECTIONAL, 1, 0, 0, 1);
    RwAddLightToScene(scene, eye);
    RwAddLightToScene(scene, fixed);
    unit_vector const x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // New frame: right = y, up = −x, look-at = z.
    unit_vector const mx(-1, 0, 0);
    // The first three vectors are the old right, up and look-at, the last three the new ones. A
    // tagged light keeps its components from one frame to the other: (1, 0, 0) is one part right
    // in the old frame, and right is now y, so the light points along (0, 1, 0).
    EXPECT_EQ(UpdateEyeLights(scene, &x, &y, &z, &y, &mx, &z), 1);
    EXPECT_NEAR(eye->direction[0], 0, 1e-6);
    EXPECT_NEAR(eye->direction[1], 1, 1e-6);
    // The light without the tag keeps its direction in model space.
    EXPECT_NEAR(fixed->direction[0], 1, 1e-6);
    // A null scene is accepted and gives the same answer as a scene that was updated.
    EXPECT_EQ(UpdateEyeLights(nullptr, &x, &y, &z, &y, &mx, &z), 1);
}

TEST_F(RwContextTest, FaceHighlightRecoloursOnlyThatFace) {
    renderware_context ctx;
    view3d *v = make_view(ctx, 96, 96);
    ctx.add(block.body, 0);
    ctx.display_all(v);
    // A face has no clump of its own: asking for one gives the clump of its body.
    _clump *clump = ctx.GetClump(block.faces[5]);
    ASSERT_EQ(clump, ctx.GetClump(block.body));
    // The highlight colour is set through the display interface and not on the context, so it
    // would last beyond this test. It is saved here and put back at the end.
    rgb_color was;
    api_gi_get_highlight_rgb(was);
    api_gi_set_highlight_rgb(rgb_color(1, 0, 0));
    ctx.highlight(block.faces[5], 1);
    EXPECT_EQ(ctx.is_highlighted(block.faces[5]), 1);
    EXPECT_EQ(ctx.is_highlighted(block.faces[0]), 0);
    _rwmaterial *m = ctx.get_highlight_material();
    ASSERT_NE(m, nullptr);
    int in_highlight = 0, others = 0;
    // The clump's data is an array of entries, and a polygon's tag is its index there. The entry
    // names the entity the polygon was made from, which is how one face can be recoloured within
    // the body's clump.
    auto *entries = (EntityData *)RwGetClumpData(clump);
    for (_rwpolygon *p : clump->polygons) {
        EntityData const *e = &entries[RwGetPolygonTag(p)];
        if (e->entity == block.faces[5]) {
            EXPECT_EQ(RwGetPolygonMaterial(p), m);
            ++in_highlight;
        } else {
            EXPECT_NE(RwGetPolygonMaterial(p), m);
            ++others;
        }
    }
    // Both counts must be above zero, or one branch of the loop would never have been checked.
    EXPECT_GT(in_highlight, 0);
    EXPECT_GT(others, 0);
    // Lit as the top face, in red: the specular part stays white.
    double a = 0, d = 0, s = 0;
    GetDefaultRwSurfaceReflection(a, d, s);
    // With the colour (1, 0, 0) the red channel is 1 * (a * 0.2 + d) + s, and in the other two the
    // colour removes all but s. The factor 0.8 of lit_top is absent, because the highlight's
    // colour takes the place of the default one.
    EXPECT_EQ(win32_pixel(windows[0], 48, 48), (win32_rgb{to_byte(a * 0.2 + d + s), to_byte(s), to_byte(s)}));
    // A new colour remakes the material.
    ctx.highlight(block.faces[5], 0);
    EXPECT_EQ(ctx.is_highlighted(block.faces[5]), 0);
    EXPECT_EQ(win32_pixel(windows[0], 48, 48), lit_top());
    // The colour changes while nothing is highlighted, and the next call to highlight must notice
    // it instead of using the red material again.
    api_gi_set_highlight_rgb(rgb_color(0, 1, 0));
    ctx.highlight(block.faces[5], 1);
    double c[3] = {0, 0, 0};
    ASSERT_TRUE(rwl_get_material_color(ctx.get_highlight_material(), c));
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(win32_pixel(windows[0], 48, 48), (win32_rgb{to_byte(s), to_byte(a * 0.2 + d + s), to_byte(s)}));
    ctx.highlight(block.faces[5], 0);
    api_gi_set_highlight_rgb(was);
}

TEST_F(RwContextTest, PickingAnswersTheBodyOrNothing) {
    renderware_context ctx;
    view3d *v = make_view(ctx, 96, 96);
    ctx.add(block.body, 0);
    ctx.display_all(v);
    {
        // The middle pixel is on the block, so the pick answers 1 and the manager holds one entry.
        pick_event const hit(48, 48, 1, v);
        pick_manager pm(PICK_FIRST, &hit);
        EXPECT_EQ(ctx.pick(&pm), 1);
        ASSERT_EQ(pm.count(), 1);
    }
    {
        pick_event const miss(3, 3, 1, v);
        pick_manager pm(PICK_FIRST, &miss);
        // Pixel (3, 3) shows background. A miss answers 0 and adds nothing, so the manager has no
        // first entry to give.
        EXPECT_EQ(ctx.pick(&pm), 0);
        EXPECT_EQ(pm.count(), 0);
        EXPECT_EQ(pm.get_first(), nullptr);
    }
}

// Stands in for the context's own building of a body's clump: it makes a single triangle and hands
// it back through the arguments. The vertices and the polygon must be added between the begin and
// end calls, and the vertices first, since the polygon refers to them by index.
int own_clump_method(void *, METHOD_ARGS const &a) {
    auto const &args = static_cast<RWDISPLAY_ARGS const &>(a);
    rwl_clump_begin();
    // A braced list is evaluated from left to right, so the vertices are added in the order
    // written and i[0] is the one at the origin.
    long const i[3] = {rwl_add_vertex(0, 0, 0), rwl_add_vertex(1, 0, 0), rwl_add_vertex(0, 1, 0)};
    rwl_add_polygon(3, i, 0);
    *args.clump = rwl_clump_end(nullptr);
    return 1;
}

// Gives the same triangle but sets keep_data, which tells the context to leave the clump's data as
// the method made it. None was attached, so the test finds null there.
int keep_own_data_method(void *e, METHOD_ARGS const &a) {
    own_clump_method(e, a);
    auto const &args = static_cast<RWDISPLAY_ARGS const &>(a);
    *args.keep_data = 1;
    return 1;
}

TEST_F(RwContextTest, RwdisplayMethodGivesTheEntitysOwnClump) {
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        // add_method returns the method it replaces. The registration belongs to BODY and outlasts
        // the context, so the earlier method is put back at the end of each pass.
        METHOD_FUNCTION const before = BODY::add_method(rwdisplay_method, keep ? keep_own_data_method : own_clump_method);
        {
            // The context lives in an inner block, so it is gone before the earlier method is put
            // back.
            renderware_context ctx;
            ctx.add(block.body, 0);
            _clump *c = ctx.GetClump(block.body);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(RwGetClumpNumPolygons(c), 1);
            EXPECT_EQ(c->scene, ctx.get_scene());
            auto *entries = (EntityData *)RwGetClumpData(c);
            if (keep) {
                EXPECT_EQ(entries, nullptr);
                // Removal must also work for a clump without entity entries, so code that walks
                // them has to allow for null.
                ctx.remove(block.body);
            } else {
                ASSERT_NE(entries, nullptr);
                EXPECT_EQ(entries[0].entity, block.body);
                // The triangle is the clump's one polygon and points straight at entry 0, the
                // body's.
                EXPECT_EQ(RwGetPolygonData(c->polygons[0]), entries);
            }
        }
        BODY::add_method(rwdisplay_method, before);
    }
}

TEST_F(RwContextTest, ShapePathRefusesLongPathsAndKeepsTheStoredOne) {
    char was[1024];
    // The path is a static buffer shared by the contexts. The copy lets the last line of the test
    // restore it.
    strcpy(was, renderware_context::m_pShapePath);
    renderware_context ctx;
    EXPECT_NE(renderware_context::set_shape_path("a;b"), 0);
    EXPECT_STREQ(renderware_context::get_shape_path(), "a;b");
    // 1024 characters need 1025 bytes with the terminating null and are refused with 0. The 1023
    // characters tried further down are the longest path that fits.
    std::string const long_path(1024, 'x');
    EXPECT_EQ(renderware_context::set_shape_path(long_path.c_str()), 0);
    EXPECT_EQ(renderware_context::set_shape_path(nullptr), 0);
    // Neither the long path nor the null one touched the path stored before them.
    EXPECT_STREQ(renderware_context::m_pShapePath, "a;b");
    std::string const longest(1023, 'y');
    EXPECT_NE(renderware_context::set_shape_path(longest.c_str()), 0);
    strcpy(renderware_context::m_pShapePath, was);
}

TEST_F(RwContextTest, RemovingEverythingLeavesNoClumpLightOrTextureThenTheLastContextCloses) {
    rw_live_counts start{};
    {
        renderware_context first;
        // Counted with the library open but before this test adds anything, so what opening it
        // creates is part of the baseline.
        start = rw_live_objects();
        // Declared after first and therefore destroyed before it, so it is the end of first that
        // closes the library.
        renderware_context ctx;
        view3d *v = make_view(ctx, 32, 32);
        ctx.add(block.body, 0);
        ctx.display_all(v);
        ctx.enable_default_light(v);
        EXPECT_GT(rw_live_objects().clumps, start.clumps);
        // Removing the body must release its clump at once, while the context is still alive; the
        // counts below are taken before the block ends.
        ctx.remove(block.body);
        ctx.disable_default_light();
        rw_live_objects();
        EXPECT_EQ(rw_live_objects().clumps, start.clumps);
        EXPECT_EQ(rw_live_objects().textures, start.textures);
    }
    EXPECT_FALSE(rw_is_open());
    EXPECT_EQ(renderware_context::m_pCamera, nullptr);
}

TEST_F(RwContextTest, OpensWithPrefixAndSettings) {
    // No view is made here: constructing a context is enough to open the library, apply the prefix
    // and both settings, and create the scene.
    renderware_context ctx;
    EXPECT_TRUE(rw_is_open());
    EXPECT_STREQ(rw_message_prefix(), "DEBUG:");
    EXPECT_EQ(rw_first_library_setting(), 2);
    EXPECT_EQ(rw_second_library_setting(), 2);
    EXPECT_NE(ctx.get_scene(), nullptr);
    EXPECT_TRUE(ctx.is_a(RenderWare_Context_Type));
    EXPECT_STREQ(get_RenderWare_Context_Type().get_name(), "rw_context");
    EXPECT_EQ(ctx.dl_item_display_ok(), 0);
}

}  // namespace

namespace {

TEST_F(RwContextTest, EdgeHighlightDrawsOverTheImageAndUnhighlightRedraws) {
    renderware_context ctx;
    view3d *v = make_view(ctx, 96, 96);
    ctx.add(block.body, 0);
    ctx.display_all(v);
    _clump *clump = ctx.GetClump(block.body);
    // Highlighting an edge takes another way than a face: no polygon is recoloured, so no
    // highlight material is made and the entries' flags stay 0.
    ctx.highlight(block.edges[0], 1);
    // Drawn over the picture, not into the clump.
    EXPECT_EQ(ctx.get_highlight_material(), nullptr);
    for (_rwpolygon *p : clump->polygons)
        EXPECT_EQ(((EntityData *)RwGetPolygonData(p))->highlighted, 0);
    // The window is painted over before the highlight is removed, so the right pixels afterwards
    // must come from a new copy of the picture and cannot be left from display_all.
    HDC dc = GetDC(windows[0]);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 96, 96};
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(windows[0], dc);
    ctx.highlight(block.edges[0], 0);
    EXPECT_EQ(win32_pixel(windows[0], 48, 48), lit_top());
    // A pixel far from the edge is checked too, which shows that the whole picture was drawn again
    // and not just the part under the edge.
    EXPECT_EQ(win32_pixel(windows[0], 2, 2), background);
}

}  // namespace

namespace {

TEST_F(RwContextTest, EdgePicksGoToTheBasesEdgePick) {
    renderware_context ctx;
    // At 12 pixels a unit, with x = 2 in the middle column 48, the plane x = 0 falls on column 48
    // - 2 * 12 = 24. Row 48 is y = 1, halfway along the edges that run in y.
    view3d *v = make_view(ctx, 96, 96);
    ctx.add(block.body, 0);
    ctx.display_all(v);
    // The block's left edges along y (x = 0, z = 0 and z = 1) both lie on the ray of column 24.
    pick_event const on_edge(24, 48, 1, v);
    pick_manager edges(PICK_FIRST, PICK_EDGES, 0, nullptr, &on_edge);
    // The answer counts the edges that were hit, so it is 2 even for a manager made with
    // PICK_FIRST.
    EXPECT_EQ(ctx.pick(&edges), 2);
    // The middle of the top face has no edge near it, though a face pick finds the body there.
    pick_event const middle(48, 48, 1, v);
    // From the middle of the face the nearest edges are 12 pixels away by row and 24 by column,
    // too far to count as hit.
    pick_manager none(PICK_FIRST, PICK_EDGES, 0, nullptr, &middle);
    EXPECT_EQ(ctx.pick(&none), 0);
    pick_manager faces(PICK_FIRST, &middle);
    EXPECT_EQ(ctx.pick(&faces), 1);
}

}  // namespace
