// The refinement of one triangle: the triangulation with its curve pieces and free nodes, the
// Delaunay flips, and the split into elements sewn to the neighbours.

#include "kernel/meshhusk/mesh/tri_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <math.h>
#include <set>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/triangulation.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/entity/mesh_entity_support.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using namespace entity_test;
using namespace mesh_entity_test;

int err(char const *ident) { return obri_test::error_number("kernel/meshhusk/mesh", ident); }

class Triangulation : public TrappedModellerTest {};

// One end of a curve piece on the triangle: a corner (node index) or a side.
struct piece_end {
    // Exactly one of corner and side is meant to be set: make_triangle looks at corner first and
    // takes side when corner is negative.
    position at;
    int corner;  // -1: none
    int side;    // -1: none
};

// The triangle (0,0,0), (2,0,0), (0,2,0) of fixture T, carrying the pieces (each its own
// composite curve, linked to the face) and free nodes (position, side).
struct one_triangle {
    mesh_face f;
    TRI3_ELEM *tri = nullptr;
};

// Each piece is tied to the triangle by an ATTRIB_CURSURF on its curve element, which says at
// which node or side the piece starts and ends. The order matters: the attributes refer to the
// mesh and its nodes, and the face's edges exist only after make_mesh_face. With curved set, the
// end points must be those of the one arc built here.
one_triangle make_triangle(std::vector<std::pair<piece_end, piece_end>> const &pieces,
                           std::vector<std::pair<position, int>> const &free_nodes = {}, bool curved = false) {
    one_triangle t;
    tri3_msh_sur *mesh = flat_mesh({position(0, 0, 0), position(2, 0, 0), position(0, 2, 0)}, {0, 1, 2});
    t.tri = static_cast<TRI3_ELEM *>(mesh->element());
    std::vector<com_cur *> chains;
    for (auto const &p : pieces) {
        com_cur *c = nullptr;
        if (curved) {
            // A quarter of the circle of radius 1 about (1, 1, 0), from (1, 0, 0) to (2, 1, 0).
            curve *arc = new ellipse(position(1, 1, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 1.0);
            arc->limit(interval(0.0, 1.5707963267948966));
            position pts[2] = {p.first.at, p.second.at};
            c = new com_cur(1, &arc, pts, 0);
        } else {
            c = polyline({p.first.at, p.second.at});
        }
        // A corner end names the node itself, a side end just the side number, so the
        // triangulation can tell an end at an existing vertex from one that needs a new vertex.
        ATTRIB_CURSURF *a = new ATTRIB_CURSURF(c->element());
        a->set_element(t.tri);
        a->set_sur(mesh);
        if (p.first.corner >= 0)
            a->set_start(t.tri->index_node(p.first.corner));
        else
            a->set_start_side(p.first.side);
        if (p.second.corner >= 0)
            a->set_end(t.tri->index_node(p.second.corner));
        else
            a->set_end_side(p.second.side);
        chains.push_back(c);
    }
    // Without pieces the face is still given one chain. It rises along z from the corner and gets
    // no ATTRIB_CURSURF here, so the triangle carries no piece.
    if (chains.empty())
        chains.push_back(polyline({position(0, 0, 0), position(0, 0, 1)}));
    t.f = make_mesh_face(mesh, chains);
    // Runs over the pieces and not the face's curves, so the chain added for an empty list is left
    // out.
    for (size_t i = 0; i < pieces.size(); ++i)
        t.f.curves[i]->add_surf_attributes(t.f.edges[i]);
    for (auto const &n : free_nodes) {
        // The attribute hangs on the triangle, where the refinement and the later find_attrib
        // calls look for it.
        ATTRIB_NODE *a = new ATTRIB_NODE(t.tri);
        a->set_coords(n.first);
        a->set_side(n.second);
    }
    return t;
}

position P(double x, double y) { return position(x, y, 0); }

// The distinct vertices of the faces, the faces' edges that carry a curve.
struct shape {
    int faces = 0;
    int vertices = 0;
    int curve_edges = 0;
    std::vector<tri_edge *> curved;
};

// Edges and vertices are counted by address, so one shared by two faces counts once, while two
// vertex records at the same place would count as two and show up as a wrong total.
shape shape_of(tri_list const *t) {
    shape s;
    std::set<tri_vertex *> v;
    std::set<tri_edge *> curved;
    for (tri_face *f = t->faces; f; f = f->next) {
        ++s.faces;
        for (int i = 0; i < 3; ++i) {
            v.insert(f->edge[i]->start);
            v.insert(f->edge[i]->end);
            if (f->edge[i]->curve)
                curved.insert(f->edge[i]);
        }
    }
    s.vertices = (int)v.size();
    s.curve_edges = (int)curved.size();
    s.curved.assign(curved.begin(), curved.end());
    return s;
}

// Accepts the edge in either direction, since a triangulation may store it from either end.
bool joins(tri_edge const *e, position const &a, position const &b) {
    position const s = e->start->where(), t = e->end->where();
    return ((s - a).len() < 1e-12 && (t - b).len() < 1e-12) || ((s - b).len() < 1e-12 && (t - a).len() < 1e-12);
}

// Every face closes (each edge ends where the next starts) and turns anticlockwise about +z.
void expect_sound_faces(tri_list const *t) {
    for (tri_face *f = t->faces; f; f = f->next) {
        // The sense flags are covered by this too: a face that uses an edge backwards without
        // saying so would not close.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f->to(i), f->from((i + 1) % 3));
        position const a = f->from(0)->where(), b = f->from(1)->where(), c = f->from(2)->where();
        EXPECT_GT(((b - a) * (c - a)).z(), 0);
        for (int i = 0; i < 3; ++i) {
            tri_edge *e = f->edge[i];
            // A face with sense 0 on an edge must be that edge's forward face, with sense 1 its
            // backward face. The flips rely on these links to find the two faces at an edge.
            EXPECT_EQ(f->sense[i] ? e->backward_face : e->forward_face, f);
        }
    }
}

// The areas are signed, so a face turned clockwise takes away from the total. The triangle of
// make_triangle has area 2 * 2 / 2 = 2.
double face_area(tri_list const *t) {
    double total = 0;
    for (tri_face *f = t->faces; f; f = f->next) {
        position const a = f->from(0)->where(), b = f->from(1)->where(), c = f->from(2)->where();
        total += 0.5 * ((b - a) * (c - a)).z();
    }
    return total;
}

TEST_F(Triangulation, CasesOfPiecesAndFreeNodes) {
    struct tri_case {
        char const *name;
        std::vector<std::pair<piece_end, piece_end>> pieces;
        std::vector<std::pair<position, int>> nodes;
        // Set where nothing needs splitting and tri3_triangulate answers null; the counts of such
        // a row are not read.
        bool null_list;
        // The vertices here lie on the triangle's outline, so there are two fewer faces than
        // vertices: the piece from (1, 0) to (1, 1) adds two vertices, giving 5 vertices and 3
        // faces. A free node at a corner merges with it and leaves 3 and 1.
        int faces, vertices;
        position curve_from, curve_to;  // the edge that must carry the curve
    } const cases[] = {
        {"piece joining two corners", {{{P(0, 0), 0, -1}, {P(2, 0), 1, -1}}}, {}, true, 0, 0, P(0, 0), P(0, 0)},
        {"middle of side 0 to middle of side 1",
         {{{P(1, 0), -1, 0}, {P(1, 1), -1, 1}}}, {}, false, 3, 5, P(1, 0), P(1, 1)},
        {"free node at a corner", {}, {{P(2, 0), 0}}, false, 1, 3, P(0, 0), P(0, 0)},
        {"piece along part of a side",
         {{{P(0.5, 0), -1, 0}, {P(1.5, 0), -1, 0}}}, {}, false, 3, 5, P(0.5, 0), P(1.5, 0)},
        {"piece from a corner to a side", {{{P(0, 0), 0, -1}, {P(1, 1), -1, 1}}}, {}, false, 2, 4, P(0, 0), P(1, 1)},
        {"free node on side 2", {}, {{P(0, 1), 2}}, false, 2, 4, P(0, 0), P(0, 0)},
    };
    for (tri_case const &c : cases) {
        SCOPED_TRACE(c.name);
        one_triangle t;
        operation([&] { t = make_triangle(c.pieces, c.nodes); });
        tri_list *list = nullptr;
        operation([&] { list = tri3_triangulate(t.tri); });
        EXPECT_EQ(list == nullptr, c.null_list);
        if (list != nullptr) {
            // Nodes and edges leave these lists as faces take them up, so anything left over was
            // never built into the triangulation.
            EXPECT_EQ(list->free_nodes, nullptr);
            EXPECT_EQ(list->free_edges, nullptr);
            operation([&] { delaunay_optimize(list); });
            shape const s = shape_of(list);
            EXPECT_EQ(s.faces, c.faces);
            EXPECT_EQ(s.vertices, c.vertices);
            // Together with the anticlockwise faces this shows that the triangle is covered once:
            // a gap would make the sum too small, an overlap too large.
            EXPECT_NEAR(face_area(list), 2.0, 1e-12);
            expect_sound_faces(list);
            if (!c.pieces.empty()) {
                ASSERT_EQ(s.curve_edges, 1);
                EXPECT_TRUE(joins(s.curved[0], c.curve_from, c.curve_to));
                EXPECT_EQ(s.curved[0]->curve, t_attribute(t.f));
            }
            // The triangulation belongs to the caller and is thrown away before the body it was
            // made from.
            discard_triangulation(list);
        }
        // The free nodes went into the records.
        EXPECT_EQ(find_attrib(t.tri, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE), nullptr);
        operation([&] { t.f.body->lose(); });
    }
}

TEST_F(Triangulation, AFreeNodeAtACornerSplitsNothing) {
    one_triangle t;
    operation([&] { t = make_triangle({}, {{P(2, 0), 0}}); });
    // Goes through the whole refinement rather than the triangulation alone: the element must stay
    // single and no fourth node may be added at the place of corner 1.
    operation([&] { t.tri->make_compatible(mesh_of(t.f.surf)->boxes()); });
    EXPECT_EQ(elements_of(t.f.surf).size(), 1u);
    int nodes = 0;
    for (P2NODE *n = mesh_of(t.f.surf)->node(); n; n = n->next())
        ++nodes;
    EXPECT_EQ(nodes, 3);
    operation([&] { t.f.body->lose(); });
}

TEST_F(Triangulation, ACandidateOnTheFrontEdgesLineIsNeverChosen) {
    // A free node on side 1 a hair's breadth above side 0 near corner 1: it lies in front of
    // side 0 but within the tolerance of its line.
    position const hair = P(2 - 1e-8, 1e-8);
    one_triangle t;
    operation([&] { t = make_triangle({}, {{hair, 1}}); });
    tri_list *list = nullptr;
    operation([&] { list = tri3_triangulate(t.tri); });
    ASSERT_NE(list, nullptr);
    // The first face made (last in the list) stands on side 0 and reaches corner 2.
    tri_face *first = list->faces;
    while (first->next)
        first = first->next;
    bool has_corner2 = false, has_hair = false;
    for (int i = 0; i < 3; ++i) {
        has_corner2 |= first->from(i) == list->corner[2];
        // The hair node lies about 1.4e-8 from corner 1, so the limit of 1e-15 tells the two
        // apart.
        has_hair |= (first->from(i)->where() - hair).len() < 1e-15;
    }
    EXPECT_TRUE(has_corner2);
    EXPECT_FALSE(has_hair);
    EXPECT_EQ(shape_of(list).faces, 2);
    discard_triangulation(list);
    operation([&] { t.f.body->lose(); });
}

TEST_F(Triangulation, CandidatesAtEqualDistanceAreTriedInTheOrderStored) {
    // A piece from (1, 1) on side 1 to (0, 1) on side 2: both its ends lie at distance 1 from
    // side 0, the first front edge, and both could close a face on it. The piece's start is
    // stored first.
    one_triangle t;
    operation([&] { t = make_triangle({{{P(1, 1), -1, 1}, {P(0, 1), -1, 2}}}); });
    tri_list *list = nullptr;
    operation([&] { list = tri3_triangulate(t.tri); });
    ASSERT_NE(list, nullptr);
    tri_face *first = list->faces;
    while (first->next)
        first = first->next;
    // Gathered in a set because the face may start at any of its corners; the two ends of side 0
    // must be there and the third vertex is the one chosen.
    std::set<tri_vertex *> corners = {first->from(0), first->from(1), first->from(2)};
    EXPECT_EQ(corners.count(list->corner[0]), 1u);
    EXPECT_EQ(corners.count(list->corner[1]), 1u);
    bool apex_is_start = false;
    for (tri_vertex *v : corners)
        apex_is_start |= (v->where() - P(1, 1)).len() < 1e-12;
    EXPECT_TRUE(apex_is_start);
    // Five vertices on the outline give three faces whichever apex is chosen, so the choice shows
    // only in the first face above.
    shape const s = shape_of(list);
    EXPECT_EQ(s.faces, 3);
    EXPECT_EQ(s.vertices, 5);
    ASSERT_EQ(s.curve_edges, 1);
    EXPECT_TRUE(joins(s.curved[0], P(1, 1), P(0, 1)));
    EXPECT_NEAR(face_area(list), 2.0, 1e-12);
    expect_sound_faces(list);
    discard_triangulation(list);
    operation([&] { t.f.body->lose(); });
}

TEST_F(Triangulation, ErrorsLeaveTheMeshAsItWas) {
    struct error_case {
        char const *name;
        // The identifier is turned into a number by err, within the mesh module.
        char const *error;
        bool curved;
        std::vector<std::pair<position, int>> nodes;
    } const cases[] = {
        {"curved piece", "CURVE_REMESH_NOT_IMPL", true, {}},
        {"free node off the sides", "FREE_NODE_OFF_SIDE", false, {{P(1, 0), 3}}},
    };
    for (error_case const &c : cases) {
        SCOPED_TRACE(c.name);
        one_triangle t;
        std::vector<std::pair<piece_end, piece_end>> pieces;
        if (c.curved)
            pieces.push_back({{P(1, 0), -1, 0}, {P(2 - 1e-12, 1), -1, 1}});
        operation([&] { t = make_triangle(pieces, c.nodes, c.curved); });
        size_t const backs = surfbacks(t.tri).size();
        int got = 0, in_use = 0, after = 0;
        operation([&] {
            // The tree is fetched before the first count, so what boxes() may allocate is not
            // taken for something the failed refinement left behind.
            par2_tree *tree = mesh_of(t.f.surf)->boxes();
            in_use = check_free_lists();
            // The error is caught inside the operation, so the counts before and after are taken
            // in the same one, with nothing but the refinement between them.
            got = obri_test::trapped([&] { t.tri->make_compatible(tree); });
            after = check_free_lists();
        });
        EXPECT_EQ(got, err(c.error));
        EXPECT_EQ(after, in_use);
        EXPECT_EQ(elements_of(t.f.surf).size(), 1u);
        EXPECT_EQ(surfbacks(t.tri).size(), backs);
        // A failed refinement must leave the free node on the element, or the retry below would
        // have nothing to split by.
        EXPECT_EQ(find_attrib(t.tri, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE) != nullptr, !c.nodes.empty());
        // The next refinement starts afresh.
        operation([&] {
            // Sides are numbered 0 to 2, which is why 3 was refused. The node at (1, 0) does lie
            // on side 0, so the retry succeeds and cuts the triangle in two there.
            if (ATTRIB *a = find_attrib(t.tri, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE))
                static_cast<ATTRIB_NODE *>(a)->set_side(0);
        });
        // The curved piece would raise the same error again, so that case ends here.
        if (!c.curved) {
            operation([&] { t.tri->make_compatible(mesh_of(t.f.surf)->boxes()); });
            EXPECT_EQ(elements_of(t.f.surf).size(), 2u);
        }
        operation([&] { t.f.body->lose(); });
    }
}

// Two faces over the quadrilateral a, b, c, d (anticlockwise) sharing the diagonal a-c.
struct quad {
    // Held by value, so the vertices, edges and faces go with the quad and no discard call is
    // needed.
    tri_list list;
    tri_edge *diagonal = nullptr;
    tri_vertex *v[4] = {};
};

// Builds the links by hand, in the form expect_sound_faces checks. The points must run
// anticlockwise about +z, or the faces come out turned over.
void make_quad(quad &q, position const (&p)[4]) {
    for (int i = 0; i < 4; ++i)
        q.v[i] = q.list.new_vertex(nullptr, p[i]);
    tri_edge *side[4];
    for (int i = 0; i < 4; ++i)
        side[i] = q.list.new_edge(q.v[i], q.v[(i + 1) % 4]);
    q.diagonal = q.list.new_edge(q.v[0], q.v[2]);
    tri_face *f = q.list.new_face();  // a, b, c: the diagonal runs c to a
    f->edge[0] = side[0];
    f->edge[1] = side[1];
    f->edge[2] = q.diagonal;
    // The diagonal is stored from a to c, but f goes round a, b, c and so runs along it from c to
    // a.
    f->sense[2] = 1;
    tri_face *g = q.list.new_face();  // a, c, d
    g->edge[0] = q.diagonal;
    g->edge[1] = side[2];
    g->edge[2] = side[3];
    // The outer sides get a face on one side only, which leaves the diagonal as the one edge
    // between two faces.
    side[0]->forward_face = side[1]->forward_face = f;
    side[2]->forward_face = side[3]->forward_face = g;
    q.diagonal->forward_face = g;
    q.diagonal->backward_face = f;
    g->next = f;
    q.list.faces = g;
    q.list.normal = unit_vector(0, 0, 1);
}

// On its longer diagonal the rhombus has angles of about 127 degrees at b and d, 254 together, and
// flips; on the shorter one they are about 53 each, 106 together, and it stays. The square has 90
// + 90 = 180 exactly, which must not flip, or two equal choices could swap for ever.
TEST_F(Triangulation, DelaunayFlipsOnlyWhereTheOppositeAnglesExceedPi) {
    struct quad_case {
        char const *name;
        position p[4];
        bool flipped;
    } const cases[] = {
        {"rhombus on its longer diagonal", {P(-2, 0), P(0, -1), P(2, 0), P(0, 1)}, true},
        {"rhombus on its shorter diagonal", {P(1, 0), P(0, 2), P(-1, 0), P(0, -2)}, false},
        {"square", {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, false},
    };
    for (quad_case const &c : cases) {
        SCOPED_TRACE(c.name);
        quad q;
        make_quad(q, c.p);
        optimize_triangulation(&q.list);
        // A flip reuses the edge record and moves its ends to b and d, in either order.
        bool const bd = (q.diagonal->start == q.v[1] && q.diagonal->end == q.v[3]) ||
                        (q.diagonal->start == q.v[3] && q.diagonal->end == q.v[1]);
        EXPECT_EQ(bd, c.flipped);
        expect_sound_faces(&q.list);
        // A quadrilateral's area is half the cross product of its diagonals: for the first rhombus
        // (4, 0) and (0, 2) give 8 / 2 = 4.
        EXPECT_NEAR(face_area(&q.list), 0.5 * ((c.p[2] - c.p[0]) * (c.p[3] - c.p[1])).z(), 1e-12);
    }
    // A constraint is never flipped.
    quad q;
    position const rhombus[4] = {P(-2, 0), P(0, -1), P(2, 0), P(0, 1)};
    make_quad(q, rhombus);
    // Not an attribute at all, just a pointer that is not null, to mark the edge as a constraint.
    // It must never be followed.
    ATTRIB_CURSURF *marker = reinterpret_cast<ATTRIB_CURSURF *>(&q);
    q.diagonal->curve = marker;
    optimize_triangulation(&q.list);
    EXPECT_EQ(q.diagonal->start, q.v[0]);
    EXPECT_EQ(q.diagonal->end, q.v[2]);
    // Cleared before q goes out of scope, so nothing can take the marker for an attribute.
    q.diagonal->curve = nullptr;
}

}  // namespace
