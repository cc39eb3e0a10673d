// Sub-edges (splitting, parameters by periods, view limits, adjacency) and mini-edges (how
// many, their points, boxes and rings, and the curve resolution).

#include <math.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

using SubEdges = ViewModelTest;
using MiniEdges = ViewModelTest;

// A curve that claims to be periodic with a period it gives (0 or less).
class bad_period_ellipse : public ellipse {
public:
    using ellipse::ellipse;
    // Static, so it is shared by all instances, copies included, and read at the moment
    // param_period is called. A test therefore sets it before it uses the curve and puts 0.0 back
    // when done.
    static double period;
    int periodic() const override { return 1; }
    double param_period() const override { return period; }
    // Without this override a copy taken through a curve pointer would come from the base class
    // and lose the period given here.
    curve *make_copy() const override { return new bad_period_ellipse(*this); }
};
double bad_period_ellipse::period = 0.0;

// The parameter is the angle from the x axis, so t lies at (cos t, sin t, 0); the tests below
// derive their expected values from that.
ellipse const unit_circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);

// Collects the co-sub-edges of a loop from the given one on, stopping on return to it or at a null
// link. The limit of 20 ends the walk when damaged links never lead back to the start.
std::vector<COSEDGE *> walk(COSEDGE *from) {
    std::vector<COSEDGE *> r;
    COSEDGE *k = from;
    do {
        r.push_back(k);
        k = k->next_in_loop;
    } while (k && k != from && r.size() < 20);
    return r;
}

// Serves open chains and closed rings alike: an open chain ends at a null next, a ring when the
// next piece would be the first again, so the first is not listed twice. The limit of 1000 lies
// well above the largest count expected here, 201.
std::vector<MEDGE *> chain(MEDGE *first) {
    std::vector<MEDGE *> r;
    for (MEDGE *m = first; m && r.size() < 1000; m = m->next) {
        r.push_back(m);
        if (m->next == first)
            break;
    }
    return r;
}

