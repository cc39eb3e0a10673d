/*
 * Checks how view3d maps model points to drawable pixels and back, and how its camera operations,
 * picking, copying, deletion, view lists and Win32 helpers behave, against a recording driver and
 * a simulated Win32 layer. Most tests make a view through view_with_driver, act on it, then read
 * back camera values, the composite transform, or counters filled by the driver and the registered
 * callback. A 400 by 200 view starts with a 200 by 100 window, the eye at (0, 0, 500) and the
 * target at the origin, and most expected numbers follow from that. Views live in a global list,
 * so each test must start and end with it empty.
 */
#include "viewkit/view/view3d.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>

#include "outside/win32/win32_test.h"
#include "outside/win32/windows.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/view/view_callback.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using viewkit_test::counting_callback;
using viewkit_test::recording_driver;
using viewkit_test::view_with_driver;

class Views : public ::testing::Test {
protected:
    // Filled by the counting callback: [0] counts refreshes, [1] deleted views and [2] camera
    // changes. GoogleTest builds a new fixture for each test, so the counts start at zero.
    int events[3] = {0, 0, 0};
    void SetUp() override {
        // The simulated clock, message queue and bell record are shared by the whole process, so
        // they are reset before and after each test.
        win32_reset();
        get_view_callback_list().add(new counting_callback(events));
    }
    void TearDown() override {
        // Views go first, while the callback is still registered. The callback writes into this
        // fixture's array, so it must be out of the list before the fixture is destroyed.
        delete_all_views();
        get_view_callback_list().clear();
        win32_reset();
    }
    // The normalised coordinates of a model point through the composite.
    static Coord4D clip_of(view3d *v, position const &p) {
        // Setters only mark the transforms stale, so the composite has to be brought up to date
        // before it is read. The result is homogeneous: under perspective the caller still divides
        // by w.
        if (!v->ctm_valid())
            v->compute_ctm();
        float const xyz[3] = {(float)p.x(), (float)p.y(), (float)p.z()};
        Coord4D c;
        pt3xm44(xyz, v->get_compositeTransform(), c);
        return c;
    }
};

// Compares each coordinate separately, so tol bounds the error per axis and not the distance. A
// mismatch is reported without ending the test.
void expect_near(position const &p, position const &q, double tol, char const *what) {
    EXPECT_NEAR(p.x(), q.x(), tol) << what;
    EXPECT_NEAR(p.y(), q.y(), tol) << what;
    EXPECT_NEAR(p.z(), q.z(), tol) << what;
}

