#pragma once

// What the spline surfaces defined by curves (the revolved and the summed surface) share: the u
// and v ranges they keep beside the approximating spline, which follow the spline through
// shifts, appends and splits; comparing, tracing and fitting their curves; storage for their
// curves' derivatives. The discontinuity records' saved form and their rebuild serve every
// spline surface kind.

#include <stdio.h>

#include <vector>

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

class curve;

// Moves range by d, then the spline by base_shift(d).
template <class BaseShift>
void shift_spl_range(interval &range, double d, BaseShift base_shift) {
    range += d;
    base_shift(d);
}

// Appends other's spline by base_append(other); where other is an S too, self's range (the
// member range) grows by other's, taken before the spline append.
template <class S, class BaseAppend>
void append_spl_range(S &self, spl_sur &other, interval S::*range, BaseAppend base_append) {
    S const *s = dynamic_cast<S const *>(&other);
    interval const theirs = s != nullptr ? s->*range : interval();
    base_append(other);
    if (s != nullptr)
        self.*range = self.*range | theirs;
}

// The spline's period in one direction, taken before a split changes it.
struct spl_split_period {
    bool periodic = false;
    double period = 0.0;

    // The split left one piece, self, opened at the split: it now runs once round from there.
    bool opened(spl_sur const *self, spl_sur *const pieces[2]) const {
        return periodic && pieces[0] == nullptr && pieces[1] == self;
    }
};

inline spl_split_period spl_split_period_u(bs3_surface s) {
    spl_split_period p;
    p.periodic = s != nullptr && bs3_surface_periodic_u(s);
    p.period = p.periodic ? bs3_surface_range_u(s).length() : 0.0;
    return p;
}

inline spl_split_period spl_split_period_v(bs3_surface s) {
    spl_split_period p;
    p.periodic = s != nullptr && bs3_surface_periodic_v(s);
    p.period = p.periodic ? bs3_surface_range_v(s).length() : 0.0;
    return p;
}

// A range split at t: lower keeps its start up to t, upper runs from t to the old end. Returns
// the range before the split.
inline interval split_spl_range(interval &lower, interval &upper, double t) {
    interval const whole = lower;
    lower = interval(whole.start_pt(), t);
    upper = interval(t, whole.end_pt());
    return whole;
}

// Both discontinuity records, for readers from version 300 on.
void save_spl_discontinuities(discontinuity_info const &ud, discontinuity_info const &vd);

// Both records emptied and made aperiodic, ready for a rebuild or the saved records.
void clear_spl_discontinuities(discontinuity_info &ud, discontinuity_info &vd);

// The records save_spl_discontinuities wrote, where the file holds them.
void restore_spl_discontinuities(discontinuity_info &ud, discontinuity_info &vd);

// A curve's discontinuities of the first three orders added to d; a null curve adds none.
void add_spl_curve_discontinuities(discontinuity_info &d, curve const *c);

// The ranges' saved form, after the kind's own data: both ranges, then both discontinuity
// records.
void save_spl_ranges(interval const &u, interval const &v, discontinuity_info const &ud, discontinuity_info const &vd);

// The two halves of reading back what save_spl_ranges wrote: the ranges, with the discontinuity
// records cleared for a rebuild; then restore_spl_discontinuities.
void read_spl_ranges(interval &u, interval &v, discontinuity_info &ud, discontinuity_info &vd);

// Reads back what save_spl_ranges wrote; rebuild() makes the spline over the ranges read, before
// the saved discontinuities replace what it found.
template <class Rebuild>
void restore_spl_ranges(interval &u, interval &v, discontinuity_info &ud, discontinuity_info &vd, Rebuild rebuild) {
    read_spl_ranges(u, v, ud, vd);
    rebuild();
    restore_spl_discontinuities(ud, vd);
}

// The ranges' trace, each on a line of its own after lead.
void spl_debug_ranges(char const *lead, interval const &u, interval const &v, FILE *fp);

// Both ends the same, to the bit.
inline bool spl_same_range(interval const &a, interval const &b) {
    return a.start_pt() == b.start_pt() && a.end_pt() == b.end_pt();
}

// The spline's periodic directions marked in the discontinuity records, after it is made.
void mark_spl_periodic(bs3_surface s, discontinuity_info &u, discontinuity_info &v);

// Both null, the same object, or equal by T's own comparison.
template <class T>
bool spl_same_or_equal(T const *a, T const *b) {
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}

// Both null, the same object, or equal curves.
bool spl_same_curve(curve const *a, curve const *b);

// The normal and curvatures of the other side: the normal, both curvatures and the second
// direction turned (each where it is asked for).
void spl_turn_over(unit_vector &normal, surf_princurv &curv);

// A trace's leader extended by one tab.
std::vector<char> spl_tabbed(char const *leader);

// A curve's trace: NULL, its kind's name (brief) or its whole trace one tab further in.
void spl_debug_curve(curve const *c, char const *lead, int brief, FILE *fp);

// For U = W / len (len = U·W) and the first n derivatives W[0..n-1] of W: those of U, out[0..2]
// (zero past n), each level from differentiating len·U = W.
void spl_unit_rates(vector const &U, double len, vector const *W, int n, vector *out);

// Owns a B-spline curve for the length of a fit.
struct spl_fit_curve {
    bs3_curve c = nullptr;
    explicit spl_fit_curve(bs3_curve x) : c(x) {}
    spl_fit_curve(spl_fit_curve const &) = delete;
    spl_fit_curve &operator=(spl_fit_curve const &) = delete;
    ~spl_fit_curve() { bs3_curve_delete(c); }
};

// nd derivative vectors, zeroed, and a slot pointing at each, for a curve's evaluate: up to five
// live here, longer requests get storage for the call.
class spl_deriv_slots {
    static int const local = 5;
    vector here_[local];
    vector *here_slots_[local];
    std::vector<vector> more_;
    std::vector<vector *> more_slots_;
    vector *values_;
    vector **slots_;

public:
    explicit spl_deriv_slots(int nd);
    spl_deriv_slots(spl_deriv_slots const &) = delete;
    spl_deriv_slots &operator=(spl_deriv_slots const &) = delete;
    vector *values() const { return values_; }
    vector **slots() const { return slots_; }
};
