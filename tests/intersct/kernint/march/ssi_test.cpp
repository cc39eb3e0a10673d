// The surface-surface intersector: which surface is the base, the function and its
// derivatives against closed forms and differences, merging across seams, the stop before an
// offset surface folds, the curves it makes, and whole intersections through the driver.

#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/tensor.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/intersct/kernint/march/height_fn.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {

// A pipe of radius 0.5 about the z axis from z = -1 to 1, as a spline.
surface *pipe_surface() {
    straight spine(position(0, 0, -1), unit_vector(0, 0, 1));
    // A straight's parameter is the distance from its root along a unit direction, so [0, 2] from
    // z = -1 ends at z = 1.
    std::unique_ptr<curve> piece(spine.subset(interval(0.0, 2.0)));
    straight guide(position(1, 0, -1), unit_vector(0, 0, 1));
    return new spline(new pipe_spl_sur(0.5, *piece, guide, interval(0, two_pi)));
}

// Major radius 3 and minor radius 1 about the z axis. The u range is always given, while v runs
// over the whole turn unless v1 cuts it short, so a case can ask for a small piece such as 0.3 by
// 0.3 or for the closed surface.
patch torus_patch(position const &c, double u0, double u1, double v1 = two_pi) {
    torus *t = new torus(c, unit_vector(0, 0, 1), 3.0, 1.0);
    return patch(t, par_box(interval(u0, u1), interval(0.0, v1)));
}

// The u range stops at 1.2 on either side, short of the poles at pi/2 = 1.571, so the patch holds
// no pole. The centre is 0.5 above the origin, so the plane z = 0 cuts the sphere off centre.
patch sphere_patch() {
    sphere *s = new sphere(position(0, 0, 0.5), 1.0);
    return patch(s, par_box(interval(-1.2, 1.2), interval(0.0, two_pi)));
}

}  // namespace

// Several cases come with the arguments exchanged, which separates a real preference from a mere
// default. The torus is the base against a plane in either order, and the plane is the base
// against a pipe in either order. Between sphere and plane the first argument stays the base both
// times.
TEST_F(SsiTest, BaseSurfaceChoice) {
    struct Case {
        char const *what;
        // A patch owns its surfaces through unique_ptr and cannot be copied out of a const table,
        // so each case stores functions that build a fresh pair.
        std::function<patch()> first, second;
        // With 0 the intersector picks the base itself; with 1 the first argument stays the base,
        // as the last case shows with a pair that is otherwise exchanged.
        int base_flag;
        bool second_is_base;
    } const cases[] = {
        {"only the second has a degenerate boundary, lying on the first",
         [] { return patch(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0))); },
         [] { return patch(spline_cone(1.0)); }, 0, true},
        {"the first a pipe", [] { return patch(pipe_surface()); },
         [] { return patch(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0))); }, 0, true},
        {"the second a pipe", [] { return patch(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0))); },
         [] { return patch(pipe_surface()); }, 0, false},
        {"two like tori: equal cone angles", [] { return torus_patch(position(0, 0, 0), 0.0, two_pi); },
         [] { return torus_patch(position(1, 0, 0), 0.0, two_pi); }, 0, false},
        {"two tori: the second turns its normal further", [] { return torus_patch(position(0, 0, 0), 0.0, 0.3, 0.3); },
         [] { return torus_patch(position(1, 0, 0), 0.0, two_pi); }, 0, true},
        {"plane against torus", [] { return plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 5); },
         [] { return torus_patch(position(0, 0, 0), 0.0, two_pi); }, 0, true},
        {"torus against plane", [] { return torus_patch(position(0, 0, 0), 0.0, two_pi); },
         [] { return plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 5); }, 0, false},
        {"sphere against plane", [] { return sphere_patch(); },
         [] { return plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 5); }, 0, false},
        {"plane against sphere", [] { return plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 5); },
         [] { return sphere_patch(); }, 0, false},
        {"base flag: the regular plane though the cone would be chosen",
         [] { return patch(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0))); },
         [] { return patch(spline_cone(1.0)); }, 1, false},
    };
    for (Case const &c : cases) {
        patch a = c.first(), b = c.second();
        // The two offsets differ so that an exchange of the surfaces without their offsets would
        // show: with the second surface as base, base_offset() must be 0.75 and other_offset()
        // 0.25.
        std::unique_ptr<SSI> s = make_ssi(a, b, c.base_flag, 0.25, 0.75);
        EXPECT_EQ(s->reversed(), c.second_is_base) << c.what;
        BOUNDED_SURFACE *base = c.second_is_base ? b.bs.get() : a.bs.get();
        BOUNDED_SURFACE *other = c.second_is_base ? a.bs.get() : b.bs.get();
        EXPECT_EQ(s->base_bsf(), base) << c.what;
        EXPECT_EQ(s->other_bsf(), other) << c.what;
        EXPECT_EQ(s->base().bsf(), base) << c.what;
        EXPECT_EQ(s->other().bsf(), other) << c.what;
        // There are two ways to name the surfaces. base() and other() follow the choice, while
        // svec0(), svec1(), bsf0() and bsf1() keep the order of the arguments, so for a reversed
        // pair svec0() is the very object other() returns.
        EXPECT_EQ(&s->svec0(), c.second_is_base ? &s->other() : &s->base()) << c.what;
        EXPECT_EQ(&s->svec1(), c.second_is_base ? &s->base() : &s->other()) << c.what;
        EXPECT_EQ(s->base_offset(), c.second_is_base ? 0.75 : 0.25) << c.what;
        EXPECT_EQ(s->other_offset(), c.second_is_base ? 0.25 : 0.75) << c.what;
        EXPECT_EQ(s->bsf0(), a.bs.get()) << c.what;
        EXPECT_EQ(s->bsf1(), b.bs.get()) << c.what;
        EXPECT_EQ(s->reverse_curves(), c.second_is_base ? 1 : 0) << c.what;
        // Construction chooses the base without leaving a position behind: both points still have
        // no parameters.
        EXPECT_TRUE(s->base().uv_unset() && s->other().uv_unset()) << c.what;
        EXPECT_EQ(s->total_boundaries(),
                  a.bs->number_of_geometric_boundaries() + b.bs->number_of_geometric_boundaries())
            << c.what;
    }
    // The cone's apex is a degenerate boundary that lies on the plane.
    patch cone_alone(spline_cone(1.0));
    EXPECT_EQ(cone_alone.bs->number_of_degenerate_boundaries(), 1);
}

