#include "intersct/kernint/extend/ext_int_cur_march.h"

#include <math.h>



#include <memory>

#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/march/surf_func.h"
#include "intersct/kernint/march/surf_fval.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace ext_march {

request plan(int_cur &ic, interval const &N, interval const &R, double eps, bool singular_lo,
             bool singular_hi) {
    interval const safe = int_cur_extension::safe(ic);
    double const s0 = N.start_pt(), e0 = N.end_pt();
    request q;
    // An unbounded end of the request asks for nothing there.
    q.ds = R.unbounded_below() ? 0.0 : R.start_pt() - s0;
    q.de = R.unbounded_above() ? 0.0 : R.end_pt() - e0;
    q.lo_blocked = singular_lo || (safe.bounded_below() && safe.start_pt() > s0);
    q.hi_blocked = singular_hi || (safe.bounded_above() && safe.end_pt() < e0);
    q.ext_lo = !q.lo_blocked && q.ds < 0.0;
    q.ext_hi = !q.hi_blocked && q.de > 0.0;
    // Every real extension is at least eps (0.001 of the length at entry).
    if (q.ds >= -resnor)
        q.ds = 0.0;
    else if (q.ds > -eps)
        q.ds = -eps;
    if (q.de <= resnor)
        q.de = 0.0;
    else if (q.de < eps)
        q.de = eps;
    return q;
}

