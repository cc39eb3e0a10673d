/*
 * Evaluates a surface exactly from a vector law of two inputs, u and v, while the base class
 * spl_sur keeps a B-spline approximation for finding feet of perpendiculars and for splitting.
 * Construction samples the law: law_approx_params picks parameters in each direction,
 * make_law_approx interpolates a grid of Hermite data, and approximate maps the result onto the
 * given ranges. Normals and curvatures come from the law through eval; point queries take a foot
 * from the base class, then go back to the law. Law, ranges and approximation describe one
 * surface, so shifts, splits and transforms must keep them in step. The law is counted by uses,
 * and a surface holds one while its pointer is not null.
 */
#include "kernel/derived/law_spl_sur.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/derived/deriv_curvature.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_save.h"
#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {
// The key must stay equal to what type_name returns, since it selects the reader for saved data.
restore_subtype_def lawsur_def("lawsur", restore_law_spl_sur);
// Calling id here assigns the subtype number during static initialization instead of at some later
// first use.
int const lawsur_number = law_spl_sur::id();

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }
void trace(char const *text) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "%s", text);
}
void trace_pos(char const *before, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
}
void trace_uv(char const *before, par_pos const &uv) {
    obri_fprintf(debug_file_ptr, "%s", before);
    uv.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

// Frees a B-spline curve however the scope ends.
struct curve_hold {
    // Stays null until a curve is assigned, so the holder can be declared before the fit is made.
    bs3_curve c = nullptr;
    ~curve_hold() { bs3_curve_delete(c); }
};
}  // namespace

void law_spl_sur_anchor() {}

// ---- bounds of Hermite segments

void hermite_cubic_range(double p0, double d0, double p1, double d1, double &lo, double &hi) {
    // The segment is h(t) = p0 + d0 t + c2 t^2 + c3 t^3 on 0 to 1, with h(1) = p1 and h'(1) = d1.
    // For p0 = 0, d0 = 1, p1 = 0, d1 = -1 this gives c2 = -1 and c3 = 0, so h = t - t^2 and the
    // range is 0 to 0.25.
    double c2 = 3.0 * (p1 - p0) - 2.0 * d0 - d1;
    double c3 = 2.0 * (p0 - p1) + d0 + d1;
    // The extremes lie at an end or at an interior root of h', so the range starts from the two
    // ends and is widened at the roots.
    lo = p0 < p1 ? p0 : p1;
    hi = p0 < p1 ? p1 : p0;
    auto widen = [&](double t) {
        // The ends are already counted. Written as a negation, the test also turns away a t that
        // is not a number.
        if (!(t > 0.0 && t < 1.0))
            return;
        double h = p0 + t * (d0 + t * (c2 + t * c3));
        if (h < lo)
            lo = h;
        if (h > hi)
            hi = h;
    };
    if (c3 == 0.0) {
        // A quadratic or a line: h' = d0 + 2 c2 t has one root, or none.
        if (c2 != 0.0)
            widen(-d0 / (2.0 * c2));
        return;
    }
    // A quarter of the usual discriminant of h' = 3 c3 t^2 + 2 c2 t + d0. When it is negative h is
    // monotone and the ends already give the range.
    double disc = c2 * c2 - 3.0 * c3 * d0;
    if (disc < 0.0)
        return;
    double r = sqrt(disc);
    // Here the roots are plus and minus the same value, and only the positive one can lie inside.
    // The root's argument is not negative because disc = -3 c3 d0 has passed the test above. With
    // d0 = 1 and c3 = -1, t is about 0.577.
    if (c2 == 0.0) {
        double t = sqrt(-d0 / (3.0 * c3));
        if (t < 1.0)
            widen(t);
        return;
    }
    // Cancellation-free roots of 3 c3 t^2 + 2 c2 t + d0.
    double q = -(c2 + (c2 > 0.0 ? r : -r));
    widen(q / (3.0 * c3));
    if (q != 0.0)
        widen(d0 / q);
}

