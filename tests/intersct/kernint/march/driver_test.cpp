/*
 * Runs the solver, or one of its merge steps alone, on small bounded patches and checks the
 * records and point lists that come out. The bounded surface is declared before the function that
 * works on it, so the function is destroyed first. On the unit sphere patch height_fn vanishes
 * where sin u = 0.5, so its one zero curve lies at u = pi/6, about 0.5236, and runs from v = -1.0
 * to v = 1.5. closed_fn replaces that height by a formula in u and v.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/option/option.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {
double const pi = 3.1415926535898;

using Driver = CrossingsTest;

// The derivatives are written as well as the value, because closed_fn hands over an array it has
// not initialised.
double zero_everywhere(double, double, double *d) {
    for (int i = 0; i < 5; ++i)
        d[i] = 0;
    return 0;
}

// Vanishes along the boundary u = 0.1 only, crossing it transversally.
double off_low_u(double u, double, double *d) {
    d[0] = 1;
    d[1] = d[2] = d[3] = d[4] = 0;
    return u - 0.1;
}

bool all_coincident(surf_surf_int *r) {
    return r->left_containment[0] == surf_coincident && r->left_containment[1] == surf_coincident &&
           r->right_containment[0] == surf_coincident && r->right_containment[1] == surf_coincident;
}

// Sets an option for the life of the object.
class option_set {
    option_header *o_;

public:
    option_set(char const *name, int v) : o_(find_option(name)) { o_->set(v); }
    // The reset also runs when a failed ASSERT leaves the test early, so a value set for one case
    // does not reach the next.
    ~option_set() { o_->reset(); }
};
}  // namespace

TEST_F(Driver, NullRangeReturnsNullWithoutBoundaryProcessing) {
    struct Case {
        char const *what;
        par_box range;
    } const cases[] = {
        {"null u range", par_box(interval(0.5, 0.5), interval(-1.0, 1.5))},
        {"null v range", par_box(interval(0.1, 1.3), interval(0.2, 0.2))},
    };
    // The second patch is the line v = 0.2, which crosses the circle at u = pi/6, so its null
    // result comes from the null range and not from a lack of zeros.
    for (Case const &c : cases) {
        owned_patch p(unit_sphere(), c.range);
        height_fn f(p.bs.get());
        int before = f.evaluations;
        EXPECT_EQ(f.solve(), nullptr) << c.what;
        EXPECT_EQ(f.evaluations, before) << c.what;
        EXPECT_EQ(f.entry_points(), nullptr) << c.what;
    }
}

TEST_F(Driver, CoincidentPatchWithTangentBoundariesComesBackCoincident) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    closed_fn f(p.bs.get(), zero_everywhere);
    surf_surf_int *r = f.solve();
    // An ASSERT, since the loop below would check nothing on an empty list.
    ASSERT_GE(record_count(r), 2);
    EXPECT_GT(f.coincident_regions(), 0);
    for (surf_surf_int *s = r; s; s = s->next) {
        ASSERT_NE(s->int_curve, nullptr);
        EXPECT_NE(s->int_kind, int_normal);
        EXPECT_TRUE(all_coincident(s));
    }
}

TEST_F(Driver, CoincidentPatchWithoutBoundariesIsOneRecordWithoutCurve) {
    owned_patch p(new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0),
                  par_box(interval(-pi, pi), interval(-pi, pi)));
    // Both ranges are a full turn, so the torus closes on itself in u and v. With a boundary left,
    // this would be the case of the test above.
    ASSERT_EQ(p.bs->number_of_geometric_boundaries(), 0);
    closed_fn f(p.bs.get(), zero_everywhere);
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 1);
    EXPECT_EQ(r->int_curve, nullptr);
    EXPECT_EQ(r->start_term, nullptr);
    EXPECT_EQ(r->end_term, nullptr);
    EXPECT_TRUE(all_coincident(r));
}

TEST_F(Driver, TransversalBoundaryRecordIsNeverCoincident) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    closed_fn f(p.bs.get(), off_low_u);
    surf_surf_int *r = f.solve();
    ASSERT_GE(record_count(r), 1);
    bool normal_curve = false;
    for (surf_surf_int *s = r; s; s = s->next) {
        EXPECT_FALSE(all_coincident(s));
        normal_curve |= s->int_curve && s->int_kind == int_normal;
    }
    EXPECT_TRUE(normal_curve);
}

TEST_F(Driver, EntryAndExitAtOnePlaceBecomeOneIsolatedPoint) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    height_fn f(p.bs.get());
    SURF_FVAL &v = f.surf_fval();
    ASSERT_TRUE(v.overwrite_svec(par_pos(pi / 6, -1.0)));
    // The same place, on the circle at the edge v = -1.0, goes into both lists by hand, and the
    // merge step is run without solve.
    ASSERT_NE(f.add_entry_point(v, 0), nullptr);
    ASSERT_NE(f.add_exit_point(v, 0), nullptr);
    f.merge_entry_and_exit_points();
    EXPECT_EQ(f.entry_points(), nullptr);
    EXPECT_EQ(f.exit_points(), nullptr);
    ASSERT_NE(f.isolated_points(), nullptr);
    EXPECT_EQ(f.isolated_points()->next(), nullptr);
    // Isolated points hold normalised parameters, so the expected v is mapped before it is
    // compared.
    EXPECT_NEAR(f.isolated_points()->uv().v, f.map_surf_to_norm(par_pos(pi / 6, -1.0)).v, 1e-12);
}

TEST_F(Driver, SingleCurveFromAnExitPointRunsBackwards) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    height_fn f(p.bs.get(), 1e-3, 1);
    SURF_FVAL &v = f.surf_fval();
    // On the boundary v = 1.5 the circle leaves the patch: f = sin u - 0.5 grows with u, and the
    // curve runs along (-fv, fu), towards increasing v.
    ASSERT_TRUE(v.overwrite_svec(par_pos(pi / 6, 1.5)));
    // With an exit point as the only start, tracing has to go against the curve's direction, from
    // v = 1.5 back to v = -1.0, yet the record must still run forwards.
    ASSERT_NE(f.add_exit_point(v, 0), nullptr);
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 1);
    ASSERT_NE(r->int_curve, nullptr);
    interval cr = r->int_curve->param_range();
    position end = r->int_curve->eval_position(cr.end_pt());
    position start = r->int_curve->eval_position(cr.start_pt());
    // On the sphere x = cos u cos v and y = cos u sin v with cos u > 0, so atan2(y, x) gives back
    // v.
    EXPECT_NEAR(atan2(end.y(), end.x()), 1.5, 1e-6);
    EXPECT_NEAR(atan2(start.y(), start.x()), -1.0, 1e-6);
}

TEST_F(Driver, FailedSubdivisionAbortsOnlyUnderTheOption) {
    struct Case {
        char const *what;
        int option;
        int records;
    } const cases[] = {{"option off", 0, 1}, {"option on", 1, 0}};
    for (Case const &c : cases) {
        option_set o("abort_on_illegal_surface", c.option);
        owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
        height_fn f(p.bs.get());
        // Makes height_fn::subdivide return 0. With the option off the circle still comes back as
        // one record; with it on, solve gives an empty list and aborted() is 1.
        f.fail_subdivision = 1;
        EXPECT_EQ(record_count(f.solve()), c.records) << c.what;
        EXPECT_EQ(f.aborted(), c.option) << c.what;
    }
}

TEST_F(Driver, BaseNeedingMoreThanTheBispanLimitTracesNoInteriorCurveUnderTheOption) {
    // An exact rational sphere zone: its pieces' normal cones stay wide, so subdivision passes
    // the bispan limit.
    double const half_pi = 1.5707963267948966;
    // The ellipse angle t starts at the major axis -z, so the height is -cos t. Adding half pi to
    // a latitude gives its angle, and height 0.5 falls at pi/6 + pi/2, about 2.094, inside the
    // range 1.671 to 2.871.
    bs3_curve prof = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, -1, 0), vector(0, 0, -1), 1.0,
                                            0.1 + half_pi, 1.3 + half_pi);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(prof, position(0, 0, 0), unit_vector(0, 0, 1), 0, 2 * pi, 0, err);
    bs3_curve_delete(prof);
    struct Case {
        char const *what;
        int option;
        int records;
    } const cases[] = {{"option off", 0, 1}, {"option on", 1, 0}};
    std::unique_ptr<surface> sp(new spline(s));
    for (Case const &c : cases) {
        option_set o("abort_on_illegal_surface", c.option);
        std::unique_ptr<BOUNDED_SURFACE> bs(
            BSF_make_bounded_surface(sp.get(), par_box(interval(0.1 + half_pi, 1.3 + half_pi), interval(0.5, 3.0))));
        height_fn f(bs.get());
        EXPECT_EQ(record_count(f.solve()), c.records) << c.what;
        // Checked in both cases, to show that the limit was passed each time and that the option
        // alone changes the result.
        EXPECT_GT(SFN_bispans_counted(), SFN_BISPAN_LIMIT) << c.what;
        EXPECT_EQ(f.aborted(), c.option) << c.what;
    }
}

TEST_F(Driver, UnvisitedTerminatorsBecomeIsolatedPointsOutsideSingleCurveMode) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    struct Case {
        char const *what;
        int completeness;
        int isolated;
    } const cases[] = {{"tracing everything", 5, 1}, {"single curve", 1, 0}};
    for (Case const &c : cases) {
        closed_fn f(p.bs.get(),
                    [](double u, double v, double *d) {
                        // The zero lines u = 0.7 and v = 0.2 cross at (0.7, 0.2), where fu = b and
                        // fv = a both vanish while fuv stays 1, so the point is a saddle with no
                        // single curve direction.
                        double a = u - 0.7, b = v - 0.2;
                        d[0] = b, d[1] = a, d[2] = 0, d[3] = 1, d[4] = 0;
                        return a * b;
                    },
                    c.completeness);
        SURF_FVAL &v = f.surf_fval();
        ASSERT_TRUE(v.overwrite_svec(par_pos(0.7, 0.2)));
        int made = 0;
        // Added with no branches, so no curve starts from it.
        ASSERT_NE(f.add_terminator(v, 0, made, 0, nullptr), nullptr);
        f.merge_isolated_terminators();
        EXPECT_EQ(f.terminators(), nullptr) << c.what;
        int n = 0;
        for (HELP_POINT *h = f.isolated_points(); h; h = h->next())
            ++n;
        EXPECT_EQ(n, c.isolated) << c.what;
    }
}
