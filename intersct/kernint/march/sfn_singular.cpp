// Base-surface singularities of a surface function: seeds lying on a pole or a degenerate
// edge are cleared, and where zero curves leave a degenerate edge a terminator is made at the
// singular point (or an isolated point when no curve leaves it).

#include <math.h>

#include <memory>

#include "intersct/kernint/march/degenerate_edge_hp.h"
#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

// ---- the edge function

DEGENERATE_EDGE_HELP_POINT_FUNCTION::DEGENERATE_EDGE_HELP_POINT_FUNCTION(SURF_FUNC *f, int order, double eps)
    : DEGENERATE_EDGE_FUNCTION(f->surf_fval().base(), eps), sfn_(f), order_(order) {
    reset_order(order, eps);
}

// The copy shares the surface function instead of duplicating it, so both objects evaluate through
// the same surf_fval() and one's evaluation overwrites the other's.
DEGENERATE_EDGE_HELP_POINT_FUNCTION::DEGENERATE_EDGE_HELP_POINT_FUNCTION(
    DEGENERATE_EDGE_HELP_POINT_FUNCTION const &o)
    : DEGENERATE_EDGE_FUNCTION(o), sfn_(o.sfn_), order_(o.order_) {}

DEGENERATE_EDGE_HELP_POINT_FUNCTION &DEGENERATE_EDGE_HELP_POINT_FUNCTION::operator=(
    DEGENERATE_EDGE_HELP_POINT_FUNCTION const &o) {
    DEGENERATE_EDGE_FUNCTION::operator=(o);
    sfn_ = o.sfn_;
    order_ = o.order_;
    return *this;
}

DEGENERATE_EDGE_HELP_POINT_FUNCTION::~DEGENERATE_EDGE_HELP_POINT_FUNCTION() = default;

void DEGENERATE_EDGE_HELP_POINT_FUNCTION::reset_order(int order, double eps) {
    strip();
    order_ = order;
    set_epsilon(eps);
}

SURF_FVAL &DEGENERATE_EDGE_HELP_POINT_FUNCTION::surf_fval() { return sfn_->surf_fval(); }

// Order 0 yields fr with slope frr, order 1 fs with slope frs, order 2 fss with slope frss. The
// result lives in value_, so the next call overwrites it. Derivatives that cannot be evaluated
// stay null and are passed on as null.
FVAL &DEGENERATE_EDGE_HELP_POINT_FUNCTION::fval(double t, char) {
    par_pos const p = uv(t);
    svec().overwrite(p, 99, 99);
    SURF_FVAL &v = surf_fval();
    // A cached value is reused if the overwrite succeeds and it is zero; otherwise it is reset and
    // evaluated afresh at p.
    if (!v.overwrite_svec(p) || !v.zero()) {
        v.reset();
        v.overwrite_svec(p);
    }
    if (!bdry_)
        return value_;
    double fr = null, fs = null, frr = null, frs = null, fss = null;
    if (v.fu() != null && v.fv() != null)
        bdry_->duv_to_drs(v.sfu(), v.sfv(), fr, fs);
    if (v.fuu() != null && v.fuv() != null && v.fvv() != null)
        bdry_->dduv_to_ddrs(v.sfuu(), v.sfuv(), v.sfvv(), frr, frs, fss);
    switch (order_) {
    case 0:
        value_.overwrite(v.value(), fr, frr, t, FVAL_OTHER);
        break;
    case 1:
        value_.overwrite(fs, frs, null, t, FVAL_OTHER);
        break;
    case 2: {
        double frss = null;
        double fuuu, fuuv, fuvv, fvvv;
        if (sfn_->evaluate_third(v, fuuu, fuuv, fuvv, fvvv)) {
            // The third derivatives are rescaled by one factor per differentiation, a for u and b
            // for v. With a = 0.25, fuuu is multiplied by 1/64.
            par_vec ab = sfn_->map_surf_to_norm(par_vec(1, 1));
            double a = ab.u, b = ab.v;
            double frrr, frrs, fsss;
            bdry_->ddduv_to_dddrs(fuuu * a * a * a, fuuv * a * a * b, fuvv * a * b * b, fvvv * b * b * b, frrr,
                                  frrs, frss, fsss);
        }
        value_.overwrite(fss, frss, null, t, FVAL_OTHER);
        break;
    }
    default:
        break;
    }
    return value_;
}

// An undefined slope counts as flat, so the base class test is reached only with a real
// derivative.
bool DEGENERATE_EDGE_HELP_POINT_FUNCTION::flat(FVAL &v) const {
    return v.derivative() == null ? true : FUNCTION::flat(v);
}

// ---- the surface function's singularity processing

