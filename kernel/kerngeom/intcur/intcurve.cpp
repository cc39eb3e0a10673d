/*
 * Puts a direction and a range on a curve definition that several curves may share. A query turns
 * its parameter into the definition's direction, lets the definition do the work, and turns
 * parameters and odd derivatives of the answer back; when rev is set, t on the curve is -t on the
 * definition. A subset range limits the curve without touching the definition, and several queries
 * bring their answers back into it. The definition is counted through add_ref() and remove_ref(),
 * and reparam(), split() and join() get one of their own from make_single_ref() before they change
 * it. Discontinuities are cached for one subset range, and the shape changes mark that cache
 * stale.
 */
#include "kernel/kerngeom/intcur/intcurve.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_check.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/curve_interp.h"

option_header brief_curve_debug("brief_c#urve_debug", 1);

namespace {

// The number and the name here must agree with what save() writes and type() returns, or saved
// curves would no longer lead back to restore_intcurve.
restore_cu_def intcurve_def(11, "intcurve", restore_intcurve);

// The trace functions below write to debug_file_ptr without testing it, so they may be called only
// when this has answered true.
bool tracing() { return intcur_module_header.level >= 30 && debug_file_ptr != nullptr; }

void trace_slot(char const *lead, int i, vector const *v) {
    if (v) {
        obri_fprintf(debug_file_ptr, "%sderiv[%d]: ", lead, i);
        v->debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    } else {
        obri_fprintf(debug_file_ptr, "%sderiv[%d]: NULL\n", lead, i);
    }
}

void trace_position(char const *lead, position const &P) {
    if (is_null_ref(P)) {
        obri_fprintf(debug_file_ptr, "%sposition: NULL\n", lead);
        return;
    }
    obri_fprintf(debug_file_ptr, "%sposition: ", lead);
    P.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

// Takes the part of d2 across d1 and divides by the squared speed. With d1 = (2,0,0) and d2 =
// (0,4,0) the double cross product is (0,16,0), and dividing by 4 * 4 gives (0,1,0), a curvature
// of 1. A zero d1 has no direction to divide by and gets the infinite curvature constant.
vector curvature_vector(vector const &d1, vector const &d2) {
    double dd = d1 % d1;
    if (dd == 0.0)
        return int_cur_infinite_curvature;
    return ((d1 * d2) * d1) / (dd * dd);
}

// Curvature vector of a curve from two derivatives, null where there is no tangent.
vector curvature_of(vector const &d1, vector const &d2) {
    double dd = d1 % d1;
    if (dd == 0.0)
        return null_vector;
    unit_vector u = normalise(d1);
    // Taking away the part of d2 along the tangent leaves the bend alone: d1 = (2,0,0) and d2 =
    // (3,4,0) leave (0,4,0), and dividing by 4 gives (0,1,0). This agrees with curvature_vector()
    // except for a zero d1, which join() can then treat as a straight end.
    return (d2 - (u % d2) * u) / dd;
}

}  // namespace

template <>
intcurve &null_ref_object<intcurve>() {
    // Built on the first call and shared by the later ones, so that each null reference to an
    // intcurve is the same object.
    static intcurve sentinel;
    return sentinel;
}

// ---- construction

intcurve::intcurve() : fit(nullptr), rev(0), cache_range() {}

// The definition is shared and not copied. A later change to either curve that goes through
// make_single_ref() separates the two first.
intcurve::intcurve(intcurve const &other) : curve(other), fit(other.fit), rev(other.rev), cache_range() {
    if (fit)
        fit->add_ref();
    copy_cache_from(other);
}

intcurve::intcurve(int_cur *def) : fit(def), rev(0), cache_range() {
    if (fit)
        fit->add_ref();
}

// The tolerance and the surfaces present choose the kind of definition. A fitol of 0.001 with two
// surfaces makes an int_int_cur and with one surface a surf_int_cur; a fitol of zero, or no
// surface at all, makes an exact_int_cur.
intcurve::intcurve(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2,
                   interval const &safe)
    : fit(nullptr), rev(0), cache_range() {
    bool has1 = !is_null_ref(s1), has2 = !is_null_ref(s2);
    if (fitol != 0.0 && has1 && has2)
        fit = new int_int_cur(cur, fitol, s1, s2, p1, p2, safe);
    else if (fitol != 0.0 && (has1 || has2))
        fit = new surf_int_cur(cur, fitol, has1 ? s1 : s2, has1 ? p1 : p2, 1, safe);
    else
        fit = new exact_int_cur(cur, s1, s2, p1, p2);
    // A new definition starts without a counted use, so the curve must add its own here.
    fit->add_ref();
    // A parameter curve without its surface has nowhere to go.
    if (fitol != 0.0 && has1 != has2)
        bs2_curve_delete(has1 ? p2 : p1);
}

intcurve::intcurve(curve_interp &fitter, box const &region) : fit(nullptr), rev(0), cache_range() {
    // A fitter that answers null leaves the curve without a definition, which callers can find out
    // through undef().
    int_cur *made = fitter.fit(region);
    if (made) {
        fit = made;
        fit->add_ref();
    }
}

intcurve::~intcurve() {
    if (fit)
        fit->remove_ref();
}

intcurve &intcurve::operator=(intcurve const &other) {
    // The new use is added before the old one is dropped. In the other order, assigning a curve to
    // itself, or to one that shares its definition, could free the definition in between.
    if (other.fit)
        other.fit->add_ref();
    if (fit)
        fit->remove_ref();
    fit = other.fit;
    rev = other.rev;
    // The base part has to come before the cache, because copy_cache_from() stamps the cache with
    // this curve's subset_range.
    curve::operator=(other);
    copy_cache_from(other);
    return *this;
}

void intcurve::copy_cache_from(intcurve const &other) {
    // cache_range tells which subset range the cache was worked out for. The other curve's list is
    // worth taking only if it still fits that curve's present range; otherwise this curve works
    // out its own when next asked.
    if (other.cache_range == other.subset_range && !other.cache_range.empty()) {
        disc_cache = other.disc_cache;
        cache_range = subset_range;
    } else {
        disc_cache.reset();
        stale();
    }
}

// Adding before releasing makes it harmless to pass the definition already held.
void intcurve::take(int_cur *d) {
    if (d)
        d->add_ref();
    if (fit)
        fit->remove_ref();
    fit = d;
}

// Coming to t from above on a reversed curve is coming to -t from below on the definition, so the
// sides change places. An unknown side stays unknown.
evaluate_curve_side intcurve::map(evaluate_curve_side s) const {
    if (!rev || s == evaluate_curve_unknown)
        return s;
    return s == evaluate_curve_above ? evaluate_curve_below : evaluate_curve_above;
}

curve *intcurve::make_copy() const { return new intcurve(*this); }

bool intcurve::operator==(curve const &other) const {
    if (other.type() != 11)
        return false;
    intcurve const &o = static_cast<intcurve const &>(other);
    if (rev != o.rev || !(subset_range == o.subset_range))
        return false;
    // After this test the definitions are both present or both missing. If both are missing, the
    // pointer comparison below settles the matter before either is dereferenced.
    if ((fit == nullptr) != (o.fit == nullptr))
        return false;
    return fit == o.fit || (static_cast<subtype_object const &>(*fit) ==
                            static_cast<subtype_object const &>(*o.fit)) != 0;
}

curve &intcurve::operator*=(transf const &t) {
    if (is_null_ref(t) || t.identity() || fit == nullptr)
        return *this;
    int_cur *moved = static_cast<int_cur *>(fit->make_trans(t));
    // make_trans() may hand back the same definition, and then there is nothing to exchange. A
    // different one replaces this curve's use only, and other curves keep the old definition.
    if (moved != fit)
        take(moved);
    return *this;
}

int intcurve::pcur_present(int index) const { return fit ? fit->pcur_present(abs(index)) : 0; }

// A curve over [1,4] becomes one over [-4,-1]. cache_range is not turned round, so
// update_disc_info() builds the list again unless the range is its own mirror image, such as
// [-1,1], where the negated list still fits.
curve &intcurve::negate() {
    rev = !rev;
    subset_range = -subset_range;
    disc_cache.negate();
    return *this;
}

int intcurve::undef() const { return fit == nullptr; }

intcurve intcurve::operator-() const {
    intcurve c(*this);
    c.negate();
    return c;
}

intcurve operator*(intcurve const &c, transf const &t) {
    intcurve r(c);
    r *= t;
    return r;
}

// ---- the definition's data

bs3_curve intcurve::cur() const { return fit ? fit->cur() : nullptr; }
double intcurve::fitol() const { return fit ? fit->fitol() : 0.0; }
// Of these accessors only this one turns its answer round. The spline and the parameter curves
// come in the definition's own direction even when rev is set.
interval intcurve::safe_range() const { return fit ? map(fit->safe_range_of()) : interval(); }
surface *intcurve::surf1(int i) const { return fit ? fit->surf1(i) : nullptr; }
surface *intcurve::surf2(int i) const { return fit ? fit->surf2(i) : nullptr; }
bs2_curve intcurve::pcur1(int i) const { return fit ? fit->pcur1(i) : nullptr; }
bs2_curve intcurve::pcur2(int i) const { return fit ? fit->pcur2(i) : nullptr; }

void intcurve::set_cur(bs3_curve c) {
    if (fit)
        fit->set_cur(c);
    stale();
}

double intcurve::approx_error() const { return fitol(); }

// ---- evaluation

void intcurve::eval(double t, position &P, vector &D1, vector &D2, int, int approx_ok) const {
    curve_evaluator_poll();
    double s = map(t);
    // The definition is used untested here, as in the other evaluators, so a curve for which
    // undef() is true must not be evaluated.
    interval r = fit->param_range();
    if (fit->periodic() || (s >= r.start_pt() && s <= r.end_pt())) {
        fit->eval(s, P, D1, D2, approx_ok);
        // Only the first derivative changes sign: differentiating C(-t) twice brings the sign in
        // twice, so D2 is already right.
        if (rev && !is_null_ref(D1))
            D1 = -D1;
        return;
    }
    // Beyond a non-periodic end the curve runs on along the end tangent.
    double e = s < r.start_pt() ? r.start_pt() : r.end_pt();
    position Pe;
    vector De;
    fit->eval(e, Pe, De, D2, 0);
    // The overshoot is measured in the definition's parameter, so De is used here without a change
    // of sign. If the range ends at 10, s is 12 and De is (2,0,0), the point lies (4,0,0) beyond
    // the end.
    double d = s - e;
    // An overshoot no longer than resabs still counts as the end itself and keeps the end's second
    // derivative. Further out the curve is a straight line, whose second derivative is zero.
    if (!is_null_ref(D2) && fabs(d) * De.len() > resabs)
        D2 = null_vector;
    if (!is_null_ref(P))
        P = Pe + d * De;
    if (!is_null_ref(D1))
        D1 = rev ? -De : De;
}

position intcurve::eval_position(double t, int, int approx_ok) const {
    position P;
    eval(t, P, NULL_REF, NULL_REF, 0, approx_ok);
    return P;
}

vector intcurve::eval_deriv(double t, int, int approx_ok) const {
    vector D = fit->eval_deriv(map(t), approx_ok);
    return rev ? -D : D;
}

unit_vector intcurve::eval_direction(double t, int, int approx_ok) const {
    unit_vector u = fit->eval_direction(map(t), approx_ok);
    return rev ? -u : u;
}

// Curvature does not depend on the direction of travel, so it takes no sign change, unlike the
// derivative and direction above.
vector intcurve::eval_curvature(double t, int, int approx_ok) const { return fit->eval_curvature(map(t), approx_ok); }

int intcurve::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

int intcurve::evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs, int nd,
                            evaluate_curve_side side) const {
    curve_evaluator_poll();
    bool tr = tracing();
    if (tr) {
        obri_fprintf(debug_file_ptr, "intcurve::evaluate_iter() at t = ");
        debug_real(t, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\tevaluating %d derivatives\n", nd);
    }
    double s = map(t);
    evaluate_curve_side ms = map(side);
    if (!fit->periodic()) {
        interval r = fit->param_range();
        double lo = r.start_pt(), hi = r.end_pt();
        // The side decides to which part an end value belongs. With a range of [0,10], 10
        // approached from above has no curve on that side and counts as outside, while 0 counts as
        // inside; from below it is the other way round. With no side given, both ends are merely
        // widened by resmch.
        double k = bs3_curve_knottol();
        if (ms == evaluate_curve_above) {
            lo -= k;
            hi -= k;
        } else if (ms == evaluate_curve_below) {
            lo += k;
            hi += k;
        } else {
            lo -= resmch;
            hi += resmch;
        }
        if (s < lo || s > hi) {
            bool below = s < lo;
            double e = below ? r.start_pt() : r.end_pt();
            position Pe;
            // Starts at zero so that, if the definition fills in no derivative, the extension
            // stays at the end point.
            vector De(0.0, 0.0, 0.0);
            vector *one[1] = {&De};
            // The end is evaluated from the inside of the range, above at the start and below at
            // the end, because the tangent to run on along is that of the existing curve.
            fit->evaluate_iter(e, data, Pe, one, 1, below ? evaluate_curve_above : evaluate_curve_below);
            if (!is_null_ref(P))
                P = Pe + (s - e) * De;
            // On the straight extension only the first derivative is not zero. Slots that are null
            // were not asked for and are passed over.
            for (int i = 0; i < nd; ++i)
                if (derivs && derivs[i])
                    *derivs[i] = i == 0 ? (rev ? -De : De) : null_vector;
            if (tr) {
                obri_fprintf(debug_file_ptr, "\tparameter out of range\n");
                trace_position("\t\t", P);
                for (int i = 0; i < nd; ++i)
                    trace_slot("\t\t", i, derivs ? derivs[i] : nullptr);
            }
            return nd;
        }
    }
    int m = fit->evaluate_iter(s, data, P, derivs, nd, ms);
    // Slot 0 holds the first derivative, so the even slots hold the odd orders, which are the ones
    // that change sign: slots 0 and 2 are negated and slot 1 is not.
    if (rev && derivs)
        for (int i = 0; i < m; i += 2)
            if (derivs[i])
                *derivs[i] = -*derivs[i];
    if (tr) {
        obri_fprintf(debug_file_ptr, "\tparameter in range\n\tevaluated %d derivatives\n", m);
        trace_position("\t", P);
        for (int i = 0; i < m; ++i)
            trace_slot("\t", i, derivs ? derivs[i] : nullptr);
    }
    // The definition may supply fewer derivatives than were asked for, and the rest are
    // differenced from this curve. That is done in t and side, not s and ms, and after the signs
    // are turned, so the added ones need no correction.
    if (m < nd) {
        int n = finite_difference_derivatives(t, P, derivs, nd, m < 0 ? 0 : m, 1e-4, side);
        if (tr) {
            obri_fprintf(debug_file_ptr, "\tdifferenced %d derivatives\n", nd - m);
            for (int i = m; i < n; ++i)
                trace_slot("\t", i, derivs ? derivs[i] : nullptr);
        }
    }
    return nd;
}

curve_evaldata *intcurve::make_evaldata() const { return fit ? fit->make_evaldata() : nullptr; }

int intcurve::accurate_derivs(interval const &range) const {
    if (is_null_ref(range))
        return fit->accurate_derivs(NULL_REF);
    return fit->accurate_derivs(map(range));
}

// ---- inversion

double intcurve::param(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    double q;
    if (!rev) {
        q = fit->param(P, guess);
    } else {
        q = is_null_ref(guess) ? -fit->param(P) : -fit->param(P, parameter(-double(guess)));
        // Negation makes the definition's start this curve's end, so a seam point is put back to
        // the start. For a definition over [0,6] the reversed range is [-6,0], and an answer of 0
        // becomes -6.
        if (closed() && q == param_range().end_pt())
            q = param_range().start_pt();
    }
    if (!subsetted())
        return q;
    if (fit->periodic()) {
        double per = fit->param_period();
        if (per > 0.0 && subset_range.finite()) {
            // Moves the answer by whole periods into a window of one period centred on the subset.
            // With a subset of [5,7] and a period of 6 the window starts at 3, so 0.5 becomes 6.5.
            // A point off the subset thus still gets the equivalent parameter nearest its middle.
            double c = subset_range.mid_pt() - per / 2.0;
            if (q < c) {
                while (q < c)
                    q += per;
            } else {
                while (q >= c + per)
                    q -= per;
            }
        }
    } else if (fit->closed() && !(subset_range >> q)) {
        // The seam of a closed curve that is not periodic has two parameters, and the definition
        // may answer the one outside the subset. On a whole range of [0,10] with a subset of
        // [8,10], an answer of 0 becomes 10.
        interval whole = map(fit->param_range());
        double lo = whole.start_pt(), hi = whole.end_pt();
        if (fabs(q - lo) <= resabs && (subset_range >> hi))
            q = hi;
        else if (fabs(q - hi) <= resabs && (subset_range >> lo))
            q = lo;
    }
    return q;
}

void intcurve::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                          parameter const &guess, parameter &param_out) const {
    curve_evaluator_poll();
    // The answers are gathered in locals because the caller may pass a null reference for each
    // output, and because the foot may still have to move into the subset.
    position f;
    unit_vector u;
    vector k;
    parameter q;
    if (is_null_ref(guess))
        fit->point_perp(P, f, u, k, NULL_REF, q);
    else
        fit->point_perp(P, f, u, k, parameter(map(double(guess))), q);
    double t = map(double(q));
    if (rev)
        u = -u;
    bool moved = false;
    if (subsetted()) {
        interval const &r = subset_range;
        if (fit->periodic() && r.finite()) {
            double per = fit->param_period();
            if (per > 0.0) {
                while (t < r.start_pt())
                    t += per;
                while (t > r.end_pt())
                    t -= per;
                // The loops leave t at or below the range's end, so a point in the gap now lies
                // before the start. With a subset of [0,2] and a period of 6, a foot at 5 has
                // become -1, which is above 1 - 3 = -2, and goes to the start; a foot at 3 has
                // become -3 and goes to the end. Nearness is judged by parameter.
                if (!(r >> t)) {
                    // In the gap between the range's end and its start one period on.
                    t = t > r.mid_pt() - per / 2.0 ? r.start_pt() : r.end_pt();
                    moved = true;
                }
            }
        } else if (t < r) {
            t = r.start_pt();
            moved = true;
        } else if (t > r) {
            t = r.end_pt();
            moved = true;
        }
    }
    if (moved) {
        // Once moved to an end, the values the definition gave belong to another point and are
        // worked out again. evaluate() already allows for rev, so the new tangent is not turned a
        // second time. The second derivative is asked for only when the curvature is wanted.
        bool want_curv = !is_null_ref(curvature);
        vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
        vector *slots[2] = {&d1, &d2};
        evaluate(t, f, slots, want_curv ? 2 : 1, evaluate_curve_unknown);
        u = normalise(d1);
        k = want_curv ? curvature_vector(d1, d2) : k;
    }
    if (!is_null_ref(foot))
        foot = f;
    if (!is_null_ref(tangent))
        tangent = u;
    if (!is_null_ref(curvature))
        curvature = k;
    if (!is_null_ref(param_out))
        param_out = t;
}

