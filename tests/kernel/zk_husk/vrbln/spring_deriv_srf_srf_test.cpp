// The surface-surface slice derivative calculator, its three levels in both formulations, on slices
// placed in closed form: two planes, a plane and a cylinder, tilted slicing planes, a convex
// blend and a reversed support.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"
#include "tests/kernel/zk_husk/vrbln/placed_slice_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

// A surface-surface kind whose slices the tests place: contacts and centre given, the radii
// the radius functions'.
class placed_blend : public placed_slice_blend {
public:
    placed_blend(FACE *left, FACE *right, curve *def, interval const &vr, var_radius *rad, int convex,
                 curve *slicing)
        : placed_slice_blend(left, right, def, vr, rad, convex, slicing) {}
    placed_blend(placed_blend const &o) = default;
    int type() const override { return 9203; }
    char const *type_name() const override { return "testplacedblend"; }
    subtrans_object *copy() const override { return new placed_blend(*this); }

    void place(double v, position const &L, position const &R, position const &O) const {
        place_slice(v, L, R, O, [&](v_bl_contacts &S) {
            left_radius(v, &S.left_rad);
            right_radius(v, &S.right_rad);
        });
    }
};

void expect_near(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// r = a + b t + c t^2 over [0, 8] as a functional radius (a quadratic curve of (r, t)).
bs2_curve quadratic_radius(double a, double b, double c) {
    double const r0 = a, r1 = a + 4.0 * b, r2 = a + 8.0 * b + 64.0 * c;
    position const pts[3] = {position(r0, 0, 0), position(r1, 4, 0), position(r2, 8, 0)};
    double const knots[6] = {0, 0, 0, 8, 8, 8};
    return bs2_curve_from_ctrlpts(2, 0, 0, 0, 3, pts, nullptr, 0.0, 6, knots, 0.0);
}

position at(vector const &v) { return position(0, 0, 0) + v; }

// The radius of most cases: 1 + v^2/16 over [0, 8] when quadratic, else running from 1 to end.
var_radius *test_radius(bool quadratic, double end) {
    if (quadratic)
        return new var_rad_functional(quadratic_radius(1, 0, 1.0 / 16));
    return new var_rad_two_ends(1, end);
}

// The faces on the planes z = 0 (left) and x = 0 (right).
void two_plane_faces(FACE **left, FACE **right) {
    operation([&] {
        *left = plane_face(unit_vector(0, 0, 1));
        *right = plane_face(unit_vector(1, 0, 0));
    });
}

// The closed-form slice (centre, left contact, right contact) at v - 2d .. v + 2d.
template <class SliceAt>
void five_slices(SliceAt const &slice_at, double v, double d, vector f[5][3]) {
    for (int i = 0; i < 5; ++i)
        slice_at(v + (i - 2) * d, f[i]);
}

// The slice's three levels of the centre and the contacts against five-point differences of
// the closed-form slices f at step d.
void expect_levels_match_differences(v_bl_contacts const &s, vector const f[5][3], double d) {
    vector const *got[3][3] = {{&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv},
                               {&s.left_dv, &s.left_dvv, &s.left_dvvv},
                               {&s.right_dv, &s.right_dvv, &s.right_dvvv}};
    char const *what[3] = {"centre", "left", "right"};
    for (int q = 0; q < 3; ++q) {
        // Five-point differences, errors of order d^4 and d^2.
        vector const d1 = (f[0][q] - 8.0 * f[1][q] + 8.0 * f[3][q] - f[4][q]) / (12 * d);
        vector const d2 = (-1.0 * f[0][q] + 16.0 * f[1][q] - 30.0 * f[2][q] + 16.0 * f[3][q] - f[4][q]) / (12 * d * d);
        vector const d3 = (-1.0 * f[0][q] + 2.0 * f[1][q] - 2.0 * f[3][q] + f[4][q]) / (2 * d * d * d);
        expect_near(*got[q][0], d1, 1e-7, what[q]);
        expect_near(*got[q][1], d2, 1e-6, what[q]);
        expect_near(*got[q][2], d3, 1e-4, what[q]);
    }
}

class SrfSrfDerivs : public SplsurTest {};

TEST_F(SrfSrfDerivs, TheFirstLevelOnClosedFormSlices) {
    // The centre, contacts and their first derivatives at v for radius r, slope r1.
    struct expected {
        vector O, L, R, O1, L1, R1, nL1, nR1, O2, L2, R2, nR2, O3, L3, R3, nR3;
    };
    struct ccase {
        char const *name;
        // 0 two planes, 1 plane and cylinder, 2 two planes in tilted slicing planes, 3 plane and
        // cylinder with the spine as slicing curve (the planar formulation, same slices as 1)
        int geometry;
        int convex, reversed_left;
        double v;
        bool quadratic;  // radius 1 + v^2/16 in place of 1 + v/8
    } const cases[] = {
        {"two planes", 0, 0, 0, 0.0, false},
        {"two planes, later", 0, 0, 0, 5.0, false},
        {"two planes, quadratic radius", 0, 0, 0, 3.0, true},
        {"two planes, convex", 0, 1, 0, 2.0, true},
        {"two planes, the left reversed", 0, 0, 1, 2.0, true},
        {"plane and cylinder", 1, 0, 0, 0.7, false},
        {"plane and cylinder, later", 1, 0, 0, 2.5, false},
        {"tilted slicing planes", 2, 0, 0, 1.5, false},
        {"tilted slicing planes, quadratic radius", 2, 0, 0, 2.5, true},
        {"plane and cylinder, planar", 3, 0, 0, 0.7, false},
        {"plane and cylinder, planar, later", 3, 0, 0, 2.5, false},
    };
    double const a = 0.3, k = sqrt(1 + a * a);
    for (ccase c : cases) {
        SCOPED_TRACE(c.name);
        bool const planar_cylinder = c.geometry == 3;
        if (planar_cylinder)
            c.geometry = 1;
        FACE *left = nullptr, *right = nullptr;
        operation([&] {
            left = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), c.reversed_left);
            if (c.geometry == 1)
                right = new FACE(nullptr, nullptr,
                                 new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0), 0);
            else
                right = plane_face(unit_vector(1, 0, 0));
        });
        double const top = c.geometry == 1 ? 3.0 : 8.0;
        std::unique_ptr<curve> def(c.geometry == 1 ? static_cast<curve *>(new ellipse(
                                                         position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0))
                                                   : line_curve(position(0, 0, 0), vector(0, 1, 0)));
        curve *slicing = c.geometry == 2 ? line_curve(position(0, 0, 0), vector(a, 1, 0))
                         : planar_cylinder ? def->make_copy()
                                           : nullptr;
        var_radius *rad = test_radius(c.quadratic, 1 + top / 8);
        placed_blend b(left, right, def.get(), interval(0, top), rad, c.convex, slicing);
        b.calibrate_radius(0, top);
        double const v = c.v;
        double const r = c.quadratic ? 1 + v * v / 16 : 1 + v / 8, r1 = c.quadratic ? v / 8 : 0.125,
                     r2 = c.quadratic ? 0.125 : 0.0;
        expected e;
        vector const zero(0, 0, 0);
        if (c.geometry == 0) {
            // Concave: the centre on the normals' side; convex or reversed: across that face.
            double const sx = c.convex ? -1 : 1, sz = c.convex || c.reversed_left ? -1 : 1;
            e = {vector(sx * r, v, sz * r), vector(sx * r, v, 0), vector(0, v, sz * r),
                 vector(sx * r1, 1, sz * r1), vector(sx * r1, 1, 0), vector(0, 1, sz * r1), zero, zero,
                 vector(sx * r2, 0, sz * r2), vector(sx * r2, 0, 0), vector(0, 0, sz * r2), zero, zero, zero, zero,
                 zero};
        } else if (c.geometry == 1) {
            vector const ur(cos(v), sin(v), 0), ut(-sin(v), cos(v), 0), z(0, 0, 1);
            vector const L2 = r2 * ur + 2 * r1 * ut - (2 + r) * ur;
            vector const L3 = -3 * r1 * ur + (3 * r2 - (2 + r)) * ut;  // the radius is linear here
            e = {(2 + r) * ur + r * z, (2 + r) * ur, 2 * ur + r * z, r1 * ur + (2 + r) * ut + r1 * z,
                 r1 * ur + (2 + r) * ut, 2 * ut + r1 * z, zero, ut, L2 + r2 * z, L2, -2 * ur + r2 * z, -ur,
                 L3, L3, -2 * ut, -ut};
        } else {
            double const ox = r / k, oy = v - a * ox;
            e = {vector(ox, oy, r), vector(ox, oy, 0), vector(0, oy + a * r / k, r),
                 vector(r1 / k, 1 - a * r1 / k, r1), vector(r1 / k, 1 - a * r1 / k, 0), vector(0, 1, r1), zero, zero,
                 vector(r2 / k, -a * r2 / k, r2), vector(r2 / k, -a * r2 / k, 0), vector(0, 0, r2), zero,
                 zero, zero, zero, zero};
        }
        b.place(v, at(e.L), at(e.R), at(e.O));
        v_bl_contacts &s = *b.slice();
        expect_near(s.left_svec->P() - at(e.L), zero, 1e-12, "left contact placed");
        expect_near(s.right_svec->P() - at(e.R), zero, 1e-12, "right contact placed");
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs(&b, 3, &s);
        ASSERT_EQ(s.num_derivs, 3);
        expect_near(s.off_pt_dv, e.O1, 1e-9, "centre");
        expect_near(s.left_dv, e.L1, 1e-9, "left contact");
        expect_near(s.right_dv, e.R1, 1e-9, "right contact");
        expect_near(s.left_norm_dv, e.nL1, 1e-9, "left normal");
        // The derivative written is that of the unit P_u x P_w, which on the cylinder may point
        // inwards: then it turns as -(cos v, sin v, 0).
        vector const uvn = s.right_svec->Pu() * s.right_svec->Pv();
        vector const nR1 = c.geometry != 1 || uvn % vector(cos(v), sin(v), 0) > 0 ? e.nR1 : -e.nR1;
        expect_near(s.right_norm_dv, nR1, 1e-9, "right normal");
        {
            expect_near(s.off_pt_dvv, e.O2, 1e-9, "centre, second");
            expect_near(s.left_dvv, e.L2, 1e-9, "left contact, second");
            expect_near(s.right_dvv, e.R2, 1e-9, "right contact, second");
            expect_near(s.left_norm_dvv, zero, 1e-9, "left normal, second");
            expect_near(s.right_norm_dvv, nR1 % e.nR1 >= 0 ? e.nR2 : -e.nR2, 1e-9, "right normal, second");
            expect_near(s.off_pt_dvvv, e.O3, 1e-8, "centre, third");
            expect_near(s.left_dvvv, e.L3, 1e-8, "left contact, third");
            expect_near(s.right_dvvv, e.R3, 1e-8, "right contact, third");
            expect_near(s.left_norm_dvvv, zero, 1e-8, "left normal, third");
            expect_near(s.right_norm_dvvv, nR1 % e.nR1 >= 0 ? e.nR3 : -e.nR3, 1e-8, "right normal, third");
        }
        // The radii as the radius functions give them, whatever the signs of the working copies.
        EXPECT_DOUBLE_EQ(s.left_rad, r);
        EXPECT_DOUBLE_EQ(s.right_rad_v, r1);
    }
}

}  // namespace

