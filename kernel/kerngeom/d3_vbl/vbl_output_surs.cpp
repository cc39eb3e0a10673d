// The output patches of a vertex blend: n four-sided bicubics, one over each quadrilateral of
// the parameter polygon, grown until they lie within a position tolerance of the surface and
// within a second tolerance along the blend's sides; and the two measures that judge them.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernapi/api/api_vbl_surfaces.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_fit_function.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// The most interpolation points a patch takes in either direction.
int const max_points = 50;

// A pointer is set to null only after the object that takes the curve over has been constructed,
// so an error during that construction still frees the curve here.
struct curve_owner {
    bs3_curve c3 = nullptr;
    bs2_curve c2 = nullptr;
    ~curve_owner() {
        if (c3 != nullptr)
            bs3_curve_delete(c3);
        if (c2 != nullptr)
            bs2_curve_delete(c2);
    }
};

struct surface_owner {
    bs3_surface s = nullptr;
    ~surface_owner() {
        if (s != nullptr)
            bs3_surface_delete(s);
    }
    bs3_surface release() {
        bs3_surface const r = s;
        s = nullptr;
        return r;
    }
};

// The patches made so far, freed unless handed on.
struct patch_array {
    std::vector<bs3_surface> p;
    explicit patch_array(int n) : p((size_t)n, nullptr) {}
    ~patch_array() {
        for (bs3_surface &s : p)
            if (s != nullptr)
                bs3_surface_delete(s);
    }
    void replace(int a, bs3_surface s) {
        if (p[a] != nullptr)
            bs3_surface_delete(p[a]);
        p[a] = s;
    }
};

// A count grown by the fourth root of the error ratio w, at most max_points.
int grown(int n, double w) {
    // The error of a cubic interpolation falls with the fourth power of the spacing, so an error
    // 16 times too large doubles the count: 4 points become 9 with the added one. The 1.0 makes
    // the count rise even for a ratio just over 1. Comparing before the cast keeps a huge ratio
    // from overflowing int.
    double const g = sqrt(sqrt(w)) * n + 1.0;
    return g >= max_points ? max_points : static_cast<int>(g);
}

// The nearest point to P of the patch over the unit square, from f: Newton on |S - P|^2 with
// the parameters that would leave the square held at its edge.
par_pos nearest_in_square(bs3_surface patch, position const &P, par_pos const &f) {
    auto clamp = [](double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; };
    par_pos uv(clamp(f.u), clamp(f.v));
    for (int k = 0; k < 50; ++k) {
        position S;
        vector d1[2], d2[3];
        bs3_surface_eval(uv, patch, S, d1, d2);
        vector const D = S - P;
        double const gu = D % d1[0], gv = D % d1[1];
        double const huu = d1[0] % d1[0] + D % d2[0], huv = d1[0] % d1[1] + D % d2[1];
        double const hvv = d1[1] % d1[1] + D % d2[2];
        // A parameter at an edge whose descent leaves the square stays there.
        bool const hold_u = (uv.u <= 0.0 && gu > 0.0) || (uv.u >= 1.0 && gu < 0.0);
        bool const hold_v = (uv.v <= 0.0 && gv > 0.0) || (uv.v >= 1.0 && gv < 0.0);
        double du = 0.0, dv = 0.0;
        if (!hold_u && !hold_v) {
            double const det = huu * hvv - huv * huv;
            // The two tests together make the matrix of second derivatives positive definite, so
            // the Newton step goes downhill. Otherwise each parameter takes a step of its own, and
            // only where its own second derivative is positive.
            if (det > 0.0 && huu > 0.0) {
                du = -(hvv * gu - huv * gv) / det;
                dv = -(huu * gv - huv * gu) / det;
            } else {
                du = huu > 0.0 ? -gu / huu : 0.0;
                dv = hvv > 0.0 ? -gv / hvv : 0.0;
            }
        } else if (!hold_u) {
            du = huu > 0.0 ? -gu / huu : 0.0;
        } else if (!hold_v) {
            dv = hvv > 0.0 ? -gv / hvv : 0.0;
        }
        // A step that would leave the square is cut back to its edge, where the hold tests take
        // over on the next pass. With both parameters held the step is zero and the loop ends at
        // once.
        par_pos const next(clamp(uv.u + du), clamp(uv.v + dv));
        bool const still = fabs(next.u - uv.u) < 1e-15 && fabs(next.v - uv.v) < 1e-15;
        uv = next;
        if (still)
            break;
    }
    return uv;
}

}  // namespace

