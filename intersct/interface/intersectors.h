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

// The use count of a library that runs on the crossings library and solidcore, held by it as
// constant-initialised data (constinit crossings_user_start s;). Its first start starts both,
// both always, and ANDs their results into the start result, which is never set back (after
// one failed first start every later start answers 0); every start answers that result.
struct crossings_user_start {
    int use_count = 0;
    int start_result = 1;
};
int start_crossings_user(crossings_user_start &s);
// 0 (and nothing changes) when not started; the last stop stops both and answers whether
// both stopped.
int stop_crossings_user(crossings_user_start &s);

// Test hooks: replace the dependencies' start (and stop) calls; null restores the real ones.
void set_intersectors_dependencies(int (*kernel_start)(), int (*spline_start)(), int (*kernel_stop)(),
                                   int (*spline_stop)());
int intersectors_use_count();
