// Cone-sphere intersection: exact circles against closed forms, fitted curves checked on both
// surfaces with the sense N1 × N2, tangent points and the error paths freeing their work.

#include <math.h>

#include <string>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_cone_sphere.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using ConeSphere = CrossingsTest;

surf_surf_int *intersect(surface const &a, surface const &b, box const &region = NULL_REF) {
    return int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, region);
}

int count(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}
int curves(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        n += l->int_curve != nullptr;
    return n;
}

double off(surface const &s, position const &p) {
    position foot;
    s.point_perp(p, foot);
    return (p - foot).len();
}

// Every curve lies on both surfaces and runs along N1 × N2 where that is not small.
void expect_on_both(surf_surf_int const *list, surface const &a, surface const &b, double tol, char const *what) {
    for (surf_surf_int const *r = list; r; r = r->next) {
        if (!r->int_curve)
            continue;
        interval const range = r->int_curve->param_range();
        double const t0 = r->start_term ? r->start_param : range.start_pt();
        double const t1 = r->end_term ? r->end_param : range.end_pt();
        for (int k = 1; k < 8; ++k) {
            double const t = t0 + (t1 - t0) * k / 8.0;
            position const p = r->int_curve->eval_position(t);
            EXPECT_LT(off(a, p), tol) << what;
            EXPECT_LT(off(b, p), tol) << what;
            vector const sense = a.point_normal(p) * b.point_normal(p);
            if (sense.len() > 0.1) {
                EXPECT_GT(r->int_curve->eval_direction(t) % sense, 0.0) << what << " t " << t;
            }
        }
    }
}

cone circular_cone(position const &apex, unit_vector const &axis, double half_angle, bool hollow = false) {
    double const s = sin(half_angle), c = cos(half_angle);
    // The base one unit from the apex along the axis.
    return cone(apex + axis, axis, normalise(axis * (fabs(axis % x_axis) < 0.9 ? x_axis : y_axis)) * (s / c), 1.0,
                s, hollow ? -c : c);
}

TEST_F(ConeSphere, ApexAtTheCentre) {
    sphere const sp(position(0, 0, 0), 2.0);
    cone const co = circular_cone(position(0, 0, 0), z_axis, M_PI / 4);
    surf_surf_list_owner got{intersect(co, sp)};
    ASSERT_EQ(count(got.list), 1);
    ASSERT_EQ(got.list->int_curve->type(), 2);
    auto const *e = static_cast<ellipse const *>(got.list->int_curve);
    EXPECT_NEAR(e->major_axis.len(), M_SQRT2, 1e-9);
    EXPECT_NEAR(e->centre.z(), M_SQRT2, 1e-9);
    expect_on_both(got.list, co, sp, 1e-9, "circle");
    // Not circular: one closed fitted curve.
    cone const el(position(0, 0, 1), z_axis, vector(1, 0, 0), 0.5, M_SQRT1_2, M_SQRT1_2);
    surf_surf_list_owner fit{intersect(el, sp)};
    ASSERT_EQ(count(fit.list), 1);
    ASSERT_NE(fit.list->int_curve, nullptr);
    EXPECT_TRUE(fit.list->int_curve->closed());
    expect_on_both(fit.list, el, sp, 1e-6, "fitted");
}

// Circular cones and cylinders about an axis through the centre, apex outside.
TEST_F(ConeSphere, CoaxialApexOutside) {
    sphere const sp(position(0, 0, 0), 2.0);
    double const tangent = asin(2.0 / 5.0);
    struct Case {
        double half;  // negative: a cylinder of that radius
        int circles;
        int aux_type;  // 0 none, 1 plane, 2 cone
    } const cases[] = {
        {0.3, 2, 0}, {tangent, 1, 1}, {0.6, 0, 0}, {-1.0, 2, 0}, {-2.0, 1, 1}, {-3.0, 0, 0}, {M_PI / 3, 1, 2},
    };
    for (Case const &c : cases) {
        // The apex 5 away, or where a steep cone touches.
        double const d = c.half > 1.0 ? 2.0 / sin(c.half) : 5.0;
        cone const co = c.half > 0 ? circular_cone(position(0, 0, -d), z_axis, c.half)
                                   : cone(position(0, 0, 0), z_axis, vector(-c.half, 0, 0), 1.0, 0.0, 1.0);
        surf_surf_list_owner got{intersect(co, sp)};
        ASSERT_EQ(count(got.list), c.circles) << c.half;
        expect_on_both(got.list, co, sp, 1e-9, "coaxial");
        for (surf_surf_int const *r = got.list; r; r = r->next)
            EXPECT_EQ(r->int_curve->type(), 2);
        if (c.circles == 1) {
            EXPECT_EQ(got.list->aux_surface->type(), c.aux_type);
            EXPECT_EQ(got.list->int_kind, int_tangent);
        }
    }
}

