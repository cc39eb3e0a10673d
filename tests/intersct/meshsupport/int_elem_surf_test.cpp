/*
 * Cuts the unit triangle with planes, spheres, a cylinder, a torus and a spline surface, and
 * checks the attributes that int_elem_surf leaves on the element. Each piece of the intersection
 * curve inside the triangle gives one attribute, and the pieces are linked in a ring. ring_of
 * collects that ring into a vector, and expect_pieces then checks the ends, the named sides and
 * sample points of each piece against a distance function for the surface. The direction of a
 * piece is not fixed by these tests, so ends are compared as sets or after finding which end is
 * which.
 */
#include "intersct/meshsupport/int_elem_surf.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <set>
#include <vector>

#include "intersct/meshsupport/attrib_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/elem_int_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace elem_int_test;

class ElemSurf : public CrossingsTest {};

position P(double x, double y, double z) { return position(x, y, z); }
unit_vector const zax(0, 0, 1);
// The triangle lies well inside this box, so with it the pieces end at the triangle's boundary and
// not at the box.
box const region(P(-2, -2, -2), P(2, 2, 2));

bool near(position const &p, position const &q, double tol = 1e-7) { return (p - q).len() < tol; }

// The attributes of the ring from a, checked to be a ring (next and previous agree).
std::vector<ATTRIB_INT *> ring_of(ATTRIB_INT *a) {
    // A null head gives an empty vector, which the caller's check on the size then reports. The
    // attribute for a coincident plane has a null next() and must not be passed here, as next() is
    // followed without a test.
    std::vector<ATTRIB_INT *> out;
    for (ATTRIB_INT *x = a; x != nullptr;) {
        out.push_back(x);
        EXPECT_EQ(x->next()->previous(), x);
        x = x->next();
        // The walk ends on coming back to the start; the limit stops it at 21 entries if the links
        // never lead back there.
        if (x == a || out.size() > 20)
            break;
    }
    return out;
}

// The distance of p from the line of side j of A, and whether p lies between its ends.
double off_side(position const &p, int j) {
    // Side j runs from node j to the following node, which gives the lines y = 0, x + y = 1 and x
    // = 0. Dividing by sqrt(2) makes the middle one a true distance: (1, 1) is about 0.707 away.
    // The value is measured to the whole line in the plane, ignoring z.
    switch (j) {
    case 0:
        return fabs(p.y());
    case 1:
        return fabs(p.x() + p.y() - 1.0) / sqrt(2.0);
    default:
        return fabs(p.x());
    }
}

// The tolerance widens all three sides, so points on the boundary count as inside, and it also
// limits how far p may be off the plane z = 0.
bool in_unit_triangle(position const &p, double tol = 1e-7) {
    return p.x() >= -tol && p.y() >= -tol && p.x() + p.y() <= 1.0 + tol && fabs(p.z()) < tol;
}

// Every piece: its ends are its terms, on the sides it names (or at the nodes), and it runs
// inside the triangle and on the surface.
void expect_pieces(std::vector<ATTRIB_INT *> const &pieces, ELEM2D const *e, int first,
                   std::function<double(position const &)> const &off_surface) {
    // An empty list passes without a single check, so callers first assert the number of pieces.
    for (ATTRIB_INT *a : pieces) {
        EXPECT_EQ(a->entity(), e);
        EXPECT_EQ(a->first_side(), first ? 1 : 0);
        surf_surf_int const *r = a->ss_int();
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->int_curve, nullptr);
        ASSERT_NE(r->start_term, nullptr);
        ASSERT_NE(r->end_term, nullptr);
        curve const &c = *r->int_curve;
        EXPECT_TRUE(near(c.eval_position(r->start_param), r->start_term->point));
        EXPECT_TRUE(near(c.eval_position(r->end_param), r->end_term->point));
        // A side of -1 means that the end names no side, as when a box cuts the curve off inside
        // the triangle, so there is no line to measure against.
        if (a->start_side() >= 0) {
            EXPECT_LT(off_side(r->start_term->point, a->start_side()), 1e-7);
        }
        if (a->end_side() >= 0) {
            EXPECT_LT(off_side(r->end_term->point, a->end_side()), 1e-7);
        }
        // The ends alone cannot tell which arc of a circle was kept, since both arcs share them.
        // Points at a quarter, half and three quarters of the range show that the piece is the one
        // inside the triangle.
        for (double f : {0.25, 0.5, 0.75}) {
            position const p = c.eval_position(r->start_param + f * (r->end_param - r->start_param));
            EXPECT_TRUE(in_unit_triangle(p)) << p.x() << " " << p.y() << " " << p.z();
            EXPECT_LT(off_surface(p), 1e-6);
        }
    }
}

