#include <gtest/gtest.h>

#include "intersct/convexity/edge_convexity.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "tests/intersct/crossings_fixture.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

using EdgeConvexity = CrossingsTest;

// Edge 0 of the unit block runs along x at y 0, z 0, between face 2 (y = 0) and face 4 (z = 0).
// Face 2's surface is replaced to make the two faces meet in each way.
TEST_F(EdgeConvexity, Table) {
    struct Case {
        char const *what;
        int shape;  // 0 the block; 1 every face reversed; 2.. face 2 replaced
        bl_ed_convexity want;
    } const cases[] = {
        {"an outer edge of a block", 0, bl_ed_convex},
        {"the same faces with the material outside (faces and coedges reversed)", 1, bl_ed_concave},
        {"face 2 in face 4's plane: tangent, no curvature", 2, bl_ed_smooth},
        {"face 2 in that plane facing the other way: opposed, no curvature", 3, bl_ed_cusp},
        {"face 2 on a cylinder bulging out, tangent to face 4", 4, bl_ed_convex_smooth},
        {"face 2 on a cylinder hollowed in, tangent to face 4", 5, bl_ed_concave_smooth},
        {"face 2 on the bulging cylinder facing the other way: negative mean", 6, bl_ed_convex_cusp},
        {"face 2 outside the hollowing cylinder, facing the other way: positive mean", 7, bl_ed_concave_cusp},
    };
    for (Case const &c : cases) {
        obri_test::block_body b;
        in_board([&] {
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            FACE *f = b.faces[2];
            switch (c.shape) {
            case 1:
                for (FACE *g : b.faces)
                    g->set_sense(1);
                for (COEDGE *e : {b.edges[0]->coedge(), b.edges[0]->coedge()->partner()})
                    e->set_sense(!e->sense());
                break;
            case 2:
                f->set_geometry(new PLANE(position(0, 0, 0), unit_vector(0, 0, -1)));
                break;
            case 3:
                f->set_geometry(new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)));
                break;
            case 4:
            case 6:
                // About the line y 0, z 1 along x: through the edge with outward normal -z there.
                f->set_geometry(new CONE(position(0, 0, 1), x_axis, vector(0, 0, -1), 1.0, 0.0, 1.0));
                f->set_sense(c.shape == 6);
                break;
            case 5:
            case 7:
                // About the line y 0, z -1: reversed, the face on the inside of the tube has
                // normal -z at the edge; forward, +z.
                f->set_geometry(new CONE(position(0, 0, -1), x_axis, vector(0, 0, 1), 1.0, 0.0, 1.0));
                f->set_sense(c.shape == 5);
                break;
            }
        });
        EXPECT_STREQ(bl_ed_convexity_name(bl_edge_mid_convex(b.edges[0])), bl_ed_convexity_name(c.want)) << c.what;
        EXPECT_EQ(bl_edge_param_convex(b.edges[0], 0.25), c.want) << c.what;
        int const convex = c.want == bl_ed_convex || c.want == bl_ed_convex_smooth || c.want == bl_ed_convex_cusp;
        EXPECT_EQ(bl_edge_mid_cvx(b.edges[0]), convex) << c.what;
    }
}

// The inner edge of an L-shaped block (the L (0,0) (2,0) (2,1) (1,1) (1,2) (0,2) raised over
// z in [0, 1]): the vertical edge at (1, 1) between the face y = 1 (outward +y, x from 1 to 2)
// and the face x = 1 (outward +x, y from 1 to 2), each kept to its coedge on that edge. The
// edge runs up; the face y = 1 lies to the left of it going up, the face x = 1 going down.
TEST_F(EdgeConvexity, TheInnerEdgeOfAnLShapedBlockIsConcave) {
    EDGE *inner = nullptr, *outer = nullptr;
    in_board([&] {
        inner = new EDGE(new VERTEX(new APOINT(position(1, 1, 0))), new VERTEX(new APOINT(position(1, 1, 1))),
                         new STRAIGHT(position(1, 1, 0), z_axis), 0);
        new FACE(obri_test::round_detail::ring_loop(inner, 0), nullptr, new PLANE(position(1, 1, 0), y_axis), 0);
        new FACE(obri_test::round_detail::ring_loop(inner, 1), nullptr, new PLANE(position(1, 1, 0), x_axis), 0);
        // The outer edge at (2, 1): faces y = 1 (outward +y) and x = 2 (outward +x); the face
        // y = 1 lies to its left going down.
        outer = new EDGE(new VERTEX(new APOINT(position(2, 1, 0))), new VERTEX(new APOINT(position(2, 1, 1))),
                         new STRAIGHT(position(2, 1, 0), z_axis), 0);
        new FACE(obri_test::round_detail::ring_loop(outer, 1), nullptr, new PLANE(position(2, 1, 0), y_axis), 0);
        new FACE(obri_test::round_detail::ring_loop(outer, 0), nullptr, new PLANE(position(2, 1, 0), x_axis), 0);
    });
    EXPECT_EQ(bl_edge_mid_convex(inner), bl_ed_concave);
    EXPECT_EQ(bl_edge_mid_cvx(inner), 0);
    EXPECT_EQ(bl_edge_mid_convex(outer), bl_ed_convex);
    EXPECT_EQ(bl_edge_mid_cvx(outer), 1);
}

TEST_F(EdgeConvexity, AnEdgeWithoutTwoFacesIsUndefined) {
    obri_test::block_body b;
    EDGE *wire = nullptr;
    in_board([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        b.edges[0]->coedge()->partner()->set_partner(nullptr);
        b.edges[0]->coedge()->set_partner(nullptr);
        wire = new EDGE(b.vertices[0], b.vertices[7], nullptr, 0);
    });
    EXPECT_EQ(bl_edge_mid_convex(b.edges[0]), bl_ed_undefined);
    EXPECT_EQ(bl_edge_mid_convex(wire), bl_ed_undefined);
    EXPECT_EQ(bl_edge_mid_convex(nullptr), bl_ed_undefined);
    EXPECT_EQ(bl_edge_mid_cvx(wire), 0);
    EXPECT_STREQ(bl_ed_convexity_name(6), "convex_cusp");
    EXPECT_STREQ(bl_ed_convexity_name(9), "?");
}

}  // namespace
