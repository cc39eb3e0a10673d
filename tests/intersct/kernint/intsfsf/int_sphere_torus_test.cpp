// A sphere against a torus: centred on the axis (circles, tangent circles, apex points),
// centred on the spine (the minor circle or nothing), the traced shapes of the great circle,
// the misses named by the trace, the order of the pair and the errors.

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kernint/intsfsf/int_sphere_torus.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/intsfsf/torus_section_check.h"

namespace {

using SphereTorus = CrossingsTest;
using namespace torus_check;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);

torus const doughnut(position(0, 0, 0), zax, 3.0, 1.0);
torus const apple(position(0, 0, 0), zax, 0.5, 1.0);
torus const lemon(position(0, 0, 0), zax, -0.5, 1.0);

void expect_orders(sphere const &sp, torus const &t, double tol, char const *what, bool sense = true) {
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{int_sphere_torus(sp, t, rev)};
        if (rev)
            expect_sections(got.l, t, sp, tol, what, sense);
        else
            expect_sections(got.l, sp, t, tol, what, sense);
    }
}

ellipse const &circ(surf_surf_int const *r) { return *static_cast<ellipse const *>(r->int_curve); }

TEST_F(SphereTorus, OnTheAxisCuttingTheTube) {
    sphere const sp(position(0, 0, 0.5), 3.0);
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{int_sphere_torus(sp, doughnut, rev)};
        ASSERT_EQ(count(got.l), 2);
        EXPECT_LT(circ(got.l).normal % circ(got.l->next).normal, 0.0);
    }
    expect_orders(sp, doughnut, 1e-9, "axis");
}

// Through the upper apex of an apple: that circle is a point on the axis.
TEST_F(SphereTorus, OnTheAxisThroughAnApex) {
    double const D = apple.apex_dist();
    sphere const sp(position(0, 0, -1), 1.0 + D);
    list_owner got{int_sphere_torus(sp, apple, 0)};
    int points = 0, curves = 0;
    for (surf_surf_int const *r = got.l; r; r = r->next) {
        if (r->int_curve) {
            ++curves;
        } else {
            ++points;
            EXPECT_NEAR((r->start_term->point - position(0, 0, D)).len(), 0.0, 1e-6);
        }
    }
    EXPECT_EQ(points, 1);
    EXPECT_EQ(curves, 1);
    expect_sections(got.l, sp, apple, 1e-9, "apex");
}

TEST_F(SphereTorus, OuterAndInnerTangency) {
    position const S(0, 0, 4);
    double const L = 5.0;  // from S to the spine circle
    sphere const outer(S, L - 1.0), inner(S, L + 1.0);
    for (int rev = 0; rev < 2; ++rev) {
        list_owner o{int_sphere_torus(outer, doughnut, rev)};
        ASSERT_EQ(count(o.l), 1);
        EXPECT_EQ(o.l->int_kind, int_antitangent);
        ASSERT_NE(o.l->aux_surface, nullptr);
        EXPECT_EQ(o.l->aux_surface->type(), 1);
        list_owner i{int_sphere_torus(inner, doughnut, rev)};
        ASSERT_EQ(count(i.l), 1);
        EXPECT_EQ(i.l->int_kind, int_tangent);
        ASSERT_NE(i.l->aux_surface, nullptr);
    }
    expect_orders(outer, doughnut, 1e-9, "outer tangency");
    expect_orders(inner, doughnut, 1e-9, "inner tangency");
    list_owner o_lemon{int_sphere_torus(sphere(position(0, 0, 1), sqrt(1.25) - 1.0), lemon, 0)};
    EXPECT_EQ(o_lemon.l, nullptr);
    // Inner tangency of a larger sphere: nothing for a lemon; of a smaller one: nothing for an
    // apple.
    list_owner i_lemon{int_sphere_torus(sphere(position(0, 0, 1), sqrt(1.25) + 1.0), lemon, 0)};
    EXPECT_EQ(i_lemon.l, nullptr);
    double const La = sqrt(0.25 + 0.04);
    list_owner i_apple{int_sphere_torus(sphere(position(0, 0, 0.2), 1.0 - La), apple, 0)};
    EXPECT_EQ(i_apple.l, nullptr);
}

