// Indexed meshes built by hand and from bare surfaces.

#include <gtest/gtest.h>

#include <limits>

#include "kernel/kerngeom/surface/plane.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace tesskit_test;

// A small hand-built mesh, deliberately bad index lists and grids laid over a plane show how
// indexed meshes number their vertices, answer lookups and refuse bad input. The hand-built mesh
// fixes the numbering and the use counts. The grid tests then use that same vertex lookup to prove
// which corners each cell takes. Refusals come in two forms: the constructor raises an error,
// which is trapped, while the surface mesher returns null and must leave the allocation counter
// unmoved.
class Meshes : public TesskitTest {};

// A unit square split into two triangles.
INDEXED_MESH *two_triangles() {
    polygon_vertex const v[4] = {
        polygon_vertex(position(0, 0, 0), z_axis, par_pos(0, 0)), polygon_vertex(position(1, 0, 0), z_axis, par_pos(1, 0)),
        polygon_vertex(position(1, 1, 0), z_axis, par_pos(1, 1)), polygon_vertex(position(0, 1, 0), z_axis, par_pos(0, 1))};
    // The sizes cut the flat index list into polygons, so they must add up to its length: 3 + 3 =
    // 6.
    int const sizes[2] = {3, 3};
    int const indices[6] = {0, 1, 2, 0, 2, 3};
    // The mesh starts with one use, which passes to the caller, who must end it with remove_ref.
    return new INDEXED_MESH(4, v, 2, sizes, indices);
}

TEST_F(Meshes, PolygonCornersAreTheMeshsOwnVertices) {
    INDEXED_MESH *m = two_triangles();
    // Equal in content to the first mesh, so only a lookup by address can tell their vertices
    // apart.
    INDEXED_MESH *other = two_triangles();
    ASSERT_EQ(m->get_num_vertex(), 4);
    ASSERT_EQ(m->get_num_polygon(), 2);
    int const expected[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            polygon_vertex const *v = m->get_polygon(i)->get_vertex(j);
            // Pointers are compared here: a polygon must refer to the mesh's vertex, not to a copy
            // with equal values.
            EXPECT_EQ(v, m->get_vertex(expected[i][j]));
            EXPECT_EQ(m->get_vertex_index(v), expected[i][j]);
            // The same vertex of another mesh is not this mesh's.
            EXPECT_EQ(m->get_vertex_index(other->get_polygon(i)->get_vertex(j)), -1);
        }
    EXPECT_EQ(m->get_vertex_index(nullptr), -1);
    // A pointer inside the array but not at a vertex is none either.
    auto const *inside = reinterpret_cast<polygon_vertex const *>(reinterpret_cast<char const *>(m->get_vertex(1)) + 8);
    // Dividing the byte offset by the vertex size would round down to vertex 1, so the lookup has
    // to notice the remainder.
    EXPECT_EQ(m->get_vertex_index(inside), -1);
    EXPECT_EQ(m->get_polygon(2), nullptr);
    EXPECT_EQ(m->get_polygon(-1), nullptr);
    EXPECT_EQ(m->get_vertex(4), nullptr);
    EXPECT_EQ(m->get_polygon(0)->get_vertex(3), nullptr);
    EXPECT_EQ(m->get_vertex(2)->get_uv().u, 1.0);
    EXPECT_EQ(m->get_vertex(3)->get_normal().z(), 1.0);
    // Use counts: a second holder keeps the mesh alive after its maker lets go.
    m->add_ref();
    EXPECT_EQ(m->use_count(), 2);
    m->remove_ref();
    EXPECT_EQ(m->use_count(), 1);
    m->remove_ref();
    other->remove_ref();
}

TEST_F(Meshes, BadIndexListsAreRefused) {
    int const bad = obri_test::error_number("outside/tesskit", "TESS_BAD_MESH");
    ASSERT_NE(bad, 0);
    // The vertices' values play no part here; only the counts and index lists differ from row to
    // row.
    polygon_vertex const v[3];
    struct bad_case {
        int nv, np;
        std::vector<int> sizes, indices;
    };
    std::vector<bad_case> const table = {
        {3, 1, {3}, {0, 1, 3}},   // index past the vertices
        {3, 1, {3}, {0, -1, 2}},  // negative index
        {3, 1, {-1}, {}},         // negative size
        {-1, 0, {}, {}},          // negative count
    };
    for (bad_case const &c : table) {
        int got = obri_test::trapped([&] {
            // Should a list be accepted, the remove_ref that follows gives up the mesh's only use,
            // so a failing row leaves nothing behind.
            INDEXED_MESH *m = new INDEXED_MESH(c.nv, v, c.np, c.sizes.data(), c.indices.data());
            m->remove_ref();
        });
        EXPECT_EQ(got, bad);
    }
}

