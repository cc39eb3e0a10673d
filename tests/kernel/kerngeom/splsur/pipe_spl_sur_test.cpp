// The pipe: exact positions and derivatives on a torus, the perpendicular with its half-turn
// rules, parameter lines, transforms, the saved forms and the typed pipe makers.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/cached_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;

// A full turn of the pipe's u, the angle round its cross-section.
double const two_pi = 2.0 * M_PI;
// The spine's radius is shared by the curve makers and the torus checks, which hold only while
// they all use the same value.
double const R = 4.0;

// The circle starts on the x axis, so its parameter is the polar angle: v gives R (cos v, sin v,
// 0).
ellipse spine_circle() { return ellipse(position(0, 0, 0), z_axis, vector(R, 0, 0), 1.0); }
// This circle runs at the same angles as the spine but 2 outside it, while the pipes here have
// radius 0.5. It therefore does not lie on the pipe and can only say in which direction u = 0
// points.
ellipse guide_circle() { return ellipse(position(0, 0, 0), z_axis, vector(R + 2, 0, 0), 1.0); }

// The pipe of radius r round the circle of radius 4 in z = 0 over the spine's v in [0.3, 2.9].
pipe_spl_sur *torus_pipe(double r, interval const &u_range = interval(0, two_pi)) {
    // The arc is deleted when this function returns, yet tests go on to use the pipe's spine, so
    // the pipe must work from a copy of its own. The caller owns the pipe.
    std::unique_ptr<curve> spine(spine_circle().subset(interval(0.3, 2.9)));
    return new pipe_spl_sur(r, *spine, guide_circle(), u_range);
}

// The implicit equation of the torus: zero on it, positive outside the tube, negative inside. The
// sign of r drops out in the square. A point e off the surface gives 2re + e², so with r = 0.5 and
// e = 0.001 the residual is 0.001001; this is why checks on fitted points allow twice the fit
// error.
double torus_residual(position const &P, double r) {
    double const rho = hypot(P.x(), P.y());
    return (rho - R) * (rho - R) + P.z() * P.z() - r * r;
}

// Most tests let a spline own the pipe and read it through a borrowed pointer. Many run for radius
// 0.5 and -0.5, which describe the same points; the sign matters for the normal and for the way u
// turns.
class PipeTest : public SplsurTest {};

TEST_F(PipeTest, ExactPositionsLieOnTheTorus) {
    for (double r : {0.5, -0.5}) {
        SCOPED_TRACE(r);
        spline hold(torus_pipe(r));
        pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
        // A fresh circle, not the pipe's own spine, so that the check does not lean on what the
        // pipe stored.
        ellipse const s = spine_circle();
        // u stops at nine tenths of a turn, since a full turn would repeat u = 0. v is divided by
        // 9 and so reaches both ends, 0.3 and 2.9.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                par_pos const uv(two_pi * i / 10, 0.3 + 2.6 * j / 9);
                position const P = p->eval_position(uv);
                position S;
                vector d1;
                vector *slots[1] = {&d1};
                s.evaluate(uv.v, S, slots, 1);
                // Together the two checks put P on the circle of radius 0.5 round the spine point
                // of the same v, in the plane at right angles to the spine. The residual alone
                // would not notice a wrong v.
                EXPECT_NEAR((P - S).len(), 0.5, 1e-10);
                EXPECT_NEAR((P - S) % d1, 0.0, 1e-10);
                EXPECT_NEAR(torus_residual(P, 0.5), 0.0, 1e-10);
                // And the approximation within its fit.
                EXPECT_LT((P - bs3_surface_position(uv, p->sur())).len(), p->fitol() + 1e-9);
            }
    }
}

TEST_F(PipeTest, ExactAndFittedPointsAgreeOverAnyAngleRange) {
    // A full turn, a range across zero, one that leaves zero out, a half turn and a wholly
    // negative one. A fit that shifted its angles to start at zero would fail on the ranges that
    // start elsewhere.
    interval const ranges[] = {interval(0, two_pi), interval(-1, 1), interval(1, 2), interval(0, M_PI),
                               interval(-2, -0.5)};
    for (double r : {0.5, -0.5})
        for (interval const &ur : ranges) {
            SCOPED_TRACE(std::to_string(r) + " [" + std::to_string(ur.start_pt()) + ", " +
                         std::to_string(ur.end_pt()) + "]");
            spline hold(torus_pipe(r, ur));
            pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
            ASSERT_NE(p->sur(), nullptr);
            EXPECT_EQ(bs3_surface_range_u(p->sur()), ur);
            // a is a fraction of the range, with both ends included: for [-2, -0.5] the value 0.3
            // gives u = -1.55.
            for (double a : {0.0, 0.3, 0.7, 1.0})
                for (double v : {0.3, 1.6, 2.9}) {
                    par_pos const uv(ur.interpolate(a), v);
                    position const P = p->eval_position(uv);
                    EXPECT_NEAR(torus_residual(P, 0.5), 0.0, 1e-10);
                    EXPECT_LT((bs3_surface_position(uv, p->sur()) - P).len(), p->fitol() + 1e-9);
                }
        }
}

