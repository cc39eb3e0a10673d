// The grid machinery of the procedural approximations, against closed forms.

#include <math.h>

#include <vector>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/zk_husk/skin/skin_test_support.h"

using namespace skin_test;

namespace {

// Deletes its surface when the scope ends, also when an ASSERT leaves the test early. A null
// surface is allowed because the delete accepts one. Copying is forbidden since two owners would
// delete the same surface twice.
struct owned_surface {
    bs3_surface s;
    explicit owned_surface(bs3_surface x = nullptr) : s(x) {}
    ~owned_surface() { bs3_surface_delete(s); }
    owned_surface(owned_surface const &) = delete;
    owned_surface &operator=(owned_surface const &) = delete;
};

std::vector<double> as_list(int n, double const *v) { return std::vector<double>(v, v + n); }

void expect_list(std::vector<double> const &got, std::vector<double> const &want, double tol) {
    // An ASSERT returns from this helper only, not from the test that called it. It keeps the loop
    // below from reading past the end of a shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "entry " << i;
}

// Most grids below use these nodes: 3 × 2 = 6 evaluations in row order, two u spans and one v
// span. The counts and fail points in the tests follow from that.
double const u_list[3] = {0, 0.5, 1};
double const v_list[2] = {0, 1};

}  // namespace

// ---- the grid step

TEST_F(SkinTest, GridStepReproducesABicubicWithItsValuesAsNodeParameters) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    owned_surface B(make_grid_approx(S, 3, 2, u_list, v_list, 1));
    ASSERT_NE(B.s, nullptr);
    // One evaluation per node: position, tangents and second derivatives come from the same call.
    EXPECT_EQ(S.evaluations, 6);
    EXPECT_EQ(bs3_surface_degree_u(B.s), 3);
    EXPECT_EQ(bs3_surface_degree_v(B.s), 3);
    // Asserted, not just expected, because the following lines index spans 0 and 1.
    ASSERT_EQ(bs3_surface_nspans_u(B.s), 2);
    ASSERT_EQ(bs3_surface_nspans_v(B.s), 1);
    EXPECT_EQ(bs3_surface_span_range_u(0, B.s).start_pt(), 0.0);
    EXPECT_EQ(bs3_surface_span_range_u(0, B.s).end_pt(), 0.5);
    EXPECT_EQ(bs3_surface_span_range_u(1, B.s).end_pt(), 1.0);
    EXPECT_EQ(bs3_surface_span_range_v(0, B.s).start_pt(), 0.0);
    EXPECT_EQ(bs3_surface_span_range_v(0, B.s).end_pt(), 1.0);
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            // The u values 0, 0.25, 0.5, 0.75 and 1 take in the nodes and the middle of both
            // spans. The middle v is moved to 0.53, away from the symmetric point 0.5, where some
            // errors could cancel.
            double const u = a / 4.0, v = b / 4.0 + (b == 2 ? 0.03 : 0.0);
            position P, Q;
            vector d1[2], d2[3], e1[2];
            cubic_form(u, v, P, d1, d2);
            bs3_surface_eval(par_pos(u, v), B.s, Q, e1);
            expect_near(Q, P, 1e-12, "point");
            expect_near(e1[0], d1[0], 1e-12, "u derivative");
            expect_near(e1[1], d1[1], 1e-12, "v derivative");
        }
    EXPECT_LT(grid_surface_tolerance(S, B.s), 1e-12);
}

TEST_F(SkinTest, GridStepRefusesListsThatMakeNoSurface) {
    // nurbkit makes nothing of these; an approximation must never be null.
    struct case_ {
        char const *what;
        // The count that is passed on. The shorter lists leave the rest of u zero, and nu keeps
        // those zeros from being taken as nodes.
        int nu;
        double u[4];
    } const cases[] = {
        {"a repeated value", 4, {0, 0.5, 0.5, 1}},
        {"a falling value", 3, {0, 0.7, 0.5}},
        {"a single value", 1, {0.5}},
    };
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
        bs3_surface got = nullptr;
        EXPECT_EQ(trapped([&] { got = make_grid_approx(S, c.nu, 2, c.u, v_list, 1); }),
                  splsur_error("NO_SPLINE_APPROX"));
        // The error leaves the call before the assignment, so the variable keeps its starting
        // null.
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(SkinTest, GridStepPassesAnEvaluationErrorOnAndLeaksNothing) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    // The sixth evaluation is the last of the 3 × 2 grid, so the error arrives when the sampling
    // is as far along as it can be.
    S.raise_at = 6;
    int const wanted = errorsys_error("MATH_DOMAIN");
    S.raise_number = wanted;
    bs3_surface got = nullptr;
    EXPECT_EQ(trapped([&] { got = make_grid_approx(S, 3, 2, u_list, v_list, 1); }), wanted);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(S.evaluations, 6);
}

