// The surface-surface intersection entry: whole intersections on spline forms against closed
// forms, the widened box and parameter ranges, the caller's hints, offsets of one surface,
// and errors raised from inside.

#include <math.h>
#include <stdint.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs2_curve.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/two_param/terminator.h"
#include "tests/intersct/kernint/march/ssi_support.h"
#include "tests/support/raising_poll.h"

using namespace ssi_test;

namespace {

// The sphere of radius r about c: u the latitude from -pi/2 to pi/2 (poles at both u ends),
// v the longitude, exact rational arcs.
surface *spline_sphere(position const &c, double r) {
    double const half_pi = 1.5707963267948966;
    bs3_curve arc = bs3_curve_make_ellipse(c, vector(0, -1, 0), vector(r, 0, 0), 1.0, -half_pi, half_pi);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(arc, c, unit_vector(0, 0, 1), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(arc);
    return new spline(s);
}

struct records {
    surf_surf_int *head = nullptr;
    explicit records(surf_surf_int *h) : head(h) {}
    ~records() {
        while (head) {
            surf_surf_int *n = head->next;
            delete head;
            head = n;
        }
    }
    records(records const &) = delete;
    records &operator=(records const &) = delete;
    int count() const {
        int n = 0;
        for (surf_surf_int *r = head; r; r = r->next)
            ++n;
        return n;
    }
};

// The largest distance from the closed form over samples of the record's curve.
double worst_error(surf_surf_int const &r, std::function<double(position const &)> const &off) {
    interval const rg = r.int_curve->param_range();
    double worst = 0;
    for (int i = 0; i <= 64; ++i) {
        position const P = r.int_curve->eval_position(rg.start_pt() + rg.length() * i / 64.0);
        worst = fmax(worst, off(P));
    }
    return worst;
}

int list_length(HELP_POINT const *h) {
    int n = 0;
    for (; h; h = h->next())
        ++n;
    return n;
}

// The saddle z = xy over [-1, 1] x [-1, 1] as a spline: it meets the plane z = 0 in the two
// axes, which cross at the origin where the two surfaces touch.
surface *spline_saddle() {
    std::vector<position> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const x = -1 + 2 * i / 3.0, y = -1 + 2 * j / 3.0;
            P.push_back(position(x, y, x * y));
        }
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
}

patch torus_patch_whole() {
    torus *t = new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    return patch(t, par_box(interval(0.0, two_pi), interval(0.0, two_pi)));
}

bool all_coincident(surf_surf_int const &r) {
    return r.left_containment[0] == surf_coincident && r.left_containment[1] == surf_coincident &&
           r.right_containment[0] == surf_coincident && r.right_containment[1] == surf_coincident;
}

}  // namespace

TEST_F(SsiTest, EntryFindsTheClosedFormCurves) {
    double const fitol = 1e-4;
    struct Case {
        char const *what;
        std::function<surface *()> a, b;
        int records;
        std::function<double(position const &)> off;  // distance from the closed form
        bool closed;
    } const cases[] = {
        {"plane through a cylinder of radius 2: one closed circle",
         [] { return spline_plane(position(-3, -3, 0.25), vector(6, 0, 0), vector(0, 6, 0)); },
         [] { return spline_cylinder(2.0, -1.0, 1.0); }, 1,
         [](position const &p) { return fabs(p.z() - 0.25) + fabs(hypot(p.x(), p.y()) - 2.0); }, true},
        {"cylinder of radius 2 through a plane (swapped)", [] { return spline_cylinder(2.0, -1.0, 1.0); },
         [] { return spline_plane(position(-3, -3, 0.25), vector(6, 0, 0), vector(0, 6, 0)); }, 1,
         [](position const &p) { return fabs(p.z() - 0.25) + fabs(hypot(p.x(), p.y()) - 2.0); }, true},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> a(c.a()), b(c.b());
        records r(d3_sf_sf_int(*a, *b, big_box(), fitol, nullptr, 5, 0, 0.0, 0.0));
        ASSERT_EQ(r.count(), c.records) << c.what;
        for (surf_surf_int *s = r.head; s; s = s->next) {
            ASSERT_NE(s->int_curve, nullptr) << c.what;
            EXPECT_LT(worst_error(*s, c.off), 2 * fitol) << c.what;
            if (c.closed) {
                interval const rg = s->int_curve->param_range();
                EXPECT_LT((s->int_curve->eval_position(rg.start_pt()) - s->int_curve->eval_position(rg.end_pt())).len(),
                          fitol)
                    << c.what;
            }
        }
    }
}

TEST_F(SsiTest, EntryFindsALoopTouchingNoBoundary) {
    double const fitol = 1e-4;
    std::unique_ptr<surface> a(spline_sphere(position(0, 0, 0), 1.0)), b(spline_sphere(position(0, 0, 1), 1.0));
    records r(d3_sf_sf_int(*a, *b, big_box(), fitol, nullptr, 5, 0, 0.0, 0.0));
    ASSERT_EQ(r.count(), 1);
    ASSERT_NE(r.head->int_curve, nullptr);
    EXPECT_LT(worst_error(*r.head,
                          [](position const &p) { return fabs(p.z() - 0.5) + fabs(hypot(p.x(), p.y()) - sqrt(0.75)); }),
              2 * fitol);
}

