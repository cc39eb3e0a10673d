#include <math.h>

#include "kernel/bounded/convexity_function.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/bounded/svec_test_support.h"

using namespace svec_test;

namespace {

class EdgeConvexityTest : public SvecTest {};

// z = x y over x in [-1, 2], y in [-1, 1]: it holds the x axis, along which its normal
// (0, -x, 1) turns through the vertical at x = 0. Its own inverse is exact on the surface.
class saddle : public poly_sheet {
public:
    saddle() {
        c[0][1][0] = 1.0;
        c[1][0][1] = 1.0;
        c[2][1][1] = 1.0;
        ur = interval(-1.0, 2.0);
        vr = interval(-1.0, 1.0);
        parametric_ = 0;
    }
    surface *make_copy() const override { return new saddle(*this); }
    static unit_vector normal_at(double x, double y) { return normalise(vector(-y, -x, 1.0)); }
    par_pos param(position const &p, par_pos const &) const override { return par_pos(p.x(), p.y()); }
    unit_vector point_normal(position const &p, par_pos const &) const override { return normal_at(p.x(), p.y()); }
    void point_perp(position const &p, position &foot, unit_vector &n, surf_princurv &, par_pos const &,
                    par_pos &uv) const override {
        double const x = p.x(), y = p.y();
        if (!is_null_ref(foot))
            foot = position(x, y, x * y);
        if (!is_null_ref(n))
            n = normal_at(x, y);
        if (!is_null_ref(uv))
            uv = par_pos(x, y);
    }
};

}  // namespace

TEST_F(EdgeConvexityTest, TwoPlanesHaveNoRoot) {
    plane a(position(0, 0, 0), z_axis), b(position(0, 0, 0), x_axis);
    straight line(position(0, 0, 0), y_axis);
    line.limit(interval(0.0, 1.0));
    CONVEXITY_FUNCTION f(line, a, NULL_REF, b, NULL_REF);
    EXPECT_EQ(f.solve(), 0);
    EXPECT_EQ(f.first_point(), nullptr);
    EXPECT_EQ(f.next_point(), nullptr);
    // T · (N0 × N1) = y · (z × x) = 1 everywhere.
    EXPECT_NEAR(f.cx_fval().value(), 1.0, 1e-12);
}

TEST_F(EdgeConvexityTest, TangentPlaneAndCylinderAreCoincident) {
    cone cy = test_cylinder();  // radius 1.5 about the z line through (0, 1, 0)
    plane touch(position(1.5, 1, 0), x_axis);
    straight line(position(1.5, 1, 0), z_axis);
    line.limit(interval(-1.0, 1.0));
    CONVEXITY_FUNCTION f(line, cy, NULL_REF, touch, NULL_REF);
    EXPECT_EQ(f.solve(), 1);
    CONVEXITY_FVAL *p = f.first_point();
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->value(), 0.0, resabs);
    expect_near(p->N(), vector(1, 0, 0), 1e-9, "mean normal");
    EXPECT_EQ(f.next_point(), nullptr);
}

TEST_F(EdgeConvexityTest, RootWhereTheNormalsMeet) {
    // Along the x axis from -0.7 to 1.3: T · (N0 × N1) = -x / sqrt(1 + x²) with the saddle first.
    saddle s;
    plane flat(position(0, 0, 0), z_axis);
    straight line(position(-0.7, 0, 0), x_axis);
    line.limit(interval(0.0, 2.0));
    CONVEXITY_FUNCTION f(line, s, NULL_REF, flat, NULL_REF);
    EXPECT_EQ(f.solve(), 0);
    CONVEXITY_FVAL *p = f.first_point();
    ASSERT_NE(p, nullptr);
    expect_near(p->P(), position(0, 0, 0), 1e-6, "root on the curve");
    // The closed-form normals at the root are parallel.
    vector const T = p->T();
    vector const N0 = saddle::normal_at(p->P().x(), 0.0);
    EXPECT_NEAR(T % (N0 * vector(z_axis)), 0.0, 1e-9);
    EXPECT_NEAR(p->uv0().u, 0.0, 1e-6);
    expect_near(p->svec1().P(), p->P(), resabs, "point on the plane");
    EXPECT_EQ(f.next_point(), nullptr);
    // Values away from the root match the closed form with their first derivative.
    CVEC at(f.bcu(), 1.2, 0);
    CURVE_FVAL *v = f.curve_fval(at);
    double const x = 0.5;
    EXPECT_NEAR(v->value(), -x / sqrt(1 + x * x), 1e-9);
    EXPECT_NEAR(v->derivative(), -1.0 / pow(1 + x * x, 1.5), 1e-6);
}
