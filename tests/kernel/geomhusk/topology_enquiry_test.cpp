// The topology enquiries on the block and on small fixtures built here (a sheet of four
// squares, two tetrahedra as two lumps, wires, a loop of edges that do not touch), the owners
// and placements, the face enquiries on a moved body and boxes in a working coordinate system.

#include "kernel/geomhusk/topology_enquiry.h"

#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "kernel/geomhusk/entity_box.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/api_wcs.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;
using obri_test::block_body;
using obri_test::make_block_body;

// The active working coordinate system is global, so it is cleared here in case an assertion ends
// a test before the test does so itself.
class TopologyEnquiry : public ModellerTest {
protected:
    void TearDown() override {
        wcs_set_active(nullptr);
        ModellerTest::TearDown();
    }
};

// Keeps the order of the list, so comparing two results checks the order as well as the content.
std::vector<ENTITY *> as_vector(ENTITY_LIST const &list) {
    std::vector<ENTITY *> v;
    for (int i = 0; i < list.count(); ++i)
        v.push_back(list[i]);
    return v;
}

typedef void (*gatherer)(ENTITY *, ENTITY_LIST &);

// Starts from an empty list each time, so a result never holds entities left over from an earlier
// query.
std::vector<ENTITY *> gathered(gatherer g, ENTITY *e) {
    ENTITY_LIST list;
    g(e, list);
    return as_vector(list);
}

template <class T>
std::vector<ENTITY *> entities(std::vector<T *> const &v) {
    return std::vector<ENTITY *>(v.begin(), v.end());
}

bool near(position const &a, position const &b, double tol = 1e-12) { return (a - b).len() < tol; }
bool near(vector const &a, vector const &b, double tol = 1e-12) { return (a - b).len() < tol; }

// Planar faces given by their vertex rings (anticlockwise seen from outside), grouped into
// lumps of one shell each. An edge is made once, from the first face that runs along it.
struct polyhedron {
    BODY *body = nullptr;
    std::vector<VERTEX *> vertices;
    std::vector<FACE *> faces;
    std::vector<LUMP *> lumps;
    // Keyed by the smaller vertex index first, so that both directions along an edge find the same
    // entry.
    std::map<std::pair<int, int>, EDGE *> edges;
    // Looks up with find because operator[] would insert a null entry for a pair that has no edge.
    // The indices may come in either order, and null means no such edge.
    EDGE *edge(int p, int q) const {
        auto it = edges.find({std::min(p, q), std::max(p, q)});
        return it == edges.end() ? nullptr : it->second;
    }
};

// Creates entities, so it has to be called inside an operation. It builds bottom up: vertices,
// then edges, coedges and a loop for each face, then shells and lumps, and the body last. Each
// ring needs at least three vertices.
polyhedron make_polyhedron(std::vector<position> const &points, std::vector<std::vector<std::vector<int>>> const &lumps) {
    polyhedron b;
    for (position const &p : points)
        b.vertices.push_back(new VERTEX(new APOINT(p)));
    LUMP *next_lump = nullptr;
    std::vector<LUMP *> made;
    std::vector<std::vector<FACE *>> faces_of(lumps.size());
    for (size_t l = 0; l < lumps.size(); ++l)
        for (std::vector<int> const &ring : lumps[l]) {
            COEDGE *first = nullptr, *last = nullptr;
            size_t const n = ring.size();
            for (size_t k = 0; k < n; ++k) {
                int const p = ring[k], q = ring[(k + 1) % n];
                // Held by reference: operator[] puts in a null on first sight, and the new edge is
                // stored through it for the next face that uses the same pair.
                EDGE *&e = b.edges[{std::min(p, q), std::max(p, q)}];
                if (e == nullptr)
                    e = new EDGE(b.vertices[p], b.vertices[q],
                                 new STRAIGHT(points[p], normalise(points[q] - points[p])), 0);
                // The first face along an edge made it in its own direction and gets sense 0. A
                // neighbour wound consistently runs the other way and gets 1. For the pair (1,4)
                // of the sheet, the first square runs 1 to 4 and the second 4 to 1.
                int const sense = e->start() == b.vertices[p] ? 0 : 1;
                // Each coedge is chained to the one before it; only the last is given the first as
                // its next, which closes the ring.
                last = new COEDGE(e, sense, last, k + 1 == n ? first : nullptr);
                if (k == 0)
                    first = last;
            }
            // The cross product of two edges from the first vertex. The first three vertices must
            // not be collinear and must turn the way the whole ring does, or the normal would be
            // null or point inwards.
            vector const normal = (points[ring[1]] - points[ring[0]]) * (points[ring[2]] - points[ring[0]]);
            auto *face = new FACE(new LOOP(first, nullptr), nullptr, new PLANE(points[ring[0]], normalise(normal)), 0);
            faces_of[l].push_back(face);
            b.faces.push_back(face);
        }
    // Runs backwards because a lump takes its successor when it is made. The test before the
    // decrement keeps the unsigned index from wrapping inside the body.
    for (size_t l = lumps.size(); l-- > 0;) {
        std::vector<FACE *> const &f = faces_of[l];
        // Links the faces in the order they were given. Four faces give k = 3, 2, 1; one face or
        // none gives no pass at all.
        for (size_t k = f.size(); k-- > 1;)
            f[k - 1]->set_next(f[k]);
        next_lump = new LUMP(new SHELL(f.empty() ? nullptr : f[0], nullptr, nullptr), next_lump);
        // Inserted at the front, so that the array reads in chain order although the lumps are
        // made from last to first.
        made.insert(made.begin(), next_lump);
    }
    b.lumps = made;
    b.body = new BODY(next_lump);
    return b;
}

