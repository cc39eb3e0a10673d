/*
 * Ties a function defined on a base surface to the general two-parameter marcher, which works in
 * normalised parameters. set_base_bsf derives a scale and offset for each direction, and the
 * mapping functions use them to pass between the two parameter spaces. evaluate gets value and
 * derivatives in surface parameters and hands them on rescaled, so the base surface must be set
 * before any evaluation. Results, converted terminators and the current curve are kept during a
 * march and released by strip. The remaining methods supply limits, regions and defaults for a
 * function with a single surface.
 */
#include "intersct/kernint/march/surf_func.h"

#include <math.h>

#include "intersct/kernint/march/march_anchor.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

// The body is empty: a call only makes the caller depend on this object file at link time.
void surf_func_anchor() {}

SFN_CURVE::~SFN_CURVE() = default;

SURF_FUNC::SURF_FUNC(BOUNDED_SURFACE *bsf, box const &region, double ft, double epsilon, int completeness,
                     int safe_area)
    : FUNC_2V(epsilon, completeness, safe_area),
      start_param(null),
      start_pos(),
      start_speed(null),
      end_param(null),
      end_pos(),
      end_speed(null),
      abort_flag(0),
      base_surface(nullptr),
      region_box(region),
      fit_tol(ft),
      coincident_region_count(0),
      u_scale(1.0),
      u_offset(0.0),
      v_scale(1.0),
      v_offset(0.0),
      coi_start_curve(nullptr),
      coi_end_curve(nullptr),
      lambda0_(null),
      lambda1_(null),
      terminating_param(null),
      marched_param(0.0),
      current_curve(nullptr),
      results_(nullptr),
      converted_terms(nullptr),
      scratch_fit_error_(0.0) {
    // The working value first: set_base_bsf puts it on the base surface.
    replace_current_fval(new SURF_FVAL(this));
    // Without a surface the mappings stay the identity, and set_base_bsf must be called before
    // anything that reads base_surface unchecked, such as base_sf or internal.
    if (bsf)
        set_base_bsf(bsf);
}

SURF_FUNC::SURF_FUNC() : SURF_FUNC(nullptr, box(), null, resabs, 5, 0) {}

// Naming the class fixes which strip runs. A repeated strip finds the lists here empty, since it
// leaves their heads null.
SURF_FUNC::~SURF_FUNC() { SURF_FUNC::strip(); }

void SURF_FUNC::set_base_bsf(BOUNDED_SURFACE *bsf) {
    base_surface = bsf;
    // A null range keeps scale 1, because map_surf_to_norm divides by the scale. Otherwise the
    // range maps to 0 to 1: for u from 2 to 6 the scale is 4 and the offset 2, so normalised 0.5
    // is surface u = 4.
    if (bsf->null_u_range()) {
        u_scale = 1.0;
    } else {
        u_scale = bsf->range().u_range().length();
    }
    u_offset = bsf->lo_u();
    if (bsf->null_v_range()) {
        v_scale = 1.0;
    } else {
        v_scale = bsf->range().v_range().length();
    }
    v_offset = bsf->lo_v();
    // Bit 1 stands for periodic in u and bit 2 for periodic in v, so 3 means both.
    set_periodicity((bsf->periodic_u() ? 1 : 0) + (bsf->periodic_v() ? 2 : 0));
    surf_fval().set_sfn(this);
}

void SURF_FUNC::set_start_data(double param, position const &pos, double speed) {
    start_param = param;
    start_pos = pos;
    start_speed = speed;
}

void SURF_FUNC::set_end_data(double param, position const &pos, double speed) {
    end_param = param;
    end_pos = pos;
    end_speed = speed;
}

// Setting a limit also restarts the marched length that special_termination compares with it.
void SURF_FUNC::set_terminating_parameter(double t) {
    terminating_param = t;
    marched_param = 0.0;
}

surface const &SURF_FUNC::base_sf() const { return *base_surface->sf(); }

// Returns a reference that callers write through. With no current curve the scratch member takes
// the value, so there is always something to write to.
double &SURF_FUNC::fit_error() {
    if (current_curve)
        return current_curve->fit_error();
    return scratch_fit_error_;
}

// ---- mappings

par_pos SURF_FUNC::map_norm_to_surf(par_pos const &p) const {
    return par_pos(u_scale * p.u + u_offset, v_scale * p.v + v_offset);
}
par_pos SURF_FUNC::map_surf_to_norm(par_pos const &p) const {
    return par_pos((p.u - u_offset) / u_scale, (p.v - v_offset) / v_scale);
}
// A direction is a difference of two points, so the offset cancels and only the scale applies.
par_vec SURF_FUNC::map_norm_to_surf(par_vec const &d) const { return par_vec(u_scale * d.u, v_scale * d.v); }
par_vec SURF_FUNC::map_surf_to_norm(par_vec const &d) const { return par_vec(d.u / u_scale, d.v / v_scale); }