unit_vector intcurve::point_direction(position const &P, parameter const &guess) const {
    unit_vector u = is_null_ref(guess) ? fit->point_direction(P) : fit->point_direction(P, parameter(map(double(guess))));
    return rev ? -u : u;
}

vector intcurve::point_curvature(position const &P, parameter const &guess) const {
    return is_null_ref(guess) ? fit->point_curvature(P) : fit->point_curvature(P, parameter(map(double(guess))));
}

int intcurve::test_point_tol(position const &P, double tol, parameter const &guess, parameter &param_out) const {
    if (fit == nullptr)
        return 0;
    // A tolerance below resabs, zero and negative ones included, is raised to resabs.
    double used = tol > resabs ? tol : resabs;
    parameter q;
    int hit = is_null_ref(guess) ? fit->test_point_tol(P, used, NULL_REF, q)
                                 : fit->test_point_tol(P, used, parameter(map(double(guess))), q);
    if (!hit)
        return 0;
    double defq = q;
    double t = map(defq);
    if (subsetted()) {
        double len = fit->eval_deriv(defq).len();
        // Turns the distance tolerance into a parameter tolerance through the speed at the foot:
        // 0.01 at a speed of 2 allows 0.005. Where the speed is zero there is no allowance.
        double dt = len > 0.0 ? used / len : 0.0;
        interval const &r = subset_range;
        double lo = r.bounded_below() ? r.start_pt() : -1e300;
        double hi = r.bounded_above() ? r.end_pt() : 1e300;
        if (fit->periodic()) {
            double per = fit->param_period();
            if (per > 0.0) {
                // Stepping down first and then up brings t into the subset if some whole number of
                // periods can. With a subset of [0,2] and a period of 6, 7 becomes 1 and passes,
                // while 5 goes to -1, back to 5, and is refused below.
                if (r.bounded_above())
                    while (t > hi + dt)
                        t -= per;
                if (r.bounded_below())
                    while (t < lo - dt)
                        t += per;
            }
        }
        if (!((!r.bounded_below() || lo - dt < t) && (!r.bounded_above() || t < hi + dt)))
            return 0;
    }
    // The parameter is not clamped, so it may lie outside the subset by less than dt.
    if (!is_null_ref(param_out))
        param_out = t;
    return 1;
}

