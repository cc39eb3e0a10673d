#include "kernel/kernutil/vector/tensor.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/null_ref.h"

namespace {

class Tensors : public ::testing::Test {
protected:
    void SetUp() override { error_begin(); }
    void TearDown() override { error_end(); }
};

std::string read_all(FILE *fp) {
    fflush(fp);
    rewind(fp);
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    return s;
}

// The full matrix of a symtensor, written out from its definition.
double full(symtensor const &s, int i, int j) {
    vector const &d = s.diagonal();
    vector const &o = s.off_diagonal();
    double const S[3][3] = {{d.x(), o.z(), o.y()}, {o.z(), d.y(), o.x()}, {o.y(), o.x(), d.z()}};
    return S[i][j];
}

// vᵀ S w from the full matrix.
double form(symtensor const &s, vector const &v, vector const &w) {
    double r = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r += v.component(i) * full(s, i, j) * w.component(j);
    return r;
}

void expect_vector(vector const &got, vector const &want, double tol, char const *what = "") {
    EXPECT_NEAR(got.x(), want.x(), tol) << what;
    EXPECT_NEAR(got.y(), want.y(), tol) << what;
    EXPECT_NEAR(got.z(), want.z(), tol) << what;
}

CURVATURE_MATRIX make_curvature(double a, double b, double c, double f, double g, double h,
                                unit_vector const &N) {
    CURVATURE_MATRIX K;
    double *e = K.element();
    e[0] = a;
    e[1] = b;
    e[2] = c;
    e[3] = f;
    e[4] = g;
    e[5] = h;
    K.N() = N;
    return K;
}

TEST_F(Tensors, OuterProducts) {
    vector const v(1, 2, 3);
    symtensor s = outer(v);
    expect_vector(s.diagonal(), vector(1, 4, 9), 0);
    expect_vector(s.off_diagonal(), vector(6, 3, 2), 0);
    tensor t(s);
    double const want[3][3] = {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}};
    tensor general = outer(v, v);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(t.element(i, j), want[i][j]);
            EXPECT_EQ(general.element(i, j), want[i][j]);
        }

    vector const a(0.5, -2, 7), b(3, 1.25, -4);
    symtensor aa = sym_outer(a, a), oa = outer(a);
    expect_vector(aa.diagonal(), oa.diagonal(), 0);
    expect_vector(aa.off_diagonal(), oa.off_diagonal(), 0);
    // (a bᵀ + b aᵀ) / 2 from the general outer products.
    tensor ab(sym_outer(a, b)), sum = (outer(a, b) + outer(b, a)) * 0.5;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(ab.element(i, j), sum.element(i, j), 1e-14);
}

TEST_F(Tensors, SymtensorTransformedByMatrix) {
    symtensor s(vector(1, 2, 3), vector(0, 0, 0));
    matrix const identity = scaling(1.0);
    symtensor same = s * identity;
    expect_vector(same.diagonal(), s.diagonal(), 0);
    expect_vector(same.off_diagonal(), s.off_diagonal(), 0);

    symtensor turned = s * rotation(HALF_PI, vector(0, 0, 1));
    expect_vector(turned.diagonal(), vector(2, 1, 3), 1e-12);
    expect_vector(turned.off_diagonal(), vector(0, 0, 0), 1e-12);

    // Mᵀ S M as a form: vᵀ (Mᵀ S M) w = (M v)ᵀ S (M w), with M general.
    symtensor g(vector(2, -1, 0.5), vector(0.3, -0.7, 1.1));
    matrix const M(vector(1, 2, 0), vector(-0.5, 1, 3), vector(0.25, 0, -2));
    symtensor gm = g * M;
    vector const vs[] = {vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1), vector(1, -2, 0.5)};
    for (vector const &v : vs)
        for (vector const &w : vs)
            EXPECT_NEAR(form(gm, v, w), form(g, M * v, M * w), 1e-12);

    // A null matrix leaves it unchanged.
    symtensor n = g;
    n *= static_cast<matrix const &>(NULL_REF);
    expect_vector(n.diagonal(), g.diagonal(), 0);
    expect_vector(n.off_diagonal(), g.off_diagonal(), 0);
}