namespace {

// One range of an extended box: ends that did not come back keep those of the box before,
// with status 0 there.
interval settled(interval const &got, interval const &before, extension_info &rec) {
    if (got.empty()) {
        set_extension_statuses(rec, 0, 0);
        return before;
    }
    double lo, hi;
    if (got.bounded_below()) {
        lo = got.start_pt();
    } else {
        lo = before.start_pt();
        if (!is_null_ref(rec))
            rec.set_start_status(0);
    }
    if (got.bounded_above()) {
        hi = got.end_pt();
    } else {
        hi = before.end_pt();
        if (!is_null_ref(rec))
            rec.set_end_status(0);
    }
    return interval(lo, hi);
}

interval widened(interval const &r) {
    double const m = min_half_width();
    if (r.finite() && !r.empty() && r.length() < m)
        return interval(r.start_pt() - m, r.start_pt() + m);
    return r;
}

// A piece's first and last points, evaluated without a side preference.
void piece_ends(int_cur const &Q, interval const &qr, position &Q0, position &Q1) {
    Q.evaluate(qr.start_pt(), Q0, nullptr, 0, evaluate_curve_unknown);
    Q.evaluate(qr.end_pt(), Q1, nullptr, 0, evaluate_curve_unknown);
}

void delete_curve(bs3_curve c) { bs3_curve_delete(c); }
void delete_curve(bs2_curve c) { bs2_curve_delete(c); }

// The curve remade from its control points once edit(pts, n) has changed them (false: it is
// left as it was); the degree, weights, knots and form stay.
template <class C, class Edit, class To, class From>
void remade(C &c, Edit edit, To to_array, From from_ctrlpts) {
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *pts = nullptr;
    double *weights = nullptr, *knots = nullptr;
    to_array(c, degree, rational, form, n, pts, weights, nk, knots);
    std::unique_ptr<position[]> own_pts(pts);
    std::unique_ptr<double[]> own_w(weights), own_k(knots);
    if (!edit(pts, n))
        return;
    C moved = from_ctrlpts(degree, rational, form == 1 ? 1 : 0, form == 2 ? 1 : 0, n, pts, weights, 0.0, nk, knots, 0.0);
    if (moved) {
        C old = c;
        c = moved;
        delete_curve(old);
    }
}

// The piece's parameter curve moved by whole periods of its periodic surface so that its
// point at tq is the definition's at td: a piece traced across a seam then joins.
void align_pcurve(bs2_curve &q, bs2_curve d, surface const *S, double tq, double td) {
    if (q == nullptr || d == nullptr || S == nullptr)
        return;
    double const pu = S->periodic_u() ? S->param_period_u() : 0.0;
    double const pv = S->periodic_v() ? S->param_period_v() : 0.0;
    par_pos const a = bs2_curve_position(td, d), b = bs2_curve_position(tq, q);
    double const du = pu > 0.0 ? pu * floor((a.u - b.u) / pu + 0.5) : 0.0;
    double const dv = pv > 0.0 ? pv * floor((a.v - b.v) / pv + 0.5) : 0.0;
    if (du == 0.0 && dv == 0.0)
        return;
    remade(
        q,
        [&](position *pts, int n) {
            for (int i = 0; i < n; ++i)
                pts[i] = position(pts[i].x() + du, pts[i].y() + dv, 0.0);
            return true;
        },
        bs2_curve_to_array, bs2_curve_from_ctrlpts);
}

// The first (at_end: last) control point moved onto target: a piece whose end lies within the
// fit tolerance of the definition's approximation then joins it. Rational weights stay.
template <class C, class To, class From>
void snap(C &c, position const &target, bool at_end, To to_array, From from_ctrlpts) {
    if (c == nullptr)
        return;
    remade(
        c,
        [&](position *pts, int n) {
            if (n < 2)
                return false;
            pts[at_end ? n - 1 : 0] = target;
            return true;
        },
        to_array, from_ctrlpts);
}

bs3_curve bs3_from(int d, int r, int cl, int pe, int n, position const *p, double const *w, double pt, int nk,
                   double const *k, double kt) {
    return bs3_curve_from_ctrlpts(d, r, cl, pe, n, p, w, pt, nk, k, kt);
}

// The piece's ends made to meet the definition's where it joins: its approximation's and its
// parameter curves' end points become the definition's (when they lie within the fit tolerance).
void meet(int_cur &Q, int_cur &ic, double tq, double td, bool piece_at_end) {
    double const f = fmax(int_cur_extension::fitol(ic), int_cur_extension::fitol(Q));
    double const tol = 10.0 * fmax(f, resabs);
    bs3_curve const dc = int_cur_extension::cur(ic);
    bs3_curve &qc = int_cur_extension::cur(Q);
    if (dc && qc) {
        position const target = bs3_curve_position(td, dc);
        if ((bs3_curve_position(tq, qc) - target).len() <= tol)
            snap(qc, target, piece_at_end, bs3_curve_to_array, bs3_from);
    }
    for (int k = 0; k < 2; ++k) {
        bs2_curve const dp = k ? int_cur_extension::pcur2(ic) : int_cur_extension::pcur1(ic);
        bs2_curve &qp = k ? int_cur_extension::pcur2(Q) : int_cur_extension::pcur1(Q);
        surface const *S = k ? int_cur_extension::surf2(ic) : int_cur_extension::surf1(ic);
        if (!dp || !qp || !S)
            continue;
        par_pos const a = bs2_curve_position(td, dp), b = bs2_curve_position(tq, qp);
        if ((S->eval_position(a) - S->eval_position(b)).len() <= tol && (a - b).len() < 0.1)
            snap(qp, position(a.u, a.v, 0.0), piece_at_end, bs2_curve_to_array, bs2_curve_from_ctrlpts);
    }
}

// Both parameter curves of the piece aligned with the definition's.
void align_pcurves(int_cur &Q, int_cur &ic, double tq, double td) {
    align_pcurve(int_cur_extension::pcur1(Q), int_cur_extension::pcur1(ic), int_cur_extension::surf1(ic), tq, td);
    align_pcurve(int_cur_extension::pcur2(Q), int_cur_extension::pcur2(ic), int_cur_extension::surf2(ic), tq, td);
}

// The surface points of the parameter curve lie near the approximation along the range.
bool follows(int_cur &ic, bs2_curve p, bool first) {
    surface const *S = first ? int_cur_extension::surf1(ic) : int_cur_extension::surf2(ic);
    bs3_curve c = int_cur_extension::cur(ic);
    if (S == nullptr || c == nullptr)
        return true;
    double const f = int_cur_extension::fitol(ic);
    double const tol = 10.0 * (f > resfit ? f : resfit);
    interval const N = ic.param_range();
    for (int i = 0; i <= 16; ++i) {
        double const t = N.start_pt() + N.length() * i / 16;
        if ((S->eval_position(bs2_curve_position(t, p)) - bs3_curve_position(t, c)).len() > tol)
            return false;
    }
    return true;
}

// The parameter curves made to run over the curve's range: one reaching beyond it is cut to
// it; one that does not cover it (a join that did not meet in the parameter plane) is dropped,
// the surfaces then answer for it.
void fit_pcurves(int_cur &ic) {
    interval const N = ic.param_range();
    for (bs2_curve *p : {&int_cur_extension::pcur1(ic), &int_cur_extension::pcur2(ic)}) {
        if (*p == nullptr)
            continue;
        interval const r = bs2_curve_range(*p);
        bool const covers = r.start_pt() <= N.start_pt() + resnor && r.end_pt() >= N.end_pt() - resnor;
        bool const beyond = r.start_pt() < N.start_pt() - resnor || r.end_pt() > N.end_pt() + resnor;
        bs2_curve cut = nullptr;
        if (covers && !beyond && follows(ic, *p, p == &int_cur_extension::pcur1(ic)))
            continue;
        if (covers && follows(ic, *p, p == &int_cur_extension::pcur1(ic)))
            cut = bs2_curve_subset(*p, N);
        bs2_curve_delete(*p);
        *p = cut;
    }
}

}  // namespace

