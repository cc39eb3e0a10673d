/*
 * Implements second and third rank tensors and the curvature form of a surface point with its
 * normal. A change of frame multiplies by the matrix on the right and its transpose on the left,
 * and a transform then applies its scaling squared. The free operators mostly copy an operand and
 * use the compound member on the copy. The eigenvector search turns the curvature form and normal
 * into a quadratic in the tangent plane, falling back to an arbitrary perpendicular pair when that
 * has no two distinct real roots.
 */
#include "kernel/kernutil/vector/tensor.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/solvers.h"

module_debug symtensor_module_header("symtensor");

// ---- symtensor

symtensor &symtensor::operator*=(matrix const &m) {
    if (is_null_ref(m))
        return *this;
    FILE *fp = debug_file_ptr;
    bool const trace = symtensor_module_header.level >= DEBUG_DETAILS && fp != nullptr;
    if (trace) {
        obri_fprintf(fp, "symtensor *= matrix:\n");
        obri_fprintf(fp, "symtensor: ");
        debug("\t\t", fp);
        obri_fprintf(fp, "\n");
        obri_fprintf(fp, "matrix: ");
        m.debug("\t\t", fp);
        obri_fprintf(fp, "\n");
    }
    // off_diag_ holds yz, zx, xy in that order. The six values are copied out first, as both
    // members are overwritten below.
    double const xx = diag_.x(), yy = diag_.y(), zz = diag_.z();
    double const yz = off_diag_.x(), zx = off_diag_.y(), xy = off_diag_.z();
    double const S[3][3] = {{xx, xy, zx}, {xy, yy, yz}, {zx, yz, zz}};
    double P[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P[i][j] = S[i][0] * m.element(0, j) + S[i][1] * m.element(1, j) + S[i][2] * m.element(2, j);
    // Mᵀ P, element (i, j).
    auto mtp = [&](int i, int j) {
        return m.element(0, i) * P[0][j] + m.element(1, i) * P[1][j] + m.element(2, i) * P[2][j];
    };
    // Mᵀ S M is symmetric again, so six of its nine elements are enough; the index pairs follow
    // the yz, zx, xy order.
    diag_ = vector(mtp(0, 0), mtp(1, 1), mtp(2, 2));
    off_diag_ = vector(mtp(1, 2), mtp(2, 0), mtp(0, 1));
    if (trace) {
        obri_fprintf(fp, "result: ");
        debug("\t\t", fp);
        obri_fprintf(fp, "\n");
    }
    return *this;
}

symtensor &symtensor::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    *this *= t.affine();
    // The scale acts once through M and once through Mᵀ, hence its square: a scaling of 2
    // multiplies the elements by 4. The trace in the matrix product shows the result before this
    // factor.
    double const s = t.scaling();
    *this *= s * s;
    return *this;
}

symtensor operator*(symtensor const &s, matrix const &m) {
    symtensor r(s);
    r *= m;
    return r;
}

symtensor operator*(symtensor const &s, transf const &t) {
    symtensor r(s);
    r *= t;
    return r;
}

symtensor outer(vector const &v) {
    return symtensor(vector(v.x() * v.x(), v.y() * v.y(), v.z() * v.z()),
                     vector(v.y() * v.z(), v.z() * v.x(), v.x() * v.y()));
}

symtensor sym_outer(vector const &a, vector const &b) {
    // Half of a bᵀ + b aᵀ, so the order of a and b does not matter. For a = (1, 0, 0) and b = (0,
    // 1, 0) the xy element is 0.5 and the rest are 0.
    return symtensor(vector(a.x() * b.x(), a.y() * b.y(), a.z() * b.z()),
                     vector((a.y() * b.z() + a.z() * b.y()) / 2.0, (a.z() * b.x() + a.x() * b.z()) / 2.0,
                            (a.x() * b.y() + a.y() * b.x()) / 2.0));
}

void symtensor::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "diag: ");
    diag_.debug(fp);
    // leader goes before the second line alone, and no newline ends the output: the caller
    // supplies both the first indent and the end of line.
    obri_fprintf(fp, "\n%soff_diag: ", leader ? leader : "");
    off_diag_.debug(fp);
}

// ---- tensor

tensor::tensor(symtensor const &s) {
    vector const &d = s.diagonal();
    vector const &o = s.off_diagonal();
    elem_[0][0] = d.x();
    elem_[1][1] = d.y();
    elem_[2][2] = d.z();
    elem_[1][2] = elem_[2][1] = o.x();
    elem_[2][0] = elem_[0][2] = o.y();
    elem_[0][1] = elem_[1][0] = o.z();
}