curve_extremum *intcurve::find_extrema(unit_vector const &dir) const {
    if (fit == nullptr)
        return nullptr;
    curve_extremum *list = fit->find_extrema(dir);
    if (rev) {
        // Negating the parameters turns their order round, so the list is turned round too: 1, 3,
        // 4 becomes -4, -3, -1.
        curve_extremum *back = nullptr;
        while (list) {
            curve_extremum *n = list->next;
            list->next = back;
            list->param = -double(list->param);
            back = list;
            list = n;
        }
        list = back;
    }
    if (!subsetted())
        return list;
    double per = fit->periodic() ? fit->param_period() : 0.0;
    interval const &r = subset_range;
    // link points at whichever pointer leads to the current entry, the list head included, so an
    // entry is taken out the same way wherever it stands.
    curve_extremum **link = &list;
    while (*link) {
        curve_extremum *e = *link;
        double t = e->param;
        if (per > 0.0) {
            // The resnor allowance keeps an extremum that rounding has put just past an end from
            // being sent a whole period away.
            if (r.bounded_above())
                while (t > r.end_pt() + resnor)
                    t -= per;
            if (r.bounded_below())
                while (t < r.start_pt() - resnor)
                    t += per;
            e->param = t;
        }
        if (r >> t) {
            link = &e->next;
        } else {
            *link = e->next;
            // Cut off from its followers first, so that only this entry is handed over for
            // deletion.
            e->next = nullptr;
            delete_curve_extrema(e);
        }
    }
    return list;
}