double min_half_width() {
    static double m = 0.0;
    if (m == 0.0)
        m = 5.0 * resabs;
    return m;
}

void end_point(int_cur const &ic, double t, int at_end, position &P, vector &T) {
    vector D(0.0, 0.0, 0.0);
    vector *d[1] = {&D};
    int const n = ic.evaluate(t, P, d, 1, at_end ? evaluate_curve_below : evaluate_curve_above);
    T = n >= 1 ? D : vector(0.0, 0.0, 0.0);
}

par_pos surface_params(surface const &S, bs2_curve pc, double t, position const &P) {
    // The parameter curve is only a fit: its value guides the foot of the perpendicular, so
    // that the seed lies on the curve's own end point and the traced piece meets it there.
    position foot;
    par_pos uv(0.0, 0.0);
    if (pc) {
        par_pos const guess = bs2_curve_position(t, pc);
        S.point_perp(P, foot, guess, uv);
        // A foot that went astray keeps the parameter curve's value.
        if ((foot - P).len() > (S.eval_position(guess) - P).len())
            return guess;
        return uv;
    }
    S.point_perp(P, foot, NULL_REF, uv);
    return uv;
}

void predict(surface const &S, par_box &bx, par_pos const &uv, vector const &T, double d) {
    double const speed = T.len();
    // A vanishing tangent gives no direction to predict along.
    if (!(speed > resnor) || d == 0.0)
        return;
    par_vec const dir = S.param_unitvec(normalise(T), uv);
    par_pos const reach = uv + (2.0 * d * speed) * dir;
    if (!std::isfinite(reach.u) || !std::isfinite(reach.v))
        return;
    bx |= par_box(reach);
}

par_box grow_surface(surface &S, par_box const &bx, int flag, extension_info &u, extension_info &v) {
    par_box const got = extend_surface(S, bx, flag, u, v);
    interval const ur = widened(settled(got.u_range(), bx.u_range(), u));
    interval const vr = widened(settled(got.v_range(), bx.v_range(), v));
    return par_box(ur, vr);
}

void make_periodic(int_cur &ic) {
    bs3_curve c = int_cur_extension::cur(ic);
    if (c == nullptr)
        return;
    fit_pcurves(ic);
    bs3_curve_set_periodic(c);
    // A parameter curve that goes round its surface across a seam is closed on the surface
    // only, not in the parameter plane: it stays open, as its periodic form would blend its
    // two ends.
    for (bs2_curve p : {int_cur_extension::pcur1(ic), int_cur_extension::pcur2(ic)}) {
        if (p == nullptr)
            continue;
        interval const r = bs2_curve_range(p);
        par_vec const gap = bs2_curve_position(r.end_pt(), p) - bs2_curve_position(r.start_pt(), p);
        surface const *S = p == int_cur_extension::pcur1(ic) ? int_cur_extension::surf1(ic) : int_cur_extension::surf2(ic);
        bool const across_u = S && S->periodic_u() && fabs(gap.u) > 0.5 * S->param_period_u();
        bool const across_v = S && S->periodic_v() && fabs(gap.v) > 0.5 * S->param_period_v();
        if (!across_u && !across_v)
            bs2_curve_set_periodic(p);
    }
    int_cur_extension::disc(ic).set_periodic(ic.param_period());
}

