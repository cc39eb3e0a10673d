#include "intersct/kernint/extend/ext_spline.h"

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/splsur/spline.h"

namespace {

// Compared exactly: a request reaching past the natural range by any amount needs work.
bool covers(interval const &have, interval const &want) {
    if (is_null_ref(want) || want.empty())
        return true;
    if (want.unbounded_below()) {
        if (!have.unbounded_below())
            return false;
    } else if (!have.unbounded_below() && have.start_pt() > want.start_pt()) {
        return false;
    }
    if (want.unbounded_above())
        return have.unbounded_above();
    return have.unbounded_above() || have.end_pt() >= want.end_pt();
}

surface_extend_calculator const spline_entry(10, spline_extender);

}  // namespace

void spline_extend_anchor() {}

par_box spline_extender(surface &sf, par_box const &request, int flag, extension_info &u_ext,
                        extension_info &v_ext) {
    spline &sp = static_cast<spline &>(sf);
    sp.unlimit();
    par_box const natural = sp.param_range();
    interval const want_u = is_null_ref(request) ? unbounded_interval() : request.u_range();
    interval const want_v = is_null_ref(request) ? unbounded_interval() : request.v_range();
    int const closed_u = sp.closed_u();
    int const closed_v = sp.closed_v();
    bool const need_u = !closed_u && !covers(natural.u_range(), want_u);
    bool const need_v = !closed_v && !covers(natural.v_range(), want_v);
    if (!need_u && !need_v) {
        set_extension_statuses(u_ext, closed_u, closed_u);
        set_extension_statuses(v_ext, closed_v, closed_v);
        return natural;
    }
    if (sp.get_spl_sur() == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return natural;
    }
    // Other surfaces that share the definition keep what they had.
    sp.make_single_ref();
    spl_sur &def = const_cast<spl_sur &>(*sp.get_spl_sur());
    extension_info local_u;
    extension_info local_v;
    extension_info &u = is_null_ref(u_ext) ? local_u : u_ext;
    extension_info &v = is_null_ref(v_ext) ? local_v : v_ext;
    // A closed direction keeps its range whatever the definition's extender would do with it.
    par_box const asked(closed_u ? natural.u_range() : want_u, closed_v ? natural.v_range() : want_v);
    par_box const reached = extend_spl_sur(def, asked, flag, u, v);
    if (closed_u)
        set_extension_statuses(u, 1, 1);
    if (closed_v)
        set_extension_statuses(v, 1, 1);
    // The spline caches its discontinuities for its subset range, which stays unbounded while
    // the definition under it changed: key the cache to another range so that the next query
    // derives them afresh.
    sp.limit(reached);
    sp.update_u_disc_info();
    sp.update_v_disc_info();
    sp.unlimit();
    return reached;
}
