// The surface-surface slice derivative calculator's fixed-width entry: the radius keeps the
// chord between the contacts at a width, so its derivatives come out of the levels. Slices
// between two perpendicular planes placed by hand, and between a plane and a tilted cylinder
// solved here by Newton's method on the defining conditions, against five-point differences.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"
#include "tests/kernel/zk_husk/vrbln/placed_slice_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

// A fixed-width surface-surface kind whose slices the tests place.
class fixed_width_blend : public placed_slice_blend {
public:
    fixed_width_blend(FACE *left, FACE *right, curve *def, double width, int convex, curve *slicing)
        : placed_slice_blend(left, right, def, interval(-4, 8), new var_rad_fixed_width(width), convex, slicing) {}
    fixed_width_blend(fixed_width_blend const &o) = default;
    int type() const override { return 9204; }
    char const *type_name() const override { return "testfixedwidthblend"; }
    subtrans_object *copy() const override { return new fixed_width_blend(*this); }

    void place(double v, position const &L, position const &R, position const &O, double rad) const {
        place_slice(v, L, R, O, [&](v_bl_contacts &S) { S.left_rad = S.right_rad = rad; });
    }
};

void expect_near(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

position at(vector const &v) { return position(0, 0, 0) + v; }

void mark_derivatives(v_bl_contacts &s, double m) {
    vector const M(m, -m, 2 * m);
    s.left_dv = s.right_dv = s.left_dvv = s.right_dvv = s.left_dvvv = s.right_dvvv = M;
    s.left_norm_dv = s.right_norm_dv = s.left_norm_dvv = s.right_norm_dvv = s.left_norm_dvvv = s.right_norm_dvvv = M;
    s.off_pt_dv = s.off_pt_dvv = s.off_pt_dvvv = M;
    s.left_rad_v = s.left_rad_vv = s.left_rad_vvv = s.right_rad_v = s.right_rad_vv = s.right_rad_vvv = m;
}

// The plane z = 0 and the cylinder of radius 1 about the axis through the origin along
// d = (0, 0.4, 1)/|.|, the ball of radius rho outside the cylinder and above the plane, in the
// plane y = v, keeping the chord between its contacts at w; or all of it mirrored in z = 0.
// Unknowns: the plane contact (a, b), the cylinder contact's axial parameter t and angle phi,
// and rho.
struct tilted_cylinder {
    double zs;  // 1 above the plane, -1 below
    vector d, e1, e2, up;
    double w;
    double x[5];  // a, b, t, phi, rho
    tilted_cylinder(double width, bool below)
        : zs(below ? -1.0 : 1.0), d(normalise(vector(0, 0.4, zs))), e1(1, 0, 0), e2(d * e1), up(0, 0, zs),
          w(width) {
        x[0] = 1.6;
        x[1] = 0;
        x[2] = 0.6;
        x[3] = 0;
        x[4] = 0.6;
    }
    vector normal(double phi) const { return cos(phi) * e1 + sin(phi) * e2; }
    vector L(double const *y) const { return vector(y[0], y[1], 0); }
    vector R(double const *y) const { return y[2] * d + normal(y[3]); }
    void residual(double v, double const *y, double f[5]) const {
        vector const OL = L(y) + y[4] * up, OR = R(y) + y[4] * normal(y[3]);
        vector const c = L(y) - R(y);
        f[0] = OL.x() - OR.x();
        f[1] = OL.y() - OR.y();
        f[2] = OL.z() - OR.z();
        f[3] = OL.y() - v;
        f[4] = c % c - w * w;
    }
    // Newton's method from the last solution, with a Jacobian by central differences.
    bool solve(double v) {
        for (int it = 0; it < 50; ++it) {
            double f[5], J[5][6];
            residual(v, x, f);
            for (int j = 0; j < 5; ++j) {
                double yp[5], ym[5], fp[5], fm[5];
                for (int i = 0; i < 5; ++i)
                    yp[i] = ym[i] = x[i];
                yp[j] += 1e-6;
                ym[j] -= 1e-6;
                residual(v, yp, fp);
                residual(v, ym, fm);
                for (int i = 0; i < 5; ++i)
                    J[i][j] = (fp[i] - fm[i]) / 2e-6;
            }
            for (int i = 0; i < 5; ++i)
                J[i][5] = -f[i];
            double step[5];
            if (!solve_5x5(J, step))
                return false;
            double size = 0;
            for (int i = 0; i < 5; ++i) {
                x[i] += step[i];
                size += fabs(step[i]);
            }
            if (size < 1e-15 || (it > 6 && size < 1e-13))
                return true;
        }
        return false;
    }
};

class FixedWidthDerivs : public SplsurTest {};

// Between x = 0 and z = 0 the contact normals stay perpendicular: the radius w/sqrt(2) holds,
// the ball rolls along y, and every radius derivative is 0.
TEST_F(FixedWidthDerivs, PerpendicularPlanesKeepTheRadius) {
    struct ccase {
        char const *name;
        int convex;
        int reversed;  // both faces: with convex the same centre as the first case
        bool slicing;  // the y axis as slicing curve: still the ball formulation
    } const cases[] = {
        {"concave", 0, 0, false},
        {"convex, both faces reversed", 1, 1, false},
        {"a slicing-plane curve", 0, 0, true},
    };
    double const w = 1.0, rho = w / sqrt(2.0);
    EXPECT_DOUBLE_EQ(rho, 0.7071067811865475);
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        FACE *left = nullptr, *right = nullptr;
        operation([&] {
            left = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), k.reversed);
            right = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(1, 0, 0)), k.reversed);
        });
        std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
        fixed_width_blend b(left, right, def.get(), w, k.convex,
                            k.slicing ? line_curve(position(0, 0, 0), vector(0, 1, 0)) : nullptr);
        double const v = 1.5;
        b.place(v, position(rho, v, 0), position(0, v, rho), position(rho, v, rho), rho);
        v_bl_contacts &s = *b.slice();
        mark_derivatives(s, 33);
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs_FW(&b, 3, &s);
        ASSERT_EQ(s.num_derivs, 3);
        vector const y(0, 1, 0), zero(0, 0, 0);
        expect_near(s.left_dv, y, 1e-12, "left");
        expect_near(s.right_dv, y, 1e-12, "right");
        expect_near(s.off_pt_dv, y, 1e-12, "centre");
        vector const *higher[] = {&s.left_dvv,      &s.right_dvv,      &s.off_pt_dvv,     &s.left_dvvv,
                                  &s.right_dvvv,    &s.off_pt_dvvv,    &s.left_norm_dv,   &s.right_norm_dv,
                                  &s.left_norm_dvv, &s.right_norm_dvv, &s.left_norm_dvvv, &s.right_norm_dvvv};
        for (vector const *h : higher)
            expect_near(*h, zero, 1e-12, "higher");
        double const rates[] = {s.left_rad_v, s.left_rad_vv, s.left_rad_vvv,
                                s.right_rad_v, s.right_rad_vv, s.right_rad_vvv};
        for (double r : rates)
            EXPECT_NEAR(r, 0.0, 1e-12);
        EXPECT_EQ(s.left_rad, rho);
        EXPECT_EQ(s.right_rad, rho);
    }
}

