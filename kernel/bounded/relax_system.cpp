/*
 * Finds by Newton iteration the parameters at which a curve meets a surface, or three surfaces
 * meet. The base class owns the loop and the linear solve. The derived classes hold the moving
 * points and turn them into residuals, derivatives and step limits. In each round the parameters
 * are written into the points before the residual is read, and the residual is read before the
 * solve, which destroys both the matrix and the right-hand side. Convergence alone is not enough
 * for success: the positions must agree and the parameters must lie on the underlying geometry.
 */
#include "kernel/bounded/relax_system.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Stands in for a range without positive length, which would otherwise limit every step to zero.
double positive_or_large(double w) { return w > 0.0 ? w : 1000.0; }

double comp(vector const &v, int i) { return i == 0 ? v.x() : (i == 1 ? v.y() : v.z()); }

// The tolerance in parameter for resabs in space at a derivative of length l.
double param_tol(double l) { return l > resnor ? resabs / l : resnor; }

// One range test: the periodic, infinite and empty cases hold every parameter.
bool in_range(double x, interval const &r, int periodic, double tol) {
    if (periodic || r.infinite() || r.empty())
        return true;
    if (r.finite_above())
        return x <= r.end_pt() + tol;
    if (r.finite_below())
        return x >= r.start_pt() - tol;
    return r.start_pt() - tol <= x && x <= r.end_pt() + tol;
}

}  // namespace

// ---- range tests

int t_in_cu(double const &t, curve const &c) {
    if (is_null_ref(c))
        return 0;
    interval const r = c.param_range();
    // Accepted without an evaluation, since no end of the range can be overstepped.
    if (c.periodic() || r.infinite() || r.empty())
        return 1;
    vector d1;
    vector *table[1] = {&d1};
    int got = c.evaluate(t, NULL_REF, table, 1, evaluate_curve_unknown);
    // The tolerance is resabs in space divided by the speed of the curve: at speed 2 it is half of
    // resabs. If no derivative came back, the zero length selects resnor.
    double const tol = param_tol(got >= 1 ? d1.len() : 0.0);
    return in_range(t, r, 0, tol) ? 1 : 0;
}

int cvec_in_cu(CVEC &cv) {
    curve const *c = cv.cu();
    return c ? t_in_cu(cv.t(), *c) : 0;
}

// As for curves, but each direction has a tolerance from its own derivative, so a surface
// stretched in u and not in v is judged fairly in both.
int uv_in_sf(par_pos const &uv, surface const &s) {
    if (is_null_ref(s))
        return 0;
    interval const ru = s.param_range_u(), rv = s.param_range_v();
    vector d1[2] = {null_vector, null_vector};
    vector *table[1] = {d1};
    int got = s.evaluate(uv, NULL_REF, table, 1, evaluate_surface_unknown);
    double const tu = param_tol(got >= 1 ? d1[0].len() : 0.0);
    double const tv = param_tol(got >= 1 ? d1[1].len() : 0.0);
    return in_range(uv.u, ru, s.periodic_u(), tu) && in_range(uv.v, rv, s.periodic_v(), tv) ? 1 : 0;
}

int svec_in_sf(SVEC &sv) {
    surface const &s = sv.sf();
    if (is_null_ref(s))
        return 0;
    par_pos const uv = sv.uv();
    // A null u means there is no parameter to test, which counts as off the surface.
    return uv.u == null ? 0 : uv_in_sf(uv, s);
}

// ---- RELAX

RELAX::RELAX(int n) : n_(n < 1 ? 1 : (n > 6 ? 6 : n)) {
    // n_ is held to 1 to 6, the size of these arrays, so the loops over n_ stay inside them.
    for (int i = 0; i < 6; ++i) {
        f_[i] = 0.0;
        for (int j = 0; j < 6; ++j)
            df_[i][j] = 0.0;
    }
}

RELAX::~RELAX() {}

// Asks whether a parameter found on ref also serves cu: it must lie in cu's range and both curves
// must be close there. tol may be signed, as only its size is used. The range is tested first so
// that cu's position is not taken outside it.
int RELAX::check_off_pos(double t, curve const *ref, curve const *cu, double tol) {
    if (!t_in_cu(t, *cu))
        return 0;
    position a, b;
    ref->evaluate(t, a, nullptr, 0, evaluate_curve_unknown);
    cu->evaluate(t, b, nullptr, 0, evaluate_curve_unknown);
    return (a - b).len() <= fabs(tol) + resabs ? 1 : 0;
}