namespace {
// Shared through a file variable because the checker is a plain function and receives nothing but
// a name. A test must set it before installing the checker.
int polls_left = 0;
// Counts down only on polls made under the surface evaluator's name, since the && chain stops
// before the decrement for a null or different name. It raises once, when the count reaches 0;
// later polls make the count negative and pass.
void interrupting_checker(char const *name) {
    if (name != nullptr && strcmp(name, "surface_evaluator") == 0 && --polls_left == 0)
        sys_error(SIGINT_FAULT);
}
}  // namespace

TEST_F(SkinTest, GridStepIsInterruptedDuringTheSampling) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    S.poll = 1;
    // Each evaluation polls once, so the fault comes at the fourth of the six, in the middle of
    // the grid.
    polls_left = 4;
    set_obri_interrupt_checker(interrupting_checker);
    bs3_surface got = nullptr;
    EXPECT_EQ(trapped([&] { got = make_grid_approx(S, 3, 2, u_list, v_list, 0); }), SIGINT_FAULT);
    // The checker is global, so it is removed before anything else runs. trapped returns normally
    // after the fault, so this line is reached.
    set_obri_interrupt_checker(nullptr);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(S.evaluations, 4);
}

TEST_F(SkinTest, GridStepTracesTheGridOnlyInTheSkinAndNetFormAtDetailLevel) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    // Points and vectors print themselves into the expected text, so the test fixes the layout
    // round them without repeating their number format.
    auto text_of = [](auto const &x) { return written([&](FILE *fp) { x.debug(fp); }); };
    std::string want = "****nu : 3, nv : 2*****\n";
    char buf[100];
    // First listing: position and both tangents of each node, with u as the outer loop. The order
    // matters because the texts are compared whole.
    for (double u : u_list)
        for (double v : v_list) {
            position P;
            vector d1[2], d2[3];
            cubic_form(u, v, P, d1, d2);
            snprintf(buf, sizeof buf, "[%f,%f]  : \n\tPos :", u, v);
            want += buf + text_of(P) + "\n\tTan :" + text_of(d1[0]) + ", " + text_of(d1[1]) + "\n";
        }
    // Second listing: the same nodes in the same order, positions only, with a slightly different
    // bracket format.
    for (double u : u_list)
        for (double v : v_list) {
            position P;
            vector d1[2], d2[3];
            cubic_form(u, v, P, d1, d2);
            snprintf(buf, sizeof buf, "[%f, %f] : ", u, v);
            want += buf + text_of(P) + "\n";
        }
    // The trace needs both the flag and a sufficient level. The last two cases each take away one
    // of these and must print nothing at all.
    struct case_ {
        char const *what;
        unsigned level;
        int trace;
        bool traced;
    } const cases[] = {
        {"skin and net form at detail level", DEBUG_DETAILS, 1, true},
        {"skin and net form at all", DEBUG_ALL, 1, true},
        {"skin and net form at flow level", DEBUG_FLOW, 1, false},
        {"sweep form at detail level", DEBUG_DETAILS, 0, false},
    };
    // The debug file and the module level are global. Both are put back inside the lambda, while
    // fp is still valid, so later output cannot go to a finished stream.
    FILE *const saved = debug_file_ptr;
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        std::string got = written([&](FILE *fp) {
            set_debug_file_ptr(fp);
            surface_module_header.level = c.level;
            owned_surface B(make_grid_approx(S, 3, 2, u_list, v_list, c.trace));
            surface_module_header.level = 0;
            set_debug_file_ptr(saved);
        });
        EXPECT_EQ(got, c.traced ? want : std::string());
    }
}

// ---- the error measure

