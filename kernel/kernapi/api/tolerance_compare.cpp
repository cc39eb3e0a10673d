/*
 * Compares numbers, positions and directions with the shared tolerances. Two-sided scalar tests go
 * through strictly_within, and the direction tests on plain vectors normalise first and then use
 * the unit vector versions. The ordering tests leave a band of resmch in which two values count as
 * neither less nor greater.
 */
#include "kernel/kernapi/api/tolerance_compare.h"

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

// A value equal to tol is outside, and so is a NaN, which fails both comparisons.
bool strictly_within(double x, double tol) { return -tol < x && x < tol; }

}  // namespace

bool is_equal(double a, double b) { return strictly_within(a - b, resabs); }

bool is_equal(position const &a, position const &b) { return (a - b).len_sq() < resabs * resabs; }

bool is_equal(vector const &a, vector const &b) { return (a - b).len() < resabs; }

bool is_equal(unit_vector const &a, unit_vector const &b) { return (a - b).len() < resabs; }

bool are_parallel(unit_vector const &a, unit_vector const &b, int same_sense) {
    // For unit vectors this length is the sine of the angle, so opposite directions pass too; the
    // dot product below tells them apart.
    if ((a * b).len() >= resnor)
        return false;
    return !same_sense || a % b >= 0.0;
}

bool are_parallel(vector const &a, vector const &b, int same_sense) {
    return are_parallel(normalise(a), normalise(b), same_sense);
}

bool are_perpendicular(unit_vector const &a, unit_vector const &b) { return strictly_within(a % b, resnor); }

bool are_perpendicular(vector const &a, vector const &b) { return are_perpendicular(normalise(a), normalise(b)); }

bool is_zero(double x) { return strictly_within(x, resabs); }

bool is_zero(position const &p) {
    // This tests a box, not a ball: with each coordinate at 0.9 resabs the point is zero here,
    // though its distance from the origin is about 1.56 resabs.
    return strictly_within(p.x(), resabs) && strictly_within(p.y(), resabs) && strictly_within(p.z(), resabs);
}

bool is_zero(vector const &v) { return v.is_zero(resabs); }

bool is_zero(unit_vector const &v) { return v.is_zero(resabs); }

bool is_zero_mch(double x) { return strictly_within(x, resmch); }

bool is_zero_nor(double x) { return strictly_within(x, resnor); }

bool is_positive(double x) { return x > resmch; }

bool is_negative(double x) { return x < -resmch; }

bool is_less_than(double a, double b) { return a < b - resmch; }

bool is_greater_than(double a, double b) { return a > b + resmch; }

double get_resabs() { return resabs; }

double get_resnor() { return resnor; }

double get_resfit() { return resfit; }

double get_resmch() { return resmch; }
