// Moving a surface point onto its surface: the foot of a perpendicular (relax), the
// parameters of a position on the surface (parametrise) and the parameters that continue a
// curve into a singular point (parametrise_singular). Closed forms first, then a plain Newton
// stage in (u, v), then a robust one in the tangent frame that works where Pu vanishes, and
// for parametrise a search of the span tree.

#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bdry_cache.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/degenerate_edge_function.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

double whole_range_length(interval const &r) {
    double l = r.length();
    return l < 0.0 ? 1000.0 : l;
}

bool near_zero(double x) { return fabs(x) <= resnor; }

// n / d, 0 for a zero divisor; a quotient too large for a double is kept at a size that every
// step limit exceeds.
double quotient(double n, double d) {
    if (d == 0.0)
        return 0.0;
    if (fabs(d) < 1.0 && fabs(n) > fabs(d) * 1e300)
        return D3_sign(n) * D3_sign(d) * d3_large_value;
    return n / d;
}

// A first guess for X over the whole bounded surface: the root span's estimate, or the
// surface's own inverse where the surface has no span tree.
par_pos root_estimate(BOUNDED_SURFACE &bs, position const &X) {
    if (BISPAN *root = bs.root())
        return root->estimate_parms(X);
    surface const *s = bs.sf();
    return s ? s->param(X) : par_pos(null, null);
}

bool spline_without_approximation(surface const &s) {
    return SUR_is_spline(s) && static_cast<spline const &>(s).sur() == nullptr;
}

// The plain Newton stage towards the foot of the perpendicular from X; 1 when the offset ends
// along the normal within resabs.
int svec_newton_relax(SVEC &sv, position const &X) {
    surface const &sf = sv.sf();
    double Lu = whole_range_length(sf.param_range_u());
    double Lv = whole_range_length(sf.param_range_v());
    double mu = 0.1 * Lu, mv = 0.1 * Lv;
    double du = d3_large_value, dv = d3_large_value;
    double g = d3_large_value, g0 = d3_large_value;
    int i = 0;
    for (;; ++i) {
        if (sv.prepare_data(2) < 2 || !sv.regular())
            return 0;
        vector w = X - sv.P();
        vector const &Pu = sv.Pu();
        vector const &Pv = sv.Pv();
        double gu = Pu % w, gv = Pv % w;
        g = gu * gu + gv * gv;
        if (g == 0.0)
            break;
        if (i > 0 && fabs(du) <= resnor * Lu && fabs(dv) <= resnor * Lv)
            break;
        if (i == 5)
            return 0;
        if (i > 0 && g > g0)
            return 0;
        double huu = sv.Puu() % w - Pu % Pu;
        double huv = sv.Puv() % w - Pu % Pv;
        double hvv = sv.Pvv() % w - Pv % Pv;
        double det = huu * hvv - huv * huv;
        double nu = huv * gv - hvv * gu;
        double nv = huv * gu - huu * gv;
        if (fabs(nu) < fabs(det) * mu && fabs(nv) < fabs(det) * mv) {
            du = nu / det;
            dv = nv / det;
        } else {
            double l = sqrt(nu * nu + nv * nv);
            if (l == 0.0)
                break;
            double limit = fabs(nu) * mv > fabs(nv) * mu ? mu : mv;
            double k = D3_sign(det) * limit / l;
            du = k * nu;
            dv = k * nv;
        }
        par_pos uv = sv.uv();
        sv.overwrite(uv.u + du, uv.v + dv, 99, 99);
        g0 = g;
    }
    if (i > 0 && g > g0) {
        par_pos uv = sv.uv();
        sv.overwrite(uv.u - du, uv.v - dv, 99, 99);
    }
    return ((X - sv.P()) * sv.N()).len() < resabs ? 1 : 0;
}

// One of the axis steps of the frame stage: the mean of the two single-equation answers,
// limited to m.
double axis_step(double x1, double x2, double m, bool both_zero) {
    double d = x1 == -x2 ? x1 : (x1 + x2) / 2.0;
    if (both_zero)
        return D3_sign(d) * m;
    if (d > m)
        return m;
    if (d < -m)
        return -m;
    return d;
}

