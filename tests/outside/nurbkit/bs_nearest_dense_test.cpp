// The foot without a guess on a 20 x 20-span bicubic sheet and on 100-span cubic curves, for
// points 0.5 to 3 away, against a dense search of this file: a 200 x 200 sampling of the
// surface (200 samples a span on the curves), each sampled local minimum refined by a Newton
// iteration kept inside the range. Every answer of the dense search is a point of the curve
// or surface, so the nearest point is never farther than it.
#include <algorithm>

#include "kernel/kernutil/vector/transf.h"
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

using BsNearestDense = NurbkitTest;

// Slack on distances, not parameters. The kit's foot and the dense foot come from separate
// iterations, so equal answers can differ by rounding; a foot in the wrong place exceeds the dense
// distance by more than this in the cases built here.
double const foot_tol = 1e-9;

// Clamped cubic knots with unit spans. For spans = 3 this gives 0 0 0 0 1 2 3 3 3 3, ten knots; in
// general spans + 7, which is the spans + 3 control points of the callers plus degree plus 1. A
// caller with another degree would need another end multiplicity.
std::vector<double> uniform_knots(int spans) {
    std::vector<double> k(4, 0.0);
    for (int i = 1; i < spans; ++i)
        k.push_back(i);
    // The fourfold end knots make the curve start and end at its first and last control points.
    k.insert(k.end(), 4, (double)spans);
    return k;
}

// A bicubic sheet over [0, 20]^2, control point (i, j) at (i, j, h) with h in [-amp, amp].
bs3_surface wavy_sheet(std::mt19937 &gen, double amp) {
    // 23 control points each way, so x and y run from 0 to 22 while the parameters stop at 20. A
    // foot's parameters are therefore not simply its x and y.
    int const spans = 20, n = spans + 3;
    std::uniform_real_distribution<double> r(-amp, amp);
    std::vector<position> P;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            P.push_back(position(i, j, r(gen)));
    // One knot vector serves both directions because the net is square. The points were pushed
    // with j running fastest, so u is the outer index and v the inner one.
    std::vector<double> k = uniform_knots(spans);
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, n, 3, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(), k.data(),
                                    (int)k.size(), k.data(), 1e-10);
}

// A cubic over [0, 100] running along x, wandering by up to amp in y and z.
bs3_curve wandering_curve(std::mt19937 &gen, double amp) {
    // 103 control points, so x runs from 0 to 102 over the parameter range 0 to 100.
    int const spans = 100, n = spans + 3;
    std::uniform_real_distribution<double> r(-amp, amp);
    std::vector<position> P;
    for (int i = 0; i < n; ++i)
        P.push_back(position(i, r(gen), r(gen)));
    std::vector<double> k = uniform_knots(spans);
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(), k.data(), 1e-10);
}

// Expects lo <= hi. Values inside the range come back unchanged, which lets the Newton loops
// detect a step that was clamped to nothing.
double clampd(double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; }

// Newton on |S(u, v) - X|^2 from uv, each step clamped to the range and halved until it
// does not increase the distance; the distance reached.
double surface_newton(bs3_surface s, position const &X, par_pos uv, interval const &ru, interval const &rv) {
    // Squared distance is enough to compare candidates; the root is taken once, on return.
    auto d2 = [&](par_pos const &q) { return (bs3_surface_position(q, s) - X).len_sq(); };
    double best = d2(uv);
    // The cap bounds the work where steps keep being accepted without settling. Stopping early
    // still leaves the distance of a real surface point, so the result remains an upper bound on
    // the true minimum.
    for (int it = 0; it < 60; ++it) {
        position P;
        vector d1[2], dd[3];
        bs3_surface_eval(uv, s, P, d1, dd);
        // With e = S - X, gu and gv are the gradient of half the squared distance. The matrix of
        // huu, huv and hvv is its second derivative, including the curvature terms dd . e that
        // tell a minimum from a saddle; dd holds the uu, uv and vv derivatives in that order.
        vector e = P - X;
        double gu = d1[0] % e, gv = d1[1] % e;
        double huu = d1[0] % d1[0] + dd[0] % e, huv = d1[0] % d1[1] + dd[1] % e, hvv = d1[1] % d1[1] + dd[2] % e;
        double det = huu * hvv - huv * huv;
        double du, dv;
        // Both tests together mean the matrix is positive definite, so the Newton step points
        // downhill. At a saddle or a maximum the same formula could lead towards the wrong
        // stationary point.
        if (huu > 0.0 && det > 0.0) {
            // Cramer's rule for the 2 x 2 system, matrix times (du, dv) = -(gu, gv).
            du = -(hvv * gu - huv * gv) / det;
            dv = -(huu * gv - huv * gu) / det;
        } else {
            // Without positive curvature, take a step of parameter length 0.1 straight down the
            // gradient and let the halving below shorten it.
            double g = sqrt(gu * gu + gv * gv);
            // A stationary point that is not a proper minimum gives no direction to go in, and
            // dividing by g would give NaN. The distance reached so far stands.
            if (g == 0.0)
                break;
            du = -0.1 * gu / g;
            dv = -0.1 * gv / g;
        }
        bool moved = false;
        // At most 40 trials, from f = 1 down to 2^-39, the last power of two above 1e-12.
        for (double f = 1.0; f > 1e-12; f *= 0.5) {
            // u and v are clamped separately, so a step that leaves through one edge can still
            // slide along it. At a corner with both parts pointing outwards q equals uv, which
            // ends the iteration through moved.
            par_pos q(clampd(uv.u + f * du, ru.start_pt(), ru.end_pt()),
                      clampd(uv.v + f * dv, rv.start_pt(), rv.end_pt()));
            double dq = d2(q);
            if (dq <= best) {
                // Has to come before best and uv are overwritten. An equal distance at a different
                // parameter counts as a move; an equal distance at the same parameter does not.
                moved = dq < best || q.u != uv.u || q.v != uv.v;
                best = dq;
                uv = q;
                break;
            }
        }
        // Stops when no halved step was accepted, when clamping left uv where it was, or when the
        // step is down to rounding size.
        if (!moved || (fabs(du) < 1e-15 && fabs(dv) < 1e-15))
            break;
    }
    return sqrt(best);
}