// Four unit squares in the plane z = 0 round the vertex 4 at (1, 1).
polyhedron make_sheet() {
    std::vector<position> pts;
    // Vertex i + 3j lies at (i, j), so 4 is the middle, the corners are 0, 2, 6 and 8, and the
    // rest are the middles of the sides.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            pts.push_back(position(i, j, 0));
    // All four rings run anticlockwise seen from +z. Twelve edges result: the four at vertex 4 are
    // each shared by two squares, the eight round the rim belong to one.
    return make_polyhedron(pts, {{{0, 1, 4, 3}, {1, 2, 5, 4}, {4, 5, 8, 7}, {3, 4, 7, 6}}});
}

polyhedron make_two_tetrahedra() {
    std::vector<position> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                 {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    // Each ring is anticlockwise seen from outside. The base 0, 2, 1 gives (0,1,0) x (1,0,0) =
    // (0,0,-1), which points away from vertex 3.
    std::vector<std::vector<int>> const tet = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    std::vector<std::vector<int>> second;
    for (auto const &f : tet)
        second.push_back({f[0] + 4, f[1] + 4, f[2] + 4});
    return make_polyhedron(pts, {tet, second});
}

// A wire body of three straight edges round a triangle; the middle edge runs against the wire.
struct wire_body {
    BODY *body = nullptr;
    WIRE *wire = nullptr;
    VERTEX *v[3] = {};
    EDGE *e[3] = {};
    COEDGE *c[3] = {};
};

// Creates entities, so call it inside an operation. The argument first picks the coedge from which
// the wire hangs, and closed decides whether the last coedge leads back to the first.
wire_body make_triangle_wire(bool closed, int first) {
    wire_body w;
    position const pts[3] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    for (int i = 0; i < 3; ++i)
        w.v[i] = new VERTEX(new APOINT(pts[i]));
    w.e[0] = new EDGE(w.v[0], w.v[1], new STRAIGHT(pts[0], normalise(pts[1] - pts[0])), 0);
    // Runs from vertex 2 to vertex 1 while the wire goes from 1 to 2, hence the sense 1 on its
    // coedge below. The order of vertices then shows whether a walk honours the coedge or only the
    // edge.
    w.e[1] = new EDGE(w.v[2], w.v[1], new STRAIGHT(pts[2], normalise(pts[1] - pts[2])), 0);
    w.e[2] = new EDGE(w.v[2], w.v[0], new STRAIGHT(pts[2], normalise(pts[0] - pts[2])), 0);
    w.c[0] = new COEDGE(w.e[0], 0, nullptr, nullptr);
    w.c[1] = new COEDGE(w.e[1], 1, w.c[0], nullptr);
    // When open, the chain simply stops here, although the edge still ends at vertex 0, where the
    // first one began.
    w.c[2] = new COEDGE(w.e[2], 0, w.c[1], closed ? w.c[0] : nullptr);
    w.wire = new WIRE(w.c[first], nullptr);
    // Set on all three coedges, so that the wire can be reached from whichever of them an enquiry
    // starts at.
    for (COEDGE *c : w.c)
        c->set_owner(w.wire);
    w.body = new BODY(w.wire);
    return w;
}

// Loses the whole tree below the body in an operation of its own, so a test must not use any of
// its entities afterwards.
void retire(BODY *body) {
    operation([&] { obri_test::lose_body_tree(body); });
}

TEST_F(TopologyEnquiry, OwnersAndPlacements) {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    struct {
        ENTITY *e;
        int top;
    } const cases[] = {{b.body, 1}, {b.body->lump(), 0}, {b.faces[2], 0}, {b.edges[3], 0}, {b.vertices[5], 0}};
    for (auto const &c : cases) {
        EXPECT_EQ(is_toplevel(c.e), c.top) << c.e->type_name();
        EXPECT_EQ(get_owner(c.e), b.body) << c.e->type_name();
        // A body that was never moved has no transform to point at, yet the form that returns a
        // value still answers with the identity.
        EXPECT_EQ(get_owner_transf_ptr(c.e), nullptr);
        EXPECT_EQ(get_owner_transf(c.e), transf());
    }
    EXPECT_EQ(get_owner(nullptr), nullptr);
    EXPECT_EQ(is_toplevel(nullptr), 0);
    EXPECT_EQ(get_owner_transf_ptr(nullptr), nullptr);
    // The left factor acts first. The corner (1,0,0) turns to (0,1,0) and moves to (10,1,0); the
    // corner (1,1,1) turns to (-1,1,1) and moves to (9,1,1).
    transf const t = rotate_transf(PI / 2, vector(0, 0, 1)) * translate_transf(vector(10, 0, 0));
    ASSERT_TRUE(api_apply_transf(b.body, t).ok());
    // The transform sits on the body alone, so every entity below it must report the body's.
    for (auto const &c : cases) {
        ASSERT_NE(get_owner_transf_ptr(c.e), nullptr);
        EXPECT_EQ(*get_owner_transf_ptr(c.e), t);
        EXPECT_EQ(get_owner_transf(c.e), t);
    }
    // A vertex's position is moved with its body.
    EXPECT_TRUE(near(get_vertex_position(b.vertices[1]), position(10, 1, 0)));
    EXPECT_TRUE(near(get_vertex_position(b.vertices[7]), position(9, 1, 1)));
    retire(b.body);
}

TEST_F(TopologyEnquiry, EachKindFromEachKindOnTheBlock) {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    LUMP *lump = b.body->lump();
    SHELL *shell = lump->shell();
    FACE *top = b.faces[5];
    LOOP *loop = top->loop();
    COEDGE *coedge = loop->start();
    EDGE *edge = b.edges[0];
    // The other two edges can be found only by walking round the faces from this one, which is
    // what the counts in the last column test.
    VERTEX *corner = b.vertices[0];  // lists only the first of its three edges
    ASSERT_EQ(corner->count_edges(), 1);
    // The order matches the columns of counts in the table below.
    ENTITY *from[] = {b.body, lump, shell, top, loop, coedge, edge, corner};
    struct {
        char const *what;
        gatherer get;
        // Going up or across gives the neighbours and going down gives the content. An edge has 2
        // faces and 2 coedges; a corner has 3 edges and so 6 coedges. The body has 6 faces of 4
        // coedges, 24 in all, but only 12 edges because each is shared by two.
        int counts[8];
    } const rows[] = {
        {"lumps", get_lumps, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"wires", get_wires, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"shells", get_shells, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"faces", get_faces, {6, 6, 6, 1, 1, 1, 2, 3}},
        {"loops", get_loops, {6, 6, 6, 1, 1, 1, 2, 3}},
        {"coedges", get_coedges, {24, 24, 24, 4, 4, 2, 2, 6}},
        {"edges", get_edges, {12, 12, 12, 4, 4, 1, 1, 3}},
        {"vertices", get_vertices, {8, 8, 8, 4, 4, 2, 2, 1}},
    };
    for (auto const &r : rows)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ((int)gathered(r.get, from[k]).size(), r.counts[k]) << r.what << " of " << from[k]->type_name();
    // Each gathers no repeats, and a list already holding some keeps their places.
    ENTITY_LIST list;
    // The edge put in beforehand must stay first and not be added again, so the total is 12 and
    // not 13.
    list.add(b.edges[11]);
    get_edges(b.body, list);
    EXPECT_EQ(list.count(), 12);
    EXPECT_EQ(list[0], b.edges[11]);
    // Nothing from null.
    for (auto const &r : rows)
        EXPECT_TRUE(gathered(r.get, nullptr).empty()) << r.what;
    retire(b.body);
}

TEST_F(TopologyEnquiry, RingsAndNeighboursOnTheBlock) {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    EDGE *edge = b.edges[5];
    // The coedges of an edge round its ring, from its own coedge.
    std::vector<ENTITY *> const ring = gathered(get_coedges, edge);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring[0], edge->coedge());
    EXPECT_EQ(ring[1], edge->coedge()->partner());
    // Its faces, found independently: those with a coedge on the edge.
    std::set<ENTITY *> faces_on;
    // Searches every face by hand, without the enquiries under test. Each inner loop ends on its
    // return to the first coedge, so it relies on the loops being closed.
    for (FACE *f : b.faces)
        for (COEDGE *c = f->loop()->start();;) {
            if (c->edge() == edge)
                faces_on.insert(f);
            c = c->next();
            if (c == f->loop()->start())
                break;
        }
    std::vector<ENTITY *> const faces = gathered(get_faces, edge);
    // Compared as sets, since the order round the edge is not at issue here; only the first place
    // is checked, and it belongs to the face of the edge's own coedge.
    EXPECT_EQ(std::set<ENTITY *>(faces.begin(), faces.end()), faces_on);
    EXPECT_EQ(faces[0], static_cast<LOOP *>(edge->coedge()->owner())->face());
    EXPECT_EQ(gathered(get_shells, edge), (std::vector<ENTITY *>{b.body->lump()->shell()}));
    EXPECT_EQ(gathered(get_shells, b.vertices[3]), (std::vector<ENTITY *>{b.body->lump()->shell()}));
    // A corner meets three faces and three edges: those whose ends include it.
    for (int v = 0; v < 8; ++v) {
        std::set<ENTITY *> edges_at, faces_at;
        for (EDGE *e : b.edges)
            if (e->start() == b.vertices[v] || e->end() == b.vertices[v])
                edges_at.insert(e);
        for (int f = 0; f < 6; ++f)
            if (((v >> (f / 2)) & 1) == f % 2)
                faces_at.insert(b.faces[f]);
        std::vector<ENTITY *> const e = gathered(get_edges, b.vertices[v]);
        std::vector<ENTITY *> const f = gathered(get_faces, b.vertices[v]);
        EXPECT_EQ(std::set<ENTITY *>(e.begin(), e.end()), edges_at) << v;
        EXPECT_EQ(std::set<ENTITY *>(f.begin(), f.end()), faces_at) << v;
        // The walk begins at the edge the vertex itself refers to.
        EXPECT_EQ(e[0], b.vertices[v]->edge()) << v;
    }
    // The vertices of a face in the order of its loop, from its first coedge's start.
    for (FACE *f : b.faces) {
        std::vector<ENTITY *> expected;
        for (COEDGE *c = f->loop()->start();;) {
            // Taken from the coedge rather than the edge, so that the order follows the loop even
            // where an edge runs against it.
            expected.push_back(c->start());
            c = c->next();
            if (c == f->loop()->start())
                break;
        }
        EXPECT_EQ(gathered(get_vertices, f), expected);
    }
    // find_loop: opposite faces share none; an edge and one of its faces give that face's loop.
    EXPECT_EQ(find_loop(b.faces[0], b.faces[1]), nullptr);
    EXPECT_EQ(find_loop(b.faces[4], b.faces[4]), b.faces[4]->loop());
    for (ENTITY *f : faces) {
        // The edge and the face may be given in either order.
        EXPECT_EQ(find_loop(edge, f), static_cast<FACE *>(f)->loop());
        EXPECT_EQ(find_loop(f, edge), static_cast<FACE *>(f)->loop());
    }
    EXPECT_EQ(find_loop(b.edges[0], b.edges[11]), nullptr);
    retire(b.body);
}

