// Plane-plane, plane-sphere and sphere-sphere intersection in closed form: the curve senses,
// the tangent points with their containment codes, coincidences and the tolerance cases.

#include <math.h>

#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/raising_poll.h"

namespace {

using QuadricPairs = CrossingsTest;

surf_surf_int *intersect(surface const &a, surface const &b, box const &region = NULL_REF) {
    return int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, region);
}

int count(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// The distance of a point from a surface, by its foot.
double off(surface const &s, position const &p) {
    position foot;
    s.point_perp(p, foot);
    return (p - foot).len();
}

// A curve record lies on both surfaces and runs along N1 × N2 (the outward normals).
void expect_curve_on_both(surf_surf_int const *r, surface const &a, surface const &b, char const *what) {
    ASSERT_NE(r, nullptr) << what;
    ASSERT_NE(r->int_curve, nullptr) << what;
    EXPECT_EQ(r->int_kind, int_normal) << what;
    EXPECT_EQ(r->left_containment[0], surf_inside) << what;
    EXPECT_EQ(r->left_containment[1], surf_outside) << what;
    EXPECT_EQ(r->right_containment[0], surf_outside) << what;
    EXPECT_EQ(r->right_containment[1], surf_inside) << what;
    for (double t : {-2.0, -0.5, 0.0, 1.0, 2.5}) {
        position const p = r->int_curve->eval_position(t);
        EXPECT_LT(off(a, p), 1e-9) << what << " t " << t;
        EXPECT_LT(off(b, p), 1e-9) << what << " t " << t;
        vector const sense = a.point_normal(p) * b.point_normal(p);
        EXPECT_GT(r->int_curve->eval_direction(t) % sense, 0.9 * sense.len()) << what << " t " << t;
    }
}

void expect_point(surf_surf_int const *r, position const &at, int kind, int first, int second, char const *what) {
    ASSERT_EQ(count(r), 1) << what;
    EXPECT_EQ(r->int_curve, nullptr) << what;
    ASSERT_NE(r->start_term, nullptr) << what;
    EXPECT_EQ(r->start_term, r->end_term) << what;
    EXPECT_NEAR((r->start_term->point - at).len(), 0.0, 1e-12) << what;
    EXPECT_EQ(r->int_kind, kind) << what;
    EXPECT_EQ(r->left_containment[0], first) << what;
    EXPECT_EQ(r->right_containment[0], first) << what;
    EXPECT_EQ(r->left_containment[1], second) << what;
    EXPECT_EQ(r->right_containment[1], second) << what;
}

void expect_coincidence(surf_surf_int const *r, int kind, char const *what) {
    ASSERT_EQ(count(r), 1) << what;
    EXPECT_EQ(r->int_curve, nullptr) << what;
    EXPECT_EQ(r->start_term, nullptr) << what;
    EXPECT_EQ(r->int_kind, kind) << what;
    EXPECT_EQ(r->left_containment[0], surf_coincident) << what;
    EXPECT_EQ(r->left_containment[1], surf_coincident) << what;
    EXPECT_EQ(r->right_containment[0], surf_coincident) << what;
    EXPECT_EQ(r->right_containment[1], surf_coincident) << what;
}

// A plane through the origin whose normal leans from z towards x by the angle.
plane leaning(double angle, position const &root = position(0, 0, 0)) {
    return plane(root, unit_vector(sin(angle), 0, cos(angle)));
}

int const IN = surf_inside, OUT = surf_outside;

}  // namespace