// ---- ranges, boxes and cones

int intcurve::periodic() const { return fit && fit->periodic() && !subsetted(); }

// A subset still counts as closed when it is as long as the definition's whole range, to within
// resnor. periodic() is stricter and is false for a curve with a subset of whatever length.
int intcurve::closed() const {
    if (fit == nullptr || !fit->closed())
        return 0;
    if (!subsetted())
        return 1;
    double l = subset_range.length();
    return l >= 0.0 && l >= fit->param_range().length() - resnor;
}

// Zero whenever a subset is set, even on a periodic definition. Code that must wrap parameters
// inside a subset therefore asks the definition for its period.
double intcurve::param_period() const { return periodic() ? fit->param_period() : 0.0; }

interval intcurve::param_range(box const &) const {
    if (fit == nullptr)
        return interval();
    if (subsetted())
        return subset_range;
    return map(fit->param_range());
}

double intcurve::length(double t0, double t1) const {
    if (fit == nullptr)
        return 0.0;
    // Reversal negates the limits and the signed result alike: from -3 to -1 on this curve is from
    // 3 to 1 on the definition, a negative length there, which is negated back to a positive one.
    return rev ? -fit->length(-t0, -t1) : fit->length(t0, t1);
}

double intcurve::length_param(double base, double len) const {
    if (fit == nullptr)
        return 0.0;
    // Going len forward on a reversed curve is going len backward on the definition, so the base,
    // the distance and the answer are all negated.
    return rev ? -fit->length_param(-base, -len) : fit->length_param(base, len);
}