namespace {

// The parabola y = 1 - x^2 for x in [-1, 1] (a quadratic Bezier piece, exactly) extruded along
// z from 0 to 1 as a spline net: u along the curve, v up.
surface *parabola_extrusion() {
    position const c[3] = {position(-1, 0, 0), position(0, 2, 0), position(1, 0, 0)};
    std::vector<position> P;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            P.push_back(c[i] + vector(0, 0, j));
    double const ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 1, 0, 0, 0, 2, P.data(), nullptr, 0.0, 6, ku, 4, kv, 0.0));
}

// Half the unit circle about the z axis (y >= 0) swept up to z = 1: a sum surface.
surface *half_cylinder_sum() {
    ellipse const arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    straight const up(position(0, 0, 0), unit_vector(0, 0, 1), 1.0);
    return new spline(new sum_spl_sur(arc, up, interval(0.0, 3.141592653589793), interval(0.0, 1.0)));
}

}  // namespace

// Without a box the plane is unbounded: its ranges are limited by the other surface, and the
// section of an extrusion by the plane z = 1/2 comes back whole, in either order.
TEST_F(SsiTest, EntryWithoutABoxFindsTheSectionOfAnExtrusion) {
    double const fitol = 1e-4;
    plane const mid(position(0, 0, 0.5), unit_vector(0, 0, 1));
    struct Case {
        char const *what;
        std::function<surface *()> make;
        std::function<double(position const &)> off;  // distance from the section's closed form
        position end0, end1;                          // the section's ends
    } const cases[] = {
        {"a spline net extruding a parabola", parabola_extrusion,
         [](position const &p) { return fabs(p.z() - 0.5) + fabs(p.y() - (1 - p.x() * p.x())); },
         position(-1, 0, 0.5), position(1, 0, 0.5)},
        {"a sum surface sweeping half a circle", half_cylinder_sum,
         [](position const &p) { return fabs(p.z() - 0.5) + fabs(hypot(p.x(), p.y()) - 1) + fmax(0.0, -p.y()); },
         position(1, 0, 0.5), position(-1, 0, 0.5)},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> ex(c.make());
        for (int plane_first : {0, 1}) {
            std::string const what = std::string(c.what) + (plane_first ? ", plane first" : ", extrusion first");
            records r(plane_first ? d3_sf_sf_int(mid, *ex, NULL_REF, fitol, nullptr, 5, 0, 0.0, 0.0)
                                  : d3_sf_sf_int(*ex, mid, NULL_REF, fitol, nullptr, 5, 0, 0.0, 0.0));
            ASSERT_EQ(r.count(), 1) << what;
            ASSERT_NE(r.head->int_curve, nullptr) << what;
            EXPECT_LT(worst_error(*r.head, c.off), 2 * fitol) << what;
            interval const rg = r.head->int_curve->param_range();
            position const a = r.head->int_curve->eval_position(rg.start_pt()),
                           b = r.head->int_curve->eval_position(rg.end_pt());
            double const ends = fmin((a - c.end0).len() + (b - c.end1).len(), (a - c.end1).len() + (b - c.end0).len());
            EXPECT_LT(ends, 2 * fitol) << what << ": the whole section, end to end";
        }
    }
}

TEST_F(SsiTest, EntryBoxIsWidenedOnlyWhereThin) {
    double const w = 5 * resabs;
    struct Case {
        char const *what;
        box in;
        int completeness;
        box out;
    } const cases[] = {
        {"flat in z, completeness 5: left alone", box(position(0, 0, 1), position(2, 3, 1)), 5,
         box(position(0, 0, 1), position(2, 3, 1))},
        {"flat in z, completeness 1: widened in z only", box(position(0, 0, 1), position(2, 3, 1)), 1,
         box(position(0, 0, 1 - w), position(2, 3, 1 + w))},
        {"thin in x (2 resabs): widened with any completeness", box(position(0, 0, 0), position(2 * resabs, 3, 4)), 5,
         box(position(-w, 0, 0), position(2 * resabs + w, 3, 4))},
        {"a point, completeness 1: widened in all three", box(position(1, 2, 3)), 1,
         box(position(1 - w, 2 - w, 3 - w), position(1 + w, 2 + w, 3 + w))},
        {"thicker than 5 resabs everywhere: unchanged", box(position(0, 0, 0), position(6 * resabs, 1, 1)), 1,
         box(position(0, 0, 0), position(6 * resabs, 1, 1))},
    };
    for (Case const &c : cases) {
        box const b = d3_sf_sf_int_box(c.in, c.completeness);
        for (int i = 0; i < 3; ++i) {
            interval const g = i == 0 ? b.x_range() : i == 1 ? b.y_range() : b.z_range();
            interval const e = i == 0 ? c.out.x_range() : i == 1 ? c.out.y_range() : c.out.z_range();
            EXPECT_EQ(g.start_pt(), e.start_pt()) << c.what << " axis " << i;
            EXPECT_EQ(g.end_pt(), e.end_pt()) << c.what << " axis " << i;
        }
    }
}

