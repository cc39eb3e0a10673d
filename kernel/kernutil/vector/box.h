#pragma once
// box: an axis-aligned box of model space, three intervals x, y, z in that order.
// The default box holds three default (empty) intervals.
//
// The null box (NULL_REF) stands for all of space: its sentinel holds three infinite
// intervals; it contains every point, overlaps every box, leaves an intersection unchanged,
// and its ranges are infinite. `b & c` with both null answers the box of three infinite
// intervals. `|`, `|=` and the arithmetic take no null box.

#include <stdio.h>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class box {
    interval x_;
    interval y_;
    interval z_;

public:
    constexpr box() : x_(), y_(), z_() {}
    constexpr box(interval const &xr, interval const &yr, interval const &zr) : x_(xr), y_(yr), z_(zr) {}
    // A point box [p.x, p.x] × [p.y, p.y] × [p.z, p.z].
    box(position const &p) : x_(p.x()), y_(p.y()), z_(p.z()) {}
    // Each axis the finite interval between the two coordinates, sorted.
    box(position const &p, position const &q) : x_(p.x(), q.x()), y_(p.y(), q.y()), z_(p.z(), q.z()) {}

    // (x.start, y.start, z.start), (x.end, y.end, z.end), the mid points: whatever the kinds.
    position low() const { return position(x_.start_pt(), y_.start_pt(), z_.start_pt()); }
    position high() const { return position(x_.end_pt(), y_.end_pt(), z_.end_pt()); }
    position mid() const { return position(x_.mid_pt(), y_.mid_pt(), z_.mid_pt()); }

    // Copies; for the null box an infinite interval.
    interval x_range() const;
    interval y_range() const;
    interval z_range() const;

    // False for the null box, else true when any range is empty.
    bool empty() const;

    // Whether p lies in the ranges within resabs, as >> answers for a box that is not null.
    bool holds(position const &p) const { return (x_ >> p.x()) && (y_ >> p.y()) && (z_ >> p.z()); }

    // "NULL" for the null box, else the x interval, "\n" and the leader, y, "\n" and the
    // leader, z.
    void debug(char const *leader, FILE *fp) const;

    // c null: unchanged; else axis by axis &=.
    box &operator&=(box const &c);
    // Axis by axis union (no null box).
    box &operator|=(box const &c);
    box &operator+=(vector const &v);
    box &operator-=(vector const &v);
    box &operator*=(double d);
    box &operator/=(double d);
    // m null: unchanged; else the row-vector image in interval arithmetic.
    box &operator*=(matrix const &m);
    // t null: unchanged; else ((b * affine) * scaling) + translation.
    box &operator*=(transf const &t);
};

template <>
box &null_ref_object<box>();

inline interval box::x_range() const { return is_null_ref(*this) ? unbounded_interval() : x_; }
inline interval box::y_range() const { return is_null_ref(*this) ? unbounded_interval() : y_; }
inline interval box::z_range() const { return is_null_ref(*this) ? unbounded_interval() : z_; }

// Both non-null: axis by axis &; one null: a copy of the other; both null: infinite.
box operator&(box const &b, box const &c);
box operator|(box const &b, box const &c);
// True when either is null, else all three axes overlap (interval &&).
int operator&&(box const &b, box const &c);
// True for a null box, else each coordinate lies in its range within resabs.
inline bool operator>>(box const &b, position const &p) { return is_null_ref(b) || b.holds(p); }
inline bool operator<<(position const &p, box const &b) { return b >> p; }
// b null: true; c null: false; else axis by axis containment.
bool operator>>(box const &b, box const &c);
inline bool operator<<(box const &c, box const &b) { return b >> c; }

box operator+(box const &b, vector const &v);
box operator+(vector const &v, box const &b);
box operator-(box const &b, vector const &v);
box operator*(box const &b, double d);
box operator*(double d, box const &b);
box operator/(box const &b, double d);
box operator*(box const &b, matrix const &m);
box operator*(box const &b, transf const &t);
// The interval of u · p over the box: x u.x + y u.y + z u.z in interval arithmetic.
interval operator%(unit_vector const &u, box const &b);
interval operator%(box const &b, unit_vector const &u);

// low().x > high().x: only the x axis is looked at.
bool BOX_null(box const &b);
// p clamped into the box coordinate by coordinate (kinds not looked at).
position BOX_nearpoint(box const &b, position const &p);
// POS_mid_point(low(), high()).
position BOX_midpoint(box const &b);
// b.low <= c.high + tol and c.low <= b.high + tol on all three axes (inclusive).
bool BOX_clash(box const &b, box const &c, double tol);
// low - tol <= p <= high + tol on all three axes (inclusive).
bool BOX_clash(box const &b, position const &p, double tol);
// The box from low() - (d, d, d) and high() + (d, d, d), each axis sorted.
box enlarge_box(box const &b, double d);
