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

// Test hooks. The start hook is told each dependency's name ("boolkit", "buildkit",
// "crossings", "solidcore", "nurbkit") as the first start starts it; an answer of 0 counts as
// that start failing. Answers the hook it replaces.
using skinning_start_hook = int (*)(char const *name);
skinning_start_hook set_skinning_start_hook(skinning_start_hook hook);
// The combined start result; reset non-zero sets it back to 1 after answering (only a test that
// made a start fail does, to give the process back as it found it).
int skinning_start_result(int reset = 0);
