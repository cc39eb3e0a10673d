// Extension of intersection curves by marching on from their ends, checked against the closed
// forms of the loops of two perpendicular cylinders and of a plane's circle on a cylinder.

#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "intersct/kernint/extend/ext_cur.h"
#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/intersct/kernint/extend/ext_int_cur_support.h"
#include "tests/support/raising_poll.h"

using namespace ext_test;

namespace {

using ExtIntCurTest = CrossingsTest;

double const pi = 3.141592653589793;

// The largest value of off over n + 1 samples of the curve's range.
double worst(curve const &c, interval const &r, std::function<double(position const &)> const &off, int n = 200) {
    double w = 0;
    for (int i = 0; i <= n; ++i)
        w = fmax(w, off(c.eval_position(r.start_pt() + r.length() * i / n)));
    return w;
}

// The same over the definition's approximation.
double worst_approx(int_cur &d, std::function<double(position const &)> const &off, int n = 200) {
    bs3_curve c = int_cur_extension::cur(d);
    interval const r = bs3_curve_range(c);
    double w = 0;
    for (int i = 0; i <= n; ++i)
        w = fmax(w, off(bs3_curve_position(r.start_pt() + r.length() * i / n, c)));
    return w;
}

double on_loop(position const &P) { return fmax(off_z_cylinder(P, 1.0), off_x_cylinder(P, 2.0)); }

// The piece [a, b] (fractions of the range) of an intersection curve, made from the pieces of
// its approximation and parameter curves, with nothing to stop it beyond its ends.
// swapped: the surfaces (with their parameter curves) in the other order.
std::unique_ptr<int_cur> piece_of(int_cur &whole, double a, double b, bool swapped = false) {
    interval const r = whole.param_range();
    interval const part(r.start_pt() + a * r.length(), r.start_pt() + b * r.length());
    bs2_curve p1 = int_cur_extension::pcur1(whole), p2 = int_cur_extension::pcur2(whole);
    surface const *s1 = int_cur_extension::surf1(whole), *s2 = int_cur_extension::surf2(whole);
    if (swapped) {
        std::swap(p1, p2);
        std::swap(s1, s2);
    }
    return std::unique_ptr<int_cur>(new int_int_cur(bs3_curve_subset(int_cur_extension::cur(whole), part),
                                                    int_cur_extension::fitol(whole), *s1, *s2,
                                                    p1 ? bs2_curve_subset(p1, part) : nullptr,
                                                    p2 ? bs2_curve_subset(p2, part) : nullptr, unbounded_interval()));
}

double fit_bound(int_cur &d) {
    double const f = int_cur_extension::fitol(d);
    return f > resfit ? f : resfit;
}

}  // namespace