TEST_F(SkinTest, CubicHermiteRangeFindsTheInteriorTurningPoints) {
    double const r3 = sqrt(3.0);
    // Worked example, "s = 0": with (0, −1, 0, 2), r = 3 and s = 0, so the cubic is t³ − t and its
    // derivative 3t² − 1. The root 1/√3 gives the minimum −2/(3√3), about −0.385. The root −1/√3
    // lies outside [0, 1] and must be ignored, so the maximum is the end value 0.
    struct case_ {
        char const *what;
        double p0, d0, p1, d1;
        double min, max;
    } const cases[] = {
        // r = 0: one turning point, at t = 0.5; no division by r.
        {"linear derivative", 0, 1, 0, -1, 0, 0.25},
        {"two turning points", 0, 3, 0, 3, -1 / (2 * r3), 1 / (2 * r3)},
        {"s = 0", 0, -1, 0, 2, -2 / (3 * r3), 0},
        {"turning points at the ends only", 0, 0, 1, 0, 0, 1},
        {"straight", 2, 1, 3, 1, 2, 3},
        {"constant", 0.25, 0, 0.25, 0, 0.25, 0.25},
    };
    EXPECT_GE(error_nesting(), 1);  // inside error handling: a division by 0 would trap
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        // Outside every expected range and in the wrong order, so an output that is never written
        // shows up.
        double lo = 99, hi = -99;
        EXPECT_EQ(trapped([&] { cubic_hermite_range(c.p0, c.d0, c.p1, c.d1, lo, hi); }), 0);
        EXPECT_NEAR(lo, c.min, 1e-14);
        EXPECT_NEAR(hi, c.max, 1e-14);
        // A second method: the extremes of the cubic sampled finely.
        double r = 6 * (c.p0 - c.p1) + 3 * (c.d0 + c.d1), s = 3 * (c.p1 - c.p0) - 2 * c.d0 - c.d1;
        double smin = 1e300, smax = -1e300;
        for (int k = 0; k <= 100000; ++k) {
            // The derivative is d0 + 2st + rt², and integrating it gives the r/3 on the cubic
            // term. At t = 1 the sum comes to p1, as it should.
            double t = k / 100000.0, f = c.p0 + c.d0 * t + s * t * t + r / 3 * t * t * t;
            smin = f < smin ? f : smin;
            smax = f > smax ? f : smax;
        }
        // The samples are 1e-5 apart, so a turning point is at most 5e-6 from one. With a second
        // derivative of about 10 there, the sampled extreme is off by about 1e-10, well inside
        // 1e-9.
        EXPECT_NEAR(lo, smin, 1e-9);
        EXPECT_NEAR(hi, smax, 1e-9);
    }
}

TEST_F(SkinTest, SegmentErrorBoundSumsTheSquaredCoordinateBounds) {
    // x: (0, 1, 0, -1) reaches 0.25; y: (0, 3, 0, 3) reaches 1/(2√3) either way; z: 0 to 1.
    double const b = segment_error_bound(vector(0, 0, 0), vector(1, 3, 0), vector(0, 0, 1), vector(-1, 3, 0));
    // The squares of 0.25, 1/(2√3) and 1. The result is a squared length, and an upper bound only,
    // because the three coordinates peak at different parameters: 0.5, about 0.21 and 1.
    EXPECT_NEAR(b, 0.0625 + 1.0 / 12 + 1, 1e-14);
    // A constant error of −2 in y: the sign is lost in the square, and the bound is then exact.
    EXPECT_EQ(segment_error_bound(vector(0, -2, 0), vector(0, 0, 0), vector(0, -2, 0), vector(0, 0, 0)), 4.0);
}

TEST_F(SkinTest, SurfaceToleranceMeasuresAConstantOffsetExactly) {
    // The plane z = 0 over [0, 2] × [0, 1] holding the plane z = 0.25 as its approximation.
    form_sur S(plane_form, flat_patch(0, 2, 0, 1, 0.25));
    // Zeroed, so that the numbers checked below come from this one call.
    grid_tolerance_counts counts{};
    EXPECT_EQ(grid_surface_tolerance(S, S.sur(), &counts), 0.25);
    EXPECT_EQ(S.evaluations, 400);
    EXPECT_EQ(counts.projections, 400);
    // On 20 × 20 samples there are 19 × 20 = 380 segments along u, 380 along v, and 19 × 19 = 361
    // in each diagonal direction: 380 + 380 + 722 = 1482.
    EXPECT_EQ(counts.segments, 1482);
}

