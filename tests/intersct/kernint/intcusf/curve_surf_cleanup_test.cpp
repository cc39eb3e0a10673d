// The clean-up of raw curve-surface lists: fuzz, the curve bounds with coincident stretches,
// periodic and closed curves, and the box.

#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using CurveSurfCleanup = CrossingsTest;

double const two_pi = 6.2831853071796;

struct raw {
    double t;
    int low, high;
};

curve_surf_int *make_list(curve const &cu, std::vector<raw> const &recs) {
    curve_surf_int *head = nullptr;
    for (size_t i = recs.size(); i-- > 0;)
        head = new curve_surf_int(head, cu.eval_position(recs[i].t), recs[i].t, (curve_surf_rel)recs[i].low,
                                  (curve_surf_rel)recs[i].high);
    return head;
}

std::vector<raw> contents(curve_surf_int const *l) {
    std::vector<raw> out;
    for (; l; l = l->next)
        out.push_back({l->param, l->low_rel, l->high_rel});
    return out;
}

void expect_list(curve_surf_int const *l, std::vector<raw> const &want, char const *what, double tol = 1e-9) {
    std::vector<raw> got = contents(l);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].t, want[i].t, tol) << what << " record " << i;
        EXPECT_EQ(got[i].low, want[i].low) << what << " record " << i;
        EXPECT_EQ(got[i].high, want[i].high) << what << " record " << i;
    }
}

// Bounds of the given kinds at parameters of the curve.
curve_bounds bounds_at(curve const &cu, int start_kind, double s, int end_kind, double e) {
    position const p = cu.eval_position(s), q = cu.eval_position(e);
    curve_bounds b(0, start_kind ? &p : nullptr, s, 0, end_kind ? &q : nullptr, e);
    b.start_kind = start_kind;
    b.end_kind = end_kind;
    return b;
}

double last_param_high(curve_surf_int const *l) {
    while (l->next)
        l = l->next;
    return l->high_param;
}

int const C = cur_surf_coincident, DC = cur_surf_dummy_coin, IN = cur_surf_inside, OUT = cur_surf_outside;

// A straight line's crossings and touches with bounds off the surface or absent: the clean-up
// gives what the general trim to the bounds gives on the same records (fuzzed by a clean-up with
// no bounds), to the bit, and keeps exactly the records whose ranges reach into the bounds.
TEST_F(CurveSurfCleanup, LineListsWithoutABoxAsWithAnUnboundedOne) {
    straight const line(position(0.3, -0.2, 0.1), normalise(vector(0.2, 1.0, -0.4)), 1.5);
    sphere const sph(position(0, 0, 0), 2.0);
    curve_bounds const unbounded = bounds_at(line, bound_none, 0.0, bound_none, 0.0);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    int const rels[][2] = {{cur_surf_inside, cur_surf_outside}, {cur_surf_outside, cur_surf_inside},
                           {cur_surf_in_tangent, cur_surf_in_tangent}, {cur_surf_unknown, cur_surf_unknown}};
    auto same = [](double a, double b) { return memcmp(&a, &b, sizeof a) == 0; };
    int kept = 0, dropped = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<raw> recs;
        double t = u(gen);
        for (int k = 1 + i % 3; k > 0; --k, t += 0.5 + 0.1 * (u(gen) + 3.0)) {
            int const *r = rels[(i + k) % 4];
            recs.push_back({t, r[0], r[1]});
        }
        // Half the bounds fall within a few fuzz ranges of the first or the last record.
        double s = u(gen), e = s + 0.5 + (u(gen) + 3.0);
        if (i % 2) {
            s = recs.front().t + 1e-6 * u(gen);
            e = recs.back().t + 1e-6 * u(gen) + (recs.size() == 1 ? 2e-5 : 0.0);
        }
        int const sk = i % 4 == 0 ? bound_none : bound_off, ek = i % 5 == 0 ? bound_none : bound_off;
        curve_bounds const b = bounds_at(line, sk, s, ek, e);
        curve_surf_int *plain = cleanup_list(make_list(line, recs), line, sph, b, NULL_REF);
        curve_surf_int *boxed =
            trim_list_to_bounds(cleanup_list(make_list(line, recs), line, sph, unbounded, NULL_REF), b, line);
        curve_surf_int *p = plain, *q = boxed;
        for (; p && q; p = p->next, q = q->next) {
            EXPECT_TRUE(same(p->param, q->param) && same(p->low_param, q->low_param) &&
                        same(p->high_param, q->high_param) && p->fuzzy == q->fuzzy && p->low_rel == q->low_rel &&
                        p->high_rel == q->high_rel)
                << i;
            EXPECT_TRUE(sk == bound_none || p->high_param >= s) << i;
            EXPECT_TRUE(ek == bound_none || p->low_param <= e) << i;
        }
        EXPECT_TRUE(!p && !q) << i;
        int const n = (int)contents(plain).size();
        kept += n;
        dropped += (int)recs.size() - n;
        delete_curve_surf_list(plain);
        delete_curve_surf_list(boxed);
    }
    EXPECT_GT(kept, 100);
    EXPECT_GT(dropped, 100);
}

}  // namespace