// A piece of a closed loop cut short, asked to reach past itself, closes: it becomes periodic
// (approximation and parameter curves alike), goes once round the whole loop, keeps the old
// part where it was in its parameter, and reports both ends closed.
TEST_F(ExtIntCurTest, LoopCutShortClosesAndBecomesPeriodic) {
    loop_cylinders L;
    std::unique_ptr<int_cur> loop(L.upper_loop());
    ASSERT_TRUE(loop);
    ASSERT_TRUE(loop->periodic());
    double const period = loop->param_range().length();
    struct Case {
        char const *what;
        double a, b;       // the piece, as fractions of the loop's range
        double lo, hi;     // the request past each end, as fractions of the loop's range
    } const cases[] = {
        {"both ends asked for a whole turn", 0.1, 0.6, 1.0, 1.0},
        {"the high end only", 0.2, 0.5, 0.0, 1.0},
        {"the low end only", 0.3, 0.9, 1.0, 0.0},
        {"a short piece, both ends", 0.45, 0.55, 0.8, 0.8},
    };
    for (Case const &c : cases) {
        std::unique_ptr<int_cur> piece = piece_of(*loop, c.a, c.b);
        ASSERT_TRUE(piece) << c.what;
        {
            interval const pr = piece->param_range();
            for (int k = 0; k < 2; ++k) {
                bs2_curve p = k ? int_cur_extension::pcur2(*piece) : int_cur_extension::pcur1(*piece);
                surface const *S = k ? int_cur_extension::surf2(*piece) : int_cur_extension::surf1(*piece);
                for (int i = 0; p && i <= 400; ++i) {
                    double const t = pr.start_pt() + pr.length() * i / 400;
                    ASSERT_LT((S->eval_position(bs2_curve_position(t, p)) - piece->eval_position(t)).len(), 1e-3)
                        << c.what << " before: parameter curve " << k + 1 << " at " << t;
                }
            }
        }
        intcurve ic(piece.release());
        interval const old = ic.param_range();
        ASSERT_FALSE(ic.periodic()) << c.what;
        std::vector<double> ts;
        std::vector<position> before;
        for (int i = 0; i <= 10; ++i) {
            ts.push_back(old.start_pt() + old.length() * i / 10);
            before.push_back(ic.eval_position(ts.back()));
        }
        extension_info info;
        interval const want(old.start_pt() - c.lo * period, old.end_pt() + c.hi * period);
        interval const got = extend_curve(ic, want, 0, info);
        EXPECT_TRUE(ic.periodic()) << c.what;
        int_cur &d = *ic.definition();
        EXPECT_TRUE(bs3_curve_periodic(int_cur_extension::cur(d))) << c.what;
        // The parameter curve on the cylinder about x closes in its parameter plane and is
        // periodic; the one about z goes round across the seam and stays open, true there.
        bs2_curve const px = int_cur_extension::pcur2(d);
        ASSERT_TRUE(px) << c.what;
        EXPECT_TRUE(bs2_curve_periodic(px)) << c.what;
        for (int k = 0; k < 2; ++k) {
            bs2_curve p = k ? px : int_cur_extension::pcur1(d);
            surface const *S = k ? int_cur_extension::surf2(d) : int_cur_extension::surf1(d);
            if (!p)
                continue;
            for (int i = 0; i <= 400; ++i) {
                double const t = got.start_pt() + got.length() * i / 400;
                ASSERT_LT((S->eval_position(bs2_curve_position(t, p)) - ic.eval_position(t)).len(), 10 * fit_bound(d))
                    << c.what << " parameter curve " << k + 1 << " at " << t;
            }
        }
        EXPECT_EQ(info.start_status(), 1) << c.what;
        EXPECT_EQ(info.end_status(), 1) << c.what;
        EXPECT_EQ(got.start_pt(), ic.param_range().start_pt()) << c.what;
        EXPECT_NEAR(got.length(), period, 0.02 * period) << c.what;
        // The old part keeps its parameters.
        for (size_t i = 0; i < ts.size(); ++i)
            EXPECT_LT((ic.eval_position(ts[i]) - before[i]).len(), 1e-8) << c.what << " at " << ts[i];
        // On both cylinders, above, and once round: every tenth of a turn is visited.
        EXPECT_LT(worst(ic, got, on_loop), 1e-6) << c.what;
        EXPECT_LT(worst_approx(d, on_loop), fit_bound(d)) << c.what;
        double low = 10;
        for (int i = 0; i <= 200; ++i)
            low = fmin(low, ic.eval_position(got.start_pt() + got.length() * i / 200).z());
        EXPECT_GT(low, 1.7) << c.what;
        std::vector<int> seen(36, 0);
        for (int i = 0; i < 720; ++i) {
            position const P = ic.eval_position(got.start_pt() + got.length() * i / 720);
            int const bin = (int)floor((atan2(P.y(), P.x()) + pi) / (2 * pi) * 36) % 36;
            seen[(size_t)bin] = 1;
        }
        for (int k = 0; k < 36; ++k)
            EXPECT_TRUE(seen[(size_t)k]) << c.what << " misses the sector " << k;
    }
}

