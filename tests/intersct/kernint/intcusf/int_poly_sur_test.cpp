// The rational polynomial curve-surface intersectors and the joins of piece lists.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <vector>

#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"

namespace {

using cusf_test::take;
using PolySur = CrossingsTest;

// P0 + t (P1 - P0), degree 1.
rat_poly_vec line_poly(position const &P0, position const &P1) {
    vector const d = P1 - P0;
    return rat_poly_vec(poly_vec(polynomial(P0.x(), d.x(), 0.0), polynomial(P0.y(), d.y(), 0.0),
                                 polynomial(P0.z(), d.z(), 0.0)));
}

// The half ellipse O + s (2t M - (1 - t^2) m)/(1 + t^2), s = 1 the angles -pi..0, s = -1 the rest.
rat_poly_vec half_ellipse(position const &O, vector const &M, vector const &m, double s) {
    polynomial const w(1.0, 0.0, 1.0);
    auto comp = [&](double o, double Mi, double mi) { return polynomial(o - s * mi, 2.0 * s * Mi, o + s * mi); };
    return rat_poly_vec(poly_vec(comp(O.x(), M.x(), m.x()), comp(O.y(), M.y(), m.y()), comp(O.z(), M.z(), m.z())), w);
}

struct rel {
    double t;
    int low, high;
};

void expect_rels(curve_surf_int *list, std::vector<rel> const &want, char const *what, double tol = 1e-6) {
    auto got = take(list);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].param, want[i].t, tol) << what << " record " << i;
        EXPECT_EQ(got[i].low_rel, want[i].low) << what << " record " << i;
        EXPECT_EQ(got[i].high_rel, want[i].high) << what << " record " << i;
    }
}

TEST_F(PolySur, OtherSurfaceKindsGiveNoRecords) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.0, 1.0, 0.0, 3.0));
    rat_poly_vec const X = line_poly(position(-3, 0.1, 0.1), position(3, 0.1, 0.1));
    EXPECT_EQ(int_poly_sur(X, 0, 1, sp, resabs), nullptr);
    EXPECT_EQ(int_poly_sur(X, 0, 1, NULL_REF, resabs), nullptr);
    // The same line against a sphere through the dispatch by type.
    sphere const s(position(0, 0, 0), 2.0);
    EXPECT_EQ(take(int_poly_sur(X, 0, 1, s, resabs)).size(), 2u);
}

