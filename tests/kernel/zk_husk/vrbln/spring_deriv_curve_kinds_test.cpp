// The curve-surface and surface-curve free slice derivative calculators: all three levels
// against closed-form slices on two planes (either side carrying the curve, convex and reversed
// supports), against differences of slices solved at nearby spine parameters on a circle lying
// on a cylinder with a plane, the singular slices that stop level 1, and the entry contract.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_curve_kinds.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_contact_test_kind.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;
using ckind = curve_contact_blend::kind;

void expect_near(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

position at(vector const &v) { return position(0, 0, 0) + v; }

// r = a + b t + c t^2 over [0, 8] as a functional radius.
bs2_curve quadratic_radius(double a, double b, double c) {
    double const r0 = a, r1 = a + 4.0 * b, r2 = a + 8.0 * b + 64.0 * c;
    position const pts[3] = {position(r0, 0, 0), position(r1, 4, 0), position(r2, 8, 0)};
    double const knots[6] = {0, 0, 0, 8, 8, 8};
    return bs2_curve_from_ctrlpts(2, 0, 0, 0, 3, pts, nullptr, 0.0, 6, knots, 0.0);
}

// The calculator of a kind, run on a slice.
void run(ckind k, bool fixed_width, var_blend_spl_sur const *b, int nderiv, v_bl_contacts *s) {
    if (k == curve_contact_blend::curve_surface) {
        spring_deriv_calculator_crv_srf calc;
        if (fixed_width)
            calc.slice_derivs_FW(b, nderiv, s);
        else
            calc.slice_derivs(b, nderiv, s);
    } else {
        spring_deriv_calculator_sfcv_free calc;
        if (fixed_width)
            calc.slice_derivs_FW(b, nderiv, s);
        else
            calc.slice_derivs(b, nderiv, s);
    }
}

void mark_derivatives(v_bl_contacts &s, double m) {
    vector const M(m, -m, 2 * m);
    s.left_dv = s.right_dv = s.left_dvv = s.right_dvv = s.left_dvvv = s.right_dvvv = M;
    s.left_norm_dv = s.right_norm_dv = s.left_norm_dvv = s.right_norm_dvv = s.left_norm_dvvv = s.right_norm_dvvv = M;
    s.off_pt_dv = s.off_pt_dvv = s.off_pt_dvvv = M;
}

// The derivative vectors of orders from..3 still hold the mark.
void expect_marked_from(v_bl_contacts const &s, int from, double m) {
    vector const M(m, -m, 2 * m);
    vector const *all[3][5] = {
        {&s.left_dv, &s.right_dv, &s.left_norm_dv, &s.right_norm_dv, &s.off_pt_dv},
        {&s.left_dvv, &s.right_dvv, &s.left_norm_dvv, &s.right_norm_dvv, &s.off_pt_dvv},
        {&s.left_dvvv, &s.right_dvvv, &s.left_norm_dvvv, &s.right_norm_dvvv, &s.off_pt_dvvv}};
    for (int k = from; k <= 3; ++k)
        for (vector const *v : all[k - 1]) {
            EXPECT_EQ(v->x(), M.x()) << "order " << k << " was written";
            EXPECT_EQ(v->y(), M.y());
            EXPECT_EQ(v->z(), M.z());
        }
}

// A slice's rates of order j (1 to 3) by side: the curve side's contact and direction, the
// other side's, and the centre's.
struct side_rates {
    vector curve_pt, other_pt, curve_dir, other_dir, centre;
};

side_rates rates_by_side(v_bl_contacts const &sl, bool curve_left, int j) {
    vector const *L[3] = {&sl.left_dv, &sl.left_dvv, &sl.left_dvvv};
    vector const *R[3] = {&sl.right_dv, &sl.right_dvv, &sl.right_dvvv};
    vector const *nL[3] = {&sl.left_norm_dv, &sl.left_norm_dvv, &sl.left_norm_dvvv};
    vector const *nR[3] = {&sl.right_norm_dv, &sl.right_norm_dvv, &sl.right_norm_dvvv};
    vector const *O[3] = {&sl.off_pt_dv, &sl.off_pt_dvv, &sl.off_pt_dvvv};
    int const i = j - 1;
    return {curve_left ? *L[i] : *R[i], curve_left ? *R[i] : *L[i], curve_left ? *nL[i] : *nR[i],
            curve_left ? *nR[i] : *nL[i], *O[i]};
}

class CurveKindDerivs : public SplsurTest {
protected:
    FACE *zplane = nullptr, *zplane_rev = nullptr, *xplane = nullptr, *cylinder = nullptr;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] {
            zplane = plane_face(unit_vector(0, 0, 1));
            zplane_rev = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 1);
            xplane = plane_face(unit_vector(1, 0, 0));
            cylinder = new FACE(nullptr, nullptr,
                                new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0), 0);
        });
    }

    // A blend of kind k whose curve side is the face cf carrying cu, the other side face of;
    // the curve on the left or the right; radii rc on the curve side and ro on the other.
    std::unique_ptr<curve_contact_blend> make(ckind k, bool curve_left, FACE *cf, curve *cu, FACE *of,
                                              curve *def, interval const &vr, var_radius *rc, var_radius *ro,
                                              int convex = 0) {
        std::unique_ptr<curve> c(cu), d(def);
        std::unique_ptr<curve_contact_blend> b(
            curve_left ? new curve_contact_blend(k, cf, c.get(), of, nullptr, convex, d.get(), vr, rc, ro)
                       : new curve_contact_blend(k, of, nullptr, cf, c.get(), convex, d.get(), vr, ro, rc));
        b->calibrate_radius(vr.start_pt(), vr.end_pt());
        return b;
    }
};