TEST_F(CurveSurfCleanup, FuzzOfTransversalCrossings) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    curve_bounds const none(0, nullptr, 0.0, 0, nullptr, 0.0);
    struct Case {
        char const *what;
        double sine;       // of the crossing
        double scale;      // of the line's parameter
        double angle_opt;  // "fuzz#y_angle" (0: default)
        int fuzzy;
    } const cases[] = {
        {"square crossing", 1.0, 2.0, 0.0, 0},
        {"sine 0.3, default 0.5", 0.3, 1.0, 0.0, 1},
        {"sine 0.3, option 0.2", 0.3, 1.0, 0.2, 0},
    };
    option_header *opt = find_option("fuzz");
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt, find_option("fuzzy_angle"));
    EXPECT_EQ(find_option("fuz"), nullptr);
    EXPECT_DOUBLE_EQ(opt->value(), 0.5);
    for (Case const &c : cases) {
        if (c.angle_opt != 0.0)
            opt->push(c.angle_opt);
        unit_vector const dir(sqrt(1 - c.sine * c.sine), 0, c.sine);
        straight line(position(0, 0, 0), dir, c.scale);
        curve_surf_int *l = cleanup_list(make_list(line, {{0.0, IN, OUT}}), line, pl, none);
        ASSERT_NE(l, nullptr) << c.what;
        EXPECT_EQ(l->fuzzy, c.fuzzy) << c.what;
        double const dt = resabs / (c.sine * c.scale);
        EXPECT_NEAR(l->low_param, -dt, 1e-15) << c.what;
        EXPECT_NEAR(l->high_param, dt, 1e-15) << c.what;
        delete_curve_surf_list(l);
        if (c.angle_opt != 0.0)
            opt->pop();
    }
}

TEST_F(CurveSurfCleanup, BoundsAndBox) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));  // lies in the plane
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    box const whole(position(-10, -10, -10), position(10, 10, 10));
    box const short_box(position(-10, -10, -10), position(1.5, 10, 10));
    box const mid_box(position(0, -10, -10), position(1.5, 10, 10));
    struct Case {
        char const *what;
        bool fill;  // the bounds' kinds decided by fill_in_rels
        curve const *cu;
        std::vector<raw> in;
        int sk;
        double s;
        int ek;
        double e;
        box const *region;
        std::vector<raw> want;
    } const cases[] = {
        {"line in the plane, both bounds on and in the box", true, &line, {{0.5, C, C}}, bound_unknown, 0, bound_unknown,
         1, &whole, {{0, C, C}, {1, C, C}}},
        {"line in the plane, end bound outside the box", true, &line, {{0.5, C, C}}, bound_unknown, 0, bound_unknown, 3,
         &short_box, {{0, C, C}, {3, DC, DC}}},
        {"stretch from before the start is cut there", false, &line, {{-2, OUT, C}, {3, C, IN}}, bound_unknown, 0,
         bound_unknown, 5, &whole, {{0, cur_surf_unknown, C}, {3, C, IN}}},
        {"stretch past the end is cut there", false, &line, {{1, OUT, C}, {7, C, IN}}, bound_unknown, 0, bound_unknown, 5,
         &whole, {{1, OUT, C}, {5, C, cur_surf_unknown}}},
        {"outside the box: crossing deleted, coincidence marked", false, &line, {{-5, IN, OUT}, {1, OUT, C}, {2, C, IN}},
         bound_none, 0, bound_none, 0, &mid_box, {{1, OUT, C}, {2, DC, cur_surf_unknown}}},
        {"circle crossing at 0, both bounds on: end-around copy", false, &circle, {{0, OUT, IN}}, bound_on, 0, bound_on,
         two_pi, nullptr, {{0, OUT, IN}, {two_pi, OUT, IN}}},
        {"periodic bounds [4, 7]: 0.5 and 5 reorder", false, &circle, {{0.5, IN, OUT}, {5, OUT, IN}}, bound_unknown, 4,
         bound_unknown, 7, nullptr, {{5, OUT, IN}, {0.5 + two_pi, IN, OUT}}},
        {"records outside the bounds go", false, &line, {{-1, IN, OUT}, {2, OUT, IN}, {9, IN, OUT}}, bound_unknown, 0,
         bound_unknown, 5, nullptr, {{2, OUT, IN}}},
    };
    for (Case const &c : cases) {
        curve_bounds b = bounds_at(*c.cu, c.sk, c.s, c.ek, c.e);
        box const &region = c.region ? *c.region : (box const &)NULL_REF;
        if (c.fill)
            fill_in_rels(b, region, pl);
        curve_surf_int *l = cleanup_list(make_list(*c.cu, c.in), *c.cu, pl, b, region);
        expect_list(l, c.want, c.what, 1e-6);
        delete_curve_surf_list(l);
    }
}

