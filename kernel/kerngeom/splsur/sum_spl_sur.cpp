/*
 * Implements the surface made by sliding one curve along another, S(u, v) = A(u) + B(v) - datum.
 * Points, derivatives and curvatures are computed from the two curves, which the object owns; the
 * B-spline approximation held by the base is only a fit, rebuilt from them. Curves, ranges and
 * datum must be in place before a rebuild, and the discontinuities too, since the rebuild uses
 * them. The u parameter is A's own and the v parameter is B's own, so splits and shifts change the
 * ranges and leave the curves' parameters alone.
 */
#include "kernel/kerngeom/splsur/sum_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// The name must match type_name(), under which the definition is saved.
restore_subtype_def sumsur_def("sumsur", restore_sum_spl_sur);



// The copy of c over range when c runs longer (an unbounded c always does), moved by shift.
curve *moved_line(curve const &c, interval const &range, bool periodic, vector const &shift) {
    // A periodic curve is copied whole. Otherwise, a curve running 0 to 10 with range 2 to 5 is
    // cut to 2 to 5, while one no longer than its range is copied as it is. The caller owns the
    // result.
    interval const own = c.param_range();
    std::unique_ptr<curve> line;
    if (!periodic && range.finite() && (!own.finite() || own.length() > range.length()))
        line.reset(c.subset(range));
    else
        line.reset(copy_curve(&c));
    if (line != nullptr)
        *line *= translate_transf(shift);
    return line.release();
}

}  // namespace

// ---- the cache

sum_evaldata::sum_evaldata(curve const *A, curve const *B) : a_data(nullptr), b_data(nullptr) {
    // If making B's data throws, the destructor of this half-built object does not run, so a local
    // owner holds A's data until both exist.
    std::unique_ptr<curve_evaldata> a(A ? A->make_evaldata() : nullptr);
    b_data = B ? B->make_evaldata() : nullptr;
    a_data = a.release();
}

sum_evaldata::~sum_evaldata() {
    delete a_data;
    delete b_data;
}

// ---- construction

sum_spl_sur::sum_spl_sur()
    : a_data(nullptr), b_data(nullptr), datum_data(0, 0, 0), u_range_data(0, 0), v_range_data(0, 0) {}

sum_spl_sur::sum_spl_sur(curve const &A, curve const &B, interval const &u_range, interval const &v_range,
                         position const &datum)
    : a_data(nullptr), b_data(nullptr), datum_data(0, 0, 0), u_range_data(0, 0), v_range_data(0, 0) {
    // An omitted range means the whole curve, which must then be finite. The test comes before
    // either curve is copied.
    interval const ur = is_null_ref(u_range) ? A.param_range() : u_range;
    interval const vr = is_null_ref(v_range) ? B.param_range() : v_range;
    if (!ur.finite() || !vr.finite())
        sys_error(SWEEP_UNBOUNDED);
    u_range_data = ur;
    v_range_data = vr;
    std::unique_ptr<curve> a(copy_curve(&A));
    b_data = copy_curve(&B);
    a_data = a.release();
    // By default the datum is B's start, so the line at the start of v is A itself: A(u) +
    // B(start) - B(start).
    datum_data = is_null_ref(datum) ? b_data->eval_position(vr.start_pt()) : datum;
    add_discontinuities();
    // Passes the argument, not datum_data: an omitted datum needs no shift of the fit, as
    // make_approx then leaves it starting on A.
    rebuild(datum);
}

sum_spl_sur::sum_spl_sur(sum_spl_sur const &other)
    : spl_sur(other), a_data(nullptr), b_data(nullptr), datum_data(other.datum_data),
      u_range_data(other.u_range_data), v_range_data(other.v_range_data) {
    std::unique_ptr<curve> a(copy_curve(other.a_data));
    b_data = copy_curve(other.b_data);
    a_data = a.release();
}

sum_spl_sur::~sum_spl_sur() {
    delete a_data;
    delete b_data;
}

subtrans_object *sum_spl_sur::copy() const { return new sum_spl_sur(*this); }

