// The curve check on curves whose faults are known by construction: a cusp placed inside one
// polynomial piece, a figure eight crossing at two known parameters, closed drops whose ends
// meet once or cross again, B-splines that nurbkit rejects.

#include <math.h>
#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "intersct/kernint/check/curve_check.h"
#include "intersct/kernint/cucu/cci.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/check_status.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"
#include "tests/intersct/kernint/check/check_test_support.h"

using namespace check_test;

namespace {

double const PIc = 3.14159265358979323846;

class CurveCheck : public CheckTest {
protected:
    // The check with "check_output" on, its codes and what it printed.
    std::vector<int> check(curve const &g, std::string *text = nullptr, int say = 1) {
        return codes_of(d3_cu_check, g, text, say);
    }
};

class fn_source : public bs3_curve_evaluator {
public:
    std::function<position(double)> P;
    std::function<vector(double)> D;
    std::function<vector(double)> DD;
    void eval(double t, position &p, vector &d1, vector *d2) const override {
        p = P(t);
        d1 = D(t);
        if (d2)
            *d2 = DD(t);
    }
};

// The C2 cubic through n points of the source at even parameters, with its end derivatives
// (so that nurbkit finds nothing to report at its knots).
bs3_curve fit(fn_source const &src, double t0, double t1, int n = 41) {
    std::vector<position> pts;
    std::vector<double> knots;
    for (int i = 0; i < n; ++i) {
        double const t = t0 + (t1 - t0) * i / (n - 1);
        pts.push_back(src.P(t));
        int const times = i == 0 || i == n - 1 ? 3 : 1;
        for (int k = 0; k < times; ++k)
            knots.push_back(t);
    }
    return bs3_curve_interp_knots(n, pts.data(), knots.data(), src.D(t0), src.D(t1));
}

double const EIGHT_START = PIc / 2 + 0.03;

// The figure eight x = sin t, y = sin t cos t over a period from just past pi/2: it crosses
// itself at the origin, at t = pi and t = 2pi, inside polynomial pieces; marked periodic.
bs3_curve figure_eight() {
    fn_source s;
    s.P = [](double t) { return position(sin(t), sin(t) * cos(t), 0); };
    s.D = [](double t) { return vector(cos(t), cos(2 * t), 0); };
    s.DD = [](double t) { return vector(-sin(t), -2 * sin(2 * t), 0); };
    bs3_curve b = fit(s, EIGHT_START, EIGHT_START + 2 * PIc);
    bs3_curve_set_periodic(b);
    return b;
}

// A drop from the origin and back, x = 2 sin(pi t), y = sin(2 pi t) / 2 + beta t^6 sin(pi t),
// marked closed (a corner at the closure). beta 0: convex, the ends meet only there; beta 3: the
// way back crosses the way out before it reaches the origin from above.
bs3_curve drop(double beta) {
    fn_source s;
    s.P = [=](double t) {
        return position(2 * sin(PIc * t), 0.5 * sin(2 * PIc * t) + beta * pow(t, 6) * sin(PIc * t), 0);
    };
    s.D = [=](double t) {
        return vector(2 * PIc * cos(PIc * t),
                      PIc * cos(2 * PIc * t) + beta * (6 * pow(t, 5) * sin(PIc * t) + PIc * pow(t, 6) * cos(PIc * t)),
                      0);
    };
    s.DD = [=](double t) {
        return vector(-2 * PIc * PIc * sin(PIc * t),
                      -2 * PIc * PIc * sin(2 * PIc * t) +
                          beta * (30 * pow(t, 4) * sin(PIc * t) + 12 * PIc * pow(t, 5) * cos(PIc * t) -
                                  PIc * PIc * pow(t, 6) * sin(PIc * t)),
                      0);
    };
    bs3_curve b = fit(s, 0, 1);
    bs3_curve_set_closed(b);
    return b;
}

double const CUSP_T = 0.4;

// One cubic Bezier piece with its derivative zero at t = 0.4, all control points apart:
// B'(c) = 3((1-c)^2 a + 2c(1-c) b + c^2 d) with a, b, d the control point differences.
bs3_curve cusped() {
    vector const a(1, 1, 0), b(1, -1, 0);
    double const c = CUSP_T;
    vector const d = -(((1 - c) * (1 - c)) * a + (2 * c * (1 - c)) * b) / (c * c);
    position P[4];
    P[0] = position(0, 0, 0);
    P[1] = P[0] + a;
    P[2] = P[1] + b;
    P[3] = P[2] + d;
    double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 1e-9, 8, k, 1e-10);
}

