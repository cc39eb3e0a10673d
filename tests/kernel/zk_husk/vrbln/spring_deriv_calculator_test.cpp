// The slice derivative calculators: the entry and level contract, and the curve-curve kind in
// both formulations against closed-form slices and against differences of slices solved at
// nearby spine parameters, with the singular slices that stop level 1.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

// Compares each component against an absolute tolerance, so tol must suit the size of the values.
// The checks are non-fatal, and what names the quantity that missed.
void expect_near(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// What a calculator may write, as bytes: every field after the solved positions.
struct slice_image {
    unsigned char bytes[sizeof(v_bl_contacts)];
    // Copies the whole object, padding and pointers included. Equality is therefore bitwise and
    // stricter than comparing fields, and both images should be taken from the same slice, since
    // the padding of two separately built slices may differ.
    explicit slice_image(v_bl_contacts const &s) { memcpy(bytes, &s, sizeof bytes); }
    bool operator==(slice_image const &o) const { return memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

// Marks every derivative field of a slice, so that a write shows.
void mark_derivatives(v_bl_contacts &s, double m) {
    // The three components differ for a non-zero m (77 gives 77, -77, 154), so a write to one
    // component shows. The level, the solved positions, the plane and the two radii themselves are
    // left alone; a test that wants those spoiled does it itself.
    vector const M(m, -m, 2 * m);
    s.left_dv = s.right_dv = s.left_dvv = s.right_dvv = s.left_dvvv = s.right_dvvv = M;
    s.left_norm_dv = s.right_norm_dv = s.left_norm_dvv = s.right_norm_dvv = s.left_norm_dvvv = s.right_norm_dvvv = M;
    s.off_pt_dv = s.off_pt_dvv = s.off_pt_dvvv = M;
    s.left_rad_v = s.left_rad_vv = s.left_rad_vvv = s.right_rad_v = s.right_rad_vv = s.right_rad_vvv = m;
}

// Compares exactly, since an untouched field still holds the very bits stored. The radius
// derivatives are left out on purpose: they are refreshed even when level 1 fails, so they cannot
// be expected to keep the mark.
void expect_derivatives_marked(v_bl_contacts const &s, double m) {
    vector const M(m, -m, 2 * m);
    vector const *all[] = {&s.left_dv,       &s.right_dv,       &s.left_dvv,       &s.right_dvv,       &s.left_dvvv,
                           &s.right_dvvv,    &s.left_norm_dv,   &s.right_norm_dv,  &s.left_norm_dvv,   &s.right_norm_dvv,
                           &s.left_norm_dvvv, &s.right_norm_dvvv, &s.off_pt_dv,     &s.off_pt_dvv,      &s.off_pt_dvvv};
    for (vector const *v : all) {
        EXPECT_EQ(v->x(), M.x()) << "a derivative vector was written";
        EXPECT_EQ(v->y(), M.y());
        EXPECT_EQ(v->z(), M.z());
    }
}

class SliceDerivs : public SplsurTest {
protected:
    FACE *zplane = nullptr;  // z = 0
    FACE *xplane = nullptr;  // x = 0
    void SetUp() override {
        // The base fixture is set up first; the faces are then created inside an operation, as the
        // tests do for the extra planes they build.
        SplsurTest::SetUp();
        operation([&] {
            zplane = plane_face(unit_vector(0, 0, 1));
            xplane = plane_face(unit_vector(1, 0, 0));
        });
    }

    // Left curve lc on the plane z = 0 (the line (1, t, 0) by default), right the line
    // (0, t, 1) on the plane x = 0 (or on right_face), spine the y axis, the radius rad on
    // both sides, slicing curve as given.
    std::unique_ptr<curve_pair_blend> make(var_radius *rad, curve *slicing = nullptr, curve *lc = nullptr,
                                           FACE *right_face = nullptr) {
        // Takes ownership of lc, which is deleted when make returns, as are the right and defining
        // curves. Callers pass a freshly allocated curve and must not use it again. A null slicing
        // selects the ball formulation, a curve selects the planar one.
        std::unique_ptr<curve> l(lc != nullptr ? lc : line_curve(position(1, 0, 0), vector(0, 1, 0)));
        std::unique_ptr<curve> r(line_curve(position(0, 0, 1), vector(0, 1, 0)));
        std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
        std::unique_ptr<curve_pair_blend> b(new curve_pair_blend(zplane, l.get(),
                                                                 right_face != nullptr ? right_face : xplane, r.get(),
                                                                 def.get(), interval(0, 8), rad, slicing));
        // The range is the same 0 to 8 as the interval given to the constructor. With end radii 1
        // and 2 it makes the radius 1 + v/8, on which the closed forms rest.
        b->calibrate_radius(0, 8);
        return b;
    }
};

// r = a + b t + c t^2 over [0, 8] as a functional radius (a quadratic curve of (r, t)).
bs2_curve quadratic_radius(double a, double b, double c) {
    // Bezier coefficients of the quadratic: the middle one is r(0) plus half the span times r'(0),
    // hence 4b. With a = 1, b = 0, c = 1/16 they are 1, 1, 5, and the midpoint t = 4 gives 0.25 +
    // 0.5 + 1.25 = 2, which equals 1 + 16/16.
    double const r0 = a, r1 = a + 4.0 * b, r2 = a + 8.0 * b + 64.0 * c;
    // The second coordinates 0, 4, 8 are evenly spaced, so that coordinate equals the curve
    // parameter exactly and the curve reads as r against t.
    position const pts[3] = {position(r0, 0, 0), position(r1, 4, 0), position(r2, 8, 0)};
    // Triple knots at both ends make a single span; the count is 3 points + degree 2 + 1 = 6.
    double const knots[6] = {0, 0, 0, 8, 8, 8};
    return bs2_curve_from_ctrlpts(2, 0, 0, 0, 3, pts, nullptr, 0.0, 6, knots, 0.0);
}

// The ball between the lines (1, t, 0) and (0, t, 1) with radius r = 1 + v/8 has its centre at
// (x, v, x), x = (1 + sqrt(2 r^2 - 1))/2, contacts (1, v, 0) and (0, v, 1). The same slice in
// the planes y = v is the planar formulation's with the y axis as slicing curve.
struct line_pair_closed_form {
    // In the plane y = v both contacts are at distance r, which forces equal x and z and 2x^2 - 2x
    // + 1 - r^2 = 0. The larger root is used; at r = 1 it is 1 and the other is 0.
    double x[4];  // x and its first three derivatives
    explicit line_pair_closed_form(double v) {
        double const r = 1 + v / 8, r1 = 1.0 / 8;
        // q is the quantity under the root. As r is linear in v, the third derivative of q is
        // zero, which is why no such term appears in x[3].
        double const q = 2 * r * r - 1, q1 = 4 * r * r1, q2 = 4 * r1 * r1;
        double const sq = sqrt(q);
        x[0] = (1 + sq) / 2;
        // The chain rule on sqrt(q), halved. At v = 0, q = 1, q1 = 0.5 and q2 = 0.0625, giving
        // x[1] = 0.125, x[2] = -0.015625 and x[3] = 0.01171875.
        x[1] = q1 / (2 * sq) / 2;
        x[2] = (q2 / (2 * sq) - q1 * q1 / (4 * q * sq)) / 2;
        x[3] = (-3 * q1 * q2 / (4 * q * sq) + 3 * q1 * q1 * q1 / (8 * q * q * sq)) / 2;
    }
    // Meant for k from 1 to 3: the y component is the derivative of v, so order 0 would give 0
    // there instead of v.
    vector c(int k) const { return vector(x[k], k == 1 ? 1.0 : 0.0, x[k]); }
    vector contact(int k) const { return vector(0, k == 1 ? 1.0 : 0.0, 0); }
};

TEST_F(SliceDerivs, LinePairLevelsEqualTheClosedFormInBothFormulations) {
    struct ccase {
        bool planar;
        double v;
    } const cases[] = {{false, 0.0}, {false, 2.5}, {false, 7.0}, {true, 0.0}, {true, 3.0}, {true, 6.5}};
    for (ccase const &k : cases) {
        SCOPED_TRACE(testing::Message() << "planar " << k.planar << " v " << k.v);
        std::unique_ptr<curve_pair_blend> b =
            make(new var_rad_two_ends(1, 2), k.planar ? line_curve(position(0, 0, 0), vector(0, 1, 0)) : nullptr);
        line_pair_closed_form const f(k.v);
        // The start (1, v, 1) is near the larger root, the branch the closed form describes. The
        // check of off_pt below confirms that branch before any derivative is compared.
        ASSERT_TRUE(b->solve(k.v, position(1, k.v, 1), k.v, k.v));
        v_bl_contacts &s = *b->slice();
        EXPECT_NEAR(s.off_pt.x(), f.x[0], 1e-12);
        spring_deriv_calculator_crv_crv calc;
        calc.slice_derivs(b.get(), 3, &s);
        // Fatal, because the comparisons below would otherwise read levels that were never filled.
        ASSERT_EQ(s.num_derivs, 3);
        vector const *left[3] = {&s.left_dv, &s.left_dvv, &s.left_dvvv};
        vector const *right[3] = {&s.right_dv, &s.right_dvv, &s.right_dvvv};
        vector const *ln[3] = {&s.left_norm_dv, &s.left_norm_dvv, &s.left_norm_dvvv};
        vector const *rn[3] = {&s.right_norm_dv, &s.right_norm_dvv, &s.right_norm_dvvv};
        vector const *c[3] = {&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv};
        for (int k1 = 1; k1 <= 3; ++k1) {
            SCOPED_TRACE(k1);
            expect_near(*left[k1 - 1], f.contact(k1), 1e-9, "left contact");
            expect_near(*right[k1 - 1], f.contact(k1), 1e-9, "right contact");
            expect_near(*c[k1 - 1], f.c(k1), 1e-9, "centre");
            // The direction is centre minus contact, not scaled to unit length, so its derivatives
            // are plain differences of the two rates at every order.
            expect_near(*ln[k1 - 1], f.c(k1) - f.contact(k1), 1e-9, "left direction");
            expect_near(*rn[k1 - 1], f.c(k1) - f.contact(k1), 1e-9, "right direction");
        }
        // The radii as the blend gives them.
        EXPECT_DOUBLE_EQ(s.left_rad, 1 + k.v / 8);
        // The radius runs from 1 to 2 over a range of 8, so its slope is 1/8 and its second
        // derivative is zero.
        EXPECT_DOUBLE_EQ(s.right_rad_v, 0.125);
        EXPECT_DOUBLE_EQ(s.left_rad_vv, 0.0);
    }
}

TEST_F(SliceDerivs, TheFirstLevelAtTheStartIsTheOneGiven) {
    std::unique_ptr<curve_pair_blend> b = make(new var_rad_two_ends(1, 2));
    ASSERT_TRUE(b->solve(0.0, position(1, 0, 1), 0, 0));
    v_bl_contacts &s = *b->slice();
    spring_deriv_calculator_crv_crv calc;
    calc.slice_derivs(b.get(), 1, &s);
    ASSERT_EQ(s.num_derivs, 1);
    // Here r = 1, so the root is 1 and its rate is 4 * 1 * 0.125 / 2 = 0.25; half of that is 0.125
    // for x and z. The y rate is 1 because the slice moves along the spine with v.
    expect_near(s.off_pt_dv, vector(0.125, 1, 0.125), 1e-12, "centre");
    expect_near(s.left_dv, vector(0, 1, 0), 1e-12, "left");
    expect_near(s.right_dv, vector(0, 1, 0), 1e-12, "right");
    expect_near(s.left_norm_dv, s.off_pt_dv - s.left_dv, 1e-15, "left direction");
}

// Curved and tilted slices against differences of slices solved at nearby v.
TEST_F(SliceDerivs, LevelsAgreeWithDifferencesOfSolvedSlices) {
    struct ccase {
        char const *name;
        bool circle;      // the left curve a circle of radius 5 through (1, 0, 0) in z = 0
        double tilt;      // slicing curve along (tilt, 1, 0); < 0: none
        bool quadratic;   // radius 1 + v/8 or the functional 1 + v^2/16
        // Rows that leave this out get false. Rows that set it keep tilt negative, so that only
        // one slicing curve is ever allocated.
        bool sliced_by_circle = false;  // slicing curve the circle of radius 8 about (-8, 0, 0)
    } const cases[] = {
        {"circle, ball", true, -1, false},
        {"circle, ball, quadratic radius", true, -1, true},
        {"lines, tilted planes", false, 0.3, false},
        {"circle, tilted planes", true, 0.3, true},
        // The plane normal turns: its third derivative enters the third level.
        {"lines, planes normal to a circle", false, -1, false, true},
        {"circle, planes normal to a circle", true, -1, true, true},
    };
    // The step trades truncation against rounding. The third difference divides by 2h^3 = 1.6e-8,
    // so errors near 1e-13 in the solved positions can grow to a few 1e-5; that is why its
    // tolerance is 1e-4 while the lower orders use 1e-6.
    double const v0 = 1.0, h = 2e-3;
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        auto blend = [&] {
            curve *sl = k.tilt >= 0 ? line_curve(position(0, 0, 0), vector(k.tilt, 1, 0)) : nullptr;
            if (k.sliced_by_circle)
                sl = new ellipse(position(-8, 0, 0), unit_vector(0, 0, 1), vector(8, 0, 0), 1.0);
            // The major axis points to (1, 0, 0), so parameter 0 is there, and about +z the circle
            // then heads towards negative y.
            curve *lc = k.circle ? new ellipse(position(6, 0, 0), unit_vector(0, 0, 1), vector(-5, 0, 0), 1.0)
                                 : nullptr;
            var_radius *rad = nullptr;
            if (k.quadratic)
                rad = new var_rad_functional(quadratic_radius(1, 0, 1.0 / 16));
            else
                rad = new var_rad_two_ends(1, 2);
            return make(rad, sl, lc);
        };
        std::unique_ptr<curve_pair_blend> b = blend();
        // The solved centre, contacts at v.
        position c = position(1, v0, 1);
        // Parameter guess for the circle: y is about -5s near s = 0, so reaching y = 1 takes s =
        // -0.2. For the straight left line the same value is just a rough start.
        double s = -v0 / 5, t = v0;
        // Each solve starts from the same c, s and t, so a sample does not depend on the order of
        // the calls. The results are copied out because the next solve works on the same blend.
        auto at = [&](double v, vector out[3]) {
            EXPECT_TRUE(b->solve(v, c, s, t));
            v_bl_contacts const &S = *b->slice();
            out[0] = S.off_pt - position(0, 0, 0);
            out[1] = S.left_cvec->P() - position(0, 0, 0);
            out[2] = S.right_cvec->P() - position(0, 0, 0);
        };
        vector m2[3], m1[3], z[3], p1[3], p2[3];
        at(v0 - 2 * h, m2);
        at(v0 - h, m1);
        at(v0 + h, p1);
        at(v0 + 2 * h, p2);
        // Solved last on purpose: the calculator reads the blend's current slice, which must be
        // the one at v0 and not at a neighbour.
        at(v0, z);
        v_bl_contacts &S = *b->slice();
        spring_deriv_calculator_crv_crv calc;
        calc.slice_derivs(b.get(), 3, &S);
        ASSERT_EQ(S.num_derivs, 3);
        vector const *got[3][3] = {{&S.off_pt_dv, &S.off_pt_dvv, &S.off_pt_dvvv},
                                   {&S.left_dv, &S.left_dvv, &S.left_dvvv},
                                   {&S.right_dv, &S.right_dvv, &S.right_dvvv}};
        char const *what[3] = {"centre", "left", "right"};
        for (int q = 0; q < 3; ++q) {
            // Central differences, with errors of order h^2. For a cubic v^3 about 0 the third one
            // gives (8 - 2 - 2 + 8)h^3 / 2h^3 = 6, the exact third derivative.
            vector const d1 = (p1[q] - m1[q]) / (2 * h);
            vector const d2 = (p1[q] - 2.0 * z[q] + m1[q]) / (h * h);
            vector const d3 = (p2[q] - 2.0 * p1[q] + 2.0 * m1[q] - m2[q]) / (2 * h * h * h);
            expect_near(*got[q][0], d1, 1e-6, what[q]);
            expect_near(*got[q][1], d2, 1e-6, what[q]);
            expect_near(*got[q][2], d3, 1e-4, what[q]);
        }
        expect_near(S.left_norm_dvv, S.off_pt_dvv - S.left_dvv, 1e-12, "left direction");
        expect_near(S.right_norm_dvvv, S.off_pt_dvvv - S.right_dvvv, 1e-12, "right direction");
    }
}

// What nderiv and the slice's level allow, and what a failing first level leaves.
TEST_F(SliceDerivs, TheEntryAndTheLevelsKeepTheirContract) {
    struct ccase {
        char const *name;
        // The left line runs along x while the plane's normal is y. The tangent has no component
        // along the normal, so no finite contact speed can follow the plane as v grows.
        bool tangent_in_plane;  // planar formulation with the left tangent in the plane: level 1 fails
        int level_before, nderiv, level_after;
        bool untouched;  // the slice exactly as it was
    } const cases[] = {
        {"nderiv 0", false, 0, 0, 0, true},
        {"nderiv -2", false, 0, -2, 0, true},
        {"an unsolved slice", false, -1, 3, -1, true},
        {"nderiv 5 fills three levels", false, 0, 5, 3, false},
        {"nderiv 1", false, 0, 1, 1, false},
        {"nderiv 2", false, 0, 2, 2, false},
        {"a lower level asked of a slice at 3", false, 3, 1, 1, false},
        {"level 1 fails", true, 0, 3, 0, false},
        {"level 1 fails on a slice that held level 2", true, 2, 3, 2, false},
    };
    double const m = 77.0;
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        curve *lc = k.tangent_in_plane ? line_curve(position(0, 0, 0), vector(1, 0, 0)) : nullptr;
        std::unique_ptr<curve_pair_blend> b =
            make(new var_rad_two_ends(1, 2), line_curve(position(0, 0, 0), vector(0, 1, 0)), lc);
        double const v = 2.0;
        line_pair_closed_form const f(v);
        b->place(v, position(f.x[0], v, f.x[0]), k.tangent_in_plane ? 1.0 : v, v);
        v_bl_contacts &s = *b->slice();
        mark_derivatives(s, m);
        // Values that no row would produce, so a refreshed plane can be told from one left as it
        // was.
        s.plane_pt = position(9, 9, 9);
        s.plane_norm = vector(9, 9, 9);
        s.num_derivs = k.level_before;
        // A slice with derivatives is the blend's radius cache: it holds the true radii.
        bool const cached = k.level_before > 0;
        if (cached) {
            s.left_rad = s.right_rad = 1 + v / 8;
            s.left_rad_v = s.right_rad_v = 0.125;
            s.left_rad_vv = s.right_rad_vv = s.left_rad_vvv = s.right_rad_vvv = 0;
        } else {
            // The true radius at v = 2 is 1.25, so the check below can only pass if the calculator
            // has replaced the 42.
            s.left_rad = s.right_rad = 42;
        }
        // Taken after all the marking and directly before the call, so any difference comes from
        // the calculator.
        slice_image const before(s);
        spring_deriv_calculator_crv_crv calc;
        calc.slice_derivs(b.get(), k.nderiv, &s);
        // The level can fall as well as rise: asking 1 of a slice at 3 leaves 1. A failing first
        // level instead keeps the number it found, 0 or 2.
        EXPECT_EQ(s.num_derivs, k.level_after);
        if (k.untouched) {
            EXPECT_TRUE(slice_image(s) == before);
            continue;
        }
        // The plane and the radii are refreshed whatever the levels do.
        expect_near(s.plane_pt - position(0, 0, 0), vector(0, v, 0), 1e-12, "plane point");
        expect_near(s.plane_norm, vector(0, 1, 0), 1e-12, "plane normal");
        EXPECT_DOUBLE_EQ(s.left_rad, 1 + v / 8);
        EXPECT_DOUBLE_EQ(s.right_rad, 1 + v / 8);
        int const asked = k.nderiv > 3 ? 3 : k.nderiv;
        double const *lr[3] = {&s.left_rad_v, &s.left_rad_vv, &s.left_rad_vvv};
        double const *rr[3] = {&s.right_rad_v, &s.right_rad_vv, &s.right_rad_vvv};
        for (int i = 0; i < 3; ++i) {
            // Orders not asked for keep the mark unless the slice was a cache with true values.
            // Asking 1 of a fresh slice gives 0.125, 77, 77; of a slice at 3 it gives 0.125, 0, 0.
            // A failing level 1 with three asked still gives 0.125, 0, 0.
            double const want = i >= asked && !cached ? m : i == 0 ? 0.125 : 0.0;
            EXPECT_EQ(*lr[i], want) << "left radius derivative " << i + 1;
            EXPECT_EQ(*rr[i], want) << "right radius derivative " << i + 1;
        }
        if (k.tangent_in_plane) {
            expect_derivatives_marked(s, m);
            continue;
        }
        // The levels reached are written, the others not.
        vector const *c[3] = {&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv};
        for (int i = 0; i < 3; ++i)
            if (i < k.level_after)
                expect_near(*c[i], f.c(i + 1), 1e-9, "centre");
            else
                EXPECT_EQ(c[i]->x(), m) << "level " << i + 1 << " written";
    }
}

TEST_F(SliceDerivs, SingularSlicesStopTheFirstLevel) {
    FACE *near_z = nullptr;
    // The x component is the sine of the angle to the z axis; its square is 25e-10, so the normal
    // has unit length.
    operation([&] { near_z = plane_face(unit_vector(5e-5, 0, sqrt(1 - 25e-10))); });
    struct ccase {
        char const *name;
        bool planar, circle;
        double radius;  // constant radius; 0: 1 + v/8
        int solve;      // solve from c, else place c with contacts at s, t
        // With L = (1, 1, 0) and R = (0, 1, 1), the centre (0.5, 1, 0.5) gives the opposite
        // vectors (-0.5, 0, 0.5) and (0.5, 0, -0.5). The centre (1, 2, 0) gives c - L = (0, 1, 0),
        // which is the plane normal itself.
        position c;
        double s, t;
        // The two rows with radius 0.7072 differ in this alone. The solved centre has x near
        // 0.508, and the cross product of c - L and c - R has length about 0.016. That lies
        // between 1e-5 and 0.1, the tolerances the next test expects for perpendicular and for
        // nearly parallel faces, so one row succeeds and the other stops.
        bool nearly_parallel;  // right face nearly parallel to the left one
        int level_after;
    } const cases[] = {
        {"ball, c - L parallel to c - R", false, false, 0, 0, position(0.5, 1, 0.5), 1, 1, false, 0},
        {"planar, c - L parallel to c - R", true, false, 0, 0, position(0.5, 1, 0.5), 1, 1, false, 0},
        {"ball, N in the plane of c - L and c - R", false, false, 0, 0, position(1, 2, 0), 1, 1, false, 0},
        {"planar, N in the plane of c - L and c - R", true, false, 0, 0, position(1, 2, 0), 1, 1, false, 0},
        {"ball, centre at the centre of curvature", false, true, 0, 0, position(6, 0, 0), 0, 0, false, 0},
        {"ball, small D, perpendicular normals", false, false, 0.7072, 1, position(0.6, 1, 0.6), 1, 1, false, 3},
        {"ball, small D, nearly parallel normals", false, false, 0.7072, 1, position(0.6, 1, 0.6), 1, 1, true, 0},
    };
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        var_radius *rad = k.radius > 0 ? static_cast<var_radius *>(new var_rad_two_ends(k.radius, k.radius))
                                       : new var_rad_two_ends(1, 2);
        curve *lc = k.circle ? new ellipse(position(6, 0, 0), unit_vector(0, 0, 1), vector(-5, 0, 0), 1.0) : nullptr;
        std::unique_ptr<curve_pair_blend> b =
            make(rad, k.planar ? line_curve(position(0, 0, 0), vector(0, 1, 0)) : nullptr, lc,
                 k.nearly_parallel ? near_z : nullptr);
        // Solving is only possible where the centre fits the radius: 0.7072 is just above half the
        // distance between the lines, sqrt(2)/2. The other centres do not fit a radius of 1.125 at
        // v = 1, so they are placed directly.
        if (k.solve)
            ASSERT_TRUE(b->solve(1.0, k.c, k.s, k.t));
        else
            b->place(1.0, k.c, k.s, k.t);
        v_bl_contacts &s = *b->slice();
        mark_derivatives(s, 5.0);
        spring_deriv_calculator_crv_crv calc;
        calc.slice_derivs(b.get(), 3, &s);
        EXPECT_EQ(s.num_derivs, k.level_after);
        if (k.level_after == 0)
            expect_derivatives_marked(s, 5.0);
    }
}