// A sphere of the tube's radius on the spine: the minor circle; for an apple the arc between
// the apexes. Smaller: nothing (a lemon's smaller spheres follow).
TEST_F(SphereTorus, OnTheSpine) {
    list_owner d{int_sphere_torus(sphere(position(3, 0, 0), 1.0), doughnut, 0)};
    ASSERT_EQ(count(d.l), 1);
    EXPECT_EQ(d.l->start_term, nullptr);
    EXPECT_EQ(d.l->int_kind, int_tangent);
    expect_sections(d.l, sphere(position(3, 0, 0), 1.0), doughnut, 1e-9, "spine", false);
    list_owner a{int_sphere_torus(sphere(position(0, 0.5, 0), 1.0), apple, 0)};
    ASSERT_EQ(count(a.l), 1);
    ASSERT_NE(a.l->start_term, nullptr);
    ASSERT_NE(a.l->end_term, nullptr);
    expect_sections(a.l, sphere(position(0, 0.5, 0), 1.0), apple, 1e-9, "apple spine", false);
    list_owner small{int_sphere_torus(sphere(position(3, 0, 0), 0.9), doughnut, 0)};
    EXPECT_EQ(small.l, nullptr);
}

// The signed distance to a lemon about the z axis through the origin (R < 0 < r + R): the
// solid of revolution of the disc about (R, 0) in the meridian half-plane; beyond its arc's
// ends the nearest point is an apex.
double lemon_distance(position const &p, double R, double r) {
    double const rho = hypot(p.x(), p.y()), z = p.z();
    double const to_centre = hypot(rho - R, z);
    if (to_centre <= r || R + r * (rho - R) / to_centre >= 0.0)
        return to_centre - r;
    double const h = sqrt(r * r - R * R);
    return fmin(hypot(rho, z - h), hypot(rho, z + h));
}

// A sphere on a lemon's spine circle and smaller than the tube. The lemon's points come nearer
// the spine than the tube's radius, so such a sphere may cross it. A dense search of the
// sphere's distance to the lemon finds where it crosses: the answer's curves lie on both and
// pass through every crossing found, and the answer is null only when the search finds none.
TEST_F(SphereTorus, SmallerSpheresOnALemonsSpine) {
    struct row {
        double R, Rs;
    } const rows[] = {{-0.5, 0.9}, {-0.5, 0.3}, {-0.5, 0.05}, {-0.6, 0.5}, {-0.6, 0.9}, {-0.6, 0.1}, {-0.3, 0.2}};
    for (row const &c : rows) {
        torus const lem(position(0, 0, 0), zax, c.R, 1.0);
        for (double turn : {0.0, 2.0}) {
            position const S(-c.R * cos(turn), -c.R * sin(turn), 0);
            sphere const sp(S, c.Rs);
            std::string const what = "R " + std::to_string(c.R) + " Rs " + std::to_string(c.Rs);
            // The crossings of the sphere's meridians with the lemon, refined by bisection.
            std::vector<position> crossings;
            int const n = 90;
            auto on_sphere = [&](double th, double ph) {
                return S + c.Rs * vector(sin(th) * cos(ph), sin(th) * sin(ph), cos(th));
            };
            for (int j = 0; j < n; ++j) {
                double const ph = 6.2831853071796 * j / n;
                for (int i = 0; i < n; ++i) {
                    double a = 3.1415926535898 * i / n, b = 3.1415926535898 * (i + 1) / n;
                    double fa = lemon_distance(on_sphere(a, ph), c.R, 1.0);
                    if ((fa < 0) == (lemon_distance(on_sphere(b, ph), c.R, 1.0) < 0))
                        continue;
                    for (int k = 0; k < 60; ++k) {
                        double const m = 0.5 * (a + b), fm = lemon_distance(on_sphere(m, ph), c.R, 1.0);
                        if ((fm < 0) == (fa < 0)) {
                            a = m;
                            fa = fm;
                        } else {
                            b = m;
                        }
                    }
                    crossings.push_back(on_sphere(0.5 * (a + b), ph));
                }
            }
            for (int rev = 0; rev < 2; ++rev) {
                list_owner got{int_sphere_torus(sp, lem, rev)};
                if (crossings.empty()) {
                    EXPECT_EQ(got.l, nullptr) << what;
                    continue;
                }
                ASSERT_NE(got.l, nullptr) << what << ": " << crossings.size() << " crossings found";
                if (rev)
                    expect_sections(got.l, lem, sp, 1e-6, what.c_str());
                else
                    expect_sections(got.l, sp, lem, 1e-6, what.c_str());
                std::vector<position> along;
                for (surf_surf_int const *r = got.l; r; r = r->next) {
                    if (!r->int_curve)
                        continue;
                    interval const range = record_range(r);
                    for (int k = 0; k <= 4000; ++k)
                        along.push_back(r->int_curve->eval_position(range.start_pt() +
                                                                    (range.end_pt() - range.start_pt()) * k / 4000));
                }
                double worst = 0;
                for (position const &x : crossings) {
                    double nearest = 1e300;
                    for (position const &y : along)
                        nearest = fmin(nearest, (x - y).len());
                    worst = fmax(worst, nearest);
                }
                EXPECT_LT(worst, 2e-3) << what << " rev " << rev;
            }
        }
    }
}

