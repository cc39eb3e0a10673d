/*
 * Works out points and derivatives in a surface's (u, v) plane by way of space: the defining curve
 * gives a point and its derivatives, the pcurve turns the point into uv, and pcur_int_cur_rates
 * resolves the derivatives along the surface's own. The inverse, param, lifts uv onto the surface
 * and asks the defining curve for the parameter. Both paths rest on the curve and the pcurve
 * sharing one parameter. Where the curve or the surface is absent, the work falls back on the
 * spline approximation.
 */
#include "kernel/kerngeom/intcur/pcur_int_cur.h"

#include <math.h>
#include <string.h>

#include <string>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
// The pointer test matters as much as the level: trace_vec and trace_pos write to debug_file_ptr
// without looking at it, so calls to them belong under this test.
bool tracing(unsigned level) { return intcur_module_header.level >= level && debug_file_ptr != nullptr; }
void trace_vec(char const *before, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}
void trace_pos(char const *before, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}
}  // namespace

// Least squares through the normal equations, so a part of D normal to both Su and Sv drops out.
// With Su = (2,0,0), Sv = (0,4,0) and D = (2,4,0): a = 4, b = 16, g11 = 4, g22 = 16, det = 64,
// giving x = 4*16/64 = 1 and y = 16*4/64 = 1.
void pcur_int_cur_rates(vector const &D, vector const &Su, vector const &Sv, double &x, double &y) {
    double a = D % Su, b = D % Sv;
    double g11 = Su % Su, g12 = Su % Sv, g22 = Sv % Sv;
    double det = g11 * g22 - g12 * g12;
    // Compared with squared lengths below, so a direction counts as missing when it is shorter
    // than resabs.
    double e = resabs * resabs;
    if (g11 < e && g22 < e) {
        // No direction at all: nothing of D can be expressed.
        x = y = 0.0;
    } else if (g11 < e) {
        x = 0.0;
        y = b / g22;
    } else if (g22 < e) {
        x = a / g11;
        y = 0.0;
    } else if (e * e <= fabs(det)) {
        x = (a * g22 - b * g12) / det;
        y = (b * g11 - a * g12) / det;
    } else if (g11 > g22) {
        // Su and Sv are nearly parallel here and a division by det would blow up. The longer of
        // the two takes the whole of D and the other rate is zero.
        x = a / g11;
        y = 0.0;
    } else {
        x = 0.0;
        y = b / g22;
    }
}

pcur_int_cur::pcur_int_cur() : defining_curve(nullptr), param_curve(nullptr) {}

// Works on copies, so cu and pc need not outlive the object. A pcurve without a 2D spline leaves
// early, with both curves held but no approximation built.
pcur_int_cur::pcur_int_cur(curve const &cu, pcurve const &pc) : defining_curve(nullptr), param_curve(nullptr) {
    defining_curve = cu.copy_curve();
    param_curve = new pcurve(pc);
    bs2_curve b2 = pc.cur();
    if (b2 == nullptr)
        return;
    bs3_curve c = bs3_curve_from_bs2(b2);
    interval r = pc.param_range();
    // Reversed, the pcurve runs over its negated range: so does the curve.
    if (pc.reversed()) {
        bs3_curve_reverse(c);
        // Done after the reversal, to pin the spline to r again: it must be read at the same t as
        // the pcurve and the defining curve.
        bs3_curve_reparam(r.start_pt(), r.end_pt(), c);
    }
    // The pcurve keeps its uv offset beside its 2D spline, so the lifted spline lacks it until it
    // is moved here.
    par_vec const &off = pc.offset();
    if (off.u != 0.0 || off.v != 0.0)
        bs3_curve_trans(c, translate_transf(vector(off.u, off.v, 0.0)));
    set_cur(c);
    // The fit tolerance is measured in uv units at the quarter points of the range, as the gap
    // between the pcurve's value from t alone and its value from the exact space point. A worst
    // gap of 0.002 gives 0.003, and a pcurve tolerance of 0.01 would then raise it to 0.01.
    double worst = 0.0;
    for (int i = 1; i <= 3; ++i) {
        double t = r.interpolate(i / 4.0);
        position P = defining_curve->eval_position(t);
        par_pos A = pc.eval_position(t);
        par_pos B = pc.eval_position(P, t);
        double e = (A - B).len();
        if (e > worst)
            worst = e;
    }
    fitol_data = 1.5 * worst;
    if (pc.fitol() > fitol_data)
        fitol_data = pc.fitol();
}