// A direction that is not finite has no ends to map and comes out unbounded, while the other one
// is still mapped. With neither finite the box is returned unchanged.
par_box SURF_FUNC::map_norm_to_surf(par_box const &b) const {
    bool ui = !b.u_range().finite(), vi = !b.v_range().finite();
    if (ui && vi)
        return b;
    interval const &U = b.u_range(), &V = b.v_range();
    if (ui)
        return par_box(unbounded_interval(),
                       interval(v_scale * V.start_pt() + v_offset, v_scale * V.end_pt() + v_offset));
    if (vi)
        return par_box(interval(u_scale * U.start_pt() + u_offset, u_scale * U.end_pt() + u_offset),
                       unbounded_interval());
    return par_box(map_norm_to_surf(b.low()), map_norm_to_surf(b.high()));
}

par_box SURF_FUNC::map_surf_to_norm(par_box const &b) const {
    bool ui = !b.u_range().finite(), vi = !b.v_range().finite();
    if (ui && vi)
        return b;
    interval const &U = b.u_range(), &V = b.v_range();
    if (ui)
        return par_box(unbounded_interval(),
                       interval((V.start_pt() - v_offset) / v_scale, (V.end_pt() - v_offset) / v_scale));
    if (vi)
        return par_box(interval((U.start_pt() - u_offset) / u_scale, (U.end_pt() - u_offset) / u_scale),
                       unbounded_interval());
    return par_box(map_surf_to_norm(b.low()), map_surf_to_norm(b.high()));
}

// ---- evaluation and tests

int SURF_FUNC::evaluate(FVAL_2V &value) {
    SURF_FVAL &v = static_cast<SURF_FVAL &>(value);
    SURF_FVAL::base_hold hold(v);
    int ok = evaluate_surf_fval(v);
    // After a failed evaluation null marks a derivative that was not computed. It must stay
    // exactly null, as scaling would turn it into an ordinary number.
    auto scale = [ok](double x, double s) { return (!ok && x == null) ? x : x * s; };
    double f = v.value();
    double fu = scale(v.fu(), u_scale), fv = scale(v.fv(), v_scale);
    double fuu = scale(v.fuu(), u_scale * u_scale), fuv = scale(v.fuv(), u_scale * v_scale),
           fvv = scale(v.fvv(), v_scale * v_scale);
    // set_values also resets the conic and the type.
    v.set_values(f, fu, fv, fuu, fuv, fvv, map_surf_to_norm(v.base().uv()));
    return ok;
}

// Returning 0 reports that no third derivatives are supplied; the arguments are left as they were.
int SURF_FUNC::evaluate_third(FVAL_2V &, double &, double &, double &, double &) { return 0; }

int SURF_FUNC::internal(FVAL_2V &v, double tol) {
    return base_surface->internal(static_cast<SURF_FVAL &>(v).base(), tol == null ? resabs : tol);
}

int SURF_FUNC::out_of_bounds(FVAL_2V &v, double tol) {
    return base_surface->out_of_bounds(static_cast<SURF_FVAL &>(v).base(), tol == null ? resabs : tol);
}

// The distance is in normalised parameters, so the floor of resfit in each surface parameter is
// mapped before the comparison. On a long range the floor is therefore smaller.
double SURF_FUNC::terminator_safe_distance(TERMINATOR &t) {
    double d = FUNC_2V::terminator_safe_distance(t);
    double e = map_surf_to_norm(par_vec(resfit, resfit)).len();
    return d > e ? d : e;
}

int SURF_FUNC::special_termination(STEP &s) {
    // Leaving the region box ends the march only in single-curve mode, and only once the step has
    // an end value.
    if (single_curve() && s.B() && !(static_cast<SURF_FVAL *>(s.B())->P() << region_box)) {
        s.set_type(EXP_STEP_OUTSIDE);
        return 1;
    }
    if (terminating_param == null)
        return 0;
    // Reaching the limit exactly also ends the march.
    if (marched_param >= terminating_param) {
        s.set_type(EXP_STEP_OUTSIDE);
        return 1;
    }
    return 0;
}

// The result is the function's own working value moved to the midpoint, so it holds only until
// something else moves that value. Copy it to keep it.
SURF_FVAL &SURF_FUNC::mid_fval(SURF_FVAL &a, SURF_FVAL &b) {
    SURF_FVAL &m = surf_fval();
    m.overwrite_svec(par_pos_midpoint(a.base().uv(), b.base().uv()));
    return m;
}

