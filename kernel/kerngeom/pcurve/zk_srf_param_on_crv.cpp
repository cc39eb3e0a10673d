/*
 * Inverts a curve point to surface parameters and settles the cases where the inversion has more
 * than one answer. The point is inverted as it stands, then a second, test point is taken a short
 * way inside the curve's use and inverted too. In a closed direction seam_param uses that test
 * point to choose between the two ends of the range; at a pole of a surface open in both
 * directions the free parameter is copied from it. Poles are looked for only when the caller says
 * that t is an end of the use.
 */
#include "kernel/kerngeom/pcurve/zk_srf_param_on_crv.h"

#include <math.h>

#include "kernel/geomhusk/zk_surface_poles.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/par_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing() { return pcurve_module_header.level >= 35 && debug_file_ptr != nullptr; }

template <class V>
void trace(char const *label, V const &v) {
    obri_fprintf(debug_file_ptr, "%s", label);
    v.debug(debug_file_ptr);
}

void trace_uv(char const *label, double t, par_pos const &uv, char const *close) {
    obri_fprintf(debug_file_ptr, "%s", label);
    debug_real(t, debug_file_ptr);
    obri_fprintf(debug_file_ptr, "  uv = ( ");
    uv.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", close);
}

// Divisor guard for speeds that vanish: with speed 0 a tolerance of 100 * resabs / speed becomes
// 100 instead of infinite.
double at_least_resabs(double x) { return x > resabs ? x : resabs; }

// What the test point gives, computed once when a seam or a pole asks for it.
struct test_point {
    position O;
    vector Su, Sv;
    unit_vector N, tau;
};

// Which end of a closed direction's range the curve uses; dir 0 for u, 1 for v.
double seam_param(surface const &s, curve const &c, double tt, int reversed, int dir, double value, double sd,
                  par_pos const &uvt, bool pole) {
    interval r = dir == 0 ? s.param_range_u() : s.param_range_v();
    double p0 = r.start_pt(), p1 = r.end_pt();
    // Turns a length of 100 resabs into a parameter distance through the surface speed sd. A value
    // further than this from both range ends, and not at a pole, is unambiguous and goes back
    // unchanged.
    double e = 100.0 * resabs / at_least_resabs(sd);
    if (!(fabs(p0 - value) < e || fabs(p1 - value) < e || pole))
        return value;
    test_point tp;
    vector d[2] = {vector(0.0, 0.0, 0.0), vector(0.0, 0.0, 0.0)};
    s.eval(uvt, tp.O, d);
    tp.Su = d[0];
    tp.Sv = d[1];
    double pt = dir == 0 ? uvt.u : uvt.v;
    e = 100.0 * resabs / at_least_resabs((dir == 0 ? tp.Su : tp.Sv).len());
    double d0 = fabs(p0 - pt), d1 = fabs(p1 - pt);
    bool tr = tracing();
    if (tr) {
        obri_fprintf(debug_file_ptr, " %s on %c seam\n", pole ? "pole " : " ", dir == 0 ? 'u' : 'v');
        trace_uv("  test  param = ", tt, uvt, " )");
        obri_fprintf(debug_file_ptr, "  resseam =  ");
        debug_real(e, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " ");
        obri_fprintf(debug_file_ptr, " min_dist=%g max_dist=%g \n", d0, d1);
    }
    // The test point is still on the seam, so the curve runs along it and distance cannot decide.
    // N * tau points to the left of the curve as used; if that side lies towards growing
    // parameter, the start value p0 is right, else p1.
    if (d0 < e || d1 < e) {
        unit_vector uh = normalise(tp.Su), vh = normalise(tp.Sv);
        unit_vector wh = normalise(uh * vh);
        unit_vector tau = normalise(c.eval_deriv(tt));
        if (reversed)
            tau = -tau;
        unit_vector N = s.eval_normal(uvt);
        if (tr) {
            trace("\ns_nor ", N);
            trace("\norigin ", tp.O);
            trace("\nu_dir ", uh);
            trace("\nv_dir ", vh);
            trace("\nw_dir ", wh);
            trace("\nutan ", tau);
            obri_fprintf(debug_file_ptr, "\n");
        }
        return ((N * tau) % (dir == 0 ? uh : vh)) > 0.0 ? p0 : p1;
    }
    if (pole)
        return pt;
    // The curve leaves the seam, so the end nearer the test point wins: for a range 0 to 6.28 and
    // a test value of 6.2, d0 is 6.2 and d1 is 0.08, which gives p1.
    return d0 < d1 ? p0 : p1;
}

}  // namespace

par_pos zk_srf_param_on_crv(surface const &s, double t, curve const &c, int reversed, int end) {
    position P;
    vector T(0.0, 0.0, 0.0);
    c.eval(t, P, T);
    par_pos uv = s.param(P);
    vector d[2] = {vector(0.0, 0.0, 0.0), vector(0.0, 0.0, 0.0)};
    position on;
    s.eval(uv, on, d);
    bool pole = false;
    if (end == 0 || end == 1) {
        int n = 0;
        position poles[4];
        zk_surface_get_poles(s, n, poles);
        for (int i = 0; i < n; ++i)
            if ((P - poles[i]).len() <= resabs)
                pole = true;
    }
    bool tr = tracing();
    if (tr)
        trace_uv("  curve param = ", t, uv, " )");
    // A step of about 1000 resabs along the curve, ten times the seam tolerance, so that a curve
    // crossing the seam squarely gets clear of it. The sign flips for a reversed use, which keeps
    // the test point inside the use at both ends; for end -1 the test point is the point itself.
    double delta = 1000.0 * resabs / at_least_resabs(T.len());
    if (reversed)
        delta = -delta;
    double tt = end == 0 ? t + delta : end == 1 ? t - delta : t;
    par_pos uvt = s.param(c.eval_position(tt));
    double u = uv.u, v = uv.v;
    if (s.closed_u())
        u = seam_param(s, c, tt, reversed, 0, u, d[0].len(), uvt, pole);
    if (s.closed_v())
        v = seam_param(s, c, tt, reversed, 1, v, d[1].len(), uvt, pole);
    if (!s.closed_u() && !s.closed_v() && pole) {
        if (tr) {
            obri_fprintf(debug_file_ptr, "  At a pole, but not on a seam\n");
            trace_uv("  test  param = ", tt, uvt, " ) ");
        }
        if (s.singular_u(u))
            v = uvt.v;
        else if (s.singular_v(v))
            u = uvt.u;
    }
    if (tr) {
        obri_fprintf(debug_file_ptr, "  returned uv = ( ");
        par_pos(u, v).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, " )\n");
    }
    return par_pos(u, v);
}