// The dense search over ru x rv with m x m samples.
double dense_surface_box(bs3_surface s, position const &X, interval const &ru, interval const &rv, int m) {
    // Squared distances at (m + 1)^2 samples, both ends of each range included: 40,401 values for
    // m = 200. The whole grid is filled before any refinement because the test for a local minimum
    // looks at neighbours on all sides.
    std::vector<double> g((size_t)(m + 1) * (m + 1));
    auto at = [&](int i, int j) {
        return par_pos(ru.start_pt() + ru.length() * i / m, rv.start_pt() + rv.length() * j / m);
    };
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j)
            g[(size_t)(i * (m + 1) + j)] = (bs3_surface_position(at(i, j), s) - X).len_sq();
    // best is a distance while g holds squares, so the two are not compared with each other. The
    // smallest sample of the grid passes the neighbour test, so for finite distances at least one
    // Newton run replaces this start value.
    double best = 1e300;
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) {
            double f = g[(size_t)(i * (m + 1) + j)];
            bool local = true;
            // Compares the sample with its up to eight neighbours; those outside the grid are
            // skipped, so edge and corner samples can qualify and feet on the boundary are found.
            for (int a = -1; a <= 1 && local; ++a)
                for (int b = -1; b <= 1 && local; ++b) {
                    int ii = i + a, jj = j + b;
                    // Strictly smaller: equal neighbours do not rule each other out. With <= here,
                    // two tied lowest samples would cancel and their basin would be lost.
                    if ((a || b) && ii >= 0 && ii <= m && jj >= 0 && jj <= m && g[(size_t)(ii * (m + 1) + jj)] < f)
                        local = false;
                }
            if (local)
                best = std::min(best, surface_newton(s, X, at(i, j), ru, rv));
        }
    return best;
}

// Square range, 200 samples each way; on the 20-span sheet that is 10 samples a span.
double dense_surface(bs3_surface s, position const &X, double lo, double hi) {
    return dense_surface_box(s, X, interval(lo, hi), interval(lo, hi), 200);
}

// The one-parameter counterpart of surface_newton: same clamping, halving and stopping rules, and
// again the returned distance belongs to a point of the curve.
double curve_newton(bs3_curve c, position const &X, double t, double lo, double hi) {
    auto d2 = [&](double q) { return (bs3_curve_position(q, c) - X).len_sq(); };
    double best = d2(t);
    for (int it = 0; it < 60; ++it) {
        position P;
        vector d[2];
        // The evaluator takes an array of pointers to the vectors it fills: first derivative in
        // d[0], second in d[1].
        vector *slots[2] = {&d[0], &d[1]};
        bs3_curve_evaluate(t, c, P, slots, 2);
        vector e = P - X;
        double g = d[0] % e, h = d[0] % d[0] + d[1] % e;
        // Newton where the second derivative h is positive, otherwise 0.1 downhill. With g == 0
        // and h <= 0 the step is +0.1, so unlike the surface version this one tries to leave a
        // stationary maximum instead of stopping there.
        double step = h > 0.0 ? -g / h : (g > 0.0 ? -0.1 : 0.1);
        bool moved = false;
        for (double f = 1.0; f > 1e-12; f *= 0.5) {
            double q = clampd(t + f * step, lo, hi);
            double dq = d2(q);
            if (dq <= best) {
                // Evaluated before best and t change; a step clamped back to t itself gives false
                // and ends the loop.
                moved = dq < best || q != t;
                best = dq;
                t = q;
                break;
            }
        }
        if (!moved || fabs(step) < 1e-15)
            break;
    }
    return sqrt(best);
}

// Samples lo to hi in equal steps and refines each local minimum. The caller chooses the density:
// 20,000 samples over 100 spans give 200 a span.
double dense_curve(bs3_curve c, position const &X, double lo, double hi, int samples) {
    std::vector<double> g((size_t)samples + 1);
    auto at = [&](int i) { return lo + (hi - lo) * i / samples; };
    for (int i = 0; i <= samples; ++i)
        g[(size_t)i] = (bs3_curve_position(at(i), c) - X).len_sq();
    // Larger than any distance here; the lowest sample passes the test below and replaces it.
    double best = 1e300;
    // The i == 0 and i == samples tests come first so that no index outside g is read, and they
    // let an end point count as a minimum against its one neighbour. Ties pass, so a flat stretch
    // is refined from each of its samples.
    for (int i = 0; i <= samples; ++i)
        if ((i == 0 || g[(size_t)(i - 1)] >= g[(size_t)i]) && (i == samples || g[(size_t)(i + 1)] >= g[(size_t)i]))
            best = std::min(best, curve_newton(c, X, at(i), lo, hi));
    return best;
}

// Shared by the sheet test and the curve test. For curves amp bounds the control points' y and z
// instead of a height.
struct sheet_case {
    char const *label;
    double amp;  // height of the control net's bumps
    // Fixed so that a run repeats. The standard pins down the numbers of mt19937 but not those of
    // the distributions, so point i of a failure message may be another point with another
    // standard library.
    unsigned seed;
};

