/*
 * Keeps the parameters in one array that the three counts alone divide into groups, so an
 * insertion, removal or split must move values and adjust the right count together. Probes go
 * through base_param and then find, whose index tells the group; adding, removing and testing rest
 * on that one search. The period takes part in it, so it has to be set before values are added if
 * parameters a period apart are to count as the same. Saving writes the groups in the order 1, 2,
 * 3, and restore appends them in that order.
 */
#include "kernel/kerngeom/intcur/discontinuity_info.h"

#include <limits.h>
#include <string.h>

#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

discontinuity_info null_discontinuity_info;

double *copy_values(double const *v, int n) {
    if (n <= 0 || v == nullptr)
        return nullptr;
    double *out = new double[(size_t)n];
    memcpy(out, v, sizeof(double) * (size_t)n);
    return out;
}

void reverse_values(double *v, int n) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        double x = v[i];
        v[i] = v[j];
        v[j] = x;
    }
}

}  // namespace

template <>
discontinuity_info &null_ref_object<discontinuity_info>() {
    return null_discontinuity_info;
}

discontinuity_info::discontinuity_info()
    : n_first(0), n_second(0), n_third(0), values(nullptr), period_value(0.0) {}

discontinuity_info::discontinuity_info(discontinuity_info const &other)
    : n_first(0), n_second(0), n_third(0), values(nullptr), period_value(0.0) {
    if (is_null_ref(other))
        return;
    n_first = other.n_first;
    n_second = other.n_second;
    n_third = other.n_third;
    values = copy_values(other.values, other.total());
    period_value = other.period_value;
}

discontinuity_info::~discontinuity_info() { delete[] values; }

discontinuity_info &discontinuity_info::operator=(discontinuity_info const &other) {
    // Self-assignment has to leave here, since reset would free the very values to be copied.
    if (&other == this)
        return *this;
    reset();
    if (is_null_ref(other))
        return *this;
    n_first = other.n_first;
    n_second = other.n_second;
    n_third = other.n_third;
    values = copy_values(other.values, other.total());
    period_value = other.period_value;
    return *this;
}

void discontinuity_info::reset() {
    delete[] values;
    values = nullptr;
    n_first = n_second = n_third = 0;
}

// Periods at or below resnor become 0, which base_param tests for exactly as the mark of a
// definition without a period.
void discontinuity_info::set_periodic(double p) { period_value = p > resnor ? p : 0.0; }

int *discontinuity_info::count_of(int order) {
    switch (order) {
    case 1:
        return &n_first;
    case 2:
        return &n_second;
    case 3:
        return &n_third;
    default:
        return nullptr;
    }
}

// The pointer leads into the owned array, so a later add, reset or assignment can leave it
// dangling.
double const *discontinuity_info::discontinuities(int &n, int order) const {
    switch (order) {
    case 1:
        n = n_first;
        return n_first > 0 ? values : nullptr;
    case 2:
        n = n_second;
        return n_second > 0 ? values + n_first : nullptr;
    case 3:
        n = n_third;
        return n_third > 0 ? values + n_first + n_second : nullptr;
    default:
        n = 0;
        return nullptr;
    }
}

double discontinuity_info::base_param(double t) const {
    if (period_value == 0.0)
        return t;
    int start[3] = {0, n_first, n_first + n_second};
    int count[3] = {n_first, n_second, n_third};
    int have = 0;
    double tmin = 0.0;
    for (int g = 0; g < 3; ++g) {
        if (count[g] == 0)
            continue;
        double v = values[start[g]];
        if (!have || v < tmin)
            tmin = v;
        have = 1;
    }
    if (!have)
        return t;
    // The window stops a knot tolerance short of the full period so that a probe just under the
    // far seam comes down next to the smallest value, where find can match it. With smallest value
    // 1 and period 6, t = 7 becomes 1 and t = 0.5 becomes 6.5. The downward loop must come last: a
    // probe a hair below 1 goes up to nearly 7 and is then brought back.
    double hi = tmin + period_value - bs3_curve_knottol();
    while (t < tmin)
        t += period_value;
    while (t > hi)
        t -= period_value;
    return t;
}

int discontinuity_info::find(double t) const {
    int n = total();
    if (n == 0)
        return -1;
    double p = base_param(t), tol = bs3_curve_knottol();
    for (int i = 0; i < n; ++i)
        if (p - tol < values[i] && values[i] < p + tol)
            return i;
    return -1;
}

int discontinuity_info::discontinuous_at(double t) const {
    int i = find(t);
    if (i < 0)
        return 0;
    if (i < n_first)
        return 1;
    if (i < n_first + n_second)
        return 2;
    return 3;
}

