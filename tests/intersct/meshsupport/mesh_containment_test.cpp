#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/meshsupport/mesh_loops.h"
#include "intersct/meshsupport/mesh_vertex_ray.h"
#include "intersct/meshsupport/trimmed_element.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/mesh_faces.h"

namespace {

using namespace mesh_faces;

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

position const P0(0, 0, 0), P1(2, 0, 0), P2(2, 2, 0), P3(0, 2, 0);
// A triangle apart from the square, not joined to it.
position const C0(5, 0, 0), C1(6, 0, 0), C2(5, 1, 0);

// The square [0, 2]² of two triangles (lower right, upper left), with the far triangle when
// asked.
tri3_msh_sur *square_mesh(bool far = false) {
    if (!far)
        return flat_mesh({P0, P1, P2, P3}, {0, 1, 2, 0, 2, 3});
    return flat_mesh({P0, P1, P2, P3, C0, C1, C2}, {0, 1, 2, 0, 2, 3, 4, 5, 6});
}

// The side of the triangle from a to b (either way round).
int side_between(ELEM2D *t, position const &a, position const &b) {
    for (int i = 0; i < 3; ++i) {
        position const p = t->index_node(i)->coords(), q = t->index_node((i + 1) % 3)->coords();
        if (((p - a).len() < 1e-12 && (q - b).len() < 1e-12) || ((p - b).len() < 1e-12 && (q - a).len() < 1e-12))
            return i;
    }
    return -1;
}

piece_desc along(ELEM2D *t, position const &a, position const &b) {
    piece_desc p{a, b, t};
    p.start_at_node = p.end_at_node = true;
    p.coincident = side_between(t, a, b);
    return p;
}

class MeshContainment : public CrossingsTest {
protected:
    point_face_containment in_loop(mesh_face const &f, position const &p, transf const &tr = NULL_REF) {
        point_face_containment c = point_face_unknown;
        in_board([&] {
            c = point_in_mesh_loop(static_cast<meshsurf const &>(f.surf->equation()), p, f.face->loop(), tr, 1);
        });
        return c;
    }
    static void expect_unmarked(msh_sur *mesh) {
        for (ATTRIB_SURFBACK *b : all_surfbacks(mesh))
            EXPECT_FALSE(b->marked());
    }
};

TEST_F(MeshContainment, PiecesAlongTheSides) {
    tri3_msh_sur *mesh = nullptr;
    mesh_face fwd, rev;
    for (int sense : {0, 1}) {
        in_board([&] {
            tri3_msh_sur *m = square_mesh();
            ELEM2D *lower = triangle_at(m, P0, P1, P2), *upper = triangle_at(m, P0, P2, P3);
            mesh_face f = make_mesh_face(
                m, {{along(lower, P0, P1), along(lower, P1, P2), along(upper, P2, P3), along(upper, P3, P0)}}, sense);
            (sense ? rev : fwd) = f;
            if (!sense)
                mesh = m;
        });
    }
    struct Case {
        position p;
        point_face_containment forward, reversed;
    } const cases[] = {
        {position(1.5, 0.5, 0), point_face_inside, point_face_outside},
        {position(0.5, 1.5, 0), point_face_inside, point_face_outside},
        {position(1, 1, 0), point_face_inside, point_face_outside},  // the diagonal: no piece
        {position(1, 0, 0), point_face_boundary, point_face_boundary},
        {position(2, 1.2, 0), point_face_boundary, point_face_boundary},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(in_loop(fwd, c.p), c.forward) << c.p.x() << " " << c.p.y();
        EXPECT_EQ(in_loop(rev, c.p), c.reversed) << c.p.x() << " " << c.p.y();
    }
    expect_unmarked(mesh);
    // Through the registry of point in face, key 30.
    point_face_containment through = point_face_unknown;
    in_board([&] { through = point_in_face(position(1.5, 0.5, 0), fwd.face); });
    EXPECT_EQ(through, point_face_inside);
}

TEST_F(MeshContainment, AnInnerLoopAndTheWalk) {
    mesh_face f, r;
    tri3_msh_sur *mesh = nullptr;
    std::vector<position> const tri = {position(0.8, 0.2, 0), position(1.8, 0.2, 0), position(1.8, 1.2, 0)};
    for (int sense : {0, 1})
        in_board([&] {
            tri3_msh_sur *m = square_mesh();
            (sense ? r : f) = make_mesh_face(m, {inner_polygon(triangle_at(m, P0, P1, P2), tri)}, sense);
            if (!sense)
                mesh = m;
        });
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"inside the loop", position(1.5, 0.5, 0), point_face_inside},
        {"in the crossed triangle, outside the loop", position(1.9, 0.1, 0), point_face_outside},
        {"in the other triangle: the walk", position(0.5, 1.5, 0), point_face_outside},
        {"on the loop", position(1.3, 0.2, 0), point_face_boundary},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(in_loop(f, c.p), c.want) << c.what;
        point_face_containment const flipped = c.want == point_face_inside    ? point_face_outside
                                               : c.want == point_face_outside ? point_face_inside
                                                                              : c.want;
        EXPECT_EQ(in_loop(r, c.p), flipped) << c.what << ", reversed face";
    }
    // A reflecting transform flips the sense once, and a reversed face with it flips it back.
    transf const mirror = reflect_transf(unit_vector(0, 0, 1));
    ASSERT_TRUE(mirror.reflect());
    EXPECT_EQ(in_loop(f, position(1.5, 0.5, 0), mirror), point_face_outside);
    EXPECT_EQ(in_loop(r, position(1.5, 0.5, 0), mirror), point_face_inside);
    expect_unmarked(mesh);
}

