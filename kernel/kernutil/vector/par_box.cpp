/*
 * Implements boxes in parameter space by handing each axis to interval arithmetic, u and v
 * independently. Nullness is the address of one sentinel, not a value, so it has to be tested on
 * the reference received, before any copy is made. A copy of the null box is an ordinary box with
 * two infinite intervals. The value-returning shifts and set operators copy a box and reuse the
 * mutating ones.
 */
#include "kernel/kernutil/vector/par_box.h"

#include "kernel/kernutil/callback/obri_io.h"

namespace {
// The null par_box: the unbounded parameter space.
constinit par_box null_par_box_ref(unbounded_interval(), unbounded_interval());
}  // namespace

template <>
par_box &null_ref_object<par_box>() {
    return null_par_box_ref;
}

interval par_box::u_range() const { return is_null_ref(*this) ? unbounded_interval() : u_; }
interval par_box::v_range() const { return is_null_ref(*this) ? unbounded_interval() : v_; }

// The mutating operators never write to the null box's sentinel.

par_box &par_box::operator|=(par_box const &c) {
    if (is_null_ref(*this))
        return *this;
    u_ |= c.u_;
    v_ |= c.v_;
    return *this;
}

par_box &par_box::operator&=(par_box const &c) {
    if (is_null_ref(c) || is_null_ref(*this))
        return *this;
    u_ &= c.u_;
    v_ &= c.v_;
    return *this;
}

par_box &par_box::operator+=(par_vec const &a) {
    if (is_null_ref(*this))
        return *this;
    u_ += a.u;
    v_ += a.v;
    return *this;
}

par_box &par_box::operator-=(par_vec const &a) {
    if (is_null_ref(*this))
        return *this;
    u_ -= a.u;
    v_ -= a.v;
    return *this;
}

void par_box::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (is_null_ref(*this)) {
        obri_fprintf(fp, "NULL");
        return;
    }
    if (leader == nullptr)
        leader = "";
    u_.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    v_.debug(fp);
}

par_box operator|(par_box const &b, par_box const &c) {
    par_box r(b);
    r |= c;
    return r;
}

par_box operator&(par_box const &b, par_box const &c) {
    bool bn = is_null_ref(b), cn = is_null_ref(c);
    // Settled before copying, since r below has its own address and would no longer count as null.
    if (bn && cn)
        return par_box(unbounded_interval(), unbounded_interval());
    if (bn)
        return c;
    if (cn)
        return b;
    par_box r(b);
    r &= c;
    return r;
}

int operator&&(par_box const &b, par_box const &c) {
    // Comes before the interval tests, so a null box overlaps even a default, empty box, which
    // interval && would refuse.
    if (is_null_ref(b) || is_null_ref(c))
        return 1;
    return (b.u_range() && c.u_range()) && (b.v_range() && c.v_range()) ? 1 : 0;
}

bool operator>>(par_box const &b, par_pos const &p) {
    if (is_null_ref(b))
        return true;
    return (b.u_range() >> p.u) && (b.v_range() >> p.v);
}

bool operator>>(par_box const &b, par_box const &c) {
    if (is_null_ref(b))
        return true;
    // Reached only when b is not null, so a null c is refused even if b holds two infinite
    // intervals.
    if (is_null_ref(c))
        return false;
    return (b.u_range() >> c.u_range()) && (b.v_range() >> c.v_range());
}

par_box operator+(par_box const &b, par_vec const &a) {
    par_box r(b);
    r += a;
    return r;
}
par_box operator+(par_vec const &a, par_box const &b) {
    par_box r(b);
    r += a;
    return r;
}
par_box operator-(par_box const &b, par_vec const &a) {
    par_box r(b);
    r -= a;
    return r;
}

// For u [0, 2], v [0, 1] and d (0.6, 0.8) the parts are [0, 1.2] and [0, 0.8], giving [0, 2].
interval operator%(par_dir const &d, par_box const &b) { return b.u_range() * d.u + b.v_range() * d.v; }
interval operator%(par_box const &b, par_dir const &d) { return d % b; }

// Clamps exactly, without resabs: (5, -1) against u [0, 2] and v [0, +inf) gives (2, 0). The upper
// test runs last, so an empty range yields its end.
par_pos par_box_nearpoint(par_box const &b, par_pos const &p) {
    interval ur = b.u_range(), vr = b.v_range();
    par_pos r = p;
    if (ur.bounded_below() && r.u < ur.start_pt())
        r.u = ur.start_pt();
    if (ur.bounded_above() && r.u > ur.end_pt())
        r.u = ur.end_pt();
    if (vr.bounded_below() && r.v < vr.start_pt())
        r.v = vr.start_pt();
    if (vr.bounded_above() && r.v > vr.end_pt())
        r.v = vr.end_pt();
    return r;
}

// Takes the stored bounds even where the kind declares them missing: the null box gives (0.5,
// 0.5).
par_pos par_box_midpoint(par_box const &b) { return par_pos(b.u_range().mid_pt(), b.v_range().mid_pt()); }
