/*
 * Intersects an intcurve with a plane, cone, sphere, torus, spline or strip surface, one function
 * for each, reached through static table entries that cast the general curve and surface. Except
 * for the strip and for shallow cones, the approximating curve is intersected first; those hits
 * are only seeds, put into the curve's own parameter and then refined against the curve itself.
 * The strip case instead meets the curve with the strip's own curve and turns each hit into a
 * surface record. Lists are singly linked and pass from step to step, each taking over the list it
 * is given. Trimming to the bounds and the box comes last where it is done at all.
 */
#include "intersct/kernint/intcusf/int_int_sur.h"

#include <math.h>

#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intcusf/refine_ints.h"
#include "intersct/zk_husk/utils/bs3_curve_surf_int.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The casts are unchecked, so an entry must only be reached with the curve and surface types it is
// registered under.
curve_surf_int *pla_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_int_pla(static_cast<intcurve const &>(c), static_cast<plane const &>(s), b, r);
}
curve_surf_int *con_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_int_con(static_cast<intcurve const &>(c), static_cast<cone const &>(s), b, r);
}
curve_surf_int *sph_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_int_sph(static_cast<intcurve const &>(c), static_cast<sphere const &>(s), b, r);
}
curve_surf_int *tor_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_int_tor(static_cast<intcurve const &>(c), static_cast<torus const &>(s), b, r);
}
curve_surf_int *spl_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_int_spl(static_cast<intcurve const &>(c), static_cast<spline const &>(s), b, r);
}
curve_surf_int *stc_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_int_stc(static_cast<intcurve const &>(c), static_cast<stripc const &>(s), b, r);
}

// The first number is the same throughout and the second selects the surface kind; 1 and 3 are the
// same values that type() is tested against in the plane and sphere functions.
curve_surf_intersector const int_pla(11, 1, pla_entry);
curve_surf_intersector const int_con(11, 2, con_entry);
curve_surf_intersector const int_sph(11, 3, sph_entry);
curve_surf_intersector const int_tor(11, 4, tor_entry);
curve_surf_intersector const int_spl(11, 10, spl_entry);
curve_surf_intersector const int_stc(11, 20, stc_entry);

// The box of the curve between its bounds (plane and sphere), with its diagonal; a given box
// replaces it, the diagonal staying.
box bounded_box(intcurve const &q, curve_bounds const &bounds, box const &region, double &diag) {
    interval const range = q.param_range();
    // An open end falls back to the curve's own range: with a range of 0 to 10 and only a start
    // bound at 3, the box covers 3 to 10.
    double const t0 = bounds.start_kind != bound_none ? bounds.start_param : range.start_pt();
    double const t1 = bounds.end_kind != bound_none ? bounds.end_param : range.end_pt();
    box const bx = q.bound(t0, t1);
    // Measured on the curve's own box before any region replaces it, since the coincidence test
    // needs the extent of the curve and not that of the region.
    diag = (bx.high() - bx.low()).len();
    return is_null_ref(region) ? bx : region;
}

// The box of the cone, torus and spline seeding.
box seeding_box(intcurve const &q, curve_bounds const &bounds, box const &region) {
    return is_null_ref(region) ? q.bound(bounds.start_point, bounds.end_point) : region;
}

// True only for a single record coincident on both sides. An empty list, or one with a second
// record, fails and goes on to refinement.
bool wholly_coincident(curve_surf_int const *seeds) {
    return seeds && !seeds->next && seeds->low_rel == cur_surf_coincident && seeds->high_rel == cur_surf_coincident;
}

// The seeds every surface kind refines, from the approximation's intersection: a wholly
// coincident approximation gives the coincidence list, else the seeds in the curve's own
// parameter and order.
curve_surf_int *own_seeds(curve_surf_int *seeds, intcurve const &q, curve_bounds const &bounds, box const &region) {
    if (wholly_coincident(seeds)) {
        delete_curve_surf_list(seeds);
        return construct_coincidence_list(region, bounds);
    }
    return q.reversed() ? int_reverse_curve(seeds) : seeds;
}

}  // namespace

// Empty on purpose: a reference to an anchor makes the linker take this object from a library, and
// the static entries above come with it.
void int_int_pla_anchor() {}
void int_int_con_anchor() {}
void int_int_sph_anchor() {}
void int_int_tor_anchor() {}
void int_int_spl_anchor() {}
void int_int_stc_anchor() {}

