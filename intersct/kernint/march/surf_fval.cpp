/*
 * Answers the geometry of a zero curve at one point by joining two pieces of state: the function's
 * numbers in normalised parameters and base_, the evaluated base surface point in surface
 * parameters. Moves pass through overwrite_svec or overwrite_svec_side, which place base_ first
 * and then evaluate under a base_hold, so that storing the numbers cannot clear the point. T, K
 * and tangents work in surface parameters, and K and tangents combine base_'s derivatives with the
 * rescaled ones from sfu to sfvv.
 */
#include "intersct/kernint/march/surf_fval.h"

#include <math.h>

#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

int SFN_curvature_probes = 0;

// The dead band of resnor keeps a component that is only rounding noise from choosing a side.
int SFN_side_sign(double x) {
    if (x > resnor)
        return 1;
    if (x < -resnor)
        return -1;
    return 0;
}

SURF_FVAL::SURF_FVAL(SURF_FUNC *fn)
    : FVAL_2V(fn, FVAL_2V_GENERAL), base_(fn ? fn->base_bsf() : nullptr, null, null, 99, 99) {}

SURF_FVAL::SURF_FVAL(SURF_FVAL const &other) : FVAL_2V(other), base_(other.base_) {}

SURF_FVAL::~SURF_FVAL() = default;

SURF_FUNC *SURF_FVAL::sfn() const { return static_cast<SURF_FUNC *>(fn()); }

// The base point is rebuilt unset, because parameters of the old surface mean nothing on the new
// one; a null function leaves it without a surface.
void SURF_FVAL::set_sfn(SURF_FUNC *f) {
    set_fn(f);
    base_ = SVEC(f ? f->base_bsf() : nullptr, null, null, 99, 99);
}

void SURF_FVAL::reset() {
    FVAL_2V::reset();
    // Without this test the point would be lost in the middle of its own evaluation.
    if (!hold_base_)
        base_.overwrite(null, null, 99, 99);
}

int SURF_FVAL::overwrite(par_pos const &uv, par_vec const &dir) {
    SURF_FUNC *f = sfn();
    if (is_null_ref(dir))
        return overwrite_svec(f->map_norm_to_surf(uv));
    par_vec d = f->map_norm_to_surf(dir);
    return overwrite_svec_side(f->map_norm_to_surf(uv), SFN_side_sign(d.u), SFN_side_sign(d.v));
}

FVAL_2V &SURF_FVAL::operator=(FVAL_2V const &other) {
    FVAL_2V::operator=(other);
    // hold_base_ is left alone, since it belongs to the base_hold scopes living on this object.
    base_ = static_cast<SURF_FVAL const &>(other).base_;
    return *this;
}

FVAL_2V *SURF_FVAL::copy() const { return new SURF_FVAL(*this); }

bool SURF_FVAL::degenerate() {
    BOUNDED_SURFACE *b = base_.bsf();
    if (b && b->non_C2_point(base_.uv()))
        return true;
    return FVAL_2V::degenerate();
}

void SURF_FVAL::move_to_base_range() {
    FVAL_2V::move_to_base_range();
    // The point's cached data are periodic, but the point offers no in-place move.
    base_.overwrite(sfn()->map_norm_to_surf(uv()), base_.uside(), base_.vside());
}

void SURF_FVAL::adjust_period(FVAL_2V &other) {
    // The base class call takes a non-const reference, so it gets a copy and the caller's value
    // stays as it was.
    SURF_FVAL *c = static_cast<SURF_FVAL *>(other.copy());
    FVAL_2V::adjust_period(*c);
    base_.adjust_period(c->base_.uv());
    delete c;
}

