// Singular points of the surface-surface intersector: the apex of a cone lying on a plane
// that crosses it, with and without offsets, and the small parameter helpers.

#include <math.h>

#include <memory>

#include "intersct/kernint/march/ssi_singular.h"
#include "kernel/bounded/boundary.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {
int terminator_count(SSI &s) {
    int n = 0;
    for (TERMINATOR *t = s.terminators(); t; t = t->next())
        ++n;
    return n;
}
}  // namespace

// The cone z = sqrt(x^2 + y^2) with its apex at the origin; planes through the apex meet it
// in 0 or 2 lines. The plane is the base.
TEST_F(SsiTest, ConeApexOnAPlaneIsOneSingularTerminator) {
    struct Case {
        char const *what;
        vector e1, e2;  // the plane's directions through the origin
        int branches;   // unpruned
    } const cases[] = {
        {"the plane x = 0: the lines (0, +-t, t)", vector(0, 4, 0), vector(0, 0, 4), 2},
        {"the plane y = 0: the lines (+-t, 0, t)", vector(4, 0, 0), vector(0, 0, 4), 2},
    };
    for (Case const &c : cases) {
        patch pl(spline_plane(position(0, 0, 0) - 0.5 * c.e1 - 0.5 * c.e2 + vector(0, 0, 0), c.e1, c.e2));
        patch cn(spline_cone(1.0));
        std::unique_ptr<SSI> s = make_ssi(pl, cn, 1);
        ASSERT_FALSE(s->reversed());
        s->other_singularity_processing();
        ASSERT_EQ(terminator_count(*s), 1) << c.what;
        TERMINATOR *t = s->terminators();
        EXPECT_TRUE(t->singular()) << c.what;
        EXPECT_LT((s->ssi_fval().base().bsf()->sf()->eval_position(s->map_norm_to_surf(t->uv())) -
                   position(0, 0, 0))
                      .len(),
                  1e-6)
            << c.what;
        int open = 0;
        for (int i = 0; i < t->n_branch(); ++i)
            if (!t->pruned_branch(i))
                ++open;
        EXPECT_EQ(open, c.branches) << c.what;
        // Each open branch runs along a line of the cone in the plane: its model-space
        // direction makes 45 degrees with the axis.
        for (int i = 0; i < t->n_branch(); ++i) {
            if (t->pruned_branch(i))
                continue;
            par_dir const d = t->tangent(i);
            SSI_FVAL &v = s->ssi_fval();
            v.overwrite_svec(s->map_norm_to_surf(t->uv()));
            unit_vector const T = v.T(s->map_norm_to_surf(par_vec(d.u, d.v)));
            EXPECT_NEAR(fabs(T.z()), sqrt(0.5), 1e-3) << c.what << " branch " << i;
        }
    }
}

TEST_F(SsiTest, WithAnOffsetTheOtherSingularitiesAreLeftAlone) {
    patch pl(spline_plane(position(0, -2, -2), vector(0, 4, 0), vector(0, 0, 4)));
    patch cn(spline_cone(1.0));
    std::unique_ptr<SSI> s = make_ssi(pl, cn, 1, 0.0, 0.1);
    s->other_singularity_processing();
    EXPECT_EQ(terminator_count(*s), 0);
    EXPECT_EQ(s->isolated_points(), nullptr);
}