TEST_F(Views, ModelPointsMapToDrawablePointsAndBack) {
    view3d *v = view_with_driver(400, 200);
    EXPECT_EQ(v->get_width(), 200) << "the window takes the viewport's aspect";
    EXPECT_EQ(v->get_height(), 100);
    float x = 0, y = 0;
    ASSERT_TRUE(v->world_to_drawable(position(0, 0, 0), x, y));
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, 100);
    ASSERT_TRUE(v->world_to_drawable(position(25, -10, 0), x, y));
    // One pixel is 200 / 400 = 0.5 units, so x = 200 + 25 / 0.5 = 250. Drawable y grows downwards,
    // so y = 100 + 10 / 0.5 = 120.
    EXPECT_FLOAT_EQ(x, 250);
    EXPECT_FLOAT_EQ(y, 120);

    // A drawable point names a whole pixel: it maps back to the pixel's centre, on the target plane.
    position back;
    ASSERT_TRUE(v->drawable_to_world(250, 120, back));
    // The centre of pixel (250, 120) is (250.5, 120.5), which gives x = 50.5 * 0.5 = 25.25 and y =
    // -20.5 * 0.5 = -10.25.
    expect_near(back, position(25.25, -10.25, 0), 1e-6, "onto the target plane");
    ASSERT_TRUE(v->world_to_drawable(back, x, y));
    EXPECT_NEAR(x, 250.5, 1e-4);
    EXPECT_NEAR(y, 120.5, 1e-4);
    ASSERT_TRUE(v->drawable_to_view(250, 120, back));
    expect_near(back, position(25.25, -10.25, 0), 1e-6, "view coordinates");
    // Off the axes the point still lies in the plane through the target across the view.
    v->set_direction(normalise(vector(1, 1, 1)), unit_vector(0, 0, 1));
    ASSERT_TRUE(v->drawable_to_world(17, 180, back));
    // The dot product of the offset from the target with the view's out direction is zero exactly
    // when the point lies in the target plane.
    EXPECT_NEAR((back - v->get_target()) % v->get_out(), 0, 1e-9);
    ASSERT_TRUE(v->world_to_drawable(back, x, y));
    EXPECT_NEAR(x, 17.5, 1e-3);
    EXPECT_NEAR(y, 180.5, 1e-3);
    // Back to the starting camera, because the points below are chosen for a view along z with a
    // half width of 100.
    v->set_direction(unit_vector(0, 0, 1), unit_vector(0, 1, 0));

    // Behind the far plane and outside the window: 0, outputs untouched.
    for (position const &p : {position(0, 0, -20000), position(101, 0, 0)}) {
        // The value -7 cannot come from a visible point, so finding it afterwards shows that a
        // failed mapping wrote nothing.
        x = -7, y = -7;
        EXPECT_FALSE(v->world_to_drawable(p, x, y));
        EXPECT_EQ(x, -7);
        EXPECT_EQ(y, -7);
    }
}

TEST_F(Views, APointOnTheClipBoundaryIsVisible) {
    // A point is inside while x and y lie within -w to w and z within 0 to w, limits included.
    // Each broken limit adds its own bit, so {0, 2, -1, 1} gives two bits, for y above w and z
    // below 0.
    Coord4D const on{1, -1, 1, 1}, beyond{1.0001f, 0, 0.5f, 1};
    EXPECT_EQ(ClipPoint(on), 0);
    EXPECT_EQ(ClipPoint(beyond), 4);
    EXPECT_EQ(ClipPoint(Coord4D{0, 2, -1, 1}), 1 | 32);
    EXPECT_EQ(ClipPoint(Coord4D{-2, -2, 2, 1}), 2 | 8 | 16);
    // A window of a power-of-two size, so that the boundary is met exactly in floats.
    view3d *v = view_with_driver(256, 256);
    // With a window of 256 units on 256 pixels the half width is 128, so x = 128 normalises to
    // exactly 1 without rounding.
    v->set_width(256);
    v->set_height(256);
    float x = 0, y = 0;
    ASSERT_TRUE(v->world_to_drawable(position(128, 0, 0), x, y));
    EXPECT_FLOAT_EQ(x, 256);
    EXPECT_FALSE(v->world_to_drawable(position(128.01, 0, 0), x, y));
}

TEST_F(Views, ThePerspectiveMappingSpansTheWindowAtTheTarget) {
    view3d *v = view_with_driver(500, 500);
    // The eye is 500 from the target and the window is 100 wide, so hither 1 puts the near plane
    // at z = 499 and yon 1000 puts the far plane at z = -500.
    v->set_perspective(1);
    v->set_hither(1);
    v->set_yon(1000);
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            // The window's corners lie at 50 units either side of the target and must land on the
            // corners of the normalised square, in spite of the perspective division.
            Coord4D const c = clip_of(v, position(50 * sx, 50 * sy, 0));
            EXPECT_NEAR(c.x / c.w, sx, 1e-5);
            EXPECT_NEAR(c.y / c.w, sy, 1e-5);
        }
    Coord4D const near_plane = clip_of(v, position(0, 0, 499));
    // Near depth maps to 0 and far depth to 1. The tolerance is wider here because normalised
    // depth changes by about 1 per unit at the near plane, against about a millionth per unit at
    // the far plane, so float rounding shows.
    EXPECT_NEAR(near_plane.z / near_plane.w, 0, 1e-3);
    Coord4D const far_plane = clip_of(v, position(0, 0, -500));
    EXPECT_NEAR(far_plane.z / far_plane.w, 1, 1e-5);
    // A point off the target plane, by similar triangles: 400 from the eye, seen at 500/400 of its size.
    Coord4D const c = clip_of(v, position(20, 10, 100));
    // The expected values are 20 * 1.25 / 50 = 0.5 and 10 * 1.25 / 50 = 0.25.
    EXPECT_NEAR(c.x / c.w, 20 * 500.0 / 400 / 50, 1e-5);
    EXPECT_NEAR(c.y / c.w, 10 * 500.0 / 400 / 50, 1e-5);
}