// The flags are indexed by geometric boundary, separately for the base and the other surface. The
// plane has four of them and the whole torus none, so one intersector covers both the filled and
// the empty array.
TEST_F(SsiTest, BoundaryFlagsOnePerGeometricBoundary) {
    patch a(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0)));
    patch b = torus_patch(position(0, 0, 0), 0.0, two_pi);  // whole: no geometric boundary
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    int const n = a.bs->number_of_geometric_boundaries();
    ASSERT_EQ(n, 4);
    EXPECT_EQ(b.bs->number_of_geometric_boundaries(), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(s->base_bdry_processed(i), 0);
    // Setting flag 2 must leave its neighbour 1 at zero, which shows that the flags are kept one
    // by one.
    s->set_base_bdry_processed(2, 1);
    EXPECT_EQ(s->base_bdry_processed(2), 1);
    EXPECT_EQ(s->base_bdry_processed(1), 0);
    s->set_other_bdry_processed(0, 1);  // no array: nothing kept
    EXPECT_EQ(s->other_bdry_processed(0), 0);
}

// Two planes at right angles: the base z = 0, the other x = 0 with normal +x; f is the x
// coordinate of the offset base point less the other offset.
TEST_F(SsiTest, PlanesAtRightAnglesGiveTheSignedDistance) {
    // The base offset ob moves the point along z, parallel to the other plane, so it must not show
    // in f; only oo does. For the last case at X = (1, 2, 0), f = -(1 - 0.4) = -0.6.
    struct Case {
        double ob, oo;
        int left_handed;
    } const cases[] = {{0, 0, 0}, {0.3, 0, 0}, {0, 0.4, 0}, {-0.2, 0.1, 0}, {0, 0, 1}, {0.3, 0.4, 1}};
    for (Case const &c : cases) {
        patch a = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 3, c.left_handed);
        patch b = plane_patch(position(0, 0, 0), unit_vector(1, 0, 0), 3);
        std::unique_ptr<SSI> s = make_ssi(a, b, 1, c.ob, c.oo);
        SSI_FVAL &v = s->ssi_fval();
        plane const &pa = static_cast<plane const &>(*a.sf);
        vector const Nb = pa.eval_normal(par_pos(0, 0));
        // A plane with reverse_v set has the opposite sense, and f and its first derivatives are
        // expected to change sign with it.
        double const sg = c.left_handed ? -1 : 1;
        for (position X : {position(1, 2, 0), position(-0.5, 1, 0), position(0, -2, 0)}) {
            par_pos uv = pa.param(X);
            ASSERT_EQ(v.overwrite_svec(uv), 1);
            vector Pu, Pv;
            {
                // The tangents come from a separate evaluation of the base surface, so the
                // expected derivatives do not depend on the value under test.
                SVEC sv(a.bs.get(), uv);
                Pu = sv.Pu();
                Pv = sv.Pv();
            }
            EXPECT_NEAR(v.value(), sg * (X.x() - c.oo), 1e-12);
            EXPECT_NEAR(v.sfu(), sg * Pu.x(), 1e-12);
            EXPECT_NEAR(v.sfv(), sg * Pv.x(), 1e-12);
            // f is linear in the parameters of a plane, so its second derivatives vanish for any
            // pair of offsets.
            EXPECT_NEAR(v.fuu(), 0.0, 1e-12);
            EXPECT_NEAR(v.fuv(), 0.0, 1e-12);
            EXPECT_NEAR(v.fvv(), 0.0, 1e-12);
            // The point whose distance counts: the base point moved along the base normal.
            EXPECT_NEAR((v.P() - (X + c.ob * Nb)).len(), 0.0, 1e-12);
            // The foot on the other plane, at x = 0.
            EXPECT_NEAR(v.other().P().x(), 0.0, 1e-12);
            // The foot lies on the other plane itself, not on its offset, so this distance leaves
            // out oo. At X = (1, 2, 0) with oo = 0.4 it is 1, while f is 0.6.
            EXPECT_NEAR((v.other().P() - (X + c.ob * Nb)).len(), fabs(X.x()), 1e-12);
            EXPECT_EQ(v.tangency(), 0);
        }
    }
}

// The planes z = 0 and z = 1 have parallel normals everywhere, so no intersection direction
// follows from them. The value is -1 because the base point lies one unit below the other plane,
// against its normal.
TEST_F(SsiTest, CurvatureFallsBackWhereTheNormalsAreParallel) {
    patch a = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 3);
    patch b = plane_patch(position(0, 0, 1), unit_vector(0, 0, 1), 3);
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    SSI_FVAL &v = s->ssi_fval();
    ASSERT_EQ(v.overwrite_svec(par_pos(0.5, 0.25)), 1);
    EXPECT_NEAR(v.value(), -1.0, 1e-12);
    EXPECT_EQ(v.tangency(), 1);
    par_vec d(1, 0);
    // The qualified call goes past the override in SSI_FVAL, which gives the general result to
    // compare with.
    vector K = v.K(d), K0 = v.SURF_FVAL::K(d);
    // The fallback may yield NaN, which is unequal to itself; x != x holds only for NaN, so two
    // NaN components count as the same here.
    auto same = [](double x, double y) { return x == y || (x != x && y != y); };
    EXPECT_TRUE(same(K.x(), K0.x()) && same(K.y(), K0.y()) && same(K.z(), K0.z()));
}

