#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/option/option.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {
double const pi = 3.1415926535898;

using Driver = CrossingsTest;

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
    ASSERT_NE(f.add_entry_point(v, 0), nullptr);
    ASSERT_NE(f.add_exit_point(v, 0), nullptr);
    f.merge_entry_and_exit_points();
    EXPECT_EQ(f.entry_points(), nullptr);
    EXPECT_EQ(f.exit_points(), nullptr);
    ASSERT_NE(f.isolated_points(), nullptr);
    EXPECT_EQ(f.isolated_points()->next(), nullptr);
    EXPECT_NEAR(f.isolated_points()->uv().v, f.map_surf_to_norm(par_pos(pi / 6, -1.0)).v, 1e-12);
}

TEST_F(Driver, SingleCurveFromAnExitPointRunsBackwards) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    height_fn f(p.bs.get(), 1e-3, 1);
    SURF_FVAL &v = f.surf_fval();
    // On the boundary v = 1.5 the circle leaves the patch: f = sin u - 0.5 grows with u, and the
    // curve runs along (-fv, fu), towards increasing v.
    ASSERT_TRUE(v.overwrite_svec(par_pos(pi / 6, 1.5)));
    ASSERT_NE(f.add_exit_point(v, 0), nullptr);
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 1);
    ASSERT_NE(r->int_curve, nullptr);
    interval cr = r->int_curve->param_range();
    position end = r->int_curve->eval_position(cr.end_pt());
    position start = r->int_curve->eval_position(cr.start_pt());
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
        f.fail_subdivision = 1;
        EXPECT_EQ(record_count(f.solve()), c.records) << c.what;
        EXPECT_EQ(f.aborted(), c.option) << c.what;
    }
}

TEST_F(Driver, BaseNeedingMoreThanTheBispanLimitTracesNoInteriorCurveUnderTheOption) {
    // z = x + a sin(w y): a plane rippled sixty times across y, its normal swinging by some 55
    // degrees either way in each ripple, so subdivision needs more regions than the bispan
    // limit allows (a third of the ripples already take some 400). The height 0.5 crosses it
    // along one rippled line.
    int const nv = 800;
    double const w = 2 * pi * 60, a = 2.0 / w;
    std::vector<position> P;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < nv; ++j) {
            double y = (j - 1.0) / (nv - 3.0);  // near the Greville points of the cubic
            P.push_back(position(i, y, i + a * sin(w * y)));
        }
    std::vector<double> kv;
    for (int k = 0; k < nv + 4; ++k)
        kv.push_back(k < 4 ? 0.0 : k >= nv ? 1.0 : (k - 3.0) / (nv - 3.0));
    double const ku[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 3, 0, 0, 0, nv, P.data(), nullptr, 1e-12, 4, ku,
                                             (int)kv.size(), kv.data(), 1e-12);
    ASSERT_NE(s, nullptr);
    struct Case {
        char const *what;
        int option;
        int records;
    } const cases[] = {{"option off", 0, 1}, {"option on", 1, 0}};  // records: 0 none, 1 the line
    std::unique_ptr<surface> sp(new spline(s));
    for (Case const &c : cases) {
        option_set o("abort_on_illegal_surface", c.option);
        std::unique_ptr<BOUNDED_SURFACE> bs(
            BSF_make_bounded_surface(sp.get(), par_box(interval(0.0, 1.0), interval(0.0, 1.0))));
        height_fn f(bs.get());
        surf_surf_int *rr = f.solve();
        if (c.records == 0) {
            EXPECT_EQ(record_count(rr), 0) << c.what;
        } else {
            // The rippled line from y = 0 to y = 1, perhaps in pieces that meet end to end.
            ASSERT_GE(record_count(rr), 1) << c.what;
            std::vector<std::pair<double, double>> spans;
            for (surf_surf_int *q = rr; q; q = q->next) {
                ASSERT_NE(q->int_curve, nullptr) << c.what;
                interval r = q->int_curve->param_range();
                double y0 = q->int_curve->eval_position(r.start_pt()).y(), y1 = q->int_curve->eval_position(r.end_pt()).y();
                spans.push_back({fmin(y0, y1), fmax(y0, y1)});
                for (int k = 0; k <= 20; ++k)
                    EXPECT_NEAR(q->int_curve->eval_position(r.interpolate(k / 20.0)).z(), 0.5, 1e-3) << c.what;
            }
            std::sort(spans.begin(), spans.end());
            EXPECT_NEAR(spans.front().first, 0.0, 1e-2) << c.what;
            EXPECT_NEAR(spans.back().second, 1.0, 1e-2) << c.what;
            for (size_t k = 1; k < spans.size(); ++k)
                EXPECT_NEAR(spans[k].first, spans[k - 1].second, 1e-3) << c.what;
        }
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
                        double a = u - 0.7, b = v - 0.2;
                        d[0] = b, d[1] = a, d[2] = 0, d[3] = 1, d[4] = 0;
                        return a * b;
                    },
                    c.completeness);
        SURF_FVAL &v = f.surf_fval();
        ASSERT_TRUE(v.overwrite_svec(par_pos(0.7, 0.2)));
        int made = 0;
        ASSERT_NE(f.add_terminator(v, 0, made, 0, nullptr), nullptr);
        f.merge_isolated_terminators();
        EXPECT_EQ(f.terminators(), nullptr) << c.what;
        int n = 0;
        for (HELP_POINT *h = f.isolated_points(); h; h = h->next())
            ++n;
        EXPECT_EQ(n, c.isolated) << c.what;
    }
}
