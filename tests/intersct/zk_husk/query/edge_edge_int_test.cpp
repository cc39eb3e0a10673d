/*
 * Runs zk_inter_ed_ed on pairs of edges and compares the linked list it hands back with known
 * crossings: the point, the parameter on either curve and the relations just below and above it.
 * The edges are built inside in_board before the queries use them. A result of 0 goes with a list
 * of records and 1 with an empty list. records_of copies a list into values that can be indexed,
 * and the list itself is then released with zk_delete_cci. One test registers
 * principal_line_circle as the intersector, to see what happens to parameters that lie outside an
 * edge's range.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/zk_husk/query/edge_edge_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/edge_makers.h"

namespace {

using namespace edge_makers;
using EdgeEdge = CrossingsTest;

// Holds one list node by value, so it stays readable after the list is deleted. In the expected
// records a relation of -1 switches off the check of low and high.
struct record {
    position point;
    double p1, p2;
    int low, high;
};

int count_of(curve_curve_int *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// Keeps the order of the list, because the tests compare record i with expected record i. The
// nodes still belong to the caller, who has to delete them.
std::vector<record> records_of(curve_curve_int *l) {
    std::vector<record> v;
    for (; l; l = l->next)
        v.push_back({l->point, l->param1, l->param2, l->low_rel, l->high_rel});
    return v;
}

// A line-circle intersector as an analytic one may answer: circle parameters in (-pi, pi],
// whatever the edge's range.
curve_curve_int *principal_line_circle(curve const &c1, curve const &c2, box const &, double) {
    // The casts are unchecked: they hold because this function is registered for an ellipse first
    // and a straight second.
    ellipse const &e = static_cast<ellipse const &>(c1);
    straight const &l = static_cast<straight const &>(c2);
    // Taking the major axis as the radius needs a true circle. The atan2 below also needs that
    // axis along +x and the normal along +z, as circle_edge makes them.
    double const r = e.major_axis.len();
    vector const w = l.root_point - e.centre;
    // Puts root + s * direction into the circle's equation, which gives s² + 2bs + cc = 0 for a
    // unit direction. For the chord from (-2, -0.5) on the unit circle, b = -2, cc = 3.25 and disc
    // = 0.75, so s = 2 - 0.866 and 2 + 0.866.
    double const b = w % l.direction, cc = w.len_sq() - r * r, disc = b * b - cc;
    curve_curve_int *list = nullptr;
    // A tangent line (disc = 0) counts as a miss here, so this intersector reports two crossings
    // or none.
    if (disc <= 0.0)
        return nullptr;
    // Each node goes in front of the previous ones, so the list starts with the larger s.
    for (double s : {-b - sqrt(disc), -b + sqrt(disc)}) {
        position const p = l.root_point + s * l.direction;
        vector const v = p - e.centre;
        double const a = atan2(v.y(), v.x());
        // s is a length along the unit direction; dividing by param_scale turns it into the line's
        // own parameter. No relations are given, which leaves them for the caller to decide.
        list = new curve_curve_int(list, p, a, s / l.param_scale);
    }
    return list;
}

TEST_F(EdgeEdge, Table) {
    EDGE *along = nullptr, *across = nullptr, *along_reversed = nullptr, *beyond = nullptr, *arc_a = nullptr,
         *arc_b = nullptr, *circle = nullptr, *chord = nullptr, *cubic = nullptr, *upright = nullptr,
         *tangent_line = nullptr, *onward = nullptr;
    in_board([&] {
        along = line_edge(position(0, 0, 0), position(2, 0, 0));
        across = line_edge(position(1, -1, 0), position(1, 1, 0));
        // Runs from x = 2 to x = 0 while its curve points along +x. At x = 1 the edge's own
        // parameter is -1, but the record must carry the curve's parameter, 1.
        along_reversed = new EDGE(vertex_at(position(2, 0, 0)), vertex_at(position(0, 0, 0)),
                                  new STRAIGHT(position(0, 0, 0), x_axis), 1);
        beyond = line_edge(position(3, -1, 0), position(3, 1, 0));
        // Two arcs of one circle's curve: [0, pi] and [pi/2, 3pi/2].
        arc_a = arc_edge(position(0, 0, 0), 1, 0, pi);
        // Uses the same ELLIPSE as arc_a, so parameters on both edges agree. The ranges [0, pi]
        // and [pi/2, 3pi/2] share [pi/2, pi], whose ends are the two expected records.
        arc_b = new EDGE(vertex_at(position(0, 1, 0)), vertex_at(position(0, -1, 0)), arc_a->geometry(), 0);
        circle = circle_edge(position(0, 0, 0), 1);
        // Starts at x = -2, so its parameter is x + 2. The circle has y = 0.5 at x = ±s3, which
        // gives 2 + s3 and 2 - s3.
        chord = line_edge(position(-2, 0.5, 0), position(2, 0.5, 0));
        cubic = cubic_edge();
        upright = line_edge(position(1, -1, 0), position(1, 1, 0));
        tangent_line = line_edge(position(-2, 1, 0), position(2, 1, 0));
        // Touches the end of the first edge by position only: line_edge gives each edge its own
        // vertices, so the two share no VERTEX.
        onward = line_edge(position(2, 0, 0), position(2, 2, 0));
    });
    double const s3 = sqrt(0.75);
    struct Case {
        char const *what;
        EDGE *e1, *e2;
        std::vector<record> want;  // relations -1: not checked
    } const cases[] = {
        {"crossing straights", along, across, {{position(1, 0, 0), 1, 1, cur_cur_normal, cur_cur_normal}}},
        {"a reversed edge: the parameter on its curve, not negated", along_reversed, across,
         {{position(1, 0, 0), 1, 1, cur_cur_normal, cur_cur_normal}}},
        {"lines crossing outside the first edge", along, beyond, {}},
        {"edges meeting at a vertex: the crossing there", along, onward,
         {{position(2, 0, 0), 2, 0, cur_cur_normal, cur_cur_normal}}},
        {"an arc ending where a line starts", arc_a, along, {{position(0, 0, 0) + vector(1, 0, 0), 0, 1, -1, -1}}},
        {"two arcs of one circle overlapping: the coincident stretch", arc_a, arc_b,
         {{position(0, 1, 0), pi / 2, pi / 2, -1, -1}, {position(-1, 0, 0), pi, pi, -1, -1}}},
        {"a full circle and a line through it", circle, chord,
         {{position(s3, 0.5, 0), pi / 6, 2 + s3, cur_cur_normal, cur_cur_normal},
          {position(-s3, 0.5, 0), 5 * pi / 6, 2 - s3, cur_cur_normal, cur_cur_normal}}},
        {"the line first", chord, circle,
         {{position(-s3, 0.5, 0), 2 - s3, 5 * pi / 6, cur_cur_normal, cur_cur_normal},
          {position(s3, 0.5, 0), 2 + s3, pi / 6, cur_cur_normal, cur_cur_normal}}},
        {"a tangent line", circle, tangent_line, {{position(0, 1, 0), pi / 2, 2, cur_cur_tangent, cur_cur_tangent}}},
        {"a spline intcurve against a straight: x = 1 at t = 1/3", cubic, upright,
         {{position(1, 2.0 / 9, 0), 1.0 / 3, 1 + 2.0 / 9, cur_cur_normal, cur_cur_normal}}},
    };
    for (Case const &c : cases) {
        // Starts from a pointer that is neither null nor valid, so a case without crossings passes
        // only if the call itself sets the list to null.
        curve_curve_int *list = reinterpret_cast<curve_curve_int *>(1);
        int const rc = zk_inter_ed_ed(c.e1, c.e2, list, resabs, resnor);
        EXPECT_EQ(rc, c.want.empty() ? 1 : 0) << c.what;
        std::vector<record> const got = records_of(list);
        // Stops the test on a wrong count, because the loop below indexes both vectors by the same
        // i.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_LT((got[i].point - c.want[i].point).len(), 1e-8) << c.what << " record " << i;
            EXPECT_NEAR(got[i].p1, c.want[i].p1, 1e-8) << c.what << " record " << i;
            EXPECT_NEAR(got[i].p2, c.want[i].p2, 1e-8) << c.what << " record " << i;
            if (c.want[i].low >= 0) {
                EXPECT_EQ(got[i].low, c.want[i].low) << c.what << " record " << i;
                EXPECT_EQ(got[i].high, c.want[i].high) << c.what << " record " << i;
            }
        }
        // The coincident stretch is marked by its records.
        if (c.e1 == arc_a && got.size() == 2) {
            // Of the cases with arc_a first, only the pair of arcs gives two records. The stretch
            // lies above the first parameter, pi/2, and below the second, pi, so just those two
            // sides are coincident.
            EXPECT_EQ(got[0].high, cur_cur_coincident);
            EXPECT_EQ(got[1].low, cur_cur_coincident);
        }
        zk_delete_cci(list);
    }
}

// One crossing at the seam of a full circle comes once, not at both ends of its range.
TEST_F(EdgeEdge, SeamCrossingComesOnce) {
    EDGE *circle = nullptr, *through_seam = nullptr;
    in_board([&] {
        circle = circle_edge(position(0, 0, 0), 1);
        // Its line meets the circle at (1, 0) and (0, -1), but the second point lies before the
        // edge's start. That leaves the seam, sqrt(0.5) along the edge.
        through_seam = line_edge(position(0.5, -0.5, 0), position(1.5, 0.5, 0));
    });
    // Both argument orders run, since the seam may be on the first or the second curve; the
    // circle's parameter changes sides with it.
    for (int order = 0; order < 2; ++order) {
        curve_curve_int *list = nullptr;
        int const rc = order == 0 ? zk_inter_ed_ed(circle, through_seam, list, resabs, resnor)
                                  : zk_inter_ed_ed(through_seam, circle, list, resabs, resnor);
        EXPECT_EQ(rc, 0);
        ASSERT_EQ(count_of(list), 1) << "order " << order;
        EXPECT_LT((list->point - position(1, 0, 0)).len(), 1e-8);
        double const on_circle = order == 0 ? list->param1 : list->param2;
        // 0 and 2pi name the same point of the circle, so either is accepted.
        EXPECT_TRUE(fabs(on_circle) < 1e-8 || fabs(on_circle - 2 * pi) < 1e-6) << on_circle;
        double const on_line = order == 0 ? list->param2 : list->param1;
        EXPECT_NEAR(on_line, sqrt(0.5), 1e-8);
        zk_delete_cci(list);
    }
}

// Where the intersector answers outside the edge's range, the parameters move there by whole
// periods.
TEST_F(EdgeEdge, PeriodicParametersShiftedIntoTheRange) {
    EDGE *circle = nullptr, *low_chord = nullptr, *seam_line = nullptr;
    in_board([&] {
        circle = circle_edge(position(0, 0, 0), 1);
        low_chord = line_edge(position(-2, -0.5, 0), position(2, -0.5, 0));
        seam_line = line_edge(position(0.5, -0.5, 0), position(1.5, 0.5, 0));
    });
    // Registered for ellipse before straight, which is why the calls below pass the circle as the
    // first edge.
    curve_curve_intersector const reg(ellipse().type(), straight().type(), principal_line_circle);
    curve_curve_int *list = nullptr;
    EXPECT_EQ(zk_inter_ed_ed(circle, low_chord, list, resabs, resnor), 0);
    std::vector<record> const got = records_of(list);
    ASSERT_EQ(got.size(), 2u);
    double const s3 = sqrt(0.75);
    // The intersector's list starts with -pi/6, yet the record from -5pi/6 is expected first: the
    // result runs by rising parameter on the first edge, after the shift into [0, 2pi].
    EXPECT_NEAR(got[0].p1, 7 * pi / 6, 1e-9) << "-5pi/6 moved up a period";
    EXPECT_LT((got[0].point - position(-s3, -0.5, 0)).len(), 1e-9);
    EXPECT_NEAR(got[1].p1, 11 * pi / 6, 1e-9) << "-pi/6 moved up a period";
    EXPECT_EQ(got[0].low, cur_cur_normal) << "unknown relations decided by the tangents' angle";
    EXPECT_EQ(got[1].high, cur_cur_normal);
    zk_delete_cci(list);
    // The seam line meets the circle at parameter 0 only once.
    EXPECT_EQ(zk_inter_ed_ed(circle, seam_line, list, resabs, resnor), 0);
    // The intersector also answers with (0, -1), at s = -sqrt(0.5). That is before the start of
    // the line edge and must be dropped.
    EXPECT_EQ(count_of(list), 1);
    zk_delete_cci(list);
}

TEST_F(EdgeEdge, MissingEdgeOrCurve) {
    EDGE *line = nullptr, *bare = nullptr;
    in_board([&] {
        line = line_edge(position(0, 0, 0), position(2, 0, 0));
        // Its vertices lie on either side of the line, so only the missing curve keeps this pair
        // from crossing at (1, 0, 0).
        bare = new EDGE(vertex_at(position(1, -1, 0)), vertex_at(position(1, 1, 0)), nullptr, 0);
    });
    struct Case {
        char const *what;
        EDGE *e1, *e2;
    } const cases[] = {
        {"null first", nullptr, line}, {"null second", line, nullptr}, {"no curve", line, bare}, {"both", bare, bare}};
    for (Case const &c : cases) {
        curve_curve_int *list = reinterpret_cast<curve_curve_int *>(1);
        EXPECT_EQ(zk_inter_ed_ed(c.e1, c.e2, list, resabs, resnor), 1) << c.what;
        // The list must be null even when an edge is missing, so a caller can walk it without
        // looking at the result code.
        EXPECT_EQ(list, nullptr) << c.what;
    }
}

}  // namespace