// Cuts one sub-edge at 0.4 while three loops use it, then checks the chain, the nodes, the loops,
// the partner ring and the crossings in turn. Everything hangs on one call of part, which has to
// keep all these links consistent.
TEST_F(SubEdges, SplittingKeepsEveryLoopInOrder) {
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(1, 1, 0), *d = node(0, -1, 0);
    SEDGE *s = segment(a, b);
    // Marks the sub-edge with a silhouette flag and a state so the checks below can tell that part
    // hands both on to the new piece.
    s->silhouette = 1;
    s->state = 3;
    // Along the sub-edge in one loop, against it in another, and alone in a third.
    std::vector<COSEDGE *> with = ring({{s, 1}, {segment(b, c), 1}, {segment(c, a), 1}});
    std::vector<COSEDGE *> against = ring({{s, -1}, {segment(a, d), 1}, {segment(d, b), 1}});
    std::vector<COSEDGE *> alone = ring({{s, 1}});
    SLOOP *l1 = new SLOOP(with[0]);
    SLOOP *l2 = new SLOOP(against[0]);
    // Given out of order and with 0.4 twice: the lists read back below must be ascending, and both
    // crossings exactly at the cut must stay with s.
    for (double u : {0.7, 0.4, 0.2, 0.4})
        new INTER_OF_SEDGE(s, u, nullptr, 0);
    ENODE *n = node(0.4, 0, 0);
    // Taken before the cut, because part puts the new piece between s and this neighbour.
    SEDGE *const old_next = s->next_of_hedge;
    s->part(0.4, n);

    SEDGE *piece = s->next_of_hedge;
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->next_of_hedge, old_next);
    EXPECT_EQ(piece->hedge, s->hedge);
    // In the list of sub-edges the new piece goes to the end, although in the chain of its hedge
    // it comes directly after s.
    EXPECT_EQ(last_sedge_of_list(), piece);
    EXPECT_EQ(s->u_start, 0.0);
    EXPECT_EQ(s->u_end, 0.4);
    EXPECT_EQ(piece->u_start, 0.4);
    EXPECT_EQ(piece->u_end, 1.0);
    EXPECT_EQ(s->node_start, a);
    EXPECT_EQ(s->node_end, n);
    EXPECT_EQ(piece->node_start, n);
    EXPECT_EQ(piece->node_end, b);
    EXPECT_EQ(piece->silhouette, 1);
    EXPECT_EQ(piece->state, 3);

    // Loop order: along the curve the new piece follows, against it it comes first.
    std::vector<COSEDGE *> r1 = walk(with[0]);
    ASSERT_EQ(r1.size(), 4u);
    EXPECT_EQ(r1[1]->sedge, piece);
    EXPECT_EQ(r1[1]->sense, 1);
    EXPECT_EQ(r1[1]->sloop, l1);
    EXPECT_EQ(r1[2], with[1]);
    std::vector<COSEDGE *> r2 = walk(against[0]);
    ASSERT_EQ(r2.size(), 4u);
    // Walked backwards, the loop runs from b over the piece to n, then over s to a. The walk
    // begins at the co-sub-edge of s, so the piece in front of it shows up last, at index 3.
    EXPECT_EQ(r2[3]->sedge, piece);
    EXPECT_EQ(r2[3]->sense, -1);
    EXPECT_EQ(r2[3]->sloop, l2);
    // This loop has a single member and does not close in space, which is why it is left out of
    // the end-to-end check below and tested for its count and its new piece.
    std::vector<COSEDGE *> r3 = walk(alone[0]);
    ASSERT_EQ(r3.size(), 2u);
    EXPECT_EQ(r3[1]->sedge, piece);
    // Each closed loop still runs end to end: the pieces meet at the node.
    for (auto const &r : {r1, r2})
        for (size_t i = 0; i < r.size(); ++i) {
            COSEDGE *k = r[i], *next = r[(i + 1) % r.size()];
            // The sense decides which node is the far one: with sense 1 a use ends at node_end,
            // with -1 at node_start. The next use begins by the mirrored rule.
            ENODE *end = k->sense > 0 ? k->sedge->node_end : k->sedge->node_start;
            ENODE *start = next->sense > 0 ? next->sedge->node_start : next->sedge->node_end;
            EXPECT_EQ(end, start) << "piece " << i;
            EXPECT_EQ(next->prev_in_loop, k);
        }
    // The new piece's partner ring holds one co-sub-edge per loop.
    int partners = 0;
    COSEDGE *k = piece->cosedge;
    do {
        ++partners;
        k = k->partner;
    } while (k != piece->cosedge && partners < 10);
    // One each for the loops with, against and alone.
    EXPECT_EQ(partners, 3);

    // Crossings at or before t stay, the later ones move.
    std::vector<double> kept, moved;
    for (INTER_OF_SEDGE *i = s->inters; i; i = i->next)
        kept.push_back(i->u);
    for (INTER_OF_SEDGE *i = piece->inters; i; i = i->next)
        moved.push_back(i->u);
    EXPECT_EQ(kept, (std::vector<double>{0.2, 0.4, 0.4}));
    EXPECT_EQ(moved, (std::vector<double>{0.7}));
}

// A parameter outside the range is shifted by whole periods until it first reaches the near side
// of the range. For the range 0 to pi, 1e6 is 159154.943 periods, so it lands at about -0.358 and
// is outside; -1e6 lands at about 0.358 and is inside.
TEST_F(SubEdges, ParametersMoveByWholePeriodsAtOnce) {
    double const period = unit_circle.param_period();
    SEDGE *s = sedge_on(unit_circle, node(1, 0, 0), node(-1, 0, 0), 0, test_pi);
    // 1e12 is some 1.6e11 periods away, so moving one period at a time would not end in useful
    // time. The last value is exactly three periods beyond 1 and comes back inside the range.
    for (double far : {1e6, -1e6, 1e12, 3 * period + 1.0}) {
        SCOPED_TRACE(far);
        parameter t = far;
        // The argument is changed in place: t holds the shifted parameter afterwards, whether or
        // not it is inside.
        int const inside = s->param_inside(t);
        double const periods = (far - t) / period;
        EXPECT_NEAR(periods, std::round(periods), 1e-3 * fabs(far) / 1e6 + 1e-9);
        // The fewest periods: one less would leave it on the far side.
        if (far > 0) {
            EXPECT_LE(t, test_pi + resabs);
            EXPECT_GT(t + period, test_pi + resabs);
        } else {
            EXPECT_GE(t, -resabs);
            EXPECT_LT(t - period, -resabs);
        }
        EXPECT_EQ(inside, t > -resabs && t < test_pi + resabs);
        parameter in_period = far;
        // Unlike param_inside, this aims at the first period from 0, not at the range of the
        // sub-edge, so the upper bound checked is the period and not pi.
        s->get_param_in_period(in_period);
        EXPECT_GE(in_period, -resabs);
        EXPECT_LE(in_period, period - resabs);
        // A mini-edge made straight from the sub-edge must give the same answer and the identical
        // shifted value, hence the exact comparison.
        MEDGE m(s);
        parameter mt = far;
        EXPECT_EQ(m.param_inside(mt), inside);
        EXPECT_EQ(mt, t);
    }
    // A parameter already in range must come back untouched, to the last bit.
    parameter inside = 1.0;
    EXPECT_EQ(s->param_inside(inside), 1);
    EXPECT_EQ(inside, 1.0);
}

