// Relaxation of the two points of a surface-surface value onto the intersection, by damped
// Newton iterations: residuals measured at the offset points, steps limited to a tenth of the
// parameter ranges, halved back where a normal cannot be made, damped where the residual grew.

#include "intersct/kernint/march/ssi_relax.h"

#include <math.h>

#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Four iterations share one scheme: measure the residual, compare it with the best so far, then
// either accept the point and solve for a new step or shorten the old step from the best point. In
// between, the trial point equals the best point plus the current step, which is why steps and
// points must be changed together. SSI_FVAL::relax picks the iteration by the kinds of the two
// surfaces and then checks the result itself, since the iterations report no failure. Relaxing
// onto a boundary stands apart: it has no target plane and judges its own success.
int const iteration_limit = 100;

// A point of an offset surface and its first derivatives; false when a needed normal fails.
struct offset_frame {
    position P;
    vector Pu, Pv;
    unit_vector N;
    bool have_N = false;

    bool make(SVEC &s, double o, bool want_normal) {
        // The point's position and first derivatives must be available before anything is read
        // from it.
        if (s.unset() || s.prepare_data(1) < 1)
            return false;
        P = s.P();
        Pu = s.Pu();
        Pv = s.Pv();
        have_N = false;
        if (o != 0.0 || want_normal) {
            vector Nd[2];
            unit_vector n;
            // Normal derivatives are requested only with a nonzero offset; without one the normal
            // alone will do.
            int const got = s.normals(n, Nd, o != 0.0 ? 1 : 0, NULL_REF, -1);
            if (got < (o != 0.0 ? 1 : 0) || n.x() == null)
                return false;
            N = n;
            have_N = true;
            if (o != 0.0) {
                // The offset point is P + o N, so its derivatives are Pu + o Nu and Pv + o Nv. The
                // tangents must get the same correction as the position, or the Newton matrix
                // would belong to a different surface from the residual.
                P = P + o * N;
                Pu += o * Nd[0];
                Pv += o * Nd[1];
            }
        }
        return true;
    }
};

// The whole surface's range length (a tenth of it is the largest step); an infinite range
// counts as the given length.
double range_length(surface const &sf, int u, double infinite) {
    interval const r = u ? sf.param_range_u() : sf.param_range_v();
    return r.finite() && r.length() > 0 ? r.length() : infinite;
}

double damping(double best, double err, bool clamp) {
    // With best = 1, an error of 3 gives a factor of 0.25 and an error of 99 gives 0.01, which
    // clamping raises to 0.1. The callers come here only when the error has grown, so the factor
    // stays below a half.
    double w = best / (err + best);
    if (clamp)
        w = w < 0.1 ? 0.1 : w > 0.5 ? 0.5 : w;
    return w;
}

// Scales the whole step so that no component exceeds its limit.
void limit_step(double *x, double const *lim, int n) {
    // Starting from 1 means short steps are left alone. With limits of 0.1, a step of (0.3, 0.06)
    // has worst = 3 and becomes (0.1, 0.02), keeping its direction.
    double worst = 1.0;
    for (int i = 0; i < n; ++i)
        if (fabs(x[i]) > lim[i] && lim[i] > 0)
            worst = fmax(worst, fabs(x[i]) / lim[i]);
    if (worst > 1.0)
        for (int i = 0; i < n; ++i)
            x[i] /= worst;
}

// The 2 x 2 step: plain Cramer while within the limits, else along the
// numerators at the length of the binding limit.
void cramer_step(double a11, double a12, double a21, double a22, double r1, double r2, double ulim, double vlim,
                 double &du, double &dv) {
    double const det = a11 * a22 - a12 * a21;
    double const e = -(r1 * a22 - r2 * a12), f = -(a11 * r2 - a21 * r1);
    // Comparing products instead of quotients avoids dividing by a zero determinant; the strict
    // comparison then fails and the code falls through to the limited step.
    if (fabs(e) < fabs(det) * ulim && fabs(f) < fabs(det) * vlim) {
        du = e / det;
        dv = f / det;
        return;
    }
    double const l = sqrt(e * e + f * f);
    if (l == 0.0) {
        du = dv = 0.0;
        return;
    }
    // Multiplying by the determinant's sign keeps the direction that e / det and f / det would
    // have had.
    double const sg = det >= 0 ? 1.0 : -1.0;
    // The component that is larger relative to its limit sets the length, so neither limit is
    // exceeded. With det = 0, e = 3, f = 4 and both limits 1, the step is (0.6, 0.8).
    double const len = fabs(e) * vlim > fabs(f) * ulim ? ulim : vlim;
    du = sg * e / l * len;
    dv = sg * f / l * len;
}