TEST_F(CurveSurfCleanup, FillInRelsNeedsBounds) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    int const err = raised_by([&] { fill_in_rels(NULL_REF, NULL_REF, pl); });
    EXPECT_EQ(err, NO_CURVE_BOUNDS);
    EXPECT_STREQ(find_err_ident(err), "NO_CURVE_BOUNDS");
    EXPECT_STREQ(find_err_mess(err), "intcusf with no curve bounds");
    EXPECT_STREQ(find_err_module(err), "intersct/kernint/intcusf");
    // On the plane and in the box: on; off the plane or outside the box: off.
    position const on(1, 1, 0), off(1, 1, 1);
    curve_bounds b(&on, 0.0, &off, 1.0);
    fill_in_rels(b, NULL_REF, pl);
    EXPECT_EQ(b.start_kind, bound_on);
    EXPECT_EQ(b.end_kind, bound_off);
    curve_bounds c(&on, 0.0, nullptr, 1.0);
    fill_in_rels(c, box(position(5, 5, 5), position(6, 6, 6)), pl);
    EXPECT_EQ(c.start_kind, bound_off);
    EXPECT_EQ(c.end_kind, bound_none);
}

TEST_F(CurveSurfCleanup, TangentFuzzAndMerging) {
    // A line touching the unit sphere at its top: the curvatures differ by 1, so the range is
    // sqrt(2 resabs) either side.
    sphere ball(position(0, 0, 0), 1.0);
    straight top(position(0, 0, 1), unit_vector(1, 0, 0));
    double const dt = sqrt(2.0 * resabs);
    int const OT = cur_surf_out_tangent;
    curve_surf_int *one = make_list(top, {{0.0, OT, OT}});
    one->uv = ball.param(one->point);
    set_int_fuzz(one, top, ball);
    EXPECT_EQ(one->fuzzy, 1);
    EXPECT_NEAR(one->low_param, -dt, 1e-9);
    EXPECT_NEAR(one->high_param, dt, 1e-9);
    delete_curve_surf_list(one);

    // Two such records whose ranges overlap become one at the mean parameter.
    curve_surf_int *two = make_list(top, {{-0.4 * dt, OT, OT}, {0.6 * dt, OT, OT}});
    two = set_int_list_fuzz(two, top, ball);
    expect_list(two, {{0.1 * dt, OT, OT}}, "merged", 1e-12);
    ASSERT_NE(two, nullptr);
    EXPECT_NEAR(two->low_param, -1.4 * dt, 1e-9);
    EXPECT_NEAR(two->high_param, 1.6 * dt, 1e-9);
    delete_curve_surf_list(two);

    // A straight line touching a plane has no curvature to size the range by: the floor of
    // 0.02 resabs gives sqrt(100) over the speed, not a division by zero.
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    straight along(position(0, 0, 0), unit_vector(1, 0, 0), 4.0);
    curve_surf_int *flat = make_list(along, {{0.0, cur_surf_in_tangent, cur_surf_in_tangent}});
    set_int_fuzz(flat, along, pl);
    EXPECT_EQ(flat->fuzzy, 1);
    EXPECT_NEAR(flat->high_param, 10.0 / 4.0, 1e-9);
    EXPECT_NEAR(flat->low_param, -10.0 / 4.0, 1e-9);
    delete_curve_surf_list(flat);

    // Crossings are left alone.
    curve_surf_int *cross = make_list(along, {{0.0, IN, OUT}});
    set_int_fuzz(cross, along, pl);
    EXPECT_EQ(cross->fuzzy, 0);
    EXPECT_EQ(cross->low_param, 0.0);
    delete_curve_surf_list(cross);
}

