// Speed of cutting sub-edges into mini-edges at the default resolution 24: 10 000 half-circle
// sub-edges (12 pieces each, by division) and 10 000 sub-edges on a wavy cubic intersection
// curve (by flatness), seen obliquely; each pass makes every chain and deletes it. The counter
// "medges" is the number of mini-edges one pass makes.

#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

constexpr int sub_edges = 10000;
constexpr double pi = 3.1415926535898;

intcurve *wave() {
    int const n = 12;
    std::vector<position> pts;
    for (int i = 0; i <= n; ++i)
        pts.push_back(position(i, i % 2 ? 1.0 : -1.0, 0.3 * i));
    std::vector<double> knots = {0, 0, 0, 0};
    for (int i = 1; i <= n - 3; ++i)
        knots.push_back((double)i / (n - 2));
    for (int i = 0; i < 4; ++i)
        knots.push_back(1);
    return new intcurve(bs3_curve_from_ctrlpts(3, 0, 0, 0, n + 1, pts.data(), nullptr, resabs, (int)knots.size(),
                                               knots.data(), resnor),
                        0.0);
}

// Sub-edges on copies of c, each over [u0, u1] with nodes at its ends.
std::vector<SEDGE *> model(curve const &c, double u0, double u1) {
    std::vector<SEDGE *> r;
    for (int i = 0; i < sub_edges; ++i) {
        HEDGE *h = new HEDGE(nullptr, nullptr, new ENODE(c.eval_position(u0), 0), new ENODE(c.eval_position(u1), 0));
        h->curve = c.make_copy();
        h->sedge->u_start = u0;
        h->sedge->u_end = u1;
        r.push_back(h->sedge);
    }
    return r;
}

void run(benchmark::State &state, curve const &c, double u0, double u1) {
    initialize_kernel();
    phl_temp_allocator = new temp_allocator;
    put_view_parameters(position(3, -7, 11), position(0, 0, 0), 0);
    set_new_projection(1);
    set_resolution_curve(24);
    std::vector<SEDGE *> const sedges = model(c, u0, u1);
    double made = 0;
    for (auto _ : state) {
        made = 0;
        for (SEDGE *s : sedges) {
            MEDGE *first = medges_of_sedge(s);
            for (MEDGE *m = first; m; m = m->next)
                ++made;
            delete_medges(first);
        }
        benchmark::ClobberMemory();
    }
    state.counters["medges"] = made;
    state.SetItemsProcessed(state.iterations() * sub_edges);
    delete_list_of_hedges();
    delete_list_of_sedges();
    delete_list_of_nodes();
    delete phl_temp_allocator;
    phl_temp_allocator = nullptr;
}

void BM_circle_medges(benchmark::State &state) {
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    run(state, circle, 0, pi);
}

void BM_intcurve_medges(benchmark::State &state) {
    intcurve *w = wave();
    run(state, *w, 0, 1);
    delete w;
}

BENCHMARK(BM_circle_medges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_intcurve_medges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
