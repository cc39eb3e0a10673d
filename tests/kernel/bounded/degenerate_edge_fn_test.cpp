/*
 * Checks root finding for a function defined along a surface side that collapses to one point,
 * using the poles of a radius 2 sphere. A cosine of the side's v parameter stands in for a real
 * edge function, so the expected zeros are known in closed form. The tests seek roots through the
 * base class, which get their values from the overridden fval, then walk the root list to compare
 * parameters, points, period and copy behaviour.
 */
#include <math.h>

#include <vector>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/degenerate_edge_function.h"
#include "kernel/bounded/svec.h"
#include "kernel/numeric/root.h"
#include "tests/kernel/bounded/svec_test_support.h"

using namespace svec_test;

namespace {

double const pi = 3.1415926535898;
double const half_pi = 1.5707963267949;

class DegEdgeFnTest : public SvecTest {};

// cos(v - 0.4) - c along the side, with its derivatives in r; each value holds the point there.
class cosine_edge_function : public DEGENERATE_EDGE_FUNCTION {
public:
    double c;
    int calls = 0;
    cosine_edge_function(SVEC &p, double level) : DEGENERATE_EDGE_FUNCTION(p, 1e-10), c(level) {}
    FVAL &fval(double r, char) override {
        ++calls;
        par_pos const at = uv(r);
        // Moves the shared point to the side parameter r before the value is filled, since a
        // root's value is later asked for its point.
        svec().overwrite(at, 99, 99);
        double const k = bdry_->b();  // dv/dr
        double const v = at.v - 0.4;
        // Derivatives are with respect to r, not v, so the chain rule brings in one factor k for
        // the first and k squared for the second.
        value_.overwrite(cos(v) - c, -k * sin(v), -k * k * cos(v), r, FVAL_OTHER);
        return value_;
    }
};

// Collects parameters in list order; an empty list gives an empty vector.
std::vector<double> root_params(FUNCTION const &f) {
    std::vector<double> out;
    for (ROOT *r = f.first_root(); r; r = r->next())
        out.push_back(r->t());
    return out;
}

}  // namespace

TEST_F(DegEdgeFnTest, SeekRootsFindsEachZeroAlongThePoleOnce) {
    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-half_pi, half_pi), interval(-pi, pi));
    SVEC pole(bs.get(), half_pi, 0.2, 99, 99);
    ASSERT_NE(pole.degenerate_boundary(), nullptr);
    for (int n : {1, 3, 8}) {
        SCOPED_TRACE(n);
        cosine_edge_function f(pole, 0.5);
        ASSERT_NE(f.bdry(), nullptr);
        interval const R = f.range();
        EXPECT_NEAR(R.length(), 2 * pi, 1e-12);
        f.seek_roots(n);
        std::vector<double> got = root_params(f);
        ASSERT_EQ(got.size(), 2u);
        // The zeros of cos(v - 0.4) = 1/2, wherever the side starts.
        for (double r : got) {
            par_pos uv = f.uv(r);
            EXPECT_NEAR(uv.u, half_pi, 1e-12);
            EXPECT_NEAR(fabs(uv.v - 0.4), pi / 3.0, 1e-8);
        }
        // Both roots sit pi/3 from 0.4, at v near 1.447 and -0.647; strict order rules out the
        // same zero reported twice.
        EXPECT_LT(got[0], got[1]);
        // The values carry their points: each root's point lies at the pole.
        for (ROOT *r = f.first_root(); r; r = r->next()) {
            SVEC_FVAL *v = dynamic_cast<SVEC_FVAL *>(r->fval());
            ASSERT_NE(v, nullptr);
            expect_near(v->svec().P(), sp.centre + 2.0 * sp.pole_dir, 1e-12, "root point");
        }
    }
}

TEST_F(DegEdgeFnTest, PeriodOnlyWhenTheBoxSpansIt) {
    sphere sp = unit_sphere(2.0);
    struct Case {
        char const *name;
        interval v;
        // A v range of length 3, from -1 to 2, falls short of the full turn, so null is expected.
        double period;
    } const cases[] = {{"whole", interval(-pi, pi), 2 * pi}, {"part", interval(-1.0, 2.0), null}};
    for (Case const &c : cases) {
        auto bs = bounded(sp, interval(-half_pi, half_pi), c.v);
        SVEC pole(bs.get(), half_pi, 0.5, 99, 99);
        cosine_edge_function f(pole, 0.5);
        ASSERT_NE(f.bdry(), nullptr) << c.name;
        if (c.period == null)
            EXPECT_EQ(f.period(), null) << c.name;
        else
            EXPECT_NEAR(f.period(), c.period, 1e-12) << c.name;
    }
}

TEST_F(DegEdgeFnTest, CopyStartsWithoutRoots) {
    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-half_pi, half_pi), interval(-pi, pi));
    SVEC pole(bs.get(), -half_pi, 0.2, 99, 99);
    cosine_edge_function f(pole, 0.0);
    f.seek_roots(4);
    ASSERT_EQ(root_params(f).size(), 2u);
    cosine_edge_function g(f);
    EXPECT_EQ(g.first_root(), nullptr);
    EXPECT_EQ(g.bdry(), f.bdry());
    // The copied value must refer to its new owner, not to f.
    EXPECT_EQ(g.value().fn(), &g);
    // Copying leaves the source's own roots in place.
    EXPECT_EQ(root_params(f).size(), 2u);
}