// Returns a squared length. The components may peak at different t, so summing their separate
// maxima gives an upper bound on the segment's squared length, not its exact maximum. Peaks of 1,
// 2 and 2 give 9.
double hermite_error_bound(vector const &A, vector const &dA, vector const &B, vector const &dB) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double lo, hi;
        hermite_cubic_range(A.component(k), dA.component(k), B.component(k), dB.component(k), lo, hi);
        double m = fabs(lo) > fabs(hi) ? fabs(lo) : fabs(hi);
        sum += m * m;
    }
    return sum;
}

// ---- the approximation

std::vector<double> law_approx_params(law_spl_sur const &sur, int in_u, double fit) {
    // Eight equally spaced samples make seven intervals, and up to three parameters are added
    // inside each, so the result holds 8 to 29 values. It is a single pass: added parameters are
    // not tested again.
    int const n = 8;
    interval const &along = in_u ? sur.u_range() : sur.v_range();
    interval const &across = in_u ? sur.v_range() : sur.u_range();
    // The samples run along one line, at the middle of the other range, and the parameters chosen
    // there serve the full width of the grid.
    double mid = across.interpolate(0.5);
    position P[n];
    vector D[n];
    double t[n];
    for (int k = 0; k < n; ++k) {
        t[k] = along.interpolate(k / 7.0);
        vector first[2];
        sur.eval(in_u ? par_pos(t[k], mid) : par_pos(mid, t[k]), P[k], first);
        // eval puts the u derivative first and the v derivative second; the curve needs the one
        // along its own direction.
        D[k] = first[in_u ? 0 : 1];
    }
    curve_hold h;
    h.c = bs3_curve_hermite_interp(n, P, D, t);
    std::vector<double> out;
    for (int k = 0; k + 1 < n; ++k) {
        out.push_back(t[k]);
        double a = t[k], b = t[k + 1];
        // The three test points are in ascending order and lie strictly between a and b, which
        // keeps the output increasing, as the interpolation's parameter list needs.
        for (double s : {(2.0 * a + b) / 3.0, (a + b) / 2.0, (a + 2.0 * b) / 3.0}) {
            position on = sur.eval_position(in_u ? par_pos(s, mid) : par_pos(mid, s));
            if ((bs3_curve_position(s, h.c) - on).len() > fit)
                out.push_back(s);
        }
    }
    out.push_back(t[n - 1]);
    return out;
}

bs3_surface make_law_approx(law_spl_sur const &sur, double &fit) {
    trace("Make_law_approx is called.\n");
    // The incoming value of fit is overwritten. What the caller gets back is the tolerance used to
    // choose the parameters, not an error measured on the finished surface.
    fit = resfit;
    std::vector<double> vs = law_approx_params(sur, 0, fit);
    std::vector<double> us = law_approx_params(sur, 1, fit);
    int nu = (int)us.size(), nv = (int)vs.size();
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "****nu : %d, nv : %d*****\n", nu, nv);
    std::vector<position> P((size_t)nu * nv);
    std::vector<vector> Pu(P.size()), Pv(P.size()), Puv(P.size());
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // Points are stored with v running fastest: with nv = 10, the sample i = 2, j = 3 is
            // at 23. The widening to size_t comes before the multiplication, so the index is not
            // formed in int.
            size_t at = (size_t)i * nv + j;
            vector first[2], second[3];
            sur.eval(par_pos(us[i], vs[j]), P[at], first, second);
            Pu[at] = first[0];
            Pv[at] = first[1];
            // eval orders second derivatives uu, uv, vv, so index 1 is the mixed derivative that
            // the Hermite patches need at their corners.
            Puv[at] = second[1];
            if (tracing(30)) {
                obri_fprintf(debug_file_ptr, "[%f,%f]  : \n\tPos :", us[i], vs[j]);
                P[at].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n\tTan :");
                Pu[at].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, ", ");
                Pv[at].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
        }
    if (tracing(30))
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                obri_fprintf(debug_file_ptr, "[%f, %f] :", us[i], vs[j]);
                P[(size_t)i * nv + j].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
    return bs3_surface_hermite_intp(nu, nv, P.data(), Pu.data(), Pv.data(), Puv.data(), us.data(), vs.data());
}