// Two parallel planes each cut with a third: the pair's lines are the single lines to the bit
// (roots and direction), lie in both their planes, and the pair is refused together where the
// planes are parallel (with and without a box scaling the test).
TEST_F(QuadricPairs, PlanePlaneLinesOfParallelPlanes) {
    box const region(position(-3, -3, -3), position(3, 3, 3));
    struct {
        unit_vector n1;
        position q1[2];
        plane other;
        box const *region;
    } const cases[] = {
        {unit_vector(0, 0, 1), {position(0, 0, -10), position(0, 0, 10)}, plane(position(0.5, 0, 0), normalise(vector(1, 0, -1))), nullptr},
        {normalise(vector(1, 2, 2)), {position(1, 2, 3), position(-4, 0.5, 9)}, plane(position(-1, 0, 4), normalise(vector(0, -3, 4))), &region},
        {unit_vector(0, 0, 1), {position(0, 0, 1), position(0, 0, 2)}, plane(position(0, 0, 5), unit_vector(0, 0, -1)), nullptr},
        {unit_vector(0, 0, 1), {position(0, 0, 1), position(0, 0, 2)}, plane(position(0, 0, 5), normalise(vector(1e-7, 0, 1))), &region},
    };
    for (auto const &c : cases) {
        box const &rg = c.region ? *c.region : (box const &)NULL_REF;
        position roots[2];
        unit_vector dir;
        bool const made = plane_plane_lines(c.q1, c.n1, c.other.root_point, c.other.normal, rg, roots, dir);
        for (int i = 0; i < 2; ++i) {
            position root;
            unit_vector d;
            bool const one = plane_plane_line(c.q1[i], c.n1, c.other.root_point, c.other.normal, rg, root, d);
            ASSERT_EQ(made, one) << i;
            if (!one)
                continue;
            for (int e = 0; e < 3; ++e) {
                EXPECT_EQ(roots[i].coordinate(e), root.coordinate(e)) << i;
                EXPECT_EQ(dir.component(e), d.component(e)) << i;
            }
            for (double t : {-2.0, 0.0, 3.0}) {
                position const p = roots[i] + t * dir;
                EXPECT_NEAR((p - c.q1[i]) % c.n1, 0.0, 1e-12) << i;
                EXPECT_NEAR((p - c.other.root_point) % c.other.normal, 0.0, 1e-12) << i;
            }
        }
    }
}

TEST_F(QuadricPairs, PlanePlaneParallelThreshold) {
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    box const thousand(position(0, 0, 0), position(1000 / sqrt(3.0), 1000 / sqrt(3.0), 1000 / sqrt(3.0)));
    box const half(position(0, 0, 0), position(0.5 / sqrt(3.0), 0.5 / sqrt(3.0), 0.5 / sqrt(3.0)));
    struct Case {
        char const *what;
        double sine;  // |N1 × N2|
        box const *region;
        bool crossing;
    } const cases[] = {
        {"just below resnor, no box", 0.9e-10, nullptr, false},
        {"just above resnor, no box", 1.1e-10, nullptr, true},
        {"5e-10, no box", 5e-10, nullptr, true},
        {"5e-10, box diagonal 1000 (threshold 1e-9)", 5e-10, &thousand, false},
        {"2e-9, box diagonal 1000", 2e-9, &thousand, true},
        {"5e-7, box diagonal 0.5 (threshold resabs)", 5e-7, &half, false},
        {"2e-6, box diagonal 0.5", 2e-6, &half, true},
    };
    for (Case const &c : cases) {
        plane const other = leaning(asin(c.sine));
        box const &region = c.region ? *c.region : (box const &)NULL_REF;
        surf_surf_int *r = int_plane_plane(flat, other, region);
        ASSERT_EQ(count(r), 1) << c.what;
        if (c.crossing) {
            EXPECT_NE(r->int_curve, nullptr) << c.what;
        } else {
            expect_coincidence(r, int_tangent, c.what);  // both roots at the origin
        }
        delete_surf_surf_list(r);
    }
}

