#include "intersct/kernint/extend/ext_law.h"

#include "intersct/kernint/extend/extend.h"
#include "kernel/derived/law_spl_sur.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"

namespace {

// One direction: the present range grown to the request. The law is defined everywhere, so a
// bounded side is reached (status 0); an unbounded side keeps its bound and is not (status 1).
// The range never shrinks, so faces on the present surface keep their geometry.
interval grown_range(interval const &req, interval const &now, extension_info &ext) {
    double lo = now.start_pt(), hi = now.end_pt();
    int lo_status = 1, hi_status = 1;
    if (req.bounded_below() && !req.empty()) {
        lo = req.start_pt() < lo ? req.start_pt() : lo;
        lo_status = 0;
    }
    if (req.bounded_above() && !req.empty()) {
        hi = req.end_pt() > hi ? req.end_pt() : hi;
        hi_status = 0;
    }
    if (req.empty())
        lo_status = hi_status = 0;
    set_extension_statuses(ext, lo_status, hi_status);
    return interval(lo, hi);
}

splsur_extend_calculator law_entry(law_spl_sur::id(), law_spl_sur_extender);

}  // namespace

void law_spl_sur_extend_anchor() {}

par_box law_spl_sur_extender(spl_sur &def, par_box const &request, int, extension_info &u_ext,
                             extension_info &v_ext) {
    law_spl_sur *ls = dynamic_cast<law_spl_sur *>(&def);
    if (ls == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return def.param_range();
    }
    par_box const req = is_null_ref(request) ? par_box(unbounded_interval(), unbounded_interval()) : request;
    interval const u = grown_range(req.u_range(), ls->u_range_, u_ext);
    interval const v = grown_range(req.v_range(), ls->v_range_, v_ext);
    ls->u_range_ = u;
    ls->v_range_ = v;
    ls->approximate();
    mark_spl_periodic(ls->sur_data, ls->u_disc_info, ls->v_disc_info);
    return par_box(u, v);
}
