// Two tori: the seeding of the marching intersector, the special points, apexes and tangent
// circles it is given, the choice of solver, the merge of apex records, the records of general
// pairs on both tori, and errors part-way.

#include <math.h>

#include <memory>
#include <string>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intsfsf/dc_sursur.h"
#include "intersct/kernint/intsfsf/int_torus_torus.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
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

using TorusPairs = CrossingsTest;
using namespace torus_check;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
position const O(0, 0, 0);

// A marching intersector over two tori within the region.
struct marcher {
    std::unique_ptr<BOUNDED_SURFACE> b0, b1;
    std::unique_ptr<SSI> ssi;
    marcher(torus const &a, torus const &b, box const &region = NULL_REF, int completeness = 5) {
        b0.reset(BSF_make_bounded_surface(&a, a.param_range(region)));
        b1.reset(BSF_make_bounded_surface(&b, b.param_range(region)));
        ssi.reset(new SSI(b0.get(), b1.get(), region, resfit, resabs, completeness, 0, 0, 0.0, 0.0));
    }
    marcher(torus const &a, par_box const &pa, torus const &b) {
        b0.reset(BSF_make_bounded_surface(&a, pa));
        b1.reset(BSF_make_bounded_surface(&b, b.param_range()));
        ssi.reset(new SSI(b0.get(), b1.get(), NULL_REF, resfit, resabs, 5, 0, 0, 0.0, 0.0));
    }
    ~marcher() { ssi.reset(); }
    int count(HELP_POINT *h) const {
        int n = 0;
        for (; h; h = h->next())
            ++n;
        return n;
    }
    int help() const { return count(ssi->help_points()); }
    int isolated() const { return count(ssi->isolated_points()); }
    int terminators() const { return count(ssi->terminators()); }
};

// The trace of some work at a level of "intsfsf".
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

// An option set for the length of a test.
struct option_set {
    option_header &o;
    option_set(option_header &opt, int v) : o(opt) { o.push(v); }
    ~option_set() { o.pop(); }
};

torus const ring(O, zax, 3.0, 1.0);

// ---- seeding

