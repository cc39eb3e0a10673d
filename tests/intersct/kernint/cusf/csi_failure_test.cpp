// Errors raised inside an intersection, and the step budget of nested intersections.

#include <math.h>

#include "tests/intersct/kernint/cusf/cusf_test_support.h"

using namespace cusf_test;

namespace {

// A sphere that raises on a chosen evaluation.
class raising_sphere : public sphere {
public:
    // Mutable because evaluate is const. A copy from make_copy takes over the counters as they
    // stand and then counts by itself.
    mutable int calls = 0;
    // Zero means never raise; otherwise evaluations are numbered from 1.
    int raise_at = 0;
    int number = 0;
    raising_sphere() : sphere(position(0, 0, 0), 1.0) {}
    surface *make_copy() const override { return new raising_sphere(*this); }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd,
                 evaluate_surface_quadrant q) const override {
        ++calls;
        // From the chosen evaluation on, every further one raises too, so code that caught the
        // first error and evaluated again would meet it again.
        if (raise_at && calls >= raise_at)
            sys_error(number);
        return sphere::evaluate(uv, pos, derivs, nd, q);
    }
};

// An intersector that, the first time it evaluates, runs a nested intersection which uses
// 1999 subdivision steps.
class greedy_csi : public CSI {
public:
    using CSI::CSI;
    // Runs the real search, then sets the count to one below the limit as if the steps had been
    // used, and reports 1 whatever the search returned.
    int produce_close_regions() override {
        CSI::produce_close_regions();
        set_csi_subdivision_steps(CSI_MAX_SUBDIVISION_STEPS - 1);
        return 1;
    }
};

// Starts another intersection from inside its own evaluation, so the inner run begins and ends
// while the outer search is under way. The inner curve and surface are borrowed and must outlive
// this object.
class nesting_csi : public CSI {
public:
    curve const *inner_curve;
    surface const *inner_surface;
    int nested_runs = 0;
    nesting_csi(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, curve const *ic, surface const *is)
        : CSI(bc, bs, resabs, 0.0), inner_curve(ic), inner_surface(is) {}
    CS_FVAL &cs_fval(CVEC &c, SVEC &s) override {
        if (nested_runs == 0) {
            // Counted before the inner run starts, so later outer evaluations skip this block, and
            // the test can check that it ran exactly once.
            ++nested_runs;
            std::unique_ptr<BOUNDED_CURVE> bc(new BOUNDED_CURVE(inner_curve, interval(0.0, 6.0)));
            std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(inner_surface, inner_surface->param_range()));
            // Declared after the bounded curve and surface it uses, so it is destroyed before
            // them.
            greedy_csi inner(bc.get(), bs.get(), resabs, 0.0);
            inner.intersect();
        }
        // The outer evaluation then goes on as usual. If the inner count leaked out, the outer
        // search would have a single step left.
        return CSI::cs_fval(c, s);
    }
};

}  // namespace