// The plane normal of the target condition: the given direction, or the curve's tangent.
bool plane_normal(unit_vector const &dir, offset_frame const &a, offset_frame const &b, vector &T) {
    if (!is_null_ref(dir)) {
        T = dir;
        return true;
    }
    // The cross product of the normals runs along the intersection curve, and its length is the
    // sine of the angle between them. Near tangency it vanishes and no plane can be set up, so the
    // callers stop.
    vector const K = a.N * b.N;
    if (K.len() <= resnor)
        return false;
    T = K / K.len();
    return true;
}

}  // namespace

position ssi_relax_para_para(SVEC &a, SVEC &b, position const &target, unit_vector const &dir, double oa,
                             double ob) {
    // Normals are needed for the plane only when no direction is given; otherwise a surface
    // without an offset need not supply one.
    bool const want_N = is_null_ref(dir);
    surface const &sa = *a.bsf()->sf(), &sb = *b.bsf()->sf();
    // The order is u and v of the first point, then u and v of the second, as in the step and the
    // matrix columns. An infinite range counts as 1000, which allows steps of up to 100.
    double const lim[4] = {0.1 * range_length(sa, 1, 1000), 0.1 * range_length(sa, 0, 1000),
                           0.1 * range_length(sb, 1, 1000), 0.1 * range_length(sb, 0, 1000)};
    double const rlen[4] = {lim[0] * 10, lim[1] * 10, lim[2] * 10, lim[3] * 10};
    par_pos best_a = a.uv(), best_b = b.uv();
    double best = d3_large_value;
    double step[4] = {0, 0, 0, 0};
    offset_frame fa, fb;
    position result = target;
    for (int it = 0; it < iteration_limit; ++it) {
        if (!fa.make(a, oa, want_N) || !fb.make(b, ob, want_N)) {
            // Halve back from the current parameters.
            for (double &s : step)
                s *= 0.5;
            a.overwrite(a.uv() - par_vec(step[0], step[1]), 99, 99);
            b.overwrite(b.uv() - par_vec(step[2], step[3]), 99, 99);
            continue;
        }
        vector T;
        if (!plane_normal(dir, fa, fb, T))
            break;
        vector const r = fa.P - fb.P;
        position const M = fa.P + (fb.P - fa.P) * 0.5;
        // The gap between the offset points has three components for four unknowns; the distance
        // of their midpoint from the target plane supplies the fourth equation.
        double const g = (M - target) % T;
        result = M;
        double const err = r % r + g * g;
        if (err == 0.0)
            break;
        if (it > 0) {
            bool negligible = true;
            for (int i = 0; i < 4; ++i)
                negligible = negligible && fabs(step[i]) <= resnor * rlen[i];
            // The step no longer matters relative to the full ranges. If the last trial was worse
            // than the best point, go back to that point and rebuild the frames so that the answer
            // matches it.
            if (negligible) {
                if (err > best) {
                    a.overwrite(best_a, 99, 99);
                    b.overwrite(best_b, 99, 99);
                    if (fa.make(a, oa, false) && fb.make(b, ob, false))
                        result = fa.P + (fb.P - fa.P) * 0.5;
                }
                break;
            }
            if (err > best) {
                // The matrix is not solved again; the same direction is retried from the best
                // point with a shorter step. An error three times the best cuts it to a quarter.
                double const w = damping(best, err, true);
                for (double &s : step)
                    s *= w;
                a.overwrite(best_a + par_vec(step[0], step[1]), 99, 99);
                b.overwrite(best_b + par_vec(step[2], step[3]), 99, 99);
                continue;
            }
        }
        best = err;
        best_a = a.uv();
        best_b = b.uv();
        // The first three rows are the change of fa.P - fb.P, hence the minus signs for the second
        // point. The last row is the change of the midpoint, which moves half as far as either
        // point, hence the 0.5 and the plus signs.
        double A[16] = {fa.Pu.x(), fa.Pv.x(), -fb.Pu.x(), -fb.Pv.x(),  //
                        fa.Pu.y(), fa.Pv.y(), -fb.Pu.y(), -fb.Pv.y(),  //
                        fa.Pu.z(), fa.Pv.z(), -fb.Pu.z(), -fb.Pv.z(),  //
                        0.5 * (fa.Pu % T), 0.5 * (fa.Pv % T), 0.5 * (fb.Pu % T), 0.5 * (fb.Pv % T)};
        double x[4] = {-r.x(), -r.y(), -r.z(), -g};
        if (!LNS_4x4(A, x))
            break;  // a singular system ends the iteration
        limit_step(x, lim, 4);
        for (int i = 0; i < 4; ++i)
            step[i] = x[i];
        a.overwrite(best_a + par_vec(step[0], step[1]), 99, 99);
        b.overwrite(best_b + par_vec(step[2], step[3]), 99, 99);
    }
    // The last step may have moved the points after the frames were made, so both are rebuilt
    // before the midpoint is taken.
    if (fa.make(a, oa, false) && fb.make(b, ob, false))
        result = fa.P + (fb.P - fa.P) * 0.5;
    return result;
}

