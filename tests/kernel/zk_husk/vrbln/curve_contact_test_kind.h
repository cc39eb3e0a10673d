#pragma once
// A variable-radius blend kind of the tests' own with a curve on one side: either a
// curve-surface blend (the ball touches the curve and the other side's surface) or a
// surface-curve free one (the ball is tangent to the curve's surface along the curve and ends on
// the other side's surface at the free radius). Its slices are placed by hand or solved here by
// Newton's method with a difference Jacobian on the defining conditions, a second method beside
// the calculators' differentiation. Its own slice_derivs does nothing: the tests call the
// calculators.

#include <math.h>

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

class curve_contact_blend : public var_blend_spl_sur {
public:
    enum kind { curve_surface, surface_curve_free };
    kind const form;

    curve_contact_blend(kind k, FACE *left, curve *lc, FACE *right, curve *rc, int convex, curve *def,
                        interval const &vr, var_radius *lrad, var_radius *rrad, curve *slicing = nullptr)
        : var_blend_spl_sur(left, lc, right, rc, convex, def, vr, lrad, rrad, nullptr, slicing), form(k) {}
    curve_contact_blend(curve_contact_blend const &o) = default;

    v_bl_contacts *slice() const { return save_slice; }
    int type() const override { return 9204; }
    char const *type_name() const override { return "testcurvecontactblend"; }
    subtrans_object *copy() const override { return new curve_contact_blend(*this); }
    void debug(char const *, int, FILE *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }
    int set_save_slice(double, int, v_bl_contacts *, int, int) const override { return 0; }
    void slice_derivs(int, v_bl_contacts *) const override {}

    bool curve_left() const { return save_slice->left_cvec != nullptr; }
    CVEC &cv() const { return curve_left() ? *save_slice->left_cvec : *save_slice->right_cvec; }
    SVEC &curve_sv() const { return curve_left() ? *save_slice->left_svec : *save_slice->right_svec; }
    SVEC &other_sv() const { return curve_left() ? *save_slice->right_svec : *save_slice->left_svec; }

    // The save slice as given: plane and radii at v, centre c, the curve contact at the curve's
    // parameter t (with its surface's point there), the other side's contact at S; level 0.
    void place(double v, position const &c, double t, position const &S) const {
        v_bl_contacts &s = *save_slice;
        s.v = v;
        get_slicing_plane(v, &s.plane_pt, &s.plane_norm);
        left_radius(v, &s.left_rad);
        right_radius(v, &s.right_rad);
        s.off_pt = c;
        cv().overwrite(t);
        position const X = cv().P();
        curve_sv().overwrite(curve_sv().sf().param(X));
        other_sv().overwrite(other_sv().sf().param(S));
        s.v_set = s.plane_set = s.left_set = s.right_set = 1;
        s.num_derivs = 0;
    }

    // The side radii at v: the curve side's and the other's.
    void side_radii(double v, double *rc, double *ro) const {
        double rl = 0, rr = 0;
        left_radius(v, &rl);
        right_radius(v, &rr);
        *rc = curve_left() ? rl : rr;
        *ro = curve_left() ? rr : rl;
    }

    // The unit P_u x P_w of S and the radius sign that puts the centre on the side of S's
    // normal for a concave blend.
    double sign_at(SVEC &S, vector *n) const {
        vector const N0 = S.Pu() * S.Pv();
        *n = N0 / N0.len();
        double const s = *n % S.N() >= 0 ? 1.0 : -1.0;
        return convex() ? -s : s;
    }

