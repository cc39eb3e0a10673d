// Ellipses against spline and strip surfaces.

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_stc.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intcusf/refine_ints.h"
#include "intersct/zk_husk/utils/bs3_curve_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/spline/bs3_curve_make_ell.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The cast is unchecked: it relies on the registry calling this only for the type pair it is
// registered under below.
curve_surf_int *spl_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_ell_spl(static_cast<ellipse const &>(c), static_cast<spline const &>(s), b, r);
}
curve_surf_int *stc_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_ell_stc(static_cast<ellipse const &>(c), static_cast<stripc const &>(s), b, r);
}

// Constructed at load, which links the entry into the registry int_cur_sur searches.
curve_surf_intersector const ell_spl(2, 10, spl_entry);
curve_surf_intersector const ell_stc(2, 20, stc_entry);

}  // namespace

// Empty, but a reference to it makes a linker take this object from a static library,
// registrations included.
void int_ell_spl_anchor() {}
void int_ell_stc_anchor() {}

// The ellipse is intersected as a B-spline, then each record is moved to the ellipse's own
// parameter at its point, refined on the true ellipse and trimmed.
curve_surf_int *int_ell_spl(ellipse const &e, spline const &spl, curve_bounds &bounds, box const &region) {
    // The bound parameters as the caller gave them, before fill_in_rels; the B-spline goes on
    // every path.
    bs3_owner bs(bs3_curve_make_ell(e, bounds.start_param, bounds.end_param, 0.0, NULL_REF));
    fill_in_rels(bounds, region, spl);
    double const fit = spl.fitol();
    curve_surf_list_owner held(bs.get() ? bs3_curve_spl_int(bs.get(), spl, fit, region) : nullptr);
    curve_surf_int *&list = held.list;
    bs.reset(nullptr);
    double const T = e.param_period();
    // Below any parameter of the ellipse, so the first record is not shifted.
    double prev = e.param_range().start_pt() - 1.0;
    for (curve_surf_int *r = list; r; r = r->next) {
        double t = e.param(r->point);
        // Records come in order along the curve, so a parameter that falls back has passed the
        // seam: after 3.0, a -3.0 becomes 3.28 with a period of 2 pi.
        if (t < prev)
            t += T;
        // The range moves with its parameter and keeps its width: 0.1 to 0.3 about 0.2 becomes 1.1
        // to 1.3 about 1.2.
        double const d = t - r->param;
        r->param = t;
        r->low_param += d;
        r->high_param += d;
        prev = t;
    }
    list = refine_ints(held.release(), e, spl, fit);
    return trim_to_box(trim_to_range(held.release(), bounds, T), region);
}

// The ellipse is the meet of its own plane and the cylinder standing on it; the strip's normal
// near the ellipse decides which of them int_cur_stc tries first.
curve_surf_int *int_ell_stc(ellipse const &e, stripc const &strip, curve_bounds &bounds, box const &region) {
    plane const pl(e.centre, e.normal);
    cone const cyl(e, 0.0, 1.0);
    unit_vector nu(0, 0, 1);
    if (strip.surf && strip.pcur) {
        interval const r = strip.pcur->param_range();
        // The start, middle and end of the strip's curve are sampled, and the sample nearest the
        // ellipse gives the normal.
        double const ts[3] = {r.start_pt(), 0.5 * (r.start_pt() + r.end_pt()), r.end_pt()};
        double best = -1.0;
        for (double t : ts) {
            par_pos const uv = strip.pcur->eval_position(t);
            position const X = strip.surf->eval_position(uv);
            position foot;
            e.point_perp(X, foot);
            double const d = (X - foot).len();
            if (best < 0.0 || d < best) {
                best = d;
                nu = strip.surf->eval_normal(uv);
            }
        }
    } else if (strip.surf) {
        // Without a parameter curve, the normal is taken at the foot of the ellipse's mid-bounds
        // point.
        position const X = e.eval_position(0.5 * (bounds.start_param + bounds.end_param));
        position foot;
        strip.surf->point_perp(X, foot, nu);
    }
    // Below 0.5 the normals are over 60 degrees apart and the strip cuts the plane steeply, so the
    // plane goes first. Otherwise the strip's curve could run along the plane, and the cylinder
    // leads.
    if (fabs(nu % e.normal) < 0.5)
        return int_cur_stc(e, pl, cyl, strip, bounds, region);
    return int_cur_stc(e, cyl, pl, strip, bounds, region);
}
