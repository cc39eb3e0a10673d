// Patch coordinates: patch a covers the quadrilateral of the polygon from the centre through
// the mid-point of side a, corner a and the mid-point of side a + 1, mapped bilinearly from the
// unit square.

#include <math.h>

#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/vector/constants.h"

// Returns the number of derivative orders delivered, at most 2, or 0 with nothing set when st lies
// outside the unit square by more than resnor.
int VBL_SURF::st_evaluate(int a, par_pos const &st, par_pos &uv, position &P, vector **derivs, int count,
                          evaluate_surface_quadrant q) const {
    double const s = st.u, t = st.v;
    if (s < -resnor || s > 1.0 + resnor || t < -resnor || t > 1.0 + resnor)
        return 0;
    if (count > 2)
        count = 2;
    double const alpha = 3.1415926535898 / n_;
    double const th0 = 2.0 * a * alpha, th1 = th0 + alpha, th2 = th0 + 2.0 * alpha;
    // Side mid-points lie at distance 1 from the centre, so corners lie at 1 / cos(alpha). With n_
    // = 4 and a = 0, Ma is (1, 0), Mb (0, 1) and V (1, 1), which makes E zero.
    double const k = 1.0 / cos(alpha);
    par_vec const Ma(cos(th0), sin(th0)), Mb(cos(th2), sin(th2)), V(k * cos(th1), k * sin(th1));
    // E is what the bilinear term adds so that s = t = 1 lands on V.
    par_vec const E = V - Ma - Mb;
    par_vec const m = s * Ma + t * Mb + (s * t) * E;
    uv = par_pos(m.u, m.v);
    bool const want_P = !is_null_ref(P);
    if (!want_P && derivs == nullptr)
        return count;
    position Q;
    vector d1[2], d2[3];
    vector *d[2] = {d1, d2};
    int const got = evaluate(uv, Q, derivs != nullptr ? d : nullptr, derivs != nullptr ? count : 0, q);
    if (want_P)
        P = Q;
    if (derivs == nullptr)
        return got;
    double const us = cos(th0) + t * E.u, vs = sin(th0) + t * E.v;
    double const ut = cos(th2) + s * E.u, vt = sin(th2) + s * E.v;
    if (got > 0 && derivs[0] != nullptr) {
        derivs[0][0] = us * d1[0] + vs * d1[1];
        derivs[0][1] = ut * d1[0] + vt * d1[1];
    }
    if (got > 1 && count > 1 && derivs[1] != nullptr) {
        derivs[1][0] = us * us * d2[0] + 2.0 * us * vs * d2[1] + vs * vs * d2[2];
        // The map is linear in s and in t separately, so its only second derivative is the mixed
        // one, E; hence the first-derivative terms appear here alone.
        derivs[1][1] = E.u * d1[0] + E.v * d1[1] + (ut * d2[0] + vt * d2[1]) * us + (ut * d2[1] + vt * d2[2]) * vs;
        derivs[1][2] = ut * ut * d2[0] + 2.0 * ut * vt * d2[1] + vt * vt * d2[2];
    }
    return got;
}