// Curve-surface on the fixture: the plane z = 0 the surface support, the line (0, t, s) on the
// plane x = 0 the curve, planes y = v, radii r = 1 + v/8 on both sides. The centre is
// (x, v, s r) with x = sqrt(2r - 1), the surface contact (x, v, 0), the curve contact (0, v, s),
// where s is the side of the plane's normal the centre takes: -1 for a convex blend or a
// reversed support, +1 for both or neither.
TEST_F(CurveKindDerivs, CurveSurfaceLevelsAgreeWithTheClosedForm) {
    struct ccase {
        char const *name;
        bool curve_left;
        int convex;
        bool reversed;
        double v;
    } const cases[] = {
        {"curve on the right", false, 0, false, 0.0},     {"curve on the right, later", false, 0, false, 3.0},
        {"curve on the left", true, 0, false, 0.0},       {"curve on the left, later", true, 0, false, 3.0},
        {"convex", false, 1, false, 2.0},                 {"reversed support", false, 0, true, 2.0},
        {"convex on a reversed support", false, 1, true, 2.0},
    };
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        double const s = (k.convex ? -1.0 : 1.0) * (k.reversed ? -1.0 : 1.0);
        auto b = make(curve_contact_blend::curve_surface, k.curve_left, xplane,
                      line_curve(position(0, 0, s), vector(0, 1, 0)), k.reversed ? zplane_rev : zplane,
                      line_curve(position(0.5, 0, 0.5), vector(0, 1, 0)), interval(0, 8),
                      new var_rad_two_ends(1, 2), new var_rad_two_ends(1, 2), k.convex);
        double const v = k.v, r = 1 + v / 8, r1 = 0.125;
        double const x = sqrt(2 * r - 1), x1 = r1 / x, x2 = -r1 * r1 / (x * x * x),
                     x3 = 3 * r1 * r1 * r1 / (x * x * x * x * x);
        vector const c[4] = {vector(x, v, s * r), vector(x1, 1, s * r1), vector(x2, 0, 0), vector(x3, 0, 0)};
        vector const S[4] = {vector(x, v, 0), vector(x1, 1, 0), vector(x2, 0, 0), vector(x3, 0, 0)};
        vector const X[4] = {vector(0, v, s), vector(0, 1, 0), vector(0, 0, 0), vector(0, 0, 0)};
        b->place(v, at(c[0]), v, at(S[0]));
        v_bl_contacts &sl = *b->slice();
        run(curve_contact_blend::curve_surface, false, b.get(), 3, &sl);
        ASSERT_EQ(sl.num_derivs, 3);
        vector const zero(0, 0, 0);
        for (int j = 1; j <= 3; ++j) {
            SCOPED_TRACE(testing::Message() << "order " << j);
            side_rates const got = rates_by_side(sl, k.curve_left, j);
            vector const &curve_pt = got.curve_pt, &surf_pt = got.other_pt;
            vector const &curve_dir = got.curve_dir, &surf_dir = got.other_dir;
            expect_near(got.centre, c[j], 1e-9, "centre");
            expect_near(surf_pt, S[j], 1e-9, "surface contact");
            expect_near(curve_pt, X[j], 1e-9, "curve contact");
            expect_near(curve_dir, c[j] - X[j], 1e-9, "centre from the curve contact");
            // A plane's normal does not turn: c' = S' + r_s' n.
            expect_near(surf_dir, zero, 1e-12, "surface normal");
        }
        // The slice's radii as the radius functions give them, whatever the working signs.
        EXPECT_DOUBLE_EQ(sl.left_rad, r);
        EXPECT_DOUBLE_EQ(sl.right_rad, r);
        EXPECT_DOUBLE_EQ(sl.left_rad_v, r1);
    }
}

