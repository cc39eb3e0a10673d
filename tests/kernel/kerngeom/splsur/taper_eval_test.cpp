// Evaluation of the four taper kinds: the rulings against the surface's own normal and
// derivatives, the derivatives against differences of the position, the cases where a ruling
// is undefined.

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/kernel/kerngeom/splsur/taper_test_support.h"

using namespace taper_test;

namespace {

class TaperEval : public SplsurTest {};

// A defining surface with a curve on it.
struct setting {
    std::string name;
    // The setting owns its surface and curve and lends raw pointers to the tapers. The loop over
    // settings() keeps them alive for as long as the tapers built from them are used, so the test
    // does not depend on whether a taper copies them.
    std::unique_ptr<surface> s;
    std::unique_ptr<curve> c;
    // Parameter range along the curve, handed on as the taper's u range.
    interval ur;
};

std::vector<setting> settings() {
    // Both curves must lie exactly on their surfaces, because the test takes surface parameters
    // from curve points. The line passes through the plane's root point and its direction (1, 0,
    // 0) has dot product 0 with the normal (0, 0.6, 0.8). The circle has radius 2, the same as the
    // cylinder, with its centre on the axis.
    std::vector<setting> out;
    out.push_back({"plane along a line", std::make_unique<plane>(position(0, 0, 1), normalise(vector(0, 0.6, 0.8))),
                   std::make_unique<straight>(position(0, 0, 1), unit_vector(1, 0, 0)), interval(-1, 2)});
    out.push_back({"cylinder along a circle", std::make_unique<cone>(cylinder2()),
                   std::make_unique<ellipse>(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0), interval(0.3, 2.9)});
    return out;
}

// The ruling a kind should have at a curve point, from the surface's own data.
struct ruling_case {
    std::string kind;
    // Returns a new taper that the caller must take over; the test hands it straight to a spline.
    std::function<spl_sur *(setting const &, unit_vector const &D)> make;
    // The expected derivative along v, worked out from the surface's normal and first derivatives
    // at the curve point, independently of the taper's own code. It need not be a unit vector.
    std::function<vector(unit_vector const &N, vector const &Su, vector const &Sv, unit_vector const &D)> R;
};

}  // namespace

