// The tube: positions and normals on the true tube through the spine, curvatures, the
// perpendicular, transforms, splits, assignment and the saved forms.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;

// The tube's u runs once round the cross-section, and this is the period the approximation is
// built over.
double const two_pi = 2.0 * M_PI;
double const R = 4.0;  // the circular spine's radius

// Distance and direction come from the spine's closed form, so the tests judge the tube without
// using its own code or its approximation.
struct spine_case {
    char const *name;
    // Makes a new curve on every call, owned by the caller. Tests use this to get a spine that is
    // separate from the one inside the tube.
    std::function<curve *()> spine;
    // A companion curve of the same shape, 1 away from the straight spine and 2 outside the
    // circular one. It serves to build the approximation and is not passed to the tube.
    std::function<curve *()> guide;
    // The stretch of spine parameter that the tests sample; the approximation is made slightly
    // longer.
    interval v_range;
    // Distance of P from the spine, by the spine's closed form.
    std::function<double(position const &)> distance;
    // The unit direction from the spine to P.
    std::function<vector(position const &)> radial;
};

// The order is fixed: several tests pick the straight spine as element 0 and the circular one as
// element 1.
std::vector<spine_case> spines() {
    return {
        {"straight", [] { return new straight(position(0, 0, 0), z_axis); },
         [] { return new straight(position(1, 0, 0), z_axis); }, interval(0, 4),
         [](position const &P) { return hypot(P.x(), P.y()); },
         [](position const &P) { return normalise(vector(P.x(), P.y(), 0)); }},
        {"circle", [] { return new ellipse(position(0, 0, 0), z_axis, vector(R, 0, 0), 1.0); },
         [] { return new ellipse(position(0, 0, 0), z_axis, vector(R + 2, 0, 0), 1.0); }, interval(0.2, 2.8),
         [](position const &P) { return hypot(hypot(P.x(), P.y()) - R, P.z()); },
         [](position const &P) {
             // The nearest spine point is (x, y, 0)·R/rho, and subtracting it from P leaves the
             // factor (rho − R)/rho. For P = (4.5, 0, 0) that is 4.5 · 0.5/4.5 = 0.5, normalised
             // to (1, 0, 0). It needs a point off the z axis, where rho is zero, and off the
             // spine, where the vector is zero.
             double const rho = hypot(P.x(), P.y());
             return normalise(vector(P.x() * (rho - R) / rho, P.y() * (rho - R) / rho, P.z()));
         }},
    };
}

// A tube of radius r about the case's spine, its approximation fitted by the B-spline library.
tube_spl_sur *make_tube(spine_case const &c, double r) {
    // Both curves are destroyed when this function returns, so the tube cannot go on using the
    // pointer it is given and needs a spine of its own.
    std::unique_ptr<curve> spine(c.spine()), guide(c.guide());
    double e1 = 0, e2 = 0, e3 = 0;
    double const t0 = c.v_range.start_pt(), t1 = c.v_range.end_pt();
    // The fit runs 0.1 past each end of the range, so the circular case is built over 0.1 to 2.9
    // and samples from 0.2 to 2.8 stay clear of the ends.
    bs3_curve sp = bs3_curve_make_cur(*spine, t0 - 0.1, t1 + 0.1, 1e-8, e1);
    bs3_curve gd = bs3_curve_make_cur(*guide, t0 - 0.1, t1 + 0.1, 1e-8, e2);
    // The pipe is built with the size of the radius. Its sign is passed to the tube alone, where
    // it turns the normal and leaves the points where they are.
    bs3_surface approx = bs3_surface_make_pipe(fabs(r), sp, gd, interval(0, two_pi), 1e-5, e3);
    bs3_curve_delete(sp);
    bs3_curve_delete(gd);
    // This does not stop the function, so a failed fit is reported here and the tube is still
    // constructed with what was returned.
    EXPECT_NE(approx, nullptr);
    // The tolerance handed over is the error of the spine's fit plus that of the pipe. The tests
    // read it back through fitol() as the permitted gap between tube and approximation.
    return new tube_spl_sur(r, spine.get(), approx, e1 + e3);
}

class TubeTest : public SplsurTest {};