void sum_spl_sur::add_discontinuities() {
    // In a sum, a break in A shows only in u and a break in B only in v, so each list is taken
    // over unchanged.
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *d = a_data != nullptr ? a_data->discontinuities(n, order) : nullptr;
        for (int i = 0; d != nullptr && i < n; ++i)
            u_disc_info.add_discontinuity(d[i], order);
        // Reset so that A's count cannot be applied to B's list.
        n = 0;
        d = b_data != nullptr ? b_data->discontinuities(n, order) : nullptr;
        for (int i = 0; d != nullptr && i < n; ++i)
            v_disc_info.add_discontinuity(d[i], order);
    }
}

// Fits each curve over its range and adds the fits into one surface. Returns null, with err 0, for
// an unbounded or zero-length range or when a step fails; otherwise the caller takes the surface
// over.
bs3_surface sum_spl_sur::make_approx(curve const &A, curve const &B, interval const &u_range,
                                     interval const &v_range, position const &datum, double &err) {
    err = 0.0;
    if (!u_range.finite() || !v_range.finite() || !(u_range.length() > 0.0) || !(v_range.length() > 0.0))
        return nullptr;
    double ea = 0.0, eb = 0.0, es = 0.0;
    spl_fit_curve fa(bs3_curve_make_cur(A, u_range.start_pt(), u_range.end_pt(), resfit, ea));
    if (fa.c == nullptr)
        return nullptr;
    spl_fit_curve fb(bs3_curve_make_cur(B, v_range.start_pt(), v_range.end_pt(), resfit, eb));
    if (fb.c == nullptr)
        return nullptr;
    bs3_surface made = bs3_surface_sum_curves(fa.c, fb.c, resfit, es);
    if (made == nullptr)
        return nullptr;
    // The summed fit starts on A, that is, it equals A + B - B(start). Adding B(start) - datum
    // turns this into A + B - datum.
    if (!is_null_ref(datum))
        bs3_surface_trans(made, translate_transf(B.eval_position(v_range.start_pt()) - datum));
    // The surface is a sum, so the errors of its parts add up at worst: 0.001 for A, 0.002 for B
    // and 0 for the sum give 0.003.
    err = ea + eb + es;
    return made;
}

void sum_spl_sur::rebuild(position const &datum) {
    // Cleared first, so that a failure below leaves no approximation and tolerance 0, not a fit of
    // earlier curves.
    set_sur(nullptr);
    fitol_data = 0.0;
    if (a_data == nullptr || b_data == nullptr)
        return;
    double err = 0.0;
    bs3_surface made = make_approx(*a_data, *b_data, u_range_data, v_range_data, datum, err);
    if (made == nullptr)
        return;
    // A periodic curve swept over one whole period closes on itself smoothly; the fit of it
    // knows only that its ends meet, so its form is taken from the curve.
    auto whole_period = [](curve const &c, interval const &r) {
        // The tolerance is relative to the period. A circle of period 6.28 swept over 0 to 3.14
        // does not count and stays open.
        return c.periodic() && fabs(r.length() - c.param_period()) <= resnor * c.param_period();
    };
    if (whole_period(*a_data, u_range_data))
        bs3_surface_set_periodic_u(made);
    if (whole_period(*b_data, v_range_data))
        bs3_surface_set_periodic_v(made);
    set_sur(made);
    fitol_data = err;
    mark_spl_periodic(sur_data, u_disc_info, v_disc_info);
}

// ---- identity, equality

int sum_spl_sur::id() {
    // Assigned at the first call and kept for the rest of the run, so it must not be saved in a
    // file.
    static int const number = assign_subtype_number();
    return number;
}

int sum_spl_sur::type() const { return id(); }
char const *sum_spl_sur::type_name() const { return "sumsur"; }

