// Where a boundary curve touches the opposite surface, the intersection may turn on the boundary
// or only graze it. The turning point of the function near the touching point tells which: a
// terminator where curves meet, an isolated point, or neither (the point is then classified
// like a crossing).
#include <math.h>

#include <memory>

#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The boundary runs along an end of its surface's own parameter range (not one that bounding
// made): there the surface itself ends, and a turning point on it may be an artefact of the end.
bool natural_limit(GEOMETRIC_BOUNDARY &b) {
    surface const &sf = *b.bsf()->sf();
    if (SUR_is_pipe(sf))
        return false;
    par_box const pr = sf.param_range();
    interval const ur = pr.u_range(), vr = pr.v_range();
    par_pos const p = b.uv0();
    switch (b.index()) {
    case 0:
        return ur.bounded_above() && fabs(p.u - ur.end_pt()) < resnor;
    case 1:
        return vr.bounded_above() && fabs(p.v - vr.end_pt()) < resnor;
    case 2:
        return ur.bounded_below() && fabs(p.u - ur.start_pt()) < resnor;
    case 3:
        return vr.bounded_below() && fabs(p.v - vr.start_pt()) < resnor;
    default:
        return false;
    }
}

bool set(double x) { return x != null; }

// The first derivatives vanish against the second: the value is a critical point.
bool critical(FVAL_2V const &k) {
    if (!set(k.fu()) || !set(k.fv()) || !set(k.fuu()) || !set(k.fuv()) || !set(k.fvv()))
        return false;
    double const second = k.fuu() * k.fuu() + k.fuv() * k.fuv() + k.fvv() * k.fvv();
    return second * 1e-15 > k.fu() * k.fu() + k.fv() * k.fv();
}

// The second-order Taylor estimate of f at uv from the value a; null when a lacks a derivative.
double taylor(FVAL_2V const &a, par_pos const &uv) {
    if (!set(a.value()) || !set(a.fu()) || !set(a.fv()) || !set(a.fuu()) || !set(a.fuv()) || !set(a.fvv()))
        return null;
    double const du = uv.u - a.uv().u, dv = uv.v - a.uv().v;
    return a.value() + a.fu() * du + a.fv() * dv + 0.5 * (a.fuu() * du * du + 2 * a.fuv() * du * dv + a.fvv() * dv * dv);
}

}  // namespace

int SSI::boundary_turning_point(GEOMETRIC_BOUNDARY &bdry, double r) {
    SSI_FVAL &value = ssi_fval();
    volatile int done = 0;
    EXCEPTION_BEGIN
        // The touching point itself, kept to come back to (the searches move the working value).
        std::unique_ptr<FVAL_2V> k;
    EXCEPTION_TRY
        k.reset(value.copy());
        done = turning_point_made(bdry, *k, r);
        if (!done)
            value = *k;
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return done;
}

int SSI::turning_point_made(GEOMETRIC_BOUNDARY &bdry, FVAL_2V &k0, double r) {
    SSI_FVAL &value = ssi_fval();
    surface const &own_sf = *bdry.bsf()->sf();
    FVAL_2V *k = &k0;
    int done = 0;
    FVAL_2V &tp = turning_point(value, unit_par_box);
    if (is_null_ref(tp)) {
        if (critical(*k)) {
            add_isolated_or_terminator(*k, r);
            done = 1;
        }
    } else if (tp.zero()) {
        if (out_of_bounds(tp, resnor)) {
            if (help_point_and_terminator_equal(*k, tp)) {
                add_isolated_or_terminator(*k, r);
                done = 1;
            }
        } else if (tp.isolated()) {
            add_isolated_point(tp, r);
            done = help_point_and_terminator_equal(*k, tp) || SUR_is_pipe(own_sf);
        } else if (!natural_limit(bdry)) {
            int made = 0;
            add_terminator(tp, internal(tp, null) ? null : r, made, 0, nullptr);
            done = 1;
        } else {
            // On the surface's own end: the turning point stands, and the touching point too
            // when the function along the axis from it reaches the turning point as a zero.
            par_pos const at = tp.uv();
            int made = 0;
            add_terminator(tp, null, made, 0, nullptr);
            par_vec const towards = at - k->uv();
            if (towards.len() >= resnor) {
                FVAL_2V &ap = axispoint(*k, par_dir(towards), unit_par_box);
                if (!is_null_ref(ap) && ap.zero() && (ap.uv() - k->uv()).len() < r) {
                    double const f = taylor(ap, at);
                    if (set(f) && fabs(f) < epsilon()) {
                        add_terminator(*k, r, made, 0, nullptr);
                        done = 1;
                    }
                }
            }
        }
    }
    return done;
}