TEST_F(TubeTest, PositionsLieOnTheTrueTubeAndNormalsAreRadial) {
    for (spine_case const &c : spines())
        for (double r : {0.5, -0.5}) {
            SCOPED_TRACE(std::string(c.name) + (r < 0 ? " negative" : " positive"));
            spline hold(make_tube(c, r));
            tube_spl_sur const *t = static_cast<tube_spl_sur const *>(hold.get_spl_sur());
            interval const vr = c.v_range;
            for (int i = 0; i < 7; ++i)
                for (int j = 0; j < 7; ++j) {
                    // Samples sit at the middle of a 7 by 7 grid of cells, the first u being π/7,
                    // so neither the seam in u nor an end in v is hit.
                    par_pos const uv(two_pi * (i + 0.5) / 7, vr.start_pt() + vr.length() * (j + 0.5) / 7);
                    position P;
                    vector first[2], second[3];
                    t->eval(uv, P, first, second);
                    // The bound is far tighter than the 1e-5 asked of the pipe, so reading the
                    // position straight from the approximation would not be enough; it has to be
                    // brought onto the true tube.
                    EXPECT_NEAR(c.distance(P), 0.5, 1e-10);
                    // Close to the approximation within its fit.
                    EXPECT_LT((P - bs3_surface_position(uv, t->sur())).len(), t->fitol() + 1e-9);
                    vector const out = c.radial(P);
                    unit_vector const n = t->eval_normal(uv);
                    // The radial direction is outward from the spine. A negative radius describes
                    // the same set of points with the normal turned towards the spine.
                    EXPECT_NEAR(n % out, r < 0 ? -1.0 : 1.0, 1e-9);
                    // The same normal asked for by point instead of by parameters, which takes a
                    // different route and has to agree in sign too.
                    unit_vector const pn = t->point_normal(P, uv);
                    EXPECT_NEAR(pn % out, r < 0 ? -1.0 : 1.0, 1e-9);
                    // The first derivatives lie in the tangent plane; the second are the
                    // approximation's, unchanged.
                    EXPECT_NEAR(first[0] % out, 0.0, 1e-9 * first[0].len());
                    EXPECT_NEAR(first[1] % out, 0.0, 1e-9 * first[1].len());
                    position Q;
                    // Raw derivatives of the approximation, for comparison. The tube's first
                    // derivatives are not plain projections of these onto the tangent plane. If
                    // a1[k] is tilted by an angle θ, its projection has product |a1[k]|²·cos²θ
                    // with it, whereas the check below asks for the full |a1[k]|².
                    vector a1[2], a2[3];
                    bs3_surface_eval(uv, t->sur(), Q, a1, a2);
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ((second[k] - a2[k]).len(), 0.0);
                    // Projections of the derivatives on the approximation's are kept.
                    for (int k = 0; k < 2; ++k)
                        EXPECT_NEAR(first[k] % a1[k], a1[k] % a1[k], 1e-9 * (a1[k] % a1[k]));
                    // Evaluation through the spline surface: two levels at most.
                    vector d1[2], d2[3], d3[4];
                    // Room for a third level is supplied, so the answer 2 is the tube's own limit
                    // and not a lack of space.
                    vector *slots[3] = {d1, d2, d3};
                    position E;
                    EXPECT_EQ(t->evaluate(uv, E, slots, 3), 2);
                    expect_same_point(E, P, 1e-12);
                }
        }
}

TEST_F(TubeTest, CurvaturesAndPerpendicularOnACircularSpineAreTheTorus) {
    spine_case const c = spines()[1];
    for (double r : {0.5, -0.5}) {
        SCOPED_TRACE(r);
        spline hold(make_tube(c, r));
        tube_spl_sur const *t = static_cast<tube_spl_sur const *>(hold.get_spl_sur());
        // Points outside and inside the tube, at several angles round the spine circle.
        for (double dist : {1.3, 0.2})
            for (double phi : {0.4, 1.1, 2.5})
                for (double theta : {0.0, 1.0, 2.0, 3.5, 5.0}) {
                    // e points from the centre to the spine point F at angle phi; e and the z axis
                    // span the cross-section there, and out is the direction at angle theta within
                    // it.
                    unit_vector const e(cos(phi), sin(phi), 0);
                    position const F = position(0, 0, 0) + R * e;
                    vector const out = cos(theta) * e + sin(theta) * z_axis;
                    // The expected foot is F + 0.5·out for both distances. Even the far points,
                    // 1.3 from F, stay well away from the z axis, as the spine's radius is 4, so F
                    // remains their nearest spine point.
                    position const P = F + dist * out;
                    position foot;
                    unit_vector normal;
                    surf_princurv pc;
                    par_pos uv;
                    // A guess near the point's own parameters (the fitted pipe's u runs the
                    // other way round from outward).
                    par_pos const guess(fmod(two_pi - theta + 0.1, two_pi), phi);
                    t->point_perp(P, foot, normal, pc, guess, uv);
                    expect_torus_foot(R, r, F, out, theta, foot, normal, pc);
                    // Tangent of the spine at F. The second principal direction must run along it,
                    // with either sign, and the first must be at right angles to both it and the
                    // radial direction, which leaves the way round the cross-section.
                    unit_vector const T(-sin(phi), cos(phi), 0);
                    EXPECT_NEAR(fabs(pc.dir2 % T), 1.0, 1e-10);
                    EXPECT_NEAR(pc.dir1 % T, 0.0, 1e-10);
                    EXPECT_NEAR(pc.dir1 % out, 0.0, 1e-10);
                    // The parameters lead back to the foot, with and without the guess.
                    EXPECT_LT((t->eval_position(uv) - foot).len(), 1e-6);
                    par_pos free;
                    // Normal and curvatures are not asked for and no guess is given, so this goes
                    // through the optional arguments. It must still reach the same foot.
                    t->point_perp(P, foot, NULL_REF, NULL_REF, NULL_REF, free);
                    expect_same_point(foot, F + 0.5 * out, 1e-10);
                    EXPECT_LT((t->eval_position(free) - foot).len(), 1e-6);
                    par_pos tp;
                    EXPECT_TRUE(t->test_point_tol(F + 0.5 * out, 1e-8, guess, tp));
                    // P is 0.8 or 0.3 from the tube (1.3 − 0.5 and 0.5 − 0.2), far outside the
                    // tolerance of 1e-3.
                    EXPECT_FALSE(t->test_point_tol(P, 1e-3, guess, tp));
                }
    }
}