// ---- the measure along an edge

VBL_SIDE_FIT_FUNCTION::VBL_SIDE_FIT_FUNCTION(VBL_SURF const &sur, int side, bs3_surface patch, int edge)
    : FUNCTION(resabs), sur_(sur), side_(side), edge_(edge), value_(this) {
    curve_owner c;
    // Edges 0 and 1 run along u at v = 0 and v = 1, edges 2 and 3 along v at u = 0 and u = 1. The
    // blend's centre is at (0, 0), so edges 0 and 2 are lines inside the blend and edges 1 and 3
    // lie on its sides.
    c.c3 = edge == 0   ? bs3_curve_u_param_line(patch, 0.0)
           : edge == 1 ? bs3_curve_u_param_line(patch, 1.0)
           : edge == 2 ? bs3_curve_v_param_line(patch, 0.0)
                       : bs3_curve_v_param_line(patch, 1.0);
    if (edge == 0 || edge == 2) {
        // The polygon line from the centre to the mid-point of the side, on the surface.
        curve_owner e;
        e.c3 = bs3_curve_copy(c.c3);
        par_pos uv;
        sur.st_evaluate(side, edge == 0 ? par_pos(1.0, 0.0) : par_pos(0.0, 1.0), uv);
        double achieved = 0.0;
        e.c2 = bs2_curve_make_line(par_pos(0.0, 0.0), uv, 0.0, achieved);
        bs2_curve_reparam(0.0, 1.0, e.c2);
        spline const on(static_cast<spl_sur *>(sur.copy()));
        std::unique_ptr<par_int_cur> pc(new par_int_cur(e.c3, resfit, on, e.c2, 1));
        e.c3 = nullptr;
        e.c2 = nullptr;
        exact_edge_.reset(new intcurve(pc.get()));
        pc.release();
    }
    patch_edge_.reset(new intcurve(c.c3, 0.0));
    c.c3 = nullptr;
    bounded_edge_.reset(new BOUNDED_CURVE(patch_edge_.get(), interval(0.0, 1.0)));
    foot_ = CVEC(bounded_edge_.get(), 0.0);
}

VBL_SIDE_FIT_FUNCTION::~VBL_SIDE_FIT_FUNCTION() = default;

