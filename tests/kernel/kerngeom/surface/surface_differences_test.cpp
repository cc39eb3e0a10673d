// Finite-difference completion of derivative orders, against a surface whose partial derivatives
// of every order are known in closed form, and against the exact plane.

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace surface_test;

namespace {

// Checks the differencing that fills in derivative orders an evaluator does not have, by comparing
// results with closed-form partials. The wave surface records each point it is asked for, supplies
// its exact orders itself and hands the remainder to the differencing, which samples the same
// evaluator at neighbouring points; the plane gives results that are exact apart from rounding.
// Derivatives are collected in tables whose rows hold one order each and start with a marker
// value. The tests then check the sampling rule, the choice of side, the handling of absent rows,
// the trace text and the state left after an error. Trace level and debug file are global, so the
// fixture resets them after each test.
double sin_derivative(double t, int a) {
    switch (a % 4) {
    case 0:
        return sin(t);
    case 1:
        return cos(t);
    case 2:
        return -sin(t);
    default:
        return -cos(t);
    }
}
// The cosine is the first derivative of the sine, so its b-th derivative is the sine's (b+1)-th: b
// = 1 gives case 2, -sin(t).
double cos_derivative(double t, int b) { return sin_derivative(t, b + 1); }
// Entry a is the a-th derivative of u³; from the fourth on it is zero, which also keeps the index
// inside the array.
double cube_derivative(double u, int a) {
    double const d[] = {u * u * u, 3.0 * u * u, 6.0 * u, 6.0};
    return a < 4 ? d[a] : 0.0;
}
double square_derivative(double v, int b) {
    double const d[] = {v * v, 2.0 * v, 2.0};
    return b < 3 ? d[b] : 0.0;
}

// P(u, v) = (sin u cos v, exp(u / 2 + v / 4), u³ v²). Its evaluator gives the first `exact`
// orders in closed form and completes the rest by differences, as a procedural surface does.
class wave_surface : public plain_test_surface {
public:
    // Orders up to this one come from partial(), higher ones from differencing. With 2, a request
    // for 4 orders leaves orders 3 and 4 to be differenced.
    int exact = 0;
    // Full widths of the steps in u and v; the central samples lie half a step to either side.
    double du = 1e-3, dv = 1e-3;
    // Every point evaluate was called at, and with how many orders.
    mutable std::vector<par_pos> asked;
    mutable std::vector<int> orders;
    // A call at this point fails: by an error, or by a division by zero.
    bool fail = false;
    bool fail_by_fault = false;
    // Compared bit for bit in evaluate, so a test must compute this point with the same arithmetic
    // as the sampling, such as uv.u + du / 2.
    par_pos fail_at{0.0, 0.0};
    int fail_error = 0;

    surface *make_copy() const override { return new wave_surface(*this); }

