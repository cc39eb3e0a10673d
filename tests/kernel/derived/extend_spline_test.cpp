// Extending spline surfaces: when nothing moves, how far each side moves for a distance, the
// sense of a reversed spline, and the traces.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/derived/extend_spline.h"
#include "kernel/derived/sub_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

using ExtendSplineTest = SplsurTest;

// The plane patch (2u, v, 0) over [0, 1]²: the u derivative has length 2 everywhere.
bs3_surface wide_square() {
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    double k[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
}

// A whole torus, periodic in both directions: rational circles of 9 points each way.
bs3_surface whole_torus() {
    double const s = sqrt(0.5);
    double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    double cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
    position P[81];
    double w[81];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            double const r = 4.0 + cx[j];
            P[i * 9 + j] = position(r * cx[i], r * cy[i], cy[j]);
            w[i * 9 + j] = cw[i] * cw[j];
        }
    double k[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return bs3_surface_from_ctrlpts(2, 1, 2, 0, 9, 2, 1, 2, 0, 9, P, w, 1e-6, 12, k, 12, k, 1e-10);
}

TEST_F(ExtendSplineTest, NothingToExtendGivesNull) {
    spline patch(biquad());
    EXPECT_EQ(extend_spline(patch, par_box(interval(0.2, 0.8), interval(0, 1))), nullptr);
    spline ring(whole_torus());
    ASSERT_TRUE(ring.periodic_u() && ring.periodic_v());
    EXPECT_EQ(extend_spline(ring, par_box(interval(-1, 2), interval(-1, 2))), nullptr);
    EXPECT_EQ(extend_spline(ring, 1.0), nullptr);
    double const all[2][2] = {{1, 1}, {1, 1}};
    EXPECT_EQ(extend_spline(ring, all), nullptr);
    // Periodic in u only: a v range inside is nothing, whatever the u range.
    spline round(full_cylinder(2.0, 3.0));
    EXPECT_EQ(extend_spline(round, par_box(interval(-1, 2), interval(0.5, 2.5))), nullptr);
    std::unique_ptr<spline> taller(extend_spline(round, par_box(interval(-1, 2), interval(0, 3.5))));
    ASSERT_NE(taller, nullptr);
    EXPECT_EQ(taller->param_range_u(), interval(0, 1));
    EXPECT_EQ(taller->param_range_v(), interval(0, 3.5));
}

TEST_F(ExtendSplineTest, OneDistanceAtTheResolution) {
    spline wide(wide_square());
    EXPECT_EQ(extend_spline(wide, 0.5 * resabs), nullptr);
    // resabs extends; on a patch whose derivatives are shorter than 1 the sides move by more
    // than resabs in parameter, which the box test sees (a step of resabs or less it counts as
    // inside the range).
    spline small(wide_square());
    small *= scale_transf(0.25);
    std::unique_ptr<spline> just(extend_spline(small, resabs));
    ASSERT_NE(just, nullptr);
    EXPECT_DOUBLE_EQ(just->param_range_u().start_pt(), -2 * resabs);
    EXPECT_DOUBLE_EQ(just->param_range_v().end_pt(), 1 + 4 * resabs);
    std::unique_ptr<spline> one(extend_spline(wide, 1.0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->param_range_u(), interval(-0.5, 1.5));
    EXPECT_EQ(one->param_range_v(), interval(-1, 2));
    // The sides lie the distance out in model space.
    expect_same_point(one->eval_position(par_pos(-0.5, 0.5)), position(-1, 0.5, 0), 1e-12);
    expect_same_point(one->eval_position(par_pos(0.5, 2)), position(1, 2, 0), 1e-12);
}

TEST_F(ExtendSplineTest, SidesMoveByTheirOwnDistances) {
    spline wide(wide_square());
    struct side_case {
        char const *what;
        double d[2][2];
        interval u, v;
    } const cases[] = {
        {"u low 1", {{1, 0}, {0, 0}}, interval(-0.5, 1), interval(0, 1)},
        {"u high 2, v low 0.5", {{0, 2}, {0.5, 0}}, interval(0, 2), interval(-0.5, 1)},
        {"at resabs nothing", {{resabs, resabs}, {resabs, 0.75}}, interval(0, 1), interval(0, 1.75)},
    };
    for (side_case const &c : cases) {
        std::unique_ptr<spline> got(extend_spline(wide, c.d));
        ASSERT_NE(got, nullptr) << c.what;
        EXPECT_EQ(got->param_range_u(), c.u) << c.what;
        EXPECT_EQ(got->param_range_v(), c.v) << c.what;
    }
    double const tiny[2][2] = {{resabs, 0}, {0, resabs}};
    EXPECT_EQ(extend_spline(wide, tiny), nullptr);
    // A periodic side keeps its range however far it is asked to move.
    spline round(full_cylinder(2.0, 3.0));
    double const far[2][2] = {{5, 5}, {0, 1}};
    std::unique_ptr<spline> got(extend_spline(round, far));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->param_range_u(), interval(0, 1));
    EXPECT_DOUBLE_EQ(got->param_range_v().end_pt(), 4.0);
}

TEST_F(ExtendSplineTest, AReversedSplineStaysReversed) {
    spline patch(biquad());
    spline back = -patch;
    std::unique_ptr<spline> got(extend_spline(back, par_box(interval(-0.5, 1.5), interval(0, 1))));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->reversed(), 1);
    EXPECT_STREQ(got->type_name(), "subsur-spline");
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.2, 0.9}) {
            par_pos const uv(u, v);
            expect_same_point(got->eval_position(uv), back.eval_position(uv), 1e-12);
            EXPECT_LT((got->eval_normal(uv) - back.eval_normal(uv)).len(), 1e-12);
        }
}

TEST_F(ExtendSplineTest, Traces) {
    spline wide(wide_square());
    auto traced = [&](unsigned level, auto f) {
        return written([&](FILE *fp) {
            FILE *old = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            zk_splsur_module_header.level = level;
            f();
            zk_splsur_module_header.level = 0;
            set_debug_file_ptr(old);
        });
    };
    std::string const one = traced(30, [&] { delete extend_spline(wide, 0.25); });
    EXPECT_EQ(one.compare(0, 29, "extend_spline: distance 0.25\n"), 0) << one;
    EXPECT_NE(one.find("extend_spline: new range\n\t\t"), std::string::npos) << one;
    EXPECT_NE(one.find("extend_spline: result "), std::string::npos) << one;
    double const four[2][2] = {{0.5, 0}, {0.25, 1}};
    std::string const sides = traced(30, [&] { delete extend_spline(wide, four); });
    EXPECT_EQ(sides.compare(0, 37, "extend_spline: distance 0.5 0 0.25 1\n"), 0) << sides;
    EXPECT_EQ(traced(29, [&] { delete extend_spline(wide, 0.25); }), "");
}

}  // namespace
