/*
 * Implements the common part of procedural curves: a definition holds a B-spline approximation
 * with its fit tolerance, up to two surfaces, and the curve's images in their parameter spaces.
 * Enquiries such as range, length and extrema are answered from the approximation, while
 * evaluation goes to the derived kind and point_perp refines a projection by Newton steps on the
 * true curve. The spline, the images, the safe range and the discontinuities share one parameter,
 * so shift, reparam, split and append must change them together. The object owns its curves and
 * surfaces; split and append pass curves between objects by moving pointers.
 */
#include "kernel/kerngeom/intcur/int_cur.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"

vector const int_cur_infinite_curvature(1e10, 1e10, 1e10);
option_header use_perp_data("use_perp#data", 1);
module_debug intcur_module_header("intcur");

namespace {

bool tracing(unsigned level) { return intcur_module_header.level >= level && debug_file_ptr != nullptr; }

void trace(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }
void trace_real(double d) { debug_real(d, debug_file_ptr); }
template <class V>
void trace_value(V const &v) {
    v.debug(debug_file_ptr);
}

// The curvature vector from the first two derivatives.
vector curvature_of(vector const &d1, vector const &d2) {
    double dd = d1 % d1;
    if (dd == 0.0)
        return int_cur_infinite_curvature;
    // The triple product keeps the part of d2 normal to d1, and dividing by the fourth power of
    // the speed removes the parametrisation. On a circle of radius 2 run at speed 3 the normal
    // part of d2 is 4.5, the product 40.5, and 40.5 / 81 gives the curvature 0.5.
    return ((d1 * d2) * d1) / (dd * dd);
}

void trace_result(char const *title, double t, position const &foot, unit_vector const &tangent) {
    trace(title);
    trace("\treturning param ");
    trace_real(t);
    trace("\n\t\tfoot (");
    trace_value(foot);
    trace(")\n\t\ttangent (");
    trace_value(tangent);
    trace(")\n");
}

// The interval from a's low end to b's high end, each end bounded as in its source.
interval joined_range(interval const &a, interval const &b) {
    double lo = a.start_pt(), hi = b.end_pt();
    if (a.bounded_below() && b.bounded_above())
        return interval(lo, hi);
    if (a.bounded_below())
        return interval(finite_below_interval, lo, NULL_REF);
    if (b.bounded_above())
        return interval(finite_above_interval, NULL_REF, hi);
    return unbounded_interval();
}

interval unbounded_above_from(interval const &a) {
    return a.bounded_below() ? interval(finite_below_interval, a.start_pt(), NULL_REF) : unbounded_interval();
}
interval unbounded_below_from(interval const &a) {
    return a.bounded_above() ? interval(finite_above_interval, NULL_REF, a.end_pt()) : unbounded_interval();
}

// The ends of range, an unbounded end replaced by that of whole.
void range_ends(interval const &range, interval const &whole, double &lo, double &hi) {
    lo = whole.start_pt();
    hi = whole.end_pt();
    if (is_null_ref(range))
        return;
    if (range.bounded_below())
        lo = range.start_pt();
    if (range.bounded_above())
        hi = range.end_pt();
}

// The whole periods of the surface (in each periodic direction) that bring from nearest to.
par_vec period_offset(surface const *sf, par_pos const &from, par_pos const &to) {
    par_vec d(0.0, 0.0);
    if (sf == nullptr)
        return d;
    if (sf->periodic_u()) {
        double p = sf->param_period_u();
        // Rounds to the nearest whole number of periods: with period 6, from 0.2 and to 6.2 give
        // floor(1.5) = 1, an offset of 6. A distance under half a period gives 0.
        if (p > 0.0)
            d.u = p * floor((to.u - from.u) / p + 0.5);
    }
    if (sf->periodic_v()) {
        double p = sf->param_period_v();
        if (p > 0.0)
            d.v = p * floor((to.v - from.v) / p + 0.5);
    }
    return d;
}

// c moved by d in its surface's parameters, keeping its form; c is replaced.
void move_pcur(bs2_curve &c, par_vec const &d) {
    if (c == nullptr || (d.u == 0.0 && d.v == 0.0))
        return;
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *pts = nullptr;
    double *w = nullptr, *knots = nullptr;
    bs2_curve_to_array(c, degree, rational, form, n, pts, w, nk, knots);
    std::unique_ptr<position[]> own_pts(pts);
    std::unique_ptr<double[]> own_w(w), own_knots(knots);
    for (int i = 0; i < n; ++i)
        pts[i] = position(pts[i].x() + d.u, pts[i].y() + d.v, 0.0);
    bs2_curve moved = bs2_curve_from_ctrlpts(degree, rational, bs2_curve_closed(c), bs2_curve_periodic(c), n, pts,
                                             w, 0.0, nk, knots, 0.0);
    if (moved == nullptr)
        return;
    bs2_curve_delete(c);
    c = moved;
}

}  // namespace

// ---- construction

