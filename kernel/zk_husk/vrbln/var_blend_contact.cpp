/*
 * Supplies the building blocks for solving one slice of a variable-radius blend; the loop that
 * combines them belongs to the caller. The save slice is tried first, and a fresh slice then gets
 * its plane, starting contacts and repeated steps until the two offset centres meet. The steps
 * move a contact by rewriting the parameters in its evaluator, so the slice itself carries the
 * state of the iteration. Seam placement needs both the slicing plane and set parameters. Where
 * derivatives are to be had only near v, the last function rebuilds the slice from three
 * neighbours, which it solves through the blend's own get_slice.
 */
#include "kernel/zk_husk/vrbln/var_blend_contact.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

// ---- the start of a slice

int var_blend_cache_answers(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int nderiv) {
    // The negated comparison also turns away a v that is not a number.
    if (save == nullptr || save->num_derivs < 0 || !(fabs(v - save->v) < resmch))
        return 0;
    // Missing orders are added to the save slice in place. The level is tested again afterwards,
    // because the calculation may stop short of nderiv.
    if (save->num_derivs < nderiv)
        sur->slice_derivs(nderiv, save);
    return save->num_derivs >= nderiv ? 1 : 0;
}

// Answers 0 without a save slice, 1 when the save slice serves, and -1 when the caller has to
// solve. The order is capped through the pointer, so the caller goes on with the reduced value;
// with no save slice it stays uncapped.
int var_blend_cached_slice(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int *nderiv) {
    if (save == nullptr)
        return 0;
    if (*nderiv > spring_deriv_calculator::max_derivs())
        *nderiv = spring_deriv_calculator::max_derivs();
    if (var_blend_cache_answers(sur, save, v, *nderiv))
        return 1;
    return -1;
}

void var_blend_calc_slice_derivs(spring_deriv_calculator &calc, var_blend_spl_sur const *sur, int nderiv,
                                 v_bl_contacts *slice) {
    // A slice at level -1 has no valid positions to differentiate, and order 0 asks for nothing
    // beyond them.
    if (slice == nullptr || slice->num_derivs < 0 || nderiv < 1)
        return;
    if (sur->implicit_radius())
        calc.slice_derivs_FW(sur, nderiv, slice);
    else
        calc.slice_derivs(sur, nderiv, slice);
}

void var_blend_begin_slice(var_blend_spl_sur const *sur, v_bl_contacts *s, double v) {
    s->v = v;
    s->v_set = 1;
    // The slice stays marked invalid while it is being solved, although v and the plane are
    // already usable. Whoever completes the contacts has to raise the level.
    s->num_derivs = -1;
    sur->get_slicing_plane(v, &s->plane_pt, &s->plane_norm, nullptr);
    s->plane_set = 1;
}

void var_blend_unset_contacts(v_bl_contacts *s) {
    if (s->left_svec != nullptr)
        s->left_svec->overwrite(null, null, 99, 99);
    if (s->right_svec != nullptr)
        s->right_svec->overwrite(null, null, 99, 99);
}

// Only parameters are taken over, so each slice keeps its own evaluators. The guess must not be
// null if s has a surface contact.
void var_blend_contacts_from(v_bl_contacts *s, v_bl_contacts const *guess) {
    if (s->left_svec != nullptr)
        s->left_svec->overwrite(guess->left_uv(), 99, 99);
    if (s->right_svec != nullptr)
        s->right_svec->overwrite(guess->right_uv(), 99, 99);
}

// Tries the starting points in order: the support's parameter curve at v, the edge of the existing
// approximation, then X. Answers 0 when there is no evaluator or the last relaxation fails too.
int var_blend_start_contact(var_blend_spl_sur const *sur, SVEC *S, int left, double v, position const &X) {
    if (S == nullptr)
        return 0;
    blend_support const *sup = left ? sur->left_sup() : sur->right_sup();
    // The parameter curve runs in the spine parameter, so its value at v is taken directly, with
    // no relaxation.
    if (sup != nullptr && sup->bs2_cur() != nullptr) {
        S->overwrite(bs2_curve_position(v, sup->bs2_cur()), 99, 99);
        return 1;
    }
    bs3_surface const approx = sur->sur();
    // The left contact line is the edge u = 0 and the right one u = 1. Outside the surface's v
    // range, or when relaxing to the edge fails, X is used instead.
    if (approx != nullptr && (bs3_surface_range_v(approx) >> v) &&
        relax_svec_to_point(S, bs3_surface_position(par_pos(left ? 0.0 : 1.0, v), approx)))
        return 1;
    return relax_svec_to_point(S, X);
}

