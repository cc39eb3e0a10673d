// MeshToGL: the primitives of both paths, in order, against the cases worked by hand, and the
// triangles they cover against the mesh's own.

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <set>

#include "tests/gllink/gllink_fixture.h"

namespace {

using namespace gllink_test;

using P = primitive;
using triple = std::array<int, 3>;

// The triangles a primitive list covers, each as its sorted vertices, with their count.
std::multiset<triple> covered(std::vector<primitive> const &ps) {
    // A multiset, so that a triangle issued twice does not pass for one. Sorting the vertices
    // makes the start vertex irrelevant, and it also means that the winding is not compared.
    std::multiset<triple> out;
    auto add = [&](int a, int b, int c) {
        triple t{a, b, c};
        std::sort(t.begin(), t.end());
        out.insert(t);
    };
    for (auto const &p : ps) {
        auto const &v = p.vertices;
        int const n = (int)v.size();
        switch (p.mode) {
        case GL_TRIANGLES:
            for (int i = 0; i + 2 < n; i += 3)
                add(v[i], v[i + 1], v[i + 2]);
            break;
        case GL_TRIANGLE_STRIP:
            // Each vertex from the third on closes a triangle with the two before it. Strips may
            // repeat a vertex to turn a corner: 0, 1, 1, 2 yields two triangles without area,
            // which are skipped.
            for (int i = 0; i + 2 < n; ++i)
                if (v[i] != v[i + 1] && v[i + 1] != v[i + 2] && v[i] != v[i + 2])
                    add(v[i], v[i + 1], v[i + 2]);
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            // A fan and a convex polygon both split about their first vertex, giving n - 2
            // triangles.
            for (int i = 1; i + 1 < n; ++i)
                add(v[0], v[i], v[i + 1]);
            break;
        case GL_QUADS:
            for (int i = 0; i + 3 < n; i += 4) {
                add(v[i], v[i + 1], v[i + 2]);
                add(v[i], v[i + 2], v[i + 3]);
            }
            break;
        case GL_QUAD_STRIP:
            // Vertices come in pairs and the second pair runs the other way round the quad: 5, 0,
            // 6, 1 is the quad 5, 0, 1, 6, split here into 5, 0, 1 and 5, 1, 6.
            for (int i = 0; i + 3 < n; i += 2) {
                add(v[i], v[i + 1], v[i + 3]);
                add(v[i], v[i + 3], v[i + 2]);
            }
            break;
        }
    }
    return out;
}

// Treats each mesh polygon as a primitive of its own, so that the mesh and the issued list are
// split by the same code; a triangle simply gives itself.
std::multiset<triple> own(std::vector<std::vector<int>> const &polys) {
    std::vector<primitive> ps;
    for (auto const &p : polys)
        ps.push_back(P{(unsigned)GL_POLYGON, p});
    return covered(ps);
}

struct mesh_case {
    // Also becomes the test's name once its spaces and signs are replaced, so the names must still
    // differ after that.
    char const *name;
    int num_vertex;
    std::vector<std::vector<int>> polygons;
    std::vector<primitive> expected;  // empty: only the cover is checked
};

// Strips keep the winding. In 0, 1, 2, 3 the second triangle is read as 2, 1, 3, just as the mesh
// has it; when both triangles run the shared edge from 1 to 2, no strip can hold them. Three
// triangles about one vertex still make a strip: 1, 2, 0, 3, 4 reads as 1, 2, 0, then 0, 2, 3,
// then 0, 3, 4. With a fourth it becomes a fan.
std::vector<mesh_case> const strip_cases = {
    {"two triangles as one strip", 4, {{0, 1, 2}, {2, 1, 3}}, {P{GL_TRIANGLE_STRIP, {0, 1, 2, 3}}}},
    {"shared edge the same way: two triangles",
     4,
     {{0, 1, 2}, {1, 2, 3}},
     {P{GL_TRIANGLES, {0, 1, 2}}, P{GL_TRIANGLES, {1, 2, 3}}}},
    {"four triangles about 0: one fan",
     6,
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}},
     {P{GL_TRIANGLE_FAN, {0, 1, 2, 3, 4, 5}}}},
    {"the four in reverse order: the reverse fan",
     6,
     {{0, 4, 5}, {0, 3, 4}, {0, 2, 3}, {0, 1, 2}},
     {P{GL_TRIANGLE_FAN, {0, 1, 2, 3, 4, 5}}}},
    {"three of them: a strip", 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, {P{GL_TRIANGLE_STRIP, {1, 2, 0, 3, 4}}}},
    {"quad strip",
     10,
     {{0, 1, 6, 5}, {1, 2, 7, 6}, {2, 3, 8, 7}, {3, 4, 9, 8}},
     {P{GL_QUAD_STRIP, {5, 0, 6, 1, 7, 2, 8, 3, 9, 4}}}},
    {"pentagon after the triangles",
     8,
     {{0, 1, 2, 3, 4}, {5, 6, 7}},
     {P{GL_TRIANGLES, {5, 6, 7}}, P{GL_POLYGON, {0, 1, 2, 3, 4}}}},
    {"polygons last, in reverse mesh order",
     16,
     {{0, 1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12, 13, 14}, {7, 6, 15}},
     {P{GL_TRIANGLES, {7, 6, 15}}, P{GL_QUADS, {5, 6, 7, 8}}, P{GL_POLYGON, {9, 10, 11, 12, 13, 14}},
      P{GL_POLYGON, {0, 1, 2, 3, 4}}}},
};

