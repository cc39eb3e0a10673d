/*
 * Runs functions given in closed form over a cone patch whose lower u edge shrinks to the apex,
 * and checks what the marching code does at that singular point. Several tests call
 * process_singularities alone and then read the terminators, isolated points and help points it
 * leaves in the function object. The others go further along the path: one fits a parameter curve
 * to a curve that sits at the apex, and one runs the whole solve and follows the resulting
 * generators. Each function is built on its patch's bounded surface, so the patch is declared
 * first and outlives it.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/bounded/boundary.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "outside/nurbkit/bs2_curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {
double const pi = 3.1415926535898;
// The cone of radius 1 + 0.6 u about the z axis: its apex at u = -1/0.6.
double const apex_u = -1.0 / 0.6;

using Singular = CrossingsTest;

// The point at (u, v) has radius 1 + 0.6 u and height 0.8 u, so u is length along a generator. The
// apex, at u = -5/3, is at z = 0.8 * (-5/3) = -4/3.
surface *test_cone() {
    return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.6, 0.8);
}
// The patch runs from the apex to the base circle of radius 1 at u = 0, over a whole turn in v.
// Every v at the lower edge gives the same point in space.
par_box cone_patch() { return par_box(interval(apex_u, 0.0), interval(-pi, pi)); }

int count(HELP_POINT *h) {
    int n = 0;
    for (; h; h = h->next())
        ++n;
    return n;
}
int count(TERMINATOR *t) {
    int n = 0;
    for (; t; t = t->next())
        ++n;
    return n;
}

// Logs the orders of the edge searches.
class logging_fn : public closed_fn {
public:
    std::vector<int> orders;
    using closed_fn::closed_fn;
    // The order is noted before the search runs, so one that finds nothing is logged too. The base
    // class still does the work, and its answer is passed on unchanged.
    int find_degenerate_help_points_of_order(int k) override {
        orders.push_back(k);
        return closed_fn::find_degenerate_help_points_of_order(k);
    }
};
}  // namespace

TEST_F(Singular, SilhouetteThroughTheApexLeavesItAtPrunedTerminators) {
    owned_patch p(test_cone(), cone_patch());
    ASSERT_EQ(p.bs->number_of_degenerate_boundaries(), 1);
    // The silhouette of the cone seen along x: f = cos v, the generators v = +-pi/2.
    closed_fn f(p.bs.get(), [](double, double v, double *d) {
        // d takes fu, fv, fuu, fuv, fvv in that order, and f is the return value. This f depends
        // on v alone, so only fv and fvv are set to something other than zero.
        d[0] = 0, d[1] = -sin(v), d[2] = 0, d[3] = 0, d[4] = -cos(v);
        return cos(v);
    });
    f.process_singularities();
    // cos v has two zeros in [-pi, pi], and each should give its own terminator on the edge
    // although both are the same point in space.
    ASSERT_EQ(count(f.terminators()), 2);
    for (TERMINATOR *t = f.terminators(); t; t = t->next()) {
        SURF_FVAL &v = *static_cast<SURF_FVAL *>(t->fval());
        EXPECT_NEAR(fabs(v.base().uv().v), pi / 2, 1e-6);
        EXPECT_NEAR(v.base().uv().u, apex_u, 1e-9);
        ASSERT_EQ(t->n_branch(), 2);
        // The branch runs along the value's tangent, up the generator; the end that would
        // leave the surface is pruned.
        par_dir tg = v.tangent();
        // The absolute value is needed because the first branch may point either way along the
        // tangent.
        EXPECT_GT(fabs(par_vec(t->tangent(0)) % par_vec(tg)), 1 - 1e-9);
        EXPECT_NE(t->pruned_branch(0), t->pruned_branch(1));
        // Exactly one branch is open, as just checked. Branch 1 is taken to run against
        // tangent(0), hence the change of sign; the open one must head towards larger u, as the
        // apex is the lowest u of the patch.
        int open = t->pruned_branch(0) ? 1 : 0;
        par_vec along = open == 0 ? par_vec(t->tangent(0)) : -par_vec(t->tangent(0));
        EXPECT_GT(along.u, 0.5);
    }
}

TEST_F(Singular, FunctionVanishingOnTheEdgeIsSearchedAtHigherOrders) {
    owned_patch p(test_cone(), cone_patch());
    // With a = u - apex, f = a^power g(v) is zero along the whole edge, so order 0 cannot single
    // out a point. For power 1, fu = cos v there, with roots at +-pi/2, and the search stops at
    // order 1. For power 2, fu = 2a cos v vanishes too and fuu = 2 cos v has the roots. With g =
    // 1, fuu = 2 has none, and the apex ends as one isolated point.
    struct Case {
        char const *what;
        int power;     // f = (u - apex)^power g(v)
        bool with_v;   // g = cos v, else 1
        std::vector<int> orders;
        int isolated;
    } const cases[] = {
        {"order 1 has roots", 1, true, {0, 1}, 0},
        {"order 2 has roots", 2, true, {0, 1, 2}, 0},
        {"no order has roots", 2, false, {0, 1, 2}, 1},
    };
    for (Case const &c : cases) {
        int const k = c.power;
        bool const wv = c.with_v;
        logging_fn f(p.bs.get(), [=](double u, double v, double *d) {
            double a = u - apex_u;
            double g = wv ? cos(v) : 1.0, g1 = wv ? -sin(v) : 0.0, g2 = wv ? -cos(v) : 0.0;
            // h, h1 and h2 are a^k and its first two derivatives, and the next line is the product
            // rule. On the edge with k = 2 they are 0, 0 and 2, so fuu = 2 g is the only term
            // left.
            double h = k == 1 ? a : a * a, h1 = k == 1 ? 1 : 2 * a, h2 = k == 1 ? 0 : 2;
            d[0] = h1 * g, d[1] = h * g1, d[2] = h2 * g, d[3] = h1 * g1, d[4] = h * g2;
            return h * g;
        });
        f.process_singularities();
        // The whole sequence is compared, so a repeated order, or one tried after roots were
        // found, fails as well.
        EXPECT_EQ(f.orders, c.orders) << c.what;
        EXPECT_EQ(count(f.isolated_points()), c.isolated) << c.what;
        if (!c.isolated) {
            EXPECT_GE(count(f.terminators()), 1) << c.what;
        }
    }
}

TEST_F(Singular, SeedsOnTheApexAreClearedUnlessTheyCarryATerm) {
    owned_patch p(test_cone(), cone_patch());
    // No zero at the apex: the edge search adds nothing.
    closed_fn f(p.bs.get(), [](double u, double, double *d) {
        d[0] = 1, d[1] = d[2] = d[3] = d[4] = 0;
        return u + 0.5;
    });
    SURF_FVAL &v = f.surf_fval();
    // Off the edge by a tenth of resnor times the patch's length in u, which is close enough to be
    // treated as on it. The seeds are thus one on the edge, one within tolerance of it and one
    // well inside.
    double const near_edge = apex_u + 0.1 * resnor * (0.0 - apex_u);
    struct Seed {
        double u, v;
    } const seeds[] = {{apex_u, 0.3}, {near_edge, 1.0}, {-0.5, 0.2}};
    for (Seed const &s : seeds) {
        v.overwrite_svec(par_pos(s.u, s.v));
        // Linked directly: these seeds need not lie on the zero set.
        HELP_POINT *h = new HELP_POINT(v.copy(), null);
        h->set_next(f.help_point_list());
        f.help_point_list() = h;
    }
    ASSERT_EQ(count(f.help_points()), 3);
    int made = 0;
    v.overwrite_svec(par_pos(apex_u, -1.0));
    TERMINATOR *kept = f.add_terminator(v, 0, made, 0, nullptr);
    v.overwrite_svec(par_pos(apex_u, 2.0));
    TERMINATOR *gone = f.add_terminator(v, 0, made, 0, nullptr);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(gone, nullptr);
    // Both terminators lie at the apex, but at different v, and must not have been merged into
    // one.
    ASSERT_NE(kept, gone);
    // Converting gives this terminator its surf_surf_term, and that is what has to save it from
    // the clearing below; the other has none.
    surf_surf_term *term = f.convert_terminator(kept);
    ASSERT_NE(term, nullptr);
    f.process_singularities();
    ASSERT_EQ(count(f.help_points()), 1);
    // Help points hold normalised parameters, so they are mapped back to the surface's before the
    // comparison.
    EXPECT_NEAR(f.map_norm_to_surf(f.help_points()->uv()).u, -0.5, 1e-12);
    ASSERT_EQ(count(f.terminators()), 1);
    EXPECT_EQ(f.terminators(), kept);
}

TEST_F(Singular, ParameterCurveThroughASingularPointWithoutRegularNeighbours) {
    // A curve that stays at the apex: every point of it is singular, so no regular neighbour
    // can be found for any; each takes its own parameters.
    owned_patch p(test_cone(), cone_patch());
    closed_fn f(p.bs.get(), [](double u, double, double *d) {
        d[0] = 1, d[1] = d[2] = d[3] = d[4] = 0;
        return u + 0.5;
    });
    position const apex(0, 0, 0.8 * apex_u);
    ASSERT_LT((p.sf->eval_position(par_pos(apex_u, 0.4)) - apex).len(), 1e-12);
    // The last argument is the line's parameter scale. With 0.0 each parameter evaluates to the
    // root point, so the curve has a range but no extent.
    curve *c = new straight(apex, unit_vector(1, 0, 0), 0.0);
    c->limit(interval(0.0, 1.0));
    bs2_curve pc = f.fit_pcurve(*c, p.bs.get());
    delete c;
    ASSERT_NE(pc, nullptr);
    {
        interval r = bs2_curve_range(pc);
        for (int i = 0; i <= 4; ++i) {
            par_pos uv = bs2_curve_position(r.start_pt() + r.length() * i / 4, pc);
            // u is fixed at the apex, while v is undetermined there, so v is only required to be
            // finite.
            EXPECT_NEAR(uv.u, apex_u, 1e-9) << i;
            EXPECT_TRUE(std::isfinite(uv.v)) << i;
        }
        bs2_curve_delete(pc);
    }
}

TEST_F(Singular, SilhouetteGeneratorsRunFromTheApex) {
    owned_patch p(test_cone(), cone_patch());
    closed_fn f(p.bs.get(), [](double, double v, double *d) {
        d[0] = 0, d[1] = -sin(v), d[2] = 0, d[3] = 0, d[4] = -cos(v);
        return cos(v);
    });
    f.make_regions = 0;
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 2);
    position const apex(0, 0, 0.8 * apex_u);
    for (surf_surf_int *s = r; s; s = s->next) {
        ASSERT_NE(s->int_curve, nullptr);
        ASSERT_NE(s->start_term, nullptr);
        ASSERT_NE(s->end_term, nullptr);
        // One end at the apex, the other on the base circle at v = +-pi/2.
        position a = s->start_term->point, b = s->end_term->point;
        // The direction of a record is not prescribed, so the end nearer the apex is taken as that
        // one and the other must be (0, +-1, 0).
        double da = (a - apex).len(), db = (b - apex).len();
        position base = da < db ? b : a;
        EXPECT_LT(fmin(da, db), 1e-6);
        EXPECT_NEAR(fabs(base.y()), 1.0, 1e-6);
        EXPECT_NEAR(base.x(), 0.0, 1e-6);
        interval cr = s->int_curve->param_range();
        // On these generators cos v = 0, so x = (1 + 0.6 u) cos v is 0 along their whole length,
        // not just at the ends.
        for (int i = 0; i <= 4; ++i)
            EXPECT_NEAR(s->int_curve->eval_position(cr.start_pt() + cr.length() * i / 4).x(), 0.0, 1e-6);
    }
}
