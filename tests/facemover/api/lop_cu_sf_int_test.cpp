/*
 * Tests the chains of candidates where a curve meets a surface: how intersection records become
 * elements, and how chains are tidied, copied, united and reduced to what they have in common.
 * Several tests register an intersector of their own for a pair of curve and surface types, so
 * that the incoming records are known exactly. The functions that combine chains take over both
 * operands, so a test keeps only the result, in a lop_chain_owner. The last test stands apart and
 * asks whether an edge lies in a plane.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facemover/api/lop_cu_sf_int.h"
#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/boards.h"
#include "tests/support/test_helpers.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using LopChains = FacemoverTest;

// Its x range of -1 to 4 shows up again as the expected extent of an unbounded line.
box const search_box(position(-1, -1, -1), position(4, 4, 4));

// Elements refer to their surface by address, so the plane sits at file scope, where it outlives
// every chain built on it.
plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));

// A point element of a new record at p.
lop_cu_sf_int *point_at(position const &p, curve const &c = NULL_REF) {
    // Each call makes a fresh record with no successor, so elements can be linked, dropped and
    // freed independently of one another.
    return new lop_cu_sf_int(c, ground, new curve_surf_int(nullptr, p, 0.0, cur_surf_inside), search_box);
}

// Copies pointers only, in chain order; the elements still belong to the chain, and the vector
// must not be used after the chain is gone.
std::vector<lop_cu_sf_int *> elements(lop_cu_sf_int *chain) {
    std::vector<lop_cu_sf_int *> v;
    for (; chain; chain = chain->next)
        v.push_back(chain);
    return v;
}

// Answers two crossings 0.4 resabs apart, at parameters 1 and 1.25.
curve_surf_int *two_close(curve const &, surface const &, curve_bounds &, box const &) {
    // The constructor takes the next record, so the chain is built from its end. The positions are
    // closer than resabs while the parameters differ clearly, which lets the test tell by the
    // parameter which record survived.
    curve_surf_int *second = new curve_surf_int(nullptr, position(1 + 0.4 * resabs, 0, 0), 1.25, cur_surf_inside);
    return new curve_surf_int(second, position(1, 0, 0), 1.0, cur_surf_inside);
}

TEST_F(LopChains, TwoRecordsCloserThanResabsGiveOneFromTheSecond) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const across(position(1, 0, 0), unit_vector(1, 0, 0));
    // While reg lives, lop_cu_sf_intersect gets its records for this pair of types from two_close.
    curve_surf_intersector reg(line.type(), across.type(), two_close);
    lop_chain_owner chain(lop_cu_sf_intersect(line, across, search_box));
    ASSERT_EQ(chain_length(chain.head), 1);
    ASSERT_NE(chain.head->csi, nullptr);
    EXPECT_DOUBLE_EQ(chain.head->csi->param, 1.25);
    EXPECT_EQ(chain.head->coin, 0);
    // Curve and surface are compared by address: the element points at the caller's objects and
    // holds no copies.
    EXPECT_EQ(chain.head->sf, &across);
    EXPECT_EQ(chain.head->cu, &line);
    EXPECT_LT((chain.head->bx.low() - chain.head->pos).len(), resabs) << "a point's box is the point";
    EXPECT_LT((chain.head->bx.high() - chain.head->pos).len(), resabs);
}

// The intersector's answer for a bounded line lying in the plane: one coincident stretch over
// its range, the start record coincident after it and the end record before it. The
// whole-curve bounds of the chains give any line in the plane two dummy ends instead.
curve_surf_int *stretch_on_plane(curve const &cu, surface const &, curve_bounds &, box const &) {
    // Needs a curve with a finite range, as both ends are evaluated. For the line limited to 0.5
    // and 2.0 the records lie at those two parameters.
    interval const r = cu.param_range();
    curve_surf_int *end = new curve_surf_int(nullptr, cu.eval_position(r.end_pt()), r.end_pt(), cur_surf_coincident,
                                             cur_surf_outside);
    return new curve_surf_int(end, cu.eval_position(r.start_pt()), r.start_pt(), cur_surf_outside,
                              cur_surf_coincident);
}

// One dummy-coincident record at the line's root.
curve_surf_int *lone_dummy(curve const &cu, surface const &, curve_bounds &, box const &) {
    return new curve_surf_int(nullptr, cu.eval_position(0.0), 0.0, cur_surf_unknown, cur_surf_dummy_coin);
}

// A stretch gives one element boxing the line between its records; a lone dummy-coincident
// record one boxing the line inside the search box.
TEST_F(LopChains, CoincidentStretchAndLoneDummyRecord) {
    straight line(position(0, 1, 0), unit_vector(1, 0, 0));
    line.limit(interval(0.5, 2.0));
    straight const unbounded(position(0, 1, 0), unit_vector(1, 0, 0));
    // x0 and x1 are the expected ends of the element's box. The line starts at x = 0 with a unit
    // direction, so its parameter equals x: the stretch gives 0.5 to 2.0, while the unbounded line
    // is cut off by the search box at -1 and 4.
    struct row {
        curve_surf_function fn;
        curve const *c;
        double x0, x1;
    } const rows[] = {{stretch_on_plane, &line, 0.5, 2.0}, {lone_dummy, &unbounded, -1.0, 4.0}};
    for (row const &r : rows) {
        // Declared inside the loop, so that each registration ends with its row and none is left
        // for the check after the loop.
        curve_surf_intersector reg(line.type(), ground.type(), r.fn);
        lop_chain_owner chain(lop_cu_sf_intersect(*r.c, ground, search_box));
        ASSERT_EQ(chain_length(chain.head), 1) << r.x0;
        lop_cu_sf_int const *e = chain.head;
        EXPECT_EQ(e->coin, 1);
        EXPECT_NEAR(e->bx.low().x(), r.x0, resabs);
        EXPECT_NEAR(e->bx.high().x(), r.x1, resabs);
        EXPECT_NEAR(e->bx.low().y(), 1.0, resabs);
        EXPECT_NEAR(e->bx.high().y(), 1.0, resabs);
    }
    // Without a test intersector a line in the plane has two dummy ends.
    lop_chain_owner ends(lop_cu_sf_intersect(line, ground, search_box));
    ASSERT_EQ(chain_length(ends.head), 2);
    for (lop_cu_sf_int *e = ends.head; e; e = e->next)
        EXPECT_EQ(e->coin, 1);
}

// The last point lies half a resabs from the first and counts as equal to it. From a, b, a2 the
// result is a2, b, and a must not be touched after the call.
TEST_F(LopChains, TidyDuplicatesKeepsTheLastOfEqualOnesReversed) {
    lop_cu_sf_int *a = point_at(position(0, 0, 0));
    lop_cu_sf_int *b = point_at(position(1, 0, 0));
    lop_cu_sf_int *a2 = point_at(position(0, 0, 0.5 * resabs));
    a->next = b;
    b->next = a2;
    lop_chain_owner out(tidy_duplicates(a));
    std::vector<lop_cu_sf_int *> v = elements(out.head);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], a2);
    EXPECT_EQ(v[1], b);
}

TEST_F(LopChains, UnionOfAChainAndItsCopy) {
    lop_cu_sf_int *a = point_at(position(0, 0, 0));
    lop_cu_sf_int *b = point_at(position(1, 0, 0));
    a->next = b;
    lop_cu_sf_int *copy = copy_chain(a);
    ASSERT_EQ(chain_length(copy), 2);
    EXPECT_NE(copy, a);
    // The union drops the copied elements while a and b live on, so the two must not share a
    // record.
    EXPECT_NE(copy->csi, a->csi) << "each element its own record";
    lop_chain_owner out(*a | *copy);
    std::vector<lop_cu_sf_int *> v = elements(out.head);
    ASSERT_EQ(v.size(), 2u);
    // The survivors are the elements of the first operand themselves, in reverse order.
    EXPECT_EQ(v[0], b);
    EXPECT_EQ(v[1], a);
    // An empty operand gives the other unchanged.
    lop_cu_sf_int *c = point_at(position(2, 0, 0));
    lop_chain_owner same(chain_or(nullptr, c));
    EXPECT_EQ(same.head, c);
}

// The stretch of a line lying in the plane, and a point on it.
TEST_F(LopChains, CommonCandidatesOfAPointAndAStretch) {
    curve_surf_intersector reg(1, ground.type(), stretch_on_plane);
    straight line(position(0, 1, 0), unit_vector(1, 0, 0));
    line.limit(interval(0.0, 3.0));
    lop_cu_sf_int *stretch = lop_cu_sf_intersect(line, ground, search_box);
    ASSERT_EQ(chain_length(stretch), 1);
    lop_cu_sf_int *point = point_at(position(2, 1, 0));
    // The point (2, 1, 0) lies on the line y = 1 within its range of 0 to 3, so both the point and
    // the stretch are kept.
    lop_chain_owner out(*point & *stretch);
    ASSERT_EQ(chain_length(out.head), 2);
    int coins = 0;
    for (lop_cu_sf_int *e = out.head; e; e = e->next)
        coins += e->coin;
    // Of the two elements one is the stretch with coin 1 and the other the point with coin 0.
    EXPECT_EQ(coins, 1);
    // A point off the line meets nothing.
    lop_cu_sf_int *off = point_at(position(2, 1.5, 0));
    // The first stretch was taken over by the operator above, so a new one is needed. The point is
    // 0.5 away from it in y.
    lop_cu_sf_int *again = lop_cu_sf_intersect(line, ground, search_box);
    EXPECT_EQ(chain_and(off, again), nullptr);
}

// Two lines in the plane crossing at (1, 1, 0): the crossing joins both stretches, without
// surface, on the second chain's curve.
TEST_F(LopChains, CrossingStretchesAddTheirCrossing) {
    curve_surf_intersector reg(1, ground.type(), stretch_on_plane);
    straight along_x(position(0, 1, 0), unit_vector(1, 0, 0));
    // Both ranges run from -0.5 to 3 and so contain the crossing, which lies at parameter 1 on
    // either line.
    along_x.limit(interval(-0.5, 3.0));
    straight along_y(position(1, 0, 0), unit_vector(0, 1, 0));
    along_y.limit(interval(-0.5, 3.0));
    lop_cu_sf_int *a = lop_cu_sf_intersect(along_x, ground, search_box);
    lop_cu_sf_int *b = lop_cu_sf_intersect(along_y, ground, search_box);
    ASSERT_EQ(chain_length(a), 1);
    ASSERT_EQ(chain_length(b), 1);
    lop_chain_owner out(chain_and(a, b));
    // Two stretches and the one point where they cross.
    ASSERT_EQ(chain_length(out.head), 3);
    int points = 0;
    for (lop_cu_sf_int *e = out.head; e; e = e->next) {
        if (e->coin)
            continue;
        ++points;
        EXPECT_EQ(e->sf, nullptr);
        // The element keeps the address of along_y, so the line has to outlive the chain. It does,
        // because out is declared later and destroyed first.
        EXPECT_EQ(e->cu, &along_y);
        EXPECT_LT((e->pos - position(1, 1, 0)).len(), resabs);
        EXPECT_NEAR(e->csi->param, 1.0, resabs) << "the parameter on the second chain's curve";
    }
    EXPECT_EQ(points, 1);
}

TEST_F(LopChains, EmptyOperandEmptiesTheCommonCandidates) {
    // The sanitizers see the other operand deleted.
    EXPECT_EQ(chain_and(point_at(position(0, 0, 0)), nullptr), nullptr);
    EXPECT_EQ(chain_and(nullptr, point_at(position(0, 0, 0))), nullptr);
}

curve_curve_int *raising_cci(curve const &, curve const &, box const &, double) {
    // The raise leaves the function at once; the return below only completes its signature.
    sys_error(lop_code("LOP_TWK_INTERNAL"));
    return nullptr;
}

// A raise while two stretches are crossed frees both chains and the partial result.
TEST_F(LopChains, ARaisePartWayFreesEverything) {
    straight along_x(position(0, 1, 0), unit_vector(1, 0, 0));
    along_x.limit(interval(-0.5, 3.0));
    straight along_y(position(1, 0, 0), unit_vector(0, 1, 0));
    along_y.limit(interval(-0.5, 3.0));
    // Two registrations work together: the first makes both chains stretches, so that they have to
    // be crossed, and the second makes that crossing raise.
    curve_surf_intersector stretches(along_x.type(), ground.type(), stretch_on_plane);
    curve_curve_intersector reg(along_x.type(), along_y.type(), raising_cci);
    int const err = obri_test::trapped([&] {
        lop_cu_sf_int *a = lop_cu_sf_intersect(along_x, ground, search_box);
        lop_cu_sf_int *b = lop_cu_sf_intersect(along_y, ground, search_box);
        lop_cu_sf_int *extra = point_at(position(0, 1, 0));
        // The extra point makes the first chain two elements long, so freeing only its head would
        // leave the stretch behind.
        extra->next = a;
        // The raise ends the lambda here, and nothing in the test holds the chains any more, so
        // freeing them is up to chain_and.
        chain_and(extra, b);
    });
    EXPECT_EQ(err, lop_code("LOP_TWK_INTERNAL"));
}

// Edges in the plane z = 0 and off it.
TEST_F(LopChains, EdgeInPlane) {
    trial([] {
        auto vertex = [](position const &p) { return new VERTEX(new APOINT(p)); };
        position const pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, -1, 0), position(3, 0, 0)};
        // Four equal knots at each end make the cubic start at its first control point and end at
        // its last, so pts[0] and pts[3] can serve as the vertices.
        double const knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
        bs3_curve bs = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10);
        // The rising straight and the tilted circle both start at a point in the plane, so a
        // vertex in the plane is not enough for a 1. The spline has z = 0 at all its control
        // points and is still expected to give 0.
        struct row {
            char const *what;
            EDGE *e;
            int in;
        } const rows[] = {
            {"straight", new EDGE(vertex(position(0, 0, 0)), vertex(position(2, 0, 0)),
                                  new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0),
             1},
            {"rising straight", new EDGE(vertex(position(0, 0, 0)), vertex(position(2, 0, 0.1)),
                                         new STRAIGHT(position(0, 0, 0), normalise(vector(2, 0, 0.1))), 0),
             0},
            {"circle", new EDGE(vertex(position(1, 0, 0)), vertex(position(1, 0, 0)),
                                new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0),
             1},
            {"tilted circle", new EDGE(vertex(position(1, 0, 0)), vertex(position(1, 0, 0)),
                                       new ELLIPSE(position(0, 0, 0), unit_vector(0, 1, 0), vector(1, 0, 0), 1.0),
                                       0),
             0},
            {"spline", new EDGE(vertex(pts[0]), vertex(pts[3]), new INTCURVE(intcurve(bs, 0.0)), 0), 0},
        };
        for (row const &r : rows)
            EXPECT_EQ(lop_ed_pl_coi(r.e, ground), r.in) << r.what;
        // A null edge is allowed and gives 0.
        EXPECT_EQ(lop_ed_pl_coi(nullptr, ground), 0);
    });
}

}  // namespace
