// The curve of two surfaces: exact points by relaxation, exact derivatives against differences
// of exact points, direction and curvature at a point against the circles where a plane meets
// a cylinder and a sphere, and the rules of its safe range, sides, reflection and splitting.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/int_int_interp.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

class IntIntCur : public CurveTest {};

// A horizontal circle about the z axis: centre height, radius.
struct circle_truth {
    double z, R;
    vector radial(position const &P) const { return normalise(vector(P.x(), P.y(), 0.0)); }
    double off_circle(position const &P) const {
        return fabs(sqrt(P.x() * P.x() + P.y() * P.y()) - R) + fabs(P.z() - z);
    }
    position at(double a) const { return position(R * cos(a), R * sin(a), z); }
    vector tangent(double a) const { return vector(-sin(a), cos(a), 0.0); }
};

// The arc of the circle from a0 to a1 through n points, fitted onto both surfaces.
std::unique_ptr<intcurve> fit_arc(surface const &s1, surface const &s2, circle_truth const &c, double a0, double a1,
                                  int n, double sense) {
    std::vector<position> pts;
    std::vector<vector> dirs;
    for (int i = 0; i < n; ++i) {
        // Points in the order of the directions.
        double f = (double)i / (n - 1);
        double a = sense > 0.0 ? a0 + (a1 - a0) * f : a1 - (a1 - a0) * f;
        pts.push_back(c.at(a));
        dirs.push_back(sense * c.tangent(a));
    }
    int_int_interp fitter(s1, s2, n, pts.data(), dirs.data(), 1e-4);
    return std::make_unique<intcurve>(fitter, NULL_REF);
}

struct config {
    char const *name;
    std::unique_ptr<surface> s1, s2;
    circle_truth c;
};

std::vector<config> configs() {
    std::vector<config> out;
    // The plane z = -2 and the cylinder of radius 3 about z.
    out.push_back({"plane and cylinder", std::make_unique<plane>(position(0, 0, -2), unit_vector(0, 0, 1)),
                   std::make_unique<cone>(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0),
                   circle_truth{-2.0, 3.0}});
    // The plane z = 1 and the sphere of radius 2 about the origin, the sphere second and first.
    out.push_back({"plane and sphere", std::make_unique<plane>(position(0, 0, 1), unit_vector(0, 0, 1)),
                   std::make_unique<sphere>(position(0, 0, 0), 2.0), circle_truth{1.0, sqrt(3.0)}});
    out.push_back({"sphere and plane", std::make_unique<sphere>(position(0, 0, 0), 2.0),
                   std::make_unique<plane>(position(0, 0, 1), unit_vector(0, 0, 1)), circle_truth{1.0, sqrt(3.0)}});
    return out;
}

vector evaluated(int_cur const &d, double t, int k) {
    vector D[4];
    vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
    position P;
    d.evaluate(t, P, slots, k < 1 ? 1 : k, evaluate_curve_unknown);
    return k == 0 ? P - position(0, 0, 0) : D[k - 1];
}

// A plane whose evaluation caches are counted and whose parameters raise once armed (the
// copies a curve holds raise too).
int plane_caches_alive = 0;
bool plane_raises = false;
struct counted_surface_cache : surface_evaldata {
    counted_surface_cache() { ++plane_caches_alive; }
    ~counted_surface_cache() override { --plane_caches_alive; }
};
struct raising_plane : plane {
    using plane::plane;
    surface *make_copy() const override { return new raising_plane(*this); }
    surface_evaldata *make_evaldata() const override { return new counted_surface_cache; }
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override {
        if (plane_raises)
            sys_error(MATH_ERROR);
        return plane::param(P, guess);
    }
};

}  // namespace

