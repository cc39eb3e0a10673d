// Relaxation onto two and three surfaces: planes, spheres and cylinders whose common points
// are known in closed form, the traces of "sfsfsf", and the pass bound.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <string>

#include "intersct/kernint/march/sfsf_relax.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using SfsfRelaxTest = CrossingsTest;

// The level of "sfsfsf" and the debug file for one case, put back after it.
class traced {
    // Declared ahead of the capture, so both old settings are read before anything is changed.
    unsigned saved_level_;
    FILE *saved_fp_;

public:
    // Destroyed after the destructor's body has run, so the debug file is already switched back
    // when the capture's own file goes.
    captured_text out;
    explicit traced(unsigned level) : saved_level_(sfsfsf_module().level), saved_fp_(get_debug_file_ptr()) {
        sfsfsf_module().level = level;
        set_debug_file_ptr(out.fp());
    }
    ~traced() {
        sfsfsf_module().level = saved_level_;
        set_debug_file_ptr(saved_fp_);
    }
    // A copy would restore the settings a second time, perhaps in the middle of another case.
    traced(traced const &) = delete;
    traced &operator=(traced const &) = delete;
};

// Compares exactly, without a tolerance, because a failed relaxation must not touch the point at
// all.
bool same(position const &a, position const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

// The search resumes one character after each hit, so overlapping hits count as well: "aa" occurs
// twice in "aaa".
int count_of(std::string const &text, std::string const &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::unique_ptr<surface> plane_at(position const &p, unit_vector const &n) {
    return std::unique_ptr<surface>(new plane(p, n));
}

// The cylinder of radius r about the line through c along a.
std::unique_ptr<surface> cylinder_about(position const &c, unit_vector const &a, vector const &radial) {
    // A cone with sine 0 and cosine 1 has no taper, which makes it a cylinder, and the ratio 1.0
    // makes it round. The length of the radial vector is the radius, so (2, 0, 0) gives radius 2.
    return std::unique_ptr<surface>(new cone(c, a, radial, 1.0, 0.0, 1.0));
}

}  // namespace

// Runs pairs that cross, touch or never meet. In the second case the feet of (0.3, 0.7, -0.2) are
// (0.3, 0.7, 0) and (0, 0.7, -0.2), with midpoint (0.15, 0.7, -0.1); the nearest point of the
// common line is (0, 0.7, 0), hence the check on y.
TEST_F(SfsfRelaxTest, TwoSurfaces) {
    struct Case {
        char const *what;
        // Functions that build the surfaces, not the surfaces themselves: a unique_ptr cannot be
        // copied out of an initializer list.
        std::function<std::unique_ptr<surface>()> s0, s1;
        position start;
        double step;
        int expected;
        // The result lies on the closed-form intersection (checked when expected is 1).
        std::function<double(position const &)> off_curve;
        int max_next_tries;  // -1: not checked
    } const cases[] = {
        {"on both transversal planes: one projection, a move below resabs",
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(1, 0, 0)); }, position(0, 0.7, 0), 1.0, 1,
         [](position const &p) { return hypot(p.x(), p.z()); }, 1},
        {"near two transversal planes: on their line, nearest the feet's midpoint",
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(1, 0, 0)); }, position(0.3, 0.7, -0.2), 1.0, 1,
         [](position const &p) { return hypot(p.x(), p.z()) + fabs(p.y() - 0.7); }, 2},
        {"sphere and plane crossing: onto the circle of radius sqrt(3)/2",
         [] { return std::unique_ptr<surface>(new sphere(position(0, 0, 0), 1.0)); },
         [] { return plane_at(position(0, 0, 0.5), unit_vector(0, 0, 1)); }, position(0.9, 0.1, 0.6), 1.0, 1,
         [](position const &p) { return fabs(p.z() - 0.5) + fabs(hypot(p.x(), p.y()) - sqrt(0.75)); }, -1},
        {"sphere touching a plane at the start: parallel normals, on both",
         [] { return std::unique_ptr<surface>(new sphere(position(0, 0, 1), 1.0)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); }, position(0, 0, 0), 1.0, 1,
         [](position const &p) { return (p - position(0, 0, 0)).len(); }, 0},
        {"sphere touching a plane, start above the contact: parallel normals, not on both",
         [] { return std::unique_ptr<surface>(new sphere(position(0, 0, 1), 1.0)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); }, position(0, 0, 0.001), 1.0, 0,
         nullptr, 0},
        {"two parallel planes", [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 1), unit_vector(0, 0, 1)); }, position(0.2, 0.3, 0.4), 1.0, 0, nullptr,
         0},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> a = c.s0(), b = c.s1();
        // The trace lines counted below are written at level 30. The object lives for one case, so
        // the text holds that case alone.
        traced t(30);
        position p = c.start;
        int const got = surf_surf_relax(p, c.step, *a, *b);
        std::string const text = t.out.text();
        ASSERT_EQ(got, c.expected) << c.what << "\n" << text;
        EXPECT_EQ(count_of(text, "\t\t\tinitial point "), 1) << c.what;
        if (c.max_next_tries >= 0) {
            // Only an upper limit, so converging in fewer passes does not fail the test. The limit
            // 0 means that the parallel normals are noticed before any move is made.
            EXPECT_LE(count_of(text, "\t\t\tnext try "), c.max_next_tries) << c.what << "\n" << text;
        }
        if (got) {
            // The rows that expect 0 have no function here, and calling an empty one would throw.
            // The ASSERT_EQ above makes sure that this branch is reached only by rows that expect
            // 1.
            EXPECT_LT(c.off_curve(p), 10 * resabs) << c.what;
            EXPECT_TRUE(a->test_point_tol(p, resabs)) << c.what;
            EXPECT_TRUE(b->test_point_tol(p, resabs)) << c.what;
        } else {
            EXPECT_TRUE(same(p, c.start)) << c.what << ": a failed relaxation leaves the point alone";
        }
    }
}