// Estimates the largest distance between law and approximation on a 20 by 20 grid. The error
// vector and its derivatives at neighbouring samples define Hermite cubics along grid edges and
// both cell diagonals, and the largest bound on these is the result.
double surface_tolerance(law_spl_sur const &sur, bs3_surface &approx) {
    int const n = 20;
    interval ur = sur.param_range_u(), vr = sur.param_range_v();
    // Twenty samples leave 19 steps. A range of length 38 gives a step of 2.
    double du = ur.length() / 19.0, dv = vr.length() / 19.0;
    double ub0 = bs3_surface_span_range_u(0, approx).start_pt();
    double ub1 = bs3_surface_span_range_u(bs3_surface_nspans_u(approx) - 1, approx).end_pt();
    double vb0 = bs3_surface_span_range_v(0, approx).start_pt();
    double vb1 = bs3_surface_span_range_v(bs3_surface_nspans_v(approx) - 1, approx).end_pt();
    // The approximation gets steps of its own because its parameter range is read from its spans
    // and need not equal the law's.
    double dub = (ub1 - ub0) / 19.0, dvb = (vb1 - vb0) / 19.0;
    // The previous row's samples and derivative errors.
    vector E_prev[n], Eu_prev[n], Ev_prev[n];
    // Holds a squared length until the return, where the root is taken.
    double worst = 0.0;
    auto keep = [&](double b) {
        if (b > worst)
            worst = b;
    };
    for (int j = 0; j < n; ++j) {
        vector E_row[n], Eu_row[n], Ev_row[n];
        for (int i = 0; i < n; ++i) {
            par_pos uv(ur.start_pt() + i * du, vr.start_pt() + j * dv);
            par_pos guess(ub0 + i * dub, vb0 + j * dvb);
            position T;
            vector Tf[2];
            sur.eval(uv, T, Tf);
            position foot;
            par_pos found;
            // The error is taken to the foot of the perpendicular, not to the point at equal
            // parameters, so a mere difference in parametrization does not count as distance. The
            // guess is the proportional place in the approximation's range.
            bs3_surface_perp(T, approx, foot, NULL_REF, guess, found);
            position F;
            vector Ff[2];
            bs3_surface_eval(found, approx, F, Ff);
            vector E = F - T;
            // Each derivative is multiplied by its own grid step, because the Hermite segment
            // between neighbouring samples runs over 0 to 1.
            vector Eu = Ff[0] * dub - Tf[0] * du;
            vector Ev = Ff[1] * dvb - Tf[1] * dv;
            E_row[i] = E;
            Eu_row[i] = Eu;
            Ev_row[i] = Ev;
            // The block for i and j of at least 1 covers the edges ending at such a sample. The
            // first row's and first column's edges are left over and are handled here and in the
            // next test.
            if (j == 0 && i > 0)
                keep(hermite_error_bound(E_row[i - 1], Eu_row[i - 1], E, Eu));
            if (i == 0 && j > 0)
                keep(hermite_error_bound(E_prev[0], Ev_prev[0], E, Ev));
            if (i >= 1 && j >= 1) {
                keep(hermite_error_bound(E_row[i - 1], Eu_row[i - 1], E, Eu));
                keep(hermite_error_bound(E_prev[i], Ev_prev[i], E, Ev));
                // One step along this diagonal moves a full step in both u and v, so its
                // derivative is the sum of the two.
                keep(hermite_error_bound(E_prev[i - 1], Eu_prev[i - 1] + Ev_prev[i - 1], E, Eu + Ev));
                // From (i-1, j) to (i, j-1): +u, -v.
                keep(hermite_error_bound(E_row[i - 1], Eu_row[i - 1] - Ev_row[i - 1], E_prev[i],
                                         Eu_prev[i] - Ev_prev[i]));
            }
        }
        // The row arrays are local to one pass of j, so they are copied for the vertical and
        // diagonal segments of the next row.
        for (int i = 0; i < n; ++i) {
            E_prev[i] = E_row[i];
            Eu_prev[i] = Eu_row[i];
            Ev_prev[i] = Ev_row[i];
        }
    }
    return worst > 0.0 ? sqrt(worst) : 0.0;
}

