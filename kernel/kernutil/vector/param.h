#pragma once
// Parameter spaces: parameter (one curve parameter), par_pos (a point (u, v) of a
// surface's parameter space), par_vec (a displacement there) and par_dir (a direction there,
// of length one, or (0, 0) when made from components shorter than resnor).
// par_pos, par_vec and par_dir hold two doubles u then v, public fields.

#include <math.h>
#include <stdio.h>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"

class parameter {
    double value_;

public:
    // Left undefined.
    parameter() = default;
    constexpr parameter(double v) : value_(v) {}
    constexpr operator double() const { return value_; }

    parameter operator-() const { return parameter(-value_); }
    // Update the value and return a copy of the new value (by value, not a reference).
    parameter operator+=(double d) { return parameter(value_ += d); }
    parameter operator-=(double d) { return parameter(value_ -= d); }
    parameter operator*=(double d) { return parameter(value_ *= d); }
    parameter operator/=(double d) { return parameter(value_ /= d); }

    // The value through the distance printer (nothing for a null fp).
    void debug(FILE *fp) const;
};

template <>
parameter &null_ref_object<parameter>();

// Arithmetic gives doubles. The int forms keep `p + 1` from being
// ambiguous with the built-in operators reached through the conversion to double.
#define OBRI_PARAMETER_ARITH(op)                                                                 \
    inline double operator op(parameter a, parameter b) { return double(a) op double(b); }       \
    inline double operator op(parameter a, double b) { return double(a) op b; }                  \
    inline double operator op(double a, parameter b) { return a op double(b); }                  \
    inline double operator op(parameter a, int b) { return double(a) op double(b); }             \
    inline double operator op(int a, parameter b) { return double(a) op double(b); }
OBRI_PARAMETER_ARITH(+)
OBRI_PARAMETER_ARITH(-)
OBRI_PARAMETER_ARITH(*)
OBRI_PARAMETER_ARITH(/)
#undef OBRI_PARAMETER_ARITH

// Exact comparisons, no tolerance.
#define OBRI_PARAMETER_CMP(op)                                                                   \
    inline bool operator op(parameter a, parameter b) { return double(a) op double(b); }         \
    inline bool operator op(parameter a, double b) { return double(a) op b; }                    \
    inline bool operator op(double a, parameter b) { return a op double(b); }                    \
    inline bool operator op(parameter a, int b) { return double(a) op double(b); }               \
    inline bool operator op(int a, parameter b) { return double(a) op double(b); }
OBRI_PARAMETER_CMP(<)
OBRI_PARAMETER_CMP(>)
OBRI_PARAMETER_CMP(<=)
OBRI_PARAMETER_CMP(>=)
#undef OBRI_PARAMETER_CMP

class par_vec;
class par_dir;

class par_pos {
public:
    double u;
    double v;

    // Left undefined.
    par_pos() = default;
    constexpr par_pos(double u_, double v_) : u(u_), v(v_) {}
    explicit par_pos(double const p[2]) : u(p[0]), v(p[1]) {}

    par_pos &operator+=(par_vec const &a);
    par_pos &operator-=(par_vec const &a);

    // u and v each through parameter::debug, separated by ", ".
    void debug(FILE *fp) const;
};

class par_vec {
public:
    double u;
    double v;

    // Left undefined.
    par_vec() = default;
    constexpr par_vec(double u_, double v_) : u(u_), v(v_) {}
    explicit par_vec(double const p[2]) : u(p[0]), v(p[1]) {}
    // Copies both components.
    par_vec(par_dir const &d);

    double len_sq() const { return u * u + v * v; }
    double len() const { return sqrt(len_sq()); }

    par_vec &operator+=(par_vec const &b) {
        u += b.u;
        v += b.v;
        return *this;
    }
    par_vec &operator-=(par_vec const &b) {
        u -= b.u;
        v -= b.v;
        return *this;
    }
    par_vec &operator*=(double x) {
        u *= x;
        v *= x;
        return *this;
    }
    // x is not tested.
    par_vec &operator/=(double x) {
        u /= x;
        v /= x;
        return *this;
    }