TEST_F(SsiTest, EntryWidensAPlanesRangesOnly) {
    box const bx(position(-1, -2, -3), position(1, 2, 3));
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    par_box const pb = d3_sf_sf_int_par_box(pl, bx);
    par_box const raw = pl.param_range(bx);
    ASSERT_TRUE(raw.u_range().finite() && raw.v_range().finite());
    EXPECT_NEAR(pb.u_range().start_pt(), raw.u_range().start_pt() - 0.05, 1e-15);
    EXPECT_NEAR(pb.u_range().end_pt(), raw.u_range().end_pt() + 0.05, 1e-15);
    EXPECT_NEAR(pb.v_range().start_pt(), raw.v_range().start_pt() - 0.05, 1e-15);
    EXPECT_NEAR(pb.v_range().end_pt(), raw.v_range().end_pt() + 0.05, 1e-15);
    // Any other surface keeps its own range for the box.
    std::unique_ptr<surface> cy(spline_cylinder(2.0, -1.0, 1.0));
    par_box const cb = d3_sf_sf_int_par_box(*cy, bx), craw = cy->param_range(bx);
    EXPECT_EQ(cb.u_range().start_pt(), craw.u_range().start_pt());
    EXPECT_EQ(cb.u_range().end_pt(), craw.u_range().end_pt());
    EXPECT_EQ(cb.v_range().start_pt(), craw.v_range().start_pt());
    EXPECT_EQ(cb.v_range().end_pt(), craw.v_range().end_pt());
}

TEST_F(SsiTest, EntryGivesNothingForOffsetsOfOneSurface) {
    std::unique_ptr<surface> base(spline_cylinder(2.0, -1.0, 1.0));
    std::unique_ptr<surface> off1(new spline(new off_spl_sur(*base, 0.5, nullptr)));
    std::unique_ptr<surface> off2(new spline(new off_spl_sur(*base, -0.25, nullptr)));
    std::unique_ptr<surface> other(spline_plane(position(-3, -3, 0.25), vector(6, 0, 0), vector(0, 6, 0)));
    struct Case {
        char const *what;
        surface const *a, *b;
        int records;
    } const cases[] = {
        {"an offset against its progenitor", off1.get(), base.get(), 0},
        {"the progenitor against its offset", base.get(), off1.get(), 0},
        {"two offsets of one surface", off1.get(), off2.get(), 0},
        {"an offset against another surface: its circle", off1.get(), other.get(), 1},
    };
    for (Case const &c : cases) {
        records r(d3_sf_sf_int(*c.a, *c.b, big_box(), 1e-4, nullptr, 5, 0, 0.0, 0.0));
        EXPECT_EQ(r.count(), c.records) << c.what;
    }
}

TEST_F(SsiTest, HelpPointCopiesAllSixFields) {
    help_point tail(position(9, 9, 9), par_pos(0, 0), par_pos(0, 0), hp_exit, 0, nullptr);
    help_point const a(position(1, 2, 3), par_pos(0.1, 0.2), par_pos(0.3, 0.4), hp_turning_point, 1, &tail);
    help_point b(a);
    help_point c(position(0, 0, 0), par_pos(0, 0), par_pos(0, 0), hp_entry, 0, nullptr);
    c = a;
    for (help_point const *h : {&b, &c}) {
        EXPECT_EQ(h->point.x(), 1);
        EXPECT_EQ(h->point.y(), 2);
        EXPECT_EQ(h->point.z(), 3);
        EXPECT_EQ(h->uv0.u, 0.1);
        EXPECT_EQ(h->uv0.v, 0.2);
        EXPECT_EQ(h->uv1.u, 0.3);
        EXPECT_EQ(h->uv1.v, 0.4);
        EXPECT_EQ(h->type, hp_turning_point);
        EXPECT_EQ(h->on_boundary, 1);
        EXPECT_EQ(h->next, &tail) << "a copy shares the rest of the chain";
    }
    // The numbers are fixed.
    int const numbers[] = {hp_entry, hp_exit, hp_help, hp_terminator, hp_isolated, hp_flat, hp_turning_point};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(numbers[i], i);
    EXPECT_STREQ(help_point_type_label(hp_turning_point), "Turning_point");
    EXPECT_STREQ(help_point_type_label(hp_flat), "Flat");
}