TEST_F(CusfTest, AnErrorInsideFreesEverythingAndReachesTheCaller) {
    raising_sphere rp;
    par_box const box(interval(-1.2, 1.2), interval(-PI, PI));
    straight line(position(-0.3, 0.1, 1.5), normalise(vector(0.3, 0.2, -1)));
    // Count the evaluations a whole run needs, then raise at points along it.
    auto clean = take(d3_cu_sf_int(line, interval(0.0, 3.0), rp, box, resabs, 0.0));
    ASSERT_FALSE(clean.empty());
    int const needed = rp.calls;
    // Keeps the chosen points within the run: at 5, the least allowed, they are 1, 2, 2, 4 and 5.
    ASSERT_GT(needed, 4);
    int const number = MATH_ERROR;
    for (int at : {1, 2, needed / 2, needed - 1, needed}) {
        SCOPED_TRACE(testing::Message() << "raise at evaluation " << at);
        // Without this reset the count from the run before would make the first evaluation raise,
        // whatever point was chosen.
        rp.calls = 0;
        rp.raise_at = at;
        rp.number = number;
        curve_surf_int *got = nullptr;
        int const caught = raised_by([&] { got = d3_cu_sf_int(line, interval(0.0, 3.0), rp, box, resabs, 0.0); });
        EXPECT_EQ(caught, number);
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(CusfTest, NestedIntersectionLeavesTheOuterStepBudgetAlone) {
    double const third = 3.1415926535897932 / 3;
    spline sp(sphere_fit_bs(2.0, -HALF_PI_FULL, 3 * HALF_PI_FULL, -third, third, 1e-7));
    straight line(position(-3, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<BOUNDED_CURVE> bc(new BOUNDED_CURVE(&line, interval(0.0, 6.0)));
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
    // An arbitrary non-zero count, so that a reset to zero would show up as clearly as a leaked
    // one. The block below destroys the outer intersector before the count is read again.
    set_csi_subdivision_steps(17);
    {
        nesting_csi outer(bc.get(), bs.get(), &line, &sp);
        outer.intersect();
        EXPECT_EQ(outer.nested_runs, 1);
        int n = 0;
        double ts[2] = {0, 0};
        // Stores the first two parameters but goes on counting, so surplus roots fail the count
        // check without overrunning the array.
        for (CSI_ROOT *r = outer.first_csi_root(); r; r = r->next_root())
            if (n < 2)
                ts[n++] = r->cvec().t();
            else
                ++n;
        ASSERT_EQ(n, 2);
        // The line starts at x = -3 and meets the sphere of radius 2 at x = -2 and x = 2, hence t
        // = 1 and t = 5.
        EXPECT_NEAR(ts[0], 1.0, resabs);
        EXPECT_NEAR(ts[1], 5.0, resabs);
    }
    // And the caller's count is as it was.
    EXPECT_EQ(csi_subdivision_steps(), 17);
}

namespace {

// An intersector whose first evaluation finds the step budget all but spent.
class spent_csi : public CSI {
public:
    using CSI::CSI;
    int evaluations = 0;
    CS_FVAL &cs_fval(CVEC &c, SVEC &s) override {
        // Only the first evaluation sets the count; after that it moves on by the search's own
        // steps.
        if (evaluations++ == 0)
            set_csi_subdivision_steps(CSI_MAX_SUBDIVISION_STEPS);
        return CSI::cs_fval(c, s);
    }
};

}  // namespace

TEST_F(CusfTest, SearchStopsQuietlyAtTheStepLimitAndKeepsWhatItFound) {
    double const third = 3.1415926535897932 / 3;
    spline sp(sphere_fit_bs(2.0, -HALF_PI_FULL, 3 * HALF_PI_FULL, -third, third, 1e-7));
    straight line(position(-3, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<BOUNDED_CURVE> bc(new BOUNDED_CURVE(&line, interval(0.0, 6.0)));
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&sp, sp.param_range()));
    spent_csi csi(bc.get(), bs.get(), resabs, 0.0);
    // Called directly, not through intersect, which puts the caller's count back; here the spent
    // count has to stay readable.
    csi.produce_close_regions();
    // The step that meets the limit is itself counted, so the total ends one above it.
    EXPECT_EQ(csi_subdivision_steps(), CSI_MAX_SUBDIVISION_STEPS + 1);
    // The one region recorded before the limit is still worked.
    int regions = 0;
    for (CLOSE_REGION *r = csi.close_regions(); r; r = r->next())
        ++regions;
    EXPECT_EQ(regions, 1);
    csi.process_close_regions();
    csi.process_roots();
    int n = 0;
    for (CSI_ROOT *r = csi.first_csi_root(); r; r = r->next_root(), ++n) {
        double const t = r->cvec().t();
        // Either crossing will do, as the test does not fix which one the recorded region holds.
        EXPECT_TRUE(fabs(t - 1.0) < resabs || fabs(t - 5.0) < resabs) << t;
    }
    EXPECT_EQ(n, 1);
}

TEST_F(CusfTest, RootsOutsideTheBoxArePulledBackOrDropped) {
    // The plane z = 0 over the unit square of x and y; lines crossing it at 30 degrees.
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    par_pos a = pl.param(position(0, 0, 0)), b = pl.param(position(1, 1, 0));
    // The plane's parameter directions may run against x and y, so the corners are sorted before
    // they form intervals.
    par_box const box(interval(fmin(a.u, b.u), fmax(a.u, b.u)), interval(fmin(a.v, b.v), fmax(a.v, b.v)));
    double const c30 = 0.8660254037844386;
    struct pull_case {
        char const *name;
        double x;     // where the line meets the plane (at t = 1)
        bool kept;
    } const cases[] = {{"just outside, within its fuzzy range", 1.0 + 1e-7, true}, {"far outside", 2.0, false}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        straight line(position(c.x - c30, 0.5, 0.5), unit_vector(c30, 0, -0.5));
        csi_case k(line, interval(0.0, 2.0), pl, box, resabs, 2.0);
        std::unique_ptr<FVAL> v(k.csi->fval(1.0, 'U').copy());
        ASSERT_FALSE(k.csi->aborted());
        // Holds even for x = 2, because the function measures against the whole plane; the box
        // comes into play only in process_roots.
        ASSERT_TRUE(k.csi->zero(*v));
        ROOT *r = k.csi->new_root(v.get(), nullptr);
        // The root has taken over the value, so the pointer must let go or it would be deleted
        // twice.
        v.release();
        k.csi->add_root(nullptr, r);
        k.csi->process_roots();
        ASSERT_EQ(k.count(), c.kept ? 1 : 0);
        if (c.kept) {
            CSI_ROOT *kept = k.csi->first_csi_root();
            EXPECT_TRUE(kept->svec().uv() << box);
            // Pulling the root back over 1e-7 in x moves t by only about 1.2e-7, well within this
            // tolerance.
            EXPECT_NEAR(kept->cvec().t(), 1.0, 1e-5);
        }
    }
}
