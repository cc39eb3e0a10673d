#pragma once
// par_box: a rectangle of a surface's parameter space, a u interval then a v interval
// The default box holds two default (empty) intervals.
//
// The null par_box (NULL_REF) is the unbounded parameter space: its sentinel holds two
// infinite intervals; it contains every point, overlaps every box and leaves an intersection
// unchanged. `b & c` with both null answers the box of two infinite intervals. `|`, `|=`, u_range(), v_range() and the shifts take no null box (u_range() and
// v_range() of it answer infinite intervals all the same).

#include <stdio.h>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"

class par_box {
    interval u_;
    interval v_;

public:
    constexpr par_box() : u_(), v_() {}
    // A point box [u, u] × [v, v].
    par_box(par_pos const &p) : u_(p.u), v_(p.v) {}
    // Each axis the finite interval between the two values, sorted.
    par_box(par_pos const &p, par_pos const &q) : u_(p.u, q.u), v_(p.v, q.v) {}
    constexpr par_box(interval const &ur, interval const &vr) : u_(ur), v_(vr) {}

    interval u_range() const;
    interval v_range() const;
    // (u.start, v.start), (u.end, v.end), the two mid points: whatever the kinds.
    par_pos low() const { return par_pos(u_.start_pt(), v_.start_pt()); }
    par_pos high() const { return par_pos(u_.end_pt(), v_.end_pt()); }
    par_pos mid() const { return par_pos(u_.mid_pt(), v_.mid_pt()); }

    // Axis by axis union.
    par_box &operator|=(par_box const &c);
    // c null: unchanged; else axis by axis &=.
    par_box &operator&=(par_box const &c);
    par_box &operator+=(par_vec const &a);
    par_box &operator-=(par_vec const &a);

    // "NULL" for the null box, else the u interval, "\n" and the leader, the v interval.
    void debug(char const *leader, FILE *fp) const;
};

template <>
par_box &null_ref_object<par_box>();

par_box operator|(par_box const &b, par_box const &c);
// Both non-null: axis by axis &; one null: a copy of the other; both null: infinite.
par_box operator&(par_box const &b, par_box const &c);
// True when either is null, else both axes overlap (interval &&, within resabs).
int operator&&(par_box const &b, par_box const &c);
// True for a null box, else p.u in the u range and p.v in the v range (within resabs).
bool operator>>(par_box const &b, par_pos const &p);
inline bool operator<<(par_pos const &p, par_box const &b) { return b >> p; }
// b null: true; c null: false; else both ranges of c in those of b.
bool operator>>(par_box const &b, par_box const &c);
inline bool operator<<(par_box const &c, par_box const &b) { return b >> c; }

par_box operator+(par_box const &b, par_vec const &a);
par_box operator+(par_vec const &a, par_box const &b);
par_box operator-(par_box const &b, par_vec const &a);
// u_range × d.u + v_range × d.v: the range of the projection of the box onto d.
interval operator%(par_dir const &d, par_box const &b);
interval operator%(par_box const &b, par_dir const &d);

// p clamped into the box, looking only at the bounds that exist.
par_pos par_box_nearpoint(par_box const &b, par_pos const &p);
// (mid point of the u range, mid point of the v range).
par_pos par_box_midpoint(par_box const &b);