int join_pieces(int_cur &ic, surf_surf_int *records, ends &e, bool silhouette) {
    for (surf_surf_int *r = records; r; r = r->next) {
        intcurve *qc = r->int_curve ? dynamic_cast<intcurve *>(r->int_curve) : nullptr;
        if (qc == nullptr || qc->definition() == nullptr || qc->reversed())
            return 0;
        std::unique_ptr<int_cur> Q(static_cast<int_cur *>(qc->definition()->copy()));
        interval qr = Q->param_range();
        position Q0, Q1;
        piece_ends(*Q, qr, Q0, Q1);
        // A piece traced against the curve (the function runs the other way along it) joins
        // reversed.
        bool const ends_at_end = (e.P1 - Q1).len() < resabs && !e.hi_blocked;
        bool const starts_at_start = (e.P0 - Q0).len() < resabs && !e.lo_blocked;
        if ((ends_at_end || starts_at_start) && !((e.P0 - Q1).len() < resabs) && !((e.P1 - Q0).len() < resabs)) {
            int_cur_extension::reverse(*Q);
            qr = Q->param_range();
            std::swap(Q0, Q1);
        }
        bool A = (e.P0 - Q1).len() < resabs && !e.lo_blocked;
        bool B = (e.P1 - Q0).len() < resabs && !e.hi_blocked;
        bool closes = A && B;
        if (closes && !silhouette) {
            // The piece closes the curve: join it where its parameter fits the better.
            if (fabs(e.e0 - qr.start_pt()) <= fabs(e.s0 - qr.end_pt()))
                A = false;
            else
                B = false;
        }
        if (A) {
            // The piece goes before: the old part keeps its parameters.
            align_pcurves(*Q, ic, qr.end_pt(), e.s0);
            meet(*Q, ic, qr.end_pt(), e.s0, true);
            Q->append(ic);
            if (!(Q->param_range().end_pt() > qr.end_pt() + resnor))
                return 0;  // the ends did not join
            ic = *Q;
            Q.reset();
            if (e.s0 != qr.end_pt())
                ic.shift(e.s0 - qr.end_pt());
            fit_pcurves(ic);
            if (closes) {
                make_periodic(ic);
                return 1;
            }
            e.P0 = Q0;
            e.s0 = ic.param_range().start_pt();
        } else if (B) {
            double const start = e.s0;
            interval const before = ic.param_range();
            align_pcurves(*Q, ic, qr.start_pt(), e.e0);
            meet(*Q, ic, qr.start_pt(), e.e0, false);
            ic.append(*Q);
            interval const after = ic.param_range();
            if (!(after.end_pt() > before.end_pt() + resnor))
                return 0;
            if (after.start_pt() != start)
                ic.shift(start - after.start_pt());
            fit_pcurves(ic);
            if (closes) {
                make_periodic(ic);
                return 1;
            }
            e.P1 = Q1;
            e.e0 = ic.param_range().end_pt();
        } else {
            return 0;
        }
    }
    return 0;
}

int runs_with(SURF_FUNC &f, SURF_FVAL &v, vector const &T) {
    if (v.incomplete())
        return 0;
    par_dir const d = v.tangent();
    if (d.u == 0.0 && d.v == 0.0)
        return 0;
    unit_vector const t = v.T(f.map_norm_to_surf(par_vec(d.u, d.v)));
    if (t.x() == null || (t.x() == 0.0 && t.y() == 0.0 && t.z() == 0.0))
        return 0;
    double const c = t % T;
    return c > 0.0 ? 1 : c < 0.0 ? -1 : 0;
}

namespace {

bool listed(HELP_POINT *head, HELP_POINT *p) {
    for (HELP_POINT *h = head; h; h = h->next())
        if (h == p)
            return true;
    return false;
}

}  // namespace

void march_seeds(SURF_FUNC &f, seed &lo, seed &hi, FVAL_2V *reached, HELP_POINT *&held_lo, HELP_POINT *&held_hi) {
    bool closed = false;
    for (seed *s : {&hi, &lo}) {
        if (closed || !s->march || !s->entry || !s->point)
            continue;
        HELP_POINT *head = f.entry_points();
        HELP_POINT *p = listed(head, s->point) ? s->point : nullptr;
        if (!p)
            continue;
        // Taken off the list before the march, so that the march does not stop at its start.
        HELP_POINT *prev = nullptr;
        for (HELP_POINT *h = head; h && h != p; h = h->next())
            prev = h;
        HELP_POINT *taken = f.unlink_next_entry_point(prev);
        (s == &lo ? held_lo : held_hi) = taken;
        f.set_terminating_parameter(s->distance);
        EXP_STEP_TYPE const how = f.explore_help_point(*taken, 2, taken->fval()->tangent(), reached);
        // Reaching the seed at the other end has closed the loop: nothing is left to trace.
        closed = how == EXP_STEP_EXIT;
        if (reached && !reached->incomplete())
            f.add_entry_point(*reached, null);
    }
    for (seed *s : {&hi, &lo}) {
        if (closed || !s->march || s->entry || !s->point || !listed(f.exit_points(), s->point))
            continue;
        f.set_terminating_parameter(s->distance);
        f.explore_help_point(*s->point, 3, -s->point->fval()->tangent(), nullptr);
        HELP_POINT *prev = nullptr;
        for (HELP_POINT *h = f.exit_points(); h && h != s->point; h = h->next())
            prev = h;
        f.remove_next_exit_point(prev);
        s->point = nullptr;
    }
}

