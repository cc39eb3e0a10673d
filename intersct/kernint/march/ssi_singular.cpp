// Singular points of the surface-surface intersector: the apex of the other surface lying on
// the base surface becomes a singular terminator with one branch per curve leaving it, found
// by looking at the point from the other surface's side.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/march/degenerate_edge_hp.h"
#include "intersct/kernint/march/ssi.h"
#include "intersct/kernint/march/ssi_singular.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/root.h"
#include "kernel/numeric/two_param/terminator.h"

// Measured across the boundary (its s axis): the point where the across coordinate is 0.
par_pos ssi_project_to_boundary_line(par_pos const &p, par_vec const &d, BOUNDARY &b) {
    par_dir const r = b.s_axis();
    double const a = r.u * d.u + r.v * d.v;
    par_vec const w = p - b.uv0();
    double const e = r.u * w.u + r.v * w.v;
    if (fabs(a) > resnor)
        return p - (e / a) * d;
    return par_pos(null, null);
}

double ssi_fold_parameter(double t, double period, interval const &range) {
    double const a = range.start_pt(), b = range.end_pt();
    if (period > 0) {
        while (t < a - resnor)
            t += period;
    }
    if (t < a)
        t = a;
    if (period > 0) {
        while (t > b + resnor)
            t -= period;
    }
    if (t > b)
        t = b;
    return t;
}

int SSI::find_degenerate_help_points_of_order(int order) { return order == 1 || order == 2 ? 1 : 0; }

void SSI::other_singularity_processing() {
    if (base_offset() != 0.0 || other_offset() != 0.0)
        return;
    BOUNDED_SURFACE *O = other_bsf();
    for (int i = 0, n = O->number_of_degenerate_boundaries(); i < n; ++i) {
        DEGENERATE_BOUNDARY *b = O->degenerate_boundary(i);
        if (b && base_sf().test_point_tol(b->P(), 0.0))
            add_terminator_at_other_singularity(b);
    }
}

int SSI::special_singularity_processing(DEGENERATE_BOUNDARY *b) {
    if (base_offset() != 0.0 || other_offset() != 0.0) {
        SVEC &B = base(), &O = other();
        B.overwrite(b->mid_point(), 99, 99);
        if (B.prepare_data(2) < 0)
            return 1;
        position const P = B.P() + base_offset() * B.N();
        O.overwrite(par_pos(null, null), 99, 99);
        if (!O.estimate_and_relax(P, 0))
            return 1;
        position const Q = O.P() + other_offset() * O.N();
        if (!VEC_equal(P, Q))
            return 1;
    } else if (!other_sf().test_point_tol(b->P(), 0.0)) {
        return 1;
    }
    if (!other_bsf()->point_is_singular(b->P()))
        return 0;
    // The shared singular point: left to the generic treatment of base singularities.
    return 0;
}

void SSI::add_terminator_at_other_singularity(DEGENERATE_BOUNDARY *b) {
    if (base_bsf()->point_is_singular(b->P()))
        return;
    // The point seen from the other surface: the intersector with the roles exchanged.
    std::unique_ptr<SSI> second(new SSI(other_bsf(), base_bsf(), bx(), fitol(), epsilon(), 3, 0, 1, other_offset(),
                                        base_offset()));
    second->ssi_fval().overwrite_svec(b->mid_point());
    std::unique_ptr<DEGENERATE_EDGE_HELP_POINT_FUNCTION> fn(
        new DEGENERATE_EDGE_HELP_POINT_FUNCTION(second.get(), 1, resnor));
    fn->seek_roots(10);

    SSI_FVAL &v = ssi_fval();
    other().overwrite(b->mid_point(), 99, 99);
    base().overwrite(par_pos(null, null), 99, 99);
    if (!base().estimate_and_relax(b->P(), 0))
        return;
    evaluate(v);
    v.zero_null_values();
    ROOT *first = fn->first_root();
    bool const coincident = first && first->coi_region();
    if (SUR_is_sphere(other_sf())) {
        evaluate(v);
        if (!first || coincident) {
            int made = 0;
            if (v.conic_closed())
                add_isolated_point(v, null);
            else
                add_terminator(v, null, made, 0, nullptr);
            return;
        }
        if (base_bsf()->internal(base(), resabs)) {
            add_help_point(v, 0.0);
            return;
        }
        par_dir const t = v.tangent();
        par_vec const st = map_norm_to_surf(par_vec(0.0001 * t.u, 0.0001 * t.v));
        par_pos const uv = base().uv();
        SVEC fwd(base_bsf(), uv + st, 99, 99), bwd(base_bsf(), uv - st, 99, 99);
        bool const fo = base_bsf()->out_of_bounds(fwd, resabs), bo = base_bsf()->out_of_bounds(bwd, resabs);
        if (fo && bo)
            add_isolated_point(v, 0.0);
        else if (bo)
            add_entry_point(v, 0.0);
        else if (fo)
            add_exit_point(v, 0.0);
        else
            add_help_point(v, 0.0);
        return;
    }
    if (!first || coincident) {
        add_isolated_point(v, 0.0);
        return;
    }
    std::unique_ptr<FVAL_2V> at(v.copy());
    int n = 0;
    for (ROOT *r = first; r; r = r->next()) {
        ++n;
        if (r->fval()->is_tangent()) {
            ++n;
            if ((r->entry_type() == 0 && r->leave_type() == 1) || (r->entry_type() == 1 && r->leave_type() == 0))
                ++n;
        }
    }
    std::vector<par_dir> dirs((size_t)n);
    bool const backwards = first->entry_type() == 1 || (first->entry_type() != 0 && first->leave_type() == 0);
    int slot = backwards ? n - 1 : 0;
    auto put = [&](par_dir const &d) {
        if (slot >= 0 && slot < n)
            dirs[(size_t)slot] = d;
        slot += backwards ? -1 : 1;
    };
    for (ROOT *r = first; r; r = r->next()) {
        SVEC_FVAL *sv = dynamic_cast<SVEC_FVAL *>(r->fval());
        par_dir d(0, 0);
        if (sv) {
            other() = sv->svec();
            vector const s = other().singular_direction();
            par_vec const duv = base().direction(-s);
            if (duv.u != null && duv.v != null) {
                par_vec const dn = map_surf_to_norm(duv);
                d = par_dir(dn.u, dn.v);
            }
        }
        put(d);
        if (r->fval()->is_tangent()) {
            put(d);
            if ((r->entry_type() == 0 && r->leave_type() == 1) || (r->entry_type() == 1 && r->leave_type() == 0))
                put(d);
        }
    }
    int made = 0;
    TERMINATOR *t = add_terminator(*at, 0.0, made, n, dirs.data());
    if (t) {
        t->set_singular();
        for (int i = n; i < 2 * n; ++i)
            t->prune_branch(i);
    }
}