TEST_F(ElemSurf, PlanesCrossingTheTriangle) {
    logging_off_scope quiet;
    // The cut is the same for both values of first; only the flag on the attribute should change.
    for (int first = 0; first < 2; ++first) {
        SCOPED_TRACE(first);
        triangles t;
        TRI3_ELEM *a = t.unit();
        plane const cut(P(0.25, 0, 0), unit_vector(1, 0, 0));
        std::vector<ATTRIB_INT *> got = ring_of(int_elem_surf(a, cut, first, region));
        ASSERT_EQ(got.size(), 1u);
        // A single piece still forms a ring, linked to itself.
        EXPECT_EQ(got[0]->next(), got[0]);
        expect_pieces(got, a, first, [&](position const &p) { return fabs(p.x() - 0.25); });
        // The line x = 0.25 enters at y = 0 on side 0 and leaves at y = 1 - 0.25 = 0.75 on side 1.
        // Sets are used because either end may be the start.
        std::set<int> const sides = {got[0]->start_side(), got[0]->end_side()};
        EXPECT_EQ(sides, (std::set<int>{0, 1}));
        surf_surf_int const *r = got[0]->ss_int();
        std::set<double> const ys = {r->start_term->point.y(), r->end_term->point.y()};
        EXPECT_NEAR(*ys.begin(), 0.0, 1e-9);
        EXPECT_NEAR(*ys.rbegin(), 0.75, 1e-9);
        EXPECT_EQ(got[0]->start_node(), nullptr);
        EXPECT_EQ(got[0]->end_node(), nullptr);
    }
}

TEST_F(ElemSurf, PlaneThroughANode) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    // 2x + y = 1: from side 0 at (0.5, 0) to node 2.
    plane const cut(P(0.5, 0, 0), normalise(vector(2, 1, 0)));
    std::vector<ATTRIB_INT *> got = ring_of(int_elem_surf(a, cut, 1, region));
    ASSERT_EQ(got.size(), 1u);
    expect_pieces(got, a, 1, [&](position const &p) { return fabs(2 * p.x() + p.y() - 1) / sqrt(5.0); });
    ATTRIB_INT const *x = got[0];
    surf_surf_int const *r = x->ss_int();
    NODE *const node2 = a->index_node(2);
    // Finds the direction first, so that the node is expected at the end lying at (0, 1, 0) and
    // side 0 at the other one.
    bool const ends_there = near(r->end_term->point, P(0, 1, 0));
    EXPECT_TRUE(ends_there || near(r->start_term->point, P(0, 1, 0)));
    EXPECT_EQ(ends_there ? x->end_node() : x->start_node(), node2);
    EXPECT_EQ(ends_there ? x->start_side() : x->end_side(), 0);
}

TEST_F(ElemSurf, PlanesEqualMissingAndBounded) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    // The element's own plane: one attribute with the coincidence record, no ring.
    ATTRIB_INT *same = int_elem_surf(a, plane(P(3, 4, 0), zax), 1, region);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->next(), nullptr);
    EXPECT_EQ(same->previous(), nullptr);
    // The flag is 0 here although the call passed 1.
    EXPECT_EQ(same->first_side(), 0);
    ASSERT_NE(same->ss_int(), nullptr);
    EXPECT_EQ(same->ss_int()->left_containment[0], surf_coincident);
    // Taken off the element so that the later check for a null attrib() speaks only for the two
    // calls that return null.
    same->lose();
    // A line beside the triangle.
    EXPECT_EQ(int_elem_surf(a, plane(P(3, 0, 0), unit_vector(1, 0, 0)), 1, region), nullptr);
    EXPECT_EQ(int_elem_surf(a, plane(P(0, 0, 1), zax), 1, region), nullptr);
    EXPECT_EQ(a->attrib(), nullptr);
    // A box within the triangle bounds the line: a piece meeting no side.
    box const small(P(0.1, 0.1, -1), P(0.2, 0.2, 1));
    std::vector<ATTRIB_INT *> got = ring_of(int_elem_surf(a, plane(P(0.25, 0, 0), unit_vector(1, 0, 0)), 1, small));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->start_side(), -1);
    EXPECT_EQ(got[0]->end_side(), -1);
    surf_surf_int const *r = got[0]->ss_int();
    // The line runs along y, so the length expected is the box's extent in y, 0.2 - 0.1 = 0.1.
    // Both ends lie inside the triangle, which is why neither names a side.
    EXPECT_NEAR(fabs(r->end_term->point.y() - r->start_term->point.y()), 0.1, 1e-9);
}