// ---- centres

void var_blend_offset_centres(v_bl_contacts *s, int with_slicing, double rL, double rR, vector *nL, vector *nR,
                              position *cL, position *cR) {
    // Both sides need a surface contact here, as neither evaluator is tested for null.
    vector NL = s->left_svec->N(), NR = s->right_svec->N();
    if (with_slicing) {
        // The double cross product leaves the part of the normal that lies in the slicing plane,
        // scaled by the squared length of T; normalising removes that scale, so T need not be a
        // unit vector. With T = (0, 0, 2) and NL = (0.6, 0, 0.8), the product is (2.4, 0, 0) and
        // the result (1, 0, 0).
        vector const &T = s->plane_norm;
        NL = normalise((T * NL) * T);
        NR = normalise((T * NR) * T);
    }
    *nL = NL;
    *nR = NR;
    *cL = s->left_svec->P() + rL * NL;
    *cR = s->right_svec->P() + rR * NR;
}

int var_blend_centres_converged(v_bl_contacts *s, int with_slicing, position const &cL, position const &cR,
                                double tol) {
    if (!same_point(cL, cR, tol))
        return 0;
    // With slicing, the offset directions lie in the plane, so contacts in the plane bring their
    // centres with them. Without it, the contacts may lie off the plane and the centres themselves
    // are tested.
    if (with_slicing)
        return s->in_plane(s->left_pt(), tol) && s->in_plane(s->right_pt(), tol);
    return s->in_plane(cL, tol) && s->in_plane(cR, tol);
}

// ---- contact steps

namespace {

// A parameter step may not leave the bounded surface's box by more than five of its spans;
// unbounded directions do not limit.
bool step_in_box(SVEC *S, bool parametric, double du, double dv) {
    if (!parametric)
        return true;
    BOUNDED_SURFACE const *b = S->bsf();
    if (b == nullptr)
        return true;
    interval const ur = b->range().u_range(), vr = b->range().v_range();
    // With a u range of length 2, a step of 10 passes and 10.5 does not. Written as a negated
    // test, it also rejects a step that is not a number.
    if (ur.finite() && !(fabs(du) <= 5.0 * ur.length()))
        return false;
    if (vr.finite() && !(fabs(dv) <= 5.0 * vr.length()))
        return false;
    return true;
}

}  // namespace