// Three straight cubic pieces meeting at corners (triple knots), the third across the first.
bs3_curve cornered_crossing() {
    position P[10] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2.5, 0.5, 0},
                      {2, 1, 0}, {1.5, 1.5, 0}, {1.5, 0.5, 0}, {1.5, -0.5, 0}, {1.5, -1.5, 0}};
    double k[14] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 10, P, nullptr, 1e-9, 14, k, 1e-10);
}

void leaves_of(SPAN *s, std::vector<SPAN *> &out) {
    if (!s->subdivided()) {
        out.push_back(s);
        return;
    }
    leaves_of(s->sub_span0(), out);
    leaves_of(s->sub_span1(), out);
}

// Whether the plane polylines of two pieces of a curve in z = 0 cross (a second method).
bool polylines_cross(curve const &c, interval const &a, interval const &b) {
    int const n = 200;
    auto pts = [&](interval const &r) {
        std::vector<position> p;
        for (int i = 0; i <= n; ++i)
            p.push_back(c.eval_position(r.start_pt() + r.length() * i / n));
        return p;
    };
    std::vector<position> p = pts(a), q = pts(b);
    auto cr = [](position const &o, position const &u, position const &v) {
        return (u.x() - o.x()) * (v.y() - o.y()) - (u.y() - o.y()) * (v.x() - o.x());
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double const d1 = cr(p[i], p[i + 1], q[j]), d2 = cr(p[i], p[i + 1], q[j + 1]);
            double const d3 = cr(q[j], q[j + 1], p[i]), d4 = cr(q[j], q[j + 1], p[i + 1]);
            if (d1 * d2 < 0 && d3 * d4 < 0)
                return true;
        }
    return false;
}

// Reads "( a, b ) and\n" or "( a, b )\n".
bool read_pair(char const *line, double &a, double &b) { return sscanf(line, "( %lf, %lf )", &a, &b) == 2; }

}  // namespace

