/*
 * Evaluates a curve on a surface by dropping the point of its B-spline approximation onto that
 * surface. The flag on_surf1_data picks the surface slot and parameter curve to work on, so it has
 * to be right before a safe range is computed or a point asked for. Both eval and evaluate go
 * through foot: eval corrects the point and first derivative, while evaluate differentiates the
 * foot condition up to order three and uses the plain approximation outside the safe range. The
 * point queries turn a position into a parameter first. Split and restore start from an empty
 * object and fill it.
 */
#include "kernel/kerngeom/intcur/surf_int_cur.h"

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/on_surface_int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
restore_subtype_def surf_int_cur_def("surfcur", restore_surf_int_cur);
// Stands for an empty slot where a constructor expects a surface reference.
surface const &no_surface() { return null_ref_object<surface>(); }
bool tracing(unsigned level) { return intcur_module_header.level >= level && debug_file_ptr != nullptr; }
// Row ord, column j holds the Leibniz coefficient; evaluate stops at order 3, so four rows are
// enough.
double const binomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
}  // namespace

surf_int_cur::surf_int_cur() : on_surf1_data(1) {}

// The surface and its parameter curve go into the same slot, and the other slot stays empty. The
// flag is initialised before the body runs, which matters because set_safe_range reads it to find
// the surface.
surf_int_cur::surf_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                           interval const &safe)
    : int_cur(cur, fitol, first ? s : no_surface(), first ? no_surface() : s, first ? p : nullptr,
              first ? nullptr : p, safe),
      on_surf1_data(first ? 1 : 0) {
    if (is_null_ref(safe))
        surf_int_cur::set_safe_range();
}

surf_int_cur::surf_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1,
                           bs2_curve p2, int on1, interval const &safe)
    : int_cur(cur, fitol, s1, s2, p1, p2, safe), on_surf1_data(on1 ? 1 : 0) {
    if (is_null_ref(safe))
        surf_int_cur::set_safe_range();
}

surf_int_cur &surf_int_cur::operator=(surf_int_cur const &other) {
    int_cur::operator=(other);
    on_surf1_data = other.on_surf1_data;
    return *this;
}

// Equal base data is not enough: the same two surfaces with the curve lying on the other slot give
// a different true curve.
int surf_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    return static_cast<surf_int_cur const &>(other).on_surf1_data == on_surf1_data;
}

// The foot construction needs a normal, so an end without one is kept out of the range where
// evaluate uses it. Only the two ends are tested, not the interior.
interval curve_on_surface_safe_range(bs3_curve cur, surface const *S, bs2_curve pc) {
    if (cur == nullptr || S == nullptr || bs3_curve_periodic(cur))
        return unbounded_interval();
    interval r = bs3_curve_range(cur);
    // Reports whether the normal vanishes at t and, if so, sets the parameter about resabs of arc
    // length further along in direction dir: at speed 4 the shift is resabs / 4. At zero speed the
    // end stays where it is, which avoids a division by zero.
    auto moved = [&](double t, double dir, double &to) {
        position A;
        vector D;
        bs3_curve_eval(t, cur, A, D);
        // The parameter curve supplies the surface parameters as a guess, which a position alone
        // may not determine where the surface is degenerate.
        unit_vector n = pc ? S->point_normal(A, bs2_curve_position(t, pc)) : S->point_normal(A);
        if (!(vector(n).len() < resnor))
            return false;
        double L = D.len();
        to = L > 0.0 ? t + dir * resabs / L : t;
        return true;
    };
    double t0 = r.start_pt(), t1 = r.end_pt();
    bool lo = moved(r.start_pt(), 1.0, t0), hi = moved(r.end_pt(), -1.0, t1);
    if (lo && hi)
        return interval(t0, t1);
    // One bad end bounds the range on that side only; the other side stays open.
    if (lo)
        return interval(finite_below_interval, t0, NULL_REF);
    if (hi)
        return interval(finite_above_interval, NULL_REF, t1);
    return unbounded_interval();
}

