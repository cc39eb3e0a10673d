// A plane against a torus: the closed forms (square to the axis, through it, touching the
// tube's top), the traced shapes of oblique planes, the order of the pair and the errors.

#include <math.h>

#include <string>

#include "intersct/kernint/intsfsf/int_plane_torus.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/intsfsf/torus_section_check.h"
#include "tests/support/raising_poll.h"

namespace {

using PlaneTorus = CrossingsTest;
using namespace torus_check;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);

torus const doughnut(position(0, 0, 0), zax, 3.0, 1.0);
torus const apple(position(0, 0, 0), zax, 0.5, 1.0);
torus const lemon(position(0, 0, 0), zax, -0.5, 1.0);

// The records in the order asked: the plane first unless reversed.
surf_surf_int *cut(plane const &pl, torus const &t, int reversed, box const &region = NULL_REF) {
    return int_plane_torus(pl, t, reversed, region);
}

void expect_both_orders(plane const &pl, torus const &t, double tol, char const *what) {
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{cut(pl, t, rev)};
        EXPECT_NE(got.l, nullptr) << what;
        if (rev)
            expect_sections(got.l, t, pl, tol, what);
        else
            expect_sections(got.l, pl, t, tol, what);
    }
}

double radius(surf_surf_int const *r) {
    return static_cast<ellipse const *>(r->int_curve)->major_axis.len();
}

TEST_F(PlaneTorus, SquareToTheAxisThroughTheCentre) {
    plane const pl(position(0, 0, 0), zax);
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{cut(pl, doughnut, rev)};
        ASSERT_EQ(count(got.l), 2);
        EXPECT_NEAR(radius(got.l), 4.0, 1e-12);
        EXPECT_NEAR(radius(got.l->next), 2.0, 1e-12);
        if (rev)
            expect_sections(got.l, doughnut, pl, 1e-9, "doughnut");
        else
            expect_sections(got.l, pl, doughnut, 1e-9, "doughnut");
    }
    list_owner a{cut(pl, apple, 0)};
    ASSERT_EQ(count(a.l), 1);
    EXPECT_NEAR(radius(a.l), 1.5, 1e-12);
    expect_sections(a.l, pl, apple, 1e-9, "apple");
}

// Through an apex of an apple: the outer circle and a point on the axis.
TEST_F(PlaneTorus, ThroughAnAppleApex) {
    double const D = apple.apex_dist();
    plane const pl(position(0, 0, D), zax);
    list_owner got{cut(pl, apple, 0)};
    ASSERT_EQ(count(got.l), 2);
    ASSERT_NE(got.l->int_curve, nullptr);
    EXPECT_NEAR(radius(got.l), 0.5 + sqrt(1.0 - D * D), 1e-9);
    surf_surf_int const *pt = got.l->next;
    EXPECT_EQ(pt->int_curve, nullptr);
    EXPECT_NEAR((pt->start_term->point - position(0, 0, D)).len(), 0.0, 1e-12);
    EXPECT_EQ(pt->int_kind, int_normal);
}

// Touching the top of the tube: one tangent circle of radius R with the cylinder through it.
TEST_F(PlaneTorus, TangentAtTheTopOfTheTube) {
    plane const pl(position(0, 0, 1), -zax);  // the torus on the normal side
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{cut(pl, doughnut, rev)};
        ASSERT_EQ(count(got.l), 1);
        EXPECT_NEAR(radius(got.l), 3.0, 1e-12);
        EXPECT_EQ(got.l->int_kind, int_antitangent);
        ASSERT_NE(got.l->aux_surface, nullptr);
        EXPECT_EQ(got.l->aux_surface->type(), 2);
        cone const &cyl = *static_cast<cone const *>(got.l->aux_surface);
        EXPECT_TRUE(cyl.cylinder());
        EXPECT_NEAR(cyl.base.major_axis.len(), 3.0, 1e-12);
        // The tangent circle runs counterclockwise about the plane normal in either order.
        EXPECT_NEAR((static_cast<ellipse const *>(got.l->int_curve)->normal - pl.normal).len(), 0.0, 1e-12);
        int const p = rev, q = 1 - rev;
        EXPECT_EQ(got.l->left_containment[p], surf_outside);
        EXPECT_EQ(got.l->left_containment[q], surf_outside);
    }
    list_owner none{cut(pl, lemon, 0)};
    EXPECT_EQ(none.l, nullptr);
}

