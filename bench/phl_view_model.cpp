// Speed of building the view model: 100 cylinders (two planar caps and a side each) and 50
// blocks, 500 planar and 100 cylindrical faces in all, placed apart and seen obliquely, so
// that every side gets two silhouette lines. Each pass builds the model in a fresh arena and
// rolls back the silhouette edges it made. The counters are the model's sizes after one pass.

#include <benchmark/benchmark.h>

#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/hidlines/view_model_scene.h"

namespace {

void BM_create_view_model(benchmark::State &state) {
    initialize_kernel();
    obri_test::view_scene scene;
    obri_test::make_view_scene(scene, 50, 10, 3.0, vector(1, 2, 1));
    ENTITY_LIST &faces = scene.faces;
    ENTITY_LIST wires;
    put_view_parameters(position(13, -27, 31), position(0, 0, 0), 0);
    set_new_projection(1);
    int hedges = 0, sfaces = 0;
    for (auto _ : state) {
        phl_temp_allocator = new temp_allocator;
        open_bulletin_board(0);
        int const r = create_view_model(nullptr, wires, faces);
        benchmark::DoNotOptimize(r);
        hedges = number_of_hedges();
        sfaces = 0;
        for (SFACE *s = first_sface_of_list(); s; s = s->next)
            ++sfaces;
        close_bulletin_board(0, 1);
        obri_test::forget_view_model();
        delete phl_temp_allocator;
        phl_temp_allocator = nullptr;
    }
    state.counters["hedges"] = hedges;
    state.counters["sfaces"] = sfaces;
    state.SetItemsProcessed(state.iterations() * faces.count());
    obri_test::lose_scene(scene);
    terminate_kernel();
}

BENCHMARK(BM_create_view_model)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
