// The marching driver of surface functions: boundary processing, clean-up of the seed lists,
// singularities, subdivision and exploration, clean-up of terminators, conversion into
// records, and the test that turns an all-coincident result into a coincidence record.

#include <memory>

#include "intersct/kernint/march/march_options.h"
#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"

// Turns seeds and terminators into a linked list of records, which is kept in results_ and
// returned by solve(). Boundary processing comes first; the merge functions then thin the seed
// lists against each other and against the curves in results_, so that exploration does not start
// twice from the same place. point_on_curve() reads results_ as it stands, so its answer depends
// on how far the run has got. The merge functions edit singly linked lists in place and advance
// prev only past elements they keep.
surf_surf_int *SURF_FUNC::solve() {
    // 1.
    abort_flag = 0;
    if (!base_surface->valid_ranges())
        return nullptr;
    // 2.
    coincident_region_count = 0;
    // The safe range is mapped to normalised parameters, the space in which the points are tested
    // against it.
    par_box safe = map_surf_to_norm(base_surface->safe_range());
    // A periodic direction has no safe limit.
    if (periodic_in_u())
        safe = par_box(unbounded_interval(), safe.v_range());
    if (periodic_in_v())
        safe = par_box(safe.u_range(), unbounded_interval());
    set_safe_range(safe);
    // 3.
    int boundary_records = 0;
    if (do_boundaries()) {
        process_boundaries();
        // The first list is the one thinned: a help point that equals an entry point goes and the
        // entry point stays. Help points thus yield to all other kinds, and entry and exit points
        // yield to isolated points.
        merge_help_point_lists(help_point_list(), entry_points());
        merge_help_point_lists(help_point_list(), exit_points());
        merge_help_point_lists(help_point_list(), isolated_points());
        merge_help_point_lists(help_point_list(), terminators());
        merge_help_point_lists(entry_point_list(), isolated_points());
        merge_help_point_lists(exit_point_list(), isolated_points());
        merge_entry_and_exit_points();
        merge_help_points_and_curves(entry_point_list());
        merge_help_points_and_curves(exit_point_list());
        merge_help_points_and_curves(help_point_list());
        merge_terminators_and_curves(terminator_list());
        for (surf_surf_int *r = results_; r; r = r->next) {
            // A record without a curve, or of kind int_normal, rules out coincidence: -1 fails
            // both boundary conditions of the test in step 8.
            if (!r->int_curve || r->int_kind == int_normal) {
                boundary_records = -1;
                break;
            }
            ++boundary_records;
        }
    }
    // 4.
    if (!safe_area())
        process_singularities();
    // 5. and 6.
    if (!single_curve()) {
        // A failed subdivision aborts only if the option is on; otherwise exploration goes ahead
        // with what was found.
        if (do_subdivision() && !subdivide() && abort_on_illegal_surface_option().on())
            abort();
        if (!aborted())
            explore();
    } else if (HELP_POINT *h = entry_points()) {
        // For a single curve one seed is enough: an entry point is preferred, then an exit point,
        // then a help point.
        explore_help_point(*h, 2, h->fval()->tangent(), nullptr);
    } else if (HELP_POINT *x = exit_points()) {
        // The tangent is negated because the curve leaves at an exit point and has to be followed
        // backwards from there.
        explore_help_point(*x, 3, -x->fval()->tangent(), nullptr);
    } else if (HELP_POINT *p = help_points()) {
        explore_help_point(*p, 0, p->fval()->tangent(), nullptr);
    }
    // 7.
    merge_isolated_terminators();
    // Conversion waits until the step above has turned leftover terminators into isolated points.
    make_curves();
    make_points();
    // 8. Coincidence.
    int records = 0;
    for (surf_surf_int *r = results_; r; r = r->next)
        ++records;
    int const nb = total_boundaries();
    // Coincidence needs a coincident region and no record beyond those of the boundaries. Four
    // boundary curves and four records in total pass; a fifth record from exploration fails. With
    // no boundaries at all, zero records pass too.
    bool const coincident = coincident_region_count > 0 &&
                            ((nb > 0 && boundary_records >= 2) || (nb == 0 && boundary_records >= 0)) &&
                            records == boundary_records;
    if (coincident) {
        for (surf_surf_int *r = results_; r; r = r->next)
            r->left_containment[0] = r->left_containment[1] = r->right_containment[0] = r->right_containment[1] =
                surf_coincident;
        // Without boundaries there may be no record to carry the relation, so one without a curve
        // is made.
        if (!results_) {
            results_ = new surf_surf_int(nullptr, nullptr, nullptr, nullptr);
            results_->left_containment[0] = results_->left_containment[1] = surf_coincident;
            results_->right_containment[0] = results_->right_containment[1] = surf_coincident;
        }
    }
    return results_;
}