// Reads the chosen surface and parameter curve, so call it again after a change to the flag, the
// curve or the surface if the range is to follow.
void surf_int_cur::set_safe_range() {
    safe_range = curve_on_surface_safe_range(cur_data, on_surface(), on_pcurve());
    if (tracing(35)) {
        obri_fprintf(debug_file_ptr, "surf_int_cur::set_safe_range ");
        safe_range.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

void surf_int_cur::save_data() const {
    // Readers before the flag evaluate on the first surface only; the oldest keep only the
    // surface the curve lies on, in its own slot.
    save_on_surface_int_cur({cur_data, fitol_data, surf1_data, surf2_data, pcur1_data, pcur2_data, on_surf1_data},
                            {OLD_SURF2_CUR, OLD_SURF_CUR, surf1_data && surf2_data, true},
                            [this] { int_cur::save_data(); });
}

// The slot is read before the range is computed, since the range depends on which surface is
// chosen.
void surf_int_cur::restore_data() {
    int_cur::restore_data();
    on_surf1_data = restore_on_surf1();
    if (restore_version_number < 107)
        set_safe_range();
}

int surf_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int surf_int_cur::type() const { return id(); }
char const *surf_int_cur::type_name() const { return "surfcur"; }
subtrans_object *surf_int_cur::copy() const { return new surf_int_cur(*this); }

void surf_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    obri_fprintf(fp, "surface curve\n%s", l);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sprojecting to surface %c", l, on_surf1_data ? '1' : '2');
}

void surf_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    // Freed unless the split takes it, also when the split raises.
    std::unique_ptr<surf_int_cur> made(new surf_int_cur);
    // A default object lies on slot 1, so the flag is carried over before the new object is used
    // as a piece.
    made->on_surf1_data = on_surf1_data;
    if (split_int_cur(t, pos, made.get(), pieces))
        made.release();
}

// A curve derivative of order k draws on surface partials of order k + 1, hence one less than the
// surface offers, held between 0 and the 3 that evaluate can deliver. A surface with 3 gives 2,
// one with 6 gives 3, and one with 0 gives 0.
int surf_int_cur::accurate_derivs(interval const &) const {
    surface const *S = on_surface();
    int a = S ? S->accurate_derivs() - 1 : 0;
    return a < 0 ? 0 : a > 3 ? 3 : a;
}

// Needs a surface, so callers test on_surface() first. With a parameter curve the search starts
// from its point at t, which steers it to the right foot when the surface has several; without one
// it gets no guess.
void surf_int_cur::foot(double t, position const &A, position &P, unit_vector &n, par_pos &uv) const {
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    if (pc) {
        par_pos guess = bs2_curve_position(t, pc);
        S->point_perp(A, P, n, guess, uv);
    } else {
        S->point_perp(A, P, n, NULL_REF, uv);
    }
}

// The second derivative handed back is the approximation's own; only the position and the first
// derivative are corrected for the surface.
void surf_int_cur::eval(double t, position &pos, vector &D1, vector &D2, int approx_ok) const {
    curve_evaluator_poll();
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "surf_int_cur::eval(), param ");
        debug_real(t, debug_file_ptr);
    }
    surface const *S = on_surface();
    if (approx_ok || S == nullptr) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "\tapproximation requested\n");
        bs3_curve_eval(t, cur_data, pos, D1, D2);
        return;
    }
    position A;
    vector Ad;
    bs3_curve_eval(t, cur_data, A, Ad, D2);
    position P;
    unit_vector n;
    par_pos uv;
    foot(t, A, P, n, uv);
    if (!is_null_ref(pos))
        pos = P;
    vector d = Ad;
    if (!is_null_ref(D1)) {
        // Removes the normal part of the tangent, then rescales so that d % Ad equals Ad % Ad.
        // With Ad = (1, 0, 1) and n = (0, 0, 1) the projection is (1, 0, 0), ad is 1 and the
        // result is (2, 0, 0).
        d = Ad - (Ad % n) * vector(n);
        double ad = Ad % d;
        // Where the approximation's tangent lies along the normal nothing of it is left in the
        // surface: the tangent is given back unscaled.
        d = ad != 0.0 ? ((Ad % Ad) / ad) * d : Ad;
        D1 = d;
    }
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\tsurf_int_cur::eval(), return\n");
        on_surface_trace_pos("\t\tposition (", P, ")\n");
        on_surface_trace_vec("\t\tderivative (", d, ")\n");
    }
}

