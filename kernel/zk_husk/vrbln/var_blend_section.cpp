// The sections of a variable-radius blend: from one slice the rational Bezier curve across the
// blend and the v-derivatives of its control points and weights, all levels in one pass. Each
// quantity is carried as a jet (its value and v-derivatives to the level asked), so that every
// defining relation is differentiated by the product rule alone.

#include <math.h>

#include <memory>

#include "kernel/bounded/svec.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// Rows of Pascal's triangle for the product rule, indexed by order and term; row 3 gives (ab)''' =
// ab''' + 3a'b'' + 3a''b' + a'''b.
double const binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};

// Entry k is the k-th v-derivative itself, not a Taylor coefficient, so no factorials enter.
struct sjet {
    double d[4] = {0, 0, 0, 0};
};
struct vjet {
    vector d[4] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
};

sjet sconst(double a) {
    sjet r;
    r.d[0] = a;
    return r;
}
sjet sadd(sjet const &a, sjet const &b, double s = 1.0) {
    sjet r;
    for (int k = 0; k < 4; ++k)
        r.d[k] = a.d[k] + s * b.d[k];
    return r;
}
vjet vadd(vjet const &a, vjet const &b, double s = 1.0) {
    vjet r;
    for (int k = 0; k < 4; ++k)
        r.d[k] = a.d[k] + s * b.d[k];
    return r;
}
vjet vscale(vjet const &a, double s) {
    vjet r;
    for (int k = 0; k < 4; ++k)
        r.d[k] = s * a.d[k];
    return r;
}
// Level k of a product uses levels 0 to k of both factors, so both must hold good up to n; levels
// above n come back zero.
sjet smul(sjet const &a, sjet const &b, int n) {
    sjet r;
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            r.d[k] += binom[k][i] * a.d[i] * b.d[k - i];
    return r;
}
vjet svmul(sjet const &a, vjet const &b, int n) {
    vjet r;
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            r.d[k] += binom[k][i] * a.d[i] * b.d[k - i];
    return r;
}
sjet dot(vjet const &a, vjet const &b, int n) {
    sjet r;
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            r.d[k] += binom[k][i] * (a.d[i] % b.d[k - i]);
    return r;
}
// q with q b = a.
sjet sdiv(sjet const &a, sjet const &b, int n) {
    // Level k of a = q b is solved for q.d[k] once the terms with lower levels of q are taken off,
    // so k has to rise. b.d[0] must not be zero. With a = {1, 0} and b = {2, 4}, q.d[0] = 0.5 and
    // q.d[1] = (0 - 4 * 0.5) / 2 = -1.
    sjet q;
    for (int k = 0; k <= n; ++k) {
        double t = a.d[k];
        for (int i = 1; i <= k; ++i)
            t -= binom[k][i] * b.d[i] * q.d[k - i];
        q.d[k] = t / b.d[0];
    }
    return q;
}
// f with f f = x, f > 0.
sjet ssqrt(sjet const &x, int n) {
    // In level k of f f = x the unknown f.d[k] occurs twice, hence the divisor 2 f.d[0] and an
    // inner loop that leaves out both ends. x.d[0] must be positive. x = {4, 4} gives f = {2, 1}.
    sjet f;
    f.d[0] = sqrt(x.d[0]);
    for (int k = 1; k <= n; ++k) {
        double t = x.d[k];
        for (int i = 1; i < k; ++i)
            t -= binom[k][i] * f.d[i] * f.d[k - i];
        f.d[k] = t / (2.0 * f.d[0]);
    }
    return f;
}

vjet vjet_of(position const &P, vector const &a, vector const &b, vector const &c) {
    vjet r;
    r.d[0] = vector(P.x(), P.y(), P.z());
    r.d[1] = a;
    r.d[2] = b;
    r.d[3] = c;
    return r;
}

