// The curve-surface intersector on cases with closed-form answers: crossings of a sphere and a
// plane, grazing crossings and their fuzzy ranges, touching, and the entry's arguments.

#include <math.h>

#include "tests/intersct/kernint/cusf/cusf_test_support.h"

using namespace cusf_test;

namespace {

double const third = 3.1415926535897932 / 3;

struct sphere_fixture {
    spline sp;
    sphere_fixture() : sp(sphere_fit_bs(2.0, -HALF_PI_FULL, 3 * HALF_PI_FULL, -third, third, 1e-7)) {}
};

}  // namespace

TEST_F(CusfTest, LineThroughSphereCentreCrossesTwiceOutsideInOut) {
    sphere_fixture f;
    // Through the centre along x, and along an oblique direction within the patch.
    struct line_case {
        unit_vector dir;
    } const cases[] = {{unit_vector(1, 0, 0)}, {normalise(vector(1, 1, 0.5))}, {normalise(vector(-1, 0.2, -0.7))}};
    for (auto const &c : cases) {
        straight line(position(0, 0, 0) - 3.0 * c.dir, c.dir);
        auto recs = take(d3_cu_sf_int(line, interval(0.0, 6.0), f.sp, NULL_REF, 0.0, 0.0));
        ASSERT_EQ(recs.size(), 2u);
        double const want[2] = {1.0, 5.0};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(recs[i].param, want[i], resabs);
            position const P = position(0, 0, 0) + (want[i] - 3.0) * c.dir;
            EXPECT_NEAR((recs[i].point - P).len(), 0.0, resabs);
            EXPECT_NEAR((recs[i].point - position(0, 0, 0)).len(), 2.0, resabs);
            EXPECT_EQ(recs[i].fuzzy, 0);
            EXPECT_EQ(recs[i].low, recs[i].param);
            EXPECT_EQ(recs[i].high, recs[i].param);
            // The foot's parameters give the point.
            EXPECT_NEAR((f.sp.eval_position(recs[i].uv) - P).len(), 0.0, 1e-5);
        }
        EXPECT_EQ(recs[0].low_rel, cur_surf_outside);
        EXPECT_EQ(recs[0].high_rel, cur_surf_inside);
        EXPECT_EQ(recs[1].low_rel, cur_surf_inside);
        EXPECT_EQ(recs[1].high_rel, cur_surf_outside);
    }
}