int_cur::int_cur()
    : cur_data(nullptr), fitol_data(0.0), surf1_data(nullptr), surf2_data(nullptr), pcur1_data(nullptr),
      pcur2_data(nullptr), safe_range(unbounded_interval()) {}

// Takes over cur and both images but copies the surfaces, so the caller keeps its own surfaces. A
// periodic spline overrides the period held in disc; otherwise that period stays.
int_cur::int_cur(bs3_curve cur, double fitol, surface const &surf1, surface const &surf2, bs2_curve pcur1,
                 bs2_curve pcur2, interval const &safe, discontinuity_info const &disc)
    : cur_data(cur), fitol_data(fitol), surf1_data(is_null_ref(surf1) ? nullptr : surf1.make_copy()),
      surf2_data(is_null_ref(surf2) ? nullptr : surf2.make_copy()), pcur1_data(pcur1), pcur2_data(pcur2),
      disc_info(disc), safe_range(is_null_ref(safe) ? unbounded_interval() : safe) {
    if (bs3_curve_periodic(cur_data))
        disc_info.set_periodic(bs3_curve_period(cur_data));
}

// A copy is a new definition: its holders count their own uses from 0.
int_cur::int_cur(int_cur const &other)
    : subtrans_object(), cur_data(bs3_curve_copy(other.cur_data)), fitol_data(other.fitol_data),
      surf1_data(copy_surf(other.surf1_data)), surf2_data(copy_surf(other.surf2_data)),
      pcur1_data(bs2_curve_copy(other.pcur1_data)), pcur2_data(bs2_curve_copy(other.pcur2_data)),
      disc_info(other.disc_info), safe_range(other.safe_range) {}

int_cur::~int_cur() {
    bs3_curve_delete(cur_data);
    delete surf1_data;
    delete surf2_data;
    bs2_curve_delete(pcur1_data);
    bs2_curve_delete(pcur2_data);
}

int_cur &int_cur::operator=(int_cur const &other) {
    if (&other == this)
        return *this;
    subtrans_object::operator=(other);
    bs3_curve_delete(cur_data);
    delete surf1_data;
    delete surf2_data;
    bs2_curve_delete(pcur1_data);
    bs2_curve_delete(pcur2_data);
    // The freed surface pointers are cleared first, so that a copy below ending in an error leaves
    // no pointer to a deleted surface.
    surf1_data = surf2_data = nullptr;
    cur_data = bs3_curve_copy(other.cur_data);
    fitol_data = other.fitol_data;
    surf1_data = copy_surf(other.surf1_data);
    surf2_data = copy_surf(other.surf2_data);
    pcur1_data = bs2_curve_copy(other.pcur1_data);
    pcur2_data = bs2_curve_copy(other.pcur2_data);
    safe_range = other.safe_range;
    disc_info = other.disc_info;
    return *this;
}

void int_cur::set_cur(bs3_curve c) {
    if (cur_data != nullptr && cur_data != c)
        bs3_curve_delete(cur_data);
    cur_data = c;
}

parameter int_cur::limit_param(parameter const &t) const {
    if (is_null_ref(t) || !periodic())
        return t;
    double P = param_period();
    interval r = param_range();
    double v = t;
    // Both ends count as inside, so on a range [0, 6] with period 6 the value 6 stays and 13
    // becomes 1. Steps are whole periods, hence the point on the curve is the same.
    while (v < r.start_pt())
        v += P;
    while (v > r.end_pt())
        v -= P;
    return parameter(v);
}

parameter int_cur::limit_param(parameter const &t, bs2_curve pc) const {
    if (is_null_ref(t) || pc == nullptr)
        return t;
    interval r = bs2_curve_range(pc);
    double v = t;
    if (bs2_curve_periodic(pc)) {
        double P = bs2_curve_period(pc);
        if (P > 0.0) {
            while (v < r.start_pt())
                v += P;
            while (v > r.end_pt())
                v -= P;
        }
        return parameter(v);
    }
    if (v < r.start_pt())
        v = r.start_pt();
    else if (v > r.end_pt())
        v = r.end_pt();
    return parameter(v);
}

void int_cur::take_data_of(int_cur &o) {
    if (&o == this)
        return;
    bs3_curve_delete(cur_data);
    delete surf1_data;
    delete surf2_data;
    bs2_curve_delete(pcur1_data);
    bs2_curve_delete(pcur2_data);
    cur_data = o.cur_data;
    fitol_data = o.fitol_data;
    surf1_data = o.surf1_data;
    surf2_data = o.surf2_data;
    pcur1_data = o.pcur1_data;
    pcur2_data = o.pcur2_data;
    safe_range = o.safe_range;
    disc_info = o.disc_info;
    // o must let go of what it handed over, or its destructor would free it a second time.
    o.cur_data = nullptr;
    o.surf1_data = o.surf2_data = nullptr;
    o.pcur1_data = o.pcur2_data = nullptr;
}

// ---- plain virtual operations