// For 500 points per sheet, both routes to the foot, the point from bs3_surface_perp and the
// parameters from bs3_surface_invert, are held to the dense distance.
TEST_F(BsNearestDense, SheetFeetNeverFartherThanTheDenseSearch) {
    sheet_case const cases[] = {{"gentle", 0.3, 2}, {"rough", 1.5, 7}};
    for (sheet_case const &k : cases) {
        std::mt19937 gen(k.seed);
        bs3_surface s = wavy_sheet(gen, k.amp);
        ASSERT_NE(s, nullptr) << k.label;
        // The offset h of at least 0.5 keeps the points well off the place they start from; the
        // foot may still lie in another bump than S.
        std::uniform_real_distribution<double> in(0.0, 20.0), h(0.5, 3.0), dir(-1.0, 1.0);
        int worse = 0;
        for (int i = 0; i < 500; ++i) {
            // S is a point of the sheet, so the true distance from X to the sheet is at most the
            // offset h drawn below.
            position S = bs3_surface_position(par_pos(in(gen), in(gen)), s);
            // Straight above or below, or off in any direction (beyond the edges too).
            vector d = i % 3 == 0 ? vector(0.0, 0.0, i % 2 ? 1.0 : -1.0)
                                  : normalise(vector(dir(gen), dir(gen), dir(gen)));
            // By the choice above, i = 0, 6, 12 go straight down, i = 3, 9, 15 straight up, and
            // the rest in a random direction.
            position X = S + h(gen) * d;
            position foot;
            // The NULL_REF arguments leave out the guess, so the search has to pick the right
            // basin by itself.
            bs3_surface_perp(X, s, foot, NULL_REF, NULL_REF, NULL_REF);
            double got = (foot - X).len(), want = dense_surface(s, X, 0.0, 20.0);
            // One-sided on purpose: want is an upper bound, since the sampling can miss a narrow
            // basin. A smaller got is a better answer and passes.
            if (got > want + foot_tol) {
                ++worse;
                ADD_FAILURE() << k.label << " point " << i << ": " << got << " above " << want;
            }
            // invert returns parameters, not a point, so its answer is evaluated before comparing.
            // Parameters themselves are not compared, as two feet may be equally near.
            par_pos uv = bs3_surface_invert(X, s);
            EXPECT_LE((bs3_surface_position(uv, s) - X).len(), want + foot_tol) << k.label << " point " << i;
        }
        // Gives the number of bad perp feet per sheet; failures of invert are reported singly
        // above and are not in this count.
        EXPECT_EQ(worse, 0) << k.label;
        bs3_surface_delete(s);
    }
}

// The curve version of the sheet test, with the same one-sided comparison for bs3_curve_perp and
// bs3_curve_invert.
TEST_F(BsNearestDense, CurveFeetNeverFartherThanTheDenseSearch) {
    sheet_case const cases[] = {{"gentle", 1.0, 1}, {"rough", 3.0, 11}};
    for (sheet_case const &k : cases) {
        std::mt19937 gen(k.seed);
        bs3_curve c = wandering_curve(gen, k.amp);
        ASSERT_NE(c, nullptr) << k.label;
        std::uniform_real_distribution<double> in(0.0, 100.0), h(0.5, 3.0), ang(0.0, 2.0 * pi), dir(-1.0, 1.0);
        int worse = 0;
        for (int i = 0; i < 500; ++i) {
            position C = bs3_curve_position(in(gen), c);
            // Drawn for even i too, where it goes unused; drawing it only when needed would shift
            // all later random numbers and so change the points tested.
            double a = ang(gen);
            // Odd points are offset across x, the direction the curve runs in; even ones in any
            // direction, which also puts some beyond the ends.
            vector d = i % 2 ? vector(0.0, cos(a), sin(a)) : normalise(vector(dir(gen), dir(gen), dir(gen)));
            position X = C + h(gen) * d;
            position foot;
            bs3_curve_perp(X, c, foot, NULL_REF, NULL_REF, NULL_REF);
            // 20,000 samples are 200 for each of the 100 spans.
            double got = (foot - X).len(), want = dense_curve(c, X, 0.0, 100.0, 20000);
            if (got > want + foot_tol) {
                ++worse;
                ADD_FAILURE() << k.label << " point " << i << ": " << got << " above " << want;
            }
            double t = bs3_curve_invert(X, 0.0, c);
            EXPECT_LE((bs3_curve_position(t, c) - X).len(), want + foot_tol) << k.label << " point " << i;
        }
        EXPECT_EQ(worse, 0) << k.label;
        bs3_curve_delete(c);
    }
}