TEST_F(MeshContainment, TwoPeripheriesAndTheLoopCache) {
    mesh_face two, seven;
    tri3_msh_sur *m2 = nullptr;
    in_board([&] {
        m2 = square_mesh();
        ELEM2D *lower = triangle_at(m2, P0, P1, P2);
        two = make_mesh_face(m2, {inner_polygon(lower, {position(0.6, 0.1, 0), position(1.0, 0.1, 0),
                                                        position(1.0, 0.5, 0)}),
                                  inner_polygon(lower, {position(1.4, 0.1, 0), position(1.9, 0.1, 0),
                                                        position(1.9, 0.6, 0)})});
        tri3_msh_sur *m7 = square_mesh();
        std::vector<position> hept;
        for (int k = 0; k < 7; ++k) {
            double const a = 2 * 3.1415926535898 * k / 7;
            hept.push_back(position(1.4 + 0.3 * cos(a), 0.45 + 0.3 * sin(a), 0));
        }
        seven = make_mesh_face(m7, {inner_polygon(triangle_at(m7, P0, P1, P2), hept)});
    });
    EXPECT_EQ(in_loop(two, position(0.9, 0.2, 0)), point_face_inside);
    EXPECT_EQ(in_loop(two, position(1.8, 0.2, 0)), point_face_inside);
    EXPECT_EQ(in_loop(two, position(1.2, 0.1, 0)), point_face_outside);
    trimmed_element_loops const split = last_trimmed_element_loops();
    EXPECT_EQ(split.faces, 2) << "two faces, both tested";
    EXPECT_EQ(split.cached, 1) << "the first loop of three segments takes the slot";
    EXPECT_EQ(split.apart, 1) << "the second is made apart";
    EXPECT_EQ(in_loop(seven, position(1.4, 0.45, 0)), point_face_inside);
    EXPECT_EQ(last_trimmed_element_loops().cached, 0);
    EXPECT_EQ(last_trimmed_element_loops().apart, 1) << "a seventh segment forces a loop of its own";
    EXPECT_EQ(in_loop(seven, position(1.9, 0.1, 0)), point_face_outside);
    expect_unmarked(m2);
}

TEST_F(MeshContainment, TrimmedElementWithoutPieces) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = square_mesh();
        f = make_mesh_face(m, {inner_polygon(triangle_at(m, P0, P1, P2), {position(0.8, 0.2, 0),
                                                                          position(1.8, 0.2, 0),
                                                                          position(1.8, 1.2, 0)})});
    });
    // Nothing marked: no face is built.
    EXPECT_EQ(point_in_trimmed_element(triangle_at(m, P0, P1, P2), position(1.5, 0.5, 0)), point_face_unknown);
    EXPECT_EQ(last_trimmed_element_loops().faces, 0);
    EXPECT_EQ(raised_by([&] { point_in_trimmed_element(nullptr, position(0, 0, 0)); }), UNKNOWN_ELEMENT);
}

