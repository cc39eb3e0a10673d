/*
 * Builds small edges from lines, arcs and one cubic, intersects them in pairs, and checks the
 * curve_curve_int lists that come back. A table drives api_intersect_curves through crossing,
 * tangent, coincident and missing pairs. Further tests call the layer beneath it on bounded
 * curves, then the functions that build, sort, swap, limit and trim such a list. The edges are
 * made inside a bulletin board, while the intersecting is done after that board has closed. Lists
 * and bounded curves belong to the caller here, so each test deletes what it got.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "intersct/interface/edge_curve_int.h"
#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

// Brackets the making of entities with an open and a close of the board. The lambdas capture by
// reference, so the edges they make can be used after the board has closed.
void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

// The direction has unit length, so the parameter is the distance from a: an edge from x 0 to x 2
// has the range 0 to 2. The points must differ, since the direction comes from b - a.
EDGE *line_edge(position const &a, position const &b) {
    return new EDGE(new VERTEX(new APOINT(a)), new VERTEX(new APOINT(b)), new STRAIGHT(a, normalise(b - a)), 0);
}

// The arc of the circle about c in z = c.z from angle a0 to a1 (anticlockwise about +z).
EDGE *arc_edge(position const &c, double r, double a0, double a1) {
    // The ellipse below has its major axis along +x, so its parameter is the same angle that
    // places these ends: pi / 2 on a unit circle about the origin is (0, 1).
    position const p0 = c + vector(r * cos(a0), r * sin(a0), 0), p1 = c + vector(r * cos(a1), r * sin(a1), 0);
    return new EDGE(new VERTEX(new APOINT(p0)), new VERTEX(new APOINT(p1)),
                    new ELLIPSE(c, z_axis, vector(r, 0, 0), 1.0), 0);
}

// The cubic x = 3t, y = 3t(1 - t)(1 - 2t) over t in [0, 1]: it crosses y = 0 at x 0, 1.5 and 3.
EDGE *cubic_edge() {
    // The x values are evenly spaced, which makes x = 3t. In y only the inner two points count:
    // 3t(1 - t)^2 - 3t^2(1 - t), which is 0 at t 0, 0.5 and 1.
    position const pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, -1, 0), position(3, 0, 0)};
    // Four equal knots at either end make one cubic span that starts and ends on the outer control
    // points, so pts[0] and pts[3] can serve as the edge's vertices.
    double const knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    bs3_curve bs = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10);
    return new EDGE(new VERTEX(new APOINT(pts[0])), new VERTEX(new APOINT(pts[3])), new INTCURVE(intcurve(bs, 0.0)),
                    0);
}

using EdgeCurves = CrossingsTest;

// Collects param1 in link order, so comparing the result checks the order of the list as well as
// its contents.
std::vector<double> firsts(curve_curve_int *l) {
    std::vector<double> v;
    for (; l; l = l->next)
        v.push_back(l->param1);
    return v;
}

TEST_F(EdgeCurves, Table) {
    double const pi = 3.14159265358979323846;
    EDGE *along = nullptr, *across = nullptr, *raised = nullptr, *overlap = nullptr, *tangent_line = nullptr,
         *upper_arc = nullptr, *touching = nullptr, *right_half = nullptr, *smaller = nullptr, *cubic = nullptr,
         *upright = nullptr;
    in_board([&] {
        along = line_edge(position(0, 0, 0), position(2, 0, 0));
        across = line_edge(position(1, -1, 0), position(1, 1, 0));
        raised = line_edge(position(1, -1, 0.1), position(1, 1, 0.1));
        // Shares x from 1 to 2 with along, whose range ends at 2.
        overlap = line_edge(position(1, 0, 0), position(3, 0, 0));
        // Starts at x -2, so the touch at x 0 has parameter 2 on it.
        tangent_line = line_edge(position(-2, 1, 0), position(2, 1, 0));
        upper_arc = arc_edge(position(0, 0, 0), 1, 0, pi);
        // The half of the circle about (2, 0) that faces the origin. It meets upper_arc at (1, 0),
        // which is the start of upper_arc, hence the parameter 0 in the table.
        touching = arc_edge(position(2, 0, 0), 1, pi / 2, 3 * pi / 2);
        // Runs from (0, 1) through (-1, 0) to (0, -1), so it shares the quarter from pi / 2 to pi
        // with upper_arc.
        right_half = arc_edge(position(0, 0, 0), 1, pi / 2, 3 * pi / 2);
        smaller = arc_edge(position(0, 0, 0), 0.5, 0, pi);
        cubic = cubic_edge();
        upright = line_edge(position(1.5, -1, 0), position(1.5, 1, 0));
    });
    struct Case {
        char const *what;
        EDGE *e1, *e2;
        // With 0 the records outside an edge's range stay: the overlap case then lists x 0 and 3
        // as well as the shared 1 and 2.
        int bounded;
        int error;  // 0, or the outcome's error number
        int records;
        // A negative value skips this check, as for the cubic. Otherwise both low_rel and high_rel
        // must equal it.
        int rel;  // the relation of every record
        std::vector<position> points;  // checked when given, in order
        std::vector<double> p1;       // checked when given
    };
    std::vector<Case> const cases = {
        {"crossing straights", along, across, 0, 0, 1, cur_cur_normal, {position(1, 0, 0)}, {1}},
        {"raised by 0.1", along, raised, 0, NO_INTERSECTIONS, 0, 0, {}, {}},
        {"collinear overlap: four records sorted by the first parameter", along, overlap, 0, 0, 4,
         cur_cur_coincident, {position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 0, 0)},
         {0, 1, 2, 3}},
        {"collinear overlap, bounded: those outside either range dropped", along, overlap, 1, 0, 2,
         cur_cur_coincident, {position(1, 0, 0), position(2, 0, 0)}, {1, 2}},
        {"a line tangent to a coplanar arc", tangent_line, upper_arc, 0, 0, 1, cur_cur_tangent, {position(0, 1, 0)},
         {2}},
        {"(arc, line): the arc's parameter first", upper_arc, tangent_line, 0, 0, 1, cur_cur_tangent,
         {position(0, 1, 0)}, {pi / 2}},
        {"circles touching from outside", upper_arc, touching, 0, 0, 1, cur_cur_tangent, {position(1, 0, 0)}, {0}},
        {"concentric, equal radii: four coincident", upper_arc, right_half, 0, 0, 4, cur_cur_coincident, {}, {}},
        {"concentric, different radii: none", upper_arc, smaller, 0, NO_INTERSECTIONS, 0, 0, {}, {}},
        {"a cubic intcurve against a straight, through B-splines", cubic, upright, 0, 0, 1, -1, {position(1.5, 0, 0)},
         {}},
    };
    for (Case const &c : cases) {
        // Starts as a non-null pointer to nothing, so the null expected after a failure must have
        // been written by the call.
        curve_curve_int *list = reinterpret_cast<curve_curve_int *>(1);
        outcome const o = api_intersect_curves(c.e1, c.e2, c.bounded, list);
        EXPECT_EQ(o.error_number(), c.error) << c.what;
        // Curves that do not meet give an error outcome, not an empty success, so there is no list
        // to walk or free.
        if (c.error) {
            EXPECT_EQ(list, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(count_intersections(list), c.records) << c.what;
        int i = 0;
        for (curve_curve_int *r = list; r; r = r->next, ++i) {
            if (c.rel >= 0) {
                EXPECT_EQ(r->low_rel, c.rel) << c.what;
                EXPECT_EQ(r->high_rel, c.rel) << c.what;
            }
            // The count check above does not stop the test, so this guard keeps a list longer than
            // expected from reading past the end of points.
            if (i < (int)c.points.size()) {
                EXPECT_LT((r->point - c.points[i]).len(), 1e-8) << c.what << " record " << i;
            }
            if (i < (int)c.p1.size()) {
                EXPECT_NEAR(r->param1, c.p1[i], 1e-8) << c.what << " record " << i;
            }
        }
        zk_delete_cci(list);
    }
    EXPECT_STREQ(find_err_mess(NO_INTERSECTIONS), "No intersections found between curves");
    EXPECT_STREQ(find_err_module(NO_INTERSECTIONS), "kernel/geomhusk");
}

TEST_F(EdgeCurves, ArraysTakeAtMostMaxAndEveryRecordIsFreed) {
    EDGE *cubic = nullptr, *axis = nullptr;
    in_board([&] {
        cubic = cubic_edge();
        // Reaches beyond the cubic at both ends and has parameter x + 1, so the crossings at x 0,
        // 1.5 and 3 lie at 1, 2.5 and 4 on it.
        axis = line_edge(position(-1, 0, 0), position(4, 0, 0));
    });
    bounded_curve *c1 = get_bounded_curve(cubic, 1), *c2 = get_bounded_curve(axis, 1);
    curve_curve_int *all = intersect_bcrv_bcrv(c1, c2, 0);
    EXPECT_EQ(count_intersections(all), 3);
    zk_delete_cci(all);
    // The records beyond max are freed too: the sanitizer tree's leak check sees any left.
    position pts[2];
    double p1[2], p2[2];
    int coin[2];
    // With a max of 1 only the first of the three crossings is written, and the answer is the
    // number written. The arrays hold two, the largest max used here.
    EXPECT_EQ(intersect_crv_crv(c1, c2, 1, pts, p1, p2, coin), 1);
    EXPECT_LT((pts[0] - position(0, 0, 0)).len(), 1e-8);
    EXPECT_EQ(coin[0], 0);
    // The curves are swapped, so p1 now holds parameters on the axis.
    EXPECT_EQ(intersect_crv_crv_unb(c2, c1, 2, pts, p1, p2, coin), 2);
    EXPECT_NEAR(p1[1], 2.5, 1e-8) << "x 1.5 is 2.5 along the axis from x -1";
    delete c1;
    delete c2;
}

TEST_F(EdgeCurves, ListFunctions) {
    // Equal first parameters keep their order; only strictly decreasing neighbours swap.
    curve_curve_int *l = nullptr;
    l = make_curve_curve_int(l, position(0, 0, 0), 2.0, 10, cur_cur_normal, cur_cur_normal, 0);
    l = make_curve_curve_int(l, position(1, 0, 0), 1.0, 20, cur_cur_normal, cur_cur_normal, 0);
    l = make_curve_curve_int(l, position(2, 0, 0), 1.0, 30, cur_cur_normal, cur_cur_normal, 0);
    // Repeats the values of the third record, with 1 as the last argument.
    l = make_curve_curve_int(l, position(2, 0, 0), 1.0, 30, cur_cur_normal, cur_cur_normal, 1);
    EXPECT_EQ(count_intersections(l), 3) << "the duplicate is not added";
    // The head can change, so the result must be kept. The record at 2 moves to the end, and the
    // two at 1 stay in the order 20, 30.
    l = sort_intersections(l);
    EXPECT_EQ(firsts(l), (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(l->param2, 20);
    EXPECT_EQ(l->next->param2, 30);
    // Swapped parameters: 10, 20, 30 now first.
    l = reverse_curve_order(l);
    // Just before the swap the second parameters ran 20, 30, 10, so the list is put in order again
    // as part of the call.
    EXPECT_EQ(firsts(l), (std::vector<double>{10, 20, 30}));
    // An empty range does not limit; a proper one does.
    l = limit_cci_range(l, interval(), interval());
    EXPECT_EQ(count_intersections(l), 3);
    l = limit_cci_range(l, interval(15, 40), interval());
    EXPECT_EQ(firsts(l), (std::vector<double>{20, 30}));
    // Removal goes by the point: the record at (2, 0, 0) is the one with parameter 30.
    l = remove_intersection(l, position(2, 0, 0));
    EXPECT_EQ(firsts(l), (std::vector<double>{20}));
    zk_delete_cci(l);

    // A periodic curve's adjusted range is empty, so limiting keeps everything for it.
    EDGE *arc = nullptr, *line = nullptr;
    in_board([&] {
        arc = arc_edge(position(0, 0, 0), 1, 0, 1);
        line = line_edge(position(0, 0, 0), position(2, 0, 0));
    });
    bounded_curve *a = get_bounded_curve(arc, 1), *s = get_bounded_curve(line, 1);
    interval ra, rs;
    get_adjusted_parameter_range(a, ra);
    get_adjusted_parameter_range(s, rs);
    EXPECT_TRUE(ra.empty());
    // The line's range 0 to 2 is widened by 1e-6 at each end.
    EXPECT_NEAR(rs.start_pt(), -1e-6, 1e-12);
    EXPECT_NEAR(rs.end_pt(), 2 + 1e-6, 1e-12);
    delete a;
    delete s;

    // The two lines are skew. They come closest at (3, 0, 0) and (3, 0, 1), the second being 1
    // along y from its root at y -1.
    straight l1(position(0, 0, 0), x_axis, 2.0), l2(position(3, -1, 1), y_axis);
    double t1 = 0, t2 = 0;
    position q1, q2;
    EXPECT_TRUE(closest_point(&l1, &l2, t1, q1, t2, q2));
    EXPECT_NEAR(t1, 1.5, 1e-12) << "the distance 3 over the scale 2";
    EXPECT_NEAR(t2, 1, 1e-12);
    EXPECT_LT((q2 - position(3, 0, 1)).len(), 1e-12);
}

}  // namespace