TEST_F(Views, UpAlongTheViewStillMaps) {
    view3d *v = view_with_driver(400, 200);
    // This up vector is parallel to the viewing direction, so up cross out is zero and gives no
    // view x axis. compute_ctm has to choose another up, or the matrix would fill with non-finite
    // values.
    v->set_up(vector(0, 0, 1));
    v->compute_ctm();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(v->get_compositeTransform()[r][c]));
    float x = 0, y = 0;
    ASSERT_TRUE(v->world_to_drawable(position(0, 0, 0), x, y));
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, 100);
    transf const t = get_view_to_model_transf(v);
    // The substitute frame coincides with the model axes here, so the view-to-model transform
    // leaves the point where it was.
    expect_near(position(1, 2, 3) * t, position(1, 2, 3), 1e-9, "the repaired frame");
}

// One row of the camera table: a text that names the case in failure messages, and a function that
// receives a fresh view and the live event counters. The counters run on from case to case, so a
// function compares them with a value it saved itself.
struct operation_case {
    char const *what;
    std::function<void(view3d *, int const *events)> act_and_check;
};

TEST_F(Views, CameraOperations) {
    operation_case const cases[] = {
        {"set_hither(0) sends no camera event",
         [](view3d *v, int const *e) {
             int const before = e[2];
             v->set_hither(0);
             v->set_hither(-1);
             v->set_yon(0);
             // Zero and negative clip distances are refused: the old hither stays and nobody is
             // told. The accepted value 2 then sends exactly one event.
             EXPECT_EQ(e[2], before);
             EXPECT_EQ(v->get_hither(), 0.025);
             v->set_hither(2);
             EXPECT_EQ(e[2], before + 1);
         }},
        {"resize(800, 200) doubles the width and keeps the pixel size",
         [](view3d *v, int const *) {
             double const upp = v->get_units_per_pixel();
             v->resize(800, 200);
             // The window grows with the viewport: 200 * 800 / 400 = 400 units, so a pixel still
             // covers 0.5 units.
             EXPECT_DOUBLE_EQ(v->get_width(), 400);
             EXPECT_DOUBLE_EQ(v->get_height(), 100);
             EXPECT_DOUBLE_EQ(v->get_units_per_pixel(), upp);
             int x, y, w, h;
             v->get_viewport(x, y, w, h);
             EXPECT_EQ(w, 800);
         }},
        {"resize(0, 300) changes nothing",
         [](view3d *v, int const *) {
             // One zero side rejects the whole call, so the valid height of 300 is not taken over
             // either.
             v->resize(0, 300);
             EXPECT_EQ(v->get_width(), 200);
             EXPECT_EQ(v->get_height(), 100);
             int x, y, w, h;
             v->get_viewport(x, y, w, h);
             EXPECT_EQ(w, 400);
             EXPECT_EQ(h, 200);
         }},
        {"zoom_scale(4) quarters the window and the eye distance",
         [](view3d *v, int const *) {
             v->zoom_scale(4);
             // Everything is divided by the factor: 200 / 4 = 50, 100 / 4 = 25, and the eye
             // distance 500 / 4 = 125.
             EXPECT_DOUBLE_EQ(v->get_width(), 50);
             EXPECT_DOUBLE_EQ(v->get_height(), 25);
             EXPECT_NEAR(v->get_distance(), 125, 1e-9);
             EXPECT_EQ(v->get_image_scale(), 4);
         }},
        {"set_image_scale rescales by the old scale over the new",
         [](view3d *v, int const *) {
             // Scale 1 to 2 takes the width from 200 to 100, and 2 to 8 takes it to 100 * 2 / 8 =
             // 25. A scale of 0 is ignored, as it would mean dividing by zero.
             v->set_image_scale(2);
             v->set_image_scale(8);
             EXPECT_DOUBLE_EQ(v->get_width(), 25);
             v->set_image_scale(0);
             EXPECT_DOUBLE_EQ(v->get_width(), 25);
         }},
        {"set_direction parallel to up changes nothing",
         [](view3d *v, int const *e) {
             int const before = e[2];
             // No view x axis can be formed from parallel directions, so the call is refused as a
             // whole, before the eye moves or an event is sent.
             v->set_direction(unit_vector(0, 1, 0), unit_vector(0, 1, 0));
             EXPECT_EQ(v->get_eye().z(), 500);
             EXPECT_EQ(e[2], before);
         }},
        {"set_direction turns the eye and computes the transforms",
         [](view3d *v, int const *) {
             v->set_direction(unit_vector(1, 0, 0), unit_vector(0, 0, 1));
             // The eye keeps its distance of 500 from the target and moves onto the new out
             // direction.
             expect_near(v->get_eye(), position(500, 0, 0), 1e-9, "eye");
             EXPECT_TRUE(v->ctm_valid());
             // View x is up × out, view y up.
             transf const t = get_view_to_model_transf(v);
             expect_near(position(1, 0, 0) * t, position(0, 1, 0), 1e-9, "view x");
             expect_near(position(0, 1, 0) * t, position(0, 0, 1), 1e-9, "view y");
         }},
        {"rotate about the target by a full turn returns eye, target and up",
         [](view3d *v, int const *) {
             v->set_target(position(10, 20, 30));
             // Read after set_target, so that the comparison starts from the camera that is
             // actually rotated.
             position const eye = v->get_eye(), target = v->get_target();
             unit_vector const up = v->get_up();
             v->rotate(normalise(vector(1, 1, 0)), target, 6.283185307179586);
             expect_near(v->get_eye(), eye, 1e-9, "eye");
             expect_near(v->get_target(), target, 1e-9, "target");
             unit_vector const up2 = v->get_up();
             expect_near(position(up2.x(), up2.y(), up2.z()), position(up.x(), up.y(), up.z()), 1e-9, "up");
         }},
        {"a half turn about y through the target puts the eye behind",
         [](view3d *v, int const *) {
             v->rotate(unit_vector(0, 1, 0), position(0, 0, 0), 3.141592653589793);
             expect_near(v->get_eye(), position(0, 0, -500), 1e-9, "eye");
         }},
        {"pan moves eye and target along right and up",
         [](view3d *v, int const *) {
             v->pan(3, -4);
             // In the starting camera right is +x and up is +y, so both points shift by (3, -4, 0)
             // and the viewing direction stays the same.
             expect_near(v->get_eye(), position(3, -4, 500), 1e-12, "eye");
             expect_near(v->get_target(), position(3, -4, 0), 1e-12, "target");
         }},
        {"set_size fits the rectangle inside the current aspect",
         [](view3d *v, int const *) {
             v->set_size(50, 50);
             // The aspect of 2 to 1 is kept, so a height of 50 needs a width of 100. The window
             // shrinks from 200 to 100, which makes the image scale 2.
             EXPECT_DOUBLE_EQ(v->get_width(), 100);
             EXPECT_DOUBLE_EQ(v->get_height(), 50);
             EXPECT_DOUBLE_EQ(v->get_image_scale(), 2);
         }},
        {"update_model_scale scales the camera without an event",
         [](view3d *v, int const *e) {
             int const before = e[2];
             v->update_model_scale(2);
             EXPECT_EQ(v->get_eye().z(), 1000);
             EXPECT_EQ(v->get_width(), 400);
             EXPECT_EQ(e[2], before);
             // Although no event is sent, the transforms are marked stale, so the next mapping
             // uses the scaled camera.
             EXPECT_FALSE(v->ctm_valid());
         }},
        {"adjust_aspect with equal aspects still sends both camera events",
         [](view3d *v, int const *e) {
             int const before = e[2];
             v->adjust_aspect();
             // The events do not depend on a real change of size, so a callback has to expect two
             // calls for each adjustment.
             EXPECT_EQ(e[2], before + 2);
             EXPECT_EQ(v->get_width(), 200);
         }},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets its own view and deletes it, so no camera state leaks into the next one.
        view3d *v = view_with_driver(400, 200);
        k.act_and_check(v, events);
        delete v;
    }
}