int SURF_FVAL::mergeable(FVAL_2V &o, double tol) {
    SURF_FVAL &other = static_cast<SURF_FVAL &>(o);
    int r = FVAL_2V::mergeable(other, tol);
    // The base class verdict of apart is overruled when the 3D points coincide and the normalised
    // parameters differ by at most 0.5. Points on the two sides of a closed seam, about 1 apart,
    // stay separate.
    if (r == -1) {
        if (!VEC_equal(P(), other.P()) || (uv() - other.uv()).len() > 0.5)
            return -1;
    }
    int us = base_.uside(), vs = base_.vside();
    int ous = other.base_.uside(), ovs = other.base_.vside();
    // Sides conflict only when strictly opposed: 0 with 1 passes, -1 with 1 fails.
    bool u_ok = (us > -1 && ous > -1) || (us < 1 && ous < 1);
    bool v_ok = (vs > -1 && ovs > -1) || (vs < 1 && ovs < 1);
    bool merge = u_ok && v_ok;
    if (!merge) {
        // Opposed sides do not matter where position, first and second derivatives agree from
        // both.
        merge = VEC_equal(base_.Puu(), other.base_.Puu(), resabs) && VEC_equal(base_.Puv(), other.base_.Puv(), resabs) &&
                VEC_equal(base_.Pvv(), other.base_.Pvv(), resabs) && VEC_equal(base_.Pu(), other.base_.Pu(), resabs) &&
                VEC_equal(base_.Pv(), other.base_.Pv(), resabs) && VEC_equal(P(), other.P());
    }
    if (!merge)
        return 0;
    // Only undecided sides are filled in: (0, 1) meeting (1, 0) becomes (1, 1).
    if (us == 0 && ous != 0) {
        par_pos p = base_.uv();
        base_.overwrite(p, ous, base_.vside());
    }
    if (base_.vside() == 0 && ovs != 0) {
        par_pos p = base_.uv();
        base_.overwrite(p, base_.uside(), ovs);
    }
    return 1;
}

SVEC &SURF_FVAL::other() { return NULL_REF; }

int SURF_FVAL::overwrite_svec(par_pos const &uv, vector const &dir) {
    // The point must be placed before dir is resolved, because base_direction works at base_'s
    // current position. Without dir the sides already set are kept.
    if (base_.uv_unset() || base_.uv().u != uv.u || base_.uv().v != uv.v)
        base_.overwrite(uv, base_.uside(), base_.vside());
    if (!is_null_ref(dir)) {
        par_vec d = base_direction(dir);
        base_.overwrite(uv, SFN_side_sign(d.u), SFN_side_sign(d.v));
    }
    base_hold hold(*this);
    return FVAL_2V::overwrite(sfn()->map_surf_to_norm(uv), NULL_REF);
}

int SURF_FVAL::overwrite_svec_side(par_pos const &uv, int uside, int vside) {
    base_.overwrite(uv, uside, vside);
    base_hold hold(*this);
    return FVAL_2V::overwrite(sfn()->map_surf_to_norm(uv), NULL_REF);
}

position const &SURF_FVAL::P() { return base_.P(); }

unit_vector SURF_FVAL::T(par_vec const &dir) {
    vector t = normalise(dir.u * base_.Pu() + dir.v * base_.Pv());
    auto is_zero = [](vector const &v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; };
    // Where the chain rule gives no direction, the cross product of the two surface normals is
    // tried, then the boundary's own direction, turned to agree with dir. If all of them fail, the
    // zero vector is passed on.
    if (is_zero(t)) {
        SVEC &o = other();
        if (!is_null_ref(o))
            t = normalise(base_.N() * o.N());
    }
    if (is_zero(t)) {
        if (BOUNDARY *b = base_.boundary()) {
            t = b->R(base_);
            par_dir ra = b->r_axis();
            if (dir.u * ra.u + dir.v * ra.v < 0)
                t = -t;
        }
    }
    return unit_vector(t.x(), t.y(), t.z());
}