// A period of 0 cannot be divided by, and a negative one would shift the wrong way. Both must
// leave the parameter as given, and 5 and -5 are then simply outside the range 0 to 1.
TEST_F(SubEdges, APeriodNotAboveZeroLeavesTheParameter) {
    for (double period : {0.0, -1.0}) {
        SCOPED_TRACE(period);
        bad_period_ellipse::period = period;
        bad_period_ellipse const bad(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        SEDGE *s = sedge_on(bad, node(1, 0, 0), node(0, 1, 0), 0, 1);
        for (double far : {5.0, -5.0}) {
            parameter t = far;
            EXPECT_EQ(s->param_inside(t), 0);
            EXPECT_EQ(t, far);
            s->get_param_in_period(t);
            EXPECT_EQ(t, far);
            MEDGE m(s);
            EXPECT_EQ(m.param_inside(t), 0);
            EXPECT_EQ(t, far);
        }
        // A curve whose period cannot be used still yields a piece, one over the whole range.
        MEDGE *one = medges_of_sedge(s);
        EXPECT_EQ(chain(one).size(), 1u);
        delete_medges(one);
    }
    bad_period_ellipse::period = 0.0;
}

TEST_F(SubEdges, ViewLimitsTakeTheNodesAndElevenInnerPoints) {
    // An arc of the unit circle over [0, 2]: its highest sample is at 9 × 2/12 = 1.5.
    SEDGE *arc = sedge_on(unit_circle, node(1, 0, 0), node(cos(2.0), sin(2.0), 0), 0, 2.0);
    arc->set_view_limits();
    // The limits in u come from the two nodes, cos(2) at the end and 1 at the start, and are not
    // affected by the sampling.
    EXPECT_DOUBLE_EQ(arc->xy_box.u_range().start_pt(), cos(2.0));
    EXPECT_DOUBLE_EQ(arc->xy_box.u_range().end_pt(), 1.0);
    EXPECT_DOUBLE_EQ(arc->xy_box.v_range().start_pt(), 0.0);
    // The samples miss the true top of the arc, 1 at pi/2: the tenth, at 1.667, gives 0.9954 and
    // the ninth, at 1.5, gives 0.9975, which becomes the limit.
    EXPECT_NEAR(arc->xy_box.v_range().end_pt(), sin(1.5), 1e-15);
    EXPECT_EQ(arc->z_int.start_pt(), 0.0);
    EXPECT_EQ(arc->z_int.end_pt(), 0.0);

    // A straight: its nodes only, depth along the line of sight.
    SEDGE *line = segment(node(1, 1, 0), node(1, 1, 2));
    line->set_view_limits();
    // The segment runs along the line of sight, so its box shrinks to one point while its depths
    // span 0 to 2.
    EXPECT_EQ(line->xy_box.u_range().start_pt(), 1.0);
    EXPECT_EQ(line->xy_box.u_range().end_pt(), 1.0);
    EXPECT_EQ(line->z_int.start_pt(), 0.0);
    EXPECT_EQ(line->z_int.end_pt(), 2.0);

    // Without a start node the box grows from what it held.
    SEDGE *open = segment(node(0, 0, 0), node(3, 0, 0));
    open->xy_box = par_box(par_pos(-1, -1), par_pos(-1, -1));
    open->z_int = interval(-5.0);
    open->node_start = nullptr;
    open->set_view_limits();
    // The -1 here and the -5 below are the values put in beforehand, and the 3 comes from the end
    // node: a null start node must neither clear the box nor crash.
    EXPECT_EQ(open->xy_box.u_range().start_pt(), -1.0);
    EXPECT_EQ(open->xy_box.u_range().end_pt(), 3.0);
    EXPECT_EQ(open->z_int.start_pt(), -5.0);
}

// Sub-edges meet when they are neighbours in a chain or share the same node object. Position is
// not compared, unlike for mini-edges, where coincident nodes are enough.
TEST_F(SubEdges, AdjacentInTheChainOrAtANode) {
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(2, 0, 0), *d = node(3, 0, 0);
    SEDGE *s = segment(a, c);
    // Leaves s running from a to b, and makes t from b to c.
    s->part(1.0, b);
    SEDGE *t = s->next_of_hedge;
    SEDGE *far = segment(d, node(4, 0, 0));
    SEDGE *meeting = segment(node(0, 5, 0), a);
    // Its first node lies exactly where b does but is an object of its own, so the answer for it
    // must be 0.
    SEDGE *same_place = segment(node(1, 0, 0), node(1, 5, 0));
    struct adjacent_case {
        char const *name;
        SEDGE *x, *y;
        int expected;
    } const cases[] = {
        {"the next in the chain", s, t, 1},
        {"the previous in the chain", t, s, 1},
        {"sharing a node", s, meeting, 1},
        {"apart", s, far, 0},
        {"at the same place but another node", s, same_place, 0},
    };
    for (adjacent_case const &k : cases)
        EXPECT_EQ(adjacent_sedges(k.x, k.y), k.expected) << k.name;
}

TEST_F(MiniEdges, AStraightGivesOneWithItsMidpoint) {
    // An oblique view, so that the projected points and the depths differ from plain x, y and z.
    look_from(position(0, -10, 10));
    SEDGE *s = segment(node(0, 0, 0), node(3, 4, 0));
    MEDGE *m = medges_of_sedge(s);
    ASSERT_EQ(chain(m).size(), 1u);
    EXPECT_EQ(m->u_start, 0.0);
    // The parameter of a straight is its length from the start: 5 for the sides 3 and 4.
    EXPECT_EQ(m->u_end, 5.0);
    // On a straight the midpoint is the mean of the two ends, so it can be compared exactly.
    EXPECT_EQ(m->xy_mid.u, (m->xy_start.u + m->xy_end.u) / 2);
    EXPECT_EQ(m->xy_mid.v, (m->xy_start.v + m->xy_end.v) / 2);
    EXPECT_EQ(m->z_mid, (m->z_start + m->z_end) / 2);
    double depth = 0;
    par_pos const end = par_pos_on_projection_plane(position(3, 4, 0), depth);
    EXPECT_EQ(m->xy_end.u, end.u);
    EXPECT_EQ(m->z_end, depth);
    EXPECT_DOUBLE_EQ(m->len(), 5.0);
    EXPECT_EQ(m->node_start(), s->node_start);
    EXPECT_EQ(m->node_end(), s->node_end);
    delete_medges(m);
}

TEST_F(MiniEdges, ACircleGivesEqualPiecesByTheResolution) {
    struct circle_case {
        char const *name;
        double u0, u1, resolution;
        // The resolution is the number of pieces in a whole turn, and the range gets its share of
        // it: a half turn at 24 gives 12, a third at 7 gives 2.33 and so 2. The count is at least
        // 1 and at most 200.
        size_t expected;
    } const cases[] = {
        {"a half circle", 0, test_pi, 24, 12},
        {"the other half", -test_pi, 0, 24, 12},
        {"a quarter", 0, test_pi / 2, 24, 6},
        {"a whole circle", -test_pi, test_pi, 24, 24},
        {"a half at resolution 10", 0, test_pi, 10, 5},
        {"a third at resolution 7", 0, 2 * test_pi / 3, 7, 2},
        {"too short for a piece", 0, 100 * resabs, 24, 1},
        {"a huge resolution, capped", -test_pi, test_pi, 1e9, 200},
    };
    for (circle_case const &k : cases) {
        SCOPED_TRACE(k.name);
        set_resolution_curve(k.resolution);
        SEDGE *s = sedge_on(unit_circle, node(cos(k.u0), sin(k.u0), 0), node(cos(k.u1), sin(k.u1), 0), k.u0, k.u1);
        MEDGE *first = medges_of_sedge(s);
        std::vector<MEDGE *> pieces = chain(first);
        EXPECT_EQ(pieces.size(), k.expected);
        EXPECT_EQ(pieces.front()->u_start, k.u0);
        // Exact, so the steps added up along the arc may not leave a rounding error at the end of
        // the range.
        EXPECT_EQ(pieces.back()->u_end, k.u1);
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i]->u_end - pieces[i]->u_start, (k.u1 - k.u0) / k.expected, 1e-12);
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(pieces[i]->u_end, pieces[i + 1]->u_start);
                EXPECT_EQ(pieces[i + 1]->prev, pieces[i]);
                EXPECT_EQ(pieces[i]->xy_end.u, pieces[i + 1]->xy_start.u);
            }
            double const mid = pieces[i]->u_mid();
            // The midpoint must lie on the curve, not on the chord. With 12 pieces to the half
            // circle the two are about 0.0086 apart, far beyond this tolerance.
            EXPECT_NEAR(pieces[i]->xy_mid.u, cos(mid), 1e-12);
            EXPECT_NEAR(pieces[i]->xy_mid.v, sin(mid), 1e-12);
        }
        delete_medges(first);
        // With the pieces deleted, the memory count must be back at its level for no pieces held,
        // so a leak in one case shows up here.
        EXPECT_EQ(current_memory(), temp_allocator::block_count);
    }
}