interval intcurve::work_range(interval const &range) const {
    interval r = subset_range;
    if (!is_null_ref(range))
        r &= range;
    // A periodic curve may be asked about a range that crosses its seam, so that range is not
    // clipped. With a period of 6 starting at 0, [5,7] stays as it is, while [0,8] covers every
    // point and is replaced by the one full period.
    if (!periodic()) {
        r &= param_range();
    } else if (r.unbounded() || r.length() >= param_period() - resnor) {
        r = param_range();
    }
    return r;
}

box intcurve::bound(interval const &range, transf const &t) const {
    if (fit == nullptr)
        return box();
    interval r = work_range(range);
    if (r.empty())
        return box();
    // A range of a single parameter is a point, and its box is made from the evaluated position.
    if (r.scalar())
        return box(eval_position(r.start_pt())) * t;
    return fit->bound(map(r)) * t;
}

box intcurve::bound(box const &region, transf const &t) const {
    // The region does not narrow the range of parameters. The whole curve is boxed first and the
    // box is then clipped.
    box b = bound(null_ref_object<interval>(), t);
    return is_null_ref(region) ? b : (b & region);
}

box intcurve::bound(position const &, position const &, transf const &t) const {
    return bound(null_ref_object<interval>(), t);
}

curve_tancone intcurve::tangent_cone(interval const &range, int approx, transf const &t) const {
    if (fit == nullptr)
        return curve_tancone(x_axis, 0.0, 0, 0);
    interval r = work_range(range);
    if (r.empty() || r.scalar())
        return curve_tancone(x_axis, 0.0, 0, 0);
    curve_tancone c = fit->tangent_cone(map(r), approx);
    // Reversing the curve turns each tangent round, so the axis turns while the spread about it
    // stays the same.
    unit_vector a = rev ? -c.axis : c.axis;
    if (!is_null_ref(t))
        a *= t;
    return curve_tancone(a, c.angle, c.approx_flag, c.other_flag);
}

curve_boundcyl intcurve::enclosing_cylinder(interval const &range) const {
    if (fit == nullptr || fit->cur() == nullptr)
        return curve_boundcyl();
    if (is_null_ref(range))
        return fit->enclosing_cylinder(NULL_REF);
    if (range.empty())
        return curve_boundcyl();
    return fit->enclosing_cylinder(map(range));
}

// ---- discontinuities

