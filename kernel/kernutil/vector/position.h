#pragma once
// position: a point of model space. Three doubles x, y, z, the layout of vector,
// a separate type: the difference of two positions is a vector, a position plus a vector is a
// position, and two positions cannot be added.

#include <math.h>
#include <stdio.h>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/vector.h"

class position {
    double coord_[3];

public:
    // Coordinates left undefined.
    position() = default;
    constexpr position(double x, double y, double z) : coord_{x, y, z} {}
    explicit position(double const p[3]) : coord_{p[0], p[1], p[2]} {}

    double x() const { return coord_[0]; }
    double y() const { return coord_[1]; }
    double z() const { return coord_[2]; }
    double &x() { return coord_[0]; }
    double &y() { return coord_[1]; }
    double &z() { return coord_[2]; }
    void set_x(double v) { coord_[0] = v; }
    void set_y(double v) { coord_[1] = v; }
    void set_z(double v) { coord_[2] = v; }

    // i is 0, 1 or 2 (not tested).
    double coordinate(int i) const { return coord_[i]; }
    double &coordinate(int i) { return coord_[i]; }
    void set_coordinate(int i, double v) { coord_[i] = v; }

    // The coordinates, tidied at half of resabs, separated by ", " (nothing for a null fp).
    void debug(FILE *fp) const;

    position &operator+=(vector const &v) {
        coord_[0] += v.x();
        coord_[1] += v.y();
        coord_[2] += v.z();
        return *this;
    }
    position &operator-=(vector const &v) {
        coord_[0] -= v.x();
        coord_[1] -= v.y();
        coord_[2] -= v.z();
        return *this;
    }
};

template <>
position &null_ref_object<position>();

// The vector from q to p.
inline vector operator-(position const &p, position const &q) {
    return vector(p.x() - q.x(), p.y() - q.y(), p.z() - q.z());
}
inline position operator+(position const &p, vector const &v) {
    return position(p.x() + v.x(), p.y() + v.y(), p.z() + v.z());
}
inline position operator+(vector const &v, position const &p) {
    return position(v.x() + p.x(), v.y() + p.y(), v.z() + p.z());
}
inline position operator-(position const &p, vector const &v) {
    return position(p.x() - v.x(), p.y() - v.y(), p.z() - v.z());
}
// Scaling about the origin.
inline position operator*(position const &p, double d) { return position(p.x() * d, p.y() * d, p.z() * d); }
// Dot product of the coordinates with the vector.
inline double operator%(position const &p, vector const &v) {
    return p.x() * v.x() + p.y() * v.y() + p.z() * v.z();
}
inline double operator%(vector const &v, position const &p) {
    return v.x() * p.x() + v.y() * p.y() + v.z() * p.z();
}

// (1 - t) p + t q.
inline position interpolate(double t, position const &p, position const &q) {
    double s = 1.0 - t;
    return position(s * p.x() + t * q.x(), s * p.y() + t * q.y(), s * p.z() + t * q.z());
}
// (p + q) × 0.5 coordinate by coordinate; q by value.
inline position POS_mid_point(position const &p, position q) {
    return position((p.x() + q.x()) * 0.5, (p.y() + q.y()) * 0.5, (p.z() + q.z()) * 0.5);
}

// dx, dy, dz tested in turn against tol, then dx² + dy² + dz² <= tol².
inline bool same_point(position const &p, position const &q, double tol) {
    double dx = fabs(p.x() - q.x());
    if (dx > tol)
        return false;
    double dy = fabs(p.y() - q.y());
    if (dy > tol)
        return false;
    double dz = fabs(p.z() - q.z());
    if (dz > tol)
        return false;
    return dx * dx + dy * dy + dz * dz <= tol * tol;
}
inline bool same_point_resabs(position const &p, position const &q) { return same_point(p, q, resabs); }
// VEC_zero(p - q, resabs).
inline bool VEC_equal(position const &p, position const &q) { return VEC_zero(p - q, resabs); }
