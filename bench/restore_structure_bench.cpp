// The cost of the structural pass of a restore: a model of 10,002 faces (1,667 copies of the
// block) restored from the text and the tagged binary form, with the pass and without it.

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/restored_structure.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/support/block_body.h"

namespace {

// A block has 6 faces, so 1,667 blocks give the 10,002 faces; the factor 6 in both
// SetItemsProcessed calls is the same count, which makes the reported rate one of faces per
// second.
constexpr int blocks = 1667;

// The saved model in each form, made once.
struct saved_model {
    std::string text, binary;
};

std::string file_bytes(FILE *fp) {
    // The length is taken from the current position, so the caller must hand over a file still
    // positioned at its end, as it is straight after a save. The string is cut to what fread
    // delivered, so a short read leaves no padding of zeros.
    fflush(fp);
    long n = ftell(fp);
    std::string s((size_t)n, '\0');
    rewind(fp);
    size_t got = fread(&s[0], 1, (size_t)n, fp);
    s.resize(got);
    return s;
}

saved_model const &model() {
    static saved_model const made = [] {
        saved_model m;
        logging_off_scope quiet;
        ENTITY_LIST list;
        for (int i = 0; i < blocks; ++i) {
            // The blocks stand on a grid 40 wide with a pitch of 3: i = 41 gives x = 3 and y = 3,
            // since i / 40 divides as integers. Each block is 2 by 1 in plan, so neighbours never
            // touch.
            double const x = 3.0 * (i % 40), y = 3.0 * (i / 40);
            list.add(obri_test::make_block_body(position(x, y, 0), position(x + 2, y + 1, 1)).body);
        }
        for (int text : {1, 0}) {
            FILE *fp = tmpfile();
            api_save_entity_list(fp, text, list);
            (text ? m.text : m.binary) = file_bytes(fp);
            fclose(fp);
        }
        // Only the bytes outlive this function. The entities go here, so that later rounds do not
        // run beside a second live copy of the model.
        for (int i = 0; i < list.count(); ++i)
            api_del_entity(list[i]);
        return m;
    }();
    return made;
}

void restore(benchmark::State &state, bool text, bool pass) {
    // The first call to model() builds and saves the blocks, so it has to come before the timed
    // loop; later calls return the same strings.
    std::string const &bytes = text ? model().text : model().binary;
    restored_structure_check const check = get_restored_structure_check();
    // A null check turns the pass off. The setting outlives this function, so the earlier pointer
    // is kept in check and put back at the end; otherwise a run without the pass would affect the
    // runs after it.
    set_restored_structure_check(pass ? check : nullptr);
    logging_off_scope quiet;
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    for (auto _ : state) {
        // Each restore leaves the position after the model, so every round has to start from the
        // beginning again.
        rewind(fp);
        ENTITY_LIST list;
        if (api_restore_entity_list(fp, text, list).error_number() != 0)
            state.SkipWithError("restore failed");
        // Deleting the restored entities is kept off the clock, so that the difference between the
        // runs is that of the restore alone.
        state.PauseTiming();
        for (int i = 0; i < list.count(); ++i)
            api_del_entity(list[i]);
        state.ResumeTiming();
    }
    fclose(fp);
    set_restored_structure_check(check);
    state.SetItemsProcessed(state.iterations() * blocks * 6);
}

// The pass alone over the records of the same model, made in memory: every topology entity of
// each block, in the order a save would number them.
void pass_alone(benchmark::State &state) {
    logging_off_scope quiet;
    std::vector<ENTITY *> records;
    std::vector<BODY *> bodies;
    for (int i = 0; i < blocks; ++i) {
        double const x = 3.0 * (i % 40), y = 3.0 * (i / 40);
        obri_test::block_body b = obri_test::make_block_body(position(x, y, 0), position(x + 2, y + 1, 1));
        bodies.push_back(b.body);
        records.push_back(b.body);
        records.push_back(b.body->lump());
        records.push_back(b.body->lump()->shell());
        for (FACE *f : b.faces) {
            records.push_back(f);
            records.push_back(f->loop());
            COEDGE *c = f->loop()->start();
            // The coedges form a closed ring, so the walk stops on coming back to the start;
            // testing at the bottom lets the start itself be recorded.
            do {
                records.push_back(c);
                c = c->next();
            } while (c != f->loop()->start());
        }
        for (EDGE *e : b.edges)
            records.push_back(e);
        for (VERTEX *v : b.vertices)
            records.push_back(v);
    }
    for (auto _ : state)
        check_restored_structure(records.data(), (int)records.size());
    // The records also list the parts of each body, so deletion goes by the separate list of
    // bodies and not by the records.
    for (BODY *b : bodies)
        api_del_entity(b);
    state.SetItemsProcessed(state.iterations() * blocks * 6);
}

BENCHMARK(pass_alone)->Unit(benchmark::kMillisecond);
// The two flags are text, then pass.
BENCHMARK_CAPTURE(restore, text_with_pass, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(restore, text_without_pass, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(restore, binary_with_pass, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(restore, binary_without_pass, false, false)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The kernel must be up before any benchmark runs, because the bodies are built inside them.
    // The static model holds plain strings, so its destruction after terminate_kernel needs
    // nothing from the kernel.
    initialize_kernel();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    terminate_kernel();
    return 0;
}
