// The silhouette makers of planes, cones and spheres, checked against closed forms: every
// silhouette curve lies on the surface with the normal square to the line of sight.

#include <math.h>

#include <algorithm>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/makesil_errmod.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using MakeSil = CrossingsTest;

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

// Each curve of the list lies on the surface, its normal square to the view vector.
void expect_silhouette(surf_surf_int const *list, surface const &s, view_spec const &v, char const *what) {
    for (surf_surf_int const *r = list; r; r = r->next) {
        ASSERT_NE(r->int_curve, nullptr) << what;
        // A line with an apex term is tried on its own nappe only.
        surf_surf_term const *apex = r->start_term ? r->start_term : r->end_term;
        double const ta = !apex ? 0.0 : r->start_term ? r->start_param : r->end_param;
        for (double mu : {-2.0, -0.3, 0.0, 0.7, 3.0}) {
            double const t = apex ? ta * (1.0 - fabs(mu)) : mu;
            position const p = r->int_curve->eval_position(t);
            EXPECT_LT(off(s, p), 1e-9) << what << " t " << t;
            vector const look = v.direction + v.weight * (v.pos - p);
            EXPECT_LT(fabs(s.point_normal(p) % normalise(look)), 1e-9) << what << " t " << t;
        }
    }
}

TEST_F(MakeSil, PlaneHasNoneAndClearsTheWantedPlane) {
    plane const pl(position(0, 0, 0), z_axis);
    surface *wanted = new plane(position(1, 2, 3), x_axis);
    surface *keep = wanted;
    EXPECT_EQ(make_surf_parallel_sil(pl, vector(1, 1, 1), NULL_REF, wanted), nullptr);
    EXPECT_EQ(wanted, nullptr);
    delete keep;
}

TEST_F(MakeSil, CylinderAcrossAndAlongItsAxis) {
    cone const cyl(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0);
    view_spec const across(x_axis);
    surface *pl = nullptr;
    surf_surf_list_owner got{make_sil(cyl, across, NULL_REF, pl)};
    ASSERT_EQ(count(got.list), 2);
    expect_silhouette(got.list, cyl, across, "across");
    for (surf_surf_int const *r = got.list; r; r = r->next) {
        EXPECT_EQ(r->start_term, nullptr);
        EXPECT_EQ(r->end_term, nullptr);
        auto const *l = static_cast<straight const *>(r->int_curve);
        EXPECT_NEAR(fabs(l->direction % z_axis), 1.0, 1e-12);
        EXPECT_NEAR(fabs(l->root_point.y()), 2.0, 1e-12);
        EXPECT_LT(off(*pl, l->root_point), 1e-9);
    }
    // The two lines run in opposite senses.
    EXPECT_LT(static_cast<straight const *>(got.list->int_curve)->direction %
                  static_cast<straight const *>(got.list->next->int_curve)->direction,
              0.0);
    delete pl;
    EXPECT_EQ(make_sil(cyl, view_spec(z_axis)), nullptr);
}

// Whether a circular cone shows a silhouette in a view, by the tests of its definition: the view
// vector V at the base centre not null, its part across the axis (of V / |V|) not below resabs,
// and the view not inside the cone's half angle by more than the tolerance.
bool shows_silhouette(cone const &co, view_spec const &v) {
    vector const V = v.direction + v.weight * (v.pos - co.base.centre);
    double const vl = V.len();
    if (vl < resnor)
        return false;
    vector const Vh = V / vl;
    double const a = Vh % co.base.normal;
    double const p = (Vh - a * co.base.normal).len();
    if (p < resabs)
        return false;
    double const k = v.weight / vl;
    double const f = k * co.base.major_axis.len() * co.cosine_angle + a * co.sine_angle;
    return fabs(p * co.cosine_angle) - fabs(f) >= -std::max(k * resabs, resnor);
}

