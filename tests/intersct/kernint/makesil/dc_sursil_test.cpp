// The shared pieces of the subdivision silhouettes: the points the setup makes, the silhouette
// direction and the refinement of interpolation points onto the silhouette.

#include <math.h>

#include <memory>

#include "intersct/kernint/makesil/dc_sursil.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/makesil/sil_support.h"

namespace {

using namespace sil_test;
using SilSetup = CrossingsTest;

// A setup with no search of its own.
class bare_sil : public dc_sursil {
public:
    using dc_sursil::dc_sursil;
    curve_surf_int *int_param(dc_param_line const &, dc_region const &) override { return nullptr; }
};

// A sphere that counts its feet; it may report its curvature too large (so that Newton steps
// fall short) or a zero normal.
class test_sphere : public sphere {
public:
    mutable int feet = 0;
    double curv_scale = 1.0;
    bool no_normal = false;
    using sphere::sphere;
    using sphere::point_perp;
    using sphere::point_prin_curv;
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess, par_pos &param) const override {
        ++feet;
        sphere::point_perp(p, foot, normal, curv, guess, param);
    }
    void point_prin_curv(position const &p, unit_vector &d1, double &k1, unit_vector &d2, double &k2,
                         par_pos const &guess) const override {
        sphere::point_prin_curv(p, d1, k1, d2, k2, guess);
        k1 *= curv_scale;
        k2 *= curv_scale;
    }
    unit_vector point_normal(position const &p, par_pos const &guess) const override {
        return no_normal ? normalise(vector(0, 0, 0)) : sphere::point_normal(p, guess);
    }
};

point_data at(position const &P, vector const &T, par_pos const &uv) {
    point_data pd(1);
    pd.point = P;
    pd.direction = normalise(T);
    pd.uv[0] = uv;
    return pd;
}