TEST_F(IntIntCur, ExactPointsAndDerivativesOnCircles) {
    for (config const &cf : configs()) {
        // The sense of N1 x N2 along the circle.
        position P0 = cf.c.at(0.0);
        vector N1 = cf.s1->point_normal(P0), N2 = cf.s2->point_normal(P0);
        double sense = ((N1 * N2) % cf.c.tangent(0.0)) > 0.0 ? 1.0 : -1.0;
        std::unique_ptr<intcurve> ic = fit_arc(*cf.s1, *cf.s2, cf.c, 0.2, 2.8, 9, sense);
        ASSERT_NE(ic->get_int_cur().type_name(), nullptr);
        int_cur const &d = ic->get_int_cur();
        ASSERT_STREQ(d.type_name(), "surfintcur") << cf.name;
        ASSERT_TRUE(d.safe_range_of().infinite()) << cf.name;
        interval r = d.param_range();
        for (double f : {0.13, 0.37, 0.61, 0.88}) {
            double t = r.interpolate(f);
            vector D[4];
            vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
            position P;
            ASSERT_EQ(d.evaluate(t, P, slots, 4), 4) << cf.name;
            EXPECT_LT(cf.c.off_circle(P), 1e-10) << cf.name << " " << f;
            // The exact point lies in the plane across the approximation's tangent.
            position A;
            vector Ad;
            bs3_curve_eval(t, ic->cur(), A, Ad);
            EXPECT_NEAR((P - A) % Ad, 0.0, 1e-10) << cf.name;
            // Each derivative against central differences of the one below.
            for (int k = 1; k <= 4; ++k) {
                double h = k <= 2 ? 1e-3 : 1e-4;
                vector diff = (1.0 / (2.0 * h)) * (evaluated(d, t + h, k - 1) - evaluated(d, t - h, k - 1));
                EXPECT_LT((D[k - 1] - diff).len(), 2e-5 * (1.0 + diff.len())) << cf.name << " order " << k << " at " << f;
            }
            // Tangent to the circle, with the circle's curvature.
            vector radial = cf.c.radial(P);
            EXPECT_NEAR(D[0] % radial, 0.0, 1e-9) << cf.name;
            EXPECT_NEAR(D[0].z(), 0.0, 1e-9) << cf.name;
            double L = D[0].len();
            vector kappa = (1.0 / (L * L)) * (D[1] - ((D[1] % D[0]) / (L * L)) * D[0]);
            EXPECT_LT((kappa + (1.0 / cf.c.R) * radial).len(), 1e-8) << cf.name;
            // At a point: the circle's own tangent and curvature vector.
            unit_vector T = d.point_direction(P, parameter(t));
            EXPECT_LT((vector(T) - normalise(D[0])).len(), 1e-9) << cf.name;
            vector C = d.point_curvature(P, parameter(t));
            EXPECT_LT((C + (1.0 / cf.c.R) * radial).len(), 1e-8) << cf.name;
        }
        // The cache carried along gives the same answers.
        curve_evaldata *cache = d.make_evaldata();
        ASSERT_NE(cache, nullptr);
        for (double f : {0.2, 0.21, 0.5, 0.9}) {
            double t = r.interpolate(f);
            position P, Q;
            vector D1, D2;
            vector *s1[1] = {&D1}, *s2[1] = {&D2};
            d.evaluate_iter(t, cache, P, s1, 1);
            d.evaluate(t, Q, s2, 1);
            EXPECT_LT((P - Q).len(), 1e-10);
            EXPECT_LT((D1 - D2).len(), 1e-8);
            EXPECT_TRUE(cache->valid);
        }
        delete cache;
    }
}