// Hints placed on an intersector: where each kind is recorded, and entry and exit exchanged
// when the second surface is the base.
TEST_F(SsiTest, HintsAreRecordedByKind) {
    position const on(2, 0, 0.25);  // on the plane z = 0.25 and the cylinder of radius 2
    struct Case {
        char const *what;
        bool plane_first;
        help_point_type type;
        int entry, exit, help, isolated, terminators, turning = 0;
    } const cases[] = {
        {"turning point", true, hp_turning_point, 0, 0, 0, 0, 0, 1},
        {"entry, cylinder the base", false, hp_entry, 1, 0, 0, 0, 0},
        {"exit, cylinder the base", false, hp_exit, 0, 1, 0, 0, 0},
        {"entry, plane first and the second surface the base", true, hp_entry, 0, 1, 0, 0, 0},
        {"exit, plane first and the second surface the base", true, hp_exit, 1, 0, 0, 0, 0},
        {"help", true, hp_help, 0, 0, 1, 0, 0},
        {"terminator", true, hp_terminator, 0, 0, 0, 0, 1},
        {"isolated", false, hp_isolated, 0, 0, 0, 1, 0},
    };
    for (Case const &c : cases) {
        // The analytic plane and the spline cylinder: the spline is always the base.
        patch pl(new plane(position(0, 0, 0.25), unit_vector(0, 0, 1)), par_box(interval(-3, 3), interval(-3, 3)));
        patch cy(spline_cylinder(2.0, -1.0, 1.0));
        patch &first = c.plane_first ? pl : cy;
        patch &second = c.plane_first ? cy : pl;
        std::unique_ptr<SSI> s = make_ssi(first, second, 0);
        ASSERT_EQ(s->reversed(), c.plane_first) << c.what;
        par_pos const uv_cy = cy.sf->param(on), uv_pl = pl.sf->param(on);
        help_point const hp(on, c.plane_first ? uv_pl : uv_cy, c.plane_first ? uv_cy : uv_pl, c.type, 0, nullptr);
        s->place_hint(hp);
        EXPECT_EQ(list_length(s->entry_points()), c.entry) << c.what;
        EXPECT_EQ(list_length(s->exit_points()), c.exit) << c.what;
        EXPECT_EQ(list_length(s->help_points()), c.help) << c.what;
        EXPECT_EQ(list_length(s->isolated_points()), c.isolated) << c.what;
        EXPECT_EQ(list_length(s->terminators()), c.terminators) << c.what;
        EXPECT_EQ(list_length(s->turning_points()), c.turning) << c.what;
        EXPECT_TRUE(s->ssi_fval().zero()) << c.what;
        // The same hint again is dropped as a duplicate.
        s->place_hint(hp);
        EXPECT_EQ(list_length(s->entry_points()) + list_length(s->exit_points()) + list_length(s->help_points()) +
                      list_length(s->isolated_points()) + list_length(s->terminators()) +
                      list_length(s->turning_points()),
                  1)
            << c.what;
        HELP_POINT const *h = s->entry_points() ? s->entry_points() : s->exit_points() ? s->exit_points() : nullptr;
        if (h) {
            EXPECT_EQ(h->fuzzy(), null) << c.what << ": a hint off the boundary has no radius";
        }
    }
    // On the boundary the radius is 0.
    patch pl(new plane(position(0, 0, 0.25), unit_vector(0, 0, 1)), par_box(interval(-3, 3), interval(-3, 3)));
    patch cy(spline_cylinder(2.0, -1.0, 1.0));
    std::unique_ptr<SSI> s = make_ssi(cy, pl, 0);
    s->place_hint(help_point(on, cy.sf->param(on), pl.sf->param(on), hp_entry, 1, nullptr));
    ASSERT_NE(s->entry_points(), nullptr);
    EXPECT_EQ(s->entry_points()->fuzzy(), 0.0);
}

TEST_F(SsiTest, FlatHintsBecomeIsolatedPointsOrTerminators) {
    {
        // Two spheres touching at (0, 1, 0): an isolated point of contact.
        patch a(spline_sphere(position(0, 0, 0), 1.0)), b(spline_sphere(position(0, 2, 0), 1.0));
        std::unique_ptr<SSI> s = make_ssi(a, b, 1);
        position const X(0, 1, 0);
        s->place_hint(help_point(X, a.sf->param(X), b.sf->param(X), hp_flat, 0, nullptr));
        EXPECT_EQ(list_length(s->isolated_points()), 1);
        EXPECT_EQ(list_length(s->terminators()), 0);
    }
    {
        // The saddle on its tangent plane: the two lines cross at the origin.
        patch a(spline_saddle()), b(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0)));
        std::unique_ptr<SSI> s = make_ssi(a, b, 1);
        position const X(0, 0, 0);
        s->place_hint(help_point(X, a.sf->param(X), b.sf->param(X), hp_flat, 0, nullptr));
        EXPECT_EQ(list_length(s->isolated_points()), 0);
        EXPECT_EQ(list_length(s->terminators()), 1);
    }
}

TEST_F(SsiTest, ASurfaceCollapsedToAPointGivesAtMostOneIsolatedPoint) {
    struct Case {
        char const *what;
        position at;  // the collapsed surface's point
        int records;
    } const cases[] = {{"the point on the other surface", position(2, 0, 0.25), 1},
                       {"the point off it", position(1, 0, 0.25), 0}};
    for (Case const &c : cases) {
        plane *p = new plane(position(0, 0, 0.25), unit_vector(0, 0, 1));
        par_pos const uv = p->param(c.at);
        patch pt(p, par_box(interval(uv.u, uv.u), interval(uv.v, uv.v)));
        patch cy(spline_cylinder(2.0, -1.0, 1.0));
        for (int order : {0, 1}) {
            std::unique_ptr<SSI> s = order ? make_ssi(pt, cy, 0) : make_ssi(cy, pt, 0);
            surf_surf_int *r = s->intersect();
            int n = 0;
            for (surf_surf_int *k = r; k; k = k->next, ++n)
                EXPECT_EQ(k->int_curve, nullptr) << c.what;
            EXPECT_EQ(n, c.records) << c.what << " order " << order;
        }
    }
}

