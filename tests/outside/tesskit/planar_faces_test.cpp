// Planar faces: coverage, area, boundary, orientation and holes of their meshes, checked
// against the faces' closed forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "kernel/kernutil/vector/tolerance.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/block_body.h"

namespace {

using namespace tesskit_test;

// Planar faces with known areas are built, faceted and measured against exact answers. The table
// drives the main test: each row's builder runs inside a board together with FacetEntity, and the
// mesh is then read back from each face with GetMesh. Signed areas catch polygons that turn the
// wrong way, unshared sides give the boundary, and winding counts at random points catch gaps and
// overlaps that a correct total area could hide. The later tests fix exact polygon counts for
// simple shapes and repeat the coverage checks on stars with many reflex corners.
struct planar_case {
    char const *name;
    std::function<BODY *()> build;
    // Each face's exact area, and the perimeter of its curved boundary (0: none).
    double area;
    double curved_length;
    // The body's box diagonal, for the chord tolerance.
    double diagonal;
    // Corners of every polygon: 4 for the block's faces, 3 for triangles.
    int corners;
    // Membership of a point of the plane z = 0 (null: not a sheet in that plane), and the box
    // the random points are drawn from.
    std::function<bool(double, double)> inside;
    // Both coordinates share this range. It reaches beyond the face on every side, so that outside
    // points are drawn as well as inside ones.
    double lo, hi;
};

// The sides themselves count as outside. The random points never come near enough to a side for
// that to matter.
bool in_box(double x, double y, double x0, double y0, double x1, double y1) {
    return x > x0 && x < x1 && y > y0 && y < y1;
}

// The area is that of one face, so the block has 4, not 24. The quarter disc of radius 2 has area
// pi * 4 / 4 = pi and arc length 2 * pi / 2 = pi; its two straight sides are left out, since
// chords lose no area along them. For the ellipse, 3(a + b) = 9 and (3a + b)(a + 3b) = 7 * 5 = 35,
// with a = 2 and b = 1.
std::vector<planar_case> const &cases() {
    static std::vector<planar_case> const table = {
        {"block", [] { return obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2)).body; }, 4.0, 0.0,
         sqrt(12.0), 4, nullptr, 0, 0},
        {"square with a square hole",
         [] {
             // The hole's corners run clockwise, because make_sheet takes the face to lie to the
             // left of each loop. The area is 16 - 4 = 12.
             return make_sheet({{line_from(0, 0), line_from(4, 0), line_from(4, 4), line_from(0, 4)},
                                {line_from(1, 1), line_from(1, 3), line_from(3, 3), line_from(3, 1)}})
                 .body;
         },
         12.0, 0.0, sqrt(32.0), 3,
         [](double x, double y) { return in_box(x, y, 0, 0, 4, 4) && !in_box(x, y, 1, 1, 3, 3); }, -1, 5},
        {"rectangle with two holes",
         [] {
             // 24 less two holes of 1 by 2 leaves 20.
             return make_sheet({{line_from(0, 0), line_from(6, 0), line_from(6, 4), line_from(0, 4)},
                                {line_from(1, 1), line_from(1, 3), line_from(2, 3), line_from(2, 1)},
                                {line_from(4, 1), line_from(4, 3), line_from(5, 3), line_from(5, 1)}})
                 .body;
         },
         20.0, 0.0, sqrt(52.0), 3,
         [](double x, double y) {
             return in_box(x, y, 0, 0, 6, 4) && !in_box(x, y, 1, 1, 2, 3) && !in_box(x, y, 4, 1, 5, 3);
         },
         -1, 7},
        {"L-shaped face",
         [] {
             // The corner at (1, 1) is reflex. The two arms of area 3 overlap in a unit square, so
             // the area is 3 + 3 - 1 = 5.
             return make_sheet({{line_from(0, 0), line_from(3, 0), line_from(3, 1), line_from(1, 1), line_from(1, 3),
                                 line_from(0, 3)}})
                 .body;
         },
         5.0, 0.0, sqrt(18.0), 3,
         [](double x, double y) { return in_box(x, y, 0, 0, 3, 1) || in_box(x, y, 0, 0, 1, 3); }, -1, 4},
        {"circle of radius 2", [] { return make_sheet({{arc_from(2, 0, 0, 0)}}).body; }, 4.0 * pi, 4.0 * pi,
         sqrt(32.0), 3, [](double x, double y) { return x * x + y * y < 4.0; }, -3, 3},
        // Perimeter by Ramanujan's approximation, far closer than the tolerance needs.
        {"ellipse of radii 2 and 1", [] { return make_sheet({{arc_from(2, 0, 0, 0, false, 0.5)}}).body; }, 2.0 * pi,
         pi * (9.0 - sqrt(35.0)), sqrt(20.0), 3, [](double x, double y) { return x * x / 4 + y * y < 1.0; }, -3, 3},
        {"arc and two lines",
         [] { return make_sheet({{line_from(0, 0), arc_from(2, 0, 0, 0), line_from(0, 2)}}).body; }, pi, pi,
         sqrt(8.0), 3, [](double x, double y) { return x > 0 && y > 0 && x * x + y * y < 4.0; }, -1, 3},
        // The same arc as an exact spline, faceted by halving.
        {"spline arc and two lines",
         [] { return make_sheet({{line_from(0, 0), spline_arc_from(2, 0, 0, 0), line_from(0, 2)}}).body; }, pi, pi,
         sqrt(8.0), 3, [](double x, double y) { return x > 0 && y > 0 && x * x + y * y < 4.0; }, -1, 3},
    };
    return table;
}

