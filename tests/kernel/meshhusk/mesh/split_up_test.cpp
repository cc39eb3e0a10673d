// The split of a triangulated element: the order of the new elements and nodes, the sewing to
// neighbours refined before and not, and a triangulation that left pieces unused.

#include <gtest/gtest.h>

#include <math.h>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/tri_list.h"
#include "kernel/meshhusk/mesh/triangulation.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/entity/mesh_entity_support.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using namespace mesh_entity_test;

class SplitUp : public ModellerTest {};

position P(double x, double y) { return position(x, y, 0); }

bool at(NODE const *n, position const &p) { return n != nullptr && (n->coords() - p).len() < 1e-12; }

std::vector<P2NODE *> node_chain(MESHSURF const *m) {
    std::vector<P2NODE *> v;
    for (P2NODE *n = mesh_of(m)->node(); n; n = n->next())
        v.push_back(n);
    return v;
}

// Every element's neighbours name it back across the same side, with the side's two nodes.
void expect_sewn(std::vector<ELEM2D *> const &elems) {
    for (ELEM2D *e : elems)
        for (int k = 0; k < 3; ++k) {
            ELEM2D *o = e->index_element(k);
            if (o == nullptr)
                continue;
            int const j = o->lookup_element(e);
            ASSERT_GE(j, 0);
            EXPECT_EQ(o->index_node(j), e->index_node((k + 1) % 3));
            EXPECT_EQ(o->index_node((j + 1) % 3), e->index_node(k));
        }
}

int boundary_sides(std::vector<ELEM2D *> const &elems) {
    int n = 0;
    for (ELEM2D *e : elems)
        for (int k = 0; k < 3; ++k)
            n += e->index_element(k) == nullptr;
    return n;
}

TEST_F(SplitUp, NewElementsAndNodesFollowTheElementInReverseOrder) {
    mesh_face t;
    operation([&] { t = make_t(); });
    TRI3_ELEM *tri = t_triangle(t);
    tri_list *list = nullptr;
    ENTITY_LIST made, other;
    operation([&] {
        t.curves[0]->add_surf_attributes(t.edges[0]);
        list = tri3_triangulate(tri);
        delaunay_optimize(list);
    });
    ASSERT_NE(list, nullptr);
    // The faces in list order, and which vertices are new, in the order of their making.
    std::vector<tri_face *> faces;
    for (tri_face *f = list->faces; f; f = f->next)
        faces.push_back(f);
    ASSERT_EQ(faces.size(), 3u);
    std::vector<position> made_order;
    for (tri_face *f : faces)
        for (tri_edge *e : f->edge)
            for (tri_vertex *v : {e->start, e->end}) {
                bool seen = v->mesh_node != nullptr;
                for (position const &p : made_order)
                    seen |= (p - v->where()).len() < 1e-12;
                if (!seen)
                    made_order.push_back(v->where());
            }
    ASSERT_EQ(made_order.size(), 2u);
    operation([&] { split_up_element(tri, list, made, other); });
    EXPECT_EQ(made.count(), 2);
    EXPECT_EQ(other.count(), 0);
    // The chain: the element (the first face), then the others in reverse list order.
    std::vector<ELEM2D *> elems = elements_of(t.surf);
    ASSERT_EQ(elems.size(), 3u);
    EXPECT_EQ(elems[0], tri);
    EXPECT_EQ(elems[1], made[1]);
    EXPECT_EQ(elems[2], made[0]);
    // The nodes: old node 0, the new ones newest first, then the old others.
    std::vector<P2NODE *> nodes = node_chain(t.surf);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_TRUE(at(nodes[0], P(0, 0)));
    EXPECT_TRUE(at(nodes[1], made_order[1]));
    EXPECT_TRUE(at(nodes[2], made_order[0]));
    EXPECT_TRUE(at(nodes[3], P(2, 0)));
    EXPECT_TRUE(at(nodes[4], P(0, 2)));
    // New nodes carry the parameters of their points ((u, v) = (x, y)) and name an element.
    for (P2NODE *n : nodes) {
        EXPECT_NEAR(n->uv().u, n->coords().x(), 1e-6);
        EXPECT_NEAR(n->uv().v, n->coords().y(), 1e-6);
        ASSERT_TRUE(is_ELEM2D(n->element()));
        EXPECT_GE(static_cast<ELEM2D *>(n->element())->lookup_node(n), 0);
    }
    expect_sewn(elems);
    EXPECT_EQ(boundary_sides(elems), 5);
    operation([&] { t.body->lose(); });
}

// The square (0,0)-(2,2) cut along its diagonal into (0, 1, 2) and (0, 2, 3), crossed by a
// curve from (1.5, 0) through (1, 1) on the diagonal to (0.5, 2).
mesh_face make_crossed_square() {
    tri3_msh_sur *mesh = flat_mesh({P(0, 0), P(2, 0), P(2, 2), P(0, 2)}, {0, 1, 2, 0, 2, 3});
    ELEM2D *lower = mesh->element();
    ELEM2D *upper = static_cast<ELEM2D *>(lower->next());
    if (lower->lookup_node(mesh->node()->next()) < 0)
        std::swap(lower, upper);
    com_cur *c = polyline({P(1.5, 0), P(1, 1), P(0.5, 2)});
    ELEM1D *first = c->element();
    ELEM1D *second = static_cast<ELEM1D *>(first->next());
    // Lower: side 0 runs (0,0)-(2,0); the diagonal is its side 2. Upper: the diagonal is side 0,
    // (2,2)-(0,2) side 1.
    ATTRIB_CURSURF *a = new ATTRIB_CURSURF(first);
    a->set_element(lower);
    a->set_sur(mesh);
    a->set_start_side(0);
    a->set_end_side(2);
    ATTRIB_CURSURF *b = new ATTRIB_CURSURF(second);
    b->set_element(upper);
    b->set_sur(mesh);
    b->set_start_side(0);
    b->set_end_side(1);
    mesh_face f = make_mesh_face(mesh, {c});
    f.curves[0]->add_surf_attributes(f.edges[0]);
    return f;
}

