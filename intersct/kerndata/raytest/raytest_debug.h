#pragma once
// The debug module "raytest" of the ray tests: level 40 traces the box tests and the merges
// of hit lists.

#include "kernel/kernutil/debug/debug.h"

extern module_debug raytest_module_header;