// ---- law_spl_sur

law_spl_sur::law_spl_sur() : law_data_(nullptr) { trace("Default constructor called******\n"); }

law_spl_sur::law_spl_sur(law *l, interval const &u_range, interval const &v_range) : law_data_(nullptr) {
    trace("Main constructor called******\n");
    law_data_ = l;
    if (law_data_)
        law_data_->add();
    // The ranges must be in place before approximate runs, since the sampling reads them.
    u_range_ = u_range;
    v_range_ = v_range;
    // The destructor does not run for a constructor that raises: give the use back here.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        approximate();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            if (law_data_)
                law_data_->remove();
            law_data_ = nullptr;
        }
    EXCEPTION_END
}

void law_spl_sur::approximate() {
    // A provisional tolerance, replaced below by the one make_law_approx hands back.
    set_fitol(10.0 * resfit);
    double fit = 0.0;
    set_sur(make_law_approx(*this, fit));
    set_fitol(fit);
    // Ties the B-spline's ends to the exact range ends, so that a parameter means nearly the same
    // place on law and approximation. It has to follow set_sur, which supplies the surface being
    // changed.
    bs3_surface_reparam_u(u_range_.start_pt(), u_range_.end_pt(), sur());
    bs3_surface_reparam_v(v_range_.start_pt(), v_range_.end_pt(), sur());
}

law_spl_sur::~law_spl_sur() {
    trace("Destructor called******\n");
    if (law_data_)
        law_data_->remove();
}

int law_spl_sur::id() {
    // The number is assigned on the first call and stays the same for later ones.
    static int const number = assign_subtype_number();
    return number;
}
int law_spl_sur::type() const { return id(); }
char const *law_spl_sur::type_name() const { return "lawsur"; }
// Matches evaluate, which gives no derivatives above the second.
int law_spl_sur::accurate_derivs(par_box const &) const { return 2; }

int law_spl_sur::operator==(subtype_object const &other) const {
    trace("Equality function called******\n");
    law_spl_sur const *o = dynamic_cast<law_spl_sur const *>(&other);
    if (o == nullptr || strcmp(other.type_name(), type_name()) != 0)
        return 0;
    // Laws are compared by pointer, not by content: a copy shares the law and compares equal,
    // while equal laws built separately do not. The approximations are not compared.
    return law_data_ == o->law_data_ && param_range_u() == o->param_range_u() && param_range_v() == o->param_range_v();
}

subtrans_object *law_spl_sur::copy() const {
    trace("copy function called******\n");
    // The B-spline is duplicated but the law is shared, with one more use taken for the copy.
    std::unique_ptr<law_spl_sur> made(new law_spl_sur);
    made->set_sur(bs3_surface_copy(sur()));
    made->set_fitol(fitol());
    made->law_data_ = law_data_;
    if (law_data_)
        law_data_->add();
    made->u_range_ = u_range_;
    made->v_range_ = v_range_;
    return made.release();
}

void law_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "lawsurf\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void law_spl_sur::operator*=(transf const &t) {
    trace("Transform function called******\n");
    if (is_null_ref(t))
        return;
    spl_sur::operator*=(t);
    if (law_data_ == nullptr)
        return;
    // The old law is wrapped before this surface's use of it is given up; the reverse order could
    // free it first. The ranges stay, as a transform moves points and not parameters.
    law *moved = new transform_law(law_data_, &t);
    law_data_->remove();
    law_data_ = moved;
}