// The robust stage: the tangential residual in the orthonormal frame of UV_vecs, which stays
// valid where Pu vanishes. 1 when that residual ends below resabs².
int svec_frame_relax(SVEC &sv, position const &X) {
    surface const &sf = sv.sf();
    double Lu = whole_range_length(sf.param_range_u());
    double Lv = whole_range_length(sf.param_range_v());
    double mu = 0.1 * Lu, mv = 0.1 * Lv;
    double du = d3_large_value, dv = d3_large_value;
    double g = d3_large_value, gb = d3_large_value;
    par_pos acc = sv.uv();
    if (acc.u == null)
        return 0;
    int i = 0;
    for (; i < 100; ++i) {
        vector U, Uu, Uv, V, Vu, Vv;
        if (!sv.UV_vecs(U, Uu, Uv, V, Vu, Vv))
            return 0;
        vector w = X - sv.P();
        double a = U % w, b = V % w;
        g = a * a + b * b;
        if (g == 0.0)
            break;
        if (i > 0 && fabs(du) <= resnor * Lu && fabs(dv) <= resnor * Lv) {
            if (g > gb) {
                par_pos uv = sv.uv();
                sv.overwrite(uv.u - du, uv.v - dv, 99, 99);
                g = gb;
            }
            break;
        }
        if (i > 0 && g > gb) {
            double f = gb / (g + gb);
            if (f < 0.1)
                f = 0.1;
            du *= f;
            dv *= f;
            sv.overwrite(acc.u + du, acc.v + dv, 99, 99);
            continue;
        }
        acc = sv.uv();
        gb = g;
        vector const &Pu = sv.Pu();
        vector const &Pv = sv.Pv();
        double j11 = Uu % w - U % Pu, j12 = Uv % w - U % Pv;
        double j21 = Vu % w - V % Pu, j22 = Vv % w - V % Pv;
        double det = j11 * j22 - j12 * j21;
        double nu = j12 * b - j22 * a;
        double nv = j21 * a - j11 * b;
        bool limited = false;
        if (fabs(nu) < fabs(det) * mu && fabs(nv) < fabs(det) * mv) {
            du = nu / det;
            dv = nv / det;
        } else if (near_zero(j11) && near_zero(j12)) {
            // Only the second equation says anything.
            du = -quotient(b, j21);
            dv = -quotient(b, j22);
            limited = (j21 == 0.0 && j22 == 0.0) || fabs(du) > mu || fabs(dv) > mv;
        } else if (near_zero(j21) && near_zero(j22)) {
            du = -quotient(a, j11);
            dv = -quotient(a, j12);
            limited = (j11 == 0.0 && j12 == 0.0) || fabs(du) > mu || fabs(dv) > mv;
        } else if (near_zero(j11) && near_zero(j21)) {
            // Neither equation depends on u.
            du = 0.0;
            dv = axis_step(-quotient(a, j12), -quotient(b, j22), mv, j12 == 0.0 && j22 == 0.0);
        } else if (!near_zero(j22) || !near_zero(j12)) {
            limited = true;
        } else {
            dv = 0.0;
            du = axis_step(-quotient(a, j11), -quotient(b, j21), mu, j11 == 0.0 && j21 == 0.0);
        }
        if (limited) {
            if (nu == 0.0 && nv == 0.0)
                break;
            double k = fabs(nu) * mv > fabs(nv) * mu ? mu / nu : mv / nv;
            k = fabs(k) * D3_sign(det);
            du = k * nu;
            dv = k * nv;
        }
        par_pos uv = sv.uv();
        sv.overwrite(uv.u + du, uv.v + dv, 99, 99);
    }
    if (i == 100) {
        // Out of steps after a move: the residual measured belongs to the accepted point.
        sv.overwrite(acc, 99, 99);
        g = gb;
    }
    return g < resabs * resabs ? 1 : 0;
}

// Newton stages from a guess; 1 when they end on X.
int relax_from(SVEC &sv, position const &X, par_pos const &guess) {
    if (guess.u == null)
        return 0;
    sv.overwrite(guess, 99, 99);
    return (svec_newton_relax(sv, X) || svec_frame_relax(sv, X)) && VEC_equal(sv.P(), X) ? 1 : 0;
}

// The search of the span tree below a span, deepest first along child 0.
int svec_tree_parametrise(SVEC &sv, position const &X, BISPAN &span, int depth) {
    if (depth >= 21)
        return 0;
    if (!span.clash(X, resabs))
        return 0;
    if (relax_from(sv, X, span.estimate_parms(X)))
        return 1;
    if (!span.subdivide())
        return 0;
    BISPAN *c0 = span.sub_bispan0();
    if (c0 && svec_tree_parametrise(sv, X, *c0, depth + 1))
        return 1;
    BISPAN *c1 = span.sub_bispan1();
    return c1 && svec_tree_parametrise(sv, X, *c1, depth + 1) ? 1 : 0;
}