// Seen within a few resabs of the axis, a cylinder (a parallel view) and a cone (an eye near its
// axis) show a silhouette exactly where the definition says, on both sides of its threshold and
// of the margin at which the maker tells it from squares.
TEST_F(MakeSil, SeenNearlyAlongTheAxis) {
    unit_vector const A = normalise(vector(0.3, -0.4, 1));
    unit_vector const across = normalise(A * vector(1, 0, 0)), across2 = normalise(A * across);
    cone const cyl(position(1, 2, 3), A, 2.0 * across, 1.0, 0.0, 1.0);
    cone const hollow(position(1, 2, 3), A, 2.0 * across, 1.0, 0.0, -1.0);
    cone const co(position(1, 2, 3), A, 2.0 * across, 1.0, 0.6, 0.8);
    int shown = 0, hidden = 0;
    for (double off : {0.0, 0.3, 0.45, 0.499, 0.501, 0.55, 0.9, 0.999, 1.001, 1.1, 2.0, 10.0}) {
        for (double sense : {1.0, -1.0}) {
            unit_vector const d = normalise(sense * A + off * resabs * (across + 0.5 * across2));
            // An eye on the line through a point of the axis along d.
            position const axis_point = co.base.centre + 7.0 * A;
            view_spec const views[] = {view_spec(d), view_spec(d, 0.0, position(5, 5, 5)),
                                       view_spec(axis_point + 40.0 * d), view_spec(axis_point - 40.0 * d)};
            for (view_spec const &v : views)
                for (cone const *c : {&cyl, &hollow, &co}) {
                    surf_surf_list_owner got{make_sil(*c, v)};
                    bool const want = shows_silhouette(*c, v);
                    EXPECT_EQ(got.list != nullptr, want) << off << " " << sense;
                    EXPECT_EQ(cone_sil_is_empty(*c, v.direction, v.weight, v.pos), !want) << off << " " << sense;
                    expect_silhouette(got.list, *c, v, "near the axis");
                    (want ? shown : hidden)++;
                }
        }
    }
    EXPECT_GT(shown, 40);
    EXPECT_GT(hidden, 50);
}

// A cone of half angle 45° with its apex at z = -1 (or +1 for a negative sine), seen from an
// eye on a generator's tangent plane gives one line; from farther off two, sharing the apex.
TEST_F(MakeSil, ConeLinesAndTheirApexTerm) {
    struct Case {
        double sine, cosine;
        position eye;
        int lines;
    } const cases[] = {
        {M_SQRT1_2, M_SQRT1_2, position(5, 0, 0), 2},
        {-M_SQRT1_2, M_SQRT1_2, position(5, 0, 0), 2},
        {M_SQRT1_2, -M_SQRT1_2, position(5, 0, 0), 2},
        {M_SQRT1_2, M_SQRT1_2, position(3, 0, 2), 1},  // on the tangent plane x + ... along x = z + 1
    };
    for (Case const &c : cases) {
        cone const co(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, c.sine, c.cosine);
        view_spec const v(c.eye);
        surface *pl = nullptr;
        surf_surf_list_owner got{make_sil(co, v, NULL_REF, pl)};
        ASSERT_EQ(count(got.list), c.lines) << c.sine << " " << c.cosine;
        expect_silhouette(got.list, co, v, "cone");
        double const z = -c.cosine / c.sine;
        position const apex(0, 0, z);
        surf_surf_int const *first = c.lines == 2 ? got.list->next : got.list;
        surf_surf_term const *t = z >= 0 ? first->end_term : first->start_term;
        ASSERT_NE(t, nullptr);
        EXPECT_LT((t->point - apex).len(), 1e-12);
        EXPECT_EQ(z >= 0 ? first->start_term : first->end_term, nullptr);
        if (c.lines == 2) {
            surf_surf_int const *second = got.list;
            EXPECT_EQ(z >= 0 ? second->start_term : second->end_term, t);
            EXPECT_EQ(t->use_count, 2);
        } else {
            EXPECT_EQ(t->use_count, 1);
        }
        for (surf_surf_int const *r = got.list; r; r = r->next) {
            auto const *l = static_cast<straight const *>(r->int_curve);
            EXPECT_LT(off(*pl, l->root_point), 1e-9);
            EXPECT_LT(fabs(static_cast<plane const *>(pl)->normal % l->direction), 1e-9);
            // The term's parameter is where the apex lies on the line.
            if (r->start_term) {
                EXPECT_LT((l->eval_position(r->start_param) - apex).len(), 1e-9);
            }
            if (r->end_term) {
                EXPECT_LT((l->eval_position(r->end_param) - apex).len(), 1e-9);
            }
        }
        delete pl;
    }
}