TEST_F(TopologyEnquiry, AVertexWhereFourFacesMeet) {
    polyhedron s;
    operation([&] { s = make_sheet(); });
    VERTEX *centre = s.vertices[4];
    // The vertex refers to one edge although four meet there, so the other three must be reached
    // by crossing from face to face.
    ASSERT_EQ(centre->count_edges(), 1);
    std::vector<ENTITY *> const edges = gathered(get_edges, centre);
    std::set<ENTITY *> const expected = {s.edge(1, 4), s.edge(3, 4), s.edge(4, 5), s.edge(4, 7)};
    EXPECT_EQ(std::set<ENTITY *>(edges.begin(), edges.end()), expected);
    EXPECT_EQ(edges[0], centre->edge());
    std::vector<ENTITY *> const faces = gathered(get_faces, centre);
    EXPECT_EQ(std::set<ENTITY *>(faces.begin(), faces.end()), std::set<ENTITY *>(s.faces.begin(), s.faces.end()));
    // Four edges, each with a coedge in two squares, make eight coedges in four loops.
    EXPECT_EQ(gathered(get_coedges, centre).size(), 8u);
    EXPECT_EQ(gathered(get_loops, centre).size(), 4u);
    // A boundary vertex meets two faces, a sheet corner one.
    EXPECT_EQ(gathered(get_faces, s.vertices[1]).size(), 2u);
    EXPECT_EQ(gathered(get_faces, s.vertices[8]).size(), 1u);
    EXPECT_EQ(gathered(get_edges, s.vertices[8]).size(), 2u);
    // The sheet's vertices: every one of the nine once.
    EXPECT_EQ(gathered(get_vertices, s.body).size(), 9u);
    retire(s.body);
}

