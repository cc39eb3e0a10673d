/*
 * Pins down the geometry of the camera and how its setters treat bad input. The camera is held as
 * an eye, a target and an up vector, from which direction, right, out and distance follow, plus a
 * window size, near and far planes, an image scale and centre offsets. A table of small cases each
 * changes a default camera and looks at the result, and a last test sends bad values through the
 * full constructor. Depending on the setter, a bad value is ignored, replaced by a limit, or
 * answered by moving the other end of the view.
 */
#include "viewkit/camera/obri_camera.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>


namespace {

void expect_near(position const &p, double x, double y, double z, char const *what, double tol = 1e-9) {
    EXPECT_NEAR(p.x(), x, tol) << what;
    EXPECT_NEAR(p.y(), y, tol) << what;
    EXPECT_NEAR(p.z(), z, tol) << what;
}

// Unit vectors such as the right vector come through here too, so points and directions share one
// comparison.
void expect_near(vector const &v, double x, double y, double z, char const *what, double tol = 1e-9) {
    expect_near(position(v.x(), v.y(), v.z()), x, y, z, what, tol);
}

TEST(Camera, Defaults) {
    obri_camera c;
    expect_near(c.GetPosition(), 0, 0, 500, "eye");
    expect_near(c.GetTarget(), 0, 0, 0, "target");
    expect_near(c.GetDirection(), 0, 0, -1, "direction");
    expect_near(c.GetRight(), 1, 0, 0, "right");
    expect_near(c.GetUp(), 0, 1, 0, "up");
    expect_near(c.GetOut(), 0, 0, 1, "out");
    EXPECT_EQ(c.GetDistance(), 500);
    EXPECT_EQ(c.GetWidth(), 100);
    EXPECT_EQ(c.GetHeight(), 100);
    EXPECT_EQ(c.GetNear(), 0.025);
    EXPECT_EQ(c.GetFar(), 10000);
    EXPECT_EQ(c.GetImageScale(), 1);
    EXPECT_EQ(c.GetPerspective(), 0);
    EXPECT_EQ(c.GetCenterOffsetX(), 0);
    // At distance 500 with the default window the focal length is 87.5, a ratio of 0.175; the
    // SetFocalLength cases below rest on the same ratio.
    EXPECT_DOUBLE_EQ(c.GetFocalLength(), 87.5);
}

// One row of the table: act changes a fresh default camera, check looks at what became of it, and
// what names the row in a failure.
struct camera_case {
    char const *what;
    std::function<void(obri_camera &)> act;
    std::function<void(obri_camera &)> check;
};

TEST(Camera, Operations) {
    camera_case const cases[] = {
        {"up along the view: right falls back to up y",
         [](obri_camera &c) { c.SetUp(unit_vector(0, 0, 1)); },
         [](obri_camera &c) {
             // The view runs along (0, 0, -1), so its cross product with the given up is zero.
             // With (0, 1, 0) in its place the product is (1, 0, 0).
             expect_near(c.GetRight(), 1, 0, 0, "right");
             expect_near(c.GetUp(), 0, 1, 0, "up");
         }},
        {"up along the view and y: right falls back to up x",
         [](obri_camera &c) { c.SetOrientation(position(0, 50, 0), position(0, 0, 0), unit_vector(0, 1, 0)); },
         [](obri_camera &c) {
             // Here the view is (0, -1, 0), so the first fallback, y, is parallel to it as well.
             // Up x gives right = (0, -1, 0) x (1, 0, 0) = (0, 0, 1).
             unit_vector const r = c.GetRight();
             EXPECT_NEAR(r.len(), 1.0, 1e-12) << "never a zero right";
             expect_near(c.GetUp(), 1, 0, 0, "up made perpendicular");
             expect_near(r, 0, 0, 1, "right");
         }},
        {"a zero up vector is repaired",
         [](obri_camera &c) { c.SetUp(unit_vector(0, 0, 0)); },
         [](obri_camera &c) {
             // A zero vector has no direction to cross with the view, so it ends in the same
             // fallback as a parallel one.
             expect_near(c.GetRight(), 1, 0, 0, "right");
             expect_near(c.GetUp(), 0, 1, 0, "up");
         }},
        {"SetTarget at the eye keeps the old offset",
         [](obri_camera &c) { c.SetTarget(position(0, 0, 500)); },
         [](obri_camera &c) {
             // Eye and target may not coincide. The new target is accepted and the eye is pushed
             // on by the old offset (0, 0, 500), from 500 to 1000.
             expect_near(c.GetTarget(), 0, 0, 500, "target");
             expect_near(c.GetPosition(), 0, 0, 1000, "eye");
         }},
        {"SetPosition at the target keeps the old offset",
         [](obri_camera &c) { c.SetPosition(position(0, 0, 0)); },
         [](obri_camera &c) {
             // The mirror of the case above: the eye is accepted and the target moves to eye minus
             // offset, 0 - 500 = -500.
             expect_near(c.GetPosition(), 0, 0, 0, "eye");
             expect_near(c.GetTarget(), 0, 0, -500, "target");
         }},
        {"SetNear(-3) stores 0.025", [](obri_camera &c) { c.SetNear(-3); },
         [](obri_camera &c) { EXPECT_EQ(c.GetNear(), 0.025); }},
        {"SetFar below near stores near + 0.025", [](obri_camera &c) { c.SetFar(0.02); },
         [](obri_camera &c) { EXPECT_DOUBLE_EQ(c.GetFar(), 0.05); }},
        {"SetFocalLength(35) puts the eye at 200", [](obri_camera &c) { c.SetFocalLength(35); },
         [](obri_camera &c) {
             // 35 / 0.175 = 200: the focal length is reached by moving the eye along the view,
             // with the target left in place.
             EXPECT_NEAR(c.GetDistance(), 200, 1e-9);
             expect_near(c.GetPosition(), 0, 0, 200, "eye");
         }},
        {"SetFocalLength(87.5) keeps the eye", [](obri_camera &c) { c.SetFocalLength(87.5); },
         [](obri_camera &c) { EXPECT_NEAR(c.GetDistance(), 500, 1e-9); }},
        {"SetFocalLength(0.01) is ignored", [](obri_camera &c) { c.SetFocalLength(0.01); },
         [](obri_camera &c) { EXPECT_EQ(c.GetDistance(), 500); }},
        {"Zoom(4) quarters the window", [](obri_camera &c) { c.Zoom(4); },
         [](obri_camera &c) {
             // Zoom divides the window only, 100 / 4 = 25, and the eye stays where it is.
             EXPECT_EQ(c.GetWidth(), 25);
             EXPECT_EQ(c.GetHeight(), 25);
             EXPECT_EQ(c.GetDistance(), 500);
         }},
        {"Zoom(1e-6) is ignored", [](obri_camera &c) { c.Zoom(1e-6); },
         [](obri_camera &c) { EXPECT_EQ(c.GetWidth(), 100); }},
        {"ZoomScale(2) halves the window and the distance", [](obri_camera &c) { c.ZoomScale(2); },
         [](obri_camera &c) {
             // ZoomScale divides both by the factor: 100 / 2 = 50 for the window and 500 / 2 = 250
             // for the distance.
             EXPECT_EQ(c.GetWidth(), 50);
             EXPECT_NEAR(c.GetDistance(), 250, 1e-9);
         }},
        {"Orbit about y by a quarter turn puts the eye on the x axis",
         [](obri_camera &c) { c.Orbit(unit_vector(0, 1, 0), 1.5707963267948966); },
         [](obri_camera &c) {
             position const e = c.GetPosition();
             // Only the size of x is checked, so the test does not fix which way a positive angle
             // turns. The eye turns about the target, which stays.
             EXPECT_NEAR(fabs(e.x()), 500, 1e-9);
             EXPECT_NEAR(e.y(), 0, 1e-9);
             EXPECT_NEAR(e.z(), 0, 1e-9);
             expect_near(c.GetUp(), 0, 1, 0, "up");
             expect_near(c.GetTarget(), 0, 0, 0, "target");
         }},
        {"Rotate about y moves the target about the eye",
         [](obri_camera &c) { c.Rotate(unit_vector(0, 1, 0), 3.1415926535897931); },
         [](obri_camera &c) {
             // Seen from the eye the target lies at (0, 0, -500). Half a turn makes that (0, 0,
             // 500), and added to the eye it gives z = 1000.
             expect_near(c.GetTarget(), 0, 0, 1000, "target");
             expect_near(c.GetPosition(), 0, 0, 500, "eye");
         }},
        {"Pan moves along right and up", [](obri_camera &c) { c.Pan(3, 4); },
         [](obri_camera &c) {
             expect_near(c.GetPosition(), 3, 4, 500, "eye");
             expect_near(c.GetTarget(), 3, 4, 0, "target");
         }},
        {"SetDistance keeps the direction", [](obri_camera &c) { c.SetDistance(20); },
         [](obri_camera &c) { expect_near(c.GetPosition(), 0, 0, 20, "eye"); }},
        {"non-positive sizes are ignored",
         [](obri_camera &c) {
             // These setters drop a bad value and keep the old one, unlike SetNear and SetFar,
             // which store a limit instead.
             c.SetWidth(0);
             c.SetHeight(-1);
             c.SetImageScale(0);
             c.SetDistance(0);
         },
         [](obri_camera &c) {
             EXPECT_EQ(c.GetWidth(), 100);
             EXPECT_EQ(c.GetHeight(), 100);
             EXPECT_EQ(c.GetImageScale(), 1);
             EXPECT_EQ(c.GetDistance(), 500);
         }},
        {"an orientation with eye at target is ignored",
         [](obri_camera &c) { c.SetOrientation(position(1, 1, 1), position(1, 1, 1), unit_vector(1, 0, 0)); },
         [](obri_camera &c) { expect_near(c.GetPosition(), 0, 0, 500, "eye"); }},
        {"SetDirection parallel to up is ignored",
         [](obri_camera &c) { c.SetDirection(unit_vector(0, 1, 0), unit_vector(0, 1, 0)); },
         [](obri_camera &c) { expect_near(c.GetPosition(), 0, 0, 500, "eye"); }},
        {"SetDirection along x",
         [](obri_camera &c) { c.SetDirection(unit_vector(1, 0, 0), unit_vector(0, 0, 1)); },
         [](obri_camera &c) {
             // The direction handed in points from the target to the eye, the opposite of what
             // GetDirection returns, and the distance of 500 is kept.
             expect_near(c.GetPosition(), 500, 0, 0, "eye");
             expect_near(c.GetUp(), 0, 0, 1, "up");
         }},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        // A new camera for each row, so no row depends on the one before it.
        obri_camera c;
        k.act(c);
        k.check(c);
    }
}

TEST(Camera, FullConstructorGoesThroughTheSetters) {
    // Width -5, near 0.001 and far 0.0 are all out of range. Width falls back to 1 here, not to
    // the 100 of the default constructor; near rises to 0.025, and far then becomes 0.025 + 0.025.
    obri_camera c(position(1, 2, 3), position(0, 0, 0), unit_vector(0, 0, 1), -5, 40, 1, 0.001, 0.0, 2, 0.5, -0.5);
    EXPECT_EQ(c.GetWidth(), 1) << "a rejected width stays 1";
    EXPECT_EQ(c.GetHeight(), 40);
    EXPECT_EQ(c.GetNear(), 0.025);
    EXPECT_DOUBLE_EQ(c.GetFar(), 0.05);
    EXPECT_EQ(c.GetImageScale(), 2);
    EXPECT_EQ(c.GetPerspective(), 1);
    EXPECT_EQ(c.GetCenterOffsetX(), 0.5);
    EXPECT_EQ(c.GetCenterOffsetY(), -0.5);
    obri_camera copy(c);
    EXPECT_EQ(copy.GetHeight(), 40);
    expect_near(copy.GetPosition(), 1, 2, 3, "copied eye");
}

}  // namespace
