/*
 * Gives api_fix_blends rounds it must refuse and checks that the named error comes back with the
 * body unchanged and the round attributes still on their edges. The table builds its bodies inside
 * a trial, attaches the attributes, and compares topology walks from before and after the call. A
 * longer test drives a fillet through a separate lump, where the refusal comes only once the
 * result is checked, and compares the body with a copy. Two short tests tie message numbers to
 * their errors and texts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kernutil/option/option.h"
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
    // Called inside the trial and not when the table is built, so that the body is made under the
    // trial.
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
             // The diagonal ends on an end vertex of edge 11 and so brings the edges there from
             // three to four.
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
             // This edge is smooth as well, yet the curved support is the error expected.
             return setup{b.body, {spring[0]}, 1.0};
         },
         "RK_CURVED_SUPPORT"},
        {"a radius of 6 on a block 5 wide (the spring line leaves the face)",
         [] {
             obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 5, 10));
             // Edge 11 lies at x = 10, y = 5 here; on the face x = 10 the spring line would be at
             // y = 5 - 6 = -1.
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
            // Taken after the attributes are attached, so only what the call does can make a
            // difference.
            obri_test::topology_walk const before(s.body);
            body_counts const n = count(s.body);
            EXPECT_EQ(api_fix_blends(list).error_number(), rk_error(k.error));
            obri_test::topology_walk const after(s.body);
            EXPECT_EQ(after.faults.size(), 0u);
            EXPECT_EQ(before.order, after.order);
            EXPECT_EQ(count(s.body).faces, n.faces);
            for (EDGE *e : s.edges)
                EXPECT_NE(find_const_round(e), nullptr);
            // The good edge keeps its attribute as well: one bad edge refuses the whole list.
            for (EDGE *e : s.good)
                EXPECT_NE(find_const_round(e), nullptr);
        });
    }
}

// A round whose face would run through another part of the body is refused by the check of the
// result, and the frame puts the body back as it was. Called as the outermost frame, each board
// settling as it closes.
TEST_F(RoundkitTest, ARoundThroughAnotherLumpIsRefused) {
    option_header *settle = find_option("bb_immediate_close");
    // Popped at the end. The checks up to there are EXPECTs, which do not return, so they cannot
    // leave the option pushed; an ASSERT could.
    settle->push(1);
    // For radius 3 the post's near and far corners are about 2.12 and 3.54 from (7, 7), so the
    // surface cuts it. For radius 1, about (5, 5), its four corners are 0.71 away, inside the
    // circle and clear of the fill.
    for (double r : {1.0, 3.0}) {
        SCOPED_TRACE(r);
        prism_body l;
        EDGE *inner = nullptr;
        BODY *copy = nullptr;
        obri_test::in_board([&] {
            l = make_l_block(10);
            // A post in the inner corner, its own lump: the fillet of radius 3 (about (7, 7))
            // runs through it, the one of radius 1 passes by.
            prism_body post = make_prism({position(4.5, 4.5, 0), position(5.5, 4.5, 0), position(5.5, 5.5, 0),
                                          position(4.5, 5.5, 0)},
                                         10);
            LUMP *extra = post.body->lump();
            post.body->set_lump(nullptr);
            extra->set_body(l.body);
            // The old first lump has to be read before set_lump replaces it; the post then leads
            // the list.
            extra->set_next(l.body->lump());
            l.body->set_lump(extra);
            inner = l.edges[3 * 3 + 2];
            new ATTRIB_CONST_ROUND(inner, r);
            // Copied after the lump and the attribute are in place, to stand for the body as the
            // call meets it.
            EXPECT_TRUE(api_copy_body(l.body, copy).ok());
        });
        ENTITY_LIST list;
        list.add(inner);
        outcome const o = api_fix_blends(list);
        if (r < 2.0) {
            EXPECT_TRUE(o.ok()) << find_err_ident(o.error_number());
            EXPECT_EQ(faults(l.body), "");
        } else {
            EXPECT_EQ(o.error_number(), rk_error("RK_BAD_RESULT"));
            EXPECT_EQ(obri_test::compare_bodies(l.body, copy), "");
            EXPECT_NE(find_const_round(inner), nullptr);
        }
        obri_test::in_board([&] {
            obri_test::lose_body_tree(copy);
            obri_test::lose_body_tree(l.body);
        });
    }
    settle->pop();
}

TEST_F(RoundkitTest, TheResultCheckHasItsOwnMessage) {
    // Pins the number 16 itself, so renumbering the module's messages fails here even where the
    // identifier still resolves.
    EXPECT_EQ(blend_blending_errmod.message_code(16), rk_error("RK_BAD_RESULT"));
    EXPECT_STREQ(find_err_mess(rk_error("RK_BAD_RESULT")), "blend leaves the body unsound");
}

TEST_F(RoundkitTest, MessageFifteenIsTheVertexBlend) {
    EXPECT_EQ(blend_blending_errmod.message_code(15), rk_error("RK_VERTEX_BLEND"));
    EXPECT_STREQ(find_err_mess(rk_error("RK_VERTEX_BLEND")), "vertex blend not supported");
}

}  // namespace
