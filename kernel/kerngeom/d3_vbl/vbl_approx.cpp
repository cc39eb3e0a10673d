// The single B-spline approximation of a vertex blend: a bicubic through a grid over the box of
// the parameter polygon, the surface inside the polygon and a smooth extrapolation of it
// beyond, with the fit measured where the extrapolation meets the surface.

#include <math.h>

#include <algorithm>
#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Frees the curve of a grid line when the block that made it ends, also on an early way out.
struct curve_owner {
    bs3_curve c = nullptr;
    ~curve_owner() {
        if (c != nullptr)
            bs3_curve_delete(c);
    }
};

double cube(double x) { return x * x * x; }

// Distance of x from the range [lo, hi].
double distance_from(double x, double lo, double hi) { return x < lo ? lo - x : x > hi ? x - hi : 0.0; }

// The points at the knots beyond the end knot b, on the cubic through P with first and second
// derivatives S1, S2 at b and no second derivative at the outermost knot x_out.
void extrapolate(double b, position const &P, vector const &S1, vector const &S2, double x_out, double const *xs,
                 int from, int to, position *out) {
    // With c2 = -3 x_out c3 the second derivative is 6 c3 (x - x_out): zero at x_out, and S2 at b
    // by the choice of c3. For b = 1, x_out = 0 and S2 = 6, c3 is 1 and the second derivative is
    // 6x. b must differ from x_out, or this divides by zero.
    vector const c3 = S2 / (6.0 * (b - x_out));
    vector const c2 = -3.0 * x_out * c3;
    vector const c1 = S1 - 2.0 * b * c2 - 3.0 * b * b * c3;
    position const c0 = P - b * c1 - b * b * c2 - b * b * b * c3;
    for (int i = from; i <= to; ++i) {
        double const x = xs[i];
        out[i] = c0 + x * c1 + x * x * c2 + x * x * x * c3;
    }
}

}  // namespace

// ---- boundary queries

curve *VBL_SURF::boundary_curve(int i, double &t0, double &t1, par_pos &start, par_pos &end) const {
    // Side i runs from corner i - 1 to corner i. The bounds must be set up before the side is
    // asked for its curve; start and end may be null references.
    _ensure_bounds();
    curve *c = B(i).cur(t0, t1);
    if (!is_null_ref(start))
        start = vertex(i - 1);
    if (!is_null_ref(end))
        end = vertex(i);
    return c;
}

// ---- the approximation

bs3_surface VBL_SURF::make_sur(double tol, int &grid, int mode, double err) {
    // Dropped first, so that the sampling below sees the exact surface: _decide_coord_type answers
    // coords_exact while sur_data is null.
    set_sur(nullptr);
    // No polygon, no approximation.
    if (n_ < 3) {
        // A negative fit marks that there is no approximation.
        fitol_data = -1.0;
        return nullptr;
    }
    _ensure_bounds();
    if (tol < resabs)
        tol = resabs;
    int const n = n_;
    // The first grid grows with the number of sides: 9 lines up to 7 sides, 13 for 8 and 9, and so
    // on up to 29 from 16 sides on.
    int m = 9;
    if (n > 7)
        m = 13;
    if (n > 9)
        m = 17;
    if (n > 11)
        m = 21;
    if (n > 13)
        m = 25;
    if (n > 15)
        m = 29;
    // A grid from the caller is used as it is, together with the caller's err, which is then not
    // measured if it is 0 or more. Otherwise err = -1 asks vbl_make_approx to measure it.
    if (!is_null_ref(grid) && grid > 1)
        m = grid;
    else
        err = -1.0;
    bs3_surface made = nullptr;
    // Refines until the fit is within tol, in at most ten passes; err comes back from
    // vbl_make_approx by reference. If none is good enough, made stays null.
    for (int pass = 0; pass < 10; ++pass) {
        bs3_surface s = vbl_make_approx(m, mode, err, tol);
        if (s != nullptr && tol + resabs > err) {
            made = s;
            break;
        }
        if (s != nullptr)
            bs3_surface_delete(s);
        // A fit far off takes the larger step. With tol 0.001 and five sides, a 9-line grid goes
        // to 17 when err is 0.01, but to 13 when it is 0.005.
        m += err > 8.0 * tol ? 8 : 4;
        if (n >= 10)
            m += 4;
        // A value given or measured for the old grid says nothing about the next one, so it is
        // measured afresh.
        err = -1.0;
    }
    set_sur(made);
    fitol_data = made != nullptr ? err : -1.0;
    if (!is_null_ref(grid))
        grid = m;
    grid_size = m;
    if (n != 4) {
        // The width of the band outside the polygon in which the exact surface and the
        // approximation are mixed, in the units of F in _compute_blend_param. It scales with the
        // measured fit: a cosine of 0.5 gives q = 1 and a band of a hundredth of the fit. Four
        // sides need none, as _decide_coord_type then answers exact.
        double const q = 0.5 / B(1).cosine();
        coord_tol = 0.01 * fitol_data * q * q * q * q;
    }
    return made;
}