vector SURF_FVAL::K(par_vec const &dir) {
    base_.prepare_data(2, -1);
    double gu = sfu(), gv = sfv(), guu = sfuu(), guv = sfuv(), gvv = sfvv();
    vector const Pu = base_.Pu(), Pv = base_.Pv();
    // Q1 and Q2 are the first and second derivatives of position along the zero curve, moving by
    // (-gv, gu). K is Q2 without its part along Q1, over the squared speed s. For f = u*u + v*v -
    // 4 on a flat unit grid at (2, 0), gu = 4 and guu = gvv = 2, so Q1 = (0, 4, 0), Q2 = (-8, 0,
    // 0), s = 16 and K = (-0.5, 0, 0), as for a circle of radius 2.
    vector Q1 = gu * Pv - gv * Pu;
    vector Q2 = gv * gv * base_.Puu() - 2 * gu * gv * base_.Puv() + gu * gu * base_.Pvv() + (guv * gv - gvv * gu) * Pu -
                (guu * gv - guv * gu) * Pv;
    double s = Q1 % Q1;
    double limit = base_.bsf()->typical_Pu_x_Pv() * 1e-8;
    if (s > limit)
        return (Q2 - ((Q2 % Q1) / s) * Q1) / s;

    // A singular point of the zero set: a finite difference of tangents.
    vector K(null, null, null);
    EXCEPTION_BEGIN
        SURF_FVAL *volatile cp = nullptr;
    EXCEPTION_TRY
        cp = static_cast<SURF_FVAL *>(copy());
        // Q1 % Q2 tells whether the speed grows along the curve, so the probe steps to the side
        // where the tangent becomes better defined.
        double sigma = Q1 % Q2 >= 0 ? 1.0 : -1.0;
        par_vec step = (sigma * resabs) * dir;
        par_pos const here = base_.uv();
        position const Phere = P();
        bool found = false;
        par_vec d2;
        // The step is halved when the evaluation there is incomplete, and tripled when the point
        // has not moved or its tangent is too short.
        for (int i = 0; i < 50; ++i) {
            ++SFN_curvature_probes;
            if (!cp->overwrite_svec(here + step)) {
                step = 0.5 * step;
                continue;
            }
            if (VEC_equal(cp->P(), Phere)) {
                step = 3.0 * step;
                continue;
            }
            par_dir t = cp->tangent();
            d2 = sfn()->map_norm_to_surf(par_vec(t.u, t.v));
            if (d2.len() >= resnor) {
                found = true;
                break;
            }
            step = 3.0 * step;
        }
        if (found) {
            // The probe's tangent may point either way along the curve; it must run with dir
            // before it is compared with T0.
            if (d2 % dir < 0)
                d2 = -d2;
            unit_vector T0 = T(dir);
            vector k = (cp->T(d2) - T0) / (cp->P() - Phere).len();
            // A probe behind the point measures the change backwards.
            if (sigma < 0)
                k = -k;
            K = k - (T0 % k) * T0;
        }
        delete cp;
        cp = nullptr;
    EXCEPTION_CATCH(false)
        delete cp;
    EXCEPTION_END
    return K;
}

int SURF_FVAL::tangents(unit_vector &t, vector &dt_du, vector &dt_dv, par_vec const &) {
    if (flat())
        return -1;
    vector const Pu = base_.Pu(), Pv = base_.Pv();
    double gu = sfu(), gv = sfv();
    vector Q1 = gu * Pv - gv * Pu;
    double L2 = Q1 % Q1;
    // At a singular base point the tangent vanishes though the gradient does not.
    if (!(L2 > base_.bsf()->typical_Pu_x_Pv() * 1e-8))
        return -1;
    double L = sqrt(L2);
    vector tt = Q1 / L;
    // A and B are the u and v derivatives of Q1. Removing their part along tt and dividing by L
    // gives the derivatives of the unit vector.
    vector A = gu * base_.Puv() + sfuu() * Pv - gv * base_.Puu() - sfuv() * Pu;
    vector B = gu * base_.Pvv() + sfuv() * Pv - gv * base_.Puv() - sfvv() * Pu;
    vector du = (A - (tt % A) * tt) / L;
    vector dv = (B - (tt % B) * tt) / L;
    t = unit_vector(tt.x(), tt.y(), tt.z());
    dt_du = du;
    dt_dv = dv;
    return 1;
}

par_vec SURF_FVAL::base_direction(vector const &d) { return base_.direction(d); }

par_vec SURF_FVAL::other_direction(vector const &d) {
    SVEC &o = other();
    if (is_null_ref(o))
        return par_vec(null, null);
    return o.direction(d);
}

int SURF_FVAL::tangency() { return 1; }

// Each order of derivative divides by the scale once: with uscale 4, fu = 8 gives 2 and fuu = 32
// also gives 2. A null is passed on unscaled so that callers can still recognise it.
double SURF_FVAL::sfu() const { return fu() == null ? null : fu() / sfn()->uscale(); }
double SURF_FVAL::sfv() const { return fv() == null ? null : fv() / sfn()->vscale(); }
double SURF_FVAL::sfuu() const { return fuu() == null ? null : fuu() / (sfn()->uscale() * sfn()->uscale()); }
double SURF_FVAL::sfuv() const { return fuv() == null ? null : fuv() / (sfn()->uscale() * sfn()->vscale()); }
double SURF_FVAL::sfvv() const { return fvv() == null ? null : fvv() / (sfn()->vscale() * sfn()->vscale()); }

void SURF_FVAL::zero_null_values() {
    auto z = [](double x) { return x == null ? 0.0 : x; };
    par_pos p = uv();
    base_hold hold(*this);
    set_values(z(value()), z(fu()), z(fv()), z(fuu()), z(fuv()), z(fvv()), p);
}