// Two answers the same to the bit: curves (circles), points, kinds, containments and the kind
// of the auxiliary surface, record by record.
void expect_same_records(surf_surf_int const *a, surf_surf_int const *b, char const *what) {
    for (; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(a->int_kind, b->int_kind) << what;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(a->left_containment[i], b->left_containment[i]) << what;
            EXPECT_EQ(a->right_containment[i], b->right_containment[i]) << what;
            EXPECT_EQ(a->aux_left_sides[i], b->aux_left_sides[i]) << what;
        }
        EXPECT_EQ(a->aux_surface ? a->aux_surface->type() : 0, b->aux_surface ? b->aux_surface->type() : 0) << what;
        ASSERT_EQ(a->int_curve != nullptr, b->int_curve != nullptr) << what;
        if (a->int_curve) {
            ASSERT_EQ(a->int_curve->type(), 2) << what;
            ASSERT_EQ(b->int_curve->type(), 2) << what;
            auto const &ea = *static_cast<ellipse const *>(a->int_curve), &eb = *static_cast<ellipse const *>(b->int_curve);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(ea.centre.coordinate(k), eb.centre.coordinate(k)) << what;
                EXPECT_EQ(ea.normal.component(k), eb.normal.component(k)) << what;
                EXPECT_EQ(ea.major_axis.component(k), eb.major_axis.component(k)) << what;
            }
            EXPECT_EQ(ea.radius_ratio, eb.radius_ratio) << what;
        }
    }
    EXPECT_EQ(a == nullptr, b == nullptr) << what;
}

// A sphere on the axis of a cone whose apex lies outside it is cut without its silhouette from
// the apex; with the silhouettes traced they are made, and the answers agree to the bit (also
// where the apex lies in or on the sphere, which the silhouette decides).
TEST_F(ConeSphere, CoaxialAnswersAsThroughTheSilhouette) {
    // Apart from the apex, then round it and through it.
    sphere const spheres[] = {sphere(position(0, 0, 0), 2.0), sphere(position(0, 0, 0.5), -1.5),
                              sphere(position(0, 0, 3), 3.0), sphere(position(0, 0, -4), 2.0),
                              sphere(position(0, 0, -3), 2.0)};
    for (sphere const &sp : spheres) {
        for (double half : {0.2, 0.3, asin(2.0 / 5.0), 0.6, M_PI / 3}) {
            for (bool hollow : {false, true}) {
                cone const co = circular_cone(position(0, 0, -5), z_axis, half, hollow);
                for (int order = 0; order < 2; ++order) {
                    surface const &s1 = order ? static_cast<surface const &>(sp) : co;
                    surface const &s2 = order ? static_cast<surface const &>(co) : sp;
                    surf_surf_list_owner fast{intersect(s1, s2)};
                    captured_text out;
                    FILE *const was = get_debug_file_ptr();
                    set_debug_file_ptr(out.fp());
                    makesil_module().level = DEBUG_DETAILS;
                    surf_surf_list_owner slow{intersect(s1, s2)};
                    makesil_module().level = 0;
                    set_debug_file_ptr(was);
                    EXPECT_NE(out.text().find("Make silhouettes"), std::string::npos);
                    expect_same_records(fast.list, slow.list, "coaxial");
                }
            }
        }
    }
}

TEST_F(ConeSphere, ApexOnTheSphere) {
    sphere const sp(position(0, 0, 0), 2.0);
    position const top(0, 0, 2);
    {
        cone const away = circular_cone(top, z_axis, 0.4);
        surf_surf_list_owner got{intersect(away, sp)};
        ASSERT_EQ(count(got.list), 1);
        EXPECT_EQ(got.list->int_curve, nullptr);
        EXPECT_LT((got.list->start_term->point - top).len(), 1e-9);
        EXPECT_EQ(got.list->left_containment[0], surf_outside);
    }
    {
        cone const into = circular_cone(top, -z_axis, 0.4);
        surf_surf_list_owner got{intersect(into, sp)};
        ASSERT_EQ(count(got.list), 2);
        EXPECT_EQ(got.list->int_curve, nullptr);
        EXPECT_EQ(got.list->left_containment[0], surf_inside);
        ASSERT_NE(got.list->next->int_curve, nullptr);
        expect_on_both(got.list, into, sp, 1e-9, "ring");
    }
    {
        cone const side = circular_cone(top, normalise(vector(1, 0, -0.3)), 0.4);
        surf_surf_list_owner got{intersect(side, sp)};
        ASSERT_EQ(curves(got.list), 1);
        ASSERT_NE(got.list->start_term, nullptr);
        EXPECT_EQ(got.list->start_term, got.list->end_term);
        EXPECT_LT((got.list->start_term->point - top).len(), 1e-9);
        expect_on_both(got.list, side, sp, 1e-6, "tear-drop");
    }
}