// Moves the parameter range while each point stays where it was. With range 0 to 2 and d = 5 the
// new range is 5 to 7, and the new law at 6 gives the old law at 1. The approximation is left to
// the callers, which pass the same d to spl_sur.
void law_spl_sur::shift_dir(int in_u, double d) {
    if (law_data_ && d != 0.0) {
        // L(u - d, v) (or L(u, v - d)) from the new parameters.
        law_use X(new identity_law(0, 'X'));
        law_use Y(new identity_law(1, 'Y'));
        law_use c(law_constant(d));
        law_use moved(new minus_law(in_u ? X.get() : Y.get(), c.get()));
        // The composite needs both inputs in the order u, v, so the direction that is not shifted
        // passes through its identity law.
        law *inner[2] = {in_u ? moved.get() : X.get(), in_u ? Y.get() : moved.get()};
        law *l = new composite_law(law_data_, inner, 2);
        law_data_->remove();
        law_data_ = l;
    }
    interval &r = in_u ? u_range_ : v_range_;
    r = interval(r.start_pt() + d, r.end_pt() + d);
}

void law_spl_sur::shift_u(double d) {
    shift_dir(1, d);
    spl_sur::shift_u(d);
}

void law_spl_sur::shift_v(double d) {
    shift_dir(0, d);
    spl_sur::shift_v(d);
}

// Splits at the law parameter a. The approximation may reach the same point at a slightly
// different parameter s, so the B-spline is cut at s and its pieces are then adjusted until both
// describe the cut as a.
void law_spl_sur::split_dir(int in_u, double a, spl_sur *pieces[2]) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, in_u ? "split_u function called : %d\n" : "split_v function called : %d\n", (int)a);
    interval &r = in_u ? u_range_ : v_range_;
    // Taken by value, because the range r refers to is overwritten when this surface is itself one
    // of the pieces.
    interval whole = r;
    interval const &other = in_u ? v_range_ : u_range_;
    par_pos at = in_u ? par_pos(a, other.mid_pt()) : par_pos(other.mid_pt(), a);
    position P = eval_position(at);
    par_pos inv = bs3_surface_invert(P, sur());
    double s = in_u ? inv.u : inv.v;
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, in_u ? "law_spl_sur::split_u at %f" : "law_spl_sur::split_v at %f", a);
        trace_pos("\n\ttest point ", P);
        obri_fprintf(debug_file_ptr, "\n\tspline parameter %f\n", s);
    }
    // Read before the split, since this surface may afterwards hold just one piece.
    int per = in_u ? bs3_surface_periodic_u(sur()) : bs3_surface_periodic_v(sur());
    std::unique_ptr<law_spl_sur> made(new law_spl_sur);
    int ok = in_u ? split_spl_sur_u(s, made.get(), pieces) : split_spl_sur_v(s, made.get(), pieces);
    // On failure the new surface is freed by its holder, and the law and ranges are as before.
    if (!ok)
        return;
    made.release();
    // One piece may be this object, which already has its law and other range; the new one needs
    // both, with a use of its own.
    law_spl_sur *piece = static_cast<law_spl_sur *>(pieces[0] == this ? pieces[1] : pieces[0]);
    piece->law_data_ = law_data_;
    if (law_data_)
        law_data_->add();
    if (in_u)
        piece->v_range_ = v_range_;
    else
        piece->u_range_ = u_range_;
    law_spl_sur *first = dynamic_cast<law_spl_sur *>(pieces[0]);
    law_spl_sur *second = dynamic_cast<law_spl_sur *>(pieces[1]);
    interval lo(whole.start_pt(), a), hi(a, whole.end_pt());
    for (law_spl_sur *p : {first, second}) {
        // A side may have no piece, or one of another kind, and is then passed over.
        if (p == nullptr)
            continue;
        interval const &want = p == first ? lo : hi;
        // A periodic direction is moved by a - s, which keeps the spacing of its parameters; a = 1
        // and s = 1.25 give a shift of -0.25. Otherwise each piece is stretched to its exact
        // range: 0 to 4 cut at 1 gives 0 to 1 and 1 to 4.
        if (per) {
            if (in_u)
                bs3_surface_shift_u(a - s, p->sur());
            else
                bs3_surface_shift_v(a - s, p->sur());
        } else if (in_u)
            bs3_surface_reparam_u(want.start_pt(), want.end_pt(), p->sur());
        else
            bs3_surface_reparam_v(want.start_pt(), want.end_pt(), p->sur());
        (in_u ? p->u_range_ : p->v_range_) = want;
    }
}

