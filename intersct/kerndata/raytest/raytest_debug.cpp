/*
 * Defines the debug module whose level gates the ray tests' tracing.
 */
#include "intersct/kerndata/raytest/raytest_debug.h"

module_debug raytest_module_header("raytest");