// Gives the squared distance from the exact edge at x to the patch's edge, with two derivatives in
// x. The result refers to the single member value_, which the next call overwrites, so a caller
// that needs several values must copy them. foot_end() likewise describes the latest call alone.
FVAL &VBL_SIDE_FIT_FUNCTION::fval(double x, char side) {
    // An unknown side is taken towards the middle of the range, so x = 0 is evaluated from above
    // and x = 1 from below.
    if (side == 'U')
        side = x > 0.5 ? 'L' : 'R';
    int const n = sur_.n();
    if (edge_ == 1 || edge_ == 3) {
        BDY_GEOM *b = sur_.boundary(edge_ == 1 ? (side_ + 1) % n : side_);
        double const sign = edge_ == 1 ? -0.5 : 0.5;
        // A patch covers half of each of its two sides: as x goes from 0 to 1, s goes from 0.5
        // down to 0 on edge 1 and from 0.5 up to 1 on edge 3. The chain rule then gives the factor
        // sign for the first derivative and its square, 0.25, for the second.
        b->set_s(0.5 + sign * x);
        b->prepare(2);
        T_ = b->P_s();
        T1_ = sign * b->Ps_s();
        T2_ = 0.25 * b->Pss_s();
    } else {
        vector d1, d2;
        vector *d[2] = {&d1, &d2};
        exact_edge_->evaluate(x, T_, d, 2, side == 'L' ? evaluate_curve_below : evaluate_curve_above);
        T1_ = d1;
        T2_ = d2;
    }
    foot_.overwrite(x);
    foot_.relax(T_);
    // The patch's edge curve runs on past [0, 1]: a foot found there would measure to points
    // that are not on the patch. The nearest point of the edge is then its end, which stays
    // put as x moves.
    double const t = foot_.t();
    foot_end_ = t < 0.0 ? -1 : t > 1.0 ? 1 : 0;
    if (foot_end_ != 0) {
        foot_.overwrite(t < 0.0 ? 0.0 : 1.0);
        vector const d = T_ - foot_.P();
        value_.overwrite(d % d, 2.0 * (d % T1_), 2.0 * (T1_ % T1_ + d % T2_), x, FVAL_OTHER);
        return value_;
    }
    position const F = foot_.P();
    vector const Ft = foot_.Pt(), Ftt = foot_.Ptt(), Fttt = foot_.Pttt();
    vector const d = T_ - F;
    double const f = d % d;
    // Differentiating the foot's condition d % Ft = 0 in x gives its speed r = (T1_ % Ft) / g.
    // Where g is 0 that speed is undefined, and nulls are returned instead.
    double const g = Ft % Ft - d % Ftt;
    if (g == 0.0) {
        value_.overwrite(null, null, null, x, FVAL_OTHER);
        return value_;
    }
    // Here e1 is the rate of d with the foot's own motion taken off, and r2 and e2 repeat this one
    // order higher. For a straight patch edge with Ft = (1, 0, 0), T1_ = (1, 0.1, 0) and d = (0,
    // 0.2, 0), g and r are 1, e1 is (0, 0.1, 0) and f1 is 0.04.
    double const r = (T1_ % Ft) / g;
    vector const e1 = T1_ - r * Ft;
    double const f1 = 2.0 * (d % e1);
    double const r2 = (r * ((d % Fttt) * r + (T1_ - 2.0 * r * Ft + e1) % Ftt) + T2_ % Ft) / g;
    vector const e2 = T2_ - r2 * Ft - r * r * Ftt;
    double const f2 = 2.0 * (e1 % e1 + d % e2);
    value_.overwrite(f, f1, f2, x, FVAL_OTHER);
    return value_;
}

bool VBL_SIDE_FIT_FUNCTION::flat(FVAL &v) const { return fabs(v.derivative()) < resabs * resnor; }

// ---- the measure over the square

VBL_INTERIOR_FIT_FUNCTION::VBL_INTERIOR_FIT_FUNCTION(VBL_SURF const &sur, int side, bs3_surface patch)
    : FUNC_2V(resabs, 5, 0), sur_(sur), side_(side) {
    replace_current_fval(new FVAL_2V(this, FVAL_2V_GENERAL));
    surface_owner copy;
    copy.s = bs3_surface_copy(patch);
    patch_surface_.reset(new spline(copy.s));
    copy.s = nullptr;
    bounded_patch_.reset(BSF_make_bounded_surface(patch_surface_.get(), par_box(interval(0, 1), interval(0, 1))));
    foot_.reset(new SVEC(bounded_patch_.get(), par_pos(0.5, 0.5), 99, 99));
}

VBL_INTERIOR_FIT_FUNCTION::~VBL_INTERIOR_FIT_FUNCTION() = default;

