/*
 * Runs api_tweak_faces from argument checks to finished body. Bad arguments are told apart by the
 * error number in the returned outcome; good calls are judged by topology counts, volume, leftover
 * attributes and a round trip of the body. The tests own the tool surfaces they make, and after a
 * call that may have put the tool into the body they lose it only when its use count is 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "facemover/api/lop_error.h"
#include "facemover/api/tweak_faces.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using TweakFaces = FacemoverTest;

// Passed as both box corners by calls that want no particular box; equal corners get through the
// box check.
position const none(0, 0, 0);

// Argument checks raise before anything runs.
TEST_F(TweakFaces, ArgumentChecks) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        SURFACE *tool = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        FACE *top = b.faces[5];
        FACE *twice[2] = {top, top};
        // Both tools are valid, so the repeated face is the only thing left to object to.
        SURFACE *tools2[2] = {tool, tool};
        SURFACE *null_tool = nullptr;
        EXPECT_EQ(api_tweak_faces(0, &top, &tool, nullptr, none, none).error_number(), lop_code("LOP_TWK_NO_FACE"));
        // A null tool raises the kernel's general null entity error, not one of the lop codes.
        EXPECT_EQ(api_tweak_faces(1, &top, &null_tool, nullptr, none, none).error_number(),
                  obri_test::error_number("kernel/kernapi/api", "NULL_ENTITY"));
        EXPECT_EQ(api_tweak_faces(2, twice, tools2, nullptr, none, none).error_number(), lop_code("LOP_TWK_BAD_FACE"));
        // The high x lies twice resabs below the low x, just more than the tolerance, while y and
        // z are in order. One reversed direction is enough to refuse the box.
        EXPECT_EQ(api_tweak_faces(1, &top, &tool, nullptr, position(1, 0, 0), position(1 - 2 * resabs, 1, 1))
                      .error_number(),
                  lop_code("LOP_BAD_BOX"));
        // 4 x 3 x 2 = 24: the refused calls left the block as it was.
        EXPECT_NEAR(facemover_test::volume(b.body), 24.0, 1e-9);
        // No call got as far as using the tool, so it can be lost without looking at its use
        // count.
        tool->lose();
    });
}

// The block's top onto z = 3 through the api, with the body placed by a transform and the tool
// given in model space: the same block of volume 36 in body space.
TEST_F(TweakFaces, TheBlockTopRaised) {
    for (double dz : {0.0, 10.0})
        trial([&] {
            SCOPED_TRACE(dz);
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            // The pass with 0 leaves the body as built, so both the placed and the unplaced case
            // are covered.
            if (dz != 0.0)
                b.body->set_transform(new TRANSFORM(translate_transf(vector(0, 0, dz))));
            // With dz = 10 the tool lies at z = 13 in model space, which is z = 3 in the body's
            // own space. Without that conversion the block would come out 13 high.
            SURFACE *tool = make_surface(plane(position(0, 0, 3 + dz), unit_vector(0, 0, 1)));
            FACE *top = b.faces[5];
            outcome const o = api_tweak_faces(1, &top, &tool, nullptr, none, none);
            ASSERT_TRUE(o.ok()) << o.error_number();
            facemover_test::shape const s = facemover_test::check_solid(b.body);
            EXPECT_EQ(s.faces, 6);
            EXPECT_EQ(s.edges, 12);
            EXPECT_EQ(s.vertices, 8);
            // 4 x 3 x 3 = 36.
            EXPECT_NEAR(facemover_test::volume(b.body), 36.0, 1e-6);
            // The attributes the operation works with must be gone from the finished body.
            EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
            facemover_test::expect_round_trip(b.body);
            // If the body has taken the tool as its geometry, losing it here would pull the
            // surface out from under the face.
            if (tool->use_count() == 0)
                tool->lose();
        });
}

// A reversed flag uses a negated copy: the caller's plane keeps its normal, the top takes the
// plane facing down (its normal still out of the solid), and the volume follows.
TEST_F(TweakFaces, AReversedToolIsACopy) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        SURFACE *tool = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, -1)));
        FACE *top = b.faces[5];
        // Read as an array parallel to the faces; one face needs one flag.
        int rev = 1;
        ASSERT_TRUE(api_tweak_faces(1, &top, &tool, &rev, none, none).ok());
        plane const &given = static_cast<plane const &>(tool->equation());
        EXPECT_NEAR(given.normal.z(), -1.0, 1e-12);
        EXPECT_NE(top->geometry(), tool);
        unit_vector const n = static_cast<plane const &>(top->geometry()->equation()).normal;
        // The outward normal is the surface normal, turned round when the face's sense is
        // reversed. A normal of +1 with forward sense and one of -1 with reversed sense both give
        // 1, so either way of storing the top passes.
        EXPECT_NEAR(top->sense() ? -n.z() : n.z(), 1.0, 1e-12);
        EXPECT_NEAR(facemover_test::volume(b.body), 36.0, 1e-6);
        if (tool->use_count() == 0)
            tool->lose();
    });
}

// The frame writes its entry line and no leaving line.
TEST_F(TweakFaces, TraceLine) {
    // Raises the level of the "api" trace so that the entry line is written at all.
    facemover_test::debug_level api("api", 20);
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        SURFACE *tool = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        FACE *top = b.faces[5];
        std::string const text = facemover_test::debug_text([&] { api_tweak_faces(1, &top, &tool, nullptr, none, none); });
        // The whole text is compared, so a leaving line or output from a nested call would fail
        // the test.
        EXPECT_EQ(text, "calling api_tweak_faces\n");
        if (tool->use_count() == 0)
            tool->lose();
    });
}

}  // namespace
