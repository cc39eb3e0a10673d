// Silhouettes by marching: the view's two kinds, the box and tolerance defaults, hints, and
// what an error leaves behind.

#include <gtest/gtest.h>
#include <math.h>

#include "intersct/kernint/divcon/divcon_errmod.h"
#include "intersct/kernint/march/silh_march.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {

using SilhMarch = CrossingsTest;

double circle_error(curve const &c, double z, double r, int n = 100) {
    interval rg = c.param_range();
    double worst = 0;
    // Dividing by n and running to i = n puts a sample on the end of the range, so the join of a
    // closed curve is measured from both sides.
    for (int i = 0; i <= n; ++i) {
        position P = c.eval_position(rg.start_pt() + rg.length() * i / n);
        worst = fmax(worst, fmax(fabs(P.z() - z), fabs(hypot(P.x(), P.y()) - r)));
    }
    return worst;
}

void free_records(surf_surf_int *r) {
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
}

// The unit sphere between the latitudes -1.2 and 1.2 as a spline.
std::unique_ptr<surface> zone() { return std::unique_ptr<surface>(spline_sphere_zone(-1.2, 1.2, 13, 25)); }

TEST_F(SilhMarch, ParallelOrPerspectiveByTheWeight) {
    std::unique_ptr<surface> s = zone();
    position const E(0, 0, 3);
    // The eye implied by a view is its point plus the direction divided by the weight. For weight
    // 1, (E - x) + x = E; for weight 2, (E - 0.5 y) + 0.5 y = E. Those rows must therefore match
    // the one built from E itself. With weight 0 the eye is at infinity, the point drops out and
    // the circle is the equator.
    struct row {
        char const *what;
        view_spec view;
        double z, r;
    } const rows[] = {
        {"weight 0 anywhere", view_spec(z_axis, 0.0, position(5, -7, 2)), 0.0, 1.0},
        {"parallel", view_spec(z_axis), 0.0, 1.0},
        {"weight 1 at E - d", view_spec(x_axis, 1.0, E - x_axis), 1.0 / 3, sqrt(8.0) / 3},
        {"from the eye", view_spec(E), 1.0 / 3, sqrt(8.0) / 3},
        {"weight 2", view_spec(y_axis, 2.0, E - 0.5 * y_axis), 1.0 / 3, sqrt(8.0) / 3},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        // Preset to a value the check below rejects, so a call that does not write the flag fails
        // as well.
        int aborted = -1;
        surf_surf_int *out = d3_sf_silh(*s, r.view, NULL_REF, 1e-3, nullptr, 5, 0, aborted);
        EXPECT_EQ(aborted, 0);
        ASSERT_EQ(record_count(out), 1);
        EXPECT_LT(circle_error(*out->int_curve, r.z, r.r), 2e-3);
        free_records(out);
    }
}

TEST_F(SilhMarch, NullBoxAndZeroToleranceTakeTheDefaults) {
    std::unique_ptr<surface> s = zone();
    box big(position(-100, -100, -100), position(100, 100, 100));
    // The first call leaves the box null and the tolerance zero; the second spells out a box far
    // larger than the sphere and resabs. Equal results show that the defaults amount to these.
    surf_surf_int *a = d3_sf_silh(*s, view_spec(z_axis), NULL_REF, 0.0, nullptr, 5, 0, NULL_REF);
    surf_surf_int *b = d3_sf_silh(*s, view_spec(z_axis), big, resabs, nullptr, 5, 0, NULL_REF);
    ASSERT_EQ(record_count(a), 1);
    ASSERT_EQ(record_count(b), 1);
    // The same march: the same curve.
    interval ra = a->int_curve->param_range(), rb = b->int_curve->param_range();
    EXPECT_DOUBLE_EQ(ra.start_pt(), rb.start_pt());
    EXPECT_DOUBLE_EQ(ra.end_pt(), rb.end_pt());
    for (int i = 0; i <= 10; ++i) {
        // One parameter serves both curves, which is valid because their ranges were just found
        // equal.
        double t = ra.start_pt() + ra.length() * i / 10;
        EXPECT_LT((a->int_curve->eval_position(t) - b->int_curve->eval_position(t)).len(), 1e-12);
    }
    // Comparing the two curves would not notice if both were wrong in the same way, so one is also
    // held against the equator.
    EXPECT_LT(circle_error(*a->int_curve, 0.0, 1.0), 2e-3);
    free_records(a);
    free_records(b);
}