TEST_F(SfsfRelaxTest, AStepBeyondTwiceTheLimitMeansNoIntersection) {
    std::unique_ptr<surface> a = plane_at(position(0, 0, 0), unit_vector(0, 0, 1));
    std::unique_ptr<surface> b = plane_at(position(0, 0, 0), unit_vector(1, 0, 0));
    position const start(1.0, 0.0, 1.0);  // the first move is sqrt(2) long
    struct Case {
        // The first move is 1.41421 long and is held against twice the step: 2 * 0.7 = 1.4 is too
        // short and fails, 2 * 0.71 = 1.42 just lets it through.
        double step;
        int expected;
    } const cases[] = {{0.7, 0}, {0.5, 0}, {0.71, 1}, {5.0, 1}};
    for (Case const &c : cases) {
        traced t(30);
        position p = start;
        EXPECT_EQ(surf_surf_relax(p, c.step, *a, *b), c.expected) << c.step;
        std::string const text = t.out.text();
        EXPECT_EQ(count_of(text, "\t\t\tmoved too far ("), c.expected ? 0 : 1) << text;
        // The message has text that varies between the brackets, so its two fixed parts are
        // counted separately.
        EXPECT_EQ(count_of(text, "), assume no intersection\n"), c.expected ? 0 : 1) << text;
    }
    // Below level 30 nothing is written.
    traced quiet(20);
    position p = start;
    EXPECT_EQ(surf_surf_relax(p, 0.1, *a, *b), 0);
    EXPECT_EQ(quiet.out.text(), "");
}

TEST_F(SfsfRelaxTest, FeetAreTracedAtLevel35) {
    std::unique_ptr<surface> a = plane_at(position(0, 0, 0), unit_vector(0, 0, 1));
    std::unique_ptr<surface> b = plane_at(position(0, 0, 0), unit_vector(1, 0, 0));
    traced t(35);
    position p(0.3, 0.7, -0.2);
    ASSERT_EQ(surf_surf_relax(p, 1.0, *a, *b), 1);
    std::string const text = t.out.text();
    // Each pass writes one line per foot with its normal, so the counts must match the number of
    // passes, whatever that number is.
    int const tries = count_of(text, "\t\t\tnext try ");
    EXPECT_EQ(count_of(text, "\t\t\t\tfoot0 "), tries);
    EXPECT_EQ(count_of(text, "\t\t\t\tfoot1 "), tries);
    EXPECT_EQ(count_of(text, ", normal0 "), tries);
    EXPECT_EQ(count_of(text, ", normal1 "), tries);
}

// Runs triples with and without a common point. For the three spheres, equal distance from the
// centres gives x = y = 0.5, and z^2 = 1 - 0.5 leaves two roots; the start at z = 0.6 leads to the
// upper one.
TEST_F(SfsfRelaxTest, ThreeSurfaces) {
    struct Case {
        char const *what;
        std::function<std::unique_ptr<surface>()> s0, s1, s2;
        position start;
        int expected;
        // Read only when a common point is expected; the row that expects 0 just fills the place.
        position answer;
        int next_tries;  // -1: not checked
    } const cases[] = {
        {"three planes through a point: reached in one pass, confirmed in the next",
         [] { return plane_at(position(1, 2, 3), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(1, 2, 3), unit_vector(1, 0, 0)); },
         [] { return plane_at(position(1, 2, 3), normalise(vector(1, 1, 1))); }, position(0.4, -0.3, 0.9), 1,
         position(1, 2, 3), 2},
        {"two planes the same, the third crossing: the pair 1, 2 and its line root",
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(1, 0, 0)); }, position(1, 1, 1), 1, position(0, 1, 0),
         2},
        {"two planes parallel and apart, the third crossing: no common point",
         [] { return plane_at(position(0, 0, 0), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 1), unit_vector(0, 0, 1)); },
         [] { return plane_at(position(0, 0, 0), unit_vector(1, 0, 0)); }, position(1, 1, 1), 0, position(0, 0, 0),
         -1},
        {"three spheres: a common point of the three", [] { return std::unique_ptr<surface>(new sphere(position(0, 0, 0), 1.0)); },
         [] { return std::unique_ptr<surface>(new sphere(position(1, 0, 0), 1.0)); },
         [] { return std::unique_ptr<surface>(new sphere(position(0, 1, 0), 1.0)); }, position(0.5, 0.5, 0.6), 1,
         position(0.5, 0.5, sqrt(0.5)), -1},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> a = c.s0(), b = c.s1(), d = c.s2();
        traced t(30);
        position p = c.start;
        // The step is far longer than any distance in these cases, so a limit on the move cannot
        // be what decides them.
        int const got = surf_surf_surf_relax(p, 12345.0, *a, *b, *d);
        std::string const text = t.out.text();
        ASSERT_EQ(got, c.expected) << c.what << "\n" << text;
        if (c.next_tries >= 0) {
            EXPECT_EQ(count_of(text, "\t\t\tnext try "), c.next_tries) << c.what << "\n" << text;
        }
        if (got) {
            EXPECT_LT((p - c.answer).len(), 10 * resabs) << c.what;
        } else {
            EXPECT_TRUE(same(p, c.start)) << c.what;
        }
    }
}

