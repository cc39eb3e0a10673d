/*
 * Intersects a B-spline curve with a surface and lists the hits in the curve's own parameter. For
 * the analytic surfaces one loop runs over the spans, hands each as a polynomial on 0 to 1 to
 * int_poly_sur, and stitches the pieces into one list. Skipped spans break the list, so
 * close_coincidence ends any stretch running into them. A spline surface instead goes through
 * d3_cu_sf_int with the curve wrapped whole.
 */
#include "intersct/zk_husk/utils/bs3_curve_surf_int.h"

#include <memory>

#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_curve_span_poly.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

bool coin(int r) { return r == cur_surf_coincident; }

// A coincident stretch that the list leaves open at its end is closed there (param t, point P).
void close_coincidence(curve_surf_int *list, double t, position const &P) {
    if (!list)
        return;
    curve_surf_int *last = list;
    while (last->next)
        last = last->next;
    // A last record already coincident below and unknown above only has its low side marked; one
    // coincident above gets a further record at t. Either way the tail no longer tests as
    // coincident, so a second call, as for two skipped spans in a row, changes nothing.
    if (coin(last->low_rel) && last->high_rel == cur_surf_unknown) {
        last->low_rel = cur_surf_dummy_coin;
    } else if (coin(last->high_rel)) {
        curve_surf_int *r = new curve_surf_int(nullptr, P, t, cur_surf_dummy_coin);
        r->high_rel = cur_surf_unknown;
        last->next = r;
    }
}

curve_surf_int *append(curve_surf_int *list, curve_surf_int *more) {
    if (!list)
        return more;
    curve_surf_int *last = list;
    while (last->next)
        last = last->next;
    last->next = more;
    return list;
}

}  // namespace

curve_surf_int *bs3_curve_sur_int(bs3_curve cu, surface const &sf, double tol, box const &region) {
    if (cu == nullptr || is_null_ref(sf))
        return nullptr;
    bool const boxed = !is_null_ref(region);
    box area;
    if (tol > resabs) {
        if (boxed)
            area = enlarge_box(region, tol);
    } else {
        tol = resabs;
        if (boxed)
            area = region;
    }
    int const n = bs3_curve_nspans(cu);
    curve_surf_int *list = nullptr;
    bool gap = false, first_kept = false, last_kept = false;
    for (int i = 0; i < n; ++i) {
        interval const r = bs3_curve_span_range(i, cu);
        double const a = r.start_pt(), len = r.end_pt() - r.start_pt();
        if (boxed && !(bs3_curve_span_box(cu, i) && area)) {
            close_coincidence(list, a, bs3_curve_position(a, cu));
            gap = true;
            last_kept = false;
            continue;
        }
        if (i == 0)
            first_kept = true;
        last_kept = true;
        curve_surf_int *piece = int_poly_sur(bs3_curve_span_rat_poly(cu, i), 0.0, 1.0, sf, tol);
        // Maps the span's 0 to 1 back to the curve's parameter: with a = 2 and len = 3, 0.5
        // becomes 3.5.
        for (curve_surf_int *p = piece; p; p = p->next) {
            p->param = a + p->param * len;
            p->low_param = a + p->low_param * len;
            p->high_param = a + p->high_param * len;
            p->uv = sf.param(p->point);
        }
        // Neighbouring pieces meet at a shared parameter and go through join_lists; across a
        // skipped span they do not touch, so they are only chained.
        list = gap ? append(list, piece) : join_lists(list, piece);
        gap = false;
    }
    interval const whole = bs3_curve_range(cu);
    // The ends are joined across the seam only if the spans on both sides of it were kept;
    // otherwise, as on an open curve, a last open stretch must be closed at the end of the range.
    if (bs3_curve_periodic(cu) && first_kept && last_kept) {
        if (list) {
            list = join_ends(list);
            if (!list) {
                // On the surface all round: one record mid-range.
                double const t = 0.5 * (whole.start_pt() + whole.end_pt());
                position const P = bs3_curve_position(t, cu);
                list = new curve_surf_int(nullptr, P, t, cur_surf_coincident, cur_surf_coincident);
                list->uv = sf.param(P);
            }
        }
    } else {
        close_coincidence(list, whole.end_pt(), bs3_curve_end(cu));
    }
    return list;
}

curve_surf_int *bs3_curve_pla_int(bs3_curve cu, plane const &sf, double tol, box const &region) {
    return bs3_curve_sur_int(cu, sf, tol, region);
}
curve_surf_int *bs3_curve_con_int(bs3_curve cu, cone const &sf, double tol, box const &region) {
    return bs3_curve_sur_int(cu, sf, tol, region);
}
curve_surf_int *bs3_curve_sph_int(bs3_curve cu, sphere const &sf, double tol, box const &region) {
    return bs3_curve_sur_int(cu, sf, tol, region);
}
curve_surf_int *bs3_curve_tor_int(bs3_curve cu, torus const &sf, double tol, box const &region) {
    return bs3_curve_sur_int(cu, sf, tol, region);
}

// Unlike the span routine, this passes tol on as given, without raising it to resabs.
curve_surf_int *bs3_curve_spl_int(bs3_curve cu, spline const &sf, double tol, box const &) {
    if (cu == nullptr || is_null_ref(sf))
        return nullptr;
    // The wrapper takes its own copy; it goes on every path, also when the intersection raises.
    std::unique_ptr<intcurve> ic(new intcurve(bs3_curve_copy(cu), 0.0));
    curve_surf_int *list = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        list = d3_cu_sf_int(*ic, sf, tol, 0.0);
    // The argument true makes this block run after success as well as after an error.
    EXCEPTION_CATCH(true)
        ic.reset();
    EXCEPTION_END
    return list;
}