// Along the degenerate side B of a point that a curve runs into: the component along the curve's
// direction of Ps × N, whose zero gives the r at which the surface continues the curve.
class DEGENERATE_DIRECTION_FUNCTION : public DEGENERATE_EDGE_FUNCTION {
    unit_vector dir_;
    double s0_;

public:
    DEGENERATE_DIRECTION_FUNCTION(SVEC &point, unit_vector const &dir, double tolerance, double s0)
        : DEGENERATE_EDGE_FUNCTION(point, tolerance), dir_(dir), s0_(s0) {}
    ~DEGENERATE_DIRECTION_FUNCTION() override {}

    unit_vector const &direction() const { return dir_; }

    FVAL &fval(double r, char) override {
        SVEC &sv = svec();
        sv.overwrite(bdry_->rs_to_uv(par_pos(r, s0_)), 99, 99);
        unit_vector N;
        vector Nd[2];
        int count = 0;
        int got = sv.normals(N, Nd, 1, count, 0);
        BDRY_CACHE &c = sv.bdry_cache();
        vector const Ps = c.Ps();
        vector const Prs = c.Prs();
        double f = dir_ % (Ps * N);
        double df = null;
        if (got >= 1) {
            vector Nr, Ns;
            bdry_->duv_to_drs(Nd[0], Nd[1], Nr, Ns);
            df = dir_ % (Prs * N + Ps * Nr);
        }
        if (bdry_->sf_on_left()) {
            f = -f;
            if (df != null)
                df = -df;
        }
        value_.overwrite(f, df, null, r, FVAL_OTHER);
        return value_;
    }

    bool flat(FVAL &v) const override { return v.derivative() == null ? true : FUNCTION::flat(v); }
};

}  // namespace

// ---- relaxation

int SVEC::relax(position const &X_in, int skip_newton) {
    position const X = X_in;  // X_in may be this point's own position
    if (!bsf_)
        return 0;
    surface const &s = sf();
    if (is_null_ref(s))
        return 0;
    par_pos const entry = uv_;
    bool const closed =
        !s.parametric() && !(SUR_is_cone(s) && !static_cast<cone const &>(s).circular() && entry.u != null);
    if (closed) {
        position const foot = SUR_relax(s, X, unset() ? X : P());
        overwrite(foot, 99, 99);
        unit_vector const n = s.point_normal(P());
        vector const w = X - P();
        double const lw = w % w;
        bool accepted = false;
        if (n % n > 0.5 && (w * n).len_sq() < resnor * resnor * (lw > 1.0 ? lw : 1.0)) {
            if (entry.u == null)
                return 1;
            position const at = P();
            if (parametrise(at)) {
                adjust_period(entry);
                accepted = true;
            }
        }
        if (accepted)
            return 1;
        overwrite(entry, 99, 99);
        if (entry.u == null)
            overwrite(root_estimate(*bsf_, X), 99, 99);
    }
    // The stages start where the closed form left off; an unset point has nowhere to start.
    par_pos const start = uv();
    int r = 0;
    if (!skip_newton)
        r = svec_newton_relax(*this, X);
    if (!r) {
        if (start.u != null)
            overwrite(start, 99, 99);
        r = svec_frame_relax(*this, X);
    }
    return r;
}

int SVEC::estimate_and_relax(position const &X_in, int skip_newton) {
    position const X = X_in;
    if (!bsf_ || is_null_ref(sf()))
        return 0;
    surface const &s = sf();
    bool const first = s.parametric() && unset();
    if (first) {
        if (spline_without_approximation(s))
            return 0;
        overwrite(root_estimate(*bsf_, X), 99, 99);
    }
    int r = relax(X, skip_newton);
    if (r)
        return r;
    if (s.parametric()) {
        if (first || spline_without_approximation(s))
            return 0;
        overwrite(root_estimate(*bsf_, X), 99, 99);
        r = relax(X, skip_newton);
    } else {
        overwrite(SUR_relax(s, X, X), 99, 99);
        r = relax(X, 0);
    }
    return r;
}

// ---- parameters of a position