int int_cur::operator==(subtype_object const &other) const {
    // Equal type names make the cast below valid. The comparison is exact, with no tolerance on
    // the spline, and leaves out the parameter-space images, the safe range and the
    // discontinuities, so definitions that compare equal may still differ there.
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    int_cur const &o = static_cast<int_cur const &>(other);
    if (fitol_data != o.fitol_data || !bs3_curve_same(cur_data, o.cur_data, 0.0))
        return 0;
    surface const *mine[2] = {surf1_data, surf2_data};
    surface const *theirs[2] = {o.surf1_data, o.surf2_data};
    for (int i = 0; i < 2; ++i) {
        if ((mine[i] == nullptr) != (theirs[i] == nullptr))
            return 0;
        if (mine[i] && *mine[i] != *theirs[i])
            return 0;
    }
    return 1;
}

void int_cur::operator*=(transf const &t) {
    if (is_null_ref(t))
        return;
    bs3_curve_trans(cur_data, t);
    bs2_curve_trans(pcur1_data, t);
    bs2_curve_trans(pcur2_data, t);
    // The fit tolerance is a distance and grows with the scale: 0.001 under a scaling of 10
    // becomes 0.01. Parameters do not change, so the safe range and the discontinuities need
    // nothing.
    fitol_data *= t.scaling();
    if (surf1_data)
        *surf1_data *= t;
    if (surf2_data)
        *surf2_data *= t;
}

void int_cur::set_safe_range() { safe_range = unbounded_interval(); }

law *int_cur::law_form() const { return nullptr; }

int int_cur::pcur_present(int index) const {
    if (index == 1)
        return pcur1_data != nullptr;
    if (index == 2)
        return pcur2_data != nullptr;
    return 0;
}

void int_cur::shift(double d) {
    bs3_curve_shift(d, cur_data);
    bs2_curve_shift(d, pcur1_data);
    bs2_curve_shift(d, pcur2_data);
    disc_info.shift(d);
    safe_range += d;
}

void int_cur::reparam(double a, double b) {
    if (cur_data == nullptr)
        return;
    interval r = param_range();
    double len = r.end_pt() - r.start_pt();
    if (!(len > 0.0))
        return;
    // The map is t to f t + o: taking [2, 4] to [0, 1] gives f = 0.5 and o = -1, so 3 goes to 0.5.
    // The range has to be read before the spline is changed. Both images are put onto the whole of
    // a to b, which presumes that they cover the curve's full range.
    double f = (b - a) / len;
    double o = a - r.start_pt() * f;
    safe_range = f * safe_range + o;
    bs3_curve_reparam(a, b, cur_data);
    bs2_curve_reparam(a, b, pcur1_data);
    bs2_curve_reparam(a, b, pcur2_data);
    disc_info.reparam(f, o);
}

// ---- evaluation

void int_cur::eval(double t, position &P, vector &D1, vector &D2, int approx_ok) const {
    // This default and the default evaluate call each other, so a derived kind has to override at
    // least one of them or a call here would not end. The shortcut through the approximation needs
    // a spline; without one approx_ok is ignored.
    if (approx_ok && cur_data != nullptr) {
        bs3_curve_eval(t, cur_data, P, D1, D2);
        return;
    }
    vector *slots[2] = {is_null_ref(D1) ? nullptr : &D1, is_null_ref(D2) ? nullptr : &D2};
    int n = slots[1] ? 2 : slots[0] ? 1 : 0;
    evaluate(t, P, slots, n, evaluate_curve_unknown);
}

int int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    vector &D1 = nd > 0 && derivs && derivs[0] ? *derivs[0] : null_ref_object<vector>();
    vector &D2 = nd > 1 && derivs && derivs[1] ? *derivs[1] : null_ref_object<vector>();
    eval(t, P, D1, D2, 0);
    return nd < 0 ? 0 : nd < 2 ? nd : 2;
}

int int_cur::evaluate_iter(double t, curve_evaldata *, position &P, vector **derivs, int nd,
                           evaluate_curve_side side) const {
    return evaluate(t, P, derivs, nd, side);
}

curve_evaldata *int_cur::make_evaldata() const { return nullptr; }

int int_cur::accurate_derivs(interval const &) const { return 1; }

position int_cur::eval_position(double t, int approx_ok) const {
    position P;
    eval(t, P, NULL_REF, NULL_REF, approx_ok);
    return P;
}

vector int_cur::eval_deriv(double t, int approx_ok) const {
    vector D1;
    eval(t, NULL_REF, D1, NULL_REF, approx_ok);
    return D1;
}

unit_vector int_cur::eval_direction(double t, int approx_ok) const { return normalise(eval_deriv(t, approx_ok)); }

vector int_cur::eval_curvature(double t, int approx_ok) const {
    vector D1, D2;
    eval(t, NULL_REF, D1, D2, approx_ok);
    return curvature_of(D1, D2);
}

unit_vector int_cur::point_direction(position const &P, parameter const &guess) const {
    return normalise(eval_deriv(param(P, guess)));
}

vector int_cur::point_curvature(position const &P, parameter const &guess) const {
    return eval_curvature(param(P, guess));
}