TEST_F(CurveCheck, AnalyticCurvesGiveNoList) {
    straight line(position(1, -2, 0), unit_vector(0, 1, 0));
    ellipse e(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    for (curve const *c : {static_cast<curve const *>(&line), static_cast<curve const *>(&e)}) {
        std::string text;
        EXPECT_TRUE(check(*c, &text).empty());
        EXPECT_EQ(text, "");
    }
}

TEST_F(CurveCheck, ABSplineThatNurbkitRejectsIsNotSearchedFurther) {
    // Corners at the knots (not G1) and a crossing of the first piece by the third.
    bs3_curve b = cornered_crossing();
    ASSERT_NE(b, nullptr);
    int codes[16];
    int const n = bs3_curve_check_codes(b, codes, 16);
    ASSERT_GT(n, 0);
    std::vector<int> want(codes, codes + n);
    want = std::vector<int>(want.rbegin(), want.rend());
    intcurve ic(b, 0.0);
    EXPECT_EQ(check(ic, nullptr, 0), want);
    for (int c : check(ic, nullptr, 0)) {
        EXPECT_NE(c, check_irregular);
        EXPECT_NE(c, check_self_intersects);
    }
}

TEST_F(CurveCheck, ACuspInsideAPieceIsIrregularAndPrintedAtItsSpansMiddle) {
    bs3_curve b = cusped();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(bs3_curve_check_codes(b, nullptr, 0), 0);
    intcurve ic(b, 0.0);
    std::string text;
    EXPECT_EQ(check(ic, &text), std::vector<int>{check_irregular});
    double m = -1;
    ASSERT_EQ(sscanf(text.c_str(), "Irregular interval around %lf\n", &m), 1) << text;
    char want[64];
    snprintf(want, sizeof want, "Irregular interval around %f\n", m);
    EXPECT_EQ(text, want);
    // Halving [0, 1]: the span is one of the halves that hold the cusp.
    bool found = false;
    for (double lo = 0, len = 1; len > 1e-6 && !found; len /= 2) {
        found = fabs(m - (lo + len / 2)) < 1e-6;
        if (CUSP_T >= lo + len / 2)
            lo += len / 2;
    }
    EXPECT_TRUE(found) << m;
    // Nothing printed with the option off.
    EXPECT_EQ(check(ic, &text, 0), std::vector<int>{check_irregular});
    EXPECT_EQ(text, "");
}

TEST_F(CurveCheck, AFigureEightCrossesBetweenTheSpansHoldingItsTwoCrossingParameters) {
    intcurve ic(figure_eight(), 0.0);
    ASSERT_TRUE(ic.periodic());
    ASSERT_EQ(bs3_curve_check_codes(ic.cur(), nullptr, 0), 0);
    std::string text;
    EXPECT_EQ(check(ic, &text), std::vector<int>{check_self_intersects});
    std::string const head = "Illegal intersection between spans:\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    size_t const nl = text.find('\n', head.size());
    ASSERT_NE(nl, std::string::npos);
    std::string const l1 = text.substr(head.size(), nl + 1 - head.size()), l2 = text.substr(nl + 1);
    double a0, a1, b0, b1;
    ASSERT_TRUE(read_pair(l1.c_str(), a0, a1)) << text;
    ASSERT_TRUE(read_pair(l2.c_str(), b0, b1)) << text;
    char w1[96], w2[96];
    snprintf(w1, sizeof w1, "( %f, %f ) and\n", a0, a1);
    snprintf(w2, sizeof w2, "( %f, %f )\n", b0, b1);
    EXPECT_EQ(l1, w1);
    EXPECT_EQ(l2, w2);
    // The first span holds t = pi, the second t = 2 pi (printed to six places).
    EXPECT_LE(a0, PIc + 1e-6);
    EXPECT_GE(a1, PIc - 1e-6);
    EXPECT_LE(b0, 2 * PIc + 1e-6);
    EXPECT_GE(b1, 2 * PIc - 1e-6);
    EXPECT_LT(a1, b0);
    EXPECT_EQ(check(ic, &text, 0), std::vector<int>{check_self_intersects});
    EXPECT_EQ(text, "");
}

TEST_F(CurveCheck, ClosedDropsAreJudgedByHowOftenTheirEndsMeet) {
    struct row {
        char const *name;
        double beta;
        std::vector<int> want;
    } const rows[] = {
        {"the ends meet only at the closure", 0.0, {}},
        {"the way back crosses the way out as well", 3.0, {check_self_intersects}},
    };
    for (auto const &r : rows) {
        intcurve ic(drop(r.beta), 0.0);
        ASSERT_TRUE(ic.closed()) << r.name;
        ASSERT_FALSE(ic.periodic()) << r.name;
        ASSERT_EQ(bs3_curve_check_codes(ic.cur(), nullptr, 0), 0) << r.name;
        EXPECT_EQ(check(ic, nullptr, 0), r.want) << r.name;
    }
}

TEST_F(CurveCheck, TheCrossingPairIsTheFirstInLeafOrderThatPolylinesFindCrossing) {
    intcurve ic(figure_eight(), 0.0);
    BOUNDED_CURVE bc(&ic, ic.param_range());
    ASSERT_EQ(find_irregular_span(bc.root()), nullptr);
    SPAN *S = nullptr, *T = nullptr;
    int tested = 0;
    ASSERT_EQ(find_crossing_spans(&bc, S, T, &tested), 1);
    EXPECT_GT(tested, 0);
    std::vector<SPAN *> leaves;
    leaves_of(bc.root(), leaves);
    ASSERT_GT(leaves.size(), 3u);
    SPAN *want_s = nullptr, *want_t = nullptr;
    for (size_t i = 0; i < leaves.size() && !want_s; ++i)
        for (size_t j = i + 2; j < leaves.size() && !want_s; ++j)
            if (polylines_cross(ic, leaves[i]->range(), leaves[j]->range())) {
                want_s = leaves[i];
                want_t = leaves[j];
            }
    EXPECT_EQ(S, want_s);
    EXPECT_EQ(T, want_t);
    EXPECT_TRUE(S->range() >> PIc);
    EXPECT_TRUE(T->range() >> 2 * PIc);
}

TEST_F(CurveCheck, TheEndSpansOfAClosedDropMeetOnceAtTheOrigin) {
    intcurve ic(drop(0.0), 0.0);
    BOUNDED_CURVE bc(&ic, ic.param_range());
    ASSERT_EQ(find_irregular_span(bc.root()), nullptr);
    std::vector<SPAN *> leaves;
    leaves_of(bc.root(), leaves);
    ASSERT_GT(leaves.size(), 2u);
    intcurve a(bs3_curve_copy(static_cast<PARA_SPAN *>(leaves.front())->bs3()), 0.0);
    intcurve b(bs3_curve_copy(static_cast<PARA_SPAN *>(leaves.back())->bs3()), 0.0);
    curve_curve_int *got = d3_cu_cu_int(a, leaves.front()->range(), b, leaves.back()->range(), 0.0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->next, nullptr);
    EXPECT_LT((got->point - position(0, 0, 0)).len(), resabs);
    zk_delete_cci(got);
}

namespace {

// A figure eight that raises on a chosen evaluation.
class raising_intcurve : public intcurve {
public:
    mutable int calls = 0;
    int raise_at = 0;
    raising_intcurve() : intcurve(figure_eight(), 0.0) {}
    curve *make_copy() const override { return new raising_intcurve(*this); }
    void tick() const {
        ++calls;
        if (raise_at && calls >= raise_at)
            sys_error(MATH_ERROR);
    }
    int evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const override {
        tick();
        return intcurve::evaluate(t, P, derivs, nd, side);
    }
    void eval(double t, position &P, vector &D1, vector &D2, int repeat, int approx_ok) const override {
        tick();
        intcurve::eval(t, P, D1, D2, repeat, approx_ok);
    }
};

}  // namespace

TEST_F(CurveCheck, AnErrorInsideFreesWhatTheCheckMadeAndReachesTheCaller) {
    raising_intcurve rc;
    ASSERT_EQ(check(rc, nullptr, 0), std::vector<int>{check_self_intersects});
    int const needed = rc.calls;
    ASSERT_GT(needed, 4);
    for (int at : {1, 2, needed / 3, needed / 2, needed - 1, needed}) {
        SCOPED_TRACE(testing::Message() << "raise at evaluation " << at);
        rc.calls = 0;
        rc.raise_at = at;
        check_status_list *got = nullptr;
        printed.clear();
        check_output_option.push(1);
        int const caught = raised_by([&] { got = d3_cu_check(rc); });
        check_output_option.pop();
        EXPECT_EQ(caught, MATH_ERROR);
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(CurveCheck, ACheckBetweenTwoIntersectionsLeavesTheSecondUnchanged) {
    // The check runs curve-curve intersections of its own between the two.
    intcurve eight(figure_eight(), 0.0);
    for (double a : {2.0, 0.8}) {
        ellipse e(position(0, 0, 0), unit_vector(0, 0, 1), vector(a, 0, 0), 0.5 / a);
        auto meet = [&] {
            std::vector<double> out;
            curve_curve_int *l = d3_cu_cu_int(eight, NULL_REF, e, NULL_REF, 0.0);
            for (curve_curve_int *r = l; r; r = r->next) {
                out.push_back(r->param1);
                out.push_back(r->param2);
            }
            zk_delete_cci(l);
            return out;
        };
        std::vector<double> const before = meet();
        EXPECT_FALSE(before.empty()) << a;
        EXPECT_EQ(check(eight, nullptr, 0), std::vector<int>{check_self_intersects});
        EXPECT_EQ(meet(), before) << a;
    }
}