void intcurve::update_disc_info() const {
    // The list is kept for as long as the subset range is the one it was built for. stale() is how
    // a change of shape under an unchanged range forces a rebuild.
    if (!cache_range.empty() && cache_range == subset_range)
        return;
    disc_cache.reset();
    if (fit == nullptr) {
        cache_range = interval();
        return;
    }
    cache_range = subset_range;
    discontinuity_info const &d = fit->disc_info_of();
    if (subset_range.infinite()) {
        disc_cache = d;
        if (rev)
            disc_cache.negate();
        return;
    }
    interval m = map(subset_range);
    double per = fit->periodic() ? fit->param_period() : 0.0;
    double off = 0.0;
    if (per > 0.0 && m.bounded_below()) {
        double lo = fit->param_range().start_pt();
        // Finds the whole number of periods that puts the definition's start at or just before the
        // subset's start. The first loop may overshoot and the second steps back: for a period of
        // 6 from 0 and a subset starting at 7, off goes to 12 and then back to 6.
        while (m.start_pt() > lo + off)
            off += per;
        while (m.start_pt() < lo + off)
            off -= per;
    }
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *v = d.discontinuities(n, order);
        for (int i = 0; i < n; ++i) {
            // A subset may cross the seam, so each value is tried in two successive periods. With
            // off = 6, a period of 6 and a subset of [7,12], a discontinuity at 2 is tried at 8,
            // which is kept, and at 14, which is not.
            double tries[2] = {v[i] + off, v[i] + off + per};
            for (int j = 0; j < (per > 0.0 ? 2 : 1); ++j) {
                double x = tries[j];
                // Only discontinuities strictly inside count. One within resnor of an end of the
                // subset has curve on one side only and is left out.
                if (m.bounded_below() && !(m.start_pt() + resnor < x))
                    continue;
                if (m.bounded_above() && !(x < m.end_pt() - resnor))
                    continue;
                disc_cache.add_discontinuity(map(x), order);
            }
        }
    }
}

double const *intcurve::discontinuities(int &n, int order) const {
    update_disc_info();
    return disc_cache.discontinuities(n, order);
}

int intcurve::discontinuous_at(double t) const {
    update_disc_info();
    return disc_cache.discontinuous_at(t);
}

// ---- shape changes

void intcurve::make_single_ref() {
    if (fit == nullptr)
        return;
    // A definition with other users is copied and the copy taken, so that changing it leaves the
    // other curves as they were. A sole user keeps its definition and only clears the definition's
    // transformation.
    if (fit->mult()) {
        int_cur *c = static_cast<int_cur *>(fit->copy());
        take(c);
    } else {
        fit->clear_trans();
    }
}

void intcurve::reparam(double a, double b) {
    if (fit == nullptr)
        return;
    double ap = rev ? -b : a;
    double lo = ap, hi = rev ? -a : b;
    // The definition is rescaled as a whole so that the subset lands on [a,b]. For a definition
    // over [0,10] with a subset of [2,4], reparam(0, 1) gives a factor of 0.5 and a definition
    // over [-1,4], in which the old 2 and 4 have become 0 and 1.
    if (subsetted() && subset_range.finite() && subset_range.length() > 0.0) {
        interval r = fit->param_range();
        double s0 = rev ? -subset_range.end_pt() : subset_range.start_pt();
        double f = (b - a) / subset_range.length();
        lo = (r.start_pt() - s0) * f + ap;
        hi = (r.end_pt() - s0) * f + ap;
        subset_range = interval(a, b);
    }
    make_single_ref();
    fit->reparam(lo, hi);
    stale();
}

void intcurve::set_periodic() {
    if (fit == nullptr)
        return;
    bs3_curve_set_periodic(fit->cur());
    fit->set_safe_range();
    // The period is read only after the spline has been marked periodic: until then periodic() may
    // be false and param_period() zero.
    fit->disc_info.set_periodic(param_period());
    stale();
    if (bs2_curve p = pcur1(1))
        bs2_curve_set_periodic(p);
    if (bs2_curve p = pcur2(1))
        bs2_curve_set_periodic(p);
}

// The caller owns the new curve. A range that covers everything, or a definition that cannot
// supply the piece, gives a copy of the whole curve, while a range with no length gives a curve
// without a definition.
intcurve *intcurve::subset(interval const &range) const {
    if (fit == nullptr || is_null_ref(range) || range.infinite())
        return new intcurve(*this);
    interval r = range;
    if (subsetted()) {
        r &= subset_range;
    } else if (periodic()) {
        if (r.unbounded() || r.length() >= fit->param_range().length() - resnor)
            return new intcurve(*this);
    } else {
        r &= param_range();
    }
    if (r.empty() || r.scalar())
        return new intcurve;
    // Only a very short range is worth the two evaluations. If its end points coincide within
    // resabs, the piece is treated as having no length. Closed curves are exempt.
    if (!closed() && r.finite() && r.length() < 1000.0 * resabs) {
        position a, b;
        evaluate(r.start_pt(), a, nullptr, 0, evaluate_curve_unknown);
        evaluate(r.end_pt(), b, nullptr, 0, evaluate_curve_unknown);
        if ((a - b).len() <= resabs)
            return new intcurve;
    }
    int_cur *sub = fit->subset(map(r));
    if (sub == nullptr)
        return new intcurve(*this);
    intcurve *c = new intcurve(sub);
    // The new definition covers just the piece, in the definition's direction, so the flag is
    // carried over but no subset range is needed.
    c->rev = rev;
    return c;
}

