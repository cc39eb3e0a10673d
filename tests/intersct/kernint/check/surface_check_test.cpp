// The surface check on surfaces whose faults are known by construction: nets collapsed along
// chosen sides, the extrusion of a curve that crosses itself once at known parameters, and the
// verdict on a pair of patches for each way its records can show seams and collapsed sides.

#include <math.h>
#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "intersct/kernint/check/surface_check.h"
#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/check_status.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/kernint/check/check_test_support.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace check_test;

namespace {

class SurfaceCheck : public CheckTest {
protected:
    // The check with "check_output" on, its codes and what it printed.
    std::vector<int> check(surface const &g, std::string *text = nullptr, int say = 1) {
        return codes_of(d3_sf_check, g, text, say);
    }
};

bool has(std::vector<int> const &v, int c) {
    for (int x : v)
        if (x == c)
            return true;
    return false;
}

// A bicubic net over the unit square, (i, j) -> (i, j, bump), with the named sides collapsed:
// side 0 the row u = hi (i = 3), 1 the column v = hi (j = 3), 2 the row i = 0, 3 the column j = 0.
// Sides that meet at a corner collapse to that corner's point.
bs3_surface collapsed_net(std::vector<int> const &sides) {
    position P[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P[i * 4 + j] = position(i, j, ((i == 1 || i == 2) && (j == 1 || j == 2)) ? 0.5 : 0.0);
    auto is = [&](int s) {
        for (int x : sides)
            if (x == s)
                return true;
        return false;
    };
    for (int pass = 0; pass < 2; ++pass)
        for (int s : sides) {
            // The point a side collapses to: a corner it shares with another collapsed side, else
            // its own middle.
            position to;
            if (s == 0 || s == 2) {
                int const i = s == 0 ? 3 : 0;
                to = is(1) ? P[i * 4 + 3] : is(3) ? P[i * 4 + 0] : position(i, 1.5, 0);
                for (int j = 0; j < 4; ++j)
                    P[i * 4 + j] = to;
            } else {
                int const j = s == 1 ? 3 : 0;
                to = is(0) ? P[3 * 4 + j] : is(2) ? P[0 * 4 + j] : position(1.5, j, 0);
                for (int i = 0; i < 4; ++i)
                    P[i * 4 + j] = to;
            }
        }
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P, nullptr, 0.0, 8, k, 8, k, 0.0);
}

// The nodal cubic x = t^2 - 1, y = t^3 - t for t in [-1.5, 1.5] (it crosses itself at the origin
// at t = -1 and 1), as one Bezier piece over s = (t + 1.5) / 3, extruded from z = 0 to z = 1:
// u along the curve, v up. The crossing is at u = 1/6 and 5/6.
bs3_surface alpha_extrusion() {
    auto P = [](double t) { return position(t * t - 1, t * t * t - t, 0); };
    auto D = [](double t) { return vector(3 * 2 * t, 3 * (3 * t * t - 1), 0); };
    position ends[2] = {P(-1.5), P(1.5)};
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    bs3_curve c = bs3_curve_interp_knots(2, ends, knots, D(-1.5), D(1.5));
    int degree, rational, form, n, nk;
    position *cp = nullptr;
    double *w = nullptr, *kn = nullptr;
    bs3_curve_to_array(c, degree, rational, form, n, cp, w, nk, kn);
    bs3_curve_delete(c);
    std::vector<position> net;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 2; ++j)
            net.push_back(cp[i] + vector(0, 0, j));
    double const kv[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(degree, 0, 0, 0, n, 1, 0, 0, 0, 2, net.data(), nullptr, 0.0, nk, kn, 4,
                                             kv, 0.0);
    delete[] cp;
    delete[] w;
    delete[] kn;
    return s;
}

}  // namespace

