#pragma once
// Numbers, positions and directions compared against the process-wide tolerances, and the
// tolerances themselves. Every bound is strict.

class position;
class unit_vector;
class vector;

// -resabs < a - b < resabs.
bool is_equal(double a, double b);
// Squared distance below resabs².
bool is_equal(position const &a, position const &b);
// |a - b| < resabs.
bool is_equal(vector const &a, vector const &b);
bool is_equal(unit_vector const &a, unit_vector const &b);

// |a × b| < resnor; with same_sense set also a · b >= 0.
bool are_parallel(unit_vector const &a, unit_vector const &b, int same_sense = 0);
// As above on the normalised vectors (a null vector is parallel to everything).
bool are_parallel(vector const &a, vector const &b, int same_sense = 0);
// -resnor < a · b < resnor.
bool are_perpendicular(unit_vector const &a, unit_vector const &b);
bool are_perpendicular(vector const &a, vector const &b);

// -resabs < x < resabs.
bool is_zero(double x);
// Each coordinate strictly within resabs of 0.
bool is_zero(position const &p);
// The vector's own zero test with resabs.
bool is_zero(vector const &v);
bool is_zero(unit_vector const &v);
// Within resmch (resnor) of 0, strictly.
bool is_zero_mch(double x);
bool is_zero_nor(double x);
// x > resmch; x < -resmch.
bool is_positive(double x);
bool is_negative(double x);
// a < b - resmch; a > b + resmch.
bool is_less_than(double a, double b);
bool is_greater_than(double a, double b);

double get_resabs();
double get_resnor();
double get_resfit();
double get_resmch();