// Closed forms of a line across each kind, solid and hollow: the relations swap with the sense.
TEST_F(PolySur, LinesCrossEachKindWithAlternatingRelations) {
    rat_poly_vec const X = line_poly(position(-5, 0, 0), position(5, 0, 0));
    torus const tor(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    torus const htor(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, -1.0);
    sphere const sph(position(0, 0, 0), 2.0), hsph(position(0, 0, 0), -2.0);
    plane const pl(position(1, 0, 0), unit_vector(1, 0, 0));
    cone const cyl(position(0, 0, 0), unit_vector(0, 1, 0), vector(0, 0, 2.5), 1.0, 0.0, 1.0);
    cone const hcyl(position(0, 0, 0), unit_vector(0, 1, 0), vector(0, 0, 2.5), 1.0, 0.0, -1.0);
    struct row {
        char const *what;
        surface const &sf;
        std::vector<rel> want;
    } const rows[] = {
        {"torus", tor, {{0.1, 2, 1}, {0.3, 1, 2}, {0.7, 2, 1}, {0.9, 1, 2}}},
        {"hollow torus", htor, {{0.1, 1, 2}, {0.3, 2, 1}, {0.7, 1, 2}, {0.9, 2, 1}}},
        {"sphere", sph, {{0.3, 2, 1}, {0.7, 1, 2}}},
        {"hollow sphere", hsph, {{0.3, 1, 2}, {0.7, 2, 1}}},
        {"plane", pl, {{0.6, 1, 2}}},
        {"cylinder", cyl, {{0.25, 2, 1}, {0.75, 1, 2}}},
        {"hollow cylinder", hcyl, {{0.25, 1, 2}, {0.75, 2, 1}}},
    };
    for (auto const &r : rows) {
        curve_surf_int *list = int_poly_sur(X, 0.0, 1.0, r.sf, resabs);
        for (curve_surf_int *c = list; c; c = c->next)
            EXPECT_NEAR((c->point - position(-5 + 10 * c->param, 0, 0)).len(), 0.0, 1e-9) << r.what;
        expect_rels(list, r.want, r.what);
    }
}

// A lemon's quartic also holds the outer spindle; only the roots on the lemon stay.
TEST_F(PolySur, LemonDropsRootsOffItsSurface) {
    torus const lemon(position(0, 0, 0), unit_vector(0, 0, 1), -0.5, 1.0);
    ASSERT_TRUE(lemon.lemon());
    rat_poly_vec const X = line_poly(position(-2, 0, 0), position(2, 0, 0));
    auto got = take(int_poly_tor(X, 0.0, 1.0, lemon, resabs));
    ASSERT_EQ(got.size(), 2u);
    for (auto const &g : got)
        EXPECT_TRUE(lemon.test_point(g.point)) << g.param;
    EXPECT_LT(got[0].param, got[1].param);
}

// A circle about a shallow cone's apex meets both nappes; only the base's nappe counts.
TEST_F(PolySur, ShallowConeKeepsTheNearerNappe) {
    double const c = 0.05, s = sqrt(1 - c * c);
    cone const co(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, s, c);
    double const hA = -c / s;
    position const apex(0, 0, hA);
    vector const M(2, 0, 0), m(0, 0, 2);  // normal (0, -1, 0)
    EXPECT_EQ(int_poly_con(half_ellipse(apex, M, m, 1.0), -1, 1, co, resabs), nullptr) << "lower half: far nappe";
    auto up = take(int_poly_con(half_ellipse(apex, M, m, -1.0), -1, 1, co, resabs));
    ASSERT_EQ(up.size(), 2u);
    for (auto const &r : up) {
        EXPECT_TRUE(co.test_point(r.point)) << r.param;
        EXPECT_GT(r.point.z(), hA);
    }
    // Under the nearly flat nappe is outside (its normal points down), above it inside.
    EXPECT_EQ(up[0].low_rel, 2);
    EXPECT_EQ(up[0].high_rel, 1);
    EXPECT_EQ(up[1].low_rel, 1);
    EXPECT_EQ(up[1].high_rel, 2);
}

// A half circle touching a shallow cone: the Newton step is skipped where the curve runs along
// the cone, and the record stays a tangency at the touching point.
TEST_F(PolySur, TangentCircleOnShallowConeHasNoStep) {
    double const c = 0.05, s = sqrt(1 - c * c);
    cone const co(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, s, c);
    double const rho = 0.5, zc = (2 * c + rho) / s;
    position const O(3, 0, zc);
    position const touch(3 + rho * c, 0, zc - rho * s);
    auto got = take(int_poly_con(half_ellipse(O, vector(rho, 0, 0), vector(0, 0, rho), 1.0), -1, 1, co, resabs));
    ASSERT_FALSE(got.empty());
    for (auto const &r : got) {
        EXPECT_LT((r.point - touch).len(), 1e-3);
        EXPECT_TRUE(r.low_rel == 3 || r.low_rel == 4 || r.low_rel == 2) << r.low_rel;
    }
}

// A curve lying on the surface to the end of the interval says nothing of what lies beyond.
TEST_F(PolySur, CoincidenceToTheEndIsUnknownOutside) {
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    auto got = take(int_poly_pla(line_poly(position(0, 0, 0), position(1, 0, 0)), 0.0, 1.0, pl, resabs));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().low_rel, 0);
    EXPECT_EQ(got.back().high_rel, 0);
    for (auto const &r : got)
        EXPECT_TRUE(r.low_rel == 5 || r.high_rel == 5);
}

curve_surf_int *list_of(std::vector<rel> const &recs, double x0 = 0.0) {
    curve_surf_int *head = nullptr;
    for (size_t i = recs.size(); i-- > 0;) {
        head = new curve_surf_int(head, position(x0 + recs[i].t, 0, 0), recs[i].t, (curve_surf_rel)recs[i].low);
        head->high_rel = recs[i].high;
    }
    return head;
}

TEST_F(PolySur, JoinListsAtTheJoint) {
    struct row {
        char const *what;
        std::vector<rel> first, second, want;
        double gap;
    } const rows[] = {
        {"a crossing met from both sides", {{0.2, 2, 1}, {0.5, 2, 0}}, {{0.5, 0, 1}, {0.8, 1, 2}},
         {{0.2, 2, 1}, {0.5, 2, 1}, {0.8, 1, 2}}, 1e-7},
        {"equal sides touch", {{0.5, 2, 0}}, {{0.5, 0, 2}}, {{0.5, 4, 4}}, 0.0},
        {"points apart keep their own sides", {{0.5, 2, 0}}, {{0.6, 1, 2}}, {{0.5, 2, 1}, {0.6, 1, 2}}, 0.0},
        {"empty first", {}, {{0.6, 1, 2}}, {{0.6, 1, 2}}, 0.0},
    };
    for (auto const &r : rows) {
        curve_surf_int *second = list_of(r.second, r.gap);
        expect_rels(join_lists(list_of(r.first), second), r.want, r.what, 1e-6);
    }
}