TEST_F(MakeSil, SphereCircleOrPoint) {
    double const R = 2.0;
    position const K(1, 1, 1);
    sphere const sp(K, R), hol(K, -R);
    // Parallel: the great circle square to the direction, the major axis from x (or y).
    for (unit_vector const &d : {normalise(vector(0, 0, 1)), normalise(vector(1, 0.1, 0))}) {
        view_spec const v(d);
        surface *pl = nullptr;
        surf_surf_list_owner got{make_sil(sp, v, NULL_REF, pl)};
        ASSERT_EQ(count(got.list), 1);
        auto const *e = static_cast<ellipse const *>(got.list->int_curve);
        EXPECT_LT((e->centre - K).len(), 1e-12);
        EXPECT_NEAR(e->major_axis.len(), R, 1e-12);
        EXPECT_LT((e->normal - d).len(), 1e-12);
        vector const from = (d * x_axis).len() < 0.5 ? d * y_axis : d * x_axis;
        EXPECT_LT((normalise(e->major_axis) - normalise(from)).len(), 1e-12);
        EXPECT_LT((static_cast<plane const *>(pl)->normal + d).len(), 1e-12);
        expect_silhouette(got.list, sp, v, "parallel");
        delete pl;
        surf_surf_list_owner h{make_sil(hol, v)};
        ASSERT_EQ(count(h.list), 1);
        EXPECT_LT((static_cast<ellipse const *>(h.list->int_curve)->normal + d).len(), 1e-12);
    }
    // An eye at distance d.
    double const d = 5.0;
    view_spec const v(K + d * y_axis);
    surf_surf_list_owner got{make_sil(sp, v)};
    ASSERT_EQ(count(got.list), 1);
    auto const *e = static_cast<ellipse const *>(got.list->int_curve);
    EXPECT_LT((e->centre - (K + (R * R / d) * y_axis)).len(), 1e-12);
    EXPECT_NEAR(e->major_axis.len(), R * sqrt(1 - R * R / (d * d)), 1e-12);
    expect_silhouette(got.list, sp, v, "perspective");
    // On the sphere: one point; inside: none.
    surface *pl = nullptr;
    surf_surf_list_owner on{make_surf_persp_sil(sp, K + (R + 0.1 * resabs) * z_axis, NULL_REF, pl)};
    ASSERT_EQ(count(on.list), 1);
    EXPECT_EQ(on.list->int_curve, nullptr);
    EXPECT_LT((on.list->start_term->point - (K + R * z_axis)).len(), 1e-6);
    EXPECT_EQ(pl, nullptr);
    EXPECT_EQ(make_surf_persp_sil(sp, K + 0.5 * R * z_axis), nullptr);
}

// A kind no maker serves.
class odd_plane : public plane {
public:
    using plane::plane;
    int type() const override { return 77; }
};

TEST_F(MakeSil, UnknownTypeRaises) {
    odd_plane const odd(position(0, 0, 0), z_axis);
    EXPECT_EQ(find_silhouette_function(odd), nullptr);
    EXPECT_EQ(find_silhouette_function(NULL_REF), nullptr);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(make_sil(odd, view_spec(z_axis))); }), SIL_BAD_SURFACE);
    // Tori and splines have their makers.
    torus const tor(position(0, 0, 0), z_axis, 3.0, 1.0);
    EXPECT_NE(find_silhouette_function(tor), nullptr);
}

}  // namespace