using obri_test::checks_left;
using obri_test::poll_injection;

// An error raised anywhere inside (while the bounded surfaces are made, the hints placed or
// the curves marched) reaches the caller with its number; the fixture finds the free lists
// clean and the sanitizer build the heap.
TEST_F(SsiTest, EntryErrorsReachTheCallerAndFreeEverything) {
    std::unique_ptr<surface> pl(spline_plane(position(-3, -3, 0.25), vector(6, 0, 0), vector(0, 6, 0)));
    std::unique_ptr<surface> cy(spline_cylinder(2.0, -1.0, 1.0));
    position const on(2, 0, 0.25);
    help_point const hint(on, pl->param(on), cy->param(on), hp_help, 0, nullptr);
    // Counted surface calls of the whole intersection.
    surface_evaluator_poll_count = -1000000000;
    {
        records r(d3_sf_sf_int(*pl, *cy, big_box(), 1e-4, &hint, 5, 0, 0.0, 0.0));
        ASSERT_EQ(r.count(), 1);
    }
    int const total = surface_evaluator_poll_count + 1000000000;
    surface_evaluator_poll_count = 0;
    ASSERT_GT(total, 20);
    for (int k = 0; k <= 40; ++k) {
        double const at = k / 40.0 * 0.999;
        poll_injection inject;
        checks_left = 1;
        int const calls = 1 + (int)(at * total);
        surface_evaluator_poll_count = 1001 - calls;
        surf_surf_int *got = reinterpret_cast<surf_surf_int *>(1);
        EXPECT_EQ(raised_by([&] { got = d3_sf_sf_int(*pl, *cy, big_box(), 1e-4, &hint, 5, 0, 0.0, 0.0); }),
                  MATH_DOMAIN)
            << "after " << calls << " of " << total;
        EXPECT_EQ(got, reinterpret_cast<surf_surf_int *>(1)) << "no partial list";
    }
}

namespace {
// At the chosen poll a user interrupt becomes pending, raised by nothing yet.
int polls_to_interrupt = -1;
void pending_checker(char const *) {
    if (polls_to_interrupt > 0 && --polls_to_interrupt == 0)
        set_obri_interrupted(1);
}
struct interrupt_injection {
    interrupt_injection() { set_obri_interrupt_checker(pending_checker); }
    ~interrupt_injection() {
        set_obri_interrupt_checker(nullptr);
        set_obri_interrupted(0);
        polls_to_interrupt = -1;
        surface_evaluator_poll_count = 0;
    }
};
}  // namespace

// An interrupt that becomes pending anywhere inside (the bounded surfaces, the hint, the
// marching) is raised when the hint's or the call's trap closes, as an error is: the caller
// gets the interrupt, no partial list, and the free lists are clean. Once pending before the
// hint, the intersection is never marched.
TEST_F(SsiTest, PendingInterruptIsRaisedLikeAnError) {
    std::unique_ptr<surface> pl(spline_plane(position(-3, -3, 0.25), vector(6, 0, 0), vector(0, 6, 0)));
    std::unique_ptr<surface> cy(spline_cylinder(2.0, -1.0, 1.0));
    position const on(2, 0, 0.25);
    help_point const hint(on, pl->param(on), cy->param(on), hp_help, 0, nullptr);
    surface_evaluator_poll_count = -1000000000;
    {
        records r(d3_sf_sf_int(*pl, *cy, big_box(), 1e-4, &hint, 5, 0, 0.0, 0.0));
        ASSERT_EQ(r.count(), 1);
    }
    int const total = surface_evaluator_poll_count + 1000000000;
    ASSERT_GT(total, 20);
    // The calls up to the end of the hint's placement: the whole call without its marching.
    surface_evaluator_poll_count = -1000000000;
    {
        interrupt_injection inject;
        surface_evaluator_poll_count = -1000000000;
        set_obri_interrupted(1);
        surf_surf_int *got = reinterpret_cast<surf_surf_int *>(1);
        EXPECT_EQ(raised_by([&] { got = d3_sf_sf_int(*pl, *cy, big_box(), 1e-4, &hint, 5, 0, 0.0, 0.0); }),
                  SIGINT_FAULT);
        EXPECT_EQ(got, reinterpret_cast<surf_surf_int *>(1)) << "no partial list";
        int const before_marching = surface_evaluator_poll_count + 1000000000;
        EXPECT_LT(before_marching, total / 2) << "the intersection is not marched";
    }
    for (int k = 0; k <= 40; ++k) {
        int const calls = 1 + (int)(k / 40.0 * 0.999 * total);
        interrupt_injection inject;
        polls_to_interrupt = 1;
        surface_evaluator_poll_count = 1001 - calls;
        surf_surf_int *got = reinterpret_cast<surf_surf_int *>(1);
        EXPECT_EQ(raised_by([&] { got = d3_sf_sf_int(*pl, *cy, big_box(), 1e-4, &hint, 5, 0, 0.0, 0.0); }),
                  SIGINT_FAULT)
            << "pending after " << calls << " of " << total;
        EXPECT_EQ(got, reinterpret_cast<surf_surf_int *>(1)) << "no partial list";
    }
}