TEST_F(SurfaceCheck, ThePairVerdictFollowsEachRowOfItsRules) {
    // k, p, n, cu, cv, ou, ov, v_nested, u_nested, B2, B3 -> crosses
    struct row {
        char const *name;
        patch_pair q;
        bool crosses;
    } const rows[] = {
        {"open: a curve", {1, 0, 0, false, false, false, false, false, false, false, false}, true},
        {"open: nothing", {0, 0, 0, false, false, false, false, false, false, false, false}, false},
        {"open: the shared singular point only", {1, 1, 1, false, false, false, false, false, false, false, false},
         false},
        {"open: a point besides the shared one", {2, 2, 1, false, false, false, false, false, false, false, false},
         true},
        {"closed u, B2: the closure point", {1, 1, 0, true, false, false, true, false, false, true, false}, false},
        {"closed u, B2: a curve", {1, 0, 0, true, false, false, true, false, false, true, false}, true},
        {"closed v, B3: the closure point", {1, 1, 0, false, true, true, false, false, false, false, true}, false},
        {"closed u, overlapping in v: one record", {1, 0, 0, true, false, false, true, false, false, false, false},
         false},
        {"closed u, overlapping in v: two records", {2, 0, 0, true, false, false, true, false, false, false, false},
         true},
        {"closed u, apart in v: none", {0, 0, 0, true, false, false, false, false, false, false, false}, false},
        {"closed u, apart in v: one", {1, 0, 0, true, false, false, false, false, false, false, false}, true},
        {"closed both, apart: the corner point", {1, 1, 0, true, true, false, false, false, false, false, false}, false},
        {"closed both, apart: a curve", {1, 0, 0, true, true, false, false, false, false, false, false}, true},
        {"closed both, v nested, B2: a point", {1, 1, 0, true, true, false, true, true, false, true, false}, false},
        {"closed both, v nested: a curve", {1, 0, 0, true, true, false, true, true, false, false, false}, false},
        {"closed both, v nested: a point", {1, 1, 0, true, true, false, true, true, false, false, false}, true},
        {"closed both, u nested, B3: a point", {1, 1, 0, true, true, true, false, false, true, false, true}, false},
        {"closed both, u nested: a curve", {1, 0, 0, true, true, true, false, false, true, false, false}, false},
        {"closed both, ov, B2: a point", {1, 1, 0, true, true, false, true, false, false, true, false}, false},
        {"closed both, ov: a curve and a point", {2, 1, 0, true, true, false, true, false, false, false, false}, false},
        {"closed both, ov: two curves", {2, 0, 0, true, true, false, true, false, false, false, false}, true},
        {"closed both, ou, B3: a point", {1, 1, 0, true, true, true, false, false, false, false, true}, false},
        {"closed both, ou: two points", {2, 2, 0, true, true, true, false, false, false, false, false}, false},
        {"closed both, ou: one curve", {1, 0, 0, true, true, true, false, false, false, false, false}, true},
    };
    for (auto const &r : rows)
        EXPECT_EQ(patch_pair_crosses(r.q), r.crosses) << r.name;
}

TEST_F(SurfaceCheck, ASurfaceOtherThanASplineIsCheckedOnlyForItsSides) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    std::string text;
    EXPECT_TRUE(check(pl, &text).empty());
    EXPECT_EQ(text, "");
}

TEST_F(SurfaceCheck, CollapsedSidesNextToEachOtherAreABadDegeneracy) {
    struct row {
        std::vector<int> sides;
        char const *line;  // the line printed, or null when none
    } const rows[] = {
        {{0, 1}, "Adjacent degenerate boundaries: 1 and 0\n"},
        {{0, 3}, "Adjacent degenerate boundaries: 3 and 0\n"},  // they meet at the corner (hi u, lo v)
        {{0, 2}, nullptr},
    };
    for (auto const &r : rows) {
        spline sp(collapsed_net(r.sides));
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
        ASSERT_EQ(bs->number_of_degenerate_boundaries(), 2) << r.sides[1];
        std::string text;
        std::vector<int> codes = check(sp, &text);
        EXPECT_EQ(has(codes, check_bad_degeneracy), r.line != nullptr) << r.sides[1];
        if (r.line) {
            EXPECT_EQ(text.substr(0, strlen(r.line)), r.line);
        } else {
            EXPECT_EQ(text.find("Adjacent"), std::string::npos) << text;
        }
        EXPECT_EQ(has(check(sp, &text, 0), check_bad_degeneracy), r.line != nullptr);
        EXPECT_EQ(text, "");
    }
}

