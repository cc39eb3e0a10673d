/*
 * Works on boxes axis by axis through the interval operators, with one shared sentinel standing
 * for the null box. The mutating operators test for it before they write, because a change to it
 * would alter all of space for every user. The binary arithmetic operators copy the box and run
 * the compound operator on the copy. The BOX_ functions and enlarge_box use only the corner
 * positions and do not look at the kinds of the ranges.
 */
#include "kernel/kernutil/vector/box.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/null_ref.h"

namespace {
// The null box: all of space.
constinit box null_box_ref(unbounded_interval(), unbounded_interval(), unbounded_interval());
}  // namespace

template <>
box &null_ref_object<box>() {
    return null_box_ref;
}


bool box::empty() const {
    if (is_null_ref(*this))
        return false;
    // One empty range is enough, since a point needs a coordinate on all three axes.
    return x_.empty() || y_.empty() || z_.empty();
}

void box::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (is_null_ref(*this)) {
        obri_fprintf(fp, "NULL");
        return;
    }
    if (leader == nullptr)
        leader = "";
    x_.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    y_.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    z_.debug(fp);
}

// The mutating operators never write to the null box's sentinel.

box &box::operator&=(box const &c) {
    if (is_null_ref(c) || is_null_ref(*this))
        return *this;
    // An axis without overlap becomes empty by itself and the other two keep their ranges.
    x_ &= c.x_;
    y_ &= c.y_;
    z_ &= c.z_;
    return *this;
}

box &box::operator|=(box const &c) {
    if (is_null_ref(*this))
        return *this;
    x_ |= c.x_;
    y_ |= c.y_;
    z_ |= c.z_;
    return *this;
}

box &box::operator+=(vector const &v) {
    if (is_null_ref(*this))
        return *this;
    x_ += v.x();
    y_ += v.y();
    z_ += v.z();
    return *this;
}

box &box::operator-=(vector const &v) {
    if (is_null_ref(*this))
        return *this;
    x_ -= v.x();
    y_ -= v.y();
    z_ -= v.z();
    return *this;
}

// Scales about the origin, not about the middle of the box: a range [1, 3] times 2 is [2, 6], and
// times -2 it is [-6, -2].
box &box::operator*=(double d) {
    if (is_null_ref(*this))
        return *this;
    x_ *= d;
    y_ *= d;
    z_ *= d;
    return *this;
}

// A divisor of 0 turns each range that is not empty into an infinite one; no division takes place.
box &box::operator/=(double d) {
    if (is_null_ref(*this))
        return *this;
    x_ /= d;
    y_ /= d;
    z_ /= d;
    return *this;
}

// The result encloses the turned box and is usually larger than it. A square of half side 1 turned
// by 45 degrees gets a half side of about 1.41, and turning that back gives 2, so repeated turns
// make a box grow.
box &box::operator*=(matrix const &m) {
    if (is_null_ref(m) || is_null_ref(*this))
        return *this;
    // The row-vector convention: each new range sums a contribution of each old one.
    interval nx = x_ * m.element(0, 0) + y_ * m.element(1, 0) + z_ * m.element(2, 0);
    interval ny = x_ * m.element(0, 1) + y_ * m.element(1, 1) + z_ * m.element(2, 1);
    interval nz = x_ * m.element(0, 2) + y_ * m.element(1, 2) + z_ * m.element(2, 2);
    // Stored only after all three are worked out, because each sum needs the old x_, y_ and z_.
    x_ = nx;
    y_ = ny;
    z_ = nz;
    return *this;
}

// The translation comes last and is not scaled: with an identity affine part, scaling 2 and a
// shift of 10, the range [1, 2] becomes [12, 14].
box &box::operator*=(transf const &t) {
    if (is_null_ref(t) || is_null_ref(*this))
        return *this;
    *this *= t.affine();
    *this *= t.scaling();
    *this += t.translation();
    return *this;
}

box operator&(box const &b, box const &c) {
    bool bn = is_null_ref(b), cn = is_null_ref(c);
    if (bn && cn)
        return box(unbounded_interval(), unbounded_interval(), unbounded_interval());
    if (bn)
        return c;
    if (cn)
        return b;
    box r(b);
    r &= c;
    return r;
}

box operator|(box const &b, box const &c) {
    box r(b);
    r |= c;
    return r;
}

int operator&&(box const &b, box const &c) {
    if (is_null_ref(b) || is_null_ref(c))
        return 1;
    // The && inside each pair of parentheses is the interval overlap test; those between the pairs
    // are the built-in ones, which stop at the first axis without overlap.
    return (b.x_range() && c.x_range()) && (b.y_range() && c.y_range()) && (b.z_range() && c.z_range())
               ? 1
               : 0;
}