int RELAX::check_off_pos(par_pos const &uv, surface const *ref, surface const *sf, double tol) {
    if (!uv_in_sf(uv, *sf))
        return 0;
    position a, b;
    ref->evaluate(uv, a, nullptr, 0, evaluate_surface_unknown);
    sf->evaluate(uv, b, nullptr, 0, evaluate_surface_unknown);
    return (a - b).len() <= fabs(tol) + resabs ? 1 : 0;
}

double RELAX::find_par_val(position const &X, curve const *ref, curve const *cu, double tol) {
    // ref is optional. Its parameter is kept when cu agrees at the same value.
    if (ref) {
        double t = ref->param(X);
        if (check_off_pos(t, ref, cu, tol))
            return t;
    }
    // Otherwise X is dropped onto the curve itself and the parameter is taken at the foot.
    position foot;
    cu->point_perp(X, foot);
    return cu->param(foot);
}

par_pos RELAX::find_par_pos(position const &X, surface const *ref, surface const *sf, double tol) {
    if (ref) {
        par_pos uv = ref->param(X);
        if (check_off_pos(uv, ref, sf, tol))
            return uv;
    }
    position foot;
    sf->point_perp(X, foot);
    return sf->param(foot);
}

// Solves df * dx = -f by triangular factors built in place, column by column, with row exchanges.
// Afterwards df_ holds the factors and f_ may be reordered, so neither can be reused. The matrix
// is refilled here, but f_ must be fresh from eval_f. Rows (0, 2) and (4, 0) with f = (2, -4) are
// exchanged for the larger pivot 4 and give dx = (1, -1).
int RELAX::eval_step(double *dx) {
    eval_df();
    int const n = n_;
    double (*a)[6] = df_;
    for (int j = 0; j < n; ++j) {
        // Entries above the diagonal, each reduced by the factors already found.
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // The largest reduced entry on or below the diagonal becomes the pivot, which limits
            // the growth of rounding errors.
            if (fabs(sum) > big) {
                big = fabs(sum);
                pivot = i;
            }
        }
        // No usable pivot: the matrix is singular to working accuracy. dx has not been touched
        // yet.
        if (big <= resnor)
            return 0;
        if (pivot != j) {
            // The whole row moves, including multipliers from earlier columns, and f_ moves with
            // it. Otherwise factors and right-hand side would belong to different equations.
            for (int k = 0; k < n; ++k) {
                double s = a[pivot][k];
                a[pivot][k] = a[j][k];
                a[j][k] = s;
            }
            double s = f_[pivot];
            f_[pivot] = f_[j];
            f_[j] = s;
        }
        for (int i = j + 1; i < n; ++i)
            a[i][j] /= a[j][j];
    }
    // Forward pass through the lower factor, whose diagonal is 1 and is not stored.
    double y[6];
    for (int i = 0; i < n; ++i) {
        double sum = -f_[i];
        for (int k = 0; k < i; ++k)
            sum -= a[i][k] * y[k];
        y[i] = sum;
    }
    // Backward pass through the upper factor; a[i][i] exceeded resnor in size when it was chosen
    // as pivot.
    for (int i = n - 1; i >= 0; --i) {
        double sum = y[i];
        for (int k = i + 1; k < n; ++k)
            sum -= a[i][k] * dx[k];
        dx[i] = sum / a[i][i];
    }
    return 1;
}

