// Boundary processing of the surface-surface intersector: each geometric boundary curve of a
// surface is intersected with the opposite surface, and each point where it meets it becomes an
// entry, exit, help or isolated point or a terminator of the tracer.
#include <math.h>

#include <memory>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Deletes a record list on every path.
struct record_list {
    // The struct owns the list from this head on, so the records must not be deleted elsewhere,
    // nor their pointers kept past the scope of the list.
    curve_surf_int *head = nullptr;
    ~record_list() {
        while (head) {
            curve_surf_int *n = head->next;
            delete head;
            head = n;
        }
    }
};

// The two relation codes that mark a stretch of the curve lying on the surface; the codes 1 to 4
// are handled as single hits.
bool is_coincident(int rel) { return rel == 5 || rel == 6; }

// A parameter of a periodic curve brought into the bounded range by whole periods.
double into_range(double t, double P, interval const &r) {
    // Written as a negated test so that a zero, negative or NaN period returns t unchanged instead
    // of looping forever below.
    if (!(P > 0))
        return t;
    // The resnor slack keeps a parameter a hair before the start from being thrown a whole period
    // ahead; it is snapped to the start instead.
    while (t < r.start_pt() - resnor)
        t += P;
    if (t < r.start_pt())
        t = r.start_pt();
    // When the range is shorter than the period, the result can still fall before the start: with
    // range [0, 2] and P = 6, t = 4 becomes -2. Callers therefore clamp the result or test it
    // against the range.
    while (t > r.end_pt() + resnor)
        t -= P;
    if (t > r.end_pt())
        t = r.end_pt();
    return t;
}

// Whether i is one of the pair (i1, i2).
bool one_of(int i, int i1, int i2) { return i != -1 && (i == i1 || i == i2); }

}  // namespace

void SSI::process_boundaries() {
    // The base surface's boundaries (and its internal ones) by searching the function along
    // them; then the other surface's boundary curves against the base surface.
    SURF_FUNC::process_boundaries();
    // The search above has dealt with the base boundaries, so they are flagged here to let later
    // code that asks base_bdry_processed pass over them.
    int const n = base_bsf()->number_of_geometric_boundaries();
    for (int i = 0; i < n; ++i)
        set_base_bdry_processed(i, 1);
    int const m = other_bsf()->number_of_geometric_boundaries();
    for (int i = 0; i < m; ++i) {
        // A boundary may already have been handled while another one was processed. Without a flag
        // array this test gives 0, so the boundary is processed.
        if (other_bdry_processed(i))
            continue;
        set_other_bdry_processed(i, 1);
        if (GEOMETRIC_BOUNDARY *b = other_bsf()->geometric_boundary(i))
            process_ssi_boundary(*b, 0);
    }
}

// Finds a boundary index shared by both ends, then checks it at four inner points of the stretch.
// An end at a corner can lie on two boundaries, which is why a second candidate is kept: ends on
// (0, 1) and on (1, none) drop 0 and go on with 1.
int SSI::common_boundary_index(GEOMETRIC_BOUNDARY &bdry, double t0, double t1, SVEC &s0, SVEC &s1) {
    BOUNDED_SURFACE *B = s0.bsf();
    curve const *cu = bdry.cu();
    if (!B || !cu)
        return -1;
    int a1 = -1, a2 = -1, b1 = -1, b2 = -1;
    if (B->on_boundary(s0, a1, a2, resabs) != BSF_ON_BOUNDARY || B->on_boundary(s1, b1, b2, resabs) != BSF_ON_BOUNDARY)
        return -1;
    int idx = a1;
    if (!one_of(idx, b1, b2)) {
        if (!one_of(a2, b1, b2))
            return -1;
        idx = a2;
        a2 = -1;
    }
    par_pos const u0 = s0.uv(), u1 = s1.uv();
    // Samples at 0.2, 0.4, 0.6 and 0.8 of the stretch. The ends alone are not enough, since a
    // curve can leave a boundary and come back to it.
    for (int k = 1; k <= 4; ++k) {
        double const f = 0.2 * k;
        position const X = cu->eval_position(t0 + f * (t1 - t0));
        // The straight line between the end parameters only supplies a first guess; relaxing onto
        // the curve point X gives the real foot.
        SVEC m(B, par_pos(u0.u + f * (u1.u - u0.u), u0.v + f * (u1.v - u0.v)), 99, 99);
        if (!m.relax(X, 0))
            return -1;
        int m1 = -1, m2 = -1;
        if (B->on_boundary(m, m1, m2, resabs) != BSF_ON_BOUNDARY)
            return -1;
        if (!one_of(idx, m1, m2)) {
            if (!one_of(a2, m1, m2))
                return -1;
            idx = a2;
            a2 = -1;
        }
    }
    return idx;
}

