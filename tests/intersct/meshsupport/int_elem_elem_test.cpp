/*
 * Checks the intersection of two triangle elements, with A as the unit triangle in the plane z = 0
 * and B placed by each case. int_elem_elem returns the attribute on its first element, or null
 * when the triangles do not meet, and the attribute on the second element is reached through
 * next(). expect_ring checks how the two are linked and expect_ends the nodes and sides at both
 * ends, while the record from ss_int() carries the geometry. The tables build new elements for
 * each row, so attributes from one row cannot reach the next.
 */
#include "intersct/meshsupport/int_elem_elem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intersct/meshsupport/attrib_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/elem_int_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace elem_int_test;

class ElemElem : public CrossingsTest {};

position P(double x, double y, double z) { return position(x, y, z); }

// The default of 1e-9 has to stay this tight: the merged start expected at x = 1.5e-7 must be told
// apart from the unmerged candidates at x = 0 and x = 3e-7.
bool near(position const &p, position const &q, double tol = 1e-9) { return (p - q).len() < tol; }

// What one element's attribute says: node indices (-1 none) and sides at the ends, and the
// side it runs along.
struct ends {
    // Node and side numbers start at 0, so -1 has to be written out for "none". A value written as
    // {} is all zeros and would claim node 0 and side 0; it stands only in rows that expect null
    // and stop before expect_ends.
    int start_node, start_side, end_node, end_side, coincident;
};

void expect_ends(ATTRIB_INT const *a, ELEM2D const *e, ends const &x, char const *who) {
    SCOPED_TRACE(who);
    // Turns a table index into the element's own node pointer, so the comparison is by identity
    // and not by position; -1 becomes the null that an end away from the corners must give.
    auto node = [&](int i) { return i < 0 ? nullptr : e->index_node(i); };
    EXPECT_EQ(a->start_node(), node(x.start_node));
    EXPECT_EQ(a->end_node(), node(x.end_node));
    EXPECT_EQ(a->start_side(), x.start_side);
    EXPECT_EQ(a->end_side(), x.end_side);
    EXPECT_EQ(a->coincident_side(), x.coincident);
}

// The ring of two partners on the two elements, A's first.
void expect_ring(ATTRIB_INT *a, ELEM2D *ea, ELEM2D *eb) {
    ASSERT_NE(a, nullptr);
    ATTRIB_INT *b = a->next();
    ASSERT_NE(b, nullptr);
    // In a ring of two, next, previous and partner all lead to the same other attribute, and from
    // there back again.
    EXPECT_EQ(a->previous(), b);
    EXPECT_EQ(a->partner(), b);
    EXPECT_EQ(b->next(), a);
    EXPECT_EQ(b->previous(), a);
    EXPECT_EQ(b->partner(), a);
    EXPECT_EQ(a->entity(), ea);
    EXPECT_EQ(b->entity(), eb);
    // The flag follows the order of the arguments, not the element: when the call is made as (b,
    // a), it is B's attribute that has 1.
    EXPECT_EQ(a->first_side(), 1);
    EXPECT_EQ(b->first_side(), 0);
}

TEST_F(ElemElem, CoplanarAndParallel) {
    logging_off_scope quiet;
    // Node order alone sets a normal: (0, 0, 0), (0, 1, 0), (1, 0, 0) gives y cross x = -z, hence
    // int_antitangent. The rows at z = 5e-7 and z = 1.5e-6 lie either side of resabs, the first
    // still counted as coplanar. Coplanar triangles get a result even when they do not overlap, as
    // the row at (5, 5, 0) shows.
    struct {
        char const *name;
        position b[3];
        int kind;  // -1: null
    } const cases[] = {
        {"overlapping, same normal", {P(0.2, 0.2, 0), P(1.2, 0.2, 0), P(0.2, 1.2, 0)}, int_tangent},
        {"apart in the plane", {P(5, 5, 0), P(6, 5, 0), P(5, 6, 0)}, int_tangent},
        {"opposite normal", {P(0, 0, 0), P(0, 1, 0), P(1, 0, 0)}, int_antitangent},
        {"within resabs", {P(0, 0, 5e-7), P(1, 0, 5e-7), P(0, 1, 5e-7)}, int_tangent},
        {"parallel above", {P(0, 0, 0.5), P(1, 0, 0.5), P(0, 1, 0.5)}, -1},
        {"parallel below", {P(0, 0, -0.5), P(0, 1, -0.5), P(1, 0, -0.5)}, -1},
        {"resabs apart", {P(0, 0, 1.5e-6), P(1, 0, 1.5e-6), P(0, 1, 1.5e-6)}, -1},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        triangles t;
        TRI3_ELEM *a = t.unit(), *b = t.tri(c.b[0], c.b[1], c.b[2]);
        ATTRIB_INT *r = int_elem_elem(a, b, NULL_REF);
        if (c.kind < 0) {
            EXPECT_EQ(r, nullptr);
            // A null result must also leave no attribute behind on the element.
            EXPECT_EQ(a->attrib(), nullptr);
            continue;
        }
        expect_ring(r, a, b);
        ATTRIB_INT *rb = r->next();
        // One record each, coincident on every side.
        ASSERT_NE(r->ss_int(), nullptr);
        ASSERT_NE(rb->ss_int(), nullptr);
        // Coplanar elements get a record each, unlike a cut along a line, where both attributes
        // share one.
        EXPECT_NE(r->ss_int(), rb->ss_int());
        for (surf_surf_int const *s : {r->ss_int(), rb->ss_int()}) {
            EXPECT_EQ(s->int_kind, c.kind);
            // Coplanar triangles have no single line in common, so the record has neither curve
            // nor end terms.
            EXPECT_EQ(s->int_curve, nullptr);
            EXPECT_EQ(s->start_term, nullptr);
            EXPECT_EQ(s->end_term, nullptr);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(s->left_containment[i], surf_coincident);
                EXPECT_EQ(s->right_containment[i], surf_coincident);
            }
        }
    }
}

