// Refitting pipes from data a damaged file can give: turns beyond one full turn are refused,
// and curves of many control points get a grid bounded by their size, with the error the fit
// reached reported truthfully.

#include <math.h>

#include <vector>

#include "tests/outside/nurbkit/surface_test_support.h"

namespace {

using namespace nurbkit_test;

double const pi = 3.14159265358979323846;

class BsPipeRefit : public NurbkitTest {};

// A straight spine along x from 0 to n - 1 through n cubic control points whose spacing
// varies, so that its speed varies along it; the guide is the spine lifted by 1 in z.
struct straight_pair {
    bs3_curve spine = nullptr, guide = nullptr;
    explicit straight_pair(int n) {
        std::vector<position> P, Q;
        for (int i = 0; i < n; ++i) {
            double const x = i + 0.3 * sin(0.7 * i);
            P.push_back(position(x, 0, 0));
            Q.push_back(position(x, 0, 1));
        }
        std::vector<double> k;
        for (int i = 0; i < 4; ++i)
            k.push_back(0.0);
        for (int i = 1; i < n - 3; ++i)
            k.push_back(i);
        for (int i = 0; i < 4; ++i)
            k.push_back(n - 3);
        spine = bs3_curve_from_ctrlpts(3, 0, 0, 0, n, P.data(), nullptr, 1e-9, (int)k.size(), k.data(), 1e-10);
        guide = bs3_curve_from_ctrlpts(3, 0, 0, 0, n, Q.data(), nullptr, 1e-9, (int)k.size(), k.data(), 1e-10);
    }
    ~straight_pair() {
        bs3_curve_delete(spine);
        bs3_curve_delete(guide);
    }
    straight_pair(straight_pair const &) = delete;
    straight_pair &operator=(straight_pair const &) = delete;
};

// The pipe of radius r about the straight spine, its zero u towards +z: C(v) + r (cos u z - sin u y).
position exact_point(straight_pair const &p, double r, double u, double v) {
    position const C = bs3_curve_position(v, p.spine);
    return C + vector(0, -sin(u), cos(u)) * r;
}

TEST_F(BsPipeRefit, TurnsUpToAFullTurnFitAndMoreAreRefused) {
    straight_pair p(8);
    ASSERT_NE(p.spine, nullptr);
    struct turn {
        double u0, u1;
        bool fits;
    };
    turn const turns[] = {{0, 2 * pi, true}, {-pi, pi, true}, {0, 1.0, true},
                          {0, 2 * pi + 0.5, false}, {0, 300, false}, {-10, 10, false}};
    for (turn const &t : turns) {
        SCOPED_TRACE(testing::Message() << "u over [" << t.u0 << ", " << t.u1 << "]");
        double err = -1.0;
        bs3_surface s = bs3_surface_make_pipe(0.5, p.spine, p.guide, interval(t.u0, t.u1), 1e-4, err);
        EXPECT_EQ(s != nullptr, t.fits);
        if (s == nullptr)
            continue;
        EXPECT_LE(err, 1e-4);
        double worst = 0.0;
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) {
                double const u = t.u0 + (t.u1 - t.u0) * i / 12.0, v = 5.0 * j / 12.0;
                worst = fmax(worst, (bs3_surface_position(par_pos(u, v), s) - exact_point(p, 0.5, u, v)).len());
            }
        EXPECT_LE(worst, 1e-4);
        bs3_surface_delete(s);
    }
}

// A tolerance the grid could only meet far beyond what curves of this size allow: the fit
// stops at a grid bounded by the curves' control points and reports the error it reached,
// which the exact pipe confirms.
TEST_F(BsPipeRefit, ManyControlPointsBoundTheGridAndTheErrorIsTheOneReached) {
    struct size_case {
        int control_points;
        double tol;
    };
    size_case const cases[] = {{500, 1e-12}, {2000, 1e-12}};
    for (size_case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.control_points << " control points");
        straight_pair p(c.control_points);
        ASSERT_NE(p.spine, nullptr);
        double err = -1.0;
        bs3_surface s = bs3_surface_make_pipe(0.5, p.spine, p.guide, interval(0, 2 * pi), c.tol, err);
        ASSERT_NE(s, nullptr);
        // Grid nodes per control point of both curves: at most 2^21 in all.
        double const nodes = (double)(bs3_surface_nspans_u(s) + 1) * (bs3_surface_nspans_v(s) + 1);
        EXPECT_LE(nodes * 2 * c.control_points, (double)(1 << 21));
        EXPECT_GT(err, c.tol);
        double const v1 = c.control_points - 3.0;
        double worst = 0.0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 200; ++j) {
                double const u = 2 * pi * i / 40.0, v = v1 * j / 200.0;
                worst = fmax(worst, (bs3_surface_position(par_pos(u, v), s) - exact_point(p, 0.5, u, v)).len());
            }
        EXPECT_LE(worst, err);
        bs3_surface_delete(s);
    }
}

}  // namespace

namespace {

// A torus patch whose source bounds its own grid (a refit of a costly source): the fit stops at
// the finest grid within the bound and reports the error it reached, which the source confirms;
// without a bound the same tolerance takes a finer grid.
class bounded_torus : public bs3_surface_evaluator {
public:
    size_t most = 0;
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        double const cu = cos(uv.u), su = sin(uv.u), cv = cos(uv.v), sv = sin(uv.v), r = 3 + cv;
        P = position(r * cu, r * su, sv);
        Pu = vector(-r * su, r * cu, 0);
        Pv = vector(-sv * cu, -sv * su, cv);
        if (Puv != nullptr)
            *Puv = vector(sv * su, -sv * cu, 0);
    }
    par_box param_range(box const &) const override { return par_box(interval(0, 2 * pi), interval(0, 2 * pi)); }
    size_t max_nodes() const override { return most; }
};

TEST_F(BsPipeRefit, ASourceBoundingItsGridGetsTheErrorItsGridReaches) {
    bounded_torus src;
    double const tol = 1e-9;
    double free_err = -1.0;
    bs3_surface unbounded = bs3_surface_make_sur(src, NULL_REF, tol, free_err);
    ASSERT_NE(unbounded, nullptr);
    double const free_nodes = (double)(bs3_surface_nspans_u(unbounded) + 1) * (bs3_surface_nspans_v(unbounded) + 1);
    bs3_surface_delete(unbounded);
    for (size_t most : {9, 100, 1000}) {
        SCOPED_TRACE(testing::Message() << "at most " << most << " nodes");
        src.most = most;
        double err = -1.0;
        bs3_surface s = bs3_surface_make_sur(src, NULL_REF, tol, err);
        ASSERT_NE(s, nullptr);
        double const nodes = (double)(bs3_surface_nspans_u(s) + 1) * (bs3_surface_nspans_v(s) + 1);
        EXPECT_LE(nodes, (double)most);
        EXPECT_LT(nodes, free_nodes);
        EXPECT_GT(err, tol);
        double worst = 0.0;
        for (int i = 0; i <= 60; ++i)
            for (int j = 0; j <= 60; ++j) {
                double const u = 2 * pi * i / 60.0, v = 2 * pi * j / 60.0;
                position P;
                vector a, b;
                src.eval(par_pos(u, v), P, a, b, nullptr);
                worst = fmax(worst, (bs3_surface_position(par_pos(u, v), s) - P).len());
            }
        EXPECT_LE(worst, err);
        bs3_surface_delete(s);
    }
}

}  // namespace