// The derivatives of the direction n of E = L n (n.n = 1) from n at level 0; zero where L < tol.
vjet direction_jet(vjet const &E, vector const &n0, int n, double tol) {
    // From E' = L' n + L n' and n.n' = 0 follows L' = n.E', and n' is the rest of E' over L; the
    // higher orders repeat this with the lower ones. n0 is passed in so that a caller can still
    // name a direction where E vanishes.
    vjet N;
    N.d[0] = n0;
    double const L = E.d[0].len();
    if (n < 1 || L < tol)
        return N;
    double Ld[4];
    Ld[1] = N.d[0] % E.d[1];
    N.d[1] = (E.d[1] - Ld[1] * N.d[0]) / L;
    if (n >= 2) {
        Ld[2] = N.d[1] % E.d[1] + N.d[0] % E.d[2];
        N.d[2] = (E.d[2] - 2.0 * Ld[1] * N.d[1] - Ld[2] * N.d[0]) / L;
    }
    if (n >= 3) {
        Ld[3] = N.d[2] % E.d[1] + 2.0 * (N.d[1] % E.d[2]) + N.d[0] % E.d[3];
        N.d[3] = (E.d[3] - 3.0 * Ld[1] * N.d[2] - 3.0 * Ld[2] * N.d[1] - Ld[3] * N.d[0]) / L;
    }
    return N;
}

// The contact point of a side and its derivatives: the surface contact where there is one.
vjet contact_jet(v_bl_contacts *s, int left) {
    // Only the point depends on the surface contact; the derivatives come from the slice either
    // way.
    SVEC *sv = left ? s->left_svec : s->right_svec;
    position const P = sv != nullptr ? sv->P() : left ? s->left_pt() : s->right_pt();
    return left ? vjet_of(P, s->left_dv, s->left_dvv, s->left_dvvv)
                : vjet_of(P, s->right_dv, s->right_dvv, s->right_dvvv);
}

// A request of 3 on a slice filled to 1 gives 1, and a negative request gives 0, the bare curve.
int levels_of(v_bl_contacts *slice, int nd) {
    if (nd > 3)
        nd = 3;
    if (nd > slice->num_derivs)
        nd = slice->num_derivs;
    return nd < 0 ? 0 : nd;
}

}  // namespace

// ---- thumbweights

void var_blend_spl_sur::eval_thumbweights(double v, int nd, double *left, double *right) const {
    if (nd > 3)
        nd = 3;
    if (nd < 0)
        nd = 0;
    // Only this pairing has thumbweights that vary with v. The radii it yields along with them are
    // dropped here.
    if (cross_section != nullptr && cross_section->form() == ROTATED_ELLIPSE && blend_spl_sur::radius != nullptr &&
        blend_spl_sur::radius->form() == VAR_RAD_ELLIPTICAL) {
        double rl[4], rr[4];
        static_cast<var_rad_rot_ellipse const *>(blend_spl_sur::radius)->eval_all(v, nd, rl, rr, left, right);
        return;
    }
    // Constant thumbweights, 1 on both sides without a cross section. Entries above nd are not
    // written, so a caller that reads them must clear them first.
    left[0] = cross_section != nullptr ? cross_section->left_thumb() : 1.0;
    right[0] = cross_section != nullptr ? cross_section->right_thumb() : 1.0;
    for (int k = 1; k <= nd; ++k)
        left[k] = right[k] = 0.0;
}

// ---- building

ratBez_section *var_blend_spl_sur::get_section(v_bl_contacts *slice, int nd) const {
    // A missing cross section counts as circular. The caller owns the section; null means that
    // none could be built, which evaluate reports as -1.
    int const form = cross_section != nullptr ? (int)cross_section->form() : (int)CIRCULAR;
    if (form == CIRCULAR || form == THUMBWEIGHTS || form == ROTATED_ELLIPSE)
        return get_section_tbw(slice, nd);
    if (form == ROUNDED_CHAMFER)
        return get_section_r_chamf(slice, nd);
    return nullptr;
}

