// The slice of a variable-radius blend at a spine parameter: the one cached slice, the
// section record the blend base asks for, and the small geometry the kinds' solvers share.

#include <math.h>

#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/surface_perp.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

// ---- the cache

v_bl_contacts *var_blend_spl_sur::get_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    if (save_slice == nullptr)
        return nullptr;
    if (nderiv > 3)
        nderiv = 3;
    if (save_slice->num_derivs >= 0 && fabs(v - save_slice->v) < resmch) {
        if (save_slice->num_derivs < nderiv)
            slice_derivs(nderiv, save_slice);
        if (save_slice->num_derivs >= nderiv)
            return save_slice;
    }
    set_save_slice(v, nderiv, guess, 0, 0);
    return save_slice->num_derivs >= 0 ? save_slice : nullptr;
}

v_bl_contacts *var_blend_spl_sur::eval_springs(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    v_bl_contacts *s = get_slice(v, nderiv, guess, 0, 0);
    return s == nullptr ? nullptr : new v_bl_contacts(s);
}

// The record's parameter and counts say what was filled: a v without a slice leaves the
// counts -1 and the points as they were, which the base reads as a failed section.
void var_blend_spl_sur::compute_section(double v, int na, int nb, int want_normal, blend_section &rec, int) const {
    int n = na > nb ? na : nb;
    if (n > 3)
        n = 3;
    if (n < 1 && want_normal)
        n = 1;
    if (n < 0)
        n = 0;
    rec.v = v;
    rec.spine_count = rec.spine_count2 = rec.support_count = -1;
    v_bl_contacts *s = get_slice(v, n, nullptr, 0, 0);
    if (s == nullptr)
        return;
    int const level = s->num_derivs < n ? s->num_derivs : n;
    pd_set_point(rec.spine, s->plane_pt);
    pd_set_point(rec.centre, s->off_pt);
    pd_set_point(rec.left, s->left_pt());
    pd_set_point(rec.right, s->right_pt());
    if (level >= 1) {
        pd_derivs(rec.spine)[0] = s->plane_norm;
        pd_derivs(rec.centre)[0] = s->off_pt_dv;
        pd_derivs(rec.left)[0] = s->left_dv;
        pd_derivs(rec.right)[0] = s->right_dv;
    }
    if (level >= 2) {
        vector B2(0, 0, 0), B3(0, 0, 0);
        vector *d[3] = {nullptr, &B2, &B3};
        def_curve->evaluate(v, NULL_REF, d, level, evaluate_curve_unknown);
        pd_derivs(rec.spine)[1] = B2;
        pd_derivs(rec.centre)[1] = s->off_pt_dvv;
        pd_derivs(rec.left)[1] = s->left_dvv;
        pd_derivs(rec.right)[1] = s->right_dvv;
        if (level >= 3) {
            pd_derivs(rec.spine)[2] = B3;
            pd_derivs(rec.centre)[2] = s->off_pt_dvvv;
            pd_derivs(rec.left)[2] = s->left_dvvv;
            pd_derivs(rec.right)[2] = s->right_dvvv;
        }
    }
    if (want_normal) {
        position const K = s->off_pt;
        vector const cr = (K - s->right_pt()) * (K - s->left_pt());
        unit_vector N = normalise(cr);
        if (N.len() < 0.1) {
            vector d1(0, 0, 0);
            get_slicing_plane(v, nullptr, &d1);
            N = normalise(d1);
        }
        rec.tangent = N;
    }
    rec.spine_count = rec.spine_count2 = rec.support_count = level;
}

// ---- shared geometry of the solvers

int three_plane_point(position const &P1, vector const &N1, position const &P2, vector const &N2,
                      position const &P3, vector const &N3, position *X) {
    double const D = (N1 * N2) % N3;
    if (fabs(D) < resabs)
        return 0;
    double const d1 = P1 % N1, d2 = P2 % N2, d3 = P3 % N3;
    vector const Y = d1 * (N2 * N3) + d2 * (N3 * N1) + d3 * (N1 * N2);
    double const c[3] = {Y.x(), Y.y(), Y.z()};
    for (double k : c)
        if (fabs(k) * resabs >= fabs(D))
            return 0;
    if (X != nullptr)
        *X = position(Y.x() / D, Y.y() / D, Y.z() / D);
    return 1;
}