TEST_F(SsiTest, EntryReportsCoincidentSurfaces) {
    {
        // Two identical patches: the records of their boundary curves, every code coincident.
        std::unique_ptr<surface> a(spline_plane(position(0, 0, 0), vector(2, 0, 0), vector(0, 1, 0)));
        std::unique_ptr<surface> b(spline_plane(position(0, 0, 0), vector(2, 0, 0), vector(0, 1, 0)));
        records r(d3_sf_sf_int(*a, *b, big_box(), 1e-4, nullptr, 5, 0, 0.0, 0.0));
        ASSERT_GE(r.count(), 1);
        double length = 0;
        for (surf_surf_int *s = r.head; s; s = s->next) {
            EXPECT_TRUE(all_coincident(*s));
            ASSERT_NE(s->int_curve, nullptr);
            interval const rg = s->int_curve->param_range();
            length += s->int_curve->length(rg.start_pt(), rg.end_pt());
        }
        EXPECT_NEAR(length, 6.0, 1e-3) << "the four sides of the 2 x 1 patch";
    }
    {
        // Two identical closed surfaces without boundaries: one record without a curve.
        patch a = torus_patch_whole(), b = torus_patch_whole();
        records r(d3_sf_sf_int(*a.sf, *b.sf, big_box(), 1e-4, nullptr, 5, 0, 0.0, 0.0));
        ASSERT_EQ(r.count(), 1);
        EXPECT_EQ(r.head->int_curve, nullptr);
        EXPECT_TRUE(all_coincident(*r.head));
    }
}

// The saddle z = xy on the plane z = 0 through the entry, with a flat hint at the origin where
// the two axes cross: every record lies on an axis, and together they cover both.
TEST_F(SsiTest, EntryTracesCrossingCurvesFromAFlatHint) {
    std::unique_ptr<surface> a(spline_saddle());
    std::unique_ptr<surface> b(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0)));
    position const X(0, 0, 0);
    help_point const hint(X, a->param(X), b->param(X), hp_flat, 0, nullptr);
    records r(d3_sf_sf_int(*a, *b, big_box(), 1e-4, &hint, 5, 0, 0.0, 0.0));
    ASSERT_GE(r.count(), 2);
    double along_x = 0, along_y = 0;
    for (surf_surf_int *s = r.head; s; s = s->next) {
        ASSERT_NE(s->int_curve, nullptr);
        interval const rg = s->int_curve->param_range();
        position const p = s->int_curve->eval_position(rg.start_pt()), q = s->int_curve->eval_position(rg.end_pt());
        EXPECT_LT(worst_error(*s, [](position const &P) { return fmin(fabs(P.x()), fabs(P.y())) + fabs(P.z()); }),
                  2e-4);
        if (fabs(p.y()) < 1e-4 && fabs(q.y()) < 1e-4)
            along_x += fabs(q.x() - p.x());
        else
            along_y += fabs(q.y() - p.y());
    }
    EXPECT_NEAR(along_x, 2.0, 1e-3);
    EXPECT_NEAR(along_y, 2.0, 1e-3);
}

// A hint that is not on the intersection (its placement succeeds, the value is not zero) is
// still recorded, with the value it has.
TEST_F(SsiTest, AHintOffTheIntersectionIsRecordedWithItsValue) {
    patch pl(new plane(position(0, 0, 0.25), unit_vector(0, 0, 1)), par_box(interval(-3, 3), interval(-3, 3)));
    patch cy(spline_cylinder(2.0, -1.0, 1.0));
    std::unique_ptr<SSI> s = make_ssi(cy, pl, 0);
    position const off(2, 0, 0.75);  // on the cylinder, 0.5 above the plane
    s->place_hint(help_point(off, cy.sf->param(off), pl.sf->param(off), hp_help, 0, nullptr));
    ASSERT_EQ(list_length(s->help_points()), 1);
    EXPECT_FALSE(s->help_points()->fval()->zero());
    EXPECT_NEAR(fabs(s->help_points()->fval()->value()), 0.5, 1e-9);
}

namespace {

// The exact cone of ssi_support (apex at u = 0, a whole turn in v) as a bs3 surface.
bs3_surface rational_cone() {
    bs3_curve line = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 1), 0.0, 1.0);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(line, position(0, 0, 0), unit_vector(0, 0, 1), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(line);
    return s;
}

}  // namespace