namespace {

// A contact at a cone's apex has no normal: level 1 fails with nothing written; a slice asked
// for more than the first level stays there.
TEST_F(SrfSrfDerivs, ASingularContactOrAHigherLevelLeavesTheSliceAsItWas) {
    double const h = sqrt(0.5);
    FACE *cone_face = nullptr, *right = nullptr;
    operation([&] {
        cone_face = new FACE(nullptr, nullptr, new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0,
                                                        h, h),
                             0);
        right = plane_face(unit_vector(1, 0, 0));
    });
    std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
    placed_blend b(cone_face, right, def.get(), interval(0, 8), new var_rad_two_ends(1, 2), 0, nullptr);
    b.calibrate_radius(0, 8);
    v_bl_contacts &s = *b.slice();
    // The apex is one of the axis points at the base radius times the cotangent.
    position apex;
    bool found = false;
    for (double z : {-1.0, 1.0}) {
        b.place(1.0, position(0, 0, z), position(0, 1, 1), position(1, 1, 1));
        if ((s.left_svec->P() - position(0, 0, z)).len() < 1e-9 && (s.left_svec->Pu() * s.left_svec->Pv()).len() < resnor) {
            apex = position(0, 0, z);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    b.place(1.0, apex, position(0, 1, 1), position(1, 1, 1));
    vector const M(7, 7, 7);
    s.left_dv = s.right_dv = s.off_pt_dv = s.left_norm_dv = M;
    spring_deriv_calculator_srf_srf calc;
    calc.slice_derivs(&b, 3, &s);
    EXPECT_EQ(s.num_derivs, 0);
    vector const *all[] = {&s.left_dv, &s.right_dv, &s.off_pt_dv, &s.left_norm_dv};
    for (vector const *v : all)
        EXPECT_EQ(v->x(), 7.0);
    // The plane and the radii are written all the same.
    EXPECT_DOUBLE_EQ(s.left_rad, 1.125);
    EXPECT_DOUBLE_EQ(s.left_rad_v, 0.125);
}

}  // namespace

namespace {

// Nothing asked, or an unsolved slice: the slice exactly as it was, bytes and all.
TEST_F(SrfSrfDerivs, NothingAskedLeavesTheSliceAsItWas) {
    FACE *left = nullptr, *right = nullptr;
    two_plane_faces(&left, &right);
    std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
    placed_blend b(left, right, def.get(), interval(0, 8), new var_rad_two_ends(1, 2), 0, nullptr);
    b.calibrate_radius(0, 8);
    struct ccase {
        int nderiv, level;
    } const cases[] = {{0, 0}, {-1, 0}, {3, -1}};
    for (ccase const &k : cases) {
        SCOPED_TRACE(testing::Message() << k.nderiv << " " << k.level);
        b.place(2.0, position(1.25, 2, 0), position(0, 2, 1.25), position(1.25, 2, 1.25));
        v_bl_contacts &s = *b.slice();
        s.plane_pt = position(9, 9, 9);
        s.left_rad = 42;
        s.num_derivs = k.level;
        unsigned char before[sizeof(v_bl_contacts)];
        memcpy(before, &s, sizeof before);
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs(&b, k.nderiv, &s);
        EXPECT_EQ(memcmp(before, &s, sizeof before), 0);
    }
}

}  // namespace

namespace {

// The ball between the plane z = 0 and the sphere of radius 2 about the origin, in the planes
// through the z axis at angle v: centre h(v) (cos v, sin v, 0) + r (0, 0, 1) with
// h = sqrt((2 + r)^2 - r^2), the sphere contact 2 O / (2 + r). The sphere's normal length
// varies along the track; the levels against differences of these closed-form positions.
TEST_F(SrfSrfDerivs, PlaneAndSphereLevelsAgreeWithDifferencesOfTheClosedForm) {
    FACE *left = nullptr, *right = nullptr;
    operation([&] {
        left = plane_face(unit_vector(0, 0, 1));
        right = new FACE(nullptr, nullptr, new SPHERE(position(0, 0, 0), 2.0), 0);
    });
    std::unique_ptr<curve> def(new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0));
    struct ccase {
        bool quadratic;
        double v;
    } const cases[] = {{false, 0.4}, {false, 1.9}, {true, 0.8}, {true, 2.6}};
    for (ccase const &k : cases) {
        SCOPED_TRACE(testing::Message() << k.quadratic << " " << k.v);
        var_radius *rad = test_radius(k.quadratic, 1.375);
        placed_blend b(left, right, def.get(), interval(0, k.quadratic ? 8 : 3), rad, 0, nullptr);
        b.calibrate_radius(0, k.quadratic ? 8 : 3);
        auto slice_at = [&](double v, vector out[3]) {
            double const r = k.quadratic ? 1 + v * v / 16 : 1 + v / 8;
            double const h = sqrt((2 + r) * (2 + r) - r * r);
            vector const O = h * vector(cos(v), sin(v), 0) + r * vector(0, 0, 1);
            out[0] = O;
            out[1] = h * vector(cos(v), sin(v), 0);
            out[2] = (2 / (2 + r)) * O;
        };
        double const d = 1e-2;
        vector f[5][3];
        five_slices(slice_at, k.v, d, f);
        b.place(k.v, at(f[2][1]), at(f[2][2]), at(f[2][0]));
        v_bl_contacts &s = *b.slice();
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs(&b, 3, &s);
        ASSERT_EQ(s.num_derivs, 3);
        expect_levels_match_differences(s, f, d);
        // The sphere's unit normal is the contact over 2: its derivatives are the contact's over 2.
        vector const sgn = s.right_svec->Pu() * s.right_svec->Pv();
        double const w = sgn % (s.right_svec->P() - position(0, 0, 0)) > 0 ? 0.5 : -0.5;
        expect_near(s.right_norm_dv, w * s.right_dv, 1e-9, "sphere normal");
        expect_near(s.right_norm_dvv, w * s.right_dvv, 1e-9, "sphere normal, second");
        expect_near(s.right_norm_dvvv, w * s.right_dvvv, 1e-9, "sphere normal, third");
    }
}

}  // namespace

