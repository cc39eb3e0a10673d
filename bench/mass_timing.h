#pragma once
// The timed calls of the mass and area property rows (massprop_bench and the peer comparison):
// one body's volume properties projected on z = 0, or its area properties, at an accuracy.

#include <benchmark/benchmark.h>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerngeom/surface/plane.h"

namespace mass_timing {

inline void time_mass(benchmark::State &state, BODY *body, double accuracy) {
    plane const proj(position(0, 0, 0), unit_vector(0, 0, 1));
    for (auto _ : state) {
        API_NOP_BEGIN
            int count = 0;
            benchmark::DoNotOptimize(body_mass_pr(body, proj, 0, accuracy, count));
        API_NOP_END
    }
}

inline void time_area(benchmark::State &state, BODY *body, double accuracy) {
    for (auto _ : state) {
        API_NOP_BEGIN
            double achieved = 0;
            benchmark::DoNotOptimize(body_area_prop(body, accuracy, achieved));
        API_NOP_END
    }
}

}  // namespace mass_timing