// A plane with the axis: two full minor circles of a doughnut; two arcs of an apple sharing
// their apex terms. The sense flips with the order or the hollowness, not with both.
TEST_F(PlaneTorus, PlaneWithTheAxis) {
    plane const pl(position(0, 0, 0), xax);
    torus hollow_d(doughnut);
    hollow_d.negate();
    unit_vector normals[2][2];
    for (int h = 0; h < 2; ++h)
        for (int rev = 0; rev < 2; ++rev) {
            torus const &t = h ? hollow_d : doughnut;
            list_owner got{cut(pl, t, rev)};
            ASSERT_EQ(count(got.l), 2);
            EXPECT_EQ(got.l->start_term, nullptr);
            EXPECT_NEAR(radius(got.l), 1.0, 1e-12);
            normals[h][rev] = static_cast<ellipse const *>(got.l->int_curve)->normal;
            if (rev)
                expect_sections(got.l, t, pl, 1e-9, "with axis");
            else
                expect_sections(got.l, pl, t, 1e-9, "with axis");
        }
    EXPECT_LT(normals[0][0] % normals[0][1], 0.0);
    EXPECT_LT(normals[0][0] % normals[1][0], 0.0);
    EXPECT_GT(normals[0][0] % normals[1][1], 0.0);
    for (torus const *t : {&apple, &lemon}) {
        for (int rev = 0; rev < 2; ++rev) {
            list_owner got{cut(pl, *t, rev)};
            ASSERT_EQ(count(got.l), 2);
            surf_surf_int const *a = got.l, *b = got.l->next;
            ASSERT_NE(a->start_term, nullptr);
            EXPECT_EQ(a->start_term, b->end_term);
            EXPECT_EQ(a->end_term, b->start_term);
            if (rev)
                expect_sections(got.l, *t, pl, 1e-9, "degenerate with axis");
            else
                expect_sections(got.l, pl, *t, 1e-9, "degenerate with axis");
        }
    }
}

// The bitangent plane through the centre: four arcs of radius R through the touching points.
TEST_F(PlaneTorus, BitangentPlaneGivesFourArcs) {
    double const s = 1.0 / 3.0;
    plane const pl(position(0, 0, 0), normalise(vector(-s, 0, sqrt(1 - s * s))));
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{cut(pl, doughnut, rev)};
        ASSERT_EQ(count(got.l), 4);
        for (surf_surf_int const *r = got.l; r; r = r->next) {
            ASSERT_NE(r->int_curve, nullptr);
            EXPECT_NEAR(radius(r), 3.0, 1e-9);
            EXPECT_NE(r->start_term, nullptr);
            EXPECT_NE(r->end_term, nullptr);
        }
        if (rev)
            expect_sections(got.l, doughnut, pl, 1e-7, "bitangent");
        else
            expect_sections(got.l, pl, doughnut, 1e-7, "bitangent");
    }
}

// Touching the inner equator: a figure of eight, two loops each ending where it starts.
TEST_F(PlaneTorus, TouchingTheInnerEquator) {
    plane const pl(position(2, 0, 0), xax);
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{cut(pl, doughnut, rev)};
        ASSERT_EQ(count(got.l), 2);
        for (surf_surf_int const *r = got.l; r; r = r->next) {
            ASSERT_NE(r->start_term, nullptr);
            EXPECT_EQ(r->start_term, r->end_term);
            EXPECT_NEAR((r->start_term->point - position(2, 0, 0)).len(), 0.0, 1e-9);
        }
        if (rev)
            expect_sections(got.l, doughnut, pl, 1e-5, "figure of eight");
        else
            expect_sections(got.l, pl, doughnut, 1e-5, "figure of eight");
    }
}

// Oblique planes traced through the lists: across the hole, a bite of the side.
TEST_F(PlaneTorus, ObliquePlanesTraced) {
    struct row {
        plane pl;
        int records;
        char const *what;
    } const rows[] = {
        {plane(position(0, 0, 0.3), normalise(vector(0.1, 0, 1))), 2, "double major ring"},
        {plane(position(3.5, 0, 0), normalise(vector(1, 0, 0.2))), 1, "side bite"},
        {plane(position(0.2, 0, 0), normalise(vector(1, 0, 0.3))), 1, "single ring"},
        {plane(position(0, 0, 0), normalise(vector(1, 0, 0.1))), 2, "double minor ring"},
        {plane(position(0, 0, apple.apex_dist()), normalise(vector(1, 0, 0.3))), 1, "heart"},
        {plane(position(0, 0, apple.apex_dist()), normalise(vector(0.3, 0, 1))), 2, "apex plus single ring"},
        {plane(position(0, 0, lemon.apex_dist()), normalise(vector(1, 0, 0.3))), 1, "pear"},
        {plane(position(3 + cos(1.8), 0, -sin(1.8)), unit_vector(cos(1.8), 0, -sin(1.8))), 2,
         "folded figure of eight"},
    };
    for (row const &c : rows) {
        char const *w = c.what;
        torus const &t = w[0] == 'h' || w[0] == 'a' ? apple : w[0] == 'p' ? lemon : w[1] == 'i' && w[2] == 'n' ? apple : doughnut;
        captured_text out;
        FILE *was = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        intsfsf_module().level = DEBUG_DETAILS;
        list_owner got{cut(c.pl, t, 0)};
        intsfsf_module().level = DEBUG_OFF;
        set_debug_file_ptr(was);
        // The case word follows the worker's name, or the trace of the directions found.
        std::string const text = out.text(), word = std::string(c.what) + "\n";
        EXPECT_TRUE(text.find(": " + word) != std::string::npos || text.find("\n" + word) != std::string::npos)
            << c.what << text.substr(0, 400);
        EXPECT_EQ(count(got.l), c.records) << c.what;
        expect_both_orders(c.pl, t, 1e-5, c.what);
    }
}

