/*
 * Lengthens a taper surface in place, along the edge curve in u and along the rulings in v. The
 * extender first has extend_along and extend_across work out both ranges, then stores them, drops
 * the old approximation and finishes the construction again. A spline base is extended before the
 * edge curve, because how far the base got limits how much of the longer edge can be used. Four
 * static entries bind the one extender to its four kinds.
 */
#include "intersct/kernint/extend/ext_taper.h"

#include <math.h>

#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_support.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/ruled_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/shadow_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/taper_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

// These fields are protected in taper_spl_sur. Naming them through a derived class passes the
// access check, while &taper_fields::surf_data is still a pointer to a member of taper_spl_sur, so
// it can be applied to a definition that is no taper_fields object.
struct taper_fields : taper_spl_sur {
    static surface *&base(taper_spl_sur &t) { return t.*(&taper_fields::surf_data); }
    static curve *&edge(taper_spl_sur &t) { return t.*(&taper_fields::curv_data); }
    static bs2_curve &pcurve(taper_spl_sur &t) { return t.*(&taper_fields::bs2_data); }
    static interval &u_range(taper_spl_sur &t) { return t.*(&taper_fields::u_range_data); }
    static interval &v_range(taper_spl_sur &t) { return t.*(&taper_fields::v_range_data); }
    static int &closure(taper_spl_sur &t) { return t.*(&taper_fields::closure_data); }
    static void drop_approx(taper_spl_sur &t) { (t.*(&taper_fields::set_sur))(nullptr); }
    static void remake(taper_spl_sur &t) { (t.*(&taper_fields::finish_construction))(1); }
};

constexpr int spline_type = 10;

// The point where the segment from a (inside the box) to b leaves the box.
par_pos clip_into(par_box const &bx, par_pos const &a, par_pos const &b) {
    // s is the fraction of the way that stays inside, the smallest over the sides crossed. With u
    // bounded at 10, a.u = 8 and b.u = 12 give s = (10 - 8) / 4 = 0.5, and v then stops halfway
    // too.
    double s = 1.0;
    interval const r[2] = {bx.u_range(), bx.v_range()};
    double const from[2] = {a.u, a.v}, to[2] = {b.u, b.v};
    for (int k = 0; k < 2; ++k) {
        double const d = to[k] - from[k];
        if (d > 0.0 && r[k].bounded_above() && to[k] > r[k].end_pt())
            s = fmin(s, (r[k].end_pt() - from[k]) / d);
        else if (d < 0.0 && r[k].bounded_below() && to[k] < r[k].start_pt())
            s = fmin(s, (r[k].start_pt() - from[k]) / d);
    }
    // A start already outside a side gives a negative fraction; the result is then a itself.
    s = s < 0.0 ? 0.0 : s;
    return par_pos(a.u + s * (b.u - a.u), a.v + s * (b.v - a.v));
}

// One end of the edge curve on a spline base: where the extended edge is predicted to run in
// the base's parameters.
struct edge_end {
    bool active = false;
    double t = 0.0;       // the curve's bound there
    position P;
    vector T;
    par_pos uv{0, 0};
    par_pos uvq{0, 0};
};

edge_end predict(curve const &K, surface const &base, double bound, double target) {
    edge_end e;
    e.active = true;
    e.t = bound;
    e.P = K.eval_position(bound);
    e.T = K.eval_deriv(bound);
    // The edge is taken to run on along its tangent: from bound 2 to target 5 with |T| = 2 the
    // step is 6 long.
    position const Q = e.P + (target - bound) * e.T;
    vector const step = Q - e.P;
    e.uv = base.param(e.P);
    double const len = step.len();
    e.uvq = e.uv;
    if (len > 0.0) {
        par_vec const d = base.param_unitvec(normalise(step), e.uv);
        // The step is taken half as long again in the base's parameters (9 for a step of 6), which
        // leaves a margin for an edge that bends away from its tangent.
        e.uvq = par_pos(e.uv.u + 1.5 * len * d.u, e.uv.v + 1.5 * len * d.v);
    }
    return e;
}

