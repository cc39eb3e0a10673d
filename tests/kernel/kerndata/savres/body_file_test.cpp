// One body saved to its own file and restored from it; files that hold no body are refused and
// leave nothing of themselves in the model.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/heap/freelist.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace savres_test;
using entity_test::captured_file;
using entity_test::in_use;
using entity_test::operation;

// A wire body of one straight edge.
BODY *one_edge_wire_body(EDGE *&edge) {
    // Has to be called inside an operation, as it makes entities. The edge runs from the origin to
    // (2, 0, 0) and is handed back through the reference, so that the caller can save it apart
    // from its body.
    VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
    VERTEX *b = new VERTEX(new APOINT(position(2, 0, 0)));
    edge = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
    COEDGE *c = new COEDGE(edge, 0, nullptr, nullptr);
    // The wire has a single coedge, which is therefore its own next and previous; a walk along the
    // wire comes back to its start after one step.
    c->set_next(c);
    c->set_previous(c);
    return new BODY(new WIRE(c, nullptr));
}

TEST_F(SaveRestore, ABodyComesBackFromItsOwnFileInTextAndBinary) {
    obri_test::block_body block;
    // The sides are 4, 1 and 2 long and no corner is at the origin, so swapped axes or a lost
    // offset would show in the comparison.
    operation([&] { block = obri_test::make_block_body(position(-1, 0, 2), position(3, 1, 4)); });
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        captured_file file;
        operation([&] { EXPECT_EQ(save_body_on_file(file.fp(), text, block.body), 1); });
        // The same stream is written and then read; without the rewind the restore would begin at
        // the end of the data.
        rewind(file.fp());
        BODY *back = nullptr;
        int error = 0;
        operation([&] { error = obri_test::trapped([&] { back = restore_body_from_file(file.fp(), text); }); });
        EXPECT_STREQ(find_err_ident(error), "SUCCESS");
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back, block.body);
        obri_test::topology_walk const walk(back);
        EXPECT_EQ(walk.faces, 6);
        EXPECT_EQ(walk.edges, 12);
        EXPECT_EQ(walk.vertices, 8);
        // Every entity, link, sense and coordinate as in the saved body: the same box, so the
        // same volume.
        EXPECT_EQ(obri_test::compare_bodies(block.body, back), "");
        // The restored body is lost before the next format is tried, while the original stays as
        // the reference for both rounds.
        operation([&] { obri_test::lose_body_tree(back); });
    }
    operation([&] { obri_test::lose_body_tree(block.body); });
}

TEST_F(SaveRestore, AFileWithoutABodyIsRefusedAndLeavesTheModelAsItWas) {
    BODY *wire = nullptr;
    EDGE *edge = nullptr;
    operation([&] { wire = one_edge_wire_body(edge); });
    captured_file edge_file;
    operation([&] { EXPECT_EQ(save_entity_on_file(edge_file.fp(), 1, edge), 1); });
    // The edge's file holds what the edge reaches too: its coedge, vertices, points and curve.
    std::string const saved_edge = obri_test::file_bytes(edge_file.fp());
    // These two checks make sure that the file really brings in entities besides the edge;
    // otherwise the later counts could not show whether a refused restore leaves any behind.
    ASSERT_NE(saved_edge.find("\ncoedge "), std::string::npos) << saved_edge;
    ASSERT_NE(saved_edge.find("\npoint "), std::string::npos) << saved_edge;
    struct Case {
        char const *what;
        std::string bytes;
        char const *expect;
    } const cases[] = {
        // The save module's own NOT_BODY, not the api module's.
        {"a wire's edge", saved_edge, "NOT_BODY"},
        {"an empty file", "", "UNKNOWN_TOP_ENTITY"},
    };
    // With logging on, the entities made by the restore are recorded on a board; with it off there
    // is no such record to undo them from. The refusal has to clean up either way.
    for (int logging : {1, 0}) {
        for (Case const &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (logging ? " logging" : " not logging"));
            captured_file in;
            fwrite(c.bytes.data(), 1, c.bytes.size(), in.fp());
            rewind(in.fp());
            BODY *back = nullptr;
            int error = 0, before = 0, after = 0;
            // The wire body is still alive, so these counts start above zero. Checking that guards
            // against a list name that matches nothing, which would compare as 0 with 0 and prove
            // nothing.
            int const edges = in_use("edge"), coedges = in_use("coedge"), points = in_use("point");
            ASSERT_GT(edges, 0);
            ASSERT_GT(coedges, 0);
            ASSERT_GT(points, 0);
            // Both totals are taken inside the operation, right around the restore, so that what
            // operation() itself allocates or frees stays out of the difference.
            auto refuse = [&] {
                before = check_free_lists();
                error = obri_test::trapped([&] { back = restore_body_from_file(in.fp(), 1); });
                after = check_free_lists();
            };
            if (logging) {
                operation(refuse);
            } else {
                logging_off_scope quiet;
                refuse();
            }
            EXPECT_EQ(error, obri_test::error_number("kernel/kerndata/savres", c.expect)) << find_err_ident(error);
            EXPECT_EQ(back, nullptr);
            EXPECT_EQ(after, before) << "free-list items in use";
            // Equal totals could hide one item lost and another gained, so the kinds known to be
            // in the edge's file are also counted one by one, this time after the operation has
            // ended.
            EXPECT_EQ(in_use("edge"), edges);
            EXPECT_EQ(in_use("coedge"), coedges);
            EXPECT_EQ(in_use("point"), points);
        }
    }
    // The edge belongs to this body, so it goes with the tree and must not be lost separately.
    operation([&] { obri_test::lose_body_tree(wire); });
}

}  // namespace
