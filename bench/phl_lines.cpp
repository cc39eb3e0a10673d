// Speed of the visibility of lines: the scene of 100 cylinders and 117 blocks (1002 planar and
// cylindrical faces) seen obliquely. Each pass builds the view model and runs the stages before
// the visibility outside the timing, then times visibility_of_lines: the regions, the nodes,
// the crossings behind outlines, the jumps at loop corners and the result edges. The counters:
// result edges, crossings recorded, and the hidden share of the result length in parameter.

#include <benchmark/benchmark.h>

#include <vector>

#include "hidlines/hidlines.h"
#include "hidlines/phl_hidden_turned/hidden_turned.h"
#include "hidlines/phl_occlines/occlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/hidlines/view_model_scene.h"

namespace {

void BM_visibility_of_lines(benchmark::State &state) {
    initialize_kernel();
    initialize_precise_hidden_line();
    obri_test::view_scene scene;
    obri_test::make_view_scene(scene, 117, 11, 2.6, vector(1.5, 1.5, 1));
    ENTITY_LIST &faces = scene.faces;
    ENTITY_LIST wires;
    put_view_parameters(position(13, -27, 31), position(0, 0, 0), 0);
    set_new_projection(1);
    int edges = 0, crossings = 0;
    double hidden = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        phl_temp_allocator = new temp_allocator;
        open_bulletin_board(0);
        create_view_model(nullptr, wires, faces);
        get_silhouettes_of_sedges();
        get_smooth_sedges();
        visibility_of_turned_hedges(nullptr);
        set_view_limits_of_sedges();
        set_view_limits_of_sfaces();
        get_occlusions(nullptr);
        assign_sedges_to_nodes();
        ENTITY_LIST results;
        state.ResumeTiming();
        visibility_of_lines(nullptr, &results);
        state.PauseTiming();
        edges = results.count();
        crossings = phl_crossing_count();
        hidden = total = 0;
        results.init();
        for (ENTITY *e = results.next(); e; e = results.next())
            for (PHL_SEGMENT *s = static_cast<PHL_EDGE *>(e)->segment(); s; s = s->next()) {
                total += s->end_pt() - s->start_pt();
                if (s->visibility() == PHL_SEGMENT::PHL_SEG_HIDDEN)
                    hidden += s->end_pt() - s->start_pt();
            }
        close_bulletin_board(0, 1);
        obri_test::forget_view_model();
        delete phl_temp_allocator;
        phl_temp_allocator = nullptr;
        state.ResumeTiming();
    }
    state.counters["edges"] = edges;
    state.counters["crossings"] = crossings;
    state.counters["hidden_share"] = total > 0 ? hidden / total : 0;
    obri_test::lose_scene(scene);
    terminate_precise_hidden_line();
    terminate_kernel();
}

BENCHMARK(BM_visibility_of_lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
