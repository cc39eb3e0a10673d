/*
 * Measures how far the surface foot of a curve point lies from one boundary, and uses the zeros of
 * that measure to trim coincident stretches of the curve/surface intersector. cs_fval solves for
 * the foot's parameter rates, with singular_rates taking over on a degenerate side, and turns them
 * into a value with up to two derivatives. The root search works on those values and asks
 * coincident_region whether the curve runs along the boundary between two zeros.
 * CSI::split_at_boundaries builds one such function for each stretch and boundary;
 * split_coincidence_at_boundary then walks its roots in order, shortening, dividing or removing
 * the stretch.
 */
#include "intersct/kernint/cusf/boundary_function.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/cusf/csi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

// A null b is accepted here and gives a null surface, but evaluation and coincident_region need a
// real boundary.
BOUNDARY_FUNCTION::BOUNDARY_FUNCTION(BOUNDARY *b, BOUNDED_CURVE *bc, double tol)
    : CS_FUNCTION(bc, b ? b->bsf() : nullptr, tol), bdry_(b) {}

BOUNDARY_FUNCTION::BOUNDARY_FUNCTION(BOUNDARY_FUNCTION const &other) : CS_FUNCTION(other), bdry_(other.bdry_) {}

BOUNDARY_FUNCTION &BOUNDARY_FUNCTION::operator=(BOUNDARY_FUNCTION const &other) {
    if (this != &other) {
        CS_FUNCTION::operator=(other);
        bdry_ = other.bdry_;
    }
    return *this;
}

BOUNDARY_FUNCTION::~BOUNDARY_FUNCTION() {}