void SURF_FUNC::process_singularities() {
    // Old seeds and terminators at singular points go first. Run after the loop below, this
    // clean-up would also delete the terminators that the loop makes there.
    if (!base_surface->regular()) {
        remove_singular_help_points(entry_point_list());
        remove_singular_help_points(exit_point_list());
        remove_singular_help_points(isolated_point_list());
        remove_singular_help_points(help_point_list());
        process_singular_terminators();
    }
    int const n = base_surface->number_of_degenerate_boundaries();
    for (int i = 0; i < n; ++i) {
        // A nonzero return from the special processing means the edge is dealt with, and the
        // general search is skipped.
        DEGENERATE_BOUNDARY *b = base_surface->degenerate_boundary(i);
        if (b && !special_singularity_processing(b))
            find_help_points_at_base_singularity(b);
    }
    other_singularity_processing();
}

// Tries orders 0, 1 and 2 along the edge, moving to the next while the first root is a coincident
// region, that is, while the current function tells nothing about where curves leave. If every
// order tried is coincident, nothing is added.
void SURF_FUNC::find_help_points_at_base_singularity(DEGENERATE_BOUNDARY *B) {
    SURF_FVAL &cv = surf_fval();
    cv.reset();
    cv.overwrite_svec(B->mid_point());
    EXCEPTION_BEGIN
        std::unique_ptr<DEGENERATE_EDGE_HELP_POINT_FUNCTION> fn;
    EXCEPTION_TRY
        fn.reset(new DEGENERATE_EDGE_HELP_POINT_FUNCTION(this, 0, resnor));
        int last = -1;
        bool all_coincident = true;
        for (int k = 0; k <= 2; ++k) {
            if (!find_degenerate_help_points_of_order(k))
                continue;
            fn->reset_order(k, k == 2 ? 10 * resnor : resnor);
            fn->seek_roots(10);
            last = k;
            ROOT *r = fn->first_root();
            if (!r || !r->coi_region()) {
                all_coincident = false;
                break;
            }
        }
        if (last >= 0 && !all_coincident) {
            // No root at order 1 or 2 means that no curve leaves the edge, hence an isolated
            // point. With no root at order 0 the loop below has nothing to do and the edge gets no
            // point.
            if (last >= 1 && !fn->first_root()) {
                add_isolated_base_singularity(B);
            } else {
                for (ROOT *r = fn->first_root(); r; r = r->next()) {
                    SVEC_FVAL *sv = dynamic_cast<SVEC_FVAL *>(r->fval());
                    if (!sv)
                        continue;
                    // The flag records the sign change across the root, and is inverted when the
                    // surface lies on the right of the edge. For order 0 it chooses the branch to
                    // prune.
                    int flag = (r->entry_type() == ROOT_NOT_POSITIVE || r->leave_type() == ROOT_POSITIVE) ? 1 : 0;
                    if (!B->sf_on_left())
                        flag = !flag;
                    add_help_point_at_base_singularity(sv->svec().uv(), fn->ord(), flag);
                }
            }
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}

void SURF_FUNC::add_isolated_base_singularity(DEGENERATE_BOUNDARY *B) {
    // A curve already in results_ that passes through the point accounts for it, so no separate
    // point is added.
    if (point_on_curve(B->P(), resabs))
        return;
    SURF_FVAL &cv = surf_fval();
    cv.overwrite_svec(B->mid_point());
    add_isolated_point(cv, null);
}

void SURF_FUNC::add_help_point_at_base_singularity(par_pos const &uv, int order, int flag) {
    SURF_FVAL &v = surf_fval();
    int ok = v.overwrite_svec(uv);
    if ((!ok || !v.zero()) && !is_null_ref(v.other())) {
        // Clearing the other surface's parameters makes the second evaluation start without the
        // values left by the previous point.
        v.other().overwrite(par_pos(null, null), 99, 99);
        v.overwrite_svec(uv);
    }
    DEGENERATE_BOUNDARY *B = v.base().degenerate_boundary();
    // At order 0 the tangent is known, so it is handed over and one of the two directions along it
    // is pruned: branch 1 for flag 1, branch 0 for flag 0.
    if (order == 0) {
        par_dir tan = v.tangent();
        int made = 0;
        TERMINATOR *t = add_terminator(v, 0, made, 1, &tan);
        if (t)
            t->prune_branch(flag ? 1 : 0);
        return;
    }
    int made = 0;
    TERMINATOR *t = add_terminator(v, 0, made, 0, nullptr);
    if (!t)
        return;
    // Tangents of the first two branches that are parallel or opposite, with a dot product within
    // resnor of 1 or -1, do not separate the branches.
    if (t->n_branch() >= 2 && fabs(par_vec(t->tangent(0)) % par_vec(t->tangent(1))) > 1 - resnor)
        t->set_black_hole();
    if (t->black_hole()) {
        SURF_FVAL &tv = *static_cast<SURF_FVAL *>(t->fval());
        if (tv.base().type() != SVEC_SINGULAR_FIRST)
            return;
        // Look for where the zero set leaves the black hole, walking towards the middle.
        par_pos const p = tv.uv();
        par_vec const d(0.5 - p.u, 0.5 - p.v);
        par_pos q = p;
        // The first ten steps of 0.1 reach the middle (0.5, 0.5). Step 10 jumps back to 0.01 of
        // the way, and the remaining 39 steps of 0.01 search the stretch near the singular point
        // finely, up to 0.4 of the way.
        for (int i = 0; i < 50; ++i) {
            double step = i < 10 ? 0.1 : i == 10 ? -0.99 : 0.01;
            q = q + step * d;
            par_pos w = q;
            if (!in_pbox(w, safe_range()))
                continue;
            FVAL_2V &fv = fval(w, NULL_REF);
            if (is_null_ref(fv))
                break;
            FVAL_2V &tp = turning_point(fv, safe_range());
            // A zero turning point distinct from this terminator ends the walk, even if it is not
            // internal and so is not added.
            if (!is_null_ref(tp) && tp.zero() && !terminators_equal(tp, *t->fval(), 0)) {
                if (internal(tp, null)) {
                    int m2 = 0;
                    add_terminator(tp, null, m2, 0, nullptr);
                }
                break;
            }
            // Evaluated again because fval() returns a reference, whose contents may not survive
            // the turning point search.
            FVAL_2V &fv2 = fval(w, NULL_REF);
            if (is_null_ref(fv2))
                break;
            FVAL_2V &np = nearpoint(fv2, safe_range());
            if (!is_null_ref(np) && help_point_and_terminator_equal(np, *t->fval()))
                add_help_point(np, null);
        }
        return;
    }
    if (!B)
        return;
    // Axes are mapped to normalised parameters, the space of the branch tangents. S is then turned
    // to the side on which the surface lies.
    par_dir R(map_surf_to_norm(par_vec(B->r_axis())));
    par_dir S(map_surf_to_norm(par_vec(B->s_axis())));
    if (!B->sf_on_left())
        S = -S;
    for (int j = 0; j < t->n_branch(); ++j) {
        if (t->visited(j))
            continue;
        par_vec Tj(t->tangent(j));
        // Branches running along the edge are pruned, and, if made is set, those pointing away
        // from the surface. With R = (1, 0) and S = (0, 1), tangent (0.6, -0.8) gives S % Tj =
        // -0.8 and goes.
        if (fabs(Tj % par_vec(R)) > 1 - resnor || (made && par_vec(S) % Tj < 0))
            t->prune_branch(j);
    }
}

int SURF_FUNC::uv_at_base_singularity(par_pos const &uv, double tol) {
    int const n = base_surface->number_of_degenerate_boundaries();
    for (int i = 0; i < n; ++i) {
        DEGENERATE_BOUNDARY *B = base_surface->degenerate_boundary(i);
        if (!B)
            continue;
        // The distance is taken as a vector straight across the edge and mapped to normalised
        // parameters, so tol does not depend on the size of the surface's ranges.
        double d = B->distance(uv);
        if (map_surf_to_norm(B->rs_to_uv(par_vec(0.0, d))).len() < tol)
            return 1;
    }
    return 0;
}

// Three tests, as each can catch a point the others pass: the evaluated base point is irregular,
// its position is singular, or its parameters lie within resnor of a degenerate edge.
int SURF_FUNC::help_point_at_base_singularity(HELP_POINT *hp) {
    SURF_FVAL &v = *static_cast<SURF_FVAL *>(hp->fval());
    if (!v.base().regular())
        return 1;
    if (base_surface->point_is_singular(v.base().P()))
        return 1;
    return uv_at_base_singularity(v.base().uv(), resnor);
}

// After a removal prev stays put and the next element is fetched through it, or from the head,
// because h must not be used any more.
void SURF_FUNC::remove_singular_help_points(HELP_POINT *&list) {
    HELP_POINT *prev = nullptr;
    HELP_POINT *h = list;
    while (h) {
        if (help_point_at_base_singularity(h)) {
            remove_next_from_list(list, prev);
            h = prev ? prev->next() : list;
        } else {
            prev = h;
            h = h->next();
        }
    }
}

void SURF_FUNC::process_singular_terminators() {
    TERMINATOR *prev = nullptr;
    TERMINATOR *t = terminators();
    while (t) {
        // Terminators flagged by obri_term() are kept even at a singularity.
        if (!t->obri_term() && help_point_at_base_singularity(t)) {
            remove_next_terminator(prev);
            t = prev ? prev->next() : terminators();
        } else {
            prev = t;
            t = t->next();
        }
    }
}