TEST_F(SsiTest, SingularHelpersFoldAndProject) {
    struct Fold {
        double t, period;
        interval range;
        double expected;
    } const folds[] = {
        {7.0, two_pi, interval(0, two_pi), 7.0 - two_pi},
        {-1.0, two_pi, interval(0, two_pi), two_pi - 1.0},
        {-1.0, 0.0, interval(0, 2), 0.0},
        {3.0, 0.0, interval(0, 2), 2.0},
        {1.5, 0.0, interval(0, 2), 1.5},
    };
    for (Fold const &f : folds)
        EXPECT_NEAR(ssi_fold_parameter(f.t, f.period, f.range), f.expected, 1e-12) << f.t;
    patch pl(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    BOUNDARY *b0 = pl.bs->boundary(0);
    ASSERT_NE(b0, nullptr);
    // Along a direction across the boundary the point lands on its line.
    par_pos const p(0.3, 0.6);
    par_dir const s = b0->s_axis();
    par_pos const q = ssi_project_to_boundary_line(p, par_vec(s.u, s.v), *b0);
    ASSERT_NE(q.u, null);
    EXPECT_NEAR(b0->distance(q), 0.0, 1e-12);
    // Along the boundary itself there is no such point.
    par_dir const r = b0->r_axis();
    EXPECT_EQ(ssi_project_to_boundary_line(p, par_vec(r.u, r.v), *b0).u, null);
}

namespace {
// A cone of half angle 45 degrees with its apex at the origin about the axis a, to slant
// height h sqrt(2): u from the apex along a generator, v the angle.
surface *tilted_cone(unit_vector const &a, vector const &across, double h) {
    position const P1 = position(0, 0, 0) + h * (vector(a) + across);
    bs3_curve line = bs3_curve_make_line(position(0, 0, 0), P1, 0.0, 1.0);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(line, position(0, 0, 0), a, 0.0, two_pi, 0.0, err);
    bs3_curve_delete(line);
    return new spline(s);
}
}  // namespace

// Two cones of half angle 45 degrees sharing their apex, axes 60 degrees apart: they share two
// generators, (0.408, +-0.577, 0.707) as directions, and the apex gives one terminator for each.
// The curve drawn around the apex is the base spline's parameter line, met by the other spline
// through the curve-surface intersector.
TEST_F(SsiTest, ConesSharingTheirApexGiveATerminatorPerCommonGenerator) {
    double const s60 = sqrt(0.75), c60 = 0.5;
    patch a(spline_cone(1.0));
    patch b(tilted_cone(unit_vector(s60, 0, c60), vector(c60, 0, -s60), 1.0));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    ASSERT_FALSE(s->reversed());
    ASSERT_EQ(a.bs->number_of_degenerate_boundaries(), 1);
    ASSERT_EQ(b.bs->number_of_degenerate_boundaries(), 1);
    DEGENERATE_BOUNDARY *apex = a.bs->degenerate_boundary(0);
    EXPECT_EQ(s->special_singularity_processing(apex), 1);
    ASSERT_EQ(terminator_count(*s), 2);
    // Each terminator sits at the apex with its two points on the two common generators.
    double ys[2];
    int k = 0;
    for (TERMINATOR *t = s->terminators(); t; t = t->next(), ++k) {
        SSI_FVAL &v = static_cast<SSI_FVAL &>(*t->fval());
        EXPECT_LT((v.base().P() - position(0, 0, 0)).len(), 1e-6);
        // The base point's generator: the cone's u = const line through it leaves in the
        // direction of the base point's parameters moved off the apex.
        SVEC off(a.bs.get(), par_pos(0.5, v.base().uv().v), 99, 99);
        vector const g = normalise(off.P() - position(0, 0, 0));
        EXPECT_NEAR(g.x(), 0.40825, 2e-3);
        EXPECT_NEAR(fabs(g.y()), 0.57735, 2e-3);
        EXPECT_NEAR(g.z(), 0.70711, 2e-3);
        ys[k] = g.y();
    }
    EXPECT_LT(ys[0] * ys[1], 0) << "one on each side";
}

// A sphere as the other surface with its south pole (0, 0, 0) on the base plane: a point of
// contact when the plane is tangent there, a help point of radius 0 when a curve passes.
TEST_F(SsiTest, ASpherePoleOnTheBaseSurface) {
    struct Case {
        char const *what;
        position O;
        vector e1, e2;
        int isolated, help, terminators;
    } const cases[] = {
        {"the tangent plane z = 0: a point of contact", position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0), 1, 0,
         0},
        {"the plane x = 0 through both poles: the great circle passes each", position(0, -2, -2), vector(0, 4, 0),
         vector(0, 0, 4), 0, 2, 0},
    };
    for (Case const &c : cases) {
        patch pl(spline_plane(c.O, c.e1, c.e2));
        patch sp(new sphere(position(0, 0, 1), 1.0),
                 par_box(interval(-1.5707963267948966, 1.5707963267948966), interval(0, two_pi)));
        std::unique_ptr<SSI> s = make_ssi(pl, sp, 1);
        ASSERT_FALSE(s->reversed());
        ASSERT_GE(sp.bs->number_of_degenerate_boundaries(), 1) << c.what;
        s->other_singularity_processing();
        int iso = 0, help = 0;
        for (HELP_POINT *h = s->isolated_points(); h; h = h->next())
            ++iso;
        for (HELP_POINT *h = s->help_points(); h; h = h->next()) {
            ++help;
            EXPECT_EQ(h->fuzzy(), 0.0) << c.what;
        }
        EXPECT_EQ(iso, c.isolated) << c.what;
        EXPECT_EQ(help, c.help) << c.what;
        EXPECT_EQ(terminator_count(*s), c.terminators) << c.what;
    }
}

