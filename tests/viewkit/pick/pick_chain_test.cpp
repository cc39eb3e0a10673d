/*
 * Checks pick_chain on the edges of a unit block: it collects connected candidate edges in walking
 * order, either from a first edge to a last one or, with no last edge, around a closed loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "viewkit/pick/pick_functions.h"

namespace {

class PickChain : public ModellerTest {
protected:
    obri_test::block_body block;
    void SetUp() override {
        ModellerTest::SetUp();
        entity_test::operation([&] { block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    }
    void TearDown() override {
        EXPECT_TRUE(api_del_entity(block.body).ok());
        ModellerTest::TearDown();
    }
    // The corners p and q must be joined by an edge of the block; their numbers then differ in one
    // binary digit, as 3 and 7 do.
    EDGE *edge(int p, int q) { return obri_test::block_detail::edge_between(block, p, q); }
    static std::vector<ENTITY *> entries(ENTITY_LIST const &l) {
        std::vector<ENTITY *> out;
        // Restarts the list's own iteration, so the result does not depend on an earlier walk
        // through the same list.
        l.init();
        while (ENTITY *e = l.next())
            out.push_back(e);
        return out;
    }
};

TEST_F(PickChain, ChainsRunFromTheFirstEdgeToTheLast) {
    // A path over the block's corners 0, 1, 3, 7, 6.
    EDGE *e1 = edge(0, 1), *e2 = edge(1, 3), *e3 = edge(3, 7), *e4 = edge(6, 7);
    struct {
        char const *what;
        EDGE *first, *last;
        std::vector<EDGE *> candidates;
        std::vector<ENTITY *> expected;
    } const cases[] = {
        {"forward, candidates out of order", e1, e4, {e3, e1, e4, e2}, {e1, e2, e3, e4}},
        {"from the other end", e4, e1, {e2, e3, e1, e4}, {e4, e3, e2, e1}},
        {"forward stops, the backward walk reaches", e3, e1, {e4, e2, e1}, {e3, e2, e1}},
        {"neighbours", e2, e3, {e2, e3}, {e2, e3}},
        {"one curve edge", e2, e4, {e4}, {e2}},
        {"no candidates", e2, e4, {}, {e2}},
    };
    // In the third case the walk from edge 3-7 first leaves by corner 7 and ends at 6 without
    // meeting the last edge. It then starts again by corner 3 and reaches edge 0-1, and the edge
    // 6-7 it passed is not in the result.
    for (auto const &c : cases) {
        ENTITY_LIST candidates, result;
        for (EDGE *e : c.candidates)
            candidates.add(e);
        int const n = pick_chain(c.first, c.last, &candidates, result);
        EXPECT_EQ(entries(result), c.expected) << c.what;
        EXPECT_EQ(n, (int)c.expected.size()) << c.what;
    }
    ENTITY_LIST result;
    // A null candidate list is treated like an empty one: the first edge alone.
    EXPECT_EQ(pick_chain(e1, e4, nullptr, result), 1);
    EXPECT_EQ(entries(result), std::vector<ENTITY *>{e1});
}

TEST_F(PickChain, OneEdgeOfAClosedLoopGivesTheLoop) {
    // The face z = 0: corners 0, 1, 3, 2.
    EDGE *e01 = edge(0, 1), *e13 = edge(1, 3), *e23 = edge(2, 3), *e02 = edge(0, 2);
    ENTITY_LIST candidates, result;
    // Edge 4-5 lies on the opposite face and touches none of the loop's edges, so it must be left
    // out.
    for (EDGE *e : {e23, e02, e01, e13, edge(4, 5)})
        candidates.add(e);
    EXPECT_EQ(pick_chain(e01, nullptr, &candidates, result), 4);
    EXPECT_EQ(entries(result), (std::vector<ENTITY *>{e01, e13, e23, e02}));
    // An open run through one edge ends on the first edge alone; earlier entries stay.
    ENTITY_LIST open, kept;
    kept.add(block.body);
    for (EDGE *e : {e13, e01, edge(3, 7)})
        open.add(e);
    // The returned 2 is the length of the whole list, counting the body put there beforehand, not
    // the number of edges added.
    EXPECT_EQ(pick_chain(e01, nullptr, &open, kept), 2);
    EXPECT_EQ(entries(kept), (std::vector<ENTITY *>{block.body, e01}));
}

}  // namespace
