// Boundary processing of the surface-surface intersector: each geometric boundary curve of a
// surface is intersected with the opposite surface, and each point where it meets it becomes an
// entry, exit, help or isolated point or a terminator of the tracer.
#include <math.h>

#include <memory>

#include "intersct/interface/int_cur_sur.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Deletes a record list on every path.
struct record_list {
    curve_surf_int *head = nullptr;
    ~record_list() {
        while (head) {
            curve_surf_int *n = head->next;
            delete head;
            head = n;
        }
    }
};

bool is_coincident(int rel) { return rel == 5 || rel == 6; }

}  // namespace

void SSI::process_boundaries() {
    // The base surface's boundaries (and its internal ones) by searching the function along
    // them; then the other surface's boundary curves against the base surface.
    SURF_FUNC::process_boundaries();
    int const n = base_bsf()->number_of_geometric_boundaries();
    for (int i = 0; i < n; ++i)
        set_base_bdry_processed(i, 1);
    int const m = other_bsf()->number_of_geometric_boundaries();
    for (int i = 0; i < m; ++i) {
        if (other_bdry_processed(i))
            continue;
        set_other_bdry_processed(i, 1);
        if (GEOMETRIC_BOUNDARY *b = other_bsf()->geometric_boundary(i))
            process_ssi_boundary(*b, 0);
    }
}

int SSI::process_ssi_boundary(GEOMETRIC_BOUNDARY &bdry, int) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    BOUNDED_SURFACE *own_bsf = bdry.bsf();
    BOUNDED_SURFACE *opp_bsf = own_is_base ? other_bsf() : base_bsf();
    BOUNDED_CURVE *bc = bdry.bcu();
    curve const *cu = bdry.cu();
    if (!bc || !cu || !opp_bsf || !own_bsf)
        return -1;
    surface const &opp_sf = *opp_bsf->sf();
    surface const &own_sf = *own_bsf->sf();
    interval const range = bc->range();
    position const p0 = cu->eval_position(range.start_pt()), p1 = cu->eval_position(range.end_pt());
    curve_bounds bounds(&p0, range.start_pt(), &p1, range.end_pt());
    record_list recs;
    recs.head = int_cur_sur(*cu, opp_sf, bounds);

    SSI_FVAL &value = ssi_fval();
    for (curve_surf_int *rec = recs.head; rec; rec = rec->next) {
        // Stretches lying on the opposite surface are not taken here.
        if (is_coincident(rec->low_rel) || is_coincident(rec->high_rel))
            continue;
        double const t0 = rec->param;
        if (t0 < range.start_pt() - resnor || t0 > range.end_pt() + resnor)
            continue;
        par_pos const own_uv = bdry.uv(t0);
        SVEC opp(opp_bsf, null, null, 99, 99);
        if (opp_sf.parametric())
            opp.overwrite(rec->uv, 99, 99);
        else if (!opp.relax(rec->point, 0))
            continue;
        if ((!opp.regular() && own_bsf->valid_ranges()) || opp_bsf->out_of_bounds(opp, resabs))
            continue;
        par_pos const opp_uv = opp.uv();
        par_pos const base_uv = own_is_base ? own_uv : opp_uv, other_uv = own_is_base ? opp_uv : own_uv;
        if (!value.overwrite_svecs(base_uv, other_uv) && value.value() == null)
            continue;

        // The radius: the fuzzy range along the curve seen in the base parameters, and resabs.
        double r = 0.0;
        if (rec->fuzzy && !SUR_is_pipe(own_sf)) {
            r = fmax(t0 - rec->low_param, rec->high_param - t0);
            vector const D = cu->eval_deriv(t0);
            if (D % D > resabs * resabs) {
                SVEC &b = value.base();
                r *= map_surf_to_norm(b.direction(D)).len();
            }
        }
        {
            SVEC &b = value.base();
            double su = b.Pu().len(), sv = b.Pv().len();
            su = su > resabs ? su : 1.0;
            sv = sv > resabs ? sv : 1.0;
            r += map_surf_to_norm(par_vec(resabs / su, resabs / sv)).len();
        }
        if (value.value() == null || value.fu() == null)
            continue;
        if (value.flat()) {
            if (value.isolated())
                add_isolated_point(value, r);
            else {
                int made = 0;
                add_terminator(value, r, made, 0, nullptr);
            }
            continue;
        }
        int const lo = rec->low_rel, hi = rec->high_rel;
        if (lo == 3 || lo == 4 || hi == 3 || hi == 4) {
            // Touching where the opposite normal lies across the boundary's outward direction.
            SVEC &own = own_is_base ? value.base() : value.other();
            SVEC &o = own_is_base ? value.other() : value.base();
            vector const out = bdry.outwards(own);
            if (out.len() > 0.0 && fabs(normalise(out) % o.N()) < resnor) {
                if (value.isolated())
                    add_isolated_point(value, r);
                else {
                    int made = 0;
                    add_terminator(value, r, made, 0, nullptr);
                }
                continue;
            }
        }
        bool const a = lo == 2 || lo == 4, b = lo == 1 || lo == 3, c = hi == 2 || hi == 4, d = hi == 1 || hi == 3;
        bool const crossing = (a && !c) || (b && !d) || (d && !b) || (c && !a);
        if (crossing) {
            bool enter = lo == 2 || hi == 1;
            if (!bdry.sf_on_left())
                enter = !enter;
            if (own_sf.left_handed_uv())
                enter = !enter;
            if (own_is_base)
                enter = !enter;
            if (enter)
                add_entry_point(value, r);
            else
                add_exit_point(value, r);
            continue;
        }
        // Touching or unclassified: a help point where the curve stays on the surfaces' side.
        bool keep = true;
        if (a || b || c || d) {
            keep = a || c;
            SVEC &own = own_is_base ? value.base() : value.other();
            SVEC &o = own_is_base ? value.other() : value.base();
            if (bdry.outwards(own) % o.N() < 0)
                keep = !keep;
        }
        if (!keep)
            add_isolated_point(value, r);
        else
            add_help_point(value, r);
    }
    return -1;
}