// The distance from a point to the nearest edge of the face.
double distance_to_boundary(FACE *f, position const &p) {
    // Larger than any distance met here, so the first edge always replaces it.
    double d = 1e300;
    for (EDGE *e : edges_of(f))
        d = std::min(d, distance_to_edge(e, p));
    return d;
}

class PlanarFaces : public TesskitTest {};

TEST_F(PlanarFaces, MeshesCoverTheirFacesExactly) {
    for (planar_case const &c : cases()) {
        SCOPED_TRACE(c.name);
        // Declared outside the lambda because the checks below use the body after the board has
        // closed.
        BODY *body = nullptr;
        in_board([&] {
            body = c.build();
            FacetEntity(body, 0);
        });
        // One thousandth of the diagonal, but never under 10 * resabs. The circle's box has
        // diagonal sqrt(32), which gives about 0.00566.
        double const tol = std::max(0.001 * c.diagonal, 10 * resabs);
        for (FACE *f : faces_of(body)) {
            INDEXED_MESH const *m = GetMesh(f);
            ASSERT_NE(m, nullptr);
            // The cast is unchecked, so every case added to the table must have only plane faces.
            plane const &pl = static_cast<plane const &>(f->geometry()->equation());
            // A reversed face looks against its plane's normal, and its polygons must turn
            // anticlockwise about the face's own direction.
            unit_vector const n = f->sense() ? -pl.normal : pl.normal;
            // The block's faces are their own quadrilaterals; the others all triangles.
            if (c.corners == 4) {
                EXPECT_EQ(m->get_num_polygon(), 1);
            }
            for (int i = 0; i < m->get_num_polygon(); ++i) {
                indexed_polygon const *p = m->get_polygon(i);
                ASSERT_EQ(p->num_vertex(), c.corners);
                // The polygon is fanned from corner 0: a quadrilateral gives triangles 0, 1, 2 and
                // 0, 2, 3. The strict comparison also rejects triangles of no area.
                for (int j = 1; j + 1 < p->num_vertex(); ++j)
                    EXPECT_GT(signed_area2(corner(m, i, 0), corner(m, i, j), corner(m, i, j + 1), n), 0.0)
                        << "polygon " << i << " turns the wrong way";
            }
            // Inscribed chords lose at most the tolerance times their length.
            double const area = mesh_area(m, n);
            // For the circle the allowance is 2 * 0.00566 * 4 pi, about 0.142. Straight-sided
            // faces have no chord error, so only rounding is allowed.
            EXPECT_NEAR(area, c.area, c.curved_length > 0 ? 2 * tol * c.curved_length : 1e-9);
            if (c.curved_length > 0) {
                // The curved boundaries in the table all bulge outwards, so their chords cut area
                // off and can never add any. A case with a curved hole would break this.
                EXPECT_LE(area, c.area + 1e-9);
            }
            // The boundary: its corners on the face's edges, its sides within the tolerance.
            std::vector<std::pair<int, int>> sides = boundary_sides(m);
            // With no boundary sides the loop below would check nothing and still pass.
            EXPECT_FALSE(sides.empty());
            for (auto const &s : sides) {
                position a = m->get_vertex(s.first)->get_position(), b = m->get_vertex(s.second)->get_position();
                EXPECT_LT(distance_to_boundary(f, a), resabs);
                // On a circular arc the gap between chord and curve is widest at the chord's
                // middle.
                position mid = a + 0.5 * (b - a);
                EXPECT_LE(distance_to_boundary(f, mid), tol + resabs);
            }
        }
        if (c.inside) {
            INDEXED_MESH const *m = GetMesh(faces_of(body)[0]);
            // The fixed seed repeats the same points from run to run, so a failure can be
            // reproduced.
            std::mt19937 random(12345);
            std::uniform_real_distribution<double> coordinate(c.lo, c.hi);
            int in = 0, out = 0;
            // The cap ends the loop if one side never collects its 100 points; the counts checked
            // afterwards then report the shortage.
            for (int tries = 0; tries < 100000 && (in < 100 || out < 100); ++tries) {
                double x = coordinate(random), y = coordinate(random);
                // Points within the tolerance of the boundary may fall either side of a chord.
                if (distance_to_boundary(faces_of(body)[0], position(x, y, 0)) < 2 * tol)
                    continue;
                bool inside = c.inside(x, y);
                // A side that has its 100 points takes no more, so the larger region cannot crowd
                // out the smaller.
                if (inside ? in >= 100 : out >= 100)
                    continue;
                ++(inside ? in : out);
                // Exactly 1 is wanted inside: overlapping triangles would give 2, and a gap 0.
                EXPECT_EQ(winding(m, x, y), inside ? 1 : 0) << "at " << x << ", " << y;
            }
            EXPECT_EQ(in, 100);
            EXPECT_EQ(out, 100);
        }
    }
}

