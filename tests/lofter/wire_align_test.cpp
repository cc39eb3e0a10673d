#include <gtest/gtest.h>

#include "kernel/geomhusk/wire_plane.h"
#include "kernel/kerndata/top/wire_query.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

BODY *point_wire(position const &p) {
    VERTEX *v = new_vertex(p);
    auto *e = new EDGE(v, v, nullptr, 0);
    v->add_edge(e);
    return wire_of({new COEDGE(e, 0, nullptr, nullptr)}, true);
}

unit_vector plane_normal(BODY *b) {
    position c;
    unit_vector n;
    EXPECT_TRUE(get_wire_plane(zk_wire_of_body(b), c, n, 1));
    return n;
}

// Concentric coplanar circles with opposite normals: the second is reversed.
TEST_F(LofterTest, CoplanarCirclesWithOppositeNormals) {
    trial([&] {
        BODY *a = circle(position(0, 0, 0), 1.0, 1.0), *b = circle(position(0, 0, 0), 2.0, -1.0);
        WIRE *wires[2] = {zk_wire_of_body(a), zk_wire_of_body(b)};
        ASSERT_LT(plane_normal(a) % plane_normal(b), 0.0);
        EXPECT_EQ(zk_skin_align_closed_wires(2, wires), 1);
        EXPECT_GT(plane_normal(a) % plane_normal(b), 0.0);
        EXPECT_EQ(coedges(b)[0]->sense(), 1);
        EXPECT_TRUE(closed_wire(wires[1]));
    });
}

// Parallel loops along the skinning direction: normals that agree leave the wires, a normal
// against the direction turns the wire round.
TEST_F(LofterTest, ParallelLoopsAlongTheSkinningDirection) {
    struct loop_case {
        double nz_second;
        int reversed;
    } const cases[] = {{1.0, 0}, {-1.0, 1}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.nz_second);
        trial([&] {
            BODY *a = circle(position(0, 0, 0), 1.0, 1.0), *b = circle(position(0, 0, 3), 1.0, k.nz_second);
            WIRE *wires[2] = {zk_wire_of_body(a), zk_wire_of_body(b)};
            EXPECT_EQ(zk_skin_align_closed_wires(2, wires), 1);
            EXPECT_EQ(coedges(b)[0]->sense(), k.reversed);
            EXPECT_GT(plane_normal(b).z(), 0.0);
        });
    }
}

// A point section's plane cannot be found: 0, and the wire before it stays aligned.
TEST_F(LofterTest, ClosedAlignmentStopsAtAWireWithoutPlane) {
    trial([&] {
        BODY *a = circle(position(0, 0, 0), 1.0, 1.0), *b = circle(position(0, 0, 1), 1.0, -1.0);
        BODY *p = point_wire(position(0, 0, 2)), *d = circle(position(0, 0, 3), 1.0, -1.0);
        WIRE *wires[4] = {zk_wire_of_body(a), zk_wire_of_body(b), zk_wire_of_body(p), zk_wire_of_body(d)};
        position c;
        unit_vector n;
        ASSERT_FALSE(get_wire_plane(wires[2], c, n, 1));
        EXPECT_EQ(zk_skin_align_closed_wires(4, wires), 0);
        EXPECT_EQ(coedges(b)[0]->sense(), 1);
        EXPECT_EQ(coedges(d)[0]->sense(), 0);
        // Open wires are no business of the closed alignment; one wire has no second.
        BODY *open = polyline({position(0, 0, 0), position(1, 0, 0)}, false);
        WIRE *mixed[2] = {wires[0], zk_wire_of_body(open)};
        EXPECT_EQ(zk_skin_align_closed_wires(2, mixed), 0);
        EXPECT_EQ(zk_skin_align_closed_wires(1, wires), 0);
    });
}

// Open sections drawn alternately: every second one is reversed, so all run from x = 0 to 1.
TEST_F(LofterTest, OpenSectionsDrawnAlternately) {
    trial([&] {
        std::vector<BODY *> bodies;
        WIRE *wires[4];
        for (int i = 0; i < 4; ++i) {
            double const from = i % 2 ? 1.0 : 0.0;
            bodies.push_back(polyline({position(from, 0, i), position(0.5, 0.2, i), position(1 - from, 0, i)}, false));
            wires[i] = zk_wire_of_body(bodies[i]);
        }
        EXPECT_EQ(zk_skin_align_open_wires(4, wires), 1);
        for (int i = 0; i < 4; ++i) {
            position s, e;
            zk_find_start_and_end_of_wire(wires[i], s, e);
            EXPECT_NEAR(s.x(), 0.0, resabs) << i;
            EXPECT_NEAR(e.x(), 1.0, resabs) << i;
            EXPECT_EQ(wires[i]->coedge()->previous(), wires[i]->coedge()) << i;
        }
        EXPECT_EQ(zk_skin_align_open_wires(4, wires), 0);
        WIRE *closed[2] = {zk_wire_of_body(polygon(4, 1.0, 0.0)), zk_wire_of_body(polygon(4, 1.0, 1.0))};
        EXPECT_EQ(zk_skin_align_open_wires(2, closed), 0);
    });
}