int VBL_INTERIOR_FIT_FUNCTION::evaluate(FVAL_2V &v) {
    par_pos const st = v.uv();
    double const s = st.u, t = st.v;
    // Derivatives are taken on the side facing the middle of the square, so that at s = 0 or t = 1
    // they come from inside it.
    evaluate_surface_quadrant const q = s < 0.5 ? (t < 0.5 ? evaluate_surface_above_above : evaluate_surface_above_below)
                                                : (t < 0.5 ? evaluate_surface_below_above : evaluate_surface_below_below);
    par_pos uv;
    position P;
    vector d1[2], d2[3];
    vector *d[2] = {d1, d2};
    int const got = sur_.st_evaluate(side_, st, uv, P, d, 2, q);
    if (got < 1) {
        // Nothing to measure outside the square.
        v.set_values(0.0, 0.0, 0.0, null, null, null, st);
        return 0;
    }
    foot_->overwrite(st, 99, 99);
    foot_->relax(P, 0);
    par_pos const f = foot_->uv();
    if (!(f.u >= 0.0 && f.u <= 1.0 && f.v >= 0.0 && f.v <= 1.0)) {
        // The perpendicular's foot lies on the patch's continuation beyond its square: the
        // nearest point of the patch itself is on the square's edge.
        par_pos const g = nearest_in_square(patch_surface_->sur(), P, f);
        position F;
        vector e1[2];
        bs3_surface_eval(g, patch_surface_->sur(), F, e1);
        vector const D = P - F;
        double const L = D.len();
        if (L > resabs * resabs) {
            // The rates of the distance to F as a fixed point: exact in the first order (F is
            // nearest), in the second where F is a corner of the square.
            double const sign = D % (e1[0] * e1[1]) < 0.0 ? -1.0 : 1.0;
            vector const e = D / L;
            double const es = e % d1[0], et = e % d1[1];
            double const fss = e % d2[0] + ((d1[0] % d1[0]) - es * es) / L;
            double const fst = e % d2[1] + ((d1[0] % d1[1]) - es * et) / L;
            double const ftt = e % d2[2] + ((d1[1] % d1[1]) - et * et) / L;
            v.set_values(sign * L, sign * es, sign * et, sign * fss, sign * fst, sign * ftt, st);
            return 1;
        }
    }
    double delta = 0.0;
    CURVATURE_MATRIX M;
    foot_->distance(P, delta, M);
    unit_vector const &N = M.N();
    double const fs = d1[0] % N, ft = d1[1] % N;
    // The distance changes with P at the rate N, and M gives the turning of N as P moves, hence
    // the two terms in each second derivative. If the surface gave no second derivatives or the
    // foot is not regular, they are set to null and the result is 0.
    if (got > 1 && foot_->regular()) {
        double const fss = d2[0] % N + d1[0] % (M % d1[0]);
        double const fst = d2[1] % N + d1[0] % (M % d1[1]);
        double const ftt = d2[2] % N + d1[1] % (M % d1[1]);
        v.set_values(delta, fs, ft, fss, fst, ftt, st);
        return 1;
    }
    v.set_values(delta, fs, ft, null, null, null, st);
    return 0;
}

// Puts two starts on either side of the box's centre along the gradient, scaled so that its larger
// component covers a quarter of the box. With fu = 2 and fv = -1, h is 0.125, so A lies at
// fractions (0.75, 0.375) and B at (0.25, 0.625). A zero gradient returns 0 and leaves A and B
// alone.
int vbl_fit_search_starts(par_box const &box, double fu, double fv, par_pos &A, par_pos &B) {
    double const big = fabs(fu) > fabs(fv) ? fabs(fu) : fabs(fv);
    if (big == 0.0)
        return 0;
    double const h = 0.25 / big;
    interval const &I = box.u_range(), &J = box.v_range();
    A = par_pos(I.interpolate(0.5 + fu * h), J.interpolate(0.5 + fv * h));
    B = par_pos(I.interpolate(0.5 - fu * h), J.interpolate(0.5 - fv * h));
    return 1;
}

