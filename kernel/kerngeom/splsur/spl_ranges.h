#pragma once

// The u and v ranges a procedural spline surface keeps beside its approximating spline: they
// follow the spline through shifts, appends and splits.

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs3_surface.h"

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