// A sphere equal to a torus without major radius: no division by Rs - |r|; the minor circle.
TEST_F(SphereTorus, InnerTangencyWithoutDivisor) {
    torus const ball_like(position(0, 0, 0), zax, 0.0, 1.0);
    list_owner got{int_sphere_torus(sphere(position(0, 0, 0), 1.0), ball_like, 0)};
    ASSERT_EQ(count(got.l), 1);
    ASSERT_NE(got.l->int_curve, nullptr);
    EXPECT_NEAR(circ(got.l).major_axis.len(), 1.0, 1e-12);
    expect_sections(got.l, sphere(position(0, 0, 0), 1.0), ball_like, 1e-6, "no divisor", false);
}

// Misses, each named by the trace.
TEST_F(SphereTorus, MissesNamed) {
    struct row {
        sphere sp;
        char const *word;
    } const rows[] = {
        {sphere(position(10, 0, 0), 1.0), "disjoint\n"},
        {sphere(position(3, 0, 0.1), 0.5), "sphere inside torus\n"},
        {sphere(position(0.1, 0, 0), 10.0), "torus inside sphere\n"},
    };
    for (row const &c : rows) {
        captured_text out;
        FILE *was = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        intsfsf_module().level = DEBUG_DETAILS;
        surf_surf_int *got = int_sphere_torus(c.sp, doughnut, 0);
        intsfsf_module().level = DEBUG_OFF;
        set_debug_file_ptr(was);
        EXPECT_EQ(got, nullptr) << c.word;
        delete_surf_surf_list(got);
        EXPECT_NE(out.text().find(std::string("\tint_sph_tor_0: ") + c.word), std::string::npos) << c.word;
    }
}

// Touching at two points across the axis: four arcs through both.
TEST_F(SphereTorus, TwoTouchingPointsAcrossTheAxis) {
    sphere const sp(position(-1, 0, 0), 3.0);
    for (int rev = 0; rev < 2; ++rev) {
        list_owner got{int_sphere_torus(sp, doughnut, rev)};
        ASSERT_EQ(count(got.l), 4);
        for (surf_surf_int const *r = got.l; r; r = r->next) {
            ASSERT_NE(r->start_term, nullptr);
            ASSERT_NE(r->end_term, nullptr);
        }
    }
    expect_orders(sp, doughnut, 1e-7, "double tangency");
}