// A request beyond an end by less than a thousandth of the curve's length is carried that
// thousandth at least (the march may overrun by its last step, never by a whole turn), and
// reported reached.
TEST_F(ExtIntCurTest, SmallRequestIsCarriedAThousandthOfTheLength) {
    loop_cylinders L;
    std::unique_ptr<int_cur> loop(L.upper_loop());
    ASSERT_TRUE(loop);
    struct Case {
        char const *what;
        int at_end;
        double by;  // the request past the end, as a fraction of the piece's range
    } const cases[] = {
        {"below the start by a ten-thousandth", 0, 1e-4},
        {"beyond the end by a ten-thousandth", 1, 1e-4},
        {"below the start by half a thousandth", 0, 5e-4},
        {"beyond the end by a hundredth", 1, 1e-2},
    };
    for (Case const &c : cases) {
        intcurve ic(piece_of(*loop, 0.2, 0.6).release());
        interval const old = ic.param_range();
        double const len = old.length();
        interval const want = c.at_end ? interval(old.start_pt(), old.end_pt() + c.by * len)
                                       : interval(old.start_pt() - c.by * len, old.end_pt());
        extension_info info;
        interval const got = extend_curve(ic, want, 0, info);
        double const reach = fmax(c.by, 1e-3) * len;
        if (c.at_end) {
            EXPECT_GE(got.end_pt(), old.end_pt() + reach * (1 - 1e-9)) << c.what;
            EXPECT_LT(got.end_pt(), old.end_pt() + 0.5 * len) << c.what;
            EXPECT_EQ(got.start_pt(), old.start_pt()) << c.what;
        } else {
            EXPECT_LE(got.start_pt(), old.start_pt() - reach * (1 - 1e-9)) << c.what;
            EXPECT_GT(got.start_pt(), old.start_pt() - 0.5 * len) << c.what;
            EXPECT_EQ(got.end_pt(), old.end_pt()) << c.what;
        }
        EXPECT_FALSE(ic.periodic()) << c.what;
        EXPECT_EQ(info.start_status(), 0) << c.what;
        EXPECT_EQ(info.end_status(), 0) << c.what;
        EXPECT_LT(worst(ic, got, on_loop), 1e-6) << c.what;
        EXPECT_LT(worst_approx(*ic.definition(), on_loop), fit_bound(*ic.definition())) << c.what;
    }
}

// A request the range already holds comes back at once, the definition untouched; through
// the definition itself the statuses say which ends are blocked by the safe range.
TEST_F(ExtIntCurTest, RequestInsideReturnsAtOnce) {
    loop_cylinders L;
    std::unique_ptr<int_cur> loop(L.upper_loop());
    ASSERT_TRUE(loop);
    struct Case {
        char const *what;
        double a, b;           // the request, as fractions of the piece's range
        bool bound_lo, bound_hi;  // the safe range starts above the start, ends below the end
        int lo, hi;
    } const cases[] = {
        {"the middle", 0.25, 0.75, false, false, 0, 0},
        {"the whole range", 0.0, 1.0, false, false, 0, 0},
        {"a safe range bounded at the start", 0.25, 0.75, true, false, 1, 0},
        {"a safe range bounded at both ends", 0.25, 0.75, true, true, 1, 1},
    };
    for (Case const &c : cases) {
        std::unique_ptr<int_cur> piece = piece_of(*loop, 0.2, 0.6);
        interval const r = piece->param_range();
        double const l = r.length();
        double const lo = c.bound_lo ? r.start_pt() + 0.1 * l : r.start_pt() - 10 * l;
        double const hi = c.bound_hi ? r.end_pt() - 0.1 * l : r.end_pt() + 10 * l;
        int_cur_extension::safe(*piece) = interval(lo, hi);
        bs3_curve const before = int_cur_extension::cur(*piece);
        extension_info info;
        info.set_statuses(7);
        interval const want(r.start_pt() + c.a * l, r.start_pt() + c.b * l);
        interval const got = extend_int_cur(*piece, want, 0, info);
        EXPECT_EQ(got.start_pt(), r.start_pt()) << c.what;
        EXPECT_EQ(got.end_pt(), r.end_pt()) << c.what;
        EXPECT_EQ(int_cur_extension::cur(*piece), before) << c.what;
        EXPECT_EQ(info.start_status(), c.lo) << c.what;
        EXPECT_EQ(info.end_status(), c.hi) << c.what;
    }
}

// A reversed curve reports in its own direction: the definition's end blocked by its safe
// range is the curve's start when reversed; the other end is carried as asked.
TEST_F(ExtIntCurTest, ReversedCurveReportsInItsOwnDirection) {
    loop_cylinders L;
    std::unique_ptr<int_cur> loop(L.upper_loop());
    ASSERT_TRUE(loop);
    for (int reversed : {0, 1}) {
        std::unique_ptr<int_cur> piece = piece_of(*loop, 0.2, 0.6);
        interval const r = piece->param_range();
        // The definition may not grow beyond its end.
        int_cur_extension::safe(*piece) = interval(r.start_pt() - 10 * r.length(), r.end_pt() - 0.01 * r.length());
        intcurve ic(piece.release());
        if (reversed)
            ic.negate();
        interval const old = ic.param_range();
        double const l = old.length();
        extension_info info;
        interval const got = extend_curve(ic, interval(old.start_pt() - 0.1 * l, old.end_pt() + 0.1 * l), 0, info);
        interval const now = ic.param_range();
        EXPECT_EQ(got.start_pt(), now.start_pt()) << reversed;
        EXPECT_EQ(got.end_pt(), now.end_pt()) << reversed;
        int const blocked_lo = reversed ? 1 : 0;
        EXPECT_EQ(info.start_status(), blocked_lo) << reversed;
        EXPECT_EQ(info.end_status(), 1 - blocked_lo) << reversed;
        if (reversed) {
            EXPECT_EQ(now.start_pt(), old.start_pt());
            EXPECT_GE(now.end_pt(), old.end_pt() + 0.1 * l * (1 - 1e-9));
        } else {
            EXPECT_EQ(now.end_pt(), old.end_pt());
            EXPECT_LE(now.start_pt(), old.start_pt() - 0.1 * l * (1 - 1e-9));
        }
        EXPECT_LT(worst(ic, now, on_loop), 1e-6) << reversed;
    }
}

