/*
 * Answers each value unchanged, and stops the build where double or float is not the 8-byte or
 * 4-byte IEEE form.
 */
#include "kernel/kernutil/fileio/byte_order.h"

#include <limits>

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8, "IEEE doubles");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "IEEE floats");

long byte_swap_long(long v) { return v; }
double byte_swap_double(double v) { return v; }
float byte_swap_float(float v) { return v; }