TEST_F(SkinTest, SurfaceToleranceMatchesSamplesProportionally) {
    // The surface's own ranges are [0, 1]²; an exact approximation reparameterised to [0, 2] in
    // u or [3, 5] in v is still exact: samples pair by proportion, derivatives per grid step.
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    owned_surface B(make_grid_approx(S, 3, 2, u_list, v_list, 0));
    struct case_ {
        char const *what;
        double u0, u1, v0, v1;
    } const cases[] = {{"same", 0, 1, 0, 1}, {"u stretched", 0, 2, 0, 1}, {"v moved", 0, 1, 3, 5}};
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        // Reparameterising works in place, so each case takes a fresh copy and B stays on [0, 1]².
        owned_surface C(bs3_surface_copy(B.s));
        // Stretching u to [0, 2] halves the derivative per unit of u and doubles the step between
        // samples, so the derivative per grid step stays the same. An error measure that mixed the
        // two scales would report a miss here.
        bs3_surface_reparam_u(c.u0, c.u1, C.s);
        bs3_surface_reparam_v(c.v0, c.v1, C.s);
        EXPECT_LT(grid_surface_tolerance(S, C.s), 1e-12);
    }
    // And a wrong one is seen: the flat square misses the cubic by at most its largest height
    // on the sampled grid, and by no less than that height.
    owned_surface F(flat_patch(0, 1, 0, 1, 0));
    double const t = grid_surface_tolerance(S, F.s);
    // The height u³ − 2u²v + v³ is largest at the corners (1, 0) and (0, 1), where it is 1. Both
    // corners are samples, so top comes out as 1.
    double top = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            double u = i / 19.0, v = j / 19.0, z = fabs(u * u * u - 2 * u * u * v + v * v * v);
            top = z > top ? z : top;
        }
    EXPECT_GE(t, top - 1e-12);
    EXPECT_LT(t, 1.5);
}

namespace {
// A hump z = cos π(u − p) cos π(v − q) peaking at (p, q).
double hump_p = 0, hump_q = 0;
// The peak is read from hump_p and hump_q at every call, so a test must set them before the
// surface is evaluated.
void hump_form(double u, double v, position &P, vector d1[2], vector d2[3]) {
    double const pi = 3.14159265358979323846;
    double cu = cos(pi * (u - hump_p)), su = sin(pi * (u - hump_p));
    double cv = cos(pi * (v - hump_q)), sv = sin(pi * (v - hump_q));
    P = position(u, v, cu * cv);
    d1[0] = vector(1, 0, -pi * su * cv);
    d1[1] = vector(0, 1, -pi * cu * sv);
    d2[0] = vector(0, 0, -pi * pi * cu * cv);
    // Positive because each of the two differentiations turns a cosine into −π times a sine, and
    // the signs cancel.
    d2[1] = vector(0, 0, pi * pi * su * sv);
    d2[2] = vector(0, 0, -pi * pi * cu * cv);
}
}  // namespace