    // Solves the slice at v from the guess (the curve parameter t and the other side's
    // parameters uv) and places it; 1 when converged.
    int solve(double v, double t, par_pos uv) const {
        position P;
        vector N;
        get_slicing_plane(v, &P, &N);
        double rc, ro;
        side_radii(v, &rc, &ro);
        SVEC &O = other_sv();
        if (form == curve_surface) {
            // Unknowns (u, w, t): centre in the plane, the curve contact its foot, at r_c.
            auto F = [&](double const x[3], double f[3]) {
                O.overwrite(x[0], x[1]);
                vector n;
                double const sg = sign_at(O, &n);
                position const c = O.P() + sg * ro * n;
                cv().overwrite(x[2]);
                vector const d = c - cv().P();
                f[0] = N % (c - P);
                f[1] = d % cv().Pt();
                f[2] = d % d - rc * rc;
            };
            double x[3] = {uv.u, uv.v, t};
            if (!newton(3, x, F))
                return 0;
            O.overwrite(x[0], x[1]);
            vector n;
            double const sg = sign_at(O, &n);
            place(v, O.P() + sg * ro * n, x[2], O.P());
            return 1;
        }
        // The curve contact in the plane, the centre off the curve's surface, then the free
        // contact in the plane at r_f from it.
        auto G = [&](double const x[1], double f[1]) {
            cv().overwrite(x[0]);
            f[0] = N % (cv().P() - P);
        };
        double y[1] = {t};
        if (!newton(1, y, G))
            return 0;
        cv().overwrite(y[0]);
        SVEC &C = curve_sv();
        C.overwrite(C.sf().param(cv().P()));
        vector n;
        double const sg = sign_at(C, &n);
        position const c = C.P() + sg * rc * n;
        auto H = [&](double const x[2], double f[2]) {
            O.overwrite(x[0], x[1]);
            vector const e = O.P() - c;
            f[0] = N % (O.P() - P);
            f[1] = e % e - ro * ro;
        };
        double x[2] = {uv.u, uv.v};
        if (!newton(2, x, H))
            return 0;
        O.overwrite(x[0], x[1]);
        place(v, c, y[0], O.P());
        return 1;
    }

private:
    template <class F>
    static int newton(int n, double *x, F const &f) {
        for (int it = 0; it < 60; ++it) {
            double f0[3], J[3][4];
            f(x, f0);
            double size = 0;
            for (int i = 0; i < n; ++i)
                size += fabs(f0[i]);
            for (int j = 0; j < n; ++j) {
                double const h = 1e-7 * (1 + fabs(x[j]));
                double xp[3], xm[3], fp[3], fm[3];
                for (int i = 0; i < n; ++i)
                    xp[i] = xm[i] = x[i];
                xp[j] += h;
                xm[j] -= h;
                f(xp, fp);
                f(xm, fm);
                for (int i = 0; i < n; ++i)
                    J[i][j] = (fp[i] - fm[i]) / (2 * h);
            }
            for (int i = 0; i < n; ++i)
                J[i][n] = -f0[i];
            double dx[3];
            if (!gauss(n, J, dx))
                return 0;
            double step = 0;
            for (int i = 0; i < n; ++i) {
                x[i] += dx[i];
                step += fabs(dx[i]);
            }
            if (step < 1e-15 || (it > 6 && step < 1e-14 && size < 1e-13))
                return 1;
        }
        return 0;
    }

    static int gauss(int n, double A[3][4], double *x) {
        for (int k = 0; k < n; ++k) {
            int p = k;
            for (int i = k + 1; i < n; ++i)
                if (fabs(A[i][k]) > fabs(A[p][k]))
                    p = i;
            if (fabs(A[p][k]) < 1e-300)
                return 0;
            for (int j = 0; j <= n; ++j) {
                double const tmp = A[k][j];
                A[k][j] = A[p][j];
                A[p][j] = tmp;
            }
            for (int i = k + 1; i < n; ++i) {
                double const m = A[i][k] / A[k][k];
                for (int j = k; j <= n; ++j)
                    A[i][j] -= m * A[k][j];
            }
        }
        for (int k = n - 1; k >= 0; --k) {
            double s = A[k][n];
            for (int j = k + 1; j < n; ++j)
                s -= A[k][j] * x[j];
            x[k] = s / A[k][k];
        }
        return 1;
    }
};