TEST_F(TaperEval, PointsLieAlongTheRulingOfEachKind) {
    // Sine and cosine of the taper angle go in as separate arguments, so they must satisfy sn² +
    // cs² = 1: 0.09 + 0.91.
    double const sn = 0.3, cs = sqrt(1 - 0.09);
    // A draft that is neither along nor at right angles to the normals met here. On the plane D·N
    // is about 0.972, so D × N has length about 0.23 and the ruled taper still has a direction.
    unit_vector const D = normalise(vector(0.2, 0.5, 0.9));
    ruling_case const kinds[] = {
        {"orthogonal, sense 1",
         [](setting const &t, unit_vector const &) {
             return new ortho_spl_sur(t.s.get(), t.c.get(), nullptr, t.ur, interval(0, 1), CLOSURE_UNSET, 1);
         },
         [](unit_vector const &N, vector const &, vector const &, unit_vector const &) { return -1.0 * N; }},
        {"orthogonal, sense 0",
         [](setting const &t, unit_vector const &) {
             return new ortho_spl_sur(t.s.get(), t.c.get(), nullptr, t.ur, interval(0, 1), CLOSURE_UNSET, 0);
         },
         [](unit_vector const &N, vector const &, vector const &, unit_vector const &) { return vector(N); }},
        {"ruled",
         [=](setting const &t, unit_vector const &d) {
             return new ruled_tpr_spl_sur(t.s.get(), t.c.get(), nullptr, d, sn, cs, 0, t.ur, interval(0, 1),
                                          CLOSURE_UNSET);
         },
         [=](unit_vector const &N, vector const &Su, vector const &Sv, unit_vector const &d) {
             // Between vectors * is the cross product and % the dot product. This product is
             // deliberately left unnormalised: its length is the sine of the angle between draft
             // and normal, and that length affects w below.
             vector const tt = d * N;
             // The reference direction is S_v unless the draft is at right angles to it, in which
             // case S_u takes over. Dividing by the length of S_v makes the test one of angle, not
             // of how fast the surface is parametrised.
             vector const o = fabs(d % Sv) / Sv.len() < resnor ? Su : Sv;
             // Takes out of o its part along tt, scaled by |tt|², so w is exactly at right angles
             // to tt only if tt has unit length or tt·o is zero.
             vector const w = o - (tt % o) * tt;
             return cs * (w / w.len()) - sn * N;
         }},
        {"shadow",
         [=](setting const &t, unit_vector const &d) {
             return new shadow_tpr_spl_sur(t.s.get(), t.c.get(), nullptr, d, sn, cs, t.ur, interval(0, 1),
                                           CLOSURE_UNSET);
         },
         [=](unit_vector const &N, vector const &, vector const &, unit_vector const &d) {
             // This has unit length only where D·N = sn: then |D − sn·N|² = 1 − 2sn² + sn² = cs².
             // Elsewhere on a curve the ruling is longer or shorter, and it has to be compared as
             // it is, without normalising.
             return (vector(d) - sn * N) / cs;
         }},
        {"swept",
         [=](setting const &t, unit_vector const &d) {
             return new swept_tpr_spl_sur(t.s.get(), t.c.get(), nullptr, d, sn, cs, t.ur, interval(0, 1),
                                          CLOSURE_UNSET);
         },
         [=](unit_vector const &N, vector const &, vector const &, unit_vector const &d) {
             // Also not normalised: the squared length is 1 − 2·sn·cs·(D·N), which is 1 only where
             // the draft is at right angles to the normal or one of sn and cs is zero.
             return cs * d - sn * N;
         }},
    };
    for (setting const &t : settings()) {
        for (ruling_case const &k : kinds) {
            SCOPED_TRACE(t.name + ", " + k.kind);
            // The spline takes over the new taper; the reference below is valid while hold lives,
            // which is one pass of the inner loop.
            spline hold(k.make(t, D));
            spl_sur const &taper = *hold.get_spl_sur();
            for (double f : {0.1, 0.45, 0.8}) {
                double const u = t.ur.interpolate(f);
                position const Q = t.c->eval_position(u);
                // The curve's parameter is not the surface's, so the point is inverted to get the
                // surface parameters at which normal and derivatives are taken.
                par_pos const uv = t.s->param(Q);
                unit_vector const N = t.s->eval_normal(uv);
                vector first[2];
                position S;
                t.s->eval(uv, S, first);
                vector const R = k.R(N, first[0], first[1], D);
                // v = 0 must give the curve point itself. v = 1.3 lies beyond the v range 0 to 1
                // given to the constructors, so the ruling has to continue as a straight line
                // there.
                for (double v : {0.0, 0.4, 1.3}) {
                    expect_same_point(at(taper, u, v), Q + v * R, 1e-10);
                }
                // In d[i][j] the level is i + 1 and j counts the differentiations along v, so
                // d[0][1] is ∂P/∂v. P is linear in v, so this derivative is the ruling R itself,
                // and one value of v is enough.
                EXPECT_LT(dist(ev(taper, u, 0.7, 1).d[0][1], R), 1e-10);
            }
        }
    }
}