    static position point(par_pos const &uv) {
        return position(sin(uv.u) * cos(uv.v), exp(uv.u / 2.0 + uv.v / 4.0), uv.u * uv.u * uv.u * uv.v * uv.v);
    }
    // Taken a times in u and b times in v.
    static vector partial(par_pos const &uv, int a, int b) {
        // Each component is a product of a function of u and a function of v, so a mixed partial
        // is the product of the separate derivatives. For a = b = 1 the exponential is scaled by
        // 0.5 · 0.25 = 0.125.
        return vector(sin_derivative(uv.u, a) * cos_derivative(uv.v, b),
                      pow(0.5, a) * pow(0.25, b) * exp(uv.u / 2.0 + uv.v / 4.0),
                      cube_derivative(uv.u, a) * square_derivative(uv.v, b));
    }

    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd,
                 evaluate_surface_quadrant q) const override {
        // The call is recorded before a failure can be raised, so the failure test can prove that
        // the failing point was really reached.
        asked.push_back(uv);
        orders.push_back(nd);
        if (fail && uv.u == fail_at.u && uv.v == fail_at.v) {
            if (fail_by_fault) {
                // volatile keeps the division for run time; a constant 1.0 / 0.0 could be folded
                // away and no fault would occur.
                volatile double zero = 0.0;
                volatile double r = 1.0 / zero;
                (void)r;
            } else {
                sys_error(fail_error);
            }
        }
        // Callers that want derivatives only pass NULL_REF, and nothing may be written through it.
        if (!is_null_ref(pos))
            pos = point(uv);
        // Closed forms serve no more orders than were asked for: exact 7 with nd 8 gives 7, exact
        // 7 with nd 1 gives 1. The clamp below turns a negative count into 0.
        int n = nd < exact ? nd : exact;
        if (n < 0)
            n = 0;
        // Order i lies in derivs[i - 1] with i + 1 entries, entry j being taken i - j times in u
        // and j times in v; order 2 is thus Puu, Puv, Pvv. Null rows are skipped, as the caller
        // may leave orders out.
        for (int i = 1; i <= n; ++i)
            if (derivs && derivs[i - 1])
                for (int j = 0; j <= i; ++j)
                    derivs[i - 1][j] = partial(uv, i - j, j);
        // The differencing calls evaluate again at its sample points, so asked also holds those
        // nested calls. When no order is left over, the call returns here without sampling
        // neighbours.
        if (nd > n)
            return finite_difference_derivatives(uv, pos, derivs, nd, n, du, dv, q);
        return n;
    }
    int differences(par_pos const &uv, position &pos, vector **derivs, int nd, int nfound, double su, double sv,
                    evaluate_surface_quadrant q) const {
        // Passes nfound and the steps straight through, so a test can choose them freely instead
        // of having evaluate derive them from exact, du and dv.
        return finite_difference_derivatives(uv, pos, derivs, nd, nfound, su, sv, q);
    }
};

// A plane is linear in u and v, so both central and one-sided differences reproduce its first
// derivatives, and its second ones are zero.
class difference_plane : public plane {
public:
    using plane::plane;
    int differences(par_pos const &uv, position &pos, vector **derivs, int nd, int nfound, double su, double sv,
                    evaluate_surface_quadrant q) const {
        return finite_difference_derivatives(uv, pos, derivs, nd, nfound, su, sv, q);
    }
};

// Derivative arrays for orders 1..n, all set to a marker.
struct table {
    std::vector<std::vector<vector>> store;
    // Each pointer leads into the matching row of store, so the rows must not be resized while the
    // pointers are in use.
    std::vector<vector *> ptr;
    explicit table(int n) : store(n), ptr(n) {
        for (int i = 0; i < n; ++i) {
            // Row i holds order i + 1, which has i + 2 partials. The 99s show afterwards whether a
            // row was written.
            store[i].assign(i + 2, vector(99.0, 99.0, 99.0));
            ptr[i] = store[i].data();
        }
    }
    vector **data() { return ptr.data(); }
};

bool same_point(par_pos const &a, par_pos const &b) { return a.u == b.u && a.v == b.v; }

// Counts exact matches; a sample that differs in the last bit is not counted.
int count_asked(wave_surface const &s, par_pos const &p) {
    int n = 0;
    for (par_pos const &q : s.asked)
        n += same_point(q, p);
    return n;
}

}  // namespace

class SurfaceDifferences : public SurfaceTest {
protected:
    // Resets the trace settings here and not at the end of the test body, so that they are
    // restored even if a test returns early. The base class is torn down last.
    void TearDown() override {
        surface_module_header.level = 0;
        set_debug_file_ptr(stdout);
        SurfaceTest::TearDown();
    }
};