// Two coincident planes make f vanish together with its derivatives, so there is nothing to take a
// direction from.
TEST_F(SsiTest, FlatValueHasNoTangents) {
    patch a = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 3);
    patch b = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 3);
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    SSI_FVAL &v = s->ssi_fval();
    v.overwrite_svec(par_pos(0.5, 0.25));
    ASSERT_TRUE(v.flat());
    unit_vector t(1, 0, 0);
    // These arbitrary values serve as markers. When tangents() answers -1 it must leave its output
    // arguments as they were, and the checks after the call look for the markers.
    vector du(7, 8, 9), dv(-1, -2, -3);
    EXPECT_EQ(v.tangents(t, du, dv, par_vec(1, 0)), -1);
    EXPECT_EQ(t.x(), 1.0);
    EXPECT_EQ(du.y(), 8.0);
    EXPECT_EQ(dv.z(), -3.0);
}

// The curvature vector of the circle where a plane cuts a cylinder of radius 2 square on: of
// length 1/2, pointing at the axis.
TEST_F(SsiTest, CurvatureVectorOfPlaneCylinderCircle) {
    patch a(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
    patch b(spline_cylinder(2.0, -1, 2));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    SSI_FVAL &v = s->ssi_fval();
    for (double ang : {0.3, 1.9, 4.0}) {
        position X(2 * cos(ang), 2 * sin(ang), 0.5);
        // Inverts the plane's map x = -3 + 6u, y = -3 + 6v. For the angle 0.3 the point (1.911,
        // 0.591) gives uv = (0.818, 0.599).
        par_pos uv((X.x() + 3) / 6, (X.y() + 3) / 6);
        v.reset();  // a far jump: the foot starts from an estimate again
        ASSERT_EQ(v.overwrite_svec(uv), 1);
        EXPECT_NEAR(v.value(), 0.0, 1e-9);
        // Both parameter directions of the plane are scaled by 6 at right angles, so the circle's
        // tangent (-sin, cos) can be used unchanged as a parameter direction. Its model-space
        // length of 6 must not show in the curvature.
        vector K = v.K(par_vec(-sin(ang), cos(ang)));
        // The centre lies opposite to the radial direction (cos, sin, 0), hence the minus sign,
        // and the length is 1/2 for the radius 2.
        vector want = -0.5 * vector(cos(ang), sin(ang), 0);
        EXPECT_NEAR((K - want).len(), 0.0, 1e-6) << ang;
        unit_vector t;
        vector du, dv;
        ASSERT_EQ(v.tangents(t, du, dv, par_vec(0, 0)), 1);
        // The curve may run either way round, so only the absolute value of the dot product is
        // compared.
        EXPECT_NEAR(fabs(t % vector(-sin(ang), cos(ang), 0)), 1.0, 1e-9);
    }
}

namespace {

// f at surface parameters uv of a fresh placing (NaN when it fails).
struct sampler {
    // Both methods move the one value that the intersector owns. A caller must copy what it needs
    // from ssi_fval() before sampling, because a reference to it shows the last sampled point
    // afterwards.
    SSI &s;
    double f(par_pos const &uv) {
        SSI_FVAL &v = s.ssi_fval();
        // NaN carries a failed placing into the differences, where EXPECT_NEAR fails on it, so a
        // lost sample cannot pass as a number.
        return v.overwrite_svec(uv) >= 0 && v.value() != null ? v.value() : NAN;
    }
    // Fills d[0] to d[4] with fu, fv, fuu, fuv and fvv in surface parameters; d[5] is not written.
    // Differences of these entries give the second and third derivatives.
    void second(par_pos const &uv, double d[6]) {
        SSI_FVAL &v = s.ssi_fval();
        v.overwrite_svec(uv);
        d[0] = v.sfu();
        d[1] = v.sfv();
        d[2] = v.sfuu();
        d[3] = v.sfuv();
        d[4] = v.sfvv();
    }
};

}  // namespace

// On a plane and a cylinder of radius 2 (exact splines), either one the base, with offsets:
// the derivatives against central differences.
TEST_F(SsiTest, DerivativesMatchDifferences) {
    struct Case {
        bool cylinder_base;
        double o_plane, o_cyl;
    } const cases[] = {{false, 0, 0}, {true, 0, 0}, {false, 0.3, 0}, {false, 0, 0.4}, {true, 0.3, 0}, {true, 0, -0.25}};
    for (Case const &c : cases) {
        // The plane is tilted both ways, z = -1 + u + 1.5v, so that it cuts the cylinder obliquely
        // and the mixed derivatives are put to use too.
        patch pl(spline_plane(position(-3, -3, -1), vector(6, 0, 1), vector(0, 6, 1.5)));
        patch cy(spline_cylinder(2.0, -3, 3));
        // Surfaces and offsets change places together, and the base flag 1 then keeps the first
        // one as the base. Each offset thus stays with its own surface in both arrangements.
        std::unique_ptr<SSI> s = c.cylinder_base ? make_ssi(cy, pl, 1, c.o_cyl, c.o_plane) : make_ssi(pl, cy, 1, c.o_plane, c.o_cyl);
        sampler smp{*s};
        std::vector<par_pos> pts;
        if (c.cylinder_base)
            pts = {par_pos(0.2, 0.7), par_pos(-0.5, 2.5), par_pos(1.0, 4.4)};
        else
            pts = {par_pos(0.75, 0.5), par_pos(0.6, 0.3), par_pos(0.45, 0.8)};
        for (par_pos const &uv : pts) {
            SSI_FVAL &v = s->ssi_fval();
            // The sample points lie far apart, so the foot from the previous one is dropped before
            // the new point is placed.
            v.reset();
            ASSERT_EQ(v.overwrite_svec(uv), 1) << uv.u << " " << uv.v;
            // All values are copied out here because the sampler calls below overwrite v.
            double const f = v.value(), gu = v.sfu(), gv = v.sfv(), guu = v.sfuu(), guv = v.sfuv(), gvv = v.sfvv();
            double t[4];
            ASSERT_EQ(s->evaluate_third(v, t[0], t[1], t[2], t[3]), 1);
            // evaluate_third() works in normalised parameters while the differences are taken in
            // surface parameters. Each result is therefore divided by one scale factor for every
            // time it was differentiated: fuuv by su * su * sv, for example.
            double const su = s->uscale(), sv = s->vscale();
            double const h = 1e-5;
            double fu_d = (smp.f(uv + par_vec(h, 0)) - smp.f(uv - par_vec(h, 0))) / (2 * h);
            double fv_d = (smp.f(uv + par_vec(0, h)) - smp.f(uv - par_vec(0, h))) / (2 * h);
            // Dividing by h * h = 1e-10 magnifies rounding errors of about 1e-16 to about 1e-6, so
            // this check has a much wider tolerance than the first derivatives. The differences of
            // fu below test the same quantity more sharply.
            double fuu_d = (smp.f(uv + par_vec(h, 0)) - 2 * f + smp.f(uv - par_vec(h, 0))) / (h * h);
            EXPECT_NEAR(gu, fu_d, 1e-6);
            EXPECT_NEAR(gv, fv_d, 1e-6);
            EXPECT_NEAR(guu, fuu_d, 1e-3);
            double a[6], b[6], p[6], q[6];
            double const k = 1e-4;
            // Differences of step k agree to about k^2 relative.
            auto rel = [](double x) { return 1e-6 * (1.0 + fabs(x)); };
            // a and b hold the samples at +k and -k in u, p and q those in v.
            smp.second(uv + par_vec(k, 0), a);
            smp.second(uv - par_vec(k, 0), b);
            smp.second(uv + par_vec(0, k), p);
            smp.second(uv - par_vec(0, k), q);
            EXPECT_NEAR(guu, (a[0] - b[0]) / (2 * k), rel(guu));
            EXPECT_NEAR(guv, (a[1] - b[1]) / (2 * k), rel(guv));
            // The mixed derivative is checked from both sides, as the change of fv along u and as
            // the change of fu along v; the two must agree with the same guv.
            EXPECT_NEAR(guv, (p[0] - q[0]) / (2 * k), rel(guv));
            EXPECT_NEAR(gvv, (p[1] - q[1]) / (2 * k), rel(gvv));
            // Third derivatives (normalised) against differences of the second.
            EXPECT_NEAR(t[0] / (su * su * su), (a[2] - b[2]) / (2 * k), rel(t[0] / (su * su * su)));
            EXPECT_NEAR(t[1] / (su * su * sv), (a[3] - b[3]) / (2 * k), rel(t[1] / (su * su * sv)));
            EXPECT_NEAR(t[2] / (su * sv * sv), (a[4] - b[4]) / (2 * k), rel(t[2] / (su * sv * sv)));
            // Only fvvv needs the samples taken along v; the other three third derivatives follow
            // from differences along u.
            EXPECT_NEAR(t[3] / (sv * sv * sv), (p[4] - q[4]) / (2 * k), rel(t[3] / (sv * sv * sv)));
        }
    }
}

// The other point across the seam of a periodic surface: the midpoint is the plain midpoint of
// the parameters, never moved by a period.
TEST_F(SsiTest, MidValueTakesThePlainMidpointAcrossASeam) {
    patch pl(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
    patch cy(spline_cylinder(2.0, -1, 2));
    ASSERT_TRUE(cy.sf->periodic_v());
    std::unique_ptr<SSI> s = make_ssi(pl, cy, 1);
    SSI_FVAL &v = s->ssi_fval();
    auto at_angle = [&](double ang) {
        position X(2 * cos(ang), 2 * sin(ang), 0.5);
        // Giving the foot's parameters as well as the base point fixes which side of the seam the
        // foot is on.
        v.overwrite_svecs(par_pos((X.x() + 3) / 6, (X.y() + 3) / 6), par_pos(0.5, ang));
        // The intersector has a single working value, so each point is copied before the next
        // placing replaces it.
        std::unique_ptr<FVAL_2V> c(v.copy());
        return c;
    };
    // The feet are 0.2 apart round the cylinder but at about 0.1 and 6.183 in v. The plain
    // midpoint is about 3.14, on the far side; shifting one foot by a period first would give 0 or
    // a whole turn instead.
    std::unique_ptr<FVAL_2V> a = at_angle(0.1), b = at_angle(two_pi - 0.1);
    SSI_FVAL &va = static_cast<SSI_FVAL &>(*a), &vb = static_cast<SSI_FVAL &>(*b);
    double const oa = va.other().uv().v, ob = vb.other().uv().v;
    SURF_FVAL &m = s->mid_fval(va, vb);
    EXPECT_NEAR(static_cast<SSI_FVAL &>(m).other().uv().v, 0.5 * (oa + ob), 1e-12);
    EXPECT_NEAR(static_cast<SSI_FVAL &>(m).other().uv().u, 0.5 * (va.other().uv().u + vb.other().uv().u), 1e-12);
    EXPECT_NEAR(m.base().uv().u, 0.5 * (va.base().uv().u + vb.base().uv().u), 1e-12);
}

// Two values at one point either side of the seam of a closed surface without period are two
// points; on a periodic surface, or away from the seam, they merge.
TEST_F(SsiTest, SeamOfAClosedSurfaceWithoutPeriodKeepsValuesApart) {
    // In the first two cases the feet differ by almost a whole turn in v but by only some 4e-9 in
    // space, far within the merging tolerance of 1e-6. Whether they merge thus depends on the
    // period alone.
    struct Case {
        bool periodic;
        double a0, a1;
        int want;
    } const cases[] = {{false, 1e-9, two_pi - 1e-9, -1}, {true, 1e-9, two_pi - 1e-9, 1}, {false, 2.0, 2.0 + 1e-9, 1}};
    for (Case const &c : cases) {
        patch pl(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
        spline *cyl = static_cast<spline *>(spline_cylinder(2.0, -1, 2));
        if (!c.periodic) {
            // The surface data must be copied before the spline that holds it is deleted. The copy
            // is then marked closed in v but not periodic, with its shape unchanged.
            bs3_surface bs = bs3_surface_copy(cyl->sur());
            bs3_surface_set_closed_v(bs);
            delete cyl;
            cyl = new spline(bs);
        }
        patch cy(cyl);
        // Checks that the setup did what the case needs: closed in both variants, periodic in just
        // one.
        ASSERT_EQ(cy.sf->periodic_v() != 0, c.periodic);
        ASSERT_TRUE(cy.sf->closed_v());
        std::unique_ptr<SSI> s = make_ssi(pl, cy, 1);
        SSI_FVAL &v = s->ssi_fval();
        par_pos const uv((2 + 3) / 6.0, 0.5);  // (2, 0, 0.5): on the seam
        ASSERT_EQ(v.overwrite_svecs(uv, par_pos(0.5, c.a0)), 1);
        std::unique_ptr<FVAL_2V> w(v.copy());
        ASSERT_EQ(v.overwrite_svecs(uv, par_pos(0.5, c.a1)), 1);
        EXPECT_EQ(v.mergeable(*w, 1e-6), c.want) << c.periodic << " " << c.a0;
    }
}

// A step ends before the offset surface folds: the offset times the largest normal curvature
// above 0.95.
TEST_F(SsiTest, OffsetNearARadiusOfCurvatureEndsTheStep) {
    // With curvature 2 the offset 0.5 gives the product 1.0, above the limit, and 0.4749 gives
    // 0.9498, just below it. The sign counts: -0.5 moves the surface away from the axis, where it
    // cannot fold, so the step goes on.
    struct Case {
        double ob, oo;
        bool stops;
    } const cases[] = {{0.5, 0, true}, {0.4749, 0, false}, {-0.5, 0, false}, {0, 0, false}};
    for (Case const &c : cases) {
        // Radius 0.5 with the normal at the axis: normal curvature 2 round the cylinder.
        patch cy(spline_cylinder(0.5, -1, 1));
        patch pl(spline_plane(position(-3, -3, 0.2), vector(6, 0, 0), vector(0, 6, 0)));
        std::unique_ptr<SSI> s = make_ssi(cy, pl, 1, c.ob, c.oo);
        SSI_FVAL &v = s->ssi_fval();
        v.overwrite_svec(par_pos(0.2, 1.0));
        {
            SVEC sv(cy.bs.get(), par_pos(0.2, 1.0));
            // The case rests on this sign and size: positive curvature means that a positive
            // offset moves towards the axis.
            ASSERT_NEAR(sv.kn(sv.Pv()), 2.0, 1e-9);
        }
        // A step needs two separate ends, so the first is copied before v is moved on to the
        // second.
        std::unique_ptr<FVAL_2V> a(v.copy());
        v.overwrite_svec(par_pos(0.2, 1.1));
        STEP step(*a, v, 0);
        EXPECT_EQ(s->special_termination(step), c.stops ? 1 : 0) << c.ob;
        if (c.stops) {
            // Besides the return value, the step itself must be marked as ended for a special
            // reason.
            EXPECT_EQ(step.type(), EXP_STEP_SPECIAL);
        }
    }
    // The other surface's offset counts the same way.
    patch cy(spline_cylinder(0.5, -1, 1));
    patch pl(spline_plane(position(-3, -3, 0.2), vector(6, 0, 0), vector(0, 6, 0)));
    std::unique_ptr<SSI> s = make_ssi(pl, cy, 1, 0.0, 0.5);
    SSI_FVAL &v = s->ssi_fval();
    // The plane's point (0.5, 0.5) is (0, 0, 0.2), on the cylinder's axis, from where every
    // direction round the cylinder is equally near. The foot is therefore given instead of
    // searched for.
    v.overwrite_svecs(par_pos(0.5, 0.5), par_pos(0.2, 1.0));
    std::unique_ptr<FVAL_2V> a(v.copy());
    // Both ends are the same point, so the answer can come only from the curvature there and not
    // from the length of the step.
    STEP step(*a, v, 0);
    EXPECT_EQ(s->special_termination(step), 1);
}

// Where the offset reaches the radius the offset tangents collapse: no tangent, no parameter
// direction (never a division by a zero determinant).
TEST_F(SsiTest, CollapsedOffsetTangentsGiveNoDirection) {
    patch cy(spline_cylinder(2.0, -1, 1));
    patch pl(spline_plane(position(-3, -3, 0.2), vector(6, 0, 0), vector(0, 6, 0)));
    // The normal points at the axis, so an offset equal to the radius 2 shrinks the cylinder onto
    // its axis: the tangent round it is scaled by 1 - 2 * 0.5 = 0.
    std::unique_ptr<SSI> s = make_ssi(cy, pl, 1, 2.0, 0.0);
    SSI_FVAL &v = s->ssi_fval();
    v.overwrite_svecs(par_pos(0.2, 1.0), par_pos(0.5, 0.5));
    // The z direction runs along a generator, which the offset does not shorten. The answer is
    // still null, because one vanished tangent is enough to make the pair dependent.
    par_vec d = v.base_direction(vector(0, 0, 1));
    EXPECT_EQ(d.u, null);
    EXPECT_EQ(d.v, null);
    EXPECT_EQ(v.T(par_vec(0, 1)).x(), null);
    // Off the radius the same calls answer.
    std::unique_ptr<SSI> t = make_ssi(cy, pl, 1, 0.5, 0.0);
    SSI_FVAL &w = t->ssi_fval();
    w.overwrite_svecs(par_pos(0.2, 1.0), par_pos(0.5, 0.5));
    par_vec e = w.base_direction(vector(0, 0, 1));
    EXPECT_NEAR(e.u, 1.0, 1e-9);
    EXPECT_NEAR(e.v, 0.0, 1e-9);
    SVEC at(cy.bs.get(), par_pos(0.2, 1.0));
    EXPECT_NEAR(fabs(w.T(par_vec(0, 1)) % normalise(at.Pv())), 1.0, 1e-9);
}

TEST_F(SsiTest, ResultCurveOverOffsetsLeavesCopiesOfTheParameterCurves) {
    // Who owns the parameter curves after the call depends on the offset. Without one they are
    // taken over and both pointers come back null; with one the pointers are replaced by copies
    // that the caller has to delete.
    for (double o : {0.0, 0.3}) {
        patch a = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 3);
        patch b = plane_patch(position(0, 0, 0), unit_vector(1, 0, 0), 3);
        std::unique_ptr<SSI> s = make_ssi(a, b, 1, o, 0.0);
        // The plane z = 0 moved by o meets the plane x = 0 in this line, so it is a true result
        // for either offset.
        bs3_curve c3 = bs3_curve_make_line(position(0, -1, o), position(0, 1, o), 0.0, 1.0);
        double got = 0;
        bs2_curve p0 = bs2_curve_make_line(par_pos(0, 0), par_pos(0, 1), 0.0, got);
        bs2_curve p1 = bs2_curve_make_line(par_pos(1, 0), par_pos(1, 1), 0.0, got);
        // Keeps the original addresses for comparison only. They must not be followed after the
        // call, since the curves they name are no longer the test's own.
        bs2_curve const g0 = p0, g1 = p1;
        std::unique_ptr<intcurve> ic(s->make_nt_intcurve(c3, 1e-6, p0, p1, interval(0.0, 1.0)));
        ASSERT_TRUE(ic);
        if (o == 0.0) {
            EXPECT_EQ(p0, nullptr);
            EXPECT_EQ(p1, nullptr);
            EXPECT_STRNE(ic->get_int_cur().type_name(), "offintcur");
        } else {
            ASSERT_NE(p0, nullptr);
            ASSERT_NE(p1, nullptr);
            EXPECT_NE(p0, g0);
            EXPECT_NE(p1, g1);
            EXPECT_STREQ(ic->get_int_cur().type_name(), "offintcur");
            // The copy must still describe the same line, which has u = 0 all along.
            EXPECT_NEAR(bs2_curve_position(0.5, p0).u, 0.0, 1e-12);
            bs2_curve_delete(p0);
            bs2_curve_delete(p1);
        }
        EXPECT_NEAR((ic->eval_position(0.5) - position(0, 0, o)).len(), 0.0, 1e-9);
    }
}

// Whole intersections through the driver.
TEST_F(SsiTest, SolvePlaneAndCylinderGivesTheCircle) {
    patch pl(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
    patch cy(spline_cylinder(2.0, -1, 2));
    double const fitol = 1e-4;
    // The same circle must come out with the plane held as base and with the choice left to the
    // intersector.
    for (int base_flag : {1, 0}) {
        std::unique_ptr<SSI> s = make_ssi(pl, cy, base_flag, 0, 0, fitol);
        surf_surf_int *r = s->solve();
        ASSERT_EQ(record_count(r), 1);
        ASSERT_NE(r->int_curve, nullptr);
        curve const &c = *r->int_curve;
        // The plane cuts the cylinder square on within its height, so the curve closes on itself
        // and must come as one periodic record, not as arcs split at the cylinder's seam.
        EXPECT_TRUE(c.periodic());
        interval range = c.param_range();
        for (int k = 0; k <= 40; ++k) {
            position P = c.eval_position(range.interpolate(k / 40.0));
            EXPECT_NEAR(hypot(P.x(), P.y()), 2.0, fitol);
            EXPECT_NEAR(P.z(), 0.5, fitol);
        }
    }
}

TEST_F(SsiTest, SolveTwoPlanesAtRightAnglesGivesTheLine) {
    patch a(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0)));
    // This plane reaches from -3 to 3 in y, further than the first one, so the line must end at
    // the first plane's edges y = -2 and y = 2.
    patch b(spline_plane(position(0.5, -3, -3), vector(0, 6, 0), vector(0, 0, 6)));
    std::unique_ptr<SSI> s = make_ssi(a, b, 0);
    surf_surf_int *r = s->solve();
    ASSERT_EQ(record_count(r), 1);
    ASSERT_NE(r->int_curve, nullptr);
    curve const &c = *r->int_curve;
    interval range = c.param_range();
    // The direction of the curve is not laid down, so the extent is gathered over all samples
    // instead of comparing the start and the end with fixed points.
    double ylo = 1e9, yhi = -1e9;
    for (int k = 0; k <= 40; ++k) {
        position P = c.eval_position(range.interpolate(k / 40.0));
        EXPECT_NEAR(P.x(), 0.5, resabs);
        EXPECT_NEAR(P.z(), 0.0, resabs);
        ylo = fmin(ylo, P.y());
        yhi = fmax(yhi, P.y());
    }
    EXPECT_NEAR(ylo, -2.0, resabs);
    EXPECT_NEAR(yhi, 2.0, resabs);
}

// Trial moves of the framework: the foot's parameters kept, put back, and taken from another
// value.
TEST_F(SsiTest, StateBracketsMoveTheFootBack) {
    patch pl(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
    patch cy(spline_cylinder(2.0, -1, 2));
    std::unique_ptr<SSI> s = make_ssi(pl, cy, 1);
    SSI_FVAL &v = s->ssi_fval();
    // The base point (1.8, 0, 0.5) has its foot at the angle 0; the later point (0.6, 1.8, 0.5)
    // has it at about 1.25.
    ASSERT_EQ(v.overwrite_svec(par_pos(0.8, 0.5)), 1);
    par_pos const kept = v.other().uv();
    std::unique_ptr<FVAL_2V> there(v.copy());
    s->save_state();
    ASSERT_EQ(v.overwrite_svec(par_pos(0.6, 0.8)), 1);
    par_pos const moved = v.other().uv();
    // Without a clear move in between, putting the foot back would pass even if nothing had been
    // restored.
    ASSERT_GT((moved - kept).len(), 0.1);
    s->restore_state();
    // Exact equality is meant: the parameters are put back as stored, not found again by a search
    // that could differ in the last digits.
    EXPECT_EQ(v.other().uv().u, kept.u);
    EXPECT_EQ(v.other().uv().v, kept.v);
    // Moves the foot away by hand, so that reset_state() has to take it from the copy made before
    // the trial move.
    v.other().overwrite(moved);
    s->reset_state(*there);
    EXPECT_EQ(v.other().uv().u, kept.u);
    EXPECT_EQ(v.other().uv().v, kept.v);
}

TEST_F(SsiTest, ParameterCurvesOnParametricSurfacesOnlyAndBoundsOfBoth) {
    patch pl = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 3);
    patch cy(spline_cylinder(2.0, -1, 2));
    std::unique_ptr<SSI> s = make_ssi(pl, cy, 1);
    EXPECT_EQ(s->base_pcurve(), 0);  // an analytic plane
    EXPECT_EQ(s->other_pcurve(), 1);
    // Inside both, then outside the cylinder's height though inside the plane's square.
    SSI_FVAL &v = s->ssi_fval();
    v.overwrite_svecs(pl.sf->param(position(2, 0, 0)), par_pos(0.0, 0.0));
    EXPECT_TRUE(s->internal(v, null));
    EXPECT_FALSE(s->out_of_bounds(v, null));
    // Only the foot changes here: u = 3 lies above the cylinder's top at 2, while the plane's
    // point stays inside. One surface left is enough to be out of bounds.
    v.overwrite_svecs(pl.sf->param(position(2, 0, 0)), par_pos(3.0, 0.0));
    EXPECT_FALSE(s->internal(v, null));
    EXPECT_TRUE(s->out_of_bounds(v, null));
}

namespace {

// The intersector raising on its n-th evaluation.
class raising_ssi : public SSI {
public:
    // The count starts after the base class is built, and it goes up before it is compared, so the
    // first evaluation has number 1. A raise_at of 0 therefore never matches and gives a plain
    // counting run.
    int evaluations = 0, raise_at = 0;
    raising_ssi(BOUNDED_SURFACE *a, BOUNDED_SURFACE *b, int base_flag, double o0)
        : SSI(a, b, big_box(), 1e-4, resabs, 5, 0, base_flag, o0, 0.0) {}
    int evaluate_surf_fval(SURF_FVAL &v) override {
        if (++evaluations == raise_at)
            sys_error(MATH_DOMAIN);
        return SSI::evaluate_surf_fval(v);
    }
};

}  // namespace

// An error anywhere in a whole intersection comes out with its number; the fixture checks the
// free lists and the sanitizer build the heap.
TEST_F(SsiTest, AnErrorAnywhereInTheIntersectionComesOutAndFreesEverything) {
    for (double o : {0.0, 0.1}) {
        patch pl(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
        patch cy(spline_cylinder(2.0, -1, 2));
        int total = 0;
        {
            // A run without an error counts the evaluations, and the block ends the intersector's
            // life before the failing runs begin. The fractions below become evaluation numbers of
            // the same sequence.
            raising_ssi s(pl.bs.get(), cy.bs.get(), 1, o);
            ASSERT_EQ(record_count(s.solve()), 1) << o;
            total = s.evaluations;
        }
        // With more than ten evaluations the fractions fall on different ones; a total of 11 gives
        // 1, 3, 6, 9 and 11.
        ASSERT_GT(total, 10);
        for (double at : {0.01, 0.3, 0.6, 0.9, 1.0}) {
            raising_ssi s(pl.bs.get(), cy.bs.get(), 1, o);
            // The lower bound of 1 matters for small totals: 0.01 of 40 would be cut to 0, which
            // raises nothing.
            s.raise_at = (int)fmax(1.0, at * total);
            EXPECT_EQ(raised_by([&] { s.solve(); }), MATH_DOMAIN) << o << " at " << s.raise_at;
        }
    }
}

// An intersector without surfaces still has its working value, tied back to it, and asking for a
// boundary flag answers 0 although no boundaries exist.
TEST_F(SsiTest, EmptyIntersectorHasAValueAndNoSurfaces) {
    SSI s;
    EXPECT_EQ(s.bsf0(), nullptr);
    EXPECT_EQ(s.bsf1(), nullptr);
    EXPECT_FALSE(s.reversed());
    EXPECT_TRUE(s.ssi_fval().other().unset());
    EXPECT_EQ(s.ssi_fval().ssi(), &s);
    EXPECT_EQ(s.base_bdry_processed(0), 0);
}

// Half a cylinder (angles 0 to pi) cut by a plane square on: the half circle, which ends where
// it leaves the cylinder through its straight boundaries, found from either surface as base.
TEST_F(SsiTest, CurveEndingOnTheOtherSurfacesBoundaries) {
    patch pl(spline_plane(position(-3, -3, 0.5), vector(6, 0, 0), vector(0, 6, 0)));
    surface *cs = spline_cylinder(2.0, -1, 2);
    // Half of the end of the v range, a whole turn, is pi. The bounded form is cut there while the
    // surface beneath it stays whole and periodic, so the curve has to stop at the boundary and
    // not at an end of the surface.
    patch cy(cs, par_box(interval(-1, 2), interval(0.0, 0.5 * cs->param_range_v().end_pt())));
    for (int base_flag : {1, 0}) {
        std::unique_ptr<SSI> s = make_ssi(pl, cy, base_flag, 0, 0, 1e-4);
        surf_surf_int *r = s->solve();
        ASSERT_EQ(record_count(r), 1) << base_flag;
        ASSERT_NE(r->int_curve, nullptr);
        curve const &c = *r->int_curve;
        interval range = c.param_range();
        position a = c.eval_position(range.start_pt()), b = c.eval_position(range.end_pt());
        EXPECT_NEAR(fabs(a.x()), 2.0, 1e-4);
        EXPECT_NEAR(a.y(), 0.0, 1e-4);
        // Either end may come first, so the test asks only that the two lie at opposite values of
        // x, which rules out a curve that returns to its start.
        EXPECT_NEAR(a.x() + b.x(), 0.0, 1e-4);
        EXPECT_NEAR(b.y(), 0.0, 1e-4);
        for (int k = 0; k <= 20; ++k) {
            position P = c.eval_position(range.interpolate(k / 20.0));
            EXPECT_NEAR(hypot(P.x(), P.y()), 2.0, 1e-4);
            // Keeps to the half with y >= 0; the missing half of the circle would satisfy the
            // radius check just as well.
            EXPECT_GE(P.y(), -1e-4);
        }
    }
}

namespace {

// The intersector with the tracer's point lists in reach.
class open_ssi : public SSI {
public:
    using SSI::SSI;
    using SSI::entry_point_list;
    using SSI::exit_point_list;
    using SSI::help_point_list;
    using SSI::isolated_point_list;
    using SSI::terminator_list;
};

}  // namespace

// The plane z = 0.5 over x in [-3, 0]: its boundary x = 0 crosses the cylinder of radius 2 at
// y = 2 and y = -2. One is an entry point and the other an exit point, the entry where the
// curve runs into the plane's side (x < 0), whichever surface is the base.
TEST_F(SsiTest, BoundaryCrossingIsEntryOrExitBySide) {
    for (bool plane_base : {true, false}) {
        patch pl(spline_plane(position(-3, -3, 0.5), vector(3, 0, 0), vector(0, 6, 0)));
        patch cy(spline_cylinder(2.0, -1, 2));
        BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : cy.bs.get(), *b = plane_base ? cy.bs.get() : pl.bs.get();
        // The base flag 1 holds the first argument as base, so exchanging a and b really tests
        // both arrangements.
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = nullptr;
        for (int i = 0; i < pl.bs->number_of_geometric_boundaries(); ++i) {
            GEOMETRIC_BOUNDARY *g = pl.bs->geometric_boundary(i);
            interval r = g->bcu()->range();
            // The middles of the four edges have x = -3, 0 and twice -1.5, so this picks out just
            // the edge x = 0.
            if (fabs(g->cu()->eval_position(r.mid_pt()).x()) < 1e-9)
                edge = g;
        }
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(s.process_ssi_boundary(*edge, plane_base ? 1 : 0), -1);
        auto check = [&](HELP_POINT *list, double want_sign, char const *what) {
            int n = 0;
            for (HELP_POINT *h = list; h; h = h->next(), ++n) {
                SSI_FVAL &v = static_cast<SSI_FVAL &>(*h->fval());
                EXPECT_NEAR(fabs(v.P().y()), 2.0, 1e-6) << what;
                EXPECT_NEAR(v.P().x(), 0.0, 1e-6) << what;
                par_dir t = v.tangent();
                // The tangent is in normalised parameters, so it is mapped to surface parameters
                // before T() turns it into a direction in space.
                vector T = v.T(s.map_norm_to_surf(par_vec(t.u, t.v)));
                // At (0, 2) and (0, -2) the circle runs along x, so T.x() is close to 1 or -1 and
                // the limit 0.5 merely tells the sign. An entry heads for negative x, into the
                // plane's side, and an exit for positive x.
                EXPECT_GT(want_sign * T.x(), 0.5) << what << " plane base " << plane_base;
            }
            EXPECT_EQ(n, 1) << what << " plane base " << plane_base;
        };
        check(s.entry_point_list(), -1.0, "entry");
        check(s.exit_point_list(), 1.0, "exit");
        EXPECT_EQ(s.help_point_list(), nullptr);
    }
}

// The plane x = 2 touches the cylinder of radius 2 along the line x = 2, y = 0; its boundary
// z = 0.5 touches the cylinder at (2, 0, 0.5), where the cylinder's normal lies across the
// boundary's outward direction: a terminator or an isolated point, never a crossing.
TEST_F(SsiTest, BoundaryTouchingAcrossItsOutwardDirectionIsATerminatorOrIsolated) {
    for (bool plane_base : {true, false}) {
        patch pl(spline_plane(position(2, -3, 0.5), vector(0, 6, 0), vector(0, 0, 2.5)));
        // The cylinder reaches from z = -1 to 4, beyond the plane's 0.5 to 3 at both ends, so its
        // own rims stay away from the edge under test.
        patch cy(spline_cylinder(2.0, -1, 4));
        BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : cy.bs.get(), *b = plane_base ? cy.bs.get() : pl.bs.get();
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = nullptr;
        for (int i = 0; i < pl.bs->number_of_geometric_boundaries(); ++i) {
            GEOMETRIC_BOUNDARY *g = pl.bs->geometric_boundary(i);
            interval r = g->bcu()->range();
            position m = g->cu()->eval_position(r.mid_pt());
            // Both coordinates are needed to name the edge: the side edges have their middles at z
            // = 1.75 and y = -3 or 3, and the top edge at z = 3.
            if (fabs(m.z() - 0.5) < 1e-9 && fabs(m.y()) < 1e-9)
                edge = g;
        }
        ASSERT_NE(edge, nullptr);
        s.process_ssi_boundary(*edge, 0);
        EXPECT_EQ(s.entry_point_list(), nullptr) << plane_base;
        EXPECT_EQ(s.exit_point_list(), nullptr) << plane_base;
        EXPECT_EQ(s.help_point_list(), nullptr) << plane_base;
        // Either kind of point is accepted, but the contact must be recorded exactly once, so both
        // lists go into one count.
        int n = 0;
        for (HELP_POINT *h = s.isolated_point_list(); h; h = h->next())
            ++n;
        for (TERMINATOR *t = s.terminator_list(); t; t = static_cast<TERMINATOR *>(t->next()))
            ++n;
        EXPECT_EQ(n, 1) << plane_base;
    }
}
