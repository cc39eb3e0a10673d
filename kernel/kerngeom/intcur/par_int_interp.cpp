/*
 * Fits a space curve to the image of a pcurve on its surface. par_int_samples evaluates evenly
 * spaced points and tangents first, because the curve_interp base needs them at construction.
 * During the fit, true_point moves a trial point onto the image by searching along the pcurve's
 * parameter. make_int_cur finally combines the fitted curve with a copy of the pcurve in a
 * par_int_cur. The fitter keeps only a pointer to the pcurve, which must outlive it.
 */
#include "kernel/kerngeom/intcur/par_int_interp.h"

#include <math.h>

#include <vector>

#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

// The parameters, images and (unnormalised) tangents of the pcurve at evenly spaced points.
struct par_int_samples {
    // The three arrays run in parallel: entry i of each belongs to the same sample.
    std::vector<double> t;
    std::vector<position> P;
    std::vector<vector> D;
    int count;

    par_int_samples(pcurve const &pc, int n, interval const &range) {
        // The sign of n does not affect the sampling; it is passed on to curve_interp by the
        // constructor.
        count = n < 0 ? -n : n;
        // A single point says nothing of the curve: the two ends are sampled.
        if (count < 2)
            count = 2;
        surface const *S = pc.surf();
        bool tr = curve_module_header.level >= 30 && debug_file_ptr != nullptr;
        if (tr)
            obri_fprintf(debug_file_ptr, "par_int_interp, initial points and tangents:\n");
        for (int i = 0; i < count; ++i) {
            // Both ends are included: 5 samples over 0 to 1 fall at 0, 0.25, 0.5, 0.75 and 1. The
            // divisor is at least 1, as count is at least 2.
            double ti = range.interpolate(double(i) / double(count - 1));
            par_pos uv;
            par_vec d;
            pc.eval(ti, uv, d);
            // Without a surface the points and tangents stay zero, and make_int_cur later returns
            // null.
            position Pi(0.0, 0.0, 0.0);
            vector s1[2] = {vector(0.0, 0.0, 0.0), vector(0.0, 0.0, 0.0)};
            if (S)
                S->eval(uv, Pi, s1);
            vector Ti = d.u * s1[0] + d.v * s1[1];
            t.push_back(ti);
            P.push_back(Pi);
            D.push_back(Ti);
            if (tr) {
                obri_fprintf(debug_file_ptr, "\t");
                debug_real(ti, debug_file_ptr);
                obri_fprintf(debug_file_ptr, ", (");
                Pi.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "), (");
                Ti.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, ")\n");
            }
        }
    }
};

// The samples are a temporary that lives until the delegated constructor returns, so its arrays
// can be handed to the base there but not used afterwards.
par_int_interp::par_int_interp(pcurve const &pc, int n, interval const &range, double fitol, int on1)
    : par_int_interp(pc, n, fitol, on1, par_int_samples(pc, n, range)) {}

par_int_interp::par_int_interp(pcurve const &pc, int n, double fitol, int on1, par_int_samples const &s)
    : curve_interp(n < 0 ? -s.count : s.count, s.P.data(), s.D.data(), fitol, 0), pcur(&pc), on_surf1(on1 ? 1 : 0) {
    set_params(s.t.data());
}

par_int_interp::~par_int_interp() {}

