#pragma once
// Counted start and stop of the offsetting library. Registrations are made at load by static
// objects; starting and stopping neither makes nor undoes them.

#include "kernel/kernapi/api/outcome.h"

// The first call (use count 0) starts boolkit, crossings, solidcore and nurbkit in that order,
// each always, and ANDs their results into the start result, which is never reset (after one
// failed first start every later start answers 0); then the attribute anchor. Every call
// answers the start result.
int initialize_offsetting();
// 0 (and nothing changes) when not started; 1 while starts remain; the last stop stops the
// four in the same order, each always, and answers whether all four stopped.
int terminate_offsetting();

// The frames around the two: a result of 0 becomes API_FAILED.
outcome api_initialize_offsetting();
outcome api_terminate_offsetting();

// Test hooks: stand-ins for the dependencies' starts and stops, in the order boolkit,
// crossings, solidcore, nurbkit; null restores the real ones.
struct offsetting_dependencies {
    int (*start[4])();
    int (*stop[4])();
};
void set_offsetting_dependencies(offsetting_dependencies const *deps);
int offsetting_use_count();
