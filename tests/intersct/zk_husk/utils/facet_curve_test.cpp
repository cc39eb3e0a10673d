/*
 * Checks the faceting of curves into points and parameters, called directly through zk_facet_curve
 * and through api_facet_curve. A facets object supplies the output arrays, and shared helpers then
 * test the points against the curve, the spacing of the parameters and the distance from curve to
 * chord. The later tests cover a cusp, too small a limit on points, the tracing and argument
 * checking of the api call, and errors raised during evaluation.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "intersct/kernint/intcucu/intcucu_errmod.h"
#include "intersct/zk_husk/utils/facet_curve.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/edge_makers.h"

namespace {

using namespace edge_makers;
using FacetCurve = CrossingsTest;

// Output arrays with room for max points and no more. They are filled with 99, and the count with
// -1, so that whatever a call leaves unwritten can be recognised.
struct facets {
    int count = -1;
    std::vector<position> points;
    std::vector<double> params;
    // A max of zero or less still gets one slot, so that element 0 can be inspected. params takes
    // its size from points, which works because points is declared first and so is built first.
    explicit facets(int max) : points((size_t)(max > 0 ? max : 1), position(99, 99, 99)), params(points.size(), 99) {}
};

// Distance from q to the segment from a to b, not to the endless line: s is clamped to [0, 1].
// With a = (0, 0, 0), b = (1, 0, 0) and q = (2, 1, 0), s is 2, becomes 1, and the result is
// sqrt(2). When a and b coincide, s is 0 and the distance to a is returned, avoiding a division by
// zero.
double from_chord(position const &q, position const &a, position const &b) {
    vector const ab = b - a;
    double const l2 = ab.len_sq();
    double s = l2 > 0.0 ? ((q - a) % ab) / l2 : 0.0;
    s = s < 0.0 ? 0.0 : s > 1.0 ? 1.0 : s;
    return (q - (a + s * ab)).len();
}

// The fewest even steps of a circle of radius r over span whose chord gap is within tol.
int fewest_circle_steps(double r, double span, double tol) {
    int n = 1;
    // The gap between an arc and its chord is r * (1 - cos(half the step)). For r = 1, span pi and
    // tol 0.01, 11 steps leave about 0.0102 and 12 leave about 0.0086, so the result is 12 and the
    // faceting has 13 points.
    while (r * (1.0 - cos(span / n / 2)) > tol)
        ++n;
    return n;
}

// Every point is the curve's at its parameter (resabs); the first and last parameters are t0
// and t1 exactly; parameters run monotonically from t0 to t1.
void expect_sound(curve const &c, facets const &f, double t0, double t1, char const *what) {
    // Needed before the indexing below: a count of zero would read element -1.
    ASSERT_GE(f.count, 2) << what;
    EXPECT_EQ(f.params[0], t0) << what;
    EXPECT_EQ(f.params[f.count - 1], t1) << what;
    for (int i = 0; i < f.count; ++i) {
        EXPECT_LT((c.eval_position(f.params[i]) - f.points[i]).len(), resabs) << what << " point " << i;
        if (i > 0) {
            EXPECT_TRUE(t1 > t0 ? f.params[i] > f.params[i - 1] : f.params[i] < f.params[i - 1]) << what << " " << i;
        }
    }
}

// Needs a count of at least 2, since n is the divisor; the step is (t1 - t0) / n, negative when
// the curve is run backwards.
void expect_even(facets const &f, double t0, double t1, char const *what) {
    int const n = f.count - 1;
    for (int i = 0; i <= n; ++i)
        EXPECT_NEAR(f.params[i], t0 + (t1 - t0) * i / n, 1e-12) << what << " " << i;
}

// Samples nine inner points of each span, evenly spaced in parameter, and measures each against
// the chord of its own span.
void expect_chords_within(curve const &c, facets const &f, double tol, char const *what) {
    for (int i = 1; i < f.count; ++i)
        for (int k = 1; k < 10; ++k) {
            double const t = f.params[i - 1] + (f.params[i] - f.params[i - 1]) * k / 10;
            EXPECT_LE(from_chord(c.eval_position(t), f.points[i - 1], f.points[i]), tol) << what << " chord " << i;
        }
}

TEST_F(FacetCurve, Table) {
    straight const line(position(1, 2, 3), normalise(vector(1, 1, 0)), 2.0);
    ellipse const unit_circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    // Major radius 2, minor radius 1. A full turn in one step has a bound of 2 * (1 - cos(pi)) =
    // 4, and in two steps of 2. So tolerance 2 gives two steps and 3 points, while tolerance 5
    // gives one step and 2 points, both at the same place.
    ellipse const flat(position(0, 0, 1), z_axis, vector(2, 0, 0), 0.5);
    intcurve const cubic(cubic_bs3(), 0.0);
    struct Case {
        char const *what;
        curve const *c;
        double t0, t1, tol;
        int max;
        int count;      // -1: not fixed
        bool even;      // at even steps
        double circle;  // the radius every point lies at about the origin, 0: not checked
    } const cases[] = {
        {"a straight: its two ends", &line, -1.5, 4.0, 0.01, 10, 2, true, 0},
        {"a circle over [0, pi] at 0.01: the fewest steps", &unit_circle, 0, pi, 0.01, 100,
         fewest_circle_steps(1, pi, 0.01) + 1, true, 1},
        {"the circle backwards", &unit_circle, pi, 0, 0.01, 100, fewest_circle_steps(1, pi, 0.01) + 1, true, 1},
        {"a circle beyond its principal range", &unit_circle, 3, 9, 0.001, 200, fewest_circle_steps(1, 6, 0.001) + 1,
         true, 1},
        {"a tolerance below resabs is resabs", &unit_circle, 0, 0.5, 1e-12, 1000,
         fewest_circle_steps(1, 0.5, resabs) + 1, true, 1},
        {"an ellipse: steps by its major radius", &flat, 0, 2 * pi, 0.01, 200, fewest_circle_steps(2, 2 * pi, 0.01) + 1,
         true, 0},
        {"an ellipse, tolerance its major radius", &flat, 0, 2 * pi, 2.0, 200, 3, true, 0},
        {"an ellipse, tolerance above its major radius", &flat, 0, 2 * pi, 5.0, 200, 2, true, 0},
        {"too fine for max: max points at even steps", &unit_circle, 0, pi, 1e-6, 10, 10, true, 1},
        {"a cubic intcurve at 1e-3", &cubic, 0, 1, 1e-3, 256, -1, false, 0},
        {"the cubic backwards", &cubic, 1, 0, 1e-3, 256, -1, false, 0},
        {"the cubic too fine for max", &cubic, 0, 1, 1e-6, 8, 8, true, 0},
    };
    for (Case const &c : cases) {
        facets f(c.max);
        zk_facet_curve(*c.c, c.t0, c.t1, c.tol, c.max, f.count, f.points.data(), f.params.data());
        expect_sound(*c.c, f, c.t0, c.t1, c.what);
        if (c.count >= 0) {
            EXPECT_EQ(f.count, c.count) << c.what;
        }
        EXPECT_LE(f.count, c.max) << c.what;
        if (c.even)
            expect_even(f, c.t0, c.t1, c.what);
        // When a fixed count equals max, the limit may have stopped the work before the tolerance
        // was met, so the chords are checked only for the other cases. The limit used is never
        // below resabs, as in the case with tolerance 1e-12.
        if (c.count < 0 || c.count < c.max)
            expect_chords_within(*c.c, f, c.tol > resabs ? c.tol : resabs, c.what);
        // The test on c.circle sits in the loop condition, so curves that are not circles about
        // the origin skip the loop altogether.
        for (int i = 0; c.circle > 0 && i < f.count; ++i) {
            EXPECT_NEAR((f.points[i] - position(0, 0, 0)).len(), c.circle, 1e-12) << c.what;
        }
    }
}

// A degenerate intcurve, its tangent vanishing at a cusp (t = 1/2), faceted at resabs: with
// too little room the work stops at max points, at even steps.
TEST_F(FacetCurve, CuspStopsAtMax) {
    // At t = 1/2 the derivative of this cubic is 3/4 * ((P1 - P0) + 2 * (P2 - P1) + (P3 - P2)),
    // that is 3/4 * ((1, 0) + (0, 2) + (-1, -2)) = 0, which makes the cusp.
    position const pts[] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, -1, 0)};
    // Knots repeated four times at both ends of a cubic give one span with the control points
    // acting as Bezier points.
    double const knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    intcurve const cusp(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10), 0.0);
    EXPECT_LT(cusp.eval_deriv(0.5).len(), 1e-12);
    for (int max : {2, 3, 6}) {
        facets f(max);
        // The tolerance of 0 is taken as resabs, the figure the chords are checked against further
        // down.
        zk_facet_curve(cusp, 0, 1, 0.0, max, f.count, f.points.data(), f.params.data());
        EXPECT_EQ(f.count, max);
        expect_sound(cusp, f, 0, 1, "cusp");
        expect_even(f, 0, 1, "cusp");
    }
    facets f(5000);
    zk_facet_curve(cusp, 0, 1, 0.0, 5000, f.count, f.points.data(), f.params.data());
    EXPECT_LT(f.count, 5000) << "with room enough the chords close in on the cusp";
    expect_chords_within(cusp, f, resabs, "cusp");
}

TEST_F(FacetCurve, MaxBelowTwoWritesNothing) {
    straight const line(position(0, 0, 0), x_axis);
    for (int max : {1, 0, -3}) {
        // Here the count must still be set, to 0, while the arrays keep their 99s.
        facets f(max);
        zk_facet_curve(line, 0, 1, 0.01, max, f.count, f.points.data(), f.params.data());
        EXPECT_EQ(f.count, 0);
        EXPECT_EQ(f.params[0], 99);
        EXPECT_EQ((f.points[0] - position(99, 99, 99)).len(), 0.0);
    }
}

// Sets a module's trace level for a scope and puts the old one back at its end, also when a failed
// ASSERT leaves early. It keeps only the pointer to the name, which must outlive the object; was_
// is read in the initialiser list, before the body changes the level.
class debug_level {
    char const *name_;
    unsigned was_;

public:
    debug_level(char const *name, unsigned level) : name_(name), was_(find_module(name)->level) {
        find_module(name)->level = level;
    }
    ~debug_level() { find_module(name_)->level = was_; }
};

// Pushes a value on the api checking option for a scope and pops it at the end, so nested uses
// must end in reverse order.
class api_checking {
public:
    explicit api_checking(int on) { api_checking_option.push(on); }
    ~api_checking() { api_checking_option.pop(); }
};

TEST_F(FacetCurve, ApiFrame) {
    ellipse const circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    facets f(100);
    {
        captured_text out;
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        {
            // The level is limited to this inner scope, so that it is back before the debug file
            // is restored and the text compared.
            debug_level api("api", 20);
            outcome const o = api_facet_curve(circle, 0, pi, 0.01, 100, f.count, f.points.data(), f.params.data());
            EXPECT_TRUE(o.ok());
        }
        // Put back while out still exists, so the debug file pointer never refers to a capture
        // that is gone.
        set_debug_file_ptr(saved);
        EXPECT_EQ(out.text(), "calling api_facet_curve\nleaving api_facet_curve: SUCCESS\n");
    }
    // The api call must add nothing to the numbers: the parameters are compared exactly with those
    // of a direct call.
    facets direct(100);
    zk_facet_curve(circle, 0, pi, 0.01, 100, direct.count, direct.points.data(), direct.params.data());
    EXPECT_EQ(f.count, direct.count);
    EXPECT_EQ(f.params, direct.params);

    {
        // With checking on, a max of 1 is refused before anything is written. With checking off,
        // the same argument gets through, and the call succeeds with a count of 0.
        api_checking on(1);
        facets g(4);
        outcome const o = api_facet_curve(circle, 0, pi, 0.01, 1, g.count, g.points.data(), g.params.data());
        EXPECT_STREQ(find_err_ident(o.error_number()), "VALUE_OUT_RANGE");
        EXPECT_EQ(g.params[0], 99) << "nothing written";
    }
    {
        api_checking off(0);
        facets g(4);
        outcome const o = api_facet_curve(circle, 0, pi, 0.01, 1, g.count, g.points.data(), g.params.data());
        EXPECT_TRUE(o.ok());
        EXPECT_EQ(g.count, 0);
    }
}

// A curve whose evaluation raises.
class raising_line : public straight {
public:
    raising_line() : straight(position(0, 0, 0), x_axis) {}
    // Overridden so that a copy raises too; the inherited version would not know of this class.
    curve *make_copy() const override { return new raising_line(*this); }
    position eval_position(double, int, int) const override {
        sys_error(CURCUR_NOT_IMPL);
        // Follows a call that raises, and is there to give the function a value on every path.
        return position(0, 0, 0);
    }
    void eval(double, position &, vector &, vector &, int, int) const override { sys_error(CURCUR_NOT_IMPL); }
};

TEST_F(FacetCurve, EvaluationErrorsReachTheCaller) {
    raising_line const bad;
    facets f(10);
    // The api call turns the error into its outcome, whereas the direct call lets it through to be
    // caught by raised_by; both must carry the same number.
    outcome const o = api_facet_curve(bad, 0, 1, 0.01, 10, f.count, f.points.data(), f.params.data());
    EXPECT_EQ(o.error_number(), CURCUR_NOT_IMPL);
    EXPECT_EQ(raised_by([&] { zk_facet_curve(bad, 0, 1, 0.01, 10, f.count, f.points.data(), f.params.data()); }),
              CURCUR_NOT_IMPL);
}

}  // namespace