TEST_F(PipeTest, DerivativesToThreeAgreeWithDifferencesOfPositions) {
    for (double r : {0.5, -0.5}) {
        SCOPED_TRACE(r);
        spline hold(torus_pipe(r));
        pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
        auto at = [&](double u, double v) { return p->eval_position(par_pos(u, v)); };
        for (par_pos const uv : {par_pos(0.7, 1.0), par_pos(3.0, 2.2), par_pos(5.5, 0.9)}) {
            position P;
            vector d1[2], d2[3], d3[4], d4[5];
            // There is a slot for a fourth order, so that the return value shows where evaluation
            // stops and not where the caller ran out of room.
            vector *slots[4] = {d1, d2, d3, d4};
            // Four levels asked for give three.
            EXPECT_EQ(p->evaluate(uv, P, slots, 4), 3);
            double const u = uv.u, v = uv.v;
            // The rounding error of the positions is divided by h, h² and h³ for the three orders,
            // so the step grows from 1e-5 through 1e-4 to 1e-3 and the tolerances loosen with it.
            double h = 1e-5;
            // The helper compares positions, so both vectors are laid off from the origin first.
            expect_same_point(position(0, 0, 0) + d1[0], position(0, 0, 0) + (at(u + h, v) - at(u - h, v)) / (2 * h),
                              1e-8, "Pu");
            expect_same_point(position(0, 0, 0) + d1[1], position(0, 0, 0) + (at(u, v + h) - at(u, v - h)) / (2 * h),
                              1e-8, "Pv");
            h = 1e-4;
            // Second differences: index k counts v derivatives.
            for (int k = 0; k < 3; ++k) {
                vector want;
                // Positions cannot be scaled or added, only subtracted to give vectors, so the
                // origin is taken off on the way. What remains is the usual f(u + h) - 2 f(u) +
                // f(u - h) over h².
                if (k == 0)
                    want = (at(u + h, v) - 2.0 * (at(u, v) - position(0, 0, 0)) - position(0, 0, 0) +
                            (at(u - h, v) - position(0, 0, 0))) /
                           (h * h);
                else if (k == 1)
                    want = ((at(u + h, v + h) - at(u + h, v - h)) - (at(u - h, v + h) - at(u - h, v - h))) / (4 * h * h);
                else
                    want = (at(u, v + h) - 2.0 * (at(u, v) - position(0, 0, 0)) - position(0, 0, 0) +
                            (at(u, v - h) - position(0, 0, 0))) /
                           (h * h);
                EXPECT_LT((d2[k] - want).len(), 1e-5) << "second " << k;
            }
            // Third: differences of the exact second derivatives' closed form are avoided; the
            // third level against central differences of positions (step 1e-3).
            h = 1e-3;
            auto third = [&](int k) {
                // d³P / du^(3-k) dv^k by the tensor stencil of central differences.
                double const wts[4] = {-1, 3, -3, 1};
                // Half steps keep the four points symmetric about the parameter. For f = x³ and h
                // = 1 the weighted sum is 3.375 - 0.375 - 0.375 + 3.375 = 6, the exact third
                // derivative.
                double const offs[4] = {-1.5, -0.5, 0.5, 1.5};
                vector sum = null_vector;
                if (k == 0 || k == 3) {
                    for (int i = 0; i < 4; ++i) {
                        position const Q = k == 0 ? at(u + offs[i] * h, v) : at(u, v + offs[i] * h);
                        sum += wts[i] * (Q - position(0, 0, 0));
                    }
                    return sum / (h * h * h);
                }
                // Mixed: second differences in one parameter of first differences in the other.
                double const d2w[3] = {1, -2, 1};
                // i runs over the three points of the second difference and j over the two of the
                // first.
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 2; ++j) {
                        double const sgn = j == 0 ? -1.0 : 1.0;
                        // k counts the v derivatives: for k = 1 the second difference is taken in
                        // u and the first in v, and for k = 2 the other way round.
                        position const Q = k == 1 ? at(u + (i - 1) * h, v + sgn * h) : at(u + sgn * h, v + (i - 1) * h);
                        sum += d2w[i] * sgn * (Q - position(0, 0, 0));
                    }
                // The second difference contributes h² and the first, whose points are 2h apart,
                // contributes 2h.
                return sum / (2 * h * h * h);
            };
            for (int k = 0; k < 4; ++k)
                EXPECT_LT((d3[k] - third(k)).len(), 1e-4) << "third " << k;
        }
    }
}

