#include <gtest/gtest.h>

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
#include "kernel/kernutil/errorsys/errorsys.h"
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
using facemover_test::loop_size;
using obri_test::trial;
using obri_test::block_detail::edge_between;
using obri_test::lop_detail::loop_of;

using LopMerge = FacemoverTest;

VERTEX *vertex_at(double x, double y) { return new VERTEX(new APOINT(position(x, y, 0))); }

EDGE *line(VERTEX *a, VERTEX *b) {
    position const p = a->geometry()->coords(), q = b->geometry()->coords();
    return new EDGE(a, b, new STRAIGHT(p, normalise(q - p)), 0);
}

FACE *flat_face(LOOP *l, double up) {
    return new FACE(l, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, up)), 0);
}

int loops_of(FACE *f) {
    int n = 0;
    for (LOOP *l = f->loop(); l; l = l->next())
        ++n;
    return n;
}

std::string faults(BODY *b) {
    obri_test::topology_walk w(b);
    std::string s;
    for (std::string const &f : w.faults)
        s += f + "; ";
    return s;
}

// The unit sheet with a slit inside its top face: an edge whose two coedges are a loop of their
// own (of one sense twice when same_sense is set).
struct slit_sheet {
    obri_test::lop_body sheet;
    EDGE *slit;
    explicit slit_sheet(bool same_sense = false) {
        sheet = obri_test::make_sheet_body({position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)},
                                           {new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)),
                                            new STRAIGHT(position(2, 0, 0), unit_vector(0, 1, 0)),
                                            new STRAIGHT(position(2, 2, 0), unit_vector(-1, 0, 0)),
                                            new STRAIGHT(position(0, 2, 0), unit_vector(0, -1, 0))});
        slit = line(vertex_at(0.5, 0.5), vertex_at(1, 1));
        LOOP *l = loop_of({slit, slit}, {0, same_sense ? 0 : 1});
        sheet.faces[0]->loop()->set_next(l);
        l->set_face(sheet.faces[0]);
    }
};

// A face F with two loops, A to B along e then back along e1, and B to A along e again then
// back along e2; a face G closing e1 and e2.
struct two_loop_face {
    BODY *body;
    FACE *f;
    EDGE *e;
    two_loop_face() {
        VERTEX *a = vertex_at(0, 0), *b = vertex_at(1, 0);
        e = line(a, b);
        EDGE *e1 = line(b, a), *e2 = line(a, b);
        LOOP *l1 = loop_of({e, e1}, {0, 0});
        l1->set_next(loop_of({e, e2}, {1, 0}));
        f = flat_face(l1, 1);
        FACE *g = flat_face(loop_of({e1, e2}, {1, 1}), -1);
        f->set_next(g);
        body = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
    }
};