void par_int_interp::true_point(double tol, point_data &pt) const {
    bool tr35 = curve_module_header.level >= 35 && debug_file_ptr != nullptr;
    bool tr40 = curve_module_header.level >= 40 && debug_file_ptr != nullptr;
    position const X = pt.point;
    double t = pt.param;
    surface const *S = pcur->surf();
    if (tr35) {
        obri_fprintf(debug_file_ptr, "\n\ntrue_point (par_int_interp)");
        obri_fprintf(debug_file_ptr, "\n\tinitial point ");
        X.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\ttol is %.10g\n", tol);
        if (pt.nsurf > 0) {
            obri_fprintf(debug_file_ptr, "\t\t");
            for (int i = 0; i < pt.nsurf; ++i) {
                obri_fprintf(debug_file_ptr, "(");
                pt.uv[i].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, ")%s", i + 1 < pt.nsurf ? ", " : "\n");
            }
        }
    }
    if (tr40) {
        obri_fprintf(debug_file_ptr, "\n\nthe pcurve\n");
        pcur->debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\nthe pcurve's surface\n");
        if (S)
            S->debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (S == nullptr)
        return;
    interval const range = pcur->param_range();
    // The small margin keeps a step that lands on an end from being rejected through rounding.
    double const lo = range.start_pt() - resabs, hi = range.end_pt() + resabs;
    auto image = [&](double x) {
        par_pos uv = pcur->eval_position(x);
        return S->eval_position(uv);
    };
    position P = X;
    vector T(0.0, 0.0, 0.0);
    for (int pass = 0; pass < 20; ++pass) {
        par_pos uv;
        par_vec d;
        pcur->eval(t, uv, d);
        vector s1[2];
        S->eval(uv, P, s1);
        T = d.u * s1[0] + d.v * s1[1];
        vector D = P - X;
        // Half the squared distance is the quantity to reduce; its derivative along the pcurve is
        // b = D % T. The test below stops once the distance is under twice tol: for tol 0.001,
        // under 0.002.
        double m = (D % D) / 2.0;
        if (2.0 * tol * tol > m)
            break;
        double b = D % T, TT = T % T;
        double r2 = TT > 0.0 ? b / TT : 0.0;
        // r1 is the Newton step that would bring m to zero, r2 the step to the foot of the
        // perpendicular on the tangent. For D = (2,0,0) and T = (1,0,0), m = 2 and b = 2, so r1 =
        // 1 and r2 = 2. r1 is used unless b is nearly zero or the step would leave the range.
        double r1 = fabs(b) > resmch ? m / b : r2;
        double r = r1;
        if (fabs(b) > resmch && (t - r < lo || t - r > hi))
            r = r2;
        if (tr40) {
            obri_fprintf(debug_file_ptr, "\ndel_param1 = %g\n", r1);
            obri_fprintf(debug_file_ptr, "del_param2 = %g\n", r2);
            obri_fprintf(debug_file_ptr, "del_param = %g\n", r);
        }
        double Tl = T.len(), Dl = D.len();
        // Ends when the step is negligible, the tangent vanishes, or D is perpendicular to T,
        // where moving along the curve brings no first-order gain.
        if (fabs(r) < resabs || Tl < resabs || (Dl > 0.0 && fabs(b / (Dl * Tl)) < resnor))
            break;
        double m2 = 0.0;
        do {
            // Halving comes before the trial, so the first one already uses half the step: from t
            // = 1 with r = 0.4 the trials are 0.8, then 0.9 if 0.8 lies farther from X than the
            // present point.
            r /= 2.0;
            // A trial beyond an end goes back to the end it passed.
            double x = t - r;
            if (x < lo)
                r = t - range.start_pt();
            else if (x > hi)
                r = t - range.end_pt();
            vector D2 = image(t - r) - X;
            m2 = (D2 % D2) / 2.0;
        } while (m2 > m && fabs(r) > resabs);
        // No shorter step helped, so t stays and P and T remain those of the current parameter.
        if (!(fabs(r) > resabs))
            break;
        t -= r;
    }
    pt.point = P;
    double L = T.len();
    // At a point with no tangent the incoming direction is kept.
    if (L > 0.0)
        pt.direction = normalise(T);
    pt.magnitude = 1.0;
    if (tr35) {
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, " (");
        vector(pt.direction).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ")\n");
    }
}

int_cur *par_int_interp::make_int_cur() {
    surface const *S = pcur->surf();
    bs3_curve c = obj_bs(0);
    bs2_curve p = pcur->cur();
    // No par_int_cur will take the fitted curve in this case, so it is deleted here.
    if (c == nullptr || S == nullptr || p == nullptr) {
        bs3_curve_delete(c);
        return nullptr;
    }
    // The pcurve keeps its own curve, so the new object is given a copy.
    return new par_int_cur(c, obj_fitol(0), *S, bs2_curve_copy(p), on_surf1);
}