// Builds one approximation on an m by m grid. Rows and columns are swept separately, their results
// are merged outside the polygon, and a bicubic is put through the points. A negative err on entry
// is replaced by the measured fit; otherwise it is left alone. Returns null on failure, and the
// caller then owns nothing.
bs3_surface VBL_SURF::vbl_make_approx(int m, int mode, double &err, double tol) const {
    interval const ur = vbl_param_range_u(), vr = vbl_param_range_v();
    std::vector<double> us(m), vs(m), ku(m + 4), kv(m + 4);
    for (int i = 0; i < m; ++i) {
        us[i] = ur.start_pt() + i * ur.length() / (m - 1);
        vs[i] = vr.start_pt() + i * vr.length() / (m - 1);
    }
    // The last lines are set to the exact ends, which the sum above may miss by rounding.
    us[m - 1] = ur.end_pt();
    vs[m - 1] = vr.end_pt();
    for (int i = 0; i < m; ++i) {
        // The grid values start at index 2, and the end values are repeated to make triple end
        // knots. For m = 9 there are 13 knots: the grid in 2 to 10, the low end again in 0 and 1,
        // the high end in 11 and 12.
        ku[i + 2] = us[i];
        kv[i + 2] = vs[i];
    }
    ku[0] = ku[1] = us[0];
    kv[0] = kv[1] = vs[0];
    ku[m + 2] = ku[m + 3] = us[m - 1];
    kv[m + 2] = kv[m + 3] = vs[m - 1];

    // The polygon's extent on each grid line; a line that only touches it at a corner whose
    // range rounding lost gets that corner.
    auto nearest_corner_range = [&](double x, bool along_u) {
        // Picks the corner nearest to the line in the fixed parameter and returns a range of zero
        // length at its other parameter, which the sweep treats as degenerate.
        int best = 0;
        double bd = d3_large_value;
        for (int k = 0; k < n_; ++k) {
            par_pos const c = vertex(k);
            double const d = fabs((along_u ? c.v : c.u) - x);
            if (d < bd) {
                bd = d;
                best = k;
            }
        }
        double const y = along_u ? vertex(best).u : vertex(best).v;
        return interval(y, y);
    };
    std::vector<interval> v_at(m), u_at(m);
    for (int i = 0; i < m; ++i) {
        v_at[i] = v_range_for_u(us[i]);
        if (v_at[i].empty())
            v_at[i] = nearest_corner_range(us[i], false);
        u_at[i] = u_range_for_v(vs[i]);
        if (u_at[i].empty())
            u_at[i] = nearest_corner_range(vs[i], true);
    }

    // G1 takes the points of the row sweep and G2 those of the column sweep, both stored as j * m
    // + i with i along u. Du and Dv hold the derivatives at the low ends in their first m entries
    // and at the high ends in the next m.
    std::vector<position> G1((size_t)m * m), G2((size_t)m * m);
    std::vector<vector> Du(2 * (size_t)m), Dv(2 * (size_t)m);
    std::vector<char> inside((size_t)m * m, 0);

    // One line of the grid: x0 the knots, lo..hi the polygon on it, slot(i) the grid point of
    // knot i and known(i) the one the other sweep found there. along_u: the line runs in u at
    // the fixed parameter w.
    auto sweep = [&](bool along_u, double w, std::vector<double> const &x0, double lo, double hi,
                     auto slot, auto known, vector &D_low, vector &D_high, bool copy_inside) {
        // A copy, as the knots next to the polygon's edge are moved onto it below while x0 keeps
        // the true grid.
        std::vector<double> xs(x0);
        auto eval_at = [&](double x, position &P, vector *d1, vector *d2) {
            par_pos const uv = along_u ? par_pos(x, w) : par_pos(w, x);
            vector f[2], s[3];
            eval(uv, P, d1 ? f : nullptr, d2 ? s : nullptr);
            if (d1)
                *d1 = along_u ? f[0] : f[1];
            if (d2)
                *d2 = along_u ? s[0] : s[2];
        };
        // The line touches the polygon at a single point, so no curve can be laid along it.
        bool const degenerate = hi - lo < resabs;
        int r = -1, k = -1;
        for (int i = 0; i < m; ++i)
            if (xs[i] >= lo - resabs && xs[i] <= hi + resabs) {
                // r and k become the first and last knots within the polygon. The column sweep
                // takes these points from the row sweep instead of evaluating again.
                if (r < 0)
                    r = i;
                k = i;
                if (copy_inside)
                    slot(i) = known(i);
                else
                    eval_at(xs[i], slot(i), nullptr, nullptr);
            }
        // The polygon lies between two knots. r is put on the knot above it and k on the one
        // below, and the two moves that follow bring both onto the edges: for knots 0, 1, 2, 3 and
        // a range 1.2 to 1.7, knot 1 moves to 1.2 and knot 2 to 1.7.
        if (r < 0) {
            r = 0;
            while (r < m && xs[r] <= hi)
                ++r;
            if (r >= m)
                r = m - 1;
            k = r - 1;
        }
        bool low_moved = false, high_moved = false;
        double low_old = 0.0, high_old = 0.0;
        // The knot just below the polygon is moved onto its edge, so that the sampled part reaches
        // exactly to the boundary. The old place is kept for a possible return.
        if (r > 0 && xs[r] - lo > resabs) {
            --r;
            low_old = xs[r];
            xs[r] = lo;
            low_moved = true;
            eval_at(lo, slot(r), nullptr, nullptr);
        }
        // After the low move k can lie below r; the sampled run must hold at least one knot.
        if (k < r)
            k = r;
        if (k < m - 1 && hi - xs[k] > resabs) {
            ++k;
            high_old = xs[k];
            xs[k] = hi;
            high_moved = true;
            eval_at(hi, slot(k), nullptr, nullptr);
        }
        position P;
        // The surface's own derivatives at the two ends of the sampled part: end tangents for the
        // curve below, and end derivatives of the whole grid line where the polygon reaches the
        // box.
        eval_at(xs[r], P, &D_low, nullptr);
        if (degenerate || k == r)
            D_high = D_low;
        else
            eval_at(xs[k], P, &D_high, nullptr);
        // The polygon covers the whole line: nothing to extrapolate, and the derivatives just
        // found stand.
        if (!(r > 0 || k < m - 1 || low_moved || high_moved))
            return;
        // A moved knot goes back to its grid place, with the curve extended to it, if it was moved
        // by less than f spacings; otherwise the extrapolation from the edge supplies its point.
        // At f = 0.9 and spacing 1, a move of 0.4 returns and one of 0.95 does not. The moved flag
        // is tested first, which also keeps the neighbouring index in range.
        double const f = mode == 1 || mode == 2 ? 2.0 : 0.9;
        bool const low_returns = low_moved && lo - low_old < f * (x0[r + 1] - x0[r]);
        bool const high_returns = high_moved && high_old - hi < f * (x0[k] - x0[k - 1]);
        position Pr = slot(r), Pk = slot(k);
        vector S1r = D_low, S1k = D_high, S2r, S2k;
        double br = xs[r], bk = xs[k];
        if (degenerate || k == r) {
            // With a single sampled point, the second order expansion of the surface about it
            // stands in for the curve. Its second derivative is constant, so S2 serves both ends.
            vector S2;
            eval_at(xs[r], P, nullptr, &S2);
            double const x = lo;
            vector const S1 = D_low;
            auto q = [&](double t, position &Q, vector &D) {
                Q = P + (t - x) * S1 + 0.5 * (t - x) * (t - x) * S2;
                D = S1 + (t - x) * S2;
            };
            S2r = S2k = S2;
            if (low_returns) {
                br = low_old;
                q(br, Pr, S1r);
                slot(r) = Pr;
            }
            if (high_returns) {
                bk = high_old;
                q(bk, Pk, S1k);
                slot(k) = Pk;
            }
        } else {
            // A cubic through the sampled points with the surface's end tangents, on the moved
            // knots and with the same triple end knots as the surface. It supplies the second
            // derivatives at the ends that the extrapolation needs.
            int const cnt = k - r + 1;
            std::vector<position> pts(cnt);
            std::vector<double> kn(cnt + 4);
            for (int i = 0; i < cnt; ++i) {
                pts[i] = slot(r + i);
                kn[i + 2] = xs[r + i];
            }
            kn[0] = kn[1] = xs[r];
            kn[cnt + 2] = kn[cnt + 3] = xs[k];
            curve_owner c;
            c.c = bs3_curve_interp_knots(cnt, pts.data(), kn.data(), D_low, D_high);
            auto at = [&](double t, position &Q, vector &D1, vector &D2) {
                vector d1, d2;
                vector *d[2] = {&d1, &d2};
                bs3_curve_evaluate(t, c.c, Q, d, 2);
                D1 = d1;
                D2 = d2;
            };
            if (c.c == nullptr) {
                // Without the curve the second derivatives are taken as zero, which makes the
                // extrapolation a straight line along the end tangent.
                S2r = S2k = vector(0, 0, 0);
            } else {
                // The curve is evaluated a little beyond its end, at the old knot, and the
                // extrapolation then starts from there instead of from the polygon's edge.
                if (low_returns)
                    br = low_old;
                at(br, Pr, S1r, S2r);
                if (low_returns)
                    slot(r) = Pr;
                if (high_returns)
                    bk = high_old;
                at(bk, Pk, S1k, S2k);
                if (high_returns)
                    slot(k) = Pk;
            }
        }
        std::vector<position> ext(m);
        // Fills the grid points from the outermost knot up to the sampled part. A knot that
        // returned already has its point from the curve, so the filling stops one short of it.
        if (r > 0 || (low_moved && !low_returns)) {
            extrapolate(br, Pr, S1r, S2r, x0[0], x0.data(), 0, low_returns ? r - 1 : r, ext.data());
            for (int i = 0; i <= (low_returns ? r - 1 : r); ++i)
                slot(i) = ext[i];
            // The end of the line now lies outside the polygon, so the surface's derivative at the
            // edge does not belong to it.
            D_low = vector(0, 0, 0);
        }
        if (k < m - 1 || (high_moved && !high_returns)) {
            extrapolate(bk, Pk, S1k, S2k, x0[m - 1], x0.data(), high_returns ? k + 1 : k, m - 1, ext.data());
            for (int i = high_returns ? k + 1 : k; i < m; ++i)
                slot(i) = ext[i];
            D_high = vector(0, 0, 0);
        }
    };

    // Volatile, as they are changed inside the try block and read after an error may have jumped
    // out of it, when an ordinary local could have lost its value.
    bs3_surface volatile made = nullptr;
    double volatile measured = err;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // Rows of constant v, then columns of constant u reusing the points inside.
        for (int j = 0; j < m; ++j)
            sweep(true, vs[j], us, u_at[j].start_pt(), u_at[j].end_pt(),
                  [&](int i) -> position & { return G1[(size_t)j * m + i]; },
                  [&](int i) -> position & { return G1[(size_t)j * m + i]; }, Du[j], Du[m + j], false);
        // Must follow the rows: the points inside the polygon are copied from G1.
        for (int i = 0; i < m; ++i)
            sweep(false, us[i], vs, v_at[i].start_pt(), v_at[i].end_pt(),
                  [&](int j) -> position & { return G2[(size_t)j * m + i]; },
                  [&](int j) -> position & { return G1[(size_t)j * m + i]; }, Dv[i], Dv[m + i], true);
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                // Points within the polygon along their row keep the row's value. The others get a
                // mean in which the direction with the shorter way to the polygon counts more: du
                // = 1 and dv = 2 give the row 8/9 and the column 1/9. Mode 1 keeps the rows alone,
                // mode 2 takes the columns. As du exceeds resabs here, a + b is positive.
                double const du = distance_from(us[i], u_at[j].start_pt(), u_at[j].end_pt());
                if (!(du > resabs))
                    continue;
                double const dv = distance_from(vs[j], v_at[i].start_pt(), v_at[i].end_pt());
                size_t const at = (size_t)j * m + i;
                if (mode == 1)
                    continue;
                if (mode == 2) {
                    G1[at] = G2[at];
                    continue;
                }
                double const a = cube(dv), b = cube(du);
                G1[at] = position(0, 0, 0) + (a * (G1[at] - position(0, 0, 0)) + b * (G2[at] - position(0, 0, 0))) / (a + b);
            }
        // The mixed derivatives at the corners of the box, u running first. A corner within the
        // polygon takes the surface's own, the others zero.
        vector tw[4];
        int const ci[4] = {0, m - 1, 0, m - 1}, cj[4] = {0, 0, m - 1, m - 1};
        for (int c = 0; c < 4; ++c) {
            double const u = us[ci[c]], v = vs[cj[c]];
            interval const &I = v_at[ci[c]];
            if (v >= I.start_pt() - resabs && v <= I.end_pt() + resabs) {
                vector f[2], s[3];
                eval(par_pos(u, v), NULL_REF, f, s);
                tw[c] = s[1];
            } else {
                tw[c] = vector(0, 0, 0);
            }
        }
        made = bs3_surface_interp_knots(m, m, G1.data(), ku.data(), kv.data(), Du.data(), Dv.data(), tw);
        // Measured inside the try block too, so that an error while measuring also frees the
        // surface.
        if (made != nullptr && err < 0.0)
            measured = vbl_sur_fit_error(made, m, tol);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            if (made != nullptr) {
                bs3_surface s = made;
                bs3_surface_delete(s);
                made = nullptr;
            }
        }
    EXCEPTION_END
    err = measured;
    return made;
}