namespace {

// The planar formulation between z = 0 and x = 0 with the y axis as spine and the circle of
// radius c about (-c, 0, 0) as slicing curve: the plane at v holds the z axis direction and
// h = (c, v, 0)/|(c, v, 0)|, so the in-plane normals are z and h, and the slice is
// L = (0, v, 0) + r h, R = (0, v, 0) + r z, O = (0, v, 0) + r (h + z). All three levels against
// five-point differences of these positions; the surface normals are constant.
TEST_F(SrfSrfDerivs, PlanarLevelsOnATurningPlaneAgreeWithDifferences) {
    FACE *left = nullptr, *right = nullptr;
    two_plane_faces(&left, &right);
    std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
    struct ccase {
        double c;  // radius of the slicing circle
        bool quadratic;
        double v;
    } const cases[] = {{8, false, 0.5}, {8, true, 2.0}, {3, true, 1.2}, {3, false, -0.8}};
    for (ccase const &k : cases) {
        SCOPED_TRACE(testing::Message() << k.c << " " << k.quadratic << " " << k.v);
        var_radius *rad = test_radius(k.quadratic, 2);
        curve *slicing = new ellipse(position(-k.c, 0, 0), unit_vector(0, 0, 1), vector(k.c, 0, 0), 1.0);
        placed_blend b(left, right, def.get(), interval(-4, 8), rad, 0, slicing);
        b.calibrate_radius(0, 8);
        auto slice_at = [&](double v, vector out[3]) {
            double rl = 0;
            b.left_radius(v, &rl);
            vector const h = normalise(vector(k.c, v, 0)), y(0, v, 0), z(0, 0, 1);
            out[0] = y + rl * (h + z);
            out[1] = y + rl * h;
            out[2] = y + rl * z;
        };
        double const d = 1e-2;
        vector f[5][3];
        five_slices(slice_at, k.v, d, f);
        b.place(k.v, at(f[2][1]), at(f[2][2]), at(f[2][0]));
        v_bl_contacts &s = *b.slice();
        ASSERT_LT(fabs(s.plane_norm % (f[2][0] - (s.plane_pt - position(0, 0, 0)))), 1e-12);
        vector const M(5, 5, 5);
        s.left_norm_dv = s.right_norm_dvv = s.left_norm_dvvv = M;
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs(&b, 3, &s);
        ASSERT_EQ(s.num_derivs, 3);
        expect_levels_match_differences(s, f, d);
        // The contact normals' derivatives are written, by the ball rule: zero on planes.
        vector const zero(0, 0, 0);
        vector const *normals[] = {&s.left_norm_dv,  &s.right_norm_dv,  &s.left_norm_dvv,
                                   &s.right_norm_dvv, &s.left_norm_dvvv, &s.right_norm_dvvv};
        for (vector const *n : normals)
            expect_near(*n, zero, 1e-12, "normal");
    }
}

}  // namespace

