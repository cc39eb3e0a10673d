// Speed of the grid machinery of the procedural approximations: the error measure of an
// approximation and the grid step, over a bicubic true surface.

#include <benchmark/benchmark.h>

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// (u, v, u³ − 2u²v + v³) over [0, 1]², holding the flat square as its approximation.
class cubic_sur : public spl_sur {
public:
    cubic_sur() : spl_sur(square(), 0.0) {}
    static bs3_surface square() {
        // The v index runs fastest: the second point is (0, 1, 0), reached by moving along v.
        // Swapping the middle two points would exchange u and v between the approximation and the
        // true surface.
        position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
        double k[4] = {0, 0, 1, 1};
        return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
    }
    int type() const override { return 0; }
    char const *type_name() const override { return "benchcubicsur"; }
    subtrans_object *copy() const override { return new cubic_sur(*this); }
    void debug(char const *, int, FILE *) const override {}
    // No real split is made: the whole surface comes back as the first piece and the second is
    // null.
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = this, pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = this, pieces[1] = nullptr; }
    // Exact without any search, since x = u and y = v on this surface; the guess is not used.
    par_pos param(position const &P, par_pos const & = NULL_REF) const override { return par_pos(P.x(), P.y()); }
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        double u = uv.u, v = uv.v;
        // A caller may want derivatives only and pass a null reference for the position, so it is
        // tested before being written.
        if (!is_null_ref(P))
            P = position(u, v, u * u * u - 2 * u * u * v + v * v * v);
        // First derivatives are stored as u, then v. At u = 1, v = 0.5 the height is 1 - 1 + 0.125
        // = 0.125 and the slopes are 3 - 2 = 1 and -2 + 0.75 = -1.25.
        if (nd > 0 && d && d[0])
            d[0][0] = vector(1, 0, 3 * u * u - 4 * u * v), d[0][1] = vector(0, 1, -2 * u * u + 3 * v * v);
        // Second derivatives are stored in the order uu, uv, vv, so this level needs room for
        // three vectors.
        if (nd > 1 && d && d[1])
            d[1][0] = vector(0, 0, 6 * u - 4 * v), d[1][1] = vector(0, 0, -4 * u), d[1][2] = vector(0, 0, 6 * v);
        // Reports how many derivative orders are supplied, held to 0 to 2: a request for 5 gives
        // 2, a negative one 0.
        return nd < 0 ? 0 : nd < 2 ? nd : 2;
    }
};

// Fills out with n even steps from 0 to 1, both ends included; n = 10 gives steps of 1/9. It needs
// n of at least 2, as n = 1 would divide zero by zero.
void values(int n, double *out) {
    for (int i = 0; i < n; ++i)
        out[i] = (double)i / (n - 1);
}

void BM_surface_tolerance(benchmark::State &state) {
    cubic_sur S;
    double u[10], v[10];
    values(10, u);
    values(10, v);
    // Built once ahead of the loop, so only the error measure is timed.
    bs3_surface B = make_grid_approx(S, 10, 10, u, v, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid_surface_tolerance(S, B));
    bs3_surface_delete(B);
}
BENCHMARK(BM_surface_tolerance)->Unit(benchmark::kMicrosecond);

void BM_grid_step(benchmark::State &state) {
    cubic_sur S;
    double u[20], v[20];
    values(20, u);
    values(20, v);
    for (auto _ : state) {
        bs3_surface B = make_grid_approx(S, 20, 20, u, v, 0);
        benchmark::DoNotOptimize(B);
        // Deleting inside the loop keeps memory from growing with the rounds, at the price of
        // timing the deletion too.
        bs3_surface_delete(B);
    }
}
BENCHMARK(BM_grid_step)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