TEST_F(PipeTest, PerpendicularGivesTheTorusFootNormalAndCurvatures) {
    for (double r : {0.5, -0.5})
        for (int with_guess = 0; with_guess < 2; ++with_guess) {
            SCOPED_TRACE(std::to_string(r) + (with_guess ? " guess" : " no guess"));
            spline hold(torus_pipe(r));
            pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
            // 1.3 lies outside the tube of radius 0.5 and 0.2 inside it, so the foot is reached
            // from both sides of the surface.
            for (double dist : {1.3, 0.2})
                for (double phi : {0.5, 1.7, 2.6})
                    for (double theta : {0.3, 1.9, 4.0}) {
                        unit_vector const e(cos(phi), sin(phi), 0);
                        position const F = position(0, 0, 0) + R * e;
                        // out lies in the plane at right angles to the spine at F, at angle theta
                        // from the outward direction towards z. Since dist is well below the spine
                        // radius, F is also the spine's nearest point to P, and the foot must lie
                        // on the line from F along out.
                        vector const out = cos(theta) * e + sin(theta) * z_axis;
                        position const P = F + dist * out;
                        position foot;
                        unit_vector normal;
                        surf_princurv pc;
                        par_pos uv;
                        // The foot's parameters (param does not bring u into the range), for
                        // a guess near them inside the range.
                        par_pos const exact = p->param(F + 0.5 * out);
                        // Adding a turn before fmod brings a negative angle into [0, 2π): u = -1
                        // becomes about 5.28.
                        double const inside = fmod(exact.u + two_pi, two_pi);
                        // The guess is 0.1 away from the answer and always moved towards the
                        // middle of the range: 6.25 becomes 6.15 and 0.05 becomes 0.15, so it
                        // never leaves [0, 2π].
                        if (with_guess)
                            p->point_perp(P, foot, normal, pc, par_pos(inside > 3.0 ? inside - 0.1 : inside + 0.1, phi),
                                          uv);
                        else
                            p->point_perp(P, foot, normal, pc, NULL_REF, uv);
                        expect_torus_foot(R, r, F, out, theta, foot, normal, pc);
                        // The parameters are the foot's.
                        expect_same_point(p->eval_position(uv), foot, 1e-10);
                        // The spine's parameter is its polar angle, so the foot's v must be the
                        // phi the point was built from.
                        EXPECT_NEAR(uv.v, phi, 1e-10);
                    }
        }
}

TEST_F(PipeTest, HalfPipeTurnsAFarPointRoundToItsOwnSide) {
    // u over [0, π]: a point beyond the range is turned half a turn (and its side with it), or
    // held at an end.
    spline hold(torus_pipe(0.5, interval(0, M_PI)));
    pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
    double const phi = 1.2;
    unit_vector const e(cos(phi), sin(phi), 0);
    position const F = position(0, 0, 0) + R * e;
    // The directions of u = 0 and u = π/2 are read off the pipe itself, so the cases below hold
    // whichever way its u turns.
    position const zero = p->eval_position(par_pos(0.0, phi));
    vector const X = normalise(zero - F);
    vector const Y = normalise(p->eval_position(par_pos(0.5 * M_PI, phi)) - F);
    struct half_case {
        double angle;      // of the point, from X towards Y
        double guess_u;    // < 0: none
        double want_u;
        double side;       // +1: foot on the point's side, -1 opposite
    };
    // Without a guess, the angle -π/2 + 0.3 (about -1.27) is outside [0, π]; half a turn more
    // gives 1.87, on the far side of the tube, hence side -1. With guess 1.1, the angle 1 + π is
    // nearest to the guess after one half-turn step, which gives 1.0, again opposite. The angle
    // -0.4 is already the nearest to its guess 0.1, so it is not turned but held at 0.
    half_case const cases[] = {
        {1.0, -1, 1.0, 1},                      // inside the range
        {-M_PI / 2 + 0.3, -1, M_PI / 2 + 0.3, -1},  // beyond: half a turn, the other side
        {-M_PI / 2 - 0.3, -1, M_PI / 2 - 0.3, -1},
        {1.0, 1.1, 1.0, 1},                     // with a guess near it
        {1.0 + M_PI, 1.1, 1.0, -1},             // a guess half a turn away: odd steps
        {-0.4, 0.1, 0.0, 0},                    // with a guess, outside: clamped to the end
    };
    for (half_case const &c : cases) {
        SCOPED_TRACE(c.angle);
        position const P = F + 1.5 * (cos(c.angle) * X + sin(c.angle) * Y);
        position foot;
        unit_vector normal;
        par_pos uv;
        // A negative guess_u can stand for no guess because the real guesses all lie in [0, π].
        if (c.guess_u < 0)
            p->point_perp(P, foot, normal, NULL_REF, NULL_REF, uv);
        else
            p->point_perp(P, foot, normal, NULL_REF, par_pos(c.guess_u, phi), uv);
        EXPECT_NEAR(uv.u, c.want_u, 1e-9);
        expect_same_point(foot, p->eval_position(uv), 1e-9);
        // A foot held at an end is not on the line from F to P, so its normal is neither along nor
        // against that line: at 0.4 from the end their product is about 0.92. Side 0 leaves the
        // check out.
        if (c.side != 0) {
            EXPECT_NEAR(normal % normalise(P - F), c.side, 1e-9);
        }
    }
}

