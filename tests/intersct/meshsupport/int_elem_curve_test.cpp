#include "intersct/meshsupport/int_elem_curve.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_str_sur.h"
#include "intersct/meshsupport/cselements.h"
#include "intersct/meshsupport/planar_curve_elem.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/elem_int_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace elem_int_test;

class ElemCurve : public CrossingsTest {};

position P(double x, double y, double z) { return position(x, y, z); }
unit_vector const zax(0, 0, 1);

bool near(position const &p, position const &q, double tol = 1e-7) { return (p - q).len() < tol; }

// The records of a list, which is deleted.
struct record {
    position point;
    double param;
    int low, high;
    ELEM2D const *elem2d;
    par_pos uv;
};

std::vector<record> take(curve_surf_int *list) {
    std::vector<record> out;
    for (curve_surf_int *c = list; c != nullptr; c = c->next) {
        cselements const *d = dynamic_cast<cselements const *>(c->user_data);
        out.push_back({c->point, c->param, c->low_rel, c->high_rel, d ? d->elem2d : nullptr, c->uv});
        if (d) {
            EXPECT_EQ(d->elem1d, nullptr);
        }
    }
    delete_curve_surf_list(list);
    return out;
}

// A straight through p along d, limited to [t0, t1] when given.
straight line(position const &p, vector const &d, double t0 = 0, double t1 = 0) {
    straight s(p, normalise(d));
    if (t0 < t1)
        s.limit(interval(t0, t1));
    return s;
}

std::vector<record> cut(ELEM2D const *e, curve const &c) {
    curve_bounds b(c, nullptr, nullptr);
    return take(int_elem_curve(e, c, b, NULL_REF));
}

// ---- in the plane of the element

TEST_F(ElemCurve, CurvesInThePlaneCutAtTheBoundary) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    // A circle about (0.2, 0.2) of radius 0.3 crosses side 0 and side 2 once each inside
    // their ends (the crossings beyond node 0 are dropped).
    double const h = 0.2 + sqrt(0.09 - 0.04);
    ellipse const crossing(P(0.2, 0.2, 0), zax, vector(0.3, 0, 0), 1.0);
    {
        curve_bounds b(crossing, nullptr, nullptr);
        std::vector<record> const got = take(int_planar_curve_elem(crossing, a, b, NULL_REF));
        ASSERT_EQ(got.size(), 2u);
        EXPECT_LT(got[0].param, got[1].param);
        EXPECT_EQ(got[0].low, 0);
        EXPECT_EQ(got[0].high, cur_surf_coincident);
        EXPECT_EQ(got[1].low, cur_surf_coincident);
        EXPECT_EQ(got[1].high, 0);
        EXPECT_TRUE(near(got[0].point, P(h, 0, 0)) || near(got[0].point, P(0, h, 0)));
        EXPECT_TRUE(near(got[1].point, P(h, 0, 0)) || near(got[1].point, P(0, h, 0)));
        // Between them the circle runs over the triangle.
        position const mid = crossing.eval_position(0.5 * (got[0].param + got[1].param));
        EXPECT_TRUE(a->inside(mid));
        for (record const &r : got) {
            EXPECT_EQ(r.elem2d, a);
            EXPECT_NEAR(r.uv.u, r.point.x(), 1e-9);
            EXPECT_NEAR(r.uv.v, r.point.y(), 1e-9);
        }
    }
    struct {
        char const *name;
        std::function<curve *()> make;
        std::vector<position> expected;  // the points, in order along the curve
    } const cases[] = {
        {"a circle inside", [] { return new ellipse(P(0.25, 0.25, 0), zax, vector(0.1, 0, 0), 1.0); }, {}},
        // Through node 0 into the corner and out across side 1: the corner once.
        {"through a corner inside",
         [] { return new straight(P(-1, -1, 0), normalise(vector(1, 1, 0))); },
         {P(0, 0, 0), P(0.5, 0.5, 0)}},
        {"through a corner outside on both sides",
         [] { return new straight(P(-1, 1, 0), normalise(vector(1, -1, 0))); },
         {}},
        {"touching side 0's line from outside",
         [] { return new ellipse(P(0.5, -0.1, 0), zax, vector(0.1, 0, 0), 1.0); },
         {}},
        {"meeting the side planes beyond the nodes",
         [] { return new straight(P(2, 0, 0), unit_vector(0, 1, 0)); },
         {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        curve *cu = c.make();
        curve_bounds b = cu->type() == 1 ? curve_bounds(nullptr, 0.0, nullptr, 0.0) : curve_bounds(*cu, nullptr, nullptr);
        std::vector<record> const got = take(int_planar_curve_elem(*cu, a, b, NULL_REF));
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(near(got[i].point, c.expected[i])) << i;
            EXPECT_EQ(got[i].low, i == 0 ? 0 : cur_surf_coincident) << i;
            EXPECT_EQ(got[i].high, i + 1 == got.size() ? 0 : cur_surf_coincident) << i;
        }
        delete cu;
    }
}

// ---- straights