// A wavy cubic B-spline through (0,0,0) ... (n,0,0) over [0, 1].
intcurve *wave(int n) {
    // These are control points, alternating between y = -1 and y = 1. The clamped curve meets the
    // first and last of them and swings between the others.
    std::vector<position> pts;
    for (int i = 0; i <= n; ++i)
        pts.push_back(position(i, i % 2 ? 1.0 : -1.0, 0));
    std::vector<double> knots = {0, 0, 0, 0};
    // A clamped cubic has four equal knots at each end and needs four more knots than control
    // points. For n = 40 that is 41 points, 37 inner knots at i/38 and 45 knots in all. n must be
    // at least 3.
    int const inner = n + 1 - 4;
    for (int i = 1; i <= inner; ++i)
        knots.push_back((double)i / (inner + 1));
    for (int i = 0; i < 4; ++i)
        knots.push_back(1);
    // The caller owns the curve returned.
    return new intcurve(bs3_curve_from_ctrlpts(3, 0, 0, 0, n + 1, pts.data(), nullptr, resabs, (int)knots.size(),
                                               knots.data(), resnor),
                        0.0);
}

TEST_F(MiniEdges, AnIntersectionCurveStaysWithinItsSplits) {
    intcurve *w = wave(40);
    struct intcurve_case {
        double resolution;
        double u1;
        // The count depends on the shape of the curve, so bounds are given. The huge resolution
        // pins the upper limit of 201 pieces, and the tiny range pins the lower one of 1.
        size_t least, most;
    } const cases[] = {
        {24, 1, 2, 201},
        {1e6, 1, 201, 201},
        {1, 1, 1, 201},
        {24, 150 * resabs, 1, 1},
    };
    for (intcurve_case const &k : cases) {
        SCOPED_TRACE(k.resolution);
        set_resolution_curve(k.resolution);
        SEDGE *s = sedge_on(*w, nullptr, nullptr, 0, k.u1);
        MEDGE *first = medges_of_sedge(s);
        std::vector<MEDGE *> pieces = chain(first);
        EXPECT_GE(pieces.size(), k.least);
        EXPECT_LE(pieces.size(), k.most);
        EXPECT_EQ(pieces.front()->u_start, 0.0);
        EXPECT_EQ(pieces.back()->u_end, k.u1);
        for (size_t i = 0; i + 1 < pieces.size(); ++i)
            EXPECT_EQ(pieces[i]->u_end, pieces[i + 1]->u_start);
        // Each start point is the previous end, taken over.
        for (size_t i = 1; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i]->z_start, pieces[i - 1]->z_end);
        delete_medges(first);
    }
    delete w;
}