TEST_F(CurveSurfCleanup, ReorderingFarOffRecords) {
    // Records whole periods away come back into the window of the bounds by division: a
    // million periods exactly, 1e17 periods without a pass per period (adding one period
    // there no longer changes the sum).
    for (double periods : {1e6, 1e17}) {
        double const P = two_pi;
        curve_surf_int *l = new curve_surf_int(nullptr, position(0, 0, 0), 1.0 - periods * P, cur_surf_inside);
        l = fixup_param_reordering(l, 0.0, P, P);
        ASSERT_NE(l, nullptr);
        if (periods == 1e6) {
            EXPECT_NEAR(l->param, 1.0, 1e-6);
        } else {
            EXPECT_TRUE(std::isfinite(l->param));
            EXPECT_LE(fabs(l->param - 1.0), 1e-15 * periods * P);
        }
        delete_curve_surf_list(l);
        l = new curve_surf_int(nullptr, position(0, 0, 0), 1.0 + periods * P, cur_surf_inside);
        l = fixup_param_reordering(l, 0.0, P, P);
        ASSERT_NE(l, nullptr);
        if (periods == 1e6) {
            EXPECT_NEAR(l->param, 1.0, 1e-6);
        }
        delete_curve_surf_list(l);
    }
}

TEST_F(CurveSurfCleanup, ListOperations) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    int const IT = cur_surf_in_tangent, OT = cur_surf_out_tangent;
    std::vector<raw> const start = {{-1, IN, OUT}, {2, OUT, IT}, {3, C, OT}};

    // Reversing the curve twice gives the list back; once reverses order, signs and sides.
    curve_surf_int *l = make_list(line, start);
    l->low_param = -1.5;
    l = int_reverse_curve(l);
    expect_list(l, {{-3, OT, C}, {-2, IT, OUT}, {1, OUT, IN}}, "reversed once");
    EXPECT_EQ(last_param_high(l), 1.5);
    l = int_reverse_curve(l);
    expect_list(l, start, "reversed twice");
    EXPECT_EQ(l->low_param, -1.5);
    l = int_reverse_surface(l);
    expect_list(l, {{-1, OUT, IN}, {2, IN, OT}, {3, C, IT}}, "surface reversed");
    delete_curve_surf_list(l);

    // Out of order on a closed curve: the wrapped tail goes in front.
    l = adjust_periodic_list(make_list(line, {{3, IN, OUT}, {4, OUT, IN}, {1, IN, OUT}}), line);
    expect_list(l, {{1, IN, OUT}, {3, IN, OUT}, {4, OUT, IN}}, "rotated");
    delete_curve_surf_list(l);
    l = adjust_periodic_list(make_list(circle, {{3, IN, OUT}, {-2, OUT, IN}, {-3, IN, OUT}}), circle);
    expect_list(l, {{3 - two_pi, IN, OUT}, {-2, OUT, IN}, {-3 + two_pi, IN, OUT}}, "periodic ends");
    delete_curve_surf_list(l);

    // A curve wholly on the surface: its bounds, coincident in the box, dummy outside it.
    box const region(position(-1, -1, -1), position(1, 1, 1));
    position const p(0, 0, 0), q(5, 0, 0);
    l = construct_coincidence_list(region, curve_bounds(&p, 0.0, &q, 5.0));
    expect_list(l, {{0, C, C}, {5, DC, cur_surf_unknown}}, "coincidence, end outside");
    delete_curve_surf_list(l);
    l = construct_coincidence_list(region, curve_bounds(&q, 5.0, &p, 6.0));
    expect_list(l, {{5, cur_surf_unknown, DC}, {6, C, C}}, "coincidence, start outside");
    delete_curve_surf_list(l);
    l = construct_coincidence_list(region, curve_bounds(nullptr, 0.0, nullptr, 0.0));
    expect_list(l, {{0, DC, DC}}, "coincidence, no bounds");
    delete_curve_surf_list(l);

    // The intersectors' own trims change nothing.
    l = make_list(line, start);
    curve_surf_int *same = trim_to_box(trim_to_range(l, curve_bounds(&q, 5.0, &q, 6.0), 0.0), region);
    EXPECT_EQ(same, l);
    expect_list(same, start, "trims");
    delete_curve_surf_list(same);
}
