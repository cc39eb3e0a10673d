/*
 * Checks the edges that zk_face_nu_nv_isolines makes along a face's lines of constant parameter,
 * cut to the parts inside the face. The faces are a square with a round hole, half and whole
 * cylinders, and a sphere; the edges come back in an ENTITY_LIST and are measured by their end
 * vertices, curves and parameters. A shared helper confirms that the pieces belong to no body and
 * lie inside. Further tests cover the body transform, counts of zero or less, null arguments, and
 * whether anything stays allocated once the edges are lost.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/zk_husk/utils/isolines.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/curve_faces.h"
#include "tests/support/boards.h"
#include "tests/support/round_bodies.h"

namespace {

using namespace curve_faces;
using obri_test::in_board;
using obri_test::trial;

using Isolines = CrossingsTest;

// Whether p lies on the holed square's boundary: a side or the hole.
double off_square_boundary(position const &p) {
    // The result is a distance, zero on the boundary. It starts with the distance to the hole's
    // circle: (1, 0.5, 0) is 0.5 from the centre and so gives 0.
    double d = fabs((p - position(1, 1, 0)).len() - 0.5);
    // The sides y = 0 and y = 2 count only for points whose x lies between their ends; without
    // this a point on a side's extension outside the square would pass as lying on the boundary.
    if (p.x() > -resabs && p.x() < 2 + resabs)
        d = fmin(d, fmin(fabs(p.y()), fabs(p.y() - 2)));
    if (p.y() > -resabs && p.y() < 2 + resabs)
        d = fmin(d, fmin(fabs(p.x()), fabs(p.x() - 2)));
    // Height is added, so a point above or below the plane is never reported as on the boundary.
    return d + fabs(p.z());
}

// Every edge: outside any body, on vertices at its curve's ends, its middle inside the face.
void expect_free_pieces_inside(std::vector<EDGE *> const &edges, FACE *face, transf const &tr) {
    for (EDGE *e : edges) {
        EXPECT_EQ(e->coedge(), nullptr);
        EXPECT_EQ(e->owner(), nullptr);
        ASSERT_NE(e->start(), nullptr);
        ASSERT_NE(e->end(), nullptr);
        ASSERT_NE(e->geometry(), nullptr);
        EXPECT_LT((edge_point(e, 0) - e->start()->geometry()->coords()).len(), resabs);
        EXPECT_LT((edge_point(e, 1) - e->end()->geometry()->coords()).len(), resabs);
        // The edges are already placed by the transform, so the face has to be tested under the
        // same one.
        EXPECT_EQ(point_in_face(edge_point(e, 0.5), face, tr), point_face_inside);
    }
}

TEST_F(Isolines, OneEachWayOnTheHoledSquareIsCutByTheHole) {
    trial([&] {
        FACE *face = holed_square();
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(1, 1, face, NULL_REF, &list);
        std::vector<EDGE *> const edges = edges_of(list);
        // One line each way runs through the middle of the square, and the hole cuts each into
        // two: 2 * 2 = 4 pieces.
        ASSERT_EQ(edges.size(), 4u);
        expect_free_pieces_inside(edges, face, NULL_REF);
        for (EDGE *e : edges) {
            // Type 1 is what a straight line reports; the circle in the cylinder test below
            // reports 2.
            EXPECT_EQ(e->geometry()->equation().type(), 1);
            EXPECT_LT(off_square_boundary(e->start()->geometry()->coords()), resabs);
            EXPECT_LT(off_square_boundary(e->end()->geometry()->coords()), resabs);
            // Each piece runs from a side to the hole: 0.5 long.
            EXPECT_NEAR((e->end()->geometry()->coords() - e->start()->geometry()->coords()).len(), 0.5, 1e-6);
        }
    });
}

TEST_F(Isolines, ThreeULinesAtTheSpacingOfTheParameterLines) {
    trial([&] {
        FACE *face = holed_square();
        surface const &sf = face->geometry()->equation();
        // The spacing is worked out from the range over the face's box, because a plane has no
        // natural limits of its own.
        box const region = get_face_box(face);
        interval const V = sf.param_range_v(region);
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(3, 0, face, NULL_REF, &list);
        std::vector<EDGE *> const edges = edges_of(list);
        // Only a lower bound, since the hole may cut a line into several pieces; the number of
        // distinct lines is checked below.
        ASSERT_GE(edges.size(), 3u);
        expect_free_pieces_inside(edges, face, NULL_REF);
        // The v of each piece, in list order: the lines come in decreasing v.
        std::vector<double> vs;
        for (EDGE *e : edges) {
            double const v0 = sf.param(e->start()->geometry()->coords()).v;
            EXPECT_NEAR(sf.param(e->end()->geometry()->coords()).v, v0, 1e-9) << "a u line";
            vs.push_back(v0);
        }
        // Sorted upwards when read from the back means decreasing from the front; equal
        // neighbours, as from two pieces of one line, are allowed.
        EXPECT_TRUE(std::is_sorted(vs.rbegin(), vs.rend()));
        // Reduces pieces of the same line to one value. Comparing with the last value alone is
        // enough because equal ones stand together in the sorted list.
        std::vector<double> lines;
        for (double v : vs)
            if (lines.empty() || fabs(lines.back() - v) > 1e-9)
                lines.push_back(v);
        ASSERT_EQ(lines.size(), 3u);
        // Three lines divide the range into four equal parts, with none on its ends: for a v range
        // of 0 to 2 they would be at 1.5, 1 and 0.5.
        double const delta = V.length() / 4;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lines[i], V.start_pt() + (3 - i) * delta, 1e-9);
    });
}

TEST_F(Isolines, CountsOfZeroOrLessGiveNoneOfThatKind) {
    // One line of either kind gives the two pieces left by the hole, and a negative count acts as
    // zero, so {1, -1} gives 2 edges and {-2, -3} none.
    struct Case {
        int nu, nv;
        size_t edges;
    } const cases[] = {{0, 1, 2}, {1, -1, 2}, {0, 0, 0}, {-2, -3, 0}};
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nu << " " << c.nv);
        trial([&] {
            FACE *face = holed_square();
            surface const &sf = face->geometry()->equation();
            ENTITY_LIST list;
            zk_face_nu_nv_isolines(c.nu, c.nv, face, NULL_REF, &list);
            std::vector<EDGE *> const edges = edges_of(list);
            ASSERT_EQ(edges.size(), c.edges);
            for (EDGE *e : edges) {
                par_pos const a = sf.param(e->start()->geometry()->coords()), b = sf.param(e->end()->geometry()->coords());
                // A u line keeps v, a v line keeps u.
                EXPECT_NEAR(c.nu > 0 ? a.v - b.v : a.u - b.u, 0.0, 1e-9);
            }
        });
    }
}

TEST_F(Isolines, AHalfCylinderGivesAGeneratorAndAHalfCircle) {
    trial([&] {
        FACE *face = half_cylinder();
        // Tests the fixture first: if the face did not contain this point, the failures below
        // would say nothing about the isolines.
        ASSERT_EQ(point_in_face(position(-1, 0, 1), face), point_face_inside) << "the fixture's face";
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(1, 1, face, NULL_REF, &list);
        std::vector<EDGE *> const edges = edges_of(list);
        ASSERT_EQ(edges.size(), 2u);
        expect_free_pieces_inside(edges, face, NULL_REF);
        int lines = 0, arcs = 0;
        for (EDGE *e : edges) {
            position const s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
            if (e->geometry()->equation().type() == 1) {
                ++lines;
                // The generator at the middle of the angle range's period, through (-1, 0).
                EXPECT_LT((s - position(-1, 0, 0)).len() * (s - position(-1, 0, 2)).len(), 1e-9);
                EXPECT_NEAR((t - s).len(), 2.0, 1e-6);
            } else {
                ++arcs;
                // The circle at mid height from (0, 1) to (0, -1) through (-1, 0).
                EXPECT_NEAR(s.z(), 1.0, 1e-9);
                // A sum of absolute values near zero puts both ends on x = 0. The product of their
                // y values being -1 then puts them on opposite sides, whichever end comes first.
                EXPECT_NEAR(fabs(s.x()) + fabs(t.x()), 0.0, 1e-6);
                EXPECT_NEAR(s.y() * t.y(), -1.0, 1e-6);
                position const m = edge_point(e, 0.5);
                // The ends alone fit either half of the circle; the middle point settles that it
                // is the half with negative x.
                EXPECT_LT((m - position(-1, 0, 1)).len(), 1e-6);
                for (double f : {0.1, 0.3, 0.7, 0.9}) {
                    position const p = edge_point(e, f);
                    EXPECT_NEAR(p.x() * p.x() + p.y() * p.y(), 1.0, 1e-9);
                    EXPECT_LE(p.x(), 1e-9);
                }
            }
        }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(arcs, 1);
    });
}

TEST_F(Isolines, AWholeCylinderGivesAGeneratorAndAClosedCircle) {
    trial([&] {
        obri_test::round_body const cyl = obri_test::make_cylinder_body(1.0, 2.0);
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(1, 1, cyl.side, NULL_REF, &list);
        std::vector<EDGE *> const edges = edges_of(list);
        ASSERT_EQ(edges.size(), 2u);
        expect_free_pieces_inside(edges, cyl.side, NULL_REF);
        // The v line comes first: the circle at mid height, closed on one vertex.
        EXPECT_EQ(edges[0]->geometry()->equation().type(), 2);
        // Nothing cuts the circle on the full cylinder, so it closes on a single vertex, unlike
        // the half circle above.
        EXPECT_EQ(edges[0]->start(), edges[0]->end());
        EXPECT_NEAR(edges[0]->param_range().length(), 2 * pi, 1e-9);
        EXPECT_NEAR(edge_point(edges[0], 0.3).z(), 1.0, 1e-9);
        // The u line at the end of the angle's period: the generator through (-1, 0), cap to cap.
        EXPECT_EQ(edges[1]->geometry()->equation().type(), 1);
        position const a = edges[1]->start()->geometry()->coords(), b = edges[1]->end()->geometry()->coords();
        // Here the direction is checked as well, from the bottom at z = 0 to the top at z = 2.
        EXPECT_LT((a - position(-1, 0, 0)).len(), 1e-6);
        EXPECT_LT((b - position(-1, 0, 2)).len(), 1e-6);
    });
}

TEST_F(Isolines, TheBodyTransformPlacesTheEdges) {
    trial([&] {
        FACE *face = holed_square();
        transf const up = translate_transf(vector(0, 0, 5));
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(1, 1, face, up, &list);
        std::vector<EDGE *> const edges = edges_of(list);
        ASSERT_EQ(edges.size(), 4u);
        expect_free_pieces_inside(edges, face, up);
        for (EDGE *e : edges)
            for (double f : {0.0, 0.5, 1.0}) {
                position const p = edge_point(e, f);
                EXPECT_NEAR(p.z(), 5.0, 1e-12);
                // Only the two ends have to be on the boundary, so the factor drops the middle
                // point. Points are brought down to z = 0 first, because off_square_boundary adds
                // the height to its result.
                EXPECT_LT(off_square_boundary(position(p.x(), p.y(), 0)) * (f == 0.5 ? 0 : 1), resabs);
            }
    });
}

TEST_F(Isolines, AClosedLineIsOneEdgeOnOneVertex) {
    trial([&] {
        // The face has no loops given, only a sphere of radius 2, so no boundary cuts the line.
        FACE *ball = new FACE(nullptr, nullptr, new SPHERE(position(0, 0, 0), 2.0), 0);
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(0, 1, ball, NULL_REF, &list);
        std::vector<EDGE *> const edges = edges_of(list);
        ASSERT_EQ(edges.size(), 1u);
        EDGE *e = edges[0];
        EXPECT_EQ(e->start(), e->end());
        EXPECT_EQ(e->owner(), nullptr);
        // The v line at the middle of the latitudes: the equator, the whole turn.
        EXPECT_NEAR(e->param_range().length(), 2 * pi, 1e-9);
        // The points include some that are neither ends nor middle, so that a circle of the wrong
        // size or tilt would show.
        for (double f : {0.0, 0.25, 0.6}) {
            position const p = edge_point(e, f);
            EXPECT_NEAR(p.z(), 0.0, 1e-9);
            EXPECT_NEAR((p - position(0, 0, 0)).len(), 2.0, 1e-9);
        }
    });
}

TEST_F(Isolines, LostByTheCallerTheyLeaveNothingBehind) {
    // Clears the history left by earlier work before the count is taken, so that freeing it later
    // cannot change the comparison.
    delete_all_delta_states();
    int const before = check_free_lists();
    in_board([&] {
        FACE *face = holed_square();
        ENTITY_LIST list;
        zk_face_nu_nv_isolines(2, 2, face, NULL_REF, &list);
        // An empty list would let the final count match without anything having been tested.
        EXPECT_GT(list.iteration_count(), 0);
        for (EDGE *e : edges_of(list)) {
            // Both vertices are fetched while the edge is still intact, because they are lost
            // before it.
            VERTEX *s = e->start(), *t = e->end();
            s->lose();
            // A closed edge has the same vertex at both ends, and it must be lost only once.
            if (t != s)
                t->lose();
            e->lose();
        }
    });
    // With the history gone, nothing the isolines made is held by anything.
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), before);
}

TEST_F(Isolines, ANullFaceOrListGivesNone) {
    ENTITY_LIST list;
    zk_face_nu_nv_isolines(1, 1, nullptr, NULL_REF, &list);
    EXPECT_EQ(list.count(), 0);
    trial([&] {
        FACE *face = holed_square();
        // With no list to fill there is nothing to inspect, so the check is that the call returns
        // normally.
        zk_face_nu_nv_isolines(1, 1, face, NULL_REF, nullptr);
    });
}

}  // namespace