    // The two components through the distance printer, separated by ", ".
    void debug(FILE *fp) const;
};

class par_dir {
    struct as_given {};
    friend par_dir operator-(par_dir const &d);

public:
    double u;
    double v;

    // Starts at (0, 0).
    constexpr par_dir() : u(0.0), v(0.0) {}
    // Normalising: L = sqrt(u² + v²); (u / L, v / L) when L >= resnor, else (0, 0).
    par_dir(double u_, double v_) : u(0.0), v(0.0) {
        double L = sqrt(u_ * u_ + v_ * v_);
        if (L >= resnor) {
            u = u_ / L;
            v = v_ / L;
        }
    }
    explicit par_dir(double const p[2]) : par_dir(p[0], p[1]) {}
    par_dir(par_vec const &a) : par_dir(a.u, a.v) {}

private:
    constexpr par_dir(as_given, double u_, double v_) : u(u_), v(v_) {}

public:
    // The two components through the distance printer, separated by ", ".
    void debug(FILE *fp) const;
};

template <>
par_pos &null_ref_object<par_pos>();
template <>
par_vec &null_ref_object<par_vec>();
template <>
par_dir &null_ref_object<par_dir>();

inline par_vec::par_vec(par_dir const &d) : u(d.u), v(d.v) {}

inline par_pos operator+(par_pos const &p, par_vec const &a) { return par_pos(p.u + a.u, p.v + a.v); }
inline par_pos operator+(par_vec const &a, par_pos const &p) { return par_pos(a.u + p.u, a.v + p.v); }
inline par_pos operator-(par_pos const &p, par_vec const &a) { return par_pos(p.u - a.u, p.v - a.v); }
inline par_pos &par_pos::operator+=(par_vec const &a) {
    u += a.u;
    v += a.v;
    return *this;
}
inline par_pos &par_pos::operator-=(par_vec const &a) {
    u -= a.u;
    v -= a.v;
    return *this;
}
inline par_vec operator-(par_pos const &p, par_pos const &q) { return par_vec(p.u - q.u, p.v - q.v); }
inline double operator%(par_pos const &p, par_vec const &a) { return p.u * a.u + p.v * a.v; }
inline double operator%(par_vec const &a, par_pos const &p) { return a.u * p.u + a.v * p.v; }
inline double operator%(par_pos const &p, par_dir const &d) { return p.u * d.u + p.v * d.v; }
inline double operator%(par_dir const &d, par_pos const &p) { return d.u * p.u + d.v * p.v; }

inline par_vec operator-(par_vec const &a) { return par_vec(-a.u, -a.v); }
inline par_vec operator+(par_vec const &a, par_vec const &b) { return par_vec(a.u + b.u, a.v + b.v); }
inline par_vec operator-(par_vec const &a, par_vec const &b) { return par_vec(a.u - b.u, a.v - b.v); }
inline par_vec operator*(par_vec const &a, double x) { return par_vec(a.u * x, a.v * x); }
inline par_vec operator*(double x, par_vec const &a) { return par_vec(x * a.u, x * a.v); }
// x is not tested.
inline par_vec operator/(par_vec const &a, double x) { return par_vec(a.u / x, a.v / x); }
// Dot product.
inline double operator%(par_vec const &a, par_vec const &b) { return a.u * b.u + a.v * b.v; }
// Cross product a.u b.v - a.v b.u.
inline double operator*(par_vec const &a, par_vec const &b) { return a.u * b.v - a.v * b.u; }

// Negation of both components, not normalised again.
inline par_dir operator-(par_dir const &d) { return par_dir(par_dir::as_given{}, -d.u, -d.v); }

// (1 - t) p + t q.
inline par_pos interpolate(double t, par_pos const &p, par_pos const &q) {
    double s = 1.0 - t;
    return par_pos(s * p.u + t * q.u, s * p.v + t * q.v);
}
// ((p.u + q.u) × 0.5, (p.v + q.v) × 0.5).
inline par_pos par_pos_midpoint(par_pos const &p, par_pos const &q) {
    return par_pos((p.u + q.u) * 0.5, (p.v + q.v) * 0.5);
}
