#pragma once
// Moving a parameter by whole periods: by one division, however far it lies, and not at all
// for a period that is not above 0 (or a value that is not finite).

// t less the fewest whole periods that bring it to at most limit (t itself when it is there).
double shift_down_to(double t, double limit, double period);
// t plus the fewest whole periods that bring it to at least limit.
double shift_up_to(double t, double limit, double period);
// A period the shifts can use: above 0 and finite.
bool usable_period(double period);

class curve;
class parameter;

// 1 when t lies within resabs of [start, end]. Failing that, on a periodic curve t is moved by
// whole periods to just past the nearer end of the range (by which the answer is found), and left
// alone on any other.
int param_in_range(parameter &t, double start, double end, curve const *c);
