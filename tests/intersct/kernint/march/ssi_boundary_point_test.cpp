// The boundary crossing of a step of the surface-surface intersector: placed on the boundary
// the step left by most, on whichever surface, and the nesting depth put back on every path.

#include <math.h>

#include <memory>

#include "intersct/kernint/march/ssi_relax.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {
int checks_left = -1;
void raising_checker(char const *) {
    if (checks_left > 0 && --checks_left == 0)
        sys_error(MATH_DOMAIN);
}
}  // namespace

// The base z = 0 over 0 <= x, y <= 1 (v = y); the other the plane x = 0.5 over 0 <= y <= L
// (u = y / L), 0 <= z... -1 to 1. Their line x = 0.5, z = 0 leaves the base at y = 1 and the
// other at y = L; a step from y = 0.5 to y = 1.3 crosses where it leaves first.
TEST_F(SsiTest, BoundaryCrossingOnTheBoundaryLeftByMost) {
    struct Case {
        char const *what;
        double L;
        double y_cross;
    } const cases[] = {
        {"the other surface's boundary, left by more", 0.8, 0.8},
        {"the base surface's boundary, left by more", 1.2, 1.0},
    };
    for (Case const &c : cases) {
        patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
        patch b(spline_plane(position(0.5, 0, -1), vector(0, c.L, 0), vector(0, 0, 2)));
        std::unique_ptr<SSI> s = make_ssi(a, b, 1);
        SSI_FVAL &v = s->ssi_fval();
        ASSERT_EQ(v.overwrite_svec(par_pos(0.5, 0.5)), 1) << c.what;
        std::unique_ptr<FVAL_2V> in(v.copy());
        v.base().overwrite(par_pos(0.5, 1.3), 99, 99);
        v.other().overwrite(par_pos(1.3 / c.L, 0.5), 99, 99);
        std::unique_ptr<FVAL_2V> out(v.copy());
        FVAL_2V &r = s->boundary_point(*in, *out);
        ASSERT_FALSE(is_null_ref(r)) << c.what;
        SSI_FVAL &w = static_cast<SSI_FVAL &>(r);
        EXPECT_EQ(&w, &s->ssi_fval());
        EXPECT_NEAR(w.base().P().y(), c.y_cross, 10 * resabs) << c.what;
        EXPECT_NEAR(w.base().P().x(), 0.5, 10 * resabs) << c.what;
        EXPECT_NEAR((w.base().P() - w.other().P()).len(), 0.0, resabs) << c.what;
        EXPECT_FALSE(s->out_of_bounds(w, null)) << c.what;
        EXPECT_EQ(ssi_boundary_point_depth(), 0);
    }
}

TEST_F(SsiTest, BoundaryCrossingOfAStepThatLeftNothing) {
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0.5, 0, -1), vector(0, 1, 0), vector(0, 0, 2)));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    SSI_FVAL &v = s->ssi_fval();
    ASSERT_EQ(v.overwrite_svec(par_pos(0.5, 0.3)), 1);
    std::unique_ptr<FVAL_2V> in(v.copy());
    ASSERT_EQ(v.overwrite_svec(par_pos(0.5, 0.6)), 1);
    std::unique_ptr<FVAL_2V> out(v.copy());
    EXPECT_TRUE(is_null_ref(s->boundary_point(*in, *out)));
}

TEST_F(SsiTest, BoundaryCrossingDepthIsZeroAfterAnError) {
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0.5, 0, -1), vector(0, 0.8, 0), vector(0, 0, 2)));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    SSI_FVAL &v = s->ssi_fval();
    ASSERT_EQ(v.overwrite_svec(par_pos(0.5, 0.5)), 1);
    std::unique_ptr<FVAL_2V> in(v.copy());
    v.base().overwrite(par_pos(0.5, 1.3), 99, 99);
    v.other().overwrite(par_pos(1.3 / 0.8, 0.5), 99, 99);
    std::unique_ptr<FVAL_2V> out(v.copy());
    set_obri_interrupt_checker(raising_checker);
    checks_left = 1;
    surface_evaluator_poll_count = 1001;
    EXPECT_EQ(raised_by([&] { s->boundary_point(*in, *out); }), MATH_DOMAIN);
    set_obri_interrupt_checker(nullptr);
    checks_left = -1;
    surface_evaluator_poll_count = 0;
    EXPECT_EQ(ssi_boundary_point_depth(), 0);
}

namespace {
// An intersector whose crossings are reported still outside (moved on past the boundary) the
// first `outside` times: each nests one more search.
class nesting_ssi : public SSI {
public:
    int outside = 0, calls = 0, deepest = 0;
    bool searching = false;
    using SSI::SSI;
    FVAL_2V &boundary_point(FVAL_2V &in, FVAL_2V &out) override {
        ++calls;
        if (ssi_boundary_point_depth() > deepest)
            deepest = ssi_boundary_point_depth();
        searching = true;
        FVAL_2V &r = SSI::boundary_point(in, out);
        searching = false;
        return r;
    }
    int out_of_bounds(FVAL_2V &v, double tol) override {
        if (!searching || outside <= 0)
            return SSI::out_of_bounds(v, tol);
        --outside;
        SSI_FVAL &w = static_cast<SSI_FVAL &>(v);
        w.other().overwrite(w.other().uv() + par_vec(0.2, 0.0), 99, 99);
        w.base().overwrite(w.base().uv() + par_vec(0.0, 0.16), 99, 99);
        return 1;
    }
};
}  // namespace

// A crossing still outside after its placement nests another search from the same inside
// value, at most 10 levels in all (the first and 9 nested); past that there is no crossing.
TEST_F(SsiTest, NestedBoundaryCrossingsStopTenDeep) {
    struct Case {
        int outside, calls;
        bool found;
    } const cases[] = {{0, 1, true}, {1, 2, true}, {5, 6, true}, {9, 10, true}, {10, 10, false}, {30, 10, false}};
    for (Case const &c : cases) {
        patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
        patch b(spline_plane(position(0.5, 0, -1), vector(0, 0.8, 0), vector(0, 0, 2)));
        nesting_ssi s(a.bs.get(), b.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        SSI_FVAL &v = s.ssi_fval();
        ASSERT_EQ(v.overwrite_svec(par_pos(0.5, 0.5)), 1);
        std::unique_ptr<FVAL_2V> in(v.copy());
        v.base().overwrite(par_pos(0.5, 1.3), 99, 99);
        v.other().overwrite(par_pos(1.3 / 0.8, 0.5), 99, 99);
        std::unique_ptr<FVAL_2V> out(v.copy());
        s.outside = c.outside;
        FVAL_2V &r = s.boundary_point(*in, *out);
        EXPECT_EQ(s.calls, c.calls) << c.outside;
        EXPECT_EQ(s.deepest, c.calls - 1) << c.outside;
        EXPECT_EQ(!is_null_ref(r), c.found) << c.outside;
        if (c.found) {
            // Every nested search ends on the other surface's boundary y = 0.8.
            SSI_FVAL &w = static_cast<SSI_FVAL &>(r);
            EXPECT_NEAR(w.base().P().y(), 0.8, 10 * resabs) << c.outside;
            EXPECT_NEAR((w.base().P() - w.other().P()).len(), 0.0, resabs) << c.outside;
        }
        EXPECT_EQ(ssi_boundary_point_depth(), 0) << c.outside;
    }
}