void discontinuity_info::add_discontinuity(double t, int order) {
    int *count = count_of(order);
    if (count == nullptr || discontinuous_at(t) != 0)
        return;
    int n = total();
    int begin = order == 1 ? 0 : order == 2 ? n_first : n_first + n_second;
    int end = begin + *count;
    int at = begin;
    while (at < end && values[at] < t)
        ++at;
    double *grown = new double[(size_t)n + 1];
    for (int i = 0; i < at; ++i)
        grown[i] = values[i];
    grown[at] = t;
    // Everything from the insertion point on moves up one place, later groups included. With
    // groups {1, 4} and {2}, adding 3 at order 2 gives at = 3 and the array 1, 4, 2, 3.
    for (int i = at; i < n; ++i)
        grown[i + 1] = values[i];
    delete[] values;
    values = grown;
    ++*count;
}

void discontinuity_info::remove_discontinuity(double t) {
    int i = find(t);
    if (i < 0)
        return;
    int n = total();
    // The group is found from the index while the counts still describe the full array. The values
    // then close the gap, and the array keeps its allocated size.
    if (i < n_first)
        --n_first;
    else if (i < n_first + n_second)
        --n_second;
    else
        --n_third;
    for (int k = i; k + 1 < n; ++k)
        values[k] = values[k + 1];
}

void discontinuity_info::merge(discontinuity_info const &other) {
    if (is_null_ref(other) || &other == this)
        return;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *v = other.discontinuities(n, order);
        for (int i = 0; i < n; ++i)
            add_discontinuity(v[i], order);
    }
}

void discontinuity_info::shift(double d) {
    int n = total();
    for (int i = 0; i < n; ++i)
        values[i] += d;
}

void discontinuity_info::reparam(double a, double b) {
    int n = total();
    for (int i = 0; i < n; ++i)
        values[i] = a * values[i] + b;
    // A reversing map turns each group round; put it back in increasing order.
    if (a < 0.0) {
        // With a = -1 and b = 0 the group {1, 4} has become -1, -4 and is turned round to -4, -1.
        reverse_values(values, n_first);
        reverse_values(values + n_first, n_second);
        reverse_values(values + n_first + n_second, n_third);
    }
}

void discontinuity_info::negate() { reparam(-1.0, 0.0); }

discontinuity_info discontinuity_info::split(double t) {
    // t itself goes to neither part, as it becomes an end of both.
    remove_discontinuity(t);
    discontinuity_info below;
    double cut = t - bs3_curve_knottol();
    int start[3] = {0, n_first, n_first + n_second};
    int count[3] = {n_first, n_second, n_third};
    int kept[3] = {0, 0, 0};
    int out = 0;
    for (int g = 0; g < 3; ++g) {
        int i = 0;
        while (i < count[g] && values[start[g] + i] < cut) {
            below.add_discontinuity(values[start[g] + i], g + 1);
            ++i;
        }
        // Values kept are packed towards the front in place; out cannot pass the value being read.
        // From {1, 4} and {2, 5} split at 3, below receives {1} and {2}, and this array becomes 4,
        // 5 with counts 1, 1, 0.
        for (; i < count[g]; ++i) {
            values[out++] = values[start[g] + i];
            ++kept[g];
        }
    }
    n_first = kept[0];
    n_second = kept[1];
    n_third = kept[2];
    if (out == 0) {
        delete[] values;
        values = nullptr;
    }
    return below;
}

void discontinuity_info::save() const {
    int const counts[3] = {n_first, n_second, n_third};
    int at = 0;
    for (int g = 0; g < 3; ++g) {
        write_int(counts[g]);
        for (int i = 0; i < counts[g]; ++i)
            write_real(values[at++]);
        write_newline(1);
    }
}

void discontinuity_info::restore() {
    for (int g = 0; g < 3; ++g) {
        int n = read_int();
        if (n <= 0)
            continue;
        int before = total();
        if (n > INT_MAX - before) {
            // More values than the counts can hold.
            sys_error(RESTORE_NO_INT);
            return;
        }
        // Nothing is sized from the count: the values are gathered as they arrive, so a
        // damaged count ends at the end of the file, not in an allocation.
        std::vector<double> read;
        for (int i = 0; i < n; ++i)
            read.push_back(read_real());
        // Appending at the end puts a group right behind the lower orders, which holds because the
        // groups are read in order 1 to 3.
        double *grown = new double[(size_t)before + read.size()];
        for (int i = 0; i < before; ++i)
            grown[i] = values[i];
        for (size_t i = 0; i < read.size(); ++i)
            grown[before + i] = read[i];
        delete[] values;
        values = grown;
        *count_of(g + 1) += n;
    }
}