TEST_F(SfsfRelaxTest, ThreeSurfacesGiveUpWhenTheErrorGrows) {
    // Three spheres without a common point: the error cannot keep falling.
    std::unique_ptr<surface> a(new sphere(position(0, 0, 0), 1.0));
    // The centres of the first two are 3 apart and the radii add up to 2, so not even this pair
    // meets.
    std::unique_ptr<surface> b(new sphere(position(3, 0, 0), 1.0));
    std::unique_ptr<surface> c(new sphere(position(0, 3, 0), 1.0));
    traced t(30);
    position const start(1.0, 1.0, 0.2);
    position p = start;
    EXPECT_EQ(surf_surf_surf_relax(p, 0.0, *a, *b, *c), 0);
    EXPECT_TRUE(same(p, start));
}

TEST_F(SfsfRelaxTest, APairThatNeverSettlesStopsAtThePassBound) {
    // A plane under a cylinder that never reaches it: the tangent-plane line wanders for ever
    // (a step limit large enough never to stop it).
    std::unique_ptr<surface> a = plane_at(position(0, 0, 0), unit_vector(0, 0, 1));
    // The axis is at height 2 and the radius is 1, so the lowest line of the cylinder is at height
    // 1, a full unit above the plane.
    std::unique_ptr<surface> b = cylinder_about(position(0, 0, 2), unit_vector(0, 1, 0), vector(1, 0, 0));
    traced t(30);
    // Off x = 0 on purpose: straight below the axis the cylinder's normal is parallel to the
    // plane's, and the case would end there instead of wandering.
    position const start(0.3, 0.0, 0.5);
    position p = start;
    EXPECT_EQ(surf_surf_relax(p, 1e6, *a, *b), 0);
    EXPECT_TRUE(same(p, start));
    // An exact count: it proves that the pass bound ended the loop and not one of the earlier
    // exits.
    EXPECT_EQ(count_of(t.out.text(), "\t\t\tnext try "), sfsf_relax_pass_limit());
}

TEST_F(SfsfRelaxTest, CylindersTangentAlongALineSettleOnIt) {
    // Tangent along x = 1, y = 0: the normals become parallel near the line, where the point
    // is accepted within resabs of both.
    std::unique_ptr<surface> a = cylinder_about(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0));
    // Radius 2 about x = 3 reaches down to x = 1, where the first cylinder of radius 1 ends, so
    // they touch from outside.
    std::unique_ptr<surface> b = cylinder_about(position(3, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0));
    for (position const start : {position(1.0, 0.4, 0.0), position(1.3, 0.1, 2.0)}) {
        position p = start;
        ASSERT_EQ(surf_surf_relax(p, 1e6, *a, *b), 1);
        // Distance to the surfaces is checked, not distance to the line. Near the line the gap
        // between the cylinders is about 0.75 y^2, so at y = 0.001 it is only 7.5e-7 and such a
        // point can still be within resabs of both.
        EXPECT_TRUE(a->test_point_tol(p, resabs));
        EXPECT_TRUE(b->test_point_tol(p, resabs));
        // Both normals are horizontal everywhere, so no move may change the height.
        EXPECT_NEAR(p.z(), start.z(), resabs);
    }
}

TEST_F(SfsfRelaxTest, TheModuleIsRegisteredAtLoad) {
    // Looking the module up by name must give the same object as the accessor, or a level set by
    // name would not reach the relaxation.
    EXPECT_EQ(find_module("sfsfsf"), &sfsfsf_module());
    // When the tests share one process, this also needs every earlier traced object to have put
    // the level back.
    EXPECT_EQ(sfsfsf_module().level, 0u);
}