int sum_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    // The names are compared before the cast, so a derived kind with a name of its own is never
    // equal to a plain sum surface.
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    sum_spl_sur const *s = dynamic_cast<sum_spl_sur const *>(&other);
    if (s == nullptr || !spl_same_curve(a_data, s->a_data) || !spl_same_curve(b_data, s->b_data))
        return 0;
    // The defining data are compared, not the shapes. Moving A and the datum by the same vector
    // leaves every point where it was, yet the two definitions are unequal.
    if ((datum_data - s->datum_data).len() > resabs)
        return 0;
    return spl_same_range(u_range_data, s->u_range_data) && spl_same_range(v_range_data, s->v_range_data);
}

// ---- persistence

void sum_spl_sur::save_data() const {
    // Before version 103 only the base's spline data are written, and the curves are lost. The
    // warning is given when the approximation has a nonzero tolerance.
    if (save_version_number < 103) {
        if (fitol_data != 0.0)
            sys_warning(OLD_SUM_SPLSUR);
        spl_sur::save_data();
        return;
    }
    // restore_data reads in this same order: A, B, datum, ranges. A change to one needs the same
    // change in the other.
    write_newline(0);
    save_curve(a_data);
    write_newline(0);
    save_curve(b_data);
    write_newline(0);
    write_position(datum_data);
    write_newline(0);
    save_spl_ranges(u_range_data, v_range_data, u_disc_info, v_disc_info);
}

void sum_spl_sur::restore_data() {
    // Each pointer is nulled as soon as its curve is freed, so that an error while reading cannot
    // make the destructor free it again.
    delete a_data;
    a_data = nullptr;
    delete b_data;
    b_data = nullptr;
    a_data = restore_curve();
    b_data = restore_curve();
    datum_data = read_position();
    // The rebuild is passed in because it needs the ranges that this call reads. It uses the
    // stored datum, which for a default datum gives a shift of zero.
    restore_spl_ranges(u_range_data, v_range_data, u_disc_info, v_disc_info, [this] { rebuild(datum_data); });
}

subtype_object *restore_sum_spl_sur() { return restore_subtype_kind([] { return new sum_spl_sur; }); }

// ---- debug

void sum_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "sum surface\n%s", lead);
    debug_data(lead, brief, fp);
}

void sum_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    spl_sur::debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%scurves ", lead);
    spl_debug_curve(a_data, lead, brief, fp);
    obri_fprintf(fp, "\n%sand ", lead);
    spl_debug_curve(b_data, lead, brief, fp);
    obri_fprintf(fp, "\n%sdatum point ", lead);
    datum_data.debug(fp);
    spl_debug_ranges(lead, u_range_data, v_range_data, fp);
}

// ---- transforms, shifts, splits, joins

void sum_spl_sur::operator*=(transf const &t) {
    // The datum must move with the curves. Under a translation by 5, A and B each add 5 and the
    // datum takes 5 away, so the surface moves by 5 and not by 10.
    if (a_data != nullptr)
        *a_data *= t;
    if (b_data != nullptr)
        *b_data *= t;
    datum_data *= t;
    spl_sur::operator*=(t);
}

void sum_spl_sur::shift_u(double d) {
    // The curves are not reparametrised here, so points keep their places only if d is a whole
    // number of periods: with period 6, A gives the same points over 6 to 12 as over 0 to 6.
    shift_spl_range(u_range_data, d, [this](double e) { spl_sur::shift_u(e); });
}

void sum_spl_sur::shift_v(double d) {
    shift_spl_range(v_range_data, d, [this](double e) { spl_sur::shift_v(e); });
}

void sum_spl_sur::append_u(spl_sur &other) {
    append_spl_range(*this, other, &sum_spl_sur::u_range_data, [this](spl_sur &o) { spl_sur::append_u(o); });
}

void sum_spl_sur::append_v(spl_sur &other) {
    append_spl_range(*this, other, &sum_spl_sur::v_range_data, [this](spl_sur &o) { spl_sur::append_v(o); });
}

// Gives the upper piece whole copies of both curves and the same datum, so both pieces evaluate by
// one formula and differ only in their ranges. The upper piece must not have curves yet, as its
// pointers are overwritten without being freed.
void sum_spl_sur::give_own_data(sum_spl_sur &upper) const {
    std::unique_ptr<curve> a(copy_curve(a_data));
    upper.b_data = copy_curve(b_data);
    upper.a_data = a.release();
    upper.datum_data = datum_data;
}