TEST_F(SplitUp, ASideSharedWithANeighbourRefinedBeforeGetsOneNode) {
    mesh_face f;
    operation([&] { f = make_crossed_square(); });
    operation([&] { f.curves[0]->imprint_on_bodies(f.edges[0]); });
    std::vector<ELEM2D *> elems = elements_of(f.surf);
    EXPECT_EQ(elems.size(), 6u);
    std::vector<P2NODE *> nodes = node_chain(f.surf);
    EXPECT_EQ(nodes.size(), 7u);
    int on_diagonal = 0;
    for (P2NODE *n : nodes)
        on_diagonal += at(n, P(1, 1));
    EXPECT_EQ(on_diagonal, 1);
    // Every element uses that one node; the curve attributes end and start at it.
    for (ELEM2D *e : elems)
        for (int i = 0; i < 3; ++i) {
            NODE *n = e->index_node(i);
            ASSERT_NE(n, nullptr);
            bool listed = false;
            for (P2NODE *x : nodes)
                listed |= x == n;
            EXPECT_TRUE(listed);
        }
    std::vector<ELEM1D *> pieces = curve_elements(f.curves[0]);
    ASSERT_EQ(pieces.size(), 2u);
    for (ELEM1D *piece : pieces) {
        std::vector<ATTRIB_CURSURF *> atts = cursurfs(piece);
        EXPECT_EQ(atts.size(), 2u);
        for (ATTRIB_CURSURF *a : atts) {
            ASSERT_NE(a->start(), nullptr);
            ASSERT_NE(a->end(), nullptr);
            bool listed_start = false, listed_end = false;
            for (P2NODE *x : nodes) {
                listed_start |= x == a->start();
                listed_end |= x == a->end();
            }
            EXPECT_TRUE(listed_start);
            EXPECT_TRUE(listed_end);
            ELEM2D *e = static_cast<ELEM2D *>(a->surf_attrib()->entity());
            EXPECT_GE(e->lookup_node(a->start()), 0);
            EXPECT_GE(e->lookup_node(a->end()), 0);
        }
    }
    expect_sewn(elems);
    // The outline: 4 corners and the two ends of the curve split the boundary into 6 sides.
    EXPECT_EQ(boundary_sides(elems), 6);
    double total = 0;
    for (ELEM2D *e : elems)
        total += area(e);
    EXPECT_NEAR(total, 4.0, 1e-12);
    std::string const report = tri3_test::debug_text([&] {
        for (ELEM2D *e : elems)
            e->check(1);
    });
    EXPECT_EQ(report, "");
    operation([&] { f.body->lose(); });
}

TEST_F(SplitUp, AnUnrefinedNeighbourFacesOnlyTheFirstNewElementAlongTheSide) {
    mesh_face f;
    operation([&] { f = make_crossed_square(); });
    std::vector<ELEM2D *> before = elements_of(f.surf);
    ELEM2D *lower = before[0]->lookup_node(node_chain(f.surf)[1]) >= 0 ? before[0] : before[1];
    ELEM2D *upper = lower == before[0] ? before[1] : before[0];
    operation([&] { lower->make_compatible(mesh_of(f.surf)->boxes()); });
    // The upper triangle is as it was, facing one of the new elements across the diagonal.
    int const k = 0;
    ELEM2D *faced = upper->index_element(k);
    ASSERT_NE(faced, nullptr);
    EXPECT_NE(faced, upper);
    // The new elements along the diagonal all face the upper triangle; the one facing it back
    // is the first along the side from the lower's node 2, (2, 2).
    int along = 0;
    for (ELEM2D *e : elements_of(f.surf)) {
        if (e == upper)
            continue;
        for (int s = 0; s < 3; ++s)
            if (e->index_element(s) == upper) {
                ++along;
                if (e == faced) {
                    EXPECT_TRUE(at(e->index_node(s), P(2, 2)));
                }
            }
    }
    EXPECT_EQ(along, 2);
    EXPECT_TRUE(at(upper->index_node(0), P(0, 0)));
    EXPECT_TRUE(at(upper->index_node(1), P(2, 2)));
    operation([&] { f.body->lose(); });
}

TEST_F(SplitUp, ATriangulationWithPiecesLeftRaisesAndChangesNothing) {
    mesh_face t;
    operation([&] { t = make_t(); });
    TRI3_ELEM *tri = t_triangle(t);
    int got = 0;
    ENTITY_LIST made, other;
    operation([&] {
        tri_list *list = new tri_list;
        for (int i = 0; i < 3; ++i)
            list->corner[i] = list->new_vertex(tri->index_node(i), tri->index_node(i)->coords());
        list->push_free_edge(list->new_edge(list->corner[0], list->corner[1]));
        got = obri_test::trapped([&] { split_up_element(tri, list, made, other); });
    });
    EXPECT_EQ(got, obri_test::error_number("kernel/meshhusk/mesh", "LEFTOVER_STUFF_IN_REMESH"));
    EXPECT_EQ(made.count(), 0);
    EXPECT_EQ(elements_of(t.surf).size(), 1u);
    EXPECT_TRUE(at(tri->index_node(1), P(2, 0)));
    operation([&] { t.body->lose(); });
}

}  // namespace
