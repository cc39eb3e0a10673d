// Torus pairs in closed form: equal tori, coaxial tori (latitude circles, tangent circles with
// their auxiliary surfaces, apexes), perpendicular tori centred on each other's spine, and the
// pairs left to the solvers.

#include <math.h>

#include <memory>

#include "intersct/kernint/intsfsf/torus_pair.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/intsfsf/torus_section_check.h"

namespace {

using TorusClosedForms = CrossingsTest;
using namespace torus_check;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
position const O(0, 0, 0);

struct solved {
    int done;
    list_owner got;
};

solved special(torus const &a, torus const &b, box const &region = NULL_REF) {
    surf_surf_int *l = reinterpret_cast<surf_surf_int *>(1);
    int const d = tor_tor_special_cases(a, b, region, l);
    return {d, {l}};
}

TEST_F(TorusClosedForms, EqualTori) {
    torus const t(position(1, 2, 3), normalise(vector(1, 1, 0)), 5.0, 1.5);
    torus const flipped(position(1, 2, 3), -normalise(vector(1, 1, 0)), 5.0, 1.5);
    torus const hollow(position(1, 2, 3), normalise(vector(1, 1, 0)), 5.0, -1.5);
    struct row {
        torus const *b;
        surf_int_kind kind;
    } const rows[] = {{&t, int_tangent}, {&flipped, int_tangent}, {&hollow, int_antitangent}};
    for (row const &r : rows) {
        solved s = special(t, *r.b);
        EXPECT_EQ(s.done, 1);
        ASSERT_EQ(count(s.got.l), 1);
        surf_surf_int const *c = s.got.l;
        EXPECT_EQ(c->int_curve, nullptr);
        EXPECT_EQ(c->start_term, nullptr);
        EXPECT_EQ(c->int_kind, r.kind);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(c->left_containment[i], surf_coincident);
            EXPECT_EQ(c->right_containment[i], surf_coincident);
        }
    }
}

TEST_F(TorusClosedForms, CoaxialMissIsSolvedEmpty) {
    solved s = special(torus(O, zax, 10.0, 2.0), torus(O, zax, 10.0, 3.0));
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(s.got.l, nullptr);
}

// Crossing tubes: two latitude circles about the axis, lying on both tori and running along
// (first normal) × (second normal), in both orders and with hollow tori.
TEST_F(TorusClosedForms, CoaxialCrossingTubes) {
    torus const pairs[][2] = {
        {torus(O, zax, 10.0, 2.0), torus(O, zax, 12.0, 2.0)},
        {torus(O, zax, 10.0, -2.0), torus(position(0, 0, 1), -zax, 12.0, 2.5)},
        {torus(O, zax, 10.0, 2.0), torus(position(0, 0, 1), zax, 11.0, -2.0)},
    };
    for (auto const &p : pairs) {
        for (int rev = 0; rev < 2; ++rev) {
            torus const &a = p[rev], &b = p[1 - rev];
            solved s = special(a, b);
            EXPECT_EQ(s.done, 1);
            ASSERT_EQ(count(s.got.l), 2);
            for (surf_surf_int const *r = s.got.l; r; r = r->next) {
                ASSERT_NE(r->int_curve, nullptr);
                EXPECT_EQ(r->int_kind, int_normal);
                ellipse const &e = *static_cast<ellipse const *>(r->int_curve);
                EXPECT_NEAR(fabs(e.normal % zax), 1.0, 1e-12);
            }
            expect_sections(s.got.l, a, b, 1e-8, "coaxial crossing");
        }
    }
}

// Touching along a circle: the auxiliary surface is a plane where the normals there are across
// the axis, a cylinder where they are near the axis; the kind follows the normals.
TEST_F(TorusClosedForms, CoaxialTouchingCircle) {
    struct row {
        torus a, b;
        surf_int_kind kind;
        int aux_type;
        char const *what;
    } const rows[] = {
        {torus(O, zax, 10.0, 2.0), torus(O, zax, 14.0, 2.0), int_antitangent, 1, "outside, across"},
        {torus(O, zax, 10.0, 2.0), torus(O, zax, 11.0, 3.0), int_tangent, 1, "inside, across"},
        {torus(O, zax, 10.0, 2.0), torus(position(0, 0, 4), zax, 10.0, 2.0), int_antitangent, 2, "stacked"},
        {torus(O, zax, 10.0, 2.0), torus(position(0, 0, 4), zax, 10.0, -2.0), int_tangent, 2, "stacked hollow"},
    };
    for (row const &r : rows) {
        solved s = special(r.a, r.b);
        EXPECT_EQ(s.done, 1) << r.what;
        ASSERT_EQ(count(s.got.l), 1) << r.what;
        surf_surf_int const *c = s.got.l;
        EXPECT_EQ(c->int_kind, r.kind) << r.what;
        ASSERT_NE(c->aux_surface, nullptr) << r.what;
        EXPECT_EQ(c->aux_surface->type(), r.aux_type) << r.what;
        expect_sections(s.got.l, r.a, r.b, 1e-8, r.what, false);
        // The aux surface holds the circle.
        ellipse const &e = *static_cast<ellipse const *>(c->int_curve);
        for (int k = 0; k < 8; ++k) {
            position const P = e.eval_position(k * 0.785398);
            EXPECT_LT(off(*c->aux_surface, P), 1e-9) << r.what;
        }
    }
}

