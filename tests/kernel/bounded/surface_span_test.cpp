// Surface spans: boxes, hulls and normal cones of analytic and spline pieces checked against
// dense samples of the true surface, the split rules and split records, knot splits of B-spline
// pieces, the lazy caches and the period shift of parameter estimates.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/bounded/hull.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace {

using SurfSpanTest = surface_test::SurfaceTest;
using bsf_ptr = std::unique_ptr<BOUNDED_SURFACE>;

bsf_ptr make(surface const &s, interval u, interval v) {
    return bsf_ptr(BSF_make_bounded_surface(&s, par_box(u, v)));
}

double angle_between(vector const &a, vector const &b) {
    double c = (a % b) / sqrt((a % a) * (b % b));
    c = c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
    return acos(c);
}

// Every span of the tree down to the given depth, parents before children.
void collect(BISPAN *s, int depth, std::vector<BISPAN *> &out) {
    out.push_back(s);
    if (depth == 0)
        return;
    collect(s->sub_bispan0(), depth - 1, out);
    collect(s->sub_bispan1(), depth - 1, out);
}

// Samples of the true surface over a span's range, n × n with the edges.
template <class F>
void sample(par_box const &r, int n, F f) {
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            f(par_pos(r.u_range().interpolate(double(i) / n), r.v_range().interpolate(double(j) / n)));
}

// The children of every subdivided span cover it: they share the split line and together
// make the parent's range.
void expect_children_cover(BISPAN *s) {
    if (!s->subdivided())
        return;
    BISPAN *a = s->sub_bispan0(), *b = s->sub_bispan1();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    par_box const &p = s->range();
    bool const in_u = fabs(a->range_v().start_pt() - p.v_range().start_pt()) < 1e-12 &&
                      fabs(a->range_v().end_pt() - p.v_range().end_pt()) < 1e-12 &&
                      a->range_u().length() < p.u_range().length() - 1e-12;
    interval const pa = in_u ? p.u_range() : p.v_range();
    interval const ca = in_u ? a->range_u() : a->range_v(), cb = in_u ? b->range_u() : b->range_v();
    interval const oa = in_u ? a->range_v() : a->range_u(), ob = in_u ? b->range_v() : b->range_u();
    interval const po = in_u ? p.v_range() : p.u_range();
    EXPECT_NEAR(ca.start_pt(), pa.start_pt(), 1e-12);
    EXPECT_NEAR(ca.end_pt(), cb.start_pt(), 1e-12);
    EXPECT_NEAR(cb.end_pt(), pa.end_pt(), 1e-12);
    EXPECT_GT(ca.length(), 0.0);
    EXPECT_GT(cb.length(), 0.0);
    for (interval o : {oa, ob}) {
        EXPECT_NEAR(o.start_pt(), po.start_pt(), 1e-12);
        EXPECT_NEAR(o.end_pt(), po.end_pt(), 1e-12);
    }
}

struct analytic_case {
    char const *name;
    std::function<surface *()> make;
    interval u, v;
};

std::vector<analytic_case> analytic_cases() {
    return {
        {"plane", [] { return new plane(position(1, 2, 3), normalise(vector(1, 1, 2))); }, interval(-1, 2),
         interval(0, 3)},
        {"cylinder",
         [] { return new cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }, interval(-1, 2),
         interval(-2.5, 1.0)},
        {"elliptic cylinder",
         [] { return new cone(position(0, 0, 1), x_axis, vector(0, 2, 0), 0.5, 0.0, 1.0); }, interval(0, 1),
         interval(0.0, 3.0)},
        {"cone",
         [] { return new cone(position(1, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.5, sqrt(0.75)); },
         interval(-1.5, 1.0), interval(-3.0, 2.0)},
        {"hollow cone",
         [] { return new cone(position(0, 0, 0), y_axis, vector(0, 0, 1.5), 1.0, -0.6, -0.8); },
         interval(-0.5, 1.0), interval(0.0, 2.5)},
        {"sphere", [] { return new sphere(position(1, -1, 2), 2.0); }, interval(-1.2, 1.3), interval(-1.0, 2.0)},
        {"hollow sphere", [] { return new sphere(position(0, 0, 0), -1.5); }, interval(-1.5, 0.4),
         interval(2.0, 4.5)},
        {"torus", [] { return new torus(position(0, 0, 1), z_axis, 3.0, 1.0); }, interval(-2.0, 2.5),
         interval(0.5, 2.5)},
        {"torus inner",
         [] { return new torus(position(1, 0, 0), normalise(vector(0, 1, 1)), 2.0, -0.7); },
         interval(1.0, 4.0), interval(-1.0, 1.0)},
    };
}

}  // namespace

