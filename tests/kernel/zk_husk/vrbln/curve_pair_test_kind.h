#pragma once
// A variable-radius blend kind of the tests' own between two support curves, whose slices are
// solved here by Newton's method on the defining conditions (the ball formulation without a
// slicing curve, the contacts in the slicing plane with one), or placed by hand to make
// degenerate slices. Its own slice_derivs does nothing: the tests call the calculators.

#include <math.h>

#include <memory>

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

// Gaussian elimination with partial pivoting on the 5 x 5 system whose right-hand side is
// column 5: the solution in x, or 0 at a zero pivot.
inline int solve_5x5(double A[5][6], double x[5]) {
    for (int k = 0; k < 5; ++k) {
        int p = k;
        for (int i = k + 1; i < 5; ++i)
            if (fabs(A[i][k]) > fabs(A[p][k]))
                p = i;
        if (fabs(A[p][k]) < 1e-300)
            return 0;
        for (int j = 0; j < 6; ++j) {
            double const tmp = A[k][j];
            A[k][j] = A[p][j];
            A[p][j] = tmp;
        }
        for (int i = k + 1; i < 5; ++i) {
            double const f = A[i][k] / A[k][k];
            for (int j = k; j < 6; ++j)
                A[i][j] -= f * A[k][j];
        }
    }
    for (int k = 4; k >= 0; --k) {
        double sum = A[k][5];
        for (int j = k + 1; j < 5; ++j)
            sum -= A[k][j] * x[j];
        x[k] = sum / A[k][k];
    }
    return 1;
}

class curve_pair_blend : public var_blend_spl_sur {
public:
    curve_pair_blend(FACE *left, curve *lc, FACE *right, curve *rc, curve *def, interval const &vr, var_radius *rad,
                     curve *slicing = nullptr)
        : var_blend_spl_sur(left, lc, right, rc, 0, def, vr, rad, nullptr, nullptr, slicing) {}
    curve_pair_blend(curve_pair_blend const &o) = default;

    using var_blend_spl_sur::eval_springs;
    v_bl_contacts *slice() const { return save_slice; }

    int type() const override { return 9202; }
    char const *type_name() const override { return "testcurvepairblend"; }
    subtrans_object *copy() const override { return new curve_pair_blend(*this); }
    void debug(char const *, int, FILE *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }
    int set_save_slice(double v, int, v_bl_contacts *, int, int) const override { return solve(v, position(), 0, 0); }
    void slice_derivs(int, v_bl_contacts *) const override {}

    // The save slice as given: plane and radii of the blend at v, centre c, contacts at the
    // curve parameters s and t, surface contacts at the feet of the curve contacts; level 0.
    void place(double v, position const &c, double s, double t) const {
        v_bl_contacts &S = *save_slice;
        S.v = v;
        get_slicing_plane(v, &S.plane_pt, &S.plane_norm);
        // A fixed-width radius would solve a slice to answer.
        S.left_rad = S.right_rad = 0;
        if (!implicit_radius()) {
            left_radius(v, &S.left_rad);
            right_radius(v, &S.right_rad);
        }
        S.off_pt = c;
        S.left_cvec->overwrite(s);
        S.right_cvec->overwrite(t);
        position const L = S.left_cvec->P(), R = S.right_cvec->P();
        S.left_svec->overwrite(S.left_svec->sf().param(L));
        S.right_svec->overwrite(S.right_svec->sf().param(R));
        S.v_set = S.plane_set = S.left_set = S.right_set = 1;
        S.num_derivs = 0;
    }

    // Newton's method from the guess (c, s, t) on the slice's conditions; 1 when converged.
    int solve(double v, position c, double s, double t) const {
        v_bl_contacts &S = *save_slice;
        position P;
        vector N;
        get_slicing_plane(v, &P, &N);
        double rl = 0, rr = 0;
        left_radius(v, &rl);
        right_radius(v, &rr);
        CVEC &lc = *S.left_cvec, &rc = *S.right_cvec;
        bool const ball = slicing() == nullptr;
        for (int it = 0; it < 60; ++it) {
            lc.overwrite(s);
            rc.overwrite(t);
            position const L = lc.P(), R = rc.P();
            vector const TL = lc.Pt(), TR = rc.Pt(), XL = lc.Ptt(), XR = rc.Ptt();
            vector const dl = c - L, dr = c - R;
            double J[5][6] = {};
            vector const rows_c[5] = {N, 2.0 * dl, 2.0 * dr, ball ? vector(TL) : vector(0, 0, 0),
                                      ball ? vector(TR) : vector(0, 0, 0)};
            for (int i = 0; i < 5; ++i) {
                J[i][0] = rows_c[i].x();
                J[i][1] = rows_c[i].y();
                J[i][2] = rows_c[i].z();
            }
            J[1][3] = -2.0 * (dl % TL);
            J[2][4] = -2.0 * (dr % TR);
            if (ball) {
                J[3][3] = XL % dl - TL % TL;
                J[4][4] = XR % dr - TR % TR;
            } else {
                J[3][3] = N % TL;
                J[4][4] = N % TR;
            }
            J[0][5] = -(N % (c - P));
            J[1][5] = -(dl % dl - rl * rl);
            J[2][5] = -(dr % dr - rr * rr);
            J[3][5] = ball ? -(dl % TL) : -(N % (L - P));
            J[4][5] = ball ? -(dr % TR) : -(N % (R - P));
            double x[5];
            if (!solve_5x5(J, x))
                return 0;
            c = c + vector(x[0], x[1], x[2]);
            s += x[3];
            t += x[4];
            double const step = fabs(x[0]) + fabs(x[1]) + fabs(x[2]) + fabs(x[3]) + fabs(x[4]);
            if (step < 1e-15 || (it > 8 && step < 1e-13)) {
                place(v, c, s, t);
                return 1;
            }
        }
        return 0;
    }
};

// A plane face through the origin with normal n; the history keeps it.
inline FACE *plane_face(unit_vector const &n) {
    return new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), n), 0);
}

// The line through p along d over [-20, 20].
inline curve *line_curve(position const &p, vector const &d) {
    straight *s = new straight(p, normalise(d));
    s->limit(interval(-20, 20));
    return s;
}
