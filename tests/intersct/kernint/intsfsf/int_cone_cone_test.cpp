// Cone-cone intersection: each case of the classifier against closed forms (planes, lines,
// circles), fitted curves on both cones with the sense N1 × N2, and the error paths freeing
// their work.

#include <math.h>

#include <string>
#include <utility>
#include <vector>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using ConeCone = CrossingsTest;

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

// Every curve lies on both cones and runs along N1 × N2 where that is not small, or against it
// when its containments say so (a case given the cones swapped keeps its curve and exchanges
// the containments).
void expect_on_both(surf_surf_int const *list, cone const &a, cone const &b, double tol, char const *what) {
    for (surf_surf_int const *r = list; r; r = r->next) {
        if (!r->int_curve)
            continue;
        interval const range = r->int_curve->param_range();
        double t0 = r->start_term ? r->start_param : range.start_pt();
        double t1 = r->end_term ? r->end_param : range.end_pt();
        if (!r->start_term && t0 < -1e6)
            t0 = t1 - 4.0;
        if (!r->end_term && t1 > 1e6)
            t1 = t0 + 4.0;
        for (int k = 1; k < 8; ++k) {
            double const t = t0 + (t1 - t0) * k / 8.0;
            position const p = r->int_curve->eval_position(t);
            EXPECT_LT(off(a, p), tol) << what << " t " << t;
            EXPECT_LT(off(b, p), tol) << what << " t " << t;
            vector const sense = a.point_normal(p) * b.point_normal(p);
            if (sense.len() > 0.1 && r->int_kind == int_normal) {
                double const sign = r->left_containment[0] == surf_outside ? -1.0 : 1.0;
                EXPECT_GT(sign * (r->int_curve->eval_direction(t) % sense), 0.0) << what << " t " << t;
            }
        }
    }
}

// A circular cone by apex, axis and half angle (negative: hollow), base one unit along the axis.
cone circular(position const &apex, unit_vector const &axis, double half, bool hollow = false) {
    double const s = sin(half), c = cos(half);
    vector const across = normalise(axis * (fabs(axis % x_axis) < 0.9 ? x_axis : y_axis));
    return cone(apex + axis, axis, across * (s / c), 1.0, s, hollow ? -c : c);
}
cone cylinder(position const &root, unit_vector const &axis, double radius, bool hollow = false) {
    vector const across = normalise(axis * (fabs(axis % x_axis) < 0.9 ? x_axis : y_axis));
    return cone(root, axis, across * radius, 1.0, 0.0, hollow ? -1.0 : 1.0);
}

TEST_F(ConeCone, FlatConesArePlanes) {
    cone const f1(position(0, 0, 1), z_axis, vector(1, 0, 0), 1.0, 1.0, 0.0);
    cone const f2(position(2, 0, 0), x_axis, vector(0, 1, 0), 1.0, -1.0, 0.0);
    surf_surf_list_owner got{int_cone_cone(f1, f2)};
    surf_surf_list_owner want{int_plane_plane(plane(position(0, 0, 1), -z_axis), plane(position(2, 0, 0), x_axis))};
    ASSERT_EQ(count(got.list), 1);
    ASSERT_EQ(count(want.list), 1);
    auto const *g = static_cast<straight const *>(got.list->int_curve);
    auto const *w = static_cast<straight const *>(want.list->int_curve);
    EXPECT_LT((g->direction - w->direction).len(), 1e-12);
    EXPECT_LT(((g->root_point - w->root_point) * w->direction).len(), 1e-12);
}

TEST_F(ConeCone, ParallelCylinders) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(1, 0, 0), z_axis, 1.0);
    surf_surf_list_owner got{int_cone_cone(c1, c2)};
    ASSERT_EQ(count(got.list), 2);
    for (surf_surf_int const *r = got.list; r; r = r->next)
        EXPECT_NEAR(fabs(static_cast<straight const *>(r->int_curve)->direction % z_axis), 1.0, 1e-12);
    expect_on_both(got.list, c1, c2, 1e-9, "parallel");
    // The same cylinder from another base: one record without a curve.
    for (bool hollow : {false, true}) {
        cone const same = cylinder(position(0, 0, 3), z_axis, 1.0, hollow);
        surf_surf_list_owner co{int_cone_cone(c1, same)};
        ASSERT_EQ(count(co.list), 1);
        EXPECT_EQ(co.list->int_curve, nullptr);
        EXPECT_EQ(co.list->int_kind, hollow ? int_antitangent : int_tangent);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(co.list->left_containment[k], surf_coincident);
            EXPECT_EQ(co.list->right_containment[k], surf_coincident);
        }
    }
}

