#include "kernel/kerngeom/intcur/proj_int_interp.h"

#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/proj_int_cur.h"
#include "kernel/kerngeom/intcur/interp_trace.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

bool tracing() { return interp_tracing(curve_module_header); }

// u moved by one period towards the guess when more than half a period away.
double toward(double u, double guess, double per) {
    double w = u - guess;
    if (w > per / 2.0)
        u -= per;
    else if (w < -per / 2.0)
        u += per;
    return u;
}

}  // namespace

proj_int_interp::proj_int_interp(curve const &c, interval const &range, surface const &s1, surface const &s2,
                                 int on1, int n, position const *pts, vector const *dirs, par_pos const *uv1,
                                 par_pos const *uv2, double fitol)
    : curve_interp(n, pts, dirs, fitol, 0), proj_curve(&c), proj_range(range), on_surf1(on1 ? 1 : 0) {
    set_surface(0, is_null_ref(s1) ? nullptr : &s1, uv1);
    set_surface(1, is_null_ref(s2) ? nullptr : &s2, uv2);
}

proj_int_interp::~proj_int_interp() {}

void proj_int_interp::true_point(double, point_data &pt) const {
    bool tr = tracing();
    if (tr) {
        interp_trace_initial_point(pt);
    }
    // The point on the curve (the spine). The fit's parameters are the curve's when they lie in
    // its range: the spine point is then the curve's at that parameter, so that the fit follows
    // the curve in its own parameter (a parameter curve must, not only lie along it) and a curve
    // passing near itself keeps its own branch. Otherwise the foot of the point.
    position F;
    unit_vector T;
    parameter c(pt.param);
    bool guessed = proj_range >> pt.param;
    if (guessed) {
        vector D(0.0, 0.0, 0.0);
        proj_curve->eval(pt.param, F, D);
        T = normalise(D);
    } else {
        proj_curve->point_perp(pt.point, F, T, NULL_REF, null_ref_object<parameter>(), c);
    }
    if (tr) {
        obri_fprintf(debug_file_ptr, "\t\t\texact point on spine ");
        F.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    int i = on_surf1 ? 0 : 1;
    surface const *S = surf_data[i].surf;
    if (S == nullptr || i >= pt.nsurf)
        return;
    par_pos guess = pt.uv[i];
    position P;
    unit_vector n;
    par_pos uv = guess;
    S->point_perp(F, P, n, NULL_REF, guess, uv);
    if (vector(n).len() < resabs)
        n = S->point_outdir(P, uv);
    if (((F - P) * n).len() >= resabs) {
        if (tr)
            obri_fprintf(debug_file_ptr, "\t\t\toff surface: ");
    } else {
        pt.point = P;
        interval ur = S->param_range_u(), vr = S->param_range_v();
        // At a pole the point does not fix the parameter across it: take it from a curve point
        // a little back along the curve (forward at the start of the range).
        auto from_neighbour = [&](int dir) {
            double cp = proj_curve->param(F, c);
            double d = 2.0 * resfit;
            if (proj_range.bounded_below() && fabs(cp - proj_range.start_pt()) < resabs)
                d = -d;
            position Q = proj_curve->eval_position(cp - d);
            position foot;
            par_pos near = uv;
            S->point_perp(Q, foot, uv, near);
            if (dir == 0)
                uv.v = near.v;
            else
                uv.u = near.u;
        };
        auto at = [&](double u, double v) { return (P - S->eval_position(par_pos(u, v))).len() < resabs; };
        auto singular = [&](int k) {
            if (singular_ends[k] < 0)
                singular_ends[k] = k == 0   ? S->singular_u(ur.start_pt())
                                   : k == 1 ? S->singular_u(ur.end_pt())
                                   : k == 2 ? S->singular_v(vr.start_pt())
                                            : S->singular_v(vr.end_pt());
            return singular_ends[k] != 0;
        };
        if (ur.finite() && vr.bounded_below() &&
            ((singular(0) && at(ur.start_pt(), vr.start_pt())) || (singular(1) && at(ur.end_pt(), vr.start_pt()))))
            from_neighbour(0);
        if (vr.finite() && ur.bounded_below() &&
            ((singular(2) && at(ur.start_pt(), vr.start_pt())) || (singular(3) && at(ur.start_pt(), vr.end_pt()))))
            from_neighbour(1);
        if (S->periodic_u())
            uv.u = toward(uv.u, guess.u, S->param_period_u());
        if (S->periodic_v())
            uv.v = toward(uv.v, guess.v, S->param_period_v());
        par_pos old_other = pt.nsurf > 1 - i ? pt.uv[1 - i] : par_pos(0.0, 0.0);
        pt.uv[i] = uv;
        surface const *other = surf_data[1 - i].surf;
        if (other != nullptr && other->parametric() && pt.nsurf > 1 - i)
            pt.uv[1 - i] = other->param(P, old_other);
        // The projected tangent, in the curve's parameter: the fit runs in it.
        unit_vector e1, e2;
        double k1 = 0.0, k2 = 0.0;
        S->point_prin_curv(P, e1, k1, e2, k2, uv);
        double h = (P - F) % n;
        // An infinite curvature (an apex) is only compared, never multiplied.
        auto shrink = [h](double k) { return fabs(k) < 1e30 ? 1.0 - k * h : 1.0; };
        double f1 = shrink(k1), f2 = shrink(k2);
        vector V = f2 * (T % e1) * vector(e1) + f1 * (T % e2) * vector(e2);
        double L = V.len();
        if (L > resnor) {
            // V is the projected tangent scaled by f1 f2; the fit wants the derivative in the
            // curve's parameter.
            double speed = proj_curve->eval_deriv(c).len();
            double f = fabs(f1 * f2);
            pt.direction = normalise(V);
            pt.magnitude = (f > resnor ? L / f : L) * (speed > 0.0 ? speed : 1.0);
        }
        if (tr)
            obri_fprintf(debug_file_ptr, "\t\t\ton surface: ");
    }
    if (tr) {
        pt.point.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, " (");
        vector(pt.direction).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ")\n");
    }
}

int proj_int_interp::surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const {
    if (i < 0 || i > 1 || surf_data[i].surf == nullptr)
        return 0;
    surf_data[i].surf->eval(uv, P, Suv);
    return 1;
}

int_cur *proj_int_interp::make_int_cur() {
    int i = on_surf1 ? 0 : 1;
    surface const *S = surf_data[i].surf;
    bs3_curve c = obj_bs(0);
    if (c == nullptr || S == nullptr) {
        bs3_curve_delete(c);
        return nullptr;
    }
    // The definition takes copies: par_bs still hands the fitted curves out.
    bs2_curve p[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        if (surf_data[k].surf == nullptr)
            continue;
        p[k] = surf_data[k].bs();
        surf_data[k].set(bs2_curve_copy(p[k]));
    }
    surface const &s1 = surf_data[0].surf ? *surf_data[0].surf : null_ref_object<surface>();
    surface const &s2 = surf_data[1].surf ? *surf_data[1].surf : null_ref_object<surface>();
    return new proj_int_cur(*proj_curve, proj_range, c, obj_fitol(0), s1, s2, on_surf1, p[0], p[1]);
}
