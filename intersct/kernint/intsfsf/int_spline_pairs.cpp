/*
 * Sends each pair that includes a spline surface to one marching solver and tidies what comes
 * back. The registered intersectors turn their reversed flag into a surface order, and solve()
 * runs the solver, gives open curves their missing end terms and reduces coincident results to a
 * single record. The result then goes through the box split. A replaceable solver pointer is
 * shared by all the intersectors here.
 */
#include "intersct/kernint/intsfsf/int_spline_pairs.h"

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// Null selects d3_sf_sf_int, so the default needs no set-up.
constinit surf_surf_solver solver_hook = nullptr;

surf_surf_int *solve(surface const &s1, surface const &s2, box const &region) {
    // The owner frees the list if completing the terms raises an error. The terms are added in
    // place, so the head stays valid; the merge is handed the released list because it may delete
    // it.
    surf_surf_list_owner held{(solver_hook ? solver_hook : d3_sf_sf_int)(s1, s2, region, resfit, nullptr, 5, 0, 0.0, 0.0)};
    complete_end_terms(held.list);
    return merge_coincident_results(held.release());
}

bool coincident_code(surf_surf_int const *r) {
    return r->left_containment[0] == surf_coincident || r->left_containment[1] == surf_coincident ||
           r->right_containment[0] == surf_coincident || r->right_containment[1] == surf_coincident;
}

// Unknown does not count as evidence of another relation. One record can satisfy both tests:
// coincident on its left and outside on its right, it makes the merge below raise an error by
// itself.
bool other_code(surf_surf_int const *r) {
    int32_t const codes[4] = {r->left_containment[0], r->left_containment[1], r->right_containment[0],
                              r->right_containment[1]};
    for (int32_t c : codes)
        if (c != surf_unknown && c != surf_coincident)
            return true;
    return false;
}

// The casts are unchecked and rely on this function being registered for type 10 on both sides.
surf_surf_int *both_splines(surface const &a, surface const &b, box const &region) {
    return int_spline_spline(static_cast<spline const &>(a), static_cast<spline const &>(b), region);
}

surf_surf_pair_intersectors<plane, spline, int_plane_spline> const plane_spline(1, 10);
surf_surf_pair_intersectors<cone, spline, int_cone_spline> const cone_spline(2, 10);
surf_surf_pair_intersectors<sphere, spline, int_sphere_spline> const sphere_spline(3, 10);
surf_surf_pair_intersectors<torus, spline, int_torus_spline> const torus_spline(4, 10);
surf_surf_intersector const spline_spline(10, 10, both_splines);
}  // namespace

surf_surf_solver set_int_spline_solver(surf_surf_solver f) {
    surf_surf_solver was = solver_hook;
    solver_hook = f;
    return was;
}

void int_plane_spline_anchor() {}
void int_cone_spline_anchor() {}
void int_sphere_spline_anchor() {}
void int_torus_spline_anchor() {}
void int_spline_spline_anchor() {}

// Works on the records in place and returns the same head. Start and end are treated separately,
// so a term the solver did supply is kept.
surf_surf_int *complete_end_terms(surf_surf_int *list) {
    if (intsfsf_module().level >= 35) {
        FILE *fp = debug_file_ptr;
        obri_fprintf(fp, "Raw intersection list from d3_sf_sf_int:\n");
        if (!list)
            obri_fprintf(fp, "No intersection\n");
        int n = 0;
        for (surf_surf_int *r = list; r; r = r->next) {
            obri_fprintf(fp, "Curve %d:\n", ++n);
            r->debug(fp);
        }
    }
    for (surf_surf_int *r = list; r; r = r->next) {
        curve const *cu = r->int_curve;
        pcurve const *pc = r->pcurve1 ? r->pcurve1 : r->pcurve2;
        // Records without a curve or a parameter curve have no range to take ends from, and a
        // periodic one is closed and has no ends.
        if (!cu || !pc || pc->param_period() != 0.0)
            continue;
        // The overlap keeps both curves valid at the chosen ends: ranges [0, 5] and [1, 8] give
        // terms at 1 and 5.
        interval const range = pc->param_range() & cu->param_range();
        if (!r->start_term) {
            // The parameter is stored with the term because int_surf_surf later uses it to guess
            // the term's surface parameters.
            r->start_param = range.start_pt();
            r->start_term = new surf_surf_term(cu->eval_position(r->start_param));
            r->start_term->add();
        }
        if (!r->end_term) {
            r->end_param = range.end_pt();
            r->end_term = new surf_surf_term(cu->eval_position(r->end_param));
            r->end_term->add();
        }
    }
    return list;
}

surf_surf_int *merge_coincident_results(surf_surf_int *list) {
    if (!list)
        return list;
    surf_surf_int const *first_coin = nullptr;
    bool mixed = false, others = false;
    // The whole list is read before deciding, since a conflicting record may come after the first
    // coincident one. Two tangent coincidences merge into one; a tangent and an antitangent one
    // set mixed.
    for (surf_surf_int const *r = list; r; r = r->next) {
        if (coincident_code(r)) {
            if (!first_coin)
                first_coin = r;
            else if (r->int_kind != first_coin->int_kind)
                mixed = true;
        }
        if (other_code(r))
            others = true;
    }
    if (!first_coin)
        return list;
    // first_coin points into the list, so its kind is copied out before the list is deleted.
    surf_int_kind const kind = (surf_int_kind)first_coin->int_kind;
    delete_surf_surf_list(list);
    if (mixed || others)
        sys_error(PARTIAL_COINCIDENCE);
    return make_coincidence_record(kind);
}

surf_surf_int *int_spl_ana(spline const &spl, surface const &other, int order_flag, curve_surf_int *cs_list,
                           box const &region) {
    // Deleted up front, so the list is gone even if the solver raises an error.
    delete_curve_surf_list(cs_list);
    return order_flag ? solve(other, spl, region) : solve(spl, other, region);
}

surf_surf_int *int_spl_spl_divcon(spline const &s1, spline const &s2, box const &region) {
    return solve(s1, s2, region);
}

surf_surf_int *int_plane_spline(plane const &pl, spline const &spl, int reversed, box const &region) {
    // reversed is negated because order_flag 1 puts the spline second: an unreversed call solves
    // (plane, spline), a reversed one (spline, plane). The cone, sphere and torus versions do the
    // same.
    return construct_split_points(int_spl_ana(spl, pl, !reversed, nullptr, region), region);
}
surf_surf_int *int_cone_spline(cone const &co, spline const &spl, int reversed, box const &region) {
    return construct_split_points(int_spl_ana(spl, co, !reversed, nullptr, region), region);
}
surf_surf_int *int_sphere_spline(sphere const &sp, spline const &spl, int reversed, box const &region) {
    return construct_split_points(int_spl_ana(spl, sp, !reversed, nullptr, region), region);
}
surf_surf_int *int_torus_spline(torus const &to, spline const &spl, int reversed, box const &region) {
    return construct_split_points(int_spl_ana(spl, to, !reversed, nullptr, region), region);
}
surf_surf_int *int_spline_spline(spline const &s1, spline const &s2, box const &region) {
    return construct_split_points(int_spl_spl_divcon(s1, s2, region), region);
}