// Boxes, hulls and normal cones of every span down to depth 3 hold the sampled surface; a
// point a little beyond any hull plane is refused; children cover their parent.
TEST_F(SurfSpanTest, AnalyticSpansHoldTheirPieces) {
    for (analytic_case const &c : analytic_cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<surface> s(c.make());
        bsf_ptr b = make(*s, c.u, c.v);
        ASSERT_NE(b->root(), nullptr);
        EXPECT_NE(dynamic_cast<IMPL_BISPAN *>(b->root()), nullptr);
        std::vector<BISPAN *> spans;
        collect(b->root(), 3, spans);
        double const tol = 1e-9;
        int hulls = 0;
        for (BISPAN *sp : spans) {
            expect_children_cover(sp);
            box const bx = sp->bx();
            HULL *h = sp->hull();
            double const upper = sp->cone_angle_upper();
            ASSERT_NE(upper, null);
            unit_vector const axis = sp->cone_axis();
            if (h != nullptr)
                ++hulls;
            sample(sp->range(), 16, [&](par_pos const &uv) {
                position const P = s->eval_position(uv);
                EXPECT_TRUE(BOX_clash(bx, P, tol)) << uv.u << " " << uv.v;
                for (int i = 0; h != nullptr && i < 6; ++i) {
                    EXPECT_LE((P - h->P(i)) % h->N(i), 1e-9) << "plane " << i << " at " << uv.u << " " << uv.v;
                }
                // A cone of a hemisphere or more is stored capped at π/2: it bounds nothing.
                if (upper < 1.5707963267948966) {
                    EXPECT_LE(angle_between(s->eval_normal(uv), axis), upper + 1e-9);
                }
            });
            if (h != nullptr) {
                EXPECT_TRUE(h->clash(bx, tol));
                for (int i = 0; i < 6; ++i) {
                    EXPECT_FALSE(h->clash(h->P(i) + 1e-6 * h->N(i), 1e-7));
                    EXPECT_FALSE(sp->clash(h->P(i) + 1e-6 * h->N(i), 1e-7));
                }
            }
        }
        // Every leaf of depth 3 is narrow enough for a hull.
        EXPECT_GE(hulls, 8);
    }
}

TEST_F(SurfSpanTest, AnalyticSplitDirection) {
    plane pl(position(0, 0, 0), z_axis);
    cone cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    struct row {
        surface const *s;
        interval u, v;
        int split_u;
    } const rows[] = {
        {&pl, interval(0, 2), interval(0, 2), 0},   // ties go to v
        {&pl, interval(0, 2.1), interval(0, 2), 1},
        {&pl, interval(0, 1), interval(0, 2), 0},
        {&cyl, interval(0, 5), interval(0, 1), 0},  // never u on a cone
    };
    for (row const &r : rows) {
        bsf_ptr b = make(*r.s, r.u, r.v);
        BISPAN *root = b->root();
        EXPECT_EQ(root->split_u(), r.split_u);
        ASSERT_EQ(root->subdivide(), 1);
        interval const whole = r.split_u ? r.u : r.v;
        interval const half = r.split_u ? root->sub_bispan0()->range_u() : root->sub_bispan0()->range_v();
        EXPECT_NEAR(half.end_pt(), whole.mid_pt(), 1e-12);
        // The analytic split leaves the record alone.
        EXPECT_EQ(root->sub_bispan0()->split_record(), 0);
        EXPECT_EQ(root->sub_bispan1()->split_record(), 0);
    }
}

