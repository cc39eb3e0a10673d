// Speed of the hidden counts of nodes: a model of 100 cylinders and 117 blocks (1002 planar and
// cylindrical faces) in two layers, the blocks in front of the cylinders, seen obliquely. Each
// pass builds the view model outside the timing, then times the regions, the cells of each
// region and the visibility of its nodes. The counters: nodes counted and nodes hidden.

#include <benchmark/benchmark.h>

#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tests/hidlines/view_model_scene.h"

namespace {

// The driver's steps between the model and the visibility.
void prepare_model() {
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        s->set_view_limits();
    for (SFACE *f = first_sface_of_list(); f; f = f->next)
        f->set_view_limits();
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        if (s->state == 0) {
            if (s->node_start)
                new SEDGE_TO_NODE(s->node_start, s);
            if (s->node_end)
                new SEDGE_TO_NODE(s->node_end, s);
        }
}

void BM_visibility_of_nodes(benchmark::State &state) {
    initialize_kernel();
    obri_test::view_scene scene;
    obri_test::make_view_scene(scene, 117, 11, 2.6, vector(1.5, 1.5, 1));
    ENTITY_LIST &faces = scene.faces;
    ENTITY_LIST wires;
    put_view_parameters(position(13, -27, 31), position(0, 0, 0), 0);
    set_new_projection(1);
    int nodes = 0, hidden = 0;
    for (auto _ : state) {
        state.PauseTiming();
        phl_temp_allocator = new temp_allocator;
        phl_cell_allocator = new temp_allocator;
        open_bulletin_board(0);
        create_view_model(nullptr, wires, faces);
        prepare_model();
        state.ResumeTiming();
        int const n = create_regions();
        for (int i = 0; i < n; ++i) {
            HREGION *r = region_with_number(i);
            create_cells(r);
            put_nodes_in_cells(r);
            visibility_of_nodes(nullptr, r);
            delete_list_of_cells();
        }
        delete_regions();
        state.PauseTiming();
        nodes = number_of_nodes();
        hidden = 0;
        for (ENODE *e = first_node_of_list(); e; e = e->next)
            hidden += e->visibility > 0;
        close_bulletin_board(0, 1);
        obri_test::forget_view_model();
        delete phl_cell_allocator;
        phl_cell_allocator = nullptr;
        delete phl_temp_allocator;
        phl_temp_allocator = nullptr;
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.counters["hidden"] = hidden;
    state.SetItemsProcessed(state.iterations() * nodes);
    obri_test::lose_scene(scene);
    terminate_kernel();
}

BENCHMARK(BM_visibility_of_nodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