namespace {

// The rates of the foot's parameters along the curve at a singular foot, from the natural
// coordinates of the degenerate side it lies on; null where they cannot be found.
void singular_rates(CVEC &c, SVEC &s, double &du, double &dv, double &ddu, double &ddv) {
    // Without a degenerate side there is no natural frame to work in, so the four rates keep the
    // null the caller gave them.
    DEGENERATE_BOUNDARY *D = s.degenerate_boundary();
    if (!D)
        return;
    // In the ordinary case P_r vanishes on the side and P_rs fixes the r rate. For
    // SVEC_SINGULAR_SECOND the solution uses P_rss instead, which appears one order later, so four
    // derivatives are needed rather than three.
    bool const type4 = s.type() == SVEC_SINGULAR_SECOND;
    s.prepare_data(type4 ? 4 : 3);
    vector Pr, Ps, Prr, Prs, Pss, Prrr, Prrs, Prss, Psss, Prrrr, Prrrs, Prrss, Prsss, Pssss;
    int n = type4 ? D->natural_derivs(s, Pr, Ps, Prr, Prs, Pss, Prrr, Prrs, Prss, Psss, Prrrr, Prrrs, Prrss, Prsss,
                                      Pssss)
                  : D->natural_derivs(s, Pr, Ps, Prr, Prs, Pss, Prrr, Prrs, Prss, Psss);
    // The curve may supply fewer derivatives than the surface; the smaller count decides how many
    // rates can be found.
    int const nc = c.prepare_data(n);
    if (nc < n)
        n = nc;
    // With P_r zero, the chain rule leaves c' = s1 P_s, so s1 = (c'.c') / (c'.P_s). For c' =
    // (2,0,0) and P_s = (1,0,0) this is 4 / 2 = 2. A curve that stands still or runs square to P_s
    // gives no usable divisor, and the rates stay null.
    vector const c1 = c.Pt();
    double const m = c1 % Ps;
    if (fabs(m) <= resnor * resnor)
        return;
    double const s1 = (c1 % c1) / m;
    vector const c2 = n > 1 ? c.Ptt() : vector(0, 0, 0);
    if (!type4) {
        // X and Y are dual to P_rs and P_s: X.P_rs = det and X.P_s = 0, while Y.P_s = det and
        // Y.P_rs = 0. Dotting with them separates the two unknowns in W = 2 r1 s1 P_rs + s2 P_s,
        // the second derivative of the curve less its known part.
        double const E = Prs % Prs, F = Ps % Prs, G = Ps % Ps, det = E * G - F * F;
        vector const X = G * Prs - F * Ps, Y = E * Ps - F * Prs;
        vector const W = c2 - (s1 * s1) * Pss;
        if (det == 0)
            return;
        double const r1 = (X % W) / (2 * s1 * det);
        par_vec const d = D->rs_to_uv(par_vec(r1, s1));
        du = d.u;
        dv = d.v;
        if (n > 2) {
            double const s2 = (Y % W) / det;
            // The third derivative with its known terms removed is 3 s1 r2 P_rs + s3 P_s; X drops
            // the s3 part and leaves r2.
            vector const Z = c.Pttt() - (3 * r1 * s2) * Prs - (3 * s1 * s2) * Pss - (3 * r1 * r1 * s1) * Prrs -
                             (3 * r1 * s1 * s1) * Prss - (s1 * s1 * s1) * Psss;
            double const r2 = (X % Z) / (3 * s1 * det);
            par_vec const dd = D->rs_to_uv(par_vec(r2, s2));
            ddu = dd.u;
            ddv = dd.v;
        }
        return;
    }
    if (n <= 2)
        return;
    // P_rs contributes nothing here, so the second derivative gives only s2; r1 first shows in the
    // third, with factor 3 s1 s1 on P_rss. That is why fewer than three derivatives end the work
    // with no rates at all.
    double const s2 = ((c2 - (s1 * s1) * Pss) % c1) / m;
    double const E = Prss % Prss, F = Ps % Prss, G = Ps % Ps, det = E * G - F * F;
    vector const X = G * Prss - F * Ps;
    vector const Z = c.Pttt() - (3 * s1 * s2) * Pss - (s1 * s1 * s1) * Psss;
    if (det == 0)
        return;
    double const r1 = (X % Z) / (3 * s1 * s1 * det);
    par_vec const d = D->rs_to_uv(par_vec(r1, s1));
    du = d.u;
    dv = d.v;
    if (n > 3) {
        double const s3 = ((E * Ps - F * Prss) % Z) / det;
        // Same scheme one order up: with the known terms taken off, r2 remains with factor 6 s1 s1
        // on P_rss. s3 has to be found first because it enters through the P_ss term.
        vector const Z4 = c.Ptttt() - (s1 * s1 * s1 * s1) * Pssss - (4 * r1 * s1 * s1 * s1) * Prsss -
                          (6 * r1 * r1 * s1 * s1) * Prrss - (12 * r1 * s1 * s2) * Prss - (6 * s1 * s1 * s2) * Psss -
                          (3 * s2 * s2) * Pss - (4 * s1 * s3) * Pss;
        double const r2 = (X % Z4) / (6 * s1 * s1 * det);
        par_vec const dd = D->rs_to_uv(par_vec(r2, s2));
        ddu = dd.u;
        ddv = dd.v;
    }
}

}  // namespace