// The boxes the searches keep from one query to the next follow every edit in place, and a copy
// that is edited does not lead the original astray (nor the other way round).
TEST_F(BsNearestDense, KeptBoxesFollowEditsAndCopies) {
    // Each edit is run twice, on the queried curve itself and on a copy of it, and afterwards both
    // curves are checked. The lambdas capture nothing, which is what lets them convert to the
    // plain function pointer.
    struct curve_edit {
        char const *what;
        void (*apply)(bs3_curve);
    };
    // The first two edits change where the curve lies, the next three how it is parametrised, and
    // the last how it is divided into spans. Boxes kept per span could go stale in each of these
    // ways.
    curve_edit const curve_edits[] = {
        {"moved", [](bs3_curve c) { bs3_curve_trans(c, translate_transf(vector(0.0, 40.0, 0.0))); }},
        {"turned", [](bs3_curve c) { bs3_curve_trans(c, rotate_transf(2.0, vector(0.0, 0.0, 1.0))); }},
        {"reversed", [](bs3_curve c) { bs3_curve_reverse(c); }},
        {"reparametrised", [](bs3_curve c) { bs3_curve_reparam(-3.0, 1.0, c); }},
        {"shifted", [](bs3_curve c) { bs3_curve_shift(7.5, c); }},
        {"knot added", [](bs3_curve c) { bs3_curve_add_knot(c, 50.5, 2); }},
    };
    for (curve_edit const &e : curve_edits)
        for (int on_copy = 0; on_copy <= 1; ++on_copy) {
            // Seeded anew for each edit, so all of them start from the same curve and the same
            // points.
            std::mt19937 gen(5);
            bs3_curve c = wandering_curve(gen, 2.0);
            ASSERT_NE(c, nullptr);
            // The points spread 45 to either side in y because the first edit moves the curve by
            // 40; both the old and the new place then have points around them.
            std::uniform_real_distribution<double> f(-5.0, 105.0), g(-45.0, 45.0);
            std::vector<position> pts;
            for (int i = 0; i < 20; ++i)
                pts.push_back(position(f(gen), g(gen), 0.3 * g(gen)));
            // The results are dropped: these queries are here to make the search keep its boxes
            // before the edit. Without them the edit would have no earlier state to invalidate.
            for (position const &X : pts)
                bs3_curve_invert(X, 0.0, c);
            // Copied after the queries, so the copy comes from a curve that has already been
            // searched. If on_copy is 0, edited is c itself.
            bs3_curve edited = on_copy ? bs3_curve_copy(c) : c;
            e.apply(edited);
            // Without a copy both entries are the same pointer and the curve is checked twice, the
            // second time after fresh queries since the edit.
            for (bs3_curve k : {c, edited}) {
                // Read from the curve after the edit, as reparametrising and shifting change the
                // range; the dense search would otherwise sample outside it.
                interval r = bs3_curve_range(k);
                for (position const &X : pts) {
                    double t = bs3_curve_invert(X, 0.0, k);
                    double want = dense_curve(k, X, r.start_pt(), r.end_pt(), 4000);
                    // The suffix follows k == c, so for edits made in place it reads "original"
                    // both times; a missing "(copy)" tells those cases apart.
                    EXPECT_LE((bs3_curve_position(t, k) - X).len(), want + foot_tol)
                        << e.what << (on_copy ? " (copy)" : "") << (k == c ? " original" : " edited");
                }
            }
            // Only a copy is a separate object; without this test c would be deleted twice.
            if (on_copy)
                bs3_curve_delete(edited);
            bs3_curve_delete(c);
        }

    // The same scheme for surfaces: query, perhaps copy, edit, then check both against the dense
    // search.
    struct surface_edit {
        char const *what;
        void (*apply)(bs3_surface);
    };
    // Two edits move the sheet in space, and two change the parameters, one in u and one in v, so
    // each direction's range is altered once.
    surface_edit const surface_edits[] = {
        {"moved", [](bs3_surface s) { bs3_surface_trans(s, translate_transf(vector(0.0, 0.0, 6.0))); }},
        {"turned", [](bs3_surface s) { bs3_surface_trans(s, rotate_transf(2.5, vector(1.0, 1.0, 0.0))); }},
        {"reparametrised", [](bs3_surface s) { bs3_surface_reparam_u(2.0, 3.0, s); }},
        {"shifted", [](bs3_surface s) { bs3_surface_shift_v(-4.0, s); }},
    };
    for (surface_edit const &e : surface_edits)
        for (int on_copy = 0; on_copy <= 1; ++on_copy) {
            std::mt19937 gen(9);
            bs3_surface s = wavy_sheet(gen, 1.0);
            ASSERT_NE(s, nullptr);
            // The points reach past the sheet's edges as well as above and below it. There are
            // just six, because each check of each surface costs 101 x 101 samples plus the
            // refinements.
            std::uniform_real_distribution<double> f(-2.0, 22.0), h(-4.0, 4.0);
            std::vector<position> pts;
            for (int i = 0; i < 6; ++i)
                pts.push_back(position(f(gen), f(gen), h(gen)));
            // As for the curves, these calls come before the edit so that there are kept boxes to
            // go stale.
            for (position const &X : pts)
                bs3_surface_invert(X, s);
            bs3_surface edited = on_copy ? bs3_surface_copy(s) : s;
            e.apply(edited);
            for (bs3_surface k : {s, edited}) {
                interval ru = bs3_surface_range_u(k), rv = bs3_surface_range_v(k);
                for (position const &X : pts) {
                    par_pos uv = bs3_surface_invert(X, k);
                    // 100 samples each way are 5 a span on this 20-span sheet, with the ranges
                    // taken after the edit.
                    double want = dense_surface_box(k, X, ru, rv, 100);
                    EXPECT_LE((bs3_surface_position(uv, k) - X).len(), want + foot_tol)
                        << e.what << (on_copy ? " (copy)" : "") << (k == s ? " original" : " edited");
                }
            }
            if (on_copy)
                bs3_surface_delete(edited);
            bs3_surface_delete(s);
        }
}

// A rational quadratic whose start is a stationary point of the distance from X but not a
// minimum: the curve bends towards X, so the nearest point is just inside. Reversed, the same
// holds at its end. The truth is the dense search over the range.
TEST_F(BsNearestDense, CurveEndThatIsStationaryButNotNearest) {
    // With w = 1 + 2t^2 the curve is x = (3 - 4t + 4t^2) / w, y = (-1 + 7t^2) / w. At t = 0 the
    // distance to X is 1 and the tangent (-4, 0, 0) is square to e = (0, -1, 0), but h = 16 - 18 =
    // -2: a maximum along the curve. At t = 0.0654 the point is about (2.732, -0.962) and the
    // distance about 0.9984.
    position P[3] = {{3, -1, 0}, {1, -1, 0}, {1, 2, 0}};
    double w[3] = {1, 1, 3}, k[6] = {0, 0, 0, 1, 1, 1};
    position const X(3, 0, 0);
    for (bool reversed : {false, true}) {
        bs3_curve c = bs3_curve_from_ctrlpts(2, 1, 0, 0, 3, P, w, 1e-6, 6, k, 1e-10);
        ASSERT_NE(c, nullptr);
        // The test uses the same range [0, 1] for the reversed curve, where the stationary point
        // sits at t = 1 and the foot at 1 - 0.0654.
        if (reversed)
            bs3_curve_reverse(c);
        double const want = dense_curve(c, X, 0.0, 1.0, 20000);
        // Makes sure the dense search itself left the end point, whose distance is 1. If it had
        // stayed there, the comparisons below would accept the wrong foot.
        EXPECT_LT(want, 1.0 - 1e-3) << reversed;
        double t = bs3_curve_invert(X, 0.0, c);
        EXPECT_LE((bs3_curve_position(t, c) - X).len(), want + foot_tol) << reversed;
        // Here the parameter can be checked too, as the foot is known; mapping t to 1 - t lets one
        // number serve both directions.
        EXPECT_NEAR(reversed ? 1.0 - t : t, 0.0654, 1e-3) << reversed;
        position foot;
        bs3_curve_perp(X, c, foot, NULL_REF, NULL_REF, NULL_REF);
        EXPECT_LE((foot - X).len(), want + foot_tol) << reversed;
        bs3_curve_delete(c);
    }
}