TEST_F(SkinTest, SurfaceToleranceAgreesWithASecondMethodOverEverySegment) {
    // A hump against the flat square z = 0: the foot of each sample is its shadow on z = 0 and
    // the square's derivatives are the unit axes, so the sample errors are known in closed
    // form. Every segment of the 20 × 20 grid (rows, columns, both diagonals) is bounded here by
    // dense sampling of its Hermite cubic, on a full grid. The peak lies inside a cell, on its
    // diagonal or on its anti-diagonal, so that segment alone finds it.
    double const pi = 3.14159265358979323846, h = 1.0 / 19;
    // In grid steps the first peak is (9.3, 9.3), on the segment from node (9, 9) to (10, 10). The
    // second is (9.3, 9.7), on the one from (9, 10) to (10, 9). Both sit at t = 0.3.
    struct case_ {
        char const *what;
        double p, q;
    } const cases[] = {{"peak on a diagonal", 9.3 * h, 9.3 * h}, {"peak on an anti-diagonal", 9.3 * h, 9.7 * h}};
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        hump_p = c.p;
        hump_q = c.q;
        // E is the signed z error, flat square minus hump. U and W are its u and v derivatives
        // times h, that is, per grid step. Foot and sample differ only in z, so this one
        // coordinate carries the whole error.
        double E[20][20], U[20][20], W[20][20];
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                double u = i * h, v = j * h;
                E[i][j] = -cos(pi * (u - c.p)) * cos(pi * (v - c.q));
                U[i][j] = pi * sin(pi * (u - c.p)) * cos(pi * (v - c.q)) * h;
                W[i][j] = pi * cos(pi * (u - c.p)) * sin(pi * (v - c.q)) * h;
            }
        // Largest absolute value of one Hermite cubic, found by sampling alone without solving for
        // turning points, so that it shares no method with the code under test.
        auto peak = [](double p0, double d0, double p1, double d1) {
            double r = 6 * (p0 - p1) + 3 * (d0 + d1), s = 3 * (p1 - p0) - 2 * d0 - d1, m = 0;
            for (int k = 0; k <= 20000; ++k) {
                double t = k / 20000.0, f = fabs(p0 + d0 * t + s * t * t + r / 3 * t * t * t);
                m = f > m ? f : m;
            }
            return m;
        };
        double worst = 0, straight = 0;
        int segments = 0;
        // du and dv are the grid steps from the first node to the second, so du·U + dv·W is the
        // derivative along the segment. The anti-diagonal uses 1 and −1, since v falls while u
        // rises.
        auto seg = [&](int i0, int j0, int i1, int j1, double du, double dv) {
            double m = peak(E[i0][j0], du * U[i0][j0] + dv * W[i0][j0], E[i1][j1], du * U[i1][j1] + dv * W[i1][j1]);
            worst = m > worst ? m : worst;
            // Keeps a separate maximum over rows and columns, to prove below that the diagonals
            // matter in these cases.
            if (du == 0 || dv == 0)
                straight = m > straight ? m : straight;
            ++segments;
        };
        // Every segment is taken once, at the cell corner with the highest indices. The conditions
        // drop those that would start outside the grid.
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                if (i > 0)
                    seg(i - 1, j, i, j, 1, 0);
                if (j > 0)
                    seg(i, j - 1, i, j, 0, 1);
                if (i > 0 && j > 0) {
                    seg(i - 1, j - 1, i, j, 1, 1);
                    seg(i - 1, j, i, j - 1, 1, -1);
                }
            }
        ASSERT_EQ(segments, 1482);
        EXPECT_GT(worst - straight, 1e-4);  // a diagonal finds more than any row or column
        form_sur S(hump_form, flat_patch(0, 1, 0, 1, 0));
        owned_surface F(flat_patch(0, 1, 0, 1, 0));
        EXPECT_NEAR(grid_surface_tolerance(S, F.s), worst, 1e-8);
    }
}

TEST_F(SkinTest, SurfaceToleranceOfNoApproximationIsRefused) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    EXPECT_EQ(trapped([&] { grid_surface_tolerance(S, nullptr); }), splsur_error("NO_SPLINE_APPROX"));
    // The null approximation is refused before the first sample is taken.
    EXPECT_EQ(S.evaluations, 0);
}

// ---- distinct knots

TEST_F(SkinTest, DistinctKnotValuesSkipTheFirstKnotAndRepeats) {
    // The clamped list without its first knot is 0, 0, 1, 2, 3, 3, 3, and the distinct values are
    // 0, 1, 2, 3. In the second list 0 stands only in the skipped place, so it is lost. A start
    // value therefore appears only if it is repeated.
    struct case_ {
        char const *what;
        std::vector<double> knots, want;
    } const cases[] = {
        {"clamped", {0, 0, 0, 1, 2, 3, 3, 3}, {0, 1, 2, 3}},
        {"single first knot", {0, 1, 2, 3, 3}, {1, 2, 3}},
        {"inner double knot", {0, 0, 1, 1, 2, 2}, {0, 1, 2}},
        {"values apart by less than resabs stay apart", {0, 0, 0.5, 0.5 + 1e-9, 1, 1}, {0, 0.5, 0.5 + 1e-9, 1}},
    };
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        // There can be no more distinct values than knots, so this length is enough; the list is
        // cut to the returned count afterwards.
        std::vector<double> out(c.knots.size());
        int n = distinct_knot_values((int)c.knots.size(), c.knots.data(), out.data());
        out.resize(n);
        EXPECT_EQ(out, c.want);
    }
}

TEST_F(SkinTest, DistinctKnotValuesOfACurve) {
    // Quadratic, clamped: knots (0, 0, 0, 1, 2, 3, 3, 3).
    position P[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 1}};
    // Degree 2 with 5 control points needs 5 + 2 + 1 = 8 knots.
    double k[8] = {0, 0, 0, 1, 2, 3, 3, 3};
    bs3_curve c = bs3_curve_from_ctrlpts(2, 0, 0, 0, 5, P, nullptr, 1e-6, 8, k, 1e-10);
    ASSERT_NE(c, nullptr);
    double *values = nullptr;
    int n = bs3_curve_distinct_knots(c, values);
    EXPECT_EQ(as_list(n, values), (std::vector<double>{0, 1, 2, 3}));
    delete[] values;
    bs3_curve_delete(c);
    // values still holds the address freed above, so the null check after this call shows that the
    // call itself clears it.
    EXPECT_EQ(bs3_curve_distinct_knots(nullptr, values), 0);
    EXPECT_EQ(values, nullptr);
}