// The parametric point against a signed distance d(X) with gradient n at its offset point.
namespace {
template <class Distance>
position relax_para_against(SVEC &p, double op, position const &target, unit_vector const &dir,
                            Distance distance_at) {
    surface const &sp = *p.bsf()->sf();
    double const ulim = 0.1 * range_length(sp, 1, 1000), vlim = 0.1 * range_length(sp, 0, 1000);
    par_pos best_uv = p.uv();
    double best = d3_large_value;
    double du = 0, dv = 0;
    offset_frame f;
    position result = target;
    for (int it = 0; it < iteration_limit; ++it) {
        double d = 0;
        unit_vector n;
        // The order matters: the distance is measured at f.P, which is valid only once the frame
        // has been made. A failure of either is handled by halving back.
        bool ok = f.make(p, op, is_null_ref(dir)) && distance_at(f.P, d, n);
        if (!ok) {
            du *= 0.5;
            dv *= 0.5;
            p.overwrite(p.uv() - par_vec(du, dv), 99, 99);
            continue;
        }
        result = f.P;
        vector T;
        if (!is_null_ref(dir)) {
            T = dir;
        } else {
            // f.N is set even for a zero offset here, because the frame was asked for a normal
            // whenever no direction is given.
            vector const K = f.N * n;
            if (K.len() <= resnor)
                break;
            T = K / K.len();
        }
        double const g = (f.P - target) % T;
        double const err = d * d + g * g;
        if (err == 0.0)
            break;
        if (it > 0) {
            // The limits are a tenth of the ranges, so the factor of 10 makes the test relative to
            // the full range.
            if (fabs(du) <= resnor * ulim * 10 && fabs(dv) <= resnor * vlim * 10) {
                if (err > best) {
                    p.overwrite(best_uv, 99, 99);
                    if (f.make(p, op, false))
                        result = f.P;
                }
                break;
            }
            if (err > best) {
                double const w = damping(best, err, true);
                du *= w;
                dv *= w;
                p.overwrite(best_uv + par_vec(du, dv), 99, 99);
                continue;
            }
        }
        best = err;
        best_uv = p.uv();
        // Solves for the change that cancels both residuals: the rows are the gradients of the
        // signed distance and of the plane distance along Pu and Pv.
        cramer_step(n % f.Pu, n % f.Pv, T % f.Pu, T % f.Pv, d, g, ulim, vlim, du, dv);
        p.overwrite(best_uv + par_vec(du, dv), 99, 99);
    }
    return result;
}
}  // namespace

position ssi_relax_para_plane(SVEC &para, SVEC &pln, position const &target, unit_vector const &dir, double op,
                              double oq) {
    // The cast is unchecked; the caller must have made sure that the second point lies on a plane.
    plane const &pl = static_cast<plane const &>(*pln.bsf()->sf());
    position const root = pl.root_point;
    unit_vector const normal = pl.normal;
    position const R = relax_para_against(para, op, target, dir, [&](position const &X, double &d, unit_vector &n) {
        // The distance is measured from the offset plane: with an offset of 2, a point 5 above the
        // plane gives 3.
        d = (X - root) % normal - oq;
        n = normal;
        return true;
    });
    // The plane's point is the result moved back by the plane's offset.
    pln.relax(R - oq * normal, 0);
    return R;
}

