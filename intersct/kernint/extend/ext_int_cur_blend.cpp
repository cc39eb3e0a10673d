// Extension of a blend curve: the blend surface is extended along its curve direction (v) and
// the curve becomes the v parameter line of the extended surface at its constant u, with the
// support's own parameter curve on the side it lies on.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/intcur/blend_int_cur.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

intcur_extend_calculator const blend_entry(blend_int_cur::id(), blend_int_cur_extender);

// The support's parameter curve cut to the range r; a periodic one keeps the cut-off part,
// moved by a period, on the other side.
bs2_curve trimmed(bs2_curve p, interval const &r) {
    if (p == nullptr)
        return nullptr;
    interval const pr = bs2_curve_range(p);
    double const L = pr.length();
    bool const periodic = bs2_curve_periodic(p) != 0;
    if (pr.start_pt() < r.start_pt() - resnor) {
        bs2_curve before = bs2_curve_split(p, r.start_pt());
        if (before && p && periodic) {
            bs2_curve_shift(L, before);
            bs2_curve joined = bs2_curve_join(p, before);
            if (joined)
                p = joined;
            else
                bs2_curve_delete(before);
        } else if (before && p) {
            bs2_curve_delete(before);
        } else if (before) {
            p = before;
        }
    }
    if (p && bs2_curve_range(p).end_pt() > r.end_pt() + resnor) {
        bs2_curve after = p;
        bs2_curve rest = bs2_curve_split(after, r.end_pt());
        if (rest && after && periodic) {
            bs2_curve_shift(-L, after);
            bs2_curve joined = bs2_curve_join(after, rest);
            if (joined) {
                p = joined;
            } else {
                bs2_curve_delete(after);
                p = rest;
            }
        } else if (rest && after) {
            bs2_curve_delete(after);
            p = rest;
        } else {
            p = rest ? rest : after;
        }
    }
    return p;
}

// The support of the blend nearer to P, a point of the curve: the blend's u may run over any
// range, so the side is told by where the curve lies, not by its u.
blend_support const *support_under(blend_spl_sur const &bl, position const &P) {
    blend_support const *best = nullptr;
    double best_gap = 0.0;
    for (blend_support const *s : {bl.left_sup(), bl.right_sup()}) {
        if (s == nullptr || (s->support_surf() == nullptr && s->support_cur() == nullptr))
            continue;
        position foot;
        if (s->support_surf() != nullptr)
            s->support_surf()->point_perp(P, foot);
        else
            s->support_cur()->point_perp(P, foot);
        double const gap = (foot - P).len();
        if (best == nullptr || gap < best_gap) {
            best = s;
            best_gap = gap;
        }
    }
    return best;
}

// The line u = u0 of s over v in r as a Hermite cubic through points of s, the points doubled
// until the cubic keeps within half of tol of s at every span's middle; null when it cannot.
bs3_curve fitted_v_line(spline const &s, double u0, interval const &r, double tol) {
    if (!r.finite() || !(r.length() > 0.0))
        return nullptr;
    for (int n = 9; n <= 1025; n = 2 * n - 1) {
        std::vector<position> pts(n);
        std::vector<vector> d(n);
        std::vector<double> t(n);
        for (int i = 0; i < n; ++i) {
            t[i] = i == n - 1 ? r.end_pt() : r.interpolate(i / (n - 1.0));
            vector first[2];
            s.eval(par_pos(u0, t[i]), pts[i], first);
            d[i] = first[1];
        }
        bs3_owner held(bs3_curve_hermite_interp(n, pts.data(), d.data(), t.data()));
        bs3_curve const c = held.get();
        if (c == nullptr)
            return nullptr;
        double worst = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
            double const m = 0.5 * (t[i] + t[i + 1]);
            double const e = (bs3_curve_position(m, c) - s.eval_position(par_pos(u0, m))).len();
            if (e > worst)
                worst = e;
        }
        if (worst <= 0.5 * tol)
            return held.release();
    }
    return nullptr;
}

}  // namespace

void blend_int_cur_extend_anchor() {}

