#pragma once
// What the curves of two surfaces (plain and offset) share in finding their exact points: the
// relaxation chosen by how each surface is known, the first sphere among the two (whose normal
// is used in closed form), and the right sides of the plane condition that holds the point in
// the plane across the approximation's tangent.

#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class relax_data;
class surface;

// Relaxes rd by parameters on each surface that has a parameter curve, through the foot on the
// others.
void relax_by_pcurves(relax_data &rd, bs2_curve p1, bs2_curve p2);

// 0 or 1 for the first of the two surfaces that is a sphere, -1 for none.
int sphere_among(surface const *const S[2]);

// P^(k)·A' from the k-th derivative of (P - A)·A' = 0, k from 1 to 4: X[j] for j < k, A[j] for
// j <= k + 1 (X[0], A[0] positions as vectors from the same origin).
double plane_condition_rhs(vector const *X, vector const *A, int k);