TEST_F(Tensors, TransformedByTransf) {
    symtensor s(vector(2, -1, 0.5), vector(0.3, -0.7, 1.1));
    symtensor s4 = s * scale_transf(2);
    expect_vector(s4.diagonal(), s.diagonal() * 4, 1e-14);
    expect_vector(s4.off_diagonal(), s.off_diagonal() * 4, 1e-14);

    tensor t(s);
    t.set_element(0, 1, 5);  // no longer symmetric
    tensor t4 = t * scale_transf(2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(t4.element(i, j), 4 * t.element(i, j), 1e-14);

    // The affine part, then the square of the scaling.
    transf tr = rotate_transf(0.7, vector(1, 2, -1)) * scale_transf(3);
    matrix const M = tr.affine();
    symtensor st = s * tr;
    symtensor sm = s * M * 9.0;
    expect_vector(st.diagonal(), sm.diagonal(), 1e-12);
    expect_vector(st.off_diagonal(), sm.off_diagonal(), 1e-12);
    // tensor and symtensor agree on a symmetric tensor.
    tensor ts = tensor(s) * tr;
    tensor want(st);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(ts.element(i, j), want.element(i, j), 1e-12);

    // The null transform and the null matrix leave both unchanged.
    symtensor sn = s * static_cast<transf const &>(NULL_REF);
    expect_vector(sn.diagonal(), s.diagonal(), 0);
    expect_vector(sn.off_diagonal(), s.off_diagonal(), 0);
    tensor tn = t;
    tn *= static_cast<transf const &>(NULL_REF);
    tn *= static_cast<matrix const &>(NULL_REF);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(tn.element(i, j), t.element(i, j));
}

TEST_F(Tensors, TensorArithmeticAndContraction) {
    vector const a(1, -2, 3), b(0.5, 4, -1), v(2, 1, -3);
    tensor t = outer(a, b);
    // (a bᵀ) v = a (b·v).
    expect_vector(t % v, a * (b % v), 1e-14);
    tensor u = -t + 2.0 * t - t * 3.0;  // -2 t
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(u.element(i, j), -2 * t.element(i, j), 1e-14);
    tensor z = t - t;
    tensor zz = t;
    zz.zero();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(z.element(i, j), 0);
            EXPECT_EQ(zz.element(i, j), 0);
        }

    // Mᵀ T M as a bilinear form: vᵀ (Mᵀ T M) w = (M v)ᵀ T (M w).
    matrix const M(vector(1, 2, 0), vector(-0.5, 1, 3), vector(0.25, 0, -2));
    tensor tm = t * M;
    vector const w(0.5, -1, 2);
    EXPECT_NEAR(v % (tm % w), (M * v) % (t % (M * w)), 1e-12);

    // A third-rank tensor a ⊗ b ⊗ c contracted with v is (c·v) a bᵀ.
    vector const c(3, 0, -2);
    THIRD_RANK_TENSOR T;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                T(i, j, k) = a.component(i) * b.component(j) * c.component(k);
    EXPECT_EQ(T.element(1, 2, 0), a.y() * b.z() * c.x());
    THIRD_RANK_TENSOR copy;
    copy = T;
    tensor Tv = copy % v;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(Tv.element(i, j), (c % v) * t.element(i, j), 1e-13);
}

TEST_F(Tensors, CurvatureMatrixProducts) {
    CURVATURE_MATRIX K = make_curvature(1.5, -2, 0.25, 0.75, -0.5, 3, z_axis);
    EXPECT_EQ(K.triple(vector(1, 0, 0)), K.a());
    EXPECT_EQ(K.triple(vector(1, 1, 0)), K.a() + K.b() + 2 * K.f());
    // The same matrix as a symtensor: diagonal (a, b, c), off-diagonal (g, h, f).
    symtensor s(vector(1.5, -2, 0.25), vector(-0.5, 3, 0.75));
    vector const v(0.3, -1.2, 2.5);
    tensor ts(s);
    expect_vector(K % v, ts % v, 1e-14);
    expect_vector(v % K, ts % v, 1e-14);
    EXPECT_NEAR(K.triple(v), form(s, v, v), 1e-13);
    expect_vector(K.cross_0(v), vector(1.5, 0.75, 3) * v, 0);
    expect_vector(K.cross_1(v), vector(0.75, -2, -0.5) * v, 0);
    expect_vector(K.cross_2(v), vector(3, -0.5, 0.25) * v, 0);

    CURVATURE_MATRIX copy(K), assigned;
    assigned = K;
    -copy;
    double const *e = K.element(), *n = copy.element(), *s2 = assigned.element();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(n[i], -e[i]);
        EXPECT_EQ(s2[i], e[i]);
    }
    expect_vector(copy.N(), vector(0, 0, -1), 0);
}