// Two lemons with the same apexes, one inside the other: the apex cones meet only at the
// apexes, so the records are the point records of the cone pair at each apex.
TEST_F(TorusClosedForms, CoaxialLemonsMeetAtTheirApexes) {
    torus const l1(O, zax, -0.5, 1.0);
    double const d = l1.apex_dist();
    torus const l2(O, zax, -0.3, sqrt(d * d + 0.09));
    solved s = special(l1, l2);
    EXPECT_EQ(s.done, 1);
    ASSERT_GT(count(s.got.l), 0);
    int near_top = 0, near_bottom = 0;
    for (surf_surf_int const *r = s.got.l; r; r = r->next) {
        ASSERT_NE(r->start_term, nullptr);
        position const &P = r->start_term->point;
        near_top += (P - position(0, 0, d)).len() < 1e-6;
        near_bottom += (P - position(0, 0, -d)).len() < 1e-6;
    }
    EXPECT_GT(near_top, 0);
    EXPECT_GT(near_bottom, 0);
}

// The apex cone of a torus has its apex at the apex and holds points of the torus near it.
TEST_F(TorusClosedForms, ApexConeIsTangentAtTheApex) {
    torus const tori[] = {torus(O, zax, 0.5, 1.0), torus(O, zax, -0.5, 1.0), torus(O, zax, 0.5, -1.0)};
    for (torus const &t : tori) {
        for (double sg : {1.0, -1.0}) {
            position const p = t.centre + (sg * t.apex_dist()) * t.normal;
            std::unique_ptr<surface> k(tor_tor_apex_cone(t, p));
            ASSERT_EQ(k->type(), 2);
            cone const &c = static_cast<cone const &>(*k);
            double const ml = c.base.major_axis.len();
            position const apex = c.base.centre - (ml * c.cosine_angle / c.sine_angle) * c.base.normal;
            EXPECT_NEAR((apex - p).len(), 0.0, 1e-12);
            // Points of the torus a little way from the apex lie on the cone to second order.
            for (double h : {1e-3, 2e-3}) {
                par_pos uv = t.param(p);
                double const A = t.apex_angle();
                uv.u = uv.u > 0 ? A - h : -A + h;
                for (double v : {0.0, 1.0, 2.5}) {
                    uv.v = v;
                    position const Q = t.eval_position(uv);
                    EXPECT_LT(off(c, Q), 10 * h * h);
                }
            }
        }
    }
    // Away from an apex: the tangent plane.
    torus const d(O, zax, 3.0, 1.0);
    std::unique_ptr<surface> pl(tor_tor_apex_cone(d, position(4, 0, 0)));
    EXPECT_EQ(pl->type(), 1);
}

torus const A(O, zax, 10.0, 2.0);

// Perpendicular tori with B centred on A's spine and B's axis along the spine's tangent.
TEST_F(TorusClosedForms, PerpendicularOneCircle) {
    torus const B(position(10, 0, 0), yax, 3.0, 1.0);
    for (int rev = 0; rev < 2; ++rev) {
        solved s = rev ? special(B, A) : special(A, B);
        EXPECT_EQ(s.done, 1);
        ASSERT_EQ(count(s.got.l), 1);
        surf_surf_int const *r = s.got.l;
        ellipse const &e = *static_cast<ellipse const *>(r->int_curve);
        EXPECT_NEAR((e.centre - B.centre).len(), 0.0, 1e-12);
        EXPECT_NEAR(e.major_axis.len(), 2.0, 1e-12);
        EXPECT_EQ(r->start_term, nullptr);
        ASSERT_NE(r->aux_surface, nullptr);
        EXPECT_EQ(r->aux_surface->type(), 1);
        if (rev)
            expect_sections(s.got.l, B, A, 1e-9, "perpendicular reversed", false);
        else
            expect_sections(s.got.l, A, B, 1e-9, "perpendicular", false);
        // Index 0 is the first torus of the call: B's codes come to index 0 reversed.
        int const ia = rev ? 1 : 0, ib = 1 - ia;
        EXPECT_EQ(r->left_containment[ia], surf_outside);
        EXPECT_EQ(r->left_containment[ib], surf_outside);
    }
}