// Two answers the same to the bit: kinds, containments, terms and the curves' data (lines and
// ellipses by their fields, fitted curves by points along them), record by record.
void expect_same_records(surf_surf_int const *a, surf_surf_int const *b, char const *what) {
    for (; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(a->int_kind, b->int_kind) << what;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(a->left_containment[i], b->left_containment[i]) << what;
            EXPECT_EQ(a->right_containment[i], b->right_containment[i]) << what;
        }
        EXPECT_EQ(a->start_param, b->start_param) << what;
        EXPECT_EQ(a->end_param, b->end_param) << what;
        ASSERT_EQ(a->start_term != nullptr, b->start_term != nullptr) << what;
        if (a->start_term) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a->start_term->point.coordinate(k), b->start_term->point.coordinate(k)) << what;
        }
        ASSERT_EQ(a->int_curve != nullptr, b->int_curve != nullptr) << what;
        if (!a->int_curve)
            continue;
        ASSERT_EQ(a->int_curve->type(), b->int_curve->type()) << what;
        interval const range = a->int_curve->param_range();
        double t0 = a->start_term ? a->start_param : range.start_pt();
        double t1 = a->end_term ? a->end_param : range.end_pt();
        if (!(t0 > -1e6))
            t0 = -2.0;
        if (!(t1 < 1e6))
            t1 = 2.0;
        for (int k = 0; k <= 8; ++k) {
            double const t = t0 + (t1 - t0) * k / 8.0;
            position const pa = a->int_curve->eval_position(t), pb = b->int_curve->eval_position(t);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pa.coordinate(c), pb.coordinate(c)) << what << " t " << t;
        }
    }
    EXPECT_EQ(a == nullptr, b == nullptr) << what;
}

// Where a cone shows no silhouette from the other's apex (a cylinder seen along its axis),
// the silhouette is not made; with the silhouettes traced it is, and the answers agree to the
// bit, as they do where silhouettes exist.
TEST_F(ConeCone, AnswersAsThroughTheSilhouettes) {
    unit_vector const tilted = normalise(vector(0.3, 0, 1));
    struct pair_case {
        cone a, b;
        char const *what;
    } const cases[] = {
        {cylinder(position(0, 0, 0), z_axis, 1.0), cylinder(position(1.2, 0.4, 2), z_axis, 1.0), "parallel"},
        {cylinder(position(0, 0, 0), z_axis, 1.0), cylinder(position(0, 0, 2), z_axis, 1.0), "coaxial"},
        {cylinder(position(0, 0, 0), z_axis, 1.0), cylinder(position(0, 0, 2), -z_axis, 0.5, true), "inside"},
        {cylinder(position(0, 0, 0), z_axis, 1.0), cylinder(position(0, 0, 0), x_axis, 2.0), "crossing"},
        {cylinder(position(0, 0, 0), z_axis, 1.0), cylinder(position(0.5, 0, 0), tilted, 1.0), "tilted"},
        {cylinder(position(0, 0, 0), z_axis, 1.0), circular(position(0, 0, -4), z_axis, 0.3), "cone on the axis"},
        {circular(position(0, 0, 0), z_axis, 0.4), circular(position(0.2, 0, -1), z_axis, 0.4), "cones"},
    };
    box const region(position(-10, -10, -10), position(10, 10, 10));
    for (pair_case const &c : cases) {
        for (int order = 0; order < 2; ++order) {
            cone const &k1 = order ? c.b : c.a, &k2 = order ? c.a : c.b;
            surf_surf_list_owner fast{int_cone_cone(k1, k2, region)};
            captured_text out;
            FILE *const was = get_debug_file_ptr();
            set_debug_file_ptr(out.fp());
            makesil_module().level = DEBUG_DETAILS;
            surf_surf_list_owner slow{int_cone_cone(k1, k2, region)};
            makesil_module().level = 0;
            set_debug_file_ptr(was);
            EXPECT_NE(out.text().find("Make silhouettes"), std::string::npos) << c.what;
            expect_same_records(fast.list, slow.list, c.what);
        }
    }
}