// The 4-square sheet with a square hole [1, 3]^2 whose top face is one keyhole ring: the outer
// square, the bridge from (0, 0) to (1, 1), the hole clockwise, the bridge back. The bottom
// face closes the outer square, a third face the hole.
struct keyhole {
    BODY *body;
    FACE *top;
    EDGE *bridge;
    keyhole() {
        VERTEX *o[4] = {vertex_at(0, 0), vertex_at(4, 0), vertex_at(4, 4), vertex_at(0, 4)};
        VERTEX *in[4] = {vertex_at(1, 1), vertex_at(1, 3), vertex_at(3, 3), vertex_at(3, 1)};
        std::vector<EDGE *> oe, ie;
        for (int k = 0; k < 4; ++k) {
            oe.push_back(line(o[k], o[(k + 1) % 4]));
            ie.push_back(line(in[k], in[(k + 1) % 4]));
        }
        bridge = line(o[0], in[0]);
        top = flat_face(loop_of({oe[0], oe[1], oe[2], oe[3], bridge, ie[0], ie[1], ie[2], ie[3], bridge},
                                {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
                        1);
        FACE *bottom = flat_face(loop_of({oe[3], oe[2], oe[1], oe[0]}, {1, 1, 1, 1}), -1);
        FACE *hole = flat_face(loop_of({ie[3], ie[2], ie[1], ie[0]}, {1, 1, 1, 1}), -1);
        top->set_next(bottom);
        bottom->set_next(hole);
        body = new BODY(new LUMP(new SHELL(top, nullptr, nullptr), nullptr));
    }
};

TEST_F(LopMerge, AnEdgeThatIsAWholeLoopGoesWithItsLoopAndVertices) {
    trial([] {
        slit_sheet s;
        ENTITY_LIST vertices;
        VERTEX *a = s.slit->start(), *b = s.slit->end();
        vertices.add(a);
        int gone = 7;
        ASSERT_EQ(lop_merge_edge(s.slit, vertices, gone), 1);
        EXPECT_EQ(gone, 0);
        EXPECT_EQ(loops_of(s.sheet.faces[0]), 1);
        EXPECT_EQ(vertices.lookup(a), -1);
        EXPECT_EQ(vertices.lookup(b), -1);
        EXPECT_EQ(faults(s.sheet.body), "");
    });
}

TEST_F(LopMerge, CoedgesOfOneSenseAreRefusedWithNothingChanged) {
    trial([] {
        slit_sheet s(true);
        obri_test::topology_walk before(s.sheet.body);
        ENTITY_LIST vertices;
        int gone = 0;
        EXPECT_EQ(lop_merge_edge(s.slit, vertices, gone), 0);
        obri_test::topology_walk after(s.sheet.body);
        EXPECT_EQ(before.order, after.order);
        EXPECT_EQ(vertices.iteration_count(), 0);
        // Each operator refuses a configuration it does not handle.
        EXPECT_EQ(lop_keml(s.slit->coedge()), 0) << "next to each other";
        int v = 0;
        EXPECT_EQ(lop_kel(s.slit, gone, v), 0) << "one loop";
        EXPECT_EQ(lop_kevvl(s.sheet.edges[0]->coedge()), 0) << "not a loop of two";
        obri_test::topology_walk still(s.sheet.body);
        EXPECT_EQ(before.order, still.order);
    });
}

TEST_F(LopMerge, AnEdgeBetweenTwoLoopsOfOneFaceJoinsThem) {
    trial([] {
        two_loop_face t;
        ASSERT_EQ(faults(t.body), "");
        ASSERT_EQ(loops_of(t.f), 2);
        ENTITY_LIST vertices;
        int gone = 7;
        ASSERT_EQ(lop_merge_edge(t.e, vertices, gone), 1);
        EXPECT_EQ(gone, 0);
        ASSERT_EQ(loops_of(t.f), 1);
        EXPECT_EQ(loop_size(t.f->loop()), 2);
        EXPECT_EQ(vertices.iteration_count(), 2);
        EXPECT_EQ(faults(t.body), "");
    });
}

TEST_F(LopMerge, AnEdgeApartInOneLoopSplitsIt) {
    trial([] {
        keyhole k;
        ASSERT_EQ(faults(k.body), "");
        LOOP *old = k.top->loop();
        ENTITY_LIST vertices;
        int gone = 7;
        ASSERT_EQ(lop_merge_edge(k.bridge, vertices, gone), 1);
        EXPECT_EQ(gone, 0);
        ASSERT_EQ(loops_of(k.top), 2);
        EXPECT_NE(k.top->loop(), old) << "the new loop first";
        EXPECT_EQ(k.top->loop()->next(), old);
        EXPECT_EQ(loop_size(k.top->loop()), 4);
        EXPECT_EQ(loop_size(old), 4);
        EXPECT_EQ(vertices.iteration_count(), 2);
        EXPECT_EQ(faults(k.body), "");
    });
}

// One vertex A and three closed edges e, f, g at it; the face's ring runs e, f, e back, g and
// starts at g. Killing e leaves two rings, f alone and g alone: the new loop must take the ring
// the old loop does not start in, whichever coedge that starts at.
TEST_F(LopMerge, SplittingARingAtOneVertexKeepsEachRingItsLoop) {
    trial([] {
        VERTEX *a = vertex_at(0, 0);
        auto closed = [&](double r) {
            return new EDGE(a, a, new ELLIPSE(position(r, 0, 0), unit_vector(0, 0, 1), vector(-r, 0, 0), 1.0), 0);
        };
        EDGE *e = closed(1), *f = closed(2), *g = closed(3);
        LOOP *ring = loop_of({e, f, e, g}, {0, 0, 1, 0});
        COEDGE *gc = ring->start()->previous();
        ASSERT_EQ(gc->edge(), g);
        ring->set_start(gc);
        FACE *face = flat_face(ring, 1);
        LOOP *lf = loop_of({f}, {1});
        lf->set_next(loop_of({g}, {1}));
        face->set_next(flat_face(lf, -1));
        BODY *body = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
        ASSERT_EQ(faults(body), "");
        ASSERT_EQ(lop_keml(e->coedge()), 1);
        ASSERT_EQ(loops_of(face), 2);
        for (LOOP *l = face->loop(); l; l = l->next()) {
            EXPECT_EQ(loop_size(l), 1);
            EXPECT_EQ(l->start()->loop(), l) << "the ring's coedges name their loop";
        }
        EXPECT_NE(face->loop()->start()->edge(), face->loop()->next()->start()->edge());
        EXPECT_EQ(faults(body), "");
    });
}

// Two faces of a sheet are one when their edge goes: the bottom merged into the top.
TEST_F(LopMerge, AnEdgeBetweenTwoFacesMergesThem) {
    trial([] {
        slit_sheet s;
        ENTITY_LIST vertices;
        int gone = 0;
        ASSERT_EQ(lop_merge_edge(s.sheet.edges[0], vertices, gone), 1);
        EXPECT_EQ(gone, 1);
        obri_test::topology_walk w(s.sheet.body);
        EXPECT_EQ(w.faces, 1);
        EXPECT_EQ(faults(s.sheet.body), "");
    });
}

// The two edges along one line at (1, 0, 0) become one: the edge after the vertex survives, now
// from (0, 0, 0), and the list names it instead of the absorbed one.
TEST_F(LopMerge, ATwoEdgeVertexGoes) {
    trial([] {
        CURVE *bottom = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
        obri_test::lop_body sq = obri_test::make_sheet_body(
            {position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)},
            {bottom, bottom, new STRAIGHT(position(2, 0, 0), unit_vector(0, 1, 0)),
             new STRAIGHT(position(2, 2, 0), unit_vector(-1, 0, 0)),
             new STRAIGHT(position(0, 2, 0), unit_vector(0, -1, 0))});
        ENTITY_LIST edges;
        edges.add(sq.edges[0]);
        ASSERT_EQ(merge_two_edge_vertex(sq.vertices[1], &edges), 1);
        EXPECT_EQ(sq.edges[1]->start(), sq.vertices[0]);
        EXPECT_EQ(edges.lookup(sq.edges[0]), -1);
        EXPECT_GE(edges.lookup(sq.edges[1]), 0);
        EXPECT_EQ(loop_size(sq.faces[0]->loop()), 4);
        EXPECT_EQ(faults(sq.body), "");
        // A corner has three edges... here two, but closed edges and lone coedges are refused.
        EXPECT_EQ(merge_two_edge_vertex(nullptr, nullptr), 0);
    });
}

}  // namespace