// ---- the measures

double VBL_SURF::st_measure_side_fit(bs3_surface patch, int side, int edge, error_type &mode, double tol) const {
    if ((edge == 1 && boundary_degenerate((side + 1) % n_)) || (edge == 3 && boundary_degenerate(side)))
        return 0.0;
    bool const along_u = edge == 0 || edge == 1;
    int const spans = along_u ? bs3_surface_nspans_u(patch) : bs3_surface_nspans_v(patch);
    VBL_SIDE_FIT_FUNCTION fn(*this, side, patch, edge);
    double m = 0.0;
    // The function's values are squared distances, so the limits are squared too: small is the
    // square of a hundredth of tol. Where both ends of a piece are that small in value and
    // derivatives, the search is skipped and small stands for its maximum.
    double const tol2 = tol * tol, small = tol2 * 0.0001;
    auto is_small = [&](FVAL const &v) {
        return fabs(v.value()) < small && fabs(v.derivative()) < small && fabs(v.second_derivative()) < small;
    };
    auto largest = [&](FVAL const &p, FVAL const &q) {
        FVAL a(p), b(q);
        std::unique_ptr<FVAL> top(fn.find_maximum(a, b));
        fn.reset_abort();
        return top ? top->value() : (a.value() > b.value() ? a.value() : b.value());
    };
    for (int i = 0; i < spans; ++i) {
        interval const I = along_u ? bs3_surface_span_range_u(i, patch) : bs3_surface_span_range_v(i, patch);
        double const x0 = I.start_pt(), x1 = I.end_pt(), xm = I.mid_pt();
        FVAL const Fm(fn.fval(xm, 'L'));
        int const em = fn.foot_end();
        if (mode == error_mid_points) {
            if (Fm.value() > m)
                m = Fm.value();
            continue;
        }
        FVAL const F0(fn.fval(x0, 'R'));
        int const e0 = fn.foot_end();
        FVAL const F1(fn.fval(x1, 'L'));
        int const e1 = fn.foot_end();
        struct piece {
            FVAL const *a, *b;
            int ea, eb;
        } const pieces[2] = {{&F0, &Fm, e0, em}, {&Fm, &F1, em, e1}};
        for (auto const &e : pieces) {
            double candidate = small;
            if (!is_small(*e.a) || !is_small(*e.b)) {
                if (e.ea == e.eb) {
                    candidate = largest(*e.a, *e.b);
                } else {
                    // Where the nearest point leaves an end of the edge f bends sharply, which
                    // the search would take for the shape of the whole piece: search each side
                    // of that place apart.
                    double lo = e.a->t(), hi = e.b->t();
                    // The bisection keeps a place with the foot state of the piece's start at lo
                    // and one with another state at hi, so a change of state lies between them
                    // however far it narrows.
                    for (int k = 0; k < 60 && hi - lo > resnor; ++k) {
                        double const x = 0.5 * (lo + hi);
                        fn.fval(x, 'U');
                        (fn.foot_end() == e.ea ? lo : hi) = x;
                    }
                    FVAL const below(fn.fval(lo, 'U')), above(fn.fval(hi, 'U'));
                    candidate = fmax(largest(*e.a, below), largest(above, *e.b));
                }
            }
            if (candidate > m)
                m = candidate;
        }
        // A patch already over the tolerance needs no exact figure, so the remaining spans are
        // judged at their mid-points only. mode is a reference, so later measures given the same
        // variable take the short way too.
        if (mode == error_full_until_over && m > tol2)
            mode = error_mid_points;
    }
    return sqrt(m);
}

