// A cone and a torus: the seeding of the marching intersector, the cylinder touching the torus
// along a meridian circle, the special points, the coaxial closed form, the numerical routes,
// and errors part-way.

#include <math.h>

#include <memory>
#include <string>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/dc_sursur.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/intsfsf/torus_section_check.h"
#include "tests/support/raising_poll.h"

namespace {

using ConeTorus = CrossingsTest;
using namespace torus_check;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
position const O(0, 0, 0);
torus const ring(O, zax, 3.0, 1.0);

cone cylinder(position const &c, unit_vector const &axis, double radius) {
    return cone(c, axis, radius * normalise(torus_start_dir(axis)), 1.0, 0.0, 1.0);
}

// A marching intersector over (cone, torus) within the region or the torus's box.
struct marcher {
    std::unique_ptr<BOUNDED_SURFACE> b0, b1;
    std::unique_ptr<SSI> ssi;
    marcher(cone const &c, torus const &t, par_box const &tb = NULL_REF, int completeness = 5) {
        box const &none = NULL_REF;
        box const region = t.bound(none);
        b0.reset(BSF_make_bounded_surface(&c, c.param_range(region)));
        b1.reset(BSF_make_bounded_surface(&t, is_null_ref(tb) ? t.param_range() : tb));
        ssi.reset(new SSI(b0.get(), b1.get(), region, resfit, resabs, completeness, 0, 0, 0.0, 0.0));
    }
    ~marcher() { ssi.reset(); }
    static int count(HELP_POINT *h) {
        int n = 0;
        for (; h; h = h->next())
            ++n;
        return n;
    }
    int help() const { return count(ssi->help_points()); }
    int isolated() const { return count(ssi->isolated_points()); }
    int terminators() const { return count(ssi->terminators()); }
};

template <class F>
std::string traced(unsigned level, F work) {
    captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    intsfsf_module().level = level;
    work();
    intsfsf_module().level = DEBUG_OFF;
    set_debug_file_ptr(was);
    return out.text();
}

struct option_set {
    option_header &o;
    option_set(option_header &opt, int v) : o(opt) { o.push(v); }
    ~option_set() { o.pop(); }
};

// ---- seeding

TEST_F(ConeTorus, SeedingOffTheConeChangesNothing) {
    cone const off = cylinder(position(5.0 + 2e-6, 0, 0), zax, 1.0);
    marcher m(off, ring);
    m.ssi->set_completeness(3);
    m.ssi->set_safe_area(1);
    EXPECT_EQ(add_special_point(m.ssi.get(), cone_torus_help, position(4, 0, 0), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m.ssi->completeness(), 3);
    EXPECT_EQ(m.ssi->safe_area(), 1);
    EXPECT_EQ(m.help(), 0);
}

TEST_F(ConeTorus, TerminatorAtACrossingFallsBack) {
    cone const c = cylinder(position(3.5, 0, 0), zax, 1.0);
    double const x = 27.25 / 7.0;
    position const P(x, sqrt(16.0 - x * x), 0.0);
    ASSERT_TRUE(ring.test_point(P));
    ASSERT_TRUE(c.test_point(P));
    marcher m(c, ring);
    m.ssi->set_completeness(3);
    m.ssi->set_safe_area(1);
    EXPECT_EQ(add_special_point(m.ssi.get(), cone_torus_terminator, P, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m.ssi->completeness(), 5);
    EXPECT_EQ(m.ssi->safe_area(), 0);
    EXPECT_EQ(m.terminators(), 0);
}

// The cylinder touches the outer equator from outside: a closed local conic.
TEST_F(ConeTorus, ByTheConicAnEllipseIsIsolated) {
    cone const c = cylinder(position(5, 0, 0), zax, 1.0);
    marcher m(c, ring);
    EXPECT_NE(add_special_point(m.ssi.get(), cone_torus_by_conic, position(4, 0, 0), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m.isolated(), 1);
    EXPECT_EQ(m.terminators(), 0);
}

// A point on a boundary of the torus's box that does not close: refused unless skip is set.
TEST_F(ConeTorus, SkipFlagKeepsBoundaryPoints) {
    cone const c = cylinder(position(3.5, 0, 0), zax, 1.0);
    double const x = 27.25 / 7.0;
    position const P(x, sqrt(16.0 - x * x), 0.0);
    par_pos const uv = ring.param(P);
    par_box const whole = ring.param_range();
    par_box const cut(whole.u_range(), interval(uv.v, uv.v + 1.0));
    for (int skip : {0, 1}) {
        marcher m(c, ring, cut);
        m.ssi->set_completeness(3);
        HELP_POINT *h = add_special_point(m.ssi.get(), cone_torus_help, P, nullptr, nullptr, skip);
        EXPECT_EQ(h != nullptr, skip == 1) << "skip " << skip;
        EXPECT_EQ(m.help(), skip);
    }
}

TEST_F(ConeTorus, ApexParametersLookAlongTheDirection) {
    // A cone whose apex is the origin, axis z, half angle 45 degrees.
    double const h = sqrt(0.5);
    cone const k(position(0, 0, 1), zax, vector(1, 0, 0), 1.0, h, h);
    vector const d = normalise(vector(1, 0, 1));
    par_pos const uv = cone_apex_par_pos(O, d, k);
    position const near = k.eval_position(uv);
    EXPECT_LT(near.x(), 0.0 + 1e-9 + 1e-3);
    EXPECT_NEAR((near - O).len(), 0.0, 2e-3);
}

// ---- the cylinder along a meridian circle

// The records' ends: which of the named points each start and end term lies at.
int at(surf_surf_term const *t, position const *pts, int n) {
    if (!t)
        return -1;
    for (int i = 0; i < n; ++i)
        if ((t->point - pts[i]).len() < 1e-6)
            return i;
    return -2;
}

TEST_F(ConeTorus, MeridianTangencyBySubdivision) {
    struct row {
        double R;
        int records;
        char const *what;
    } const rows[] = {{3.0, 2, "doughnut"}, {0.5, 3, "apple"}, {-0.5, 1, "lemon"}};
    for (row const &r : rows) {
        torus const T(O, zax, r.R, 1.0);
        position const S(fabs(r.R), 0, 0);
        cone const c = cylinder(S, yax, 1.0);
        dc_sursur setup(c, T, 1);
        dc_region *root = new dc_region(&setup);
        (void)root;
        cone_torus_tangent_cylinder(S, c, T, 0, setup.root, nullptr);
        EXPECT_EQ(count(setup.results), r.records) << r.what;
        double const e = T.degenerate() ? T.apex_dist() : 0.0;
        position const pts[4] = {S + zax, S - zax, position(0, 0, e), position(0, 0, -e)};
        // Records were put in front: the last is the first made, T1 to T2 (or A1 to A2).
        surf_surf_int const *first = setup.results;
        while (first && first->next)
            first = first->next;
        ASSERT_NE(first, nullptr);
        if (r.R > 0) {
            EXPECT_EQ(at(first->start_term, pts, 4), 0) << r.what;
            EXPECT_EQ(at(first->end_term, pts, 4), 1) << r.what;
            EXPECT_EQ(first->left_containment[1], surf_inside) << r.what;
            EXPECT_EQ(first->left_containment[0], surf_outside) << r.what;
            EXPECT_EQ(first->int_kind, int_tangent) << r.what;
            for (surf_surf_int const *q = setup.results; q != first; q = q->next) {
                EXPECT_EQ(q->left_containment[1], surf_outside) << r.what;
                EXPECT_EQ(q->left_containment[0], surf_inside) << r.what;
                EXPECT_EQ(q->int_kind, int_tangent) << r.what;
            }
        } else {
            EXPECT_EQ(at(first->start_term, pts, 4), 2) << r.what;
            EXPECT_EQ(at(first->end_term, pts, 4), 3) << r.what;
        }
        if (r.R == 0.5) {
            // Apple: A1 to T1 and T2 to A2 besides; nothing runs from A2 to A1 past the axis.
            surf_surf_int const *b = setup.results, *a = b->next;
            EXPECT_EQ(at(a->start_term, pts, 4), 2);
            EXPECT_EQ(at(a->end_term, pts, 4), 0);
            EXPECT_EQ(at(b->start_term, pts, 4), 1);
            EXPECT_EQ(at(b->end_term, pts, 4), 3);
        }
        for (surf_surf_int const *q = setup.results; q; q = q->next) {
            ASSERT_NE(q->int_curve, nullptr);
            EXPECT_LT(off(T, q->int_curve->eval_position(0.3)), 1e-9) << r.what;
            EXPECT_LT(off(c, q->int_curve->eval_position(0.3)), 1e-9) << r.what;
        }
    }
}

TEST_F(ConeTorus, MeridianTangencyByMarching) {
    position const S(3, 0, 0);
    cone const c = cylinder(S, yax, 1.0);
    marcher m(c, ring);
    m.ssi->set_completeness(3);
    cone_torus_tangent_cylinder(S, c, ring, 0, nullptr, m.ssi.get());
    EXPECT_EQ(m.terminators(), 2);
    for (HELP_POINT *h = m.ssi->terminators(); h; h = h->next()) {
        TERMINATOR *t = static_cast<TERMINATOR *>(h);
        EXPECT_EQ(t->n_branch(), 6);
        int open = 0;
        for (int j = 0; j < t->n_branch(); ++j)
            open += t->visited(j) ? 0 : 1;
        EXPECT_EQ(open, 2);  // the branch along the axis, both ways
    }
    EXPECT_EQ(count(m.ssi->results()), 2);
    expect_sections(m.ssi->results(), c, ring, 1e-9, "doughnut arcs", false);
}

// T1 outside the marcher's bounds: no arc runs to the torus centre in its place.
TEST_F(ConeTorus, MeridianTangencyWithoutTheTopPoint) {
    position const S(3, 0, 0);
    cone const c = cylinder(S, yax, 1.0);
    position const T1 = S + zax, T2 = S - zax;
    par_pos const uv1 = ring.param(T1), uv2 = ring.param(T2);
    par_box const whole = ring.param_range();
    // u runs round the tube: keep T2 inside and T1 out with a u range about T2 only.
    double const gap = 0.25 * fabs(uv1.u - uv2.u);
    par_box const part(interval(uv2.u - gap, uv2.u + gap), whole.v_range());
    marcher m(c, ring, part);
    m.ssi->set_completeness(3);
    cone_torus_tangent_cylinder(S, c, ring, 0, nullptr, m.ssi.get());
    EXPECT_EQ(m.terminators(), 1);
    for (surf_surf_int const *r = m.ssi->results(); r; r = r->next) {
        ASSERT_NE(r->int_curve, nullptr);
        interval const range = record_range(r);
        for (double t : {range.start_pt(), range.end_pt()}) {
            position const p = r->int_curve->eval_position(t);
            EXPECT_GT((p - O).len(), 1.0);
            EXPECT_LT(off(ring, p), 1e-9);
        }
    }
    EXPECT_LE(count(m.ssi->results()), 1);
}

// ---- special points

TEST_F(ConeTorus, SpecialPointCases) {
    torus const apple(O, zax, 0.5, 1.0), lemon(O, zax, -0.5, 1.0);
    double const ea = apple.apex_dist(), el = lemon.apex_dist();
    // A cone with its apex at (4, 0, 0) on the outer equator, axis x.
    double const h = sqrt(0.5);
    cone const apex_on(position(5, 0, 0), xax, vector(0, 1, 0), 1.0, h, h);
    // A cylinder along x through the lemon's top apex.
    cone const through = cylinder(position(0, 0, el + 1.0), xax, 1.0);
    // An elliptical cone with its apex in the tube, seen by the silhouette route.
    cone const inside(position(3, 0, 1), zax, vector(1, 0, 0), 0.5, h, h);
    // A cylinder along z whose surface holds the torus axis: both apexes on it.
    cone const both = cylinder(position(0.4, 0, 0), zax, 0.4);
    struct row {
        cone const *c;
        torus const *t;
        char const *trace;   // looked for at level 30, or null
        int completeness;    // after the seeding
        int min_points;      // help points, terminators and isolated points made
    } const rows[] = {
        {&apex_on, &ring, nullptr, 3, 1},
        {&through, &lemon, nullptr, 3, 1},
        {&both, &apple, nullptr, 3, 2},
        {&inside, &ring, nullptr, 3, 1},
    };
    (void)ea;
    int i = 0;
    for (row const &r : rows) {
        ++i;
        marcher m(*r.c, *r.t);
        m.ssi->set_completeness(3);
        m.ssi->set_safe_area(1);
        EXPECT_EQ(cone_torus_special_points(*r.c, *r.t, 0, nullptr, m.ssi.get()), nullptr);
        EXPECT_EQ(m.ssi->completeness(), r.completeness) << "row " << i;
        EXPECT_GE(m.help() + m.terminators() + m.isolated(), r.min_points) << "row " << i;
    }
}

// A cylinder across the torus axis through the centre: four common normals, the two on the
// joints of the half arcs counted once.
TEST_F(ConeTorus, FourCommonNormalsAcrossTheAxis) {
    cone const c = cylinder(O, xax, 0.5);
    marcher m(c, ring);
    m.ssi->set_completeness(3);
    std::string const t = traced(30, [&] { cone_torus_special_points(c, ring, 0, nullptr, m.ssi.get()); });
    EXPECT_NE(t.find("4 common normals between spine and cone"), std::string::npos) << t;
}

TEST_F(ConeTorus, TouchingConePointIsIsolated) {
    cone const c = cylinder(position(5, 0, 0), zax, 1.0);
    marcher m(c, ring);
    m.ssi->set_completeness(3);
    cone_torus_special_points(c, ring, 0, nullptr, m.ssi.get());
    EXPECT_GE(m.isolated(), 1);
}

// ---- the intersector

TEST_F(ConeTorus, CoaxialCylinders) {
    struct row {
        double rho;
        int records;
        int kind;
        int rels[4];  // left and right of the cone, left and right of the torus
    } const rows[] = {
        {3.5, 2, int_normal, {0, 0, 0, 0}},
        {4.0, 1, int_tangent, {surf_outside, surf_outside, surf_inside, surf_inside}},
        {2.0, 1, int_antitangent, {surf_outside, surf_outside, surf_outside, surf_outside}},
        {4.5, 0, 0, {0, 0, 0, 0}},
        {1.5, 0, 0, {0, 0, 0, 0}},
    };
    for (row const &r : rows) {
        cone const c = cylinder(position(0, 0, -2), zax, r.rho);
        list_owner got{int_cone_torus(c, ring, 0)};
        ASSERT_EQ(count(got.l), r.records) << r.rho;
        expect_sections(got.l, c, ring, 1e-9, "coaxial", true);
        if (r.records == 2) {
            double const w = sqrt(1.0 - (r.rho - 3.0) * (r.rho - 3.0));
            ellipse const &e1 = *static_cast<ellipse const *>(got.l->int_curve);
            ellipse const &e2 = *static_cast<ellipse const *>(got.l->next->int_curve);
            EXPECT_NEAR(e1.centre.z(), w, 1e-12);
            EXPECT_NEAR(e2.centre.z(), -w, 1e-12);
            EXPECT_NEAR(e1.major_axis.len(), r.rho, 1e-12);
        }
        if (r.records == 1) {
            surf_surf_int const *q = got.l;
            EXPECT_EQ(q->int_kind, r.kind);
            EXPECT_EQ(q->left_containment[0], r.rels[0]);
            EXPECT_EQ(q->right_containment[0], r.rels[1]);
            EXPECT_EQ(q->left_containment[1], r.rels[2]);
            EXPECT_EQ(q->right_containment[1], r.rels[3]);
            ASSERT_NE(q->aux_surface, nullptr);
            EXPECT_EQ(q->aux_surface->type(), 1);
            EXPECT_NEAR(static_cast<ellipse const *>(q->int_curve)->major_axis.len(), r.rho, 1e-12);
        }
    }
}

// Both orders through the dispatch give the same circles with the sense of the caller's pair.
TEST_F(ConeTorus, CoaxialBothOrders) {
    cone const c = cylinder(position(0, 0, -2), zax, 3.5);
    list_owner a{int_surf_surf(c, nullptr, NULL_REF, ring, nullptr, NULL_REF, NULL_REF)};
    list_owner b{int_surf_surf(ring, nullptr, NULL_REF, c, nullptr, NULL_REF, NULL_REF)};
    EXPECT_EQ(count(a.l), 2);
    EXPECT_EQ(count(b.l), 2);
    expect_sections(a.l, c, ring, 1e-9, "cone first", true);
    expect_sections(b.l, ring, c, 1e-9, "torus first", true);
}

// A cone whose inner tangency circle shrinks to a point: the apple's apex touched by the apex.
TEST_F(ConeTorus, ZeroRadiusTangencyIsAPoint) {
    torus const apple(O, zax, 0.5, 1.0);
    double const s = sqrt(3.0) / 2.0, c = 0.5;
    double const h = 1.25 / s;
    cone const k(position(0, 0, h), zax, vector(1, 0, 0), 1.0, s, c);
    list_owner got{int_cone_torus(k, apple, 0)};
    ASSERT_EQ(count(got.l), 1);
    EXPECT_EQ(got.l->int_curve, nullptr);
    ASSERT_NE(got.l->start_term, nullptr);
    EXPECT_EQ(got.l->start_term, got.l->end_term);
    EXPECT_NEAR((got.l->start_term->point - position(0, 0, apple.apex_dist())).len(), 0.0, 1e-9);
}

// A coaxial cone whose apex is the lemon's apex: the records of the cone against the lemon's
// tangent cone there.
TEST_F(ConeTorus, LemonApexGivesTheConePair) {
    torus const lemon(O, zax, -0.5, 1.0);
    double const e = lemon.apex_dist();
    double const s = 0.6, c = 0.8;
    // Apex at (0, 0, e), opening upwards.
    cone const k(position(0, 0, e + c / s), zax, vector(1, 0, 0), 1.0, s, c);
    surf_surf_int *probe = nullptr;
    ASSERT_EQ(int_cone_torus_coaxial(k, lemon, 0, NULL_REF, probe), 1);
    list_owner got{probe};
    std::unique_ptr<surface> local(torus_local_surface(lemon, position(0, 0, e)));
    ASSERT_EQ(local->type(), 2);
    list_owner direct{int_cone_cone(k, static_cast<cone const &>(*local))};
    int circles = 0;
    for (surf_surf_int const *r = got.l; r; r = r->next)
        if (r->int_curve && r->int_curve->type() == 2 && static_cast<ellipse const *>(r->int_curve)->major_axis.len() > 1e-3)
            ++circles;
    EXPECT_EQ(count(got.l) - circles, count(direct.l));
}

TEST_F(ConeTorus, OtherPairsGoToTheSolvers) {
    double const h = sqrt(0.5);
    cone const elliptical(position(0, 0, -2), zax, vector(3.5, 0, 0), 0.8, 0.0, 1.0);
    cone const off_axis = cylinder(position(0.2, 0, -2), zax, 3.5);
    cone const tilted(position(3, 0, -3), normalise(vector(0.2, 0, 1)), 0.8 * normalise(vector(1, 0, -0.2)), 1.0, 0.1, sqrt(0.99));
    (void)h;
    for (cone const *c : {&elliptical, &off_axis, &tilted}) {
        surf_surf_int *l = nullptr;
        EXPECT_EQ(int_cone_torus_coaxial(*c, ring, 0, NULL_REF, l), 0);
        EXPECT_EQ(l, nullptr);
    }
    // The marching route; the subdivision route on a general pair is left to the apex test.
    for (int mode = 1; mode < 2; ++mode) {
        option_set route(d3_intcoto_option(), mode);
        for (cone const *c : {&off_axis, &tilted}) {
            list_owner got{int_cone_torus(*c, ring, 0)};
            EXPECT_GT(count(got.l), 0) << "mode " << mode << (c == &tilted ? " tilted" : " off axis");
            expect_sections(got.l, *c, ring, 1e-4, "numerical", false);
        }
    }
}

TEST_F(ConeTorus, MissIsNull) {
    cone const far = cylinder(position(10, 0, 0), zax, 1.0);
    for (int mode = 0; mode < 2; ++mode) {
        option_set route(d3_intcoto_option(), mode);
        EXPECT_EQ(int_cone_torus(far, ring, 0), nullptr) << mode;
    }
    cone const thin = cylinder(position(0, 0, -2), zax, 1.5);
    EXPECT_EQ(int_cone_torus(thin, ring, 0), nullptr);
}

// By subdivision an apex of the torus on the cone is present once.
TEST_F(ConeTorus, ApexOnceBySubdivision) {
    torus const apple(O, zax, 0.5, 1.0);
    position const top(0, 0, apple.apex_dist());
    cone const through = cylinder(position(0, 0, top.z() + 1.0), xax, 1.0);
    option_set route(d3_intcoto_option(), 0);
    list_owner got{int_cone_torus(through, apple, 0)};
    int points = 0, curves = 0;
    for (surf_surf_int const *r = got.l; r; r = r->next) {
        bool const here = (r->start_term && (r->start_term->point - top).len() < 1e-6) ||
                          (r->end_term && (r->end_term->point - top).len() < 1e-6);
        if (!here)
            continue;
        (r->int_curve ? curves : points) += 1;
    }
    EXPECT_EQ(points, curves > 0 ? 0 : 1);
}

// Errors raised part-way free everything made and reach the caller.
TEST_F(ConeTorus, ErrorsPartWayFreeEverything) {
    cone const off_axis = cylinder(position(0.2, 0, -2), zax, 3.5);
    cone const tangent = cylinder(position(3, 0, 0), yax, 1.0);
    torus const apple(O, zax, 0.5, 1.0);
    cone const through = cylinder(position(0, 0, apple.apex_dist() + 1.0), xax, 1.0);
    struct Case {
        cone const *c;
        torus const *t;
        int route;
    } const cases[] = {
        {&off_axis, &ring, 1}, {&tangent, &ring, 1}, {&tangent, &ring, 0},
        {&through, &apple, 1}, {&through, &apple, 0},
    };
    int index = 0;
    for (Case const &c : cases) {
        ++index;
        option_set route(d3_intcoto_option(), c.route);
        int raised = 0;
        for (int k = 1; k < 3000; k += (k < 100 ? 1 : 37)) {
            int const before = check_free_lists();
            int err = 0;
            {
                obri_test::poll_injection inject;
                obri_test::checks_left = k;
                err = raised_by([&] { delete_surf_surf_list(int_cone_torus(*c.c, *c.t, 0)); });
            }
            EXPECT_EQ(check_free_lists(), before) << "case " << index << ", check " << k;
            if (err == 0)
                break;
            EXPECT_EQ(err, MATH_DOMAIN) << "case " << index << ", check " << k << ": " << find_err_ident(err);
            ++raised;
        }
        EXPECT_GT(raised, 0) << "case " << index;
    }
    set_obri_interrupted(1);
    surf_surf_int *got = reinterpret_cast<surf_surf_int *>(1);
    int const err = raised_by([&] { got = int_cone_torus(off_axis, ring, 0); });
    set_obri_interrupted(0);
    EXPECT_NE(err, 0);
    EXPECT_EQ(got, reinterpret_cast<surf_surf_int *>(1));
}

}  // namespace