// ---- the fit

namespace {

// The curvature vector of the surface along the tangent T with second derivative A.
vector curvature_along(vector const &T, vector const &A) {
    // Takes away the part of A along T and divides by the squared speed, so the result does not
    // depend on the parameter's speed. On a circle of radius 2 with |T| = 2 and |A| = 2 it has
    // length 2/4 = 1/2. A zero tangent gives zero.
    double const t2 = T.len_sq();
    if (!(t2 > 0.0))
        return vector(0, 0, 0);
    return (A - ((A % T) / t2) * T) / t2;
}

// The foot of X on the approximation from (u, v), within the box.
par_pos approx_foot(position const &X, bs3_surface s, par_pos uv, par_box const &range) {
    // Each step solves for the point of the tangent plane below X, corrects the step's length for
    // curvature and clamps it to the box. It ends when X lies on the normal, when no further step
    // is possible, or after twelve steps with the last position reached.
    double const u0 = range.low().u, u1 = range.high().u, v0 = range.low().v, v1 = range.high().v;
    double const small = 0.001 * resabs;
    par_pos last = uv;
    double last_d2 = d3_large_value;
    for (int it = 0; it < 12; ++it) {
        position B;
        vector d1[2], d2[3];
        bs3_surface_eval(uv, s, B, d1, d2);
        vector const &Bu = d1[0], &Bv = d1[1];
        vector const w = X - B;
        // A step that took the point further away has left the foot's basin (the
        // extrapolation folds outside the polygon): keep the point before it.
        if (w.len_sq() > last_d2)
            return last;
        last = uv;
        last_d2 = w.len_sq();
        vector const nrm = normalise(Bu * Bv);
        // The length of nrm * w is how far X lies off the normal line.
        if ((nrm * w).len() < small)
            return uv;
        double const a = Bu % Bu, b = Bu % Bv, c = Bv % Bv;
        // The determinant is compared with the size of its terms, so the test does not depend on
        // the scale of the parameters; the second test catches a value that is not a number.
        double const det = a * c - b * b;
        // Where the approximation collapses the equations say nothing: keep what was found.
        if (!(fabs(det) > 1e-24 * (a * c + 1e-300)) || !(det == det))
            return uv;
        double const ru = w % Bu, rv = w % Bv;
        double du = (c * ru - b * rv) / det, dv = (a * rv - b * ru) / det;
        double L = sqrt(du * du + dv * dv);
        if (!(L > 0.0))
            return uv;
        double const eu = du / L, ev = dv / L;
        vector const T = eu * Bu + ev * Bv;
        vector const A = eu * eu * d2[0] + 2.0 * eu * ev * d2[1] + ev * ev * d2[2];
        // On a curved surface the tangent plane step is too short or too long by this factor: 0.5
        // doubles the step. Near zero the gain is held to 10, keeping the sign.
        double const sfac = 1.0 - w % curvature_along(T, A);
        if (fabs(sfac) > 0.1)
            L /= sfac;
        else
            L *= sfac >= 0.0 ? 10.0 : -10.0;
        double nu = uv.u + L * eu, nv = uv.v + L * ev;
        bool su = false, sv = false;
        // The first time a step crosses an end it just stops there. If the point was at that end
        // already, the parameter counts as held; with both held, the corner is the answer.
        if (nu < u0 || nu > u1) {
            double const e = nu < u0 ? u0 : u1;
            su = uv.u == e;
            nu = e;
        }
        if (nv < v0 || nv > v1) {
            double const e = nv < v0 ? v0 : v1;
            sv = uv.v == e;
            nv = e;
        }
        if (su && sv)
            return uv;
        if (su || sv) {
            // One parameter held at its end: the other alone.
            if (su) {
                // The same step for a single parameter along the edge: the part of w along Bv over
                // its squared length, with the curvature factor kept at least 0.1 in size. It ends
                // when the remaining way along the edge is negligible.
                vector const kv = curvature_along(Bv, d2[2]);
                double sf = 1.0 - w % kv;
                if (fabs(sf) < 0.1)
                    sf = sf >= 0.0 ? 0.1 : -0.1;
                nv = uv.v + rv / (sf * c);
                nv = nv < v0 ? v0 : nv > v1 ? v1 : nv;
                if (fabs(rv / sqrt(c)) < small)
                    return uv;
            } else {
                vector const ku = curvature_along(Bu, d2[0]);
                double sf = 1.0 - w % ku;
                if (fabs(sf) < 0.1)
                    sf = sf >= 0.0 ? 0.1 : -0.1;
                nu = uv.u + ru / (sf * a);
                nu = nu < u0 ? u0 : nu > u1 ? u1 : nu;
                if (fabs(ru / sqrt(a)) < small)
                    return uv;
            }
        }
        uv = par_pos(nu, nv);
    }
    return uv;
}

}  // namespace