TEST_F(QuadricPairs, PlanePlane) {
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    // Coplanar with another root: equal normals tangent, opposite antitangent; apart nothing.
    surf_surf_int *r = int_plane_plane(flat, plane(position(4, -2, 0), unit_vector(0, 0, 1)));
    expect_coincidence(r, int_tangent, "equal normals");
    delete_surf_surf_list(r);
    r = int_plane_plane(flat, plane(position(4, -2, 0.5e-6), unit_vector(0, 0, -1)));
    expect_coincidence(r, int_antitangent, "opposite normals");
    delete_surf_surf_list(r);
    EXPECT_EQ(int_plane_plane(flat, plane(position(0, 0, 2e-6), unit_vector(0, 0, 1))), nullptr);

    // Crossing planes: the line lies in both and runs along N1 × N2, untrimmed by a box it
    // does not even meet.
    box const far(position(100, 100, 100), position(101, 101, 101));
    struct {
        char const *what;
        plane a, b;
    } const crossing[] = {
        {"z = 0 and x = 1", flat, plane(position(1, 5, 7), unit_vector(1, 0, 0))},
        {"x = 1 and z = 0", plane(position(1, 5, 7), unit_vector(1, 0, 0)), flat},
        {"oblique", plane(position(1, 2, 3), normalise(vector(1, 2, 2))), plane(position(-1, 0, 4), normalise(vector(0, -3, 4)))},
    };
    for (auto const &c : crossing) {
        r = intersect(c.a, c.b, far);
        expect_curve_on_both(r, c.a, c.b, c.what);
        if (r) {
            EXPECT_TRUE(r->int_curve->param_range().unbounded()) << c.what;
            EXPECT_EQ(r->split_count, 0) << c.what;
            EXPECT_EQ(r->int_curve->type(), 1) << c.what;
        }
        delete_surf_surf_list(r);
    }
}

TEST_F(QuadricPairs, PlaneSphere) {
    sphere const ball(position(1, 2, 3), 2.0);
    sphere const bubble(position(1, 2, 3), -2.0);
    plane const touching_above(position(0, 0, 5 + 0.5e-6), unit_vector(0, 0, 1));
    plane const cutting(position(0, 0, 5 - 2e-6), unit_vector(0, 0, 1));
    plane const missing(position(0, 0, 5 + 2e-6), unit_vector(0, 0, 1));

    // Within resabs of touching: a point at the foot; deeper: a circle.
    surf_surf_int *r = intersect(touching_above, ball);
    ASSERT_EQ(count(r), 1);
    EXPECT_EQ(r->int_curve, nullptr);
    EXPECT_NEAR((r->start_term->point - position(1, 2, 5 + 0.5e-6)).len(), 0.0, 1e-12);
    delete_surf_surf_list(r);
    r = intersect(cutting, ball);
    ASSERT_EQ(count(r), 1);
    ASSERT_NE(r->int_curve, nullptr);
    auto const *circle = static_cast<ellipse const *>(r->int_curve);
    EXPECT_NEAR(circle->major_axis.len(), sqrt(4.0 - (2 - 2e-6) * (2 - 2e-6)), 1e-9);
    EXPECT_NEAR((circle->centre - position(1, 2, 5 - 2e-6)).len(), 0.0, 1e-12);
    delete_surf_surf_list(r);
    EXPECT_EQ(intersect(missing, ball), nullptr);

    // Circles run along N1 × N2 in either order and for the hollow sphere, which reverses them.
    plane const mid(position(0, 0, 3.5), normalise(vector(0.2, 0, 1)));
    struct {
        char const *what;
        surface const &a, &b;
    } const circles[] = {
        {"plane, sphere", mid, ball},
        {"sphere, plane", ball, mid},
        {"plane, hollow sphere", mid, bubble},
        {"hollow sphere, plane", bubble, mid},
    };
    for (auto const &c : circles) {
        r = intersect(c.a, c.b);
        expect_curve_on_both(r, c.a, c.b, c.what);
        delete_surf_surf_list(r);
    }
    r = intersect(mid, ball);
    surf_surf_int *h = intersect(mid, bubble);
    ASSERT_TRUE(r && h);
    EXPECT_NEAR(static_cast<ellipse const *>(r->int_curve)->normal % static_cast<ellipse const *>(h->int_curve)->normal,
                -1.0, 1e-12);
    delete_surf_surf_list(r);
    delete_surf_surf_list(h);

    // Touching codes: a solid sphere in front of the plane, and behind it, in both orders.
    plane const floor_(position(0, 0, 1), unit_vector(0, 0, 1));
    plane const ceiling(position(0, 0, 5), unit_vector(0, 0, 1));
    position const bottom(1, 2, 1), top(1, 2, 5);
    r = intersect(floor_, ball);
    expect_point(r, bottom, int_antitangent, OUT, OUT, "sphere in front");
    delete_surf_surf_list(r);
    r = intersect(ball, floor_);
    expect_point(r, bottom, int_antitangent, OUT, OUT, "sphere in front, reversed");
    delete_surf_surf_list(r);
    r = intersect(ceiling, ball);
    expect_point(r, top, int_tangent, OUT, IN, "sphere behind");
    delete_surf_surf_list(r);
    r = intersect(ball, ceiling);
    expect_point(r, top, int_tangent, IN, OUT, "sphere behind, reversed");
    delete_surf_surf_list(r);
    r = intersect(ceiling, bubble);
    expect_point(r, top, int_antitangent, IN, IN, "hollow sphere behind");
    delete_surf_surf_list(r);
    // The point record got its surface parameters from the dispatch.
    r = intersect(ball, ceiling);
    ASSERT_TRUE(r && r->start_term);
    EXPECT_TRUE(r->start_term->params_known);
    EXPECT_NEAR((ball.eval_position(r->start_term->uv1) - top).len(), 0.0, 1e-9);
    EXPECT_NEAR((ceiling.eval_position(r->start_term->uv2) - top).len(), 0.0, 1e-9);
    delete_surf_surf_list(r);
}

