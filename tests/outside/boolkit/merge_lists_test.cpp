/*
 * Checks merge_edge_list and merge_vertex_list on a block with cut faces, a lone cylinder face and
 * a wire of two edges. The edge merge takes seams out of the model and collects the vertices left
 * between two halves of an edge; the vertex merge takes that list and joins the halves. Both
 * accept a callback to steer them, which here is a plain function whose answer depends on
 * variables at namespace scope, so a test sets these before the call and clears them after the
 * trial. Results are judged by topology counts, by which pointers survive and by an empty string
 * from body_faults.
 */
#include <gtest/gtest.h>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/outside/boolkit/cut_block.h"

namespace {

using boolkit_test::BoolkitTest;
using boolkit_test::cut_block;
using boolkit_test::make_cut_block;
using boolkit_test::vertex_pos;

struct counts {
    int faces, edges, vertices;
};

counts count(BODY *b) {
    obri_test::topology_walk w(b);
    return {w.faces, w.edges, w.vertices};
}

// A plain block has 6 faces, 12 edges and 8 vertices. Four seams add 4 faces, 4 seam edges and 4
// vertices, and the 4 block edges they end on are split in two, hence 10, 20 and 12. Euler's
// formula holds: 12 - 20 + 10 = 2.
TEST_F(BoolkitTest, CutBlockHasTenFaces) {
    boolkit_test::trial([] {
        cut_block cb = make_cut_block();
        EXPECT_EQ(boolkit_test::body_faults(cb.block.body), "");
        counts const n = count(cb.block.body);
        EXPECT_EQ(n.faces, 10);
        EXPECT_EQ(n.edges, 20);
        EXPECT_EQ(n.vertices, 12);
    });
}

TEST_F(BoolkitTest, SeamMergesGiveSixFacesAndVertexMergesTheBlockAgain) {
    boolkit_test::trial([] {
        cut_block cb = make_cut_block();
        ENTITY_LIST edges, vertices;
        for (EDGE *s : cb.seams)
            edges.add(s);
        edges.add(cb.block.edges[0]);  // between two different planes: left
        // Being in the list is no order to merge: the block edge must come through because the
        // surfaces on its two sides differ.
        merge_edge_list(edges, vertices, nullptr);
        EXPECT_EQ(boolkit_test::body_faults(cb.block.body), "");
        counts const n = count(cb.block.body);
        EXPECT_EQ(n.faces, 6);
        // The 4 seams go from the 20 edges, but the 12 vertices stay, because the middles still
        // separate the halves of the split edges. They are reported in the list for the second
        // merge.
        EXPECT_EQ(n.edges, 16);
        EXPECT_EQ(n.vertices, 12);
        EXPECT_EQ(vertices.iteration_count(), 4);
        for (VERTEX *m : cb.middles)
            EXPECT_GE(vertices.lookup(m), 0);
        // The block's own faces are the survivors of the merges, so the pointers in cb.block.faces
        // still lead into the body.
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(cb.block.faces[f]->shell(), cb.block.body->lump()->shell());

        // Takes the list just filled by the edge merge; joining the halves at the 4 middles brings
        // 16 edges and 12 vertices down to 12 and 8.
        merge_vertex_list(vertices, nullptr, NULL_REF);
        EXPECT_EQ(boolkit_test::body_faults(cb.block.body), "");
        BODY *fresh = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10)).body;
        EXPECT_EQ(obri_test::compare_bodies(cb.block.body, fresh), "");
        // The split edges survive, each with its whole range again.
        obri_test::topology_walk w(cb.block.body);
        for (int k = 0; k < 4; ++k) {
            EDGE *e = cb.block.edges[8 + k];
            // An ASSERT, since an edge the walk did not find must not be asked for its range on
            // the next line.
            ASSERT_GE(w.index(e), 0);
            EXPECT_NEAR(e->param_range().length(), 10.0, resabs);
        }
    });
}

TEST_F(BoolkitTest, EdgeMergeTakesTheNullVertexList) {
    boolkit_test::trial([] {
        cut_block cb = make_cut_block();
        ENTITY_LIST edges;
        for (EDGE *s : cb.seams)
            edges.add(s);
        // The null reference stands for a caller who does not want the vertices; the faces must
        // merge from 10 to 6 just the same.
        merge_edge_list(edges, NULL_REF, nullptr);
        EXPECT_EQ(count(cb.block.body).faces, 6);
        EXPECT_EQ(boolkit_test::body_faults(cb.block.body), "");
    });
}

