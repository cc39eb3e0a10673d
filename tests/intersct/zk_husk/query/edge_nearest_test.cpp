/*
 * Checks find_cls_pt_on_edge, which writes the point of a bounded edge nearest to a given point
 * into its third argument. A table compares straights, arcs, a half ellipse and an edge without a
 * curve with feet known in closed form. A spline has no such simple answer, so there the foot is
 * compared with dense samples of the curve. The last argument is a transform applied to the edge,
 * and NULL_REF stands for none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "intersct/zk_husk/query/edge_nearest.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/edge_makers.h"

namespace {

using namespace edge_makers;
using EdgeNearest = CrossingsTest;

TEST_F(EdgeNearest, AgainstClosedForms) {
    EDGE *straight = nullptr, *quarter = nullptr, *quarter_reversed = nullptr, *three_quarters = nullptr,
         *half_ellipse = nullptr, *bare = nullptr;
    in_board([&] {
        straight = line_edge(position(0, 0, 0), position(4, 0, 0));
        // For the point (-1, -0.5) the nearest point of the whole circle is off this arc, so an
        // end must win. The distance to (0, 2) is about 2.69 and to (2, 0) about 3.04, which makes
        // (0, 2) the foot.
        quarter = arc_edge(position(0, 0, 0), 2, 0, pi / 2);
        quarter_reversed = arc_edge(position(0, 0, 0), 2, 0, pi / 2, true);
        // Runs from (2, 0) round to (0, -2), leaving out the quarter with x > 0 and y < 0. Points
        // near that gap have to snap to the nearer of the two ends.
        three_quarters = arc_edge(position(0, 0, 0), 2, 0, 3 * pi / 2);
        // x = 2 cos t, y = sin t over [-pi/2, pi/2].
        half_ellipse = new EDGE(vertex_at(position(0, -1, 0)), vertex_at(position(0, 1, 0)),
                                new ELLIPSE(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5), 0);
        // With no curve only the vertices count: (1, 2.5) gives (0, 3) and not (0, 2.5), the
        // projection on the line between them.
        bare = new EDGE(vertex_at(position(0, 0, 0)), vertex_at(position(0, 3, 0)), nullptr, 0);
    });
    // Lifts the straight to z = 5, so the foot of (1, 2, 5) is (1, 0, 5). Leaving the transform
    // out would give z = 0.
    transf const lift = translate_transf(vector(0, 0, 5));
    struct Case {
        char const *what;
        EDGE *edge;
        position p;
        transf const *t;  // null: the null reference
        position foot;
    } const cases[] = {
        {"beside the middle of a straight: its projection", straight, position(1, 2, 3), nullptr, position(1, 0, 0)},
        {"beyond the end: the end vertex, not the unbounded foot", straight, position(6, 1, 0), nullptr,
         position(4, 0, 0)},
        {"behind the start", straight, position(-1, -1, 0), nullptr, position(0, 0, 0)},
        {"quarter circle: the foot on it is the farthest point, the far end wins", quarter, position(-1, -0.5, 0),
         nullptr, position(0, 2, 0)},
        {"quarter circle: an interior foot", quarter, position(3, 3, 1), nullptr,
         position(sqrt(2.0), sqrt(2.0), 0)},
        {"reversed edge: the same foot", quarter_reversed, position(-1, -0.5, 0), nullptr, position(0, 2, 0)},
        {"reversed edge: the same interior foot", quarter_reversed, position(3, 3, 1), nullptr,
         position(sqrt(2.0), sqrt(2.0), 0)},
        {"three-quarter arc, foot on the missing quarter: the near end", three_quarters, position(1.9, -0.3, 0),
         nullptr, position(2, 0, 0)},
        {"three-quarter arc, foot on the missing quarter near the other end", three_quarters,
         position(0.3, -1.9, 0), nullptr, position(0, -2, 0)},
        {"true ellipse: the vertex of the major axis", half_ellipse, position(3, 0, 0), nullptr, position(2, 0, 0)},
        {"true ellipse: behind its centre the ends are nearest", half_ellipse, position(-3, 0.1, 0), nullptr,
         position(0, 1, 0)},
        {"an edge without a curve: the nearer vertex", bare, position(1, 2.5, 0), nullptr, position(0, 3, 0)},
        {"the transform moves the edge, not the point", straight, position(1, 2, 5), &lift, position(1, 0, 5)},
        {"the transform moves the end too", straight, position(6, 0, 0), &lift, position(4, 0, 5)},
    };
    for (Case const &c : cases) {
        // Starts far from every expected foot, so a call that writes nothing fails the comparison.
        position foot(99, 99, 99);
        find_cls_pt_on_edge(c.p, c.edge, foot, c.t ? *c.t : NULL_REF);
        EXPECT_LT((foot - c.foot).len(), 1e-10) << c.what;
    }
    // The null reference means no transform: the same as the identity.
    position a, b;
    find_cls_pt_on_edge(position(1, 2, 3), straight, a, NULL_REF);
    find_cls_pt_on_edge(position(1, 2, 3), straight, b, transf());
    // Compared exactly: passing the identity must not change even the last bit of the result.
    EXPECT_EQ((a - b).len(), 0.0);
    // A null edge writes nothing.
    position untouched(7, 7, 7);
    find_cls_pt_on_edge(position(0, 0, 0), nullptr, untouched, NULL_REF);
    EXPECT_EQ((untouched - position(7, 7, 7)).len(), 0.0);
}

// A spline edge: no sample of 1000 points along it is nearer than the foot, and the foot lies
// on the curve, perpendicular to it where it is inside.
TEST_F(EdgeNearest, SplineFootBeatsEverySample) {
    EDGE *cubic = nullptr;
    in_board([&] { cubic = cubic_edge(); });
    curve const &c = cubic->geometry()->equation();
    // The points lie above, below and off the curve's plane, and to the left and right of its ends
    // at x = 0 and x = 3, so both end feet and interior feet can come up.
    position const points[] = {position(1.5, 0.05, 1), position(0.4, -1, 0), position(2.6, 1, 0),
                               position(-1, 0.2, 0), position(1.2, 0.8, 0.3), position(4, -0.5, 0)};
    for (position const &p : points) {
        position foot;
        find_cls_pt_on_edge(p, cubic, foot, NULL_REF);
        double const d = (foot - p).len();
        // The samples include both ends, t = 0 and t = 1. The slack of 1e-12 covers rounding where
        // a sample falls on the foot.
        for (int i = 0; i <= 1000; ++i)
            EXPECT_GE((cubic_at(i / 1000.0) - p).len(), d - 1e-12) << "sample " << i;
        // Takes the foot back to a parameter and evaluates the closed form there; getting the same
        // point back shows that the foot lies on the curve.
        double const t = c.param(foot);
        EXPECT_LT((cubic_at(t) - foot).len(), 1e-9);
        // At an end of the edge the nearest point need not be perpendicular, so the dot product
        // with the tangent is checked only for feet inside the range.
        if (t > 1e-9 && t < 1 - 1e-9) {
            EXPECT_LT(fabs((foot - p) % c.eval_direction(t)), 1e-10);
        }
    }
}

}  // namespace
