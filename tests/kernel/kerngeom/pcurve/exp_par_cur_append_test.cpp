// Joining explicit parameter-space definitions: append takes the other's curve only when the
// ends meet, and says whether it did; otherwise both definitions stay as they were.

#include <gtest/gtest.h>

#include "kernel/kerngeom/pcurve/exp_par_cur.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

// Builds the straight line from a to b and then reparametrises it, so that t0 falls at a and t1 at
// b. The chosen ranges let one curve end at the parameter where the other begins.
bs2_curve line2(par_pos a, par_pos b, double t0, double t1) {
    double got = 0.0;
    bs2_curve c = bs2_curve_make_line(a, b, 0.0, got);
    bs2_curve_reparam(t0, t1, c);
    return c;
}

struct append_row {
    char const *name;
    par_pos start, end;  // of the other curve, over [1, 2]; this one runs (0,0) to (1,1) over [0, 1]
    bool joins;
};
append_row const append_rows[] = {
    {"ends meet", par_pos(1, 1), par_pos(2, 0), true},
    {"ends apart", par_pos(3, 3), par_pos(4, 4), false},
    {"other reversed", par_pos(2, 0), par_pos(1, 1), false},
};

class Fault2ExpParCurAppend : public ModellerTest {};

TEST_F(Fault2ExpParCurAppend, JoinsOnlyWhenTheEndsMeetAndSaysSo) {
    for (append_row const &row : append_rows) {
        SCOPED_TRACE(row.name);
        exp_par_cur *a = new exp_par_cur(line2(par_pos(0, 0), par_pos(1, 1), 0.0, 1.0), 0.0, NULL_REF);
        exp_par_cur *b = new exp_par_cur(line2(row.start, row.end, 1.0, 2.0), 0.0, NULL_REF);
        a->add_ref();
        b->add_ref();
        // Kept so that a refused append can be checked by identity: b must still hold this very
        // curve, not an equal copy.
        bs2_curve const b_curve = b->cur();
        // Starts at a value append is not expected to return, so a call cut short by an error
        // cannot pass for a yes or a no.
        int joined = -1;
        int const error = obri_test::trapped([&] { joined = a->append(*b); });
        ASSERT_EQ(error, 0) << find_err_ident(error);
        EXPECT_EQ(joined, row.joins ? 1 : 0);
        par_pos P;
        if (row.joins) {
            // The curve has passed to a, so b must no longer hold it; otherwise two definitions
            // would own the same curve.
            EXPECT_EQ(b->cur(), nullptr);
            EXPECT_TRUE(a->param_range() == interval(0.0, 2.0));
            // Half way along the joined piece, which runs from (1,1) at 1 to (2,0) at 2, hence
            // (1.5, 0.5).
            a->eval(1.5, P);
            EXPECT_NEAR(P.u, 1.5, 1e-9);
            EXPECT_NEAR(P.v, 0.5, 1e-9);
        } else {
            // Neither definition changed.
            EXPECT_EQ(b->cur(), b_curve);
            EXPECT_TRUE(a->param_range() == interval(0.0, 1.0));
            EXPECT_TRUE(b->param_range() == interval(1.0, 2.0));
            // Parameter 1 is the end of a and the start of b, the place where a partial join would
            // show first.
            a->eval(1.0, P);
            EXPECT_NEAR(P.u, 1.0, 1e-12);
            EXPECT_NEAR(P.v, 1.0, 1e-12);
            b->eval(1.0, P);
            EXPECT_NEAR(P.u, row.start.u, 1e-12);
            EXPECT_NEAR(P.v, row.start.v, 1e-12);
        }
        a->remove_ref();
        b->remove_ref();
    }
}

TEST_F(Fault2ExpParCurAppend, RefusesItselfAndSaysSo) {
    exp_par_cur *a = new exp_par_cur(line2(par_pos(0, 0), par_pos(1, 1), 0.0, 1.0), 0.0, NULL_REF);
    a->add_ref();
    bs2_curve const curve = a->cur();
    // The curve to take and the curve to extend are the same one here, so the call must answer 0
    // and leave the definition holding its curve.
    EXPECT_EQ(a->append(*a), 0);
    EXPECT_EQ(a->cur(), curve);
    a->remove_ref();
}

}  // namespace