TEST_F(SurfSpanTest, ConeCachesAndCaps) {
    sphere sp(position(0, 0, 0), 1.0);
    bsf_ptr b = make(sp, interval(-HALF_PI, HALF_PI), interval(-PI, PI));
    BISPAN *root = b->root();
    EXPECT_EQ(root->bounding_cone().lower_angle, null);
    // A fresh span's rough angle is the lower one; the whole sphere's cone is capped at π/2.
    EXPECT_EQ(root->cone_rough_angle(), 1.5707963267948966);
    EXPECT_EQ(root->bounding_cone().lower_angle, 1.5707963267948966);
    EXPECT_EQ(root->cone_angle_upper(), 1.5707963267948966);
    EXPECT_EQ(root->max_boundary_angle(), 2.0 * 1.5707963267948966);
    // A wider than π piece has no hull, and the chord test then passes everything.
    EXPECT_EQ(root->hull(), nullptr);
    EXPECT_EQ(root->hull(), nullptr);
}

// The parameter estimate is brought into the span's range by whole periods.
TEST_F(SurfSpanTest, EstimateParmsShiftsByPeriods) {
    torus t(position(0, 0, 0), z_axis, 3.0, 1.0);
    bsf_ptr b = make(t, interval(-1.0, 1.0), interval(2.5, 4.0));
    for (double v : {2.6, 3.3, 3.9}) {
        par_pos const uv = b->root()->estimate_parms(t.eval_position(par_pos(0.4, v)));
        EXPECT_NEAR(uv.u, 0.4, 1e-9);
        EXPECT_NEAR(uv.v, v, 1e-9);
    }
}

// ---------------------------------------------------------------- B-spline spans

namespace {

// A bicubic with u knots {0.3, 0.6} (or the given ones) over [0, 1]², a gentle dome.
bs3_surface dome(std::vector<double> const &inner_u) {
    int const nu = 4 + (int)inner_u.size(), nv = 4;
    std::vector<position> P;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double const x = double(i) / (nu - 1), y = double(j) / (nv - 1);
            P.push_back(position(x, y, 0.3 * sin(3.0 * x) * cos(2.0 * y) + 0.1 * x * y));
        }
    std::vector<double> ku = {0, 0, 0, 0};
    for (double k : inner_u)
        ku.push_back(k);
    for (int i = 0; i < 4; ++i)
        ku.push_back(1.0);
    double const kv[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, nu, 3, 0, 0, 0, nv, P.data(), nullptr, 0.0, (int)ku.size(), ku.data(),
                                    8, kv, 0.0);
}

}  // namespace

// Splits fall on knots: the middle knot span's end, the first span's end, then a plain half.
TEST_F(SurfSpanTest, ParametricSplitsFallOnKnots) {
    struct row {
        std::vector<double> knots;
        double first, second;
    } const rows[] = {
        {{0.3, 0.6}, 0.6, 0.3},  // mid 0.5 in the middle span (its mid below): its end
        {{0.7}, 0.7, 0.35},      // mid in the first span: the first interior knot
        {{0.2, 0.4}, 0.4, 0.2},  // mid in the last span: its start
    };
    for (row const &r : rows) {
        spline sp(dome(r.knots));
        bsf_ptr b = make(sp, interval(0, 1), interval(0, 1));
        PARA_BISPAN *root = dynamic_cast<PARA_BISPAN *>(b->root());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->split_u(), 1);  // the preference starts at u
        BISPAN *c0 = root->sub_bispan0();
        ASSERT_NE(c0, nullptr);
        EXPECT_NEAR(c0->range_u().end_pt(), r.first, 1e-12);
        EXPECT_NEAR(root->sub_bispan1()->range_u().start_pt(), r.first, 1e-12);
        EXPECT_EQ(c0->split_record(), 1);
        BISPAN *c00 = c0->sub_bispan0();
        ASSERT_NE(c00, nullptr);
        EXPECT_NEAR(c00->range_u().end_pt(), r.second, 1e-12);
        EXPECT_EQ(c00->split_record(), 2);
        expect_children_cover(root);
        expect_children_cover(c0);
    }
}