TEST_F(SilhMarch, FlatHintOnTheCurveBecomesATerminator) {
    std::unique_ptr<surface> s = zone();
    // A point of the equator: not isolated, so a terminator where the closed curve is cut.
    par_pos uv(0.0, 1.0);
    // This is (cos 1, sin 1, 0) up to the accuracy of the spline. Taking the point from the
    // surface keeps it consistent with uv.
    position P = s->eval_position(uv);
    help_point hint(P, uv, par_pos(0, 0), hp_flat, 0, nullptr);
    surf_surf_int *out = d3_sf_silh(*s, view_spec(z_axis), NULL_REF, 1e-3, &hint, 5, 0, NULL_REF);
    // The number of pieces is left open; what matters is that one of them ends at the hint.
    ASSERT_GE(record_count(out), 1);
    bool ends_there = false;
    // Either term of a record can be null on a closed curve, hence the test of t before its point
    // is read.
    for (surf_surf_int *r = out; r; r = r->next)
        for (surf_surf_term *t : {r->start_term, r->end_term})
            if (t && (t->point - P).len() < 1e-6)
                ends_there = true;
    EXPECT_TRUE(ends_there);
    for (surf_surf_int *r = out; r; r = r->next)
        EXPECT_LT(circle_error(*r->int_curve, 0.0, 1.0), 2e-3);
    free_records(out);
}

// The unit sphere, raising on its n-th evaluation once armed.
class failing_sphere : public sphere {
public:
    // Mutable because the evaluators that count are const. raise_at stays 0, meaning no error,
    // until the test sets it.
    mutable int calls = 0;
    int raise_at = 0;
    failing_sphere() : sphere(position(0, 0, 0), 1.0) {}
    void count() const {
        ++calls;
        // The test is for equality, so the error is raised once, at that call, and later
        // evaluations go through. Counting happens ahead of the base evaluator, so the failing
        // call has not written its outputs.
        if (raise_at && calls == raise_at)
            sys_error(intersct_divcon_errmod.message_code(2));
    }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd,
                 evaluate_surface_quadrant q) const override {
        count();
        return sphere::evaluate(uv, pos, derivs, nd, q);
    }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        count();
        sphere::eval(uv, pos, first, second);
    }
};

TEST_F(SilhMarch, AnErrorLeavesNothingBehind) {
    failing_sphere s;
    box region(position(-2, -2, -2), position(2, 2, 2));
    // First count the evaluations of a whole march, then raise half way.
    surf_surf_int *whole = d3_sf_silh(s, view_spec(normalise(vector(0, 1, 0.3))), region, 1e-3, nullptr, 5, 0, NULL_REF);
    ASSERT_GE(record_count(whole), 1);
    free_records(whole);
    // With fewer than two calls the half below would be 0, which means never raise, and the test
    // would prove nothing.
    ASSERT_GE(s.calls, 2);
    s.raise_at = s.calls / 2;
    // The count restarts so that raise_at refers to the second march. It repeats the first with
    // the same arguments: if that took 500 evaluations, this one stops at the 250th.
    s.calls = 0;
    surf_surf_int *out = nullptr;
    // The error leaves the lambda before the assignment to out, which is why out must still be
    // null afterwards.
    int got = raised_by([&] { out = d3_sf_silh(s, view_spec(normalise(vector(0, 1, 0.3))), region, 1e-3, nullptr, 5, 0, NULL_REF); });
    EXPECT_EQ(got, intersct_divcon_errmod.message_code(2));
    EXPECT_EQ(out, nullptr);
    free_records(out);
}

}  // namespace