TEST_F(TaperEval, AnglesPlaceTheRulings) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    // The v range 0 to 1 is shared by the tapers in this test, so v measures the distance from the
    // circle wherever the ruling has unit length.
    interval const ur(0.2, 3.0), vr(0, 1);
    // The draft along the axis, at right angles to the normal everywhere on this circle.
    unit_vector const D = z_axis;
    struct row {
        std::string name;
        // Created when the table is built and owned by nobody until the loop below wraps it in a
        // spline.
        spl_sur *t;
        // Left empty where the table does not fix a direction; the loop then checks unit length
        // and tangency instead.
        std::function<vector(unit_vector const &N)> R;
    };
    row const rows[] = {
        {"ruled, sine 0: in the tangent plane", new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.0, 1.0, 0, ur, vr, CLOSURE_UNSET), nullptr},
        {"ruled, sine 1: along -N", new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 1.0, 0.0, 0, ur, vr, CLOSURE_UNSET),
         [](unit_vector const &N) { return -1.0 * N; }},
        {"shadow, sine 0: along D", new shadow_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.0, 1.0, ur, vr, CLOSURE_UNSET),
         [](unit_vector const &) { return vector(0, 0, 1); }},
        {"swept, sine 0: along D", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.0, 1.0, ur, vr, CLOSURE_UNSET),
         [](unit_vector const &) { return vector(0, 0, 1); }},
        {"swept, sine 1: along -N", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 1.0, 0.0, ur, vr, CLOSURE_UNSET),
         [](unit_vector const &N) { return -1.0 * N; }},
    };
    // Kept outside the table because it is the reference for two later checks: the equality with
    // the swept taper and the radius reached by sense 1.
    spline ortho(new ortho_spl_sur(&cyl, &circle, nullptr, ur, vr, CLOSURE_UNSET, 1));
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        spline hold(r.t);
        for (double u : {0.4, 1.7, 2.6}) {
            position const Q = circle.eval_position(u);
            // The outward radial direction, taken from the point itself, as the cylinder's axis is
            // the z axis. This also pins the sign of the surface normal used by the tapers.
            unit_vector const N = normalise(vector(Q.x(), Q.y(), 0));
            vector const Pv = ev(*r.t, u, 0.5, 1).d[0][1];
            if (r.R) {
                EXPECT_LT(dist(Pv, r.R(N)), 1e-10);
            } else {
                // With sine 0 the ruled ruling is ŵ alone, with no part along N, so it must be a
                // unit vector in the tangent plane.
                EXPECT_NEAR(Pv % N, 0.0, 1e-12);
                EXPECT_NEAR(Pv.len(), 1.0, 1e-12);
            }
        }
    }
    // The swept taper with sine 1 and cosine 0 is the orthogonal taper of sense 1.
    spline swept(new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 1.0, 0.0, ur, vr, CLOSURE_UNSET));
    // The swept ruling cs·D − sn·N becomes 0·D − 1·N = −N, so the draft drops out and whole
    // positions can be compared, not just directions.
    for (double u : {0.4, 1.7, 2.6})
        for (double v : {0.0, 0.3, 1.0})
            expect_same_point(at(*swept.get_spl_sur(), u, v), at(*ortho.get_spl_sur(), u, v), 1e-12);
    // Sense 1 leaves the cylinder inwards, sense 0 outwards.
    spline out(new ortho_spl_sur(&cyl, &circle, nullptr, ur, vr, CLOSURE_UNSET, 0));
    // The rulings are unit normals, so v = 0.5 moves the point 0.5 radially from radius 2: to 1.5
    // for sense 1 and 2.5 for sense 0.
    position const in_pt = at(*ortho.get_spl_sur(), 1.0, 0.5), out_pt = at(*out.get_spl_sur(), 1.0, 0.5);
    EXPECT_NEAR(sqrt(in_pt.x() * in_pt.x() + in_pt.y() * in_pt.y()), 1.5, 1e-12);
    EXPECT_NEAR(sqrt(out_pt.x() * out_pt.x() + out_pt.y() * out_pt.y()), 2.5, 1e-12);
}