namespace {

// The face table seen by boolkit's callback.
TEST_F(LopMerge, TheFaceTableOfTheMergeCallback) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *top = b.faces[5], *back = b.faces[3], *front = b.faces[2], *side = b.faces[1];
        FACE *faces[2] = {top, back};
        {
            lop_face_table table(2, faces);
            EXPECT_EQ(merge_face_allowed(side, top), 0) << "an operation face never goes into another";
            EXPECT_EQ(merge_face_allowed(top, side), 1);
            EXPECT_EQ(merge_face_allowed(front, side), 1);
            EXPECT_EQ(merge_face_allowed(top, back), 1);
            EXPECT_EQ(faces[1], nullptr) << "the slot of the face gone cleared";
        }
        // A raise while a table is set leaves none behind; a table set inside another puts the
        // outer one back.
        FACE *again[1] = {top};
        EXPECT_EQ(obri_test::trapped([&] {
                      lop_face_table table(1, again);
                      sys_error(lop_code("LOP_TWK_INTERNAL"));
                  }),
                  lop_code("LOP_TWK_INTERNAL"));
        EXPECT_EQ(merge_face_allowed(side, top), 1) << "no table left";
        {
            lop_face_table outer(1, again);
            {
                FACE *inner_faces[1] = {side};
                lop_face_table inner(1, inner_faces);
                EXPECT_EQ(merge_face_allowed(top, side), 0);
            }
            EXPECT_EQ(merge_face_allowed(side, top), 0) << "the outer table back";
        }
    });
}

}  // namespace