// Surface-curve free on the fixture: the line (1, t, 0) on the plane z = 0 the curve side with
// r_c = 1 + v/8, the plane x = 0 free with r_f = sqrt(2) + v/8, planes y = v. The centre is
// (1, v, s r_c), the free contact (0, v, s (r_c - g)) with g = sqrt(r_f^2 - 1).
TEST_F(CurveKindDerivs, SurfaceCurveFreeLevelsAgreeWithTheClosedForm) {
    struct ccase {
        char const *name;
        bool curve_left;
        int convex;
        bool reversed;
        double v;
    } const cases[] = {
        {"curve on the left", true, 0, false, 0.0},     {"curve on the left, later", true, 0, false, 4.0},
        {"curve on the right", false, 0, false, 0.0},   {"curve on the right, later", false, 0, false, 4.0},
        {"convex", true, 1, false, 1.0},                {"reversed support", true, 0, true, 1.0},
        {"convex on a reversed support", true, 1, true, 1.0},
    };
    double const rf0 = sqrt(2.0);
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        double const s = (k.convex ? -1.0 : 1.0) * (k.reversed ? -1.0 : 1.0);
        auto b = make(curve_contact_blend::surface_curve_free, k.curve_left, k.reversed ? zplane_rev : zplane,
                      line_curve(position(1, 0, 0), vector(0, 1, 0)), xplane,
                      line_curve(position(0, 0, 0), vector(0, 1, 0)), interval(0, 8), new var_rad_two_ends(1, 2),
                      new var_rad_two_ends(rf0, rf0 + 1), k.convex);
        double const v = k.v, rc = 1 + v / 8, rc1 = 0.125, rf = rf0 + v / 8, rf1 = 0.125;
        double const g = sqrt(rf * rf - 1), g1 = rf * rf1 / g, g2 = (rf1 * rf1 - g1 * g1) / g, g3 = -3 * g1 * g2 / g;
        vector const c[4] = {vector(1, v, s * rc), vector(0, 1, s * rc1), vector(0, 0, 0), vector(0, 0, 0)};
        vector const F[4] = {vector(0, v, s * (rc - g)), vector(0, 1, s * (rc1 - g1)), vector(0, 0, -s * g2),
                             vector(0, 0, -s * g3)};
        vector const X[4] = {vector(1, v, 0), vector(0, 1, 0), vector(0, 0, 0), vector(0, 0, 0)};
        b->place(v, at(c[0]), v, at(F[0]));
        v_bl_contacts &sl = *b->slice();
        run(curve_contact_blend::surface_curve_free, false, b.get(), 3, &sl);
        ASSERT_EQ(sl.num_derivs, 3);
        vector const zero(0, 0, 0);
        for (int j = 1; j <= 3; ++j) {
            SCOPED_TRACE(testing::Message() << "order " << j);
            side_rates const got = rates_by_side(sl, k.curve_left, j);
            vector const &curve_pt = got.curve_pt, &free_pt = got.other_pt;
            vector const &curve_dir = got.curve_dir, &free_dir = got.other_dir;
            expect_near(got.centre, c[j], 1e-9, "centre");
            expect_near(free_pt, F[j], 1e-9, "free contact");
            expect_near(curve_pt, X[j], 1e-9, "curve contact");
            // The curve side's surface is a plane: n_c' = 0 and c' = X' + r_c' n_c.
            expect_near(curve_dir, zero, 1e-12, "curve side normal");
            expect_near(free_dir, c[j] - F[j], 1e-9, "centre from the free contact");
        }
        EXPECT_DOUBLE_EQ(k.curve_left ? sl.left_rad : sl.right_rad, rc);
        EXPECT_DOUBLE_EQ(k.curve_left ? sl.right_rad_v : sl.left_rad_v, rf1);
    }
}