TEST_F(TaperEval, ShadowRulingsAreUnitTangentsOnTheShadowLine) {
    // On a line of latitude u0 of the ball, N·z = sin u0: the shadow line of the draft z for
    // the taper angle whose sine is sin u0.
    sphere b = ball();
    // The same angle serves as latitude and as taper angle, which is what makes the curve a shadow
    // line. Its sine is about 0.343 and its cosine about 0.939.
    double const u0 = 0.35;
    std::unique_ptr<curve> line = parallel_at(u0);
    spline hold(new shadow_tpr_spl_sur(&b, line.get(), nullptr, z_axis, sin(u0), cos(u0), interval(0.1, 6.0),
                                       interval(0, 2), CLOSURE_UNSET));
    for (double t : {0.5, 2.0, 4.4}) {
        position const Q = line->eval_position(t);
        unit_vector const N = normalise(Q - position(0, 0, 0));
        // Precondition for the three checks below. With N·z = s and c² = 1 − s², the ruling (z −
        // s·N)/c has length 1, its product with N is (s − s)/c = 0, and its product with z is (1 −
        // s²)/c = c.
        ASSERT_NEAR(N % z_axis, sin(u0), 1e-12);
        vector const Pv = ev(*hold.get_spl_sur(), t, 1.0, 1).d[0][1];
        EXPECT_NEAR(Pv.len(), 1.0, 1e-12);
        EXPECT_NEAR(Pv % N, 0.0, 1e-12);
        EXPECT_NEAR(Pv % z_axis, cos(u0), 1e-12);
    }
}

// Where the kinds' derivative formulas are exact they match differences of the position.
TEST_F(TaperEval, DerivativesMatchDifferencesWhereTheFormulasAreExact) {
    cone cyl = cylinder2();
    ellipse slant = slanted_on_cylinder();
    sphere b = ball();
    ellipse tilted = tilted_on_ball();
    std::unique_ptr<curve> mer = meridian(0.4);
    std::unique_ptr<curve> par = parallel_at(0.5);
    spline sheet = swept_sheet();
    intcurve up = on_sheet();
    // Pairs with sn: 0.16 + 0.84 = 1.
    double const sn = 0.4, cs = sqrt(1 - 0.16);
    struct row {
        std::string name;
        spl_sur *t;
        // Curve parameter at which the derivatives are compared, inside the taper's u range.
        double u;
        int levels;  // what the defining geometry allows
    };
    // The rows are chosen so that a rate left out of a formula is zero anyway. On the cylinder,
    // for instance, the normal depends on the angle v and not on u, so an orthogonal taper that
    // carries only the change along v loses nothing, even though the slanted curve changes both
    // parameters. OrthogonalDerivativeLacksTheURateTerm covers the opposite case.
    row const rows[] = {
        {"orthogonal on a cylinder whose normal changes along v only",
         new ortho_spl_sur(&cyl, &slant, nullptr, interval(0.2, 3.0), interval(0, 1), CLOSURE_UNSET, 1), 1.1, 3},
        {"swept on a surface swept along the draft",
         new swept_tpr_spl_sur(&sheet, &up, nullptr, z_axis, sn, cs, interval(0.3, 2.6), interval(0, 1),
                               CLOSURE_UNSET),
         1.3, 1},
        {"swept on a cylinder whose S_v is at right angles to the draft",
         new swept_tpr_spl_sur(&cyl, &slant, nullptr, z_axis, sn, cs, interval(0.2, 3.0), interval(0, 1),
                               CLOSURE_UNSET),
         2.1, 3},
        {"shadow on a sphere", new shadow_tpr_spl_sur(&b, &tilted, nullptr, normalise(vector(0.1, 0.3, 1)), sn, cs,
                                                       interval(0.2, 5.0), interval(0, 1), CLOSURE_UNSET),
         2.4, 3},
        {"ruled on a sphere along a line of constant v",
         new ruled_tpr_spl_sur(&b, mer.get(), nullptr, normalise(vector(0.3, 0.9, 0.2)), sn, cs, 0,
                               interval(-1.0, 1.0), interval(0, 1), CLOSURE_UNSET),
         0.3, 3},
        {"ruled on a sphere, draft at right angles to S_v, along a line of constant u",
         new ruled_tpr_spl_sur(&b, par.get(), nullptr, z_axis, sn, cs, 0, interval(0.2, 5.0), interval(0, 1),
                               CLOSURE_UNSET),
         1.9, 3},
    };
    for (row const &r : rows) {
        spline hold(r.t);
        // At v = 0 the u derivative of the position is that of the curve alone; at v = 0.6 the
        // change of the ruling along u enters as well. The helper checks every level delivered,
        // and r.levels is the least number it accepts, so a drop in accuracy cannot quietly
        // shorten the check.
        for (double v : {0.0, 0.6})
            expect_derivs_match_differences(*r.t, r.u, v, 2e-6, r.name, r.levels);
    }
}