// Four u splits in a row, then a v split whatever the preference; the record arithmetic.
TEST_F(SurfSpanTest, ParametricSplitRecordAlternates) {
    spline sp(dome({}));
    bsf_ptr b = make(sp, interval(0, 1), interval(0, 1));
    BISPAN *s = b->root();
    for (int k = 1; k <= 4; ++k) {
        ASSERT_EQ(s->split_u(), 1);
        s = s->sub_bispan0();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->split_record(), k);
    }
    EXPECT_EQ(s->split_u(), 0);
    BISPAN *v1 = s->sub_bispan1();
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->split_record(), -1);
    EXPECT_NEAR(v1->range_v().start_pt(), 0.5, 1e-12);
    expect_children_cover(s);
}

// Boxes, hulls and upper normal cones of B-spline pieces hold the sampled true surface; a
// reversed spline's cone holds its reversed normals.
TEST_F(SurfSpanTest, ParametricSpansHoldTheSpline) {
    for (int reversed = 0; reversed < 2; ++reversed) {
        spline fwd(dome({0.3, 0.6}));
        spline sp = reversed ? -fwd : fwd;
        bsf_ptr b = make(sp, interval(0, 1), interval(0, 1));
        std::vector<BISPAN *> spans;
        collect(b->root(), 3, spans);
        for (BISPAN *s : spans) {
            expect_children_cover(s);
            box const bx = s->bx();
            HULL *h = s->hull();
            ASSERT_NE(h, nullptr);
            double const upper = s->cone_angle_upper();
            ASSERT_NE(upper, null);
            unit_vector const axis = s->bounding_cone().axis;
            sample(s->range(), 12, [&](par_pos const &uv) {
                position const P = sp.eval_position(uv);
                EXPECT_TRUE(BOX_clash(bx, P, 1e-9));
                EXPECT_TRUE(h->clash(P, 1e-9));
                EXPECT_LE(angle_between(sp.eval_normal(uv), axis), upper + 1e-9);
            });
        }
    }
}

// A spline that only nears its approximation: boxes grow by the fit tolerance and take in the
// true corners, so they hold the true surface.
TEST_F(SurfSpanTest, InexactSplineBoxesHoldTheTrueSurface) {
    double const a = 0.05;
    spline sp(new splsur_test::test_wave_sur(a));
    bsf_ptr b = make(sp, interval(0, 1), interval(0, 1));
    std::vector<BISPAN *> spans;
    collect(b->root(), 2, spans);
    for (BISPAN *s : spans) {
        box const bx = s->bx();
        // The flat approximation alone would give a box of no height.
        EXPECT_NEAR(bx.z_range().length(), 2.0 * a, 1e-12);
        sample(s->range(), 16, [&](par_pos const &uv) { EXPECT_TRUE(BOX_clash(bx, sp.eval_position(uv), 1e-12)); });
    }
}

// The preference follows the library's hint, else the split record, else the longer range.
TEST_F(SurfSpanTest, ParametricPreference) {
    // A cylinder-like piece: the normal turns along u only, so any hint is u.
    spline wide(dome({}));
    bsf_ptr b = make(wide, interval(0, 1), interval(0, 1));
    PARA_BISPAN *root = dynamic_cast<PARA_BISPAN *>(b->root());
    ASSERT_NE(root, nullptr);
    bs3_surface_normcone const nc = bs3_surface_normal_cone(root->bs3(), 1);
    root->cone_angle_lower();
    if (nc.split == 1 || nc.split == 2)
        EXPECT_EQ(root->prefer_u(), nc.split == 1 ? 1 : 0);
    else  // the root of a square: v when v is at least as long
        EXPECT_EQ(root->prefer_u(), 0);
    // Boundary angles decide too: the larger turning side.
    double au = 0, av = 0;
    bs3_surface_boundary_angle(root->bs3(), au, av);
    EXPECT_EQ(root->max_boundary_angle(), au > av ? au : av);
    EXPECT_EQ(root->prefer_u(), au > av ? 1 : 0);
}