double VBL_SURF::st_measure_interior_fit(bs3_surface patch, int side, error_type &mode, double tol) const {
    VBL_INTERIOR_FIT_FUNCTION fn(*this, side, patch);
    double m = 0.0;
    int const nsu = bs3_surface_nspans_u(patch), nsv = bs3_surface_nspans_v(patch);
    auto take = [&]() {
        double const f = fabs(fn.current_fval()->value());
        if (f > m)
            m = f;
    };
    for (int i = 0; i < nsu; ++i) {
        interval const I = bs3_surface_span_range_u(i, patch);
        for (int j = 0; j < nsv; ++j) {
            interval const J = bs3_surface_span_range_v(j, patch);
            par_pos const centre(I.mid_pt(), J.mid_pt());
            FVAL_2V &at_centre = fn.fval(centre, par_vec(0.0, 0.0));
            if (mode == error_mid_points) {
                take();
                continue;
            }
            par_box const box(I, J);
            par_pos A, B;
            for (int k = 0; k < 3; ++k) {
                // The first round searches from the span's centre. Only if that search made no
                // step are A and B set and tried in the rounds k = 1 and k = 2.
                FVAL_2V &start = k == 0 ? at_centre : fn.fval(k == 1 ? A : B, par_vec(0.0, 0.0));
                bool const searched = !is_null_ref(start);
                if (searched)
                    fn.extreme_point(start, box);
                take();
                if (mode == error_full_until_over && m > tol)
                    mode = error_mid_points;
                if (k > 0)
                    continue;
                if (!searched || fn.relax_termination() != FN2_RELAX_NO_STEP)
                    break;
                // The search found no step: try again from either side of the centre along the
                // gradient there. Where the gradient vanishes there is no side to take.
                FVAL_2V &again = fn.fval(centre, par_vec(0.0, 0.0));
                if (is_null_ref(again))
                    break;
                if (!vbl_fit_search_starts(box, again.fu(), again.fv(), A, B))
                    break;
            }
        }
    }
    return m;
}

// ---- one patch

