// A pcurve fitted to a 3D curve lying on a surface: seven samples, their surface parameters
// made unambiguous on seams and at poles and continuous across seams, then the projection of
// the curve onto the surface fitted through them in the curve's own parameter.
#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/intcur/proj_int_interp.h"
#include "kernel/kerngeom/pcurve/exp_par_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/pcurve/zk_srf_param_on_crv.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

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

// A parameter on one end of the range moves to the other end when the neighbouring sample
// lies nearer that.
double near_side(double p, double next, interval const &r) {
    if (!r.finite())
        return p;
    double const a = r.start_pt(), b = r.end_pt(), e = resnor * (b - a);
    if (fabs(p - a) <= e && fabs(next - b) < fabs(next - a))
        return b;
    if (fabs(p - b) <= e && fabs(next - a) < fabs(next - b))
        return a;
    return p;
}

void to_near_side(par_pos &end, par_pos const &next, interval const &ur, interval const &vr) {
    end.u = near_side(end.u, next.u, ur);
    end.v = near_side(end.v, next.v, vr);
}

// Samples on an end of an open parameter range (dir 0: u, 1: v) where the surface meets itself
// there (both sides of a full turn of a surface not made closed, as a skin through closed
// sections) lie as well on the other end, and the foot search may answer either. Each such
// sample moves to the end nearer the nearest sample that lies off the ends, or, when there is
// none, to the end of the first sample. True when a sample moved.
bool settle_on_one_side(surface const &S, position const *P, par_pos *uv, int n, int dir) {
    interval const r = dir == 0 ? S.param_range_u() : S.param_range_v();
    if (!r.finite())
        return false;
    double const a = r.start_pt(), b = r.end_pt(), e = resnor * (b - a);
    auto coord = [dir](par_pos &q) -> double & { return dir == 0 ? q.u : q.v; };
    double other[7];
    bool both[7];
    bool any = false, none_off = true;
    for (int i = 0; i < n; ++i) {
        double const x = coord(uv[i]);
        both[i] = false;
        if (fabs(x - a) <= e || fabs(x - b) <= e) {
            par_pos q = uv[i];
            coord(q) = other[i] = fabs(x - a) <= e ? b : a;
            both[i] = (S.eval_position(q) - P[i]).len() < resabs;
        }
        any = any || both[i];
        none_off = none_off && both[i];
    }
    if (!any)
        return false;
    bool moved = false;
    for (int i = 0; i < n; ++i) {
        if (!both[i])
            continue;
        double want = coord(uv[0]);
        if (!none_off) {
            for (int d = 1; d < n; ++d) {
                if (i - d >= 0 && !both[i - d]) {
                    want = coord(uv[i - d]);
                    break;
                }
                if (i + d < n && !both[i + d]) {
                    want = coord(uv[i + d]);
                    break;
                }
            }
        }
        double &x = coord(uv[i]);
        if (fabs(other[i] - want) < fabs(x - want)) {
            x = other[i];
            moved = true;
        }
    }
    return moved;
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
    // A closed curve's ends meet where two sides of the surface may coincide (a skin through
    // closed sections, a full turn of a tube): an end found on one side moves to the other
    // when its neighbour lies nearer that. A periodic curve's closing sample is its first: left
    // where the first lies, the last span would run back across the whole surface.
    if (per || K.closed()) {
        to_near_side(uv[0], uv[1], S.param_range_u(), S.param_range_v());
        to_near_side(uv[6], uv[5], S.param_range_u(), S.param_range_v());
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
    // Where the curve crosses a boundary of the surface that is not a seam (the two sides of a
    // full turn of a surface not made closed), the samples jump across the parameter box and no
    // parameter curve within it can follow: the middle of two samples' (u, v) lies far from
    // the curve there, and the fit is not tried.
    auto jumps = [&] {
        for (int i = 0; i < 6; ++i) {
            par_pos const mid(0.5 * (uv[i].u + uv[i + 1].u), 0.5 * (uv[i].v + uv[i + 1].v));
            double const off = (S.eval_position(mid) - K.eval_position(0.5 * (ts[i] + ts[i + 1]))).len();
            if (off > (P[i + 1] - P[i]).len() + resabs)
                return true;
        }
        return false;
    };
    // A jump between the two ends of a range where the surface meets itself is only the foot
    // search answering either end: the samples there are moved to one side and tried again.
    if (jumps()) {
        bool const moved_u = settle_on_one_side(S, P, uv, 7, 0);
        bool const moved_v = settle_on_one_side(S, P, uv, 7, 1);
        if (!(moved_u || moved_v) || jumps())
            return;
    }
    // The projection of K onto S through the samples; only its parameter curve is kept.
    proj_int_interp fitter(K, r, S, NULL_REF, 1, per ? -7 : 7, P, D, uv, nullptr, fitol);
    fitter.set_params(ts);
    int_cur *made = fitter.fit(NULL_REF);
    if (made) {
        made->add_ref();
        made->remove_ref();
    }
    bs2_curve c = fitter.par_bs(0);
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
