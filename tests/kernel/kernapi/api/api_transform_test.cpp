/*
 * Moves blocks and a lone edge through the transform calls and checks where their points end up,
 * also after undoing and redoing the change. Positions are read in two ways: expect_corners() asks
 * for edge ends in model space, placement included, while expect_raw_corners() reads the vertex
 * geometry alone, so together they tell a new placement from moved geometry. The block tests start
 * from noted_block(), which keeps the making of the block out of the state that
 * roll_back_and_forth() undoes, and finish with retire().
 */
#include "kernel/kernapi/api/api_transform.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_enquiry.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiTransform : public ModellerTest {};

double const pi = 3.1415926535898;

// A quarter turn about x then a shift: (x, y, z) goes to (x + 1, -z + 2, y + 3).
transf quarter_turn() { return rotate_transf(pi / 2, vector(1, 0, 0)) * translate_transf(vector(1, 2, 3)); }
// The same map written out by coordinate, to check the transf against something that does not use
// it. The block's low corner (1, 2, 3) goes to (2, -1, 5).
position quarter_turned(position const &p) { return position(p.x() + 1.0, 2.0 - p.z(), p.y() + 3.0); }

// The model-space corners of the block through the edge enquiry, checked against f.
template <class F>
void expect_corners(obri_test::block_body const &b, F f) {
    // The enquiry gives bare positions, so each end is matched to its corner number by comparing
    // vertex pointers; f then maps that corner to the place expected for it.
    for (EDGE *e : b.edges) {
        position start, end;
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(api_get_curve_ends(e, start, end).ok());
        for (int i = 0; i < 8; ++i) {
            if (e->start() == b.vertices[i])
                expect_near(start, f(block_corner(i)));
            if (e->end() == b.vertices[i])
                expect_near(end, f(block_corner(i)));
        }
    }
}

position same(position const &p) { return p; }

// The raw coordinates of the block's vertices, without the placement.
template <class F>
void expect_raw_corners(obri_test::block_body const &b, F f) {
    for (int i = 0; i < 8; ++i)
        expect_near(b.vertices[i]->geometry()->coords(), f(block_corner(i)));
}

TEST_F(CoreApiTransform, ApplyingPlacesTheBlockAndRollsBack) {
    obri_test::block_body b = noted_block();
    outcome r = api_apply_transf(b.body, quarter_turn());
    ASSERT_TRUE(r.ok());
    EXPECT_NE(r.bb(), nullptr);
    ASSERT_NE(b.body->transform(), nullptr);
    expect_corners(b, quarter_turned);
    expect_raw_corners(b, same);  // a body moves by its placement only
    // The first lambda runs with the transform undone, the second with it done again. The block is
    // left placed, which the removal below needs.
    roll_back_and_forth(
        [&] {
            EXPECT_EQ(b.body->transform(), nullptr);
            expect_corners(b, same);
        },
        [&] { expect_corners(b, quarter_turned); });
    // Removing the placement puts the block back where its geometry is.
    ASSERT_TRUE(api_remove_transf(b.body).ok());
    EXPECT_EQ(b.body->transform(), nullptr);
    expect_corners(b, same);
    // The earlier roll already noted the placing as its own state, so what is undone here is the
    // removal alone and the block is found placed.
    roll_back_and_forth([&] { expect_corners(b, quarter_turned); }, [&] { expect_corners(b, same); });
    retire(b.body);
}

TEST_F(CoreApiTransform, ALoneEdgeMovesItsGeometryOrIsRefused) {
    EDGE *edge = nullptr;
    operation([&] {
        auto *v0 = new VERTEX(new APOINT(position(1, 0, 0)));
        auto *v1 = new VERTEX(new APOINT(position(3, 0, 0)));
        // A straight along x from the first vertex; the ends lie at 1 and 3, with no body to carry
        // a placement.
        edge = new EDGE(v0, v1, new STRAIGHT(position(1, 0, 0), unit_vector(1, 0, 0)), 0);
    });
    // Puts the making of the edge in a state of its own. Otherwise the roll below would undo that
    // too, and its first check would read an edge that no longer exists.
    note_state();
    ASSERT_TRUE(api_apply_transf(edge, quarter_turn()).ok());
    // Without a body the points themselves must move: (1, 0, 0) to (2, 2, 3) and (3, 0, 0) to (4,
    // 2, 3).
    expect_near(edge->start()->geometry()->coords(), quarter_turned(position(1, 0, 0)));
    expect_near(edge->end()->geometry()->coords(), quarter_turned(position(3, 0, 0)));
    roll_back_and_forth([&] { expect_near(edge->end()->geometry()->coords(), position(3, 0, 0)); },
                        [&] { expect_near(edge->end()->geometry()->coords(), quarter_turned(position(3, 0, 0))); });
    // With the older method a non-body is not transformed: that is a failure, nothing moves.
    new_transform_method_option.push(0);
    // EXPECT, not ASSERT, between push and pop: an early return would skip the pop and leave the
    // option switched for whatever runs next.
    EXPECT_EQ(api_apply_transf(edge, translate_transf(vector(5, 5, 5))).error_number(), API_FAILED);
    EXPECT_EQ(api_remove_transf(edge).error_number(), API_FAILED);
    new_transform_method_option.pop();
    expect_near(edge->end()->geometry()->coords(), quarter_turned(position(3, 0, 0)));
    operation([&] {
        // Read before the edge is lost, since they are reached through it and have to be ended
        // separately.
        VERTEX *v0 = edge->start(), *v1 = edge->end();
        edge->lose();
        v0->lose();
        v1->lose();
    });
}