void law_spl_sur::split_u(double t, spl_sur *pieces[2]) { split_dir(1, t, pieces); }
void law_spl_sur::split_v(double t, spl_sur *pieces[2]) { split_dir(0, t, pieces); }

// Needs a law to be present. P may be NULL_REF and either array pointer null; first receives u, v
// and second receives uu, uv, vv.
void law_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    double in[2] = {uv.u, uv.v};
    if (!is_null_ref(P))
        P = law_data_->evaluateP(in);
    if (first == nullptr && second == nullptr)
        return;
    // Both first derivative laws are made even when just second is wanted, because the second ones
    // are derived from them.
    law_use Du(law_data_->derivative(0));
    law_use Dv(law_data_->derivative(1));
    if (first) {
        first[0] = Du->evaluateVM(in);
        first[1] = Dv->evaluateVM(in);
    }
    if (second) {
        law_use Duu(Du->derivative(0));
        law_use Duv(Du->derivative(1));
        law_use Dvv(Dv->derivative(1));
        second[0] = Duu->evaluateVM(in);
        second[1] = Duv->evaluateVM(in);
        second[2] = Dvv->evaluateVM(in);
    }
}

position law_spl_sur::eval_position(par_pos const &uv) const {
    position P;
    eval(uv, P);
    return P;
}

int law_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd, evaluate_surface_quadrant) const {
    // Limits the order to 0 to 2 and returns it, so a caller asking for 5 learns that 2 were
    // computed. derivs[0] needs room for two vectors and derivs[1] for three; null entries are
    // skipped.
    int n = nd < 0 ? 0 : nd > 2 ? 2 : nd;
    vector first[2], second[3];
    eval(uv, P, n >= 1 ? first : nullptr, n >= 2 ? second : nullptr);
    if (derivs) {
        if (n >= 1 && derivs[0])
            for (int k = 0; k < 2; ++k)
                derivs[0][k] = first[k];
        if (n >= 2 && derivs[1])
            for (int k = 0; k < 3; ++k)
                derivs[1][k] = second[k];
    }
    return n;
}

unit_vector law_spl_sur::eval_normal(par_pos const &uv) const {
    if (tracing(20))
        trace_uv("eval_normal function called : ", uv);
    surface_evaluator_poll();
    vector first[2];
    eval(uv, NULL_REF, first);
    // The star is the cross product here: u derivative times v derivative. Swapping the factors
    // would reverse the normal.
    unit_vector N = normalise(first[0] * first[1]);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "::eval_normal returns : ");
        vector(N).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return N;
}

void law_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                 double &cur2) const {
    if (tracing(20))
        trace_uv("eval_prin_curv function called : ", uv);
    surface_evaluator_poll();
    vector first[2], second[3];
    eval(uv, NULL_REF, first, second);
    deriv_prin_curv(first, second, dir1, cur1, dir2, cur2);
}

double law_spl_sur::eval_cross(par_pos const &uv, unit_vector const &w) const {
    if (tracing(20))
        trace_uv("eval_cross function called : ", uv);
    surface_evaluator_poll();
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    eval_prin_curv(uv, d1, k1, d2, k2);
    return deriv_cross_curv(w, d1, k1, d2, k2);
}