// Builds a conic from PL to PR whose corner X is where the end tangents meet, then raises it from
// three control points to four, so that each side's thumbweight acts on an inner point of its own.
// The stored points are already multiplied by their weights, as eval_section expects.
ratBez_section *var_blend_spl_sur::get_section_tbw(v_bl_contacts *slice, int nd) const {
    if (slice == nullptr || slice->num_derivs < 0)
        return nullptr;
    nd = levels_of(slice, nd);
    vjet const PL = contact_jet(slice, 1);
    vjet const PR = contact_jet(slice, 0);
    vjet const S = vjet_of(slice->off_pt, slice->off_pt_dv, slice->off_pt_dvv, slice->off_pt_dvvv);
    vjet const EL = vadd(S, PL, -1.0), ER = vadd(S, PR, -1.0);

    // The direction from a contact towards the spine point, falling back on the difference of
    // derivatives and last on the surface normal.
    auto contact_direction = [&](vjet const &E, int left) {
        // The search runs to the slice's own level, not to nd: a derivative may settle the
        // direction even when only the bare curve is asked for.
        for (int k = 0; k <= 3; ++k) {
            if (k > slice->num_derivs)
                break;
            if (E.d[k] % E.d[k] > resnor)
                return vector(normalise(E.d[k]));
        }
        SVEC *sv = left ? slice->left_svec : slice->right_svec;
        if (sv == nullptr)
            return vector(0, 0, 0);
        vector const N = sv->N();
        return convex() ? -N : N;
    };
    vjet const nL = direction_jet(EL, contact_direction(EL, 1), nd, resabs);
    vjet const nR = direction_jet(ER, contact_direction(ER, 0), nd, resabs);
    sjet const c = dot(nL, nR, nd);
    // c is the cosine between the two directions. Near -1 the contacts lie opposite each other,
    // the end tangents are parallel, and 2 / (1 + c) has no finite value.
    if (c.d[0] + 1.0 < resnor)
        return nullptr;

    sjet RL, RR;
    double const rl[4] = {slice->left_rad, slice->left_rad_v, slice->left_rad_vv, slice->left_rad_vvv};
    double const rr[4] = {slice->right_rad, slice->right_rad_v, slice->right_rad_vv, slice->right_rad_vvv};
    // Radii count as equal only if their derivatives up to nd agree too: two radii that merely
    // cross at this v still give the corner different derivatives.
    bool equal_radii = true;
    for (int k = 0; k <= 3; ++k) {
        RL.d[k] = rl[k];
        RR.d[k] = rr[k];
        if (k <= nd && fabs(rl[k] - rr[k]) > resnor)
            equal_radii = false;
    }
    // Near-equal directions with unequal radii, or a vanishing left radius, would divide by
    // (nearly) zero in the general corner: the symmetric one stands in.
    bool const symmetric = fabs(c.d[0]) < resnor || equal_radii || fabs(c.d[0] * c.d[0] - 1.0) < resnor ||
                           fabs(RL.d[0]) < resabs;

    // For an angle a between the directions r is 1 / cos(a/2)^2, which stretches S to M into S to
    // the corner. Contacts (1, 0) and (0, 1) about the origin give c = 0, r = 2, M = (0.5, 0.5)
    // and X = (1, 1).
    sjet const r = sdiv(sconst(2.0), sadd(sconst(1.0), c), nd);
    vjet X;
    if (symmetric) {
        vjet const M = vscale(vadd(PL, PR), 0.5);
        X = vadd(S, svmul(r, vadd(M, S, -1.0), nd));
    } else {
        // V - PR is perpendicular to PR - S, so X slides along the right tangent, and q picks the
        // point that is on the left tangent as well. Radii 1 and 1.5 with c = 0.5 give s = 1.5, p
        // = -2/3 and q = (0.75 - 1) / (0.25 - 1) = 1/3.
        sjet const s = sdiv(RR, RL, nd);
        sjet const p = sadd(sdiv(c, s, nd), sconst(1.0), -1.0);
        vjet const V = vadd(PL, svmul(p, vadd(S, PR, -1.0), nd));
        sjet const q = sdiv(sadd(smul(s, c, nd), sconst(1.0), -1.0), sadd(smul(c, c, nd), sconst(1.0), -1.0), nd);
        X = vadd(PR, svmul(q, vadd(V, PR, -1.0), nd));
    }
    // f is the cosine of half the angle, the middle weight that makes the conic a true arc when
    // the radii are equal.
    sjet const f = ssqrt(sdiv(sconst(1.0), r, nd), nd);
    sjet tl, tr;
    eval_thumbweights(slice->v, nd, tl.d, tr.d);
    sjet const gL = smul(f, tl, nd), gR = smul(f, tr, nd);
    // Degree elevation: an inner point is a third of the end plus two thirds of the weighted
    // corner, and the inner weights below follow the same rule. A quarter turn has f = 0.707 and
    // inner weights (1 + 1.414) / 3 = 0.805.
    vjet const AL = vscale(vadd(PL, svmul(gL, X, nd), 2.0), 1.0 / 3.0);
    vjet const AR = vscale(vadd(PR, svmul(gR, X, nd), 2.0), 1.0 / 3.0);

    std::unique_ptr<ratBez_section> sec(new ratBez_section(4, nd));
    for (int k = 0; k <= nd; ++k) {
        sec->pts[k][0] = PL.d[k];
        sec->pts[k][1] = AL.d[k];
        sec->pts[k][2] = AR.d[k];
        sec->pts[k][3] = PR.d[k];
        sec->wts[k][0] = sec->wts[k][3] = k == 0 ? 1.0 : 0.0;
        sec->wts[k][1] = ((k == 0 ? 1.0 : 0.0) + 2.0 * gL.d[k]) / 3.0;
        sec->wts[k][2] = ((k == 0 ? 1.0 : 0.0) + 2.0 * gR.d[k]) / 3.0;
    }
    return sec.release();
}

