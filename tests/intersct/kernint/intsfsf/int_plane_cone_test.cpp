// A plane against a cone or cylinder: flat cones, planes through the apex, closed sections,
// open sections in a box, and errors raised part-way.

#include <math.h>
#include <stdio.h>

#include <vector>

#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/raising_poll.h"

namespace {

using PlaneCone = CrossingsTest;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
double const rt2 = sqrt(0.5);

// The 45 degree cone with its apex at the origin, opening up z (radius 1 at z = 1).
cone const cone45(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), rt2, rt2);

struct list_owner {
    surf_surf_int *l;
    ~list_owner() { delete_surf_surf_list(l); }
};

int count(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

double off(surface const &s, position const &p) {
    position foot;
    s.point_perp(p, foot);
    return (p - foot).len();
}

// The record's curve lies on both surfaces over its range (or about its root when unbounded)
// and runs along N1 × N2, the first surface being the plane unless reversed.
void expect_on_both(surf_surf_int const *r, plane const &pl, cone const &co, int reversed, char const *what,
                    bool check_sense = true) {
    ASSERT_NE(r->int_curve, nullptr) << what;
    interval const range = r->int_curve->param_range();
    double t0 = 0.5, t1 = 2.0;
    if (range.finite()) {
        t0 = range.start_pt();
        t1 = range.end_pt();
    }
    for (int i = 1; i < 8; ++i) {
        double const t = t0 + (t1 - t0) * i / 8.0;
        position const p = r->int_curve->eval_position(t);
        EXPECT_LT(off(pl, p), 1e-7) << what << " t " << t;
        EXPECT_LT(off(co, p), 1e-7) << what << " t " << t;
        if (check_sense) {
            vector const sense =
                reversed ? co.point_normal(p) * pl.point_normal(p) : pl.point_normal(p) * co.point_normal(p);
            EXPECT_GT(r->int_curve->eval_direction(t) % sense, 0.0) << what << " t " << t;
        }
    }
}

// A flat cone is the plane through its base centre, the pair's order kept.
TEST_F(PlaneCone, FlatConeIsAPlane) {
    cone const flat(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), 1.0, 0.0);
    plane const pl(position(0, 0, 0), xax);
    plane const as_plane(position(0, 0, 1), -zax);
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{int_plane_cone(pl, flat, rev)};
        list_owner want{rev ? int_plane_plane(as_plane, pl) : int_plane_plane(pl, as_plane)};
        ASSERT_EQ(count(got.l), 1) << rev;
        ASSERT_NE(got.l->int_curve, nullptr);
        straight const &g = *static_cast<straight const *>(got.l->int_curve);
        straight const &w = *static_cast<straight const *>(want.l->int_curve);
        EXPECT_NEAR((g.direction - w.direction).len(), 0.0, 1e-12) << rev;
        EXPECT_NEAR((g.root_point - w.root_point).len(), 0.0, 1e-12) << rev;
    }
}

// A steep plane through the apex: two generators, each a half-line from the apex term.
TEST_F(PlaneCone, PlaneThroughTheApexGivesTwoHalfLines) {
    plane const pl(position(0, 0, 0), normalise(vector(1, 0.2, 0)));
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{int_plane_cone(pl, cone45, rev)};
        ASSERT_EQ(count(got.l), 2) << rev;
        surf_surf_term const *apex_term = nullptr;
        for (surf_surf_int const *r = got.l; r; r = r->next) {
            straight const &line = *static_cast<straight const *>(r->int_curve);
            EXPECT_EQ(r->int_kind, int_normal);
            surf_surf_term const *t = r->start_term ? r->start_term : r->end_term;
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(r->start_term == nullptr || r->end_term == nullptr);
            EXPECT_NEAR((t->point - position(0, 0, 0)).len(), 0.0, 1e-12);
            if (apex_term) {
                EXPECT_EQ(t, apex_term);
            }
            apex_term = t;
            double const ta = line.param(position(0, 0, 0));
            // Running towards the apex: it is the end.
            bool const towards = (position(0, 0, 0) - line.root_point) % line.direction > 0;
            EXPECT_EQ(r->end_term != nullptr, towards) << rev;
            if (r->end_term) {
                EXPECT_NEAR(r->end_param, ta, 1e-12);
            } else {
                EXPECT_NEAR(r->start_param, ta, 1e-12);
            }
            // On both surfaces and along N1 × N2 away from the apex, on the generator's side.
            for (double d : {0.5, 1.5}) {
                position const p = line.root_point + (towards ? -d : d) * line.direction;
                EXPECT_LT(off(pl, p), 1e-9);
                EXPECT_LT(off(cone45, p), 1e-9);
                vector const sense = rev ? cone45.point_normal(p) * pl.normal : pl.normal * cone45.point_normal(p);
                EXPECT_GT(line.direction % sense, 0.0) << rev;
            }
        }
        EXPECT_EQ(apex_term->use_count, 2);
    }
}