// At resolution 4 a quarter turn is a single piece. It runs from 45 to 135 degrees, so both ends
// are at a height of 0.707 and the box must still reach 1 in between.
TEST_F(MiniEdges, TheBoxOfAnArcTakesTheTopItPasses) {
    set_resolution_curve(4);
    SEDGE *s = sedge_on(unit_circle, node(cos(test_pi / 4), sin(test_pi / 4), 0),
                        node(cos(3 * test_pi / 4), sin(3 * test_pi / 4), 0), test_pi / 4, 3 * test_pi / 4);
    MEDGE *m = medges_of_sedge(s);
    ASSERT_EQ(chain(m).size(), 1u);
    par_pos centre;
    double radius = 0;
    ASSERT_EQ(m->parameters_of_medge(centre, radius), 1);
    EXPECT_NEAR(centre.u, 0.0, 1e-12);
    EXPECT_NEAR(centre.v, 0.0, 1e-12);
    EXPECT_NEAR(radius, 1.0, 1e-12);
    par_box const box = m->xy_box();
    EXPECT_NEAR(box.v_range().end_pt(), 1.0, 1e-12);
    EXPECT_NEAR(box.v_range().start_pt(), sin(test_pi / 4), 1e-12);
    EXPECT_NEAR(box.u_range().start_pt(), -cos(test_pi / 4), 1e-12);
    EXPECT_NEAR(box.u_range().end_pt(), cos(test_pi / 4), 1e-12);
    EXPECT_EQ(m->z_int().start_pt(), 0.0);
    delete_medges(m);

    // The same arc seen edge-on: its three points on one line make no circle.
    look_from(position(0, 10, 0));
    // Mini-edges hold points projected when they were made, so a change of view calls for new
    // ones; the sub-edge itself can be used again.
    m = medges_of_sedge(s);
    EXPECT_EQ(m->parameters_of_medge(centre, radius), 0);
    par_box const flat = m->xy_box();
    EXPECT_NEAR(flat.u_range().start_pt(), -cos(test_pi / 4), 1e-12);
    EXPECT_NEAR(flat.u_range().end_pt(), cos(test_pi / 4), 1e-12);
    EXPECT_NEAR(flat.v_range().length(), 0.0, 1e-12);
    // Its depth reaches the top of the arc, seen from the side.
    EXPECT_NEAR(m->z_int().end_pt(), 1.0, 1e-12);
    delete_medges(m);
}