TEST_F(Views, UnitsPerPixelGuardsEmptyViewports) {
    view3d *v = view_with_driver(400, 200);
    EXPECT_DOUBLE_EQ(v->get_units_per_pixel(), 0.5);
    v->set_viewport(0, 0, 0, 200);
    // With a zero width the ratio comes from the height, 100 / 200, and with a zero height from
    // the width, 200 / 400. Only when both are zero does it fall back to 1.
    EXPECT_DOUBLE_EQ(v->get_units_per_pixel(), 0.5);
    v->set_viewport(0, 0, 400, 0);
    EXPECT_DOUBLE_EQ(v->get_units_per_pixel(), 0.5);
    v->set_viewport(0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(v->get_units_per_pixel(), 1.0);
    // A resize from an empty viewport changes the viewport only.
    v->resize(100, 100);
    EXPECT_EQ(v->get_width(), 200);
}

TEST_F(Views, PickingMapsTheApertureOntoTheViewport) {
    view3d *v = view_with_driver(400, 200);
    // The aperture is centred on pixel (250, 120), where the model point (25, -10, 0) is drawn.
    // The origin is drawn at (200, 100), 50 pixels away, and so falls outside.
    v->pick_mode(1, 250, 120, 10, 10);
    int ax, ay, aw, ah;
    v->get_pick_aperture(ax, ay, aw, ah);
    EXPECT_EQ(ax, 250);
    EXPECT_EQ(ay, 120);
    EXPECT_FALSE(v->ctm_valid());
    float x, y;
    EXPECT_TRUE(v->world_to_drawable(position(25, -10, 0), x, y)) << "inside the aperture";
    // The aperture's centre lands near the middle of the viewport. The tolerance is wide because
    // the aperture is enlarged, and small offsets grow with it.
    EXPECT_NEAR(x, 200, 25);
    EXPECT_NEAR(y, 100, 25);
    EXPECT_FALSE(v->world_to_drawable(position(0, 0, 0), x, y)) << "outside the aperture";
    EXPECT_EQ(v->draw_point_3d(position(25, -10, 0)), 1) << "a hit";
    EXPECT_EQ(v->draw_point_3d(position(0, 0, 0)), 0);
    // Leaving pick mode brings the ordinary mapping back, so the origin is visible again at x =
    // 200.
    v->pick_mode(0, 0, 0, 0, 0);
    EXPECT_TRUE(v->world_to_drawable(position(0, 0, 0), x, y));
    EXPECT_FLOAT_EQ(x, 200);
}

TEST_F(Views, AnEmptyApertureIsOnePixel) {
    view3d *v = view_with_driver(400, 200);
    // A size of zero would mean dividing by zero when the aperture is stretched over the viewport,
    // so it counts as one pixel. The origin, drawn at (200, 100), is still hit, while the point
    // drawn at (250, 120) is not.
    v->pick_mode(1, 200, 100, 0, 0);
    v->compute_ctm();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(v->get_compositeTransform()[r][c])) << r << " " << c;
    float x, y;
    EXPECT_TRUE(v->world_to_drawable(position(0, 0, 0), x, y));
    EXPECT_FALSE(v->world_to_drawable(position(25, -10, 0), x, y));
}

