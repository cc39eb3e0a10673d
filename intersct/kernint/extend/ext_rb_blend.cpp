#include "intersct/kernint/extend/ext_rb_blend.h"

#include <math.h>

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

splsur_extend_calculator rb_blend_entry(rb_blend_spl_sur::id(), rb_blend_spl_sur_extender);

// Longer than the other by more than resnor; an unbounded interval is longer than any bounded.
bool longer(interval const &a, interval const &b) {
    if (!a.finite())
        return b.finite();
    if (!b.finite())
        return false;
    return a.length() > b.length() + resnor;
}

// The v statuses: 1 both ways for a periodic blend; else 1 at an end that stops at the legal
// limit, and at an end that falls short of the request (the march or the curve stopped first).
void set_v_statuses(rb_blend_spl_sur const &rb, interval const &req, extension_info &ext) {
    if (is_null_ref(ext))
        return;
    if (rb.periodic_v()) {
        set_extension_statuses(ext, 1, 1);
        return;
    }
    interval const vr = rb.param_range_v();
    interval const legal = rb.legal_range_of();
    int lo = legal.bounded_below() && fabs(legal.start_pt() - vr.start_pt()) <= resnor;
    int hi = legal.bounded_above() && fabs(legal.end_pt() - vr.end_pt()) <= resnor;
    if (!req.empty()) {
        if (!req.bounded_below() || req.start_pt() < vr.start_pt() - resnor)
            lo = 1;
        if (!req.bounded_above() || req.end_pt() > vr.end_pt() + resnor)
            hi = 1;
    }
    set_extension_statuses(ext, lo, hi);
}

// The supports' parameter curves made to span r, so that the blend's contacts there start from
// their feet and not from the old curves run on.
void carry_parameter_curves(blend_support *left, blend_support *right, curve const &spine, interval const &r) {
    if (r.empty())
        return;
    if (left != nullptr)
        left->carry_bs2(spine, r);
    if (right != left && right != nullptr)
        right->carry_bs2(spine, r);
}

}  // namespace

void rb_blend_spl_sur_extend_anchor() {}

par_box rb_blend_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                                  extension_info &v_ext) {
    set_extension_statuses(u_ext, 1, 1);
    rb_blend_spl_sur *rb = dynamic_cast<rb_blend_spl_sur *>(&def);
    if (rb == nullptr || rb->def_curve == nullptr) {
        set_extension_statuses(v_ext, 1, 1);
        return def.param_range();
    }
    interval const req = request.v_range();
    interval const V0 = rb->param_range_v();
    interval W = req;
    if (rb->periodic_v() || !W.finite() || W.empty()) {
        set_v_statuses(*rb, req, v_ext);
        return rb->param_range();
    }
    W |= V0;
    W &= rb->legal_range;
    if (W.empty() || !longer(W, V0)) {
        set_v_statuses(*rb, req, v_ext);
        return rb->param_range();
    }

    // ---- the defining curve
    curve &dc = *rb->def_curve;
    interval const Dr = dc.param_range();
    dc.unlimit();
    double const len = W.length();
    if (dc.periodic()) {
        // A long closed curve is kept to a stretch about the request.
        if (dc.param_period() > 4.0 * len)
            dc.limit(interval(W.start_pt() - len, W.end_pt() + len));
    } else if (longer(W | Dr, Dr)) {
        extension_info local;
        extend_curve(dc, W | Dr, flag, local);
        if (!dc.periodic()) {
            // A curve stopped short bounds where the blend is valid.
            interval const got = dc.param_range();
            if (local.start_status() == 1 && got.bounded_below())
                rb->update_legal_range(got.start_pt(), 0);
            if (local.end_status() == 1 && got.bounded_above())
                rb->update_legal_range(got.end_pt(), 1);
        }
    }
    rb->make_cursor();
    interval const Cr = dc.param_range();
    int const periodic = dc.periodic();
    double const period = periodic ? dc.param_period() : 0.0;
    if (periodic) {
        // Round a closed curve the blend reaches at most one period from its old start; a
        // periodic curve evaluates everywhere, so W is not cut to the curve's natural range.
        if (!longer(Cr, W))
            W = interval(V0.start_pt(), V0.start_pt() + period);
    } else {
        W &= Cr;
    }

    // ---- the supports follow the longer curve
    if (longer(Cr, Dr)) {
        rb->left_support->extend(dc, 1);
        if (rb->right_support != rb->left_support && rb->right_support != nullptr)
            rb->right_support->extend(dc, 0);
    }
    carry_parameter_curves(rb->left_support, rb->right_support, dc, W | V0);

    // ---- stationary points of the supports just beyond the request end the blend there
    if (rb->left_support != rb->right_support) {
        int found_up = 0;
        if (rb->legal_range.unbounded_above()) {
            found_up = rb->find_stationary_pt(V0.end_pt(), 1, 0);
            interval const legal = rb->legal_range;
            if (found_up && legal.bounded_above()) {
                double const d = legal.end_pt() - W.end_pt();
                if (-resnor < d && d < len / 20.0)
                    W |= interval(W.end_pt(), legal.end_pt());
            }
        }
        if (rb->legal_range.unbounded_below() && (!periodic || found_up)) {
            int const found = rb->find_stationary_pt(V0.start_pt(), 0, 0);
            interval const legal = rb->legal_range;
            if (found && legal.bounded_below()) {
                double const d = W.start_pt() - legal.start_pt();
                if (-resnor < d && d < len / 20.0)
                    W |= interval(legal.start_pt(), W.start_pt());
            }
        }
        W &= rb->legal_range;
    }

    carry_parameter_curves(rb->left_support, rb->right_support, dc, W | V0);

    // ---- the approximation, or the ranges alone
    if (rb->sur_data != nullptr && !W.empty()) {
        double hi = periodic ? V0.end_pt() + period : (Cr.bounded_above() ? Cr.end_pt() : W.end_pt());
        if (W.end_pt() < hi)
            hi = W.end_pt();
        if (hi > V0.end_pt())
            rb->extend_approx_sf(V0.end_pt(), hi, -1.0, 1);
        double const start = rb->param_range_v().start_pt();
        double lo = periodic ? start - period : (Cr.bounded_below() ? Cr.start_pt() : W.start_pt());
        if (W.start_pt() > lo)
            lo = W.start_pt();
        if (lo < start)
            rb->extend_approx_sf(start, lo, -1.0, 1);
    } else if (!W.empty()) {
        rb->set_v_range(W.start_pt(), W.end_pt());
        bool const whole = !longer(Cr, W);
        rb->v_closure = periodic && whole ? 2 : dc.closed() && whole ? 1 : 0;
    }
    set_v_statuses(*rb, req, v_ext);
    return rb->param_range();
}
