// Split points of surface-surface curves leaving the box, and the spline pairs: the solver's
// order, the completion of its result and the coincidence check.

#include <math.h>

#include <memory>
#include <vector>

#include <algorithm>
#include <random>

#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/intersct/kernint/march/ssi_support.h"

namespace {

using SplitPoints = CrossingsTest;

surf_surf_int *circle_record(position const &c, unit_vector const &n, vector const &major) {
    return new surf_surf_int(new ellipse(c, n, major, 1.0), nullptr, nullptr, nullptr);
}

std::vector<double> splits(surf_surf_int const *r) {
    return std::vector<double>(r->split_params, r->split_params + r->split_count);
}

// The solver stand-in: notes the order it is given and answers a list the test made.
int seen_first = 0, seen_second = 0, solver_calls = 0;
surf_surf_int *(*make_answer)() = nullptr;
surf_surf_int *spy_solver(surface const &a, surface const &b, box const &, double fitol, help_point const *hints,
                          int completeness, int safe_area, double o0, double o1) {
    ++solver_calls;
    seen_first = a.type();
    seen_second = b.type();
    EXPECT_EQ(fitol, resfit);
    EXPECT_EQ(hints, nullptr);
    EXPECT_EQ(completeness, 5);
    EXPECT_EQ(safe_area, 0);
    EXPECT_EQ(o0, 0.0);
    EXPECT_EQ(o1, 0.0);
    return make_answer ? make_answer() : nullptr;
}
struct solver_spy {
    surf_surf_solver was;
    solver_spy() : was(set_int_spline_solver(spy_solver)) { solver_calls = 0; }
    ~solver_spy() {
        set_int_spline_solver(was);
        make_answer = nullptr;
    }
};

surf_surf_int *coincident_with(int kind, int other_code) {
    surf_surf_int *r = make_coincidence_record((surf_int_kind)kind);
    surf_surf_int *s = new surf_surf_int(nullptr, nullptr, nullptr, nullptr);
    s->left_containment[0] = s->right_containment[0] = surf_unknown;
    s->left_containment[1] = surf_coincident;
    s->right_containment[1] = other_code;
    s->int_kind = kind;
    r->next = s;
    return r;
}

// The split parameters of one curve in the region by the whole search: along each axis on which
// the curve's box leaves the region, every extreme whose point the region does not hold, not
// within resabs of the curve's length of one taken before, ascending.
std::vector<double> searched_splits(curve const &cu, box const &region) {
    box const b = cu.bound(cu.param_range());
    interval const br[3] = {b.x_range(), b.y_range(), b.z_range()};
    interval const rr[3] = {region.x_range(), region.y_range(), region.z_range()};
    unit_vector const axes[3] = {unit_vector(1, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1)};
    std::vector<double> out;
    for (int i = 0; i < 3; ++i) {
        if (br[i] << rr[i])
            continue;
        curve_extremum *ext = cu.find_extrema(axes[i]);
        for (curve_extremum *e = ext; e; e = e->next) {
            double const t = e->param;
            if (cu.eval_position(t) << region)
                continue;
            double const speed = cu.eval_deriv(t).len();
            double const dt = speed == 0.0 ? 0.0 : resabs / speed;
            if (std::any_of(out.begin(), out.end(), [&](double c) { return c >= t - dt && c < t + dt; }))
                continue;
            out.insert(std::upper_bound(out.begin(), out.end(), t), t);
        }
        delete_curve_extrema(ext);
    }
    return out;
}

}  // namespace