// Each first derivative is checked twice: tightly against the rule itself, and loosely against the
// closed form. The rule's own error is about du² / 24 times the third derivative, here some 5e-7
// at most, which is why the second tolerance is 1e-6.
TEST_F(SurfaceDifferences, CentralFirstOrderFromPositions) {
    wave_surface s;
    par_pos const uv(0.3, -0.7);
    // The two steps differ so that a mix-up of du and dv would show in the results.
    double const du = 2e-3, dv = 1e-3;
    position pos = wave_surface::point(uv);
    table t(1);
    EXPECT_EQ(s.differences(uv, pos, t.data(), 1, 0, du, dv, evaluate_surface_unknown), 1);
    vector Pu = (wave_surface::point(par_pos(uv.u + du / 2, uv.v)) - wave_surface::point(par_pos(uv.u - du / 2, uv.v))) / du;
    vector Pv = (wave_surface::point(par_pos(uv.u, uv.v + dv / 2)) - wave_surface::point(par_pos(uv.u, uv.v - dv / 2))) / dv;
    expect_near(t.store[0][0], Pu, 1e-12, "Pu rule");
    expect_near(t.store[0][1], Pv, 1e-12, "Pv rule");
    expect_near(t.store[0][0], wave_surface::partial(uv, 1, 0), 1e-6, "Pu truth");
    expect_near(t.store[0][1], wave_surface::partial(uv, 0, 1), 1e-6, "Pv truth");
    // The steps' signs are ignored.
    table n(1);
    EXPECT_EQ(s.differences(uv, pos, n.data(), 1, 0, -du, -dv, evaluate_surface_unknown), 1);
    // Tolerance 0 asks for identical numbers: negating the step must not even change the rounding.
    expect_near(n.store[0][0], t.store[0][0], 0.0);
}

TEST_F(SurfaceDifferences, OneSidedSamplesFollowTheQuadrant) {
    par_pos const uv(0.5, 0.25);
    double const du = 1e-3, dv = 2e-3;
    struct row {
        evaluate_surface_quadrant q;
        double su, sv;  // the sides of u and v
    } const rows[] = {
        {evaluate_surface_above_above, 1, 1},
        {evaluate_surface_below_above, -1, 1},
        {evaluate_surface_below_below, -1, -1},
        {evaluate_surface_above_below, 1, -1},
    };
    for (row const &r : rows) {
        wave_surface s;
        table t(1);
        // No position is passed in, so the differencing has to find the base point F0 by itself.
        EXPECT_EQ(s.differences(uv, NULL_REF, t.data(), 1, 0, du, dv, r.q), 1) << r.q;
        // The signed half step. For the below side with du = 1e-3 it is -5e-4, which puts the u
        // samples at 0.4995 and 0.499.
        double hu = r.su * du / 2, hv = r.sv * dv / 2;
        par_pos const samples[] = {{uv.u + hu, uv.v}, {uv.u + 2 * hu, uv.v}, {uv.u, uv.v + hv}, {uv.u, uv.v + 2 * hv}};
        // Each sample is evaluated exactly once, and the mirrored points not at all: beyond a
        // quadrant's boundary the surface may be a different one.
        for (par_pos const &p : samples)
            EXPECT_EQ(count_asked(s, p), 1) << r.q << " at " << p.u << ", " << p.v;
        // Nothing on the other side.
        EXPECT_EQ(count_asked(s, par_pos(uv.u - hu, uv.v)), 0) << r.q;
        EXPECT_EQ(count_asked(s, par_pos(uv.u, uv.v - hv)), 0) << r.q;
        // Subtracting the origin turns positions into vectors, which can be scaled and added as
        // the rule requires.
        auto F = [](par_pos const &p) { return wave_surface::point(p) - position(0.0, 0.0, 0.0); };
        vector F0 = F(uv);
        // Three-point one-sided rule, whose error shrinks with the square of the step. For x² at x
        // = 1 with h = 1 it gives (4 · 4 - 9 - 3 · 1) / 2 = 2, the true slope. A negative hu
        // serves the below side without another formula.
        vector Pu = (4.0 * F(samples[0]) - F(samples[1]) - 3.0 * F0) / (2.0 * hu);
        vector Pv = (4.0 * F(samples[2]) - F(samples[3]) - 3.0 * F0) / (2.0 * hv);
        expect_near(t.store[0][0], Pu, 1e-9, "Pu rule");
        expect_near(t.store[0][1], Pv, 1e-9, "Pv rule");
        expect_near(t.store[0][0], wave_surface::partial(uv, 1, 0), 1e-5, "Pu truth");
        expect_near(t.store[0][1], wave_surface::partial(uv, 0, 1), 1e-5, "Pv truth");
    }
}