TEST_F(PipeTest, ParameterLines) {
    spline hold(torus_pipe(-0.5));
    pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
    // A u line holds v fixed and runs round the cross-section, so it is an exact circle with the
    // pipe's own u as its parameter. The caller owns the returned curve.
    std::unique_ptr<curve> line(p->u_param_line(1.4, hold));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->type_name(), "ellipse");
    for (double u : {0.0, 1.0, 2.5, 4.0})
        expect_same_point(line->eval_position(u), p->eval_position(par_pos(u, 1.4)), 1e-10);
    // A v line holds u fixed and runs along the pipe. It comes back as a curve lying on the
    // spline, which is why hold is passed.
    std::unique_ptr<curve> vline(p->v_param_line(1.0, hold));
    ASSERT_NE(vline, nullptr);
    EXPECT_STREQ(vline->type_name(), "parcur-intcurve");
}

TEST_F(PipeTest, TransformsKeepTheTorusAndAShearRaises) {
    std::unique_ptr<pipe_spl_sur> p(torus_pipe(0.5));
    // The copy is scaled and the first pipe left alone, to supply the points to compare with.
    std::unique_ptr<pipe_spl_sur> q(static_cast<pipe_spl_sur *>(p->copy()));
    *q *= scale_transf(2.0);
    EXPECT_DOUBLE_EQ(q->pipe_radius(), 1.0);
    for (double u : {0.5, 3.0})
        expect_same_point(q->eval_position(par_pos(u, 1.0)), p->eval_position(par_pos(u, 1.0)) * scale_transf(2.0),
                          1e-9);
    // Stretching z alone would turn the circular cross-section into an ellipse, which one radius
    // cannot describe, so the transform raises an error. The radius checked after it must still be
    // the old one.
    EXPECT_EQ(trapped([&] { *p *= scale_transf(1.0, 1.0, 3.0); }), splsur_error("SHEAR_TUBE"));
    EXPECT_DOUBLE_EQ(p->pipe_radius(), 0.5);
}

TEST_F(PipeTest, SavedFormIsTheDefiningDataAndRestoreRefits) {
    for (int version : {300, 200}) {
        SCOPED_TRACE(version);
        spline hold(torus_pipe(0.5));
        pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
        std::string const got = saved_text(version, [&] { p->save_data(); });
        // The expected text is built with the same low-level writers, so this sequence spells out
        // the layout: radius, spine, zero-u curve, u range, discontinuities. A change to their
        // order in the pipe's save must be matched here.
        std::string const want = saved_text(version, [&] {
            write_real(0.5);
            write_newline(0);
            save_curve(p->spine());
            write_newline(0);
            save_curve(p->zero_u_curve());
            write_newline(0);
            write_interval(interval(0, two_pi));
            save_discontinuities(version, *p);
        });
        EXPECT_EQ(got, want);
        // No approximation in it.
        expect_approximation_left_out(got, version, p->sur());
        spline back = saved_and_restored(version, p);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        ASSERT_STREQ(back.get_spl_sur()->type_name(), "pipesur");
        // Inside this block r is the restored pipe, not a radius.
        pipe_spl_sur const *r = static_cast<pipe_spl_sur const *>(back.get_spl_sur());
        EXPECT_DOUBLE_EQ(r->pipe_radius(), 0.5);
        EXPECT_TRUE(*r->spine() == *p->spine());
        // The approximation was refitted (its error includes the fits of the curves).
        ASSERT_NE(r->sur(), nullptr);
        EXPECT_GT(r->fitol(), 0.0);
        for (double u : {0.5, 3.0})
            for (double v : {0.5, 2.0})
                expect_same_point(r->eval_position(par_pos(u, v)), p->eval_position(par_pos(u, v)),
                                  p->fitol() + r->fitol());
    }
}

// A restored pipe keeps the zero-u curve it read, so that saving it again writes the same text,
// however many times it goes round (a negative radius refits from the exact pipe as well).
TEST_F(PipeTest, RestoreThenSaveGivesBackTheSameText) {
    for (double r : {0.5, -0.5}) {
        SCOPED_TRACE(r);
        spline hold(torus_pipe(r));
        spl_sur const *p = hold.get_spl_sur();
        // The text of the pipe as first built is the reference for both trips, so a small drift on
        // either one would show.
        std::string const first = saved_text(300, [&] { save_subtype(p); });
        spline once = saved_and_restored(300, p);
        ASSERT_NE(once.get_spl_sur(), nullptr);
        EXPECT_EQ(saved_text(300, [&] { save_subtype(once.get_spl_sur()); }), first);
        // The second trip starts from the restored pipe, so a change that only a restored
        // definition would bring in is caught as well.
        spline twice = saved_and_restored(300, once.get_spl_sur());
        ASSERT_NE(twice.get_spl_sur(), nullptr);
        EXPECT_EQ(saved_text(300, [&] { save_subtype(twice.get_spl_sur()); }), first);
    }
}

