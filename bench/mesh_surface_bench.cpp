// Mesh surfaces over a 100 x 100 grid of squares split into 20 000 triangles with given (u, v):
// building the box tree, finding the element of a parameter position, and the foot of a
// perpendicular without a guess and from a near guess.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"

namespace {

// Feeds one shared set of nodes, parameters and triangles to the benchmarks, while each run makes
// a mesh surface of its own from it. input() fills the arrays once, and mesh_holder keeps a
// counted use of the surface until the benchmark function returns. The query benchmarks take their
// positions from scattered(), so the perpendiculars with and without a guess are sought from the
// same 1024 points. Logging is switched off before the holder is made and, by the order of
// destruction, stays off until the holder is gone.
constexpr int grid_n = 100;

struct grid_input {
    std::vector<position> nodes;
    std::vector<par_pos> uv;
    std::vector<int> tris;
    grid_input() {
        for (int j = 0; j <= grid_n; ++j)
            for (int i = 0; i <= grid_n; ++i) {
                // A gentle wave so that the elements are not coplanar.
                nodes.push_back(position(i, j, 0.1 * ((i * 7 + j * 3) % 5)));
                // The parameters equal x and y, so a point (u, v, z) stands directly above the
                // surface point at (u, v).
                uv.push_back(par_pos(i, j));
            }
        for (int j = 0; j < grid_n; ++j)
            for (int i = 0; i < grid_n; ++i) {
                // Rows hold 101 nodes, so for i = 2, j = 1 the corners are a = 103, b = 104, c =
                // 205, d = 204.
                int a = j * (grid_n + 1) + i, b = a + 1, c = b + grid_n + 1, d = a + grid_n + 1;
                // Both triangles share the diagonal a-c and run counterclockwise seen from +z,
                // which keeps their normals on one side.
                tris.insert(tris.end(), {a, b, c, a, c, d});
            }
    }
    msh_sur *make() const {
        msh_sur *m = new tri3_msh_sur((int)nodes.size(), (int)tris.size() / 3, nodes.data(), tris.data(), uv.data());
        // This use is given back by release_use in mesh_holder's destructor.
        add_use(m);
        return m;
    }
};

grid_input const &input() {
    static grid_input g;
    return g;
}

struct mesh_holder {
    msh_sur *m;
    mesh_holder() : m(input().make()) {}
    ~mesh_holder() { release_use(m); }
};

// Scattered positions inside the grid, the same every run.
std::vector<par_pos> scattered(int n) {
    std::vector<par_pos> out;
    unsigned x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // The shift drops the low bits, the least random ones of such a generator. The remainder,
        // 0 to 99999, becomes 0 to 99.999, so the position stays within the grid.
        double const u = (x >> 8) % 100000 / 1000.0;
        x = x * 1103515245u + 12345u;
        double const v = (x >> 8) % 100000 / 1000.0;
        out.push_back(par_pos(u, v));
    }
    return out;
}

void BM_MeshBuildTree(benchmark::State &state) {
    logging_off_scope quiet;
    mesh_holder h;
    for (auto _ : state) {
        // Without this the next round would start with a tree already there; the time therefore
        // includes removing the old one.
        h.m->remove_boxes();
        h.m->build_boxes();
        benchmark::DoNotOptimize(h.m->existing_boxes());
    }
}
BENCHMARK(BM_MeshBuildTree)->Unit(benchmark::kMillisecond);

void BM_MeshEvalElement(benchmark::State &state) {
    logging_off_scope quiet;
    mesh_holder h;
    std::vector<par_pos> const at = scattered(1024);
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index and works because 1024 is a power of two.
        benchmark::DoNotOptimize(h.m->eval_element(at[i++ & 1023]));
    }
    // How many elements the tree offers per position.
    long offered = 0;
    // Runs after the timed loop, so the counting does not enter the measured time.
    for (par_pos const &uv : at) {
        tree_list *c = h.m->boxes()->find_candidates(uv);
        for (tree_list *l = c; l; l = l->next)
            ++offered;
        delete c;
    }
    state.counters["candidates"] = (double)offered / (double)at.size();
}
BENCHMARK(BM_MeshEvalElement);

void BM_MeshPointPerpNoGuess(benchmark::State &state) {
    logging_off_scope quiet;
    mesh_holder h;
    std::vector<par_pos> const at = scattered(1024);
    size_t i = 0;
    for (auto _ : state) {
        par_pos const &uv = at[i++ & 1023];
        position foot;
        unit_vector n;
        // The nodes rise to 0.4 at most, so a start point at height 0.7 is always off the surface.
        h.m->point_perp(position(uv.u, uv.v, 0.7), foot, n, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
        benchmark::DoNotOptimize(foot);
    }
}
BENCHMARK(BM_MeshPointPerpNoGuess)->Unit(benchmark::kMicrosecond);

void BM_MeshPointPerpNearGuess(benchmark::State &state) {
    logging_off_scope quiet;
    mesh_holder h;
    std::vector<par_pos> const at = scattered(1024);
    size_t i = 0;
    for (auto _ : state) {
        par_pos const &uv = at[i++ & 1023];
        position foot;
        unit_vector n;
        // The guess is 0.5 away in parameter space, half a square's side, so it often falls in
        // another element than the foot; near the border it can lie just outside the grid.
        h.m->point_perp(position(uv.u, uv.v, 0.7), foot, n, NULL_REF, par_pos(uv.u + 0.4, uv.v - 0.3), NULL_REF,
                        NULL_REF);
        benchmark::DoNotOptimize(foot);
    }
}
BENCHMARK(BM_MeshPointPerpNearGuess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