TEST_F(SurfaceDifferences, OrdersAreAddedOneLevelAtATime) {
    // nfound 2, nd 4: order 3 from the exact order 2, order 4 from differenced order 3.
    struct row {
        char const *what;
        int exact, nd;
        evaluate_surface_quadrant q;
        // The tolerance grows with the number of differenced levels and for one-sided samples,
        // since each level differences the errors of the one before.
        double tol;
    } const rows[] = {
        {"2 to 4, central", 2, 4, evaluate_surface_unknown, 1e-5},
        {"2 to 4, one-sided", 2, 4, evaluate_surface_below_above, 1e-4},
        {"0 to 3, central", 0, 3, evaluate_surface_unknown, 1e-4},
        {"7 to 8, central (beyond the fixed buffers)", 7, 8, evaluate_surface_unknown, 1e-5},
    };
    par_pos const uv(0.4, 0.9);
    for (row const &r : rows) {
        wave_surface s;
        s.exact = r.exact;
        // Starts away from the surface point, so the exact comparison below proves that the
        // position was written and not disturbed by the sampling.
        position pos(0.0, 0.0, 0.0);
        table t(r.nd);
        EXPECT_EQ(s.evaluate(uv, pos, t.data(), r.nd, r.q), r.nd) << r.what;
        expect_near(pos, wave_surface::point(uv), 0.0, r.what);
        for (int i = 1; i <= r.nd; ++i)
            for (int j = 0; j <= i; ++j)
                expect_near(t.store[i - 1][j], wave_surface::partial(uv, i - j, j), r.tol,
                            (std::string(r.what) + " order " + std::to_string(i) + " element " +
                             std::to_string(j)).c_str());
    }
}

TEST_F(SurfaceDifferences, MissingLowerOrdersAreLentAndTakenBack) {
    struct row {
        int exact, nd;
        // Orders left out here get a null row. Wanting 2 and 3 with exact 0 still needs order 1 as
        // an intermediate result, so storage for it has to be found elsewhere for the time of the
        // call.
        std::vector<int> wanted;  // orders the caller asks for
    } const rows[] = {
        {0, 3, {2, 3}},
        {1, 2, {2}},
        {0, 2, {1}},
        {7, 8, {8}},
        {7, 8, {1, 3, 8}},
    };
    par_pos const uv(-0.2, 0.6);
    for (row const &r : rows) {
        wave_surface s;
        s.exact = r.exact;
        table t(r.nd);
        std::vector<vector *> given(r.nd, nullptr);
        for (int i : r.wanted)
            given[i - 1] = t.ptr[i - 1];
        std::vector<vector *> before = given;
        EXPECT_EQ(s.evaluate(uv, NULL_REF, given.data(), r.nd, evaluate_surface_unknown), r.nd);
        // Compares the pointers, not the vectors: the rows that were null must be null again, or
        // the caller would be left with pointers to storage it does not own.
        EXPECT_EQ(given, before) << "the caller's table comes back as it was given";
        for (int i : r.wanted)
            for (int j = 0; j <= i; ++j)
                expect_near(t.store[i - 1][j], wave_surface::partial(uv, i - j, j), 1e-4);
    }
}

TEST_F(SurfaceDifferences, NothingToDoReturnsAtOnce) {
    wave_surface s;
    par_pos const uv(0.1, 0.2);
    struct row {
        int nd, nfound;
    } const rows[] = {{2, 2}, {2, 3}, {1, -1}, {0, 0}};
    for (row const &r : rows) {
        table t(3);
        s.asked.clear();
        EXPECT_EQ(s.differences(uv, NULL_REF, t.data(), r.nd, r.nfound, 1e-3, 1e-3, evaluate_surface_unknown),
                  r.nfound);
        EXPECT_TRUE(s.asked.empty());
        for (auto const &order : t.store)
            for (vector const &v : order)
                EXPECT_EQ(v.x(), 99.0);
    }
}

