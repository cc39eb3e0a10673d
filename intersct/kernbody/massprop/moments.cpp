/*
 * Holds the arithmetic behind mass and area results: building, shifting, summing, scaling and
 * transforming moments, and diagonalising the central second moment. Sums and differences both run
 * through add, which uses set_origin to bring a term with another origin to the sum's own before
 * adding. Principal values are worked out by calc_princ at the first request and kept until a
 * moment changes. The mass and area classes apply the shared transform first and then multiply the
 * whole value by their power of the scale.
 */
#include "intersct/kernbody/massprop/moments.h"

#include <math.h>

#include <string>

#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr int max_rotations = 50;

bool tracing() { return massprop_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

matrix identity_matrix() { return matrix(vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1)); }

double entry(vector const &v, int i) { return i == 0 ? v.x() : i == 1 ? v.y() : v.z(); }

// The axis of the rotation that clears the largest off-diagonal entry. Ties go the way the
// strict comparisons send them, but never to an axis whose entry is smaller than another's:
// off-diagonal (a, 0, a) would otherwise pick the zero entry and divide by it.
int rotation_axis(vector const &off) {
    // Off-diagonal (5, 0, 5) fails the first three tests and ends at axis 0, whose entry is 5; (5,
    // 5, 0) takes axis 1.
    double const x = fabs(off.x()), y = fabs(off.y()), z = fabs(off.z());
    if (z > y && z > x)
        return 2;
    if (x > z && x > y)
        return 0;
    if (y >= x && y >= z)
        return 1;
    return 0;
}

// One Jacobi rotation R about axis p, making the (q, r) entry of S zero: S becomes Rᵀ S R.
// Answers Rᵀ.
matrix clear_off_diag(symtensor &S) {
    vector const off = S.off_diagonal();
    // Off-diagonal entry p couples the two other axes, q and r, taken in cyclic order: for p = 2
    // they are 0 and 1, the xy entry.
    int const p = rotation_axis(off), q = (p + 1) % 3, r = (q + 1) % 3;
    double const Sqq = entry(S.diagonal(), q), Srr = entry(S.diagonal(), r), Sqr = entry(off, p);
    // Nothing left to clear (the angle would be below 1e-300, and theta would overflow).
    if (Sqr == 0 || fabs(Srr - Sqq) > 1e300 * fabs(Sqr))
        return identity_matrix();
    // t is the smaller root of t² + 2θt - 1 = 0, the tangent of a turn of at most 45 degrees. With
    // Sqq = Srr = 2 and Sqr = 1, theta is 0 and t is 1, and the two diagonal entries become 1 and
    // 3.
    double const theta = (Srr - Sqq) / (2.0 * Sqr);
    // hypot: an entry already tiny beside the diagonal makes theta too large to square.
    double const t = (theta >= 0 ? 1.0 : -1.0) / (fabs(theta) + hypot(theta, 1.0));
    double const c = 1.0 / sqrt(t * t + 1.0), s = -t * c;
    matrix R = identity_matrix();
    R.set_element(q, q, c);
    R.set_element(r, r, c);
    R.set_element(q, r, -s);
    R.set_element(r, q, s);
    S *= R;
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "rotation about axis %d:\n", p);
        R.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\ttensor ");
        S.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return R.transpose();
}

void print_error(double e, FILE *fp) {
    if (e > 0)
        obri_fprintf(fp, ", error %g", e);
}

}  // namespace

moments::moments()
    : zeroth(0), first(null_vector), second(null_vector, null_vector), zeroth_err(0), first_err(0), second_err(0),
      level(-1), origin_pos(0, 0, 0), origin_known(0), princ_moments(null_vector), princ_dirs(identity_matrix()),
      princ_known(0) {}

moments::moments(double m0, vector const *m1, symtensor const *m2) : moments() {
    zeroth = m0;
    level = 1;
    if (m1) {
        first = *m1;
        level = 2;
    }
    if (m2) {
        second = *m2;
        level = 3;
    }
}

void moments::zero() { *this = moments(); }

// An error already held survives a new value; it is reset to 0 only when the moment was not set
// before.
void moments::set_zeroth_moment(double m0) {
    zeroth = m0;
    if (level <= 0) {
        zeroth_err = 0;
        level = 1;
    }
    princ_known = 0;
}