TEST_F(ConeCone, CommonApexOnly) {
    position const A(1, 2, 3);
    cone const k1 = circular(A, z_axis, 0.3), k2 = circular(A, x_axis, 0.3);
    surf_surf_list_owner got{int_cone_cone(k1, k2)};
    ASSERT_EQ(count(got.list), 1);
    EXPECT_EQ(got.list->int_curve, nullptr);
    EXPECT_LT((got.list->start_term->point - A).len(), 1e-12);
    box const away(position(10, 10, 10), position(11, 11, 11));
    EXPECT_EQ(int_cone_cone(k1, k2, away), nullptr);
}

TEST_F(ConeCone, CoaxialCircleOrParallelProfiles) {
    cone const up = circular(position(0, 0, 0), z_axis, M_PI / 4);
    cone const down = circular(position(0, 0, 4), -z_axis, M_PI / 6);
    for (int order = 0; order < 2; ++order) {
        surf_surf_list_owner got{order ? int_cone_cone(down, up) : int_cone_cone(up, down)};
        ASSERT_EQ(count(got.list), 1);
        ASSERT_EQ(got.list->int_curve->type(), 2);
        auto const *e = static_cast<ellipse const *>(got.list->int_curve);
        double const z = 4.0 / (1.0 + sqrt(3.0));
        EXPECT_NEAR(e->centre.z(), z, 1e-9);
        EXPECT_NEAR(e->major_axis.len(), z, 1e-9);
        expect_on_both(got.list, order ? down : up, order ? up : down, 1e-9, "coaxial");
    }
    cone const up2 = circular(position(0, 0, 1), z_axis, M_PI / 4);
    EXPECT_EQ(int_cone_cone(up, up2), nullptr);
}

// Crossing cones in both orders: index 0 of every record describes the first cone.
TEST_F(ConeCone, SwappedOrderKeepsIndexZeroFirst) {
    cone const cyl = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const co = circular(position(-5, 0, 0), x_axis, 0.35);
    for (int order = 0; order < 2; ++order) {
        cone const &a = order ? co : cyl, &b = order ? cyl : co;
        surf_surf_list_owner got{int_cone_cone(a, b)};
        ASSERT_GT(count(got.list), 0) << order;
        expect_on_both(got.list, a, b, 1e-6, order ? "cone first" : "cylinder first");
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            EXPECT_EQ(r->left_containment[0], surf_inside);
            EXPECT_EQ(r->left_containment[1], surf_outside);
        }
    }
}

// Each apex on the other cone: crossing along the line, the segment between the apices
// first, then the rest; touching along it with equal profiles, the segment split at the
// branch point into two records of opposite containments.
TEST_F(ConeCone, CommonGenerator) {
    position const A1(0, 0, 0), A2(1, 0, 1);
    cone const k1 = circular(A1, z_axis, M_PI / 4);
    {
        cone const k2 = circular(A2, normalise(vector(0, -1, -1)), M_PI / 3);
        surf_surf_list_owner got{int_cone_cone(k1, k2)};
        ASSERT_GT(count(got.list), 1);
        surf_surf_int const *line = got.list;
        ASSERT_EQ(line->int_curve->type(), 1);
        ASSERT_NE(line->start_term, nullptr);
        ASSERT_NE(line->end_term, nullptr);
        position const s = line->start_term->point, e = line->end_term->point;
        EXPECT_TRUE(((s - A1).len() < 1e-9 && (e - A2).len() < 1e-9) ||
                    ((s - A2).len() < 1e-9 && (e - A1).len() < 1e-9));
        expect_on_both(got.list, k1, k2, 1e-6, "crossing");
        for (surf_surf_int const *r = line->next; r; r = r->next) {
            ASSERT_NE(r->int_curve, nullptr);
            EXPECT_NE(r->int_curve->type(), 1);
        }
    }
    {
        cone const k2 = circular(A2, -x_axis, M_PI / 4);
        surf_surf_list_owner got{int_cone_cone(k1, k2)};
        ASSERT_EQ(count(got.list), 2);
        surf_surf_int const *a = got.list, *b = a->next;
        ASSERT_NE(a->end_term, nullptr);
        EXPECT_EQ(a->end_term, b->start_term);
        EXPECT_LT((a->end_term->point - position(0.5, 0, 0.5)).len(), 1e-9);
        EXPECT_EQ(a->end_term->use_count, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NE(a->left_containment[k], b->left_containment[k]);
            EXPECT_EQ(a->int_kind, int_tangent);
            ASSERT_NE(a->aux_surface, nullptr);
            ASSERT_NE(b->aux_surface, nullptr);
        }
    }
}