double int_cur::param(position const &P, parameter const &guess) const {
    // The answer lies on the approximation and is not refined on the true curve; point_perp does
    // that refinement.
    if (is_null_ref(guess))
        return bs3_curve_invert(P, fitol_data, cur_data);
    double g = guess;
    return bs3_curve_invert(P, fitol_data, cur_data, g);
}

// ---- enquiries of the approximation

int int_cur::periodic() const { return bs3_curve_periodic(cur_data); }
int int_cur::closed() const { return bs3_curve_closed(cur_data); }
double int_cur::param_period() const { return bs3_curve_period(cur_data); }
interval int_cur::param_range(box const &) const {
    return cur_data == nullptr ? interval() : bs3_curve_range(cur_data);
}
double int_cur::length(double t0, double t1) const { return bs3_curve_param_length(cur_data, t0, t1); }
double int_cur::length_param(double base, double len) const { return bs3_curve_length_param(cur_data, base, len); }
curve_extremum *int_cur::find_extrema(unit_vector const &dir) const { return bs3_curve_extrema(cur_data, dir); }

// ---- the foot of the perpendicular

namespace {

// What one search needs, kept outside the trapped stretch.
struct perp_search {
    int_cur const *def;
    bs3_curve cur;  // the approximation and its fit tolerance
    double fitol;
    position X;
    int have_guess;
    double guess;
    curve_evaldata *data;
    // Results.
    position foot;
    unit_vector tangent;
    vector curv;
    double t;
};

// Newton steps on the true curve from s.t; e is the error of a rejected guess (or -1).
void int_cur_newton(perp_search &s, double e) {
    // At most 20 evaluations are made; if none of them meets tau, the last parameter evaluated is
    // the answer.
    double const tau = 0.001 * resabs;
    int_cur const &d = *s.def;
    int per = d.periodic();
    interval r = d.param_range();
    double t = s.t;
    int done = 0;
    for (int step = 0; step < 20 && !done; ++step) {
        position P;
        vector d1, d2;
        vector *slots[2] = {&d1, &d2};
        d.evaluate_iter(t, s.data, P, slots, 2, evaluate_curve_unknown);
        // The outputs always belong to the parameter at which they were evaluated.
        s.t = t;
        s.foot = P;
        if (tracing(35)) {
            trace("\tfoot (");
            trace_value(P);
            trace("), param (");
            trace_real(t);
            trace(")\n\tderivative ");
            trace_value(d1);
            trace("\n");
        }
        unit_vector u = normalise(d1);
        s.tangent = u;
        s.curv = curvature_of(d1, d2);
        vector rv = s.X - P;
        // At a foot of the perpendicular the offset rv has no part along the tangent, so ru is the
        // error to remove, as a length and not as a parameter difference.
        double ru = rv % u;
        if (fabs(ru) < tau) {
            if (tracing(30))
                trace("\tsuccessful\n");
            return;
        }
        // This test belongs to the first step. It compares the start taken from the approximation
        // with the guess it replaced; e then drops to -1, so the search goes back to the guess at
        // most once.
        if (e > 0.0) {
            if (fabs(ru) > e) {
                // The projection onto the approximation did worse than the guess.
                t = s.guess;
                e = -1.0;
                continue;
            }
            e = -1.0;
        }
        double h = d1.len();
        if (!(h > 0.0))
            return;  // no tangent to step along
        // This is Newton's method on arc length: ru is corrected for the bending of the curve,
        // then divided by the speed h. Inside a circle of radius 2, one unit from the foot towards
        // the centre, rv % curv = 0.5, so the step is doubled. At the centre the factor would be
        // 0; holding it to at least 0.1 in size limits the step to ten times ru.
        double l = 1.0 - rv % s.curv;
        if (fabs(l) < 0.1)
            l = l < 0.0 ? -0.1 : 0.1;
        double tn = t + (rv % d1 / h) / (l * h);
        // Without a period, a step past an end is first cut back to that end and evaluated there;
        // wanting to go past it again means the end is the answer, though rv need not be
        // perpendicular to the curve. A periodic curve is not cut back, so the parameter found may
        // lie outside the base range.
        if (!per) {
            if (tn < r.start_pt()) {
                if (t == r.start_pt()) {
                    if (tracing(30))
                        trace("\tbottom param limit\n");
                    return;
                }
                tn = r.start_pt();
            } else if (tn > r.end_pt()) {
                if (t == r.end_pt()) {
                    if (tracing(30))
                        trace("\ttop param limit\n");
                    return;
                }
                tn = r.end_pt();
            }
        }
        t = tn;
    }
    if (tracing(30))
        trace("\tno convergence\n");
}

void int_cur_perp_work(perp_search &s) {
    double const tau = 0.001 * resabs;
    int_cur const &d = *s.def;
    double e = -1.0;
    int spline_step = 1;
    if (s.have_guess && s.fitol != 0.0) {
        position P;
        vector d1;
        vector *slots[1] = {&d1};
        d.evaluate_iter(s.guess, s.data, P, slots, 1, evaluate_curve_unknown);
        unit_vector u = normalise(d1);
        e = fabs((s.X - P) % u);
        if (e < tau) {
            s.foot = P;
            s.tangent = u;
            s.curv = d.eval_curvature(s.guess, 0);
            s.t = s.guess;
            if (tracing(30))
                trace_result("int_cur::point_perp, first guess OK\n", s.t, s.foot, s.tangent);
            return;
        }
        // A guess whose error is below the fit tolerance is as good a start as the approximation
        // could promise. With tolerance 0.01, an error of 0.004 goes straight to Newton, while 0.5
        // is kept in e and the point is projected onto the spline first.
        if (s.fitol > e) {
            spline_step = 0;
            s.t = s.guess;
            e = -1.0;
        }
    }
    if (spline_step) {
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            if (s.have_guess)
                bs3_curve_perp(s.X, s.cur, s.foot, s.tangent, s.guess, s.t);
            else
                bs3_curve_perp(s.X, s.cur, s.foot, s.tangent, NULL_REF, s.t);
        EXCEPTION_CATCH(false)
        EXCEPTION_END
        if (s.fitol == 0.0) {
            // The foot on an exact spline is the foot on the curve, so no Newton steps are needed
            // and the curvature alone is left to compute.
            s.curv = d.eval_curvature(s.t, 0);
            if (tracing(30))
                trace_result("int_cur::point_perp, spline exact\n", s.t, s.foot, s.tangent);
            return;
        }
    }
    int_cur_newton(s, e);
    if (tracing(30)) {
        trace("int_cur::point_perp, returning param ");
        trace_real(s.t);
        trace("\n\t\tfoot (");
        trace_value(s.foot);
        trace(")\n\t\ttangent (");
        trace_value(s.tangent);
        trace(")\n");
    }
}

}  // namespace