void SURF_FUNC::process_boundaries() {
    int const n = base_surface->number_of_geometric_boundaries();
    for (int i = 0; i < n; ++i)
        if (GEOMETRIC_BOUNDARY *b = base_surface->geometric_boundary(i))
            process_boundary(*b);
    for (int k = 0; k < 2; ++k) {
        int const m = k == 0 ? base_surface->number_of_internal_u_boundaries(1)
                             : base_surface->number_of_internal_v_boundaries(1);
        for (int i = 0; i < m; ++i) {
            INTERNAL_BOUNDARY *b = k == 0 ? base_surface->internal_u_boundary(i, 1)
                                          : base_surface->internal_v_boundary(i, 1);
            if (!b)
                continue;
            // Internal boundaries of this group have surface on both sides, so each is processed
            // once per side; those of the second group below are processed once.
            process_boundary(*b);
            b->set_side(!b->sf_on_left());
            process_boundary(*b);
        }
    }
    for (int k = 0; k < 2; ++k) {
        int const m = k == 0 ? base_surface->number_of_internal_u_boundaries(2)
                             : base_surface->number_of_internal_v_boundaries(2);
        for (int i = 0; i < m; ++i) {
            INTERNAL_BOUNDARY *b = k == 0 ? base_surface->internal_u_boundary(i, 2)
                                          : base_surface->internal_v_boundary(i, 2);
            if (b)
                process_boundary(*b);
        }
    }
}

// Records without a curve are skipped, so an isolated point in results_ does not match.
int SURF_FUNC::point_on_curve(position const &p, double tol) {
    for (surf_surf_int *r = results_; r; r = r->next)
        if (r->int_curve && r->int_curve->test_point_tol(p, tol))
            return 1;
    return 0;
}

// The other list is only read. It must not be the list being thinned, or every element would match
// itself and be removed.
void SURF_FUNC::merge_help_point_lists(HELP_POINT *&list, HELP_POINT *other) {
    HELP_POINT *prev = nullptr;
    HELP_POINT *h = list;
    while (h) {
        bool same = false;
        for (HELP_POINT *o = other; o && !same; o = o->next())
            same = help_points_equal(*h->fval(), *o->fval()) != 0;
        if (same) {
            remove_next_from_list(list, prev);
            h = prev ? prev->next() : list;
        } else {
            prev = h;
            h = h->next();
        }
    }
}