// A line along side 0: one piece running along it, its containments cleared.
TEST_F(ElemSurf, CurveInASidePlane) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *a = t.unit();
    std::vector<ATTRIB_INT *> got = ring_of(int_elem_surf(a, plane(P(0, 0, 0), unit_vector(0, -1, 0)), 1, region));
    ASSERT_EQ(got.size(), 1u);
    ATTRIB_INT const *x = got[0];
    // The plane y = 0 contains side 0, so the piece covers the whole side and its ends are nodes 0
    // and 1.
    EXPECT_EQ(x->coincident_side(), 0);
    surf_surf_int const *r = x->ss_int();
    for (int i = 0; i < 2; ++i) {
        // These stay 0, in contrast to the element's own plane, where the containment is
        // surf_coincident.
        EXPECT_EQ(r->left_containment[i], 0);
        EXPECT_EQ(r->right_containment[i], 0);
    }
    std::set<NODE *> const nodes = {x->start_node(), x->end_node()};
    EXPECT_EQ(nodes, (std::set<NODE *>{a->index_node(0), a->index_node(1)}));
}

TEST_F(ElemSurf, CirclesCutToTheTriangle) {
    logging_off_scope quiet;
    // The centroid is 1/3 from sides 0 and 2, about 0.236 from side 1 and at least 0.471 from the
    // nodes. A circle about it of radius 0.34 therefore crosses each side twice without reaching a
    // node, and its six crossings leave three arcs inside.
    position const centroid = P(1.0 / 3, 1.0 / 3, 0);
    // The flag is written inside each row's cut, and cut_first has to repeat it for expect_pieces.
    // In the second row the sphere's centre is 0.1 above the plane and its squared radius is 0.1,
    // so the circle has radius sqrt(0.1 - 0.01) = 0.3.
    struct {
        char const *name;
        std::function<ATTRIB_INT *(ELEM2D const *)> cut;
        std::function<double(position const &)> off;
        size_t pieces;
        int cut_first;
    } const cases[] = {
        {"a sphere's circle inside",
         [](ELEM2D const *e) { return int_elem_surf(e, sphere(P(0.25, 0.25, 0), 0.1), 1, region); },
         [](position const &p) { return fabs((p - P(0.25, 0.25, 0)).len() - 0.1); }, 0, 1},
        {"a sphere crossing two sides",
         [](ELEM2D const *e) { return int_elem_surf(e, sphere(P(0.2, 0.2, 0.1), sqrt(0.1)), 1, region); },
         [](position const &p) { return fabs((p - P(0.2, 0.2, 0.1)).len() - sqrt(0.1)); }, 1, 1},
        {"a sphere crossing every side twice",
         [&](ELEM2D const *e) { return int_elem_surf(e, sphere(centroid, 0.34), 0, region); },
         [&](position const &p) { return fabs((p - centroid).len() - 0.34); }, 3, 0},
        {"a cylinder crossing every side twice",
         [&](ELEM2D const *e) {
             // Sine 0 and cosine 1 make the cone a cylinder, with the length of the major axis,
             // 0.34, as its radius.
             return int_elem_surf(e, cone(centroid, zax, vector(0.34, 0, 0), 1.0, 0.0, 1.0), 1, region);
         },
         [&](position const &p) { return fabs((p - centroid).len() - 0.34); }, 3, 1},
        // Circles of radius 0.29 (across side 1 only) and 0.39 (across every side).
        {"a torus",
         [&](ELEM2D const *e) { return int_elem_surf(e, torus(centroid, zax, 0.34, 0.05), 1, region); },
         [&](position const &p) {
             double const r = (p - centroid).len();
             // The torus meets the plane in two circles, so a point is measured against the
             // nearer. The inner one gives one piece and the outer one three, four in all.
             return fmin(fabs(r - 0.29), fabs(r - 0.39));
         },
         4, 1},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        triangles t;
        TRI3_ELEM *a = t.unit();
        ATTRIB_INT *head = c.cut(a);
        // Null does not mean that the surface misses the element: this circle lies wholly inside
        // the triangle, but it crosses no side and so gives no piece.
        if (c.pieces == 0) {
            EXPECT_EQ(head, nullptr);
            EXPECT_EQ(a->attrib(), nullptr);
            continue;
        }
        std::vector<ATTRIB_INT *> got = ring_of(head);
        ASSERT_EQ(got.size(), c.pieces);
        int const first = c.cut_first;
        expect_pieces(got, a, first, c.off);
        // Each piece opens and closes at a side: the closed circle was opened at a crossing.
        for (ATTRIB_INT *x : got) {
            EXPECT_GE(x->start_side(), 0);
            EXPECT_GE(x->end_side(), 0);
            EXPECT_EQ(x->coincident_side(), -1);
        }
    }
}