// The plane and the tilted cylinder: the angle between the contact normals changes along the
// blend, and with it the radius. All three levels of the radius, the contacts, the cylinder's
// normal and the centre against differences of solved slices.
TEST_F(FixedWidthDerivs, LevelsAgreeWithDifferencesOfSolvedSlices) {
    struct ccase {
        char const *name;
        int convex;
        int reversed_left, reversed_right;
        bool slicing;
        double v;
        bool below = false;  // the mirror image: the left face reversed to keep the blend concave
    } const cases[] = {
        {"concave", 0, 0, 0, false, 0.3},
        {"concave, later", 0, 0, 0, false, 0.9},
        {"convex, both faces reversed", 1, 1, 1, false, 0.3},
        {"a slicing-plane curve", 0, 0, 0, true, 0.6},
        {"below the plane, the left face reversed", 0, 1, 0, false, 0.3, true},
    };
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        tilted_cylinder g(0.8, k.below);
        FACE *left = nullptr, *right = nullptr;
        operation([&] {
            left = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), k.reversed_left);
            right = new FACE(nullptr, nullptr, new CONE(position(0, 0, 0), normalise(g.d), g.e1, 1.0, 0.0, 1.0),
                             k.reversed_right);
        });
        std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
        fixed_width_blend b(left, right, def.get(), g.w, k.convex,
                            k.slicing ? line_curve(position(0, 0, 0), vector(0, 1, 0)) : nullptr);
        double const h = 5e-3;
        // centre, left, right, right normal, and the radius in x
        vector f[5][4];
        double r[5];
        ASSERT_TRUE(g.solve(k.v));
        double const x0[5] = {g.x[0], g.x[1], g.x[2], g.x[3], g.x[4]};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(g.solve(k.v + (i - 2) * h));
            f[i][1] = g.L(g.x);
            f[i][2] = g.R(g.x);
            f[i][3] = g.normal(g.x[3]);
            f[i][0] = f[i][1] + g.x[4] * g.up;
            r[i] = g.x[4];
            for (int j = 0; j < 5; ++j)
                g.x[j] = x0[j];
        }
        // The radius does change: the case would otherwise test little.
        ASSERT_GT(fabs(r[3] - r[1]) / (2 * h), 0.02);
        b.place(k.v, at(f[2][1]), at(f[2][2]), at(f[2][0]), r[2]);
        v_bl_contacts &s = *b.slice();
        ASSERT_LT((s.right_svec->P() - at(f[2][2])).len(), 1e-12);
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs_FW(&b, 3, &s);
        ASSERT_EQ(s.num_derivs, 3);
        auto d1 = [&](auto q) { return (q(0) - 8.0 * q(1) + 8.0 * q(3) - q(4)) / (12 * h); };
        auto d2 = [&](auto q) { return (-1.0 * q(0) + 16.0 * q(1) - 30.0 * q(2) + 16.0 * q(3) - q(4)) / (12 * h * h); };
        auto d3 = [&](auto q) { return (-1.0 * q(0) + 2.0 * q(1) - 2.0 * q(3) + q(4)) / (2 * h * h * h); };
        auto rad = [&](int i) { return r[i]; };
        double const lr[3] = {s.left_rad_v, s.left_rad_vv, s.left_rad_vvv};
        double const rr[3] = {s.right_rad_v, s.right_rad_vv, s.right_rad_vvv};
        double const want[3] = {d1(rad), d2(rad), d3(rad)};
        double const tol[3] = {1e-7, 1e-6, 1e-4};
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(lr[j], want[j], tol[j]) << "left radius, order " << j + 1;
            EXPECT_NEAR(rr[j], want[j], tol[j]) << "right radius, order " << j + 1;
        }
        // The cylinder's P_u x P_w points inwards: its working radius is negated, and what is
        // written must still be the slice's own radius derivatives (and, for the normal, those
        // of the unit P_u x P_w).
        vector const uvn = s.right_svec->Pu() * s.right_svec->Pv();
        ASSERT_LT(uvn % f[2][3], 0.0);
        double const ns = -1.0;
        vector const *got[4][3] = {{&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv},
                                   {&s.left_dv, &s.left_dvv, &s.left_dvvv},
                                   {&s.right_dv, &s.right_dvv, &s.right_dvvv},
                                   {&s.right_norm_dv, &s.right_norm_dvv, &s.right_norm_dvvv}};
        char const *what[4] = {"centre", "left", "right", "right normal"};
        for (int q = 0; q < 4; ++q) {
            auto pt = [&](int i) { return (q == 3 ? ns : 1.0) * f[i][q]; };
            expect_near(*got[q][0], d1(pt), 1e-7, what[q]);
            expect_near(*got[q][1], d2(pt), 1e-6, what[q]);
            expect_near(*got[q][2], d3(pt), 1e-4, what[q]);
        }
        vector const zero(0, 0, 0);
        expect_near(s.left_norm_dvvv, zero, 1e-12, "plane normal");
        EXPECT_EQ(s.left_rad, r[2]);
    }
}

