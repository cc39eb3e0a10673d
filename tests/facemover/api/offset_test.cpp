#include <gtest/gtest.h>
#include <math.h>

#include "facemover/api/lop_error.h"
#include "facemover/api/offset.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using OffsetBody = FacemoverTest;

double volume(BODY *b) {
    int n = 0;
    plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
    return body_mass_pr(b, base, 2, 1e-9, n).volume();
}

TEST_F(OffsetBody, Explore) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        outcome o = api_offset_body(b.body, 1.0, position(0, 0, 0), position(0, 0, 0));
        EXPECT_TRUE(o.ok()) << o.error_number();
        EXPECT_NEAR(volume(b.body), 120.0, 1e-6);
    });
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        outcome o = api_offset_body(b.body, -0.5, position(0, 0, 0), position(0, 0, 0));
        EXPECT_TRUE(o.ok()) << o.error_number();
        EXPECT_NEAR(volume(b.body), 6.0, 1e-6);
    });
    trial([&] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        outcome o = api_offset_body(b.body, 0.5, position(0, 0, 0), position(0, 0, 0));
        EXPECT_TRUE(o.ok()) << o.error_number();
        double const r = 1.5;
        EXPECT_NEAR(volume(b.body), (5.0 * 4.0 - (r * r - M_PI * r * r / 4)) * 3.0, 1e-5);
    });
    trial([&] {
        obri_test::round_body b = obri_test::make_cylinder_body(1, 2);
        outcome o = api_offset_body(b.body, 0.5, position(0, 0, 0), position(0, 0, 0));
        EXPECT_TRUE(o.ok()) << o.error_number();
        EXPECT_NEAR(volume(b.body), 6.75 * M_PI, 1e-5);
    });
    trial([&] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        outcome o = api_offset_body(b.body, 0.25, position(0, 0, 0), position(0, 0, 0));
        EXPECT_TRUE(o.ok()) << o.error_number();
        EXPECT_NEAR(volume(b.body), 4.5 * 3.5 * 2.5 - M_PI * 0.0625 * 2.5, 1e-5);
    });
}

}  // namespace