TEST_F(SurfaceDifferences, PlaneDifferencesAreExact) {
    difference_plane p(position(1.0, -2.0, 0.5), normalise(vector(1.0, 2.0, 2.0)));
    p.u_deriv = p.u_axis() * 3.0;
    // Read after u_deriv is stretched, so the expected Pu belongs to the plane as it is evaluated.
    vector const U = p.u_axis(), V = p.v_axis();
    evaluate_surface_quadrant const quadrants[] = {evaluate_surface_unknown, evaluate_surface_above_above,
                                                   evaluate_surface_below_above, evaluate_surface_below_below,
                                                   evaluate_surface_above_below};
    for (evaluate_surface_quadrant q : quadrants) {
        table t(2);
        EXPECT_EQ(p.differences(par_pos(2.0, -1.5), NULL_REF, t.data(), 2, 0, 1e-3, 1e-3, q), 2) << q;
        expect_near(t.store[0][0], U, 1e-9, "Pu");
        expect_near(t.store[0][1], V, 1e-9, "Pv");
        // Second order divides by the 1e-3 step twice, which magnifies rounding errors about a
        // million times, hence the looser tolerance.
        for (int j = 0; j < 3; ++j)
            expect_near(t.store[1][j], null_vector, 1e-7, "second order");
    }
}

TEST_F(SurfaceDifferences, TraceText) {
    difference_plane p(position(0.0, 0.0, 0.0), z_axis);
    surface_module_header.level = 35;
    std::string got = written([&](FILE *fp) {
        // The trace goes to the global debug file, so that is pointed at fp just for the traced
        // calls.
        set_debug_file_ptr(fp);
        table t(2);
        p.differences(par_pos(0.0, 0.0), NULL_REF, t.data(), 1, 0, 1.0, 1.0, evaluate_surface_unknown);
        // Order 1 counts as found, so no positions are traced and the output goes straight to
        // deriv[1]. The step dv is printed as passed, -1, while the side comes from the quadrant:
        // the v samples are at -0.5 and -1.
        p.differences(par_pos(0.0, 0.0), NULL_REF, t.data(), 2, 1, 1.0, -1.0, evaluate_surface_below_below);
        set_debug_file_ptr(stdout);
    });
    std::string const expect =
        "\n\tsurface::finite_difference_derivatives\n"
        "\t\tat uv = 0, 0\n"
        "\n\t\tquadrant = unknown\n"
        "\n\t\tdu = 1"
        "\n\t\tdv = 1"
        "\n\t\tnd = 1 nfound = 0\n"
        "\t\tuv_du1 = 0.5, 0\n"
        "\t\tuv_du2 = -0.5, 0\n"
        "\t\tuv_dv1 = 0, 0.5\n"
        "\t\tuv_dv2 = 0, -0.5\n"
        "\t\tP0 = 0, 0, 0\n"
        "\t\tPdu1 = 0.5, 0, 0\n"
        "\t\tPdu2 = -0.5, 0, 0\n"
        "\t\tPdv1 = 0, 0.5, 0\n"
        "\t\tPdv2 = 0, -0.5, 0\n"
        "\t\tderiv[0][0] = Pu = 1, 0, 0\n"
        "\t\tderiv[0][1] = Pv = 0, 1, 0\n"
        "\n\tsurface::finite_difference_derivatives\n"
        "\t\tat uv = 0, 0\n"
        "\n\t\tquadrant = below-below\n"
        "\n\t\tdu = 1"
        "\n\t\tdv = -1"
        "\n\t\tnd = 2 nfound = 1\n"
        "\t\tuv_du1 = -0.5, 0\n"
        "\t\tuv_du2 = -1, 0\n"
        "\t\tuv_dv1 = 0, -0.5\n"
        "\t\tuv_dv2 = 0, -1\n"
        "\t\tderiv[1][0] = 0, 0, 0\n"
        "\t\t\te1 = 0, 0, 0\n"
        "\t\t\te2 = 0, 0, 0\n"
        "\t\tderiv[1][1] = 0, 0, 0\n"
        "\t\tderiv[1][2] = 0, 0, 0\n";
    EXPECT_EQ(got, expect);

    // Below level 35 only the frame is traced; below 30 nothing.
    surface_module_header.level = 30;
    std::string frame = written([&](FILE *fp) {
        set_debug_file_ptr(fp);
        table t(1);
        p.differences(par_pos(0.0, 0.0), NULL_REF, t.data(), 1, 0, 1.0, 1.0, evaluate_surface_unknown);
        set_debug_file_ptr(stdout);
    });
    // The frame is everything before the first P0 line, so this call must repeat the arguments of
    // the first traced call above.
    EXPECT_EQ(frame, expect.substr(0, expect.find("\t\tP0 = ")));
    surface_module_header.level = 29;
    std::string none = written([&](FILE *fp) {
        set_debug_file_ptr(fp);
        table t(1);
        p.differences(par_pos(0.0, 0.0), NULL_REF, t.data(), 1, 0, 1.0, 1.0, evaluate_surface_unknown);
        set_debug_file_ptr(stdout);
    });
    EXPECT_EQ(none, "");
}