// Moves the contact one step towards X and answers 0 when no step can be made. An answer of 1 says
// that the contact was moved, not that it has converged.
int var_blend_contact_step(SVEC *S, position const &X, v_bl_contacts const *s, int with_slicing) {
    if (S == nullptr)
        return 0;
    position target = X;
    if (with_slicing) {
        vector const N = S->N();
        // The target is the point nearest X on the line where the tangent plane at the contact
        // cuts the slicing plane. When those planes are parallel there is no such line, and the
        // step fails.
        if (!three_plane_point(S->P(), N, s->plane_pt, s->plane_norm, X, N * s->plane_norm, &target))
            return 0;
    }
    bool const parametric = S->sf().parametric() != 0;
    // A surface without a parametric form is relaxed straight onto the target; if that fails, it
    // goes through the parameter step below.
    if (!parametric && S->relax(target, 0))
        return 1;
    if (S->uv_unset())
        return 0;
    S->prepare_data(2);
    vector const D = target - S->P();
    vector const Pu = S->Pu(), Pv = S->Pv();
    double const a = D % Pu, b = D % Pv;
    par_pos const uv = S->uv();
    bool newton = false, gauss = false;
    double ndu = 0.0, ndv = 0.0, gdu = 0.0, gdv = 0.0;
    {
        // Newton's step for the squared distance to the target, with the signs of the matrix
        // reversed, hence the minus in both solutions. The second derivatives account for the
        // surface's curvature.
        double const A11 = D % S->Puu() - Pu % Pu, A12 = D % S->Puv() - Pu % Pv, A22 = D % S->Pvv() - Pv % Pv;
        double const det = A11 * A22 - A12 * A12;
        if (fabs(det) >= resnor) {
            ndu = -(a * A22 - b * A12) / det;
            ndv = -(A11 * b - A12 * a) / det;
            newton = step_in_box(S, parametric, ndu, ndv);
        }
    }
    {
        // The Gauss step drops the second derivatives. On a flat patch both agree: Pu = (2, 0, 0),
        // Pv = (0, 1, 0) and D = (4, 3, 0) give a step of (2, 3) either way.
        double const E = Pu % Pu, F = Pu % Pv, G = Pv % Pv;
        double const det = E * G - F * F;
        if (fabs(det) >= resnor) {
            gdu = (a * G - b * F) / det;
            gdv = (E * b - F * a) / det;
            gauss = step_in_box(S, parametric, gdu, gdv);
        }
    }
    // Newton's step can head for a point that is not a minimum, so both are tried from the saved
    // uv and the one ending nearer X is kept. Newton's is evaluated last and needs no rewriting
    // when it wins.
    if (newton && gauss) {
        S->overwrite(uv.u + gdu, uv.v + gdv, 99, 99);
        double const dg = (X - S->P()).len();
        S->overwrite(uv.u + ndu, uv.v + ndv, 99, 99);
        double const dn = (X - S->P()).len();
        if (dg < dn)
            S->overwrite(uv.u + gdu, uv.v + gdv, 99, 99);
        return 1;
    }
    if (newton || gauss) {
        S->overwrite(uv.u + (newton ? ndu : gdu), uv.v + (newton ? ndv : gdv), 99, 99);
        return 1;
    }
    return 0;
}

// Finds a step for the curve parameter without taking it: C is moved to compare the candidates,
// but is back at t on return, and the caller applies dt.
int var_blend_curve_step(CVEC &C, position const &X, double range_len, double *dt) {
    *dt = 0.0;
    double const t = C.t();
    C.prepare_data(2);
    position const P = C.P();
    vector const Pt = C.Pt(), Ptt = C.Ptt();
    vector const D = X - P;
    double const g = D % Pt;
    auto usable = [&](double h, double *step) {
        // Guards the division against a vanishing h. A zero h fails even when g is zero too.
        if (!(fabs(g) * resnor < fabs(h)))
            return false;
        *step = g / h;
        // A negative range_len means no limit; otherwise a step beyond ten range lengths is
        // discarded, not shortened.
        return range_len < 0.0 || fabs(*step) <= 10.0 * range_len;
    };
    double nstep = 0.0, gstep = 0.0;
    // With g = 6, Pt % Pt = 4 and D % Ptt = 1, Newton's step is 6 / 3 = 2 and the Gauss step 6 / 4
    // = 1.5.
    bool const newton = usable(Pt % Pt - D % Ptt, &nstep);
    bool const gauss = usable(Pt % Pt, &gstep);
    if (newton && gauss) {
        C.overwrite(t + gstep, C.side());
        double const dg = (X - C.P()).len();
        C.overwrite(t + nstep, C.side());
        double const dn = (X - C.P()).len();
        *dt = dn < dg ? nstep : gstep;
    } else if (newton || gauss) {
        *dt = newton ? nstep : gstep;
    } else {
        C.overwrite(t, C.side());
        return 0;
    }
    C.overwrite(t, C.side());
    return 1;
}

// ---- seams