TEST_F(CoreApiTransform, TransformEntityTakesOnlyTopLevelEntities) {
    int const not_top = obri_test::error_number("kernel/geomhusk", "NOT_TOP_LEVEL");
    int const not_valid = obri_test::error_number("kernel/geomhusk", "NOT_VALID_ENTITY");
    ASSERT_NE(not_top, 0);
    ASSERT_NE(not_valid, 0);
    obri_test::block_body b = noted_block();
    // A face of a block belongs to its body and so is not top-level; the two checks after the
    // refusals show that neither the corners nor the placement changed.
    EXPECT_EQ(api_transform_entity(b.faces[0], quarter_turn()).error_number(), not_top);
    EXPECT_EQ(api_transform_entity(nullptr, quarter_turn()).error_number(), not_valid);
    expect_corners(b, same);
    EXPECT_EQ(b.body->transform(), nullptr);
    ASSERT_TRUE(api_transform_entity(b.body, quarter_turn()).ok());
    expect_corners(b, quarter_turned);
    roll_back_and_forth([&] { expect_corners(b, same); }, [&] { expect_corners(b, quarter_turned); });
    retire(b.body);
}

TEST_F(CoreApiTransform, ChangingThePlacementKeepsTheBlockInPlace) {
    obri_test::block_body b = noted_block();
    ASSERT_TRUE(api_apply_transf(b.body, quarter_turn()).ok());
    note_state();
    // The placement goes; the geometry takes it on.
    ASSERT_TRUE(api_change_body_trans(b.body, nullptr, 0).ok());
    EXPECT_EQ(b.body->transform(), nullptr);
    expect_corners(b, quarter_turned);
    // With no placement left, the raw and the model-space corners must agree.
    expect_raw_corners(b, quarter_turned);
    roll_back_and_forth(
        [&] {
            // Undone, the placement is back and the geometry is where it was made, yet the
            // model-space corners are the same on both sides of the roll.
            EXPECT_NE(b.body->transform(), nullptr);
            expect_raw_corners(b, same);
            expect_corners(b, quarter_turned);
        },
        [&] { expect_raw_corners(b, quarter_turned); });
    retire(b.body);
}

TEST_F(CoreApiTransform, BadArgumentsGiveTheirErrorAndChangeNothing) {
    obri_test::block_body b = noted_block();
    struct row {
        char const *what;
        outcome (*call)(obri_test::block_body const &);
        int expected;
    } const rows[] = {
        {"apply to null", [](obri_test::block_body const &) { return api_apply_transf(nullptr, quarter_turn()); },
         NULL_ENTITY},
        {"remove from null", [](obri_test::block_body const &) { return api_remove_transf(nullptr); }, NULL_ENTITY},
        {"change a null body", [](obri_test::block_body const &) { return api_change_body_trans(nullptr, nullptr, 0); },
         NULL_BODY},
        {"change a face",
         [](obri_test::block_body const &bb) {
             // The cast gets a face past the static type, so the call has to find out the real
             // kind at run time before treating it as a body. The point passed as a transform
             // below works the same way.
             return api_change_body_trans(reinterpret_cast<BODY *>(bb.faces[0]), nullptr, 0);
         },
         NOT_BODY},
        {"change to a point",
         [](obri_test::block_body const &bb) {
             return api_change_body_trans(bb.body, reinterpret_cast<TRANSFORM *>(bb.vertices[0]->geometry()), 0);
         },
         NOT_TRANSFORM},
    };
    for (row const &r : rows) {
        outcome got = r.call(b);
        EXPECT_EQ(got.error_number(), r.expected) << r.what;
        EXPECT_EQ(b.body->transform(), nullptr) << r.what;
        expect_raw_corners(b, same);
    }
    // Nothing was recorded by the refused calls.
    EXPECT_EQ(note_state(), nullptr);
    retire(b.body);
}

}  // namespace
