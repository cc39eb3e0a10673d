#pragma once
// What the side-by-side programs share: the rows whose answers differ (still timed, named at
// the end, the program then exits 2), a reporter keeping each row's fastest repetition in real
// and CPU time, and the table of ratios (OBRI time / peer time) printed from it.

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <cmath>

#include <map>
#include <string>
#include <vector>

namespace peer_rows {

inline std::map<std::string, std::string> &differences() {
    static std::map<std::string, std::string> d;
    return d;
}

inline void disagree(char const *row, std::string const &what) {
    if (differences().emplace(row, what).second)
        fprintf(stderr, "%s: %s\n", row, what.c_str());
}

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best, best_cpu;
    void ReportRuns(std::vector<Run> const &runs) override {
        for (Run const &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0)
                continue;
            std::string name = r.benchmark_name();
            name = name.substr(0, name.find("/repeats"));
            double const t = r.GetAdjustedRealTime(), c = r.GetAdjustedCPUTime();
            auto it = best.find(name);
            if (it == best.end() || t < it->second)
                best[name] = t;
            auto ic = best_cpu.find(name);
            if (ic == best_cpu.end() || c < ic->second)
                best_cpu[name] = c;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct ratio_row {
    char const *label, *mine, *theirs;
};

inline void print_ratios(ratio_reporter const &rep, std::vector<ratio_row> const &rows) {
    printf("\n%-40s %12s %12s %8s %10s\n", "row (fastest repetition)", "OBRI", "peer", "ratio", "CPU ratio");
    for (ratio_row const &r : rows) {
        auto a = rep.best.find(r.mine), b = rep.best.find(r.theirs);
        if (a != rep.best.end() && b != rep.best.end())
            printf("%-40s %12.4g %12.4g %8.3f %10.3f\n", r.label, a->second, b->second, a->second / b->second,
                   rep.best_cpu.at(r.mine) / rep.best_cpu.at(r.theirs));
    }
}

// Rows the peer has no equivalent of: OBRI's fastest repetition alone.
struct alone_row {
    char const *label, *mine;
};

inline void print_alone(ratio_reporter const &rep, std::vector<alone_row> const &rows) {
    for (alone_row const &r : rows) {
        auto a = rep.best.find(r.mine);
        if (a != rep.best.end())
            printf("%-40s %12.4g %12s\n", r.label, a->second, "none");
    }
}

// The differences, one a line; what the program answers: 0, or 2 when any row differs.
inline int report_differences() {
    for (auto const &d : differences())
        printf("answers differ: %s: %s\n", d.first.c_str(), d.second.c_str());
    return differences().empty() ? 0 : 2;
}

// One side of a row whose answer is one number: run(true) measures it once against the truth
// (what names the side and the quantity in the difference), then run(false) is timed.
template <class Run>
void time_checked(benchmark::State &state, char const *row, char const *what, Run run, double truth, double tol) {
    double const got = run(true);
    if (!(std::fabs(got - truth) < tol))
        disagree(row, std::string(what) + " " + std::to_string(got));
    for (auto _ : state)
        benchmark::DoNotOptimize(run(false));
}

// Runs the benchmarks named on the command line, prints the table of ratios and the differences,
// and answers what the program answers: 0, 2 when any row differs, 1 for arguments it does not know.
// Runs the benchmarks asked for, prints their tables by print(reporter) and answers 2 when the
// two sides' answers differed (1 for an unknown argument).
template <class Print>
int run_reported(int &argc, char **argv, Print print) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratio_reporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    print(rep);
    int const answer = report_differences();
    benchmark::Shutdown();
    return answer;
}

inline int run_rows(int &argc, char **argv, std::vector<ratio_row> const &rows) {
    return run_reported(argc, argv, [&](ratio_reporter const &rep) { print_ratios(rep, rows); });
}

}  // namespace peer_rows