void SURF_FUNC::merge_entry_and_exit_points() {
    HELP_POINT *eprev = nullptr;
    HELP_POINT *E = entry_points();
    while (E) {
        bool gone = false;
        HELP_POINT *xprev = nullptr;
        for (HELP_POINT *X = exit_points(); X;) {
            // The tolerance is the larger fuzziness of the two, with null as 0 and resnor as the
            // floor: 0.02 and null give 0.02, two nulls give resnor.
            double fe = E->fuzzy() == null ? 0.0 : E->fuzzy();
            double fx = X->fuzzy() == null ? 0.0 : X->fuzzy();
            double tol = fe > fx ? fe : fx;
            if (tol < resnor)
                tol = resnor;
            int m = E->fval()->mergeable(*X->fval(), tol);
            // Result 0 pairs the points and keeps both, and the scan goes on to further exit
            // points. Result 1 removes both; any other result leaves them alone.
            if (m == 0) {
                HPT_make_partners(E, X);
            } else if (m == 1) {
                // Unlinking passes ownership to the local pointers, which free both points at the
                // end of the block, so E has to be fetched again through eprev.
                std::unique_ptr<HELP_POINT> e(unlink_next_entry_point(eprev));
                std::unique_ptr<HELP_POINT> x(unlink_next_exit_point(xprev));
                bool alone_e = !e->partner() || e->unique_partner() == x.get();
                bool alone_x = !x->partner() || x->unique_partner() == e.get();
                // An isolated point replaces the pair only if neither point is partnered with a
                // third one.
                if (alone_e && alone_x)
                    add_isolated_point(*e->fval(), null);
                gone = true;
                break;
            }
            xprev = X;
            X = X->next();
        }
        if (gone)
            E = eprev ? eprev->next() : entry_points();
        else {
            eprev = E;
            E = E->next();
        }
    }
}

void SURF_FUNC::merge_help_points_and_curves(HELP_POINT *&list) {
    HELP_POINT *prev = nullptr;
    HELP_POINT *h = list;
    while (h) {
        // Points with a partner are kept even on a known curve.
        if (!h->partner() && point_on_curve(static_cast<SURF_FVAL *>(h->fval())->P(), resabs)) {
            remove_next_from_list(list, prev);
            h = prev ? prev->next() : list;
        } else {
            prev = h;
            h = h->next();
        }
    }
}

void SURF_FUNC::merge_terminators_and_curves(TERMINATOR *&list) {
    bool const two_surfaces = !is_null_ref(surf_fval().other());
    TERMINATOR *prev = nullptr;
    TERMINATOR *t = list;
    while (t) {
        bool remove = false;
        // Terminators with more than four branches, with incomplete data, or that are black holes
        // between two surfaces are kept without looking at the curves.
        if (t->n_branch() <= 4 && !t->fval()->incomplete() && !(two_surfaces && t->black_hole())) {
            position const P = static_cast<SURF_FVAL *>(t->fval())->P();
            // The tolerance comes from the terminator's own flat extent, not from resabs.
            double tol = t->fval()->minimum_flat_extent();
            for (surf_surf_int *r = results_; r && !remove; r = r->next)
                remove = r->int_kind != int_normal && r->int_curve && r->int_curve->test_point_tol(P, tol);
        }
        if (remove) {
            remove_next_from_list(list, prev);
            t = prev ? prev->next() : list;
        } else {
            prev = t;
            t = t->next();
        }
    }
}

void SURF_FUNC::merge_isolated_terminators() {
    TERMINATOR *prev = nullptr;
    TERMINATOR *t = terminators();
    while (t) {
        // Fetched now because t may be unlinked and freed below.
        TERMINATOR *next = t->next();
        bool keep = false;
        if (t->isolated()) {
            // A merged terminator, or one with a visited branch, is in use and stays. Branches 2
            // and 3 are asked about only if they exist.
            keep = false;
        } else if (t->merged() || t->visited(0) || t->visited(1) || (t->n_branch() > 2 && t->visited(2)) ||
                   (t->n_branch() > 3 && t->visited(3))) {
            keep = true;
        } else if (single_curve()) {
            // When a single curve is wanted, an unused terminator is dropped without leaving an
            // isolated point.
            remove_next_terminator(prev);
            t = next;
            continue;
        } else if (point_on_curve(static_cast<SURF_FVAL *>(t->fval())->base().P(), resabs)) {
            keep = true;
        }
        if (keep) {
            prev = t;
        } else {
            // The terminator stays owned here until its value has been used for the isolated
            // point, and is then freed.
            TERMINATOR *u = unlink_next_terminator(prev);
            std::unique_ptr<TERMINATOR> own(u);
            add_isolated_point(*u->fval(), null);
        }
        t = next;
    }
}