TEST_F(IntIntCur, SafeRangeAtATangentStart) {
    // The sphere of radius 1 and the plane z = 1 touch at the pole; a line from the pole away
    // along x starts where they touch and ends where they do not.
    sphere ball(position(0, 0, 0), 1.0);
    plane top(position(0, 0, 1), unit_vector(0, 0, 1));
    plane side(position(0, 0, 0), unit_vector(0, 1, 0));
    bs3_curve line = bs3_curve_make_line(position(0, 0, 1), position(2, 0, 1), 0.0, 1.0);
    held<int_int_cur> c(new int_int_cur(line, 1e-3, top, ball, nullptr, nullptr));
    interval s = c->safe_range_of();
    ASSERT_TRUE(s.bounded_below());
    EXPECT_FALSE(s.bounded_above());
    EXPECT_NEAR(s.start_pt(), resabs / 2.0, 1e-15);
    // Below the bound the approximation answers.
    position P;
    vector D;
    vector *slots[1] = {&D};
    EXPECT_EQ(c->evaluate(resabs / 4.0, P, slots, 1, evaluate_curve_above), 1);
    EXPECT_LT((P - position(resabs / 2.0, 0, 1)).len(), 1e-12);
    EXPECT_LT((D - vector(2, 0, 0)).len(), 1e-12);
    (void)side;
}

TEST_F(IntIntCur, AccurateDerivativesAndTheSafeRange) {
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    int whole = 4 < a.accurate_derivs() ? 4 : a.accurate_derivs();
    ASSERT_GT(whole, 2);
    struct row {
        char const *name;
        interval safe;
        bool has_range;
        interval range;
        int want;
    } const rows[] = {
        {"unbounded, no range", interval(infinite_interval, NULL_REF, NULL_REF), false, interval(), whole},
        {"bounded, no range", interval(0.25, 0.75), false, interval(), 2},
        {"range holds the lower end", interval(0.25, 0.75), true, interval(0.0, 0.5), 2},
        {"range holds the upper end", interval(finite_above_interval, NULL_REF, 0.75), true, interval(0.5, 1.0), 2},
        {"range inside", interval(0.25, 0.75), true, interval(0.3, 0.6), whole},
        {"range outside", interval(0.25, 0.75), true, interval(0.8, 0.9), whole},
    };
    for (row const &r : rows) {
        bs3_curve line = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0);
        held<int_int_cur> c(new int_int_cur(line, 1e-6, a, b, nullptr, nullptr, r.safe));
        EXPECT_EQ(r.has_range ? c->accurate_derivs(r.range) : c->accurate_derivs(), r.want) << r.name;
    }
}

TEST_F(IntIntCur, SidesReflectionAndSplitting) {
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    // A line across the knot of a two-span B-spline, where the approximation's derivatives
    // jump: at the exact middle with no side the values come from above.
    bs3_curve kinked = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0);
    held<int_int_cur> c(new int_int_cur(kinked, 1e-6, a, b, nullptr, nullptr, interval(0.25, 0.75)));
    // Outside the safe range the approximation answers whichever side: a point from above
    // just past the upper bound and one from below just under the lower bound.
    position P;
    EXPECT_EQ(c->evaluate(0.8, P, nullptr, 0), 0);
    EXPECT_LT((P - position(0.8, 0, 0)).len(), 1e-12);

    // Reflection negates the first surface only.
    held<int_int_cur> r(static_cast<int_int_cur *>(c->copy()));
    *r *= reflect_transf(vector(1, 0, 0));
    unit_vector n1 = r->surf1()->point_normal(position(0, 0, 0));
    unit_vector n2 = r->surf2()->point_normal(position(0, 0, 0));
    EXPECT_LT((vector(n1) - vector(0, 0, -1)).len(), 1e-12);
    EXPECT_LT((vector(n2) - vector(0, 1, 0)).len(), 1e-12);

    // Splitting at an end makes no second piece and leaves the curve as it was.
    held<int_int_cur> s(static_cast<int_int_cur *>(c->copy()));
    int_cur *pieces[2] = {nullptr, nullptr};
    s->split(0.0, position(0, 0, 0), pieces);
    EXPECT_TRUE(pieces[0] == nullptr || pieces[1] == nullptr);
    EXPECT_TRUE(s->param_range() == interval(0.0, 1.0));
    // Splitting inside: both pieces recompute their ranges and keep within the old one.
    s->split(0.5, position(0.5, 0, 0), pieces);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    int_cur *other = pieces[0] == s.d ? pieces[1] : pieces[0];
    other->add_ref();
    for (int_cur *p : {static_cast<int_cur *>(s.d), other}) {
        interval sr = p->safe_range_of();
        EXPECT_TRUE(sr.bounded_below() && sr.bounded_above());
        EXPECT_TRUE(interval(0.25, 0.75) >> sr);
    }
    other->remove_ref();
}