void moments::set_first_moment(vector const &m1) {
    if (level < 2) {
        if (level < 1)
            set_zeroth_moment(0);
        first_err = 0;
        level = 2;
    }
    first = m1;
    princ_known = 0;
}

// Raising the level fills the missing lower moments with zero, so a value at level 3 has all three
// defined.
void moments::set_second_moment(symtensor const &m2) {
    if (level < 3) {
        if (level < 2)
            set_first_moment(null_vector);
        second_err = 0;
        level = 3;
    }
    second = m2;
    princ_known = 0;
}

void moments::set_origin(position const &p) {
    if (!origin_known) {
        origin_pos = p;
        origin_known = 1;
        return;
    }
    // The second moment goes first because it needs the first moment about the old origin. Volume
    // 2 at x = 3 has first 6 and second 18 about 0; moved to x = 1 they become 18 + 2 - 12 = 8 and
    // 6 - 2 = 4. Cached principal values stay valid, being about the centroid.
    vector const d = p - origin_pos;
    if (level >= 3)
        second += zeroth * outer(d) - 2.0 * sym_outer(first, d);
    if (level >= 2)
        first -= zeroth * d;
    origin_pos = p;
}

position moments::centroid() const {
    // Written as a negated comparison so that a NaN is refused too, along with negative and unset
    // volumes.
    if (!(zeroth_moment() >= resabs * resabs * resabs))
        sys_error(TINY_VOLUME);
    return origin() + first_moment() / zeroth;
}

void moments::calc_princ() const {
    if (princ_known)
        return;
    // These defaults are the answer below level 3.
    princ_moments = null_vector;
    princ_dirs = identity_matrix();
    princ_known = 1;
    if (level < 3)
        return;
    if (!(zeroth >= resabs * resabs * resabs))
        sys_error(TINY_VOLUME);
    // Shifts the second moment to the centroid: with volume 2, first moment 6 and second moment 20
    // along x, c is 3 and 20 - 18 = 2 remains.
    vector const c = first / zeroth;
    symtensor S = second - zeroth * outer(c);
    vector const d = S.diagonal();
    // A zero entry passes; only a negative one is refused.
    if (d.x() < 0 || d.y() < 0 || d.z() < 0)
        sys_error(DIAG_NEG);
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "central second moment before diagonalising: ");
        S.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    int steps = 0;
    while (steps < max_rotations) {
        // The test is relative to the diagonal, so it does not depend on the body's size, and a
        // zero tensor passes at once.
        if (S.off_diagonal().len() <= resnor * S.diagonal().len())
            break;
        // The newest rotation multiplies from the left, which keeps the rows of princ_dirs matched
        // to the diagonal entries of S.
        princ_dirs = clear_off_diag(S) * princ_dirs;
        ++steps;
    }
    if (steps >= max_rotations)
        sys_error(DIAG_FAILED);
    princ_moments = S.diagonal();
}

// These are plain second moments about the centroid. The inertia about a principal axis is the sum
// of the other two: (1, 2, 3) gives 5, 4 and 3.
vector moments::princ_inertias() const {
    calc_princ();
    return princ_moments;
}

matrix moments::princ_axes() const {
    calc_princ();
    return princ_dirs;
}

moments moments::operator-() const {
    moments m(*this);
    m.zeroth = -zeroth;
    m.first = -first;
    m.second = -second;
    m.princ_known = 0;
    return m;
}

void moments::add(moments const &b, double sign) {
    if (b.level < 0)
        return;
    // An unset sum takes the first term whole, with its level, errors and origin, so summing can
    // start from a default value.
    if (level < 0) {
        *this = sign > 0 ? b : -b;
        return;
    }
    if (b.origin_known && origin_known && (b.origin_pos - origin_pos).len() > resabs) {
        // The shift is done on a copy, leaving b untouched. With its origin marked unknown, the
        // copy cannot enter this branch again.
        moments moved(b);
        moved.set_origin(origin_pos);
        moved.origin_known = 0;
        add(moved, sign);
        return;
    }
    if (b.origin_known && !origin_known) {
        origin_pos = b.origin_pos;
        origin_known = 1;
    }
    // Must come before the additions, which follow the lowered level: level 3 plus level 2 adds
    // only volume and first moment, and the second is no longer reported.
    if (b.level < level)
        level = b.level;
    if (level >= 3) {
        // The sign applies to the moments alone; errors accumulate in a difference as well.
        second += sign * b.second;
        second_err += b.second_err;
    }
    if (level >= 2) {
        first += sign * b.first;
        first_err += b.first_err;
    }
    if (level >= 1) {
        zeroth += sign * b.zeroth;
        zeroth_err += b.zeroth_err;
    }
    princ_known = 0;
}