TEST_F(TopologyEnquiry, LumpsOfATwoLumpBody) {
    polyhedron t;
    operation([&] { t = make_two_tetrahedra(); });
    ASSERT_EQ(t.lumps.size(), 2u);
    std::vector<ENTITY *> const both = entities(t.lumps);
    // From anything below the body, both lumps in chain order, not only the one holding it.
    ENTITY *from[] = {t.body, t.faces[0], t.faces[7], t.faces[6]->loop(), t.edge(4, 5), t.vertices[7],
                      t.faces[5]->shell()};
    for (ENTITY *e : from)
        EXPECT_EQ(gathered(get_lumps, e), both) << e->type_name();
    // Asked of a lump itself, the answer is that lump alone. Shells differ from lumps as well:
    // from a face only the shell that holds it is found.
    EXPECT_EQ(gathered(get_lumps, t.lumps[1]), (std::vector<ENTITY *>{t.lumps[1]}));
    EXPECT_EQ(gathered(get_shells, t.body).size(), 2u);
    EXPECT_EQ(gathered(get_shells, t.faces[6]), (std::vector<ENTITY *>{t.lumps[1]->shell()}));
    // Exact order is expected: the faces come as they are chained in the shell.
    EXPECT_EQ(gathered(get_faces, t.lumps[1]), entities(std::vector<FACE *>(t.faces.begin() + 4, t.faces.end())));
    EXPECT_EQ(gathered(get_edges, t.body).size(), 12u);
    // A closed loop of three edges gives three vertices.
    EXPECT_EQ(gathered(get_vertices, t.faces[2]->loop()).size(), 3u);
    retire(t.body);
}