// What the fixed-width entry leaves: nothing when nothing is asked; the radius values always as
// they were; a level that cannot be solved writes nothing of its own.
TEST_F(FixedWidthDerivs, TheEntryKeepsItsContract) {
    enum { PERPENDICULAR, SINGULAR, AGREEING };
    struct ccase {
        char const *name;
        // PERPENDICULAR: z = 0 and x = 0 along y; SINGULAR: the same along x, so that the
        // slicing planes are parallel to x = 0 and the ball slides freely in y; AGREEING: the
        // parallel planes z = 0 and z = 2, both contacts reached from the centre downwards.
        int geometry;
        int level_before, nderiv, level_after;
        bool untouched;
    } const cases[] = {
        {"nderiv 0", PERPENDICULAR, 0, 0, 0, true},
        {"nderiv -1", PERPENDICULAR, 0, -1, 0, true},
        {"an unsolved slice", PERPENDICULAR, -1, 3, -1, true},
        {"nderiv 1", PERPENDICULAR, 0, 1, 1, false},
        {"nderiv 2", PERPENDICULAR, 0, 2, 2, false},
        {"nderiv 5 fills three levels", PERPENDICULAR, 0, 5, 3, false},
        {"a singular system", SINGULAR, 0, 3, 0, false},
        {"a singular system on a slice that held level 2", SINGULAR, 2, 3, 2, false},
        {"agreeing contact directions", AGREEING, 0, 3, 0, false},
    };
    double const m = 33.0;
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        FACE *left = nullptr, *right = nullptr;
        operation([&] {
            left = plane_face(unit_vector(0, 0, 1));
            right = k.geometry == AGREEING ? new FACE(nullptr, nullptr,
                                                      new PLANE(position(0, 0, 2), unit_vector(0, 0, 1)), 0)
                                           : plane_face(unit_vector(1, 0, 0));
        });
        vector const along = k.geometry == SINGULAR ? vector(1, 0, 0) : vector(0, 1, 0);
        std::unique_ptr<curve> def(line_curve(position(0, 0, 0), along));
        fixed_width_blend b(left, right, def.get(), 1.0, 0, nullptr);
        double const v = 1.0, rho = 0.625;
        if (k.geometry == AGREEING)
            b.place(v, position(0, v, 0), position(0, v, 2), position(0, v, 3), 3.0);
        else
            b.place(v, position(rho, v, 0), position(0, v, rho), position(rho, v, rho), rho);
        v_bl_contacts &s = *b.slice();
        double const rl = s.left_rad, rr = s.right_rad;
        mark_derivatives(s, m);
        s.plane_pt = position(9, 9, 9);
        s.num_derivs = k.level_before;
        unsigned char before[sizeof(v_bl_contacts)];
        memcpy(before, &s, sizeof before);
        spring_deriv_calculator_srf_srf calc;
        calc.slice_derivs_FW(&b, k.nderiv, &s);
        EXPECT_EQ(s.num_derivs, k.level_after);
        if (k.untouched) {
            EXPECT_EQ(memcmp(before, &s, sizeof before), 0);
            continue;
        }
        // The plane is refreshed; the radii are the slice's, read and never written.
        EXPECT_LT((s.plane_pt - (position(0, 0, 0) + v * along)).len(), 1e-12);
        EXPECT_EQ(s.left_rad, rl);
        EXPECT_EQ(s.right_rad, rr);
        int const filled = k.geometry == PERPENDICULAR ? k.level_after : 0;
        double const *lr[3] = {&s.left_rad_v, &s.left_rad_vv, &s.left_rad_vvv};
        double const *rrd[3] = {&s.right_rad_v, &s.right_rad_vv, &s.right_rad_vvv};
        vector const *cd[3] = {&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv};
        for (int i = 0; i < 3; ++i) {
            // Perpendicular normals keep the radius: a derivative written is 0.
            double const want = i < filled ? 0.0 : m;
            EXPECT_EQ(*lr[i], want) << "left radius derivative " << i + 1;
            EXPECT_EQ(*rrd[i], want) << "right radius derivative " << i + 1;
            EXPECT_EQ(cd[i]->x(), i < filled ? 0.0 : m) << "centre derivative " << i + 1;
        }
    }
}

}  // namespace
