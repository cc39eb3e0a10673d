/*
 * Holds the out-of-line part of the 3 by 3 matrix: printing, composition with a transform, the
 * rotation and reflection builders, and comparison within a tolerance. Both builders normalise
 * their vector first and then set all nine elements, because a default matrix starts undefined.
 * The null sentinel is constant-initialised, so static constructors elsewhere can already refer to
 * it.
 */
#include "kernel/kernutil/vector/matrix.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"

namespace {
// The null matrix reference: the identity (a box times the null matrix is a copy).
constinit matrix null_matrix_ref = transf().affine();
}  // namespace

template <>
matrix &null_ref_object<matrix>() {
    return null_matrix_ref;
}

void matrix::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            obri_fprintf(fp, "\n%s", leader);
        for (int j = 0; j < 3; ++j) {
            if (j > 0)
                obri_fprintf(fp, ", ");
            debug_real(elem_[i][j], fp);
        }
    }
}

matrix &matrix::operator*=(transf const &t) {
    if (t.identity())
        return *this;
    *this *= t.affine();
    *this *= t.scaling();
    return *this;
}

matrix rotation(double angle, vector const &axis) {
    unit_vector n = normalise(axis);
    double c = cos(angle);
    double s = sin(angle);
    double nn[3] = {n.x(), n.y(), n.z()};
    matrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double e = (1.0 - c) * nn[i] * nn[j];
            if (i == j)
                e += c;
            m.set_element(i, j, e);
        }
    // The loop made the symmetric part, cos I + (1 - cos) n nᵀ; sin n now adds the skew part. Its
    // signs suit row vectors: a quarter turn about z gives (0, 1) = 1 and (1, 0) = -1, so (1, 0,
    // 0) * m is (0, 1, 0).
    vector sn = s * n;
    m.set_element(1, 2, m.element(1, 2) + sn.x());
    m.set_element(2, 1, m.element(2, 1) - sn.x());
    m.set_element(2, 0, m.element(2, 0) + sn.y());
    m.set_element(0, 2, m.element(0, 2) - sn.y());
    m.set_element(0, 1, m.element(0, 1) + sn.z());
    m.set_element(1, 0, m.element(1, 0) - sn.z());
    return m;
}

matrix reflection(vector const &normal) {
    unit_vector n = normalise(normal);
    double nn[3] = {n.x(), n.y(), n.z()};
    matrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // I - 2 n nᵀ as a difference, so that an off-diagonal 0 is +0.
            m.set_element(i, j, (i == j ? 1.0 : 0.0) - 2.0 * nn[i] * nn[j]);
        }
    return m;
}

bool same_matrix(matrix const &m1, matrix const &m2, double tol) {
    double a = (m1.row(0) - m2.row(0)).len();
    // A length is never negative, so a negative tol fails here, before squaring could hide its
    // sign.
    if (a > tol)
        return false;
    double b = (m1.row(1) - m2.row(1)).len();
    if (b > tol)
        return false;
    double c = (m1.row(2) - m2.row(2)).len();
    if (c > tol)
        return false;
    // Rows can pass singly and still fail together: with tol 1 and three differences of 0.8 the
    // sum is 1.92.
    return a * a + b * b + c * c <= tol * tol;
}

bool not_same_matrix(matrix const &m1, matrix const &m2) { return !same_matrix(m1, m2, resnor); }
