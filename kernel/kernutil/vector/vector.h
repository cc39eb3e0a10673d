#pragma once
// vector: a displacement, a derivative or an unnormalised direction.
// Three doubles x, y, z and nothing else: a plain value, copied member by member, safe to move
// as raw bytes. Never `using namespace std` here: this `vector` is the global one.

#include <math.h>
#include <stdio.h>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"

class vector {
protected:
    double comp_[3];

public:
    // Components left undefined.
    vector() = default;
    constexpr vector(double x, double y, double z) : comp_{x, y, z} {}
    explicit vector(double const v[3]) : comp_{v[0], v[1], v[2]} {}

    double x() const { return comp_[0]; }
    double y() const { return comp_[1]; }
    double z() const { return comp_[2]; }
    double &x() { return comp_[0]; }
    double &y() { return comp_[1]; }
    double &z() { return comp_[2]; }
    void set_x(double v) { comp_[0] = v; }
    void set_y(double v) { comp_[1] = v; }
    void set_z(double v) { comp_[2] = v; }

    // i is 0, 1 or 2 (not tested).
    double component(int i) const { return comp_[i]; }
    double &component(int i) { return comp_[i]; }
    void set_component(int i, double v) { comp_[i] = v; }

    double len_sq() const { return comp_[0] * comp_[0] + comp_[1] * comp_[1] + comp_[2] * comp_[2]; }
    double len() const { return sqrt(len_sq()); }

    // False when a component lies outside [-tol, tol] (x, y, z in turn), else |v|² <= tol².
    bool is_zero(double tol) const {
        if (comp_[0] > tol || comp_[0] < -tol)
            return false;
        if (comp_[1] > tol || comp_[1] < -tol)
            return false;
        if (comp_[2] > tol || comp_[2] < -tol)
            return false;
        return len_sq() <= tol * tol;
    }

    // A vector perpendicular to this one, not normalised (null for a null vector).
    vector make_ortho() const;

    // The components, tidied, separated by ", " (nothing for a null fp).
    void debug(FILE *fp) const;

    vector &operator+=(vector const &b) {
        comp_[0] += b.comp_[0];
        comp_[1] += b.comp_[1];
        comp_[2] += b.comp_[2];
        return *this;
    }
    vector &operator-=(vector const &b) {
        comp_[0] -= b.comp_[0];
        comp_[1] -= b.comp_[1];
        comp_[2] -= b.comp_[2];
        return *this;
    }
    vector &operator*=(double d) {
        comp_[0] *= d;
        comp_[1] *= d;
        comp_[2] *= d;
        return *this;
    }
    // d is not tested.
    vector &operator/=(double d) {
        comp_[0] /= d;
        comp_[1] /= d;
        comp_[2] /= d;
        return *this;
    }
};

template <>
vector &null_ref_object<vector>();

// (0, 0, 0), made at load.
extern vector const null_vector;