int RELAX::relax() {
    int const n = n_;
    double x0[6] = {0, 0, 0, 0, 0, 0}, x[6] = {0, 0, 0, 0, 0, 0}, dx[6] = {0, 0, 0, 0, 0, 0};
    double r[6] = {0, 0, 0, 0, 0, 0}, h[6];
    double e = 1000.0, ep = 1000.0;
    // Squared because it is compared with a sum of squares.
    double const small = resmch * resmch;
    initialize_params(x);
    eval_param_ranges(r);
    // No single step may move a parameter by more than a tenth of its range.
    for (int i = 0; i < 6; ++i)
        h[i] = 0.1 * r[i];
    // Reads the points as they stand, so overwrite must come first whenever x has changed. On the
    // first pass the points still hold the values that x was loaded from.
    auto residual = [&]() {
        eval_f();
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += f_[i] * f_[i];
        return s;
    };
    for (int j = 0;; ++j) {
        e = residual();
        if (e < small)
            break;
        if (j > 0 && e > ep) {
            // Worse: shorten the last step along its own direction.
            for (int k = 0; k < 10 && e > ep; ++k) {
                // Below one half whenever the step made things worse: errors of 1 before and 3
                // after give 0.25. The trial restarts from x0, so repeated cuts stay on the same
                // line.
                double const s = ep / (ep + e);
                for (int i = 0; i < n; ++i) {
                    dx[i] *= s;
                    x[i] = x0[i] + dx[i];
                }
                overwrite(x);
                e = residual();
            }
            // Ten cuts did not help, so the best known point, the one before the step, is put
            // back.
            if (e > ep) {
                for (int i = 0; i < n; ++i)
                    x[i] = x0[i];
                overwrite(x);
                break;
            }
            if (e < small)
                break;
        }
        if (j > 0) {
            bool negligible = true;
            // The step is negligible when every component is within resnor of its range. The
            // values before it are restored and the loop ends.
            for (int i = 0; i < n && negligible; ++i)
                if (fabs(dx[i]) > fabs(r[i]) * resnor)
                    negligible = false;
            if (negligible) {
                for (int i = 0; i < n; ++i)
                    x[i] = x0[i];
                overwrite(x);
                break;
            }
        }
        // At most ten steps are taken. The test comes after the residual so that the tenth step is
        // still judged and, if worse, shortened.
        if (j == 10)
            break;
        // A singular matrix gives no direction. After a first step the earlier values are
        // restored; at the start there is nothing to undo.
        if (!eval_step(dx)) {
            if (j > 0) {
                for (int i = 0; i < n; ++i)
                    x[i] = x0[i];
                overwrite(x);
            }
            break;
        }
        // One factor scales all components, so the step keeps its direction. With dx = (0.5, 0.2)
        // and limits of 0.1 the factors are 0.2 and 0.5; the smaller gives (0.1, 0.04).
        double scale = 1.0;
        for (int i = 0; i < n; ++i)
            if (fabs(dx[i]) > h[i]) {
                double const s = h[i] / fabs(dx[i]);
                if (s < scale)
                    scale = s;
            }
        for (int i = 0; i < n; ++i) {
            dx[i] *= scale;
            // Saved before the move, because shortening and undoing both start from x0.
            x0[i] = x[i];
            x[i] += dx[i];
        }
        overwrite(x);
        ep = e;
    }
    // Success is judged by the positions alone, whichever way the loop ended.
    return positions_equal();
}

// ---- curve_surf_relax

curve_surf_relax::curve_surf_relax(position const &X, curve const *ref_cu, curve const *cu, surface const *ref_sf,
                                   surface const *sf, box const &bx, double tol)
    : RELAX(3), bcu_(nullptr), bsf_(nullptr), cv_(), sv_(nullptr, null, null, 99, 99) {
    // The bounded curve and surface must exist before the points that refer to them. Each covers
    // only the parameter range inside bx, and this object owns both.
    bcu_ = new BOUNDED_CURVE(cu, cu->param_range(bx));
    cv_ = CVEC(bcu_, find_par_val(X, ref_cu, cu, tol), 0);
    bsf_ = BSF_make_bounded_surface(sf, sf->param_range(bx));
    sv_ = SVEC(bsf_, find_par_pos(X, ref_sf, sf, tol), 99, 99);
    eval_f();
    eval_df();
}

curve_surf_relax::~curve_surf_relax() {
    // The points hold no pointer that outlives them; only the geometry is freed here.
    delete bcu_;
    delete bsf_;
}

position curve_surf_relax::av_pos() { return interpolate(0.5, cv_.P(), sv_.P()); }

// Three equations, one for each coordinate of curve point minus surface point, in the three
// unknowns t, u and v.
void curve_surf_relax::eval_f() {
    vector const d = cv_.P() - sv_.P();
    for (int i = 0; i < 3; ++i)
        f_[i] = comp(d, i);
}

void curve_surf_relax::eval_df() {
    vector const &Pt = cv_.Pt();
    vector const &Pu = sv_.Pu();
    vector const &Pv = sv_.Pv();
    for (int i = 0; i < 3; ++i) {
        // Columns follow the order of x: t, then u, then v. The surface columns are negative
        // because its position is subtracted in eval_f.
        df_[i][0] = comp(Pt, i);
        df_[i][1] = -comp(Pu, i);
        df_[i][2] = -comp(Pv, i);
    }
}

void curve_surf_relax::overwrite(double *x) {
    cv_.overwrite(x[0], 0);
    sv_.overwrite(x[1], x[2], 99, 99);
}

void curve_surf_relax::initialize_params(double *x) {
    x[0] = cv_.t();
    par_pos const uv = sv_.uv();
    x[1] = uv.u;
    x[2] = uv.v;
}

void curve_surf_relax::eval_param_ranges(double *r) {
    r[0] = positive_or_large(bcu_->range().length());
    par_box const &b = bsf_->range();
    r[1] = positive_or_large(b.u_range().length());
    r[2] = positive_or_large(b.v_range().length());
}