// The walk across a mesh of two parts: falling off the boundary once it recovers through
// another side, a second time it cannot tell; with no side to recover through it raises, and
// the marks are cleared on every path.
TEST_F(MeshContainment, WalksThatFallOffTheMesh) {
    mesh_face far_loop, near_loop;
    tri3_msh_sur *m1 = nullptr, *m2 = nullptr;
    in_board([&] {
        m1 = square_mesh(true);
        far_loop = make_mesh_face(m1, {inner_polygon(triangle_at(m1, C0, C1, C2), {position(5.1, 0.1, 0),
                                                                                   position(5.5, 0.1, 0),
                                                                                   position(5.1, 0.5, 0)})});
        m2 = square_mesh(true);
        near_loop = make_mesh_face(m2, {inner_polygon(triangle_at(m2, P0, P1, P2), {position(0.8, 0.2, 0),
                                                                                    position(1.8, 0.2, 0),
                                                                                    position(1.8, 1.2, 0)})});
    });
    EXPECT_EQ(in_loop(far_loop, position(1.5, 0.5, 0)), point_face_unknown);
    expect_unmarked(m1);
    EXPECT_EQ(in_loop(far_loop, position(5.4, 0.4, 0)), point_face_outside) << "no walk needed";
    int err = 0;
    in_board([&] {
        err = raised_by([&] {
            point_in_mesh_loop(static_cast<meshsurf const &>(near_loop.surf->equation()), position(5.2, 0.2, 0),
                               near_loop.face->loop(), NULL_REF, 1);
        });
    });
    EXPECT_EQ(err, POINT_IN_MESH_ERROR);
    expect_unmarked(m2);
}

// The square with two triangles above its top side, the far one trimmed: from the lower
// triangle the walk heads for the far triangle's first node across the right side, which is
// the mesh boundary; it recovers once through the diagonal and goes on round by the top.
TEST_F(MeshContainment, AWalkRecoversOnceAtTheBoundary) {
    position const P6(1, 3, 0), P7(3, 3, 0);
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = flat_mesh({P0, P1, P2, P3, P6, P7}, {0, 1, 2, 0, 2, 3, 2, 4, 3, 5, 4, 2});
        ELEM2D *far = triangle_at(m, P7, P6, P2);
        ASSERT_NE(far, nullptr);
        ASSERT_LT((far->index_node(0)->coords() - P7).len(), 1e-12);
        f = make_mesh_face(m, {inner_polygon(far, {position(1.8, 2.8, 0), position(2.0, 2.5, 0),
                                                   position(2.4, 2.8, 0)})});
    });
    EXPECT_EQ(in_loop(f, position(1.9, 0.1, 0)), point_face_outside);
    EXPECT_EQ(in_loop(f, position(0.3, 1.9, 0)), point_face_outside);
    EXPECT_EQ(in_loop(f, position(2.0, 2.7, 0)), point_face_inside);
    expect_unmarked(m);
    // Without the diagonal the lower triangle has no side to recover through.
    in_board([&] {
        ELEM2D *lower = triangle_at(m, P0, P1, P2);
        lower->set_element(side_between(lower, P0, P2), nullptr);
    });
    int err = 0;
    in_board([&] {
        err = raised_by([&] {
            point_in_mesh_loop(static_cast<meshsurf const &>(f.surf->equation()), position(1.9, 0.1, 0),
                               f.face->loop(), NULL_REF, 1);
        });
    });
    EXPECT_EQ(err, POINT_IN_MESH_ERROR);
    expect_unmarked(m);
}

// Neighbour links that send the walk round in circles: it ends after as many steps as the
// mesh has triangles, undecided, with the marks cleared.
TEST_F(MeshContainment, AWalkThatCyclesEnds) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = square_mesh(true);
        f = make_mesh_face(m, {inner_polygon(triangle_at(m, C0, C1, C2), {position(5.1, 0.1, 0),
                                                                          position(5.5, 0.1, 0),
                                                                          position(5.1, 0.5, 0)})});
        ELEM2D *lower = triangle_at(m, P0, P1, P2), *upper = triangle_at(m, P0, P2, P3);
        for (int i = 0; i < 3; ++i) {
            lower->set_element(i, upper);
            upper->set_element(i, lower);
        }
    });
    EXPECT_EQ(in_loop(f, position(1.5, 0.5, 0)), point_face_unknown);
    expect_unmarked(m);
}

