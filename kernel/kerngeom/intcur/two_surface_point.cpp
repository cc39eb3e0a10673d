/*
 * Picks the relaxation that suits the known parameter curves, finds a sphere among two surfaces
 * and computes right sides for the plane condition.
 */
#include "kernel/kerngeom/intcur/two_surface_point.h"

#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/surface/sphere.h"

namespace {
double const binomial[5][5] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
}  // namespace

void relax_by_pcurves(relax_data &rd, bs2_curve p1, bs2_curve p2) {
    if (p1 && p2)
        rd.rel_para_para();
    else if (p1)
        rd.rel_para_impl(0);
    else if (p2)
        rd.rel_para_impl(1);
    else
        rd.rel_impl_impl();
}

int sphere_among(surface const *const S[2]) {
    return dynamic_cast<sphere const *>(S[0]) ? 0 : dynamic_cast<sphere const *>(S[1]) ? 1 : -1;
}

// Leibniz's rule on (X - A)·A' = 0 with the unknown X[k] % A[1] isolated. For k = 1 this leaves
// A'·A' - (X - A)·A''.
double plane_condition_rhs(vector const *X, vector const *A, int k) {
    double r = A[k] % A[1];
    for (int j = 0; j < k; ++j)
        r -= binomial[k][j] * ((X[j] - A[j]) % A[k - j + 1]);
    return r;
}