pcur_int_cur::pcur_int_cur(pcur_int_cur const &other)
    : int_cur(other), defining_curve(nullptr), param_curve(nullptr) {
    // Both curves are copied in depth: shared pointers would be deleted twice, once by each
    // destructor.
    defining_curve = other.defining_curve ? other.defining_curve->copy_curve() : nullptr;
    if (other.param_curve)
        param_curve = new pcurve(*other.param_curve);
}

pcur_int_cur::~pcur_int_cur() {
    delete defining_curve;
    delete param_curve;
}

int pcur_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int pcur_int_cur::type() const { return id(); }
char const *pcur_int_cur::type_name() const { return "pcurcur"; }
subtrans_object *pcur_int_cur::copy() const { return new pcur_int_cur(*this); }

int pcur_int_cur::operator==(subtype_object const &o) const {
    if (!int_cur::operator==(o))
        return 0;
    pcur_int_cur const &other = static_cast<pcur_int_cur const &>(o);
    // The pointers must agree in being null before anything is compared by value; the dereferences
    // of the other object's curves below rely on it.
    if ((defining_curve == nullptr) != (other.defining_curve == nullptr) ||
        (param_curve == nullptr) != (other.param_curve == nullptr))
        return 0;
    if (defining_curve && *defining_curve != *other.defining_curve)
        return 0;
    if (param_curve == nullptr)
        return 1;
    if ((param_curve->offset() - other.param_curve->offset()).len() > resnor)
        return 0;
    surface const *a = param_curve->surf(), *b = other.param_curve->surf();
    if ((a == nullptr) != (b == nullptr) || (a && *a != *b))
        return 0;
    // The range ends must match exactly, unlike the offsets above, which may differ by resnor.
    interval ra = param_curve->param_range(), rb = other.param_curve->param_range();
    return ra.start_pt() == rb.start_pt() && ra.end_pt() == rb.end_pt();
}

void pcur_int_cur::save_data() const { sys_error(UNIMPL_PCUR_CUR); }
void pcur_int_cur::operator*=(transf const &) { sys_error(UNIMPL_PCUR_CUR); }
void pcur_int_cur::reparam(double, double) { sys_error(UNIMPL_PCUR_CUR); }

// The base shift moves only what the base holds; both owned curves keep their parameter. That fits
// a move by whole periods, which the caller must ensure, as d is not compared with the period
// here.
void pcur_int_cur::shift(double d) {
    if (param_curve == nullptr || param_curve->param_period() == 0.0) {
        sys_error(UNIMPL_PCUR_CUR);
        return;
    }
    int_cur::shift(d);
}

void pcur_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "2D/3D spline\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void pcur_int_cur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    std::string nested = std::string(l) + "\t";
    obri_fprintf(fp, "\n%sdefining curve ", l);
    if (defining_curve == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", defining_curve->type_name());
    else
        defining_curve->debug(nested.c_str(), fp);
    obri_fprintf(fp, "\n%spcurve ", l);
    if (param_curve == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", param_curve->type_name());
    else
        param_curve->debug(nested.c_str(), fp);
    obri_fprintf(fp, "\n%sapproximation ", l);
    int_cur::debug_data(nested.c_str(), brief, fp);
}

void pcur_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    pcur_int_cur *made = new pcur_int_cur;
    // On failure the new object has not been handed over and is deleted here.
    if (!split_int_cur(t, pos, made, pieces)) {
        delete made;
        return;
    }
    // The new piece gets both curves whole, not cut at t; the defining curves still answer for the
    // full range.
    made->defining_curve = defining_curve ? defining_curve->copy_curve() : nullptr;
    if (param_curve)
        made->param_curve = new pcurve(*param_curve);
}

// Here pos lies in the parameter plane: its x and y are u and v, and z is ignored. The point is
// lifted onto the surface and inverted on the defining curve.
double pcur_int_cur::param(position const &pos, parameter const &guess) const {
    curve_evaluator_poll();
    if (defining_curve == nullptr || param_curve == nullptr || param_curve->surf() == nullptr)
        return int_cur::param(pos, guess);
    position S = param_curve->surf()->eval_position(par_pos(pos.x(), pos.y()));
    // On a closed curve the start and the end are one point in space, though their pictures may
    // lie apart, as at u = 0 and u = 2 pi round a cylinder. The spline in the plane still tells
    // them apart, so its foot parameter serves as the missing guess.
    if (is_null_ref(guess) && defining_curve->closed() && cur_data) {
        position foot;
        unit_vector tan;
        double t = 0.0;
        bs3_curve_perp(pos, cur_data, foot, tan, NULL_REF, t);
        return defining_curve->param(S, parameter(t));
    }
    return defining_curve->param(S, guess);
}