void sum_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    // The fits run on the curves' own parameters: the spline parameter is the surface's.
    spl_split_period const was = spl_split_period_u(sur_data);
    std::unique_ptr<sum_spl_sur> made(new sum_spl_sur);
    // On failure made still owns the unused piece and frees it. A closed surface may have been
    // opened at u without yielding a second piece; its range then runs one period from the cut, so
    // period 6 cut at 2 gives 2 to 8.
    if (!split_spl_sur_u(u, made.get(), pieces)) {
        if (was.opened(this, pieces))
            u_range_data = interval(u, u + was.period);
        return;
    }
    // From here the pieces own the new surface, so the local owner lets go of it. The range across
    // the cut is copied whole.
    sum_spl_sur *upper = made.release();
    give_own_data(*upper);
    upper->v_range_data = v_range_data;
    split_spl_range(u_range_data, upper->u_range_data, u);
}

void sum_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    // Recorded before the split, which changes sur_data and with it the form this is read from.
    spl_split_period const was = spl_split_period_v(sur_data);
    std::unique_ptr<sum_spl_sur> made(new sum_spl_sur);
    if (!split_spl_sur_v(v, made.get(), pieces)) {
        if (was.opened(this, pieces))
            v_range_data = interval(v, v + was.period);
        return;
    }
    sum_spl_sur *upper = made.release();
    give_own_data(*upper);
    upper->u_range_data = u_range_data;
    split_spl_range(v_range_data, upper->v_range_data, v);
}

// ---- evaluation

surface_evaldata *sum_spl_sur::make_evaldata() const { return new sum_evaldata(a_data, b_data); }

// Without both curves the outputs are left untouched. The second derivatives are in the order uu,
// uv, vv, and uv is zero because neither curve depends on the other's parameter.
void sum_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (a_data == nullptr || b_data == nullptr)
        return;
    position PA, PB;
    vector A1, A2, B1, B2;
    a_data->eval(uv.u, PA, A1, A2);
    b_data->eval(uv.v, PB, B1, B2);
    if (!is_null_ref(P))
        P = PA + (PB - datum_data);
    if (first != nullptr) {
        first[0] = A1;
        first[1] = B1;
    }
    if (second != nullptr) {
        second[0] = A2;
        second[1] = null_vector;
        second[2] = B2;
    }
}

int sum_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                          evaluate_surface_quadrant q) const {
    return evaluate_iter(uv, nullptr, P, derivs, nd, q);
}

