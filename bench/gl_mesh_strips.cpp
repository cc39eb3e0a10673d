// MeshToGL's strip path over a 100 × 100 grid of quads and over the same grid split into 20 000
// triangles, into a sink that only counts: the time per mesh and the vertices sent per triangle.

#include <benchmark/benchmark.h>

#include <vector>

#include "gllink/gllink.h"
#include "outside/tesskit/indexed_mesh.h"

namespace {

// Measures how many vertices a mesh costs to send, and how long that takes, by routing MeshToGL's
// output into an emitter that only counts vertices. The grid builder makes the same square surface
// either as quads or as triangle pairs, and the runner installs the counter, sends the mesh once a
// round and turns the total into a ratio. The emitter is shared state outside this code, so the
// runner must put the earlier one back before its local counter dies.
class counting_sink : public gl_emitter {
public:
    long vertices = 0;
    void begin(unsigned) override {}
    void tex_coord(double, double) override {}
    void normal(double, double, double) override {}
    void vertex(double, double, double) override { ++vertices; }
    void end() override {}
};

INDEXED_MESH *grid(int n, bool split) {
    std::vector<polygon_vertex> vs;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            vs.emplace_back(position(i, j, 0), unit_vector(0, 0, 1), par_pos((double)i / n, (double)j / n));
    std::vector<int> sizes, idx;
    // Vertices lie row by row, n + 1 to a row: with n = 100, (1, 2) is index 2 * 101 + 1 = 203.
    // Neighbouring faces share indices, not copies.
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int const a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (split) {
                sizes.insert(sizes.end(), {3, 3});
                // Both halves run counter-clockwise like the quad, agreeing with the +z normals,
                // and share the diagonal b-d.
                idx.insert(idx.end(), {a, b, d, b, c, d});
            } else {
                sizes.push_back(4);
                idx.insert(idx.end(), {a, b, c, d});
            }
        }
    return new INDEXED_MESH((int)vs.size(), vs.data(), (int)sizes.size(), sizes.data(), idx.data());
}

void run(benchmark::State &state, bool split) {
    INDEXED_MESH *mesh = grid(100, split);
    counting_sink sink;
    gl_emitter *const was = set_gl_emitter(&sink);
    long rounds = 0;
    for (auto _ : state) {
        MeshToGL(mesh, nullptr, 0);
        ++rounds;
    }
    set_gl_emitter(was);
    // 100 × 100 cells of two triangles. Quads are counted as two as well, so the two benchmarks'
    // ratios compare directly.
    double const triangles = 20000.0 * (double)rounds;
    state.counters["vertices_per_triangle"] = rounds > 0 ? (double)sink.vertices / triangles : 0.0;
    mesh->remove_ref();
}

void BM_QuadGrid(benchmark::State &state) { run(state, false); }
void BM_TriangleGrid(benchmark::State &state) { run(state, true); }

BENCHMARK(BM_QuadGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleGrid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
