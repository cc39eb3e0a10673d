// Which intersection curves are exact B-spline curves.
#include <functional>

#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

class CurveKind : public IntcurTest {};

// Exactness depends on the definition and not on the shape: most rows use the same line spline.
// With tolerance 0.0 it counts as exact, with 1e-4 it does not, and wrapped in test_bs_cur it does
// not either. An intcurve without a definition is still an intcurve, but not an exact one.
TEST_F(CurveKind, ExactIntcurveIsAnIntcurveOverAnExactDefinition) {
    plane pl(position(0, 0, 0), z_axis);
    auto line = [] { return bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0); };
    struct {
        char const *what;
        // A factory, so each curve is built only when its row is reached. The lambdas that capture
        // by reference need pl and line to outlive the loop.
        std::function<curve *()> make;
        int intcurve, exact;
    } const rows[] = {
        {"straight", [] { return new straight(position(0, 0, 0), x_axis); }, 0, 0},
        {"ellipse", [] { return new ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0); }, 0, 0},
        {"exact definition", [&] { return new intcurve(new exact_int_cur(line())); }, 1, 1},
        {"approximation with zero tolerance", [&] { return new intcurve(line(), 0.0, pl); }, 1, 1},
        {"curve on a surface", [&] { return new intcurve(line(), 1e-4, pl); }, 1, 0},
        {"procedural definition", [&] { return new intcurve(new test_bs_cur(line())); }, 1, 0},
        {"undefined", [] { return new intcurve(); }, 1, 0},
    };
    for (auto const &rw : rows) {
        curve *c = rw.make();
        EXPECT_EQ(CUR_is_intcurve(*c), rw.intcurve) << rw.what;
        EXPECT_EQ(CUR_is_exact_intcurve(*c), rw.exact) << rw.what;
        // The row's factory gave ownership to the loop. The checks above do not abort on failure,
        // so this is still reached.
        delete c;
    }
}