// A spline cylinder about the centroid: the intersector's curve, cut at every side twice.
TEST_F(ElemSurf, SplineCylinderCutToTheTriangle) {
    logging_off_scope quiet;
    position const centroid = P(1.0 / 3, 1.0 / 3, 0);
    double const R = 0.34;
    // The profile is a line parallel to z at distance R from the centroid, from z = -1 to z = 1.
    // Turned through a full 2 pi about the centroid's axis it gives a cylinder that the triangle's
    // plane cuts halfway up.
    bs3_curve line = bs3_curve_make_line(centroid + vector(R, 0, -1), centroid + vector(R, 0, 1), -1.0, 1.0);
    double err = 0;
    bs3_surface sf = bs3_surface_revolve_curve(line, centroid, zax, 0.0, 6.2831853071796, 0.0, err);
    bs3_curve_delete(line);
    spline const cyl(sf);
    triangles t;
    TRI3_ELEM *a = t.unit();
    std::vector<ATTRIB_INT *> got = ring_of(int_elem_surf(a, cyl, 1, region));
    ASSERT_EQ(got.size(), 3u);
    for (ATTRIB_INT *x : got) {
        EXPECT_GE(x->start_side(), 0);
        EXPECT_GE(x->end_side(), 0);
        // The circle bulges out over the middle of each side, so the arcs left inside pass round
        // the corners and join two different sides.
        EXPECT_NE(x->start_side(), x->end_side());
        surf_surf_int const *r = x->ss_int();
        ASSERT_NE(r->int_curve, nullptr);
        // The ends are sampled as well as the middle. The tolerances, 1e-5 for the triangle and
        // 1e-4 for the radius, are wider than those in expect_pieces, which is not used for this
        // curve.
        for (double f : {0.0, 0.5, 1.0}) {
            position const p = r->int_curve->eval_position(r->start_param + f * (r->end_param - r->start_param));
            EXPECT_TRUE(in_unit_triangle(p, 1e-5));
            EXPECT_LT(fabs((p - centroid).len() - R), 1e-4);
        }
    }
}

TEST_F(ElemSurf, OnlyTrianglesAreCut) {
    logging_off_scope quiet;
    ELEM2D *plain = new ELEM2D;
    int const unknown = obri_test::error_number("kernel/meshhusk/mesh", "UNKNOWN_ELEMENT");
    ASSERT_NE(unknown, 0);
    // A plane and a sphere are both tried, so the refusal is checked for a flat and for a curved
    // surface.
    EXPECT_EQ(raised_by([&] { int_elem_surf(plain, plane(P(0, 0, 0), zax), 1, region); }), unknown);
    EXPECT_EQ(raised_by([&] { int_elem_surf(plain, sphere(P(0, 0, 0), 1.0), 1, region); }), unknown);
    plain->lose();
}

}  // namespace