TEST_F(PipeTest, BeforeTheProceduralIdsAPipeWarnsOnceAndIsItsApproximation) {
    spline hold(torus_pipe(0.5));
    pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
    // Cleared first, so that the count below covers only the saves made here.
    init_warnings();
    // The qualified call goes past the pipe's override to the base's own save. Equal texts show
    // that at version 102 the pipe writes just what the base writes, and the single warning shows
    // that only one of the two calls gave it.
    EXPECT_EQ(saved_text(102, [&] { p->save_data(); }), saved_text(102, [&] { p->spl_sur::save_data(); }));
    EXPECT_EQ(warnings_of(splsur_error("OLD_PIPE_SPLSUR")), 1);
}

TEST_F(PipeTest, TypedMakersAgreeWithFitsOfTheSameCurves) {
    ellipse const spine = spine_circle();
    std::unique_ptr<curve> part(spine.subset(interval(0.3, 2.9)));
    ellipse const guide = guide_circle();
    double e_typed = 0, e1 = 0, e2 = 0, e_untyped = 0;
    // This maker takes the curves themselves and fits them internally, while the one below is
    // given B-spline fits already made by the caller over the same v range.
    bs3_surface typed = bs3_surface_make_pipe(0.5, *part, guide, interval(0, two_pi), 1e-4, e_typed);
    ASSERT_NE(typed, nullptr);
    bs3_curve s = bs3_curve_make_cur(spine, 0.3, 2.9, 1e-4, e1);
    bs3_curve g = bs3_curve_make_cur(guide, 0.3, 2.9, 1e-4, e2);
    bs3_surface untyped = bs3_surface_make_pipe(0.5, s, g, interval(0, two_pi), 1e-4, e_untyped);
    ASSERT_NE(untyped, nullptr);
    for (double u : {0.2, 2.0, 5.0})
        for (double v : {0.4, 1.5, 2.8}) {
            position const a = bs3_surface_position(par_pos(u, v), typed);
            position const b = bs3_surface_position(par_pos(u, v), untyped);
            // Both surfaces approximate the same pipe, so they can be no further apart than the
            // sum of their errors.
            EXPECT_LT((a - b).len(), e_typed + e_untyped + 1e-9);
            // Both within their errors of the torus.
            EXPECT_LT(fabs(torus_residual(a, 0.5)), 2 * e_typed + 1e-9);
        }
    // The typed maker's error has to cover its own fit of the spine, so it cannot be smaller than
    // the error of that fit made alone at the same tolerance.
    EXPECT_GE(e_typed, e1);
    bs3_surface_delete(typed);
    bs3_surface_delete(untyped);
    bs3_curve_delete(s);
    bs3_curve_delete(g);
    // The boundary form: u from 0 on one boundary to 1 on the other.
    std::unique_ptr<curve> b1(ellipse(position(0, 0, 0), z_axis, vector(R + 0.5, 0, 0), 1.0).subset(interval(0.3, 2.9)));
    std::unique_ptr<curve> b2(ellipse(position(0, 0, 0.5), z_axis, vector(R, 0, 0), 1.0).subset(interval(0.3, 2.9)));
    bs2_curve pc1 = nullptr, pc2 = nullptr;
    double eb = 0;
    // Both boundaries lie on the pipe of radius 0.5: one is its outer equator, the other its top
    // circle. The maker also hands back two parameter curves, which the caller must delete along
    // with the surface.
    bs3_surface bound = bs3_surface_make_pipe_boundary(0.5, *part, *b1, *b2, 1e-4, eb, pc1, pc2);
    ASSERT_NE(bound, nullptr);
    for (double v : {0.4, 1.5, 2.8}) {
        expect_same_point(bs3_surface_position(par_pos(0, v), bound), b1->eval_position(v), eb + 1e-9);
        expect_same_point(bs3_surface_position(par_pos(1, v), bound), b2->eval_position(v), eb + 1e-9);
    }
    bs3_surface_delete(bound);
    bs2_curve_delete(pc1);
    bs2_curve_delete(pc2);
}