// Picks the intersector for the curve and surface pair and passes its result on. The value -1 also
// comes back when a curve or surface is absent, so it does not tell a caller that an intersection
// was tried.
int SSI::process_ssi_boundary(GEOMETRIC_BOUNDARY &bdry, int report) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    BOUNDED_SURFACE *own_bsf = bdry.bsf();
    BOUNDED_SURFACE *opp_bsf = own_is_base ? other_bsf() : base_bsf();
    BOUNDED_CURVE *bc = bdry.bcu();
    curve const *cu = bdry.cu();
    if (!bc || !cu || !opp_bsf || !own_bsf)
        return -1;
    volatile int result = -1;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = use_csi_from_ssi(*bc, *opp_bsf) ? process_csi_boundary(bdry, report) : process_record_boundary(bdry, report);
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return result;
}

// Walks the records of the curve against the opposite surface. A record whose high relation is
// coincident opens a stretch, handed to process_ssi_stretch; the others become single hits for
// process_ssi_bdry_hit.
int SSI::process_record_boundary(GEOMETRIC_BOUNDARY &bdry, int report) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    BOUNDED_SURFACE *opp_bsf = own_is_base ? other_bsf() : base_bsf();
    BOUNDED_CURVE *bc = bdry.bcu();
    curve const *cu = bdry.cu();
    surface const &opp_sf = *opp_bsf->sf();
    interval const range = bc->range();
    position const p0 = cu->eval_position(range.start_pt()), p1 = cu->eval_position(range.end_pt());
    curve_bounds bounds(&p0, range.start_pt(), &p1, range.end_pt());
    record_list recs;
    recs.head = int_cur_sur(*cu, opp_sf, bounds);

    int result = -1;
    bool const periodic = cu->periodic() != 0;
    double const P = periodic ? cu->param_period() : 0.0;
    for (curve_surf_int *rec = recs.head; rec; rec = rec->next) {
        double t0 = rec->param;
        // With low relation 6 the curve already lies on the surface before this record, so the
        // stretch is taken from the start of the range and the record's own parameter is ignored.
        if (rec->low_rel == 6)
            t0 = range.start_pt();
        else if (periodic)
            t0 = into_range(t0, P, range);
        if (is_coincident(rec->high_rel)) {
            // A stretch lying on the opposite surface, up to the next record (the curve
            // intersector marks a stretch by the relation after its first record).
            double t1;
            if (rec->low_rel == 6 || !rec->next) {
                t1 = range.end_pt();
                // A lone record at the end of the range would give an empty stretch; the
                // coincidence is then taken to cover the whole range.
                if (t1 - t0 < resnor)
                    t0 = range.start_pt();
            } else {
                t1 = rec->next->param;
            }
            if (periodic) {
                t1 = into_range(t1, P, range);
                // The stretch runs over the seam, so one end moves by a period, chosen by the half
                // of the curve t0 lies in. With P = 6 and range [0, 6], t0 = 2 and t1 = 1 give [2,
                // 7], clamped to [2, 6]; t0 = 5 and t1 = 1 give [-1, 1], clamped to [0, 1].
                if (t1 < t0) {
                    if (cu->param_range().mid_pt() >= t0)
                        t1 += P;
                    else
                        t0 -= P;
                }
            }
            if (t0 < range.start_pt())
                t0 = range.start_pt();
            if (t1 > range.end_pt())
                t1 = range.end_pt();
            CVEC c0(bc, t0, 0), c1(bc, t1, 0);
            SVEC s0(opp_bsf, null, null, 99, 99), s1(opp_bsf, null, null, 99, 99);
            if (opp_sf.parametric() && rec->next) {
                s0.overwrite(rec->uv, 99, 99);
                s1.overwrite(rec->next->uv, 99, 99);
            } else {
                s0.overwrite(c0.P(), 99, 99);
                s1.overwrite(c1.P(), 99, 99);
            }
            int const idx = process_ssi_stretch(bdry, c0, s0, c1, s1, report);
            // A stretch that was not added (-2) leaves the earlier index in place; among those
            // added, the last one decides the result.
            if (report && idx != -2)
                result = idx;
            // The stretch's last record is passed over unless another stretch starts there.
            if (rec->low_rel != 6 && rec->next && (!is_coincident(rec->next->high_rel) || !rec->next->next))
                rec = rec->next;
            continue;
        }
        // Drops hits outside the bounded curve, including those that into_range could not bring
        // into a range shorter than the period.
        if (t0 < range.start_pt() - resnor || t0 > range.end_pt() + resnor)
            continue;
        SVEC opp(opp_bsf, null, null, 99, 99);
        if (opp_sf.parametric())
            opp.overwrite(rec->uv, 99, 99);
        else if (!opp.relax(rec->point, 0))
            continue;
        // The relations before and after the hit: 1 is inside and 2 outside, while 3 and 4 are the
        // same sides with the curve tangent. For example, lo = 2 and hi = 1 set a, d and enter:
        // the curve passes from outside to inside.
        int const lo = rec->low_rel, hi = rec->high_rel;
        bdry_hit hit;
        hit.t = t0;
        hit.lo = rec->fuzzy ? rec->low_param : null;
        hit.hi = rec->fuzzy ? rec->high_param : null;
        hit.D = cu->eval_deriv(t0);
        hit.tangent = lo == 3 || lo == 4 || hi == 3 || hi == 4;
        hit.a = lo == 2 || lo == 4;
        hit.b = lo == 1 || lo == 3;
        hit.c = hi == 2 || hi == 4;
        hit.d = hi == 1 || hi == 3;
        hit.enter = lo == 2 || hi == 1;
        process_ssi_bdry_hit(bdry, opp, hit);
    }
    return result;
}

