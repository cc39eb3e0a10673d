#pragma once
// matrix: a 3 by 3 matrix of doubles in row-major order, element (i, j) being row i, column j.

#include <stdio.h>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class transf;

class matrix {
    double elem_[3][3];

    friend class transf;
    constexpr matrix(double e00, double e01, double e02, double e10, double e11, double e12, double e20,
                     double e21, double e22)
        : elem_{{e00, e01, e02}, {e10, e11, e12}, {e20, e21, e22}} {}
    void zero() {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                elem_[i][j] = 0.0;
    }

public:
    // Elements left undefined.
    matrix() = default;
    // The three vectors become rows 0, 1 and 2.
    matrix(vector const &r0, vector const &r1, vector const &r2)
        : elem_{{r0.x(), r0.y(), r0.z()}, {r1.x(), r1.y(), r1.z()}, {r2.x(), r2.y(), r2.z()}} {}

    // Indices are not tested.
    double element(int i, int j) const { return elem_[i][j]; }
    void set_element(int i, int j, double v) { elem_[i][j] = v; }
    vector row(int i) const { return vector(elem_[i][0], elem_[i][1], elem_[i][2]); }
    vector column(int i) const { return vector(elem_[0][i], elem_[1][i], elem_[2][i]); }

    matrix transpose() const {
        return matrix(elem_[0][0], elem_[1][0], elem_[2][0], elem_[0][1], elem_[1][1], elem_[2][1],
                      elem_[0][2], elem_[1][2], elem_[2][2]);
    }

    // The three rows, each three reals separated by ", ", "\n" and the leader before rows 1, 2.
    void debug(char const *leader, FILE *fp) const;

    // m ← m m2.
    matrix &operator*=(matrix const &m2);
    // Every element times d.
    matrix &operator*=(double d) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                elem_[i][j] *= d;
        return *this;
    }
    // Nothing for an identity (or the null transform), else m ← (m M) × s.
    matrix &operator*=(transf const &t);
};

template <>
matrix &null_ref_object<matrix>();

// The ordinary product: (m1 m2)(i, j) = Σk m1(i, k) m2(k, j).
inline matrix operator*(matrix const &m1, matrix const &m2) {
    matrix r(m1);
    r *= m2;
    return r;
}
inline matrix &matrix::operator*=(matrix const &m2) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = elem_[i][0] * m2.elem_[0][j] + elem_[i][1] * m2.elem_[1][j] + elem_[i][2] * m2.elem_[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            elem_[i][j] = r[i][j];
    return *this;
}
// Every element times d.
inline matrix operator*(double const &d, matrix const &m) {
    matrix r(m);
    r *= d;
    return r;
}

// Column form: component i is Σj m(i, j) v_j.
inline vector operator*(matrix const &m, vector const &v) {
    return vector(m.element(0, 0) * v.x() + m.element(0, 1) * v.y() + m.element(0, 2) * v.z(),
                  m.element(1, 0) * v.x() + m.element(1, 1) * v.y() + m.element(1, 2) * v.z(),
                  m.element(2, 0) * v.x() + m.element(2, 1) * v.y() + m.element(2, 2) * v.z());
}
// Row form: component j is Σi v_i m(i, j).
inline vector operator*(vector const &v, matrix const &m) {
    return vector(v.x() * m.element(0, 0) + v.y() * m.element(1, 0) + v.z() * m.element(2, 0),
                  v.x() * m.element(0, 1) + v.y() * m.element(1, 1) + v.z() * m.element(2, 1),
                  v.x() * m.element(0, 2) + v.y() * m.element(1, 2) + v.z() * m.element(2, 2));
}
inline vector &operator*=(vector &v, matrix const &m) {
    v = v * m;
    return v;
}
inline position operator*(matrix const &m, position const &p) {
    return position(m.element(0, 0) * p.x() + m.element(0, 1) * p.y() + m.element(0, 2) * p.z(),
                    m.element(1, 0) * p.x() + m.element(1, 1) * p.y() + m.element(1, 2) * p.z(),
                    m.element(2, 0) * p.x() + m.element(2, 1) * p.y() + m.element(2, 2) * p.z());
}
inline position operator*(position const &p, matrix const &m) {
    return position(p.x() * m.element(0, 0) + p.y() * m.element(1, 0) + p.z() * m.element(2, 0),
                    p.x() * m.element(0, 1) + p.y() * m.element(1, 1) + p.z() * m.element(2, 1),
                    p.x() * m.element(0, 2) + p.y() * m.element(1, 2) + p.z() * m.element(2, 2));
}
inline position &operator*=(position &p, matrix const &m) {
    p = p * m;
    return p;
}

// diag(s, s, s), diag(a, b, c), diag(v.x, v.y, v.z).
inline matrix scaling(double a, double b, double c) {
    return matrix(vector(a, 0.0, 0.0), vector(0.0, b, 0.0), vector(0.0, 0.0, c));
}
inline matrix scaling(double s) { return scaling(s, s, s); }
inline matrix scaling(vector v) { return scaling(v.x(), v.y(), v.z()); }
// A right-handed rotation by angle about the axis, for row vectors; a null axis gives cos(angle) I.
matrix rotation(double angle, vector const &axis);
// I - 2 n nᵀ with n = normalise(normal).
matrix reflection(vector const &normal);

// a, b, c the lengths of the row differences, tested in turn against tol, then a² + b² + c² <= tol².
bool same_matrix(matrix const &m1, matrix const &m2, double tol);
// Not same_matrix with resnor.
bool not_same_matrix(matrix const &m1, matrix const &m2);