tensor &tensor::operator*=(matrix const &m) {
    if (is_null_ref(m))
        return *this;
    // The product T M is completed in A before elem_ is written, since each new element draws on a
    // whole row of the old one.
    double A[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            A[i][j] = elem_[i][0] * m.element(0, j) + elem_[i][1] * m.element(1, j) +
                      elem_[i][2] * m.element(2, j);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            elem_[i][j] = m.element(0, i) * A[0][j] + m.element(1, i) * A[1][j] + m.element(2, i) * A[2][j];
    return *this;
}

tensor &tensor::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    *this *= t.affine();
    double const s = t.scaling();
    *this *= s * s;
    return *this;
}

void tensor::debug(char const *leader, FILE *fp) const {
    matrix(vector(elem_[0][0], elem_[0][1], elem_[0][2]), vector(elem_[1][0], elem_[1][1], elem_[1][2]),
           vector(elem_[2][0], elem_[2][1], elem_[2][2]))
        .debug(leader, fp);
}

tensor operator-(tensor const &t) {
    tensor r(t);
    r *= -1.0;
    return r;
}

tensor operator+(tensor const &t, tensor const &u) {
    tensor r(t);
    r += u;
    return r;
}

tensor operator-(tensor const &t, tensor const &u) {
    tensor r(t);
    r -= u;
    return r;
}

tensor operator*(tensor const &t, double d) {
    tensor r(t);
    r *= d;
    return r;
}

tensor operator*(double d, tensor const &t) {
    tensor r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.set_element(i, j, d * t.element(i, j));
    return r;
}

tensor operator*(tensor const &t, matrix const &m) {
    tensor r(t);
    r *= m;
    return r;
}

tensor operator*(tensor const &t, transf const &tr) {
    tensor r(t);
    r *= tr;
    return r;
}

tensor outer(vector const &a, vector const &b) {
    tensor r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.set_element(i, j, a.component(i) * b.component(j));
    return r;
}

vector operator%(tensor const &t, vector const &v) {
    vector r;
    for (int i = 0; i < 3; ++i)
        r.set_component(i, t.element(i, 0) * v.x() + t.element(i, 1) * v.y() + t.element(i, 2) * v.z());
    return r;
}

// ---- THIRD_RANK_TENSOR

template <>
THIRD_RANK_TENSOR &null_ref_object<THIRD_RANK_TENSOR>() {
    // Built on the first call and the same object ever after, so its address can stand for the
    // null reference.
    static THIRD_RANK_TENSOR sentinel;
    return sentinel;
}

tensor operator%(THIRD_RANK_TENSOR const &T, vector const &v) {
    tensor r;
    // The sum runs over the last index; i and j are those that remain.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.set_element(i, j, T.element(i, j, 0) * v.x() + T.element(i, j, 1) * v.y() +
                                    T.element(i, j, 2) * v.z());
    return r;
}

// ---- CURVATURE_MATRIX

double CURVATURE_MATRIX::triple(vector const &v) const {
    double const x = v.x(), y = v.y(), z = v.z();
    // Each off-diagonal element occurs twice in vᵀ K v, hence the factors 2. Here f is xy, g is yz
    // and h is zx, not the order symtensor uses.
    return a() * x * x + b() * y * y + c() * z * z + 2.0 * f() * x * y + 2.0 * g() * y * z +
           2.0 * h() * x * z;
}

vector CURVATURE_MATRIX::cross_0(vector const &v) const { return vector(a(), f(), h()) * v; }
vector CURVATURE_MATRIX::cross_1(vector const &v) const { return vector(f(), b(), g()) * v; }
vector CURVATURE_MATRIX::cross_2(vector const &v) const { return vector(h(), g(), c()) * v; }

// Works in place and returns nothing, unlike the tensor's minus. The normal turns over together
// with the coefficients, so the two stay matched.
void CURVATURE_MATRIX::operator-() {
    for (double &k : k_)
        k = -k;
    N_ = -N_;
}

vector operator%(CURVATURE_MATRIX const &K, vector const &v) {
    return vector(K.a() * v.x() + K.f() * v.y() + K.h() * v.z(), K.f() * v.x() + K.b() * v.y() + K.g() * v.z(),
                  K.h() * v.x() + K.g() * v.y() + K.c() * v.z());
}

vector operator%(vector const &v, CURVATURE_MATRIX const &K) { return K % v; }