TEST_F(SilSetup, PointTypes) {
    sphere const sp(position(0, 0, 0), 1.0);
    view_spec const v(x_axis);
    bare_sil setup(sp, v);
    position const P(0, 1, 0);
    struct Case {
        dc_point_type type;
        int branches;  // -1: no point
    } const cases[] = {{dc_normal, 2},   {dc_term, -1},     {dc_isol, 1},   {dc_split1, 1},
                       {dc_split2, -1},  {dc_split1_bw, 1}, {dc_split2_bw, -1}, {dc_none, -1}};
    for (Case const &c : cases) {
        dc_point *p = setup.make_point(P, NULL_REF, NULL_REF, c.type);
        if (c.branches < 0) {
            EXPECT_EQ(p, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.type;
        EXPECT_EQ(p->type, c.type);
        EXPECT_EQ(p->branch_count(), c.branches) << c.type;
        EXPECT_LT((p->normal[0] - y_axis).len(), 1e-12);
        if (c.branches == 1) {
            EXPECT_EQ(p->branches->dir.len(), 0.0);
        } else {
            dc_neighbour *a = p->branches, *b = a->ring_next;
            EXPECT_EQ(a->sense, dc_entering);
            EXPECT_EQ(b->sense, dc_leaving);
            // Along the silhouette, the great circle x = 0.
            EXPECT_NEAR(fabs(a->dir % z_axis), 1.0, 1e-12);
            EXPECT_LT((a->dir - b->dir).len(), 1e-15);
        }
        // The last branch deleted takes the point with it.
        while (p->branches && p->branches->ring_next != p->branches)
            delete p->branches->ring_next;
        if (p->branches)
            delete p->branches;
        else
            delete p;
    }
}

TEST_F(SilSetup, ZeroNormalMakesNoPoint) {
    test_sphere sp(position(0, 0, 0), 1.0);
    sp.no_normal = true;
    bare_sil setup(sp, view_spec(x_axis));
    EXPECT_EQ(setup.make_point(position(0, 1, 0), NULL_REF, NULL_REF, dc_normal), nullptr);
}

// On a cylinder the zero-curvature direction is the axis; seen along the circle's tangent the
// conjugate direction is that axis.
TEST_F(SilSetup, ConjugateOfTheCurvedDirectionIsTheFlatOne) {
    cone const cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    position const P(1, 0, 0);
    unit_vector const t = Point_sil_dir(P, cyl, view_spec(y_axis), nullptr, cyl.param(P));
    EXPECT_NEAR(fabs(t % z_axis), 1.0, 1e-12);
}

TEST_F(SilSetup, OrientationRuleAndNoTurningBack) {
    sphere const sp(position(0, 0, 0), 2.0);
    sphere const hol(position(0, 0, 0), -2.0);
    for (sphere const *s : {&sp, &hol}) {
        for (unit_vector const &d : {x_axis, normalise(vector(1, 1, 0)), normalise(vector(0.3, -1, 0.2))}) {
            view_spec const v(d);
            // A point of the silhouette circle square to d.
            unit_vector const e = normalise(d * vector(0.1, 0.2, 1.0));
            position const P = position(0, 0, 0) + 2.0 * e;
            par_pos const uv = s->param(P);
            unit_vector const t = Point_sil_dir(P, *s, v, nullptr, uv);
            unit_vector d1, d2;
            double k1, k2;
            s->point_prin_curv(P, d1, k1, d2, k2, uv);
            double const c = k1 * (d % d1) * (d % d1) + k2 * (d % d2) * (d % d2);
            EXPECT_GE(((s->point_normal(P, uv) * t) % d) * c, 0.0);
            // With a previous direction the sense follows it, whichever it is.
            for (vector const &prev : {vector(t), -vector(t), vector(t) + vector(0.5 * d)}) {
                unit_vector const u = Point_sil_dir(P, *s, v, &prev, uv);
                EXPECT_GT(u % prev, 0.0);
                EXPECT_NEAR(fabs(u % t), 1.0, 1e-12);
            }
        }
    }
}

TEST_F(SilSetup, RefinementMovesOntoTheSilhouette) {
    sphere const sp(position(1, 0, 0), 2.0);
    view_spec const persp(position(10, 3, 1));
    sil_curve_interp fit(sp, persp, 0, nullptr, nullptr, 1e-6, nullptr);
    position const P0(1.3, 1.9, 0.4);
    point_data pd = at(P0, vector(0, 0, 1), sp.param(P0));
    fit.true_point(1e-12, pd);
    EXPECT_LT(off(sp, pd.point), 1e-10);
    unit_vector const look = normalise(persp.direction + persp.weight * (persp.pos - pd.point));
    EXPECT_LT(fabs(sp.point_normal(pd.point) % look), resnor);
    // The tangent is along the silhouette circle: square to the normal and to the axis to the eye.
    EXPECT_LT(fabs(pd.direction % sp.point_normal(pd.point)), 1e-9);
    EXPECT_LT(fabs(pd.direction % normalise(persp.eye() - sp.centre)), 1e-6);
    EXPECT_LT((sp.eval_position(pd.uv[0]) - pd.point).len(), 1e-10);
}

TEST_F(SilSetup, PointOnTheSilhouetteKeepsItsPosition) {
    sphere const sp(position(0, 0, 0), 1.0);
    sil_curve_interp fit(sp, view_spec(x_axis), 0, nullptr, nullptr, 1e-6, nullptr);
    position const P(0, 0.6, 0.8);
    point_data pd = at(P, vector(1, 0.2, 0.3), sp.param(P));
    fit.true_point(1e-9, pd);
    EXPECT_EQ(pd.point.x(), P.x());
    EXPECT_NEAR((pd.point - P).len(), 0.0, 1e-15);
    // The tangent is recomputed, along the circle x = 0.
    EXPECT_NEAR(fabs(pd.direction % normalise(vector(0, -0.8, 0.6))), 1.0, 1e-12);
}

TEST_F(SilSetup, StopsAfterTwentySteps) {
    // Curvature reported a hundred times too large: each step goes a hundredth of the way.
    test_sphere sp(position(0, 0, 0), 1.0);
    sp.curv_scale = 100.0;
    sil_curve_interp fit(sp, view_spec(x_axis), 0, nullptr, nullptr, 1e-6, nullptr);
    position const P = position(0, 0, 0) + normalise(vector(0.3, 1, 0));
    point_data pd = at(P, vector(0, 0, 1), sp.param(P));
    sp.feet = 0;
    fit.true_point(1e-14, pd);
    EXPECT_EQ(sp.feet, 20);
    // Not converged: the point is where the twentieth step left it, still short of x = 0.
    EXPECT_GT(pd.point.x(), 0.1);
    EXPECT_LT(pd.point.x(), 0.3 * (1.0 / sqrt(1.09)));
}

// Seen across its axis, a cylindrical sheet is flat along the axis: a tangent guess round the
// circle makes the step direction that flat one, with nothing to divide by.
TEST_F(SilSetup, FlatAcrossTheStepStopsWithoutDividing) {
    spline const sheet(cylinder_sheet(3));
    view_spec const v(x_axis);
    sil_curve_interp fit(sheet, v, 0, nullptr, nullptr, 1e-6, nullptr);
    par_pos const uv(1.0, 0.5);
    position P;
    vector d[2];
    sheet.eval(uv, P, d);
    point_data pd = at(P, d[0], uv);
    int const err = raised_by([&] { fit.true_point(1e-9, pd); });
    EXPECT_EQ(err, 0);
    EXPECT_LT(off(sheet, pd.point), 1e-9);
    // Nothing moved along the axis.
    EXPECT_NEAR(pd.point.z(), P.z(), 1e-9);
    // And a plane spline, flat both ways.
    spline const flat(cubic_net(
        1, 1, [](int, int) { return 0.0; }, [](int, int) { return 1.0; }, false));
    sil_curve_interp fit2(flat, view_spec(normalise(vector(0.2, 0.1, 1))), 0, nullptr, nullptr, 1e-6, nullptr);
    point_data q = at(position(1, 1, 0), vector(1, 0, 0), par_pos(0.5, 0.5));
    EXPECT_EQ(raised_by([&] { fit2.true_point(1e-9, q); }), 0);
    EXPECT_LT((q.point - position(1, 1, 0)).len(), 1e-12);
}

}  // namespace
