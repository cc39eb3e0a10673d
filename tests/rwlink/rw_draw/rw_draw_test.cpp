// The solids drawn into clumps and the 3-vector routines.

#include <math.h>

#include <functional>
#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "tests/rwlink/rwlink_fixture.h"

namespace {

using RwDraw = rwlink_test::RwlinkTest;

// What one drawing call adds to a fresh clump.
struct drawn {
    int answer = 0;
    std::vector<position> vertices;
    std::vector<std::vector<long>> polygons;
    std::vector<short> tags;
};

drawn draw(std::function<int()> call) {
    drawn d;
    EXPECT_NE(RwClumpBegin(), 0);
    d.answer = call();
    _clump *c = RwClumpEnd(nullptr);
    EXPECT_NE(c, nullptr);
    if (c == nullptr)
        return d;
    for (rw_vertex const &v : c->vertices)
        d.vertices.push_back(position(v.position[0], v.position[1], v.position[2]));
    for (_rwpolygon *p : c->polygons) {
        d.polygons.push_back(p->indices);
        d.tags.push_back(p->tag);
    }
    RwDestroyClump(c);
    return d;
}

double dist(position const &a, position const &b) { return (a - b).len(); }

TEST_F(RwDraw, SolidVertexTables) {
    double const x = 1, y = 2, z = 3;
    double const s = 2;  // tetrahedron size
    double const R = 0.61237243 * s, e = 0.8660254 * s;
    double const d = 0.5;  // box half edge
    struct row {
        char const *what;
        std::function<int()> call;
        std::vector<position> want;
        std::vector<std::vector<long>> polygons;
    };
    position p(x, y, z);
    std::vector<row> const rows = {
        {"tetrahedron",
         [&] { return RwDrawTetraPt(&p, s, 7); },
         {position(x, y, z + 3 * R / 4), position(x, y + 2 * e / 3, z - R / 4),
          position(x + s / 2, y - e / 3, z - R / 4), position(x - s / 2, y - e / 3, z - R / 4)},
         {{2, 3, 4}, {3, 1, 4}, {1, 2, 4}, {1, 3, 2}}},
        {"box",
         [&] { return RwDrawBoxPt(&p, d, 7); },
         {position(x - d, y - d, z - d), position(x + d, y - d, z - d), position(x + d, y + d, z - d),
          position(x - d, y + d, z - d), position(x - d, y - d, z + d), position(x + d, y - d, z + d),
          position(x + d, y + d, z + d), position(x - d, y + d, z + d)},
         {{1, 2, 3, 4}, {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}, {1, 5, 6, 2}, {7, 6, 5, 8}}},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        drawn const got = draw(r.call);
        EXPECT_EQ(got.answer, (int)r.want.size());
        ASSERT_EQ(got.vertices.size(), r.want.size());
        for (size_t i = 0; i < r.want.size(); ++i)
            EXPECT_LT(dist(got.vertices[i], r.want[i]), 1e-6) << i;
        EXPECT_EQ(got.polygons, r.polygons);
        for (short t : got.tags)
            EXPECT_EQ(t, 7);
    }
    // Independent of the table: the base an equilateral triangle of side s centred under the apex.
    drawn const t = draw([&] { return RwDrawTetraPt(&p, s, 1); });
    for (int i = 1; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NEAR(dist(t.vertices[i], t.vertices[j]), s, 1e-5);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(dist(t.vertices[0], t.vertices[i]), dist(t.vertices[0], t.vertices[1]), 1e-5);
}

// The three corners of a section: an equilateral triangle of side b centred on c, square to dir.
void expect_section(position const &k, position const &l, position const &m, position const &c, double b,
                    vector const *dir) {
    EXPECT_NEAR(dist(k, l), b, 1e-6);
    EXPECT_NEAR(dist(l, m), b, 1e-6);
    EXPECT_NEAR(dist(m, k), b, 1e-6);
    position const g((k.x() + l.x() + m.x()) / 3, (k.y() + l.y() + m.y()) / 3, (k.z() + l.z() + m.z()) / 3);
    EXPECT_LT(dist(g, c), 1e-6);
    if (dir != nullptr) {
        EXPECT_NEAR((k - l) % *dir, 0, 1e-6);
        EXPECT_NEAR((m - l) % *dir, 0, 1e-6);
    }
}

TEST_F(RwDraw, LineSegmentIsAPrismOfHalfTheWidth) {
    struct row {
        char const *what;
        position a, b;
        double width, side;
    } const rows[] = {
        {"along x", position(0, 0, 0), position(3, 0, 0), 0.2, 0.1},
        {"slanted", position(1, -1, 2), position(2, 3, 0.5), 1.0, 0.5},
        {"against (1, 1, 1)", position(1, 1, 1), position(0, 0, 0), 0.2, 0.1},
        {"along (1, 1, 1)", position(0, 0, 0), position(2, 2, 2), 0.2, 0.1},
        {"zero width", position(0, 0, 0), position(0, 1, 0), 0.0, 0.005},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        drawn const got = draw([&] { return RwDrawLineSeg(&r.a, &r.b, r.width, 3); });
        EXPECT_EQ(got.answer, 6);
        ASSERT_EQ(got.vertices.size(), 6u);
        vector const D = r.b - r.a;
        expect_section(got.vertices[0], got.vertices[2], got.vertices[4], r.a, r.side, &D);
        for (int i = 0; i < 6; i += 2)
            EXPECT_LT(dist(got.vertices[i + 1], got.vertices[i] + D), 1e-6);
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; ++j)
                EXPECT_GT(dist(got.vertices[i], got.vertices[j]), 1e-3) << i << j;
        std::vector<std::vector<long>> const quads = {{1, 5, 6, 2}, {1, 2, 4, 3}, {3, 4, 6, 5}};
        EXPECT_EQ(got.polygons, quads);
    }
}

TEST_F(RwDraw, ZeroLengthSegmentIsStretchedInZ) {
    position const a(1, 2, 3);
    drawn const got = draw([&] { return RwDrawLineSeg(&a, &a, 0.1, 0); });
    ASSERT_EQ(got.vertices.size(), 6u);
    vector const D(0, 0, 0.001);
    expect_section(got.vertices[0], got.vertices[2], got.vertices[4], a, 0.05, &D);
    for (int i = 0; i < 6; i += 2)
        EXPECT_LT(dist(got.vertices[i + 1], got.vertices[i] + D), 1e-6);
}

TEST_F(RwDraw, FallbackSizes) {
    position p(0, 0, 0);
    drawn const zero = draw([&] { return RwDrawTetraPt(&p, 0.0, 0); });
    drawn const small = draw([&] { return RwDrawTetraPt(&p, 0.01, 0); });
    ASSERT_EQ(zero.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dist(zero.vertices[i], small.vertices[i]), 0.0);
    drawn const box0 = draw([&] { return RwDrawBoxPt(&p, 1e-12, 0); });
    EXPECT_LT(dist(box0.vertices[6], position(0.01, 0.01, 0.01)), 1e-9);
}

TEST_F(RwDraw, PolylineCounts) {
    position const pts[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(1, 1, 1)};
    struct row {
        int count;
        int vertices, triangles, quads;
    } const rows[] = {{1, 0, 0, 0}, {2, 6, 0, 3}, {3, 9, 2, 6}, {4, 12, 2, 9}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.count);
        drawn const got = draw([&] { return RwDrawPolyLine(r.count, pts, 0.2, 5); });
        EXPECT_EQ(got.answer, r.vertices);
        EXPECT_EQ((int)got.vertices.size(), r.vertices);
        int tris = 0, quads = 0;
        for (auto const &poly : got.polygons)
            (poly.size() == 3 ? tris : quads) += 1;
        EXPECT_EQ(tris, r.triangles);
        EXPECT_EQ(quads, r.quads);
        // Every section is an equilateral triangle of side 0.1 about its point.
        for (int k = 0; k < r.count && r.count >= 3; ++k)
            expect_section(got.vertices[3 * k], got.vertices[3 * k + 1], got.vertices[3 * k + 2], pts[k], 0.1,
                           nullptr);
    }
}