bs3_surface VBL_SURF::make_approximating_patch(int side, int nu, int nv, double &pos_err, double &norm_err_across,
                                               double &norm_err_along, int may_grow_u, int may_grow_v) const {
    if (nu < 2 || nv < 2)
        return nullptr;
    std::vector<double> ku((size_t)nu + 4), kv((size_t)nv + 4);
    // The interpolation parameters start at index 2 of the knot array, and each end value is then
    // tripled: nu = 4 gives 0, 0, 0, 1/3, 2/3, 1, 1, 1.
    for (int i = 0; i < nu; ++i)
        ku[i + 2] = i / (double)(nu - 1);
    for (int j = 0; j < nv; ++j)
        kv[j + 2] = j / (double)(nv - 1);
    ku[0] = ku[1] = ku[2];
    kv[0] = kv[1] = kv[2];
    ku[nu + 2] = ku[nu + 3] = ku[nu + 1];
    kv[nv + 2] = kv[nv + 3] = kv[nv + 1];

    std::vector<position> pts((size_t)nu * nv);
    std::vector<vector> Ds(2 * (size_t)nv), Dt(2 * (size_t)nu);
    vector twists[4];
    for (int j = 0; j < nv; ++j) {
        bool const t_end = j == 0 || j == nv - 1;
        for (int i = 0; i < nu; ++i) {
            bool const s_end = i == 0 || i == nu - 1;
            // An inner point needs only its position, a point on an edge also the derivative
            // across that edge, and a corner the mixed second derivative as well. A patch of 4 by
            // 4 points has 4, 8 and 4 of these.
            int const levels = (s_end ? 1 : 0) + (t_end ? 1 : 0);
            par_pos const st(ku[i + 2], kv[j + 2]);
            par_pos uv;
            position &P = pts[(size_t)j * nu + i];
            if (levels == 0) {
                st_evaluate(side, st, uv, P, nullptr, 0, evaluate_surface_unknown);
                continue;
            }
            vector d1[2], d2[3];
            vector *d[2] = {d1, d2};
            if (st_evaluate(side, st, uv, P, d, levels, evaluate_surface_unknown) < levels)
                return nullptr;
            // Ds holds the nv values for s = 0 and then the nv for s = 1, and Dt likewise nu
            // values for each end of t. In twists s counts first: (0, 0), (1, 0), (0, 1), (1, 1).
            if (s_end)
                Ds[(i == 0 ? 0 : nv) + j] = d1[0];
            if (t_end)
                Dt[(j == 0 ? 0 : nu) + i] = d1[1];
            if (levels == 2)
                twists[(i == 0 ? 0 : 1) + (j == 0 ? 0 : 2)] = d2[1];
        }
    }
    surface_owner patch;
    patch.s = bs3_surface_interp_knots(nu, nv, pts.data(), ku.data(), kv.data(), Ds.data(), Dt.data(), twists);
    if (patch.s == nullptr)
        return nullptr;
    // Stopping early is allowed only while both counts can still grow, since an overrun then leads
    // to a new patch. At the limit the full error is needed, because it is the one reported.
    error_type mode = may_grow_u && may_grow_v ? error_full_until_over : error_full;
    if (!is_null_ref(pos_err)) {
        // Each error argument brings in a tolerance and takes back the measured error, and a null
        // reference skips the measure. The list below is evaluated in order, so an overrun at edge
        // 0 shortens the two measures after it.
        double const tol = pos_err;
        pos_err = 0.0;
        double const e[3] = {st_measure_side_fit(patch.s, side, 0, mode, tol),
                             st_measure_side_fit(patch.s, side, 2, mode, tol),
                             st_measure_interior_fit(patch.s, side, mode, tol)};
        for (double x : e)
            if (x > pos_err)
                pos_err = x;
    }
    auto boundary_mode = [&](int may_grow) {
        return may_grow == 0 ? error_full : mode == error_mid_points ? error_mid_points : error_full_until_over;
    };
    if (!is_null_ref(norm_err_across)) {
        // m1 and m3 are separate copies, so an overrun on one side does not shorten the measure on
        // the other.
        error_type m1 = boundary_mode(may_grow_u);
        norm_err_across = st_measure_side_fit(patch.s, side, 1, m1, norm_err_across);
    }
    if (!is_null_ref(norm_err_along)) {
        error_type m3 = boundary_mode(may_grow_v);
        norm_err_along = st_measure_side_fit(patch.s, side, 3, m3, norm_err_along);
    }
    return patch.release();
}

// ---- the patches

int VBL_SURF::_output_start_count(double pos_tol, double norm_tol) const {
    _ensure_bounds();
    int c = 4;
    double const q = 1.0 / (384.0 * (pos_tol < norm_tol ? pos_tol : norm_tol));
    for (int i = 0; i < n_; ++i) {
        if (B(i).degenerate())
            continue;
        double t0 = 0.0, t1 = 0.0;
        std::unique_ptr<curve> cu(B(i).cur(t0, t1));
        if (cu == nullptr || !CUR_is_ellipse(*cu))
            continue;
        ellipse const &e = static_cast<ellipse const &>(*cu);
        if (e.radius_ratio != 1.0)
            continue;
        // The angle is halved because a patch covers half of a side. For a quarter circle of
        // radius 10 and a smaller tolerance of 1e-6, q is about 2604, the fourth root about 12.7
        // and k about 11.98, so the count is 11.
        double const k = sqrt(sqrt(q * e.major_axis.len())) * fabs(t1 - t0) / 2.0 + 2.0;
        int const ki = k >= max_points ? max_points : static_cast<int>(k);
        if (ki > c)
            c = ki;
    }
    return c > max_points ? max_points : c;
}