namespace {

// r = 1 + c (t - 4)^3 over [0, 8] as a functional radius: r' = r'' = 0 and r''' = 6c at 4.
bs2_curve cubic_radius(double c) {
    double const q = 64.0 * c;
    position const pts[4] = {position(1 - q, 0, 0), position(1 + q, 8.0 / 3, 0), position(1 - q, 16.0 / 3, 0),
                             position(1 + q, 8, 0)};
    double const knots[8] = {0, 0, 0, 0, 8, 8, 8, 8};
    return bs2_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 0.0);
}

// A rate of 1/resnor or more stops its level: between z = 0 and x = 0 the contacts' parameter
// rates at the second and third levels are the radius's second and third derivatives, so a
// radius that bends hard enough at v = 4 reaches the guard there and a milder one does not.
TEST_F(SrfSrfDerivs, TheRateGuardsStopTheHigherLevels) {
    FACE *left = nullptr, *right = nullptr;
    two_plane_faces(&left, &right);
    std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
    struct ccase {
        char const *name;
        bool cubic;  // else r = 1 + c (t - 4)^2: r'' = 2c at 4
        double c;
        int level_after;
    } const cases[] = {
        {"second derivative 2e10", false, 1e10, 1},
        {"second derivative 2e8", false, 1e8, 3},
        {"third derivative 6e10", true, 1e10, 2},
        {"third derivative 6e8", true, 1e8, 3},
    };
    for (bool planar : {false, true}) {
        for (ccase const &k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << (planar ? ", planar" : ", ball"));
            var_radius *rad = new var_rad_functional(k.cubic ? cubic_radius(k.c)
                                                             : quadratic_radius(1 + 16 * k.c, -8 * k.c, k.c));
            placed_blend b(left, right, def.get(), interval(0, 8), rad, 0,
                           planar ? line_curve(position(0, 0, 0), vector(0, 1, 0)) : nullptr);
            b.calibrate_radius(0, 8);
            double const v = 4.0;
            double r = 0, r1 = 0, r2 = 0, r3 = 0;
            b.left_radius(v, &r, &r1, &r2, &r3);
            b.place(v, position(r, v, 0), position(0, v, r), position(r, v, r));
            v_bl_contacts &s = *b.slice();
            vector const M(77, 77, 77);
            s.left_dv = s.left_dvv = s.left_dvvv = s.off_pt_dv = s.off_pt_dvv = s.off_pt_dvvv = M;
            s.left_norm_dvv = s.right_norm_dvvv = M;
            spring_deriv_calculator_srf_srf calc;
            calc.slice_derivs(&b, 3, &s);
            EXPECT_EQ(s.num_derivs, k.level_after);
            // The levels reached hold the closed form (r^(k), 0, r^(k)) + (0, 1, 0) at the
            // first; the level stopped and those above it are not written.
            double const rk[3] = {r1, r2, r3};
            vector const *centre[3] = {&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv};
            for (int i = 0; i < 3; ++i) {
                if (i < k.level_after) {
                    vector const want(rk[i], i == 0 ? 1.0 : 0.0, rk[i]);
                    EXPECT_LT((*centre[i] - want).len(), 1e-9 * (1 + fabs(rk[i]))) << "level " << i + 1;
                } else {
                    EXPECT_EQ(centre[i]->x(), 77.0) << "level " << i + 1 << " written";
                }
            }
            if (k.level_after < 2) {
                EXPECT_EQ(s.left_norm_dvv.x(), 77.0);
            }
            if (k.level_after < 3) {
                EXPECT_EQ(s.right_norm_dvvv.x(), 77.0);
            }
        }
    }
}

}  // namespace
