#include <gtest/gtest.h>

#include "intersct/convexity/edge_convexity.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"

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