curve_surf_int *int_int_pla(intcurve const &q, plane const &pl, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, pl);
    double diag = 0.0;
    box const bx = bounded_box(q, bounds, region, diag);
    for (int i = 0; i < 2; ++i) {
        // The curve lies on both of its defining surfaces, so if the given plane matches either
        // one the whole curve is in it and no seeds are needed. Either surface may be null.
        surface const *def = i == 0 ? q.surf1() : q.surf2();
        if (!def || def->type() != 1)
            continue;
        plane const &dp = *static_cast<plane const *>(def);
        // The cross product's length is the sine of the angle between the planes, so multiplied by
        // diag it bounds how far they drift apart along the curve. A tilt of 1e-6 over a diagonal
        // of 100 gives 1e-4, which is compared with resabs. Opposite normals still match.
        if ((pl.normal * dp.normal).len() * diag < resabs && fabs((pl.root_point - dp.root_point) % pl.normal) < resabs)
            return construct_coincidence_list(region, bounds);
    }
    double const tol = q.fitol();
    curve_surf_int *seeds = q.cur() ? bs3_curve_pla_int(q.cur(), pl, tol, bx) : nullptr;
    if (!seeds)
        return nullptr;
    curve_surf_int *list = refine_ints(own_seeds(seeds, q, bounds, region), q, pl, tol);
    return trim_to_box(trim_to_range(list, bounds, q.param_period()), region);
}

curve_surf_int *int_int_sph(intcurve const &q, sphere const &sph, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, sph);
    double diag = 0.0;
    box const bx = bounded_box(q, bounds, region, diag);
    for (int i = 0; i < 2; ++i) {
        surface const *def = i == 0 ? q.surf1() : q.surf2();
        if (!def || def->type() != 3)
            continue;
        sphere const &ds = *static_cast<sphere const *>(def);
        // Radii are compared by size, so spheres of radius 5 and -5 about one centre count as the
        // same surface.
        if ((sph.centre - ds.centre).len() < resabs && fabs(fabs(sph.radius) - fabs(ds.radius)) < resabs)
            return construct_coincidence_list(region, bounds);
    }
    double const tol = q.fitol();
    curve_surf_int *seeds = q.cur() ? bs3_curve_sph_int(q.cur(), sph, tol, bx) : nullptr;
    if (!seeds)
        return nullptr;
    curve_surf_int *list = refine_ints(own_seeds(seeds, q, bounds, region), q, sph, tol);
    return trim_to_box(trim_to_range(list, bounds, q.param_period()), region);
}

curve_surf_int *int_int_con(intcurve const &q, cone const &co, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, co);
    box const bx = seeding_box(q, bounds, region);
    // A shallow cone bypasses seeding, refinement and the apex repair; the cone is searched over
    // the parameter range that covers the box.
    if (co.shallow())
        return d3_cu_sf_int(q, interval(bounds.start_param, bounds.end_param), co, co.param_range(bx), resabs, 0.0);
    double const tol = q.fitol();
    curve_surf_int *seeds = q.cur() ? bs3_curve_con_int(q.cur(), co, tol, bx) : nullptr;
    // There is no early return for an empty seed list here, so the apex repair runs even when the
    // approximation found nothing.
    curve_surf_int *list = refine_ints(own_seeds(seeds, q, bounds, region), q, co, tol);
    // Never trimmed here: the apex repair's list goes back as it is.
    return fix_cone_apex(list, q, co, region);
}

curve_surf_int *int_int_tor(intcurve const &q, torus const &tor, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, tor);
    box const bx = seeding_box(q, bounds, region);
    double const tol = q.fitol();
    curve_surf_int *seeds = q.cur() ? bs3_curve_tor_int(q.cur(), tor, tol, bx) : nullptr;
    curve_surf_int *list = refine_ints(own_seeds(seeds, q, bounds, region), q, tor, tol);
    // The repair comes before trimming, so that whatever records it leaves are still held to the
    // bounds and the region.
    list = fix_torus_apex(list, q, tor, region);
    return trim_to_box(trim_to_range(list, bounds, q.param_period()), region);
}

