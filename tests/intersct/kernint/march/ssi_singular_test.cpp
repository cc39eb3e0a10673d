// Singular points of the surface-surface intersector: the apex of a cone lying on a plane
// that crosses it, with and without offsets, and the small parameter helpers.

#include <math.h>

#include <memory>

#include "intersct/kernint/march/ssi_singular.h"
#include "kernel/bounded/boundary.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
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