// The callback's face to refuse as the one gone, and what it was asked.
FACE *refused_gone = nullptr;
// When set, both orders are refused, whatever refused_gone holds.
bool refuse_all = false;
int asked = 0;

// Nonzero lets the merge go ahead. With refused_gone set to the added face, the offer to remove
// that face returns 0 and the offer to remove its neighbour returns 1, so one seam costs two
// calls.
int refusing(FACE *, FACE *gone) {
    ++asked;
    return !refuse_all && gone != refused_gone;
}

TEST_F(BoolkitTest, RefusedMergeIsTriedTheOtherWay) {
    boolkit_test::trial([] {
        cut_block cb = make_cut_block();
        FACE *original = cb.block.faces[0], *added = cb.new_faces[0];
        refused_gone = added;  // the first order offered: the original kept, the new one gone
        refuse_all = false;
        asked = 0;
        ENTITY_LIST edges, vertices;
        edges.add(cb.seams[0]);
        merge_edge_list(edges, vertices, refusing);
        EXPECT_EQ(asked, 2);
        // One seam merged takes 10 faces to 9. The added face is the one left in the shell, with a
        // single loop round the joined area.
        EXPECT_EQ(count(cb.block.body).faces, 9);
        EXPECT_EQ(added->shell(), cb.block.body->lump()->shell());
        EXPECT_EQ(added->loop()->next(), nullptr);
        (void)original;
        EXPECT_EQ(boolkit_test::body_faults(cb.block.body), "");
    });
    // Cleared so that no later test compares against a face that belonged to this one.
    refused_gone = nullptr;
}

TEST_F(BoolkitTest, RefusedBothWaysTheEdgeStays) {
    boolkit_test::trial([] {
        cut_block cb = make_cut_block();
        refuse_all = true;
        asked = 0;
        ENTITY_LIST edges, vertices;
        edges.add(cb.seams[0]);
        merge_edge_list(edges, vertices, refusing);
        // One call for each order of the two faces; after the second refusal the seam keeps its
        // coedge and no vertex is reported.
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(count(cb.block.body).faces, 10);
        EXPECT_NE(cb.seams[0]->coedge(), nullptr);
        EXPECT_EQ(vertices.iteration_count(), 0);
    });
    refuse_all = false;
}