TEST_F(Views, MatrixProductsApplyTheLeftOperandFirst) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    float s[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    float ts[4][4];
    // Points are row vectors, with the translation in the last row. Moving first gives (2, 3, 4)
    // and scaling then gives (4, 9, 16); the other order would give (3, 5, 7).
    m44xm44(t, s, ts);
    float const p[3] = {1, 1, 1};
    Coord4D c;
    pt3xm44(p, ts, c);
    EXPECT_EQ(c.x, 4);  // (1 + 1) · 2
    EXPECT_EQ(c.y, 9);
    EXPECT_EQ(c.z, 16);
    EXPECT_EQ(c.w, 1);
    Coord4D d;
    pt4xm44(Coord4D{1, 1, 1, 2}, t, d);
    // The translation is weighted by w: x = 1 + 2 * 1 = 3 and z = 1 + 2 * 3 = 7.
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.z, 7);
    EXPECT_EQ(d.w, 2);
    // The product may be written over an operand.
    m44xm44(t, s, t);
    // The last row becomes (1 * 2, 2 * 3, 3 * 4). A product that overwrote t while still reading
    // it could spoil later elements.
    EXPECT_EQ(t[3][0], 2);
    EXPECT_EQ(t[3][2], 12);
}

TEST_F(Views, TheListOfViews) {
    viewport_manager m;
    view3d *a = view_with_driver(10, 10), *b = view_with_driver(10, 10), *c = view_with_driver(10, 10);
    m.add(a);
    // Adding a view twice leaves one entry, and the first view added becomes the active one.
    m.add(a);
    EXPECT_EQ(m.count(), 1);
    EXPECT_EQ(m.get_active_viewport(), a);
    m.add(b);
    m.add(c);
    EXPECT_EQ(m.count(), 3);
    m.remove(a);
    // New views go in at the head, so c is in front of b. Removing the active view passes that
    // role to the head.
    EXPECT_EQ(m.get_active_viewport(), c) << "the head link's view";
    EXPECT_EQ(m.find(a), 0);
    viewport_iterator it(&m);
    EXPECT_EQ(it.next(), c);
    EXPECT_EQ(it.next(), b);
    EXPECT_EQ(it.next(), nullptr);
    it.reset();
    EXPECT_EQ(it.next(), c);
    m.remove(b);
    m.remove(c);
    EXPECT_EQ(m.get_active_viewport(), nullptr);
    // The local manager only refers to the views: taking them out of m leaves them alive and still
    // in the global list.
    EXPECT_EQ(get_All_Views().count(), 3);
    EXPECT_EQ(get_All_Views().get_active_viewport(), a) << "the first view made";
}