namespace {

// Y accepted on a side: its foot on the side's surface converges within t1 and Y lies within
// t2 of the surface normal line there. (Measured from the contact as it stands, a candidate set
// off sideways by the offset distance would never pass.)
bool on_side(SVEC *S, position const &Y, double t1, double t2) {
    par_pos uv;
    position foot;
    if (!surface_perp(S->sf(), Y, S->uv_unset() ? null_ref_object<par_pos>() : S->uv(), t1, uv, foot))
        return false;
    return ((Y - foot) * S->sf().eval_normal(uv)).len() <= t2;
}

}  // namespace

int parallel_offset_centre(v_bl_contacts *slice, position const &cL, position const &cR, position *X) {
    if (slice == nullptr || slice->left_svec == nullptr || slice->right_svec == nullptr)
        return 0;
    SVEC &L = *slice->left_svec;
    SVEC &R = *slice->right_svec;
    unit_vector const eL = normalise(cL - L.P());
    unit_vector const eR = normalise(cR - R.P());
    if ((eL * eR).len() >= resabs)
        return 0;
    double const t = 0.005 * resabs;
    position const Q = slice->plane_pt;
    vector const n = slice->plane_norm;
    if (eL % eR > 0.0) {
        if (slice->in_plane(cL, t) && slice->in_plane(cR, t) && (cL - cR).len() < t) {
            if (X != nullptr)
                *X = cL + 0.5 * (cR - cL);
            return 1;
        }
        if (n % n < resabs * resabs)
            return 0;
        position const M = cL + 0.5 * (cR - cL);
        if (X != nullptr)
            *X = M - (((M - Q) % n) / (n % n)) * n;
        return 1;
    }
    double dL = (cL - L.P()).len();
    if ((cL - L.P()) % L.N() < 0.0)
        dL = -dL;
    double dR = (cR - R.P()).len();
    if ((cR - R.P()) % R.N() < 0.0)
        dR = -dR;
    vector const w = normalise(n * (cL - L.P()));
    position const A = L.P() + dL * w;
    position const B = L.P() - dL * w;
    double const t1 = 100.0 * resabs, t2 = 20.0 * resnor;
    int state = 0;
    if (!on_side(&L, A, t1, t2))
        state = 2;
    if (!on_side(&L, B, t1, t2)) {
        if (state != 0)
            return 0;
        state = 1;
    }
    if ((state == 1 || state == 0) && !on_side(&R, A, t1, t2))
        state = 2;
    if ((state == 2 || state == 0) && !on_side(&R, B, t1, t2))
        state = 1;
    auto move_to = [&](position const &Y) {
        par_pos uv;
        position foot;
        if (surface_perp(L.sf(), Y, L.uv_unset() ? null_ref_object<par_pos>() : L.uv(), t1, uv, foot))
            L.overwrite(uv, 99, 99);
        if (surface_perp(R.sf(), Y, R.uv_unset() ? null_ref_object<par_pos>() : R.uv(), t1, uv, foot))
            R.overwrite(uv, 99, 99);
    };
    auto centre = [&]() {
        position const cL2 = L.P() + dL * L.N();
        position const cR2 = R.P() + dR * R.N();
        return three_plane_point(Q, n, cR2, R.N(), cL2, L.N(), X);
    };
    // Facing supports with parallel normals leave the two offset planes parallel, and three
    // planes never meet: the centre is then the common offset point, taken into the slicing
    // plane, where both offsets reach it.
    auto common_point = [&]() {
        position const cL2 = L.P() + dL * L.N();
        position const cR2 = R.P() + dR * R.N();
        if ((cL2 - cR2).len() >= t1 || n % n < resabs * resabs)
            return 0;
        position const M = cL2 + 0.5 * (cR2 - cL2);
        if (X != nullptr)
            *X = M - (((M - Q) % n) / (n % n)) * n;
        return 1;
    };
    move_to(state == 1 || state == 0 ? A : B);
    int got = centre();
    if (!got && state == 0) {
        move_to(B);
        got = centre();
    }
    if (!got)
        got = common_point();
    return got;
}

int relax_svec_to_point(SVEC *S, position const &X) {
    if (S == nullptr)
        return 0;
    par_pos uv;
    position foot;
    if (!surface_perp(S->sf(), X, S->uv_unset() ? null_ref_object<par_pos>() : S->uv(), resabs / 1000.0, uv, foot))
        return 0;
    S->overwrite(uv, 99, 99);
    return S->relax(X, 0);
}

int check_new_slice(v_bl_contacts *, SVEC *, position const &, position const &, position const &) { return 1; }

int value_is_finite(double, double, double, double, double, double, double, double, double, double, double, double,
                    double, double, double const *x) {
    return x != nullptr && fabs(*x) <= 1e20 ? 1 : 0;
}