TEST_F(PipeTest, BetweenTwoBoundariesUIsTheAngleFromTheFirst) {
    for (double r : {0.5, -0.5}) {
        SCOPED_TRACE(r);
        std::unique_ptr<curve> spine(spine_circle().subset(interval(0.3, 2.9)));
        // The outer equator and the top circle of the torus.
        std::unique_ptr<curve> b1(ellipse(position(0, 0, 0), z_axis, vector(R + 0.5, 0, 0), 1.0).subset(interval(0.3, 2.9)));
        std::unique_ptr<curve> b2(ellipse(position(0, 0, 0.5), z_axis, vector(R, 0, 0), 1.0).subset(interval(0.3, 2.9)));
        bs2_curve pc1 = nullptr, pc2 = nullptr;
        spline hold(new pipe_spl_sur(r, *spine, *b1, *b2, pc1, pc2));
        pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
        ASSERT_NE(p->sur(), nullptr);
        ASSERT_NE(pc1, nullptr);
        ASSERT_NE(pc2, nullptr);
        // Y = T × X points down for a positive radius: the top lies a quarter turn below 0.
        double const theta = r > 0 ? -0.5 * M_PI : 0.5 * M_PI;
        interval const ur = bs3_surface_range_u(p->sur());
        // Intervals run upwards, so the first boundary, at angle 0, is the high end of [-π/2, 0]
        // for a positive radius and the low end of [0, π/2] for a negative one.
        EXPECT_NEAR(r > 0 ? ur.start_pt() : ur.end_pt(), theta, 1e-9);
        EXPECT_NEAR(r > 0 ? ur.end_pt() : ur.start_pt(), 0.0, 1e-12);
        for (double v : {0.4, 1.5, 2.8}) {
            expect_same_point(p->eval_position(par_pos(0.0, v)), b1->eval_position(v), 1e-6);
            expect_same_point(p->eval_position(par_pos(theta, v)), b2->eval_position(v), 1e-6);
            for (bs2_curve pc : {pc1, pc2}) {
                par_pos const uv = bs2_curve_position(v, pc);
                // A parameter curve takes the spine's v as its own parameter and returns the same
                // v in the pair.
                EXPECT_NEAR(uv.v, v, 1e-12);
                EXPECT_LT((bs3_surface_position(uv, p->sur()) - p->eval_position(uv)).len(), p->fitol() + 1e-9);
            }
            for (double f : {0.25, 0.5, 0.75}) {
                // theta carries the sign, so f * theta runs from the first boundary to the second
                // for both radii.
                position const P = p->eval_position(par_pos(f * theta, v));
                EXPECT_NEAR(torus_residual(P, 0.5), 0.0, 1e-9);
            }
        }
        // The parameter curves belong to the caller, and the pipe is saved and restored below
        // without them.
        bs2_curve_delete(pc1);
        bs2_curve_delete(pc2);
        // It saves and restores as any pipe, over the same angles.
        spline back = saved_and_restored(300, p);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        pipe_spl_sur const *q = static_cast<pipe_spl_sur const *>(back.get_spl_sur());
        ASSERT_NE(q->sur(), nullptr);
        // The angles are compared exactly: the refit must take the stored range as it stands.
        EXPECT_EQ(bs3_surface_range_u(q->sur()), ur);
        for (double v : {0.4, 2.8})
            for (double f : {0.0, 0.5, 1.0}) {
                par_pos const uv(f * theta, v);
                expect_same_point(q->eval_position(uv), p->eval_position(uv), 1e-6);
                EXPECT_LT((bs3_surface_position(uv, q->sur()) - q->eval_position(uv)).len(), q->fitol() + 1e-9);
            }
    }
}

TEST_F(PipeTest, EvaluationCacheFeedsTheCurveCaches) {
    std::unique_ptr<curve> spine(spine_circle().subset(interval(0.3, 2.9)));
    // A test curve that counts cached evaluations, notes the tolerance it was asked for and
    // reports the error 0.125.
    cached_ellipse const cached(*static_cast<ellipse const *>(spine.get()), 0.125);
    spline hold(new pipe_spl_sur(0.5, cached, guide_circle(), interval(0, two_pi)));
    pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
    // The pipe must still hold this derived type. A copy made as a plain ellipse would lose the
    // counters, and the cast would give null.
    cached_ellipse const *held = dynamic_cast<cached_ellipse const *>(p->spine());
    ASSERT_NE(held, nullptr);
    std::unique_ptr<surface_evaldata> data(p->make_evaldata());
    ASSERT_NE(dynamic_cast<pipe_evaldata *>(data.get()), nullptr);
    // cached_a goes in as the tolerance, which the pipe passes down to the spine. cached_b comes
    // back as the error reported by the curves.
    data->cached_a = 1e-4;
    for (par_pos const uv : {par_pos(0.5, 1.0), par_pos(4.0, 2.5)}) {
        position P, Q;
        vector a[2], b[2];
        vector *sa[1] = {a}, *sb[1] = {b};
        // The counter adds up over the points, so the calls are counted from its present value.
        int const calls = held->cached_calls;
        p->evaluate_iter(uv, data.get(), P, sa, 1);
        EXPECT_EQ(held->cached_calls, calls + 1);
        EXPECT_EQ(held->asked_tol, 1e-4);
        // The zero-u curve keeps no cache: the sum is the spine's alone.
        EXPECT_EQ(data->cached_b, 0.125);
        p->evaluate(uv, Q, sb, 1);
        EXPECT_EQ(held->cached_calls, calls + 1) << "no cache, no use";
        // Zero tolerance: the cache may save work but must not change the result in any bit.
        expect_same_point(P, Q, 0.0);
        EXPECT_EQ((a[0] - b[0]).len(), 0.0);
        EXPECT_EQ((a[1] - b[1]).len(), 0.0);
    }
}