int SSI::process_ssi_stretch(GEOMETRIC_BOUNDARY &bdry, CVEC &c0, SVEC &s0, CVEC &c1, SVEC &s1, int report) {
    c0.prepare_data(1);
    double const t0 = c0.t(), t1 = c1.t();
    // Both lengths must be small for the stretch to count as empty. A full circle of radius 1 has
    // a chord of 0, but parameter length times speed is about 6.28, so it is kept.
    if ((c0.P() - c1.P()).len() < resabs && ((t1 - t0) * c0.Pt()).len() < resabs)
        return -2;
    // A stretch of the other surface's boundary that runs along a boundary of the base surface
    // has been recorded by the base surface's own boundary search.
    if (bdry.bsf() != base_bsf() && common_boundary_index(bdry, t0, t1, s0, s1) >= 0)
        return -2;
    add_ssi_coi_bdry_curve(bdry, c0, s0, c1, s1);
    return report ? common_boundary_index(bdry, t0, t1, s0, s1) : -1;
}

void SSI::add_isolated_or_terminator(FVAL_2V &v, double r) {
    if (v.isolated()) {
        add_isolated_point(v, r);
    } else {
        int made = 0;
        add_terminator(v, r, made, 0, nullptr);
    }
}

// Turns one hit into at most one kind of tracer point. The order matters: the pair of points is
// settled and evaluated first, then the radius is found, and flat and touching cases are taken out
// before the crossing test, which relies on the side flags.
void SSI::process_ssi_bdry_hit(GEOMETRIC_BOUNDARY &bdry, SVEC &opp_in, bdry_hit const &hit) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    BOUNDED_SURFACE *own_bsf = bdry.bsf();
    BOUNDED_SURFACE *opp_bsf = own_is_base ? other_bsf() : base_bsf();
    BOUNDED_CURVE *bc = bdry.bcu();
    curve const *cu = bdry.cu();
    surface const &own_sf = *own_bsf->sf();
    interval const range = bc->range();
    SSI_FVAL &value = ssi_fval();

    if ((!opp_in.regular() && own_bsf->valid_ranges()) || opp_bsf->out_of_bounds(opp_in, resabs))
        return;
    SVEC opp(opp_in);
    SVEC own(own_bsf, bdry.uv(hit.t), 99, 99);
    double t0 = hit.t;
    bool const fuzzy = (hit.lo != null || hit.hi != null) && !SUR_is_pipe(own_sf);
    if (fuzzy) {
        // A fuzzy range reaching the curve's end: the point moves there when the function is
        // zero at the end.
        double t = t0;
        // If the fuzzy range reaches both ends of the curve, the start wins.
        if (hit.lo != null && hit.lo < range.start_pt() + resnor)
            t = range.start_pt();
        else if (hit.hi != null && hit.hi > range.end_pt() - resnor)
            t = range.end_pt();
        if (t != t0) {
            // A separate value is used for the trial, so a failed move to the end leaves the hit's
            // own points as they were.
            SSI_FVAL trial(this);
            SVEC own_t(own_bsf, bdry.uv(t), 99, 99);
            SVEC opp_t(opp);
            if (opp_t.relax(own_t.P(), 0)) {
                // The function measures from the base point to its foot on the other surface. When
                // the boundary belongs to the other surface, its point must therefore be moved
                // onto the foot from the base point.
                if (!own_is_base)
                    own_t.relax(opp_t.P(), 0);
                par_pos const bu = own_is_base ? own_t.uv() : opp_t.uv(), ou = own_is_base ? opp_t.uv() : own_t.uv();
                trial.overwrite_svecs(bu, ou);
                if (trial.value() != null && trial.zero() && !opp_bsf->out_of_bounds(opp_t, resnor)) {
                    opp = opp_t;
                    own = own_t;
                    t0 = t;
                }
            }
        }
    }
    par_pos const own_uv = own.uv(), opp_uv = opp.uv();
    par_pos const base_uv = own_is_base ? own_uv : opp_uv, other_uv = own_is_base ? opp_uv : own_uv;
    if (!value.overwrite_svecs(base_uv, other_uv) && value.value() == null)
        return;

    // The radius: the fuzzy range along the curve seen in the base parameters, and resabs.
    double r = 0.0;
    if (fuzzy) {
        // The radius takes the farther fuzzy end: t0 = 2.0 with range 1.9 to 2.3 gives 0.1, then
        // 0.3. Either end may be null, so each is tested before use.
        if (hit.lo != null)
            r = t0 - hit.lo;
        if (hit.hi != null && hit.hi - t0 > r)
            r = hit.hi - t0;
        vector const D = t0 == hit.t ? hit.D : cu->eval_deriv(t0);
        // Converts r from curve parameter to the normalised base parameters. Where the derivative
        // vanishes or gives no direction on the base, r stays unscaled.
        if (D % D > resabs * resabs) {
            par_vec const dd = value.base().direction(D);
            if (dd.u != null)
                r *= map_surf_to_norm(dd).len();
        }
    }
    {
        SVEC &b = value.base();
        double su = b.Pu().len(), sv = b.Pv().len();
        // Dividing resabs by the derivative length turns a distance into a parameter step. A
        // vanishing derivative, as at a pole, is replaced by 1 to avoid dividing by zero.
        su = su > resabs ? su : 1.0;
        sv = sv > resabs ? sv : 1.0;
        r += map_surf_to_norm(par_vec(resabs / su, resabs / sv)).len();
    }
    if (value.value() == null || value.fu() == null)
        return;
    if (value.flat()) {
        add_isolated_or_terminator(value, r);
        return;
    }
    SVEC &own_pt = own_is_base ? value.base() : value.other();
    SVEC &opp_pt = own_is_base ? value.other() : value.base();
    if (hit.tangent) {
        // Touching where the opposite normal lies across the boundary's outward direction.
        vector const out = bdry.outwards(own_pt);
        if (out.len() > 0.0 && fabs(normalise(out) % opp_pt.N()) < resnor) {
            add_isolated_or_terminator(value, r);
            return;
        }
        // A result of 0 means that no tracer point was made, so the hit goes on to the
        // classification below.
        if (boundary_turning_point(bdry, r))
            return;
    }
    bool const a = hit.a, b = hit.b, c = hit.c, d = hit.d;
    // True when the sides before and after differ, or when only one of them is known. Outside on
    // both sides (a and c) is a touch, and no flags at all is unclassified; both go on to the help
    // point code.
    bool const crossing = (a && !c) || (b && !d) || (d && !b) || (c && !a);
    if (crossing) {
        // The direction is reversed once for each condition that holds, so two of them cancel. A
        // hit that enters, on a base boundary with the surface on its left and right-handed
        // parameters, is reversed once and becomes an exit point.
        bool enter = hit.enter;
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
        return;
    }
    // Touching or unclassified: a help point where the curve stays on the surfaces' side.
    bool keep = true;
    // With no side known, keep stays true and a help point is tried. Otherwise a touch from
    // outside is kept unless the opposite normal points against the outward direction, and a touch
    // from inside is the reverse.
    if (a || b || c || d) {
        keep = a || c;
        SVEC &own_now = own_is_base ? value.base() : value.other();
        SVEC &opp_now = own_is_base ? value.other() : value.base();
        if (bdry.outwards(own_now) % opp_now.N() < 0)
            keep = !keep;
    }
    if (!keep) {
        add_isolated_point(value, r);
        return;
    }
    // The parameters are remembered before nearpoint is called, so that the fallback below can
    // place the current value here again if the near point is null or out of bounds.
    par_pos const here = value.uv();
    FVAL_2V &np = nearpoint(value, unit_par_box);
    if (!is_null_ref(np) && !out_of_bounds(np, null)) {
        add_help_point(np, r);
        return;
    }
    SSI_FVAL &w = ssi_fval();
    // If the value cannot be placed again, no point is recorded for this hit.
    if (w.overwrite(here, NULL_REF))
        add_help_point(w, r);
}