TEST_F(SurfaceCheck, TheExtrusionOfACurveCrossingItselfCrossesBetweenThePatchesAtItsParameters) {
    spline sp(alpha_extrusion());
    std::string text;
    EXPECT_EQ(check(sp, &text), std::vector<int>{check_self_intersects});
    std::string const head = "Illegal intersection between patches:\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    double a[4], b[4];
    size_t const nl = text.find('\n', head.size());
    ASSERT_NE(nl, std::string::npos);
    std::string const l1 = text.substr(head.size(), nl + 1 - head.size()), l2 = text.substr(nl + 1);
    ASSERT_EQ(sscanf(l1.c_str(), "( %lf, %lf ) ( %lf, %lf ) and", &a[0], &a[1], &a[2], &a[3]), 4) << text;
    ASSERT_EQ(sscanf(l2.c_str(), "( %lf, %lf ) ( %lf, %lf )", &b[0], &b[1], &b[2], &b[3]), 4) << text;
    char w1[128], w2[128];
    snprintf(w1, sizeof w1, "( %f, %f ) ( %f, %f ) and\n", a[0], a[1], a[2], a[3]);
    snprintf(w2, sizeof w2, "( %f, %f ) ( %f, %f )\n", b[0], b[1], b[2], b[3]);
    EXPECT_EQ(l1, w1);
    EXPECT_EQ(l2, w2);
    // Low u, low v, high u, high v: the first patch holds u = 1/6, the second u = 5/6.
    EXPECT_LE(a[0], 1.0 / 6 + 1e-6);
    EXPECT_GE(a[2], 1.0 / 6 - 1e-6);
    EXPECT_LE(b[0], 5.0 / 6 + 1e-6);
    EXPECT_GE(b[2], 5.0 / 6 - 1e-6);
    for (double const *x : {a, b}) {
        EXPECT_GE(x[1], -1e-9);
        EXPECT_LE(x[3], 1 + 1e-9);
        EXPECT_LT(x[1], x[3]);
    }
    EXPECT_EQ(check(sp, &text, 0), std::vector<int>{check_self_intersects});
    EXPECT_EQ(text, "");
}

namespace {

// The extrusion above with its curve cut at t = 1.3, past the crossing (a triple knot), and the
// tail's curvature there turned the other way: the surface keeps its tangent plane across the
// cut but its normal curvature changes sign, which nurbkit reports as code 9 alone.
bs3_surface alpha_extrusion_not_g2() {
    bs3_surface whole = alpha_extrusion();
    int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, nku, nkv;
    position *cp = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    bs3_surface_to_array(whole, du, ru, fu, pu, nu, dv, rv, fv, pv, nv, cp, w, nku, ku, nkv, kv);
    bs3_surface_delete(whole);
    // The curve alone, cut at 1/2 by knot insertion, then its point after the joint's tangent
    // neighbour lifted.
    std::vector<position> row;
    for (int i = 0; i < nu; ++i)
        row.push_back(cp[i * nv]);
    bs3_curve c = bs3_curve_from_ctrlpts(du, 0, 0, 0, nu, row.data(), nullptr, 0.0, nku, ku, 0.0);
    double const cut = (1.3 + 1.5) / 3;
    bs3_curve_add_knot(c, cut, 3);
    int d, r, f, n, nk;
    position *q = nullptr;
    double *qw = nullptr, *qk = nullptr;
    bs3_curve_to_array(c, d, r, f, n, q, qw, nk, qk);
    bs3_curve_delete(c);
    // The point after the joint's tangent neighbour, mirrored in the tangent line.
    vector const t = q[4] - q[3];
    vector const e = q[5] - q[3];
    q[5] = q[3] + (2 * (e % t) / (t % t)) * t - e;
    std::vector<position> net;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 2; ++j)
            net.push_back(q[i] + vector(0, 0, j));
    double const kvv[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(d, 0, 0, 0, n, 1, 0, 0, 0, 2, net.data(), nullptr, 0.0, nk, qk, 4, kvv,
                                             0.0);
    delete[] cp;
    delete[] w;
    delete[] ku;
    delete[] kv;
    delete[] q;
    delete[] qw;
    delete[] qk;
    return s;
}

}  // namespace

TEST_F(SurfaceCheck, ASplineWhoseOnlyNurbkitFindingIsTheG2WarningIsStillSearched) {
    bs3_surface b = alpha_extrusion_not_g2();
    ASSERT_NE(b, nullptr);
    int codes[16];
    ASSERT_EQ(bs3_surface_check_codes(b, codes, 16), 1);
    ASSERT_EQ(codes[0], check_not_g2);
    spline sp(b);
    EXPECT_EQ(check(sp, nullptr, 0), (std::vector<int>{check_self_intersects, check_not_g2}));
}

namespace {

// The crossing extrusion, raising on a chosen evaluation.
class raising_spline : public spline {
public:
    mutable int calls = 0;
    int raise_at = 0;
    raising_spline() : spline(alpha_extrusion()) {}
    surface *make_copy() const override { return new raising_spline(*this); }
    void tick() const {
        ++calls;
        if (raise_at && calls >= raise_at)
            sys_error(MATH_ERROR);
    }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        tick();
        spline::eval(uv, pos, first, second);
    }
    position eval_position(par_pos const &uv) const override {
        tick();
        return spline::eval_position(uv);
    }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant q) const override {
        tick();
        return spline::evaluate(uv, pos, derivs, nd, q);
    }
    // The check asks these of the surface itself as it goes.
    int periodic_u() const override {
        tick();
        return spline::periodic_u();
    }
    int periodic_v() const override {
        tick();
        return spline::periodic_v();
    }
    int closed_u() const override {
        tick();
        return spline::closed_u();
    }
    int closed_v() const override {
        tick();
        return spline::closed_v();
    }
    int singular_u(double u) const override {
        tick();
        return spline::singular_u(u);
    }
    int singular_v(double v) const override {
        tick();
        return spline::singular_v(v);
    }
};

}  // namespace