// The principal curvatures of a tangent form: the eigenvalues of its 2 by 2 matrix in an
// orthonormal tangent basis.
void principal_curvatures(CURVATURE_MATRIX const &K, double &k1, double &k2) {
    unit_vector const &N = K.N();
    vector t1 = fabs(N.x()) < 0.9 ? vector(1, 0, 0) * N : vector(0, 1, 0) * N;
    t1 = t1 / t1.len();
    vector t2 = N * t1;
    double p = t1 % (K % t1), q = t1 % (K % t2), r = t2 % (K % t2);
    double mean = (p + r) / 2, rad = sqrt((p - r) * (p - r) / 4 + q * q);
    k1 = mean - rad;
    k2 = mean + rad;
}

// K = P A P with P the projection onto the tangent plane of N: a form with K N = 0.
CURVATURE_MATRIX tangent_form(double const A[6], unit_vector const &N) {
    double const S[3][3] = {{A[0], A[3], A[5]}, {A[3], A[1], A[4]}, {A[5], A[4], A[2]}};
    double P[3][3], K[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P[i][j] = (i == j ? 1.0 : 0.0) - N.component(i) * N.component(j);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            K[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    K[i][j] += P[i][k] * S[k][l] * P[l][j];
        }
    return make_curvature(K[0][0], K[1][1], K[2][2], K[0][1], K[1][2], K[0][2], N);
}

TEST_F(Tensors, EigenvectorsAlongAxes) {
    CURVATURE_MATRIX K = make_curvature(1, 2, 0, 0, 0, 0, z_axis);
    unit_vector e1, e2;
    K.eigenvectors(&e1, &e2);
    // x and y, in some order and sense.
    EXPECT_NEAR(fabs(e1.x()) + fabs(e2.x()), 1, 1e-14);
    EXPECT_NEAR(fabs(e1.y()) + fabs(e2.y()), 1, 1e-14);
    EXPECT_NEAR(fabs(e1.x() * e1.y()), 0, 1e-14);
    EXPECT_EQ(e1.z(), 0);
    EXPECT_EQ(e2.z(), 0);
}

TEST_F(Tensors, EigenvectorsAtAnUmbilic) {
    // a = b, f = 0 on z: any tangent pair; the fallback gives (0, -1, 0) and (1, 0, 0).
    CURVATURE_MATRIX K = make_curvature(1, 1, 0, 0, 0, 0, z_axis);
    unit_vector e1, e2;
    K.eigenvectors(&e1, &e2);
    expect_vector(e1, vector(0, -1, 0), 0);
    expect_vector(e2, vector(1, 0, 0), 0);

    // On other normals the fallback pair is still orthonormal and tangent.
    unit_vector const normals[] = {x_axis, y_axis, unit_vector(1, 2, 3), unit_vector(-3, 1, 0.5),
                                   unit_vector(0.2, -4, 1)};
    for (unit_vector const &N : normals) {
        double const sphere[6] = {2, 2, 2, 0, 0, 0};
        CURVATURE_MATRIX U = tangent_form(sphere, N);
        U.eigenvectors(&e1, &e2);
        EXPECT_NEAR(e1.len(), 1, 1e-14);
        EXPECT_NEAR(e2.len(), 1, 1e-14);
        EXPECT_NEAR(e1 % N, 0, 1e-14);
        EXPECT_NEAR(e2 % N, 0, 1e-14);
        EXPECT_NEAR(e1 % e2, 0, 1e-14);
    }
}

TEST_F(Tensors, EigenvectorsOfTangentForms) {
    // Each dominant axis, checked against the 2 by 2 eigenvalue problem in a tangent basis.
    unit_vector const normals[] = {unit_vector(5, 1, -2), unit_vector(-0.3, 4, 1.5),
                                   unit_vector(1, -2, 6), unit_vector(0.6, 0.8, 0),
                                   unit_vector(-1, 0, 0)};
    double const forms[][6] = {{1, -2, 0.5, 0.7, -0.3, 1.1}, {3, 0.2, -1, 0, 0.4, -0.6},
                               {0.01, 0.02, -0.03, 0.005, 0, 0.01},
                               {2, 2.0001, 2, 0, 0, 0}};  // close to an umbilic, not one
    for (unit_vector const &N : normals)
        for (auto const &A : forms) {
            CURVATURE_MATRIX K = tangent_form(A, N);
            unit_vector e1, e2;
            K.eigenvectors(&e1, &e2);
            double k1, k2;
            principal_curvatures(K, k1, k2);
            ASSERT_GT(k2 - k1, 1e-6);
            EXPECT_NEAR(e1.len(), 1, 1e-12);
            EXPECT_NEAR(e2.len(), 1, 1e-12);
            EXPECT_NEAR(e1 % N, 0, 1e-12);
            EXPECT_NEAR(e2 % N, 0, 1e-12);
            EXPECT_NEAR(e1 % e2, 0, 1e-9);
            double c1 = K.triple(e1), c2 = K.triple(e2);
            double lo = c1 < c2 ? c1 : c2, hi = c1 < c2 ? c2 : c1;
            double scale = fabs(k1) + fabs(k2);
            EXPECT_NEAR(lo, k1, 1e-10 * scale);
            EXPECT_NEAR(hi, k2, 1e-10 * scale);
        }
}

TEST_F(Tensors, EigenvectorsOfVeryFlatForms) {
    // A cylinder of radius 1e11: the pair is on the scale of 1e-11, yet both directions exist.
    CURVATURE_MATRIX K = make_curvature(1e-11, 0, 0, 0, 0, 0, z_axis);
    unit_vector e1, e2;
    K.eigenvectors(&e1, &e2);
    EXPECT_NEAR(e1.len(), 1, 1e-14);
    EXPECT_NEAR(e2.len(), 1, 1e-14);
    EXPECT_NEAR(fabs(e1 % e2), 0, 1e-14);
    EXPECT_NEAR(fabs(e1.x()) + fabs(e2.x()), 1, 1e-14);
}

TEST_F(Tensors, EigenvectorsOfANullNormal) {
    // Nothing to divide by: null directions, and no floating-point fault.
    CURVATURE_MATRIX K = make_curvature(1, 2, 3, 0.5, 0, 0, null_unitvec);
    unit_vector e1 = x_axis, e2 = x_axis;
    K.eigenvectors(&e1, &e2);
    EXPECT_EQ(e1.len(), 0);
    EXPECT_EQ(e2.len(), 0);
}

TEST_F(Tensors, DebugAndTrace) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    symtensor s(vector(1, 2, 3), vector(4, 5, 6.5));
    s.debug("--", fp);
    tensor t(s);
    fprintf(fp, "|");
    t.debug("..", fp);
    EXPECT_EQ(read_all(fp), "diag: 1, 2, 3\n--off_diag: 4, 5, 6.5|1, 6.5, 5\n..6.5, 2, 4\n..5, 4, 3");
    fclose(fp);

    fp = tmpfile();
    FILE *saved = debug_file_ptr;
    set_debug_file_ptr(fp);
    symtensor_module_header.level = DEBUG_DETAILS;
    symtensor d(vector(1, 2, 3), vector(0, 0, 0));
    d *= scaling(1.0);
    symtensor_module_header.level = DEBUG_OFF;
    d *= scaling(1.0);  // silent again
    set_debug_file_ptr(saved);
    EXPECT_EQ(read_all(fp),
              "symtensor *= matrix:\n"
              "symtensor: diag: 1, 2, 3\n\t\toff_diag: 0, 0, 0\n"
              "matrix: 1, 0, 0\n\t\t0, 1, 0\n\t\t0, 0, 1\n"
              "result: diag: 1, 2, 3\n\t\toff_diag: 0, 0, 0\n");
    fclose(fp);
}

}  // namespace