TEST_F(ElemCurve, StraightsJudgedAgainstTheTriangle) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    plane const ground(P(0, 0, 0), zax);
    struct {
        char const *name;
        straight s;
        std::vector<record> expected;  // point, param, relations
        bool own_relations;            // the intersector's relations kept
    } const cases[] = {
        {"through the interior", line(P(0.25, 0.25, -1), vector(0, 0, 1)), {{P(0.25, 0.25, 0), 1, 0, 0, a, {}}}, true},
        {"through a corner", line(P(1, 0, -1), vector(0, 0, 1)), {{P(1, 0, 0), 1, 0, 0, a, {}}}, false},
        {"through a side", line(P(0.5, 0, -1), vector(0, 0, 1)), {{P(0.5, 0, 0), 1, 0, 0, a, {}}}, false},
        {"outside", line(P(1, 1, -1), vector(0, 0, 1)), {}, false},
        // y = 0.25 in the plane, x = t: in at side 2, out at side 1.
        {"in the plane",
         line(P(0, 0.25, 0), vector(1, 0, 0), -5, 5),
         {{P(0, 0.25, 0), 0, 0, 5, a, {}}, {P(0.75, 0.25, 0), 0.75, 5, 0, a, {}}},
         false},
        {"in the plane, unbounded",
         line(P(0, 0.25, 0), vector(1, 0, 0)),
         {{P(0, 0.25, 0), 0, 0, 5, a, {}}, {P(0.75, 0.25, 0), 0.75, 5, 0, a, {}}},
         false},
        {"in the plane, clipped to its bounds",
         line(P(0, 0.25, 0), vector(1, 0, 0), 0.25, 0.5),
         {{P(0.25, 0.25, 0), 0.25, 0, 5, a, {}}, {P(0.5, 0.25, 0), 0.5, 5, 0, a, {}}},
         false},
        {"in the plane, clipped to a point",
         line(P(0, 0.25, 0), vector(1, 0, 0), 0.75, 2),
         {{P(0.75, 0.25, 0), 0.75, 5, 5, a, {}}},
         false},
        {"in the plane, touching a corner",
         line(P(1, 0, 0), vector(1, 1, 0), -3, 3),
         {{P(1, 0, 0), 0, 0, 0, a, {}}},
         false},
        {"in the plane, beside", line(P(0, -1, 0), vector(1, 0, 0), -3, 3), {}, false},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<record> const got = cut(a, c.s);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(near(got[i].point, c.expected[i].point)) << i;
            EXPECT_NEAR(got[i].param, c.expected[i].param, 1e-9) << i;
            EXPECT_EQ(got[i].elem2d, a);
            if (c.own_relations) {
                curve_bounds b(c.s, nullptr, nullptr);
                std::vector<record> const own = take(int_str_pla(c.s, ground, b, NULL_REF));
                ASSERT_EQ(own.size(), 1u);
                EXPECT_NE(own[0].low, 0);
                EXPECT_EQ(got[i].low, own[0].low);
                EXPECT_EQ(got[i].high, own[0].high);
                EXPECT_NEAR(got[i].uv.u, 0.25, 1e-12);
                EXPECT_NEAR(got[i].uv.v, 0.25, 1e-12);
            } else {
                EXPECT_EQ(got[i].low, c.expected[i].low) << i;
                EXPECT_EQ(got[i].high, c.expected[i].high) << i;
            }
        }
    }
}

// ---- ellipses

TEST_F(ElemCurve, EllipsesTouchingAndInThePlane) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    // Upright circles touching the plane from above.
    ellipse const inside(P(0.25, 0.25, 0.5), unit_vector(1, 0, 0), vector(0, 0, 0.5), 1.0);
    std::vector<record> got = cut(a, inside);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0].point, P(0.25, 0.25, 0)));
    EXPECT_TRUE(got[0].low == cur_surf_in_tangent || got[0].low == cur_surf_out_tangent);
    EXPECT_TRUE(got[0].high == cur_surf_in_tangent || got[0].high == cur_surf_out_tangent);

    // On side 0 the relation on the side the circle comes from outside of is kept: the
    // circle's direction there says which.
    ellipse const on_side(P(0.5, 0, 0.5), unit_vector(1, 0, 0), vector(0, 0, 0.5), 1.0);
    got = cut(a, on_side);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0].point, P(0.5, 0, 0)));
    bool const goes_in = on_side.eval_direction(got[0].param) % vector(0, 1, 0) > 0.0;
    EXPECT_EQ(got[0].low == 0, goes_in);
    EXPECT_EQ(got[0].high == 0, !goes_in);

    // At node 0, along the bisector of the corner: the relation on the side that runs into
    // the corner is cleared (for an ellipse, the relation after when its direction goes in).
    ellipse const at_corner(P(0, 0, 0.5), normalise(vector(1, -1, 0)), vector(0, 0, 0.5), 1.0);
    got = cut(a, at_corner);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0].point, P(0, 0, 0)));
    bool const into = at_corner.eval_direction(got[0].param) % vector(1, 1, 0) > 0.0;
    EXPECT_EQ(got[0].high == 0, into);
    EXPECT_EQ(got[0].low == 0, !into);
    // Along side 0 at node 1, never strictly into the corner: both cleared.
    ellipse const along(P(1, 0, 0.5), unit_vector(0, 1, 0), vector(0, 0, 0.5), 1.0);
    got = cut(a, along);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].low, 0);
    EXPECT_EQ(got[0].high, 0);

    ellipse const outside(P(2, 2, 0.5), unit_vector(1, 0, 0), vector(0, 0, 0.5), 1.0);
    EXPECT_TRUE(cut(a, outside).empty());

    // Lying in the plane inside the triangle: the intersector's coincidence records.
    ellipse const flat(P(0.25, 0.25, 0), zax, vector(0.1, 0, 0), 1.0);
    got = cut(a, flat);
    ASSERT_FALSE(got.empty());
    for (record const &r : got)
        EXPECT_TRUE(r.low == cur_surf_coincident || r.low == cur_surf_dummy_coin || r.high == cur_surf_coincident ||
                    r.high == cur_surf_dummy_coin);
    // Crossing two sides: the boundary records.
    ellipse const crossing(P(0.2, 0.2, 0), zax, vector(0.3, 0, 0), 1.0);
    got = cut(a, crossing);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].high, cur_surf_coincident);
    EXPECT_EQ(got[1].low, cur_surf_coincident);
}

