/*
 * Guards the api functions' arguments, each check testing one condition and reporting through
 * sys_error. The double checks differ in how they treat their limit: the length checks let a value
 * equal to the tolerance pass, while the non-zero and positive value checks reject it. The int
 * overloads compare exactly and take no tolerance.
 */
#include "kernel/kernapi/api/api_check.h"

#include <math.h>
#include <string.h>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

// A null name matches no word, so the callers fall through to their general error.
bool named(char const *name, char const *word) { return name != nullptr && strcmp(name, word) == 0; }

}  // namespace

void check_array_exists(ENTITY **array) {
    if (array == nullptr)
        sys_error(NULL_ARRAY);
}

void check_array_length(int n) {
    if (n == 0)
        sys_error(EMPTY_ARRAY);
}

void check_entity(ENTITY const *e) {
    if (e == nullptr)
        sys_error(NULL_ENTITY);
}

void check_delta(DELTA_STATE const *ds) {
    if (ds == nullptr)
        sys_error(NULL_DELTA);
}

void check_stream(HISTORY_STREAM const *hs) {
    if (hs == nullptr)
        sys_error(NULL_STREAM);
}

void check_law(law const *l) {
    if (l == nullptr)
        sys_error(NULL_LAW);
}

void check_string(char const *s, char const *) {
    if (s == nullptr)
        sys_error(NULL_STR);
}

void check_file(FILE const *f, char const *) {
    if (f == nullptr)
        sys_error(NULL_FILE);
}

// The return after the error keeps identity() from being called through a null pointer, whatever
// sys_error does.
void check_entity_type(ENTITY const *e, int level, int type) {
    if (e == nullptr) {
        sys_error(NULL_ENTITY);
        return;
    }
    if (e->identity(level) != type)
        sys_error(NOT_CORRECT_TYPE);
}

// levels and types are read in pairs, and one matching pair is enough. With n = 0 nothing can
// match, so the type error is raised.
void check_entity_types(ENTITY const *e, int n, int const *levels, int const *types) {
    if (e == nullptr) {
        sys_error(NULL_ENTITY);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (e->identity(levels[i]) == types[i])
            return;
    sys_error(NOT_CORRECT_TYPE);
}

void check_3sides(int n) {
    if (n < 3)
        sys_error(TOO_FEW_SIDES);
}

// Both vectors are made unit length first, so the test depends on the angle alone: (10,0,0) and
// (0,0,3) give 0 and pass, (1,0,0) and (1,1,0) give about 0.71 and fail.
void check_vector_perp(vector const &a, vector const &b) {
    unit_vector ua(a.x(), a.y(), a.z());
    unit_vector ub(b.x(), b.y(), b.z());
    double dot = ua.x() * ub.x() + ua.y() * ub.y() + ua.z() * ub.z();
    if (fabs(dot) > resnor)
        sys_error(VECTORS_NOT_PERP);
}

// Zero and positive values below resabs count as not positive. The negated comparison lets a NaN
// through.
void check_pos_length(double x, char const *name) {
    if (!(x < resabs))
        return;
    if (named(name, "width"))
        sys_error(NON_POS_WIDTH);
    else if (named(name, "depth"))
        sys_error(NON_POS_DEPTH);
    else if (named(name, "height"))
        sys_error(NON_POS_HEIGHT);
    else if (named(name, "rad1"))
        sys_error(NON_POS_RAD1);
    else if (named(name, "rad2"))
        sys_error(NON_POS_RAD2);
    else
        sys_error(NON_POS_LENGTH);
}

// Slightly negative values, down to and including -resabs, are taken as zero and pass.
void check_non_neg_length(double x, char const *name) {
    if (!(x < -resabs))
        return;
    sys_error(named(name, "top") ? NON_NEG_TOP : NON_NEG_LENGTH);
}

void check_non_zero_length(double x, char const *name) {
    if (!(fabs(x) < resabs))
        return;
    if (named(name, "distance"))
        sys_error(ZERO_DISTANCE);
    else if (named(name, "normal"))
        sys_error(ZERO_NORMAL);
    else
        sys_error(ZERO_LENGTH);
}

// Measures against the fitting tolerance resfit instead of resabs, and so has errors of its own
// for a value that is too small.
void check_resfit_pos_length(double x, char const *name) {
    if (!(x < resfit))
        return;
    if (named(name, "rad1"))
        sys_error(SMALL_RAD1);
    else if (named(name, "rad2"))
        sys_error(SMALL_RAD2);
    else
        sys_error(SMALL_LENGTH);
}

// Both ends belong to the range: with 0 and 1, x = 1 passes.
void check_range(double low, double high, double x, char const *) {
    if (x < low || x > high)
        sys_error(VALUE_OUT_RANGE);
}

void check_non_neg_value(double x, char const *, double tol) {
    if (x < -tol)
        sys_error(VALUE_NEGATIVE);
}

// Written as a negated "greater than", so a NaN raises the error as well.
void check_non_zero_value(double x, char const *, double tol) {
    if (!(fabs(x) > tol))
        sys_error(VALUE_ZERO);
}

// With tol = 0.01, x = 0.01 raises the error and 0.02 passes.
void check_pos_value(double x, char const *, double tol) {
    if (!(x > tol))
        sys_error(VALUE_NOT_POSITIVE);
}

void check_range(int low, int high, int x, char const *) {
    if (x < low || x > high)
        sys_error(VALUE_OUT_RANGE);
}

void check_non_neg_value(int x, char const *) {
    if (x < 0)
        sys_error(VALUE_NEGATIVE);
}

void check_non_zero_value(int x, char const *) {
    if (x == 0)
        sys_error(VALUE_ZERO);
}

void check_pos_value(int x, char const *) {
    if (x <= 0)
        sys_error(VALUE_NOT_POSITIVE);
}