TEST_F(MiniEdges, ASubLoopRingRunsInLoopOrder) {
    // A straight from (1,0,0) to (-1,0,0), then back over a tilted half circle against its
    // direction; depths differ along the arc.
    ellipse const tilted(position(0, 0, 0), unit_vector(0, -1, 1), vector(1, 0, 0), 1.0);
    ENODE *right = node(1, 0, 0), *left = node(-1, 0, 0);
    SEDGE *line = segment(right, left);
    SEDGE *arc = sedge_on(tilted, right, left, 0, test_pi);
    std::vector<COSEDGE *> loop = ring({{line, 1}, {arc, -1}});
    SLOOP *l = new SLOOP(loop[0]);
    MEDGE *first = medges_of_sloop(l);
    std::vector<MEDGE *> pieces = chain(first);
    // One for the straight and twelve for the half turn of the arc.
    ASSERT_EQ(pieces.size(), 13u);
    EXPECT_EQ(pieces.back()->next, first);
    EXPECT_EQ(first->prev, pieces.back());
    EXPECT_EQ(first->sedge, line);
    for (size_t i = 0; i < pieces.size(); ++i) {
        MEDGE *m = pieces[i], *next = pieces[(i + 1) % pieces.size()];
        EXPECT_EQ(next->prev, m);
        // Where the straight and the arc meet, the two points come from different curves, so they
        // are compared with a tolerance.
        EXPECT_NEAR(m->xy_end.u, next->xy_start.u, 1e-12) << i;
        EXPECT_NEAR(m->xy_end.v, next->xy_start.v, 1e-12) << i;
    }
    MEDGE *back = pieces[1];
    EXPECT_EQ(back->sedge, arc);
    // Walked against its direction, the arc is entered at pi, and within each of its pieces the
    // parameter falls.
    EXPECT_EQ(back->u_start, test_pi);
    EXPECT_GT(back->u_start, back->u_end);
    EXPECT_EQ(back->node_start(), left);
    EXPECT_EQ(pieces.back()->node_end(), right);
    // The depths stay with the points they were taken at: z_start is the depth at u_end now.
    for (size_t i = 1; i < pieces.size(); ++i) {
        MEDGE *m = pieces[i];
        double const at_end = tilted.eval_position(m->u_end).z();
        double const at_start = tilted.eval_position(m->u_start).z();
        // On this arc the depth is sin(t)/sqrt(2). The first piece back runs from pi to 11pi/12,
        // yet its z_start is about 0.183, the depth at 11pi/12, and its z_end is 0. Code that
        // pairs depths with parameters has to allow for this swap.
        EXPECT_NEAR(m->z_start, at_end, 1e-12) << i;
        EXPECT_NEAR(m->z_end, at_start, 1e-12) << i;
    }
    delete_medges(first);
}