// Off the axis, traced: across the hole, a bite of the side, a ring of an apple.
TEST_F(SphereTorus, OffTheAxisTraced) {
    struct row {
        sphere sp;
        torus const *t;
        char const *what;
    } const rows[] = {
        {sphere(position(0.3, 0, 0.2), 3.0), &doughnut, "double major ring"},
        {sphere(position(4.2, 0, 0.3), 0.8), &doughnut, "side bite"},
        {sphere(position(-1.5, 0, 0.2), 3.0), &doughnut, "double minor ring"},
        {sphere(position(0.3, 0, 1.0), 1.0), &apple, "single ring"},
        {sphere(position(-2, 0, 0), 4.0), &doughnut, "figure of eight"},
        {sphere(position(-0.5, 0, 0), 2.5), &doughnut, "folded figure of eight"},
        {sphere(position(0.6, 0, apple.apex_dist() + 0.8), 1.0), &apple, "heart"},
        {sphere(position(0.2, 0, lemon.apex_dist() - 0.2), sqrt(0.08)), &lemon, "pear"},
    };
    for (row const &c : rows) {
        captured_text out;
        FILE *was = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        intsfsf_module().level = DEBUG_DETAILS;
        list_owner got{int_sphere_torus(c.sp, *c.t, 0)};
        intsfsf_module().level = DEBUG_OFF;
        set_debug_file_ptr(was);
        // The case word follows the worker's name, or the trace of the directions found.
        std::string const text = out.text(), word = std::string(c.what) + "\n";
        EXPECT_TRUE(text.find(": " + word) != std::string::npos || text.find("\n" + word) != std::string::npos)
            << c.what << text.substr(0, 400);
        EXPECT_NE(got.l, nullptr) << c.what;
        expect_orders(c.sp, *c.t, 1e-5, c.what);
    }
}

// The sphere's curvature equal to one principal curvature at the touching point: one
// direction, neither a crossing nor an isolated point.
TEST_F(SphereTorus, SingleDirectionRaises) {
    sphere const sp(position(0, 0, 0), 4.0);
    curve_surf_int *rec = new curve_surf_int(nullptr, position(4, 0, 0), 0.0, cur_surf_out_tangent);
    EXPECT_EQ(raised_by([&] { delete_surf_surf_list(int_sph_tor_1(sp, doughnut, 0, NULL_REF, rec, xax)); }),
              BAD_TAN_DIR);
}

TEST_F(SphereTorus, DispatchBothOrders) {
    sphere const sp(position(0, 0, 4), 4.0);
    list_owner a{int_surf_surf(sp, nullptr, NULL_REF, doughnut, nullptr, NULL_REF)};
    list_owner b{int_surf_surf(doughnut, nullptr, NULL_REF, sp, nullptr, NULL_REF)};
    ASSERT_EQ(count(a.l), 1);
    ASSERT_EQ(count(b.l), 1);
    EXPECT_EQ(a.l->left_containment[0], b.l->left_containment[1]);
    EXPECT_EQ(a.l->left_containment[1], b.l->left_containment[0]);
    EXPECT_EQ(a.l->aux_left_sides[0], b.l->aux_left_sides[1]);
    EXPECT_EQ(a.l->aux_left_sides[1], b.l->aux_left_sides[0]);
}

}  // namespace

namespace {

// Hollow spheres and tori: every curve still lies on both and follows the pair's sense.
TEST_F(SphereTorus, HollowFormsKeepTheSense) {
    sphere const spheres[] = {sphere(position(0, 0, 0.5), 3.0), sphere(position(0.3, 0, 0.2), 3.0),
                              sphere(position(4.2, 0, 0.3), 0.8), sphere(position(-1, 0, 0), 3.0)};
    for (sphere sp : spheres) {
        for (int hs = 0; hs < 2; ++hs) {
            for (int ht = 0; ht < 2; ++ht) {
                sphere s(sp);
                if (hs)
                    s.negate();
                torus t(doughnut);
                if (ht)
                    t.negate();
                expect_orders(s, t, 1e-5, ht ? (hs ? "both hollow" : "hollow torus") : (hs ? "hollow sphere" : "solid"));
            }
        }
    }
}

}  // namespace