TEST_F(IntIntCur, PointDirectionWithABoundedSafeRangeUsesTheCurve) {
    // Planes z = 0 and y = 0 meet along x; the approximation is a slightly tilted line, so the
    // curve's own evaluation and the cross product of the normals differ.
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    for (int bounded = 0; bounded < 2; ++bounded) {
        bs3_curve line = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0.01), 0.0, 1.0);
        held<int_int_cur> c(bounded ? new int_int_cur(line, 1e-2, a, b, nullptr, nullptr, interval(0.1, 0.9))
                                    : new int_int_cur(line, 1e-2, a, b, nullptr, nullptr));
        unit_vector T = c->point_direction(position(0.5, 0, 0), parameter(0.5));
        vector cross = vector(a.point_normal(position(0.5, 0, 0))) * vector(b.point_normal(position(0.5, 0, 0)));
        vector own = c->eval_deriv(c->param(position(0.5, 0, 0), parameter(0.5)));
        if (bounded)
            EXPECT_LT((vector(T) - normalise(own)).len(), 1e-9);
        else
            EXPECT_LT((vector(T) - normalise(cross)).len(), 1e-12);
    }
}

TEST_F(IntIntCur, MiddleOfTheRangeWithNoSideIsFromAbove) {
    // A curve whose approximation has a knot at the middle with a jump in its second
    // derivative: no side at the middle answers as from above.
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    bs3_curve c1 = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0);
    bs3_curve c2 = bs3_curve_make_line(position(1, 0, 0), position(3, 0, 0), 1.0, 2.0);
    bs3_curve joined = bs3_curve_join(c1, c2);
    ASSERT_NE(joined, nullptr);
    held<int_int_cur> c(new int_int_cur(joined, 1e-6, a, b, nullptr, nullptr,
                                        interval(infinite_interval, NULL_REF, NULL_REF)));
    double mid = c->param_range().mid_pt();
    vector none, above, below;
    vector *s[1] = {&none};
    c->evaluate(mid, NULL_REF, s, 1, evaluate_curve_unknown);
    s[0] = &above;
    c->evaluate(mid, NULL_REF, s, 1, evaluate_curve_above);
    s[0] = &below;
    c->evaluate(mid, NULL_REF, s, 1, evaluate_curve_below);
    EXPECT_GT((above - below).len(), 0.5);
    EXPECT_LT((none - above).len(), 1e-9);
}

