// Curves against strip surfaces through the strip's own curve.

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kernint/intcusf/int_cur_stc.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/intcusf_errmod.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"

namespace {

using cusf_test::take;
using CurStc = CrossingsTest;

// The strip along the x axis on the ground plane; its normal is x cross z = -y.
stripc ground_strip() {
    return stripc(straight(position(0, 0, 0), unit_vector(1, 0, 0)), plane(position(0, 0, 0), unit_vector(0, 0, 1)));
}

box const region(position(-2, -2, -2), position(2, 2, 2));

TEST_F(CurStc, CasesAgainstAStraightStrip) {
    stripc const strip = ground_strip();
    plane const x_half(position(0.5, 0, 0), unit_vector(1, 0, 0));
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const side(position(0, 0, 0), unit_vector(0, 1, 0));
    struct row {
        char const *what;
        straight G;
        plane const &S1, &S2;
        int n, low, high;
        double x;
    } const rows[] = {
        // Across the strip in the ground: inside (against its normal -y) then outside, by sense.
        {"along +y", straight(position(0.5, -1, 0), unit_vector(0, 1, 0)), x_half, ground, 1, 2, 1, 0.5},
        {"along -y", straight(position(0.5, 1, 0), unit_vector(0, -1, 0)), x_half, ground, 1, 1, 2, 0.5},
        // Square to the strip normal: no side to tell.
        {"along the support normal", straight(position(0.5, 0, -1), unit_vector(0, 0, 1)), x_half, side, 1, 0, 0,
         0.5},
        // The strip's curve lies in the first plane: the second one finds the point.
        {"curve in the first plane", straight(position(0.5, -1, 0), unit_vector(0, 1, 0)), ground, x_half, 1, 2, 1,
         0.5},
    };
    for (auto const &r : rows) {
        curve_bounds b(r.G, nullptr, nullptr);
        auto got = take(int_cur_stc(r.G, r.S1, r.S2, strip, b, region));
        ASSERT_EQ((int)got.size(), r.n) << r.what;
        EXPECT_NEAR(got[0].point.x(), r.x, 1e-9) << r.what;
        EXPECT_NEAR(got[0].param, r.G.param(got[0].point), 1e-9) << r.what;
        EXPECT_NEAR(got[0].uv.u, r.x, 1e-9) << r.what << ": the strip's curve parameter";
        EXPECT_EQ(got[0].uv.v, 0.0) << r.what;
        EXPECT_EQ(got[0].low_rel, r.low) << r.what;
        EXPECT_EQ(got[0].high_rel, r.high) << r.what;
    }
}

// The curve is the strip's own curve: coincident on both sides, within the box genuinely.
TEST_F(CurStc, CoincidentRecordsInAndOutOfTheBox) {
    stripc const strip = ground_strip();
    straight const G(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const side(position(0, 0, 0), unit_vector(0, 1, 0));
    curve_bounds b(G, nullptr, nullptr);
    auto got = take(int_cur_stc(G, ground, side, strip, b, region));
    // The stretch of the strip's curve within the box, both ends on its faces.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].point.x(), -2.0, 1e-9);
    EXPECT_NEAR(got[1].point.x(), 2.0, 1e-9);
    for (auto const &r : got) {
        EXPECT_EQ(r.low_rel, r.high_rel) << r.param;
        bool const in = r.point << region;
        int const want = in ? 5 : 6;
        EXPECT_TRUE(r.low_rel == want || r.high_rel == want) << r.param;
    }
}

// A fuzzy crossing of the curve with the first surface is redone with the second unless the
// two normals are close (|cosine| above 0.707).
TEST_F(CurStc, FuzzyCrossingsAndTheCosineRule) {
    stripc const strip = ground_strip();
    captured_text trace;
    FILE *const saved = debug_file_ptr;
    debug_file_ptr = trace.fp();
    intcusf_module().level = DEBUG_DETAILS;
    plane const shallow(position(0, 0, 0), normalise(vector(0.1, 0, 1)));  // normal square to -y
    plane const across(position(0, 0, 0), unit_vector(1, 0, 0));
    straight const G1(position(0, 0, 0), normalise(shallow.normal * across.normal));
    curve_bounds b1(G1, nullptr, nullptr);
    auto got = take(int_cur_stc(G1, shallow, across, strip, b1, region));
    plane const steep(position(0, 0, 0), normalise(vector(0.1, 1, 0)));  // normal near -y
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    straight const G2(position(0, 0, 0), normalise(steep.normal * ground.normal));
    curve_bounds b2(G2, nullptr, nullptr);
    auto kept = take(int_cur_stc(G2, steep, ground, strip, b2, region));
    intcusf_module().level = DEBUG_OFF;
    debug_file_ptr = saved;
    std::string const text = trace.text();
    EXPECT_NE(text.find("Fuzzy found: redo intersection\n"), std::string::npos);
    EXPECT_NE(text.find(": left alone\n"), std::string::npos);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].point.x(), 0.0, 1e-9);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(kept[0].point.x(), 0.0, 1e-6);
}

// The strip's curve has no part in the box: it is taken unbounded, and nothing lies in the box.
TEST_F(CurStc, NoPartInTheBoxIsUnbounded) {
    stripc const strip = ground_strip();
    box const away(position(-1, 5, 5), position(1, 6, 6));
    straight const G(position(0.5, -1, 0), unit_vector(0, 1, 0));
    plane const x_half(position(0.5, 0, 0), unit_vector(1, 0, 0));
    plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));
    curve_bounds b(G, nullptr, nullptr);
    EXPECT_EQ(int_cur_stc(G, x_half, ground, strip, b, away), nullptr);
    // Missing bounds are an error.
    int const no_bounds = raised_by([&] { int_cur_stc(G, x_half, ground, strip, NULL_REF, region); });
    EXPECT_EQ(no_bounds, NO_CURVE_BOUNDS);
}

}  // namespace
