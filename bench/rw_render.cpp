// One frame of a faceted sphere of 20 000 triangles into a 512 × 512 camera, vertex light
// sampling, one directional light.

#include <benchmark/benchmark.h>

#include <math.h>

#include "outside/renderware/renderware.h"

namespace {

double const pi = 3.1415926535898;

// A sphere of radius 1 in `stacks` bands of `slices` quads, each two triangles.
_clump *sphere(int stacks, int slices) {
    RwModelBegin();
    RwClumpBegin();
    RwSetLightSampling(rwVERTEX);
    RwSetColor(0.8f, 0.6f, 0.3f);
    // Vertex numbers start at 1 and follow the order of the calls below, in rows of slices + 1:
    // with 100 slices, index(0, 0) is 1 and index(1, 0) is 102. Changing the order of the two
    // loops would break it.
    auto index = [slices](int i, int j) { return long(i) * (slices + 1) + j + 1; };
    for (int i = 0; i <= stacks; ++i) {
        double const theta = pi * i / stacks;
        // Both ends are included, so the seam has two coinciding columns of vertices, and a quad
        // in the last slice needs no wrap-round of its index.
        for (int j = 0; j <= slices; ++j) {
            double const phi = 2 * pi * j / slices;
            RwReal const x = RwReal(sin(theta) * cos(phi)), y = RwReal(cos(theta)), z = RwReal(sin(theta) * sin(phi));
            // On a unit sphere about the origin the normal at a point equals the point, so x, y, z
            // are passed twice.
            RwAddVertexExt(x, y, z, 0, 0, x, y, z);
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            long const a[3] = {index(i, j), index(i + 1, j), index(i + 1, j + 1)};
            long const b[3] = {index(i, j), index(i + 1, j + 1), index(i, j + 1)};
            RwAddPolygon(3, a, 0);
            RwAddPolygon(3, b, 0);
        }
    _clump *clump = RwClumpEnd(nullptr);
    RwModelEnd();
    return clump;
}

void render_sphere(benchmark::State &state) {
    RwOpen("MSWindows");
    RwScene *scene = RwCreateScene();
    _clump *clump = sphere(100, 100);
    RwAddClumpToScene(scene, clump);
    RwAddLightToScene(scene, RwCreateLight(rwDIRECTIONAL, -1, -1, -1, 1));
    RwCamera *camera = RwCreateCamera(512, 512);
    RwSetCameraPosition(camera, 0, 0, 3);
    RwSetCameraLookAt(camera, 0, 0, -1);
    RwSetCameraLookUp(camera, 0, 1, 0);
    RwSetCameraViewwindow(camera, 0.4f, 0.4f);
    for (auto _ : state) {
        // Rendering has to happen between the begin and end calls on the same camera, so the
        // measured frame includes both.
        RwBeginCameraUpdate(camera);
        RwRenderScene(scene);
        RwEndCameraUpdate(camera);
        benchmark::DoNotOptimize(camera);
    }
    // The count is read while the library is still open, since the clump cannot be used after
    // RwClose.
    state.counters["triangles"] = double(RwGetClumpNumPolygons(clump));
    RwClose();
}
BENCHMARK(render_sphere)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
