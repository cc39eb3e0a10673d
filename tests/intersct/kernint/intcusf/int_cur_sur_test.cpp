// The type-keyed curve-surface entry while no pair has an intersector of its own: the general
// intersector over the bounded part of the curve, records kept in the box.

#include <math.h>

#include <vector>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/intersct/crossings_fixture.h"

using IntCurSur = CrossingsTest;

TEST_F(IntCurSur, BoundsAndBoxSelectTheCrossings) {
    // The x axis through the sphere of radius 2 about the origin: crossings at x = -2 and 2.
    sphere sp(position(0, 0, 0), 2.0);
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    struct Case {
        char const *what;
        double t0, t1;  // null: the end of the curve
        bool use_box;
        std::vector<double> want;
    } const cases[] = {
        {"both crossings", -5, 5, false, {-2, 2}},
        {"the bounds keep one", -1, 5, false, {2}},
        {"the box keeps one", -5, 5, true, {-2}},
        {"none between", -1, 1, false, {}},
    };
    box const left(position(-3, -1, -1), position(0, 1, 1));
    for (Case const &c : cases) {
        position a(c.t0, 0, 0), b(c.t1, 0, 0);
        curve_bounds bounds(&a, c.t0, &b, c.t1);
        curve_surf_int *r = int_cur_sur(line, sp, bounds, c.use_box ? left : NULL_REF);
        std::vector<double> got;
        while (r) {
            got.push_back(r->param);
            EXPECT_NEAR((r->point - position(r->param, 0, 0)).len(), 0.0, resabs) << c.what;
            curve_surf_int *n = r->next;
            delete r;
            r = n;
        }
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], resabs) << c.what;
    }
}