// A point on the first torus but 2 resabs off the second is not seeded; completeness is kept.
TEST_F(TorusPairs, SeedingOffTheSecondTorus) {
    torus const raised(position(0, 0, 2e-6), zax, 3.0, 1.0);
    marcher m(ring, raised);
    m.ssi->set_completeness(2);
    EXPECT_EQ(tor_tor_add_point(*m.ssi, tor_tor_help, position(3, 0, 1), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m.ssi->completeness(), 2);
    EXPECT_EQ(m.help(), 0);
}

// A point on both tori where they cross: a help point; kind 1 there is no terminator.
TEST_F(TorusPairs, SeedingAtACrossing) {
    // Two rings in one plane, crossing at two points on the line x = 3.
    torus const b(position(6, 0, 0), zax, 3.0, 1.0);
    double const y = sqrt(16.0 - 9.0);
    position const P(3.0, y, 0.0);  // on both outer equators
    ASSERT_TRUE(ring.test_point(P));
    ASSERT_TRUE(b.test_point(P));
    marcher m(ring, b);
    m.ssi->set_completeness(2);
    m.ssi->set_safe_area(1);
    EXPECT_EQ(tor_tor_add_point(*m.ssi, tor_tor_terminator, P, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m.ssi->completeness(), 5);
    EXPECT_EQ(m.ssi->safe_area(), 0);
    EXPECT_EQ(m.terminators(), 0);
    marcher m2(ring, b);
    EXPECT_NE(tor_tor_add_point(*m2.ssi, tor_tor_help, P, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m2.help(), 1);
    // Out of the bounds of a parameter box that leaves the point out.
    marcher m3(ring, par_box(interval(-3.1415926535898, 3.1415926535898), interval(-1.0, 0.5)), b);
    m3.ssi->set_completeness(2);
    EXPECT_EQ(tor_tor_add_point(*m3.ssi, tor_tor_help, P, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m3.ssi->completeness(), 3);
}

// Kind 7 by the local conic: tori touching at one point from outside (a closed conic) give an
// isolated point; touching where the relative curvature is a saddle, a terminator.
TEST_F(TorusPairs, SeedingByTheLocalConic) {
    torus const outside(position(8, 0, 0), zax, 3.0, 1.0);  // outer equators touch at (4, 0, 0)
    marcher m(ring, outside);
    EXPECT_NE(tor_tor_add_point(*m.ssi, tor_tor_by_conic, position(4, 0, 0), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(m.isolated(), 1);
    EXPECT_EQ(m.terminators(), 0);
    // A torus in the hole whose outer equator touches ring's inner equator at (2, 0, 0): the
    // relative curvature there is a saddle.
    torus const saddle(position(-2, 0, 0), zax, 3.0, 1.0);
    ASSERT_TRUE(saddle.test_point(position(2, 0, 0)));
    marcher s(ring, saddle);
    EXPECT_NE(tor_tor_add_point(*s.ssi, tor_tor_by_conic, position(2, 0, 0), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(s.terminators(), 1);
    EXPECT_EQ(s.isolated(), 0);
}

// ---- special points

// Parallel tori whose spines cross in projection: four spine points, the crossings first.
TEST_F(TorusPairs, ParallelSpinesCrossing) {
    torus const b(position(4, 0, 0.5), zax, 3.0, 1.0);
    marcher m(ring, b);
    std::string const t = traced(30, [&] { tor_tor_special_points(ring, b, nullptr, m.ssi.get()); });
    EXPECT_NE(t.find("proper intersection\n"), std::string::npos) << t;
    EXPECT_NE(t.find("4 common normals between spines\n"), std::string::npos) << t;
    EXPECT_GT(m.help() + m.terminators(), 0);
}

// Coplanar tori whose spines touch with equal tubes: the circle of the tube radius about the
// touching point, two arcs between two terminators.
TEST_F(TorusPairs, CoplanarTouchingSpinesGiveTheCircle) {
    torus const b(position(6, 0, 0), zax, 3.0, 1.0);
    marcher m(ring, b);
    std::string const t = traced(30, [&] { tor_tor_special_points(ring, b, nullptr, m.ssi.get()); });
    EXPECT_NE(t.find("same minor radii\n"), std::string::npos) << t;
    int arcs = 0;
    for (surf_surf_int const *r = m.ssi->results(); r; r = r->next) {
        ASSERT_NE(r->int_curve, nullptr);
        EXPECT_EQ(r->int_kind, int_tangent);
        ++arcs;
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(m.terminators(), 2);
    expect_sections(m.ssi->results(), ring, b, 1e-9, "touch circle", false);
    // One of them a lemon: the marcher falls back to its fullest search and is given nothing.
    torus const lemon(position(2.0, 0, 0), zax, -0.5, 1.0);
    torus const c(position(2.0 - 0.5 - 3.0, 0, 0), zax, 3.0, 1.0);
    marcher l(c, lemon);
    l.ssi->set_completeness(2);
    tor_tor_special_points(c, lemon, nullptr, l.ssi.get());
    EXPECT_EQ(l.ssi->completeness(), 5);
    EXPECT_EQ(l.help() + l.terminators() + l.isolated(), 0);
}

// The same pair through the subdivision path: two records in the setup's results, the codes of
// the second swapped, each with its plane.
TEST_F(TorusPairs, SpineTouchForTheSubdivision) {
    torus const b(position(6, 0, 0), zax, 3.0, 1.0);
    dc_sursur set(ring, b, 0);
    dc_region *root = new dc_region(&set);
    tor_tor_spine_touch(position(3, 0, 0), ring, b, root, nullptr);
    ASSERT_EQ(count(set.results), 2);
    surf_surf_int const *r1 = set.results, *r2 = set.results->next;
    for (surf_surf_int const *r : {r1, r2}) {
        ASSERT_NE(r->aux_surface, nullptr);
        EXPECT_EQ(r->aux_surface->type(), 1);
        EXPECT_NE(r->start_term, nullptr);
        EXPECT_NE(r->end_term, nullptr);
    }
    EXPECT_EQ(r1->left_containment[0], r2->left_containment[1]);
    EXPECT_EQ(r1->left_containment[1], r2->left_containment[0]);
    EXPECT_NE(r1->left_containment[0], r2->left_containment[0]);
    expect_sections(set.results, ring, b, 1e-9, "touch circle records", false);
}

// Seeding one spine point twice intersects its circle once.
TEST_F(TorusPairs, SpinePointSeededOnce) {
    torus const b(position(3, 0, 0), zax, 1.0, 0.3);
    marcher m(ring, b);
    position *used = new position[12];
    int count = 0, capacity = 12;
    position const q(3, 0, 0), p(4, 0, 0);
    tor_tor_circle_seeds(*m.ssi, ring, b, q, p, used, count, capacity, 0);
    int const after_one = m.help() + m.terminators() + m.isolated();
    EXPECT_GT(after_one, 0);
    tor_tor_circle_seeds(*m.ssi, ring, b, q, p, used, count, capacity, 0);
    EXPECT_EQ(m.help() + m.terminators() + m.isolated(), after_one);
    EXPECT_EQ(count, 1);
    // The array grows by 10 when full.
    for (int i = 0; i < 12; ++i)
        tor_tor_circle_seeds(*m.ssi, ring, b, position(3 * cos(0.1 * (i + 1)), 3 * sin(0.1 * (i + 1)), 0), p, used,
                             count, capacity, 0);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(capacity, 22);
    delete[] used;
}

// Two apples sharing an apex: it is handled once, in the second torus's turn.
TEST_F(TorusPairs, CommonApexHandledOnce) {
    torus const a(O, zax, 0.5, 1.0);
    double const d = a.apex_dist();
    torus const b(position(0, 0, 2 * d), zax, 0.5, 1.0);
    // Coaxial, so solved in closed form by the intersector; the finder is called here directly.
    dc_sursur set(a, b, 0);
    dc_region *root = new dc_region(&set);
    surf_surf_int *apex = nullptr;
    std::string const t = traced(30, [&] { apex = tor_tor_special_points(a, b, root, nullptr); });
    list_owner held{apex};
    EXPECT_NE(t.find(" same as apex 2 of torus2\n"), std::string::npos) << t;
    // The shared apex lies on torus 1 and is worked in torus 2's turn, once.
    auto worked = [&](char const *word) {
        int n = 0;
        for (size_t at = t.find(word); at != std::string::npos; at = t.find(word, at + 1))
            n += at < 3 || t.compare(at - 3, 3, "not") != 0;
        return n;
    };
    EXPECT_EQ(worked(" on torus1\n"), 1) << t;
    EXPECT_EQ(worked(" on torus2\n"), 0) << t;
}

// ---- the intersector

TEST_F(TorusPairs, EqualToriGiveTheCoincidence) {
    list_owner got{int_torus_torus(ring, torus(ring))};
    ASSERT_EQ(count(got.l), 1);
    EXPECT_EQ(got.l->int_kind, int_tangent);
    EXPECT_EQ(got.l->left_containment[0], surf_coincident);
    std::string const t = traced(40, [&] { delete_surf_surf_list(int_torus_torus(ring, torus(ring))); });
    EXPECT_EQ(t.find("intersections"), std::string::npos) << "no solver";
}

TEST_F(TorusPairs, CompletenessFromTheBoxes) {
    torus const b(position(4, 0, 0), yax, 3.0, 1.0);
    box const all(position(-20, -20, -20), position(20, 20, 20)), cut(position(-20, -20, -20), position(20, 0, 20));
    EXPECT_EQ(tor_tor_marching_completeness(ring, b, NULL_REF), 2);
    EXPECT_EQ(tor_tor_marching_completeness(ring, b, all), 2);
    EXPECT_EQ(tor_tor_marching_completeness(ring, b, cut), 3);
    std::unique_ptr<surface> sub(ring.subset(par_box(interval(-1.0, 1.0), interval(-1.0, 1.0))));
    EXPECT_EQ(tor_tor_marching_completeness(static_cast<torus const &>(*sub), b, all), 3);
}

// Every point where a tube circle of the first torus meets the second lies on a record's curve:
// no branch is missed.
void expect_complete(surf_surf_int const *list, torus const &a, torus const &b, char const *what, int mode) {
    for (int i = 0; i < 36; ++i) {
        double const v = -3.1415926535898 + i * (6.2831853071796 / 36);
        std::unique_ptr<curve> c(a.u_param_line(v));
        curve_bounds bounds(*c, nullptr, nullptr);
        curve_surf_int *hits = int_cur_sur(*c, b, bounds, NULL_REF);
        for (curve_surf_int *h = hits; h; h = h->next) {
            // An apple's whole tube circle runs past its apexes, off the torus.
            if (!a.test_point(h->point))
                continue;
            double best = 1e300;
            for (surf_surf_int const *r = list; r; r = r->next) {
                if (!r->int_curve)
                    continue;
                interval const range = record_range(r);
                // Coarse samples, then finer ones about the nearest.
                int kb = 0;
                double cb = 1e300;
                for (int k = 0; k <= 2000; ++k) {
                    double const g = (r->int_curve->eval_position(range.interpolate(k / 2000.0)) - h->point).len();
                    if (g < cb)
                        cb = g, kb = k;
                }
                for (int k = -200; k <= 200; ++k) {
                    double const t = (kb + k / 200.0) / 2000.0;
                    if (t < 0.0 || t > 1.0)
                        continue;
                    cb = fmin(cb, (r->int_curve->eval_position(range.interpolate(t)) - h->point).len());
                }
                best = fmin(best, cb);
            }
            EXPECT_LT(best, 1e-2) << what << " mode " << mode << " v " << v << " at " << h->point.x() << ", "
                                  << h->point.y() << ", " << h->point.z();
        }
        while (hits) {
            curve_surf_int *n = hits->next;
            delete hits;
            hits = n;
        }
    }
}

// General pairs: every record lies on both tori, by marching (with and without the special
// points) and by subdivision.
TEST_F(TorusPairs, GeneralPairsOnBothTori) {
    torus const linked(position(3, 0, 0), yax, 2.0, 1.2);
    torus const tilted(position(1, 0.5, 0.3), normalise(vector(0.3, 0.2, 1)), 2.5, 0.8);
    torus const apple(position(2.5, 0.2, 0.3), normalise(vector(0.1, 0.3, 1)), 0.6, 1.0);
    torus const crossing(position(1.5, 0, 0), normalise(vector(1, 0, 0.2)), 2.0, 0.7);
    struct row {
        torus const *b;
        char const *what;
    } const rows[] = {{&linked, "linked"}, {&tilted, "tilted"}, {&apple, "apple"}, {&crossing, "crossing"}};
    for (row const &r : rows) {
        for (int mode = 0; mode < 3; ++mode) {
            option_set march(d3_inttoto_option(), mode == 2 ? 0 : 1);
            option_set seeds(d3_special_cases_option(), mode == 1 ? 0 : 1);
            list_owner got{int_torus_torus(ring, *r.b)};
            EXPECT_GT(count(got.l), 0) << r.what << " mode " << mode;
            expect_sections(got.l, ring, *r.b, 1e-4, r.what, false);
            expect_complete(got.l, ring, *r.b, r.what, mode);
        }
    }
}

// Without the special points nothing of them is looked for.
TEST_F(TorusPairs, SpecialCasesOffSeedsNothing) {
    torus const linked(position(3, 0, 0), yax, 2.0, 1.2);
    std::string const on = traced(30, [&] { delete_surf_surf_list(int_torus_torus(ring, linked)); });
    EXPECT_NE(on.find("common normals between spines"), std::string::npos);
    option_set seeds(d3_special_cases_option(), 0);
    std::string const off = traced(30, [&] { delete_surf_surf_list(int_torus_torus(ring, linked)); });
    EXPECT_EQ(off.find("common normals between spines"), std::string::npos);
}

// A vortex torus goes to the subdivision solver even with "d3_inttoto" on.
TEST_F(TorusPairs, VortexTakesTheSubdivision) {
    torus const vortex(position(3, 0, 0), yax, 1.0, 1.0);
    ASSERT_TRUE(vortex.vortex());
    std::string const t = traced(40, [&] { delete_surf_surf_list(int_torus_torus(ring, vortex)); });
    EXPECT_TRUE(t.find("Apex intersections:\n") != std::string::npos || t.find("No apex intersections\n") != std::string::npos);
    torus const plain(position(3, 0, 0), yax, 1.5, 1.0);
    std::string const p = traced(40, [&] { delete_surf_surf_list(int_torus_torus(ring, plain)); });
    EXPECT_EQ(p.find("No apex intersections\n"), std::string::npos);
    EXPECT_EQ(p.find("Apex intersections:\n"), std::string::npos);
}

// The merge: a point record at an apex term that an apex record describes is dropped, and an
// apex record at a term a curve passes through is dropped; the rest keep their order.
TEST_F(TorusPairs, ApexRecordsMerged) {
    surf_surf_term *T1 = new surf_surf_term(position(0, 0, 1)), *T2 = new surf_surf_term(position(0, 0, -1));
    surf_surf_term *T3 = new surf_surf_term(position(5, 0, 0));
    T1->add();
    T2->add();
    T3->add();
    // Subdivision records: a point at T1, a curve through T2, a point at T3.
    surf_surf_int *pt3 = new surf_surf_int(nullptr, nullptr, T3, T3);
    surf_surf_int *curve2 = new surf_surf_int(new ellipse(O, zax, vector(1, 0, 0), 1.0, 0.0), pt3, T2, T2);
    surf_surf_int *pt1 = new surf_surf_int(nullptr, curve2, T1, T1);
    // Apex records at T1 and T2.
    surf_surf_int *a2 = new surf_surf_int(nullptr, nullptr, T2, T2);
    surf_surf_int *a1 = new surf_surf_int(nullptr, a2, T1, T1);
    list_owner got{merge_apex_records(pt1, a1)};
    ASSERT_EQ(count(got.l), 3);
    EXPECT_EQ(got.l, curve2);
    EXPECT_EQ(got.l->next, pt3);
    EXPECT_EQ(got.l->next->next, a1);
    T1->remove();
    T2->remove();
    T3->remove();
    list_owner none{merge_apex_records(nullptr, nullptr)};
    EXPECT_EQ(none.l, nullptr);
}

// A pair in which μ of the perpendicular tangency rounds just past 1 (A's hole as wide as B's
// tube, B's inner equator a hair off A's tube): acos of the clamped value, no fault.
TEST_F(TorusPairs, PerpendicularTangencyClampsTheCosine) {
    torus const A(O, zax, 10.0, 2.0);
    torus const B(position(10, 0, 0), yax, 10.0 + 2e-7, 8.0 - 1e-9);
    dc_sursur set(A, B, 0);
    dc_region *root = new dc_region(&set);
    int done = 0;
    EXPECT_EQ(raised_by([&] { done = perp_circle_tangency(A, B, root, nullptr); }), 0);
    EXPECT_EQ(done, 1);
    EXPECT_GT(count(set.results), 0);
    marcher m(A, B);
    EXPECT_EQ(raised_by([&] { done = perp_circle_tangency(A, B, root, m.ssi.get()); }), 0);
    EXPECT_EQ(done, 1);
}

// An error at any interrupt check of either solver path comes out with its number and leaves
// nothing behind; a pending interrupt after the work is raised.
TEST_F(TorusPairs, ErrorsPartWayFreeEverything) {
    torus const linked(position(3, 0, 0), yax, 3.0, 1.0);
    torus const apple(position(3, 0, 0), yax, 0.6, 1.0);
    torus const touching(position(6, 0, 0), zax, 3.0, 1.0);      // the touching circle, added curves
    torus const perpendicular(position(3, 0, 0), yax, 1.2, 0.8);  // B inside A's tube, off closed form
    // B's hole wider than A's tube: the perpendicular tangency, not the closed form.
    torus const A(O, zax, 10.0, 2.0), B(position(10, 0, 0), yax, 11.0, 9.0);
    torus const pip(O, zax, 0.5, 1.0);
    torus const side(position(-4, 0, pip.apex_dist()), zax, 3.0, 1.0);  // an apex on it
    struct Case {
        torus const *a, *b;
        int inttoto;
        obri_test::poll_phase phase;
    } const cases[] = {
        {&ring, &linked, 1, {}},        {&ring, &linked, 0, {}},       {&ring, &apple, 1, {}},
        {&ring, &linked, 1, {300, 500, 100}}, {&ring, &touching, 1, {}}, {&ring, &touching, 0, {}},
        {&A, &B, 1, {}},                {&A, &B, 0, {}},               {&pip, &side, 1, {}},
        {&pip, &side, 0, {}},           {&ring, &perpendicular, 1, {}},
    };
    int index = 0;
    for (Case const &c : cases) {
        ++index;
        option_set march(d3_inttoto_option(), c.inttoto);
        int raised = 0;
        for (int k = 1; k < 3000; k += (k < 100 ? 1 : 37)) {
            int const before = check_free_lists();
            int err = 0;
            {
                obri_test::poll_injection inject(c.phase);
                obri_test::checks_left = k;
                err = raised_by([&] { delete_surf_surf_list(int_torus_torus(*c.a, *c.b)); });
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
    int const err = raised_by([&] { got = int_torus_torus(ring, linked); });
    set_obri_interrupted(0);
    EXPECT_NE(err, 0);
    EXPECT_EQ(got, reinterpret_cast<surf_surf_int *>(1));
}

}  // namespace

namespace {

using TorusApexes = CrossingsTest;

torus const apple(O, zax, 0.5, 1.0);
position const top(0, 0, apple.apex_dist());

int region_links(dc_region const *r) {
    int n = 0;
    for (dc_neighbour const *b = r->neighbours; b; b = b->next)
        ++n;
    return n;
}

// An apex on the other torus where its tangent plane meets the apex cone only at the apex: an
// isolated point for the marcher; for the subdivision a point with one link of no direction,
// and the point record of the cone pair as the apex record.
TEST_F(TorusApexes, ConesMeetingOnlyAtTheApex) {
    torus const lid(position(3, 0, top.z() - 1.0), zax, 3.0, 1.0);  // its top circle passes the apex
    ASSERT_TRUE(lid.test_point(top));
    marcher m(apple, lid);
    EXPECT_EQ(tor_tor_apex_int(nullptr, apple, lid, top, m.ssi.get()), nullptr);
    EXPECT_EQ(m.isolated(), 1);
    EXPECT_EQ(m.terminators(), 0);
    dc_sursur set(apple, lid, 0);
    dc_region *root = new dc_region(&set);
    list_owner got{tor_tor_apex_int(root, apple, lid, top, nullptr)};
    ASSERT_EQ(count(got.l), 1);
    EXPECT_EQ(got.l->int_curve, nullptr);
    ASSERT_EQ(region_links(root), 1);
    dc_neighbour const *b = root->neighbours;
    EXPECT_EQ(b->dir.len(), 0.0);
    ASSERT_NE(b->point, nullptr);
    EXPECT_EQ(b->point->type, dc_isol);
    EXPECT_EQ(b->point->term, got.l->start_term);
}

// An apex where the other torus's tangent plane cuts the apex cone in two generators: for the
// subdivision each line gives a link on a term point (the apex is a cone point of the torus the
// setup parametrises: one point per line), no apex record.
TEST_F(TorusApexes, TransversalLinesGiveLinksOnly) {
    torus const side(position(-4, 0, top.z()), zax, 3.0, 1.0);  // its outer equator passes the apex
    ASSERT_TRUE(side.test_point(top));
    dc_sursur set(apple, side, 0);
    dc_region *root = new dc_region(&set);
    list_owner got{tor_tor_apex_int(root, apple, side, top, nullptr)};
    EXPECT_EQ(got.l, nullptr);
    int n = 0;
    for (dc_neighbour const *b = root->neighbours; b; b = b->next, ++n) {
        ASSERT_NE(b->point, nullptr);
        EXPECT_EQ(b->point->type, dc_term);
        EXPECT_NEAR(b->dir % xax, 0.0, 1e-9) << "along the plane x = 0";
        EXPECT_EQ(b->point->branch_count(), 1);
    }
    EXPECT_EQ(n, 2);
}

}  // namespace

namespace {

using TorusTangentCircles = CrossingsTest;

// An apple whose spine touches a ring's with equal tubes: its apexes lie on the touching circle
// and split it; the arc inside the apple's inner region is left out (three arcs of four).
TEST_F(TorusTangentCircles, AppleApexesSplitTheCircle) {
    torus const apple(O, zax, 0.5, 1.0);
    torus const ring2(position(3.5, 0, 0), zax, 3.0, 1.0);
    dc_sursur set(apple, ring2, 0);
    dc_region *root = new dc_region(&set);
    tor_tor_spine_touch(position(0.5, 0, 0), apple, ring2, root, nullptr);
    EXPECT_EQ(count(set.results), 3);
    expect_sections(set.results, apple, ring2, 1e-9, "apple arcs", false);
    marcher m(apple, ring2);
    tor_tor_spine_touch(position(0.5, 0, 0), apple, ring2, nullptr, m.ssi.get());
    EXPECT_EQ(count(m.ssi->results()), 3);
    expect_sections(m.ssi->results(), apple, ring2, 1e-9, "apple arcs marching", false);
}

}  // namespace

namespace {

using TorusApexLines = CrossingsTest;

// The other torus's tangent plane at the apex touches the apex cone along one generator: the
// tangent line becomes the apex record for the subdivision (no curve, the point's term at both
// ends), with links both ways along the line; the marcher gets a black-hole terminator.
TEST_F(TorusApexLines, TangentLineIsTheApexRecord) {
    torus const apple(O, zax, 0.5, 1.0);
    double const d = apple.apex_dist();
    position const top(0, 0, d);
    torus const leaning(position(3.5, 0, d - sqrt(0.75)), zax, 3.0, 1.0);
    ASSERT_TRUE(leaning.test_point(top));
    dc_sursur set(apple, leaning, 0);
    dc_region *root = new dc_region(&set);
    list_owner got{tor_tor_apex_int(root, apple, leaning, top, nullptr)};
    ASSERT_EQ(count(got.l), 1);
    surf_surf_int const *r = got.l;
    EXPECT_EQ(r->int_curve, nullptr);
    EXPECT_EQ(r->aux_surface, nullptr);
    EXPECT_EQ(r->int_kind, int_normal);
    EXPECT_EQ(r->start_param, 0.0);
    EXPECT_EQ(r->end_param, 1.0);
    ASSERT_NE(r->start_term, nullptr);
    EXPECT_EQ(r->start_term, r->end_term);
    int n = 0;
    for (dc_neighbour const *b = root->neighbours; b; b = b->next, ++n) {
        ASSERT_NE(b->point, nullptr);
        EXPECT_EQ(b->point->term, r->start_term);
        EXPECT_NEAR(fabs(b->dir % normalise(vector(-sqrt(0.75), 0, -0.5))), 1.0, 1e-6);
    }
    EXPECT_EQ(n, 2);
    marcher m(apple, leaning);
    tor_tor_apex_int(nullptr, apple, leaning, top, m.ssi.get());
    TERMINATOR *t = m.ssi->terminators();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->black_hole());
}

// With the spine torus second, the subdivision setup is switched to its parameters.
TEST_F(TorusApexLines, SwappedPerpendicularTangencyUsesTheSecondTorus) {
    torus const A(O, zax, 10.0, 2.0);
    torus const B(position(10, 0, 0), yax, 3.0, 1.0);
    dc_sursur set(B, A, 0);
    dc_region *root = new dc_region(&set);
    ASSERT_TRUE(set.used(0));
    EXPECT_EQ(perp_circle_tangency(B, A, root, nullptr), 1);
    EXPECT_FALSE(set.used(0));
    EXPECT_TRUE(set.used(1));
    EXPECT_EQ(set.sf[0].u_period, 0.0);
    EXPECT_GT(set.sf[1].v_period, 0.0);
    ASSERT_GT(count(set.results), 0);
    expect_sections(set.results, B, A, 1e-9, "swapped perpendicular", false);
}

}  // namespace

namespace {

using TorusApexPairs = CrossingsTest;

// An apple whose apex lies on the other torus, in every mode: the records lie on both tori and
// miss no crossing of the apple's tube circles.
TEST_F(TorusApexPairs, ApexOnTheOtherTorus) {
    torus const apple(O, zax, 0.5, 1.0);
    double const d = apple.apex_dist();
    torus const side(position(-3.6, 0.3, d), normalise(vector(0.2, 0, 1)), 3.0, 1.0);
    torus const through(position(-4, 0, d), zax, 3.0, 1.0);
    for (torus const *b : {&side, &through}) {
        for (int mode = 0; mode < 3; ++mode) {
            option_set march(d3_inttoto_option(), mode == 2 ? 0 : 1);
            option_set seeds(d3_special_cases_option(), mode == 1 ? 0 : 1);
            list_owner got{int_torus_torus(apple, *b)};
            EXPECT_GT(count(got.l), 0) << " mode " << mode;
            expect_sections(got.l, apple, *b, 1e-4, "apex pair", false);
            expect_complete(got.l, apple, *b, "apex pair", mode);
        }
    }
}

}  // namespace

namespace {

// Nearly parallel axes (within resabs over the radius) and spine planes far apart: a common
// normal candidate whose k·T1 is a little over resabs is reported " no good" and seeds nothing.
TEST_F(TorusPairs, CandidateOffTheCommonNormalIsNoGood) {
    double const e = 3e-7;
    torus const b(position(7, 0, 20), unit_vector(0, -sin(e), cos(e)), 3.0, 1.0);
    marcher m(ring, b);
    std::string const t = traced(30, [&] { tor_tor_special_points(ring, b, nullptr, m.ssi.get()); });
    EXPECT_NE(t.find("no overlap\n"), std::string::npos) << t;
    EXPECT_NE(t.find(" no good\n"), std::string::npos) << t;
}

}  // namespace

namespace {

// Tori touching along a circle, by subdivision: the crossing branch through the circle's two
// singular points runs opposite ways at them, so each point's links take their sense from the
// normals along the branch; the solve then closes every region and misses nothing.
TEST_F(TorusPairs, TouchingCircleBySubdivision) {
    torus const touching(position(6, 0, 0), zax, 3.0, 1.0);
    torus const hollow(position(6, 0, 0), zax, 3.0, -1.0);
    for (torus const *b : {&touching, &hollow}) {
        option_set march(d3_inttoto_option(), 0);
        surf_surf_int *got = nullptr;
        EXPECT_EQ(raised_by([&] { got = int_torus_torus(ring, *b); }), 0);
        list_owner held{got};
        EXPECT_GE(count(got), 3);
        expect_sections(got, ring, *b, 1e-4, "touching by subdivision", false);
        expect_complete(got, ring, *b, "touching by subdivision", 2);
    }
}

}  // namespace

namespace {

// Perpendicular tori touching along a circle that the closed forms leave (B's hole wider than
// A's tube): the tangency's arcs and the crossing branches through its singular points, in every
// mode, miss nothing; the seeded march is led onto the branches by help points beside them.
TEST_F(TorusPairs, PerpendicularTangencyInEveryMode) {
    torus const A(O, zax, 10.0, 2.0), B(position(10, 0, 0), yax, 11.0, 9.0);
    torus const touching(position(6, 0, 0), zax, 3.0, 1.0);
    struct row {
        torus const *a, *b;
        char const *what;
    } const rows[] = {{&A, &B, "perpendicular tangency"}, {&ring, &touching, "coplanar touching"}};
    for (row const &r : rows) {
        for (int mode = 0; mode < 3; ++mode) {
            option_set march(d3_inttoto_option(), mode == 2 ? 0 : 1);
            option_set seeds(d3_special_cases_option(), mode == 1 ? 0 : 1);
            surf_surf_int *got = nullptr;
            EXPECT_EQ(raised_by([&] { got = int_torus_torus(*r.a, *r.b); }), 0) << r.what << " mode " << mode;
            list_owner held{got};
            EXPECT_GT(count(got), 0) << r.what << " mode " << mode;
            expect_sections(got, *r.a, *r.b, 1e-4, r.what, false);
            expect_complete(got, *r.a, *r.b, r.what, mode);
        }
    }
}

}  // namespace
