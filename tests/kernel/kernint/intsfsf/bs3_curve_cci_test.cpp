// The intersections of two B-spline curves as curve-curve records, against closed forms.

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kernint/intsfsf/bs3_curve_cci.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {
class Bs3CurveCci : public CurveTest {};
double dist(position const &a, position const &b) { return (a - b).len(); }
}  // namespace

TEST_F(Bs3CurveCci, RecordsOfCrossingsTangenciesAndOverlaps) {
    // Unit circles with centres 1 apart meet at x = 0.5, where y is plus or minus sqrt(1 - 0.25) =
    // 0.8660, which is h.
    double h = sqrt(3.0) / 2;
    struct hit {
        position p;
        // The relations expected on the low and high side of the point; a negative value means
        // that side is not compared.
        int low, high;
    };
    struct row {
        char const *name;
        bs3_curve a, b;
        std::vector<hit> want;
        // Bounds the distance of the point from its closed form. The checks through the parameters
        // use a fixed 1e-6 instead.
        double tol;
    };
    std::vector<row> rows;
    rows.push_back({"crossing lines",
                    bs3_curve_make_line(position(0, 0, 0), position(2, 2, 0), 0, 1),
                    bs3_curve_make_line(position(0, 2, 0), position(2, 0, 0), 0, 1),
                    {{position(1, 1, 0), cur_cur_normal, cur_cur_normal}},
                    1e-12});
    // Records are expected by rising param1, so the hit a sixth of a turn from the start of the
    // first circle comes before the one at five sixths.
    rows.push_back({"crossing circles",
                    bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * PI),
                    bs3_curve_make_ellipse(position(1, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * PI),
                    {{position(0.5, h, 0), cur_cur_normal, cur_cur_normal},
                     {position(0.5, -h, 0), cur_cur_normal, cur_cur_normal}},
                    1e-10});
    rows.push_back({"tangent line",
                    bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * PI),
                    bs3_curve_make_line(position(-2, 1, 0), position(2, 1, 0), 0, 1),
                    {{position(0, 1, 0), cur_cur_tangent, -1}},
                    1e-6});
    // The segments share x from 1 to 2, and one record stands at each end of that stretch. Only
    // the sides facing the shared part are compared.
    rows.push_back({"overlapping segments",
                    bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0, 1),
                    bs3_curve_make_line(position(1, 0, 0), position(3, 0, 0), 0, 1),
                    {{position(1, 0, 0), -1, cur_cur_coincident}, {position(2, 0, 0), cur_cur_coincident, -1}},
                    1e-12});
    rows.push_back({"apart",
                    bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0, 1),
                    bs3_curve_make_line(position(0, 1, 0), position(2, 1, 0), 0, 1),
                    {},
                    0});
    for (row &r : rows) {
        curve_curve_int *list = bs3_curve_bs3_curve_int(r.a, r.b, 1e-6);
        size_t n = 0;
        for (curve_curve_int *c = list; c; c = c->next, ++n) {
            // This must be an assertion: it leaves the test before want is read past its end.
            ASSERT_LT(n, r.want.size()) << r.name;
            hit const &w = r.want[n];
            EXPECT_LT(dist(c->point, w.p), r.tol) << r.name;
            EXPECT_LT(dist(bs3_curve_position(c->param1, r.a), c->point), 1e-6) << r.name;
            EXPECT_LT(dist(bs3_curve_position(c->param2, r.b), c->point), 1e-6) << r.name;
            if (w.low >= 0) {
                EXPECT_EQ(c->low_rel, w.low) << r.name;
            }
            if (w.high >= 0) {
                EXPECT_EQ(c->high_rel, w.high) << r.name;
            }
            EXPECT_EQ(c->user_data, nullptr);
            if (c->next) {
                EXPECT_LE(c->param1, c->next->param1) << r.name;
            }
        }
        EXPECT_EQ(n, r.want.size()) << r.name;
        if (n == 1) {
            // Both parameters of the crossing lines in closed form.
            if (r.want[0].low == cur_cur_normal && r.want[0].p.x() == 1.0) {
                // The lines cross halfway along each. The tangent row also gives one record, but
                // its low relation keeps it out of this branch.
                EXPECT_NEAR(list->param1, 0.5, 1e-12);
                EXPECT_NEAR(list->param2, 0.5, 1e-12);
            }
        }
        // The call takes the head by reference and nulls it, also for the empty list of the last
        // row. The curves stay with the test, which deletes them below.
        zk_delete_cci(list);
        EXPECT_EQ(list, nullptr);
        bs3_curve_delete(r.a);
        bs3_curve_delete(r.b);
    }
}