// Releases the results and converted terminators and forgets the march's state. Each next pointer
// is read before its node is deleted.
void SURF_FUNC::strip() {
    while (results_) {
        surf_surf_int *n = results_->next;
        delete results_;
        results_ = n;
    }
    while (converted_terms) {
        sfn_term_holder *n = converted_terms->next;
        // The holder is only a list node: its term has to be let go through remove() before the
        // node is deleted.
        converted_terms->term->remove();
        delete converted_terms;
        converted_terms = n;
    }
    // Cleared along with the results, because fit_error would otherwise write through a pointer
    // left from the finished march.
    current_curve = nullptr;
    coi_start_curve = coi_end_curve = nullptr;
    FUNC_2V::strip();
    start_param = null;
    end_param = null;
}

// ---- the surface function's own slots

int SURF_FUNC::total_boundaries() { return base_surface->number_of_geometric_boundaries(); }
surface const &SURF_FUNC::sf0() { return base_sf(); }
// There is no second surface here, so callers must test the reference with is_null_ref before
// using it.
surface const &SURF_FUNC::sf1() { return NULL_REF; }
BOUNDED_SURFACE *SURF_FUNC::bsf0() { return base_surface; }
BOUNDED_SURFACE *SURF_FUNC::bsf1() { return nullptr; }
int SURF_FUNC::order_elevation() { return 0; }
int SURF_FUNC::special_singularity_processing(DEGENERATE_BOUNDARY *) { return 0; }
void SURF_FUNC::other_singularity_processing() {}
// Help points are sought for orders 0, 1 and 2; any other order, negative ones included, gives 0.
int SURF_FUNC::find_degenerate_help_points_of_order(int order) { return order >= 0 && order <= 2 ? 1 : 0; }
int SURF_FUNC::no_root_in_bispan(BISPAN &) { return 1; }
int SURF_FUNC::base_pcurve() { return base_surface && base_surface->sf()->parametric() ? 1 : 0; }
int SURF_FUNC::other_pcurve() { return 0; }
int SURF_FUNC::reverse_curves() { return 0; }

// Takes over both parameter curves: the caller's handles are set to null, so the caller must not
// delete or reuse them. p0 goes to the new curve, and p1 too when there is a second surface.
intcurve *SURF_FUNC::make_nt_intcurve(bs3_curve bs3, double ft, bs2_curve &pc0, bs2_curve &pc1, interval range) {
    bs2_curve p0 = pc0, p1 = pc1;
    pc0 = pc1 = nullptr;
    // A parameter curve for a surface that is not there has no place in the curve.
    if (is_null_ref(sf1()) && p1)
        bs2_curve_delete(p1);
    return new intcurve(bs3, ft, sf0(), sf1(), p0, is_null_ref(sf1()) ? nullptr : p1, range);
}

// ---- regions

namespace {
// Holds the same area twice, in normalised and in surface parameters. pbox() gives the normalised
// one, which is the space the marcher works in.
class SURF_REGION : public REGION {
public:
    par_box norm_box;
    par_box surf_box;
    SURF_REGION(par_box const &n, par_box const &s) : norm_box(n), surf_box(s) {}
    int seek_terminators() const override { return 1; }
    par_box pbox() const override { return norm_box; }
};
}  // namespace

// Adds the bispan's area as a region to be searched, first bringing its box into the surface's own
// parameters where the spline approximation uses different ones.
void SURF_FUNC::add_region(BISPAN &b) {
    par_box bx = b.range();
    surface const &s = *b.bsf()->sf();
    if (s.parametric() && !SUR_equiv_parametrisation(s)) {
        if (PARA_BISPAN *pb = dynamic_cast<PARA_BISPAN *>(&b); pb && pb->bs3()) {
            par_pos lo = bx.low(), hi = bx.high();
            position plo = bs3_surface_position(lo, pb->bs3()), phi = bs3_surface_position(hi, pb->bs3());
            position f;
            par_pos rlo, rhi;
            // The old corner serves as the starting guess for the perpendicular projection, whose
            // parameters come back in rlo and rhi. Only the two opposite corners are converted,
            // and the new box spans them.
            s.point_perp(plo, f, lo, rlo);
            s.point_perp(phi, f, hi, rhi);
            bx = par_box(rlo, rhi);
        }
    }
    SURF_REGION *r = new SURF_REGION(map_surf_to_norm(bx), bx);
    // The new region goes in at the head, so the list runs from the latest added to the earliest.
    r->set_next(region_list());
    region_list() = r;
}