TEST_F(RwDraw, TangentBasisIsOrthonormal) {
    double const dirs[][3] = {{1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {-1, -1, -1}, {-2, -2, -2}, {0, 0, 0}, {3, -1, 2}};
    for (auto const &d : dirs) {
        double a[3], b[3], v[3] = {d[0], d[1], d[2]};
        tangent_2basis(v, a, b);
        if (normalize_3vec(v) < 1e-9) {
            v[0] = v[1] = 0;
            v[2] = 1;
        }
        EXPECT_NEAR(dot_3vec(a, a), 1, 1e-12);
        EXPECT_NEAR(dot_3vec(b, b), 1, 1e-12);
        EXPECT_NEAR(dot_3vec(a, b), 0, 1e-12);
        EXPECT_NEAR(dot_3vec(a, v), 0, 1e-12);
        EXPECT_NEAR(dot_3vec(b, v), 0, 1e-12);
    }
}

TEST_F(RwDraw, DistancesWithCoincidentPointsUnderTheTrap) {
    double const p[3] = {1, 2, 2}, a[3] = {0, 0, 0};
    double t = -1;
    EXPECT_EQ(pt_line_dist2(p, a, a, 3, t), 9.0);
    EXPECT_EQ(t, 0.0);
    double const b[3] = {2, 0, 0};
    EXPECT_DOUBLE_EQ(pt_line_dist2(p, a, b, 3, t), 8.0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    double s = -1;
    double const a2[3] = {1, 0, 0}, q[3] = {3, 4, 0};
    EXPECT_DOUBLE_EQ(line_line_dist2(a, a2, q, q, 3, s, t), 25.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(t, 0.0);
    // Skew lines: the x axis doubled and a line along y at height 3 through x = 1.
    double const x2[3] = {2, 0, 0}, b1[3] = {1, -1, 3}, b2[3] = {1, 1, 3};
    EXPECT_DOUBLE_EQ(line_line_dist2(a, x2, b1, b2, 3, s, t), 9.0);
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST_F(RwDraw, LineAndPlane) {
    double const n[3] = {0, 0, 1}, pt[3] = {5, 5, 2}, a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {1, 0, 0};
    double t = 0, out[3] = {0, 0, 0};
    EXPECT_EQ(line_plane_xsect(n, pt, a, b, t, out), 0);
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_DOUBLE_EQ(out[0], 2.0);
    EXPECT_DOUBLE_EQ(out[2], 2.0);
    EXPECT_EQ(line_plane_xsect(n, pt, a, c, t, out), -1);
}

TEST_F(RwDraw, VectorRoutines) {
    double const a[3] = {1, 2, 3}, b[3] = {-2, 0.5, 4};
    double o[3];
    cross_3vec(a, b, o);
    EXPECT_DOUBLE_EQ(o[0], 2 * 4 - 3 * 0.5);
    EXPECT_DOUBLE_EQ(o[1], 3 * -2 - 1 * 4);
    EXPECT_DOUBLE_EQ(o[2], 1 * 0.5 - 2 * -2);
    EXPECT_DOUBLE_EQ(dot_3vec(a, b), -2 + 1 + 12);
    add_scaled_3vec(2, a, -1, b, o);
    EXPECT_DOUBLE_EQ(o[0], 4);
    scale_3vec(a, 3, o);
    EXPECT_DOUBLE_EQ(o[2], 9);
    add_3vec(a, b, o);
    EXPECT_DOUBLE_EQ(o[1], 2.5);
    double tiny[3] = {1e-10, 0, 0};
    EXPECT_DOUBLE_EQ(normalize_3vec(tiny), 1e-10);
    EXPECT_DOUBLE_EQ(tiny[0], 1e-10);
    double same[3] = {1, 1, 0}, out1[3], out2[3], out3[3];
    twovec_2basis(same, same, out1, out2, out3);
    EXPECT_EQ(out1[0], 1.0);
    EXPECT_NEAR(dot_3vec(out2, out3), 0, 1e-12);
}

}  // namespace