TEST_F(Views, ValidatingDeletesViewsWhoseDriverIsNotValid) {
    int destroyed = 0;
    view3d *good = view_with_driver(10, 10, &destroyed), *bad = view_with_driver(10, 10, &destroyed);
    view3d *worse = view_with_driver(10, 10, &destroyed);
    // The two views made last are neighbours in the list, so the walk has to go on correctly after
    // deleting the view it stands on, twice in a row.
    static_cast<recording_driver *>(bad->get_driver_context())->valid = 0;
    static_cast<recording_driver *>(worse->get_driver_context())->valid = 0;
    get_All_Views().set_active_viewport(bad);
    get_All_Views().validate_all_views();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(get_All_Views().count(), 1);
    EXPECT_EQ(get_All_Views().find(good), 1);
    // The active view was one of those deleted, so the surviving view has to take its place.
    EXPECT_EQ(get_All_Views().get_active_viewport(), good);
    EXPECT_EQ(events[1], 2);
    delete_all_views();
    EXPECT_EQ(get_All_Views().count(), 0);
    EXPECT_EQ(get_All_Views().get_active_viewport(), nullptr);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(Views, ADeletedViewTellsItsCallbacksLeavesTheListAndDeletesItsDriver) {
    int destroyed = 0;
    view3d *v = view_with_driver(10, 10, &destroyed);
    HWND const none = nullptr;
    EXPECT_EQ(find_view(none), v) << "a driver without a window has the null window";
    EXPECT_EQ(events[1], 0);
    delete v;
    EXPECT_EQ(events[1], 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(get_All_Views().count(), 0);

    view3d *kept = view_with_driver(10, 10, &destroyed);
    kept->set_flags(1);
    // While flag 1 is set, lose() refuses with 0 and leaves the view in the list. Once the flag is
    // cleared it deletes the view and returns 1, so kept must not be used after that.
    EXPECT_EQ(kept->lose(), 0);
    EXPECT_EQ(get_All_Views().find(kept), 1);
    float x, y;
    EXPECT_TRUE(kept->world_to_drawable(position(0, 0, 0), x, y)) << "still usable";
    kept->set_flags(0);
    EXPECT_EQ(kept->lose(), 1);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(Views, ACopyHasNoDriverOfItsOwnUntilGivenOne) {
    int destroyed = 0;
    view3d *a = view_with_driver(400, 200, &destroyed);
    // An eye unlike the default shows that the camera really was copied.
    a->set_eye(position(1, 2, 3));
    auto *copy = new view3d(*a);
    EXPECT_EQ(copy->get_driver_context(), nullptr);
    EXPECT_EQ(copy->get_eye().x(), 1);
    // The copy enters the global list like any other view, even though it has no driver.
    EXPECT_EQ(get_All_Views().count(), 2);
    float x, y;
    EXPECT_FALSE(copy->world_to_drawable(position(0, 0, 0), x, y)) << "not mapped without a driver";
    EXPECT_EQ(copy->draw_line(position(0, 0, 0), position(1, 1, 1)), 0);
    // Resizing has to cope with a null driver, just as the mapping and drawing calls above do.
    copy->resize(10, 10);

    view3d *b = view_with_driver(10, 10, &destroyed);
    driver_context *own = b->get_driver_context();
    *b = *a;
    EXPECT_EQ(b->get_driver_context(), own) << "an assigned view keeps its own driver";
    EXPECT_EQ(b->get_eye().x(), 1);
    delete copy;
    delete a;
    delete b;
    // Three views but only two drivers: the copy had none to delete, and the assignment neither
    // shared nor replaced b's.
    EXPECT_EQ(destroyed, 2) << "each driver once";
}

TEST_F(Views, RefreshRunsTheProcedureAndTellsTheCallbacks) {
    // Static, so that the lambda can reach it without a capture. It is set to zero by hand because
    // it keeps its value if the test is repeated in one process.
    static int refreshed;
    refreshed = 0;
    view3d *v = view_with_driver(10, 10);
    v->set_refresh_procedure([](view3d *) { ++refreshed; });
    v->refresh();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(events[0], 1);
    // A view whose driver does not know it tells nobody.
    auto *quiet = new view3d;
    quiet->set_driver_context(new recording_driver(0, 0, 10, 10));
    quiet->refresh();
    EXPECT_EQ(events[0], 1);
    flush_graphics();
    // The first view made stays active although quiet was made later, so the flush goes to v's
    // driver.
    EXPECT_EQ(static_cast<recording_driver *>(v->get_driver_context())->flushes, 1) << "the active view";
}

TEST_F(Views, SleepWaitsOnTheMessageClockAndLeavesOtherMessages) {
    win32_set_clock(5000);
    ASSERT_TRUE(win32_post_message(nullptr, 0x0400 + 7, 11, 22));
    // Sleeping advances the simulated clock from 5000 to 5030. The message posted beforehand must
    // still be queued afterwards with its parameters intact, so the wait may not swallow what it
    // did not post.
    sleep_milliseconds(30);
    EXPECT_EQ(win32_clock_ms(), 5030u);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, 0x0400u + 7);
    EXPECT_EQ(msg.wParam, 11u);
    win32_advance_clock(100);
    // A timer left running would come due within these 100 ms and put another message in the
    // queue.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the timer is gone";
}

TEST_F(Views, TheBellRingsAtTheFrequencyForTheDuration) {
    // The duration comes first here and the frequency second, the reverse of the Win32 Beep call.
    system_bell(200, 440);
    ASSERT_EQ(win32_bells().size(), 1u);
    EXPECT_EQ(win32_bells()[0].frequency, 440u);
    EXPECT_EQ(win32_bells()[0].duration, 200u);
}

TEST_F(Views, TheViewToModelTransformOfNoView) {
    // This has to run before any view is made: with neither an argument nor an active view the
    // result is the identity, while later a null argument stands for the active view.
    transf const none = get_view_to_model_transf(nullptr);
    EXPECT_TRUE(none.identity());
    view3d *v = view_with_driver(10, 10);
    v->set_target(position(5, 0, 0));
    transf const t = get_view_to_model_transf(nullptr);
    expect_near(position(0, 0, 0) * t, position(5, 0, 0), 1e-12, "the active view's target");
    EXPECT_EQ(zoom_all_in_view(v, 2, 0), 0) << "no rendering context";
    EXPECT_EQ(recenter_view(nullptr, 0), 0);
}

}  // namespace

namespace {

TEST_F(Views, TheModelTransformMovesTheModelUnderTheCamera) {
    view3d *v = view_with_driver(400, 200);
    v->set_model_transform(translate_transf(vector(10, 0, 0)));
    EXPECT_FALSE(v->ctm_valid());
    float x = 0, y = 0;
    // The model's point (-10, 0, 0) sits at the world's origin, where the camera looks.
    ASSERT_TRUE(v->world_to_drawable(position(-10, 0, 0), x, y));
    // The translation moves the point from -10 to 0, the middle of the viewport. Without it the
    // point is drawn at 200 - 10 / 0.5 = 180.
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, 100);
    v->clear_model_transform();
    ASSERT_TRUE(v->world_to_drawable(position(-10, 0, 0), x, y));
    EXPECT_FLOAT_EQ(x, 180);
}

TEST_F(Views, AViewContextReachesTheDriverThroughItsOwnSetters) {
    view3d *v = view_with_driver(10, 10);
    auto *d = static_cast<recording_driver *>(v->get_driver_context());
    view_context vc;
    vc.set_foreground_color(rgb_color(0.9, 0.1, 0.8));
    vc.set_background_color(3u);
    vc.set_line_width(4);
    vc.set_text_font("mono");
    // Colours pass through the view's setters on their way to the driver: an RGB colour is turned
    // into an index, while a colour given as an index arrives unchanged.
    v->set_view_context(vc);
    EXPECT_EQ(d->foreground, 6) << "through the nearest index";
    EXPECT_EQ(d->background, 3);
    EXPECT_EQ(v->get_line_width(), 4);
    EXPECT_STREQ(v->get_view_context().get_text_font(), "mono");
    // A copied context owns its font text.
    view_context copy(vc);
    vc.set_text_font("serif");
    EXPECT_STREQ(copy.get_text_font(), "mono");
    // Self-assignment must keep the text. Freeing the old font string before copying it would
    // leave nothing to copy from.
    copy = copy;
    EXPECT_STREQ(copy.get_text_font(), "mono");
}

}  // namespace