// ---- Hermite refinement

TEST_F(SkinTest, HermiteRefinementAddsTheTestParametersThatMiss) {
    // Along v at u = 0.5 the Hermite curve through v = 0, 1 misses sin πv by 1 − π/4 = 0.2146 at
    // the middle and by 0.1679 at v = 1/3 and 2/3; along u the same by symmetry.
    struct case_ {
        char const *what;
        double tol;
        std::vector<double> want;
    } const cases[] = {
        {"only the middle misses", 0.2, {0, 0.5, 1}},
        {"all three miss", 0.1, {0, 1.0 / 3, 0.5, 2.0 / 3, 1}},
        {"none misses", 0.25, {0, 1}},
    };
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        form_sur S(wave_form, flat_patch(0, 1, 0, 1, 0));
        // The counts go in as the number of starting nodes and come back as the length of the
        // refined lists. The arrays are made by the call and freed here.
        int nu = 2, nv = 2;
        double *u = nullptr, *v = nullptr;
        hermite_refined_values(S, interval(0, 1), interval(0, 1), c.tol, nu, u, nv, v);
        expect_list(as_list(nu, u), c.want, 1e-15);
        expect_list(as_list(nv, v), c.want, 1e-15);
        delete[] u;
        delete[] v;
    }
}

TEST_F(SkinTest, HermiteRefinementLeavesABicubicAlone) {
    form_sur S(cubic_form, flat_patch(0, 1, 0, 1, 0));
    // Four and three starting nodes are spread evenly over the two intervals. A Hermite cubic
    // reproduces this form exactly, so even 1e-9 adds nothing and the starting lists come back.
    int nu = 4, nv = 3;
    double *u = nullptr, *v = nullptr;
    hermite_refined_values(S, interval(0, 1), interval(-1, 1), 1e-9, nu, u, nv, v);
    expect_list(as_list(nu, u), {0, 1.0 / 3, 2.0 / 3, 1}, 1e-15);
    expect_list(as_list(nv, v), {-1, 0, 1}, 1e-15);
    delete[] u;
    delete[] v;
}

TEST_F(SkinTest, HermiteRefinementErrorsFreeWhatWasMade) {
    struct case_ {
        char const *what;
        int raise_at;  // v first: 2 nodes, then 3 tests; then u likewise
    } const cases[] = {{"while fitting v", 1}, {"while testing v", 4}, {"while fitting u", 6}, {"while testing u", 9}};
    int const wanted = errorsys_error("MATH_DOMAIN");
    // Evaluations 1 and 2 fit v, 3 to 5 test it, 6 and 7 fit u, and 8 to 10 test that. So 4 and 9
    // are the middle test of each direction, and 6 fails when v is already done.
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        form_sur S(wave_form, flat_patch(0, 1, 0, 1, 0));
        S.raise_at = c.raise_at;
        S.raise_number = wanted;
        int nu = 2, nv = 2;
        double *u = nullptr, *v = nullptr;
        EXPECT_EQ(trapped([&] { hermite_refined_values(S, interval(0, 1), interval(0, 1), 0.1, nu, u, nv, v); }),
                  wanted);
        // Neither list is handed out after an error, not even v when only the u half failed, so a
        // caller has nothing to free.
        EXPECT_EQ(u, nullptr);
        EXPECT_EQ(v, nullptr);
    }
    form_sur S(wave_form, flat_patch(0, 1, 0, 1, 0));
    // One node cannot span an interval. The call is refused before any evaluation, although v,
    // which is worked on first, has a valid count.
    int nu = 1, nv = 2;
    double *u = nullptr, *v = nullptr;
    EXPECT_EQ(trapped([&] { hermite_refined_values(S, interval(0, 1), interval(0, 1), 0.1, nu, u, nv, v); }),
              splsur_error("NO_SPLINE_APPROX"));
    EXPECT_EQ(S.evaluations, 0);
}
