// Curve points of a surface function and the conversion of a traced curve into a C1
// piecewise-cubic Hermite curve (3D, with parameter curves), bridged to its terminators.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kernutil/spline/bs_owners.h"
#include "intersct/kernint/march/sfn_curve_point.h"
#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/numeric/two_param/step.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

SFN_CURVE_POINT *as_point(FN2_CURVE_POINT *p) { return static_cast<SFN_CURVE_POINT *>(p); }

// A magnitude within resnor of 0 counts as 1.
double usable(double l) { return (l == null || fabs(l) < resnor) ? 1.0 : l; }

// The point before x in the curve (null for the first).
SFN_CURVE_POINT *point_before(SFN_CURVE &c, FN2_CURVE_POINT *x) {
    FN2_CURVE_POINT *q = nullptr;
    for (FN2_CURVE_POINT *p = c.start(); p && p != x; p = p->next())
        q = p;
    return as_point(q);
}

bool unset_vector(vector const &v) { return v.x() == null; }

}  // namespace

double SFN_terminator_span(position const &P, unit_vector const &v, position const &S, unit_vector const &w,
                       vector const &K_in, position &nearP, position &nearS) {
    vector d = S - P;
    double L = d.len();
    vector K = unset_vector(K_in) ? vector(0, 0, 0) : K_in;
    double KK = K % K;
    double q, r;
    if (KK < resnor * resnor) {
        double c = v % w;
        if (c <= 1 - resnor) {
            vector m = v * (w * v);
            double wm = w % m;
            r = fabs(wm) > resnor * resnor ? (d % m) / wm : L / 3;
            q = ((d % v) - r * c) / 2;
        } else {
            q = r = L / 3;
        }
    } else {
        double a = d % K, b = w % K;
        if (a > 0) {
            double s = sqrt(b * b + 6 * KK * a);
            q = r = b > 0 ? 2 * a / (b + s) : (s - b) / (3 * KK);
        } else if (b >= 0) {
            q = r = L / 3;
        } else {
            q = 0.33 * L;
            r = (a - 1.5 * q * q * KK) / b;
        }
    }
    if (q > L)
        q = L / 2;
    if (r > L)
        r = L / 2;
    nearP = P + q * v;
    nearS = S - r * w;
    return 3 * q;
}

double SFN_black_hole_span(position const &P, unit_vector const &v, position const &S, vector const &K_in,
                       unit_vector const &N, position &nearP, position &nearS) {
    vector d = S - P;
    vector K = unset_vector(K_in) ? vector(0, 0, 0) : K_in;
    double e = d % v;
    double dl = d.len();
    double lambda = e > resnor ? (d % d) / e : dl;
    double c = lambda * lambda / 6;
    double vn = v % N;
    double s;
    if (fabs(vn) > resnor)
        s = ((d - c * K) % N) / vn;
    else
        s = 2 * lambda / 3 + ((e > resnor && dl > 0) ? (K % d) * c / dl : 0.0);
    nearP = P + (lambda / 3) * v;
    nearS = P + s * v + c * K;
    return lambda;
}