// On a circle lying on a cylinder (radius 2, the circle at height 1) against the plane z = 0,
// and on a sphere (radius 2) whose normal's length varies along the track, sliced by the normal
// planes of a tilted circle off the axis, with radii that vary: every level against five-point
// differences of slices solved at nearby v.
TEST_F(CurveKindDerivs, LevelsAgreeWithDifferencesOfSolvedSlices) {
    enum geometry {
        on_cylinder,  // the circle on the cylinder, the plane the other side
        on_sphere,    // surface-curve free: a tilted circle on the sphere, the plane free
        sphere_side   // curve-surface: the circle of radius 3.5 on the plane, the sphere the surface
    };
    struct ccase {
        char const *name;
        ckind kind;
        geometry g;
        bool curve_left;
        double v;
    } const cases[] = {
        {"curve-surface, curve on the right", curve_contact_blend::curve_surface, on_cylinder, false, 0.6},
        {"curve-surface, curve on the left", curve_contact_blend::curve_surface, on_cylinder, true, 1.7},
        {"curve-surface, a sphere", curve_contact_blend::curve_surface, sphere_side, false, 1.1},
        {"curve-surface, a sphere, curve on the left", curve_contact_blend::curve_surface, sphere_side, true, 2.4},
        {"surface-curve free, curve on the left", curve_contact_blend::surface_curve_free, on_cylinder, true, 0.9},
        {"surface-curve free, curve on the right", curve_contact_blend::surface_curve_free, on_cylinder, false, 2.2},
        {"surface-curve free, a sphere", curve_contact_blend::surface_curve_free, on_sphere, true, 0.4},
        {"surface-curve free, a sphere, curve on the right", curve_contact_blend::surface_curve_free, on_sphere,
         false, 1.8},
    };
    FACE *sphere = nullptr;
    operation([&] { sphere = new FACE(nullptr, nullptr, new SPHERE(position(0, 0, 0), 2.0), 0); });
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        bool const cs = k.kind == curve_contact_blend::curve_surface;
        vector const axis = normalise(vector(0.1, 0, 1));
        curve *def = new ellipse(position(0.2, 0.1, 0.5), unit_vector(axis.x(), axis.y(), axis.z()),
                                 vector(2.5, 0, -0.25), 1.0);
        vector const m = normalise(vector(0.3, 0, 1));
        vector const major = sqrt(3.0) * normalise(vector(1, 0, -0.3));
        curve *cu = k.g == on_cylinder ? new ellipse(position(0, 0, 1), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0)
                    : k.g == on_sphere ? new ellipse(at(m), unit_vector(m.x(), m.y(), m.z()), major, 1.0)
                                       : new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(3.5, 0, 0), 1.0);
        FACE *cf = k.g == on_cylinder ? cylinder : k.g == on_sphere ? sphere : zplane;
        FACE *of = k.g == sphere_side ? sphere : zplane;
        double const ro0 = cs ? 1.0 : k.g == on_sphere ? 2.0 : 1.5;
        auto b = make(k.kind, k.curve_left, cf, cu, of, def, interval(0, 3), new var_rad_two_ends(1, 1.3),
                      new var_rad_functional(quadratic_radius(ro0, 0.05, 0.02)));
        // The centre's side of the cylinder, then a first guess from the spine point's angle.
        SVEC &C = b->curve_sv();
        C.overwrite(C.sf().param(position(2, 0, 1)));
        vector n;
        double const side = k.g == on_cylinder ? b->sign_at(C, &n) * (n % vector(1, 0, 0)) : 1.0;
        auto guess = [&](double v, double *t, par_pos *uv) {
            position const D = b->defining_curve()->eval_position(v);
            double const th = atan2(D.y(), D.x());
            vector const radial(cos(th), sin(th), 0);
            *t = th;
            position O;
            if (k.g == on_cylinder)
                O = at((cs ? 3.0 : 2 + side + 1.1) * radial);
            else if (k.g == on_sphere)
                O = at(3.9 * radial);
            else
                O = at((2.0 / 3.0) * (2.893 * radial + vector(0, 0, 0.797)));
            *uv = b->other_sv().sf().param(O);
        };
        double const h = 1e-3;
        vector f[5][5];  // centre, left, right, left direction, right direction
        double t;
        par_pos uv;
        guess(k.v - 2 * h, &t, &uv);
        for (int i = 0; i < 5; ++i) {
            double const v = k.v + (i - 2) * h;
            ASSERT_TRUE(b->solve(v, t, uv)) << i;
            v_bl_contacts &s = *b->slice();
            t = b->cv().t();
            uv = b->other_sv().uv();
            vector dir_c, dir_o;
            position const c = s.off_pt;
            if (cs) {
                dir_c = c - b->cv().P();
                b->sign_at(b->other_sv(), &dir_o);
            } else {
                b->sign_at(b->curve_sv(), &dir_c);
                dir_o = c - b->other_sv().P();
            }
            vector const X = b->cv().P() - position(0, 0, 0), O = b->other_sv().P() - position(0, 0, 0);
            f[i][0] = c - position(0, 0, 0);
            f[i][1] = k.curve_left ? X : O;
            f[i][2] = k.curve_left ? O : X;
            f[i][3] = k.curve_left ? dir_c : dir_o;
            f[i][4] = k.curve_left ? dir_o : dir_c;
        }
        ASSERT_TRUE(b->solve(k.v, t, uv));
        v_bl_contacts &s = *b->slice();
        run(k.kind, false, b.get(), 3, &s);
        ASSERT_EQ(s.num_derivs, 3);
        vector const *got[5][3] = {{&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv},
                                   {&s.left_dv, &s.left_dvv, &s.left_dvvv},
                                   {&s.right_dv, &s.right_dvv, &s.right_dvvv},
                                   {&s.left_norm_dv, &s.left_norm_dvv, &s.left_norm_dvvv},
                                   {&s.right_norm_dv, &s.right_norm_dvv, &s.right_norm_dvvv}};
        char const *what[5] = {"centre", "left contact", "right contact", "left direction", "right direction"};
        // Tighter than the differences need: the slices are solved to rounding.
        double const tol[3] = {1e-7, 1e-6, 1e-5};
        for (int q = 0; q < 5; ++q) {
            vector const d[3] = {(f[0][q] - 8.0 * f[1][q] + 8.0 * f[3][q] - f[4][q]) / (12 * h),
                                 (-1.0 * f[0][q] + 16.0 * f[1][q] - 30.0 * f[2][q] + 16.0 * f[3][q] - f[4][q]) /
                                     (12 * h * h),
                                 (-1.0 * f[0][q] + 2.0 * f[1][q] - 2.0 * f[3][q] + f[4][q]) / (2 * h * h * h)};
            for (int j = 0; j < 3; ++j) {
                SCOPED_TRACE(testing::Message() << what[q] << ", order " << j + 1);
                double const scale = d[j].len() > 1 ? d[j].len() : 1.0;
                expect_near(*got[q][j], d[j], tol[j] * scale, what[q]);
            }
        }
        // The rates are not trivial here.
        EXPECT_GT(s.off_pt_dvv.len(), 0.1);
    }
}

}  // namespace

