/*
 * Passes the request on to the progenitor, whose extension writes the end statuses, then makes
 * every side of the returned range finite and builds a new approximation over it. The statuses are
 * corrected after that call, and only at sides that the request bounds.
 */
#include "intersct/kernint/extend/ext_offset.h"

#include "intersct/kernint/extend/extend.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/surface/surface.h"

namespace {

splsur_extend_calculator off_entry(off_spl_sur::id(), off_spl_sur_extender);

// An analytic progenitor comes back with its whole, possibly unbounded, range: no approximation
// can be made over an unbounded side, which takes the request's bound (reached: status 0), or
// else the present one.
interval bounded_side(interval const &got, interval const &req, interval const &now, extension_info &ext) {
    if (got.finite())
        return got;
    double lo = got.start_pt(), hi = got.end_pt();
    // With got unbounded below and ending at 10, a request of [-5, 20] and a present range of [0,
    // 8], the result is [-5, 10]: the bounded end stays short of 20 and keeps its status.
    if (!got.bounded_below()) {
        bool const asked = req.bounded_below() && !req.empty();
        lo = asked ? req.start_pt() : now.start_pt();
        if (asked && !is_null_ref(ext))
            ext.set_start_status(0);
    }
    if (!got.bounded_above()) {
        bool const asked = req.bounded_above() && !req.empty();
        hi = asked ? req.end_pt() : now.end_pt();
        if (asked && !is_null_ref(ext))
            ext.set_end_status(0);
    }
    return interval(lo, hi);
}

}  // namespace

void off_spl_sur_extend_anchor() {}

par_box off_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                             extension_info &v_ext) {
    off_spl_sur *off = dynamic_cast<off_spl_sur *>(&def);
    if (off == nullptr || off->progenitor == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return def.param_range();
    }
    // Taken before the progenitor changes, as the fallback for sides that neither the progenitor
    // nor the request bounds.
    par_box const now = off->param_range();
    par_box const got = extend_surface(*off->progenitor, request, flag, u_ext, v_ext);
    par_box const range(bounded_side(got.u_range(), request.u_range(), now.u_range(), u_ext),
                        bounded_side(got.v_range(), request.v_range(), now.v_range(), v_ext));
    double fit = 0.0;
    bs3_surface made = off_spl_sur::make_approx(*off->progenitor, off->reversed, off->offset_distance, range, fit);
    off->set_sur(made);
    off->set_fitol(fit);
    // Comes after set_sur, since it works on the approximation now held in sur_data.
    mark_spl_periodic(off->sur_data, off->u_disc_info, off->v_disc_info);
    return range;
}