// A looser test than the one that ends the loop, so a search that stopped early can still succeed.
int curve_surf_relax::positions_equal() { return (cv_.P() - sv_.P()).len() < resabs ? 1 : 0; }

int curve_surf_relax::relax() { return RELAX::relax() && cvec_in_cu(cv_) && svec_in_sf(sv_) ? 1 : 0; }

// ---- sss_relax

sss_relax::sss_relax(position const &X, surface const *ref0, surface const *sf0, surface const *ref1,
                     surface const *sf1, surface const *ref2, surface const *sf2, box const &bx, double tol)
    : RELAX(6), bsf_{nullptr, nullptr, nullptr} {
    surface const *refs[3] = {ref0, ref1, ref2};
    surface const *sfs[3] = {sf0, sf1, sf2};
    for (int k = 0; k < 3; ++k) {
        // Each bounded surface is made before its point, which refers to it. All three belong to
        // this object.
        bsf_[k] = BSF_make_bounded_surface(sfs[k], sfs[k]->param_range(bx));
        sv_[k] = SVEC(bsf_[k], find_par_pos(X, refs[k], sfs[k], tol), 99, 99);
    }
    eval_f();
    eval_df();
}

sss_relax::~sss_relax() {
    for (BOUNDED_SURFACE *b : bsf_)
        delete b;
}

position sss_relax::av_pos() {
    position const &a = sv_[0].P();
    position const &b = sv_[1].P();
    position const &c = sv_[2].P();
    double const third = 0.3333333333333333;
    return position((a.x() + b.x() + c.x()) * third, (a.y() + b.y() + c.y()) * third,
                    (a.z() + b.z() + c.z()) * third);
}

void sss_relax::eval_f() {
    // Two differences give six equations for the six parameters. The third difference is minus the
    // sum of these two and would only make the matrix singular.
    vector const d0 = sv_[0].P() - sv_[1].P();
    vector const d1 = sv_[1].P() - sv_[2].P();
    for (int i = 0; i < 3; ++i) {
        f_[i] = comp(d0, i);
        f_[i + 3] = comp(d1, i);
    }
}

void sss_relax::eval_df() {
    vector const *d[3][2];
    for (int k = 0; k < 3; ++k) {
        d[k][0] = &sv_[k].Pu();
        d[k][1] = &sv_[k].Pv();
    }
    for (int i = 0; i < 3; ++i) {
        // Row i belongs to surface 0 minus surface 1 and row i + 3 to surface 1 minus surface 2.
        // Surface 1 appears in both, with opposite signs.
        double *r0 = df_[i], *r1 = df_[i + 3];
        r0[0] = comp(*d[0][0], i);
        r0[1] = comp(*d[0][1], i);
        r0[2] = -comp(*d[1][0], i);
        r0[3] = -comp(*d[1][1], i);
        // The zeros are written each time because the solver leaves its factors in the matrix.
        r0[4] = 0.0;
        r0[5] = 0.0;
        r1[0] = 0.0;
        r1[1] = 0.0;
        r1[2] = comp(*d[1][0], i);
        r1[3] = comp(*d[1][1], i);
        r1[4] = -comp(*d[2][0], i);
        r1[5] = -comp(*d[2][1], i);
    }
}

void sss_relax::overwrite(double *x) {
    for (int k = 0; k < 3; ++k)
        sv_[k].overwrite(x[2 * k], x[2 * k + 1], 99, 99);
}

void sss_relax::initialize_params(double *x) {
    for (int k = 0; k < 3; ++k) {
        par_pos const uv = sv_[k].uv();
        x[2 * k] = uv.u;
        x[2 * k + 1] = uv.v;
    }
}

void sss_relax::eval_param_ranges(double *r) {
    for (int k = 0; k < 3; ++k) {
        par_box const &b = bsf_[k]->range();
        r[2 * k] = positive_or_large(b.u_range().length());
        r[2 * k + 1] = positive_or_large(b.v_range().length());
    }
}

int sss_relax::positions_equal() {
    position const &a = sv_[0].P();
    position const &b = sv_[1].P();
    position const &c = sv_[2].P();
    // All three distances are tested. Two gaps of 0.9 resabs in a line would pass singly yet leave
    // the outer points 1.8 resabs apart.
    return (a - b).len() < resabs && (b - c).len() < resabs && (c - a).len() < resabs ? 1 : 0;
}

int sss_relax::relax() {
    // The range tests run only after the positions agree, and each surface must hold its own
    // parameters.
    return RELAX::relax() && svec_in_sf(sv_[0]) && svec_in_sf(sv_[1]) && svec_in_sf(sv_[2]) ? 1 : 0;
}