namespace {

// Puts back, on every path, the settings that the conversion loosens while it merges coincident
// points and judges the span that follows each merge.
class loosened_judgement {
    SURF_FUNC &f_;
    double angle_, eps_, tol_;

public:
    explicit loosened_judgement(SURF_FUNC &f)
        : f_(f), angle_(f.exploration_control_angle()), eps_(f.epsilon()), tol_(f.fitol()) {
        f.set_control_angle(PI);
        f.set_epsilon(1000 * eps_);
        f.set_fitol(resabs / resnor);
    }
    ~loosened_judgement() {
        f_.set_control_angle(angle_);
        f_.set_epsilon(eps_);
        f_.set_fitol(tol_);
    }
    loosened_judgement(loosened_judgement const &) = delete;
    loosened_judgement &operator=(loosened_judgement const &) = delete;
};

// Clamps a parameter into a range when the surface is not periodic in it and the range is
// finite and not empty.
double clamp_param(double x, interval const &r, int periodic) {
    if (periodic || !r.finite() || r.empty())
        return x;
    if (x < r.start_pt())
        return r.start_pt();
    if (x > r.end_pt())
        return r.end_pt();
    return x;
}

// The parameters of b moved by whole periods next to a.
par_pos near_period(par_pos b, par_pos const &a, double pu, double pv) {
    if (pu > 0) {
        while (b.u - a.u > 0.5 * pu)
            b.u -= pu;
        while (a.u - b.u > 0.5 * pu)
            b.u += pu;
    }
    if (pv > 0) {
        while (b.v - a.v > 0.5 * pv)
            b.v -= pv;
        while (a.v - b.v > 0.5 * pv)
            b.v += pv;
    }
    return b;
}

}  // namespace

// ---- the tracer's hooks

FN2_CURVE_POINT *SURF_FUNC::make_curve_point(FVAL_2V &v, par_dir const &duv) {
    std::unique_ptr<SFN_CURVE_POINT> p(new SFN_CURVE_POINT(v, duv));
    SURF_FVAL &pv = p->sfval();
    p->base_dir = map_norm_to_surf(par_vec(duv));
    p->tangent = pv.T(p->base_dir);
    if (base_pcurve())
        p->base_dir = pv.base_direction(p->tangent);
    if (other_pcurve())
        p->other_dir = pv.other_direction(p->tangent);
    return p.release();
}

void SURF_FUNC::edit_curve_point(FN2_CURVE_POINT &point, int forward) {
    if (lambda0_ == null || lambda1_ == null)
        return;
    if (forward) {
        SFN_CURVE_POINT &p = *as_point(&point);
        p.lambda_start = lambda0_;
        p.lambda_end = lambda1_;
    } else if (SFN_CURVE_POINT *n = as_point(point.next())) {
        // The span from the new first point to the old one, in curve order.
        n->lambda_start = lambda1_;
        n->lambda_end = lambda0_;
    }
}

void SURF_FUNC::start_new_curve() {
    current_curve = new SFN_CURVE(curve_list());
    curve_list() = current_curve;
    lambda0_ = lambda1_ = null;
}

// ---- balancing

void SURF_FUNC::balance_end_derivatives(SFN_CURVE &curve, int &count, double ratio) {
    current_curve = &curve;
    SFN_CURVE_POINT *first = as_point(curve.start());
    if (first == nullptr)
        return;
    double R = 1.0;
    for (SFN_CURVE_POINT *s = first->next_point(); s; s = s->next_point())
        R *= usable(s->lambda_end) / usable(s->lambda_start);
    double b = R * ratio;
    if (1 - resnor < b && b < 1 + resnor)
        return;
    int k = count - 1;
    int const step_code = curve.tangent() ? 2 : 0;
    SFN_CURVE_POINT *p = first;
    while (p && p->next_point()) {
        SFN_CURVE_POINT *s = p->next_point();
        --k;
        double f = k > 0 ? pow(b, 1.0 / (2 * k)) : sqrt(b);
        double ls = usable(s->lambda_start), le = usable(s->lambda_end);
        double ls2 = ls, le2 = le;
        bool accepted_first = false, accepted = false;
        {
            STEP st(p->fval(), s->fval(), step_code);
            for (int tries = 0; tries < 10; ++tries) {
                double r = check_step(st, ls * f, le / f);
                if (r < 1 + resnor) {
                    accepted = true;
                    accepted_first = tries == 0;
                    ls2 = ls * f;
                    le2 = le / f;
                    break;
                }
                f = r > 2 ? 0.5 * f + 0.5 : 0.8 * f + 0.2;
            }
        }
        if (!accepted)
            f = 1.0;
        if (accepted_first || k > 0) {
            b = b / (f * f);
            s->lambda_start = ls2;
            s->lambda_end = le2;
            p = s;
            continue;
        }
        // The last span, not accepted at once: split it at a relaxed midpoint.
        b = b * ls / le;
        std::unique_ptr<FVAL_2V> mid(mid_fval(p->sfval(), s->sfval()).copy());
        SURF_FVAL &m = static_cast<SURF_FVAL &>(*mid);
        m.relax(m.P(), m.T(p->base_dir));
        double l0a, l1a, l0b, l1b;
        {
            STEP s1(p->fval(), m, step_code);
            judge_step(s1);
            l0a = usable(lambda0_);
            l1a = usable(lambda1_);
            b = b * l1a / l0a;
        }
        {
            STEP s2(m, s->fval(), step_code);
            judge_step(s2);
            l0b = usable(lambda0_);
            l1b = usable(lambda1_);
            b = b * l1b / l0b;
        }
        par_dir md = m.tangent();
        std::unique_ptr<FN2_CURVE_POINT> np(make_curve_point(m, md));
        SFN_CURVE_POINT *n = as_point(np.release());
        curve.insert(p, n);
        n->lambda_start = l0a;
        n->lambda_end = l1a;
        s->lambda_start = l0b;
        s->lambda_end = l1b;
        k += 2;
        ++count;
        // p stays: the two new spans are balanced in turn.
    }
}

