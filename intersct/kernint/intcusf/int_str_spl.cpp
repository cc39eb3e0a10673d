// Straight lines against spline and strip surfaces.

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_stc.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_str_sur.h"
#include "intersct/kernint/intcusf/refine_ints.h"
#include "intersct/zk_husk/utils/bs3_curve_surf_int.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/spline/bs3_curve_make_str.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

curve_surf_int *spl_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_str_spl(static_cast<straight const &>(c), static_cast<spline const &>(s), b, r);
}
curve_surf_int *stc_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_str_stc(static_cast<straight const &>(c), static_cast<stripc const &>(s), b, r);
}

curve_surf_intersector const str_spl(1, 10, spl_entry);
curve_surf_intersector const str_stc(1, 20, stc_entry);

}  // namespace

void int_str_spl_anchor() {}
void int_str_stc_anchor() {}

curve_surf_int *int_str_spl(straight const &s, spline const &spl, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, spl);
    if (bounds.start_kind == bound_none || bounds.end_kind == bound_none) {
        par_box const &whole = NULL_REF;
        interval const I = s.param_range(spl.bound(whole) & region);
        if (I.empty())
            return nullptr;
        if (bounds.start_kind == bound_none)
            bounds.start_param = I.start_pt();
        else if (bounds.start_param > I.end_pt())
            return nullptr;
        if (bounds.end_kind == bound_none)
            bounds.end_param = I.end_pt();
        else if (bounds.end_param < I.start_pt())
            return nullptr;
    }
    double const fit = spl.fitol();
    double achieved = 0.0;
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    {
        bs3_owner bs(bs3_curve_make_str(s, bounds.start_param, bounds.end_param, 0.0, achieved));
        // The line's B-spline is exact and the intersector measures the distance to the true
        // surface (its span boxes already allow for the fit): at the fit tolerance (1e-3 for a
        // skin) every crossing within it of the surface merged into one root, and a steep chord
        // that runs so near the surface between its two crossings lost one or both.
        if (bs.get())
            list = bs3_curve_spl_int(bs.get(), spl, resabs, region);
    }
    for (curve_surf_int *r = list; r; r = r->next) {
        double const t = s.param(r->point);
        double const d = t - r->param;
        r->param = t;
        r->low_param += d;
        r->high_param += d;
    }
    list = refine_ints(held.release(), s, spl, fit);
    return trim_to_box(trim_to_range(held.release(), bounds, 0.0), region);
}

curve_surf_int *int_str_stc(straight const &s, stripc const &strip, curve_bounds &bounds, box const &region) {
    unit_vector const &d = s.direction;
    position const &P0 = s.root_point;
    // A normal of the strip's surface near the line.
    unit_vector nu(0, 0, 1);
    if (strip.surf && strip.pcur) {
        interval const r = strip.pcur->param_range();
        double const ts[3] = {r.start_pt(), 0.5 * (r.start_pt() + r.end_pt()), r.end_pt()};
        double best = -1.0;
        for (double t : ts) {
            par_pos const uv = strip.pcur->eval_position(t);
            position const X = strip.surf->eval_position(uv);
            double const dist = ((X - P0) * d).len();
            if (best < 0.0 || dist < best) {
                best = dist;
                nu = strip.surf->eval_normal(uv);
            }
        }
    } else if (strip.surf) {
        // The middle of the bounds; an unbounded end (no finite parameter) counts as the root.
        double const t0 = bounds.start_param, t1 = bounds.end_param;
        double mid = 0.0;
        if (std::isfinite(t0) && std::isfinite(t1) && fabs(t0) < 1e30 && fabs(t1) < 1e30)
            mid = 0.5 * (t0 + t1);
        position const X = s.eval_position(mid);
        position foot;
        strip.surf->point_perp(X, foot, nu);
    }
    vector p = d * nu;
    if (p.len() < 0.01) {
        p = d * vector(1, 0, 0);
        if (p.len() < 0.5)
            p = d * vector(0, 1, 0);
    }
    unit_vector const n1 = normalise(p);
    plane const pl1(P0, n1);
    plane const pl2(P0, normalise(n1 * d));
    return int_cur_stc(s, pl1, pl2, strip, bounds, region);
}
