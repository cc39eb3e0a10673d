// Speed of building the view model: 100 cylinders (two planar caps and a side each) and 50
// blocks, 500 planar and 100 cylindrical faces in all, placed apart and seen obliquely, so
// that every side gets two silhouette lines. Each pass builds the model in a fresh arena and
// rolls back the silhouette edges it made. The counters are the model's sizes after one pass.

#include <benchmark/benchmark.h>

#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

void forget_model() {
    delete_list_of_hedges();
    delete_list_of_sedges();
    delete_list_of_nodes();
    delete_list_of_hfaces();
    delete_list_of_sfaces();
    delete_list_of_sloops();
    delete_list_of_cosedges();
}

void BM_create_view_model(benchmark::State &state) {
    initialize_kernel();
    std::vector<BODY *> bodies;
    ENTITY_LIST faces, wires;
    open_bulletin_board(0);
    for (int i = 0; i < 100; ++i) {
        transf const at = translate_transf(vector(3.0 * (i % 10), 3.0 * (i / 10), 0));
        obri_test::round_body c = obri_test::make_cylinder_body(1.0, 2.0, &at);
        bodies.push_back(c.body);
        for (FACE *f : c.faces)
            faces.add(f);
    }
    for (int i = 0; i < 50; ++i) {
        position const low(3.0 * (i % 10), 3.0 * (i / 10), 5);
        obri_test::block_body b = obri_test::make_block_body(low, low + vector(1, 2, 1));
        bodies.push_back(b.body);
        for (FACE *f : b.faces)
            faces.add(f);
    }
    close_bulletin_board(1, 0);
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
        forget_model();
        delete phl_temp_allocator;
        phl_temp_allocator = nullptr;
    }
    state.counters["hedges"] = hedges;
    state.counters["sfaces"] = sfaces;
    state.SetItemsProcessed(state.iterations() * faces.count());
    open_bulletin_board(0);
    for (BODY *b : bodies)
        b->lose();
    close_bulletin_board(1, 0);
    terminate_kernel();
}

BENCHMARK(BM_create_view_model)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