// Equal hexagons, the second starting two vertices on: its start moves four coedges along,
// onto the vertex over the first's start, without a split.
TEST_F(LofterTest, TwistOfHexagonsMovesTheStartToTheMatchingVertex) {
    trial([&] {
        BODY *a = polygon(6, 1.0, 0.0), *b = polygon(6, 1.0, 1.0, 2);
        BODY *bodies[2] = {a, b};
        WIRE *wires[2] = {zk_wire_of_body(a), zk_wire_of_body(b)};
        EXPECT_EQ(zk_skin_minimize_twist_closed_wires(2, bodies, wires), 1);
        EXPECT_EQ(zk_no_coedges_in_wire(wires[1]), 6);
        position const s = coedge_start_pt(wires[1]->coedge());
        EXPECT_LE(dist(s, position(1, 0, 1)), resabs);
        EXPECT_TRUE(closed_wire(wires[1]));
        // Now in step: nothing more moves.
        EXPECT_EQ(zk_skin_minimize_twist_closed_wires(2, bodies, wires), 0);
    });
}

// Squares one vertex apart: the candidate at shift 0.75 ends the second wire's third coedge.
TEST_F(LofterTest, TwistOfSquaresFindsTheVertexShift) {
    trial([&] {
        BODY *a = polygon(4, 1.0, 0.0), *b = polygon(4, 1.0, 2.0, 1);
        BODY *bodies[2] = {a, b};
        WIRE *wires[2] = {zk_wire_of_body(a), zk_wire_of_body(b)};
        int index = -1;
        double param = 0.0;
        ASSERT_EQ(best_start_shift(0, bodies, wires, index, param), 1);
        EXPECT_EQ(index, 2);
        curve *c = zk_limited_coedge_curve(coedges(b)[2]);
        EXPECT_NEAR(param, c->param_range().end_pt(), resfit);
        delete c;
        EXPECT_EQ(untwist_wire_pair(0, bodies, wires), 1);
        EXPECT_LE(dist(coedge_start_pt(wires[1]->coedge()), position(1, 0, 2)), resabs);
        EXPECT_EQ(zk_no_coedges_in_wire(wires[1]), 4);
    });
}

// Circles of one coedge rotated by 1 radian: the second's start vertex moves back by about
// 1 radian onto the point over the first's start, and its edge stays one closed edge.
TEST_F(LofterTest, TwistOfRotatedCirclesReseatsTheStartVertex) {
    trial([&] {
        BODY *a = circle(position(0, 0, 0), 1.0), *b = circle(position(0, 0, 1), 1.0, 1.0, 1.0);
        BODY *bodies[2] = {a, b};
        WIRE *wires[2] = {zk_wire_of_body(a), zk_wire_of_body(b)};
        EDGE *edge = coedges(b)[0]->edge();
        EXPECT_EQ(zk_skin_minimize_twist_closed_wires(2, bodies, wires), 1);
        std::vector<COEDGE *> cs = coedges(b);
        ASSERT_EQ(cs.size(), 1u);
        EXPECT_EQ(cs[0]->edge(), edge);
        EXPECT_EQ(edge->start(), edge->end());
        EXPECT_EQ(edge->start()->edge(), edge);
        EXPECT_TRUE(closed_wire(wires[1]));
        position const s = vertex_pos(edge->start());
        // The search stops once 1 - I < resabs, and 1 - I = 1 - cos(angle): sqrt(2 resabs).
        EXPECT_NEAR(atan2(s.y(), s.x()), 0.0, sqrt(2 * resabs));
        EXPECT_NEAR(s.z(), 1.0, resabs);
        EXPECT_NEAR(zk_coedge_length(cs[0]), 2 * pi, 1e-9);
    });
}