void int_cur::point_perp(position const &X, position &foot, unit_vector &tangent, vector &curv,
                         parameter const &guess, parameter &param_out) const {
    if (tracing(30)) {
        trace("int_cur::point_perp()\n\tfrom ");
        trace_value(X);
        trace("\n\tparam guess ");
        if (is_null_ref(guess))
            trace("NULL");
        else
            trace_real(guess);
        trace("\n");
    }
    // The initialisers follow the member order of perp_search. X is copied in and the outputs are
    // written after the search has ended, so foot may be the same object as X.
    perp_search s{this, cur_data, fitol_data, X, !is_null_ref(guess), is_null_ref(guess) ? 0.0 : double(guess), nullptr,
                  position(0.0, 0.0, 0.0), null_unitvec, null_vector, 0.0};
    // The cache pointer is volatile and declared before the try part, so the catch part sees the
    // value set inside it and can delete the cache.
    EXCEPTION_BEGIN
        curve_evaldata *volatile cache = nullptr;
    EXCEPTION_TRY
        if (use_perp_data.on())
            cache = make_evaldata();
        s.data = cache;
        int_cur_perp_work(s);
    EXCEPTION_CATCH(true)
        delete cache;
        s.data = nullptr;
    EXCEPTION_END
    if (!is_null_ref(foot))
        foot = s.foot;
    if (!is_null_ref(tangent))
        tangent = s.tangent;
    if (!is_null_ref(curv))
        curv = s.curv;
    if (!is_null_ref(param_out))
        param_out = s.t;
}

int int_cur::test_point_tol(position const &X, double tol, parameter const &guess, parameter &param_out) const {
    // The approximation gives a quick first test with room for its own error: tol 0.001 and fit
    // tolerance 0.01 make 0.101. A miss there ends the matter; a hit is final only for an exact
    // spline.
    double q = 0.0;
    int hit = is_null_ref(guess) ? bs3_curve_testpt(X, tol + 10.0 * fitol_data, cur_data, NULL_REF, q)
                                 : bs3_curve_testpt(X, tol + 10.0 * fitol_data, cur_data, double(guess), q);
    if (!hit)
        return 0;
    if (!is_null_ref(param_out))
        param_out = q;
    if (fitol_data == 0.0)
        return 1;
    interval r = param_range();
    position foot;
    // At an end the distance is measured to the end point itself. Elsewhere the true foot is found
    // from q, and point_perp replaces the parameter stored above. param_out is therefore set even
    // when the answer turns out to be 0.
    if (q == r.start_pt() || q == r.end_pt())
        foot = eval_position(q);
    else
        point_perp(X, foot, NULL_REF, NULL_REF, parameter(q), param_out);
    return (X - foot).len() < tol;
}

// ---- boxes, cones and cylinders

box int_cur::bound(interval const &range) const {
    if (cur_data == nullptr)
        return box();
    // subset answers null when there is nothing to cut, and the whole approximation then serves. A
    // piece it does return is owned here. The fit tolerance goes into the box because the true
    // curve may lie that far from the spline.
    int_cur *sub = is_null_ref(range) ? nullptr : subset(range);
    box b = bs3_curve_box((sub ? sub : this)->cur_data, fitol_data);
    delete sub;
    return b;
}