TEST_F(Meshes, APlaneGridHasItsPointsInUMajorOrder) {
    // The root point is off the origin, so a grid that left it out would miss every expected
    // position.
    plane pl(position(1, 2, 3), z_axis);
    long long const before = indexed_mesh_allocations();
    INDEXED_MESH *m = CreateMeshFromSurface(&pl, 0, 2, 0, 1, 4, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(indexed_mesh_allocations(), before + 1);
    // 4 by 2 cells need (4 + 1)(2 + 1) = 15 vertices and 4 * 2 = 8 quadrilaterals.
    ASSERT_EQ(m->get_num_vertex(), 15);
    ASSERT_EQ(m->get_num_polygon(), 8);
    vector const U = pl.u_axis(), V = pl.v_axis();
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 2; ++j) {
            // v runs fastest, three vertices to each u step: i = 2, j = 1 is vertex 7, at uv (1.0,
            // 0.5).
            polygon_vertex const *v = m->get_vertex(i * 3 + j);
            EXPECT_DOUBLE_EQ(v->get_uv().u, 0.5 * i);
            EXPECT_DOUBLE_EQ(v->get_uv().v, 0.5 * j);
            position const expected = pl.root_point + 0.5 * i * U + 0.5 * j * V;
            EXPECT_LT((v->get_position() - expected).len(), resabs);
            EXPECT_LT((v->get_normal() - z_axis).len(), resabs);
        }
    for (int k = 0; k < 8; ++k) {
        indexed_polygon const *p = m->get_polygon(k);
        ASSERT_EQ(p->num_vertex(), 4);
        // Cells are numbered in the same order: k = 5 gives i = 2, j = 1 and corners 7, 10, 11, 8.
        int const i = k / 2, j = k % 2;
        int const corners[4] = {i * 3 + j, (i + 1) * 3 + j, (i + 1) * 3 + j + 1, i * 3 + j + 1};
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m->get_vertex_index(p->get_vertex(c)), corners[c]);
        // Each quadrilateral covers its cell once, anticlockwise about the normal.
        EXPECT_NEAR(0.5 * signed_area2(corner(m, k, 0), corner(m, k, 1), corner(m, k, 2), pl.normal) +
                        0.5 * signed_area2(corner(m, k, 0), corner(m, k, 2), corner(m, k, 3), pl.normal),
                    0.25 * (U * V).len(), 1e-12);
    }
    m->remove_ref();
}

TEST_F(Meshes, GridsThatCannotBeMadeGiveNull) {
    plane pl(position(0, 0, 0), z_axis);
    double const inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct refused {
        char const *why;
        surface *s;
        double u0, u1, v0, v1;
        int nu, nv;
    };
    // The last row's 40001 * 20001 = 800,060,001 vertices still fit an int; its four corners for
    // each of 800,000,000 cells, 3.2e9, do not. The NaN row matters because every ordered
    // comparison with NaN is false, so a plain test for a reversed range would let it pass.
    std::vector<refused> const table = {
        {"nu 0", &pl, 0, 2, 0, 1, 0, 2},
        {"nv negative", &pl, 0, 2, 0, 1, 4, -1},
        {"no surface", nullptr, 0, 2, 0, 1, 4, 2},
        {"empty u range", &pl, 2, 2, 0, 1, 4, 2},
        {"reversed v range", &pl, 0, 2, 1, 0, 4, 2},
        {"infinite bound", &pl, 0, inf, 0, 1, 4, 2},
        {"NaN bound", &pl, nan, 2, 0, 1, 4, 2},
        // (nu + 1)(nv + 1) and nu nv beyond int: refused before anything is allocated.
        {"counts beyond int", &pl, 0, 2, 0, 1, 100000, 100000},
        {"corners beyond int", &pl, 0, 2, 0, 1, 40000, 20000},
    };
    for (refused const &r : table) {
        SCOPED_TRACE(r.why);
        long long const before = indexed_mesh_allocations();
        EXPECT_EQ(CreateMeshFromSurface(r.s, r.u0, r.u1, r.v0, r.v1, r.nu, r.nv), nullptr);
        EXPECT_EQ(indexed_mesh_allocations(), before);
    }
}

}  // namespace