// Two pieces cut from one cone-like spline (as the surface check cuts its patches): each
// piece's spline goes on past its range over the rest of the cone, and feet found there are
// not on the piece. Pieces meeting only at the apex give that one point; pieces apart, none.
TEST_F(SsiTest, PiecesOfOneConeMeetOnlyWhereThePiecesDo) {
    static double const q = 1.5707963267948966;
    struct Case {
        char const *what;
        std::function<bs3_surface()> whole;
        par_box a, b;
        int points;  // isolated points at the apex; no curves
    } const cases[] = {
        {"one bicubic over half a turn, apex at u = 0", [] { return polynomial_cone(2 * q, 1, false); },
         par_box(interval(0, 1), interval(0, 0.25)), par_box(interval(0, 1), interval(0.5, 0.75)), 1},
        {"one bicubic over half a turn, apex at u = 1", [] { return polynomial_cone(2 * q, 1, true); },
         par_box(interval(0, 1), interval(0, 0.25)), par_box(interval(0, 1), interval(0.5, 0.75)), 1},
        {"six spans over three quarters of a turn", [] { return polynomial_cone(3 * q, 6, false); },
         par_box(interval(0, 1), interval(1 / 3.0, 0.5)), par_box(interval(0, 1), interval(5 / 6.0, 1)), 1},
        {"the exact cone: opposite quadrants at different heights", rational_cone,
         par_box(interval(0, 0.0625), interval(q, 2 * q)), par_box(interval(0.0625, 0.125), interval(3 * q, 4 * q)), 0},
    };
    for (Case const &c : cases) {
        bs3_surface whole = c.whole();
        spline a(bs3_surface_subset(whole, c.a)), b(bs3_surface_subset(whole, c.b));
        bs3_surface_delete(whole);
        box const region = a.bound(a.param_range()) | b.bound(b.param_range());
        for (double fitol : {1e-4, d3_large_value}) {
            records r(d3_sf_sf_int(a, b, region, fitol, nullptr, 5, 0, 0.0, 0.0));
            EXPECT_EQ(r.count(), c.points) << c.what << ", fitol " << fitol;
            for (surf_surf_int *s = r.head; s; s = s->next) {
                EXPECT_EQ(s->int_curve, nullptr) << c.what;
                EXPECT_LT((s->start_term->point - position(0, 0, 0)).len(), 1e-6) << c.what;
            }
        }
    }
}

// A plane z = c across the spline cylinder of radius 2 (z from -1 to 1) cuts one circle that
// touches no boundary, so only a start point from the regions can find it, wherever c lies
// along the cylinder's nodes; in either order, against an analytic and a spline plane.
TEST_F(SsiTest, PlaneAcrossACylinderFindsTheCircleAtEveryHeight) {
    double const fitol = 1e-4;
    double const heights[] = {-0.7, -0.25, 0.0, 0.25, 0.5, 0.6};
    for (double const c : heights)
        for (int const spline_form : {0, 1})
            for (int const swapped : {0, 1}) {
                std::string const what = "c = " + std::to_string(c) + (spline_form ? " spline plane" : " plane") +
                                         (swapped ? ", swapped" : "");
                std::unique_ptr<surface> cy(spline_cylinder(2.0, -1.0, 1.0));
                std::unique_ptr<surface> pl(spline_form
                                                ? spline_plane(position(-3, -3, c), vector(6, 0, 0), vector(0, 6, 0))
                                                : new plane(position(0, 0, c), unit_vector(0, 0, 1)));
                surface const &a = swapped ? *pl : *cy;
                surface const &b = swapped ? *cy : *pl;
                records r(d3_sf_sf_int(a, b, big_box(), fitol, nullptr, 5, 0, 0.0, 0.0));
                EXPECT_EQ(r.count(), 1) << what;
                EXPECT_TRUE(r.head && r.head->int_curve) << what;
                if (r.count() != 1 || !r.head->int_curve)
                    continue;
                auto const off = [c](position const &p) { return fabs(p.z() - c) + fabs(hypot(p.x(), p.y()) - 2.0); };
                EXPECT_LT(worst_error(*r.head, off), 2 * fitol) << what;
                // Closed, and running all the way round: the angle swept over samples is one turn.
                interval const rg = r.head->int_curve->param_range();
                position const P0 = r.head->int_curve->eval_position(rg.start_pt());
                EXPECT_LT((P0 - r.head->int_curve->eval_position(rg.end_pt())).len(), fitol) << what;
                double swept = 0, last = atan2(P0.y(), P0.x());
                for (int i = 1; i <= 256; ++i) {
                    position const P = r.head->int_curve->eval_position(rg.start_pt() + rg.length() * i / 256.0);
                    double const ang = atan2(P.y(), P.x());
                    double d = ang - last;
                    if (d > M_PI)
                        d -= two_pi;
                    if (d < -M_PI)
                        d += two_pi;
                    swept += d;
                    last = ang;
                }
                EXPECT_NEAR(fabs(swept), two_pi, 1e-3) << what;
                // Each surface's parameter curve follows the curve: the surface there is near
                // the curve's point (a guide, so to 1% of the radius; a curve fitted in the
                // wrong surface's parameters lands across the circle).
                intcurve const *ic = dynamic_cast<intcurve const *>(r.head->int_curve);
                EXPECT_NE(ic, nullptr) << what;
                for (int k = 0; ic && k < 2; ++k) {
                    bs2_curve const pc = k ? ic->pcur2() : ic->pcur1();
                    surface const *sf = k ? ic->surf2() : ic->surf1();
                    if (!pc || !sf || !sf->parametric())
                        continue;
                    double worst = 0;
                    for (int i = 0; i <= 64; ++i) {
                        double const t = rg.start_pt() + rg.length() * i / 64.0;
                        worst = fmax(worst, (sf->eval_position(bs2_curve_position(t, pc)) -
                                             r.head->int_curve->eval_position(t))
                                                .len());
                    }
                    EXPECT_LT(worst, 0.02) << what << ", parameter curve " << k + 1;
                }
            }
}