curve_tancone int_cur::tangent_cone(interval const &range, int approx) const {
    int_cur *sub = is_null_ref(range) ? nullptr : subset(range);
    bs3_curve_tancone cone = bs3_curve_tangent_cone((sub ? sub : this)->cur_data, approx);
    delete sub;
    unit_vector a = cone.axis;
    double theta = cone.angle;
    double lo, hi;
    range_ends(range, param_range(), lo, hi);
    unit_vector T0 = eval_direction(lo, 0), T1 = eval_direction(hi, 0);
    double c0 = T0 % a, c1 = T1 % a;
    double ct = cos(theta);
    // The approximation's cone is opened until it takes in the true tangents at both ends; a
    // smaller cosine means a larger angle. With theta = 0.1 and c0 = 0.98 the smaller cosine,
    // theta becomes acos(0.98), about 0.2. Rounding can push a cosine just past 1, hence the
    // clamp.
    if (c0 < ct || c1 < ct) {
        double c = c0 < c1 ? c0 : c1;
        theta = acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c);
    }
    // Near 0 the cosine loses the angle: cos(1e-9) rounds to 1 and acos would give 0. The
    // arctangent of cross and dot product keeps it, here for the end tangent farther from the
    // axis.
    if (theta < 0.001) {
        unit_vector const &T = c0 >= c1 ? T1 : T0;
        theta = atan2((T * a).len(), T % a);
    }
    return curve_tancone(a, theta, approx, 0);
}

curve_boundcyl int_cur::enclosing_cylinder(interval const &range) const {
    if (cur_data == nullptr)
        return curve_boundcyl();
    interval whole = param_range();
    double lo, hi;
    range_ends(range, whole, lo, hi);
    bs3_cylinder c;
    if (!is_null_ref(range) && (fabs(lo - whole.start_pt()) >= resnor || fabs(hi - whole.end_pt()) >= resnor)) {
        bs3_curve sub = bs3_curve_subset(cur_data, interval(lo, hi));
        if (sub == nullptr)
            return curve_boundcyl();
        c = bs3_curve_cylinder(sub);
        bs3_curve_delete(sub);
    } else {
        c = bs3_curve_cylinder(cur_data);
    }
    // The cylinder encloses the spline, and the true curve may lie outside it by the fit
    // tolerance. A negative radius is passed on unchanged.
    if (c.radius >= 0.0)
        c.radius += fitol_data;
    return curve_boundcyl(c.root, c.axis, c.radius);
}

// ---- subsets, splits and joins

int_cur *int_cur::subset(interval const &range) const {
    // Null is answered when there is no approximation, no range is given, or the range takes in
    // the whole curve to within resnor; bound and tangent_cone then use this object itself. A
    // curve returned belongs to the caller.
    if (cur_data == nullptr || is_null_ref(range))
        return nullptr;
    interval r = param_range();
    double lo = r.start_pt(), hi = r.end_pt();
    int per = periodic();
    double P = param_period();
    if (per && (range.unbounded() || range.length() > P - resnor))
        return nullptr;
    bool from_start = !range.bounded_below() || range.start_pt() < lo + resnor;
    bool to_end = !range.bounded_above() || range.end_pt() > hi - resnor;
    if (from_start && to_end)
        return nullptr;
    double a = range.bounded_below() ? range.start_pt() : lo;
    // The split works on a copy, because split_int_cur keeps the object it is called on as one of
    // the pieces. Handling the pieces therefore also accounts for c.
    int_cur *c = static_cast<int_cur *>(copy());
    int_cur *pieces[2] = {nullptr, nullptr};
    c->split(a, NULL_REF, pieces);
    int_cur *before = pieces[0], *after = pieces[1];
    // A range on a periodic curve may run across the seam. The part below the cut is moved up one
    // period and joined on: for [4, 8] on [0, 6] with period 6, the cut at 4 leaves [0, 4] and [4,
    // 6], the first becomes [6, 10], and the joined [4, 10] is then cut at 8.
    if (per) {
        if (before)
            before->shift(P);
        if (after) {
            if (before)
                after->append(*before);
            else
                after->safe_range = r;
        } else if (before) {
            // A copy is needed since before is deleted below.
            after = static_cast<int_cur *>(before->copy());
            after->safe_range = after->param_range();
        }
    }
    delete before;
    if (after == nullptr)
        return nullptr;
    if (!range.bounded_above())
        return after;
    int_cur *rest[2] = {nullptr, nullptr};
    after->split(range.end_pt(), NULL_REF, rest);
    delete rest[1];
    return rest[0];
}