TEST_F(TorusClosedForms, PerpendicularTwoCirclesShareOneTerm) {
    torus const B(position(10, 0, 0), yax, 10.0, 8.0);
    solved s = special(A, B);
    EXPECT_EQ(s.done, 1);
    ASSERT_EQ(count(s.got.l), 2);
    surf_surf_int const *first = s.got.l, *second = s.got.l->next;
    ellipse const &ea = *static_cast<ellipse const *>(first->int_curve);
    EXPECT_NEAR((ea.centre - A.centre).len(), 0.0, 1e-12) << "A's circle first";
    EXPECT_NEAR(ea.major_axis.len(), 8.0, 1e-12);
    ASSERT_NE(first->start_term, nullptr);
    EXPECT_EQ(first->start_term, first->end_term);
    EXPECT_EQ(first->start_term, second->start_term);
    EXPECT_NEAR((first->start_term->point - position(8, 0, 0)).len(), 0.0, 1e-12);
    expect_sections(s.got.l, A, B, 1e-9, "two circles", false);
}

// Left to the solvers: B's hole too wide for A's tube, and B's axis turned within A's spine
// plane (the circles would not lie on both tori).
TEST_F(TorusClosedForms, PerpendicularPairsLeftToTheSolvers) {
    torus const wide(position(10, 0, 0), yax, 11.0, 9.0);
    torus const turned(position(10, 0, 0), normalise(vector(1, 1, 0)), 3.0, 1.0);
    torus const tilted_out(position(10, 0, 0), xax, 3.0, 1.0);
    for (torus const *B : {&wide, &turned, &tilted_out}) {
        for (int rev = 0; rev < 2; ++rev) {
            solved s = rev ? special(*B, A) : special(A, *B);
            EXPECT_EQ(s.done, 0);
            EXPECT_EQ(s.got.l, nullptr);
        }
    }
    EXPECT_FALSE(tor_tor_centred_on_spine(A, turned));
    EXPECT_TRUE(tor_tor_centred_on_spine(A, torus(position(10, 0, 0), yax, 3.0, 1.0)));
}

}  // namespace

namespace {

// B inside A's tube with its outer equator on it: the circle of A's tube radius, no terms; with
// A an apple, the arc between A's apexes.
TEST_F(TorusClosedForms, PerpendicularInsideTheTube) {
    torus const B(position(10, 0, 0), yax, 1.2, 0.8);
    for (int rev = 0; rev < 2; ++rev) {
        solved s = rev ? special(B, A) : special(A, B);
        EXPECT_EQ(s.done, 1);
        ASSERT_EQ(count(s.got.l), 1);
        EXPECT_EQ(s.got.l->start_term, nullptr);
        EXPECT_EQ(s.got.l->int_kind, int_tangent);
        if (rev)
            expect_sections(s.got.l, B, A, 1e-9, "inside reversed", false);
        else
            expect_sections(s.got.l, A, B, 1e-9, "inside", false);
    }
    torus const apple(O, zax, 1.0, 2.0);
    torus const small(position(1, 0, 0), yax, 1.2, 0.8);
    solved s = special(apple, small);
    EXPECT_EQ(s.done, 1);
    ASSERT_EQ(count(s.got.l), 1);
    ASSERT_NE(s.got.l->start_term, nullptr);
    ASSERT_NE(s.got.l->end_term, nullptr);
    double const d = apple.apex_dist();
    EXPECT_NEAR(fabs(s.got.l->start_term->point.z()), d, 1e-12);
    expect_sections(s.got.l, apple, small, 1e-9, "apple arc", false);
}

TEST_F(TorusClosedForms, OptionsFoundByName) {
    EXPECT_NE(find_option("d3_inttoto"), nullptr);
    EXPECT_NE(find_option("d3_special_cases"), nullptr);
    EXPECT_EQ(find_option("d3_special_cases")->count(), 1);
}

}  // namespace