// Nothing of a call outlives it: a call after the mesh it served was deleted works on another.
TEST_F(MeshContainment, ACallAfterItsMeshWasDeleted) {
    mesh_face a, b;
    std::vector<position> const tri = {position(0.8, 0.2, 0), position(1.8, 0.2, 0), position(1.8, 1.2, 0)};
    in_board([&] {
        tri3_msh_sur *ma = square_mesh();
        a = make_mesh_face(ma, {inner_polygon(triangle_at(ma, P0, P1, P2), tri)});
        tri3_msh_sur *mb = square_mesh();
        b = make_mesh_face(mb, {inner_polygon(triangle_at(mb, P0, P1, P2), tri)});
    });
    EXPECT_EQ(in_loop(a, position(1.5, 0.5, 0)), point_face_inside);
    in_board([&] { delete_entity(a.body); });
    EXPECT_EQ(in_loop(b, position(1.5, 0.5, 0)), point_face_inside);
    EXPECT_EQ(in_loop(b, position(0.5, 1.5, 0)), point_face_outside);
}


}  // namespace

namespace {

// The corner angle against closed forms: the ray's angle to the plane of a right-angled corner
// when its projection falls inside, else to the nearer bounding side.
TEST(MeshCorner, AngleTable) {
    unit_vector const a(1, 0, 0), b(0, 1, 0), n(0, 0, 1);
    struct Case {
        vector d;
        double want;
    } const cases[] = {
        {vector(1, 1, -1), asin(1 / sqrt(3.0))},
        {vector(-1, -1, -1), acos(-1 / sqrt(3.0))},
        {vector(1, -1, -1), acos(1 / sqrt(3.0))},
        {vector(2, 1, 0.5), atan2(0.5, sqrt(5.0))},
    };
    for (Case const &c : cases) {
        ray const r(position(0, 0, 0), normalise(c.d), resabs, 1);
        EXPECT_NEAR(mesh_corner_angle(a, b, r, position(0, 0, 0), n), c.want, 1e-12) << c.d.x() << c.d.y() << c.d.z();
    }
}

class MeshVertex : public MeshContainment {};

// Two elements sharing a side: the one the ray points into across the side wins; a ray with
// no component across the side gives the second.
TEST_F(MeshVertex, TieBreakAcrossASide) {
    tri3_msh_sur *m = nullptr;
    // Held by a face, so that the modeller frees it.
    in_board([&] {
        m = square_mesh();
        make_mesh_face(m, {inner_polygon(triangle_at(m, P0, P1, P2), {position(0.8, 0.2, 0), position(1.8, 0.2, 0),
                                                                      position(1.8, 1.2, 0)})});
    });
    ELEM2D *lower = triangle_at(m, P0, P1, P2), *upper = triangle_at(m, P0, P2, P3);
    int const diag = side_between(lower, P0, P2);
    unit_vector const n(0, 0, 1);
    ENTITY *chosen = nullptr;
    double nr = 0;
    // Into the lower triangle (towards +x -y) and into the upper one.
    mesh_side_tie_break(lower, diag, upper, n, n, ray(position(1, 1, 1), normalise(vector(1, -1, -1)), resabs, 1),
                        chosen, nr);
    EXPECT_EQ(chosen, lower);
    EXPECT_NEAR(nr, -1 / sqrt(3.0), 1e-12);
    mesh_side_tie_break(lower, diag, upper, n, n, ray(position(1, 1, 1), normalise(vector(-1, 1, -1)), resabs, 1),
                        chosen, nr);
    EXPECT_EQ(chosen, upper);
    mesh_side_tie_break(lower, diag, upper, n, n, ray(position(1, 1, 1), unit_vector(0, 0, -1), resabs, 1), chosen,
                        nr);
    EXPECT_EQ(chosen, upper) << "a tie goes to the second";
}

// A loop whose vertices lie inside triangles and on their shared side.
TEST_F(MeshVertex, VerticesInsideAndOnASide) {
    mesh_face inner, across;
    tri3_msh_sur *mi = nullptr, *ma = nullptr;
    in_board([&] {
        mi = square_mesh();
        inner = make_mesh_face(mi, {inner_polygon(triangle_at(mi, P0, P1, P2), {position(0.8, 0.2, 0),
                                                                                position(1.8, 0.2, 0),
                                                                                position(1.8, 1.2, 0)})});
        ma = square_mesh();
        ELEM2D *lower = triangle_at(ma, P0, P1, P2), *upper = triangle_at(ma, P0, P2, P3);
        int const dl = side_between(lower, P0, P2), du = side_between(upper, P0, P2);
        position const A(1.0, 0.2, 0), B(1.4, 1.4, 0), C(0.8, 1.6, 0), D(0.4, 0.4, 0);
        piece_desc ab{A, B, lower}, bc{B, C, upper}, cd{C, D, upper}, da{D, A, lower};
        ab.end_side = dl;
        bc.start_side = du;
        cd.end_side = du;
        da.start_side = dl;
        across = make_mesh_face(ma, {{ab, bc, cd, da}});
    });
    ray const r(position(1.0, 2.0, 1.0), normalise(position(1.4, 1.4, 0) - position(1.0, 2.0, 1.0)), resabs, 1);
    ENTITY *element = nullptr;
    double ang = -1, nr = 0, cvtr = 7;
    // A vertex inside one element is measured as a smooth face.
    COEDGE *c = inner.face->loop()->start();
    int got = 0;
    in_board([&] { got = ray_vs_vertex_mesh(c, c->next(), r, element, ang, nr, cvtr); });
    EXPECT_EQ(got, 0);
    // B lies on the diagonal: one of the two elements stands for the face there.
    COEDGE *ab = across.face->loop()->start();
    ASSERT_LT((ab->end()->geometry()->coords() - position(1.4, 1.4, 0)).len(), 1e-12);
    in_board([&] { got = ray_vs_vertex_mesh(ab, ab->next(), r, element, ang, nr, cvtr); });
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(element == triangle_at(ma, P0, P1, P2) || element == triangle_at(ma, P0, P2, P3));
    EXPECT_EQ(cvtr, 0.0);
    EXPECT_GE(ang, 0.0);
    EXPECT_LE(ang, 3.1415926535898);
    EXPECT_NEAR(fabs(nr), 1 / sqrt(1 + 0.16 + 0.36) * 1.0, 1e-9);
    expect_unmarked(ma);
}


// The side of the triangle through a point of it (not at a node).
int side_through(ELEM2D *t, position const &p) {
    for (int i = 0; i < 3; ++i) {
        position const a = t->index_node(i)->coords(), b = t->index_node((i + 1) % 3)->coords();
        if (((p - a) * (b - a)).len() < 1e-12 && ((p - a) % (b - a)) > 0 && ((p - b) % (a - b)) > 0)
            return i;
    }
    return -1;
}

// A loop with a vertex at an interior node of a 2 x 2 grid of squares (each cut along its
// rising diagonal): N (1, 1) -> B (1.8, 0.6) -> C (1.8, 1.4) -> N, its pieces split where the
// edges cross the triangles' sides.
TEST_F(MeshVertex, AVertexOnANode) {
    position const N(1, 1, 0), B(1.8, 0.6, 0), C(1.8, 1.4, 0);
    position const X1(1 + 0.8 / 1.2, 1 - 0.4 / 1.2, 0), X2(1.8, 0.8, 0), X3(1.8, 1, 0);
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    ELEM2D *ta = nullptr, *tb = nullptr, *tc = nullptr;
    in_board([&] {
        std::vector<position> nodes;
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 2; ++i)
                nodes.push_back(position(i, j, 0));
        std::vector<int> tris;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                int const a = 3 * j + i, b = a + 1, c = a + 4, d = a + 3;
                tris.insert(tris.end(), {a, b, c, a, c, d});
            }
        m = flat_mesh(nodes, tris);
        ta = triangle_at(m, position(1, 0, 0), position(2, 0, 0), position(2, 1, 0));
        tb = triangle_at(m, position(1, 0, 0), position(2, 1, 0), N);
        tc = triangle_at(m, N, position(2, 1, 0), position(2, 2, 0));
        ASSERT_TRUE(ta && tb && tc);
        piece_desc nb1{N, X1, tb}, nb2{X1, B, ta};
        nb1.start_at_node = true;
        nb1.end_side = side_through(tb, X1);
        nb2.start_side = side_through(ta, X1);
        piece_desc bc1{B, X2, ta}, bc2{X2, X3, tb}, bc3{X3, C, tc};
        bc1.end_side = side_through(ta, X2);
        bc2.start_side = side_through(tb, X2);
        bc2.end_side = side_through(tb, X3);
        bc3.start_side = side_through(tc, X3);
        piece_desc cn{C, N, tc};
        cn.end_at_node = true;
        std::vector<EDGE *> edges;
        f.surf = new MESHSURF(meshsurf(m));
        // One edge per side of the loop, each on a composite curve of its pieces.
        std::vector<std::vector<piece_desc>> sides = {{nb1, nb2}, {bc1, bc2, bc3}, {cn}};
        VERTEX *v[3] = {new VERTEX(new APOINT(N)), new VERTEX(new APOINT(B)), new VERTEX(new APOINT(C))};
        COEDGE *first = nullptr, *last = nullptr;
        for (size_t k = 0; k < sides.size(); ++k) {
            std::vector<curve *> curves;
            std::vector<position> points;
            for (piece_desc const &p : sides[k]) {
                auto *st = new straight(p.from, normalise(p.to - p.from));
                st->limit(interval(0.0, (p.to - p.from).len()));
                curves.push_back(st);
                points.push_back(p.from);
            }
            points.push_back(sides[k].back().to);
            com_cur *chain = new com_cur((int)curves.size(), curves.data(), points.data(), 0);
            ELEM1D *el = chain->element();
            for (piece_desc const &p : sides[k]) {
                auto *a = new ATTRIB_CURSURF(el);
                a->set_element(p.tri);
                a->set_sur(m);
                if (p.start_at_node)
                    a->set_start(node_at(p.tri, p.from));
                else
                    a->set_start_side(p.start_side);
                if (p.end_at_node)
                    a->set_end(node_at(p.tri, p.to));
                else
                    a->set_end_side(p.end_side);
                a->set_coincident_side(-1);
                el = static_cast<ELEM1D *>(el->next());
            }
            EDGE *e = new EDGE(v[k], v[(k + 1) % 3], new COMPCURV(compcurv(chain)), 0);
            f.edges.push_back(e);
            last = new COEDGE(e, 0, last, k + 1 == sides.size() ? first : nullptr);
            if (first == nullptr)
                first = last;
        }
        f.face = new FACE(new LOOP(first, nullptr), nullptr, f.surf, 0);
        f.body = new BODY(new LUMP(new SHELL(f.face, nullptr, nullptr), nullptr));
        tie_curves(f);
    });
    // The face itself, through the walk.
    EXPECT_EQ(in_loop(f, position(1.5, 1.0, 0)), point_face_inside);
    EXPECT_EQ(in_loop(f, position(1.5, 1.6, 0)), point_face_outside);
    EXPECT_EQ(in_loop(f, position(0.5, 0.5, 0)), point_face_outside);
    // In each crossed triangle, either side of the loop: the element faces close the pieces
    // along the triangles' sides.
    struct Case {
        position p;
        point_face_containment want;
    } const crossed[] = {
        {position(1.75, 0.7, 0), point_face_inside},  {position(1.9, 0.5, 0), point_face_outside},
        {position(1.5, 0.9, 0), point_face_inside},   {position(1.5, 0.6, 0), point_face_outside},
        {position(1.6, 1.2, 0), point_face_inside},   {position(1.9, 1.5, 0), point_face_outside},
        {position(1.8, 0.7, 0), point_face_boundary}, {position(1.4, 1.2, 0), point_face_boundary},
    };
    for (Case const &c : crossed)
        EXPECT_EQ(in_loop(f, c.p), c.want) << c.p.x() << " " << c.p.y();
    // At N the ray from above the face's inside meets one of the two elements that hold the
    // face's corner there.
    COEDGE *arrive = f.face->loop()->start()->previous();
    ASSERT_LT((arrive->end()->geometry()->coords() - N).len(), 1e-12);
    ray const r(position(1.4, 1.0, 1.0), normalise(N - position(1.4, 1.0, 1.0)), resabs, 1);
    ENTITY *element = nullptr;
    double ang = -1, nr = 0, cvtr = 7;
    int got = 0;
    in_board([&] { got = ray_vs_vertex_mesh(arrive, arrive->next(), r, element, ang, nr, cvtr); });
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(element == tb || element == tc);
    EXPECT_EQ(cvtr, 0.0);
    EXPECT_NEAR(fabs(nr), 1.0 / sqrt(1.16), 1e-9);
    expect_unmarked(m);
}

}  // namespace