TEST_F(SurfaceCheck, AnErrorInsideFreesWhatTheCheckMadeAndReachesTheCaller) {
    raising_spline rs;
    ASSERT_EQ(check(rs, nullptr, 0), std::vector<int>{check_self_intersects});
    int const needed = rs.calls;
    ASSERT_GT(needed, 4);
    for (int at : {1, 2, needed / 3, needed / 2, needed - 1, needed}) {
        SCOPED_TRACE(testing::Message() << "raise at evaluation " << at);
        rs.calls = 0;
        rs.raise_at = at;
        check_status_list *got = nullptr;
        int const caught = raised_by([&] { got = d3_sf_check(rs); });
        EXPECT_EQ(caught, MATH_ERROR);
        EXPECT_EQ(got, nullptr);
    }
}

namespace {

// The cubic with a cusp at t = 0.4 (its derivative zero there) extruded from z = 0 to z = 1: the
// normal turns over along the line u = 0.4.
bs3_surface cusp_extrusion() {
    vector const a(1, 1, 0), b(1, -1, 0);
    double const c = 0.4;
    vector const d = -(((1 - c) * (1 - c)) * a + (2 * c * (1 - c)) * b) / (c * c);
    position P[4];
    P[0] = position(0, 0, 0);
    P[1] = P[0] + a;
    P[2] = P[1] + b;
    P[3] = P[2] + d;
    std::vector<position> net;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            net.push_back(P[i] + vector(0, 0, j));
    double const ku[8] = {0, 0, 0, 0, 1, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 1, 0, 0, 0, 2, net.data(), nullptr, 0.0, 8, ku, 4, kv, 0.0);
}

}  // namespace

TEST_F(SurfaceCheck, AFoldInsideAPatchIsIrregularAndPrintedAtThePatchsMiddle) {
    bs3_surface b = cusp_extrusion();
    ASSERT_EQ(bs3_surface_check_codes(b, nullptr, 0), 0);
    spline sp(b);
    std::string text;
    EXPECT_EQ(check(sp, &text), std::vector<int>{check_irregular});
    double u = -1, v = -1;
    ASSERT_EQ(sscanf(text.c_str(), "Irregular region around: ( %lf, %lf )\n", &u, &v), 2) << text;
    char want[96];
    snprintf(want, sizeof want, "Irregular region around: ( %f, %f )\n", u, v);
    EXPECT_EQ(text, want);
    EXPECT_NEAR(u, 0.4, 0.1);
    EXPECT_GT(v, 0.0);
    EXPECT_LT(v, 1.0);
}

TEST_F(SurfaceCheck, ACheckBetweenTwoIntersectionsLeavesTheSecondUnchanged) {
    // The extrusion of the crossing curve against the plane z = 1/2: one closed-form curve, the
    // curve itself lifted; the check runs surface-surface intersections of its own between.
    spline sp(alpha_extrusion());
    plane mid(position(0, 0, 0.5), unit_vector(0, 0, 1));
    auto meet = [&] {
        std::vector<double> out;
        surf_surf_int *l = d3_sf_sf_int(sp, mid, box(interval(-3, 3), interval(-3, 3), interval(-1, 2)), resabs, nullptr, 5, 0, 0.0, 0.0);
        for (surf_surf_int *r = l; r; r = r->next) {
            out.push_back(r->int_curve ? 1.0 : 0.0);
            if (r->int_curve) {
                interval const rg = r->int_curve->param_range();
                position const s = r->int_curve->eval_position(rg.start_pt());
                out.push_back(s.x());
                out.push_back(s.y());
                out.push_back(s.z());
            }
        }
        while (l) {
            surf_surf_int *n = l->next;
            delete l;
            l = n;
        }
        return out;
    };
    std::vector<double> const before = meet();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(check(sp, nullptr, 0), std::vector<int>{check_self_intersects});
    EXPECT_EQ(meet(), before);
}