TEST_F(PipeTest, OwnVParameterLineIsTheFitsLineOnTheSpline) {
    spline hold(torus_pipe(0.5));
    pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
    for (double u : {0.0, 1.3, 4.0}) {
        std::unique_ptr<curve> line(p->v_param_line(u, hold));
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line->type_name(), "parcur-intcurve");
        for (double v : {0.3, 1.0, 2.9}) {
            position const Q = line->eval_position(v);
            EXPECT_LT(fabs(torus_residual(Q, 0.5)), 2 * p->fitol() + 1e-9);
            expect_same_point(Q, p->eval_position(par_pos(u, v)), p->fitol() + 1e-9);
        }
    }
    // The line is a curve on the spline, so without the spline there is nothing to build it on and
    // the result is null.
    EXPECT_EQ(p->v_param_line(1.0, NULL_REF), nullptr);
}

TEST_F(PipeTest, TracesNameTheSteps) {
    spline hold(torus_pipe(0.5));
    pipe_spl_sur const *p = static_cast<pipe_spl_sur const *>(hold.get_spl_sur());
    // Runs f with tracing sent to a file and returns the text written. The level is set back to
    // zero and the former debug file restored before the callback ends, so that later code does
    // not write to fp.
    auto traced = [&](unsigned level, auto f) {
        return written([&](FILE *fp) {
            FILE *old = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            surface_module_header.level = level;
            f();
            surface_module_header.level = 0;
            set_debug_file_ptr(old);
        });
    };
    std::string const eval = traced(35, [&] {
        position P;
        vector d1[2], d2[3], d3[4];
        vector *slots[3] = {d1, d2, d3};
        p->evaluate(par_pos(1.0, 1.0), P, slots, 3, evaluate_surface_below_above);
    });
    for (char const *label : {"pipe_spl_sur::evaluate for par_pos ", " (below,above) ", "\tSpine: (",
                              "\tZero curve: (", "\t\t\tP(u,v)   (", "\t\t\tPu(u,v)   (", "\n\t\t\tPv(u,v)   (",
                              "\t\t\tTtt   (", "\n\t\t\tMtt   (", "\n\t\t\tDttt   (", "\t\t\tPuuu(u,v)   ("})
        EXPECT_NE(eval.find(label), std::string::npos) << label << "\n" << eval;
    // Only the details at 30.
    std::string const details = traced(30, [&] { p->eval_position(par_pos(1.0, 1.0)); });
    EXPECT_EQ(details.find("pipe_spl_sur::evaluate"), std::string::npos) << details;
    EXPECT_NE(details.find("\t\t\tP(u,v)   ("), std::string::npos) << details;
    // Nothing is given to receive the position or the derivatives. The evaluation must cope with
    // that, and the trace names the absent arguments.
    std::string const missing = traced(30, [&] {
        vector *none[2] = {nullptr, nullptr};
        p->evaluate(par_pos(1.0, 1.0), NULL_REF, none, 2);
    });
    EXPECT_NE(missing.find("&pos == NULL\n"), std::string::npos) << missing;
    EXPECT_NE(missing.find("deriv[0] == NULL\n"), std::string::npos) << missing;
    std::string const perp = traced(30, [&] { position foot;
        p->point_perp(position(4.0, 1.0, 1.0), foot, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
    });
    for (char const *label : {"pipe_spl_sur::point_perp from ", "\tuv guess none", "Spine point ", "\n\tparameter ",
                              "Off spine, u param ", "\tresult (", "),\n\t\t(", "\t\tparam "})
        EXPECT_NE(perp.find(label), std::string::npos) << label << "\n" << perp;
    std::string const inv = traced(35, [&] { p->param(position(4.0, 1.0, 1.0)); });
    EXPECT_NE(inv.find("pipe_spl_sur::param for point "), std::string::npos) << inv;
    EXPECT_NE(inv.find("\tresult "), std::string::npos) << inv;
    // The trace of param appears at level 35 but not at 30, so the same call is made at both.
    EXPECT_EQ(traced(30, [&] { p->param(position(4.0, 1.0, 1.0)); }).find("param for point"), std::string::npos);
    // The split changes the pipe it is called on, so a copy is used and the pipe in hold stays
    // whole.
    std::string const split = traced(30, [&] {
        std::unique_ptr<pipe_spl_sur> c(static_cast<pipe_spl_sur *>(p->copy()));
        spl_sur *pieces[2] = {nullptr, nullptr};
        c->split_v(1.5, pieces);
        // c already owns the copy, so the second piece is deleted only when it is a different
        // object; otherwise it would be freed twice.
        if (pieces[1] != c.get())
            delete pieces[1];
    });
    for (char const *label : {"pipe_spl_sur::split_v at ", "\n\ttest point ", "\n\tspline parameter "})
        EXPECT_NE(split.find(label), std::string::npos) << label << "\n" << split;
}

TEST_F(PipeTest, SavingAnIntcurveSpineLeavesTheModelAsItWasAndRestoreSplitsBack) {
    // An intcurve spine: a fit of the arc, so that the saved form limits it.
    double e = 0;
    bs3_curve arc = bs3_curve_make_cur(spine_circle(), 0.3, 2.9, 1e-6, e);
    ASSERT_NE(arc, nullptr);
    // The B-spline arc passes to the intcurve, so it is not deleted in this test as the fits in
    // the maker test are.
    intcurve const spine(arc, e);
    spline hold(new pipe_spl_sur(0.5, spine, guide_circle(), interval(0, two_pi)));
    // hold goes on owning the pipe. The cast only allows split_v to change it in place.
    pipe_spl_sur *p = static_cast<pipe_spl_sur *>(const_cast<spl_sur *>(hold.get_spl_sur()));
    // Split in v: the lower piece runs over [0.3, 1.6] on a spine limited to it.
    spl_sur *pieces[2] = {nullptr, nullptr};
    p->split_v(1.6, pieces);
    ASSERT_EQ(pieces[0], p);
    // The lower piece is p itself and stays with hold; the upper one is new and needs an owner
    // here.
    std::unique_ptr<spl_sur> upper(pieces[1]);
    interval const vr = bs3_surface_range_v(p->sur());
    EXPECT_NEAR(vr.end_pt(), 1.6, 1e-12);
    // Unlimit the spine in memory: the save limits a copy, not it.
    const_cast<curve *>(p->spine())->unlimit();
    ASSERT_FALSE(p->spine()->subsetted());
    // The steps are written out because f must still be there when restored_definition, which
    // takes no argument, reads the pipe back. The subtype table is set up before the save and
    // emptied after it, so that references from one save do not reach another.
    set_versions(300);
    text_file f;
    init_subtype_io_table();
    save_subtype(p);
    empty_subtype_io_table();
    std::string const text = f.bytes();
    EXPECT_FALSE(p->spine()->subsetted()) << "the save changed the model";
    spline back = restored_definition();
    ASSERT_NE(back.get_spl_sur(), nullptr);
    pipe_spl_sur const *r = static_cast<pipe_spl_sur const *>(back.get_spl_sur());
    ASSERT_NE(r->sur(), nullptr);
    // The restored spine carries no limits, so the refitted surface is where the split range
    // shows: it must again be about [0.3, 1.6].
    interval const rv = bs3_surface_range_v(r->sur());
    EXPECT_NEAR(rv.start_pt(), vr.start_pt(), 1e-9);
    EXPECT_NEAR(rv.end_pt(), vr.end_pt(), 1e-9);
    EXPECT_FALSE(r->spine()->subsetted()) << "restore unlimits the spine";
    for (double v : {0.4, 1.0, 1.5})
        expect_same_point(r->eval_position(par_pos(1.0, v)), p->eval_position(par_pos(1.0, v)), 1e-9);
}

TEST_F(PipeTest, TheToleranceFactorOptionSetsTheFitButRestoreUsesFiveTimesResfit) {
    // The number of spans stands for how fine a fit is: the tighter the tolerance, the more spans
    // it needs.
    auto spans = [](spl_sur const *d) { return bs3_surface_nspans_u(d->sur()) * bs3_surface_nspans_v(d->sur()); };
    std::string saved;
    int fine = 0, coarse = 0;
    {
        // The option lasts only as long as this object. The block ends it, so that the restores
        // below start without it.
        option_header factor("pipe_tolerance_factor", 0.5);
        spline a(torus_pipe(0.5));
        fine = spans(a.get_spl_sur());
        factor.set(200.0);
        spline b(torus_pipe(0.5));
        coarse = spans(b.get_spl_sur());
        EXPECT_GT(b.get_spl_sur()->fitol(), a.get_spl_sur()->fitol());
        set_versions(300);
        text_file f;
        init_subtype_io_table();
        save_subtype(a.get_spl_sur());
        empty_subtype_io_table();
        saved = f.bytes();
    }
    EXPECT_GT(fine, coarse);
    // Whatever the option says, a restore fits at 5 × resfit.
    bs3_surface restored[3] = {nullptr, nullptr, nullptr};
    // 0.0 stands for no option at all: the pointer below then stays null and the restore runs with
    // the default.
    double const factors[3] = {0.5, 200.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<option_header> opt(factors[i] > 0.0 ? new option_header("pipe_tolerance_factor", factors[i])
                                                            : nullptr);
        set_versions(300);
        text_reader f(saved);
        spline back = restored_definition();
        ASSERT_NE(back.get_spl_sur(), nullptr);
        // The restored spline and its surface go away at the end of the pass, so a copy is kept
        // for the comparison after the loop.
        restored[i] = bs3_surface_copy(back.get_spl_sur()->sur());
    }
    // Compared at zero tolerance: a fit that took any account of the option would differ somewhere
    // between factors 0.5 and 200.
    EXPECT_TRUE(bs3_surface_same(restored[0], restored[1], 0.0));
    EXPECT_TRUE(bs3_surface_same(restored[0], restored[2], 0.0));
    for (bs3_surface &r : restored)
        bs3_surface_delete(r);
}

}  // namespace