// Single-span rational curves whose weights differ much, and points near a sharp turn that
// the samples of the span step over (two feet between two samples, or a foot beside one).
TEST_F(BsNearestDense, RationalSpansWithUnevenWeights) {
    // The arrays have room for degree 4. A cubic case fills four entries, and n = degree + 1 keeps
    // the fifth from being used.
    struct rational_case {
        int degree;
        position P[5];
        double w[5];
        position X;
    };
    rational_case const cases[] = {
        {3,
         {{-0.68108964305475439, 0.62083038383827249, 0.37672908340639211},
          {0.99613450892133426, -0.76932620905847315, -0.68419372723701855},
          {-0.75220477228396276, 0.56180711064355449, 0.31504379460174903},
          {-0.77036407560841691, -0.31225163226728547, -0.76924597794405236}},
         {0.25417993457649374, 1.3903645566321119, 2.4787879637602024, 2.6990881620336},
         {0.29668323231802324, -0.21557946305432291, -0.26575849317391509}},
        {4,
         {{0.4059143346597669, 0.13270126084109246, 0.75369260943459637},
          {-0.65928923581047061, -0.17901235856691367, -0.94646659765872165},
          {-0.75933739748094553, 0.23071739441092287, 0.45412962173870541},
          {-0.015078297700045984, -0.31136290999502736, -0.3754628735755865},
          {0.30979978245167872, 0.34436997362318245, -0.41880716348015712}},
         {2.4698597677024989, 2.4138284842443261, 1.0292206092175764, 1.0104324854830034, 1.4238192972443771},
         {-0.41066944545367051, -0.035277504389346716, -0.27672579786831736}},
        {3,
         {{0.91066088497625008, -0.98358264547593466, 0.9769785371665074},
          {0.0088934928878003916, -0.44947387916973847, -0.83291459182393357},
          {-0.62844328351446366, -0.38319789467134413, -0.5973351713734889},
          {0.83404620299755883, -0.58186804562398087, 0.16377218820870265}},
         {2.0434207293271185, 1.2576598895413564, 2.6555802162362072, 0.6710920958807679},
         {-0.2720469695031234, -0.43696354129933246, -0.46175908775156421}},
    };
    for (rational_case const &k : cases) {
        int const n = k.degree + 1;
        // n knots at 0 and n at 0.5 make a single span with no interior knot: 8 knots for a cubic,
        // 10 for a quartic, matching the 2 * n passed below.
        std::vector<double> knots((size_t)n, 0.0);
        knots.insert(knots.end(), (size_t)n, 0.5);
        bs3_curve c = bs3_curve_from_ctrlpts(k.degree, 1, 0, 0, n, k.P, k.w, 1e-6, 2 * n, knots.data(), 1e-10);
        ASSERT_NE(c, nullptr);
        // All 20,000 samples fall on the one span, a hundred times the density per span of the
        // long curves, so that the sharp turn is resolved.
        double const want = dense_curve(c, k.X, 0.0, 0.5, 20000);
        double t = bs3_curve_invert(k.X, 0.0, c);
        EXPECT_LE((bs3_curve_position(t, c) - k.X).len(), want + foot_tol) << k.degree;
        position foot;
        bs3_curve_perp(k.X, c, foot, NULL_REF, NULL_REF, NULL_REF);
        EXPECT_LE((foot - k.X).len(), want + foot_tol) << k.degree;
        bs3_curve_delete(c);
    }
}