TEST_F(PolySur, JoinEndsAndFixStart) {
    EXPECT_EQ(join_ends(list_of({{-1.0, 0, 5}, {1.0, 5, 0}})), nullptr) << "coincident all round";
    // A crossing at the seam: the last record's far side is the head's.
    curve_surf_int *l = list_of({{0.0, 0, 1}, {0.5, 1, 2}, {1.0, 2, 0}}, 0.0);
    l->point = position(1.0, 0, 0);
    expect_rels(join_ends(l), {{0.5, 1, 2}, {1.0, 2, 1}}, "seam crossing");
    expect_rels(fix_start(list_of({{0.0, 0, 5}, {0.3, 5, 2}, {0.6, 2, 1}})), {{0.0, 0, 4}, {0.6, 2, 1}}, "fix_start");
    expect_rels(fix_start(list_of({{0.0, 1, 5}, {0.3, 5, 2}})), {{0.0, 1, 5}, {0.3, 5, 2}}, "left alone");
}

// ---- the stack forms against the heap forms

bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

void expect_same_records(std::vector<cusf_test::record> const &heap, std::vector<cusf_test::record> const &stack,
                         char const *what) {
    ASSERT_EQ(heap.size(), stack.size()) << what;
    for (size_t i = 0; i < heap.size(); ++i) {
        auto const &h = heap[i], &k = stack[i];
        bool const same = same_bits(h.param, k.param) && same_bits(h.low, k.low) && same_bits(h.high, k.high) &&
                          same_bits(h.point.x(), k.point.x()) && same_bits(h.point.y(), k.point.y()) &&
                          same_bits(h.point.z(), k.point.z()) && same_bits(h.uv.u, k.uv.u) &&
                          same_bits(h.uv.v, k.uv.v) && h.fuzzy == k.fuzzy && h.low_rel == k.low_rel &&
                          h.high_rel == k.high_rel;
        EXPECT_TRUE(same) << what << " record " << i << ": " << h.param << " " << k.param;
    }
}

// The heap forms alone answer while the module traces; the trace goes to a scratch file.
struct heap_forms {
    FILE *const scratch = tmpfile();
    FILE *const was = get_debug_file_ptr();
    uint32_t const level = intpysf_module().level;
    heap_forms() {
        set_debug_file_ptr(scratch);
        intpysf_module().level = DEBUG_DETAILS;
    }
    ~heap_forms() {
        intpysf_module().level = level;
        set_debug_file_ptr(was);
        fclose(scratch);
    }
};

small_poly stack_quadratic(double a, double b, double c) {
    double const k[3] = {a, b, c};
    return small_poly(3, k);
}