// A cylinder and a cone whose apex lies on it: the line along the axis, the apex its one term.
TEST_F(ConeCone, CylinderAndConeShareALine) {
    cone const cyl = cylinder(position(0, 0, 0), z_axis, 1.0);
    position const A(1, 0, 0);
    cone const co = circular(A, normalise(vector(1, 0, 1)), M_PI / 4);
    surf_surf_list_owner got{int_cone_cone(cyl, co)};
    ASSERT_GT(count(got.list), 0);
    surf_surf_int const *line = got.list;
    ASSERT_EQ(line->int_curve->type(), 1);
    EXPECT_NEAR(fabs(static_cast<straight const *>(line->int_curve)->direction % z_axis), 1.0, 1e-9);
    surf_surf_term const *t = line->start_term ? line->start_term : line->end_term;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(line->start_term == nullptr || line->end_term == nullptr);
    EXPECT_LT((t->point - A).len(), 1e-9);
}

// Two cylinders across each other: radius 2 about x through radius 1 about z gives two rings;
// equal radii give the two ellipses through two tangent points; axes two apart touch once.
TEST_F(ConeCone, BothApicesOutside) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    {
        cone const c2 = cylinder(position(0, 0, 0), x_axis, 2.0);
        surf_surf_list_owner got{int_cone_cone(c1, c2)};
        ASSERT_EQ(count(got.list), 2);
        expect_on_both(got.list, c1, c2, 1e-6, "double rings");
    }
    {
        cone const c2 = cylinder(position(0, 0, 0), x_axis, 1.0);
        surf_surf_list_owner got{int_cone_cone(c1, c2)};
        ASSERT_GT(count(got.list), 0);
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            ASSERT_NE(r->int_curve, nullptr);
            // The planes y = ±z... the ellipses pass through (0, ±1, 0).
            position const p = r->int_curve->eval_position(r->int_curve->param_range().mid_pt());
            EXPECT_NEAR(fabs(p.x()), fabs(p.z()), 1e-6);
        }
        expect_on_both(got.list, c1, c2, 1e-6, "rings");
    }
    for (bool hollow : {false, true}) {
        cone const h1 = cylinder(position(0, 0, 0), z_axis, 1.0, hollow);
        cone const c2 = cylinder(position(0, 2, 0), x_axis, 1.0, hollow);
        surf_surf_list_owner got{int_cone_cone(h1, c2)};
        ASSERT_EQ(count(got.list), 1);
        EXPECT_EQ(got.list->int_curve, nullptr);
        EXPECT_LT((got.list->start_term->point - position(0, 1, 0)).len(), 1e-6);
        EXPECT_EQ(got.list->int_kind, int_antitangent);
    }
}

// A cylinder touching a wider one at (0, 1, 0) from inside and crossing it: one tangent
// silhouette line each and two crossings, a figure of eight through the touching point.
TEST_F(ConeCone, FigureOfEight) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(0, -0.5, 0), x_axis, 1.5);
    surf_surf_list_owner got{int_cone_cone(c1, c2)};
    ASSERT_EQ(count(got.list), 2);
    for (surf_surf_int const *r = got.list; r; r = r->next) {
        ASSERT_NE(r->int_curve, nullptr);
        ASSERT_NE(r->start_term, nullptr);
        EXPECT_EQ(r->start_term, r->end_term);
        EXPECT_LT((r->start_term->point - position(0, 1, 0)).len(), 1e-6);
    }
    expect_on_both(got.list, c1, c2, 1e-6, "figure of eight");
}

