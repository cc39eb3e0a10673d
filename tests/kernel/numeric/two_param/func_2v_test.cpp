/*
 * Drives a two-parameter function object through its settings, periodic ranges, bounds tests,
 * point lists, regions and curves. Each test builds its own test_fn from an analytic function on
 * the unit square, so settings do not carry over between tests. Lists are filled through accessors
 * that return the head pointer by reference, and nodes allocated here are handed over to the
 * function, which frees its regions in strip() or in its destructor. Evaluation with fval() goes
 * through one working value, also reachable as current_fval(), so a later evaluation overwrites
 * what an earlier one returned.
 */
#include "kernel/numeric/two_param/func_2v.h"

#include <gtest/gtest.h>
#include <math.h>

#include "two_param_test_support.h"

namespace {

using Func2v = TwoParam;

TEST_F(Func2v, InitialState) {
    test_fn fn(circle(0.3));
    // With no second constructor argument the tolerance falls back to resabs.
    EXPECT_EQ(fn.epsilon(), resabs);
    EXPECT_EQ(fn.completeness(), 5);
    EXPECT_EQ(fn.safe_area(), 0);
    EXPECT_EQ(fn.periodicity(), 0);
    EXPECT_EQ(fn.robust_relaxation(), 1);
    EXPECT_EQ(fn.exploration_control_angle(), 0.4);
    EXPECT_DOUBLE_EQ(fn.sin_control_angle(), sin(0.4));
    EXPECT_DOUBLE_EQ(fn.cos_control_angle(), cos(0.4));
    // The working value exists before the first evaluation and already points back to its
    // function.
    ASSERT_NE(fn.current_fval(), nullptr);
    EXPECT_EQ(fn.current_fval()->type(), FVAL_2V_GENERAL);
    EXPECT_EQ(fn.current_fval()->fn(), &fn);
    EXPECT_EQ(fn.safe_range().u_range().start_pt(), 0.0);
    EXPECT_EQ(fn.safe_range().v_range().end_pt(), 1.0);
}

TEST_F(Func2v, CompletenessCodes) {
    test_fn fn(circle(0.3));
    // The code is a choice from a list, not a scale: 4 turns on subdivision alone, 3 boundaries
    // alone, and 5 both, while 2 turns on none of the three.
    struct {
        int code, single, boundaries, subdivision;
    } const cases[] = {{1, 1, 0, 0}, {2, 0, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, 0, 1, 1}};
    for (auto const &c : cases) {
        fn.set_completeness(c.code);
        EXPECT_EQ(fn.single_curve(), c.single) << c.code;
        EXPECT_EQ(fn.do_boundaries(), c.boundaries) << c.code;
        EXPECT_EQ(fn.do_subdivision(), c.subdivision) << c.code;
    }
    // Codes outside 1 to 5 are ignored without an error, so the 3 set here survives both 0 and 6.
    fn.set_completeness(3);
    fn.set_completeness(0);
    EXPECT_EQ(fn.completeness(), 3);
    fn.set_completeness(6);
    EXPECT_EQ(fn.completeness(), 3);
}

TEST_F(Func2v, PeriodicityWidensTheSafeRange) {
    // Codes 1, 2 and 3 open u, v and both. Code 7 is stored as given but makes neither direction
    // periodic, so the code is not read as a bit mask.
    struct {
        int code;
        bool u_infinite, v_infinite, in_u, in_v;
    } const cases[] = {{0, false, false, false, false}, {1, true, false, true, false}, {2, false, true, false, true},
                       {3, true, true, true, true},     {7, false, false, false, false}};
    for (auto const &c : cases) {
        test_fn fn(circle(0.3));
        fn.set_periodicity(c.code);
        EXPECT_EQ(fn.periodicity(), c.code);
        EXPECT_EQ(fn.safe_range().u_range().infinite(), c.u_infinite) << c.code;
        EXPECT_EQ(fn.safe_range().v_range().infinite(), c.v_infinite) << c.code;
        // An end point is compared only where the range is still finite.
        if (!c.u_infinite) {
            EXPECT_EQ(fn.safe_range().u_range().end_pt(), 1.0) << c.code;
        }
        if (!c.v_infinite) {
            EXPECT_EQ(fn.safe_range().v_range().end_pt(), 1.0) << c.code;
        }
        EXPECT_EQ(fn.periodic_in_u(), c.in_u) << c.code;
        EXPECT_EQ(fn.periodic_in_v(), c.in_v) << c.code;
    }
}

TEST_F(Func2v, InPboxShiftsByPeriods) {
    test_fn fn(circle(0.3));
    fn.set_periodicity(1);
    // in_pbox moves the position it is given by whole periods, so 2.3 comes back as 0.3. The
    // fourth row is within tolerance of the edge at 1.0 and must stay there instead of jumping to
    // the other side. In the last row v is 2e-10 past the edge, which is beyond the tolerance, and
    // v has no period to help it.
    struct {
        double u, v;
        bool in;
        double shifted_u;
    } const cases[] = {{2.3, 0.5, true, 0.3}, {-0.5, 0.5, true, 0.5}, {0.5, 1.5, false, 0.5},
                       {1.0 + 0.5e-10, 0.5, true, 1.0 + 0.5e-10}, {0.5, 1.0 + 2e-10, false, 0.5}};
    for (auto const &c : cases) {
        par_pos p(c.u, c.v);
        EXPECT_EQ(fn.in_pbox(p, unit_par_box), c.in) << c.u << "," << c.v;
        EXPECT_NEAR(p.u, c.shifted_u, 1e-12) << c.u;
        EXPECT_EQ(p.v, c.v);
    }
    // Without a period the same position is refused and left unchanged, while a null box reference
    // accepts it.
    test_fn plain(circle(0.3));
    par_pos p(2.3, 0.5);
    EXPECT_FALSE(plain.in_pbox(p, unit_par_box));
    EXPECT_EQ(p.u, 2.3);
    EXPECT_TRUE(plain.in_pbox(p, NULL_REF));
}

TEST_F(Func2v, ErrorCountHoldsAtTen) {
    test_fn fn(circle(0.3));
    // Nine errors are still tolerated; the tenth makes error() true.
    for (int i = 0; i < 9; ++i)
        fn.increment_error();
    EXPECT_FALSE(fn.error());
    fn.increment_error();
    EXPECT_TRUE(fn.error());
    fn.reset_error();
    EXPECT_FALSE(fn.error());
}

TEST_F(Func2v, InternalAndOutOfBounds) {
    test_fn fn(circle(0.3));
    FVAL_2V v(&fn, FVAL_2V_GENERAL);
    // A null tolerance selects the default, which is not the same as 0.0. The point lies 1e-11
    // inside the edge v = 0: too close to be internal by default, but internal when the tolerance
    // is exactly zero.
    v.set_uv(par_pos(0.5, 1e-11));
    EXPECT_FALSE(fn.internal(v, null));
    EXPECT_TRUE(fn.internal(v, 0.0));
    // Here the point is 0.5e-10 beyond u = 1, which the default tolerance forgives and an explicit
    // 1e-11 does not.
    v.set_uv(par_pos(1.0 + 0.5e-10, 0.5));
    EXPECT_FALSE(fn.out_of_bounds(v, null));
    EXPECT_TRUE(fn.out_of_bounds(v, 1e-11));
}

TEST_F(Func2v, PeriodicDirectionsHaveNoBounds) {
    struct {
        int periodicity;
        double u, v;
        bool out;
    } const cases[] = {{1, -0.2, 0.5, false}, {1, 1.3, 0.5, false}, {1, 0.5, -0.2, true},
                       {2, 0.5, 1.3, false},  {2, -0.2, 0.5, true}, {3, -0.2, 1.3, false}, {0, -0.2, 0.5, true}};
    for (auto const &c : cases) {
        test_fn fn(circle(0.3));
        fn.set_periodicity(c.periodicity);
        FVAL_2V v(&fn, FVAL_2V_GENERAL);
        v.set_uv(par_pos(c.u, c.v));
        EXPECT_EQ(fn.out_of_bounds(v, null) != 0, c.out) << c.periodicity << " " << c.u << " " << c.v;
    }
}

TEST_F(Func2v, FuzzyRadiusRescuesAValueOutside) {
    // The stored point is at u = -0.005 and the tested value at u = -0.01, a distance of 0.005. A
    // radius of 0.01 covers it and 0.004 does not; zero and null radii rescue nothing.
    struct {
        double radius;
        bool out;
    } const cases[] = {{0.01, false}, {0.0, true}, {null, true}, {0.004, true}};
    for (auto const &c : cases) {
        // Indices 0 to 3 pick the plain help point lists and 4 the terminator list, so a rescue
        // must work from each of the five.
        for (int list = 0; list < 5; ++list) {
            test_fn fn(circle(0.3));
            FVAL_2V *at = new FVAL_2V(&fn, FVAL_2V_GENERAL);
            at->set_uv(par_pos(-0.005, 0.5));
            HELP_POINT *h = list == 4 ? new TERMINATOR(at, c.radius, 2, nullptr) : new HELP_POINT(at, c.radius);
            HELP_POINT **heads[] = {&fn.help_point_list(), &fn.isolated_point_list(), &fn.entry_point_list(),
                                    &fn.exit_point_list()};
            // The array has four entries, so index 4 must not reach it. The cast in the other
            // branch is valid because h was created as a TERMINATOR for exactly that index.
            if (list < 4)
                *heads[list] = h;
            else
                fn.terminator_list() = static_cast<TERMINATOR *>(h);
            FVAL_2V v(&fn, FVAL_2V_GENERAL);
            v.set_uv(par_pos(-0.01, 0.5));
            EXPECT_EQ(fn.out_of_bounds(v, null) != 0, c.out) << c.radius << " list " << list;
        }
    }
}

// A region that owns memory: deleting it as a plain REGION would leak it.
class owning_region : public REGION {
    double *data_;
    par_box box_;

public:
    // Constructed minus destroyed objects. The count is shared by the tests in this file, so a
    // test that leaves a region behind also upsets the later checks.
    static int alive;
    explicit owning_region(par_box const &b) : data_(new double[64]), box_(b) { ++alive; }
    // Runs on deletion through a REGION pointer only because the base destructor is virtual.
    ~owning_region() override {
        delete[] data_;
        --alive;
    }
    par_box pbox() const override { return box_; }
};
int owning_region::alive = 0;

TEST_F(Func2v, StripEmptiesEveryListAndKeepsTheSettings) {
    test_fn fn(circle(0.3), 1e-8, 2);
    fn.set_periodicity(1);
    fn.set_control_angle(0.3);
    fn.set_safe_area(1);
    fn.set_fast_relaxation();
    fn.increment_error();
    HELP_POINT **heads[] = {&fn.help_point_list(), &fn.entry_point_list(), &fn.exit_point_list(),
                            &fn.isolated_point_list(), &fn.turning_point_list()};
    // Two nodes per list, so that emptying has to go past the head.
    for (HELP_POINT **h : heads) {
        HELP_POINT *a = new HELP_POINT(new FVAL_2V, null);
        HELP_POINT *b = new HELP_POINT(new FVAL_2V, null);
        a->set_next(b);
        *h = a;
    }
    fn.terminator_list() = new TERMINATOR(new FVAL_2V, null, 2, nullptr);
    // A curve must be started before a point can be added to it.
    fn.start_new_curve();
    fn.add_curve_point(fn.make_curve_point(*fn.current_fval(), par_dir(1, 0)), 1);
    owning_region *r = new owning_region(unit_par_box);
    r->set_next(new owning_region(unit_par_box));
    fn.region_list() = r;
    FVAL_2V v(&fn, FVAL_2V_GENERAL);
    v.set_uv(par_pos(0.5, 0.5));
    // Both regions cover the whole square, so the first one in the list wins.
    fn.set_current_region(v);
    EXPECT_EQ(fn.current_region(), r);

    fn.strip();
    EXPECT_EQ(fn.help_points(), nullptr);
    EXPECT_EQ(fn.entry_points(), nullptr);
    EXPECT_EQ(fn.exit_points(), nullptr);
    EXPECT_EQ(fn.isolated_points(), nullptr);
    EXPECT_EQ(fn.turning_points(), nullptr);
    EXPECT_EQ(fn.terminators(), nullptr);
    EXPECT_EQ(fn.curves(), nullptr);
    EXPECT_EQ(fn.regions(), nullptr);
    // The current region pointed into the list just freed, so it has to be cleared along with it.
    EXPECT_EQ(fn.current_region(), nullptr);
    EXPECT_EQ(owning_region::alive, 0);
    // The safe area flag and the error count are reset like the lists; the settings checked after
    // them survive.
    EXPECT_EQ(fn.safe_area(), 0);
    EXPECT_EQ(fn.error_count(), 0);
    EXPECT_EQ(fn.epsilon(), 1e-8);
    EXPECT_EQ(fn.completeness(), 2);
    EXPECT_EQ(fn.periodicity(), 1);
    EXPECT_EQ(fn.exploration_control_angle(), 0.3);
    EXPECT_EQ(fn.robust_relaxation(), 0);
    EXPECT_TRUE(fn.safe_range().u_range().infinite());
}

TEST_F(Func2v, DestructorFreesDerivedRegions) {
    {
        // The inner scope ends the function's life before the final count is read.
        test_fn fn(circle(0.3));
        fn.region_list() = new owning_region(unit_par_box);
        EXPECT_EQ(owning_region::alive, 1);
    }
    EXPECT_EQ(owning_region::alive, 0);
}

TEST_F(Func2v, RegionsCurrentAndTicked) {
    test_fn fn(circle(0.3));
    owning_region *left = new owning_region(par_box(interval(0, 0.5), interval(0, 1)));
    owning_region *right = new owning_region(par_box(interval(0.5, 1), interval(0, 1)));
    left->set_next(right);
    fn.region_list() = left;
    FVAL_2V v(&fn, FVAL_2V_GENERAL);
    v.set_uv(par_pos(0.8, 0.5));
    fn.set_current_region(v);
    EXPECT_EQ(fn.current_region(), right);
    // Only the region that holds the value is marked as visited.
    fn.tick_regions(v);
    EXPECT_TRUE(right->visited());
    EXPECT_FALSE(left->visited());
    // A value outside both regions clears the current region instead of keeping the previous one.
    v.set_uv(par_pos(1.5, 0.5));
    fn.set_current_region(v);
    EXPECT_EQ(fn.current_region(), nullptr);
    fn.set_periodicity(1);  // the base range of 1.5 is 0.5, on the boundary of both
    fn.set_current_region(v);
    EXPECT_EQ(fn.current_region(), left);
}

TEST_F(Func2v, ListsUnlinkAndRemove) {
    test_fn fn(circle(0.3));
    HELP_POINT *a = new HELP_POINT(new FVAL_2V, null), *b = new HELP_POINT(new FVAL_2V, null),
               *c = new HELP_POINT(new FVAL_2V, null);
    a->set_next(b);
    b->set_next(c);
    fn.help_point_list() = a;
    // The unlinked node comes back with its next pointer cleared and now belongs to the caller,
    // hence the delete below.
    HELP_POINT *got = fn.unlink_next_help_point(a);
    EXPECT_EQ(got, b);
    EXPECT_EQ(b->next(), nullptr);
    EXPECT_EQ(a->next(), c);
    delete got;
    // A null predecessor stands for the place before the head, so this removes a and makes c the
    // head.
    fn.remove_next_help_point(nullptr);
    EXPECT_EQ(fn.help_points(), c);
    // The last node has no successor and the entry list is empty; both give null.
    EXPECT_EQ(fn.unlink_next_help_point(c), nullptr);
    EXPECT_EQ(fn.unlink_next_entry_point(nullptr), nullptr);
}

TEST_F(Func2v, CurvesGrowAtBothEndsAndAbort) {
    test_fn fn(circle(0.3));
    fn.start_new_curve();
    FN2_CURVE *first = fn.curves();
    FVAL_2V &v = fn.fval(par_pos(0.8, 0.5), NULL_REF);
    // The last argument picks the end: 1 appends after the current end, 0 puts the point before
    // the start.
    FN2_CURVE_POINT *p1 = fn.add_curve_point(fn.make_curve_point(v, par_dir(0, 1)), 1);
    fn.fval(par_pos(0.5, 0.8), NULL_REF);
    FN2_CURVE_POINT *p2 = fn.add_curve_point(fn.make_curve_point(*fn.current_fval(), par_dir(-1, 0)), 1);
    fn.fval(par_pos(0.5, 0.2), NULL_REF);
    FN2_CURVE_POINT *p0 = fn.add_curve_point(fn.make_curve_point(*fn.current_fval(), par_dir(1, 0)), 0);
    EXPECT_EQ(first->start(), p0);
    EXPECT_EQ(p0->next(), p1);
    EXPECT_EQ(p1->next(), p2);
    EXPECT_EQ(first->end(), p2);
    // Points hold copies, not the working value.
    EXPECT_EQ(p1->uv().u, 0.8);
    EXPECT_EQ(p2->uv().v, 0.8);
    p0->remove_next();
    EXPECT_EQ(p0->next(), p2);
    fn.start_new_curve();
    // New curves go to the head of the list, so aborting the newest one brings the earlier curve
    // back to the front.
    EXPECT_EQ(fn.curves()->next(), first);
    fn.abort_curve();
    EXPECT_EQ(fn.curves(), first);
}

TEST_F(Func2v, FvalReturnsTheNullReferenceOnFailure) {
    test_fn fn(circle(0.3));
    // Makes evaluation fail for u above 1, so the first call fails and the second succeeds.
    fn.fails = [](par_pos const &p) { return p.u > 1.0; };
    EXPECT_TRUE(is_null_ref(fn.fval(par_pos(1.5, 0.5), NULL_REF)));
    FVAL_2V &v = fn.fval(par_pos(0.5, 0.5), NULL_REF);
    EXPECT_FALSE(is_null_ref(v));
    EXPECT_EQ(&v, fn.current_fval());
    // The centre of the circle gives 0 - 0.3² = -0.09.
    EXPECT_DOUBLE_EQ(v.value(), -0.09);
}

TEST_F(Func2v, TerminatorSafeDistance) {
    test_fn fn(line(0.5));
    // A branch count of 0 with no tangents leaves the terminator to be classified from its value.
    TERMINATOR hole(value_at(&fn, line(0.5), par_pos(0.5, 0.5)), null, 0, nullptr);
    ASSERT_TRUE(hole.black_hole());
    EXPECT_DOUBLE_EQ(fn.terminator_safe_distance(hole), 10 * DEGENERATE_FLAT_EXTENT);
    TERMINATOR plain(value_at(&fn, saddle(), par_pos(0.5, 0.5)), null, 0, nullptr);
    ASSERT_FALSE(plain.black_hole());
    // A terminator that is not a black hole takes the distance from its own value, not the fixed
    // extent.
    EXPECT_EQ(fn.terminator_safe_distance(plain), plain.fval()->maximum_flat_extent());
}

}  // namespace