// A bilinear 4 x 5-patch net and a point whose nearest point lies inside one patch, next to a
// point on a patch edge 0.01 away that the search once kept.
TEST_F(BsNearestDense, SurfaceInteriorFootNextToAPatchEdge) {
    // Five rows in u of six points in v, row after row: point (i, j) is P[i * 6 + j].
    position P[30] = {
        {-3.2330279670079789, -3.5756604850359222, -2.714218337173874},
        {-3.2548514546637408, -3.4979936939597653, -2.6239214457994211},
        {-3.2382785862583248, -3.4158877734909217, -2.3632287008284676},
        {-3.2642659619403673, -3.3575819356207535, -2.7047465976936151},
        {-3.2761069642595904, -3.2707693080794176, -2.4696379159663691},
        {-3.2380337375913162, -3.1786163534814262, -2.7049769273876492},
        {-3.1799967876736628, -3.5753429794062868, -2.6026412933749925},
        {-3.1744297549273108, -3.4937829139039795, -2.3521744145756092},
        {-3.1615796760180297, -3.4241550938550973, -2.7101913065701368},
        {-3.1844699330517741, -3.3555227976094382, -2.5052568706803222},
        {-3.189504088505696, -3.2343995545009858, -2.5111449139708224},
        {-3.1800841910808439, -3.1633405695098178, -2.4258213086416824},
        {-3.0982308551998976, -3.6006947114997856, -2.6447899787975859},
        {-3.0672392762779204, -3.5129161163386051, -2.4207377479540204},
        {-3.1015811947451843, -3.4142462089852095, -2.4527271112086155},
        {-3.0680065107455969, -3.3585644371004371, -2.5730878610563339},
        {-3.0887153364467062, -3.2334250681510559, -2.4152909928195272},
        {-3.0722870618497562, -3.1640120723532608, -2.618845221128395},
        {-3.0239776550719975, -3.5577479364483922, -2.6860658083004272},
        {-3.0306519932718707, -3.4785402435236117, -2.6141051312764314},
        {-3.0087951465626204, -3.4015317274690293, -2.6148091921217667},
        {-3.0171411139324431, -3.3397698793518025, -2.401688313191086},
        {-3.0000016446406716, -3.2585957570556721, -2.4355569303553781},
        {-2.9863166652773976, -3.1487272570392562, -2.3606027177773368},
        {-2.9210582731408619, -3.5760782688588768, -2.3445552263234304},
        {-2.9350735308068749, -3.4874597877101379, -2.7170964422692458},
        {-2.9434178246071059, -3.3922917146330787, -2.4696966239845195},
        {-2.9287354077114007, -3.3205229068174713, -2.618154816786769},
        {-2.9277534096620434, -3.2413474212614952, -2.5109323688215364},
        {-2.9425482772118849, -3.1918783443997323, -2.6859236940212483},
    };
    // Seven knots for five points of degree 1; the doubled end knots leave four spans.
    double ku[7] = {-1.0764888687122405, -1.0764888687122405, -0.64201212087563964, 0.66707441486519337,
                    1.5445614802706893,  2.266161304425454,   2.266161304425454};
    // Eight knots, five spans. The first is only about 7e-5 wide against 0.04 to 0.07 for the
    // others, so parameter distance says little about distance in space there.
    double kv[8] = {0.80737920948729514, 0.80737920948729514, 0.80744536191928939, 0.86861826722841973,
                    0.93385635128545674, 1.0047895338045427,  1.0476130711227096,  1.0476130711227096};
    position const X(-3.2239338965341831, -3.411189751140622, -2.4613580426626869);
    // As given, and raised to degree 2 each way (the same surface in the same parameters, so
    // the same search but for what is done on degree 1 alone): each interior knot doubled and
    // a point put halfway between each two neighbours of the net.
    for (int degree : {1, 2}) {
        bs3_surface s = nullptr;
        if (degree == 1) {
            s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 5, 1, 0, 0, 0, 6, P, nullptr, 1e-6, 7, ku, 8, kv, 1e-10);
        } else {
            // Every distinct knot once more than in degree 1.
            auto raised = [](double const *k, int n) {
                // unique removes the repeated end knots, then each distinct value goes back in,
                // three times at the ends and twice inside. ku has 5 distinct values, giving 3 + 2
                // * 3 + 3 = 12 knots for 9 points; kv has 6, giving 14 for 11.
                std::vector<double> d(k, k + n), r;
                d.erase(std::unique(d.begin(), d.end()), d.end());
                for (size_t i = 0; i < d.size(); ++i)
                    r.insert(r.end(), i == 0 || i + 1 == d.size() ? 3 : 2, d[i]);
                return r;
            };
            std::vector<double> ku2 = raised(ku, 7), kv2 = raised(kv, 8);
            std::vector<position> P2;
            for (int i = 0; i < 9; ++i)
                for (int j = 0; j < 11; ++j) {
                    // Even indices give the same old index twice, odd ones the two neighbours: i =
                    // 4 gives 2 and 2, i = 3 gives 1 and 2. The 9 x 11 net is the old 5 x 6 one
                    // with midpoints, 2 * 5 - 1 by 2 * 6 - 1.
                    int i0 = i / 2, i1 = (i + 1) / 2, j0 = j / 2, j1 = (j + 1) / 2;
                    // Points are turned into vectors from the origin so that they can be added.
                    // The mean of the four is an old point (both indices even), the middle of an
                    // edge (one odd) or the centre of a patch's four corners (both odd).
                    vector sum = (P[i0 * 6 + j0] - position(0, 0, 0)) + (P[i1 * 6 + j0] - position(0, 0, 0)) +
                                 (P[i0 * 6 + j1] - position(0, 0, 0)) + (P[i1 * 6 + j1] - position(0, 0, 0));
                    P2.push_back(position(0, 0, 0) + 0.25 * sum);
                }
            s = bs3_surface_from_ctrlpts(2, 0, 0, 0, 9, 2, 0, 0, 0, 11, P2.data(), nullptr, 1e-6, (int)ku2.size(),
                                         ku2.data(), (int)kv2.size(), kv2.data(), 1e-10);
        }
        ASSERT_NE(s, nullptr) << degree;
        // 400 samples over each whole range; the ranges are those of the surface just built.
        double const want = dense_surface_box(s, X, bs3_surface_range_u(s), bs3_surface_range_v(s), 400);
        // Checks the reference itself: had the dense search settled on a worse foot, the kit could
        // do the same and still pass.
        EXPECT_LT(want, 1e-3) << degree;
        par_pos uv = bs3_surface_invert(X, s);
        EXPECT_LE((bs3_surface_position(uv, s) - X).len(), want + foot_tol) << degree;
        position foot;
        bs3_surface_perp(X, s, foot, NULL_REF, NULL_REF, NULL_REF);
        EXPECT_LE((foot - X).len(), want + foot_tol) << degree;
        // The raised net is the same surface.
        if (degree == 2) {
            // Confirms the hand-made degree raising. Both surfaces share their parameters, so the
            // same q has to give the same point on each; an error in raised or in P2 would show up
            // here instead of as a failed search.
            bs3_surface s1 = bs3_surface_from_ctrlpts(1, 0, 0, 0, 5, 1, 0, 0, 0, 6, P, nullptr, 1e-6, 7, ku, 8, kv,
                                                      1e-10);
            for (par_pos const &q : grid(s, 12))
                EXPECT_LT((bs3_surface_position(q, s) - bs3_surface_position(q, s1)).len(), 1e-12);
            bs3_surface_delete(s1);
        }
        bs3_surface_delete(s);
    }
}

