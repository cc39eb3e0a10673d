#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_edge_cvty.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_merge.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;
using obri_test::block_detail::edge_between;

using TweakMerge = FacemoverTest;

std::string faults(BODY *b) {
    obri_test::topology_walk w(b);
    std::string s;
    for (std::string const &f : w.faults)
        s += f + "; ";
    return s;
}

// The top and the back of the 2-block both go onto the plane y + z = 4 (outward along
// (0, 1, 1)): the edge between them has nothing to intersect and goes in phase 4, the back
// leaving the face array, after every other edge of both faces has recorded its convexity.
TEST_F(TweakMerge, TwoFacesOntoOnePlaneMergeInPhaseFour) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *top = b.faces[5], *back = b.faces[3];
        SURFACE *slope = make_surface(plane(position(0, 2, 2), normalise(vector(0, 1, 1))));
        FACE *faces[2] = {top, back};
        SURFACE *tools[2] = {slope, slope};
        int ok = 0;
        TWEAK t(2, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(t.check(), 1);
        EDGE *shared = edge_between(b, 6, 7);
        EXPECT_EQ(tweak_to_same_kind(shared->coedge(), &t), 2);
        // Away from the corners left with two edges, which are joined afterwards.
        std::vector<EDGE *> far = {edge_between(b, 4, 5), edge_between(b, 2, 3)};
        ASSERT_EQ(t.merge(), 1);
        EXPECT_EQ(t.n_faces(), 2) << "not on one surface before the operation";
        ASSERT_EQ(t.tweaking_to_same(), 1);
        EXPECT_EQ(t.edges_to_merge_count(), 0) << "taken out when merged";
        ASSERT_EQ(t.n_faces(), 1);
        EXPECT_EQ(t.face(0), top);
        for (EDGE *e : far)
            EXPECT_NE(find_lop_cvty_attrib(e), nullptr);
        EXPECT_EQ(faults(b.body), "");
        obri_test::topology_walk w(b.body);
        EXPECT_EQ(w.faces, 5);
        EXPECT_EQ(w.vertices, 6) << "the corners left with two edges on one new line joined";
        EXPECT_EQ(t.merge_faces_tweaked_to_same(), 1) << "nothing left for phase 11";
    });
}

// The block with its top split along x = 1 into two faces on z = 2, both going to z = 3: the
// split edge is merged before the operation, once, and the vertices it leaves with two edges
// on one line go too.
TEST_F(TweakMerge, FacesAlreadyOnOneSurfaceMergeInPhaseTwo) {
    trial([] {
        obri_test::lop_body b = obri_test::make_polyhedron_body(
            {position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0), position(0, 0, 2),
             position(2, 0, 2), position(2, 2, 2), position(0, 2, 2), position(1, 0, 2), position(1, 2, 2)},
            {{0, 3, 2, 1}, {0, 1, 5, 8, 4}, {1, 2, 6, 5}, {2, 3, 7, 9, 6}, {3, 0, 4, 7}, {4, 8, 9, 7}, {8, 5, 6, 9}});
        ASSERT_EQ(faults(b.body), "");
        SURFACE *up = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        FACE *faces[2] = {b.faces[5], b.faces[6]};
        SURFACE *tools[2] = {up, up};
        int ok = 0;
        TWEAK t(2, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
        ASSERT_EQ(t.check(), 1);
        ASSERT_EQ(t.merge(), 1);
        EXPECT_EQ(t.merged(), 1);
        ASSERT_EQ(t.n_faces(), 1);
        obri_test::topology_walk w(b.body);
        EXPECT_EQ(w.faces, 6);
        EXPECT_EQ(w.vertices, 8) << "the split's ends went with it";
        EXPECT_EQ(faults(b.body), "");
        // Once only: a second call finds nothing to do.
        EXPECT_EQ(t.merge(), 1);
        obri_test::topology_walk again(b.body);
        EXPECT_EQ(w.order, again.order);
    });
}

// The top goes onto the plane of the untouched back y = 2: their edge keeps its curve (a fixed
// attribute), its vertices keep their points, and it goes only in phase 11, the back merged
// into the top: the callback refuses the other way round.
TEST_F(TweakMerge, OneFaceOntoItsNeighboursPlaneMergesInPhaseEleven) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *top = b.faces[5], *back = b.faces[3];
        SURFACE *onto = make_surface(plane(position(0, 2, 0), unit_vector(0, 1, 0)));
        int ok = 0;
        TWEAK t(1, &top, &onto, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
        ASSERT_EQ(t.check(), 1);
        EDGE *shared = edge_between(b, 6, 7);
        EXPECT_EQ(tweak_to_same_kind(shared->coedge(), &t), 1);
        ASSERT_EQ(t.merge(), 1);
        ASSERT_EQ(t.tweaking_to_same(), 1);
        ATTRIB_LOP_EDGE *a = find_lop_attrib(shared);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->fixed(), 1);
        EXPECT_EQ(a->cu(), shared->geometry());
        EXPECT_GE(t.edges_to_merge_lookup(shared), 0);
        EXPECT_EQ(t.edges_to_merge_count(), 1);
        for (VERTEX *v : {b.vertices[6], b.vertices[7]}) {
            ATTRIB_LOP_VERTEX *va = find_lop_attrib(v);
            ASSERT_NE(va, nullptr);
            EXPECT_EQ(va->fixed(), 1);
        }
        EXPECT_EQ(t.n_faces(), 1);
        // The solution phases put the tool on the face; then phase 11 merges.
        top->set_geometry(onto);
        EXPECT_EQ(t.merge_faces_tweaked_to_same(), 1);
        ASSERT_EQ(t.n_faces(), 1);
        EXPECT_EQ(t.face(0), top) << "the operation's face is kept";
        obri_test::topology_walk w(b.body);
        EXPECT_EQ(w.faces, 5);
        bool back_left = false;
        for (ENTITY *e : w.order)
            back_left = back_left || e == back;
        EXPECT_FALSE(back_left);
        EXPECT_EQ(faults(b.body), "");
    });
}

// Mergeable edges: between faces on one surface that stay on one surface, without an edge
// attribute.
TEST_F(TweakMerge, FacesMergeable) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *top = b.faces[5], *back = b.faces[3];
        // The back put on the top's plane for the question's sake.
        back->set_geometry(make_surface(plane(position(0, 0, 2), unit_vector(0, 0, 1))));
        SURFACE *up = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        FACE *faces[2] = {top, back};
        SURFACE *tools[2] = {up, up};
        int ok = 0;
        TWEAK t(2, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
        EDGE *shared = edge_between(b, 6, 7);
        int m = 7;
        EXPECT_EQ(t.faces_mergeable(shared->coedge(), m), 1);
        EXPECT_EQ(m, 1);
        new ATTRIB_LOP_EDGE(shared);
        EXPECT_EQ(t.faces_mergeable(shared->coedge(), m), 1);
        EXPECT_EQ(m, 0) << "an edge attribute";
        EDGE *other = edge_between(b, 5, 7);
        EXPECT_EQ(t.faces_mergeable(other->coedge(), m), 1);
        EXPECT_EQ(m, 0) << "different surfaces";
    });
}

}  // namespace