TEST_F(TaperEval, OrthogonalDerivativeLacksTheURateTerm) {
    // On the ball the normal changes along u too; ∂P/∂u carries only its change along v.
    sphere b = ball();
    ellipse tilted = tilted_on_ball();
    spline hold(new ortho_spl_sur(&b, &tilted, nullptr, interval(0.2, 5.0), interval(0, 1), CLOSURE_UNSET, 1));
    spl_sur const &t = *hold.get_spl_sur();
    // v must not be zero, since the missing term is proportional to it and would vanish on the
    // curve.
    double const u = 2.4, v = 0.7, h = 1e-5;
    vector const Pu = ev(t, u, v, 1).d[0][0];
    // Central difference of the evaluated position, which carries the full change of the normal
    // and so serves as the true derivative.
    vector const fd = (at(t, u + h, v) - at(t, u - h, v)) / (2 * h);
    // The missing term: −v·α·N_u (sense 1), α the rate of the surface's u along the curve.
    par_pos const uv = b.param(tilted.eval_position(u));
    vector first[2];
    position S;
    b.eval(uv, S, first);
    vector const Qd = tilted.eval_deriv(u);
    // The curve's tangent is α·S_u + β·S_v. Taking its dot product with S_u and with S_v gives two
    // linear equations with these three products as coefficients, and alpha is their solution by
    // Cramer's rule.
    double const uu = first[0] % first[0], uvv = first[0] % first[1], vv = first[1] % first[1];
    double const alpha = (vv * (Qd % first[0]) - uvv * (Qd % first[1])) / (uu * vv - uvv * uvv);
    // Rate of the unit normal along the surface's u with v held fixed, again by central
    // difference.
    vector const Nu = (b.eval_normal(par_pos(uv.u + h, uv.v)) - b.eval_normal(par_pos(uv.u - h, uv.v))) / (2 * h);
    // This pins the present behaviour: the derivative must differ visibly from the true one. An
    // evaluator that took in the u rate would fail here, so such a change has to be made together
    // with this test.
    EXPECT_GT(dist(Pu, fd), 1e-3);
    // For sense 1, P = Q − v·N, so the full derivative is Q′ − v(α·N_u + β·N_v). Adding the
    // −v·α·N_u part must recover the difference, which shows that nothing else is missing.
    EXPECT_LT(dist(Pu + (-v * alpha) * Nu, fd), 1e-6);
}

TEST_F(TaperEval, TheNumberOfDerivativesIsBoundedByTheDefiningGeometry) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    // A cubic B-spline curve of this fit keeps two accurate derivatives only if the library
    // says so; the answer is the smallest of the asked, the surface's less one, the curve's, 3.
    spline hold(new ortho_spl_sur(&cyl, &circle, nullptr, interval(0.2, 3.0), interval(0, 1), CLOSURE_UNSET, 0));
    spl_sur const &t = *hold.get_spl_sur();
    int const acc = t.accurate_derivs();
    // One less than the surface has, because the ruling uses the normal, which already takes up
    // the first derivatives.
    int expect = cyl.accurate_derivs() - 1;
    if (circle.accurate_derivs() < expect)
        expect = circle.accurate_derivs();
    if (expect > 3)
        expect = 3;
    EXPECT_EQ(acc, expect);
    // The count returned is the smaller of the number asked for and acc. With acc = 3, asking for
    // 0, 1, 2, 3, 5 gives 0, 1, 2, 3, 3. Asking for 5 also checks the cap, as ev supplies room for
    // three levels.
    for (int nd : {0, 1, 2, 3, 5})
        EXPECT_EQ(ev(t, 1.0, 0.5, nd).n, nd < acc ? (nd > 3 ? 3 : nd) : acc) << nd;
}