bs3_surf_def **VBL_SURF::make_output_surs(int &count, double &pos_tol, double &norm_tol) const {
    // Both tolerances come in as limits and go out as the errors reached. resnor is taken off here
    // and added back at the end, so that a patch which only just passes is still reported within
    // the limit.
    pos_tol = fabs(pos_tol);
    if (pos_tol < resabs)
        pos_tol = resabs;
    norm_tol = fabs(norm_tol);
    if (norm_tol < resabs / 100.0)
        norm_tol = resabs / 100.0;
    pos_tol -= resnor;
    norm_tol -= resnor;
    int const n = n_;
    if (n < 3)
        return nullptr;
    int const start = _output_start_count(pos_tol, norm_tol);
    patch_array made(n);
    std::vector<int> nus((size_t)n), nvs((size_t)n);
    double pos_all = 0.0, norm_all = 0.0;
    for (int a = 0; a < n; ++a) {
        // Each side starts where the one before ended, its counts exchanged: edge 0 of this
        // patch is edge 2 of that one.
        int nu = a == 0 ? start : nvs[a - 1], nv = a == 0 ? start : nus[a - 1];
        double pe = 0.0, ea = 0.0, el = 0.0;
        for (;;) {
            // The errors are set again on each pass because the call reads them as tolerances and
            // overwrites them. If no patch could be made they come back unchanged, which ends the
            // loop.
            pe = pos_tol;
            ea = el = norm_tol;
            made.replace(a, make_approximating_patch(a, nu, nv, pe, ea, el, nu != max_points, nv != max_points));
            int nu1 = nu, nv1 = nv;
            // A position error raises both counts, an error along a side only the count in that
            // side's direction: edge 1 runs along u, edge 3 along v. The loop must end, since a
            // count that changes rises by at least one and stops at max_points, even with the
            // tolerance not met.
            if (pe > pos_tol || ea > norm_tol)
                nu1 = grown(nu, fmax(pe / pos_tol, ea / norm_tol));
            if (pe > pos_tol || el > norm_tol)
                nv1 = grown(nv, fmax(pe / pos_tol, el / norm_tol));
            if (nu1 == nu && nv1 == nv)
                break;
            nu = nu1;
            nv = nv1;
        }
        nus[a] = nu;
        nvs[a] = nv;
        pos_all = fmax(pos_all, pe);
        norm_all = fmax(norm_all, fmax(ea, el));
    }
    // The shared edges get the larger count of their two patches.
    for (int a = n - 1; a >= 1; --a)
        if (nvs[a - 1] < nus[a]) {
            // nus[a] began as nvs[a - 1] and could only grow, so the earlier patch is the one that
            // lags. It is made again without error arguments, and the totals keep the errors
            // measured before.
            nvs[a - 1] = nus[a];
            made.replace(a - 1, make_approximating_patch(a - 1, nus[a - 1], nvs[a - 1]));
        }
    if (nus[0] < nvs[n - 1]) {
        nus[0] = nvs[n - 1];
        made.replace(0, make_approximating_patch(0, nus[0], nvs[0]));
    }
    // The array is allocated before any patch leaves made, so the patches are still freed if the
    // allocation throws. Afterwards the caller owns the array and the patches.
    bs3_surf_def **out = new bs3_surf_def *[n];
    for (int a = 0; a < n; ++a) {
        out[a] = made.p[a];
        made.p[a] = nullptr;
    }
    count = n;
    pos_tol = pos_all + resnor;
    norm_tol = norm_all + resnor;
    return out;
}

// ---- the application's patch maker

namespace {

bs3_surf_def **vbl_output_surfaces(spl_sur const *definition, int &count, double &tol1, double &tol2) {
    VBL_SURF const *blend = dynamic_cast<VBL_SURF const *>(definition);
    if (blend == nullptr)
        return nullptr;
    return blend->make_output_surs(count, tol1, tol2);
}

// The constructor runs when this file's static objects are initialised, so the function is
// registered without an explicit call from elsewhere.
struct output_surfaces_registration {
    output_surfaces_registration() { set_vbl_output_surfaces_function(vbl_output_surfaces); }
} const registration;

}  // namespace