namespace {

// Slices on which level 1 cannot be formed: it fails with nothing written, the slice stays at
// level 0, and the plane and radii are refreshed all the same.
TEST_F(CurveKindDerivs, SingularSlicesStopTheFirstLevel) {
    double const h = sqrt(0.5);
    FACE *cone = nullptr;
    operation([&] {
        cone = new FACE(nullptr, nullptr, new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, h, h),
                        0);
    });
    // The cone's apex is one of the axis points at the base radius times the cotangent.
    double apex_z = 0;
    {
        auto b = make(curve_contact_blend::curve_surface, false, xplane, line_curve(position(0, 0, 1), vector(0, 1, 0)),
                      cone, line_curve(position(0, 0, 0), vector(0, 1, 0)), interval(0, 8), new var_rad_two_ends(1, 2),
                      new var_rad_two_ends(1, 2));
        for (double z : {-1.0, 1.0}) {
            b->place(0.0, position(1, 0, 1), 0.0, position(0, 0, z));
            SVEC &S = b->other_sv();
            if ((S.P() - position(0, 0, z)).len() < 1e-9 && (S.Pu() * S.Pv()).len() < resnor)
                apex_z = z;
        }
        ASSERT_NE(apex_z, 0.0);
    }
    struct ccase {
        char const *name;
        ckind kind;
        int shape;
    } const cases[] = {
        // The centre at the curve's centre of curvature: d.X_ss = T.T.
        {"curve-surface, centre of curvature", curve_contact_blend::curve_surface, 0},
        {"curve-surface, surface contact at an apex", curve_contact_blend::curve_surface, 1},
        {"surface-curve free, curve tangent in the slicing plane", curve_contact_blend::surface_curve_free, 2},
        {"surface-curve free, curve contact at an apex", curve_contact_blend::surface_curve_free, 3},
        // The free surface meets the slicing plane tangentially: no free contact rates.
        {"surface-curve free, free surface in the slicing plane", curve_contact_blend::surface_curve_free, 4},
    };
    position const apex(0, 0, apex_z);
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        curve *def = line_curve(position(0, 0, 0), vector(0, 1, 0));
        std::unique_ptr<curve_contact_blend> b;
        position c, S;
        double t = 0;
        FACE *yplane = nullptr;
        switch (k.shape) {
        case 0:
            // The unit circle about the centre (1, 0, 1) in the plane y = 0, the contact (0, 0, 1):
            // d = (1, 0, 0) leaves the minor m whole, d.X_ss - T.T = 0.
            b = make(k.kind, false, xplane,
                     new ellipse(position(1, 0, 1), unit_vector(0, 1, 0), vector(-1, 0, 0), 1.0), zplane, def,
                     interval(0, 8), new var_rad_two_ends(1, 2), new var_rad_two_ends(1, 2));
            c = position(1, 0, 1);
            S = position(1, 0, 0);
            break;
        case 1:
            b = make(k.kind, false, xplane, line_curve(position(0, 0, 1), vector(0, 1, 0)), cone, def,
                     interval(0, 8), new var_rad_two_ends(1, 2), new var_rad_two_ends(1, 2));
            c = position(1, 0, 1);
            S = apex;
            break;
        case 2:
            // The line (t, 0, 0) on z = 0 lies in the plane y = 0.
            b = make(k.kind, true, zplane, line_curve(position(0, 0, 0), vector(1, 0, 0)), xplane, def,
                     interval(0, 8), new var_rad_two_ends(1, 2), new var_rad_two_ends(sqrt(2.0), 2));
            c = position(1, 0, 1);
            t = 1;
            S = position(0, 0, 0);
            break;
        case 3:
            b = make(k.kind, true, cone, line_curve(apex, vector(0, 1, 0)), xplane, def, interval(0, 8),
                     new var_rad_two_ends(1, 2), new var_rad_two_ends(1, 2));
            c = apex + vector(1, 0, 0);
            S = apex;
            break;
        default:
            operation([&] { yplane = plane_face(unit_vector(0, 1, 0)); });
            b = make(k.kind, true, zplane, line_curve(position(1, 0, 0), vector(0, 1, 0)), yplane, def,
                     interval(0, 8), new var_rad_two_ends(1, 2), new var_rad_two_ends(sqrt(2.0), 2));
            c = position(1, 0, 1);
            S = position(0, 0, 0);
            break;
        }
        b->place(0.0, c, t, S);
        v_bl_contacts &s = *b->slice();
        mark_derivatives(s, 7.0);
        s.left_rad = s.right_rad = 42;
        run(k.kind, false, b.get(), 3, &s);
        EXPECT_EQ(s.num_derivs, 0);
        expect_marked_from(s, 1, 7.0);
        EXPECT_DOUBLE_EQ(s.left_rad, 1.0);
        EXPECT_DOUBLE_EQ(s.left_rad_v, 0.125);
    }
}