// A plane along a generator touches the cone there: one tangent record with an auxiliary
// plane.
TEST_F(PlaneCone, PlaneAlongAGenerator) {
    plane const pl(position(0, 0, 0), normalise(vector(1, 0, -1)));
    list_owner got{int_plane_cone(pl, cone45, 0)};
    ASSERT_EQ(count(got.l), 1);
    surf_surf_int const *r = got.l;
    EXPECT_EQ(r->int_kind, int_tangent);
    ASSERT_NE(r->aux_surface, nullptr);
    // The plane lies outside the cone; the cone beside the generator lies below the plane.
    EXPECT_EQ(r->left_containment[0], surf_outside);
    double const theta = 0.1;
    double const side = (position(cos(theta), sin(theta), 1) - pl.root_point) % pl.normal;
    EXPECT_EQ(r->left_containment[1], side < 0 ? surf_inside : surf_outside);
    EXPECT_EQ(r->right_containment[1], r->left_containment[1]);
    straight const &line = *static_cast<straight const *>(r->int_curve);
    EXPECT_NEAR((line.direction * normalise(vector(1, 0, 1))).len(), 0.0, 1e-9);
    // With the plane's normal turned the other way the normals are opposite.
    list_owner anti{int_plane_cone(plane(position(0, 0, 0), normalise(vector(-1, 0, 1))), cone45, 0)};
    ASSERT_EQ(count(anti.l), 1);
    EXPECT_EQ(anti.l->int_kind, int_antitangent);
}

// A plane through the apex meeting no generator: the apex as a point in the box, else nothing.
TEST_F(PlaneCone, ApexAloneInTheBox) {
    plane const pl(position(0, 0, 0), zax);
    list_owner in{int_plane_cone(pl, cone45, 0, box(position(-1, -1, -1), position(1, 1, 1)))};
    ASSERT_EQ(count(in.l), 1);
    EXPECT_EQ(in.l->int_curve, nullptr);
    ASSERT_NE(in.l->start_term, nullptr);
    EXPECT_NEAR((in.l->start_term->point - position(0, 0, 0)).len(), 0.0, 1e-12);
    EXPECT_EQ(in.l->left_containment[0], surf_outside);
    EXPECT_EQ(in.l->left_containment[1], surf_outside);
    list_owner rev{int_plane_cone(pl, cone45, 1)};
    ASSERT_EQ(count(rev.l), 1);
    EXPECT_EQ(rev.l->left_containment[1], surf_outside);
    EXPECT_EQ(int_plane_cone(pl, cone45, 0, box(position(2, 2, 2), position(3, 3, 3))), nullptr);
}

// Square to the axis: the circle of radius |M| + h s / c at offset h, its sense following
// the order of the pair and the cone's hollowness.
TEST_F(PlaneCone, SquareToTheAxisGivesACircle) {
    cone const hollow = -cone45;
    for (cone const *co : {&cone45, &hollow}) {
        for (int rev = 0; rev < 2; ++rev) {
            plane const pl(position(3, 1, 2), rev ? -zax : zax);
            list_owner got{int_plane_cone(pl, *co, rev)};
            ASSERT_EQ(count(got.l), 1);
            ellipse const &e = *static_cast<ellipse const *>(got.l->int_curve);
            EXPECT_NEAR((e.centre - position(0, 0, 2)).len(), 0.0, 1e-12);
            EXPECT_NEAR(e.major_axis.len(), 2.0, 1e-12);
            EXPECT_EQ(e.radius_ratio, 1.0);
            expect_on_both(got.l, pl, *co, rev, "circle");
        }
    }
}