// Extension makes the curve's definition its own: another curve that shared it keeps its range.
TEST_F(ExtIntCurTest, SharedDefinitionStaysWithTheOtherCurve) {
    loop_cylinders L;
    std::unique_ptr<int_cur> loop(L.upper_loop());
    ASSERT_TRUE(loop);
    int_cur *piece = piece_of(*loop, 0.2, 0.6).release();
    intcurve a(piece);
    intcurve b(piece);
    interval const old = a.param_range();
    extend_curve(a, interval(old.start_pt(), old.end_pt() + 0.2 * old.length()));
    EXPECT_GT(a.param_range().end_pt(), old.end_pt() + 0.19 * old.length());
    EXPECT_EQ(b.param_range().end_pt(), old.end_pt());
    EXPECT_EQ(b.definition(), piece);
    EXPECT_NE(a.definition(), piece);
}

namespace {

// The circle of radius 1 at height h: an analytic plane against the spline cylinder, a piece
// from angle a0 to a1 (radians, measured from the curve's own start).
struct plane_circle {
    std::unique_ptr<surface> cz{ssi_test::spline_cylinder(1.0, -3.0, 3.0)};
    std::unique_ptr<surface> pl{new plane(position(0, 0, 0.5), unit_vector(0, 0, 1))};
    std::unique_ptr<int_cur> whole{traced_definition(*pl, *cz, box(position(-3, -3, -1), position(3, 3, 1)))};
    // A sixth of the circle, free beyond its ends.
    std::unique_ptr<int_cur> piece(bool swapped = false) const { return piece_of(*whole, 0.1, 0.1 + 1.0 / 6, swapped); }
};

double on_circle(position const &P) { return fmax(fabs(hypot(P.x(), P.y()) - 1.0), fabs(P.z() - 0.5)); }

}  // namespace

// The flag asks for one pass: on a plane, whose box grows only by what is predicted along the
// tangent, one pass falls short of a long request and still reports the end reached; without
// the flag the passes go on until the request is met. Either surface may come first (the
// intersector then marches on the other as its base, against the curve's direction).
TEST_F(ExtIntCurTest, FlagRunsOnePassAndReportsAnUnblockedEndReached) {
    plane_circle C;
    ASSERT_TRUE(C.whole);
    double const period = C.whole->param_range().length();
    struct Case {
        int flag;
        bool reaches;
        bool swapped;
    } const cases[] = {{1, false, false}, {0, true, false}, {1, false, true}, {0, true, true}};
    for (Case const &c : cases) {
        std::unique_ptr<int_cur> piece = C.piece(c.swapped);
        ASSERT_TRUE(piece);
        intcurve ic(piece.release());
        interval const old = ic.param_range();
        interval const want(old.start_pt(), old.start_pt() + 0.8 * period);
        extension_info info;
        interval const got = extend_curve(ic, want, c.flag, info);
        EXPECT_EQ(info.start_status(), 0) << c.flag;
        EXPECT_EQ(info.end_status(), 0) << c.flag;
        EXPECT_GT(got.end_pt(), old.end_pt() + 0.1 * period) << c.flag;
        if (c.reaches) {
            EXPECT_GE(got.end_pt(), want.end_pt()) << c.flag;
        } else {
            EXPECT_LT(got.end_pt(), want.end_pt()) << c.flag;
        }
        EXPECT_FALSE(ic.periodic()) << c.flag;
        EXPECT_LT(worst(ic, got, on_circle), 1e-6) << c.flag;
        EXPECT_LT(worst_approx(*ic.definition(), on_circle), fit_bound(*ic.definition())) << c.flag;
        // The old part keeps its parameters: its start is where it was.
        EXPECT_LT((ic.eval_position(old.start_pt()) - C.whole->eval_position(C.whole->param_range().start_pt() +
                                                                            0.1 * period)).len(),
                  1e-6)
            << c.flag << c.swapped;
    }
}

