// Throughput of the save-file streams: a million doubles or record references written to a
// scratch file and read back, through the text and the tagged binary form.

#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>

#include <memory>

#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace {

constexpr int values = 1000000;

// The references flag picks what is written and read; the two loops must agree on it, as the
// reader has to ask for the same kind of value in the same order.
template <class Stream, bool references>
void write_then_read(benchmark::State &state) {
    save_version_number = restore_version_number = 300;
    for (auto _ : state) {
        FILE *fp = tmpfile();
        Stream out(fp);
        set_savres_file(&out);
        for (int i = 0; i < values; ++i) {
            // The pointers are just the loop index in disguise and are never followed; index 0 is
            // the null reference.
            if (references)
                write_pointer((void *)(intptr_t)i);
            else
                write_real(i * 0.37);
        }
        // Both streams share one FILE, and C requires a repositioning between writing and reading
        // it.
        rewind(fp);
        Stream in(fp);
        set_savres_file(&in);
        double sum = 0.0;
        for (int i = 0; i < values; ++i)
            sum += references ? (double)(intptr_t)read_pointer() : read_real();
        benchmark::DoNotOptimize(sum);
        // The current stream is a local object, so it is unset before the file closes and the
        // object goes.
        set_savres_file(nullptr);
        fclose(fp);
    }
    // Each value counts twice, once written and once read.
    state.SetItemsProcessed(state.iterations() * 2 * (int64_t)values);
}

BENCHMARK_TEMPLATE(write_then_read, QtxFile, false)->Name("text/doubles")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(write_then_read, QbxFile, false)->Name("binary/doubles")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(write_then_read, QtxFile, true)->Name("text/references")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(write_then_read, QbxFile, true)->Name("binary/references")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