// A bicubic closed and periodic in u, one long span and one short in u, one span in v, whose
// patches fold so that the nearest sample inside the long patch lies far from an interior foot
// that beats the foot on the v boundary.
bs3_surface folded_periodic_surface() {
    // Seven rows in u of four points in v. The last row repeats the first, which closes the
    // surface in u; editing one of them alone would open the seam.
    position P[28] = {
        {2.5266930561989507, -1.5596226842791077, -2.7125732379502034},
        {2.5251414104095402, -1.583812238533858, -2.6161739918148235},
        {2.530957993040909, -1.5594657007215809, -2.5151852803714818},
        {2.5260591149156126, -1.5669017921871362, -2.3669142592700356},
        {2.3970852810176053, -1.4396577961550916, -2.7495875545920181},
        {2.3882273593380461, -1.5096830665383623, -2.5777796674239735},
        {2.3986855306115613, -1.4392033513998981, -2.5015427205257423},
        {2.3951333165247952, -1.4607297635853556, -2.3577437943629223},
        {2.2630577810362649, -1.6229335129308131, -2.713700068976888},
        {2.2117729699055966, -1.6229335129308131, -2.5872922341597775},
        {2.2723227645342954, -1.6229335129308131, -2.4806604221046862},
        {2.2517564697389956, -1.6229335129308131, -2.3620141346147117},
        {2.4250676552406771, -1.8429843832916086, -2.7081737857811476},
        {2.4250676552406771, -1.7769695710574216, -2.6352918873804385},
        {2.4250676552406771, -1.7984947064452548, -2.5140713185531265},
        {2.4250676552406771, -1.7834355495127017, -2.3987662322367465},
        {2.5806196435917812, -1.6229335129308131, -2.6939397288845965},
        {2.5805879307897635, -1.6229335129308131, -2.6342942250656245},
        {2.5864475054064116, -1.6229335129308131, -2.5205663144711652},
        {2.580185977401884, -1.6229335129308131, -2.3713293711962948},
        {2.5537526765593177, -1.5846690545656721, -2.7048453577761586},
        {2.5537264411980924, -1.5992889894388083, -2.6241899911679143},
        {2.5585739490471053, -1.5845741752072917, -2.5180335854955596},
        {2.5533939132706989, -1.5890684776566952, -2.3688288766497982},
        {2.5266930561989507, -1.5596226842791077, -2.7125732379502034},
        {2.5251414104095402, -1.583812238533858, -2.6161739918148235},
        {2.530957993040909, -1.5594657007215809, -2.5151852803714818},
        {2.5260591149156126, -1.5669017921871362, -2.3669142592700356},
    };
    // The interior knot b parts the u range into a span about 9.9 long and one about 2.1 long.
    double const a = -0.556539378094703, b = 9.3662368295332232, c = 11.437922395646849;
    // b stands three times, the degree, so the surface passes through the fourth row of the net
    // there and the knots alone guarantee no more than continuity. Eleven knots match seven points
    // of degree 3.
    double ku[11] = {a, a, a, a, b, b, b, c, c, c, c};
    double const v0 = 1.0545645342790291, v1 = 1.6954275504620777;
    // No interior knot in v: a single cubic span with four control points.
    double kv[8] = {v0, v0, v0, v0, v1, v1, v1, v1};
    return bs3_surface_from_ctrlpts(3, 0, 2, 0, 7, 3, 0, 0, 0, 4, P, nullptr, 1e-6, 11, ku, 8, kv, 1e-10);
}

// The point of the folded surface whose search stopped at a foot on the v boundary at distance
// 0.0429, where an interior foot lies at 0.00018; and points off the surface near its seam in
// u and near both v boundaries, on either side: the foot without a guess is never farther than
// the dense search.
TEST_F(BsNearestDense, InteriorFootOfAFoldedPeriodicSurface) {
    bs3_surface s = folded_periodic_surface();
    ASSERT_NE(s, nullptr);
    interval const ru = bs3_surface_range_u(s), rv = bs3_surface_range_v(s);
    position const X(2.387990990985648, -1.7727405781086227, -2.6710310761509084);
    double const want = dense_surface_box(s, X, ru, rv, 400);
    // Requires the dense search to have found the interior foot at 0.00018 and not the one at
    // 0.0429 on the boundary.
    EXPECT_LT(want, 2e-4);
    par_pos const uv = bs3_surface_invert(X, s);
    EXPECT_LE((bs3_surface_position(uv, s) - X).len(), want + foot_tol);
    // The foot lies in the long u span, below b = 9.366, and clearly inside the v range, which
    // starts at 1.0546. The tolerance is on the parameters, so a different foot at a similar
    // distance would fail.
    EXPECT_NEAR(uv.u, 8.564149547824556, 1e-6);
    EXPECT_NEAR(uv.v, 1.1471196433316426, 1e-6);

    double const seam = ru.start_pt(), period = ru.length();
    // Four values close to the seam, two on each side of it, then two in the long span, one just
    // past b = 9.366 and one in the middle of the short span.
    double const us[] = {seam + 1e-6, seam + 0.05, seam + period - 0.05, seam + period - 1e-6, 2.0, 8.5, 9.4, 10.5};
    // Both v boundaries exactly, and two values just inside each of them.
    double const vs[] = {rv.start_pt(), rv.start_pt() + 1e-3, rv.start_pt() + 0.03, rv.end_pt() - 0.03,
                         rv.end_pt() - 1e-3, rv.end_pt()};
    int worse = 0, k = 0;
    for (double u : us)
        for (double v : vs)
            for (double off : {-0.02, 0.004, 0.03}) {
                position S;
                vector d1[2];
                // Only the point and the first derivatives are needed to set up Y, hence no room
                // for second ones.
                bs3_surface_eval(par_pos(u, v), s, S, d1, nullptr);
                // Off along the normal, tipped a little along u and out across the v boundary.
                vector const n = normalise(d1[0] * d1[1]);
                // The tip along u is positive for either sign of off, but the one along v has the
                // opposite sign to off. For off = -0.02 it is +0.004, out across the upper v
                // boundary; for off = 0.03 it is -0.006, out across the lower one. For v values
                // inside, it just tilts the offset.
                position const Y = S + off * n + (0.3 * fabs(off)) * normalise(d1[0]) -
                                   (0.2 * off) * normalise(d1[1]);
                ++k;
                double const dense = dense_surface_box(s, Y, ru, rv, 300);
                par_pos const q = bs3_surface_invert(Y, s);
                double const got = (bs3_surface_position(q, s) - Y).len();
                position foot;
                bs3_surface_perp(Y, s, foot, NULL_REF, NULL_REF, NULL_REF);
                double const got_perp = (foot - Y).len();
                // Either route being farther counts as one bad point, and the message shows both
                // distances.
                if (got > dense + foot_tol || got_perp > dense + foot_tol) {
                    ++worse;
                    ADD_FAILURE() << "u " << u << " v " << v << " off " << off << ": " << got << " (perp "
                                  << got_perp << ") above " << dense;
                }
            }
    // k ends at 8 * 6 * 3 = 144 points.
    EXPECT_EQ(worse, 0) << "of " << k;
    bs3_surface_delete(s);
}