// ---- intersection curves

TEST_F(ElemCurve, IntcurveInThePlaneHasItsStretchReplaced) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    // Along y = 0.25 on the element's own plane: the stretch from x = -1 to 2 becomes the
    // crossings of sides 2 and 1.
    plane const ground(P(0, 0, 0), zax), across(P(0, 0.25, 0), unit_vector(0, 1, 0));
    intcurve const flat(bs3_curve_make_line(P(-1, 0.25, 0), P(2, 0.25, 0), 0.0, 3.0), 1e-6, ground, across);
    std::vector<record> got = cut(a, flat);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(near(got[0].point, P(0, 0.25, 0), 1e-6));
    EXPECT_TRUE(near(got[1].point, P(0.75, 0.25, 0), 1e-6));
    EXPECT_EQ(got[0].low, 0);
    EXPECT_EQ(got[0].high, cur_surf_coincident);
    EXPECT_EQ(got[1].low, cur_surf_coincident);
    EXPECT_EQ(got[1].high, 0);

    // With both ends bounded the intersector gives a record at each: the stretch between
    // them is replaced the same way, and ends inside the triangle stay.
    for (double x0 : {-1.0, 0.25}) {
        SCOPED_TRACE(x0);
        position const s = P(x0, 0.25, 0), e = P(2, 0.25, 0);
        curve_bounds b(1, &s, x0 + 1.0, 1, &e, 3.0);
        std::vector<record> const two = take(int_elem_curve(a, flat, b, NULL_REF));
        ASSERT_EQ(two.size(), 2u);
        EXPECT_TRUE(near(two[0].point, P(x0 < 0 ? 0 : x0, 0.25, 0), 1e-6));
        EXPECT_TRUE(near(two[1].point, P(0.75, 0.25, 0), 1e-6));
        EXPECT_EQ(two[1].low, cur_surf_coincident);
        EXPECT_EQ(two[1].high, 0);
    }

    // Crossing the plane inside and outside the triangle.
    plane const side(P(0.25, 0, 0), unit_vector(1, 0, 0));
    intcurve const upright(bs3_curve_make_line(P(0.25, 0.25, -1), P(0.25, 0.25, 1), 0.0, 2.0), 1e-6, side, across);
    got = cut(a, upright);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0].point, P(0.25, 0.25, 0), 1e-6));
    intcurve const beside(bs3_curve_make_line(P(2, 0.25, -1), P(2, 0.25, 1), 0.0, 2.0), 1e-6,
                          plane(P(2, 0, 0), unit_vector(1, 0, 0)), across);
    EXPECT_TRUE(cut(a, beside).empty());
}

TEST_F(ElemCurve, OtherCurvesAndElementsAreRefused) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    int const unknown_curve = obri_test::error_number("intersct/kerndata/raytest", "UNKNOWN_CURVE");
    int const unknown_elem = obri_test::error_number("kernel/meshhusk/mesh", "UNKNOWN_ELEMENT");
    ASSERT_NE(unknown_curve, 0);
    ASSERT_NE(unknown_elem, 0);
    // A curve of another kind.
    degenerate_curve const other;
    curve_bounds b(nullptr, 0.0, nullptr, 0.0);
    EXPECT_EQ(raised_by([&] { int_elem_curve(a, other, b, NULL_REF); }), unknown_curve);
    ELEM2D *plain = new ELEM2D;
    straight const s = line(P(0.25, 0.25, -1), vector(0, 0, 1));
    EXPECT_EQ(raised_by([&] { int_elem_curve(plain, s, b, NULL_REF); }), unknown_elem);
    plain->lose();
}

}  // namespace