int sum_spl_sur::evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs, int nd,
                               evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    if (a_data == nullptr || b_data == nullptr)
        return 0;
    if (nd < 0)
        nd = 0;
    // These starting values, below in u and above in v, serve the one quadrant that has no case of
    // its own and reaches the default.
    evaluate_curve_side sa = evaluate_curve_below, sb = evaluate_curve_above;
    switch (q) {
    case evaluate_surface_above_above:
        sa = evaluate_curve_above, sb = evaluate_curve_above;
        break;
    case evaluate_surface_below_below:
        sa = evaluate_curve_below, sb = evaluate_curve_below;
        break;
    case evaluate_surface_above_below:
        sa = evaluate_curve_above, sb = evaluate_curve_below;
        break;
    case evaluate_surface_unknown:
        sa = evaluate_curve_unknown, sb = evaluate_curve_unknown;
        break;
    default:
        break;
    }
    // The two curves' derivatives.
    spl_deriv_slots const store_a(nd), store_b(nd);
    vector *Ad = store_a.values(), *Bd = store_b.values();
    vector **sla = store_a.slots(), **slb = store_b.slots();
    // Data of another kind, or none, cast to null, and the curves are then evaluated without a
    // cache.
    sum_evaldata *cache = dynamic_cast<sum_evaldata *>(data);
    curve_evaldata *ca = cache != nullptr ? cache->a_data : nullptr;
    curve_evaldata *cb = cache != nullptr ? cache->b_data : nullptr;
    // cached_a is read as the tolerance asked of each curve, while cached_b collects the residues
    // they report: 0.001 and 0.002 leave 0.003. It is zeroed first so that sums do not build up
    // from call to call.
    if (cache != nullptr)
        cache->cached_b = 0.0;
    if (ca != nullptr)
        ca->requested_tol = cache->cached_a;
    position PA, PB;
    int na = a_data->evaluate_iter(uv.u, ca, PA, nd > 0 ? sla : nullptr, nd, sa);
    if (ca != nullptr)
        cache->cached_b += ca->residue;
    if (cb != nullptr)
        cb->requested_tol = cache->cached_a;
    int nb = b_data->evaluate_iter(uv.v, cb, PB, nd > 0 ? slb : nullptr, nd, sb);
    if (cb != nullptr)
        cache->cached_b += cb->residue;
    // An order counts only if both curves delivered it: with 3 asked for, 3 from A and 2 from B,
    // the answer is 2.
    int n = nd;
    if (na < n)
        n = na;
    if (nb < n)
        n = nb;
    if (n < 0)
        n = 0;
    if (!is_null_ref(P))
        P = PA + (PB - datum_data);
    if (derivs == nullptr)
        return n;
    // Order j fills j + 1 vectors, from all u to all v, and the mixed ones are zero. For j = 2
    // they are A'', 0, B''. A null entry in derivs skips that order.
    for (int j = 1; j <= n; ++j) {
        vector *out = derivs[j - 1];
        if (out == nullptr)
            continue;
        out[0] = Ad[j - 1];
        for (int k = 1; k < j; ++k)
            out[k] = null_vector;
        out[j] = Bd[j - 1];
    }
    return n;
}

int sum_spl_sur::accurate_derivs(par_box const &) const {
    if (a_data == nullptr || b_data == nullptr)
        return 0;
    int const a = a_data->accurate_derivs(), b = b_data->accurate_derivs();
    // The surface is only as accurate as the weaker curve; the box is ignored.
    return a < b ? a : b;
}