// Segments, points and apexes, each checked against its construction.
TEST_F(ElemElem, CutsOfTheTwoPlanes) {
    logging_off_scope quiet;
    // The kind picks the checks: none wants null, finite wants a curve, and apex and point are
    // checked alike, with no curve and both terms at one position.
    enum kind { none, apex, point, finite };
    // Start and end follow NA x NB, so swapping them fails a row. In "crossing" the direction is
    // -y, so the segment starts at y = 0.75 on A's side 1 and ends at y = 0 on side 0. B's own cut
    // runs from y = -1 to y = 2, beyond both ends, so B has no node or side there.
    struct {
        char const *name;
        position b[3];
        kind k;
        position start, end;
        ends on_a, on_b;
    } const cases[] = {
        // B in the plane x = 0.25 reaching past A: A's cut crosses sides 1 and 0; along
        // NA x NB = -y.
        {"crossing",
         {P(0.25, -1, -1), P(0.25, -1, 1), P(0.25, 2, 0)},
         finite,
         P(0.25, 0.75, 0),
         P(0.25, 0, 0),
         {-1, 1, -1, 0, -1},
         {-1, -1, -1, -1, -1}},
        {"corner to corner",
         {P(1, 0, 0), P(2, 0, 1), P(2, 1, 1)},
         apex,
         P(1, 0, 0),
         P(1, 0, 0),
         {1, -1, 1, -1, -1},
         {0, -1, 0, -1, -1}},
        {"corners apart", {P(2, 0, 0), P(1, 0, 0.5), P(0, 0.5, 0.5)}, none, P(0, 0, 0), P(0, 0, 0), {}, {}},
        {"B on one side", {P(0, 0, 1), P(1, 0, 2), P(0, 1, 3)}, none, P(0, 0, 0), P(0, 0, 0), {}, {}},
        {"A on one side", {P(3, 0, -1), P(3, 0, 1), P(3, 1, 0)}, none, P(0, 0, 0), P(0, 0, 0), {}, {}},
        {"cut segments apart", {P(0.8, 0.8, -1), P(0.8, 0.8, 1), P(2, 0.8, 0)}, none, P(0, 0, 0), P(0, 0, 0), {}, {}},
        {"corner of B inside A",
         {P(0.25, 0.25, 0), P(0.5, 0.25, 1), P(0.25, 0.5, 1)},
         point,
         P(0.25, 0.25, 0),
         P(0.25, 0.25, 0),
         {-1, -1, -1, -1, -1},
         {0, -1, 0, -1, -1}},
        // Side 0 of B lies in A's plane along y = 0.25; NB = -y, NA x NB = +x.
        {"side of B in A's plane",
         {P(-0.5, 0.25, 0), P(1.5, 0.25, 0), P(0.5, 0.25, 1)},
         finite,
         P(0, 0.25, 0),
         P(0.75, 0.25, 0),
         {-1, 2, -1, 1, -1},
         {-1, 0, -1, 0, 0}},
        // B's corner 0 within resabs of A's cut point on side 2: merged, both elements' ends.
        {"ends merged",
         {P(3e-7, 0.25, 0), P(1.5, 0.25, 0), P(0.5, 0.25, 1)},
         finite,
         P(1.5e-7, 0.25, 0),
         P(0.75, 0.25, 0),
         {-1, 2, -1, 1, -1},
         {0, -1, -1, 0, 0}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        triangles t;
        TRI3_ELEM *a = t.unit(), *b = t.tri(c.b[0], c.b[1], c.b[2]);
        ATTRIB_INT *r = int_elem_elem(a, b, NULL_REF);
        if (c.k == none) {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(a->attrib(), nullptr);
            EXPECT_EQ(b->attrib(), nullptr);
            continue;
        }
        expect_ring(r, a, b);
        ATTRIB_INT *rb = r->next();
        surf_surf_int const *s = r->ss_int();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(rb->ss_int(), s);
        ASSERT_NE(s->start_term, nullptr);
        ASSERT_NE(s->end_term, nullptr);
        // Even where the segment shrinks to a point there are two separate term objects.
        EXPECT_NE(s->start_term, s->end_term);
        EXPECT_TRUE(near(s->start_term->point, c.start)) << s->start_term->point.x() << " " << s->start_term->point.y();
        EXPECT_TRUE(near(s->end_term->point, c.end));
        EXPECT_EQ(s->int_kind, int_normal);
        if (c.k == finite) {
            ASSERT_NE(s->int_curve, nullptr);
            EXPECT_EQ(s->int_curve->type(), 1);
            // The parameters must belong to this curve and run the same way as the terms.
            EXPECT_TRUE(near(s->int_curve->eval_position(s->start_param), c.start));
            EXPECT_TRUE(near(s->int_curve->eval_position(s->end_param), c.end));
        } else {
            EXPECT_EQ(s->int_curve, nullptr);
        }
        expect_ends(r, a, c.on_a, "A");
        expect_ends(rb, b, c.on_b, "B");
    }
}

// Taking the elements the other way round reverses the segment.
TEST_F(ElemElem, SwappedOrderReversesTheSegment) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit(), *b = t.tri(P(0.25, -1, -1), P(0.25, -1, 1), P(0.25, 2, 0));
    // Both calls use the same pair, so each element now carries two attributes; the returned
    // pointers, not attrib(), tell the two rings apart.
    ATTRIB_INT *ab = int_elem_elem(a, b, NULL_REF);
    ATTRIB_INT *ba = int_elem_elem(b, a, NULL_REF);
    expect_ring(ba, b, a);
    ASSERT_NE(ab, nullptr);
    // NB x NA is the opposite of NA x NB. The first record runs from y = 0.75 to y = 0, the second
    // from y = 0 to y = 0.75.
    surf_surf_int const *s = ab->ss_int(), *r = ba->ss_int();
    EXPECT_TRUE(near(s->start_term->point, r->end_term->point));
    EXPECT_TRUE(near(s->end_term->point, r->start_term->point));
    // A's attribute in the second ring holds A's sides the other way round.
    ATTRIB_INT *on_a = ba->next();
    EXPECT_EQ(on_a->entity(), a);
    // Here A starts on side 0 and ends on side 1 in the second ring, against 1 and 0 in the first.
    EXPECT_EQ(on_a->start_side(), ab->end_side());
    EXPECT_EQ(on_a->end_side(), ab->start_side());
}