interval extend_along(taper_spl_sur &tp, interval const &want, int flag, extension_info &ext) {
    interval R0 = tp.u_range();
    // A closed u direction does not grow, so both ends report 1 whatever was asked.
    if (tp.closed_u()) {
        set_extension_statuses(ext, 1, 1);
        return R0;
    }
    // Containment within resabs, as intervals compare.
    if (is_null_ref(want) || want.empty() || want.infinite() || (R0 >> want) || (!want.finite() && !(want >> R0))) {
        // Nothing to do counts as success: status 0 at both ends and the range as it was. A
        // half-bounded request gets here too unless it contains the present range.
        set_extension_statuses(ext, 0, 0);
        return R0;
    }
    interval const I = finite_request(want, R0);
    curve *K = taper_fields::edge(tp);
    surface *base = taper_fields::base(tp);
    if (K == nullptr || base == nullptr || !R0.finite()) {
        set_extension_statuses(ext, 1, 1);
        return R0;
    }
    interval Cr = K->param_range();
    interval H = I;
    bool const on_spline = base->type() == spline_type;
    extension_info base_u, base_v;
    if (on_spline) {
        // An edge without bounds of its own (a straight) is predicted from the taper's ends.
        Cr = finite_request(Cr, R0);
        // The request to the base starts from its present box and is joined with the predicted
        // ends, so it does not ask the base to shrink.
        par_box Bb = base->param_range();
        edge_end lo, hi;
        if (I.start_pt() <= Cr.start_pt() - resnor)
            lo = predict(*K, *base, Cr.start_pt(), I.start_pt());
        if (I.end_pt() >= Cr.end_pt() + resnor)
            hi = predict(*K, *base, Cr.end_pt(), I.end_pt());
        for (edge_end const *e : {&lo, &hi})
            if (e->active)
                Bb |= par_box(e->uvq);
        par_box const got = extend_surface(*base, Bb, flag, base_u, base_v);
        // Where the base could not follow, the edge goes only as far as the base reaches.
        for (edge_end *e : {&lo, &hi}) {
            if (!e->active || (got >> e->uvq))
                continue;
            par_pos const on = clip_into(got, e->uv, e->uvq);
            double const T = e->T.len();
            if (!(T > 0.0))
                continue;
            // The distance covered on the base becomes curve parameter through the speed: 3 units
            // at |T| = 2 allow 1.5, so an end at 5 may go to 6.5.
            double const reach = (base->eval_position(on) - e->P).len() / T;
            if (e == &lo)
                H = interval(e->t - reach, H.end_pt());
            else
                H = interval(H.start_pt(), e->t + reach);
        }
    }
    Cr = extend_curve(*K, I, flag, ext);
    if (K->periodic() && Cr.finite() && Cr.length() > I.length()) {
        // A periodic edge may answer with more than was asked; just the requested stretch counts,
        // and the curve is not limited to it.
        Cr = I;
    } else if (Cr.finite()) {
        bool cut = false;
        double s = Cr.start_pt(), e = Cr.end_pt();
        if (s < I.start_pt() - resabs) {
            s = I.start_pt();
            cut = true;
        }
        if (e > I.end_pt() + resabs) {
            e = I.end_pt();
            cut = true;
        }
        Cr = interval(s, e);
        if (cut)
            K->limit(Cr);
    }
    if (on_spline)
        Cr &= H;
    // Taken before R0 grows, since the test for extending the parameter curve compares with the
    // old length.
    double const m = R0.length();
    if (!Cr.finite() || Cr.empty()) {
        R0 |= I;
        set_extension_statuses(ext, 0, 0);
    } else {
        R0 |= Cr;
        // Status 1 marks an end where the request still lies outside: asked for [0, 12] and
        // stopped at 9, the end status is 1.
        set_extension_statuses(ext, I.start_pt() < R0.start_pt(), I.end_pt() > R0.end_pt());
    }
    if (on_spline && !is_null_ref(ext)) {
        if (base_u.start_status() == 1 || base_v.start_status() == 1)
            ext.set_start_status(1);
        if (base_u.end_status() == 1 || base_v.end_status() == 1)
            ext.set_end_status(1);
        ext.discontinuities().merge(base_u.discontinuities());
        ext.discontinuities().merge(base_v.discontinuities());
    }
    if (K->closed()) {
        interval const kr = K->param_range();
        bool const longer = kr.finite() && kr.length() >= R0.length() + resabs;
        // An edge that closes over a longer range than the surface uses leaves the surface open:
        // 10 against 6 gives 0.
        taper_fields::closure(tp) = longer ? 0 : K->periodic() ? 2 : 1;
    } else {
        taper_fields::closure(tp) = 0;
    }
    bs2_curve &pc = taper_fields::pcurve(tp);
    if (pc != nullptr && I.length() > m)
        bs2_curve_extend(pc, R0);
    return R0;
}

// A singular line stops growth on its side and sets status 1 there. With v over [0, 5], singular
// at 0, a request of [-3, 8] becomes [0, 8].
interval extend_across(taper_spl_sur &tp, interval const &want, extension_info &ext) {
    interval Rv = tp.v_range();
    set_extension_statuses(ext, 0, 0);
    if (is_null_ref(want) || want.empty())
        return Rv;
    interval I = want;
    if (Rv.bounded_below() && tp.singular_v(Rv.start_pt())) {
        I = I.bounded_above() ? interval(Rv.start_pt(), I.end_pt())
                              : interval(finite_below_interval, Rv.start_pt(), NULL_REF);
        if (!is_null_ref(ext))
            ext.set_start_status(1);
    }
    if (Rv.bounded_above() && tp.singular_v(Rv.end_pt())) {
        I = I.bounded_below() ? interval(I.start_pt(), Rv.end_pt())
                              : interval(finite_above_interval, NULL_REF, Rv.end_pt());
        if (!is_null_ref(ext))
            ext.set_end_status(1);
    }
    // A half-bounded request is honoured if it contains the present range; its open side then
    // keeps the present bound.
    if (!I.infinite() && (I.finite() || (I >> Rv))) {
        I = finite_request(I, Rv);
        Rv |= I;
    }
    return Rv;
}

splsur_extend_calculator const swept_entry(swept_tpr_spl_sur::id(), taper_spl_sur_extender);
splsur_extend_calculator const ruled_entry(ruled_tpr_spl_sur::id(), taper_spl_sur_extender);
splsur_extend_calculator const shadow_entry(shadow_tpr_spl_sur::id(), taper_spl_sur_extender);
splsur_extend_calculator const ortho_entry(ortho_spl_sur::id(), taper_spl_sur_extender);

}  // namespace

// Referring to this empty function makes a linker take the unit, and so the four registrations,
// from a static library.
void taper_spl_sur_extend_anchor() {}

par_box taper_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                               extension_info &v_ext) {
    taper_spl_sur &tp = static_cast<taper_spl_sur &>(def);
    interval const U = extend_along(tp, request_u(request), flag, u_ext);
    interval const V = extend_across(tp, request_v(request), v_ext);
    // The ranges are stored after both calls, so extend_across still sees the old ones, and before
    // remake, which has to work from the new ones.
    taper_fields::u_range(tp) = U;
    taper_fields::v_range(tp) = V;
    taper_fields::drop_approx(tp);
    taper_fields::remake(tp);
    return par_box(U, V);
}