// The entry's contract for both kinds on the fixture slices: nothing asked, an unsolved slice
// and the fixed-width entry leave the slice byte for byte; nderiv 2 stops there; nderiv 5 gives
// three levels; a slice at level 2 whose first level fails keeps its level.
TEST_F(CurveKindDerivs, TheEntryContract) {
    struct ccase {
        char const *name;
        int nderiv, level;
        bool fixed_width, singular;
        int expect;  // the level afterwards; -2: the slice byte for byte as it was
    } const cases[] = {
        {"nderiv 0", 0, 0, false, false, -2},          {"nderiv -1", -1, 0, false, false, -2},
        {"an unsolved slice", 3, -1, false, false, -2}, {"fixed width", 3, 0, true, false, -2},
        {"nderiv 2", 2, 0, false, false, 2},            {"nderiv 5", 5, 0, false, false, 3},
        {"a failing first level at 2", 3, 2, false, true, 2},
    };
    ckind const kinds[2] = {curve_contact_blend::curve_surface, curve_contact_blend::surface_curve_free};
    for (ckind kind : kinds) {
        for (ccase const &k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << (kind == curve_contact_blend::curve_surface ? " crv_srf" : " sfcv"));
            std::unique_ptr<curve_contact_blend> b;
            double const v = 2.0, r = 1.25, x = sqrt(2 * r - 1);
            if (kind == curve_contact_blend::curve_surface) {
                // Singular: the curve contact taken where the centre sees the line along itself.
                b = make(kind, false, xplane, line_curve(position(0, 0, 1), vector(0, 1, 0)), zplane,
                         line_curve(position(0.5, 0, 0.5), vector(0, 1, 0)), interval(0, 8),
                         new var_rad_two_ends(1, 2), new var_rad_two_ends(1, 2));
                b->place(v, position(x, v, r), v, position(x, v, 0));
            } else {
                b = make(kind, true, zplane,
                         k.singular ? line_curve(position(0, v, 0), vector(1, 0, 0))
                                    : line_curve(position(1, 0, 0), vector(0, 1, 0)),
                         xplane, line_curve(position(0, 0, 0), vector(0, 1, 0)), interval(0, 8),
                         new var_rad_two_ends(1, 2), new var_rad_two_ends(sqrt(2.0), sqrt(2.0) + 1));
                b->place(v, position(1, v, r), k.singular ? 1.0 : v, position(0, v, r - 1));
            }
            v_bl_contacts &s = *b->slice();
            if (k.singular && kind == curve_contact_blend::curve_surface)
                // The centre on the plane's normal through the curve contact: m = 0.
                b->place(v, position(0, v, 1), v, position(0, v, 0));
            mark_derivatives(s, 3.0);
            s.num_derivs = k.level;
            unsigned char before[sizeof(v_bl_contacts)];
            memcpy(before, &s, sizeof before);
            run(kind, k.fixed_width, b.get(), k.nderiv, &s);
            if (k.expect == -2) {
                EXPECT_EQ(memcmp(before, &s, sizeof before), 0);
                continue;
            }
            EXPECT_EQ(s.num_derivs, k.expect);
            if (k.singular)
                expect_marked_from(s, 1, 3.0);
            else if (k.expect < 3)
                expect_marked_from(s, k.expect + 1, 3.0);
        }
    }
}

}  // namespace
