/*
 * Tests the grouping of curve-curve intersection records by point, and the iteration that moves a
 * record onto the true crossing of two curves. Records travel as a linked list: make_list builds
 * it, the function under test may change its head, and the test then checks what is left and
 * deletes it. Nodes and groups refer to such records and are walked with cursors. Several cases
 * set the trim_offset_wire debug level and read the trace to see which way the code went.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "tests/offset/spacer_test_support.h"
#include "tests/support/raising_poll.h"

using namespace spacer_test;

namespace {

class CciGroup : public SpacerTest {};

// A straight intcurve from p to q over the parameters [t0, t1].
intcurve line_intcurve(position const &p, position const &q, double t0, double t1) {
    position const pts[2] = {p, q};
    // A degree 1 curve needs each end knot twice to start at p and end at q. The parameter is then
    // linear between them, which lets the tests work out crossings by hand.
    double const knots[4] = {t0, t0, t1, t1};
    return intcurve(bs3_curve_from_ctrlpts(1, 0, 0, 0, 2, pts, nullptr, 0.0, 4, knots, 0.0), 0.0);
}

// y = x^2 / 2 about the origin as a quadratic Bezier over [0, 1]: horizontal at (0, 0, 0) at 0.5.
intcurve parabola_intcurve() {
    // With these points x = 2t - 1 and y = (1 - 2t)^2 / 2, so t = 0.5 gives the origin, where the
    // tangent is along x.
    position const pts[3] = {position(-1, 0.5, 0), position(0, -0.5, 0), position(1, 0.5, 0)};
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    return intcurve(bs3_curve_from_ctrlpts(2, 0, 0, 0, 3, pts, nullptr, 0.0, 6, knots, 0.0), 0.0);
}

// A list made from (position, first parameter, second parameter) triples, in order.
struct rec {
    position p;
    double t1, t2;
};
curve_curve_int *make_list(std::vector<rec> const &recs) {
    curve_curve_int *head = nullptr;
    // The constructor takes the following record as its first argument, so the list is built from
    // the back to come out in the order given. The test i-- > 0 lets the unsigned index stop after
    // 0 without wrapping.
    for (size_t i = recs.size(); i-- > 0;)
        head = new curve_curve_int(head, recs[i].p, recs[i].t1, recs[i].t2);
    return head;
}
int length(curve_curve_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

}  // namespace

TEST_F(CciGroup, ReorderEmptyStaysEmpty) {
    curve_curve_int *list = nullptr;
    zk_reorder_self_cci(list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(CciGroup, ReorderKeepsOnlyPairs) {
    position const A(0, 0, 0), B(1, 0, 0), C(2, 0, 0), D(3, 0, 0);
    // Well inside resabs, so the second record for A counts as the same point without being equal
    // to it.
    double const near = resabs / 4;
    // A twice, B alone, C three times, D twice: only A and D survive, in order of first sight.
    curve_curve_int *list = make_list({{A, 0.2, 0}, {B, 0.3, 0}, {position(near, 0, 0), 0.7, 0}, {C, 0.4, 0},
                                       {D, 0.45, 0}, {C, 0.5, 0}, {C, 0.6, 0}, {D, 0.9, 0}});
    zk_reorder_self_cci(list);
    ASSERT_EQ(length(list), 2);
    // The distance is exactly zero, so the surviving point is that of the first record, not the
    // nearby one or a mean. The two first parameters, 0.2 and 0.7, become param1 and param2 of the
    // one record.
    EXPECT_EQ(dist(list->point, A), 0.0);
    EXPECT_DOUBLE_EQ(list->param1, 0.2);
    EXPECT_DOUBLE_EQ(list->param2, 0.7);
    EXPECT_EQ(dist(list->next->point, D), 0.0);
    EXPECT_DOUBLE_EQ(list->next->param1, 0.45);
    EXPECT_DOUBLE_EQ(list->next->param2, 0.9);
    zk_delete_cci(list);
}

TEST_F(CciGroup, ReorderDropsLoneAndCrowdedPoints) {
    position const A(0, 0, 0);
    struct Case {
        // n is the number of records put at one point and left the number that must survive. Four
        // records give none rather than two pairs.
        int n;
        int left;
    } const cases[] = {{1, 0}, {2, 1}, {3, 0}, {4, 0}};
    for (Case const &c : cases) {
        std::vector<rec> recs;
        for (int i = 0; i < c.n; ++i)
            recs.push_back({A, 0.1 * i, 0});
        curve_curve_int *list = make_list(recs);
        zk_reorder_self_cci(list);
        EXPECT_EQ(length(list), c.left) << c.n << " records at one point";
        // The head may have been replaced or set to null by the reordering, so the deletion must
        // use the updated pointer.
        zk_delete_cci(list);
    }
}

TEST_F(CciGroup, ReorderTraces) {
    curve_curve_int *list = make_list({{position(0, 0, 0), 0.2, 0}, {position(0, 0, 0), 0.7, 0}});
    // The relation is set on the first record alone, to have a name for the trace to print in the
    // node's listing.
    list->low_rel = cur_cur_tangent;
    debug_level level("trim_offset_wire", 30);
    std::string const text = debug_text([&] { zk_reorder_self_cci(list); });
    EXPECT_NE(text.find("\n...Reordering self intersections\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Curve-Curve Intersection Group:\n\n   Intersection Node with 2 points:\n"
                        "      cur_cur_tangent: "),
              std::string::npos)
        << text;
    zk_delete_cci(list);
}

TEST_F(CciGroup, NodeCursorAndDestruction) {
    curve_curve_int a(nullptr, position(0, 0, 0), 1, 0), b(nullptr, position(0, 0, 0), 2, 0);
    {
        // The inner scope ends the nodes' lives before a and b, so that the records can be read
        // afterwards to show they survived. They are locals, which a node must not delete.
        zk_cci_node node(&a);
        node.append_cci(&b);
        EXPECT_EQ(node.cci_count(), 2);
        EXPECT_EQ(node.first_cci(), &a);
        node.init_cci();
        EXPECT_EQ(node.next_cci(), &a);
        // The debug text walks the node without moving its cursor.
        std::string const text = debug_text([&] { node.debug(debug_file_ptr); });
        // rfind with position 0 can match at the start alone, so this checks that the text begins
        // with the heading.
        EXPECT_EQ(text.rfind("   Intersection Node with 2 points:\n", 0), 0u) << text;
        EXPECT_EQ(node.next_cci(), &b);
        // Past the end the cursor stays there: repeated calls go on giving null and do not wrap
        // round to the first record.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(node.next_cci(), nullptr);
        zk_cci_node empty;
        // A node made without a record is valid, and its cursor gives null even without init_cci.
        EXPECT_EQ(empty.first_cci(), nullptr);
        EXPECT_EQ(empty.next_cci(), nullptr);
        std::string const one = debug_text([&] {
            zk_cci_node single(&a);
            single.debug(debug_file_ptr);
        });
        EXPECT_EQ(one.rfind("   Intersection Node with 1 point:\n", 0), 0u) << one;
    }
    // The nodes freed their points, not the records (the sanitizers see either fault).
    EXPECT_DOUBLE_EQ(a.param1, 1);
    EXPECT_DOUBLE_EQ(b.param1, 2);
}

TEST_F(CciGroup, GroupCursor) {
    curve_curve_int a(nullptr, position(0, 0, 0), 1, 0);
    zk_cci_group group;
    // An empty group can be walked too, giving null at once and again on a repeated call.
    group.init();
    EXPECT_EQ(group.next(), nullptr);
    EXPECT_EQ(group.next(), nullptr);
    zk_cci_node *n1 = new zk_cci_node(&a);
    // Both nodes may refer to the same record, as the group test compares node pointers and not
    // points.
    zk_cci_node *n2 = new zk_cci_node(&a);
    group.append_node(n1);
    group.append_node(n2);
    group.init();
    EXPECT_EQ(group.next(), n1);
    // Printing comes between two steps of the walk, so the n2 expected next shows that it leaves
    // the group's cursor where it was.
    std::string const text = debug_text([&] { group.debug(debug_file_ptr); });
    EXPECT_EQ(text.rfind("Curve-Curve Intersection Group:\n\n   Intersection Node with 1 point:\n", 0), 0u) << text;
    EXPECT_EQ(group.next(), n2);
    EXPECT_EQ(group.next(), nullptr);
    EXPECT_EQ(group.next(), nullptr);
}

TEST_F(CciGroup, RefineRightAngleCrossing) {
    // Along x over [0, 2] (the crossing at 1) and along y over [0, 2] (the crossing at 0).
    intcurve const c1 = line_intcurve(position(-1, 0, 0), position(1, 0, 0), 0, 2);
    intcurve const c2 = line_intcurve(position(0, 0, 0), position(0, 2, 0), 0, 2);
    // The start is off on purpose: at 1.3 the first curve is at (0.3, 0, 0) and at 0.4 the second
    // is at (0, 0.4, 0), while the crossing is the origin.
    curve_curve_int *list = make_list({{position(0.3, 0.4, 0), 1.3, 0.4}});
    debug_level level("trim_offset_wire", 35);
    std::string const text = debug_text([&] { zk_refine_intersections(list, c1, c2, 0, 0, 1); });
    ASSERT_EQ(length(list), 1) << text;
    EXPECT_LT(dist(list->point, position(0, 0, 0)), resabs);
    EXPECT_NEAR(list->param1, 1.0, resabs);
    // The crossing is at the very start of the second curve's range, so the refinement must be
    // able to land on an end.
    EXPECT_NEAR(list->param2, 0.0, resabs);
    // The first step lands on the crossing; the second only confirms it.
    size_t const first = text.find("Current position is at");
    ASSERT_NE(first, std::string::npos) << text;
    size_t const second = text.find("Current position is at", first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    // A third report would mean that the iteration went on after a step that changed nothing.
    EXPECT_EQ(text.find("Current position is at", second + 1), std::string::npos) << text;
    EXPECT_NE(text.find("with parameter 0 and error 0\n"), std::string::npos) << text;
    zk_delete_cci(list);
}

TEST_F(CciGroup, RefineReversedNegatesParameters) {
    intcurve const c1 = line_intcurve(position(-1, 0, 0), position(1, 0, 0), 0, 2);
    intcurve const c2 = line_intcurve(position(0, -1, 0), position(0, 1, 0), 0, 4);
    struct Case {
        int rev1, rev2;
    } const cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (Case const &c : cases) {
        // A reversed curve is seen with its parameters negated. With rev1 set, the record goes in
        // with -1.1 and must come back with -1, while the curve itself still crosses at 1.
        double const s1 = c.rev1 ? -1 : 1, s2 = c.rev2 ? -1 : 1;
        // The second curve has y = t / 2 - 1, so it crosses y = 0 at t = 2, and the start of 2.1
        // is at y = 0.05.
        curve_curve_int *list = make_list({{position(0.1, 0.1, 0), s1 * 1.1, s2 * 2.1}});
        zk_refine_intersections(list, c1, c2, c.rev1, c.rev2, 1);
        ASSERT_EQ(length(list), 1);
        EXPECT_NEAR(list->param1, s1 * 1.0, resabs);
        EXPECT_NEAR(list->param2, s2 * 2.0, resabs);
        zk_delete_cci(list);
    }
}

TEST_F(CciGroup, RefineFailures) {
    intcurve const flat = line_intcurve(position(-1, 0, 0), position(1, 0, 0), 0, 2);
    intcurve const bowl = parabola_intcurve();
    intcurve const across = line_intcurve(position(0, -1, 0), position(0, 1, 0), 0, 2);
    struct Case {
        char const *what;
        intcurve const *c1, *c2;
        double t1, t2;
        char const *trace;
    } const cases[] = {
        {"tangent", &flat, &bowl, 1.0, 0.5, "Could not find nearest approach.\n"},
        // Both lines cross at parameter 1: the same point of either curve.
        {"cusp", &flat, &across, 1.05, 0.95, "Relaxed to a cusp.\n"},
    };
    debug_level level("trim_offset_wire", 30);
    for (Case const &c : cases) {
        // The last argument decides what becomes of a record that cannot be refined: 0 leaves it
        // in the list, 1 removes it, which here empties the list.
        for (int del = 0; del <= 1; ++del) {
            curve_curve_int *list = make_list({{position(0, 0, 0), c.t1, c.t2}});
            std::string const text =
                debug_text([&] { zk_refine_intersections(list, *c.c1, *c.c2, 0, 0, del); });
            EXPECT_NE(text.find(c.trace), std::string::npos) << c.what << text;
            EXPECT_EQ(length(list), del ? 0 : 1) << c.what;
            zk_delete_cci(list);
        }
    }
}

TEST_F(CciGroup, RefineRaisingKeepsTheList) {
    intcurve const c1 = line_intcurve(position(-1, 0, 0), position(1, 0, 0), 0, 2);
    intcurve const c2 = line_intcurve(position(0, 0, 0), position(0, 2, 0), 0, 2);
    int raised = 0;
    for (int k = 0; k < 30; ++k) {
        // Two records are used so that a raise while one is being handled would show up if it lost
        // either of them.
        curve_curve_int *list = make_list({{position(0.3, 0.4, 0), 1.3, 0.4}, {position(0.2, 0.1, 0), 1.2, 0.1}});
        int err = 0;
        {
            // The injection is confined to this block, so that counting and deleting the list
            // afterwards run undisturbed.
            obri_test::poll_phase phase;
            phase.curve = 1001 - k;
            obri_test::poll_injection inject(phase);
            obri_test::checks_left = 1;
            err = obri_test::trapped([&] { zk_refine_intersections(list, c1, c2, 0, 0, 1); });
        }
        raised += err != 0;
        // Raised or not, the records are back in the caller's list.
        EXPECT_EQ(length(list), 2) << k << " " << err;
        zk_delete_cci(list);
    }
    // At least one round must really have raised, otherwise the length checks would say nothing
    // about the raising path.
    EXPECT_GT(raised, 0);
}