TEST_F(TopologyEnquiry, WiresInOrder) {
    struct {
        char const *what;
        bool closed;
        // Index of the coedge from which the wire hangs; the walk is expected to start there.
        int first;
        std::vector<int> edges;
        std::vector<int> vertices;
    } const cases[] = {
        {"closed, from the first", true, 0, {0, 1, 2}, {0, 1, 2}},
        {"closed, from the middle", true, 1, {1, 2, 0}, {1, 2, 0}},
        {"open, from its start", false, 0, {0, 1, 2}, {0, 1, 2}},
        // From its middle coedge the walk runs to the end; the coedge waiting behind it is not
        // taken up.
        {"open, from the middle", false, 1, {1, 2}, {1, 2, 0}},
    };
    for (auto const &c : cases) {
        wire_body w;
        operation([&] { w = make_triangle_wire(c.closed, c.first); });
        std::vector<ENTITY *> edges, vertices;
        for (int i : c.edges)
            edges.push_back(w.e[i]);
        for (int i : c.vertices)
            vertices.push_back(w.v[i]);
        EXPECT_EQ(gathered(get_edges, w.wire), edges) << c.what;
        // Asking the body must give the same edges in the same order as asking the wire.
        EXPECT_EQ(gathered(get_edges, w.body), edges) << c.what;
        EXPECT_EQ(gathered(get_vertices, w.wire), vertices) << c.what;
        // The wire from each kind of entity in it; nothing of faces.
        ENTITY *from[] = {w.body, w.wire, w.c[2], w.e[1], w.v[2]};
        for (ENTITY *e : from)
            EXPECT_EQ(gathered(get_wires, e), (std::vector<ENTITY *>{w.wire})) << c.what << " " << e->type_name();
        for (gatherer g : {get_faces, get_loops, get_shells, get_lumps})
            EXPECT_TRUE(gathered(g, w.wire).empty()) << c.what;
        // An edge used only by a wire has a single coedge and no ring of partners to follow.
        EXPECT_EQ(gathered(get_coedges, w.e[1]), (std::vector<ENTITY *>{w.c[1]})) << c.what;
        retire(w.body);
    }
}