namespace {

bool at_end(double x, interval const &R) {
    double const tol = R.length() * resabs;
    return fabs(x - R.start_pt()) <= tol || fabs(x - R.end_pt()) <= tol;
}

// x in the one direction of the support; the new value.
double seam_value(var_blend_spl_sur const *sur, v_bl_contacts const *s, double x, interval const &R, bool backwards) {
    double const p = R.length();
    if (!(p >= resnor))
        return x;
    // Brings x into the base period: on the range 0 to 2, 5 becomes 1 and -0.5 becomes 1.5.
    x -= p * floor((x - R.start_pt()) / p);
    // Rounding can land exactly on the high end.
    if (x >= R.end_pt())
        x -= p;
    if (x < R.start_pt())
        x = R.start_pt();
    if (!sur->periodic_v())
        return x;
    interval const S = sur->param_range_v();
    // The choice between the two ends matters only when the slice is at an end of a periodic spine
    // and the contact is on the seam.
    if (!(S.length() > resnor) || !at_end(s->v, S) || !at_end(x, R))
        return x;
    // Picks the end from which the contact moves into its range as v runs through the spine. On
    // the range 0 to 2, a contact that moves backwards starts at 2 and finishes at 0; one that
    // moves forwards starts at 0 and finishes at 2.
    if ((S.mid_pt() > s->v) == backwards) {
        if (x < R.mid_pt())
            x += p;
    } else if (x > R.mid_pt()) {
        x -= p;
    }
    return x;
}

}  // namespace

void var_blend_place_on_seams(var_blend_spl_sur const *sur, v_bl_contacts const *s, SVEC *S) {
    if (S == nullptr || S->uv_unset())
        return;
    surface const &sf = S->sf();
    if (is_null_ref(sf))
        return;
    par_pos const old = S->uv();
    par_pos now = old;
    vector const &T = s->plane_norm;
    // The sign of T % Pu tells whether u falls as the spine advances.
    if (sf.periodic_u())
        now.u = seam_value(sur, s, old.u, sf.param_range_u(), (T % S->Pu()) < 0.0);
    if (sf.periodic_v())
        now.v = seam_value(sur, s, old.v, sf.param_range_v(), (T % S->Pv()) < 0.0);
    if (fabs(now.u - old.u) > resnor || fabs(now.v - old.v) > resnor)
        S->overwrite(now, 99, 99);
}

// ---- the extrapolated derivatives

namespace {

// Holds the flag for one scope and clears it on every way out. It resets to 0 rather than to the
// earlier value, so it may be set up only while the flag is clear.
struct guard_hold {
    int &g;
    explicit guard_hold(int &x) : g(x) { g = 1; }
    ~guard_hold() { g = 0; }
    guard_hold(guard_hold const &) = delete;
    guard_hold &operator=(guard_hold const &) = delete;
};

// The value at 0 of the parabola through samples at h, 2h and 3h. For x * x + 1 with h = 1 the
// samples are 2, 5 and 10, and 10 + 3 * (2 - 5) = 1.
double ex(double a, double b, double c) { return c + 3.0 * (a - b); }
vector ex(vector const &a, vector const &b, vector const &c) { return c + 3.0 * (a - b); }
position ex(position const &a, position const &b, position const &c) { return c + 3.0 * (a - b); }
par_pos ex(par_pos const &a, par_pos const &b, par_pos const &c) {
    return par_pos(ex(a.u, b.u, c.u), ex(a.v, b.v, c.v));
}

// A slice's fields of one derivative order: the radii's, then the centre's, the contacts' and
// the contacts' normals'.
struct order_fields {
    double v_bl_contacts::*left_rad;
    double v_bl_contacts::*right_rad;
    vector v_bl_contacts::*vectors[5];
};

// Row k - 1 serves order k. The extrapolation fills just the derivative fields listed here, so a
// field added to the slice needs an entry too.
order_fields const orders[3] = {
    {&v_bl_contacts::left_rad_v,
     &v_bl_contacts::right_rad_v,
     {&v_bl_contacts::off_pt_dv, &v_bl_contacts::left_dv, &v_bl_contacts::right_dv, &v_bl_contacts::left_norm_dv,
      &v_bl_contacts::right_norm_dv}},
    {&v_bl_contacts::left_rad_vv,
     &v_bl_contacts::right_rad_vv,
     {&v_bl_contacts::off_pt_dvv, &v_bl_contacts::left_dvv, &v_bl_contacts::right_dvv,
      &v_bl_contacts::left_norm_dvv, &v_bl_contacts::right_norm_dvv}},
    {&v_bl_contacts::left_rad_vvv,
     &v_bl_contacts::right_rad_vvv,
     {&v_bl_contacts::off_pt_dvvv, &v_bl_contacts::left_dvvv, &v_bl_contacts::right_dvvv,
      &v_bl_contacts::left_norm_dvvv, &v_bl_contacts::right_norm_dvvv}}};

// A probe slice copied out of the save slice, or null when it lacks the levels.
std::unique_ptr<v_bl_contacts> probe(var_blend_spl_sur const *sur, double v, int nderiv, v_bl_contacts *guess) {
    v_bl_contacts *s = sur->get_slice(v, nderiv, guess, 0, 0);
    if (s == nullptr || s->num_derivs < nderiv)
        return nullptr;
    // The copy is needed because the next probe overwrites the slice that get_slice hands back.
    return std::make_unique<v_bl_contacts>(s);
}

}  // namespace