curve_surf_int *int_int_spl(intcurve const &q, spline const &spl, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, spl);
    box const bx = seeding_box(q, bounds, region);
    // Both curve and surface may be approximations, so their errors add: 0.001 and 0.002 give
    // 0.003.
    double const tol = q.fitol() + spl.fitol();
    curve_surf_int *seeds = q.cur() ? bs3_curve_spl_int(q.cur(), spl, tol, bx) : nullptr;
    // Only the reversal is done here, without own_seeds, so a wholly coincident seed goes to
    // refinement as it stands.
    if (q.reversed())
        seeds = int_reverse_curve(seeds);
    curve_surf_int *list = refine_ints(seeds, q, spl, tol);
    return trim_to_box(trim_to_range(list, bounds, q.param_period()), region);
}

namespace {

// Frees whatever is left of the list on leaving the scope, including when something raises
// part-way.
struct curve_curve_owner {
    curve_curve_int *list;
    ~curve_curve_owner() {
        while (list) {
            curve_curve_int *n = list->next;
            delete list;
            list = n;
        }
    }
};

struct curve_surf_owner {
    curve_surf_int *list = nullptr;
    ~curve_surf_owner() { delete_curve_surf_list(list); }
    // Gives up ownership, so the destructor then finds a null list.
    curve_surf_int *release() {
        curve_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

}  // namespace

curve_surf_int *int_int_stc(intcurve const &q, stripc const &strip, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, strip);
    // The strip must have a curve; it is dereferenced without a test.
    curve const &K = *strip.cur;
    curve_curve_owner X{int_cur_cur(q, K, region, 0.0)};
    curve_surf_owner out;
    while (X.list) {
        curve_curve_int *x = X.list;
        position const &P = x->point;
        curve_surf_int *r = new curve_surf_int(nullptr, P, x->param1, cur_surf_unknown, cur_surf_unknown);
        // The hit lies on the strip's own curve, so u is the parameter on that curve and v is
        // zero.
        r->uv = par_pos(x->param2, 0.0);
        // In the list before anything below can raise.
        if (!out.list || r->param < out.list->param) {
            r->next = out.list;
            out.list = r;
        } else {
            // After the last record of smaller parameter: an equal head stays first.
            curve_surf_int *p = out.list;
            // Stops at the first record not smaller than the new one. With 2 and 5 in the list,
            // another 5 goes before the old 5, while another 2 goes after the head.
            while (p->next && p->next->param < r->param)
                p = p->next;
            r->next = p->next;
            p->next = r;
        }
        unit_vector const Ns = strip.point_normal(P, r->uv);
        int const rel1 = x->low_rel, rel2 = x->high_rel;
        if (rel1 == cur_cur_tangent || rel2 == cur_cur_tangent) {
            // At a tangency the directions agree to first order, so the difference in curvature
            // along the strip normal decides the side. If the strip's curve is straight and the
            // other bends against the normal with curvature 0.5, k is -0.5 and the touch is an
            // in-tangent.
            double const k = (q.point_curvature(P, x->param1) - K.point_curvature(P, x->param2)) % Ns;
            curve_surf_rel const t = k < -resnor  ? cur_surf_in_tangent
                                     : k > resnor ? cur_surf_out_tangent
                                                  : cur_surf_unknown;
            r->low_rel = r->high_rel = t;
        } else if (rel1 == cur_cur_normal || rel2 == cur_cur_normal) {
            // Moving against the normal means passing from outside to inside, so dn of -1 gives
            // low outside and high inside. Within resnor of zero both relations stay unknown.
            double const dn = q.point_direction(P, x->param1) % Ns;
            if (dn < -resnor) {
                r->low_rel = cur_surf_outside;
                r->high_rel = cur_surf_inside;
            } else if (dn > resnor) {
                r->low_rel = cur_surf_inside;
                r->high_rel = cur_surf_outside;
            }
        }
        // Each side is overridden on its own, after the joint cases: a hit tangent below and
        // coincident above keeps its tangent relation below and becomes coincident above.
        if (rel1 == cur_cur_coincident)
            r->low_rel = cur_surf_coincident;
        else if (rel1 == cur_cur_unknown)
            r->low_rel = cur_surf_unknown;
        if (rel2 == cur_cur_coincident)
            r->high_rel = cur_surf_coincident;
        else if (rel2 == cur_cur_unknown)
            r->high_rel = cur_surf_unknown;
        // The owner moves on before the delete, so it never holds a freed record.
        X.list = x->next;
        delete x;
    }
    double const tol = q.fitol() + K.approx_error();
    curve_surf_int *list = refine_ints(out.release(), q, strip, tol);
    return trim_to_box(trim_to_range(list, bounds, q.param_period()), region);
}