TEST_F(SliceDerivs, TheThresholdFollowsTheAngleBetweenTheContactNormals) {
    struct ccase {
        // The sine is that between the right face's normal and the z axis. The tolerance grows as
        // the normals close up: 1 and 0.03 share 1e-5, 0.01 gets 1e-3 and 5e-5 gets 0.1.
        double sine, tol;
    } const cases[] = {{1.0, 1e-5}, {0.03, 1e-5}, {0.01, 1e-3}, {5e-5, 0.1}};
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.sine);
        FACE *f = nullptr;
        operation([&] { f = plane_face(unit_vector(k.sine, 0, sqrt(1 - k.sine * k.sine))); });
        std::unique_ptr<curve_pair_blend> b = make(new var_rad_two_ends(1, 2), nullptr, nullptr, f);
        b->place(1.0, position(1, 1, 1), 1, 1);
        // Compared exactly, so the function has to return these very constants and not a value
        // computed from the sine.
        EXPECT_EQ(contact_angle_tolerance(b->slice()), k.tol);
    }
}

TEST_F(SliceDerivs, AFixedWidthCurvePairKeepsItsLevel) {
    std::unique_ptr<curve_pair_blend> b = make(new var_rad_fixed_width(1.0));
    // Guards the premise: the width, not a radius function, sets the size of the ball here, which
    // is the case the fixed-width entry is called for.
    ASSERT_TRUE(b->implicit_radius());
    b->place(1.0, position(1, 1, 1), 1, 1);
    v_bl_contacts &s = *b->slice();
    mark_derivatives(s, 3.0);
    slice_image const before(s);
    spring_deriv_calculator_crv_crv calc;
    calc.slice_derivs_FW(b.get(), 3, &s);
    // Covers the plane, the radii and the level as well, so unlike a failing level 1 this entry
    // refreshes nothing. The last check adds that the level it kept is 0.
    EXPECT_TRUE(slice_image(s) == before);
    EXPECT_EQ(s.num_derivs, 0);
}

}  // namespace