// A raise at the allocation of the circle's record (the interrupt poll it makes, found by
// walking the allocations' count) leaves nothing taken (the fixture and the sanitizer build
// check); without the raise the circle is the one made with no poll due.
TEST_F(QuadricPairs, SphereCircleRaisedAtItsRecord) {
    sphere const a(position(0, 0, 0), 2.0), b(position(1.5, 0.5, 0), 1.0);
    surf_surf_int *plain = int_sphere_sphere(a, b, NULL_REF);
    ASSERT_NE(plain, nullptr);
    ellipse const want = *static_cast<ellipse const *>(plain->int_curve);
    delete_surf_surf_list(plain);
    int raised = 0, made = 0;
    for (int phase = 990; phase <= 1001; ++phase) {
        obri_test::poll_injection inject(obri_test::poll_phase{0, 0, phase});
        obri_test::checks_left = 1;
        surf_surf_int *r = nullptr;
        int const err = raised_by([&] { r = int_sphere_sphere(a, b, NULL_REF); });
        if (err != 0) {
            EXPECT_EQ(err, MATH_DOMAIN) << phase;
            EXPECT_EQ(r, nullptr) << phase;
            ++raised;
            continue;
        }
        ASSERT_NE(r, nullptr) << phase;
        ellipse const &got = *static_cast<ellipse const *>(r->int_curve);
        EXPECT_EQ((got.centre - want.centre).len(), 0.0) << phase;
        EXPECT_EQ((got.normal - want.normal).len(), 0.0) << phase;
        EXPECT_EQ((got.major_axis - want.major_axis).len(), 0.0) << phase;
        EXPECT_EQ(got.radius_ratio, 1.0) << phase;
        delete_surf_surf_list(r);
        ++made;
    }
    EXPECT_GT(raised, 0);
    EXPECT_GT(made, 0);
}