using obri_test::checks_left;
using obri_test::poll_injection;

// An error raised by a surface anywhere inside the march reaches the caller with its number;
// what was made is freed (the fixture finds the free lists clean, the sanitizer build the
// heap) and the definition keeps the pieces joined before: it still covers its old range and
// lies on both surfaces. Late errors in a march of several passes leave pieces joined.
TEST_F(ExtIntCurTest, ErrorsInsideTheMarchReachTheCaller) {
    plane_circle C;
    ASSERT_TRUE(C.whole);
    double const period = C.whole->param_range().length();
    auto fresh = [&] {
        return C.piece();
    };
    auto run = [&](int_cur &d) {
        interval const r = d.param_range();
        extend_int_cur(d, interval(r.start_pt(), r.start_pt() + 0.8 * period));
    };
    int total = 0;
    {
        std::unique_ptr<int_cur> d = fresh();
        surface_evaluator_poll_count = -1000000000;
        run(*d);
        total = surface_evaluator_poll_count + 1000000000;
        surface_evaluator_poll_count = 0;
    }
    ASSERT_GT(total, 50);
    int grown = 0;
    for (int k = 0; k <= 24; ++k) {
        double const at = k / 24.0 * 0.98;
        std::unique_ptr<int_cur> d = fresh();
        interval const old = d->param_range();
        {
            poll_injection inject;
            checks_left = 1;
            int const calls = 1 + (int)(at * total);
            surface_evaluator_poll_count = 1001 - calls;
            EXPECT_EQ(raised_by([&] { run(*d); }), MATH_DOMAIN) << "after " << calls << " of " << total;
        }
        interval const now = d->param_range();
        EXPECT_LE(now.start_pt(), old.start_pt()) << k;
        EXPECT_GE(now.end_pt(), old.end_pt()) << k;
        if (now.end_pt() > old.end_pt() + 0.01 * period)
            ++grown;
        intcurve ic(d.release());
        EXPECT_LT(worst(ic, now, on_circle), 1e-6) << k;
    }
    EXPECT_GT(grown, 0);
}

// An offset intersection that runs beyond where it lies over one of its surfaces is cut back
// there first; then it extends as the intersection of the offset surfaces.
TEST_F(ExtIntCurTest, OffsetIntersectionIsCutBackToItsRangeOverTheSurfaces) {
    std::unique_ptr<surface> cz(ssi_test::spline_cylinder(1.0, -3.0, 3.0));
    std::unique_ptr<surface> pl(new plane(position(0, 0, 0.5), unit_vector(0, 0, 1)));
    // The plane moved by 0.25 along its normal, the cylinder by 0.1 along its own.
    surf_surf_int *rec = d3_sf_sf_int(*pl, *cz, box(position(-0.5, -3, -1), position(3, 3, 1.5)), 1e-5, nullptr,
                                      5, 0, 0.25, 0.1);
    off_int_cur *found = nullptr;
    for (surf_surf_int *k = rec; k && !found; k = k->next)
        if (intcurve *ic = dynamic_cast<intcurve *>(k->int_curve))
            found = dynamic_cast<off_int_cur *>(ic->definition());
    ASSERT_TRUE(found);
    std::unique_ptr<int_cur> whole(static_cast<int_cur *>(found->copy()));
    while (rec) {
        surf_surf_int *n = rec->next;
        delete rec;
        rec = n;
    }
    interval const wr = whole->param_range();
    position const P = whole->eval_position(wr.mid_pt());
    double const height = P.z(), radius = hypot(P.x(), P.y());
    ASSERT_NEAR(height, 0.75, 1e-6);
    auto on_offsets = [&](position const &Q) { return fmax(fabs(Q.z() - height), fabs(hypot(Q.x(), Q.y()) - radius)); };
    off_int_cur &o = static_cast<off_int_cur &>(*whole);
    interval const r(wr.start_pt() + 0.1 * wr.length(), wr.start_pt() + 0.6 * wr.length());
    bs2_curve const p1 = int_cur_extension::pcur1(o), p2 = int_cur_extension::pcur2(o);
    struct Case {
        char const *what;
        bool high;     // the curve runs beyond its range over a surface at its end (else start)
        bool over1;    // the range is the one over the first surface (else the second)
    } const cases[] = {
        {"beyond the end of its range over the plane", true, true},
        {"before the start of its range over the cylinder", false, false},
        {"before the start of its range over the plane", false, true},
    };
    for (Case const &c : cases) {
        double const cut = r.start_pt() + (c.high ? 0.8 : 0.2) * r.length();
        interval const over = c.high ? interval(r.start_pt(), cut) : interval(cut, r.end_pt());
        // The piece r of the curve, told that it lies over one surface only on over.
        off_int_cur made(bs3_curve_subset(int_cur_extension::cur(o), r), int_cur_extension::fitol(o), *o.surf1(1),
                         *o.surf2(1), o.offset1(), o.offset2(), p1 ? bs2_curve_subset(p1, r) : nullptr,
                         p2 ? bs2_curve_subset(p2, r) : nullptr, unbounded_interval(),
                         c.over1 ? over : unbounded_interval(), c.over1 ? unbounded_interval() : over);
        extension_info info;
        // The far end is asked to grow, the cut end to stay where the cut puts it.
        interval const want = c.high ? interval(r.start_pt() - 0.1 * r.length(), cut)
                                     : interval(cut, r.end_pt() + 0.1 * r.length());
        interval const got = extend_int_cur(made, want, 0, info);
        if (c.high) {
            EXPECT_NEAR(got.end_pt(), cut, 1e-6) << c.what;
            EXPECT_LE(got.start_pt(), want.start_pt()) << c.what;
        } else {
            EXPECT_NEAR(got.start_pt(), cut, 1e-6) << c.what;
            EXPECT_GE(got.end_pt(), want.end_pt()) << c.what;
        }
        EXPECT_EQ(info.start_status(), 0) << c.what;
        EXPECT_EQ(info.end_status(), 0) << c.what;
        intcurve ic(static_cast<int_cur *>(made.copy()));
        EXPECT_LT(worst(ic, got, on_offsets), 1e-6) << c.what;
    }
}