// The base surface's apex: nothing to do when it lies off the other surface (1), the generic
// treatment when it lies on it without being singular there (0).
TEST_F(SsiTest, BaseSingularityIsHandedOnOnlyWhereItLiesOnTheOtherSurface) {
    struct Case {
        char const *what;
        position O;
        double o0, o1;
        int expected;
    } const cases[] = {
        {"the plane x = 0 through the apex", position(0, -2, -2), 0, 0, 0},
        {"the plane x = 0.5 beside it", position(0.5, -2, -2), 0, 0, 1},
        {"offsets: the apex's offset point off the other offset plane", position(0, -2, -2), 0.1, 0.3, 1},
    };
    for (Case const &c : cases) {
        patch cn(spline_cone(1.0));
        patch pl(spline_plane(c.O, vector(0, 4, 0), vector(0, 0, 4)));
        std::unique_ptr<SSI> s = make_ssi(cn, pl, 1, c.o0, c.o1);
        ASSERT_EQ(cn.bs->number_of_degenerate_boundaries(), 1);
        EXPECT_EQ(s->special_singularity_processing(cn.bs->degenerate_boundary(0)), c.expected) << c.what;
        EXPECT_EQ(terminator_count(*s), 0) << c.what;
    }
}

// The whole intersection of the plane x = 0 with the cone: its two lines from the apex.
TEST_F(SsiTest, ConeCutThroughItsApexGivesItsTwoLines) {
    patch pl(spline_plane(position(0, -2, -2), vector(0, 4, 0), vector(0, 0, 4)));
    patch cn(spline_cone(1.0));
    std::unique_ptr<SSI> s = make_ssi(pl, cn, 1);
    surf_surf_int *r = s->solve();
    int n = 0;
    for (surf_surf_int *k = r; k; k = k->next, ++n) {
        ASSERT_NE(k->int_curve, nullptr);
        interval const rg = k->int_curve->param_range();
        for (int i = 0; i <= 16; ++i) {
            position const P = k->int_curve->eval_position(rg.start_pt() + rg.length() * i / 16.0);
            EXPECT_NEAR(P.x(), 0.0, 1e-4);
            EXPECT_NEAR(fabs(P.y()), P.z(), 1e-4);
        }
        position const a = k->int_curve->eval_position(rg.start_pt()), b = k->int_curve->eval_position(rg.end_pt());
        EXPECT_NEAR(fmin((a - position(0, 0, 0)).len(), (b - position(0, 0, 0)).len()), 0.0, 1e-4) << "from the apex";
        EXPECT_NEAR(fmax(a.z(), b.z()), 1.0, 1e-4) << "to the cone's rim";
    }
    EXPECT_EQ(n, 2);
}

// Two identical cones: the circle drawn around the shared apex lies on the other cone, so no
// terminator comes of it, and the apex is an isolated base singularity.
TEST_F(SsiTest, CoincidentConesAtTheirSharedApex) {
    patch a(spline_cone(1.0)), b(spline_cone(1.0));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    EXPECT_EQ(s->special_singularity_processing(a.bs->degenerate_boundary(0)), 1);
    EXPECT_EQ(terminator_count(*s), 0);
    int iso = 0;
    for (HELP_POINT *h = s->isolated_points(); h; h = h->next())
        ++iso;
    EXPECT_EQ(iso, 1);
}