namespace {

// The tangent direction whose two free components (those other than the dominant one, in
// x, y, z order) are s and t, the dominant one making it perpendicular to N.
vector tangent_from_pair(unit_vector const &N, int dominant, double s, double t) {
    // Solves v · N = 0 for the missing component. With N = (0.6, 0, 0.8), dominant 2, s = 1 and t
    // = 0, it is -0.6 / 0.8 = -0.75.
    switch (dominant) {
    case 0:
        return vector(-(s * N.y() + t * N.z()) / N.x(), s, t);
    case 1:
        return vector(s, -(s * N.x() + t * N.z()) / N.y(), t);
    default:
        return vector(s, t, -(s * N.x() + t * N.y()) / N.z());
    }
}

unit_vector direction_from_pair(unit_vector const &N, int dominant, double s, double t) {
    vector v = tangent_from_pair(N, dominant, s, t);
    if (v.len() < resnor) {
        // The pair is on the scale of the curvatures; for very small ones scale it up, so that
        // the direction does not vanish in normalising.
        double big = D3_max(fabs(s), fabs(t));
        // big must not be 0. The caller's pairs both contain u, which is nonzero whenever D > 0.
        v = tangent_from_pair(N, dominant, s / big, t / big);
    }
    return normalise(v);
}

}  // namespace

void CURVATURE_MATRIX::eigenvectors(unit_vector *e1, unit_vector *e2) const {
    double const nx = fabs(N_.x()), ny = fabs(N_.y()), nz = fabs(N_.z());
    int const dominant = nx > ny && nx > nz ? 0 : ny > nz ? 1 : 2;
    // A tangent v is a principal direction when v × K v vanishes. Its component along the dominant
    // axis, multiplied by that of N, is P s² + 2 Q s t + R t² in the two free components; each
    // case below is this expansion for its own axis.
    double P, Q, R;
    switch (dominant) {
    case 0:
        P = g() * N_.x() - h() * N_.y();
        Q = ((c() - b()) * N_.x() + f() * N_.y() - h() * N_.z()) / 2.0;
        R = f() * N_.z() - g() * N_.x();
        break;
    case 1:
        P = g() * N_.x() - h() * N_.y();
        Q = ((a() - c()) * N_.y() + g() * N_.z() - f() * N_.x()) / 2.0;
        R = h() * N_.y() - f() * N_.z();
        break;
    default:
        P = f() * N_.z() - g() * N_.x();
        Q = ((b() - a()) * N_.z() + h() * N_.x() - g() * N_.y()) / 2.0;
        R = h() * N_.y() - f() * N_.z();
        break;
    }
    double const D = Q * Q - P * R;
    // Off the axes P, Q and R of an umbilic are rounding noise, and so is P²: D is also
    // compared with the size of the form. A null N has no dominant component to divide by; a
    // negative D (rounding, or a form that is not a curvature) has no real directions. All
    // of these take the fallback.
    double const size = D3_max(fabs(a()), fabs(b()), fabs(c()), fabs(f()), D3_max(fabs(g()), fabs(h())));
    bool const distinct = D > 0.0 && is_nonzero_relative(D, P * P) && D > resnor * resnor * (size * size);
    if (N_.component(dominant) != 0.0 && distinct) {
        // u is formed without cancellation, and the two roots s / t are u / P and R / u, so
        // neither needs a division here. With N = (0, 0, 1), a = b = 2 and f = 1: P = 1, Q = 0, R
        // = -1, u = 1, giving directions along (1, 1, 0) and (-1, 1, 0).
        double const u = Q > 0.0 ? -Q - sqrt(D) : sqrt(D) - Q;
        // The pair is not sorted by curvature: in that example d1 has the larger one, 3 against 1,
        // but with a = 1, b = 3 and f = 0 it has the smaller.
        unit_vector const d1 = direction_from_pair(N_, dominant, u, P);
        unit_vector const d2 = direction_from_pair(N_, dominant, R, u);
        if (e1)
            *e1 = d1;
        if (e2)
            *e2 = d2;
        return;
    }
    // w ends as the axis on which N has its smallest component, which keeps w * N_ well away from
    // zero length for a unit N.
    vector w(1.0, 0.0, 0.0);
    if (nx > ny)
        w = vector(0.0, 1.0, 0.0);
    if (nx > nz && ny > nz)
        w = vector(0.0, 0.0, 1.0);
    unit_vector const d1 = normalise(w * N_);
    unit_vector const d2 = normalise(N_ * d1);
    if (e1)
        *e1 = d1;
    if (e2)
        *e2 = d2;
}