moments &moments::operator+=(moments const &b) {
    add(b, 1.0);
    return *this;
}

moments &moments::operator-=(moments const &b) {
    add(b, -1.0);
    return *this;
}

moments &moments::operator*=(double s) {
    // Errors are absolute sizes: a negative factor must not make them negative.
    double const e = fabs(s);
    if (level >= 1) {
        zeroth *= s;
        zeroth_err *= e;
    }
    if (level >= 2) {
        first *= s;
        first_err *= e;
    }
    if (level >= 3) {
        second *= s;
        second_err *= e;
    }
    // Principal moments are linear in the moments, so the cache is scaled and not cleared; the
    // directions do not change.
    if (princ_known)
        princ_moments *= s;
    return *this;
}

moments &moments::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    if (origin_known)
        origin_pos *= t;
    if (level >= 2)
        first *= t;
    if (level >= 3)
        second *= t;
    if (princ_known) {
        princ_moments *= t.scaling() * t.scaling();
        princ_dirs *= t.affine();
    }
    return *this;
}

void moments::debug(char const *leader, FILE *fp) const {
    if (level < 0) {
        obri_fprintf(fp, "unset moments");
        return;
    }
    if (level == 0) {
        obri_fprintf(fp, "null moments");
        return;
    }
    obri_fprintf(fp, "volume: %g", zeroth);
    print_error(zeroth_err, fp);
    if (level >= 2) {
        obri_fprintf(fp, "\n%sfirst moment: ", leader);
        first.debug(fp);
        print_error(first_err, fp);
    }
    if (level >= 3) {
        obri_fprintf(fp, "\n%ssecond moment: ", leader);
        // The tensor's own lines are indented one tab deeper than the rest.
        std::string const inner = std::string(leader) + "\t";
        second.debug(inner.c_str(), fp);
        print_error(second_err, fp);
    }
    obri_fprintf(fp, "\n%sorigin: ", leader);
    if (origin_known)
        origin_pos.debug(fp);
    else
        obri_fprintf(fp, "unset");
}

moments operator+(moments const &a, moments const &b) {
    moments m(a);
    return m += b;
}
moments operator-(moments const &a, moments const &b) {
    moments m(a);
    return m -= b;
}
moments operator*(moments const &a, double s) {
    moments m(a);
    return m *= s;
}
moments operator*(double s, moments const &a) { return a * s; }
moments operator*(moments const &a, transf const &t) {
    moments m(a);
    return m *= t;
}

mass_property &mass_property::operator*=(transf const &t) {
    // Tested here as well as in the base operator, since t.scaling() below would otherwise read
    // through the null reference.
    if (is_null_ref(t))
        return *this;
    moments::operator*=(t);
    // With scale 2 the volume grows by 8, the first moment by 2 · 8 = 16 and the second by 4 · 8 =
    // 32.
    double const s = t.scaling();
    moments::operator*=(s * s * s);
    return *this;
}

area_property::area_property(double area, double first_a, double first_b, double second_a, double second_b,
                             double second_ab)
    : area_property(area, nullptr, nullptr) {
    // The a and b values swap places: first_b is the x component and first_a the y, as the
    // accessors read them back. An area of 2 centred at (3, 1) has first_a 2 and first_b 6, stored
    // as (6, 2, 0).
    vector const m1(first_b, first_a, 0);
    set_first_moment(m1);
    set_second_moment(symtensor(vector(second_b, second_a, 0), vector(0, 0, second_ab)));
}

area_property &area_property::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    moments::operator*=(t);
    // With scale 2 the area grows by 4, the first moment by 8 and the second by 16.
    double const s = t.scaling();
    moments::operator*=(s * s);
    return *this;
}