int SVEC::parametrise(position const &X_in) {
    position const X = X_in;  // X_in may be this point's own position
    if (!bsf_ || is_null_ref(sf()))
        return 0;
    surface const &s = sf();
    if (!s.parametric()) {
        overwrite(s.param(X), 99, 99);
        bool matched = VEC_equal(P(), X);
        par_pos b = base_uv();
        if (b.u != uv_.u || b.v != uv_.v)
            overwrite(b, 99, 99);
        if (matched)
            return 1;
        if (bsf_->out_of_bounds(*this, resabs))
            return 0;
        overwrite(null, null, 99, 99);
    }
    int r = 0;
    if (uv_.u != null) {
        par_pos const keep = uv_;
        // A successful plain stage counts by itself: positions on a spline are often only
        // within its fit tolerance.
        r = svec_newton_relax(*this, X);
        if (!r) {
            overwrite(keep, 99, 99);
            r = svec_frame_relax(*this, X) && VEC_equal(P(), X) ? 1 : 0;
        }
    }
    if (!r) {
        if (BISPAN *root = bsf_->root())
            r = svec_tree_parametrise(*this, X, *root, 0);
        else
            r = relax_from(*this, X, root_estimate(*bsf_, X));
    }
    return r;
}

// ---- parameters at a singularity

int SVEC::parametrise_singular(CVEC &cv, int forward) {
    BOUNDARY *B = boundary();
    if (!bsf_ || !B || uv_.u == null)
        return 0;
    double const t0 = cv.t();
    double const speed = cv.Pt().len();
    if (speed == 0.0)
        return 0;
    double h = 100.0 * resabs / speed;
    if (type() == SVEC_SINGULAR_SECOND)
        h *= 5.0;
    if (!forward)
        h = -h;
    par_pos const here = uv();
    double const s0 = B->uv_to_rs(here).v;

    // Regular points on the surface a little way along the curve.
    par_pos w[2];
    int volatile ns = 0;
    for (int k = 0; k < 4 && ns < 2; ++k) {
        SVEC s(bsf_, null, null, 99, 99);
        CVEC c(cv.bcu(), t0 + h, 0);
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            position const X = c.P();
            s.overwrite(root_estimate(*bsf_, X), 99, 99);
            int ok = s.relax(X, 0);
            if (!ok) {
                s.overwrite(here, 99, 99);
                ok = s.relax(X, 0);
            }
            if (ok && s.regular()) {
                w[ns] = s.uv();
                ns = ns + 1;
            }
        EXCEPTION_CATCH(false)
        EXCEPTION_END
        if (ns < 2)
            h *= 2.0;
    }
    if (ns < 2)
        return 0;

    // The line through the samples, carried to the side.
    par_vec const d = w[1] - w[0];
    par_vec const e(B->r_axis());
    double const dxe = d * e;
    if (fabs(dxe) > resnor) {
        // (x × e) is minus the s of x: lands the line at s = s0.
        double const lambda = ((B->uv0() - w[0]) * e - s0) / dxe;
        overwrite(w[0] + lambda * d, 99, 99);
    } else {
        overwrite(w[0], 99, 99);
    }
    unit_vector const T = cv.T();
    if (VEC_parallel(T, singular_direction(), resnor))
        return 1;

    // Refine along the side: where the surface's direction out of the point follows the curve.
    DEGENERATE_DIRECTION_FUNCTION F(*this, T, resnor, s0);
    if (!F.bdry())
        return 1;
    double const r0 = B->uv_to_rs(uv()).u;
    double volatile root = null;
    SVEC_FVAL A(&F, F.svec()), Z(&F, F.svec());
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        A = F.fval(r0, 'U');
        double const f = A.value(), df = A.derivative();
        double const dr = df != null && fabs(df) > resnor ? -f / df : 0.001;
        double r = r0;
        bool bracketed = false;
        for (int k = 0; k < 10 && !bracketed; ++k) {
            if (k > 0)
                A = Z;
            r += dr;
            Z = F.fval(r, 'U');
            bracketed = (A.value() <= 0.0 && Z.value() >= 0.0) || (A.value() >= 0.0 && Z.value() <= 0.0);
        }
        if (bracketed) {
            FVAL &x = A.t() < Z.t() ? F.get_root(A, Z) : F.get_root(Z, A);
            if (!is_null_ref(x))
                root = x.t();
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    if (root != null)
        overwrite(B->rs_to_uv(par_pos(root, s0)), 99, 99);
    return 1;
}