// Returns the number of derivatives delivered, at most 3 on the surface path, which can be fewer
// than nd. Entries of derivs may be null and are then skipped.
int surf_int_cur::evaluate(double t, position &pos, vector **derivs, int nd, evaluate_curve_side side) const {
    curve_evaluator_poll();
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\n\t\t\tsurf_int_cur:evaluate() at param ");
        debug_real(t, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "  nd = %d\n", nd);
    }
    if (nd < 0)
        nd = 0;
    int sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
    // Testing a point nudged to the requested side decides which piece is meant: at the start of a
    // bounded safe range, asking from below lands outside it and takes the approximation.
    double tt = t + sign * bs3_curve_knottol();
    surface const *S = on_surface();
    if (S == nullptr || tt < safe_range || tt > safe_range) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "\t\t\tat curve end, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    int m = nd < 3 ? nd : 3;
    vector A[4];
    position Apos;
    vector *aslots[3] = {&A[1], &A[2], &A[3]};
    int got = bs3_curve_evaluate(t, cur_data, Apos, aslots, m, sign);
    // The rates at each order need the approximation's derivative of that order, so its supply
    // caps the surface path too.
    if (got < m)
        m = got < 0 ? 0 : got;
    position P;
    unit_vector n;
    par_pos uv;
    foot(t, Apos, P, n, uv);
    if (!is_null_ref(pos))
        pos = P;
    if (tracing(30)) {
        on_surface_trace_pos("\t\t\t\tPosition A on B-spline = ", Apos, "\n");
        on_surface_trace_pos("\t\t\t\tPosition P on true curve = ", P, "\n");
        obri_fprintf(debug_file_ptr, "\t\t\t\tSeparation = %.5g resabs", (Apos - P).len() / resabs);
    }
    if (m < 1)
        return 0;
    auto put = [&](int k, vector const &v) {
        if (derivs && derivs[k - 1])
            *derivs[k - 1] = v;
    };
    evaluate_surface_quadrant q = evaluate_surface_unknown;
    vector s1[2], s2[3], s3[4], s4[5];
    vector *lv[4] = {s1, s2, s3, s4};
    // Levels the surface does not deliver count as zero.
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i < l + 2; ++i)
            lv[l][i] = vector(0.0, 0.0, 0.0);
    position Q;
    // A one-sided request also needs the matching side of the surface, in case the foot sits on a
    // seam between patches. The signs of A' against Su and Sv tell which way u and v move as t
    // grows; from below both are reversed, as the curve arrives from the opposite quadrant.
    if (sign != 0) {
        S->evaluate(uv, Q, lv, 1, evaluate_surface_unknown);
        bool pu = (s1[0] % A[1]) > 0.0, pv = (s1[1] % A[1]) > 0.0;
        if (sign < 0) {
            pu = !pu;
            pv = !pv;
        }
        q = pu ? (pv ? evaluate_surface_above_above : evaluate_surface_above_below)
               : (pv ? evaluate_surface_below_above : evaluate_surface_below_below);
    }
    // One level more than the curve order is asked for, because the foot condition contains Su and
    // Sv, which are differentiated along with the point.
    int k = S->evaluate(uv, Q, lv, m + 1, q);
    vector D = Apos - P;
    vector const &Su = s1[0], &Sv = s1[1];
    // Matrix of the differentiated foot condition: the terms with D account for the surface's
    // curvature and vanish when the approximation lies on the surface. On the plane (u, v, 0) with
    // A' = (3, 4, 1), E11 = E22 = -1, E12 = 0, r1 = -3 and r2 = -4, so det = 1 and the rates are 3
    // and 4.
    double E11 = D % s2[0] - Su % Su, E12 = D % s2[1] - Su % Sv, E22 = D % s2[2] - Sv % Sv;
    double det = E11 * E22 - E12 * E12;
    double r1 = -(A[1] % Su), r2 = -(A[1] % Sv);
    double a = E22 * r1 - E12 * r2, b = E11 * r2 - E12 * r1;
    // The limit is relative: the system counts as singular once a rate would reach 1 / resnor in
    // size. The test also catches det, a and b all being zero. The approximation's derivatives are
    // then returned, though the position remains the foot.
    double limit = (fabs(a) > fabs(b) ? fabs(a) : fabs(b)) * resnor;
    if ((n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0) || fabs(det) <= limit) {
        for (int i = 1; i <= m; ++i)
            put(i, A[i]);
        return m;
    }
    // The conditions (A - P)·Su = 0 and (A - P)·Sv = 0 along the curve, differentiated: at
    // each order the new rates solve E (u, v) = - (what the lower rates give).
    double du[5] = {0, 0, 0, 0, 0}, dv[5] = {0, 0, 0, 0, 0};
    du[1] = a / det;
    dv[1] = b / det;
    vector Pd[4];
    // Points are held as vectors from the origin so that entry 0 fits the same difference formula
    // as the derivatives.
    Pd[0] = P - position(0.0, 0.0, 0.0);
    A[0] = Apos - position(0.0, 0.0, 0.0);
    Pd[1] = du[1] * Su + dv[1] * Sv;
    put(1, Pd[1]);
    if (m < 2)
        return 1;
    vector const *SL[4] = {s1, s2, s3, s4};
    // The partials Su and Sv as surfaces of their own: their levels start one order up.
    vector const *SuL[3] = {&s2[0], &s3[0], &s4[0]};
    vector const *SvL[3] = {&s2[1], &s3[1], &s4[1]};
    int reached = 1;
    for (int ord = 2; ord <= m; ++ord) {
        // The third derivative of the point itself needs the third partials, so without them it
        // stops at order 2. The fourth partials enter only multiplied by D, the gap between
        // approximation and surface.
        if (ord == 3 && k < 3)
            break;
        // D^(j) and the partials' derivatives of orders below ord are whole.
        vector Dj[4], Suj[4], Svj[4];
        for (int j = 0; j < ord; ++j) {
            Dj[j] = A[j] - Pd[j];
            Suj[j] = j == 0 ? Su : composed_derivative(SuL, du, dv, j);
            Svj[j] = j == 0 ? Sv : composed_derivative(SvL, du, dv, j);
        }
        // Everything in the derivative of the point except the terms with the still unknown rates
        // du[ord] and dv[ord], which are added once solved.
        vector Qk = composed_derivative_part(SL, du, dv, ord);
        Dj[ord] = A[ord] - Qk;
        Suj[ord] = composed_derivative_part(SuL, du, dv, ord);
        Svj[ord] = composed_derivative_part(SvL, du, dv, ord);
        // G^(ord) of G = D·Su (and of D·Sv) by Leibniz's rule, without the new rates.
        double gu = 0.0, gv = 0.0;
        for (int j = 0; j <= ord; ++j) {
            gu += binomial[ord][j] * (Dj[j] % Suj[ord - j]);
            gv += binomial[ord][j] * (Dj[j] % Svj[ord - j]);
        }
        // The new rates enter each order with the same coefficients as at order 1, so E and det
        // are reused and only the right side, -gu and -gv, changes.
        du[ord] = (E22 * -gu - E12 * -gv) / det;
        dv[ord] = (E11 * -gv - E12 * -gu) / det;
        Pd[ord] = Qk + du[ord] * Su + dv[ord] * Sv;
        put(ord, Pd[ord]);
        reached = ord;
    }
    return reached;
}