void sum_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                 double &cur2) const {
    surface_evaluator_poll();
    if (a_data == nullptr || b_data == nullptr)
        return;
    unit_vector const TA = a_data->eval_direction(uv.u);
    vector const KA = a_data->eval_curvature(uv.u);
    unit_vector const TB = b_data->eval_direction(uv.v);
    vector const KB = b_data->eval_curvature(uv.v);
    double c = TA % TB;
    c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
    // Not normalised: its length is s, the sine of the angle between the tangents. Parallel
    // tangents leave no normal and raise an error.
    vector const n = TA * TB;
    if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0)
        sys_error(PARALLEL_SURF_DERIVS);
    double const s = sqrt(1.0 - c * c);
    double const s3 = s * s * s;
    // c rounded to ±1 while n is not quite zero: parallel all the same.
    if (!(s3 > 0.0))
        sys_error(PARALLEL_SURF_DERIVS);
    // EA and EB are the changes of the unit normal along TA and TB. EA has no component along TB,
    // nor EB along TA, because the mixed derivative is zero.
    vector const EA = (TA - c * TB) * (-(n % KA) / s3);
    vector const EB = (TB - c * TA) * (-(n % KB) / s3);
    auto small = [](double x) { return fabs(x) < resnor ? 0.0 : x; };
    // A direction p * TA + w * TB is principal when the normal changes along it, that is, when h *
    // p * p + r * p * w + q * w * w = 0. Values below resnor become exact zeros, on which the
    // tests below rely.
    double const h = small((EA * TA) % n);
    double const r = small((EA * TB + EB * TA) % n);
    double const q = small((EB * TB) % n);
    auto put = [&](unit_vector const &d1, double k1, unit_vector const &d2, double k2) {
        if (!is_null_ref(dir1))
            dir1 = d1;
        if (!is_null_ref(cur1))
            cur1 = k1;
        if (!is_null_ref(dir2))
            dir2 = d2;
        if (!is_null_ref(cur2))
            cur2 = k2;
    };
    // With no condition left, every direction is principal with the same curvature, as on a plane
    // or at an umbilic point. TA and its perpendicular are returned.
    if (h == 0.0 && r == 0.0 && q == 0.0) {
        double const k = EA % TA;
        put(TA, k, normalise(n * TA), k);
        return;
    }
    double disc = r * r - 4.0 * h * q;
    // A root this small is taken as a double root, so that rounding just below zero does not raise
    // the error.
    double m = sqrt(fabs(disc));
    if (m < resnor)
        disc = m = 0.0;
    if (disc < 0.0)
        sys_error(NO_QUADRATIC_ROOTS);
    double p1, p1b, p2, p2b;  // the coefficients on T_A and T_B of each direction
    // Uses the larger of r + m and r - m, avoiding cancellation. For A a circle of radius 2 and B
    // a straight line along its axis, with the normal outward, h = q = 0 and r = m = 0.5: the
    // pairs are (1, 0) and (0, 1), with curvatures 0.5 along A and 0 along B.
    if (fabs(r - m) <= fabs(r + m)) {
        p1 = r + m, p1b = -2.0 * h;
        p2 = -2.0 * q, p2b = r + m;
    } else {
        p1 = -2.0 * q, p1b = r - m;
        p2 = r - m, p2b = -2.0 * h;
    }
    // Turns the second direction if needed, so that dir1, dir2 and the normal are right-handed.
    if (p1 * p2b - p2 * p1b < 0.0)
        p2 = -p2, p2b = -p2b;
    vector x1 = p1 * TA + p1b * TB;
    vector x2 = p2 * TA + p2b * TB;
    // A pair that vanishes (a double root) leaves its direction across the other.
    auto coefficients = [&](vector const &y, double &a, double &b) {
        // Solves y = a * TA + b * TB from the two dot products; det is nonzero because parallel
        // tangents were rejected above.
        double const ya = y % TA, yb = y % TB, det = 1.0 - c * c;
        a = (ya - c * yb) / det;
        b = (yb - c * ya) / det;
    };
    if (x1 % x1 == 0.0 && x2 % x2 == 0.0) {
        double const k = EA % TA;
        put(TA, k, normalise(n * TA), k);
        return;
    }
    // The order of each cross product keeps the pair right-handed. The coefficients are needed
    // again because the curvatures below are built from them.
    if (x1 % x1 == 0.0) {
        x1 = normalise(x2 * n);
        coefficients(x1, p1, p1b);
    } else if (x2 % x2 == 0.0) {
        x2 = normalise(n * x1);
        coefficients(x2, p2, p2b);
    }
    // The change of the normal along the direction, divided by the squared length, since x1 and x2
    // are not unit vectors in general. A surface bending away from its normal has positive
    // curvature.
    double const k1 = ((p1 * EA + p1b * EB) % x1) / (x1 % x1);
    double const k2 = ((p2 * EA + p2b * EB) % x2) / (x2 % x2);
    put(normalise(x1), k1, normalise(x2), k2);
}

// ---- enquiries

par_pos sum_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    par_pos uv;
    // Only the parameters are wanted, so the other results are passed as null references. A point
    // off the surface gets the parameters of its foot.
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

curve *sum_spl_sur::u_param_line(double v, spline const &) const {
    if (a_data == nullptr || b_data == nullptr)
        return nullptr;
    // At fixed v the surface is A moved by B(v) - datum, so the line is exact and keeps A's
    // parameters. With B(v) = (0, 0, 5) and datum (0, 0, 2), A moves up by 3.
    return moved_line(*a_data, u_range_data, periodic_u(), b_data->eval_position(v) - datum_data);
}

curve *sum_spl_sur::v_param_line(double u, spline const &) const {
    if (a_data == nullptr || b_data == nullptr)
        return nullptr;
    // The same with the roles exchanged: B moved by A(u) - datum. The caller owns the new curve.
    return moved_line(*b_data, v_range_data, periodic_v(), a_data->eval_position(u) - datum_data);
}