TEST_F(SurfaceDifferences, FailureAtASamplePointReleasesEverything) {
    int const err = surface_error("SINGULAR_PARAM");
    // trapped() gives 0 when nothing was raised, so an error number of 0 could not be told from
    // success.
    ASSERT_NE(err, 0);
    par_pos const uv(0.3, 0.4);
    double const du = 1e-3, dv = 1e-3;
    struct row {
        char const *what;
        int exact, nd;
        std::vector<int> wanted;
        // A point such as (u + du / 2, v - dv / 2) is off in both parameters, so it is reached
        // only when a neighbour is itself being differenced.
        par_pos at;
        bool fault;
    } const rows[] = {
        {"first level, error", 0, 3, {3}, par_pos(uv.u, uv.v - dv / 2), false},
        {"inside the second level, error", 0, 3, {2, 3}, par_pos(uv.u + du / 2, uv.v - dv / 2), false},
        {"beyond the fixed buffers, error", 7, 8, {8}, par_pos(uv.u, uv.v + dv / 2), false},
        {"first level, arithmetic fault", 0, 2, {2}, par_pos(uv.u - du / 2, uv.v), true},
        {"beyond the fixed buffers, arithmetic fault", 7, 8, {2, 8}, par_pos(uv.u + du / 2, uv.v), true},
    };
    for (row const &r : rows) {
        wave_surface s;
        s.exact = r.exact;
        s.fail = true;
        s.fail_at = r.at;
        s.fail_by_fault = r.fault;
        s.fail_error = err;
        table t(r.nd);
        std::vector<vector *> given(r.nd, nullptr);
        for (int i : r.wanted)
            given[i - 1] = t.ptr[i - 1];
        std::vector<vector *> before = given;
        // The error leaves evaluate in the middle of its sampling. The table given lives outside
        // the call, so its state can still be inspected.
        int got = trapped([&] { s.evaluate(uv, NULL_REF, given.data(), r.nd, evaluate_surface_unknown); });
        EXPECT_EQ(got, r.fault ? SIGFPE_FAULT : err) << r.what;
        // Rows lent for the absent orders must be taken back on the error path too, after a raised
        // error as well as after an arithmetic fault.
        EXPECT_EQ(given, before) << r.what;
        EXPECT_GE(count_asked(s, r.at), 1) << r.what;
    }
    // Evaluation works as before afterwards.
    wave_surface s;
    table t(2);
    // Two differenced levels on a fresh surface show that the earlier failures left nothing behind
    // that disturbs a later evaluation.
    EXPECT_EQ(trapped([&] { s.evaluate(uv, NULL_REF, t.data(), 2, evaluate_surface_unknown); }), 0);
    expect_near(t.store[1][1], wave_surface::partial(uv, 1, 1), 1e-5);
}
