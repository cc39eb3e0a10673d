/*
 * Implements the kind of curve whose B-spline is the curve itself, so evaluation goes straight to
 * the spline library and involves no surface. eval and evaluate_end both pass through evaluate,
 * where the side for a lengthened curve is chosen. The extension range is a parameter interval
 * like the safe range, so reparam has to map it, split clears it, and saving writes it after the
 * base data, where restore_data expects it.
 */
#include "kernel/kerngeom/intcur/exact_int_cur.h"

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
restore_subtype_def exactcur_def("exactcur", restore_exact_int_cur);
}  // namespace

int evaluate_approximation(bs3_curve c, double t, position &P, vector **derivs, int nd, evaluate_curve_side side) {
    // The library writes into locals, so the caller may leave out slots or the position. The
    // answer is the smaller of the count asked for, at most 2, and the count the library computed.
    vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
    vector *slots[2] = {&d1, &d2};
    int n = nd < 0 ? 0 : nd > 2 ? 2 : nd;
    position Q;
    int got = bs3_curve_evaluate(t, c, Q, slots, n, side == evaluate_curve_below ? -1 : side == evaluate_curve_above ? 1 : 0);
    if (got < n)
        n = got < 0 ? 0 : got;
    if (!is_null_ref(P))
        P = Q;
    for (int i = 0; i < n; ++i)
        if (derivs && derivs[i])
            *derivs[i] = *slots[i];
    return n;
}

exact_int_cur::exact_int_cur() {}

exact_int_cur::exact_int_cur(bs3_curve cur, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2)
    : int_cur(cur, 0.0, s1, s2, p1, p2) {}

int exact_int_cur::id() {
    // The number is handed out on the first call and depends on the order of such calls, so files
    // carry the name instead.
    static int const number = assign_subtype_number();
    return number;
}
int exact_int_cur::type() const { return id(); }
char const *exact_int_cur::type_name() const { return "exactcur"; }
subtrans_object *exact_int_cur::copy() const { return new exact_int_cur(*this); }

void exact_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "exact spline\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

// int_cur::save_as_approx writes this kind's form too, with an empty extension range.
void exact_int_cur::save_data() const {
    int_cur::save_data();
    if (save_version_number >= 201)
        write_interval(extension_range);
}

void exact_int_cur::restore_data() {
    int_cur::restore_data();
    extension_range = restore_version_number >= 201 ? read_interval() : interval();
}

void exact_int_cur::reparam(double a, double b) {
    if (cur_data == nullptr)
        return;
    interval r = param_range();
    double len = r.end_pt() - r.start_pt();
    if (!(len > 0.0))
        return;
    // The map is t to (t - r0) s + a. Taking [1, 3] to a = 10, b = 14 gives s = 2, so 2 goes to
    // 12, an image over [1, 2] goes to [10, 12], and the discontinuities get the same map in the
    // form 2 t + 8.
    double s = (b - a) / len;
    double r0 = r.start_pt();
    safe_range = (safe_range - r0) * s + a;
    if (extended())
        extension_range = (extension_range - r0) * s + a;
    bs3_curve_reparam(a, b, cur_data);
    for (bs2_curve p : {pcur1_data, pcur2_data}) {
        if (p == nullptr)
            continue;
        interval q = bs2_curve_range(p);
        if (q == r) {
            bs2_curve_reparam(a, b, p);
        } else {
            interval mapped = (q - r0) * s + a;
            bs2_curve_reparam(mapped.start_pt(), mapped.end_pt(), p);
        }
    }
    disc_info.reparam(s, a - r0 * s);
}

void exact_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    extension_range = interval();
    exact_int_cur *made = new exact_int_cur;
    // made is left unused when t yields a single piece, and is then still owned here.
    if (!split_int_cur(t, pos, made, pieces))
        delete made;
}

int exact_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    curve_evaluator_poll();
    // An explicit side wins over the extension rule. With extension range [0, 1], t = 0 is taken
    // from above and t = 1 from below, so both ends of the old piece answer with its own
    // derivatives.
    int sign = 0;
    if (side == evaluate_curve_below)
        sign = -1;
    else if (side == evaluate_curve_above)
        sign = 1;
    else if (extended())
        // Facing the unextended piece; the exact middle takes the lower side.
        sign = extension_range.mid_pt() > t ? 1 : -1;
    return bs3_curve_evaluate(t, cur_data, P, derivs, nd < 0 ? 0 : nd, sign);
}

void exact_int_cur::eval(double t, position &P, vector &D1, vector &D2, int) const {
    curve_evaluator_poll();
    vector *slots[2] = {is_null_ref(D1) ? nullptr : &D1, is_null_ref(D2) ? nullptr : &D2};
    int n = slots[1] ? 2 : slots[0] ? 1 : 0;
    evaluate(t, P, slots, n, evaluate_curve_unknown);
}

int exact_int_cur::accurate_derivs(interval const &) const { return bs3_curve_accurate_derivs(cur_data); }

double exact_int_cur::evaluate_end(position &pos, vector &deriv, int at_end) const {
    interval r = extended() ? extension_range : param_range();
    double t = at_end ? r.end_pt() : r.start_pt();
    vector *slots[1] = {is_null_ref(deriv) ? nullptr : &deriv};
    evaluate(t, pos, slots, 1, at_end ? evaluate_curve_below : evaluate_curve_above);
    return t;
}

subtype_object *restore_exact_int_cur() { return restore_subtype_kind([] { return new exact_int_cur; }); }
