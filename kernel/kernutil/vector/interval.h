#pragma once
// interval: a real interval bounded at both ends, at one end or at neither.
// Fields in order: start, end, kind (a 32-bit integer). A bound that the kind declares missing
// still occupies its field but has no meaning. An interval is empty when it is finite and its
// start exceeds its end; the default interval is empty (start 1, end 0, finite).
//
// The null interval (NULL_REF) stands for the whole real line: its sentinel is an infinite
// interval, `>>` answers true for it and debug writes "NULL".
// Containment and overlap are judged within resabs, equality within resnor.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"

enum interval_type : int32_t {
    unknown_interval = 0,       // only as a constructor argument
    finite_interval = 1,        // [start, end]
    finite_below_interval = 2,  // [start, +inf)
    finite_above_interval = 3,  // (-inf, end]
    infinite_interval = 4       // (-inf, +inf)
};

class interval {
    double start_;
    double end_;
    interval_type type_;

public:
    // The default empty interval: start 1, end 0, finite.
    constexpr interval() : start_(1.0), end_(0.0), type_(finite_interval) {}
    // [v, v].
    constexpr interval(double v) : start_(v), end_(v), type_(finite_interval) {}
    // Finite, start the smaller and end the larger of a and b.
    constexpr interval(double a, double b)
        : start_(a < b ? a : b), end_(a < b ? b : a), type_(finite_interval) {}
    // Either bound may be NULL_REF (omitted):
    //   k = 0: both gives finite sorted; only lo finite below (end 0); only hi finite above
    //          (start 1); neither infinite (start 1, end 0).
    //   k != 0: the kind is k; both: start lo, end hi (swapped for k = 1 when lo > hi); only
    //          lo: start = end = lo; only hi: start = end = hi; neither: start 1, end 0.
    interval(interval_type k, double const &lo, double const &hi);

private:
    // Start, end and kind as they are.
    constexpr interval(double s, double e, interval_type k) : start_(s), end_(e), type_(k) {}
    friend constexpr interval unbounded_interval();

public:
    double start_pt() const { return start_; }
    double end_pt() const { return end_; }
    interval_type type() const { return type_; }

    bool finite() const { return type_ == finite_interval; }
    bool infinite() const { return type_ == infinite_interval; }
    bool finite_below() const { return type_ == finite_below_interval; }
    bool finite_above() const { return type_ == finite_above_interval; }
    bool bounded() const { return finite(); }
    bool unbounded() const { return !finite(); }
    bool bounded_below() const { return type_ == finite_interval || type_ == finite_below_interval; }
    bool bounded_above() const { return type_ == finite_interval || type_ == finite_above_interval; }
    bool unbounded_below() const { return type_ == infinite_interval || type_ == finite_above_interval; }
    bool unbounded_above() const { return type_ == infinite_interval || type_ == finite_below_interval; }
    bool empty() const { return type_ == finite_interval && start_ > end_; }
    bool scalar() const { return type_ == finite_interval && start_ == end_; }

    // These three use the stored bounds whatever the kind.
    double mid_pt() const { return (start_ + end_) * 0.5; }
    double interpolate(double t) const { return (1.0 - t) * start_ + t * end_; }
    // -1 for an empty interval, -2 for one that is not finite, else end - start.
    double length() const {
        if (empty())
            return -1.0;
        if (!finite())
            return -2.0;
        return end_ - start_;
    }

    // In place: kinds 2 and 3 exchanged, then (unless empty or infinite) [-end, -start].
    void negate();

    // "NULL" for the null interval, "empty", else start (or "inf") " : " end (or "inf").
    void debug(FILE *fp) const;

    interval &operator+=(double x) {
        start_ += x;
        end_ += x;
        return *this;
    }
    interval &operator-=(double x) {
        start_ -= x;
        end_ -= x;
        return *this;
    }
    interval &operator+=(interval const &j);
    interval &operator-=(interval const &j);
    interval &operator*=(double x);
    interval &operator/=(double x);
    // Union: the smallest interval containing both.
    interval &operator|=(interval const &j);
    // Intersection; a gap of at most resabs becomes its mid point.
    interval &operator&=(interval const &j);

