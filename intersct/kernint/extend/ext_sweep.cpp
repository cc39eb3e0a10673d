#include "intersct/kernint/extend/ext_sweep.h"

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/sweep/sweep_spl_sur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

splsur_extend_calculator sweep_entry(sweep_spl_sur::id(), sweep_spl_sur_extender);

// One direction of the sweep: want is the request grown to cover the present range (so faces on
// the surface keep their geometry); a closed direction keeps its range. The curve is extended
// when want passes the range by more than resnor; a side it could not reach is cut back to
// what it reached, with status 1 there, and a side it reaches reports 0 (a periodic curve
// reaches everywhere, within one period). Answers whether the curve was extended.
bool extend_direction(curve &c, interval const &range, int closed, interval const &req, int flag,
                      extension_info &ext, interval &want) {
    want = range;
    int lo = 0, hi = 0;
    if (!req.empty()) {
        if (req.bounded_below() && req.start_pt() < range.start_pt())
            want = interval(req.start_pt(), want.end_pt());
        if (req.bounded_above() && req.end_pt() > range.end_pt())
            want = interval(want.start_pt(), req.end_pt());
        if (req.unbounded_below())
            lo = 1;
        if (req.unbounded_above())
            hi = 1;
    }
    if (closed) {
        bool const beyond = want.start_pt() < range.start_pt() - resnor || want.end_pt() > range.end_pt() + resnor;
        want = range;
        set_extension_statuses(ext, beyond || lo ? 1 : 0, beyond || hi ? 1 : 0);
        return false;
    }
    if (!(want.start_pt() < range.start_pt() - resnor || want.end_pt() > range.end_pt() + resnor)) {
        set_extension_statuses(ext, lo, hi);
        return false;
    }
    extension_info local;
    extension_info &rec = is_null_ref(ext) ? local : ext;
    interval const got = extend_curve(c, want, flag, rec);
    if (got.empty() || got.infinite()) {
        set_extension_statuses(rec, lo, hi);
    } else if (c.periodic()) {
        // A periodic curve evaluates everywhere, but the surface covers at most one period,
        // from the present start when the request asks for more.
        set_extension_statuses(rec, 0, 0);
        double const p = c.param_period();
        if (p > 0.0 && want.length() > p + resnor) {
            double const a = want.start_pt() < range.start_pt() ? range.start_pt() : want.start_pt();
            want = interval(a, a + p);
            if (req.bounded_below() && req.start_pt() < want.start_pt() - resnor)
                rec.set_start_status(1);
            if (req.bounded_above() && req.end_pt() > want.end_pt() + resnor)
                rec.set_end_status(1);
        }
    } else {
        // Each end as far as the curve now reaches: a curve of a kind without extender reports
        // 1 however far its natural range goes.
        double a = want.start_pt(), b = want.end_pt();
        rec.set_start_status(0);
        rec.set_end_status(0);
        if (got.bounded_below() && got.start_pt() > a + resnor) {
            a = got.start_pt() < range.start_pt() ? got.start_pt() : range.start_pt();
            rec.set_start_status(1);
        }
        if (got.bounded_above() && got.end_pt() < b - resnor) {
            b = got.end_pt() > range.end_pt() ? got.end_pt() : range.end_pt();
            rec.set_end_status(1);
        }
        want = interval(a, b);
    }
    if (lo)
        rec.set_start_status(1);
    if (hi)
        rec.set_end_status(1);
    return true;
}

// The B-spline copy of an extended curve made again over its new range: the approximation's
// grid is taken from its knots.
void refit(bs3_curve &held, curve const &c, interval const &r) {
    double achieved = 0.0;
    bs3_curve made = bs3_curve_make_cur(c, r.start_pt(), r.end_pt(), resfit, achieved);
    bs3_curve_delete(held);
    held = made;
}

}  // namespace

void sweep_spl_sur_extend_anchor() {}

par_box sweep_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                               extension_info &v_ext) {
    sweep_spl_sur *sw = dynamic_cast<sweep_spl_sur *>(&def);
    if (sw == nullptr || sw->shape == nullptr || sw->path == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return def.param_range();
    }
    par_box const now = sw->param_range();
    interval u, v;
    if (extend_direction(*sw->shape, now.u_range(), sw->closed_u(), request.u_range(), flag, u_ext, u))
        refit(sw->shape_bs3, *sw->shape, u);
    if (extend_direction(*sw->path, now.v_range(), sw->closed_v(), request.v_range(), flag, v_ext, v))
        refit(sw->path_bs3, *sw->path, v);
    double fit = 0.0;
    bs3_surface made = make_sweep_approx(*sw, fit, &u, &v);
    sw->set_sur(made);
    sw->set_fitol(fit);
    bs3_surface_reparam_u(u.start_pt(), u.end_pt(), sw->sur_data);
    bs3_surface_reparam_v(v.start_pt(), v.end_pt(), sw->sur_data);
    mark_spl_periodic(sw->sur_data, sw->u_disc_info, sw->v_disc_info);
    return par_box(u, v);
}