// Moves s when the foot is singular, so a caller that must keep its foot passes a copy. The answer
// refers to the member cs_val_, which the next evaluation overwrites; copy() what has to last.
CS_FVAL &BOUNDARY_FUNCTION::cs_fval(CVEC &c, SVEC &s) {
    s.prepare_data(2, -1);
    // The rates below treat curve point and foot as the same point of the surface, which only
    // holds when the two are close.
    if ((c.P() - s.P()).len() > 2 * epsilon()) {
        abort(FUN_ABORT_RETRY);
        return NULL_REF;
    }
    double du = null, dv = null, ddu = null, ddv = null;
    if (s.regular()) {
        c.prepare_data(2);
        vector const &Pu = s.Pu(), &Pv = s.Pv();
        // Tangential part of c' = du P_u + dv P_v, solved through the first fundamental form. X
        // and Y are again dual vectors: X.P_u = det and X.P_v = 0.
        double const E = Pu % Pu, F = Pu % Pv, G = Pv % Pv;
        double det = E * G - F * F;
        if (det < resnor) {
            // The squared cross product equals EG - FF but avoids the cancellation. For P_u =
            // (1,0,0), P_v = (1,0.001,0) the subtraction is 1.000001 - 1, while the product gives
            // 0.001 squared directly. The floor keeps the divisions below finite.
            det = (Pu * Pv).len_sq();
            if (det < resnor * resnor)
                det = resnor * resnor;
        }
        vector const X = G * Pu - F * Pv, Y = E * Pv - F * Pu;
        vector const &c1 = c.Pt();
        du = (X % c1) / det;
        dv = (Y % c1) / det;
        // What remains of c'' after the surface's own second-order terms is ddu P_u + ddv P_v plus
        // a normal part, which X and Y ignore.
        vector const W = c.Ptt() - (du * du) * s.Puu() - (2 * du * dv) * s.Puv() - (dv * dv) * s.Pvv();
        ddu = (X % W) / det;
        ddv = (Y % W) / det;
    } else {
        if (s.badly_singular()) {
            abort(FUN_ABORT_RETRY);
            return NULL_REF;
        }
        vector const sd = s.singular_direction();
        c.prepare_data(1);
        // On a collapsed side many parameters share one point, so the foot's parameters are chosen
        // to suit the curve's direction; side is 1 when the curve runs against the singular
        // direction. The choice can fall outside the surface's range and is then brought back to
        // the nearest parameters in it.
        if (!VEC_parallel(c.Pt(), sd, resnor)) {
            int const side = (c.T() % sd) < 0 ? 1 : 0;
            s.parametrise_singular(c, side);
            BOUNDED_SURFACE *bs = bsf();
            if (!s.uv_unset() && !(s.uv() << bs->range()))
                s.overwrite(par_box_nearpoint(bs->range(), s.uv()), 99, 99);
        }
        singular_rates(c, s, du, dv, ddu, ddv);
    }

    BOUNDARY *B = bdry_;
    bool const have1 = du != null && dv != null;
    bool const have2 = have1 && ddu != null && ddv != null;
    par_vec const duv(have1 ? du : 0.0, have1 ? dv : 0.0), dduv(have2 ? ddu : 0.0, have2 ? ddv : 0.0);
    double d1 = null, d2 = null;
    par_pos const uv = s.uv();
    // Only the derivatives the known rates support are asked for; the others stay null and so do
    // f1 and f2.
    double const d = have2   ? B->distance(uv, duv, dduv, d1, d2)
                     : have1 ? B->distance(uv, duv, NULL_REF, d1, NULL_REF)
                             : B->distance(uv);
    vector Pr, Ps, Prr, Prs, Pss, Prrr, Prrs, Prss, Psss;
    int const n = B->natural_derivs(s, Pr, Ps, Prr, Prs, Pss, Prrr, Prrs, Prss, Psss);
    // k, the length of P_s, turns the parameter distance d into a length in space: d = 0.5 with k
    // = 4 gives f = 2.
    double const k = Ps.len();
    double const f = d * k;
    double f1 = null, f2 = null;
    if (n >= 2 && have1) {
        par_vec const rs1 = B->uv_to_rs(duv);
        // H is the derivative of P_s along the curve, so L = k' = P_s.H / k. The product rule then
        // gives f' = d'k + dk' and f'' = d''k + 2d'k' + dk''.
        vector const H = rs1.u * Prs + rs1.v * Pss;
        double L;
        vector w(0, 0, 0), w1(0, 0, 0);
        // P_s has no direction of its own when its length vanishes, so dividing by k is replaced
        // by a dot product with the limit direction w. w1 is the rate of w, needed for the second
        // derivative.
        bool const singular = k < resabs;
        if (!singular) {
            L = (Ps % H) / k;
        } else {
            // The limit of P_s's direction at the collapsed side, from that side's own frame.
            DEGENERATE_BOUNDARY *D = s.degenerate_boundary();
            if (D) {
                vector Rr, Rs;
                w = D->R(s, Rr, Rs);
                vector Ru, Rv, Rbr, Rbs;
                D->drs_to_duv(Rr, Rs, Ru, Rv);
                B->duv_to_drs(Ru, Rv, Rbr, Rbs);
                w1 = rs1.u * Rbr + rs1.v * Rbs;
            }
            L = H % w;
        }
        f1 = d1 * k + d * L;
        if (n >= 3 && have2) {
            par_vec const rs2 = B->uv_to_rs(dduv);
            vector const H1 = (rs1.u * rs1.u) * Prrs + (2 * rs1.u * rs1.v) * Prss + (rs1.v * rs1.v) * Psss +
                              rs2.u * Prs + rs2.v * Pss;
            // The regular branch is k'' from differentiating k k' = P_s.H once more: (H.H + P_s.H1
            // - k'k') / k.
            double const L1 = singular ? H1 % w + H % w1 : (H.len_sq() + H1 % Ps - L * L) / k;
            f2 = d2 * k + 2 * d1 * L + d * L1;
        }
    }
    cs_val_.overwrite_cs(c, s, f, f1, f2, FVAL_OTHER);
    return cs_val_;
}