// Rebuilds the slice at v from solved slices at v + h, v + 2h and v + 3h. Derivatives are
// extrapolated like positions, not formed by differences, so each probe must reach nderiv itself.
int var_blend_extrapolate_derivs(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int nderiv,
                                 v_bl_contacts *guess, int &guard) {
    // If solving a probe leads back here, the nested call answers 0 instead of recursing, and
    // leaves the save slice alone.
    if (guard)
        return 0;
    guard_hold hold(guard);
    // Every probe rewrites the save slice: what it held at v is gone on either answer.
    auto give_up = [&]() {
        save->num_derivs = -1;
        return 0;
    };
    interval const R = sur->param_range_v();
    double const L = R.length();
    // A range of no length never lets the probes' step leave it, nor does one too long to
    // measure.
    if (!(L > resnor) || !isfinite(L))
        return give_up();
    // The loop doubles h before its first use, so probing starts at 1e-7 of the range, towards the
    // farther end. For L = 1 it makes at most 24 attempts, the last at about 0.84.
    double h = 5e-8 * L;
    if (v > R.mid_pt())
        h = -h;
    std::unique_ptr<v_bl_contacts> s1;
    for (;;) {
        h *= 2.0;
        if (fabs(h) > L)
            return give_up();
        s1 = probe(sur, v + h, nderiv, guess);
        if (s1 != nullptr)
            break;
    }
    // Only the nearest probe is retried with a larger h; a failure at the second or third ends the
    // attempt.
    std::unique_ptr<v_bl_contacts> s2 = probe(sur, v + 2.0 * h, nderiv, guess);
    if (s2 == nullptr)
        return give_up();
    std::unique_ptr<v_bl_contacts> s3 = probe(sur, v + 3.0 * h, nderiv, guess);
    if (s3 == nullptr)
        return give_up();
    v_bl_contacts const &a = *s1, &b = *s2, &c = *s3;
    v_bl_contacts &S = *save;
    // The probes have left another v in the save slice; the same formula gives v back, up to
    // rounding.
    S.v = ex(a.v, b.v, c.v);
    S.plane_pt = ex(a.plane_pt, b.plane_pt, c.plane_pt);
    S.plane_norm = ex(a.plane_norm, b.plane_norm, c.plane_norm);
    // Extrapolating the parameters rather than the point keeps the contact on its surface.
    if (S.left_svec != nullptr)
        S.left_svec->overwrite(ex(a.left_uv(), b.left_uv(), c.left_uv()), 99, 99);
    if (S.right_svec != nullptr)
        S.right_svec->overwrite(ex(a.right_uv(), b.right_uv(), c.right_uv()), 99, 99);
    S.off_pt = ex(a.off_pt, b.off_pt, c.off_pt);
    S.left_rad = ex(a.left_rad, b.left_rad, c.left_rad);
    S.right_rad = ex(a.right_rad, b.right_rad, c.right_rad);
    for (int k = 1; k <= nderiv && k <= 3; ++k) {
        order_fields const &f = orders[k - 1];
        S.*f.left_rad = ex(a.*f.left_rad, b.*f.left_rad, c.*f.left_rad);
        S.*f.right_rad = ex(a.*f.right_rad, b.*f.right_rad, c.*f.right_rad);
        for (vector v_bl_contacts::*m : f.vectors)
            S.*m = ex(a.*m, b.*m, c.*m);
    }
    // The level is raised last, once the fields it vouches for are filled.
    S.num_derivs = nderiv > 3 ? 3 : nderiv;
    return 1;
}