// A pair of point sections is skipped.
TEST_F(LofterTest, TwistSkipsPointPairs) {
    trial([&] {
        BODY *p = point_wire(position(0, 0, 0)), *q = point_wire(position(0, 0, 1));
        BODY *bodies[2] = {p, q};
        WIRE *wires[2] = {zk_wire_of_body(p), zk_wire_of_body(q)};
        COEDGE *before = wires[1]->coedge();
        EXPECT_EQ(zk_skin_minimize_twist_closed_wires(2, bodies, wires), 0);
        EXPECT_EQ(wires[1]->coedge(), before);
        WIRE *open[2] = {zk_wire_of_body(polyline({position(0, 0, 0), position(1, 0, 0)}, false)), wires[1]};
        EXPECT_EQ(zk_skin_minimize_twist_closed_wires(2, bodies, open), 0);
        // A point next to a circle has no tangents to match: nothing moves.
        BODY *c = circle(position(0, 0, 2), 1.0, 1.0, 1.0);
        WIRE *with_point[2] = {wires[1], zk_wire_of_body(c)};
        position const before_c = coedge_start_pt(with_point[1]->coedge());
        EXPECT_EQ(zk_skin_minimize_twist_closed_wires(2, bodies, with_point), 0);
        EXPECT_LE(dist(coedge_start_pt(with_point[1]->coedge()), before_c), resabs);
    });
}

// move_wire_start on a square's second coedge (from (0,1) to (-1,0) for circumradius 1): within
// resfit of its end the start moves to the next coedge without a split; in the middle the
// coedge is split once and the new piece starts the wire; at the end of the last coedge the
// start would come round to itself, so nothing moves.
TEST_F(LofterTest, MoveWireStart) {
    struct move_case {
        char const *name;
        int index;
        double at;  // fraction of the coedge's range
        double off;  // then this far on
        int result, count;
        position start;
    } const cases[] = {
        {"near the end", 1, 1.0, -0.5e-3, 1, 4, position(-1, 0, 0)},
        {"mid coedge", 1, 0.5, 0.0, 1, 5, position(-0.5, 0.5, 0)},
        {"near the start", 1, 0.0, 0.5e-3, 1, 4, position(0, 1, 0)},
        {"start of the first", 0, 0.0, 0.0, 0, 4, position(1, 0, 0)},
        {"end of the last", 3, 1.0, 0.0, 0, 4, position(1, 0, 0)},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            BODY *b = polygon(4, 1.0, 0.0);
            WIRE *w = zk_wire_of_body(b);
            curve *c = zk_limited_coedge_curve(coedges(b)[k.index]);
            interval const r = c->param_range();
            delete c;
            double const t = r.interpolate(k.at) + k.off;
            EXPECT_EQ(move_wire_start(1, w, k.index, t), k.result);
            EXPECT_EQ(zk_no_coedges_in_wire(w), k.count);
            EXPECT_LE(dist(coedge_start_pt(w->coedge()), k.start), 1e-9);
            EXPECT_TRUE(closed_wire(w));
        });
    }
    trial([&] {
        BODY *b = polygon(4, 1.0, 0.0);
        WIRE *w = zk_wire_of_body(b);
        COEDGE *first = w->coedge();
        // A split without moving: the wire gains the vertex and keeps its start.
        curve *c = zk_limited_coedge_curve(coedges(b)[2]);
        double const mid = c->param_range().mid_pt();
        delete c;
        EXPECT_EQ(move_wire_start(0, w, 2, mid), 0);
        EXPECT_EQ(zk_no_coedges_in_wire(w), 5);
        EXPECT_EQ(w->coedge(), first);
        EXPECT_EQ(move_wire_start(1, nullptr, 0, 0.0), 0);
    });
}

// Through the compatibility front: hexagons two vertices apart come out of
// zk_make_wires_compatible in step, the callers' wires as they were.
TEST_F(LofterTest, CompatibleCopiesOfTwistedHexagonsAreInStep) {
    trial([&] {
        BODY *wires[2] = {polygon(6, 1.0, 0.0), polygon(6, 1.5, 1.0, 2)};
        BODY *copies[2] = {nullptr, nullptr};
        position const was = coedge_start_pt(zk_wire_of_body(wires[1])->coedge());
        zk_make_wires_compatible(2, wires, copies, 0, 1, 1);
        EXPECT_LE(dist(coedge_start_pt(zk_wire_of_body(wires[1])->coedge()), was), resabs);
        EXPECT_EQ(zk_no_coedges_in_wire(copies[1]), 6);
        EXPECT_LE(dist(coedge_start_pt(zk_wire_of_body(copies[1])->coedge()), position(1.5, 0, 1)), resabs);
        drop({copies[0], copies[1]});
    });
}

}  // namespace