ratBez_section *var_blend_spl_sur::get_section_r_chamf(v_bl_contacts *slice, int nd) const {
    if (slice == nullptr || slice->num_derivs < 0)
        return nullptr;
    var_radius const *height = cross_section != nullptr ? cross_section->chamfer_round_height() : nullptr;
    if (height == nullptr)
        return nullptr;
    nd = levels_of(slice, nd);
    vjet const PL = contact_jet(slice, 1);
    vjet const PR = contact_jet(slice, 0);
    // A height that is zero throughout leaves a flat chamfer, the straight segment between the
    // contacts, which needs no direction away from the spine point.
    if (height->is_zero(resabs)) {
        std::unique_ptr<ratBez_section> sec(new ratBez_section(2, nd));
        for (int k = 0; k <= nd; ++k) {
            sec->pts[k][0] = PL.d[k];
            sec->pts[k][1] = PR.d[k];
            sec->wts[k][0] = sec->wts[k][1] = k == 0 ? 1.0 : 0.0;
        }
        return sec.release();
    }
    sjet h;
    height->eval(slice->v, &h.d[0], &h.d[1], &h.d[2], &h.d[3]);
    vjet const S = vjet_of(slice->off_pt, slice->off_pt_dv, slice->off_pt_dvv, slice->off_pt_dvvv);
    vjet const D = vadd(PR, PL, -1.0);
    sjet const DD = dot(D, D, nd);
    sjet const h2 = smul(h, h, nd);
    // For an arc of height h over the chord D the corner lies 2 h DD / F beyond the midpoint and
    // the middle weight is F / G. A chord of 8 with h = 2 gives DD = 64, F = 48, G = 80, so r =
    // 5.33 and s = 0.6, an arc of radius 5.
    sjet const F = sadd(DD, h2, -4.0), G = sadd(DD, h2, 4.0);
    // F reaches zero when h is half the chord: a half circle, whose end tangents never meet.
    if (F.d[0] < resabs)
        return nullptr;
    sjet const r = sdiv(smul(smul(sconst(2.0), h, nd), DD, nd), F, nd);
    sjet const s = sdiv(F, G, nd);
    vjet const M = vscale(vadd(PL, PR), 0.5);
    vjet const E = vadd(M, S, -1.0);
    // A midpoint on the spine point leaves no direction to bulge in. Otherwise a positive height
    // bulges away from the spine point.
    unit_vector const m0 = normalise(E.d[0]);
    if (m0 % m0 < 0.5)
        return nullptr;
    vjet const m = direction_jet(E, m0, nd, 0.0);
    vjet const X = vadd(M, svmul(r, m, nd));
    vjet const A = svmul(s, X, nd);
    std::unique_ptr<ratBez_section> sec(new ratBez_section(3, nd));
    for (int k = 0; k <= nd; ++k) {
        sec->pts[k][0] = PL.d[k];
        sec->pts[k][1] = A.d[k];
        sec->pts[k][2] = PR.d[k];
        sec->wts[k][0] = sec->wts[k][2] = k == 0 ? 1.0 : 0.0;
        sec->wts[k][1] = s.d[k];
    }
    return sec.release();
}

// ---- evaluation

namespace {

// The values and u-derivatives up to order m at u of the n control values c (degree n - 1).
template <class T>
void de_casteljau(T const *c, int n, double u, int m, T *out, T const &zero) {
    // Four entries bound n: the sections built here have two, three or four control points.
    T row[4];
    for (int i = 0; i < n; ++i)
        row[i] = c[i];
    int const N = n - 1;
    for (int k = 0; k <= m; ++k)
        out[k] = zero;
    // Row N - k holds the k + 1 entries whose k-th difference gives the k-th derivative.
    for (int level = 0; level <= N; ++level) {
        // k falls from N to 0 as the rows shorten. For a cubic, level 2 leaves two entries and 3 *
        // (row[1] - row[0]) is the first derivative; the last row is the value. Orders above the
        // degree keep the zero set before the loop.
        int const k = N - level;  // derivative order this row serves
        if (k <= m) {
            double fac = 1.0;
            for (int j = 0; j < k; ++j)
                fac *= N - j;
            // k-th forward difference of row[0..k]
            T diff[4];
            for (int i = 0; i <= k; ++i)
                diff[i] = row[i];
            for (int o = 0; o < k; ++o)
                for (int i = 0; i < k - o; ++i)
                    diff[i] = diff[i + 1] - diff[i];
            out[k] = fac * diff[0];
        }
        if (level < N)
            for (int i = 0; i < N - level; ++i)
                row[i] = (1.0 - u) * row[i] + u * row[i + 1];
    }
}

}  // namespace