// Half ellipses, at random and touching or lying on the surfaces, against spheres, cylinders,
// cones (circular, elliptic, shallow) and tori: the curve held on the stack gives the heap curve's
// records to the last bit, through the stacked entries and through the heap entries' own stack
// forms.
TEST_F(PolySur, StackedCurvesGiveTheHeapRecordsToTheBit) {
    double const sh = 0.05, ch = sqrt(1 - sh * sh);
    sphere const sph(position(0.2, -0.1, 0.3), 1.5), hsph(position(0, 0, 0), -1.0);
    cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1.2, 0, 0), 1.0, 0.0, 1.0);
    cone const circ(position(0, 0, 1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, sqrt(0.5), sqrt(0.5));
    cone const ell(position(0.1, 0, 0), normalise(vector(0.1, 0.2, 1)), vector(1.3, 0, -0.13), 0.6, 0.6, 0.8);
    cone const shallow(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, ch, sh);
    torus const tor(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    torus const htor(position(0.1, 0.2, 0), normalise(vector(0.1, 0, 1)), 2.0, -0.8);
    struct shape {
        position O;
        vector M, m;
    };
    std::vector<shape> shapes = {
        {position(0.2, -0.1, 0.3), vector(1.5, 0, 0), vector(0, 1.5, 0)},  // a great circle of the sphere
        {position(0.2, -0.1, 1.8), vector(0.7, 0, 0), vector(0, 0.7, 0)},  // touching its top
        {position(0, 0, 0), vector(3, 0, 0), vector(0, 0, 1.0)},           // through the torus's tube
        {position(0, 0, 1), vector(3, 0, 0), vector(0, 3, 0)},             // the torus's top circle
        {position(0, 0, 0.5), vector(1.2, 0, 0), vector(0, 1.2, 0)},       // on the cylinder
        {position(0, 0, 2), vector(2, 0, 0), vector(0, 0, 2)},             // through a shallow cone's apex
    };
    std::mt19937 gen(41);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 150; ++i) {
        double const size = 0.5 + 3.0 * (u(gen) + 1.0);
        vector const M = size * vector(u(gen), u(gen), u(gen));
        vector n = normalise(M * vector(u(gen), u(gen), u(gen)));
        shapes.push_back({position(2 * u(gen), 2 * u(gen), u(gen)), M, (0.2 + 0.4 * (u(gen) + 1.0)) * (n * M)});
    }
    struct target {
        char const *what;
        surface const &sf;
    } const targets[] = {{"sphere", sph}, {"hollow sphere", hsph}, {"cylinder", cyl},  {"cone", circ},
                         {"elliptic cone", ell}, {"shallow cone", shallow}, {"torus", tor}, {"hollow torus", htor}};
    int records = 0;
    for (shape const &sp : shapes) {
        for (double side : {1.0, -1.0}) {
            rat_poly_vec const X = half_ellipse(sp.O, sp.M, sp.m, side);
            auto comp = [&](double o, double Mi, double mi) {
                return stack_quadratic(o - side * mi, 2.0 * side * Mi, o + side * mi);
            };
            small_poly const x = comp(sp.O.x(), sp.M.x(), sp.m.x()), y = comp(sp.O.y(), sp.M.y(), sp.m.y()),
                             z = comp(sp.O.z(), sp.M.z(), sp.m.z()), w = stack_quadratic(1.0, 0.0, 1.0);
            for (target const &t : targets) {
                auto stacked = [&](bool &made) -> curve_surf_int * {
                    switch (t.sf.type()) {
                    case 2: return int_poly_con_stacked(x, y, z, w, -1, 1, static_cast<cone const &>(t.sf), resabs, made);
                    case 3: return int_poly_sph_stacked(x, y, z, w, -1, 1, static_cast<sphere const &>(t.sf), resabs, made);
                    default: return int_poly_tor_stacked(x, y, z, w, -1, 1, static_cast<torus const &>(t.sf), resabs, made);
                    }
                };
                std::vector<cusf_test::record> heap;
                {
                    heap_forms const traced;
                    heap = take(int_poly_sur(X, -1, 1, t.sf, resabs));
                }
                bool made = false;
                auto const stack = take(stacked(made));
                ASSERT_TRUE(made) << t.what;
                expect_same_records(heap, stack, t.what);
                expect_same_records(heap, take(int_poly_sur(X, -1, 1, t.sf, resabs)), t.what);
                records += (int)heap.size();
            }
        }
    }
    EXPECT_GT(records, 600);
}

// A curve of high degree (a line run through as s = t^9) takes the heap forms, its products too
// large for the stack, and finds the line's own crossings.
TEST_F(PolySur, HighDegreeCurvesFindTheLinesCrossings) {
    position const P0(-5, 0.3, 0.2), P1(5, 0.35, 0.1);
    vector const d = P1 - P0;
    auto ninth = [&](double p, double di) {
        double c[10] = {p, 0, 0, 0, 0, 0, 0, 0, 0, di};
        return polynomial(10, c);
    };
    rat_poly_vec const X(poly_vec(ninth(P0.x(), d.x()), ninth(P0.y(), d.y()), ninth(P0.z(), d.z())));
    torus const tor(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    sphere const sph(position(0, 0, 0), 2.0);
    cone const cyl(position(0, 0, 0), unit_vector(0, 1, 0), vector(0, 0, 1.5), 1.0, 0.0, 1.0);
    surface const *const surfaces[] = {&tor, &sph, &cyl};
    for (surface const *sf : surfaces) {
        auto const line = take(int_poly_sur(line_poly(P0, P1), 0.0, 1.0, *sf, resabs));
        auto const high = take(int_poly_sur(X, 0.0, 1.0, *sf, resabs));
        ASSERT_EQ(line.size(), high.size()) << sf->type_name();
        ASSERT_FALSE(line.empty());
        for (size_t i = 0; i < line.size(); ++i) {
            EXPECT_LT((line[i].point - high[i].point).len(), 1e-6) << sf->type_name() << " " << i;
            EXPECT_NEAR(pow(line[i].param, 1.0 / 9.0), high[i].param, 1e-6) << sf->type_name() << " " << i;
            EXPECT_EQ(line[i].low_rel, high[i].low_rel);
            EXPECT_EQ(line[i].high_rel, high[i].high_rel);
        }
    }
}

}  // namespace
