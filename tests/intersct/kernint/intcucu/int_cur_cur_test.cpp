// The curve-curve dispatch: a registered intersector first, else the general solver over the
// ranges the box cuts out, never with an unbounded range; solidcore reaches it through its hook.

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using IntCurCur = CrossingsTest;

int solver_calls = 0;
interval seen1, seen2;
curve_curve_int *counting_solver(curve const &c1, interval const &r1, curve const &c2, interval const &r2,
                                 double tol) {
    ++solver_calls;
    seen1 = r1;
    seen2 = r2;
    return d3_cu_cu_int(c1, r1, c2, r2, tol);
}

// Counts solver calls for the life of the object.
struct solver_spy {
    curve_curve_solver was;
    solver_spy() : was(set_int_cur_cur_solver(counting_solver)) { solver_calls = 0; }
    ~solver_spy() { set_int_cur_cur_solver(was); }
};

int registered_calls = 0;
curve_curve_int *registered_fn(curve const &, curve const &, box const &, double) {
    ++registered_calls;
    return nullptr;
}

void free_list(curve_curve_int *l) { zk_delete_cci(l); }

}  // namespace

TEST_F(IntCurCur, Dispatch) {
    straight xaxis(position(0, 0, 0), unit_vector(1, 0, 0));
    straight yline(position(1, -5, 0), unit_vector(0, 1, 0));
    straight far_line(position(0, 50, 0), unit_vector(1, 0, 0));
    box const near_origin(position(-3, -3, -3), position(3, 3, 3));

    // No box: the ranges stay unbounded and the general solver is not asked.
    {
        solver_spy spy;
        int const err = raised_by([&] { int_cur_cur(xaxis, yline); });
        EXPECT_EQ(err, CURCUR_NOT_IMPL);
        EXPECT_STREQ(find_err_ident(err), "CURCUR_NOT_IMPL");
        EXPECT_STREQ(find_err_mess(err), "curve-curve intersection not implemented yet");
        EXPECT_STREQ(find_err_module(err), "intersct/kernint/intcucu");
        EXPECT_EQ(solver_calls, 0);
    }
    // Within a box: each range is cut by the box and by the other curve's bounding box grown by
    // the tolerance (the first range once more after the second), and the solver finds the
    // crossing.
    {
        solver_spy spy;
        curve_curve_int *r = int_cur_cur(xaxis, yline, near_origin, resabs);
        EXPECT_EQ(solver_calls, 1);
        EXPECT_TRUE(seen1.bounded() && seen2.bounded());
        EXPECT_NEAR(seen1.start_pt(), 1.0 - resabs, 1e-12);
        EXPECT_NEAR(seen1.end_pt(), 1.0 + resabs, 1e-12);
        EXPECT_NEAR(seen2.start_pt(), 5.0 - resabs, 1e-12);
        EXPECT_NEAR(seen2.end_pt(), 5.0 + resabs, 1e-12);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->next, nullptr);
        EXPECT_NEAR((r->point - position(1, 0, 0)).len(), 0.0, resabs);
        EXPECT_NEAR(r->param1, 1.0, 1e-6);
        EXPECT_NEAR(r->param2, 5.0, 1e-6);
        free_list(r);
    }
    // Ranges empty within the box: null, and the solver not called.
    {
        solver_spy spy;
        EXPECT_EQ(int_cur_cur(far_line, yline, near_origin, resabs), nullptr);
        EXPECT_EQ(int_cur_cur(xaxis, far_line, near_origin, resabs), nullptr);
        EXPECT_EQ(solver_calls, 0);
    }
    // A registered intersector is called instead of the solver.
    {
        solver_spy spy;
        curve_curve_intersector const reg(1, 1, registered_fn);
        EXPECT_EQ(find_ccint_function(xaxis, yline), &registered_fn);
        EXPECT_EQ(find_ccint_function(NULL_REF, yline), nullptr);
        registered_calls = 0;
        EXPECT_EQ(int_cur_cur(xaxis, yline), nullptr);
        EXPECT_EQ(registered_calls, 1);
        EXPECT_EQ(solver_calls, 0);
    }
    EXPECT_EQ(find_ccint_function(xaxis, yline), nullptr);
}

TEST_F(IntCurCur, SolidcoresHookReachesTheDispatch) {
    cur_cur_int_function hook = get_cur_cur_int_cb();
    ASSERT_EQ(hook, &int_cur_cur);
    solver_spy spy;
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    straight xaxis(position(0, 0, 0), unit_vector(1, 0, 0));
    curve_curve_int *r = hook(circle, xaxis, box(position(-5, -5, -5), position(5, 5, 5)), resabs);
    EXPECT_EQ(solver_calls, 1);
    int n = 0;
    for (curve_curve_int *c = r; c; c = c->next, ++n)
        EXPECT_NEAR(fabs(c->point.x()), 2.0, resabs);
    EXPECT_EQ(n, 2);
    free_list(r);
}