TEST_F(SurfaceCheck, AnUntreatableSingularPointIsReportedByItsPlaceAmongTheCollapsedSides) {
    // Rows of the net collapsed at the low u end (side 2) and at the high end (side 0): one row
    // makes a pole the solvers treat; two make the normal vanish to a higher order there.
    struct row {
        int lo, hi;          // rows collapsed at each end
        char const *line;    // the line printed, or null when none
    } const rows[] = {
        {1, 1, nullptr},
        {2, 0, "Untreatable singularity on boundary 0\n"},
        {1, 2, "Untreatable singularity on boundary 0\n"},  // side 0 comes first in index order
        {2, 1, "Untreatable singularity on boundary 1\n"},  // side 2 is the second collapsed side
        {2, 2, "Untreatable singularity on boundary 0\n"},  // the first found stops the search
    };
    for (auto const &r : rows) {
        position P[16];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                P[i * 4 + j] = i < r.lo       ? position(0, 0, 0)
                               : i >= 4 - r.hi ? position(3, 0, 0)
                                               : position(i, j - 1.5, (j == 1 || j == 2) ? 0.5 : 0.0);
        double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        spline sp(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P, nullptr, 0.0, 8, k, 8, k, 0.0));
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
        ASSERT_EQ(bs->number_of_degenerate_boundaries(), (r.lo > 0) + (r.hi > 0)) << r.lo << r.hi;
        std::string text;
        std::vector<int> codes = check(sp, &text);
        EXPECT_EQ(has(codes, check_untreatable_singularity), r.line != nullptr) << r.lo << r.hi;
        if (r.line) {
            // Printed after nurbkit's own findings, and last.
            ASSERT_GE(text.size(), strlen(r.line));
            EXPECT_EQ(text.substr(text.size() - strlen(r.line)), r.line) << text;
            EXPECT_EQ(codes.front(), check_untreatable_singularity);
        } else {
            EXPECT_EQ(text.find("Untreatable"), std::string::npos) << text;
        }
    }
}

TEST_F(SurfaceCheck, PastAThousandSplitsThePatchReachedCountsAsIrregular) {
    // A flat bilinear patch is regular; the count of splits made so far decides alone past 1000.
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    double const k[4] = {0, 0, 1, 1};
    spline sp(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 0.0, 4, k, 4, k, 0.0));
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
    BISPAN *root = bs->root();
    ASSERT_EQ(classify_bispan(*root), 0);
    struct row {
        int splits;
        bool irregular;
    } const rows[] = {{0, false}, {1000, false}, {1001, true}};
    for (auto const &r : rows) {
        int splits = r.splits;
        EXPECT_EQ(find_irregular_bispan(root, splits) == root, r.irregular) << r.splits;
    }
    // The fold is found by splitting, well within the limit.
    spline fold(cusp_extrusion());
    std::unique_ptr<BOUNDED_SURFACE> fb(BSF_make_bounded_surface(&fold, fold.param_range()));
    int splits = 0;
    EXPECT_NE(find_irregular_bispan(fb->root(), splits), nullptr);
    EXPECT_GT(splits, 0);
    EXPECT_LE(splits, 1000);
}

TEST_F(SurfaceCheck, TwoPatchesMeetingOnlyAtASharedSingularPointAreNotReported) {
    // Cones with their apex on a collapsed side: the patches cut from them that meet only at the
    // apex (and those apart) are compared, and none crosses another.
    static double const q = 1.5707963267948966;
    struct row {
        char const *what;
        std::function<bs3_surface()> make;
    } const rows[] = {
        {"one bicubic over half a turn, apex at u = 0", [] { return ssi_test::polynomial_cone(2 * q, 1, false); }},
        {"one bicubic over three quarters of a turn", [] { return ssi_test::polynomial_cone(3 * q, 1, false); }},
        {"one bicubic over half a turn, apex at u = 1", [] { return ssi_test::polynomial_cone(2 * q, 1, true); }},
        {"six spans over three quarters of a turn", [] { return ssi_test::polynomial_cone(3 * q, 6, false); }},
        {"the exact cone over a whole turn",
         [] {
             std::unique_ptr<surface> c(ssi_test::spline_cone(1.0));
             return bs3_surface_copy(static_cast<spline &>(*c).sur());
         }},
    };
    for (auto const &r : rows) {
        spline sp(r.make());
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
        ASSERT_EQ(bs->number_of_degenerate_boundaries(), 1) << r.what;
        int splits = 0;
        ASSERT_EQ(find_irregular_bispan(bs->root(), splits), nullptr) << r.what;
        BISPAN *S = nullptr, *T = nullptr;
        int pairs = 0;
        EXPECT_EQ(find_crossing_patches(bs.get(), S, T, &pairs), 0) << r.what;
        EXPECT_GT(pairs, 0) << r.what;
        EXPECT_EQ(check(sp), std::vector<int>{}) << r.what;
    }
}