void var_blend_spl_sur::eval_section(ratBez_section *section, double u, int nd, position &P, vector *d1, vector *d2,
                                     vector *d3) const {
    if (nd > 3)
        nd = 3;
    vector *out[4] = {nullptr, d1, d2, d3};
    if (section == nullptr || section->n < 1) {
        if (!is_null_ref(P))
            P = position(0, 0, 0);
        for (int k = 1; k <= nd; ++k)
            if (out[k] != nullptr)
                for (int i = 0; i <= k; ++i)
                    out[k][i] = vector(0, 0, 0);
        return;
    }
    // Orders beyond the section's own are left as passed in, not zeroed; evaluate clears them
    // beforehand.
    if (nd > section->nd)
        nd = section->nd;
    // A[a][b], w[a][b]: a u-derivatives, b v-derivatives.
    vector A[4][4];
    double w[4][4] = {};
    // The b-th v-derivative of the weighted points is again a Bezier form in u, and since the
    // total order stops at nd, it needs only nd - b derivatives in u.
    for (int b = 0; b <= nd; ++b) {
        vector Au[4];
        double wu[4];
        de_casteljau(section->pts[b], section->n, u, nd - b, Au, vector(0, 0, 0));
        de_casteljau(section->wts[b], section->n, u, nd - b, wu, 0.0);
        for (int a = 0; a + b <= nd; ++a) {
            A[a][b] = Au[a];
            w[a][b] = wu[a];
        }
    }
    if (w[0][0] == 0.0)
        return;
    vector Q[4][4];
    // A = w Q is differentiated a times in u and b times in v and solved for Q[a][b]. The other
    // terms hold Q of lower total order, which is why the orders are finished one after another.
    for (int ord = 0; ord <= nd; ++ord)
        for (int b = 0; b <= ord; ++b) {
            int const a = ord - b;
            vector t = A[a][b];
            for (int i = 0; i <= a; ++i)
                for (int j = 0; j <= b; ++j)
                    if (i + j > 0)
                        t -= binom[a][i] * binom[b][j] * w[i][j] * Q[a - i][b - j];
            Q[a][b] = t / w[0][0];
        }
    if (!is_null_ref(P))
        P = position(Q[0][0].x(), Q[0][0].y(), Q[0][0].z());
    // Order k: the u-derivative first, then ever more v.
    for (int k = 1; k <= nd; ++k)
        if (out[k] != nullptr)
            for (int b = 0; b <= k; ++b)
                out[k][b] = Q[k - b][b];
}

// ---- curves of a section

bs3_curve var_blend_spl_sur::make_cross_curve(ratBez_section *section) const {
    if (section == nullptr || section->n < 2)
        return nullptr;
    int const n = section->n;
    position pts[4];
    double wts[4], knots[8];
    // The spline takes true points and separate weights, so the weighting is undone. The knots are
    // n zeros and n ones, which keeps u on 0 to 1 as in eval_section.
    for (int i = 0; i < n; ++i) {
        vector const q = section->pts[0][i] / section->wts[0][i];
        pts[i] = position(q.x(), q.y(), q.z());
        wts[i] = section->wts[0][i];
        knots[i] = 0.0;
        knots[n + i] = 1.0;
    }
    return bs3_curve_from_ctrlpts(n - 1, 1, 0, 0, n, pts, wts, resabs, 2 * n, knots, resnor, NULL_REF);
}

bs2_curve var_blend_spl_sur::make_cross_pcurve(double v) const {
    // The same section in the parameter plane: v is held while u runs from 0 to 1, in step with
    // make_cross_curve.
    position const pts[2] = {position(0, v, 0), position(1, v, 0)};
    double const knots[2] = {0.0, 1.0};
    return bs2_curve_from_ctrlpts(1, 0, 0, 0, 2, pts, nullptr, 0.0, 2, knots, 0.0);
}