// Seeded points at 1e-4 to 1 from random bilinear, biquadratic and rational surfaces (and
// some beyond their edges), and from random rational curves: the foot without a guess is
// never farther than the dense search (200 x 200 samples; 2,000 on curves).
TEST_F(BsNearestDense, SweepOfLowDegreeAndRationalShapes) {
    // One generator drives the surfaces and then the curves, so an extra draw anywhere changes
    // every shape and point after it.
    std::mt19937 gen(81);
    std::uniform_real_distribution<double> unit(0.0, 1.0), dir(-1.0, 1.0), lg(-4.0, 0.0);
    // The exponent is uniform in [-4, 0], so each decade of distance from 1e-4 to 1 comes up
    // equally often. A uniform distance would hardly ever give points very near the shape.
    auto near_offset = [&]() { return pow(10.0, lg(gen)) * normalise(vector(dir(gen), dir(gen), dir(gen))); };
    int const points = 1000, per_shape = 10;
    int worse = 0;
    // Null before the first shape is built, so the first pass of the loop relies on
    // bs3_surface_delete accepting a null surface.
    bs3_surface s = nullptr;
    char const *kinds[3] = {"bilinear", "biquadratic", "rational"};
    for (int i = 0; i < points; ++i) {
        // The kind changes with each shape, every ten points: 0 to 9 bilinear, 10 to 19
        // biquadratic, 20 to 29 rational, then bilinear again.
        int const kind = (i / per_shape) % 3;
        if (i % per_shape == 0) {
            bs3_surface_delete(s);
            // Up to three control points more than the degree + 1 minimum in each direction; the
            // rational kind also draws its degrees, from 1 to 3.
            std::uniform_int_distribution<int> extra(0, 3), deg(1, 3);
            int pu = kind == 0 ? 1 : kind == 1 ? 2 : deg(gen), pv = kind == 0 ? 1 : kind == 1 ? 2 : deg(gen);
            s = random_surface(gen, pu, pv, pu + 1 + extra(gen), pv + 1 + extra(gen), kind == 2);
            ASSERT_NE(s, nullptr);
        }
        interval ru = bs3_surface_range_u(s), rv = bs3_surface_range_v(s);
        // A tenth of the points over a parameter a little beyond the range.
        double const spill = i % 10 == 9 ? 0.1 : 0.0;
        // With spill = 0.1 the fraction runs from -0.1 to 1.1, so in each direction one draw in
        // six on average falls outside the range.
        par_pos at(ru.interpolate(-spill + (1.0 + 2.0 * spill) * unit(gen)),
                   rv.interpolate(-spill + (1.0 + 2.0 * spill) * unit(gen)));
        // Such a draw is brought back to the edge before evaluating. The point then starts exactly
        // on the boundary, and the random offset can carry it beyond.
        at.u = std::clamp(at.u, ru.start_pt(), ru.end_pt());
        at.v = std::clamp(at.v, rv.start_pt(), rv.end_pt());
        position X = bs3_surface_position(at, s) + near_offset();
        double want = dense_surface_box(s, X, ru, rv, 200);
        par_pos uv = bs3_surface_invert(X, s);
        double got = (bs3_surface_position(uv, s) - X).len();
        position foot;
        bs3_surface_perp(X, s, foot, NULL_REF, NULL_REF, NULL_REF);
        double got_perp = (foot - X).len();
        if (got > want + foot_tol || got_perp > want + foot_tol) {
            ++worse;
            ADD_FAILURE() << kinds[kind] << " point " << i << ": " << got << " (perp " << got_perp << ") above "
                          << want;
        }
    }
    // Each shape is deleted when its successor is due, so the last one is left to delete here.
    bs3_surface_delete(s);
    EXPECT_EQ(worse, 0);

    // The same sweep for curves. Each foot is sought from a point over the range itself, without
    // the spill used on surfaces.
    bs3_curve c = nullptr;
    // Reset so that the final check counts curve points alone.
    worse = 0;
    for (int i = 0; i < points; ++i) {
        if (i % per_shape == 0) {
            bs3_curve_delete(c);
            // Degrees 1 to 4 with up to four control points beyond the minimum, a new curve every
            // ten points.
            std::uniform_int_distribution<int> deg(1, 4), extra(0, 4);
            int p = deg(gen);
            c = random_curve(gen, p, p + 1 + extra(gen), true);
            ASSERT_NE(c, nullptr);
        }
        interval r = bs3_curve_range(c);
        position X = bs3_curve_position(r.interpolate(unit(gen)), c) + near_offset();
        // Spread over the whole range, however many spans the random curve has.
        double want = dense_curve(c, X, r.start_pt(), r.end_pt(), 2000);
        double t = bs3_curve_invert(X, 0.0, c);
        double got = (bs3_curve_position(t, c) - X).len();
        position foot;
        bs3_curve_perp(X, c, foot, NULL_REF, NULL_REF, NULL_REF);
        double got_perp = (foot - X).len();
        if (got > want + foot_tol || got_perp > want + foot_tol) {
            ++worse;
            ADD_FAILURE() << "curve point " << i << ": " << got << " (perp " << got_perp << ") above " << want;
        }
    }
    bs3_curve_delete(c);
    EXPECT_EQ(worse, 0);
}

}  // namespace