// Two cones side by side with parallel axes: each apex outside the other, no silhouette line
// meets the other cone, and the open curve is found within a box only.
TEST_F(ConeCone, OpenCurveWithinTheBox) {
    cone const k1 = circular(position(0, 0, 0), z_axis, 0.5), k2 = circular(position(1, 0, 0), z_axis, 0.5);
    EXPECT_EQ(int_cone_cone(k1, k2), nullptr);
    box const region(position(-5, -5, 0.5), position(5, 5, 3));
    surf_surf_list_owner got{int_cone_cone(k1, k2, region)};
    ASSERT_GT(count(got.list), 0);
    expect_on_both(got.list, k1, k2, 1e-6, "open");
}

TEST_F(ConeCone, TangencyDirections) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(2, 0, 0), z_axis, 1.0);
    position const P(1, 0, 0);
    vector D1, D2;
    // Parallel generators: the one direction along them.
    ASSERT_EQ(Get_tangency_directions(P, c1, c2, z_axis, z_axis, D1, D2), 1);
    EXPECT_LT((D1 - vector(z_axis)).len(), 1e-12);
    // Touching from outside across each other: curvatures of opposite sense, none.
    cone const c3 = cylinder(position(2, 0, 0), y_axis, 1.0);
    EXPECT_EQ(Get_tangency_directions(P, c1, c3, z_axis, y_axis, D1, D2), 0);
    // One inside the other (hollow outer, same side): two directions where the curvatures agree.
    cone const big = cylinder(position(0, 0, 0), y_axis, 1.0);
    ASSERT_EQ(Get_tangency_directions(P, c1, big, z_axis, y_axis, D1, D2), 2);
    for (vector const &d : {D1, D2}) {
        unit_vector const n = c1.point_normal(P);
        EXPECT_NEAR(c1.point_cross(P, normalise(n * d)), big.point_cross(P, normalise(n * d)), 1e-9);
    }
}

TEST_F(ConeCone, TwoCylindersAlongAGeneratorRaise) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(2, 0, 0), z_axis, 1.0);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(int_cone_cone_11(c1, c2, nullptr, nullptr, NULL_REF)); }),
              INCONS_INT_PTS);
}

// One apex on the other cone, the other apex inside or outside the first; both orders.
TEST_F(ConeCone, OneApexOnTheOtherCone) {
    cone const k45 = circular(position(0, 0, 0), z_axis, M_PI / 4);
    position const A(1, 0, 1);
    cone const wide = circular(A, normalise(vector(-1, 0.2, -1)), 1.2);
    cone const narrow = circular(A, x_axis, 0.3);
    for (cone const *other : {&wide, &narrow}) {
        for (int order = 0; order < 2; ++order) {
            cone const &a = order ? *other : k45, &b = order ? k45 : *other;
            surf_surf_list_owner got{int_cone_cone(a, b)};
            ASSERT_GT(count(got.list), 0) << order;
            expect_on_both(got.list, a, b, 1e-6, other == &wide ? "other apex inside" : "other apex outside");
            bool through_apex = false;
            for (surf_surf_int const *r = got.list; r; r = r->next)
                through_apex |= (r->start_term && (r->start_term->point - A).len() < 1e-9);
            EXPECT_TRUE(through_apex);
        }
    }
}

// A straight-cone intersector that gives one crossing at most.
curve_surf_function real_str_con = nullptr;
curve_surf_int *one_at_most(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    curve_surf_int *l = real_str_con(c, s, b, r);
    if (l && l->next) {
        delete_curve_surf_list(l->next);
        l->next = nullptr;
    }
    return l;
}