TEST_F(PlanarFaces, TheHoleStaysUncovered) {
    in_board([&] {
        sheet s = make_sheet({{line_from(0, 0), line_from(4, 0), line_from(4, 4), line_from(0, 4)},
                              {line_from(1, 1), line_from(1, 3), line_from(3, 3), line_from(3, 1)}});
        FacetEntity(s.body, 0);
        INDEXED_MESH const *m = GetMesh(s.face);
        ASSERT_NE(m, nullptr);
        // Four corners from each loop and nothing more: straight edges gain no extra points.
        EXPECT_EQ(m->get_num_vertex(), 8);
        // No triangle reaches into the hole: every triangle's centroid lies outside it.
        for (int i = 0; i < m->get_num_polygon(); ++i) {
            position a = corner(m, i, 0), b = corner(m, i, 1), c = corner(m, i, 2);
            double x = (a.x() + b.x() + c.x()) / 3, y = (a.y() + b.y() + c.y()) / 3;
            EXPECT_FALSE(in_box(x, y, 1, 1, 3, 3)) << "triangle " << i;
        }
        for (double x : {1.5, 2.0, 2.5})
            for (double y : {1.5, 2.0, 2.5})
                EXPECT_EQ(winding(m, x, y), 0);
        // Triangulating n corners with h holes takes n + 2h - 2 triangles, here 8 + 2 - 2 = 8.
        EXPECT_EQ(m->get_num_polygon(), 8);
    });
}

// A convex face of more than eight corners, and one with a reflex corner, are triangles.
TEST_F(PlanarFaces, OnlySmallConvexFacesKeepTheirOwnPolygon) {
    struct shape {
        std::vector<piece> loop;
        int polygons;
    };
    // The second shape has a corner at (1, 0) in the middle of a straight side, which still counts
    // as convex. The third is reflex at (1, 1), so its five corners become 5 - 2 = 3 triangles.
    std::vector<shape> const shapes = {
        {{line_from(0, 0), line_from(2, 0), line_from(3, 1), line_from(2, 2), line_from(0, 2)}, 1},
        {{line_from(0, 0), line_from(1, 0), line_from(2, 0), line_from(2, 2), line_from(0, 2)}, 1},
        {{line_from(0, 0), line_from(2, 0), line_from(1, 1), line_from(2, 2), line_from(0, 2)}, 3},
    };
    std::vector<piece> nonagon;
    for (int k = 0; k < 9; ++k)
        nonagon.push_back(line_from(cos(2 * pi * k / 9), sin(2 * pi * k / 9)));
    for (shape const &s : shapes) {
        in_board([&] {
            sheet sh = make_sheet({s.loop});
            FacetEntity(sh.body, 0);
            EXPECT_EQ(GetMesh(sh.face)->get_num_polygon(), s.polygons);
        });
    }
    in_board([&] {
        sheet sh = make_sheet({nonagon});
        FacetEntity(sh.body, 0);
        INDEXED_MESH const *m = GetMesh(sh.face);
        // Nine corners without a hole make 9 - 2 = 7 triangles.
        EXPECT_EQ(m->get_num_polygon(), 7);
        for (int i = 0; i < m->get_num_polygon(); ++i)
            EXPECT_EQ(m->get_polygon(i)->num_vertex(), 3);
    });
}

}  // namespace