interval blend_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    interval const N = ic.param_range();
    surface *S = int_cur_extension::surf1(ic);
    bs2_curve const p1 = int_cur_extension::pcur1(ic);
    // 1. (and a curve that is not on a spline surface cannot follow one)
    if (ic.periodic() || S == nullptr || p1 == nullptr || !SUR_is_spline(*S) || is_null_ref(request) ||
        request.empty() || !N.finite()) {
        set_extension_statuses(ext, 1, 1);
        return N;
    }
    // The curve's parameter t runs along the blend as v = a t + b, read from its parameter curve
    // at its ends: a shifted, reparameterised or reversed definition is asked in v, and rebuilt
    // in its own parameter.
    // Any other curve (a cross-section, one running across the blend or unevenly along it) is
    // not a v line and is not carried.
    double const v_lo = bs2_curve_position(N.start_pt(), p1).v;
    double const v_hi = bs2_curve_position(N.end_pt(), p1).v;
    double const span_v = fabs(v_hi - v_lo);
    double u_line = 0.0;
    if (!(N.length() > 0.0) || !(span_v > resnor) || !bs2_curve_constant_u(p1, u_line, NULL_REF)) {
        set_extension_statuses(ext, 1, 1);
        return N;
    }
    bool const same = v_lo == N.start_pt() && v_hi == N.end_pt();
    double const a = (v_hi - v_lo) / N.length();
    double const b = v_lo - a * N.start_pt();
    for (double f : {0.25, 0.5, 0.75}) {
        double const t = N.interpolate(f);
        if (fabs(bs2_curve_position(t, p1).v - (a * t + b)) > resnor) {
            set_extension_statuses(ext, 1, 1);
            return N;
        }
    }
    // The v record as the curve's: its ends exchanged when t runs against v.
    auto report = [&](extension_info const &v_rec) {
        if (is_null_ref(ext))
            return;
        ext = v_rec;
        if (same)
            return;
        ext.discontinuities().reparam(1.0 / a, -b / a);
        if (a < 0.0) {
            ext.set_start_status(v_rec.end_status());
            ext.set_end_status(v_rec.start_status());
        }
    };
    // 2.
    extension_info v_rec;
    interval want_v = S->param_range_v();
    want_v |= same ? request : a * request + b;
    extend_surface(*S, par_box(S->param_range_u(), want_v), flag, NULL_REF, v_rec);
    interval const vr = S->param_range_v();
    // 3. The surface did not grow.
    if (!vr.finite() || span_v > vr.length() - resnor) {
        report(v_rec);
        return N;
    }
    // 4. The v line at the curve's u.
    spline const &sp = static_cast<spline const &>(*S);
    double const u0 = bs2_curve_position(N.start_pt(), p1).u;
    // What is made is held until it is handed to the curve, also when an error unwinds.
    bs2_owner line_own(bs2_curve_make_line(par_pos(u0, vr.start_pt()), par_pos(u0, vr.end_pt()), 0.0, NULL_REF));
    bs2_curve const line = line_own.get();
    if (line)
        bs2_curve_reparam(vr.start_pt(), vr.end_pt(), line);
    double fit = sp.fitol();
    bs3_owner c3_own;
    if (sp.sur() != nullptr) {
        c3_own.reset(bs3_curve_v_param_line(sp.sur(), u0));
    } else {
        // No approximation to take the line from: it is fitted to the blend itself.
        double const old_fit = int_cur_extension::fitol(ic);
        fit = old_fit > 0.0 ? old_fit : resfit;
        c3_own.reset(fitted_v_line(sp, u0, vr, fit));
    }
    bs3_curve const c3 = c3_own.get();
    if (line == nullptr || c3 == nullptr) {
        set_extension_statuses(ext, 1, 1);
        return N;
    }
    // 5. The support on the curve's side.
    bs2_owner p2_own;
    std::unique_ptr<surface> s2;
    if (int_cur_extension::surf2(ic)) {
        blend_spl_sur const *bl = dynamic_cast<blend_spl_sur const *>(sp.get_spl_sur());
        blend_support const *sup = bl ? support_under(*bl, sp.eval_position(par_pos(u0, vr.mid_pt()))) : nullptr;
        // The curve stays on its support without a parameter curve there when the support
        // has none, or none that spans the rebuilt curve (the support's own one may not have
        // grown with the blend).
        if (sup && sup->support_surf()) {
            if (sup->bs2_cur()) {
                interval const cr = bs3_curve_range(c3);
                p2_own.reset(trimmed(bs2_curve_copy(sup->bs2_cur()), cr));
                bs2_curve const kept = p2_own.get();
                if (kept && (bs2_curve_range(kept).start_pt() > cr.start_pt() + resnor ||
                             bs2_curve_range(kept).end_pt() < cr.end_pt() - resnor))
                    p2_own.reset(nullptr);
            }
            s2.reset(sup->support_surf()->make_copy());
        }
    }
    bs2_curve const p2 = p2_own.get();
    // Back to the curve's parameter.
    interval result = vr;
    if (!same) {
        auto t_of = [&](double v) { return (v - b) / a; };
        result = a > 0.0 ? interval(t_of(vr.start_pt()), t_of(vr.end_pt()))
                         : interval(t_of(vr.end_pt()), t_of(vr.start_pt()));
        interval const cr = bs3_curve_range(c3);
        if (a < 0.0) {
            bs2_curve_reverse(line);
            bs3_curve_reverse(c3);
            if (p2)
                bs2_curve_reverse(p2);
        }
        bs2_curve_reparam(result.start_pt(), result.end_pt(), line);
        bs3_curve_reparam(a > 0.0 ? t_of(cr.start_pt()) : t_of(cr.end_pt()),
                          a > 0.0 ? t_of(cr.end_pt()) : t_of(cr.start_pt()), c3);
        if (p2) {
            interval const pr = bs2_curve_range(p2);
            bs2_curve_reparam(a > 0.0 ? t_of(pr.start_pt()) : t_of(pr.end_pt()),
                              a > 0.0 ? t_of(pr.end_pt()) : t_of(pr.start_pt()), p2);
        }
    }
    // 6.
    if (S->periodic_v()) {
        bs2_curve_set_periodic(line);
        bs3_curve_set_periodic(c3);
        if (p2)
            bs2_curve_set_periodic(p2);
    } else if (S->closed_v()) {
        bs2_curve_set_closed(line);
        bs3_curve_set_closed(c3);
        if (p2)
            bs2_curve_set_closed(p2);
    }
    // 7.
    bs2_curve_delete(int_cur_extension::pcur1(ic));
    int_cur_extension::pcur1(ic) = line_own.release();
    bs3_curve_delete(int_cur_extension::cur(ic));
    int_cur_extension::cur(ic) = c3_own.release();
    int_cur_extension::fitol(ic) = fit;
    bs2_curve_delete(int_cur_extension::pcur2(ic));
    int_cur_extension::pcur2(ic) = p2_own.release();
    delete int_cur_extension::surf2(ic);
    int_cur_extension::surf2(ic) = s2.release();
    if (ic.periodic())
        set_extension_statuses(ext, 1, 1);
    else
        report(v_rec);
    return result;
}