TEST_F(TubeTest, ParamFindsTheParametersOfTubePoints) {
    for (spine_case const &c : spines()) {
        SCOPED_TRACE(c.name);
        spline hold(make_tube(c, 0.5));
        tube_spl_sur const *t = static_cast<tube_spl_sur const *>(hold.get_spl_sur());
        for (double u : {0.3, 2.0, 4.4})
            for (double f : {0.25, 0.5, 0.75}) {
                par_pos const uv(u, c.v_range.start_pt() + f * c.v_range.length());
                position const P = t->eval_position(uv);
                par_pos const back = t->param(P, uv);
                // Positions are compared and not parameters, so any parameters that lead back to
                // the same point are accepted.
                EXPECT_LT((t->eval_position(back) - P).len(), 1e-7);
                // Without a guess too.
                par_pos const free = t->param(P);
                EXPECT_LT((t->eval_position(free) - P).len(), 1e-7);
                // A unit vector along Pu gives (1/|Pu|, 0).
                position Q;
                vector d[2];
                t->eval(uv, Q, d);
                // The unit vector is Pu/|Pu|, so moving along it at unit speed changes u at the
                // rate 1/|Pu|.
                par_vec const pv = t->param_unitvec(normalise(d[0]), uv);
                EXPECT_NEAR(pv.u, 1.0 / d[0].len(), 1e-12);
            }
    }
}

TEST_F(TubeTest, TransformsScaleAndReflectTheRadiusAndAShearChangesNothing) {
    struct transform_case {
        char const *name;
        transf t;
        // Signed radius expected after the transform, starting from 0.5.
        double radius;
    };
    // A scale multiplies the radius, a reflection changes its sign, and a translation leaves it
    // alone.
    transform_case const cases[] = {
        {"scale 2", scale_transf(2.0), 1.0},
        {"reflection", reflect_transf(vector(1, 0, 0)), -0.5},
        {"translation", translate_transf(vector(1, 2, 3)), 0.5},
    };
    spine_case const c = spines()[1];
    for (transform_case const &k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<tube_spl_sur> t(make_tube(c, 0.5));
        // The transform is applied to a copy so that the original stays available for the expected
        // points and normals.
        std::unique_ptr<tube_spl_sur> moved(static_cast<tube_spl_sur *>(t->copy()));
        *moved *= k.t;
        EXPECT_DOUBLE_EQ(moved->radius(), k.radius);
        for (double u : {0.5, 3.0})
            for (double v : {0.5, 2.0}) {
                position const P = moved->eval_position(par_pos(u, v));
                expect_same_point(P, t->eval_position(par_pos(u, v)) * k.t, 1e-9);
                // The transformed normal follows the transformed radial direction.
                unit_vector const n = moved->eval_normal(par_pos(u, v));
                // The original outward normal carried over by the transform, which still points
                // outward after a reflection. The reflected tube has a negative radius, so its own
                // normal points inward and the product is −1.
                unit_vector const want = t->eval_normal(par_pos(u, v)) * k.t;
                EXPECT_NEAR(n % want, k.radius < 0 ? -1.0 : 1.0, 1e-9);
            }
    }
    std::unique_ptr<tube_spl_sur> t(make_tube(c, 0.5));
    std::unique_ptr<tube_spl_sur> before(static_cast<tube_spl_sur *>(t->copy()));
    // Stretching one axis by 2 would turn circular cross-sections into ellipses, which a single
    // radius cannot describe, so the operation must raise this error.
    EXPECT_EQ(trapped([&] { *t *= scale_transf(1.0, 2.0, 1.0); }), splsur_error("SHEAR_TUBE"));
    // The failure has to come before any part is altered. Definition, approximation (compared with
    // tolerance zero) and fit tolerance are therefore checked separately against the copy taken
    // beforehand.
    EXPECT_TRUE(*t == *before);
    EXPECT_TRUE(bs3_surface_same(t->sur(), before->sur(), 0.0));
    EXPECT_DOUBLE_EQ(t->fitol(), before->fitol());
}

