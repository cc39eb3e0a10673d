#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facemover/api/shadow_taper.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using ShadowTaperTopology = FacemoverTest;

double const pi = 3.14159265358979323846;

int loop_size(LOOP *l) {
    int n = 0;
    COEDGE *c = l->start();
    do {
        ++n;
        c = c->next();
    } while (c && c != l->start() && n < 100);
    return n;
}

int loop_count(FACE *f) {
    int n = 0;
    for (LOOP *l = f->loop(); l; l = l->next())
        ++n;
    return n;
}

// A sheet bounded by one circle of radius 2 cut into three edges at 0, 120 and 240 degrees.
obri_test::lop_body three_edge_circle() {
    CURVE *c = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    std::vector<position> pts;
    for (int k = 0; k < 3; ++k)
        pts.push_back(position(2 * cos(2 * pi * k / 3), 2 * sin(2 * pi * k / 3), 0));
    return obri_test::make_sheet_body(pts, {c, c, c});
}

TEST_F(ShadowTaperTopology, AClosedRunOfTwoEdgeVerticesEndsWithTheTaperEdgeClosed) {
    trial([&] {
        obri_test::lop_body b = three_edge_circle();
        EDGE *e = b.edges[0];
        SHADOW_TAPER st;
        FACE *sf[1] = {b.faces[0]};
        EDGE *tw[1] = {e};
        EDGE *se[1] = {e};
        int cl[1] = {2};
        st.set_entries_for_test(1, sf, tw, se, cl);
        EXPECT_EQ(st.merge_out_vertices(), 1);
        EXPECT_EQ(e->start(), e->end()) << "closed on one vertex";
        EXPECT_EQ(e->start()->edge(), e);
        for (FACE *f : b.faces) {
            ASSERT_EQ(loop_count(f), 1);
            EXPECT_EQ(loop_size(f->loop()), 1);
            EXPECT_EQ(f->loop()->start()->edge(), e);
        }
        EXPECT_EQ(e->coedge()->partner()->partner(), e->coedge());
        EXPECT_NEAR(e->param_range().length(), 2 * pi, 1e-9) << "the whole circle";
    });
}

TEST_F(ShadowTaperTopology, ARunStopsAtASilhouetteEdge) {
    trial([&] {
        obri_test::lop_body b = three_edge_circle();
        EDGE *e = b.edges[0];
        SHADOW_TAPER st;
        // Edge 2 is the silhouette edge of a second entry: only edge 1 is absorbed.
        FACE *sf[2] = {b.faces[0], b.faces[1]};
        EDGE *tw[2] = {e, nullptr};
        EDGE *se[2] = {e, b.edges[2]};
        int cl[2] = {2, 1};
        st.set_entries_for_test(2, sf, tw, se, cl);
        EXPECT_EQ(st.merge_out_vertices(), 1);
        EXPECT_NE(e->start(), e->end());
        EXPECT_EQ(loop_size(b.faces[0]->loop()), 2);
        EXPECT_EQ(loop_size(b.faces[1]->loop()), 2);
    });
}

TEST_F(ShadowTaperTopology, AVertexOfThreeEdgesIsNotMergedOut) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        EDGE *e = b.edges[0];
        VERTEX *v = e->end();
        EXPECT_EQ(merge_out_vertex(v, e), 0);
        EXPECT_EQ(e->end(), v);
        EXPECT_EQ(merge_out_vertex(b.vertices[7], e), 0) << "not an end of the edge";
    });
}

TEST_F(ShadowTaperTopology, AFullCircleGetsASheetFaceWithTwoLoopsAndItsOwnVertex) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(3, 5, 1);
        EDGE *e = b.edges[1];
        VERTEX *old = e->start();
        SHADOW_TAPER st;
        FACE *s = st.split_edge(e, nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(loop_count(s), 2);
        LOOP *l1 = s->loop(), *l2 = l1->next();
        EXPECT_EQ(loop_size(l1), 1);
        EXPECT_EQ(loop_size(l2), 1);
        EDGE *e1 = l1->start()->edge(), *e2 = l2->start()->edge();
        EXPECT_TRUE((e1 == e) != (e2 == e)) << "one loop on the edge, one on its copy";
        EDGE *copy = e1 == e ? e2 : e1;
        EXPECT_NE(copy->start(), old) << "the copy has its own vertex";
        EXPECT_EQ(copy->start(), copy->end());
        EXPECT_EQ(copy->start()->geometry(), old->geometry()) << "sharing the point";
        EXPECT_EQ(e->start(), old);
        // Each old face now meets the sheet, not the other face.
        for (EDGE *x : {e, copy}) {
            COEDGE *c = x->coedge();
            EXPECT_EQ(c->partner()->partner(), c);
            FACE *f0 = c->loop()->face(), *f1 = c->partner()->loop()->face();
            EXPECT_TRUE((f0 == s) != (f1 == s));
        }
        EXPECT_EQ(s->shell(), b.faces[0]->shell());
        EXPECT_EQ(s->geometry()->equation().type(), b.faces[1]->geometry()->equation().type());
    });
}

TEST_F(ShadowTaperTopology, AnOpenEdgeGetsOneLoopAndZeroLengthEdgesAtBothEnds) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        EDGE *e = b.edges[0];
        VERTEX *vs = e->start(), *ve = e->end();
        SHADOW_TAPER st;
        FACE *s = st.split_edge(e, nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(loop_count(s), 1);
        LOOP *l = s->loop();
        ASSERT_EQ(loop_size(l), 4);
        int zero = 0;
        EDGE *copy = nullptr;
        COEDGE *c = l->start();
        do {
            EDGE *x = c->edge();
            EXPECT_EQ(c->partner()->partner(), c);
            if (x != e) {
                EXPECT_EQ(c->next()->start(), c->end());
                if ((x->start_pos() - x->end_pos()).len() < 1e-12 && x->start() != x->end())
                    ++zero;
                else
                    copy = x;
            }
            c = c->next();
        } while (c != l->start());
        EXPECT_EQ(zero, 2) << "a zero-length edge at each end";
        // At each end one of the edge and its copy keeps the old vertex, the other has its own.
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(e->start(), copy->start());
        EXPECT_TRUE(e->start() == vs || copy->start() == vs);
        EXPECT_NE(e->end(), copy->end());
        EXPECT_TRUE(e->end() == ve || copy->end() == ve);
        EXPECT_EQ(copy->start()->geometry(), vs->geometry());
    });
}

}  // namespace