// A cylinder cut obliquely: an ellipse along the sheared base's principal axes, ratio <= 1.
TEST_F(PlaneCone, ObliqueCylinderGivesAnEllipse) {
    cone const cyl(ellipse(position(0, 0, 0), zax, vector(0.6, 0.8, 0), 1.0), 0.0, 1.0);
    plane const pl(position(0, 0, 1), normalise(vector(0, 1, 1)));
    list_owner got{int_plane_cone(pl, cyl, 0)};
    ASSERT_EQ(count(got.l), 1);
    ellipse const &e = *static_cast<ellipse const *>(got.l->int_curve);
    EXPECT_LE(e.radius_ratio, 1.0);
    EXPECT_NEAR(e.radius_ratio, rt2, 1e-9);
    EXPECT_NEAR(e.major_axis.len(), sqrt(2.0), 1e-9);
    expect_on_both(got.l, pl, cyl, 0, "oblique cylinder");
}

// An oblique plane on the cone: an ellipse when clearly closed; close to a parabola (the
// projected weight between 0.25 and 0.2625) the section is taken as open and needs a box.
TEST_F(PlaneCone, NearParabolaIsAnOpenSection) {
    double const steep = 43.0 * 3.1415926535898 / 180.0, mild = 30.0 * 3.1415926535898 / 180.0;
    plane const closed(position(0, 0, 2), unit_vector(sin(mild), 0, cos(mild)));
    list_owner e{int_plane_cone(closed, cone45, 0)};
    ASSERT_EQ(count(e.l), 1);
    EXPECT_EQ(e.l->int_curve->type(), 2);
    expect_on_both(e.l, closed, cone45, 0, "ellipse");
    plane const near(position(0, 0, 2), unit_vector(sin(steep), 0, cos(steep)));
    EXPECT_EQ(int_plane_cone(near, cone45, 0), nullptr);
    // Between two slab planes: two arcs, one each side.
    list_owner two{int_plane_cone(near, cone45, 0, box(position(-40, -40, 1.5), position(40, 40, 5)))};
    ASSERT_EQ(count(two.l), 2);
    for (surf_surf_int const *r = two.l; r; r = r->next)
        expect_on_both(r, near, cone45, 0, "arc");
    // Only the lower slab plane cuts it: one arc round the far end, split at its shoulder.
    list_owner one{int_plane_cone(near, cone45, 1, box(position(-40, -40, 2), position(40, 40, 40)))};
    ASSERT_EQ(count(one.l), 1);
    expect_on_both(one.l, near, cone45, 1, "shoulder arc");
    interval const range = one.l->int_curve->param_range();
    position const a = one.l->int_curve->eval_position(range.start_pt());
    position const b = one.l->int_curve->eval_position(range.end_pt());
    EXPECT_NEAR(a.z(), 2.0, 1e-7);
    EXPECT_NEAR(b.z(), 2.0, 1e-7);
}

// Parallel to the axis: two arcs when the box lies wholly beyond the hyperbola's vertex, one
// through the vertex when it holds it.
TEST_F(PlaneCone, ParallelToTheAxis) {
    plane const pl(position(0.5, 0, 0), xax);
    list_owner beyond{int_plane_cone(pl, cone45, 0, box(position(-5, -5, 1), position(5, 5, 2)))};
    ASSERT_EQ(count(beyond.l), 2);
    for (surf_surf_int const *r = beyond.l; r; r = r->next)
        expect_on_both(r, pl, cone45, 0, "beyond the vertex");
    list_owner through{int_plane_cone(pl, cone45, 0, box(position(-5, -5, 0.2), position(5, 5, 2)))};
    ASSERT_EQ(count(through.l), 1);
    expect_on_both(through.l, pl, cone45, 0, "through the vertex");
    EXPECT_EQ(int_plane_cone(pl, cone45, 0), nullptr);
}