position ssi_relax_para_impl(SVEC &para, SVEC &impl, position const &target, unit_vector const &dir, double op,
                             double oq) {
    return relax_para_against(para, op, target, dir, [&](position const &X, double &d, unit_vector &n) {
        // The analytic point follows the parametric one: it is relaxed to each trial position
        // before the distance is read, and stays where the last measurement put it.
        if (!impl.estimate_and_relax(X, 0))
            return false;
        CURVATURE_MATRIX H;
        if (impl.distance(X, d, H) < 1 || d == null)
            return false;
        // Subtracting the offset moves the zero level onto the offset surface without changing the
        // gradient.
        d -= oq;
        n = H.N();
        return true;
    });
}

position ssi_relax_impl_impl(SVEC &a, SVEC &b, position const &target, unit_vector const &dir, double oa,
                             double ob) {
    position X = target;
    position best_X = X;
    double best = d3_large_value;
    vector step(0, 0, 0);
    double max_len = 0;
    for (int it = 0; it < iteration_limit; ++it) {
        double da = 0, db = 0;
        CURVATURE_MATRIX Ha, Hb;
        bool ok = a.estimate_and_relax(X, 0) && b.estimate_and_relax(X, 0) && a.distance(X, da, Ha) >= 1 &&
                  b.distance(X, db, Hb) >= 1 && da != null && db != null;
        if (!ok) {
            // As in the other iterations, X is best plus step and retreats halfway. A failure at
            // the very start has a zero step and ends the loop at once.
            step = step * 0.5;
            X = X - step;
            if (step.len() <= resnor)
                break;
            continue;
        }
        da -= oa;
        db -= ob;
        // The first distances set the scale for the step cap: distances of 0.1 and 0.3 allow steps
        // of up to 1.5. If the cap stays 0, steps are not limited.
        if (it == 0)
            max_len = 5.0 * fmax(fabs(da), fabs(db));
        unit_vector const Na = Ha.N(), Nb = Hb.N();
        vector T;
        if (!is_null_ref(dir)) {
            T = dir;
        } else {
            vector const K = Na * Nb;
            if (K.len() <= resnor)
                break;
            T = K / K.len();
        }
        double const g = (X - target) % T;
        double const err = da * da + db * db + g * g;
        if (err == 0.0)
            break;
        if (it > 0) {
            if (step.len() <= resnor) {
                if (err > best)
                    X = best_X;
                break;
            }
            if (err > best) {
                step = step * damping(best, err, true);
                X = best_X + step;
                continue;
            }
        }
        best = err;
        best_X = X;
        // The rows are the gradients of the two signed distances and the plane normal, so the
        // solution moves X onto both tangent planes and into the target plane at once.
        double A[9] = {Na.x(), Na.y(), Na.z(), Nb.x(), Nb.y(), Nb.z(), T.x(), T.y(), T.z()};
        double x[3] = {-da, -db, -g};
        if (!LNS_3x3(A, x)) {
            // A singular system does not end this iteration: X is nudged along (1, 1, 1), cut to
            // the cap when there is one, and measured again.
            x[0] = x[1] = x[2] = 1.0;
        }
        step = vector(x[0], x[1], x[2]);
        if (max_len > 0 && step.len() > max_len)
            step = step * (max_len / step.len());
        X = best_X + step;
    }
    // The loop may have moved X since the points were last relaxed, so both are brought to the
    // final position.
    a.estimate_and_relax(X, 0);
    b.estimate_and_relax(X, 0);
    return X;
}

// ---- the value

int SSI_FVAL::relax(position const &target, unit_vector const &dir) {
    SSI *s = ssi();
    SVEC &b = base(), &o = other_;
    surface const &bs = *b.bsf()->sf(), &os = *o.bsf()->sf();
    double const ob = s->base_offset(), oo = s->other_offset();
    if (b.unset() || o.unset())
        return 0;
    bool const pb = bs.parametric(), po = os.parametric();
    position R;
    if (pb && po)
        R = ssi_relax_para_para(b, o, target, dir, ob, oo);
    else if (pb && SUR_is_plane(os))
        R = ssi_relax_para_plane(b, o, target, dir, ob, oo);
    else if (pb)
        R = ssi_relax_para_impl(b, o, target, dir, ob, oo);
    else if (po && SUR_is_plane(bs))
        R = ssi_relax_para_plane(o, b, target, dir, oo, ob);
    else if (po)
        R = ssi_relax_para_impl(o, b, target, dir, oo, ob);
    else
        R = ssi_relax_impl_impl(b, o, target, dir, ob, oo);
    if (o.unset() || o.prepare_data(1) < 0)
        return 0;
    // The result lies on the other point's normal line, as an offset point must.
    vector const off = (R - o.P()) * o.N();
    // With a unit normal, the length of the cross product is the distance of the result from that
    // normal line, so the check holds for any offset.
    if (off.len() > resabs)
        return 0;
    // The iteration moved the points, so the value has to be computed afresh before it can say
    // whether it is zero.
    if (!s->evaluate(*this))
        return 0;
    return zero() ? 1 : 0;
}