// Open sections of a cone (parabolas and hyperbolas, exact B-spline curves) in boxes that hold
// their vertices or not: the split points are those of the whole search along each axis, to the
// bit, whether or not the search could be spared.
TEST_F(SplitPoints, OpenConeSectionsSplitAsTheWholeSearchSplitsThem) {
    double const h = sqrt(0.5);
    cone const co(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), h, h);
    std::mt19937 gen(20270101);
    std::uniform_real_distribution<double> u(-1.0, 1.0), size(0.5, 12.0);
    int curves = 0, split = 0, unsplit = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // Planes near a generator's slope (parabolas), steeper (hyperbolas), tilted about.
        double const slope = trial % 3 == 0 ? -1.0 : -1.0 + 0.9 * u(gen);
        vector const n(1.0, 0.3 * u(gen), slope);
        plane const pl(position(0.5 + u(gen), u(gen), u(gen)), normalise(n));
        position const c(4.0 * u(gen), 4.0 * u(gen), 4.0 * u(gen));
        vector const half(size(gen), size(gen), size(gen));
        box const region(c - half, c + half);
        surf_surf_int *l = int_surf_surf(pl, nullptr, NULL_REF, co, nullptr, NULL_REF, region);
        for (surf_surf_int *r = l; r; r = r->next) {
            if (!r->int_curve || r->start_term || r->end_term)
                continue;
            ++curves;
            std::vector<double> const want = searched_splits(*r->int_curve, region);
            std::vector<double> const got(r->split_params, r->split_params + r->split_count);
            EXPECT_EQ(got, want) << "trial " << trial;
            (got.empty() ? unsplit : split)++;
        }
        delete_surf_surf_list(l);
    }
    // Both kinds of answer were met, many times.
    EXPECT_GT(curves, 200);
    EXPECT_GT(split, 20);
    EXPECT_GT(unsplit, 20);
}

TEST_F(SplitPoints, ExtremaOutsideTheBox) {
    box const wide(position(-5, -5, -5), position(5, 5, 5));
    struct Case {
        char const *what;
        surf_surf_int *(*make)();
        box region;
        int records;
        int nsplit;
        double split_x;  // |x| of the curve at each split
    } const cases[] = {
        {"circle inside the box", [] { return circle_record(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)); },
         wide, 1, 0, 0.0},
        {"circle whose box misses the region",
         [] { return circle_record(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)); },
         box(position(3, 3, 3), position(4, 4, 4)), 0, 0, 0.0},
        {"circle leaving on both sides in x",
         [] { return circle_record(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)); },
         box(position(-0.5, -5, -5), position(0.5, 5, 5)), 1, 2, 1.0},
        {"circle leaving on one side in x",
         [] { return circle_record(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)); },
         box(position(-5, -5, -5), position(0.5, 5, 5)), 1, 1, 1.0},
        {"x and z extrema at one parameter count once",
         [] { return circle_record(position(0, 0, 0), normalise(vector(-1, 0, 1)), vector(M_SQRT1_2, 0, M_SQRT1_2)); },
         box(position(-0.5, -5, -0.5), position(0.5, 5, 0.5)), 1, 2, M_SQRT1_2},
    };
    for (Case const &c : cases) {
        surf_surf_int *l = construct_split_points(c.make(), c.region);
        int n = 0;
        for (surf_surf_int *r = l; r; r = r->next)
            ++n;
        ASSERT_EQ(n, c.records) << c.what;
        if (l) {
            std::vector<double> s = splits(l);
            ASSERT_EQ((int)s.size(), c.nsplit) << c.what;
            for (size_t i = 0; i < s.size(); ++i) {
                if (i > 0) {
                    EXPECT_LT(s[i - 1], s[i]) << c.what;
                }
                // Each split is an extreme point outside the box.
                position const p = l->int_curve->eval_position(s[i]);
                EXPECT_FALSE(p << c.region) << c.what;
                EXPECT_NEAR(fabs(p.x()), c.split_x, 1e-9) << c.what;
            }
        }
        delete_surf_surf_list(l);
    }
    // Point records and records with splits already are left alone.
    surf_surf_int *pt = new surf_surf_int(position(9, 9, 9), nullptr);
    EXPECT_EQ(construct_split_points(pt, wide), pt);
    delete_surf_surf_list(pt);
}

TEST_F(SplitPoints, SplinePairsGoToTheSolverInTheCallersOrder) {
    std::unique_ptr<surface> spl(ssi_test::spline_cylinder(1.0, -1.0, 1.0));
    plane pl(position(0, 0, 0.25), unit_vector(0, 0, 1));
    sphere sp(position(0, 0, 0), 3.0);
    box const region(position(-2, -2, -2), position(2, 2, 2));
    solver_spy spy;
    struct Case {
        char const *what;
        surface const &a, &b;
        int first, second;
    } const cases[] = {
        {"(plane, spline)", pl, *spl, 1, 10},
        {"(spline, plane)", *spl, pl, 10, 1},
        {"(sphere, spline)", sp, *spl, 3, 10},
        {"(spline, sphere)", *spl, sp, 10, 3},
        {"(spline, spline)", *spl, *spl, 10, 10},
    };
    for (auto const &c : cases) {
        solver_calls = 0;
        if (&c.a == &c.b) {
            // Equal surfaces are a coincidence before any intersector.
            surf_surf_int *r = int_surf_surf(c.a, nullptr, NULL_REF, c.b, nullptr, NULL_REF, region);
            EXPECT_EQ(solver_calls, 0) << c.what;
            delete_surf_surf_list(r);
            r = int_spline_spline(static_cast<spline const &>(c.a), static_cast<spline const &>(c.b), region);
            delete_surf_surf_list(r);
        } else {
            delete_surf_surf_list(int_surf_surf(c.a, nullptr, NULL_REF, c.b, nullptr, NULL_REF, region));
        }
        EXPECT_EQ(solver_calls, 1) << c.what;
        EXPECT_EQ(seen_first, c.first) << c.what;
        EXPECT_EQ(seen_second, c.second) << c.what;
    }
}