// this keeps the part below t and made receives the part above. The answer is 1 when both exist;
// on 0 made was not used and still belongs to the caller, while this is the single piece, in the
// slot that matches what the spline library left.
int int_cur::split_int_cur(double t, position const &pos, int_cur *made, int_cur **pieces) {
    pieces[0] = pieces[1] = nullptr;
    position P = is_null_ref(pos) ? eval_position(t) : pos;
    int with_dir = !is_null_ref(pos) && fitol_data != 0.0;
    vector dir(0.0, 0.0, 0.0);
    if (with_dir) {
        // The B-spline split takes a derivative: the true tangent with the approximation's
        // speed, so that the pieces keep the approximation's parametrisation.
        vector D;
        bs3_curve_eval(t, cur_data, NULL_REF, D);
        dir = point_direction(P, parameter(t)) * D.len();
    }
    // The period and range must be read now, since the spline is cut in place next.
    int per = periodic();
    interval r = param_range();
    bs3_curve after = cur_data;
    // The library returns the lower part and leaves the upper one in after; one of them is null
    // when t does not divide the curve in two.
    bs3_curve before = with_dir ? bs3_curve_split(after, t, P, dir) : bs3_curve_split(after, t, P);
    if (before && after) {
        bs2_curve *pc[2] = {&pcur1_data, &pcur2_data};
        surface *sf[2] = {surf1_data, surf2_data};
        bs2_curve pc_after[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            if (*pc[i] == nullptr)
                continue;
            // The image is cut at the surface parameters of P itself, so that the images meet
            // where the curves meet. If the image passes t at u = 6.2 on a surface of period 6 and
            // the surface answers 0.2, the offset of 6 restores 6.2.
            par_pos uv = bs2_curve_position(t, *pc[i]);
            if (sf[i]) {
                par_pos refined = uv;
                sf[i]->point_perp(P, NULL_REF, uv, refined);
                // The surface answers in its own base range: keep the curve's period.
                uv = refined + period_offset(sf[i], refined, uv);
            }
            pc_after[i] = *pc[i];
            *pc[i] = bs2_curve_split(pc_after[i], t, uv);
        }
        cur_data = before;
        made->set_cur(after);
        made->fitol_data = fitol_data;
        delete made->surf1_data;
        delete made->surf2_data;
        made->surf1_data = copy_surf(surf1_data);
        made->surf2_data = copy_surf(surf2_data);
        bs2_curve_delete(made->pcur1_data);
        bs2_curve_delete(made->pcur2_data);
        made->pcur1_data = pc_after[0];
        made->pcur2_data = pc_after[1];
        // split keeps the values above t in disc_info and returns those below, so the two are
        // exchanged to match the pieces.
        discontinuity_info below = disc_info.split(t);
        made->disc_info = disc_info;
        disc_info = below;
        // Neither piece is periodic any more.
        made->disc_info.set_periodic(bs3_curve_period(made->cur_data));
        disc_info.set_periodic(bs3_curve_period(cur_data));

        double k = bs3_curve_knottol();
        interval sr = safe_range;
        // The comparisons ask whether the whole safe range lies on one side of t; the piece on the
        // other side then gets an empty one. Otherwise the cut ends are left unbounded: [2, 8]
        // split at 5 gives this 2 and up, and made 8 and down.
        if (t - k < sr) {
            made->safe_range = sr;
            safe_range = interval();
        } else if (t + k > sr) {
            made->safe_range = interval();
        } else {
            made->safe_range = unbounded_below_from(sr);
            safe_range = unbounded_above_from(sr);
            // The pieces of a periodic curve no longer run across the seam, so the old range ends
            // bound their outer sides.
            if (per) {
                safe_range &= interval(finite_below_interval, r.start_pt(), NULL_REF);
                made->safe_range &= interval(finite_above_interval, NULL_REF, r.end_pt());
            }
        }
        pieces[0] = this;
        pieces[1] = made;
        return 1;
    }
    // One part is left: t was at an end, or the cut opened a periodic curve there.
    cur_data = before ? before : after;
    if (before)
        pieces[0] = this;
    else
        pieces[1] = this;
    if (per) {
        disc_info.remove_discontinuity(t);
        // The library may answer with the range moved along, so the values tied to the parameter
        // follow by the same amount.
        interval now = param_range();
        double d = now.start_pt() - r.start_pt();
        if (d != 0.0) {
            safe_range += d;
            disc_info.shift(d);
        }
        bs2_curve pc[2] = {pcur1_data, pcur2_data};
        for (bs2_curve c : pc)
            if (c && bs2_curve_periodic(c))
                bs2_curve_set_closed(c);
    }
    // The approximation may have opened at the seam.
    disc_info.set_periodic(bs3_curve_period(cur_data));
    return 0;
}