// An offset cylinder within the silhouette circle, and the same pair reversed.
TEST_F(ConeSphere, CylinderAndReversedSense) {
    sphere const sp(position(0, 0, 0), 2.0);
    cone const cyl(position(0.5, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    surf_surf_list_owner got{intersect(cyl, sp)};
    ASSERT_EQ(count(got.list), 2);
    expect_on_both(got.list, cyl, sp, 1e-6, "cylinder");
    surf_surf_list_owner rev{intersect(sp, cyl)};
    ASSERT_EQ(count(rev.list), 2);
    expect_on_both(rev.list, sp, cyl, 1e-6, "reversed");
}

// An elliptic cylinder whose major radius is the sphere's touches it twice: four arcs of two
// circles between the two tangent terms.
TEST_F(ConeSphere, DoubleConic) {
    sphere const sp(position(0, 0, 0), 2.0);
    cone const cyl(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5, 0.0, 1.0);
    surf_surf_list_owner got{intersect(cyl, sp)};
    ASSERT_EQ(count(got.list), 4);
    for (surf_surf_int const *r = got.list; r; r = r->next) {
        ASSERT_NE(r->int_curve, nullptr);
        ASSERT_NE(r->start_term, nullptr);
        ASSERT_NE(r->end_term, nullptr);
        EXPECT_NE(r->start_term, r->end_term);
        EXPECT_NEAR(fabs(r->start_term->point.x()), 2.0, 1e-6);
        EXPECT_NEAR(static_cast<ellipse const *>(r->int_curve)->major_axis.len(), 2.0, 1e-6);
    }
    expect_on_both(got.list, cyl, sp, 1e-6, "double conic");
}

// A curve-surface intersector for circles against cones that gives at most two crossings.
curve_surf_function real_ell_cone = nullptr;
curve_surf_int *two_at_most(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    curve_surf_int *l = real_ell_cone(c, s, b, r);
    if (l && l->next && l->next->next) {
        delete_curve_surf_list(l->next->next);
        l->next->next = nullptr;
    }
    return l;
}

TEST_F(ConeSphere, DoubleConicWithTooFewPointsRaises) {
    sphere const sp(position(0, 0, 0), 2.0);
    cone const cyl(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5, 0.0, 1.0);
    ellipse const probe(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0);
    real_ell_cone = find_csint_function(probe, cyl);
    ASSERT_NE(real_ell_cone, nullptr);
    curve_surf_intersector const fewer(2, 2, two_at_most);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(intersect(cyl, sp)); }), INCONS_INT_PTS);
}

// A straight-sphere intersector that gives every crossing twice.
curve_surf_function real_str_sph = nullptr;
curve_surf_int *doubled(curve const &cu, surface const &s, curve_bounds &b, box const &r) {
    curve_surf_int *l = real_str_sph(cu, s, b, r);
    if (l) {
        // A second crossing a little farther along.
        curve_surf_int *c = new curve_surf_int(*l);
        c->param = c->low_param = c->high_param = l->param + 1e-3;
        c->point = c->point + 1e-3 * static_cast<straight const &>(cu).direction;
        c->next = l->next;
        l->next = c;
    }
    return l;
}

TEST_F(ConeSphere, ApexInsideWithTwoGeneratorPointsRaises) {
    sphere const sp(position(0, 0, 0), 2.0);
    cone const co = circular_cone(position(0, 0, 0), z_axis, M_PI / 4);
    straight const probe(position(0, 0, 0), z_axis, 1.0);
    real_str_sph = find_csint_function(probe, sp);
    ASSERT_NE(real_str_sph, nullptr);
    curve_surf_intersector const twice(1, 3, doubled);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(intersect(co, sp)); }), TOO_MANY_INTS);
}

}  // namespace