// The element module at details traces the case taken.
TEST_F(ElemElem, TracesNameTheExit) {
    logging_off_scope quiet;
    // The first three triangles are those of the null rows "B on one side", "A on one side" and
    // "cut segments apart" above; the trace is what tells these causes apart, as the result is
    // null for each.
    struct {
        position b[3];
        char const *word;
    } const cases[] = {
        {{P(0, 0, 1), P(1, 0, 2), P(0, 1, 3)}, "Bail -1"},
        {{P(3, 0, -1), P(3, 0, 1), P(3, 1, 0)}, "Bail 1"},
        {{P(0.8, 0.8, -1), P(0.8, 0.8, 1), P(2, 0.8, 0)}, "Bail 3"},
        // Both elements have a side on the line where the planes meet.
        {{P(-0.5, 0, 0), P(1.5, 0, 0), P(0.5, 0, 1)}, "Double coin"},
    };
    // The level is global, so it is read once before the loop and put back after each call;
    // otherwise later tests would run with tracing on.
    uint32_t const level = element_module_header.level;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.word);
        triangles t;
        TRI3_ELEM *a = t.unit(), *b = t.tri(c.b[0], c.b[1], c.b[2]);
        // A new capture for each row, so a word printed by an earlier row cannot satisfy this one.
        captured_text out;
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        element_module_header.level = DEBUG_DETAILS;
        int_elem_elem(a, b, NULL_REF);
        // Level and debug file are both restored before the check, so a failure is reported with
        // the normal settings back in place.
        element_module_header.level = level;
        set_debug_file_ptr(saved);
        EXPECT_NE(out.text().find(c.word), std::string::npos) << out.text();
    }
}

TEST_F(ElemElem, OnlyTrianglesAreIntersected) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    // Made outside the triangles helper, which therefore does not lose it; the test does so itself
    // at the end.
    ELEM2D *other = new ELEM2D;
    int const unknown = obri_test::error_number("kernel/meshhusk/mesh", "UNKNOWN_ELEMENT");
    ASSERT_NE(unknown, 0);
    // The unsupported element is tried in both positions, since each argument has to be checked.
    EXPECT_EQ(raised_by([&] { int_elem_elem(a, other, NULL_REF); }), unknown);
    EXPECT_EQ(raised_by([&] { int_elem_elem(other, a, NULL_REF); }), unknown);
    EXPECT_EQ(a->attrib(), nullptr);
    other->lose();
}

}  // namespace