// ---- conversion

void SURF_FUNC::make_hermite_curve(SFN_CURVE &curve, TERMINATOR *start, TERMINATOR *end) {
    int const step_code = curve.tangent() ? 2 : 0;
    // 1. Coincident points: keep one, with fresh magnitudes into its successor.
    {
        SFN_CURVE_POINT *q = nullptr;
        SFN_CURVE_POINT *p = as_point(curve.start());
        while (p) {
            while (p->next() && VEC_equal(p->sfval().P(), as_point(p->next())->sfval().P())) {
                SFN_CURVE_POINT *r = p->next_point();
                if (q == nullptr || q == p) {
                    curve.remove_after(p);
                } else if (r->next() == nullptr) {
                    curve.remove_after(q);
                    p = q;
                    q = point_before(curve, p);
                } else {
                    SFN_CURVE_POINT *r2 = r->next_point();
                    double dq = (p->sfval().P() - q->sfval().P()).len_sq();
                    double dr = (r->sfval().P() - r2->sfval().P()).len_sq();
                    if (dq > dr) {
                        curve.remove_after(p);
                    } else {
                        curve.remove_after(q);
                        p = q;
                        q = point_before(curve, p);
                    }
                }
                if (SFN_CURVE_POINT *s = p->next_point()) {
                    current_curve = &curve;
                    loosened_judgement loose(*this);
                    STEP st(p->fval(), s->fval(), step_code);
                    judge_step(st);
                    s->lambda_start = lambda0_;
                    s->lambda_end = lambda1_;
                }
            }
            q = p;
            p = p->next_point();
        }
    }
    std::vector<SFN_CURVE_POINT *> pts;
    box bx;
    bool have_box = false;
    for (SFN_CURVE_POINT *p = as_point(curve.start()); p; p = p->next_point()) {
        pts.push_back(p);
        box pb(p->sfval().P());
        bx = have_box ? (bx | pb) : pb;
        have_box = true;
    }
    if (pts.empty())
        return;

    // 2. End positions.
    position start_P = start ? static_cast<SURF_FVAL *>(start->fval())->P() : pts.front()->sfval().P();
    position end_P = end ? static_cast<SURF_FVAL *>(end->fval())->P() : pts.back()->sfval().P();
    if (start)
        bx |= box(start_P);
    if (end)
        bx |= box(end_P);

    // 3. Too small for a curve.
    if ((bx.high() - bx.low()).len() < resabs) {
        if (!start && !end) {
            SURF_FVAL &cv = surf_fval();
            cv.overwrite_svec(par_pos_midpoint(pts.front()->sfval().base().uv(), pts.back()->sfval().base().uv()));
            add_isolated_point(cv, null);
        }
        return;
    }

    // 4. Bridges to terminators.
    int const tangential = curve.tangent();
    bool const start_bridge = start && !tangential;
    bool const end_bridge = end && !tangential;
    if (start_bridge) {
        size_t skip = 0;
        while (skip < pts.size() && VEC_equal(pts[skip]->sfval().P(), start_P))
            ++skip;
        pts.erase(pts.begin(), pts.begin() + (long)skip);
    }
    if (end_bridge && !pts.empty() && VEC_equal(pts.back()->sfval().P(), end_P)) {
        for (size_t k = 1; k < pts.size(); ++k)
            if (VEC_equal(pts[k]->sfval().P(), end_P)) {
                pts.resize(k);
                break;
            }
    }
    int count = (int)pts.size() + (start_bridge ? 1 : 0) + (end_bridge ? 1 : 0);
    if (count < 2 || pts.empty())
        return;

    // 5. Closure.
    bool periodic = false, closed = false;
    if (VEC_equal(end_P, start_P)) {
        if (!start && !end && parallel(pts.front()->tangent, pts.back()->tangent, resnor)) {
            periodic = closed = true;
            int c = (int)pts.size();
            balance_end_derivatives(curve, c, 1.0);
        } else if ((start == nullptr) != (end == nullptr)) {
            return;
        } else {
            closed = true;
        }
    }

    // 6. Prescribed ends.
    double first_param = null, first_speed = null, last_param = null, last_speed = null;
    if (!reverse_curves()) {
        if (start_param != null && !start && VEC_equal(start_P, start_pos)) {
            first_param = start_param;
            first_speed = start_speed;
        }
        if (end_param != null && !end && VEC_equal(end_P, end_pos)) {
            last_param = end_param;
            last_speed = end_speed;
        }
    } else {
        if (start_param != null && !end && VEC_equal(end_P, start_pos)) {
            last_param = -start_param;
            last_speed = start_speed;
        }
        if (end_param != null && !start && VEC_equal(start_P, end_pos)) {
            first_param = -end_param;
            first_speed = end_speed;
        }
    }

    // 7. Balancing.
    if (!periodic && first_speed != null && last_speed != null) {
        int c = (int)pts.size();
        balance_end_derivatives(curve, c, first_speed / last_speed);
    } else if (last_speed != null && first_speed == null) {
        double R = 1.0;
        for (size_t k = 1; k < pts.size(); ++k)
            R *= usable(pts[k]->lambda_end) / usable(pts[k]->lambda_start);
        first_speed = last_speed / R;
    }
    if (periodic || (first_speed != null && last_speed != null)) {
        // Balancing may have inserted points.
        pts.clear();
        for (SFN_CURVE_POINT *p = as_point(curve.start()); p; p = p->next_point())
            pts.push_back(p);
        count = (int)pts.size();
    }

    // 8. The arrays; everything from here frees what it built on every path.
    EXCEPTION_BEGIN
        int const n = count;
        std::vector<double> params((size_t)n, 0.0);
        std::vector<position> c3((size_t)(2 * n));
        std::vector<par_pos> cb((size_t)(3 * n - 2), par_pos(0, 0));
        std::vector<par_pos> co((size_t)(3 * n - 2), par_pos(0, 0));
        bs3_owner bs3;
        bs2_owner pcb, pco;
        std::unique_ptr<::curve> made;
    EXCEPTION_TRY
        int const sb = start_bridge ? 1 : 0;
        int const want_b = base_pcurve(), want_o = other_pcurve();
        // The base points' surface and the other points' one: the caller's second and first
        // when the curves are reversed.
        int const rev = reverse_curves();
        surface const &S0 = rev ? sf1() : sf0();
        surface const &So = rev ? sf0() : sf1();
        surface const *S1 = is_null_ref(So) ? nullptr : &So;
        double pu0 = S0.param_period_u(), pv0 = S0.param_period_v();
        interval const ru0 = S0.param_range_u(), rv0 = S0.param_range_v();
        int const peru0 = S0.periodic_u(), perv0 = S0.periodic_v();
        double pu1 = S1 ? S1->param_period_u() : 0, pv1 = S1 ? S1->param_period_v() : 0;
        interval const ru1 = S1 ? S1->param_range_u() : interval(), rv1 = S1 ? S1->param_range_v() : interval();
        int const peru1 = S1 ? S1->periodic_u() : 0, perv1 = S1 ? S1->periodic_v() : 0;
        auto clamp0 = [&](par_pos x) { return par_pos(clamp_param(x.u, ru0, peru0), clamp_param(x.v, rv0, perv0)); };
        auto clamp1 = [&](par_pos x) { return par_pos(clamp_param(x.u, ru1, peru1), clamp_param(x.v, rv1, perv1)); };
        auto other_uv = [](SFN_CURVE_POINT *p) {
            SVEC &o = p->sfval().other();
            return is_null_ref(o) ? par_pos(0, 0) : o.uv();
        };

        // 9. Spans between traced points.
        double scale = first_speed == null ? 1.0 : 1.0 / first_speed;
        int g = sb;
        params[(size_t)g] = first_param == null ? 0.0 : first_param;
        par_pos uvb = pts[0]->sfval().base().uv();
        par_pos uvo = other_uv(pts[0]);
        std::vector<par_pos> trace_b, trace_o;
        trace_b.push_back(uvb);
        trace_o.push_back(uvo);
        c3[(size_t)(2 * g)] = pts[0]->sfval().P();
        for (size_t k = 0; k + 1 < pts.size(); ++k, ++g) {
            SFN_CURVE_POINT *p = pts[k], *s = pts[k + 1];
            double ls = usable(s->lambda_start), le = usable(s->lambda_end);
            double delta = ls * scale;
            params[(size_t)g + 1] = params[(size_t)g] + delta;
            scale = delta / le;
            c3[(size_t)(2 * g + 1)] = p->sfval().P() + (ls / 3) * p->tangent;
            c3[(size_t)(2 * g + 2)] = s->sfval().P() - (le / 3) * s->tangent;
            par_pos nb = near_period(s->sfval().base().uv(), uvb, pu0, pv0);
            if (want_b) {
                cb[(size_t)(3 * g)] = uvb;
                cb[(size_t)(3 * g + 1)] = clamp0(uvb + (ls / 3) * p->base_dir);
                cb[(size_t)(3 * g + 2)] = clamp0(nb - (le / 3) * s->base_dir);
            }
            uvb = nb;
            par_pos no = near_period(other_uv(s), uvo, pu1, pv1);
            if (want_o) {
                co[(size_t)(3 * g)] = uvo;
                co[(size_t)(3 * g + 1)] = clamp1(uvo + (ls / 3) * p->other_dir);
                co[(size_t)(3 * g + 2)] = clamp1(no - (le / 3) * s->other_dir);
            }
            uvo = no;
        }
        int const last = g;  // global index of the last traced point
        double const last_scale = scale;
        if (!end_bridge) {
            c3[(size_t)(2 * n - 1)] = pts.back()->sfval().P();
            cb[(size_t)(3 * n - 3)] = uvb;
            co[(size_t)(3 * n - 3)] = uvo;
        }

        // 10. A prescribed end parameter alone moves every traced point.
        if (last_param != null && first_param == null && last_param != params[(size_t)last]) {
            double shift = last_param - params[(size_t)last];
            for (int i = sb; i <= last; ++i)
                params[(size_t)i] += shift;
        }

        // 11. The safe range leaves out the bridges.
        interval safe;
        double const t_first = params[(size_t)sb], t_last = params[(size_t)last];
        if (start_bridge && end_bridge)
            safe = interval(t_first, t_last);
        else if (start_bridge)
            safe = interval(finite_below_interval, t_first, t_first);
        else if (end_bridge)
            safe = interval(finite_above_interval, t_last, t_last);
        else
            safe = interval(infinite_interval, 0.0, 0.0);

        // The branch of t that carries this curve, matched to direction d with the parity.
        // A branch that does not carry this curve gives the curve's own direction.
        auto branch_tangent = [&](TERMINATOR *t, par_dir const &d, int parity) {
            int i = t->match_tangent(par_vec(d), parity);
            par_dir bt = (i >= 0 && t->branch(i) == &curve) ? t->tangent(i) : d;
            if (bt.u == 0.0 && bt.v == 0.0)
                bt = d;
            return bt;
        };

        // 12. Bridge to the start terminator.
        if (start_bridge) {
            SFN_CURVE_POINT *P0 = pts[0];
            std::unique_ptr<FVAL_2V> tcopy(start->fval()->copy());
            SURF_FVAL &tv = static_cast<SURF_FVAL &>(*tcopy);
            tv.adjust_period(P0->sfval());
            unit_vector T0 = P0->tangent;
            vector K0 = P0->sfval().K(P0->base_dir);
            position Sp = tv.P();
            position nearP, nearS;
            double lambda;
            if (start->black_hole()) {
                lambda = SFN_black_hole_span(P0->sfval().P(), -T0, Sp, K0, tv.base().N(), nearP, nearS);
            } else {
                par_dir bt = branch_tangent(start, P0->duv(), 0);
                unit_vector Tt = tv.T(map_norm_to_surf(par_vec(bt)));
                lambda = SFN_terminator_span(P0->sfval().P(), -T0, Sp, -Tt, K0, nearP, nearS);
            }
            double len = first_speed == null ? lambda : lambda / first_speed;
            params[0] = params[1] - len;
            c3[0] = Sp;
            c3[1] = nearS;
            c3[2] = nearP;
            par_pos tuv = near_period(tv.base().uv(), pts[0]->sfval().base().uv(), pu0, pv0);
            cb[0] = tuv;
            cb[1] = interpolate(0.33, tuv, cb[3]);
            cb[2] = interpolate(0.66, tuv, cb[3]);
            if (want_o) {
                SVEC &o = tv.other();
                par_pos to = is_null_ref(o) ? co[3] : near_period(o.uv(), co[3], pu1, pv1);
                co[0] = to;
                co[1] = interpolate(0.33, to, co[3]);
                co[2] = interpolate(0.66, to, co[3]);
            }
        }

        // 13. Bridge to the end terminator.
        if (end_bridge) {
            SFN_CURVE_POINT *PL = pts.back();
            std::unique_ptr<FVAL_2V> tcopy(end->fval()->copy());
            SURF_FVAL &tv = static_cast<SURF_FVAL &>(*tcopy);
            tv.adjust_period(PL->sfval());
            unit_vector TL = PL->tangent;
            vector KL = PL->sfval().K(PL->base_dir);
            position Sp = tv.P();
            position nearP, nearS;
            double lambda;
            if (end->black_hole()) {
                lambda = SFN_black_hole_span(PL->sfval().P(), TL, Sp, KL, tv.base().N(), nearP, nearS);
            } else {
                par_dir bt = branch_tangent(end, -PL->duv(), 1);
                unit_vector Tt = tv.T(map_norm_to_surf(-par_vec(bt)));
                lambda = SFN_terminator_span(PL->sfval().P(), TL, Sp, Tt, KL, nearP, nearS);
            }
            params[(size_t)n - 1] = params[(size_t)last] + lambda * last_scale;
            c3[(size_t)(2 * n - 3)] = nearP;
            c3[(size_t)(2 * n - 2)] = nearS;
            c3[(size_t)(2 * n - 1)] = Sp;
            par_pos tuv = near_period(tv.base().uv(), uvb, pu0, pv0);
            cb[(size_t)(3 * n - 6)] = uvb;
            cb[(size_t)(3 * n - 5)] = interpolate(0.66, tuv, uvb);
            cb[(size_t)(3 * n - 4)] = interpolate(0.33, tuv, uvb);
            cb[(size_t)(3 * n - 3)] = tuv;
            if (want_o) {
                SVEC &o = tv.other();
                par_pos to = is_null_ref(o) ? uvo : near_period(o.uv(), uvo, pu1, pv1);
                co[(size_t)(3 * n - 6)] = uvo;
                co[(size_t)(3 * n - 5)] = interpolate(0.66, to, uvo);
                co[(size_t)(3 * n - 4)] = interpolate(0.33, to, uvo);
                co[(size_t)(3 * n - 3)] = to;
            }
        }

        // 14. The B-splines.
        auto mark3 = [&](bs3_curve c) {
            if (periodic)
                bs3_curve_set_periodic(c);
            else if (closed)
                bs3_curve_set_closed(c);
            else
                bs3_curve_set_open(c);
        };
        auto mark2 = [&](bs2_curve c) {
            // A parameter curve that ends a period on from its start is closed in space only.
            bool same = (c == nullptr) ? false
                                       : (bs2_curve_position(bs2_curve_range(c).start_pt(), c) -
                                          bs2_curve_position(bs2_curve_range(c).end_pt(), c))
                                                 .len() < resnor;
            if (periodic && same)
                bs2_curve_set_periodic(c);
            else if ((closed || periodic) && same)
                bs2_curve_set_closed(c);
            else
                bs2_curve_set_open(c);
        };
        bs3.reset(bs3_curve_construct(n, c3.data(), params.data(), 2));
        mark3(bs3.get());
        if (want_b) {
            pcb.reset(bs2_curve_construct(n, cb.data(), params.data(), 3));
            mark2(pcb.get());
        }
        if (want_o) {
            pco.reset(bs2_curve_construct(n, co.data(), params.data(), 3));
            mark2(pco.get());
        }

        // 15. Reversal.
        TERMINATOR *t_start = start, *t_end = end;
        if (reverse_curves()) {
            // Reversed curves run over the negated range, as the negated safe range does.
            double const t0 = params.front(), t1 = params.back();
            bs3_curve_reverse(bs3.get());
            bs3_curve_reparam(-t1, -t0, bs3.get());
            for (bs2_curve c : {pcb.get(), pco.get()})
                if (c) {
                    bs2_curve_reverse(c);
                    bs2_curve_reparam(-t1, -t0, c);
                }
            pcb.swap(pco);
            TERMINATOR *t = t_start;
            t_start = t_end;
            t_end = t;
            safe = -safe;
        }

        // 16. The curve object.
        int kind = 0;
        // A zero tolerance would make an exact curve that has lost its surfaces and safe
        // range: an exact fit gets the tolerance floor instead.
        auto floor_tol = [](double t) { return t < resabs ? resabs : t; };
        if (tangential) {
            made.reset(
                new intcurve(bs3.get(), floor_tol(curve.fit_error()), sf0(), NULL_REF, pcb.get(), nullptr, safe));
            bs3.release();
            pcb.release();
            kind = surf_fval().tangency() ? 1 : -1;
        } else {
            double fe = curve.fit_error();
            double ft = fe == 1000 ? 1000 : floor_tol(1.1 * fe);
            bs2_curve q0 = pcb.release(), q1 = pco.release();
            bs3_curve b3 = bs3.release();
            made.reset(make_nt_intcurve(b3, ft, q0, q1, safe));
            // Whatever the curve did not take stays owned here.
            pcb.reset(q0);
            pco.reset(q1);
        }

        // 17. The record.
        bs2_curve r0 = pcb.release(), r1 = pco.release();
        ::curve *cu = made.release();
        curve.set_ssi(add_curve(cu, r0, r1, kind, t_start, t_end));
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}