// The largest distance found from the surface to the approximation, with a margin. It needs
// sur_data to be null, or the approximation would be compared with itself wherever eval answers
// from it.
double VBL_SURF::vbl_sur_fit_error(bs3_surface s, int m, double tol) const {
    par_box const range = vbl_param_range();
    auto dist_at = [&](par_pos const &uv) {
        position S;
        eval(uv, S);
        par_pos const w = approx_foot(S, s, uv, range);
        return (S - bs3_surface_position(w, s)).len();
    };
    double e = 0.0;
    interval const ur = range.u_range(), vr = range.v_range();
    double const hu = ur.length() / (m - 1), hv = vr.length() / (m - 1);
    // With four sides the middles of the grid cells are measured, as the points on the grid itself
    // are interpolated.
    if (n_ == 4) {
        for (int j = 0; j < m - 1; ++j)
            for (int i = 0; i < m - 1; ++i) {
                double const d = 1.2 * dist_at(par_pos(ur.start_pt() + (i + 0.5) * hu, vr.start_pt() + (j + 0.5) * hv));
                if (d > e)
                    e = d;
                if (d > tol)
                    break;
            }
        return e;
    }
    // Along the polygon's boundary from corner 0, visiting every crossing of a grid line and
    // every corner; short steps are not measured. The walk is bounded.
    double const min_step2 = 0.1 * (hu * hu + hv * hv);
    int steps = 0;
    int const max_steps = 4 * n_ * m;
    for (int a = 1; a <= n_ && steps < max_steps && !(e > tol); ++a) {
        par_pos const A = vertex(a - 1), Bc = vertex(a);
        // Fractions along the side: its two corners and the crossings with grid lines strictly
        // between. A side parallel to a family of lines is left out of that family, which avoids
        // dividing by zero.
        std::vector<double> ts{0.0, 1.0};
        double const du = Bc.u - A.u, dv = Bc.v - A.v;
        if (fabs(du) > resnor)
            for (int i = 0; i < m; ++i) {
                double const t = (ur.start_pt() + i * hu - A.u) / du;
                if (t > 0.0 && t < 1.0)
                    ts.push_back(t);
            }
        if (fabs(dv) > resnor)
            for (int j = 0; j < m; ++j) {
                double const t = (vr.start_pt() + j * hv - A.v) / dv;
                if (t > 0.0 && t < 1.0)
                    ts.push_back(t);
            }
        // The crossings with u lines and v lines were gathered separately; sorting puts them in
        // order along the side.
        std::sort(ts.begin(), ts.end());
        // Stops once the error passes tol, as the grid is then refused anyway. The value returned
        // may then be less than the true maximum, and make_sur chooses its next step from it.
        for (size_t q = 1; q < ts.size() && steps < max_steps && !(e > tol); ++q, ++steps) {
            par_pos const P0 = A + ts[q - 1] * (Bc - A), P1 = A + ts[q] * (Bc - A);
            if ((P1 - P0).len_sq() < min_step2)
                continue;
            double d = 0.0;
            // Four points on the piece, both ends included.
            for (int k = 0; k <= 3; ++k) {
                double const x = dist_at(P0 + (k / 3.0) * (P1 - P0));
                if (x > d)
                    d = x;
            }
            // A tenth is added for what may lie between the measured points.
            if (1.1 * d > e)
                e = 1.1 * d;
        }
    }
    return e;
}
