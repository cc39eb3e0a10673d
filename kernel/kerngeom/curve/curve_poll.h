#pragma once
// The interrupt poll shared by every curve evaluator: one process-wide counter; when it exceeds
// 1000 it goes back to 0 and the application's interrupt checker runs ("curve_evaluator"),
// which may raise. The check therefore runs once every 1001 polling calls; every other call
// costs one compare and one increment.

// The counter of polling calls since the last check (constant-initialised to 0).
extern int curve_evaluator_count;

// Resets the counter and runs the interrupt check (out of line: the rare path).
void curve_evaluator_check();

inline void curve_evaluator_poll() {
    if (curve_evaluator_count > 1000)
        curve_evaluator_check();
    ++curve_evaluator_count;
}