TEST_F(TubeTest, AssignmentAndCopiesOwnTheirSpines) {
    spine_case const c = spines()[1];
    std::unique_ptr<tube_spl_sur> a(make_tube(c, 0.5));
    // Differs from a in spine and in the sign of the radius, so an assignment that missed either
    // would show.
    std::unique_ptr<tube_spl_sur> b(make_tube(spines()[0], -0.5));
    // Recorded while b still exists, since b is destroyed before the comparison.
    position const want = b->eval_position(par_pos(1.0, 1.0));
    *a = *b;
    // The spines must be different objects. A shared pointer value would leave a with a dangling
    // spine once b is reset.
    EXPECT_NE(a->spine(), b->spine());
    b.reset();
    // The spine b owned is gone; a's own copy still answers.
    expect_same_point(a->eval_position(par_pos(1.0, 1.0)), want, 1e-12);
    EXPECT_DOUBLE_EQ(a->radius(), -0.5);
    std::unique_ptr<tube_spl_sur> d(static_cast<tube_spl_sur *>(a->copy()));
    EXPECT_NE(d->spine(), a->spine());
    EXPECT_TRUE(*d == *a);
}

TEST_F(TubeTest, SplitsKeepTheTube) {
    spine_case const c = spines()[1];
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir);
        // A plain pointer kept for the split calls and comparisons; hold is the owner.
        tube_spl_sur *t = make_tube(c, 0.5);
        spline hold(t);
        // Split values inside the tube's parameter ranges: 2.0 out of 2π for u, 1.5 out of 0.1 to
        // 2.9 for v.
        double const at = dir == 0 ? 2.0 : 1.5;
        spl_sur *pieces[2] = {nullptr, nullptr};
        if (dir == 0)
            t->split_u(at, pieces);
        else
            t->split_v(at, pieces);
        ASSERT_NE(pieces[0], nullptr);
        ASSERT_NE(pieces[1], nullptr);
        // A piece may be the tube itself, cut down, and hold already owns that one. Only the other
        // piece is given to a second spline, so that no object ends up with two separate owners.
        spl_sur *other = pieces[0] == t ? pieces[1] : pieces[0];
        spline keep(other);
        // Checked before the cast below, which does no checking of its own.
        ASSERT_STREQ(other->type_name(), "tubesur");
        tube_spl_sur const *o = static_cast<tube_spl_sur const *>(other);
        EXPECT_DOUBLE_EQ(o->radius(), 0.5);
        EXPECT_NE(o->spine(), t->spine());
        for (spl_sur const *p : {pieces[0], pieces[1]}) {
            // The range is read from the piece's own approximation, so the sample falls in the
            // middle of that piece whichever direction was split.
            par_box const b = bs3_surface_range(p->sur());
            position const P = p->eval_position(par_pos(b.u_range().mid_pt(), b.v_range().mid_pt()));
            EXPECT_NEAR(c.distance(P), 0.5, 1e-10);
        }
    }
}