// An end at a singular point of a surface (the apex of a cone) is a terminator: nothing is
// traced beyond it and it reports 1, with or without the flag; the other end goes on.
TEST_F(ExtIntCurTest, EndAtASingularPointIsBlocked) {
    std::unique_ptr<surface> cone(ssi_test::spline_cone(2.0));
    std::unique_ptr<surface> pl(new plane(position(0, 0, 0), unit_vector(1, 0, 0)));
    std::unique_ptr<int_cur> line(traced_definition(*pl, *cone, box(position(-3, -3, -1), position(3, 3, 3))));
    ASSERT_TRUE(line);
    interval const r = line->param_range();
    position const a = line->eval_position(r.start_pt()), b = line->eval_position(r.end_pt());
    // The generator y = z or y = -z in x = 0, from the apex.
    position const O(0, 0, 0);
    bool const apex_at_start = (a - O).len() < (b - O).len();
    ASSERT_LT(((apex_at_start ? a : b) - O).len(), 1e-6);
    for (int flag : {0, 1}) {
        std::unique_ptr<int_cur> d(static_cast<int_cur *>(line->copy()));
        int_cur_extension::safe(*d) = unbounded_interval();
        double const l = r.length();
        extension_info info;
        interval const got = extend_int_cur(*d, interval(r.start_pt() - 0.2 * l, r.end_pt() + 0.2 * l), flag, info);
        int const lo = info.start_status(), hi = info.end_status();
        if (apex_at_start) {
            EXPECT_EQ(got.start_pt(), r.start_pt()) << flag;
            EXPECT_EQ(lo, 1) << flag;
            EXPECT_GE(got.end_pt(), r.end_pt() + 0.2 * l * (1 - 1e-9)) << flag;
            EXPECT_EQ(hi, 0) << flag;
        } else {
            EXPECT_EQ(got.end_pt(), r.end_pt()) << flag;
            EXPECT_EQ(hi, 1) << flag;
            EXPECT_LE(got.start_pt(), r.start_pt() - 0.2 * l * (1 - 1e-9)) << flag;
            EXPECT_EQ(lo, 0) << flag;
        }
        for (int i = 0; i <= 50; ++i) {
            position const P = d->eval_position(got.start_pt() + got.length() * i / 50);
            EXPECT_NEAR(P.x(), 0.0, 1e-6) << flag;
            EXPECT_NEAR(fabs(P.y()), P.z(), 1e-6) << flag;
            EXPECT_GE(P.z(), -1e-6) << flag;
        }
    }
}