bool BOUNDARY_FUNCTION::coincident_region(FVAL &a, FVAL &b) {
    CS_FVAL &A = static_cast<CS_FVAL &>(a);
    CS_FVAL &Bv = static_cast<CS_FVAL &>(b);
    double const e = epsilon();
    CVEC &ca = A.cvec(), &cb = Bv.cvec();
    double const dist2 = (ca.P() - cb.P()).len_sq();
    // A null derivative does not count as small.
    auto small_slope = [](FVAL &v) {
        double const s = v.derivative();
        return s != null && -0.0001 < s && s < 0.0001;
    };
    double const dt = (double)cb.t() - (double)ca.t();
    // Too short a stretch is no coincidence. Ends under 1 e apart qualify as short; ends 5 e apart
    // only if at least one slope is not small. The dt tests keep a nearly closed curve from being
    // taken for a short one, as its ends meet in space although the parameter run is long.
    if (dist2 < 100 * e * e && (dist2 < e * e || !small_slope(a) || !small_slope(b)) && (dt * ca.Pt()).len() < 10 * e &&
        (dt * cb.Pt()).len() < 10 * e)
        return false;
    if (!zero(a) || !zero(b))
        return false;
    double const P = period();
    bool const whole_period = P != null && dt > P - resnor;
    BOUNDARY *K = bdry_;
    BOUNDED_CURVE *bc = bcu();
    double const ell = K->r_range().length();
    par_dir const ax = K->r_axis();
    // Whether the foot lies strictly inside the boundary segment; the nearer end when it does.
    auto inside_segment = [&](CS_FVAL &v, par_pos &nearer) {
        // ra and rb are measured along the boundary from its two ends. On a segment of length 10,
        // a foot at 3 has ra = 3 and rb = 7, so it is inside and uv0 is the nearer end.
        par_pos const uv = v.svec().uv();
        double const ra = (uv.u - K->uv0().u) * ax.u + (uv.v - K->uv0().v) * ax.v;
        double const rb = (K->uv1().u - uv.u) * ax.u + (K->uv1().v - uv.v) * ax.v;
        nearer = ra < rb ? K->uv0() : K->uv1();
        return ra > resnor && ra < ell + resnor && rb > resnor && rb < ell + resnor;
    };
    // A coincidence has to begin where the curve or the boundary segment begins, unless the value
    // is flat there. A start in the interior of both, farther than e from the segment's nearer
    // end, is refused. Over a whole period there are no ends to test.
    if (!whole_period && !flat(a)) {
        CVEC s0(bc, bc->start(), 0);
        if (ca.t() > bc->start() + resnor && (ca.P() - s0.P()).len() > e) {
            par_pos nearer;
            if (inside_segment(A, nearer)) {
                SVEC end(bsf(), nearer, 99, 99);
                if ((ca.P() - end.P()).len() > e)
                    return false;
            }
        }
    }
    if (!whole_period && !flat(b)) {
        CVEC s1(bc, bc->end(), 0);
        if (cb.t() < bc->end() - resnor && (cb.P() - s1.P()).len() > e) {
            par_pos nearer;
            if (inside_segment(Bv, nearer)) {
                SVEC end(bsf(), nearer, 99, 99);
                if ((cb.P() - end.P()).len() > e)
                    return false;
            }
        }
    }
    // Zeros at both ends do not prove the part between; the crawl from a has to arrive at b.
    FVAL *out = nullptr;
    return crawl(a, b, out) == FUN_CRAWL_REACHED;
}