// Finds du, dv whose combination of the first derivatives best matches t, by solving the 2 by 2
// normal equations; any part of t along the normal drops out. With derivatives (2,0,0) and (0,4,0)
// and t = (1,0,0): a = 4, c = 16, d = 64, and the result is (0.5, 0).
par_vec law_spl_sur::param_unitvec(unit_vector const &t, par_pos const &uv) const {
    surface_evaluator_poll();
    vector f[2];
    eval(uv, NULL_REF, f);
    double a = f[0] % f[0], b = f[0] % f[1], c = f[1] % f[1];
    // Equals a c times the squared sine of the angle between the derivatives, so the relative
    // limit 1e-24 below means a sine of about 1e-12.
    double d = a * c - b * b;
    // Parallel derivatives span no plane: no parameter direction to give.
    if (!(fabs(d) > 0.0) || fabs(d) <= 1e-24 * (a * c > 0.0 ? a * c : 1.0))
        return par_vec(0.0, 0.0);
    double tu = vector(t) % f[0], tv = vector(t) % f[1];
    return par_vec((c * tu - b * tv) / d, (a * tv - b * tu) / d);
}

void law_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                             par_pos const &guess, par_pos &param) const {
    if (tracing(20))
        trace_pos("law_spl_sur::point_perp called : ", P), obri_fprintf(debug_file_ptr, "\n");
    surface_evaluator_poll();
    // Locals take the results because any output may be NULL_REF while the checks below still need
    // the values.
    position F;
    unit_vector N;
    par_pos uv;
    spl_sur::point_perp(P, F, N, NULL_REF, guess, uv);
    // At a true foot P - F is parallel to N and the cross product vanishes. Its length is the
    // sideways miss; above resabs the guess has misled the search, which is repeated without one.
    if (((P - F) * vector(N)).len() > resabs) {
        if (tracing(10))
            obri_fprintf(debug_file_ptr, "Bad Point_perp has been calculated\n");
        spl_sur::point_perp(P, F, N, NULL_REF, NULL_REF, uv);
    }
    if (!is_null_ref(foot))
        foot = F;
    if (!is_null_ref(normal))
        normal = N;
    if (!is_null_ref(param))
        param = uv;
    // Curvature is evaluated from the law at the parameters found, which is why the base class is
    // not asked for it.
    if (!is_null_ref(curv))
        eval_prin_curv(uv, curv.dir1, curv.cur1, curv.dir2, curv.cur2);
    if (tracing(30)) {
        trace_pos("\tfoot found : ", F);
        obri_fprintf(debug_file_ptr, "\n");
        obri_fprintf(debug_file_ptr, "\tnorm found : ");
        vector(N).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
        trace_uv("\tparam found : ", uv);
    }
}

unit_vector law_spl_sur::point_normal(position const &P, par_pos const &guess) const {
    if (tracing(20))
        trace_pos("called function point_normal: ", P), obri_fprintf(debug_file_ptr, "\n");
    unit_vector N;
    point_perp(P, NULL_REF, N, NULL_REF, guess, NULL_REF);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\tNormal computed is : ");
        vector(N).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return N;
}

void law_spl_sur::point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                  double &cur2, par_pos const &guess) const {
    if (tracing(20))
        trace_pos("point_prin_curv is called : ", P), obri_fprintf(debug_file_ptr, "\n");
    par_pos uv;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    eval_prin_curv(uv, dir1, cur1, dir2, cur2);
}

int law_spl_sur::test_point_tol(position const &P, double tol, par_pos const &guess, par_pos &param) const {
    if (tracing(20))
        trace_pos("test_point_tol function called : ", P), obri_fprintf(debug_file_ptr, "\n");
    position F;
    point_perp(P, F, NULL_REF, NULL_REF, guess, param);
    // Compares the distance to the foot, so a point exactly tol away counts as on.
    int on = (P - F).len() <= tol;
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "test_point_tol returns : %s\n", on ? "on" : "off");
    return on;
}

