#pragma once
// The use-counted start and stop of the skinning library.

#include "kernel/kernapi/api/outcome.h"

// The first start starts boolkit, buildkit, crossings, solidcore and nurbkit, in that order,
// ANDing their answers into a result kept for every later start (never reset).
int initialize_skinning();
// 0 when not started; the last stop stops the same libraries and answers 1 ANDed with theirs.
int terminate_skinning();
outcome api_initialize_skinning();
outcome api_terminate_skinning();