// Split points applied: a box that misses the torus gives nothing; a box about part of a
// circle gives the circle with split parameters.
TEST_F(PlaneTorus, SplitPointsApplied) {
    plane const pl(position(0, 0, 0), zax);
    list_owner far{cut(pl, doughnut, 0, box(position(10, 10, -1), position(11, 11, 1)))};
    EXPECT_EQ(far.l, nullptr);
    list_owner part{cut(pl, doughnut, 0, box(position(0, 0, -1), position(5, 5, 1)))};
    ASSERT_NE(part.l, nullptr);
    EXPECT_GT(part.l->split_count, 0);
}

// Through the dispatch both orders exchange the surfaces' containment entries.
TEST_F(PlaneTorus, DispatchBothOrders) {
    plane const pl(position(0, 0, 1), -zax);
    list_owner a{int_surf_surf(pl, nullptr, NULL_REF, doughnut, nullptr, NULL_REF)};
    list_owner b{int_surf_surf(doughnut, nullptr, NULL_REF, pl, nullptr, NULL_REF)};
    ASSERT_EQ(count(a.l), 1);
    ASSERT_EQ(count(b.l), 1);
    EXPECT_EQ(a.l->left_containment[0], b.l->left_containment[1]);
    EXPECT_EQ(a.l->left_containment[1], b.l->left_containment[0]);
    EXPECT_EQ(a.l->aux_left_sides[0], b.l->aux_left_sides[1]);
    EXPECT_EQ(a.l->aux_left_sides[1], b.l->aux_left_sides[0]);
}

// A crossing point without two asymptotic directions: at the top of the tube one principal
// curvature is 0 already.
TEST_F(PlaneTorus, FigureOfEightWithoutTwoDirectionsRaises) {
    plane const pl(position(0, 0, 1), zax);
    curve_surf_int *rec = new curve_surf_int(nullptr, position(3, 0, 1), 0.0, cur_surf_in_tangent);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(int_pla_tor_1(pl, doughnut, 0, NULL_REF, rec, xax)); }),
              BAD_TAN_DIR);
}

}  // namespace

namespace {

// A hollow torus: every curve still lies on both and follows the pair's sense.
TEST_F(PlaneTorus, HollowTorusKeepsTheSense) {
    double const s = 1.0 / 3.0;
    plane const planes[] = {plane(position(0, 0, 0.5), zax), plane(position(0, 0, 0), xax),
                            plane(position(0, 0, 0), normalise(vector(-s, 0, sqrt(1 - s * s)))),
                            plane(position(2, 0, 0), xax), plane(position(0, 0, 0.3), normalise(vector(0.1, 0, 1))),
                            plane(position(3.5, 0, 0), normalise(vector(1, 0, 0.2)))};
    torus hollow(doughnut);
    hollow.negate();
    for (plane const &pl : planes)
        expect_both_orders(pl, hollow, 1e-5, "hollow");
    torus hollow_apple(apple);
    hollow_apple.negate();
    expect_both_orders(plane(position(0.2, 0, 0), normalise(vector(1, 0, 0.3))), hollow_apple, 1e-5, "hollow apple");
    expect_both_orders(plane(position(0, 0, 0), xax), hollow_apple, 1e-9, "hollow apple with axis");
}

}  // namespace

namespace {

// An error at any interrupt check of a traced section comes out and leaves nothing behind
// (the sanitizer tree sees any node, term, record or curve left). The later phases of the three
// polls put a check among the apple's crossings with a line (the spindle's test of each root)
// and in their fuzz.
TEST_F(PlaneTorus, ErrorsPartWayFreeEverything) {
    plane const planes[] = {plane(position(2, 0, 0), xax), plane(position(0, 0, 0.3), normalise(vector(0.1, 0, 1))),
                            plane(position(0, 0, apple.apex_dist()), normalise(vector(1, 0, 0.3)))};
    struct Case {
        int plane;
        obri_test::poll_phase phase;
    } const cases[] = {{0, {}}, {1, {}}, {2, {}}, {2, {0, 994, 0}}, {2, {833, 995, 318}}, {2, {999, 370, 654}}};
    for (Case const &c : cases) {
        plane const &pl = planes[c.plane];
        torus const &t = c.plane == 2 ? apple : doughnut;
        int raised = 0;
        for (int k = 1; k < 400; ++k) {
            int const before = check_free_lists();
            int err = 0;
            {
                obri_test::poll_injection inject(c.phase);
                obri_test::checks_left = k;
                err = raised_by([&] { delete_surf_surf_list(int_plane_torus(pl, t, 0)); });
            }
            EXPECT_EQ(check_free_lists(), before) << "plane " << c.plane << ", check " << k;
            if (err == 0)
                break;
            EXPECT_EQ(err, MATH_DOMAIN);
            ++raised;
        }
        EXPECT_GT(raised, 0) << "plane " << c.plane;
    }
}

}  // namespace