// A spline with no approximation: the whole surface's box, a hemisphere cone with no upper
// bound, the full boundary angle, no hull, no split.
TEST_F(SurfSpanTest, ParametricWithoutApproximation) {
    spline undefined;
    BOUNDED_PARA_SURFACE b(&undefined, par_box(interval(0, 1), interval(0, 1)), 4);
    BISPAN *root = b.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->cone_angle_lower(), 1.5707963267948966);
    EXPECT_EQ(root->cone_angle_upper(), null);
    EXPECT_EQ(root->max_boundary_angle(), 6.2831853071796);
    EXPECT_EQ(root->hull(), nullptr);
    EXPECT_EQ(root->subdivide(), 0);
    EXPECT_EQ(root->sub_bispan0(), nullptr);
}

// ---------------------------------------------------------------- trimming a spline at a pole

namespace {

// Parameter lines of spline surfaces from the B-spline library, installed for the test.
curve *iso_line(spline const &owner, int u_dir, double fixed, discontinuity_info const &) {
    if (owner.sur() == nullptr)
        return nullptr;
    bs3_curve c = u_dir ? bs3_curve_u_param_line(owner.sur(), fixed) : bs3_curve_v_param_line(owner.sur(), fixed);
    return c ? new intcurve(c, 0.0) : nullptr;
}

class SurfSpanTrimTest : public surface_test::SurfaceTest {
    spline_param_line_maker old_ = nullptr;

protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        old_ = set_spline_param_line_maker(iso_line);
    }
    void TearDown() override {
        set_spline_param_line_maker(old_);
        surface_test::SurfaceTest::TearDown();
    }
};

// A bicubic cap over [0, 1]²: the row u = 0 of control points is one point, the pole (0, 0, 1).
bs3_surface polar_cap() {
    position P[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const r = i / 3.0, a = 0.5 * j / 3.0;
            P[i * 4 + j] = position(r * cos(a), r * sin(a), 1.0 - 0.5 * r * r);
        }
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P, nullptr, 0.0, 8, k, 8, k, 0.0);
}

}  // namespace

// The new side at the cut is regular at s = 0, 0.2, ..., 1 and passes within d of the pole;
// the trimmed marks carry over.
TEST_F(SurfSpanTrimTest, ParametricTrimAtAPole) {
    spline sp(polar_cap());
    bsf_ptr b = make(sp, interval(0, 1), interval(0, 1));
    ASSERT_EQ(b->number_of_degenerate_boundaries(), 1);
    DEGENERATE_BOUNDARY *pole = b->degenerate_boundary(0);
    ASSERT_NE(pole, nullptr);
    ASSERT_EQ(pole->index(), 2);
    b->boundary(1)->set_trimmed();
    for (double d : {0.2, 0.05, 0.01}) {
        SCOPED_TRACE(d);
        bsf_ptr t(b->trim_back_from_singularity(d, *pole));
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->lo_u(), 0.0);
        EXPECT_EQ(t->hi_u(), 1.0);
        EXPECT_EQ(t->lo_v(), 0.0);
        EXPECT_EQ(t->hi_v(), 1.0);
        EXPECT_TRUE(t->boundary(2)->trimmed());
        EXPECT_TRUE(t->boundary(1)->trimmed());
        EXPECT_FALSE(t->boundary(0)->trimmed());
        EXPECT_TRUE(t->regular());
        double far = 0.0;
        for (int k = 0; k <= 5; ++k) {
            SVEC sv(t.get(), t->boundary(2)->interp(0.2 * k));
            EXPECT_TRUE(sv.regular());
        }
        for (int k = 0; k <= 50; ++k) {
            double const dd = (sp.eval_position(par_pos(t->lo_u(), k / 50.0)) - pole->P()).len();
            far = dd > far ? dd : far;
        }
        EXPECT_LE(far, d);
        // Not absurdly deep: the cut is more than a tenth of d away.
        EXPECT_GT(far, 0.1 * d);
    }
}
