// A pcurve fitted to a 3D curve lying on a surface: seven samples, their surface parameters
// made unambiguous on seams and at poles and continuous across seams, interpolated in the
// curve's own parameter.
#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/exp_par_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/pcurve/zk_srf_param_on_crv.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// Each sample's u (or v) moved by whole periods to within half a period of the one before.
void unwrap(par_pos *uv, int n, int dir, double per) {
    for (int i = 1; i < n; ++i) {
        double &x = dir == 0 ? uv[i].u : uv[i].v;
        double prev = dir == 0 ? uv[i - 1].u : uv[i - 1].v;
        while (x - prev > per / 2.0)
            x -= per;
        while (x - prev < -per / 2.0)
            x += per;
    }
}

// The parameter-space derivative whose image is D (least squares on Su, Sv); zero where the
// surface derivatives are degenerate.
par_vec uv_derivative(surface const &s, par_pos const &uv, vector const &D) {
    position P;
    vector d[2] = {vector(0.0, 0.0, 0.0), vector(0.0, 0.0, 0.0)};
    s.eval(uv, P, d);
    double a = d[0] % d[0], b = d[0] % d[1], c = d[1] % d[1];
    double det = a * c - b * b;
    if (!(det > resnor * a * c) || det == 0.0)
        return par_vec(0.0, 0.0);
    double pu = d[0] % D, pv = d[1] % D;
    return par_vec((c * pu - b * pv) / det, (a * pv - b * pu) / det);
}

// A cubic in (u, v) through the samples at their parameters with their derivatives.
bs2_curve interpolate_uv(int n, double const *ts, par_pos const *uv, par_vec const *duv) {
    position pts[7];
    vector ders[7];
    for (int i = 0; i < n; ++i) {
        pts[i] = position(uv[i].u, uv[i].v, 0.0);
        ders[i] = vector(duv[i].u, duv[i].v, 0.0);
    }
    bs3_curve c3 = bs3_curve_hermite_interp(n, pts, ders, ts);
    if (c3 == nullptr)
        return nullptr;
    int degree = 0, rational = 0, form = 0, num_pts = 0, num_knots = 0;
    position *ctrl = nullptr;
    double *weights = nullptr, *knots = nullptr;
    bs3_curve_to_array(c3, degree, rational, form, num_pts, ctrl, weights, num_knots, knots);
    bs2_curve c2 = bs2_curve_from_ctrlpts(degree, rational, 0, 0, num_pts, ctrl, weights, resabs, num_knots, knots,
                                          bs2_curve_knottol());
    delete[] ctrl;
    delete[] weights;
    delete[] knots;
    bs3_curve_delete(c3);
    return c2;
}

}  // namespace

pcurve::pcurve(curve const &K, surface const &S, double fitol) : fit(nullptr), rev(0), off(0.0, 0.0) {
    interval r = K.param_range();
    int per = K.periodic();
    int count = per ? 6 : 7;
    double ts[7];
    position P[7];
    vector D[7];
    par_pos uv[7];
    for (int i = 0; i < count; ++i) {
        ts[i] = r.interpolate(i / 6.0);
        K.eval(ts[i], P[i], D[i]);
        uv[i] = S.param(P[i]);
    }
    if (per) {
        ts[6] = r.end_pt();
        P[6] = P[0];
        D[6] = D[0];
        uv[6] = uv[0];
    }
    if (pcurve_module_header.level >= 35 && debug_file_ptr != nullptr)
        obri_fprintf(debug_file_ptr, "\ncheck singularities and seams\n");
    interval ur = S.param_range_u(), vr = S.param_range_v();
    bool singular = (ur.bounded_below() && S.singular_u(ur.start_pt())) ||
                    (ur.bounded_above() && S.singular_u(ur.end_pt())) ||
                    (vr.bounded_below() && S.singular_v(vr.start_pt())) ||
                    (vr.bounded_above() && S.singular_v(vr.end_pt()));
    if (S.closed_u() || S.closed_v() || singular)
        for (int i = 0; i < 7; ++i)
            uv[i] = zk_srf_param_on_crv(S, ts[i], K, 0, i == 0 ? 0 : i == count - 1 ? 1 : -1);
    if (S.periodic_u())
        unwrap(uv, 7, 0, S.param_period_u());
    if (S.periodic_v())
        unwrap(uv, 7, 1, S.param_period_v());
    par_vec duv[7];
    for (int i = 0; i < 7; ++i)
        duv[i] = uv_derivative(S, uv[i], D[i]);
    bs2_curve c = interpolate_uv(7, ts, uv, duv);
    if (c == nullptr)
        return;
    fit = new exp_par_cur(c, fitol, S);
    fit->add_ref();
    if (per)
        bs2_curve_set_periodic(c);
    else if (K.closed())
        bs2_curve_set_closed(c);
    else
        bs2_curve_set_open(c);
}