// A lone cylinder face of radius 1 and height 1, its loop: bottom circle, seam up, top circle
// back, seam down.
TEST_F(BoolkitTest, SeamOfOneFaceIsLeft) {
    boolkit_test::trial([] {
        auto *v0 = new VERTEX(new APOINT(position(1, 0, 0)));
        auto *v1 = new VERTEX(new APOINT(position(1, 0, 1)));
        auto *bottom = new EDGE(v0, v0, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0);
        auto *top = new EDGE(v1, v1, new ELLIPSE(position(0, 0, 1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0);
        auto *seam = new EDGE(v0, v1, new STRAIGHT(position(1, 0, 0), unit_vector(0, 0, 1)), 0);
        v0->add_edge(bottom);
        v1->add_edge(top);
        auto *c0 = new COEDGE(bottom, 0, nullptr, nullptr);
        auto *c1 = new COEDGE(seam, 0, c0, nullptr);
        auto *c2 = new COEDGE(top, 1, c1, nullptr);
        // Given both neighbours, the last coedge closes the ring. The seam edge now has two
        // coedges, c1 and c3, in the same loop.
        auto *c3 = new COEDGE(seam, 1, c2, c0);
        auto *f = new FACE(new LOOP(c0, nullptr), nullptr,
                           new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0), 0);
        BODY *b = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
        ENTITY_LIST edges, vertices;
        for (EDGE *e : {bottom, seam, top})
            edges.add(e);
        // The surfaces on both sides of the seam agree, yet they are one face, so there is no
        // second face to absorb. The circles have one coedge each and so no neighbour at all. The
        // ring must come out exactly as built.
        merge_edge_list(edges, vertices, nullptr);
        EXPECT_EQ(f->loop()->start(), c0);
        EXPECT_EQ(c0->next(), c1);
        EXPECT_EQ(c1->next(), c2);
        EXPECT_EQ(c2->next(), c3);
        EXPECT_EQ(c3->next(), c0);
        EXPECT_EQ(seam->coedge(), c1);
        EXPECT_EQ(vertices.iteration_count(), 0);
        EXPECT_EQ(boolkit_test::body_faults(b), "");
    });
}

// Two straight edges (0,0,0)-(1,0,0)-(3,0,0) of a wire, or bent at the middle vertex.
struct two_edges {
    BODY *body;
    EDGE *e1, *e2;
    VERTEX *middle;
};

two_edges make_two_edges(bool bent) {
    position const p0(0, 0, 0), p1(1, 0, 0), p2 = bent ? position(1, 2, 0) : position(3, 0, 0);
    auto *a = new VERTEX(new APOINT(p0));
    auto *m = new VERTEX(new APOINT(p1));
    auto *z = new VERTEX(new APOINT(p2));
    auto *e1 = new EDGE(a, m, new STRAIGHT(p0, unit_vector(1, 0, 0)), 0);
    // The line is rooted at the middle vertex, so parameter 0 of e2 lies at x = 1 and not at the
    // start of the wire.
    auto *e2 = new EDGE(m, z, new STRAIGHT(p1, normalise(p2 - p1)), 0);
    a->add_edge(e1);
    m->add_edge(e1);
    z->add_edge(e2);
    auto *c1 = new COEDGE(e1, 0, nullptr, nullptr);
    auto *c2 = new COEDGE(e2, 0, c1, nullptr);
    // An open end of a wire is marked by a coedge that refers to itself, here c1 backwards and c2
    // forwards.
    c1->set_previous(c1);
    c2->set_next(c2);
    auto *w = new WIRE(c1, nullptr);
    c1->set_wire(w);
    c2->set_wire(w);
    return {new BODY(w), e1, e2, m};
}

// The edge that accept_one lets survive; null makes it refuse both edges.
EDGE *accepted_edge = nullptr;
int accept_one(EDGE *e, ENTITY_LIST &) { return e == accepted_edge; }

TEST_F(BoolkitTest, VertexMergePredicateChoosesTheSurvivor) {
    boolkit_test::trial([] {
        two_edges t = make_two_edges(false);
        accepted_edge = t.e2;
        ENTITY_LIST vertices;
        vertices.add(t.middle);
        merge_vertex_list(vertices, accept_one, NULL_REF);
        WIRE *w = t.body->wire();
        EXPECT_EQ(w->coedge()->edge(), t.e2);
        // The one coedge left is both ends of the wire, so it refers to itself in both directions.
        EXPECT_EQ(w->coedge()->next(), w->coedge());
        EXPECT_EQ(w->coedge()->previous(), w->coedge());
        EXPECT_LE((vertex_pos(t.e2->start()) - position(0, 0, 0)).len(), resabs);
        EXPECT_LE((vertex_pos(t.e2->end()) - position(3, 0, 0)).len(), resabs);
        // The surviving line keeps its root at x = 1 and its range grows backwards: x = 0 is
        // parameter -1 and x = 3 is parameter 2.
        EXPECT_NEAR(t.e2->param_range().start_pt(), -1.0, resabs);
        EXPECT_NEAR(t.e2->param_range().end_pt(), 2.0, resabs);
        EXPECT_EQ(boolkit_test::body_faults(t.body), "");
    });
    accepted_edge = nullptr;
}

TEST_F(BoolkitTest, VertexStaysWhenThePredicateAcceptsNeitherOrTheLinesDiffer) {
    for (bool bent : {false, true}) {
        SCOPED_TRACE(bent ? "bent" : "refused");
        boolkit_test::trial([&] {
            two_edges t = make_two_edges(bent);
            // The refused case has collinear edges and a predicate that returns 0 for both. The
            // bent case passes no predicate, so the turn from the x direction to the y direction
            // has to keep the vertex by itself.
            accepted_edge = bent ? t.e1 : nullptr;
            ENTITY_LIST vertices;
            vertices.add(t.middle);
            merge_vertex_list(vertices, bent ? nullptr : accept_one, NULL_REF);
            WIRE *w = t.body->wire();
            EXPECT_EQ(w->coedge()->edge(), t.e1);
            EXPECT_EQ(w->coedge()->next()->edge(), t.e2);
            EXPECT_EQ(t.e1->end(), t.middle);
        });
    }
    accepted_edge = nullptr;
}

}  // namespace