// A shell and a subshell holding a wire of their own, with no faces.
TEST_F(TopologyEnquiry, WiresOfAShellAndOfASubshell) {
    wire_body w;
    SHELL *shell = nullptr;
    SUBSHELL *sub = nullptr;
    operation([&] {
        w = make_triangle_wire(true, 0);
        shell = new SHELL(nullptr, nullptr, nullptr);
        sub = new SUBSHELL(nullptr, nullptr, nullptr);
        // The same wire hangs from both holders, and it also still belongs to its own body.
        shell->set_wire(w.wire);
        sub->set_wire(w.wire);
    });
    std::vector<ENTITY *> const edges = {w.e[0], w.e[1], w.e[2]};
    for (ENTITY *holder : {static_cast<ENTITY *>(shell), static_cast<ENTITY *>(sub)}) {
        EXPECT_EQ(gathered(get_wires, holder), (std::vector<ENTITY *>{w.wire})) << holder->type_name();
        EXPECT_EQ(gathered(get_edges, holder), edges) << holder->type_name();
        EXPECT_TRUE(gathered(get_faces, holder).empty()) << holder->type_name();
        EXPECT_TRUE(gathered(get_loops, holder).empty()) << holder->type_name();
    }
    operation([&] {
        // Both holders let go of the wire before they are lost, so that it goes exactly once, with
        // its body.
        shell->set_wire(nullptr);
        sub->set_wire(nullptr);
        shell->lose();
        sub->lose();
    });
    retire(w.body);
}

TEST_F(TopologyEnquiry, VerticesOfALoopWhoseEdgesDoNotTouch) {
    VERTEX *v[4] = {};
    EDGE *e[2] = {};
    LOOP *loop = nullptr;
    operation([&] {
        // Two parallel sides, at y = 0 and y = 5, with nothing between them.
        position const pts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {1, 5, 0}};
        for (int i = 0; i < 4; ++i)
            v[i] = new VERTEX(new APOINT(pts[i]));
        e[0] = new EDGE(v[0], v[1], new STRAIGHT(pts[0], unit_vector(1, 0, 0)), 0);
        e[1] = new EDGE(v[3], v[2], new STRAIGHT(pts[3], unit_vector(-1, 0, 0)), 0);
        COEDGE *c0 = new COEDGE(e[0], 0, nullptr, nullptr);
        // The first coedge is given as both the one before and the one after, which closes a ring
        // of two although the edges have no vertex in common.
        COEDGE *c1 = new COEDGE(e[1], 0, c0, c0);
        loop = new LOOP(c0, nullptr);
        (void)c1;
    });
    // Where edges touch, the end of one is the start of the next and one vertex for each coedge is
    // enough. Here both ends of each edge must be listed, and the second edge gives 3 before 2
    // because it runs that way.
    EXPECT_EQ(gathered(get_vertices, loop), (std::vector<ENTITY *>{v[0], v[1], v[3], v[2]}));
    EXPECT_EQ(gathered(get_vertices, e[1]), (std::vector<ENTITY *>{v[3], v[2]}));
    EXPECT_EQ(gathered(get_edges, loop), (std::vector<ENTITY *>{e[0], e[1]}));
    operation([&] {
        // The coedges are fetched before the loop is lost, since they are reached through it.
        // There is no body above them, so each entity is lost by hand.
        COEDGE *c0 = loop->start();
        COEDGE *c1 = c0->next();
        loop->lose();
        c0->lose();
        c1->lose();
        for (EDGE *x : e)
            x->lose();
        for (VERTEX *x : v)
            x->lose();
    });
}

