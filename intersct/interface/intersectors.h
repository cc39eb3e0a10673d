#pragma once
// Counted start and stop of the crossings library (logical results). Registrations are made at
// load by static objects; the first start only calls the registering units' anchors, so that
// every such unit is linked.

#include "kernel/kernapi/api/api_frame.h"

// The first call (use count 0) starts solidcore and nurbkit, both always, and ANDs their
// results into the start result, which is never reset; every call answers the start result.
int initialize_intersectors();
// FALSE (and nothing changes) when not started; the last stop stops solidcore and nurbkit.
int terminate_intersectors();

outcome api_initialize_intersectors();
outcome api_terminate_intersectors();

// Test hooks: replace the dependencies' start (and stop) calls; null restores the real ones.
void set_intersectors_dependencies(int (*kernel_start)(), int (*spline_start)(), int (*kernel_stop)(),
                                   int (*spline_stop)());
int intersectors_use_count();