// A straight-cone intersector that gives every crossing twice.
curve_surf_int *doubled(curve const &cu, surface const &s, curve_bounds &b, box const &r) {
    curve_surf_int *l = real_str_con(cu, s, b, r);
    if (l) {
        curve_surf_int *c = new curve_surf_int(*l);
        c->param = c->low_param = c->high_param = l->param + 1e-3;
        c->point = c->point + 1e-3 * static_cast<straight const &>(cu).direction;
        c->next = l->next;
        l->next = c;
    }
    return l;
}

// One cone's apex inside the other, whose generator then meets it twice: raised, all freed.
TEST_F(ConeCone, EnclosedConeWithTwoGeneratorPointsRaises) {
    cone const k1 = circular(position(0, 0, 0), z_axis, 0.8);
    cone const k2 = circular(position(0.1, 0, -1), z_axis, 0.2);
    surf_surf_list_owner fine{int_cone_cone(k1, k2)};
    ASSERT_GT(count(fine.list), 0);
    expect_on_both(fine.list, k1, k2, 1e-6, "enclosed");
    straight const probe(position(0, 0, 0), z_axis, 1.0);
    real_str_con = find_csint_function(probe, k1);
    ASSERT_NE(real_str_con, nullptr);
    curve_surf_intersector const twice(1, 2, doubled);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(int_cone_cone(k1, k2)); }), TOO_MANY_INTS);
}

// A straight-cone intersector that turns a pair of crossings into one tangency.
curve_surf_int *pair_to_tangency(curve const &cu, surface const &s, curve_bounds &b, box const &r) {
    curve_surf_int *l = real_str_con(cu, s, b, r);
    if (l && l->next && !l->next->next) {
        delete_curve_surf_list(l->next);
        l->next = nullptr;
        l->low_rel = l->high_rel = cur_surf_in_tangent;
    }
    return l;
}

// Both silhouette lines of the first cylinder tangent, one of the second's not: no
// construction takes these counts.
TEST_F(ConeCone, MixedTangenciesRaise) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(0, -0.5, 0), x_axis, 1.5);
    straight const probe(position(0, 0, 0), z_axis, 1.0);
    real_str_con = find_csint_function(probe, c1);
    ASSERT_NE(real_str_con, nullptr);
    curve_surf_intersector const faked(1, 2, pair_to_tangency);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(int_cone_cone(c1, c2)); }), INCONS_INT_PTS);
}

// The rings need both crossings of the middle generator.
TEST_F(ConeCone, RingsWithOneGeneratorPointRaise) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(0, 0, 0), x_axis, 1.0);
    straight const probe(position(0, 0, 0), z_axis, 1.0);
    real_str_con = find_csint_function(probe, c1);
    ASSERT_NE(real_str_con, nullptr);
    curve_surf_intersector const fewer(1, 2, one_at_most);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(int_cone_cone(c1, c2)); }), INCONS_INT_PTS);
}


