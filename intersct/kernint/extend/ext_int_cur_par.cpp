// Extension of a curve given by its parameter curve on one surface. A parameter line of a
// spline surface becomes the line of the extended surface; any other parameter curve is
// extended itself and carried only as far as its extended surface reaches, in proportion
// along the extension.

#include <math.h>

#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

intcur_extend_calculator const par_entry(par_int_cur::id(), par_int_cur_extender);

double clamp01(double f) { return f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f; }

// The part of the step d (from q to p in one coordinate) that stays inside [lo, hi].
double within(double d, double q, double p, double lo, double hi) {
    double const span = p - q;
    if (p < lo && fabs(span) > 0.0)
        return clamp01((lo - q) / span) * d;
    if (p > hi && fabs(span) > 0.0)
        return clamp01((hi - q) / span) * d;
    return d;
}

bool holds(interval const &big, interval const &small) {
    if (big.empty())
        return false;
    if (!big.unbounded_below() && big.start_pt() > small.start_pt() + resnor)
        return false;
    if (!big.unbounded_above() && big.end_pt() < small.end_pt() - resnor)
        return false;
    return true;
}

}  // namespace

void par_int_cur_extend_anchor() {}

interval par_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    par_int_cur &pc = static_cast<par_int_cur &>(ic);
    int const first = pc.on_surf1();
    surface *S = first ? int_cur_extension::surf1(ic) : int_cur_extension::surf2(ic);
    bs2_curve &P = first ? int_cur_extension::pcur1(ic) : int_cur_extension::pcur2(ic);
    interval const N = ic.param_range();
    if (S == nullptr || P == nullptr || is_null_ref(request) || !request.finite() || request.empty() || !N.finite()) {
        set_extension_statuses(ext, 1, 1);
        return N;
    }

    // 1. A parameter line of a spline follows the surface.
    double fixed = 0.0;
    int line_flag = 0;
    int dir = -1;
    if (SUR_is_spline(*S)) {
        if (bs2_curve_constant_u(P, fixed, line_flag))
            dir = par_int_cur_v_dir;
        else if (bs2_curve_constant_v(P, fixed, line_flag))
            dir = par_int_cur_u_dir;
    }
    if (dir >= 0) {
        bool const along_v = dir == par_int_cur_v_dir;
        par_box const want = along_v ? par_box(S->param_range_u(), request) : par_box(request, S->param_range_v());
        par_box const got = along_v ? extend_surface(*S, want, flag, NULL_REF, ext)
                                    : extend_surface(*S, want, flag, ext, NULL_REF);
        interval const b = along_v ? got.v_range() : got.u_range();
        if (!b.finite() || N.length() > b.length() - resnor)
            return N;
        // The definition's surface is replaced with the rest: the new one is built first.
        par_int_cur fresh(static_cast<spline const &>(*S), (par_int_cur_dir)dir, fixed, first);
        pc = fresh;
        if (!is_null_ref(ext))
            int_cur_extension::disc(ic).merge(ext.discontinuities());
        interval const now = ic.param_range();
        if (b.length() > now.length() + resnor)
            set_extension_statuses(ext, 1, 1);
        return now;
    }

    // 2. The parameter curve itself, and the surface over what it spans.
    interval b = bs2_curve_extend(P, request);
    par_pos const p_lo = bs2_curve_position(b.start_pt(), P);
    par_pos const p_hi = bs2_curve_position(b.end_pt(), P);
    interval const want_u(fmin(p_lo.u, p_hi.u), fmax(p_lo.u, p_hi.u));
    interval const want_v(fmin(p_lo.v, p_hi.v), fmax(p_lo.v, p_hi.v));
    par_box box3 = extend_surface(*S, par_box(want_u, want_v), flag);

    // 3. A surface that did not reach: the extension shrinks in proportion.
    if (!holds(box3.u_range(), want_u) || !holds(box3.v_range(), want_v)) {
        if (box3.u_range().empty() || box3.v_range().empty())
            box3 = S->param_range();
        interval const bu = box3.u_range(), bv = box3.v_range();
        double const ulo = bu.unbounded_below() ? -HUGE_VAL : bu.start_pt();
        double const uhi = bu.unbounded_above() ? HUGE_VAL : bu.end_pt();
        double const vlo = bv.unbounded_below() ? -HUGE_VAL : bv.start_pt();
        double const vhi = bv.unbounded_above() ? HUGE_VAL : bv.end_pt();
        par_pos const q_lo = bs2_curve_position(N.start_pt(), P);
        par_pos const q_hi = bs2_curve_position(N.end_pt(), P);
        double dl = b.start_pt() - N.start_pt();
        double dh = b.end_pt() - N.end_pt();
        dl = fmax(dl, within(dl, q_lo.u, p_lo.u, ulo, uhi));
        dl = fmax(dl, within(dl, q_lo.v, p_lo.v, vlo, vhi));
        dh = fmin(dh, within(dh, q_hi.u, p_hi.u, ulo, uhi));
        dh = fmin(dh, within(dh, q_hi.v, p_hi.v, vlo, vhi));
        b = interval(N.start_pt() + dl, N.end_pt() + dh);
    }

    // 4. The approximation follows; the parameter curve is cut back to it.
    b = bs3_curve_extend(int_cur_extension::cur(ic), b);
    interval const pr = bs2_curve_range(P);
    if (pr.start_pt() < b.start_pt() - resnor || pr.end_pt() > b.end_pt() + resnor) {
        bs2_curve cut = bs2_curve_subset(P, b);
        if (cut) {
            bs2_curve_delete(P);
            P = cut;
        }
    }

    // 5.
    set_extension_statuses(ext, request.start_pt() + resnor < b.start_pt() ? 1 : 0,
                           request.end_pt() - resnor > b.end_pt() ? 1 : 0);
    return b;
}