// The weaker of curve and surface decides, with 2 as the ceiling because evaluate goes no further.
// A curve good for 3 on a surface good for 1 gives 1; a missing one gives 0.
int pcur_int_cur::accurate_derivs(interval const &) const {
    int a = defining_curve ? defining_curve->accurate_derivs() : 0;
    if (a > 2)
        a = 2;
    surface const *S = param_curve ? param_curve->surf() : nullptr;
    int b = S ? S->accurate_derivs() : 0;
    return a < b ? a : b;
}

int pcur_int_cur::evaluate(double t, position &pos, vector **derivs, int nd, evaluate_curve_side side) const {
    curve_evaluator_poll();
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "Inside pcur_int_cur::evaluate()\nparam = %lf\nnderiv = %d\nside = %d\n", t, nd,
                     (int)side);
    // The order is clamped to 0..2, so the returned count can be lower than the one asked for.
    if (nd > 2)
        nd = 2;
    if (nd < 0)
        nd = 0;
    surface const *S = param_curve ? param_curve->surf() : nullptr;
    if (defining_curve == nullptr || S == nullptr)
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, side == evaluate_curve_above   ? 1
                                                                : side == evaluate_curve_below ? -1
                                                                                               : 0);
    position P;
    vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
    vector *cd[2] = {&d1, &d2};
    defining_curve->evaluate(t, P, cd, nd, side);
    if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "pcur_int_cur::evaluate()\n");
        trace_pos("\tcur_pos: ", P);
        if (nd > 0)
            trace_vec("\tcur_deriv: ", d1);
        if (nd > 1)
            trace_vec("\tcur_dderiv: ", d2);
    }
    par_pos uv = param_curve->eval_position(P, t);
    position picture(uv.u, uv.v, 0.0);
    // A null reference for pos is allowed, for callers that want derivatives only.
    if (!is_null_ref(pos)) {
        pos = picture;
        if (tracing(30))
            trace_pos("pcur_int_cur::evaluate(), pos = ", picture);
    } else if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "pcur_int_cur::evaluate()\n\tpcur_pos: ");
        uv.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (nd == 0)
        return 0;
    vector s1[2], s2[3];
    vector *lv[2] = {s1, nd > 1 ? s2 : nullptr};
    S->evaluate(uv, NULL_REF, lv, nd, evaluate_surface_unknown);
    if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "pcur_int_cur::evaluate()\n");
        trace_vec("\tsur_deriv:\n ", s1[0]);
        trace_vec(" ", s1[1]);
        if (nd > 1) {
            trace_vec("\tsur_dderiv:\n ", s2[0]);
            trace_vec(" ", s2[1]);
            trace_vec(" ", s2[2]);
        }
    }
    double du = 0.0, dv = 0.0;
    // Solves d1 = du Su + dv Sv. The rates are worked out even when the caller gave no slot for
    // them, because the second derivative needs them.
    pcur_int_cur_rates(d1, s1[0], s1[1], du, dv);
    vector first(du, dv, 0.0);
    if (derivs && derivs[0]) {
        *derivs[0] = first;
        if (tracing(30))
            trace_vec("pcur_int_cur::evaluate(), deriv[0] = ", first);
    }
    if (nd == 1)
        return 1;
    // By the chain rule d2 = du² Suu + 2 du dv Suv + dv² Svv + ddu Su + ddv Sv. Taking off the
    // first three terms leaves a vector that the same solver resolves into ddu and ddv. With du =
    // 2 and dv = 1 the weights are 4, 4 and 1.
    vector R = d2 - (du * du) * s2[0] - (2.0 * du * dv) * s2[1] - (dv * dv) * s2[2];
    double ddu = 0.0, ddv = 0.0;
    pcur_int_cur_rates(R, s1[0], s1[1], ddu, ddv);
    vector second(ddu, ddv, 0.0);
    if (derivs && derivs[1]) {
        *derivs[1] = second;
        if (tracing(30))
            trace_vec("pcur_int_cur::evaluate(), deriv[1] = ", second);
    }
    return 2;
}