inline vector operator-(vector const &v) { return vector(-v.x(), -v.y(), -v.z()); }
inline vector operator+(vector const &a, vector const &b) {
    return vector(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}
inline vector operator-(vector const &a, vector const &b) {
    return vector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
// Dot product.
inline double operator%(vector const &a, vector const &b) {
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}
// Cross product.
inline vector operator*(vector const &a, vector const &b) {
    return vector(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                  a.x() * b.y() - a.y() * b.x());
}
inline vector operator*(double d, vector const &v) { return vector(d * v.x(), d * v.y(), d * v.z()); }
inline vector operator*(vector const &v, double d) { return vector(v.x() * d, v.y() * d, v.z() * d); }
// d is not tested.
inline vector operator/(vector const &v, double d) { return vector(v.x() / d, v.y() / d, v.z() / d); }

inline vector vector::make_ortho() const {
    if (fabs(comp_[1]) > resabs || fabs(comp_[2]) > resabs)
        return *this * vector(1.0, 0.0, 0.0);
    return *this * vector(0.0, 1.0, 0.0);
}

// ---- predicates: 1 for true, 0 for false, the tolerance explicit

// dx, dy, dz tested in turn against tol, then dx² + dy² + dz² <= tol².
inline bool same_vector(vector const &a, vector const &b, double tol) {
    double dx = fabs(a.x() - b.x());
    if (dx > tol)
        return false;
    double dy = fabs(a.y() - b.y());
    if (dy > tol)
        return false;
    double dz = fabs(a.z() - b.z());
    if (dz > tol)
        return false;
    return dx * dx + dy * dy + dz * dz <= tol * tol;
}

// Same direction within sin(angle) <= tol; a 0.999 pre-test rejects every pair more than about
// 1.8 degrees apart whatever tol is. A null vector is parallel to anything.
inline bool parallel(vector const &a, vector const &b, double tol) {
    double d = a % b;
    if (d < 0.0)
        return false;
    double A = a % a, B = b % b;
    if (0.999 * A * B > d * d)
        return false;
    return (a * b).len_sq() <= tol * tol * A * B;
}
inline bool antiparallel(vector const &a, vector const &b, double tol) {
    double d = a % b;
    if (d > 0.0)
        return false;
    double A = a % a, B = b % b;
    if (0.999 * A * B > d * d)
        return false;
    return (a * b).len_sq() <= tol * tol * A * B;
}
inline bool biparallel(vector const &a, vector const &b, double tol) {
    double d = a % b;
    double A = a % a, B = b % b;
    if (0.999 * A * B > d * d)
        return false;
    return (a * b).len_sq() <= tol * tol * A * B;
}
// Inclusive: B (A tol²) >= d².
inline bool perpendicular(vector const &a, vector const &b, double tol) {
    double d = a % b;
    double A = a % a, B = b % b;
    return B * (A * (tol * tol)) >= d * d;
}

// The VEC_ predicates use strict bounds (except VEC_zero) and ignore the sign.
inline bool VEC_zero(vector const &v, double tol) { return v % v <= tol * tol; }
inline bool VEC_equal(vector const &a, vector const &b, double tol) { return VEC_zero(a - b, tol); }
// Two null vectors are not VEC_parallel (0 > 0 fails).
inline bool VEC_parallel(vector const &a, vector const &b, double tol) {
    double A = a % a, B = b % b;
    return B * (A * (tol * tol)) > (a * b).len_sq();
}
inline bool VEC_orthogonal(vector const &a, vector const &b, double tol) {
    double d = a % b;
    double A = a % a, B = b % b;
    return B * (A * (tol * tol)) > d * d;
}

// The angle in [0, π]; 0 when |a × b| and a % b both lie within resnor of 0.
double VEC_angle(vector const &a, vector const &b);
// VEC_angle folded into [0, π/2] with the system's π: 3.1415926535898 - t when t > π/2.
double VEC_acute_angle(vector const &a, vector const &b);

// ---- scalar functions

inline double D3_fabs(double x) { return x >= 0.0 ? x : -x; }
inline double D3_sign(double x) { return x >= 0.0 ? 1.0 : -1.0; }
inline double D3_min(double a, double b) { return b < a ? b : a; }
inline double D3_min(double a, double b, double c) { return D3_min(D3_min(a, b), c); }
inline double D3_min(double a, double b, double c, double d) { return D3_min(D3_min(a, b, c), d); }
inline double D3_min(double a, double b, double c, double d, double e) {
    return D3_min(D3_min(a, b, c, d), e);
}
inline double D3_max(double a, double b) { return b > a ? b : a; }
inline double D3_max(double a, double b, double c) { return D3_max(D3_max(a, b), c); }
inline double D3_max(double a, double b, double c, double d) { return D3_max(D3_max(a, b, c), d); }
inline double D3_max(double a, double b, double c, double d, double e) {
    return D3_max(D3_max(a, b, c, d), e);
}
// 0 above 1, the system's π (3.1415926535898) below -1, else acos.
double D3_acos(double x);