namespace {

// What is wrong with the records of two surfaces touching at one point C: anything but one
// isolated point holding C; empty when they are right.
std::string contact_faults(surf_surf_int const *head, position const &C) {
    int n = 0;
    for (surf_surf_int const *r = head; r; r = r->next)
        ++n;
    if (n != 1)
        return std::to_string(n) + " records";
    if (head->int_curve)
        return "a curve";
    if (!head->start_term || head->start_term != head->end_term)
        return "no point";
    double const d = (head->start_term->point - C).len();
    if (d > 1e-6)
        return "the point " + std::to_string(d) + " off";
    return "";
}

}  // namespace

// The unit sphere and the plane tangent to it at (cos a cos b, sin a cos b, sin b), in either
// order: the contact is one isolated point at every angle, also where it lies on the edges
// and corners of the subdivision of the sphere's parameters and on its seam.
TEST_F(SsiTest, APlaneTangentToASphereTouchesItAtOnePointAtEveryAngle) {
    double const pi = 3.141592653589793;
    sphere const s(position(0, 0, 0), 1.0);
    std::vector<std::pair<double, double>> at;
    for (double a : {0.0, 1e-3, -1e-3, pi, -pi, 1e-6, 0.1, pi / 2, -pi / 4})
        at.push_back({a, 0.0});
    for (double b : {0.0, 0.3, -1.0, 1.2})
        for (int k = -12; k < 12; ++k)
            for (double e : {0.0, 1e-3})
                at.push_back({k * pi / 12 + e, b});
    box const around(position(-2, -2, -2), position(2, 2, 2));
    for (auto const &[a, b] : at) {
        position const C(cos(a) * cos(b), sin(a) * cos(b), sin(b));
        plane const pl(C, unit_vector(C.x(), C.y(), C.z()));
        for (int k = 0; k < 4; ++k) {
            bool const plane_first = k % 2, boxed = k / 2;
            box const &region = boxed ? around : NULL_REF;
            records r(plane_first ? d3_sf_sf_int(pl, s, region, resabs, nullptr, 5, 0, 0.0, 0.0)
                                  : d3_sf_sf_int(s, pl, region, resabs, nullptr, 5, 0, 0.0, 0.0));
            EXPECT_EQ(contact_faults(r.head, C), "")
                << "a " << a << " b " << b << " plane first " << plane_first << " boxed " << boxed;
            if (r.count() == 1) {
                EXPECT_EQ(r.head->int_kind, int_tangent) << "a " << a << " b " << b;
            }
        }
    }
}

// Spheres touching at one point: from outside on the seam of both (radius 1 at the origin and
// 0.5 at (1.5, 0, 0) meet at (1, 0, 0), longitude 0 of one and pi of the other), off it, and
// from inside; in either order the record holds the point.
TEST_F(SsiTest, TouchingSpheresGiveTheirPointOfContact) {
    struct row {
        char const *what;
        position c;
        double r;
        position contact;
    } const rows[] = {
        {"outside, on the seams", position(1.5, 0, 0), 0.5, position(1, 0, 0)},
        {"outside, across the seam", position(-1.5, 0, 0), 0.5, position(-1, 0, 0)},
        {"outside, off the seams", position(0, 1.5, 0), 0.5, position(0, 1, 0)},
        {"outside, above the equator", position(1.2, 0, 0.9), 0.5, position(0.8, 0, 0.6)},
        {"inside, on the seams", position(0.5, 0, 0), 0.5, position(1, 0, 0)},
    };
    std::vector<row> all(std::begin(rows), std::end(rows));
    // And touching at seeded directions, from outside and from inside.
    uint64_t seed = 0x2545f4914f6cdd1dull;
    auto uniform = [&seed](double lo, double hi) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * (double)(seed >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 24; ++k) {
        double const z = uniform(-0.95, 0.95), phi = uniform(-3.2, 3.2), rho = uniform(0.2, 0.9);
        position const u(sqrt(1 - z * z) * cos(phi), sqrt(1 - z * z) * sin(phi), z);
        double const off = k % 2 ? 1 + rho : 1 - rho;
        all.push_back({k % 2 ? "outside, seeded" : "inside, seeded",
                       position(off * u.x(), off * u.y(), off * u.z()), rho, u});
    }
    sphere const unit(position(0, 0, 0), 1.0);
    for (row const &w : all) {
        sphere const small(w.c, w.r);
        for (int small_first : {0, 1}) {
            records r(small_first ? d3_sf_sf_int(small, unit, NULL_REF, resabs, nullptr, 5, 0, 0.0, 0.0)
                                  : d3_sf_sf_int(unit, small, NULL_REF, resabs, nullptr, 5, 0, 0.0, 0.0));
            EXPECT_EQ(contact_faults(r.head, w.contact), "")
                << w.what << " at " << w.contact.x() << " " << w.contact.y() << " " << w.contact.z() << ", small first "
                << small_first;
        }
    }
}