// ---- cutting the intersector's coincident stretches

void CSI::split_at_boundaries() {
    BOUNDED_SURFACE *bs = bsf();
    if (!bs)
        return;
    int const nb = bs->number_of_parametric_boundaries();
    for (int i = 0; i < nb; ++i) {
        BOUNDARY *b = bs->boundary(i);
        if (!b || b->periodic())
            continue;
        CSI_ROOT *next = nullptr;
        for (CSI_ROOT *R = first_csi_root(); R; R = next) {
            // Read before the split, which may remove R from the list.
            next = R->next_root();
            if (!R->coi_end())
                continue;
            BOUNDARY_FUNCTION G(b, bcu(), epsilon());
            split_coincidence_at_boundary(R, G);
        }
    }
}

namespace {

// The side kind of a value: 0 positive, 1 otherwise.
int side_of(FVAL const &v) { return v.value() <= 0 ? 1 : 0; }

}  // namespace

// Answers 0 when the stretch is left as it was for want of a value or a root, and 1 once it was
// removed or its roots were walked.
int CSI::split_coincidence_at_boundary(CSI_ROOT *R, BOUNDARY_FUNCTION &G) {
    BOUNDED_SURFACE *bs = bsf();
    BOUNDARY *b = G.boundary();
    // The side kind that lies off the surface: positive values when the surface is on the
    // boundary's left, the others when it is not.
    int const out = b->sf_on_left() ? 0 : 1;
    CS_FVAL *S = R->value();
    CS_FVAL *T = R->coi_end();
    std::unique_ptr<FVAL> S_copy, T_copy;
    auto strictly_inside = [&](CS_FVAL *v) {
        int i1 = -1, i2 = -1;
        return bs->on_boundary(v->svec(), i1, i2, resnor) == BSF_INSIDE;
    };
    bool const in_s = R->fuzzy_low() != null && strictly_inside(S);
    bool const in_t = R->fuzzy_high() != null && strictly_inside(T);
    if (in_s || in_t) {
        prepare_interval(*S, *T, 1);
        if (in_s) {
            FVAL &v = fval(R->fuzzy_low(), 'U');
            // If the evaluation fails the original end stays in use. The abort is cleared either
            // way so that later evaluations can run.
            if (!aborted() && !is_null_ref(v)) {
                S_copy.reset(v.copy());
                S = static_cast<CS_FVAL *>(S_copy.get());
            }
            reset_abort();
        }
        if (in_t) {
            FVAL &v = fval(R->fuzzy_high(), 'U');
            if (!aborted() && !is_null_ref(v)) {
                T_copy.reset(v.copy());
                T = static_cast<CS_FVAL *>(T_copy.get());
            }
            reset_abort();
        }
    }
    std::unique_ptr<FVAL> GA, GB;
    {
        // Evaluated on copies, since cs_fval may move a singular foot and the root's own values
        // must not change here.
        CVEC c(S->cvec());
        SVEC s(S->svec());
        CS_FVAL &g = G.cs_fval(c, s);
        if (is_null_ref(g))
            return 0;
        GA.reset(g.copy());
    }
    {
        CVEC c(T->cvec());
        SVEC s(T->svec());
        CS_FVAL &g = G.cs_fval(c, s);
        if (is_null_ref(g))
            return 0;
        GB.reset(g.copy());
    }
    G.seek(*static_cast<CURVE_FVAL *>(GA.get()), *static_cast<CURVE_FVAL *>(GB.get()), 0);
    if (!G.first_root()) {
        // With no crossing the stretch lies on one side, and its start tells which. A start
        // exactly on the boundary decides nothing, so the stretch is kept.
        if (GA->value() != 0 && side_of(*GA) == out) {
            remove_root(R);
            return 1;
        }
        return 0;
    }

    // Q is the piece being trimmed, and pending holds the old end while the curve is off the
    // surface. Take a stretch from 0 to 10 that is outside between 3 and 6: the root at 3 cuts Q
    // to 0..3 and sets pending to 10, and the root at 6 makes a new piece 6..10.
    CSI_ROOT *Q = R;
    int running = side_of(*GA);
    std::unique_ptr<FVAL> pending, saved_start;
    for (ROOT *g = G.first_root(); g; g = g->next()) {
        CS_FVAL *gv = static_cast<CS_FVAL *>(g->fval());
        std::unique_ptr<FVAL> V;
        {
            CVEC c(gv->cvec());
            SVEC s(gv->svec());
            CS_FVAL &v = cs_fval(c, s);
            // A root counts only if the intersector also has a zero there; otherwise V stays empty
            // and the root just updates the running side.
            if (!is_null_ref(v) && zero(v))
                V.reset(v.copy());
        }
        if (V) {
            // Where a root has no known type, the side is taken from its neighbours: the previous
            // root's leave type or the start value before it, the next root's entry type or the
            // end value after it.
            bool const entering = g->entry_type() == out || (g->entry_type() == ROOT_UNKNOWN && running == out);
            int const next_side = g->next() ? (int)g->next()->entry_type() : side_of(*GB);
            bool const leaving = g->leave_type() == out || (g->leave_type() == ROOT_UNKNOWN && next_side == out);
            std::unique_ptr<FVAL> E;
            if (leaving) {
                // If the curve runs along the boundary from this root, the piece ends where that
                // run ends. E is made before the entering step, which may hand V over to a new
                // root.
                if (CS_FVAL *ge = static_cast<CS_FVAL *>(g->coi_region())) {
                    CVEC c(ge->cvec());
                    SVEC s(ge->svec());
                    CS_FVAL &v = cs_fval(c, s);
                    if (!is_null_ref(v))
                        E.reset(v.copy());
                }
                if (!E)
                    E.reset(V->copy());
            }
            if (entering) {
                if (pending) {
                    CSI_ROOT *n = static_cast<CSI_ROOT *>(new_root(V.get(), pending.get()));
                    V.release();
                    pending.release();
                    n->set_types(ROOT_ZERO, Q->leave_type());
                    add_root(Q, n);
                    n->classify_entry(null);
                    Q = n;
                } else {
                    // Nothing was cut off before, so the stretch began outside and its start moves
                    // up to V. The first start is kept for the slope test below.
                    if (!saved_start)
                        saved_start.reset(S->copy());
                    if (Q->value()->is_tangent())
                        V->set_type(FVAL_TANGENT);
                    *Q->value() = *V;
                    if (Q->entry_type() == ROOT_UNKNOWN)
                        Q->classify_entry(null);
                }
            }
            if (leaving) {
                pending.reset(T->copy());
                if (Q->coi_end())
                    *Q->coi_end() = *E;
                if (Q->leave_type() == ROOT_UNKNOWN)
                    Q->classify_leave(null);
            }
            if (Q->coi_end() && fvals_equal(*Q->value(), *Q->coi_end())) {
                // The stretch shrank to a point.
                if (!Q->value()->is_tangent()) {
                    // Slopes of opposite sign on the two sides, such as -0.2 and 0.3, mark the
                    // point as tangent. The original ends are used because the trimmed ones have
                    // become the same point; a null slope leaves the type alone.
                    FVAL *before = saved_start ? saved_start.get() : Q->value();
                    FVAL *after = pending ? pending.get() : Q->value();
                    double const s0 = before->derivative(), s1 = after->derivative();
                    if (s0 != null && s1 != null && s0 * s1 < 0)
                        Q->value()->set_type(FVAL_TANGENT);
                }
                Q->remove_coi_region();
            }
        }
        running = g->leave_type();
    }
    return 1;
}