TEST_F(TopologyEnquiry, FaceGeometryOnAMovedBody) {
    FACE *sphere_face = nullptr, *cylinder_face = nullptr, *cone_face = nullptr, *shrinking_face = nullptr;
    block_body b;
    operation([&] {
        b = make_block_body(position(0, 0, 0), position(1, 1, 1));
        // Faces of other kinds added to the block's shell (their loops do not matter here).
        SHELL *shell = b.body->lump()->shell();
        // Each new face takes the previous head of the chain as its next, so the four end up in
        // front of the block's own faces.
        shrinking_face = new FACE(nullptr, shell->first_face(),
                                  new CONE(position(0, 0, 1), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, -0.6, 0.8), 0);
        cone_face = new FACE(nullptr, shrinking_face,
                             new CONE(position(0, 0, 1), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.6, 0.8), 0);
        cylinder_face = new FACE(nullptr, cone_face,
                                 new CONE(position(1, 0, 0), unit_vector(1, 0, 0), vector(0, 3, 0), 1.0, 0.0, 1.0), 0);
        sphere_face = new FACE(nullptr, cylinder_face, new SPHERE(position(1, 2, 3), 2.5), 0);
        // Must come before set_face: the loop stops at the shell's first face, which has to be
        // still the old one. With the new head already in place it would end at once and set no
        // shell.
        for (FACE *f = sphere_face; f != shell->first_face(); f = f->next())
            f->set_shell(shell);
        shell->set_face(sphere_face);
    });
    // A quarter turn about z, then along x by 10.
    transf const t = rotate_transf(PI / 2, vector(0, 0, 1)) * translate_transf(vector(10, 0, 0));
    ASSERT_TRUE(api_apply_transf(b.body, t).ok());
    position p;
    unit_vector n;
    double d = 0;
    ASSERT_EQ(get_spherical_face_center(sphere_face, p), 1);
    // The centre (1,2,3) turns to (-2,1,3) and then moves to (8,1,3). The radius is untouched, as
    // the transform does not scale.
    EXPECT_TRUE(near(p, position(8, 1, 3)));
    ASSERT_EQ(get_face_radius(sphere_face, d), 1);
    EXPECT_EQ(d, 2.5);
    ASSERT_EQ(get_face_radius(cylinder_face, d), 1);
    EXPECT_NEAR(d, 3.0, 1e-12);
    ASSERT_EQ(get_face_axis(cylinder_face, p, n), 1);
    // The point (1,0,0) goes to (10,1,0), while the direction (1,0,0) is only turned, to (0,1,0).
    EXPECT_TRUE(near(p, position(10, 1, 0)));
    EXPECT_TRUE(near(n, vector(0, 1, 0)));
    ASSERT_EQ(get_cone_angle(cylinder_face, d), 1);
    EXPECT_EQ(d, 0.0);
    ASSERT_EQ(get_face_axis(cone_face, p, n), 1);
    EXPECT_TRUE(near(p, position(10, 0, 1)));
    EXPECT_TRUE(near(n, vector(0, 0, 1)));
    ASSERT_EQ(get_cone_angle(cone_face, d), 1);
    // About 0.6435 radians. The size comes from the cosine 0.8, and the sign follows the sine, as
    // the other cone shows next.
    EXPECT_NEAR(d, acos(0.8), 1e-12);
    ASSERT_EQ(get_cone_angle(shrinking_face, d), 1);
    EXPECT_NEAR(d, -acos(0.8), 1e-12);
    // The plane of the top face, then of the same face reversed.
    FACE *top = b.faces[5];
    ASSERT_EQ(get_face_plane(top, p, n), 1);
    EXPECT_NEAR(p.z(), 1.0, 1e-12);
    EXPECT_TRUE(near(n, vector(0, 0, 1)));
    FACE *side = b.faces[1];  // x = 1, its normal +x, turned to +y
    ASSERT_EQ(get_face_normal(side, n), 1);
    EXPECT_TRUE(near(n, vector(0, 1, 0)));
    // Reversing the face flips the reported normal to -y, but the plane stays where it is, at y =
    // 1.
    operation([&] { side->set_sense(1); });
    ASSERT_EQ(get_face_plane(side, p, n), 1);
    EXPECT_TRUE(near(n, vector(0, -1, 0)));
    EXPECT_NEAR(p.y(), 1.0, 1e-12);
    // A new moved surface of the caller's.
    std::unique_ptr<surface> moved(get_surface_from_face(sphere_face));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved.get(), &sphere_face->geometry()->equation());
    EXPECT_TRUE(near(static_cast<sphere const *>(moved.get())->centre, position(8, 1, 3)));
    EXPECT_EQ(get_surface_from_face(nullptr), nullptr);
    // Faces of the wrong kind answer 0 and leave the results alone.
    d = 7;
    EXPECT_EQ(get_face_radius(top, d), 0);
    EXPECT_EQ(get_cone_angle(sphere_face, d), 0);
    EXPECT_EQ(get_spherical_face_center(cone_face, p), 0);
    EXPECT_EQ(get_face_axis(top, p, n), 0);
    EXPECT_EQ(get_face_plane(sphere_face, p, n), 0);
    EXPECT_EQ(d, 7);
    retire(b.body);
}