TEST_F(TubeTest, SavedFormIsApproximationRadiusAndSpine) {
    spine_case const c = spines()[1];
    // The three versions share one layout for the tube; the version before them, 102, is covered
    // by the next test.
    for (int version : {300, 200, 103}) {
        SCOPED_TRACE(version);
        spline hold(make_tube(c, -0.5));
        tube_spl_sur const *t = static_cast<tube_spl_sur const *>(hold.get_spl_sur());
        std::string const got = saved_text(version, [&] { t->save_data(); });
        // Builds the expected text by hand in the required order: the base class data, the signed
        // radius, the spine, a line end. Calling save_data with the class name skips the tube's
        // override and writes the base part alone.
        std::string const want = saved_text(version, [&] {
            t->spl_sur::save_data();
            write_real(-0.5);
            save_curve(t->spine());
            write_newline(0);
        });
        EXPECT_EQ(got, want);
        spline back = saved_and_restored(version, t);
        // Stops here if nothing was restored, as the lines below dereference the result.
        ASSERT_NE(back.get_spl_sur(), nullptr);
        ASSERT_STREQ(back.get_spl_sur()->type_name(), "tubesur");
        tube_spl_sur const *r = static_cast<tube_spl_sur const *>(back.get_spl_sur());
        EXPECT_TRUE(*r == *t);
        // The tube was made with a negative radius so that a sign lost in saving or restoring
        // would show.
        EXPECT_DOUBLE_EQ(r->radius(), -0.5);
        for (double u : {0.5, 3.0})
            for (double v : {0.5, 2.0})
                expect_same_point(r->eval_position(par_pos(u, v)), t->eval_position(par_pos(u, v)), t->fitol());
    }
}

TEST_F(TubeTest, BeforeTheProceduralIdsATubeIsItsApproximationAndWarns) {
    spline hold(make_tube(spines()[0], 0.5));
    tube_spl_sur const *t = static_cast<tube_spl_sur const *>(hold.get_spl_sur());
    // Clears earlier warnings first, so the count below belongs to the saves that follow.
    init_warnings();
    // Two saves run here, the tube's and the base class's. The single warning counted afterwards
    // shows that the tube's gives one and the plain approximation none.
    EXPECT_EQ(saved_text(102, [&] { t->save_data(); }), saved_text(102, [&] { t->spl_sur::save_data(); }));
    EXPECT_EQ(warnings_of(splsur_error("OLD_TUBE_SPLSUR")), 1);
    // A reader of that version takes an exact spline and the value after it reads intact.
    expect_read_at_102_as_its_approximation(hold);
}

TEST_F(TubeTest, DebugNamesRadiusAndSpine) {
    std::unique_ptr<tube_spl_sur> t(make_tube(spines()[0], 0.5));
    std::string const text = written([&](FILE *fp) { t->debug("> ", 1, fp); });
    // The seven characters are the name, the line end and the prefix: the first line carries no
    // prefix, and the lines after it start with the string passed in.
    EXPECT_EQ(text.compare(0, 7, "tube\n> "), 0) << text;
    EXPECT_NE(text.find("\n> radius 0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("\n> spine "), std::string::npos) << text;
}

TEST_F(TubeTest, APointOnTheSpineIsAnsweredByTheApproximation) {
    for (spine_case const &c : spines()) {
        SCOPED_TRACE(c.name);
        spline hold(make_tube(c, -0.5));
        tube_spl_sur const *t = static_cast<tube_spl_sur const *>(hold.get_spl_sur());
        // A separate spine made from the case, so the point does not come from the tube under
        // test.
        std::unique_ptr<curve> spine(c.spine());
        double const v = c.v_range.mid_pt();
        // On the spine the vector from spine to point is zero, so there is no radial direction to
        // normalise and the exact construction has no answer.
        position const P = spine->eval_position(v);
        position want_foot;
        unit_vector want_normal;
        par_pos want_uv;
        // The reference: the foot, normal and parameters that the library finds on the
        // approximation itself.
        bs3_surface_perp(P, t->sur(), want_foot, want_normal, NULL_REF, want_uv);
        position foot;
        unit_vector normal;
        surf_princurv pc;
        par_pos uv;
        t->point_perp(P, foot, normal, pc, NULL_REF, uv);
        expect_same_point(foot, want_foot, 1e-12);
        // The radius is negative here, yet the normal expected is the approximation's own, not
        // turned round.
        EXPECT_NEAR(normal % want_normal, 1.0, 1e-12);
        // The foot lies on the approximation and not on the true tube, so its distance from the
        // spine is held to the fit tolerance and not to the 1e-10 used elsewhere.
        EXPECT_NEAR(c.distance(foot), 0.5, t->fitol() + 1e-9);
        EXPECT_NEAR((t->point_normal(P) - want_normal).len(), 0.0, 1e-12);
        unit_vector d1, d2;
        double k1 = 0, k2 = 0;
        t->point_prin_curv(P, d1, k1, d2, k2);
        // The values are not prescribed; the requirement is that the zero radial vector does not
        // lead to an infinite or undefined curvature.
        EXPECT_TRUE(std::isfinite(k1) && std::isfinite(k2));
    }
}

}  // namespace
