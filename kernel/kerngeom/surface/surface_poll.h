#pragma once
// The interrupt poll shared by every surface evaluator: one process-wide counter; when it
// exceeds 1000 it goes back to 0 and the application's interrupt checker runs
// ("surface_evaluator"), which may raise. The check therefore runs once every 1001 counted
// calls; every other call costs one compare and one increment.

// Counted calls since the last check (constant-initialised to 0).
extern int surface_evaluator_poll_count;

// Resets the counter and runs the interrupt check (out of line: the rare path).
void surface_evaluator_check();

inline void surface_evaluator_poll() {
    if (surface_evaluator_poll_count > 1000)
        surface_evaluator_check();
    ++surface_evaluator_poll_count;
}