TEST_F(SplitPoints, SolverCoincidencesMergeOrRaise) {
    std::unique_ptr<surface> spl(ssi_test::spline_cylinder(1.0, -1.0, 1.0));
    plane pl(position(0, 0, 0.25), unit_vector(0, 0, 1));
    solver_spy spy;
    // Only coincident and unknown codes: one coincidence record of the solver's kind.
    make_answer = [] { return coincident_with(int_tangent, surf_coincident); };
    surf_surf_int *r = int_plane_spline(pl, static_cast<spline const &>(*spl), 0, NULL_REF);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->int_curve, nullptr);
    EXPECT_EQ(r->start_term, nullptr);
    EXPECT_EQ(r->int_kind, int_tangent);
    EXPECT_EQ(r->left_containment[0], surf_coincident);
    EXPECT_EQ(r->right_containment[1], surf_coincident);
    delete_surf_surf_list(r);
    // A coincidence with an "inside" code, or coincidences of both kinds: the list is freed
    // (the sanitizer build sees a leak otherwise) and the error raised.
    make_answer = [] { return coincident_with(int_tangent, surf_inside); };
    EXPECT_EQ(raised_by([&] { int_plane_spline(pl, static_cast<spline const &>(*spl), 1, NULL_REF); }),
              PARTIAL_COINCIDENCE);
    make_answer = [] {
        surf_surf_int *a = make_coincidence_record(int_tangent);
        a->next = make_coincidence_record(int_antitangent);
        return a;
    };
    EXPECT_EQ(raised_by([&] { int_plane_spline(pl, static_cast<spline const &>(*spl), 0, NULL_REF); }),
              PARTIAL_COINCIDENCE);
    // No coincidence: the list as the solver gave it.
    make_answer = [] { return circle_record(position(0, 0, 0.25), unit_vector(0, 0, 1), vector(1, 0, 0)); };
    r = int_plane_spline(pl, static_cast<spline const &>(*spl), 0, box(position(-2, -2, -2), position(2, 2, 2)));
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->int_curve, nullptr);
    EXPECT_EQ(r->split_count, 0);
    delete_surf_surf_list(r);
    // A solver error passes through.
    make_answer = [] {
        sys_error(MATH_DOMAIN);
        return (surf_surf_int *)nullptr;
    };
    EXPECT_EQ(raised_by([&] { int_surf_surf(*spl, nullptr, NULL_REF, pl, nullptr, NULL_REF, NULL_REF); }),
              MATH_DOMAIN);
}

TEST_F(SplitPoints, PlaneCutsSplineCylinderInOneClosedCurve) {
    std::unique_ptr<surface> spl(ssi_test::spline_cylinder(1.0, -1.0, 1.0));
    plane pl(position(0, 0, 0.25), unit_vector(0, 0, 1));
    box const region(position(-2, -2, -2), position(2, 2, 2));
    surf_surf_int *r = int_surf_surf(pl, nullptr, NULL_REF, *spl, nullptr, NULL_REF, region);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    ASSERT_NE(r->int_curve, nullptr);
    EXPECT_EQ(r->split_count, 0);
    interval const range = r->int_curve->param_range();
    for (int i = 0; i <= 8; ++i) {
        position const p = r->int_curve->eval_position(range.interpolate(i / 8.0));
        EXPECT_NEAR(p.z(), 0.25, 1e-3);
        EXPECT_NEAR(hypot(p.x(), p.y()), 1.0, 1e-3);
    }
    delete_surf_surf_list(r);
}
