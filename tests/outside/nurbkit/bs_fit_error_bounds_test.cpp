// Fits whose measured error is far beyond their tolerance, or beyond the doubles: the fit
// refines as far as it may or gives no surface, and never converts an unbounded factor.

#include <math.h>

#include <cmath>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

class BsFitErrorBounds : public NurbkitTest {};

// A torus patch about z (major radius 3, minor 1) scaled by k.
class scaled_torus : public bs3_surface_evaluator {
    double k_;

public:
    explicit scaled_torus(double k) : k_(k) {}
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        double cu = cos(uv.u), su = sin(uv.u), cv = cos(uv.v), sv = sin(uv.v);
        double r = 3 + cv;
        P = position(r * cu * k_, r * su * k_, sv * k_);
        Pu = vector(-r * su * k_, r * cu * k_, 0);
        Pv = vector(-sv * cu * k_, -sv * su * k_, cv * k_);
        if (Puv != nullptr)
            *Puv = vector(sv * su * k_, -sv * cu * k_, 0);
    }
    par_box param_range(box const &) const override { return par_box(interval(0, 1.2), interval(0.3, 2.0)); }
};

// The error a stretch raises, caught by a trap of its own.
template <class F>
int raised(F f) {
    int error = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        error = error_no;
    }
    return error;
}

// Pipes about a quarter circle of radius 5: the first measure of a radius of 1e30 is some 1e40
// times the tolerance (the grid grows by its most, up to the pipe's bound); one of 2.7e154
// cannot be measured in doubles, and there is no fit.
TEST_F(BsFitErrorBounds, AnEnormousErrorIsBoundedAndAnUnmeasurableOneRefused) {
    struct {
        double radius;
        double tol;
        bool made;
    } const cases[] = {{1e30, 1e-12, true}, {2.7e154, 1e-6, false}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.radius);
        bs3_curve spine = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(5, 0, 0), 1.0, 0, pi / 2);
        bs3_curve guide = bs3_curve_copy(spine);
        bs3_curve_trans(guide, translate_transf(vector(0, 0, 1)));
        bs3_surface s = nullptr;
        double err = -1.0;
        EXPECT_EQ(raised([&] { s = bs3_surface_make_pipe(c.radius, spine, guide, interval(0, 2 * pi), c.tol, err); }),
                  0);
        EXPECT_EQ(s != nullptr, c.made);
        if (s != nullptr) {
            EXPECT_TRUE(std::isfinite(err));
            EXPECT_GT(err, c.tol);
            EXPECT_DOUBLE_EQ(bs3_surface_fitol(s), err);
        }
        bs3_surface_delete(s);
        bs3_curve_delete(spine);
        bs3_curve_delete(guide);
    }
}

// A source whose points are beyond what a distance can be measured in: no fit, no fault.
TEST_F(BsFitErrorBounds, AFitToPointsTooFarOutIsRefused) {
    scaled_torus const src(1e200);
    bs3_surface s = nullptr;
    double achieved = -1.0;
    EXPECT_EQ(raised([&] { s = bs3_surface_make_sur(src, NULL_REF, 1e-6, achieved); }), 0);
    EXPECT_EQ(s, nullptr);
    bs3_surface_delete(s);
}

}  // namespace
