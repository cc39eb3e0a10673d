#include <gtest/gtest.h>

#include <functional>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "tests/outside/roundkit/roundkit_test_support.h"

namespace {

using namespace roundkit_test;

// A body, the edges to round and the radius.
struct setup {
    BODY *body;
    std::vector<EDGE *> edges;
    double radius;
    // Edges already given a good round, listed first.
    std::vector<EDGE *> good = {};
};

struct refusal {
    char const *name;
    std::function<setup()> make;
    char const *error;
};

obri_test::block_body block() { return obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10)); }

TEST_F(RoundkitTest, RefusalsLeaveTheModel) {
    refusal const cases[] = {
        {"two listed edges sharing a vertex",
         [] {
             obri_test::block_body b = block();
             // Along z at x = y = 10 and along y at x = 10, z = 10.
             return setup{b.body, {b.edges[11], b.edges[7]}, 2.0};
         },
         "RK_VERTEX_BLEND"},
        {"a vertex of four edges",
         [] {
             obri_test::block_body b = block();
             split_face(b.faces[5], b.vertices[4], b.vertices[7]);
             return setup{b.body, {b.edges[11]}, 2.0};
         },
         "RK_VERTEX_BLEND"},
        {"a cylinder support",
         [] {
             obri_test::block_body b = block();
             EXPECT_EQ(round_edges({b.edges[11]}, 2.0), 0);
             // The spring edge between the blend and x = 10.
             std::vector<FACE *> f = blend_faces(b.body);
             std::vector<EDGE *> spring = edges_between(f[0], b.faces[1]);
             return setup{b.body, {spring[0]}, 1.0};
         },
         "RK_CURVED_SUPPORT"},
        {"a radius of 6 on a block 5 wide (the spring line leaves the face)",
         [] {
             obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 5, 10));
             return setup{b.body, {b.edges[11]}, 6.0};
         },
         "RK_RADIUS_TOO_BIG"},
        {"a radius of 11 on the block",
         [] {
             obri_test::block_body b = block();
             return setup{b.body, {b.edges[11]}, 11.0};
         },
         "RK_RADIUS_TOO_BIG"},
        {"the edge between coplanar faces",
         [] {
             obri_test::block_body b = block();
             EDGE *diagonal = split_face(b.faces[5], b.vertices[4], b.vertices[7]);
             return setup{b.body, {diagonal}, 1.0};
         },
         "RK_SMOOTH_EDGE"},
        {"a radius of 0",
         [] {
             obri_test::block_body b = block();
             return setup{b.body, {b.edges[11]}, 0.0};
         },
         "RK_BAD_RADIUS"},
        {"a good edge listed with a bad one",
         [] {
             obri_test::block_body b = block();
             new ATTRIB_CONST_ROUND(b.edges[0], 1.0);
             return setup{b.body, {b.edges[11]}, 11.0, {b.edges[0]}};
         },
         "RK_RADIUS_TOO_BIG"},
    };
    for (refusal const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            setup s = k.make();
            ENTITY_LIST list;
            for (EDGE *e : s.good)
                list.add(e);
            for (EDGE *e : s.edges) {
                new ATTRIB_CONST_ROUND(e, s.radius);
                list.add(e);
            }
            obri_test::topology_walk const before(s.body);
            body_counts const n = count(s.body);
            EXPECT_EQ(api_fix_blends(list).error_number(), rk_error(k.error));
            obri_test::topology_walk const after(s.body);
            EXPECT_EQ(after.faults.size(), 0u);
            EXPECT_EQ(before.order, after.order);
            EXPECT_EQ(count(s.body).faces, n.faces);
            for (EDGE *e : s.edges)
                EXPECT_NE(find_const_round(e), nullptr);
            for (EDGE *e : s.good)
                EXPECT_NE(find_const_round(e), nullptr);
        });
    }
}

TEST_F(RoundkitTest, MessageFifteenIsTheVertexBlend) {
    EXPECT_EQ(blend_blending_errmod.message_code(15), rk_error("RK_VERTEX_BLEND"));
    EXPECT_STREQ(find_err_mess(rk_error("RK_VERTEX_BLEND")), "vertex blend not supported");
}

}  // namespace