TEST_F(TaperEval, RuledDirectionAndItsUndefinedCases) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    interval const ur(0.2, 3.0), vr(0, 1);
    // w·t = (t·o)(1 − |t|²): t = D × N is not normalised.
    unit_vector const D = normalise(vector(0.5, 0.2, 0.8));
    spline hold(new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.0, 1.0, 0, ur, vr, CLOSURE_UNSET));
    for (double u : {0.5, 1.5, 2.5}) {
        position const Q = circle.eval_position(u);
        par_pos const uv = cyl.param(Q);
        vector first[2];
        position S;
        cyl.eval(uv, S, first);
        unit_vector const N = cyl.eval_normal(uv);
        vector const t = D * N, o = first[1];
        // Here w·t = t·o − (t·o)(t·t). It would be zero if t had unit length, so the check below
        // tells a normalised t from an unnormalised one.
        vector const w = o - (t % o) * t;
        vector const R = ev(*hold.get_spl_sur(), u, 0.5, 1).d[0][1];  // ŵ with sine 0
        // R is the unit vector along w, so multiplying by |w| gives back w before the comparison.
        EXPECT_NEAR((R * w.len()) % t, (t % o) * (1 - (t % t)), 1e-12);
    }
    // A draft at right angles to S_v everywhere on a line of latitude: o is S_u.
    sphere ballb = ball();
    std::unique_ptr<curve> par = parallel_at(0.5);
    spline across(new ruled_tpr_spl_sur(&ballb, par.get(), nullptr, z_axis, 0.0, 1.0, 0, interval(0.2, 5.0), vr,
                                        CLOSURE_UNSET));
    for (double u : {0.7, 3.1}) {
        position const Q = par->eval_position(u);
        par_pos const uv = ballb.param(Q);
        vector first[2];
        position S;
        ballb.eval(uv, S, first);
        unit_vector const N = ballb.eval_normal(uv);
        // S_v on a parallel is horizontal and the draft is vertical, so their product is zero and
        // the reference must switch to S_u.
        vector const t = z_axis * N, o = first[0];
        vector const w = o - (t % o) * t;
        EXPECT_LT(dist(ev(*across.get_spl_sur(), u, 0.5, 1).d[0][1], w / w.len()), 1e-12);
    }
    // A draft along the normal: no ruling, nothing written.
    plane flat(position(0, 0, 0), z_axis);
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    // The draft equals the plane's normal, so D × N is the zero vector and the ruled construction
    // has no direction to work with.
    spline along(new ruled_tpr_spl_sur(&flat, &line, nullptr, z_axis, 0.2, sqrt(0.96), 0, interval(0, 1), vr,
                                       CLOSURE_UNSET));
    // Marker values that no evaluation here would produce; if they survive, the failed call wrote
    // nothing.
    position P(7, 7, 7);
    vector d1[2] = {vector(5, 5, 5), vector(5, 5, 5)};
    vector *slots[1] = {d1};
    // A count of 0 where one level was asked for is how the caller learns of the failure, since
    // the position is left unset too.
    EXPECT_EQ(along.get_spl_sur()->evaluate(par_pos(0.5, 0.5), P, slots, 1), 0);
    EXPECT_TRUE(P.x() == 7 && P.y() == 7 && P.z() == 7);
    EXPECT_EQ(dist(d1[0], vector(5, 5, 5)), 0.0);
    EXPECT_EQ(dist(d1[1], vector(5, 5, 5)), 0.0);
    // Its approximation could not be made: absent, and no error.
    EXPECT_EQ(along.get_spl_sur()->sur(), nullptr);
    EXPECT_EQ(error_nesting(), 1);
}