TEST_F(MiniEdges, DeletingChainsAndRings) {
    // Taken before the sub-edges are made, and the differences below still come to whole
    // mini-edges of 104 each, so sub-edges and nodes do not enter this count.
    uint32_t const before = current_memory();
    SEDGE *s = sedge_on(unit_circle, node(1, 0, 0), node(-1, 0, 0), 0, test_pi);
    MEDGE *open = medges_of_sedge(s);
    EXPECT_EQ(current_memory() - before, 12 * 104u);
    EXPECT_EQ(delete_medges(open), 1);
    square_model m = square();
    MEDGE *closed = medges_of_sloop(m.sface->sloop);
    EXPECT_EQ(current_memory() - before, 4 * 104u);
    // In a ring no next is null, so the deletion must stop once it has come round; the same call
    // serves both forms.
    EXPECT_EQ(delete_medges(closed), 1);
    EXPECT_EQ(current_memory(), before);
    EXPECT_EQ(delete_medges(nullptr), 1);
}

// A cut within resabs of either end is refused with 0 and leaves the piece whole, which avoids
// pieces of no length.
TEST_F(MiniEdges, SplittingAMiniEdge) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    MEDGE *m = medges_of_sedge(s);
    EXPECT_EQ(m->part(resabs / 2), 0);
    EXPECT_EQ(m->part(1 - resabs / 2), 0);
    EXPECT_EQ(m->part(0.5), 1);
    // After the first cut m covers 0 to 0.5, so this one falls within it. The new piece goes
    // directly behind m, giving 0.25 to 0.5 and then 0.5 to 1.
    EXPECT_EQ(m->part(0.25), 1);
    std::vector<MEDGE *> pieces = chain(m);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1]->u_start, 0.25);
    EXPECT_EQ(pieces[1]->u_end, 0.5);
    EXPECT_EQ(pieces[2]->prev, pieces[1]);
    // A cut made by part has no node: the start and end nodes belong to the outermost pieces.
    EXPECT_EQ(pieces[1]->node_start(), nullptr);
    EXPECT_EQ(pieces[2]->node_end(), s->node_end);
    delete_medges(m);
}

TEST_F(MiniEdges, AdjacentOnOneSubEdgeOrAtCoincidentNodes) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    MEDGE *m = medges_of_sedge(s);
    m->part(0.5);
    // The pieces are now 0 to 0.5, 0.5 to 0.75 and 0.75 to 1, so the first and third lie on one
    // sub-edge without touching.
    m->next->part(0.75);
    MEDGE *second = m->next, *third = m->next->next;
    SEDGE *other = segment(node(1, 0, 0), node(1, 1, 0));  // its own node at s's end
    SEDGE *apart = segment(node(5, 0, 0), node(6, 0, 0));
    MEDGE *o = medges_of_sedge(other);
    MEDGE *a = medges_of_sedge(apart);
    struct adjacent_case {
        char const *name;
        MEDGE *x, *y;
        int expected;
    } const cases[] = {
        {"consecutive", m, second, 1},
        {"consecutive, the other way", second, m, 1},
        {"one apart on one sub-edge", m, third, 0},
        {"at coincident nodes", third, o, 1},
        {"apart", m, a, 0},
    };
    for (adjacent_case const &k : cases)
        EXPECT_EQ(adjacent_medges(k.x, k.y), k.expected) << k.name;
    // Frees second and third as well, since they hang in the chain of m.
    delete_medges(m);
    delete_medges(o);
    delete_medges(a);
}

