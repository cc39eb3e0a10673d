#include "kernel/kernutil/vector/constants.h"

// Both are constant-initialised: they hold their values before any static initialiser runs.
constinit double null = 1e37;
// The correctly rounded square root of 1e37 (0x1.5f1556383beaep+61); a test checks it equals
// sqrt(null).
constinit double d3_large_value = 3.1622776601683794e+18;