// Two cylinders along one direction, and two cones about one axis with one apex, take their
// lines from the crossings of the first one's base circle with the other: worked in closed form
// without records, they must be the cleaned crossings' of the general route (which the trace of
// the curve-surface intersections takes) to the bit, the lines' order, kinds, containments and
// side planes with them. The first cylinder's base is turned so that the crossings lie on or
// near the seam of its parameter, or anywhere.
TEST_F(ConeCone, LinesAsThroughTheCleanedCrossings) {
    std::vector<std::pair<cone, cone>> pairs;
    std::vector<std::string> names;
    auto add = [&](cone const &a, cone const &b, std::string const &what) {
        pairs.push_back({a, b});
        names.push_back(what);
    };
    double const turns[] = {0.0, 1.0, -1.0, 0.5, 1e-12, -1e-12, 3e-10, -3e-10, 0.1234};
    struct side_case {
        double x, y, r2;
        bool reversed, hollow;
        char const *what;
    } const sides[] = {
        {1.2, 0.4, 1.0, false, false, "crossing"},
        {-1.2, 1e-13, 1.0, true, false, "crossing astride the seam"},
        {1.0, 0.0, 0.5, false, true, "crossing, hollow"},
        {2.0, 0.0, 1.0, false, false, "touching outside"},
        {0.5, 0.0, 0.5, true, false, "touching inside"},
        {0.0, 0.0, 1.0, false, false, "the same cylinder"},
        {0.0, 0.0, 1.0, true, true, "the same cylinder, hollow"},
        {3.0, 1.0, 1.0, false, false, "apart"},
        {0.2, 0.1, 0.3, false, false, "one inside the other"},
    };
    for (side_case const &c : sides)
        for (double t : turns) {
            // The first cylinder's base major axis at the angle t (in half turns) from the
            // direction of the second's axis.
            double const a = atan2(c.y, c.x) + t * 3.1415926535898;
            cone const c1(position(0, 0, 0), z_axis, vector(cos(a), sin(a), 0), 1.0, 0.0, 1.0);
            cone const c2 = cylinder(position(c.x, c.y, 2), c.reversed ? -z_axis : z_axis, c.r2, c.hollow);
            add(c1, c2, std::string(c.what) + " turned " + std::to_string(t));
        }
    position const A(1, -2, 0.5);
    unit_vector const axis = normalise(vector(0.2, -0.1, 1));
    add(circular(A, axis, 0.3), circular(A, axis, 0.5), "cones about one axis");
    add(circular(A, axis, 0.3), circular(A, -axis, 0.3), "cones about one axis, nappes apart");
    add(circular(A, axis, 0.3), circular(A, axis, 0.3, true), "one cone and its hollow twin");
    box const region(position(-10, -10, -10), position(10, 10, 10));
    int lines = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (int order = 0; order < 2; ++order) {
            cone const &k1 = order ? pairs[i].second : pairs[i].first, &k2 = order ? pairs[i].first : pairs[i].second;
            std::string const what = names[i] + (order ? ", swapped" : "");
            surf_surf_list_owner fast{int_surf_surf(k1, nullptr, NULL_REF, k2, nullptr, NULL_REF, region)};
            captured_text out;
            FILE *const was = get_debug_file_ptr();
            set_debug_file_ptr(out.fp());
            intcusf_module().level = DEBUG_DETAILS;
            surf_surf_list_owner slow{int_surf_surf(k1, nullptr, NULL_REF, k2, nullptr, NULL_REF, region)};
            intcusf_module().level = 0;
            set_debug_file_ptr(was);
            expect_same_records(fast.list, slow.list, what.c_str());
            for (surf_surf_int const *f = fast.list, *s = slow.list; f && s; f = f->next, s = s->next) {
                ASSERT_EQ(f->aux_surface != nullptr, s->aux_surface != nullptr) << what;
                if (f->aux_surface) {
                    EXPECT_TRUE(*f->aux_surface == *s->aux_surface) << what;
                    EXPECT_EQ(f->aux_left_sides[0], s->aux_left_sides[0]) << what;
                    EXPECT_EQ(f->aux_left_sides[1], s->aux_left_sides[1]) << what;
                }
                if (f->int_curve && f->int_curve->type() == 1) {
                    auto const &lf = *static_cast<straight const *>(f->int_curve);
                    auto const &ls = *static_cast<straight const *>(s->int_curve);
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_EQ(lf.root_point.coordinate(k), ls.root_point.coordinate(k)) << what;
                        EXPECT_EQ(lf.direction.component(k), ls.direction.component(k)) << what;
                    }
                    ++lines;
                }
            }
        }
    }
    EXPECT_GT(lines, 100);
}

// An intersector registered in place of the ellipse-cone one is what two parallel cylinders ask.
curve_surf_int *no_crossings(curve const &, surface const &, curve_bounds &, box const &) { return nullptr; }

TEST_F(ConeCone, ParallelCylindersAskTheRegisteredIntersector) {
    cone const c1 = cylinder(position(0, 0, 0), z_axis, 1.0);
    cone const c2 = cylinder(position(1, 0, 0), z_axis, 1.0);
    {
        surf_surf_list_owner got{int_cone_cone(c1, c2)};
        EXPECT_EQ(count(got.list), 2);
    }
    curve_surf_intersector const none(2, 2, no_crossings);
    surf_surf_list_owner got{int_cone_cone(c1, c2)};
    EXPECT_EQ(count(got.list), 0);
}

}  // namespace