bool operator>>(box const &b, box const &c) {
    if (is_null_ref(b))
        return true;
    if (is_null_ref(c))
        return false;
    // An empty range of c fits in whatever b has on that axis, but the other two axes must still
    // be contained.
    return (b.x_range() >> c.x_range()) && (b.y_range() >> c.y_range()) && (b.z_range() >> c.z_range());
}

box operator+(box const &b, vector const &v) {
    box r(b);
    r += v;
    return r;
}
box operator+(vector const &v, box const &b) {
    box r(b);
    r += v;
    return r;
}
box operator-(box const &b, vector const &v) {
    box r(b);
    r -= v;
    return r;
}
box operator*(box const &b, double d) {
    box r(b);
    r *= d;
    return r;
}
box operator*(double d, box const &b) {
    box r(b);
    r *= d;
    return r;
}
box operator/(box const &b, double d) {
    box r(b);
    r /= d;
    return r;
}
box operator*(box const &b, matrix const &m) {
    box r(b);
    r *= m;
    return r;
}
box operator*(box const &b, transf const &t) {
    box r(b);
    r *= t;
    return r;
}

interval operator%(unit_vector const &u, box const &b) {
    interval const x = b.x_range(), y = b.y_range(), z = b.z_range();
    // An empty or unbounded range carries end values that are not bounds, so it must go through
    // the operators, which follow its kind.
    if (x.finite() && y.finite() && z.finite() && !x.empty() && !y.empty() && !z.empty()) {
        // Finite ranges, worked in place as the interval arithmetic below works them: each range
        // scaled (its ends exchanged by a negative factor), then the three summed in order.
        auto scaled = [](interval const &r, double f, double &s, double &e) {
            // For a factor of -0.8 the range [0, 5] gives -4 from its end and 0 from its start, so
            // the ends stay in order.
            s = f >= 0.0 ? r.start_pt() * f : r.end_pt() * f;
            e = f >= 0.0 ? r.end_pt() * f : r.start_pt() * f;
        };
        double xs, xe, ys, ye, zs, ze;
        scaled(x, u.x(), xs, xe);
        scaled(y, u.y(), ys, ye);
        scaled(z, u.z(), zs, ze);
        return interval((xs + ys) + zs, (xe + ye) + ze);
    }
    return x * u.x() + y * u.y() + z * u.z();
}
interval operator%(box const &b, unit_vector const &u) { return u % b; }

bool BOX_null(box const &b) { return b.low().x() > b.high().x(); }

position BOX_nearpoint(box const &b, position const &p) {
    position lo = b.low(), hi = b.high();
    position r = p;
    for (int i = 0; i < 3; ++i)
        if (r.coordinate(i) < lo.coordinate(i))
            r.set_coordinate(i, lo.coordinate(i));
    // Runs second, so high wins where the corners are crossed: with low 1 and high 0, a coordinate
    // of -3 becomes 1 and then 0.
    for (int i = 0; i < 3; ++i)
        if (r.coordinate(i) > hi.coordinate(i))
            r.set_coordinate(i, hi.coordinate(i));
    return r;
}

position BOX_midpoint(box const &b) { return POS_mid_point(b.low(), b.high()); }

bool BOX_clash(box const &b, box const &c, double tol) {
    position bl = b.low(), bh = b.high(), cl = c.low(), ch = c.high();
    // The negated <= makes a NaN coordinate answer false. With tol 0.5, ranges [0, 1] and [1.5, 2]
    // still clash, as 1.5 <= 1.5 holds.
    for (int i = 0; i < 3; ++i)
        if (!(bl.coordinate(i) <= ch.coordinate(i) + tol))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!(cl.coordinate(i) <= bh.coordinate(i) + tol))
            return false;
    return true;
}

bool BOX_clash(box const &b, position const &p, double tol) {
    position lo = b.low(), hi = b.high();
    for (int i = 0; i < 3; ++i) {
        if (!(lo.coordinate(i) - tol <= p.coordinate(i)))
            return false;
        if (!(p.coordinate(i) <= hi.coordinate(i) + tol))
            return false;
    }
    return true;
}

// A negative d shrinks the box. Once the corners cross, the sorting turns them round instead of
// giving an empty range: [0, 2] with d = -1.5 has corners 1.5 and 0.5 and becomes [0.5, 1.5].
box enlarge_box(box const &b, double d) {
    vector dv(d, d, d);
    return box(b.low() - dv, b.high() + dv);
}