// The part before t is returned and belongs to the caller; this curve keeps the part after t.
// Either may end up without a definition when t lies at an end. A periodic curve is opened at t
// and stays in one piece here.
curve *intcurve::split(double t, position const &pos) {
    stale();
    // Held until it is returned, so that an error on the way frees it.
    std::unique_ptr<intcurve> ret(new intcurve);
    ret->rev = rev;
    if (fit == nullptr)
        return ret.release();
    if (!periodic()) {
        interval R = param_range();
        if (t <= R.start_pt() + resnor)
            return ret.release();
        if (t >= R.end_pt() - resnor) {
            // The definition changes hands together with its counted use, so the count is not
            // touched.
            ret->fit = fit;
            fit = nullptr;
            ret->subset_range = subset_range;
            subset_range = unbounded_interval();
            return ret.release();
        }
        if (fit->periodic()) {
            // Rotate the definition to start at the subset's start.
            unlimit();
            // With its limits off the curve is periodic again, so this inner call cuts at R's
            // start and puts the parts together in the other order. When both parts come out, the
            // curve it returns has no definition and is simply deleted.
            delete split(R.start_pt(), NULL_REF);
            limit(R);
            stale();
        }
    }
    interval sr = subset_range;
    make_single_ref();
    double s = map(t);
    double P = param_period();
    double lo = fit->param_range().start_pt();
    // The seam becomes an inner point when a periodic curve is opened elsewhere, so the order of
    // its discontinuity is remembered here and recorded again after the parts are joined.
    int k = fit->disc_info_of().discontinuous_at(lo);
    int_cur *old = fit;
    int_cur *pieces[2] = {nullptr, nullptr};
    old->split(s, pos, pieces);
    int_cur *before = pieces[0], *after = pieces[1];
    if (before && after) {
        // Each part carries one use; the divided definition's use is released.
        before->add_ref();
        after->add_ref();
        old->remove_ref();
        fit = nullptr;
        if (!rev) {
            if (P != 0.0) {
                // The first part moves one period on and follows the second. A definition over
                // [0,6] cut at 2 gives [2,6] and then [6,8], with the old seam now inside at 6.
                before->shift(P);
                after->append(*before);
                if (k > 0)
                    after->disc_info.add_discontinuity(lo + P, k);
                before->remove_ref();
                fit = after;
            } else {
                ret->fit = before;
                fit = after;
            }
        } else {
            if (P != 0.0) {
                // On a reversed curve the second part moves back instead. A definition over [0,6]
                // cut at 2 becomes [-4,0] followed by [0,2], so this curve runs over [-2,4] and
                // starts at its own t of -2. The old seam stays at lo.
                after->shift(-P);
                after->append(*before);
                if (k > 0)
                    after->disc_info.add_discontinuity(lo, k);
                before->remove_ref();
                fit = after;
            } else {
                // The definition's later part is the reversed curve's earlier one, so the two
                // parts change roles.
                fit = before;
                ret->fit = after;
            }
        }
    } else if (!rev) {
        if (before && !after) {
            ret->fit = fit;
            fit = nullptr;
        }
    } else if (!before && after) {
        if (P == 0.0) {
            ret->fit = fit;
            fit = nullptr;
        } else {
            // Cut at the definition's own start, the curve needs only to move by one period. A
            // definition over [0,6] becomes [-6,0], and the reversed curve then starts at 0
            // instead of ending there.
            fit->shift(-P);
        }
    }
    // The definitions may reach beyond the old subset, so both curves take over its limits, and t
    // then becomes the end of one and the start of the other.
    if (!sr.infinite()) {
        ret->subset_range = sr;
        subset_range = sr;
        if (ret->fit)
            ret->limit(interval(finite_above_interval, NULL_REF, t));
        if (fit)
            limit(interval(finite_below_interval, t, NULL_REF));
    }
    return ret.release();
}

int intcurve::join(intcurve &other, int order) {
    stale();
    // With a null reference or the curve itself there is nothing to append, and only the closing
    // of the curve on itself is dealt with. A refusal returns 0 before either shape has been
    // changed.
    bool given = !is_null_ref(other) && &other != this;
    if (given) {
        if (fit == nullptr || other.fit == nullptr || rev != other.rev)
            return 0;
        double t1 = param_range().end_pt();
        double t0 = other.param_range().start_pt();
        position p1, p0;
        evaluate(t1, p1, nullptr, 0, evaluate_curve_below);
        other.evaluate(t0, p0, nullptr, 0, evaluate_curve_above);
        if ((p1 - p0).len() > resabs || fit->type() != other.fit->type())
            return 0;
        if (order < 0) {
            // A negative order asks for the joint to be examined: 1 if the directions differ, 2 if
            // only the curvatures differ, 0 if neither does.
            if ((eval_direction(t1) * other.eval_direction(t0)).len() > resnor)
                order = 1;
            else if ((eval_curvature(t1) * other.eval_curvature(t0)).len() > resnor)
                order = 2;
            else
                order = 0;
        }
        double e = other.param_range().end_pt();
        if (order >= 2) {
            double L1 = eval_deriv_len(t1), L2 = other.eval_deriv_len(t0);
            if (L1 > 0.0)
                e = t1 + (e - t1) * L2 / L1;
        }
        other.reparam(t1, e);
        // The joined definition is this curve's alone.
        make_single_ref();
        if (!rev) {
            // The appended definition always follows in the definition's own direction. On
            // reversed curves this curve's definition is therefore the one that comes last, and
            // the other's, which reparam() has already made unshared, is the one kept.
            fit->append(*other.fit);
        } else {
            other.fit->append(*fit);
            take(other.fit);
        }
        // The other's definition has given up its approximation: nothing may use it again.
        other.fit->remove_ref();
        other.fit = nullptr;
        other.stale();
        interval mine = subset_range, theirs = other.subset_range;
        double lo = mine.start_pt(), hi = theirs.end_pt();
        // The joined subset starts where this curve's did and ends where the other's did. A side
        // that was not bounded stays unbounded.
        if (mine.bounded_below() && theirs.bounded_above())
            subset_range = interval(lo, hi);
        else if (mine.bounded_below())
            subset_range = interval(finite_below_interval, lo, NULL_REF);
        else if (theirs.bounded_above())
            subset_range = interval(finite_above_interval, NULL_REF, hi);
        else
            subset_range = unbounded_interval();
        if (order > 0)
            fit->disc_info.add_discontinuity(map(t1), order);
    }
    if (fit && closed()) {
        interval r = param_range();
        double lo = r.start_pt(), hi = r.end_pt();
        interval safe = safe_range();
        // The derivatives at both ends are needed below. If the safe range stops short of either
        // end, the join still succeeds but the seam is left alone.
        if ((safe.bounded_below() && safe.start_pt() > lo) || (safe.bounded_above() && safe.end_pt() < hi))
            return 1;
        position a, b;
        vector a1, a2, b1, b2;
        vector *sa[2] = {&a1, &a2}, *sb[2] = {&b1, &b2};
        evaluate(lo, a, sa, 2, evaluate_curve_above);
        evaluate(hi, b, sb, 2, evaluate_curve_below);
        int seam = order;
        // The caller's order is taken at its word only when no other curve was given and the order
        // is not negative.
        if (given || order < 0) {
            unit_vector ua = normalise(a1), ub = normalise(b1);
            if (!parallel(ua, ub, resnor)) {
                seam = 1;
            } else {
                vector ka = curvature_of(a1, a2), kb = curvature_of(b1, b2);
                // A curvature shorter than resabs counts as straight and has no usable direction.
                // Two straight ends agree, a straight one and a bent one do not, and two bent ones
                // are compared by direction alone.
                bool za = ka.len() < resabs, zb = kb.len() < resabs;
                if ((za && zb) || (!za && !zb && parallel(normalise(ka), normalise(kb), resnor)))
                    seam = 0;
                else
                    seam = 2;
            }
        }
        if (seam >= 2) {
            set_periodic();
            if (seam == 2)
                fit->disc_info.add_discontinuity(map(lo), 2);
        }
    }
    return 1;
}