TEST_F(MiniEdges, TheResolutionKeepsItsValueForOneItCannotUse) {
    set_resolution_curve(12);
    EXPECT_EQ(get_resolution_curve(), 12.0);
    // The limit itself, resabs, is refused too, while twice that is accepted below. A refused
    // value still returns 1, so the caller learns of it by reading the resolution back.
    for (double bad : {0.0, -3.0, resabs, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(set_resolution_curve(bad), 1);
        EXPECT_EQ(get_resolution_curve(), 12.0);
        EXPECT_EQ(phl_rescrv_option.value(), 12.0);
    }
    set_resolution_curve(2 * resabs);
    EXPECT_EQ(get_resolution_curve(), 2 * resabs);
    // A resolution below 2 splits as 2 does.
    SEDGE *s = sedge_on(*std::unique_ptr<intcurve>(wave(8)), nullptr, nullptr, 0, 1);
    MEDGE *tiny = medges_of_sedge(s);
    size_t const at_tiny = chain(tiny).size();
    delete_medges(tiny);
    set_resolution_curve(2);
    MEDGE *two = medges_of_sedge(s);
    EXPECT_EQ(chain(two).size(), at_tiny);
    delete_medges(two);
}

// The engine is a plain function without a context argument, so it reports what it saw during the
// computation through this variable.
double resolution_seen = 0;
int resolution_engine(ENTITY_LIST const &, position const &, position const &, int, ENTITY_LIST &) {
    resolution_seen = get_resolution_curve();
    return 1;
}

TEST_F(MiniEdges, AComputationWithTheResolutionOptionAtZeroKeepsThePreviousValue) {
    delete phl_temp_allocator;
    phl_temp_allocator = nullptr;
    // Has to come before the option is set to zero: set_resolution_curve writes the option as
    // well, and in the other order the computation would start with 24 in it.
    set_resolution_curve(24);
    phl_rescrv_option.set(0.0);
    set_phl_engine(resolution_engine);
    ENTITY_LIST entities;
    ENTITY_LIST *results = nullptr;
    EXPECT_TRUE(Compute_Hidden_Lines(entities, position(0, 0, 10), position(0, 0, 0), 0, results).ok());
    EXPECT_EQ(resolution_seen, 24.0);
    delete results;
    // Puts an allocator back in place of the one deleted above, so that code after this test finds
    // one again.
    phl_temp_allocator = new temp_allocator;
}

}  // namespace
}  // namespace hidlines_test

namespace hidlines_test {
namespace {

// -1 is neither value of the option, so an engine that was not called cannot be mistaken for one
// that saw 0.
int flag_seen = -1;
int flag_engine(ENTITY_LIST const &, position const &, position const &, int, ENTITY_LIST &) {
    flag_seen = get_phl_evaluation_flag();
    return 1;
}

TEST_F(MiniEdges, EveryComputationSetsTheEvaluationFlagFromItsOption) {
    delete phl_temp_allocator;
    phl_temp_allocator = nullptr;
    set_phl_engine(flag_engine);
    // First on, then off: the second pass shows that a computation also clears a flag left set by
    // the one before.
    for (int on : {1, 0}) {
        phl_approx_evaluators_option.set(on);
        flag_seen = -1;
        ENTITY_LIST entities;
        ENTITY_LIST *results = nullptr;
        EXPECT_TRUE(Compute_Hidden_Lines(entities, position(0, 0, 10), position(0, 0, 0), 0, results).ok());
        EXPECT_EQ(flag_seen, on);
        delete results;
    }
    phl_temp_allocator = new temp_allocator;
}

}  // namespace
}  // namespace hidlines_test
