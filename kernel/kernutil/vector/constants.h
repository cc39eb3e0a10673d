#pragma once
// Named constants of the whole system.

// π as this system uses it: the double 3.1415926535898, not the nearest double to π. Angle
// ranges, periods and wraps compare against these values (never M_PI).
constexpr double PI = 3.1415926535898;
constexpr double TWO_PI = 6.2831853071796;
constexpr double HALF_PI = 1.5707963267949;
// π/2 as the full double, for VEC_acute_angle's test.
constexpr double HALF_PI_FULL = 1.5707963267948966;

// The marker of a missing or unbounded value (a coordinate or parameter not set): 1e37,
// always compared for exact equality. Exported, process-wide.
extern double null;
// The square root of null (about 3.16e18), for quantities that will be squared. Exported,
// constant-initialised (a literal) so that every static initialiser can read both.
extern double d3_large_value;