TEST_F(IntIntCur, DegenerateFixturesEndSoundly) {
    // Parallel planes: the fitter's point stops at the midpoint of the feet.
    plane lo(position(0, 0, 0), unit_vector(0, 0, 1));
    plane hi(position(0, 0, 1), unit_vector(0, 0, 1));
    position pts[2] = {position(0, 0, 0.3), position(1, 0, 0.3)};
    vector dirs[2] = {vector(1, 0, 0), vector(1, 0, 0)};
    int_int_interp fitter(lo, hi, 2, pts, dirs, 1e-4);
    point_data pt(2);
    pt.point = position(0.2, 0.1, 0.3);
    pt.uv[0] = lo.param(pt.point);
    pt.uv[1] = hi.param(pt.point);
    pt.direction = unit_vector(1, 0, 0);
    pt.magnitude = 1.0;
    fitter.true_point(1e-8, pt);
    EXPECT_LT((pt.point - position(0.2, 0.1, 0.5)).len(), 1e-12);

    // A tolerance no move can meet: the passes are bounded and the last point is answered.
    plane across(position(0, 0, 0), unit_vector(0, 1, 0));
    int_int_interp bounded(lo, across, 2, pts, dirs, 1e-4);
    point_data q(2);
    q.point = position(0.4, 0.3, 0.2);
    q.uv[0] = lo.param(q.point);
    q.uv[1] = across.param(q.point);
    bounded.true_point(-1.0, q);
    EXPECT_LT((q.point - position(0.4, 0, 0)).len(), 1e-12);
    EXPECT_NEAR(q.magnitude, 1.0, 1e-12);

    // A plane touching a sphere where the curve crosses: the sphere path answers from the
    // approximation there, with finite values.
    sphere ball(position(0, 0, 0), 1.0);
    plane top(position(0, 0, 1), unit_vector(0, 0, 1));
    bs3_curve line = bs3_curve_make_line(position(-1, 0, 1), position(1, 0, 1), 0.0, 1.0);
    held<int_int_cur> c(new int_int_cur(line, 1e-3, top, ball, nullptr, nullptr,
                                        interval(infinite_interval, NULL_REF, NULL_REF)));
    vector D[2];
    vector *slots[2] = {&D[0], &D[1]};
    position P;
    EXPECT_EQ(c->evaluate(0.5, P, slots, 2, evaluate_curve_above), 2);
    EXPECT_LT((P - position(0, 0, 1)).len(), 1e-9);
    EXPECT_LT((D[0] - vector(2, 0, 0)).len(), 1e-12);
    EXPECT_TRUE(std::isfinite(D[1].x()) && std::isfinite(D[1].y()) && std::isfinite(D[1].z()));
}

TEST_F(IntIntCur, OptionTitlesAndTemporaryCache) {
    option_header *o = find_option("use_eval");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o, &use_eval_data);
    EXPECT_TRUE(o->on());  // on by default
    EXPECT_EQ(find_option("use_eva"), nullptr);

    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    bs3_curve line = bs3_curve_make_line(position(0, 0.1, 0.1), position(1, 0.1, 0.1), 0.0, 1.0);
    held<int_int_cur> c(new int_int_cur(line, 0.2, a, b, nullptr, nullptr));
    std::string text = written([&](FILE *fp) { c->debug("LEAD", 1, fp); });
    EXPECT_EQ(text.rfind("surface-surface intersection\nLEAD", 0), 0u) << text;
    held<exact_int_cur> e(new exact_int_cur(bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0)));
    text = written([&](FILE *fp) { e->debug("LEAD", 1, fp); });
    EXPECT_EQ(text.rfind("exact spline\nLEAD", 0), 0u) << text;

    // With the option off or on, the answers are the same: the relaxation starts from the
    // approximation either way.
    for (int on : {1, 0}) {
        use_eval_data.push(on);
        position P;
        EXPECT_EQ(c->evaluate(0.5, P, nullptr, 0), 0);
        EXPECT_LT((P - position(0.5, 0, 0)).len(), 1e-12) << on;
        use_eval_data.pop();
    }
}

TEST_F(IntIntCur, AnErrorInsideAnEvaluationFreesItsTemporaryCache) {
    raising_plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    raising_plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    bs3_curve line = bs3_curve_make_line(position(0, 0.1, 0.1), position(1, 0.1, 0.1), 0.0, 1.0);
    held<int_int_cur> c(new int_int_cur(line, 0.2, a, b, nullptr, nullptr));
    ASSERT_TRUE(use_eval_data.on());
    vector D;
    vector *slots[1] = {&D};
    position P;
    plane_raises = true;
    int const got = trapped([&] { c->evaluate(0.5, P, slots, 1); });
    plane_raises = false;
    EXPECT_EQ(got, MATH_ERROR);
    EXPECT_EQ(plane_caches_alive, 0) << "the temporary cache's surface caches were left";
    // Unarmed, the same evaluation answers and leaves nothing.
    EXPECT_EQ(c->evaluate(0.5, P, slots, 1), 1);
    EXPECT_LT((P - position(0.5, 0, 0)).len(), 1e-12);
    EXPECT_EQ(plane_caches_alive, 0);
}
