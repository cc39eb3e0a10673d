/*
 * Joins wire bodies with do_boolean, whose first argument is the tool and whose second, the blank,
 * receives the result. The tests keep pointers to the tool's wires or lump from before the call
 * and then check that these same entities belong to the blank. Refused calls are run through
 * raised and must leave both bodies in place.
 */
#include <gtest/gtest.h>

#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/buildkit/make_wire.h"
#include "tests/outside/boolkit/squares.h"
#include "tests/support/block_body.h"

namespace {

using boolkit_test::BoolkitTest;
using boolkit_test::vertex_pos;

BODY *wire_through(std::initializer_list<position> pts) {
    // The elements of an initializer_list are const, so they are copied into a vector whose data()
    // gives a writable array.
    std::vector<position> p(pts);
    BODY *w = nullptr;
    outcome const r = api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), w);
    // An ASSERT macro needs a void function, so a failure is recorded here and w is returned
    // regardless.
    EXPECT_TRUE(r.ok());
    return w;
}

// Counts the wires hanging directly on the body. Wires inside shells aren't included, which the
// last test relies on.
int wire_count(BODY *b) {
    int n = 0;
    for (WIRE *w = b->wire(); w; w = w->next_in_list())
        ++n;
    return n;
}

TEST_F(BoolkitTest, UnionOfTwoWireBodiesKeepsBothInTheBlank) {
    boolkit_test::trial([] {
        // Repeating the first point closes the wire. Five points give the square's four edges and
        // four points the triangle's three, the seven counted below.
        BODY *blank = wire_through({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
        BODY *tool = wire_through({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}});
        // The triangle's own coordinates stay near the origin and the transform places it. The
        // union must therefore apply the shift of 5 to the geometry: the corner (2, 0, 0) has to
        // end at (7, 0, 0).
        tool->set_transform(new TRANSFORM(translate_transf(vector(5, 0, 0))));
        // Fetched before the union, because the wire changes owner and is followed from here on by
        // its own pointer.
        WIRE *triangle = tool->wire();
        do_boolean(tool, blank, UNION);
        EXPECT_EQ(wire_count(blank), 2);
        EXPECT_EQ(triangle->body(), blank);
        EXPECT_EQ(boolkit_test::body_faults(blank), "");
        obri_test::topology_walk w(blank);
        EXPECT_EQ(w.edges, 7);
        // The triangle's corners at their placed positions, in the blank's (identity) frame.
        position const want[3] = {{5, 0, 0}, {7, 0, 0}, {5, 2, 0}};
        COEDGE *c = triangle->coedge();
        for (position const &p : want) {
            EXPECT_LE((vertex_pos(c->start()) - p).len(), resabs);
            c = c->next();
        }
    });
}

TEST_F(BoolkitTest, UnionRefusesSolidsAndOtherTypesUnchanged) {
    struct refusal {
        char const *name;
        bool solid_tool;
        int type;
        // The error expected from each case, so a refusal for some other reason also fails the
        // test.
        char const *error;
    } const cases[] = {{"solid tool", true, 0, "BOOL_NOT_WIRE_BODIES"}, {"type 1", false, 1, "BOOL_TYPE_UNKNOWN"}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        boolkit_test::trial([&] {
            BODY *blank = wire_through({{0, 0, 0}, {1, 0, 0}});
            BODY *tool = k.solid_tool ? obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body
                                      : wire_through({{0, 0, 1}, {1, 0, 1}});
            int const err = boolkit_test::raised([&] { do_boolean(tool, blank, static_cast<BOOL_TYPE>(k.type)); });
            EXPECT_EQ(err, boolkit_test::boolkit_error(k.error));
            EXPECT_EQ(wire_count(blank), 1);
            // The refused tool must still own its content, a lump for the block or a wire
            // otherwise.
            EXPECT_TRUE(tool->lump() != nullptr || tool->wire() != nullptr);
        });
    }
}

}  // namespace

namespace {

// Wires standing in face-free shells of lumps join the blank with their lumps.
TEST_F(BoolkitTest, UnionTakesWiresInShells) {
    boolkit_test::trial([] {
        BODY *blank = wire_through({{0, 0, 0}, {1, 0, 0}});
        BODY *tool = wire_through({{0, 0, 1}, {1, 0, 1}});
        WIRE *w = tool->wire();
        auto *shell = new SHELL(nullptr, nullptr, nullptr);
        // The wire and shell, and the lump and body, refer to each other, so both directions are
        // set by hand.
        shell->set_wire(w);
        w->set_shell(shell);
        auto *lump = new LUMP(shell, nullptr);
        lump->set_body(tool);
        tool->set_lump(lump);
        // The wire now hangs in the shell. Left on the body's list too, it would be reachable by
        // two paths.
        tool->set_wire(nullptr);
        do_boolean(tool, blank, UNION);
        // The blank's own wire is the one counted. The tool's wire arrives inside its lump, which
        // is moved over as the same entity.
        EXPECT_EQ(wire_count(blank), 1);
        ASSERT_EQ(blank->lump(), lump);
        EXPECT_EQ(lump->body(), blank);
        EXPECT_EQ(lump->shell()->wire(), w);
        EXPECT_EQ(boolkit_test::body_faults(blank), "");
    });
}

}  // namespace