TEST_F(QuadricPairs, SphereSphere) {
    sphere const one(position(0, 0, 0), 1.0);
    // Crossing circles, along N1 × N2 for every hollow combination and the plane of the circle
    // beyond the second centre when the second radius is much smaller.
    struct {
        char const *what;
        sphere a, b;
        double plane_x;  // of the circle, the centres on the x axis
    } const circles[] = {
        {"two solid", sphere(position(0, 0, 0), 1.0), sphere(position(1.5, 0, 0), 1.0), 0.75},
        {"first hollow", sphere(position(0, 0, 0), -1.0), sphere(position(1.5, 0, 0), 1.0), 0.75},
        {"second hollow", sphere(position(0, 0, 0), 1.0), sphere(position(1.5, 0, 0), -1.0), 0.75},
        {"both hollow", sphere(position(0, 0, 0), -1.0), sphere(position(1.5, 0, 0), -1.0), 0.75},
        {"plane beyond the second centre", sphere(position(0, 0, 0), 2.0), sphere(position(1.9, 0, 0), 0.5),
         (1.9 * 1.9 + 4 - 0.25) / 3.8},
        {"plane before the first centre", sphere(position(0, 0, 0), 0.5), sphere(position(1.9, 0, 0), 2.0),
         (1.9 * 1.9 + 0.25 - 4) / 3.8},
    };
    for (auto const &c : circles) {
        surf_surf_int *r = intersect(c.a, c.b, box(position(-5, -5, -5), position(5, 5, 5)));
        expect_curve_on_both(r, c.a, c.b, c.what);
        if (r) {
            EXPECT_NEAR(static_cast<ellipse const *>(r->int_curve)->centre.x(), c.plane_x, 1e-12) << c.what;
            EXPECT_EQ(r->split_count, 0) << c.what;
        }
        delete_surf_surf_list(r);
    }

    struct {
        char const *what;
        sphere a, b;
        position at;
        int kind, first, second;
    } const touching[] = {
        {"solid spheres touching outside", one, sphere(position(3, 0, 0), 2.0), position(1, 0, 0), int_antitangent,
         OUT, OUT},
        {"small solid inside a large one", sphere(position(1, 0, 0), 1.0), sphere(position(0, 0, 0), 2.0),
         position(2, 0, 0), int_tangent, IN, OUT},
        {"large solid about a small one", sphere(position(0, 0, 0), 2.0), sphere(position(1, 0, 0), 1.0),
         position(2, 0, 0), int_tangent, OUT, IN},
        {"solid touching a hollow outside", one, sphere(position(3, 0, 0), -2.0), position(1, 0, 0), int_tangent,
         IN, OUT},
        // Radii 1 and 1 + 0.4e-6 with centres 1.2e-6 apart: the second contains the first and
        // touches it within resabs on the far side from its centre.
        {"nearly equal radii touching inside", one, sphere(position(1.2e-6, 0, 0), 1.0 + 0.4e-6), position(-1, 0, 0),
         int_tangent, IN, OUT},
    };
    for (auto const &c : touching) {
        surf_surf_int *r = intersect(c.a, c.b);
        expect_point(r, c.at, c.kind, c.first, c.second, c.what);
        if (r && r->start_term) {
            EXPECT_LT(off(c.a, r->start_term->point), resabs) << c.what;
            EXPECT_LT(off(c.b, r->start_term->point), resabs) << c.what;
        }
        delete_surf_surf_list(r);
    }

    // Concentric: equal radii coincide, apart radii give nothing; so do spheres far apart.
    surf_surf_int *r = int_sphere_sphere(one, sphere(position(0.5e-6, 0, 0), 1.0 + 0.5e-6), NULL_REF);
    expect_coincidence(r, int_tangent, "concentric equal");
    delete_surf_surf_list(r);
    r = int_sphere_sphere(one, sphere(position(0, 0, 0), -1.0), NULL_REF);
    expect_coincidence(r, int_antitangent, "concentric equal, one hollow");
    delete_surf_surf_list(r);
    EXPECT_EQ(intersect(one, sphere(position(0, 0, 0), 2.0)), nullptr);
    EXPECT_EQ(intersect(one, sphere(position(5, 0, 0), 2.0)), nullptr);
}