// Takes the normal at P and the spline derivative at P's parameter, and strips the normal
// component so the direction is tangent to the surface. The parameter curve is consulted only when
// a guess is given, as it needs a parameter to evaluate at.
unit_vector surf_int_cur::point_direction(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (tracing(35))
        obri_fprintf(debug_file_ptr, "surf_int_cur::point_direction\n");
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    if (S == nullptr)
        return int_cur::point_direction(P, guess);
    unit_vector n = pc && !is_null_ref(guess) ? S->point_normal(P, bs2_curve_position(guess, pc)) : S->point_normal(P);
    double t = param(P, guess);
    vector d = eval_deriv(t);
    if (tracing(35))
        on_surface_trace_vec("\tspline direction (", d, ")\n");
    return normalise(d - (d % n) * vector(n));
}

// The guess only helps to find the parameter; the curvature is used as eval_curvature gives it,
// without the projection applied in point_direction.
vector surf_int_cur::point_curvature(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (tracing(35))
        obri_fprintf(debug_file_ptr, "intcurve::point_curvature\n");
    double t = param(P, guess);
    vector C = eval_curvature(t);
    if (tracing(35))
        on_surface_trace_vec("\tspline curvature (", C, ")\n");
    return C;
}

subtype_object *restore_surf_int_cur() { return restore_subtype_kind([] { return new surf_int_cur; }); }