void march_state::free_held() {
    delete held_lo;
    delete held_hi;
    held_lo = held_hi = nullptr;
}

bool begin_pass(march_state &m, pass_ends &p) {
    p.safe = int_cur_extension::safe(m.ic);
    p.s0 = m.N.start_pt();
    p.e0 = m.N.end_pt();
    p.q = plan(m.ic, m.N, m.R, m.eps, m.singular_lo, m.singular_hi);
    if (!p.q.ext_lo && !p.q.ext_hi) {
        m.done_early = true;
        m.early_lo = p.q.lo_blocked ? 1 : 0;
        m.early_hi = p.q.hi_blocked ? 1 : 0;
        return false;
    }
    p.e.s0 = p.s0;
    p.e.e0 = p.e0;
    end_point(m.ic, p.s0, 0, p.e.P0, p.T0);
    end_point(m.ic, p.e0, 1, p.e.P1, p.T1);
    return true;
}

void set_end_data(SURF_FUNC &f, pass_ends const &p) {
    f.set_start_data(p.e0, p.e.P1, p.T1.len());
    f.set_end_data(p.s0, p.e.P0, p.T0.len());
}

void seed_end(SURF_FUNC &f, SURF_FVAL &v, bool regular, bool at_end, bool reversed, march_state &m,
              pass_ends &p, seed &s) {
    bool &ext = at_end ? p.q.ext_hi : p.q.ext_lo;
    if (!regular) {
        (at_end ? m.singular_hi : m.singular_lo) = true;
        (at_end ? p.q.hi_blocked : p.q.lo_blocked) = true;
        ext = false;
        int made = 0;
        f.add_terminator(v, null, made, 0, nullptr);
    } else {
        int const w = runs_with(f, v, at_end ? p.T1 : p.T0);
        s.entry = w == 0 ? (reversed != at_end) : at_end ? w > 0 : w < 0;
        s.point = s.entry ? f.add_entry_point(v, null) : f.add_exit_point(v, null);
    }
    s.march = ext;
    s.distance = at_end ? p.q.de * p.T1.len() : -p.q.ds * p.T0.len();
}

void march_and_join(SURF_FUNC &f, march_state &m, pass_ends &p, seed &lo, seed &hi, FVAL_2V *reached,
                    bool silhouette) {
    march_seeds(f, lo, hi, reached, m.held_lo, m.held_hi);
    f.make_curves();
    p.e.lo_blocked = p.q.lo_blocked;
    p.e.hi_blocked = p.q.hi_blocked;
    join_pieces(m.ic, f.results(), p.e, silhouette);
}

bool end_pass(march_state &m, pass_ends const &p, bool stuck) {
    m.N = m.ic.param_range();
    bool const stuck_lo = p.q.ext_lo && !(m.N.start_pt() < p.s0);
    bool const stuck_hi = p.q.ext_hi && !(m.N.end_pt() > p.e0);
    if (m.flag || m.ic.closed() || stuck)
        return false;
    interval const &R = m.R, &N = m.N;
    bool const more_lo = !R.unbounded_below() && N.start_pt() > R.start_pt() && p.safe.unbounded_below() && !stuck_lo;
    bool const more_hi = !R.unbounded_above() && N.end_pt() < R.end_pt() && p.safe.unbounded_above() && !stuck_hi;
    return more_lo || more_hi;
}

void report_statuses(march_state const &m, extension_info &ext) {
    if (m.done_early) {
        set_extension_statuses(ext, m.early_lo, m.early_hi);
        return;
    }
    if (is_null_ref(ext))
        return;
    interval const safe = int_cur_extension::safe(m.ic);
    bool const closed = m.ic.closed() != 0;
    bool const short_lo = !m.R.unbounded_below() && m.N.start_pt() > m.R.start_pt();
    bool const short_hi = !m.R.unbounded_above() && m.N.end_pt() < m.R.end_pt();
    ext.set_start_status(final_status(safe.bounded_below(), closed, m.flag, m.singular_lo, short_lo));
    ext.set_end_status(final_status(safe.bounded_above(), closed, m.flag, m.singular_hi, short_hi));
}

int final_status(bool bounded, bool closed, int flag, bool singular, bool short_of_request) {
    if (closed)
        return 1;
    // An end that reached the request reports so, whatever limits lie beyond it.
    if (!short_of_request)
        return 0;
    if (bounded || singular)
        return 1;
    return flag ? 0 : 1;
}

}  // namespace ext_march