// A plane parallel to the axis over a box from the slab plane z = h up to z = 2: the lower slab
// plane's line meets the section there exactly when the plane's distance from the axis is
// within the section's half width across it (the cone's radius h times the ratio). Two arcs
// when it does, one through the vertex when it does not, whether its line passes far outside,
// just outside or between the section's axes; on a circular and an elliptical cone, both ways.
TEST_F(PlaneCone, LowerSlabPlaneClearOfTheSection) {
    cone const flat45(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 0.5), rt2, rt2);
    struct row {
        cone const *co;
        double ratio, h;
    } const rows[] = {{&cone45, 1.0, 0.05}, {&cone45, 1.0, 0.2},  {&cone45, 1.0, 0.249}, {&cone45, 1.0, 0.251},
                      {&cone45, 1.0, 0.3},  {&cone45, 1.0, 1.0},  {&flat45, 0.5, 0.2},   {&flat45, 0.5, 0.3},
                      {&flat45, 0.5, 0.49}, {&flat45, 0.5, 0.51}, {&flat45, 0.5, 1.5}};
    double const d = 0.25;
    plane const pl(position(0, d, 0), yax);
    for (row const &w : rows) {
        bool const cuts = d < w.ratio * w.h;
        box const region(position(-5, -5, w.h), position(5, 5, 2));
        for (int rev = 0; rev < 2; ++rev) {
            char what[64];
            snprintf(what, sizeof what, "ratio %g h %g rev %d", w.ratio, w.h, rev);
            list_owner got{int_plane_cone(pl, *w.co, rev, region)};
            ASSERT_EQ(count(got.l), cuts ? 2 : 1) << what;
            for (surf_surf_int const *r = got.l; r; r = r->next) {
                expect_on_both(r, pl, *w.co, rev, what);
                interval const range = r->int_curve->param_range();
                double const z0 = r->int_curve->eval_position(range.start_pt()).z();
                double const z1 = r->int_curve->eval_position(range.end_pt()).z();
                double const lo = z0 < z1 ? z0 : z1, hi = z0 < z1 ? z1 : z0;
                EXPECT_NEAR(lo, cuts ? w.h : 2.0, 1e-7) << what;
                EXPECT_NEAR(hi, 2.0, 1e-7) << what;
            }
        }
    }
}

// An error raised part-way through an open section (here an interrupt at each poll in turn)
// frees the border lists and the arcs made so far (the sanitizer build checks). The second
// phase of the three polls puts a check between the two crossings of a border line.
TEST_F(PlaneCone, ErrorsPartWayFreeEverything) {
    double const steep = 43.0 * 3.1415926535898 / 180.0;
    plane const near(position(0, 0, 2), unit_vector(sin(steep), 0, cos(steep)));
    box const boxes[2] = {box(position(-40, -40, 1.5), position(40, 40, 5)),
                          box(position(-40, -40, 2), position(40, 40, 40))};
    obri_test::poll_phase const phases[] = {{}, {431, 490, 995}};
    for (obri_test::poll_phase const &ph : phases) {
        for (box const &bx : boxes) {
            int raised = 0;
            for (int k = 1; k < 200; ++k) {
                int const before = check_free_lists();
                int err = 0;
                {
                    obri_test::poll_injection inject(ph);
                    obri_test::checks_left = k;
                    err = raised_by([&] { delete_surf_surf_list(int_plane_cone(near, cone45, 0, bx)); });
                }
                EXPECT_EQ(check_free_lists(), before) << "phase " << ph.curve << ", check " << k;
                if (err == 0)
                    break;
                EXPECT_EQ(err, MATH_DOMAIN);
                ++raised;
            }
            EXPECT_GT(raised, 2);
        }
    }
}

}  // namespace

namespace {

// An arc between points with opposite tangents has no control apex: nothing, rather than a
// division by zero; tangents meeting ahead give the section's arc.
TEST_F(PlaneCone, ConicSegmentWithOppositeTangents) {
    position const P0(-1, 0, 2), P1(1, 0, 2);
    EXPECT_EQ(make_conic_segment(P0, yax, P1, -yax, cone45), nullptr);
    // The section of the cone by the plane x = 0.5 between z = 1 and z = 2: the hyperbola
    // y^2 = z^2 - 0.25, its tangents (0, y, z) / |.| at each end, oriented along the arc.
    double const y0 = -sqrt(0.75), y1 = sqrt(3.75);
    position const A(0.5, y0, 1), B(0.5, y1, 2);
    unit_vector const TA = normalise(vector(0, 1, y0 / 1.0)), TB = normalise(vector(0, 1, y1 / 2.0));
    bs3_curve c = make_conic_segment(A, TA, B, TB, cone45);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i <= 8; ++i) {
        interval const r = bs3_curve_range(c);
        position const p = bs3_curve_position(r.interpolate(i / 8.0), c);
        EXPECT_NEAR(p.x(), 0.5, 1e-9);
        EXPECT_NEAR(p.y() * p.y(), p.z() * p.z() - 0.25, 1e-7) << i;
    }
    bs3_curve_delete(c);
}

}  // namespace