// ---- onto a boundary

int ssi_relax_to_boundary(SVEC &own, SVEC &opp, BOUNDARY &bdry, double oo, double op) {
    surface const &so = *opp.bsf()->sf();
    interval const rr = bdry.r_range();
    // An infinite range counts as 1 here, not 1000, so steps on unbounded surfaces stay at a tenth
    // of a unit.
    double const rlen = rr.finite() && rr.length() > 0 ? rr.length() : 1.0;
    double const lim[3] = {0.1 * rlen, 0.1 * range_length(so, 1, 1), 0.1 * range_length(so, 0, 1)};
    double const neg[3] = {resnor * rlen, resnor * lim[1] * 10, resnor * lim[2] * 10};
    if (own.unset() || opp.unset())
        return 0;
    double r = bdry.uv_to_rs(own.uv()).u;
    // Setting the across coordinate to 0 puts the starting point exactly on the boundary; from
    // here on only r varies for this point.
    own.overwrite(bdry.rs_to_uv(par_pos(r, 0.0)), 99, 99);
    double best_r = r;
    par_pos best_uv = opp.uv();
    double best = d3_large_value;
    double step[3] = {0, 0, 0};
    offset_frame fo, fp;
    auto place = [&](double rr_, par_pos const &uv) {
        own.overwrite(bdry.rs_to_uv(par_pos(rr_, 0.0)), 99, 99);
        opp.overwrite(uv, 99, 99);
    };
    for (int it = 0; it < iteration_limit; ++it) {
        if (!fo.make(own, oo, false) || !fp.make(opp, op, false)) {
            for (double &s : step)
                s *= 0.5;
            // The coordinate along the boundary is read back from the point, which already
            // includes the full step, so half of it is taken off.
            place(bdry.uv_to_rs(own.uv()).u - step[0], opp.uv() - par_vec(step[1], step[2]));
            continue;
        }
        vector const res = fo.P - fp.P;
        double const err = res % res;
        if (err == 0.0)
            break;
        if (it > 0) {
            bool negligible = true;
            for (int i = 0; i < 3; ++i)
                negligible = negligible && fabs(step[i]) <= neg[i];
            if (negligible) {
                if (err > best)
                    place(best_r, best_uv);
                break;
            }
            if (err > best) {
                // The factor is not clamped here, so a much larger error can shorten the step to
                // less than a tenth.
                double const w = damping(best, err, false);
                for (double &s : step)
                    s *= w;
                place(best_r + step[0], best_uv + par_vec(step[1], step[2]));
                continue;
            }
        }
        best = err;
        best_r = bdry.uv_to_rs(own.uv()).u;
        best_uv = opp.uv();
        vector Pr, Ps;
        // The tangents are turned into derivatives along and across the boundary. Only the one
        // along it enters the matrix, since this point may not leave the boundary.
        bdry.duv_to_drs(fo.Pu, fo.Pv, Pr, Ps);
        double A[9] = {Pr.x(), -fp.Pu.x(), -fp.Pv.x(), Pr.y(), -fp.Pu.y(), -fp.Pv.y(), Pr.z(), -fp.Pu.z(), -fp.Pv.z()};
        double x[3] = {-res.x(), -res.y(), -res.z()};
        if (!LNS_3x3(A, x))
            x[0] = x[1] = x[2] = 1.0;
        limit_step(x, lim, 3);
        for (int i = 0; i < 3; ++i)
            step[i] = x[i];
        place(best_r + step[0], best_uv + par_vec(step[1], step[2]));
    }
    // How the loop ended does not matter: the frames are made again at the final points, and
    // success means that the offset points coincide.
    if (!fo.make(own, oo, false) || !fp.make(opp, op, false))
        return 0;
    return VEC_equal(fo.P, fp.P) ? 1 : 0;
}
