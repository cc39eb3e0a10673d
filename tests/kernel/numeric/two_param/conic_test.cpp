/*
 * Checks the quadratic model a X² + b Y² + c X + d Y + e that a CONIC holds: its points nearest
 * and farthest along the gradient, its centre, axes and crossing directions, its classification
 * and its flat extents. Each test sets the five coefficients through make, asks the model for a
 * result and compares it with a value worked out by hand or puts the point back into the
 * polynomial through q. The value null stands for a component that does not exist, so expect_vec
 * compares it exactly and other numbers within 1e-12.
 */
#include "kernel/numeric/two_param/conic.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "two_param_test_support.h"

// Reaches the private line intersection.
class CONIC_probe {
public:
    static par_vec line(CONIC const &c, double x, double y) { return c.intersect_line_with_conic(x, y); }
};

namespace {

using Conic = TwoParam;

// A fresh CONIC is unset, so overwrite has to run before the model is asked for anything.
CONIC make(double a, double b, double c, double d, double e) {
    CONIC k;
    k.overwrite(a, b, c, d, e);
    return k;
}

// Residual of the model at p, worked out from the accessors alone so that it does not lean on the
// point finders. There is no mixed X Y term. Both components of p must be real numbers, not null.
double q(CONIC const &k, par_vec const &p) {
    return k.a() * p.u * p.u + k.b() * p.v * p.v + k.c() * p.u + k.d() * p.v + k.e();
}

// The two components are judged separately, since a point may have one of them and lack the other,
// such as (0, null) for an axis point.
void expect_vec(par_vec const &got, par_vec const &want, char const *what, char const *name) {
    if (want.u == null)
        EXPECT_EQ(got.u, null) << name << " " << what << " u";
    else
        EXPECT_NEAR(got.u, want.u, 1e-12) << name << " " << what << " u";
    if (want.v == null)
        EXPECT_EQ(got.v, null) << name << " " << what << " v";
    else
        EXPECT_NEAR(got.v, want.v, 1e-12) << name << " " << what << " v";
}

TEST_F(Conic, UnsetUntilOverwrittenAndAfterReset) {
    CONIC k;
    EXPECT_TRUE(k.unset());
    EXPECT_EQ(k.b(), null);
    EXPECT_EQ(k.e(), null);
    k.overwrite(0, 1, 2, 3, 4);
    EXPECT_FALSE(k.unset());
    k.reset();
    EXPECT_TRUE(k.unset());
    EXPECT_EQ(k.b(), 1.0);  // only a is cleared
}

// One model with its expected points; a null component in them means that no such point exists.
struct model_case {
    char const *name;
    double a, b, c, d, e;
    par_vec near, far, centre;
    bool near_is_zero;  // the model has a zero there
};

// The centre follows from -c / 2a and -d / 2b: for the circle off the origin, -2 / 2 gives X = -1.
// A coefficient of zero leaves that component at 0 as long as the other square is there, as the
// parabola shows, while a model without squares has no centre at all.
TEST_F(Conic, NearFarAndCentreByCase) {
    double const N = null;
    double const r = sqrt(0.5);
    model_case const cases[] = {
        {"all zero", 0, 0, 0, 0, 1, {N, N}, {0, 0}, {N, N}, false},
        {"plane", 0, 0, 1, 0, 0.5, {-0.5, 0}, {N, N}, {N, N}, true},
        {"circle, tie to Y", 1, 1, 0, 0, -1, {0, 1}, {0, 0}, {0, 0}, true},
        {"ellipse without points", 1, 1, 0, 0, 1, {0, 0}, {0, 0}, {0, 0}, false},
        {"one-sided without zero", 0, 1, 0, 0, 1, {0, 0}, {0, 0}, {0, 0}, false},
        {"crossing", 1, -1, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, true},
        // (X + 1)² + Y² = 0.5: the nearest zero to the origin is (-1 + √0.5, 0).
        {"circle off the origin", 1, 1, 2, 0, 0.5, {-1 + r, 0}, {-2, 0}, {-1, 0}, true},
        // X² + Y² + X: the gradient line meets q = e again at X = -1.
        {"far along the gradient", 1, 1, 1, 0, 0, {0, 0}, {-1, 0}, {-0.5, 0}, true},
        // Y = X²: nearest zero straight down the axis.
        {"parabola", 1, 0, 0, -1, 0.25, {0, 0.25}, {N, N}, {0, 0}, true},
    };
    for (model_case const &m : cases) {
        CONIC k = make(m.a, m.b, m.c, m.d, m.e);
        expect_vec(k.nearpoint(), m.near, "nearpoint", m.name);
        expect_vec(k.farpoint(), m.far, "farpoint", m.name);
        expect_vec(k.centre(), m.centre, "centre", m.name);
        par_vec n = k.nearpoint();
        // Models without a zero still answer, with the origin or with null, so the residual means
        // something only for the flagged ones. For X² + Y² + 1 the answer (0, 0) has residual 1.
        if (m.near_is_zero) {
            EXPECT_NEAR(q(k, n), 0.0, 1e-12) << m.name << ": nearpoint is a zero of the model";
        }
    }
}

// Checks only that the point is a zero, not that it is the nearest one. The models mix equal and
// opposite signs of a and b, with both linear terms present.
TEST_F(Conic, NearpointLiesOnTheModelForGeneralModels) {
    double const models[][5] = {
        {1, 4, 0.3, -0.2, -0.1}, {-2, 1, 0.5, 0.5, 0.05}, {0.5, 0.5, 1, 1, -0.3}, {3, -1, -0.4, 0.2, 0.01}};
    for (auto const &m : models) {
        CONIC k = make(m[0], m[1], m[2], m[3], m[4]);
        par_vec n = k.nearpoint();
        // A null component would make the residual below meaningless, so this check stops the test
        // first.
        ASSERT_NE(n.u, null);
        EXPECT_NEAR(q(k, n), 0.0, 1e-12) << m[0] << " " << m[1];
    }
}

TEST_F(Conic, ClosedParallelDegenerate) {
    EXPECT_TRUE(make(1, 1, 0, 0, -1).closed());
    EXPECT_FALSE(make(1, -1, 0, 0, 0).closed());
    // The signs agree here, but b = 1e-12 is negligible beside the tolerance, so the model does
    // not count as closed.
    EXPECT_FALSE(make(1, 1e-12, 0, 0, 0).closed());
    EXPECT_TRUE(make(0, 1, 0, 0, 1).parallel());
    EXPECT_TRUE(make(1, 0, 0, 0, 1).parallel());
    // X² + Y + 1 lacks the Y² term but still varies with Y, so its zeros form a parabola and not
    // parallel lines.
    EXPECT_FALSE(make(1, 0, 0, 1, 1).parallel());
    // Only the squares decide: c, d and e are 1 in both models, yet squares of 5e-7 are degenerate
    // and squares of 1e-6 are not.
    EXPECT_TRUE(make(5e-7, 5e-7, 1, 1, 1).degenerate());
    EXPECT_FALSE(make(1e-6, 1e-6, 1, 1, 1).degenerate());
    // Negligible is strict: resnor itself is not negligible.
    EXPECT_FALSE(make(resnor, 1, resnor, 1, 0).parallel());
    EXPECT_TRUE(make(0.99 * resnor, 1, 0.99 * resnor, 1, 0).parallel());
}

struct crossing_case {
    double a, b;
    par_vec fwd, bwd;
};

// With opposite signs the directions are (±√|b|, √|a|), not normalised: for 2 and -3 that is (√3,
// √2), and 2·3 - 3·2 = 0. Making a the negative one swaps forward and backward. With equal signs
// or a zero the direction runs along the axis of the smaller coefficient, and a tie goes to X.
TEST_F(Conic, CrossingDirectionsByCase) {
    double const s2 = sqrt(2.0), s3 = sqrt(3.0);
    crossing_case const cases[] = {
        {0, 2, {-1, 0}, {1, 0}},    {0, -2, {1, 0}, {-1, 0}},    {2, 0, {0, 1}, {0, 1}},
        {1, -1, {1, 1}, {-1, 1}},   {2, -3, {s3, s2}, {-s3, s2}}, {-2, 3, {-s3, s2}, {s3, s2}},
        {-3, -1, {0, -1}, {0, -1}}, {1, 2, {-1, 0}, {1, 0}},     {1, 1, {-1, 0}, {1, 0}},
    };
    for (crossing_case const &c : cases) {
        CONIC k = make(c.a, c.b, 0, 0, 0);
        par_vec f = k.crossing_line_forward_dir(), b = k.crossing_line_backward_dir();
        EXPECT_NEAR(f.u, c.fwd.u, 1e-14) << c.a << " " << c.b;
        EXPECT_NEAR(f.v, c.fwd.v, 1e-14) << c.a << " " << c.b;
        EXPECT_NEAR(b.u, c.bwd.u, 1e-14) << c.a << " " << c.b;
        EXPECT_NEAR(b.v, c.bwd.v, 1e-14) << c.a << " " << c.b;
        // With two squares of equal sign the zero set is the origin alone, so no direction could
        // lie on it.
        if (c.a * c.b < 0) {
            // Both directions lie on the zero set a X² + b Y² = 0.
            EXPECT_NEAR(c.a * f.u * f.u + c.b * f.v * f.v, 0.0, 1e-12);
            EXPECT_NEAR(c.a * b.u * b.u + c.b * b.v * b.v, 0.0, 1e-12);
        }
    }
}

TEST_F(Conic, AxisPointsAndDistances) {
    CONIC k = make(1, 2, 0.4, -0.8, 0);
    // -c / 2a = -0.4 / 2 = -0.2, and -d / 2b = 0.8 / 4 = 0.2. The X-parallel axis is the line Y =
    // 0.2, which is why x_axispoint carries the Y distance.
    EXPECT_DOUBLE_EQ(k.x_axisdist(), -0.2);
    EXPECT_DOUBLE_EQ(k.y_axisdist(), 0.2);
    expect_vec(k.x_axispoint(), par_vec(0, 0.2), "x_axispoint", "");
    expect_vec(k.y_axispoint(), par_vec(-0.2, 0), "y_axispoint", "");
    expect_vec(k.main_axispoint(), par_vec(0, 0.2), "main_axispoint", "|b| > |a|");
    expect_vec(k.main_axisdir(), par_vec(1, 0), "main_axisdir", "|b| > |a|");
    EXPECT_DOUBLE_EQ(k.main_axisdist(), 0.2);
    // Both negligible, b the larger: the X-parallel axis point has no second component.
    CONIC n = make(1e-12, 2e-12, 1, 1, 0);
    expect_vec(n.main_axispoint(), par_vec(0, null), "main_axispoint", "negligible");
    EXPECT_EQ(n.x_axisdist(), null);
    EXPECT_EQ(n.y_axisdist(), null);
    EXPECT_EQ(n.main_axisdist(), null);
}

TEST_F(Conic, FlatExtentsAreCapped) {
    double const cap = DEGENERATE_FLAT_EXTENT;
    EXPECT_NEAR(cap, cbrt(1e-10), 1e-15);
    // √(1e-6) = 1e-3 exceeds the cap.
    EXPECT_DOUBLE_EQ(make(1, 0, 0, 0, 0).minimum_flat_extent(), cap);
    expect_vec(make(1, 0, 0, 0, 0).minimum_flat_extent_step(), par_vec(cap, 0), "step", "a chosen");
    // √((0 + resabs) / 100) = 1e-4 is below it.
    EXPECT_NEAR(make(0, 100, 0, 0, 0).minimum_flat_extent(), 1e-4, 1e-16);
    expect_vec(make(0, 100, 0, 0, 0).minimum_flat_extent_step(), par_vec(0, 1e-4), "step", "b chosen");
    // A radicand that is not positive gives 0.
    EXPECT_EQ(make(1, 1, 0, 0, -1).minimum_flat_extent(), 0.0);
    // Without squares there is no direction to prefer, so the step takes the cap in both
    // components.
    EXPECT_EQ(make(0, 0, 1, 0, 0).minimum_flat_extent(), cap);
    expect_vec(make(0, 0, 1, 0, 0).minimum_flat_extent_step(), par_vec(cap, cap), "step", "degenerate");
}

// The constant is worked out once, so changing resnor at run time must move neither it nor the
// extent of a degenerate model.
TEST_F(Conic, DegenerateFlatExtentIsFixedAtLoad) {
    double before = DEGENERATE_FLAT_EXTENT;
    resnor = 1e-7;
    EXPECT_EQ(DEGENERATE_FLAT_EXTENT, before);
    EXPECT_EQ(make(0, 0, 1, 0, 0).minimum_flat_extent(), before);
}

// Reversing or doubling the direction describes the same line through the origin, so the chosen
// intersection must not change, even for the second model, X² + Y² + 1, which has no zeros.
TEST_F(Conic, LineIntersectionDependsOnlyOnTheLine) {
    CONIC const models[] = {make(1, 2, 0.3, -0.5, -0.2), make(1, 1, 0, 0, 1), make(-1, 2, 1, 1, 0.1)};
    double const dirs[][2] = {{1, 0.5}, {-0.3, 1}, {0.2, -0.7}};
    for (CONIC const &k : models)
        for (auto const &d : dirs) {
            par_vec p = CONIC_probe::line(k, d[0], d[1]);
            par_vec m = CONIC_probe::line(k, -d[0], -d[1]);
            par_vec t = CONIC_probe::line(k, 2 * d[0], 2 * d[1]);
            EXPECT_NEAR(p.u, m.u, 1e-14);
            EXPECT_NEAR(p.v, m.v, 1e-14);
            EXPECT_NEAR(p.u, t.u, 1e-14);
            EXPECT_NEAR(p.v, t.v, 1e-14);
        }
}

TEST_F(Conic, LineAlongWhichTheModelIsConstantMissesIt) {
    // Along Y the model X² + 1 never changes: no point, and no division by zero.
    CONIC k = make(1, 0, 0, 0, 1);
    par_vec p = CONIC_probe::line(k, 0, 1);
    EXPECT_EQ(p.u, null);
    // Without the constant term the model is zero along the whole line, and the origin is the
    // point returned.
    CONIC z = make(1, 0, 0, 0, 0);
    par_vec o = CONIC_probe::line(z, 0, 1);
    EXPECT_EQ(o.u, 0.0);
    EXPECT_EQ(o.v, 0.0);
}

}  // namespace