    friend interval operator-(interval const &i);
    friend interval operator-(double x, interval const &i);
};

template <>
interval &null_ref_object<interval>();

// The unbounded interval as interval(infinite_interval, NULL_REF, NULL_REF) makes it (start 1,
// end 0, kind infinite); constexpr, so constant-initialised objects can hold it.
constexpr interval unbounded_interval() { return interval(1.0, 0.0, infinite_interval); }

inline interval operator+(interval const &i, double x) {
    interval r(i);
    r += x;
    return r;
}
inline interval operator+(double x, interval const &i) {
    interval r(i);
    r += x;
    return r;
}
inline interval operator-(interval const &i, double x) {
    interval r(i);
    r -= x;
    return r;
}
// x - end, x - start; kinds 2 and 3 exchanged.
interval operator-(double x, interval const &i);
// Empty or infinite: a copy; else [-end, -start] with kinds 2 and 3 exchanged.
interval operator-(interval const &i);

inline interval operator+(interval const &i, interval const &j) {
    interval r(i);
    r += j;
    return r;
}
inline interval operator-(interval const &i, interval const &j) {
    interval r(i);
    r -= j;
    return r;
}
inline interval operator*(interval const &i, double x) {
    interval r(i);
    r *= x;
    return r;
}
inline interval operator*(double x, interval const &i) {
    interval r(i);
    r *= x;
    return r;
}
inline interval operator/(interval const &i, double x) {
    interval r(i);
    r /= x;
    return r;
}
inline interval operator|(interval const &i, interval const &j) {
    interval r(i);
    r |= j;
    return r;
}
inline interval operator&(interval const &i, interval const &j) {
    interval r(i);
    r &= j;
    return r;
}

// Overlap within resabs (strict: first.end + resabs > second.start); false when either is empty.
int operator&&(interval const &i, interval const &j);
// x lies in i within resabs; true for the null interval, false for an empty one.
inline bool operator>>(interval const &i, double x) {
    if (is_null_ref(i))
        return true;
    if (i.empty())
        return false;
    if (i.bounded_below() && i.start_pt() - resabs > x)
        return false;
    if (i.unbounded_above())
        return true;
    return x <= i.end_pt() + resabs;
}
inline bool operator<<(double x, interval const &i) { return i >> x; }
// j lies in i within resabs; true when i is null, false when j is null.
bool operator>>(interval const &i, interval const &j);
inline bool operator<<(interval const &j, interval const &i) { return i >> j; }
// Same kind and the existing bounds within resnor.
bool operator==(interval const &i, interval const &j);
inline bool operator!=(interval const &i, interval const &j) { return !(i == j); }

// Ordering: no tolerance, false whenever a bound they need is missing.
inline bool operator<(interval const &i, double x) { return i.bounded_above() && i.end_pt() < x; }
inline bool operator<(double x, interval const &i) { return i.bounded_below() && x < i.start_pt(); }
inline bool operator<(interval const &i, interval const &j) {
    return i.bounded_above() && j.bounded_below() && i.end_pt() < j.start_pt();
}
inline bool operator>(interval const &i, double x) { return i.bounded_below() && i.start_pt() > x; }
inline bool operator>(double x, interval const &i) { return i.bounded_above() && x > i.end_pt(); }
inline bool operator>(interval const &i, interval const &j) {
    return i.bounded_below() && j.bounded_above() && i.start_pt() > j.end_pt();
}
inline bool operator<=(interval const &i, double x) { return i.bounded_above() && i.end_pt() <= x; }
inline bool operator<=(double x, interval const &i) { return i.bounded_below() && x <= i.start_pt(); }
inline bool operator<=(interval const &i, interval const &j) {
    return i.bounded_above() && j.bounded_below() && i.end_pt() <= j.start_pt();
}
inline bool operator>=(interval const &i, double x) { return i.bounded_below() && i.start_pt() >= x; }
inline bool operator>=(double x, interval const &i) { return i.bounded_above() && x >= i.end_pt(); }
inline bool operator>=(interval const &i, interval const &j) {
    return i.bounded_below() && j.bounded_above() && i.start_pt() >= j.end_pt();
}