TEST_F(TaperEval, AZeroCosineShadowHasNoRuling) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    // With cosine 0 the shadow ruling (D − sn·N)/cs would divide by zero, so evaluation must
    // decline as for the ruled taper above: count 0, outputs untouched, no approximation.
    spline hold(new shadow_tpr_spl_sur(&cyl, &circle, nullptr, z_axis, 1.0, 0.0, interval(0.2, 3.0), interval(0, 1),
                                       CLOSURE_UNSET));
    position P(7, 7, 7);
    vector d1[2] = {vector(5, 5, 5), vector(5, 5, 5)};
    vector *slots[1] = {d1};
    EXPECT_EQ(hold.get_spl_sur()->evaluate(par_pos(1.0, 0.5), P, slots, 1), 0);
    EXPECT_TRUE(P.x() == 7 && P.y() == 7 && P.z() == 7);
    EXPECT_EQ(dist(d1[0], vector(5, 5, 5)), 0.0);
    EXPECT_EQ(hold.get_spl_sur()->sur(), nullptr);
}

TEST_F(TaperEval, AtAPoleTheVanishingSvCountsAsAtRightAngles) {
    // The meridian runs through the ball's north pole at u = π/2, where S_v vanishes.
    sphere b = ball();
    std::unique_ptr<curve> mer = meridian(0.4);
    double const pole = 1.5707963267948966;
    unit_vector const D = normalise(vector(0.3, 0.9, 0.2));
    // The u range 0.5 to 2.0 contains the pole at about 1.571, so the evaluation there is an
    // interior one, not at an end.
    spline ruled(new ruled_tpr_spl_sur(&b, mer.get(), nullptr, D, 0.3, sqrt(0.91), 0, interval(0.5, 2.0),
                                       interval(0, 1), CLOSURE_UNSET));
    spline swept(new swept_tpr_spl_sur(&b, mer.get(), nullptr, D, 0.3, sqrt(0.91), interval(0.5, 2.0),
                                       interval(0, 1), CLOSURE_UNSET));
    for (spl_sur const *t : {ruled.get_spl_sur(), swept.get_spl_sur()}) {
        SCOPED_TRACE(t->type_name());
        eval3 const e = ev(*t, pole, 0.5);
        // The loop below would pass without checking a single derivative if none were delivered.
        ASSERT_GE(e.n, 1);
        EXPECT_TRUE(std::isfinite(e.P.x()) && std::isfinite(e.P.y()) && std::isfinite(e.P.z()));
        // Level i + 1 has i + 2 derivatives, from none to i + 1 differentiations along v. The
        // length of a vector is not finite if any of its components is not, so one test covers all
        // three.
        for (int i = 0; i < e.n; ++i)
            for (int j = 0; j <= i + 1; ++j)
                EXPECT_TRUE(std::isfinite(e.d[i][j].len())) << i << " " << j;
    }
    // The ruled ruling there is built from S_u, the meridian's own direction.
    position const Q = mer->eval_position(pole);
    // Taken from the centre of the ball, because S_u × S_v vanishes at the pole and gives no
    // normal.
    unit_vector const N = normalise(Q - position(0, 0, 0));
    vector first[2];
    position S;
    b.eval(b.param(Q), S, first);
    vector const t = D * N, o = first[0];
    vector const w = o - (t % o) * t;
    // The full ruled ruling cs·ŵ − sn·N with sine 0.3 and cosine √0.91, where o is S_u because the
    // vanishing S_v counts as at right angles to the draft.
    EXPECT_LT(dist(ev(*ruled.get_spl_sur(), pole, 0.5, 1).d[0][1], sqrt(0.91) * (w / w.len()) - 0.3 * N), 1e-9);
}
