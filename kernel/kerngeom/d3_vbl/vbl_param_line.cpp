// Constant-parameter lines of the blend: a cubic through samples along a straight line of the
// polygon, finer near both ends, on a parameter curve over the surface.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// The curves made so far, freed unless handed on.
struct made_curves {
    bs3_curve c3 = nullptr;
    bs2_curve c2 = nullptr;
    ~made_curves() {
        if (c3 != nullptr)
            bs3_curve_delete(c3);
        if (c2 != nullptr)
            bs2_curve_delete(c2);
    }
};

}  // namespace

// Length of AB times the side count sets m, the even samples; k more go near each end. With n() =
// 4 and length 2, L is 8, so m = 8, k = 4 and the total is 16. A very short line keeps just its
// two ends, and m never drops below 2 because the caller divides by m - 1.
int vbl_param_line_counts(VBL_SURF const &s, par_pos const &A, par_pos const &B, int &m, int &k) {
    double const L = (B - A).len() * s.n();
    m = static_cast<int>(L + 0.5);
    k = static_cast<int>(L / 2.0 + 0.5);
    if (m < 2)
        m = 2;
    return m + 2 * k;
}

// Null comes back when the parameter span is too small, the end points coincide within resabs, or
// either B-spline cannot be made.
intcurve *vbl_param_line(VBL_SURF const &s, par_pos const &A, par_pos const &B, double t0, double t1,
                         surface const &S) {
    // The end tangents are divided by the parameter length.
    if (!(fabs(t1 - t0) >= resnor))
        return nullptr;
    par_vec const D = B - A;
    int m = 0, k = 0;
    int const N = vbl_param_line_counts(s, A, B, m, k);
    // An odd divisor keeps the two end clusters apart even when m is 2: with k = 1 the samples
    // fall at 0, 1/3, 2/3 and 1 of the line.
    int const f = 2 * k + 1;
    double const h = (t1 - t0) / (m - 1);
    par_vec const d = D / (m - 1);
    std::vector<position> pts;
    std::vector<double> ts;
    pts.reserve(N);
    ts.reserve(N);
    vector T0, T1;
    for (int i = 0; i < m; ++i) {
        int const jlo = i == m - 1 ? -k : 0, jhi = i == 0 ? k : 0;
        for (int j = jlo; j <= jhi; ++j) {
            double const t = t0 + i * h + j * h / f;
            par_pos const p = A + i * d + (j / static_cast<double>(f)) * d;
            position P;
            bool const end = (i == 0 && j == 0) || (i == m - 1 && j == 0);
            vector dP[2];
            s.eval(p, P, end ? dP : nullptr);
            if (i == 0 && j == 0)
                T0 = D.u * dP[0] + D.v * dP[1];
            if (i == m - 1 && j == 0)
                T1 = D.u * dP[0] + D.v * dP[1];
            pts.push_back(P);
            ts.push_back(t);
        }
    }
    if ((pts.back() - pts.front()).len() < resabs)
        return nullptr;
    T0 = T0 / (t1 - t0);
    T1 = T1 / (t1 - t0);
    int const cnt = static_cast<int>(pts.size());
    // Each end parameter stands three times: two samples give the knots t0, t0, t0, t1, t1, t1.
    std::vector<double> kn(cnt + 4);
    for (int i = 0; i < cnt; ++i)
        kn[i + 2] = ts[i];
    kn[0] = kn[1] = ts.front();
    kn[cnt + 2] = kn[cnt + 3] = ts.back();
    made_curves c;
    c.c3 = bs3_curve_interp_knots(cnt, pts.data(), kn.data(), T0, T1);
    if (c.c3 == nullptr)
        return nullptr;
    double achieved = 0.0;
    c.c2 = bs2_curve_make_line(A, B, 0.0, achieved);
    if (c.c2 == nullptr)
        return nullptr;
    // The line must run over t0 to t1 too, so that one parameter gives matching points on both
    // curves.
    bs2_curve_reparam(t0, t1, c.c2);
    // The fit is measured midway between samples, with tm as the first guess for the foot. A worst
    // distance of 0.001 makes err 0.0012 and the tolerance 0.0024.
    double err = -1.0;
    for (int i = 0; i + 1 < cnt; ++i) {
        double const tm = 0.5 * (ts[i] + ts[i + 1]);
        position P;
        s.eval(A + ((tm - t0) / (t1 - t0)) * D, P);
        position foot;
        unit_vector tangent;
        double t = 0.0;
        bs3_curve_perp(P, c.c3, foot, tangent, tm, t);
        double const e = 1.2 * (P - foot).len();
        if (e > err)
            err = e;
    }
    std::unique_ptr<par_int_cur> pc(new par_int_cur(c.c3, 2.0 * err, S, c.c2, 1));
    // Cleared only after the constructor returns: a throw before that still frees both, and a
    // later clean-up cannot free them twice.
    c.c3 = nullptr;
    c.c2 = nullptr;
    intcurve *made = new intcurve(pc.get());
    pc.release();
    return made;
}

// The curve's parameter is u itself, over the range the polygon leaves at this v.
curve *VBL_SURF::u_param_line(double v, spline const &S) const {
    interval const I = u_range_for_v(v);
    if (I.empty())
        return nullptr;
    return vbl_param_line(*this, par_pos(I.start_pt(), v), par_pos(I.end_pt(), v), I.start_pt(), I.end_pt(), S);
}

curve *VBL_SURF::v_param_line(double u, spline const &S) const {
    interval const I = v_range_for_u(u);
    if (I.empty())
        return nullptr;
    return vbl_param_line(*this, par_pos(u, I.start_pt()), par_pos(u, I.end_pt()), I.start_pt(), I.end_pt(), S);
}

// Side i runs from vertex i - 1 to vertex i. Outputs passed as null references are skipped; the
// others are set even when no curve results.
curve *VBL_OFFSURF::boundary_curve(int i, double &t0, double &t1, par_pos &start, par_pos &end) const {
    if (!is_null_ref(t0))
        t0 = 0.0;
    if (!is_null_ref(t1))
        t1 = 1.0;
    par_pos const a = vertex(i - 1), b = vertex(i);
    if (!is_null_ref(start))
        start = a;
    if (!is_null_ref(end))
        end = b;
    spline const on(static_cast<spl_sur *>(copy()));
    return vbl_param_line(*this, a, b, 0.0, 1.0, on);
}
