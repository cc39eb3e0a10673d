#pragma once
// unit_vector: a direction of length one, derived from vector with no fields of
// its own. The constructors from components normalise; a length below resnor gives the null
// unit vector (0, 0, 0) silently. Copies are not normalised again, nor is the result of
// transforming a unit vector or of negating one.

#include <math.h>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/vector.h"

class unit_vector : public vector {
    friend struct unit_vector_constants;
    struct as_given {};
    // The components as given, not normalised (the named constants, made constant-initialised).
    constexpr unit_vector(as_given, double x, double y, double z) : vector(x, y, z) {}

public:
    // Components left undefined.
    unit_vector() = default;
    // Normalising: L = sqrt(x² + y² + z²); each component / L when L >= resnor, else all 0.
    unit_vector(double x, double y, double z) : vector(x, y, z) {
        double L = sqrt(x * x + y * y + z * z);
        if (L >= resnor) {
            comp_[0] = x / L;
            comp_[1] = y / L;
            comp_[2] = z / L;
        } else {
            comp_[0] = 0.0;
            comp_[1] = 0.0;
            comp_[2] = 0.0;
        }
    }
    explicit unit_vector(double const v[3]) : unit_vector(v[0], v[1], v[2]) {}
};

template <>
unit_vector &null_ref_object<unit_vector>();

// The named constants, made at load: (1, 0, 0), (0, 1, 0), (0, 0, 1) and the null unit vector.
extern unit_vector const x_axis;
extern unit_vector const y_axis;
extern unit_vector const z_axis;
extern unit_vector const null_unitvec;

// The unit vector along v (null when |v| < resnor); there is no implicit conversion.
inline unit_vector normalise(vector const &v) { return unit_vector(v.x(), v.y(), v.z()); }

// normalise(v) where |v| is already known as len: the same divisions, null below resnor.
inline unit_vector normalise_by(vector const &v, double len) {
    unit_vector u;
    if (len >= resnor) {
        u.set_x(v.x() / len);
        u.set_y(v.y() / len);
        u.set_z(v.z() / len);
    } else {
        u.set_x(0.0);
        u.set_y(0.0);
        u.set_z(0.0);
    }
    return u;
}

// normalise(v) for a v about a unit long: where |v|^2 rounds to exactly 1 its root is 1 and the
// divisions by it give v back, so v is the answer as it stands.
inline unit_vector normalise_about_unit(vector const &v) {
    if (v.len_sq() == 1.0) {
        unit_vector u;
        u.set_x(v.x());
        u.set_y(v.y());
        u.set_z(v.z());
        return u;
    }
    return normalise(v);
}

// Negation, not normalised again.
inline unit_vector operator-(unit_vector const &u) {
    unit_vector r = u;
    r.set_x(-u.x());
    r.set_y(-u.y());
    r.set_z(-u.z());
    return r;
}

// p × u, the coordinates crossed with the direction.
inline position operator*(position const &p, unit_vector const &u) {
    return position(p.y() * u.z() - p.z() * u.y(), p.z() * u.x() - p.x() * u.z(),
                    p.x() * u.y() - p.y() * u.x());
}
// p × (-u), which equals u × p.
inline position operator*(unit_vector const &u, position const &p) { return p * -u; }

// ---- predicates with unit vectors

// parallel for (unit_vector, vector): the vector tests with A = 1.
inline bool parallel(unit_vector const &u, vector const &b, double tol) {
    double d = u % b;
    if (d < 0.0)
        return false;
    double B = b % b;
    if (0.999 * B > d * d)
        return false;
    return (u * b).len_sq() <= tol * tol * B;
}
inline bool antiparallel(unit_vector const &u, vector const &b, double tol) {
    double d = u % b;
    if (d > 0.0)
        return false;
    double B = b % b;
    if (0.999 * B > d * d)
        return false;
    return (u * b).len_sq() <= tol * tol * B;
}
inline bool biparallel(unit_vector const &u, vector const &b, double tol) {
    double d = u % b;
    double B = b % b;
    if (0.999 * B > d * d)
        return false;
    return (u * b).len_sq() <= tol * tol * B;
}
// Two unit vectors: the sign test, false unless d² >= 0.999, then |u × w|² <= tol² (the null
// unit vector fails the pre-test).
inline bool parallel(unit_vector const &u, unit_vector const &w, double tol) {
    double d = u % w;
    if (d < 0.0)
        return false;
    if (!(d * d >= 0.999))
        return false;
    return (u * w).len_sq() <= tol * tol;
}
inline bool antiparallel(unit_vector const &u, unit_vector const &w, double tol) {
    double d = u % w;
    if (d > 0.0)
        return false;
    if (!(d * d >= 0.999))
        return false;
    return (u * w).len_sq() <= tol * tol;
}
inline bool biparallel(unit_vector const &u, unit_vector const &w, double tol) {
    double d = u % w;
    if (!(d * d >= 0.999))
        return false;
    return (u * w).len_sq() <= tol * tol;
}
// Inclusive bounds: B tol² >= d²; two unit vectors |d| <= tol.
inline bool perpendicular(unit_vector const &u, vector const &b, double tol) {
    double d = u % b;
    double B = b % b;
    return B * (tol * tol) >= d * d;
}
inline bool perpendicular(unit_vector const &u, unit_vector const &w, double tol) {
    return fabs(u % w) <= tol;
}

// Strict: |v|² tol² > |v × u|²; two unit vectors tol² > |u × w|².
inline bool VEC_parallel(vector const &v, unit_vector const &u, double tol) {
    return (v % v) * (tol * tol) > (v * u).len_sq();
}
inline bool VEC_parallel(unit_vector const &u, vector const &v, double tol) {
    return (v % v) * (tol * tol) > (v * u).len_sq();
}
inline bool VEC_parallel(unit_vector const &u, unit_vector const &w, double tol) {
    return tol * tol > (u * w).len_sq();
}
// Strict: |v|² tol² > (v % u)²; two unit vectors tol² > (u % w)².
inline bool VEC_orthogonal(vector const &v, unit_vector const &u, double tol) {
    double d = v % u;
    return (v % v) * (tol * tol) > d * d;
}
inline bool VEC_orthogonal(unit_vector const &u, vector const &v, double tol) {
    double d = v % u;
    return (v % v) * (tol * tol) > d * d;
}
inline bool VEC_orthogonal(unit_vector const &u, unit_vector const &w, double tol) {
    double d = u % w;
    return tol * tol > d * d;
}