par_pos law_spl_sur::param(position const &P, par_pos const &guess) const {
    if (tracing(10))
        trace_pos("law_spl_sur::param called : ", P), obri_fprintf(debug_file_ptr, "\n");
    surface_evaluator_poll();
    par_pos uv;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    double d = (P - eval_position(uv)).len();
    // The foot came from the approximation, so its parameters are checked on the law. A point that
    // really lies off the surface also comes through here, as d is then its actual distance.
    if (fabs(d) > resabs) {
        // Refine on the law: the distance from P over the whole parameter plane.
        spline whole(static_cast<spl_sur *>(copy()));
        // Gives back the data's use at scope end. Locals are destroyed in reverse order, so the
        // laws go first, then this, then the spline whose address it was given.
        struct data_hold {
            law_data *d;
            ~data_hold() { d->remove(); }
        } data{new surface_law_data(&whole, &u_range_, &v_range_)};
        law_use on(new surface_law(data.d));
        law_use Q(new vector_law(P));
        law_use diff(new minus_law(on.get(), Q.get()));
        law_use sq(new dot_law(diff.get(), diff.get()));
        law_use dist(new sqrt_law(sq.get()));
        law_use one(new constant_law(1.0));
        double value = 0.0, step = 0.0;
        int status = 0;
        // The complex number carries the parameter pair, u as the real part and v as the imaginary
        // part, starting from the foot already found.
        complex_number got = Nmin2D(dist.get(), one.get(), complex_number(uv.u, uv.v), d, 10.0 * d, &value, &step,
                                    &status, dist.get());
        uv = par_pos(got.re, got.im);
    }
    position S = eval_position(uv);
    // The miss is reported but not raised: the caller still receives the last parameters.
    if ((P - S).len() > resabs) {
        obri_printf("error in param\n");
        obri_printf("perp  %lf %lf %lf\n", S.x(), S.y(), S.z());
        obri_printf("given %lf %lf %lf\n", P.x(), P.y(), P.z());
        obri_printf("uv    %lf %lf\n", uv.u, uv.v);
    }
    if (tracing(30))
        trace_uv("uv calculated : ", uv);
    return uv;
}

// ---- saving

void law_spl_sur::save() const {
    // Below 202 the surface is written as its approximation, 202 to 301 raise an error, and from
    // 302 the law form is written.
    if (save_version_number < 202)
        save_as_approx();
    else if (save_version_number <= 301)
        sys_error(LAW_NO_SAVE);
    else
        spl_sur::save();
}

void law_spl_sur::save_data() const {
    int v = save_version_number;
    if (v < 202) {
        sys_warning(LAW_SAVE_APPROX);
        spl_sur::save_data();
        return;
    }
    if (v == 202 || law_data_ == nullptr)
        sys_error(LAW_NO_SAVE);
    // The order written here (u start, u end, v start, v end, law, base data) is the order
    // restore_data reads, so the two must change together.
    write_real(u_range_.start_pt());
    write_real(u_range_.end_pt());
    write_real(v_range_.start_pt());
    write_real(v_range_.end_pt());
    write_newline(1);
    law_data_->save();
    spl_sur::save_data();
}

void law_spl_sur::restore_data() {
    // Separate statements fix the reading order; as arguments of one constructor call, the reads
    // could be evaluated in either order.
    double u0 = read_real();
    double u1 = read_real();
    double v0 = read_real();
    double v1 = read_real();
    u_range_ = interval(u0, u1);
    v_range_ = interval(v0, v1);
    law *l = restore_law();
    if (law_data_)
        law_data_->remove();
    // The restored law is stored without an add: the use that comes with it becomes the one this
    // surface holds.
    law_data_ = l;
    spl_sur::restore_data();
}

// Hands over a maker of empty surfaces, which have no law until restore_data fills them.
subtype_object *restore_law_spl_sur() { return restore_subtype_kind([] { return new law_spl_sur; }); }