namespace {

// Stars of many reflex corners, with and without a star-shaped hole: the triangles sum to the
// polygon's area (the sum of its centre triangles) and cover each point of it once.
TEST_F(PlanarFaces, StarsAreCoveredOnce) {
    // Corners alternate between the outer and inner radius at steps of pi / points, anticlockwise.
    // A hole is reversed to run clockwise, as make_sheet needs.
    auto star = [](int points, double outer, double inner, double turn, bool hole) {
        std::vector<piece> ring;
        for (int k = 0; k < 2 * points; ++k) {
            double a = turn + pi * k / points, r = k % 2 ? inner : outer;
            ring.push_back(line_from(r * cos(a), r * sin(a)));
        }
        if (hole)
            std::reverse(ring.begin(), ring.end());
        return ring;
    };
    // The centre joins the 2 * points sides into equal triangles, each with edges outer and inner
    // and the angle pi / points between them. For 5, 2 and 0.8 that is 8 sin 36°, about 4.702.
    auto area = [](int points, double outer, double inner) { return 2 * points * 0.5 * outer * inner * sin(pi / points); };
    // Even-odd test: each side crossed to the right of the point flips the answer, so the ring's
    // direction does not matter. Comparing both ends with the same strict test skips horizontal
    // sides, which keeps the division from meeting zero, and counts a shared corner consistently.
    auto in_star = [](std::vector<piece> const &ring, double x, double y) {
        bool in = false;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            if ((ring[i].y > y) != (ring[j].y > y) &&
                x < (ring[j].x - ring[i].x) * (y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
                in = !in;
        return in;
    };
    struct star_case {
        int points;
        double outer, inner;
        bool with_hole;
    };
    for (star_case const &c : {star_case{5, 2, 0.8, false}, star_case{12, 3, 1.2, false}, star_case{7, 4, 2.5, true}}) {
        in_board([&] {
            std::vector<piece> const outer = star(c.points, c.outer, c.inner, 0.1, false);
            // The hole's longest radius is half the star's inner one, 1.25 against 2.5 in the last
            // case, so the loops cannot touch. Its different turn keeps the points of the two
            // rings out of line.
            std::vector<piece> const hole = star(c.points, 0.5 * c.inner, 0.25 * c.inner, 0.3, true);
            sheet s = c.with_hole ? make_sheet({outer, hole}) : make_sheet({outer});
            FacetEntity(s.body, 0);
            INDEXED_MESH const *m = GetMesh(s.face);
            ASSERT_NE(m, nullptr);
            double expected = area(c.points, c.outer, c.inner);
            if (c.with_hole)
                expected -= area(c.points, 0.5 * c.inner, 0.25 * c.inner);
            EXPECT_NEAR(mesh_area(m, z_axis), expected, 1e-9);
            std::mt19937 random(7);
            std::uniform_real_distribution<double> coordinate(-c.outer, c.outer);
            for (int i = 0; i < 300; ++i) {
                double x = coordinate(random), y = coordinate(random);
                // The sides are straight, so no chord allowance is needed; only points where
                // rounding could decide the answer are skipped.
                if (distance_to_boundary(s.face, position(x, y, 0)) < 1e-6)
                    continue;
                bool inside = in_star(outer, x, y) && !(c.with_hole && in_star(hole, x, y));
                EXPECT_EQ(winding(m, x, y), inside ? 1 : 0) << c.points << "-point star at " << x << ", " << y;
            }
        });
    }
}

}  // namespace