void int_cur::append(int_cur &other) {
    if (&other == this)
        return;
    bs3_curve joined = bs3_curve_join(cur_data, other.cur_data);
    if (joined == nullptr)
        return;  // the ends do not meet: both stay as they were
    cur_data = joined;
    // The join took over the other spline, so other must not free it. The object other remains the
    // caller's to delete.
    other.cur_data = nullptr;
    bs2_curve *mine[2] = {&pcur1_data, &pcur2_data};
    bs2_curve *theirs[2] = {&other.pcur1_data, &other.pcur2_data};
    surface const *sf[2] = {surf1_data, surf2_data};
    for (int i = 0; i < 2; ++i) {
        if (*mine[i] == nullptr)
            continue;
        if (*theirs[i] != nullptr) {
            // The other's image may lie whole periods of the surface away from this one's.
            par_pos end = bs2_curve_position(bs2_curve_range(*mine[i]).end_pt(), *mine[i]);
            par_pos start = bs2_curve_position(bs2_curve_range(*theirs[i]).start_pt(), *theirs[i]);
            move_pcur(*theirs[i], period_offset(sf[i], start, end));
            bs2_curve c = bs2_curve_connect(*mine[i], *theirs[i]);
            if (c) {
                *mine[i] = c;
                *theirs[i] = nullptr;
                continue;
            }
        }
        // An image of part of the curve is no image of it.
        bs2_curve_delete(*mine[i]);
    }
    // The low bound comes from this and the high bound from other, which undoes a split: 2 and up
    // with 8 and down gives [2, 8].
    safe_range = joined_range(safe_range, other.safe_range);
    disc_info.merge(other.disc_info);
    if (other.fitol_data > fitol_data)
        fitol_data = other.fitol_data;
}

// ---- saving and debugging

void int_cur::save_data() const {
    // restore_data reads these items in the same order and under the same version limits, so the
    // two must be changed together.
    bs3_curve_save(cur_data);
    write_real(fitol_data);
    write_newline(1);
    save_surface(surf1_data);
    write_newline(1);
    save_surface(surf2_data);
    write_newline(1);
    bs2_curve_save(pcur1_data);
    write_newline(1);
    bs2_curve_save(pcur2_data);
    write_newline(1);
    if (save_version_number >= 107)
        write_interval(safe_range);
    if (save_version_number >= 300) {
        write_newline(1);
        disc_info.save();
    }
}

void int_cur::restore_data() {
    set_cur(bs3_curve_restore());
    fitol_data = read_real();
    delete surf1_data;
    surf1_data = nullptr;
    surf1_data = restore_surface();
    delete surf2_data;
    surf2_data = nullptr;
    surf2_data = restore_surface();
    bs2_curve_delete(pcur1_data);
    pcur1_data = bs2_curve_restore();
    bs2_curve_delete(pcur2_data);
    pcur2_data = bs2_curve_restore();
    if (restore_version_number >= 107)
        safe_range = read_interval();
    else
        int_cur::set_safe_range();
    // discontinuity_info::restore appends to what is there, so old values must go first. The
    // period is not in the file and is taken from the spline below.
    disc_info.reset();
    if (restore_version_number >= 300)
        disc_info.restore();
    if (bs3_curve_periodic(cur_data))
        disc_info.set_periodic(bs3_curve_period(cur_data));
}

void int_cur::save_as_approx() const {
    // Formats before 104 get no subtype brackets and no references here: the curve is written in
    // full under the id exact.
    if (save_version_number < 104) {
        if (cur_data == nullptr) {
            write_id("null");
            return;
        }
        write_id("exact");
        int_cur::save_data();
        return;
    }
    write_subtype_start();
    // A definition already in the table is referred to by its index, so a shared curve is written
    // out once.
    int index = lookup_subtype_io_table(this);
    if (cur_data == nullptr) {
        write_id("null");
    } else if (index >= 0) {
        write_id("ref");
        write_int(index);
    } else {
        add_to_subtype_io_table(const_cast<int_cur *>(this));
        write_id("exactcur");
        // The qualified call writes the common data alone, leaving out what the derived kind adds.
        int_cur::save_data();
        // The exact curve's reader takes its extension range from 201 on: the approximation
        // is not extended.
        if (save_version_number >= 201)
            write_interval(interval());
    }
    write_subtype_end();
}

void int_cur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    size_t n = strlen(leader);
    std::unique_ptr<char[]> owned(new char[n + 2]);
    char *inner = owned.get();
    memcpy(inner, leader, n);
    inner[n] = '\t';
    inner[n + 1] = 0;
    bs3_curve_debug(cur_data, inner, fp);
    obri_fprintf(fp, "\n%sfit tolerance ", leader);
    debug_real(fitol_data, fp);
    obri_fprintf(fp, "\n%ssurfaces:\n%s", leader, inner);
    surface const *sf[2] = {surf1_data, surf2_data};
    for (int i = 0; i < 2; ++i) {
        if (i == 1)
            obri_fprintf(fp, "\n%sand\n%s", leader, inner);
        if (sf[i] == nullptr)
            obri_fprintf(fp, "NULL");
        else if (brief)
            obri_fprintf(fp, "%s", sf[i]->type_name());
        else
            sf[i]->debug(inner, fp);
    }
    bs2_curve pc[2] = {pcur1_data, pcur2_data};
    for (int i = 0; i < 2; ++i) {
        obri_fprintf(fp, "\n%spcurve%d ", leader, i + 1);
        debug_pointer(pc[i], fp);
        if (pc[i] && !brief) {
            obri_fprintf(fp, "\n%s", inner);
            bs2_curve_debug(pc[i], inner, fp);
        }
    }
    obri_fprintf(fp, "\n%ssafe range ", leader);
    safe_range.debug(fp);
}