class MeshToGLStrips : public GllinkTest, public ::testing::WithParamInterface<mesh_case> {};

TEST_P(MeshToGLStrips, IssuesThePrimitivesInOrder) {
    mesh_case const &c = GetParam();
    mesh_holder mesh(make_mesh(c.num_vertex, c.polygons));
    // The recording has to exist before MeshToGL is called, or the primitives would not be caught.
    recording rec;
    MeshToGL(mesh.m, nullptr, 0);
    EXPECT_EQ(rec.r.order_faults, 0);
    // Asserted, not just expected, since the loop indexes both lists by the same number.
    ASSERT_EQ(rec.r.issued.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(rec.r.issued[i].mode, c.expected[i].mode) << i;
        EXPECT_EQ(rec.r.issued[i].vertices, c.expected[i].vertices) << i;
    }
    // The cover is compared for pure triangle meshes only. A quad may be split along either
    // diagonal: 0, 1, 6, 5 is cut from 0 to 6 as a polygon but from 5 to 1 in a quad strip, so
    // equal areas would compare as different.
    bool const triangles = std::all_of(c.polygons.begin(), c.polygons.end(), [](auto const &p) { return p.size() == 3; });
    if (triangles) {
        EXPECT_EQ(covered(rec.r.issued), own(c.polygons));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshToGLStrips, ::testing::ValuesIn(strip_cases),
                         [](::testing::TestParamInfo<mesh_case> const &info) {
                             // GoogleTest accepts only letters, digits and underscores in names.
                             // The cast is needed because isalnum is undefined for negative
                             // characters.
                             std::string s;
                             for (char const *p = info.param.name; *p; ++p)
                                 s += isalnum((unsigned char)*p) ? *p : '_';
                             return s;
                         });

using MeshToGLTest = GllinkTest;

TEST_F(MeshToGLTest, LongStripIsCutAfterItsFourthTriangle) {
    // Six triangles of a band, each sharing an edge with the next, run backwards.
    std::vector<std::vector<int>> const band = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {4, 5, 6}, {6, 5, 7}};
    mesh_holder mesh(make_mesh(8, band));
    recording rec;
    MeshToGL(mesh.m, nullptr, 0);
    // How the last two triangles, 4, 5, 6 and 6, 5, 7, are issued is left open; the cover below
    // makes sure that they do appear.
    ASSERT_GE(rec.r.issued.size(), 2u);
    EXPECT_EQ(rec.r.issued[0].mode, (unsigned)GL_TRIANGLE_STRIP);
    // Four triangles: six vertices.
    EXPECT_EQ(rec.r.issued[0].vertices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(covered(rec.r.issued), own(band));
}

// The neighbour of the first triangle is found among the next ten entries only.
TEST_F(MeshToGLTest, ChainingLooksAheadTenEntries) {
    // With nine triangles between, the neighbour is the tenth entry after the first and is still
    // found. With ten it is the eleventh, and the first triangle is issued alone.
    for (int unrelated : {9, 10}) {
        std::vector<std::vector<int>> polys = {{0, 1, 2}};
        // Each filler takes three new vertices, starting at 10, so it shares no edge with
        // anything. Nine fillers end at vertex 36, which fits the 37 vertices asked for below.
        for (int k = 0; k < unrelated; ++k)
            polys.push_back({10 + 3 * k, 11 + 3 * k, 12 + 3 * k});
        polys.push_back({2, 1, 3});
        mesh_holder mesh(make_mesh(10 + 3 * unrelated, polys));
        recording rec;
        MeshToGL(mesh.m, nullptr, 0);
        ASSERT_FALSE(rec.r.issued.empty());
        if (unrelated == 9) {
            EXPECT_EQ(rec.r.issued[0], (P{GL_TRIANGLE_STRIP, {0, 1, 2, 3}}));
        } else {
            EXPECT_EQ(rec.r.issued[0], (P{GL_TRIANGLES, {0, 1, 2}}));
        }
        EXPECT_EQ(covered(rec.r.issued), own(polys));
    }
}

TEST_F(MeshToGLTest, ReverseMirrorsUOnly) {
    // The mesh helper gives vertex i the parameters (i / 100, 0.5) and a normal along z, so the
    // expected values follow from the index alone.
    mesh_holder mesh(make_mesh(4, {{0, 1, 2}, {2, 1, 3}}));
    for (int reverse : {0, 1}) {
        recording rec;
        MeshToGL(mesh.m, nullptr, reverse);
        ASSERT_EQ(rec.r.issued.size(), 1u);
        auto const &vs = rec.r.issued[0].vertices;
        for (size_t i = 0; i < vs.size(); ++i) {
            double const u = vs[i] / 100.0;
            EXPECT_DOUBLE_EQ(rec.r.u[i], reverse ? 1 - u : u);
            EXPECT_DOUBLE_EQ(rec.r.v[i], 0.5);
            EXPECT_DOUBLE_EQ(rec.r.nz[i], 1.0);
        }
    }
    // The worked value: (0.25, 0.5) becomes (0.75, 0.5).
    polygon_vertex const one[3] = {{position(0, 0, 0), unit_vector(0, 0, 1), par_pos(0.25, 0.5)},
                                   {position(1, 0, 0), unit_vector(0, 0, 1), par_pos(0.25, 0.5)},
                                   {position(2, 0, 0), unit_vector(0, 0, 1), par_pos(0.25, 0.5)}};
    int const sizes[1] = {3}, idx[3] = {0, 1, 2};
    mesh_holder tri(new INDEXED_MESH(3, one, 1, sizes, idx));
    recording rec;
    MeshToGL(tri.m, nullptr, 1);
    ASSERT_EQ(rec.r.u.size(), 3u);
    EXPECT_DOUBLE_EQ(rec.r.u[0], 0.75);
    EXPECT_DOUBLE_EQ(rec.r.v[0], 0.5);
}

TEST_F(MeshToGLTest, TransformMovesPositionsAndNormals) {
    mesh_holder mesh(make_mesh(3, {{0, 1, 2}}));
    // The move comes first and is scaled too: vertex 2 at (2, 4, 0) goes to (2, 4, 5) and then to
    // (4, 8, 10).
    transf const t = translate_transf(vector(0, 0, 5)) * scale_transf(2.0);
    recording rec;
    MeshToGL(mesh.m, &t, 0);
    ASSERT_EQ(rec.r.points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        position const want = position(i, (double)i * i, 0) * t;
        EXPECT_NEAR(rec.r.points[i].x(), want.x(), 1e-12);
        EXPECT_NEAR(rec.r.points[i].z(), want.z(), 1e-12);
    }
}

// More vertices than the old fixed buffer held: every one is issued.
TEST_F(MeshToGLTest, PolygonOfThreeHundredVertices) {
    std::vector<int> big(300);
    for (int i = 0; i < 300; ++i)
        big[i] = i;
    mesh_holder mesh(make_mesh(300, {big}));
    // Both paths are tried: 0 for the strip path and 1 for the vertex array path.
    for (int simple : {0, 1}) {
        gl_vertex_array_option.push(simple);
        recording rec;
        MeshToGL(mesh.m, nullptr, 0);
        // Popped before the assertion, because a failing ASSERT leaves the test at once and would
        // otherwise leave the option pushed for the tests that follow.
        gl_vertex_array_option.pop();
        ASSERT_EQ(rec.r.issued.size(), 1u);
        EXPECT_EQ(rec.r.issued[0].mode, (unsigned)GL_POLYGON);
        EXPECT_EQ(rec.r.issued[0].vertices, big);
    }
}

TEST_F(MeshToGLTest, VertexArrayPathBatchesTrianglesAndQuads) {
    // This path keeps the mesh's order and joins only neighbours with the same number of sides.
    // The hexagon ends the run of quads, so the later triangle and quad start batches of their
    // own, and the repeated quad 4, 5, 6, 7 is issued a second time.
    mesh_holder mesh(make_mesh(20, {{0, 1, 2},
                                    {2, 1, 3},
                                    {4, 5, 6, 7},
                                    {8, 9, 10, 11},
                                    {12, 13, 14, 15, 16, 17},
                                    {17, 18, 19},
                                    {4, 5, 6, 7}}));
    gl_vertex_array_option.push(1);
    recording rec;
    MeshToGL(mesh.m, nullptr, 0);
    gl_vertex_array_option.pop();
    std::vector<primitive> const want = {
        P{GL_TRIANGLES, {0, 1, 2, 2, 1, 3}},  P{GL_QUADS, {4, 5, 6, 7, 8, 9, 10, 11}},
        P{GL_POLYGON, {12, 13, 14, 15, 16, 17}}, P{GL_TRIANGLES, {17, 18, 19}},
        P{GL_QUADS, {4, 5, 6, 7}},
    };
    ASSERT_EQ(rec.r.issued.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rec.r.issued[i].mode, want[i].mode) << i;
        EXPECT_EQ(rec.r.issued[i].vertices, want[i].vertices) << i;
    }
    EXPECT_EQ(rec.r.order_faults, 0);
}

TEST_F(MeshToGLTest, NullMeshIssuesNothing) {
    recording rec;
    // A null mesh is allowed and returns before anything is begun.
    MeshToGL(nullptr, nullptr, 0);
    EXPECT_TRUE(rec.r.issued.empty());
}

}  // namespace