TEST_F(TopologyEnquiry, BoxesInATurnedWcs) {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(2, 1, 1)); });
    transf const placed = translate_transf(vector(5, 0, 0));
    ASSERT_TRUE(api_apply_transf(b.body, placed).ok());
    WCS *wcs = nullptr;
    // Turned 45 degrees about z.
    ASSERT_TRUE(api_wcs_create(position(0, 0, 0), position(1, 1, 0), position(-1, 1, 0), wcs).ok());
    ENTITY_LIST list;
    list.add(b.body);
    position low, high;
    ASSERT_TRUE(get_entity_box(list, wcs, low, high).ok());
    // The box aligned with the WCS, found from the block's corners in its coordinates.
    position lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (VERTEX *v : b.vertices) {
        // The vertex position already includes the shift of 5 in x, so it is converted from model
        // space.
        position const q = wcs->to_wcs(get_vertex_position(v));
        lo = position(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()), std::min(lo.z(), q.z()));
        hi = position(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()), std::max(hi.z(), q.z()));
    }
    // Boxes may be a little larger than the block; the corners are in model space.
    position const l = wcs->to_wcs(low), h = wcs->to_wcs(high);
    for (int i = 0; i < 3; ++i) {
        // The 1e-9 allows for rounding. The box must hold the block, and may exceed it by less
        // than 1e-3 on each side.
        EXPECT_LE(l.coordinate(i), lo.coordinate(i) + 1e-9);
        EXPECT_GT(l.coordinate(i), lo.coordinate(i) - 1e-3);
        EXPECT_GE(h.coordinate(i), hi.coordinate(i) - 1e-9);
        EXPECT_LT(h.coordinate(i), hi.coordinate(i) + 1e-3);
    }
    // Not the model-aligned corners: the WCS-aligned box reaches beyond them.
    EXPECT_LT(low.y(), -0.9);
    // The model was never moved.
    EXPECT_EQ(get_owner_transf(b.body), placed);
    // Boxed again under the active WCS (the same answer) and without one (the model box).
    wcs_set_active(wcs);
    position low2, high2;
    ASSERT_TRUE(get_entity_box(list, wcs_get_active(), low2, high2).ok());
    EXPECT_TRUE(near(low2, low, 1e-12));
    EXPECT_TRUE(near(high2, high, 1e-12));
    // A null WCS means model axes, so x runs from 5 to 7, again with a small allowance outwards.
    ASSERT_TRUE(get_entity_box(list, nullptr, low2, high2).ok());
    EXPECT_LT(low2.x(), 5.0 + 1e-9);
    EXPECT_GT(low2.x(), 5.0 - 1e-3);
    EXPECT_GT(high2.x(), 7.0 - 1e-9);
    // Deactivated before it is deleted at the end of the test.
    wcs_set_active(nullptr);
    // Nothing boxable: NOT_VALID_ENTITY and the origin.
    ENTITY_LIST none;
    // A lone vertex and the WCS entity itself contribute no box, so the list counts as having
    // nothing to measure.
    none.add(b.vertices[0]);
    none.add(wcs);
    // Set away from the origin first, to show that the failing call does write its results.
    low = high = position(5, 5, 5);
    EXPECT_EQ(get_entity_box(none, wcs, low, high).error_number(),
              obri_test::error_number("kernel/geomhusk", "NOT_VALID_ENTITY"));
    EXPECT_TRUE(near(low, position(0, 0, 0)));
    EXPECT_TRUE(near(high, position(0, 0, 0)));
    ASSERT_TRUE(api_del_entity(wcs).ok());
    retire(b.body);
}

}  // namespace
