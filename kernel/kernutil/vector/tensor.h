#pragma once
// Second- and third-order quantities of differential geometry: symtensor (a symmetric 3 by 3
// tensor), tensor (a general 3 by 3 tensor), THIRD_RANK_TENSOR (3 by 3 by 3) and
// CURVATURE_MATRIX (the symmetric second-order form of a distance function with its normal).
// Plain values. Transforming by a matrix M gives Mᵀ S M (points are row vectors); by a transf,
// its affine part and then the square of its scaling. A null matrix or transform (NULL_REF)
// leaves a tensor unchanged.

#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

// Debug module "symtensor": level 30 traces the transformation of symmetric tensors.
extern module_debug symtensor_module_header;

// The full tensor is [[xx, xy, zx], [xy, yy, yz], [zx, yz, zz]].
class symtensor {
    vector diag_;      // xx, yy, zz
    vector off_diag_;  // yz, zx, xy

public:
    // Left undefined.
    symtensor() = default;
    symtensor(vector const &diagonal, vector const &off_diagonal)
        : diag_(diagonal), off_diag_(off_diagonal) {}

    vector const &diagonal() const { return diag_; }
    vector const &off_diagonal() const { return off_diag_; }
    void set_diag(vector const &v) { diag_ = v; }
    void set_off_diag(vector const &v) { off_diag_ = v; }
    void zero() {
        diag_ = null_vector;
        off_diag_ = null_vector;
    }

    symtensor &operator+=(symtensor const &t) {
        diag_ += t.diag_;
        off_diag_ += t.off_diag_;
        return *this;
    }
    symtensor &operator-=(symtensor const &t) {
        diag_ -= t.diag_;
        off_diag_ -= t.off_diag_;
        return *this;
    }
    symtensor &operator*=(double d) {
        diag_ *= d;
        off_diag_ *= d;
        return *this;
    }
    // S ← Mᵀ S M.
    symtensor &operator*=(matrix const &m);
    // The affine part, then the square of the scaling.
    symtensor &operator*=(transf const &t);

    // "diag: ", the diagonal, "\n", the leader, "off_diag: ", the off-diagonal.
    void debug(char const *leader, FILE *fp) const;
};

inline symtensor operator-(symtensor const &s) { return symtensor(-s.diagonal(), -s.off_diagonal()); }
inline symtensor operator+(symtensor const &s, symtensor const &t) {
    return symtensor(s.diagonal() + t.diagonal(), s.off_diagonal() + t.off_diagonal());
}
inline symtensor operator-(symtensor const &s, symtensor const &t) {
    return symtensor(s.diagonal() - t.diagonal(), s.off_diagonal() - t.off_diagonal());
}
inline symtensor operator*(symtensor const &s, double d) {
    return symtensor(s.diagonal() * d, s.off_diagonal() * d);
}
inline symtensor operator*(double d, symtensor const &s) {
    return symtensor(d * s.diagonal(), d * s.off_diagonal());
}
symtensor operator*(symtensor const &s, matrix const &m);
symtensor operator*(symtensor const &s, transf const &t);

// v vᵀ.
symtensor outer(vector const &v);
// (a bᵀ + b aᵀ) / 2.
symtensor sym_outer(vector const &a, vector const &b);

// Nine doubles in row-major order, element (i, j) being row i, column j.
class tensor {
    double elem_[3][3];

public:
    // Left undefined.
    tensor() = default;
    // The full symmetric matrix.
    tensor(symtensor const &s);

    double element(int i, int j) const { return elem_[i][j]; }
    void set_element(int i, int j, double v) { elem_[i][j] = v; }
    void zero() {
        for (auto &row : elem_)
            for (double &e : row)
                e = 0.0;
    }

    tensor &operator+=(tensor const &u) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                elem_[i][j] += u.elem_[i][j];
        return *this;
    }
    tensor &operator-=(tensor const &u) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                elem_[i][j] -= u.elem_[i][j];
        return *this;
    }
    tensor &operator*=(double d) {
        for (auto &row : elem_)
            for (double &e : row)
                e *= d;
        return *this;
    }
    // T ← Mᵀ (T M).
    tensor &operator*=(matrix const &m);
    // The affine part, then the square of the scaling.
    tensor &operator*=(transf const &t);

    // As matrix::debug.
    void debug(char const *leader, FILE *fp) const;
};

tensor operator-(tensor const &t);
tensor operator+(tensor const &t, tensor const &u);
tensor operator-(tensor const &t, tensor const &u);
tensor operator*(tensor const &t, double d);
tensor operator*(double d, tensor const &t);
tensor operator*(tensor const &t, matrix const &m);
tensor operator*(tensor const &t, transf const &tr);
// T(i, j) = a_i b_j.
tensor outer(vector const &a, vector const &b);
// Component i is Σj T(i, j) v_j.
vector operator%(tensor const &t, vector const &v);

// 27 doubles, element (i, j, k) at 9i + 3j + k.
class THIRD_RANK_TENSOR {
    double elem_[27];

public:
    // Nothing is written.
    THIRD_RANK_TENSOR() = default;
    ~THIRD_RANK_TENSOR() = default;

    double &operator()(int i, int j, int k) { return elem_[9 * i + 3 * j + k]; }
    double element(int i, int j, int k) const { return elem_[9 * i + 3 * j + k]; }
};

template <>
THIRD_RANK_TENSOR &null_ref_object<THIRD_RANK_TENSOR>();

// Element (i, j) is Σk T(i, j, k) v_k.
tensor operator%(THIRD_RANK_TENSOR const &T, vector const &v);

// K = [[a, f, h], [f, b, g], [h, g, c]] and the surface normal N. For the curvature form of a
// distance function N is a null direction of K (K N = 0), which the principal directions rely
// on.
class CURVATURE_MATRIX {
    double k_[6];  // a, b, c, f, g, h
    unit_vector N_;

public:
    // Left undefined.
    CURVATURE_MATRIX() = default;

    double a() const { return k_[0]; }
    double b() const { return k_[1]; }
    double c() const { return k_[2]; }
    double f() const { return k_[3]; }
    double g() const { return k_[4]; }
    double h() const { return k_[5]; }
    unit_vector &N() { return N_; }
    unit_vector const &N() const { return N_; }
    // The six doubles in the order a, b, c, f, g, h.
    double *element() { return k_; }
    double const *element() const { return k_; }

    // vᵀ K v.
    double triple(vector const &v) const;
    // Row 0, 1 or 2 of K crossed with v.
    vector cross_0(vector const &v) const;
    vector cross_1(vector const &v) const;
    vector cross_2(vector const &v) const;

    // Negates the six values and N in place.
    void operator-();

    // The two principal directions, perpendicular to N; at an umbilic point (or for a null N)
    // any orthonormal pair of the tangent plane.
    void eigenvectors(unit_vector *e1, unit_vector *e2) const;
};

// K v (K is symmetric, so either order).
vector operator%(CURVATURE_MATRIX const &K, vector const &v);
vector operator%(vector const &v, CURVATURE_MATRIX const &K);