// ---- law form and names

law *intcurve::law_form() const {
    if (fit == nullptr)
        return nullptr;
    if (law *l = fit->law_form())
        return l;
    interval r = param_range();
    if (!r.finite())
        return nullptr;
    double t0 = r.start_pt(), t1 = r.end_pt(), L = t1 - t0;
    position P0 = eval_position(t0), P1 = eval_position(t0 + 0.345678901 * L), P2 = eval_position(t0 + 0.672359484 * L),
             P3 = eval_position(t1);
    // The directions below are taken from P0, so a curve whose ends meet cannot be tested for
    // straightness this way and gets no law.
    if ((P3 - P0).len() <= resabs)
        return nullptr;
    unit_vector u1 = normalise(P1 - P0), u2 = normalise(P2 - P0), u3 = normalise(P3 - P0);
    if (!same_vector(u1, u2, resnor / 2.0) || !same_vector(u2, u3, resnor / 2.0))
        return nullptr;
    law *root = new vector_law(P0);
    law *dir = new vector_law(vector(u1));
    law *x = new identity_law(0, 'X');
    law *start = new constant_law(t0);
    law *neg = new constant_law(-1.0);
    law *minus_start = new times_law(neg, start);
    law *shifted = new plus_law(x, minus_start);
    law *along = new times_law(dir, shifted);
    law *result = new plus_law(root, along);
    // The combined laws hold their own uses of their operands, so the uses from creation are given
    // up here. The caller receives result with one use to release.
    for (law *l : {root, dir, x, start, neg, minus_start, shifted, along})
        l->remove();
    return result;
}

int intcurve::type() const { return 11; }

char const *intcurve::type_name() const {
    // The buffer is shared by all curves, so a name must be used or copied before the next call.
    static char buffer[40];
    char const *name = fit ? fit->type_name() : "";
    size_t n = strlen(name);
    // The suffix with its closing zero takes 10 bytes, so names of up to 29 characters get it.
    // Longer ones go without it and are cut at 39 characters.
    if (n + 10 >= sizeof buffer) {
        size_t k = n < 39 ? n : 39;
        memcpy(buffer, name, k);
        buffer[k] = 0;
    } else {
        memcpy(buffer, name, n);
        memcpy(buffer + n, "-intcurve", 10);
    }
    return buffer;
}

// ---- save, restore and debug

void intcurve::save() const {
    if (save_version_number >= 103)
        write_id("intcurve");
    else
        write_int(11);
    save_data();
}

void intcurve::save_data() const {
    // restore_data() reads in this same order: direction, definition, then the base class's data.
    // The two have to change together.
    write_logical(rev, 200, "forward", "reversed");
    if (save_version_number >= 103)
        save_subtype(fit);
    else if (fit)
        fit->save_data();
    curve::save_data();
}

void intcurve::restore_data() {
    rev = read_logical("forward", "reversed");
    if (fit)
        fit->remove_ref();
    // Cleared before reading, so that an error during the restore does not leave the curve
    // pointing at a definition it has already released.
    fit = nullptr;
    fit = restored_subtype_as<int_cur>(
        dispatch_restore_subtype("cur", restore_version_number < 103 ? "surfintcur" : nullptr, 0));
    // Held before anything more is read: a failure further on must not free what the
    // restore's subtype table still names.
    if (fit)
        fit->add_ref();
    curve::restore_data();
    // A cache left from the curve's earlier contents could match the restored range by chance, so
    // it is marked stale.
    stale();
}

curve *restore_intcurve() { return restore_curve_kind<intcurve>(); }

void intcurve::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "interpolated curve");
    if (rev)
        obri_fprintf(fp, " reversed from");
    if (fit) {
        obri_fprintf(fp, ":\n%s", leader);
        fit->debug(leader, brief_curve_debug.on(), fp);
    } else {
        obri_fprintf(fp, " NULL curve");
    }
    obri_fprintf(fp, "\n%srange ", leader);
    subset_range.debug(fp);
}
