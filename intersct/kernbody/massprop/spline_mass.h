#pragma once
// Mass properties of faces on splines (surface type 10), registered at load: in the spline's
// parameter plane the face integral becomes the integral around the loops of F(u, v) dv, F the
// integral of the mass element along u from the middle of the u range, evaluated by a Simpson
// rule of its own at each point of each coedge's pcurve. A jump in v at a pole is bridged by a
// straight line in parameter space; each pcurve is moved by whole periods to continue where
// the previous coedge ended. The set-up and the carried end point are one object of each call.

#include <memory>

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class plane;

struct spline_mass_setup {
    position O;      // projection plane root
    unit_vector n;   // its normal
    int which;
};

// The end of the previous coedge of a loop, in space and in parameters, and where the loop's
// first coedge began.
struct spline_loop_walk {
    position end_point;
    par_pos end_uv;
    par_pos start_uv = par_pos(0, 0);
    bool started = false;
};

// What one coedge of a spline face integrates along: its curve over its range, its pcurve moved
// by whole periods to continue the path from the previous coedge, and, where the coedge starts
// at a pole away from where the path stands, the parameter line across the pole before it.
// A coedge across the seam of a v direction closed but not periodic (a skin whose last section
// lies on its first) stays on its side of the seam, and the path reaches it along a line of
// constant u across the surface: the seam is no boundary of the face.
struct spline_coedge_path {
    std::unique_ptr<curve> cu;
    interval range;
    pcurve pc;
    bool bridged = false;
    pcurve bridge;
    interval bridge_range;
};

// The path of the coedge, walk moved on to its end. undefined_geometry: the error of a coedge
// without pcurve; trace_name: the name the pole trace goes under, null for no trace.
spline_coedge_path spline_path(COEDGE *coedge, bool first_in_loop, surface const &surf, spline_loop_walk &walk,
                               int undefined_geometry, char const *trace_name);

// The line of constant u that takes the loop's path, at its end, back across the seam of a
// direction closed but not periodic to the level where its first coedge began; false when the
// path closes by itself.
bool spline_loop_closure(surface const &surf, spline_loop_walk const &walk, pcurve &line, interval &range);

mass_property spline_face_mass(FACE *face, surface const &surf, plane const &proj, int which, double tol_volume,
                               double tol_first, double tol_second, int &count);
mass_property spline_coedge_mass(COEDGE *coedge, bool first_in_loop, surface const &surf,
                                 spline_mass_setup const &setup, spline_loop_walk &walk, double tol_volume,
                                 double tol_first, double tol_second, int &count);
// Context: the spline_mass_setup. Uses the parameter position and the allowances.
mass_property pt_on_spline_mass(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                                interval_state where, double allow_volume, double allow_first,
                                double allow_second, void const *context);
mass_property mass_element(double u, double v, surface const &surf, spline_mass_setup const &setup);

// The surface parameters of P, moved by whole periods to lie nearest the guess.
par_pos param_near(surface const &surf, position const &P, par_pos const &guess);

// The point routines' integral along u: element(x, v) from the middle of the u range to u,
// times dv, at the curve's point P (its derivative Pd) or, with P NULL_REF, at the pcurve's
// point uv_p (derivative Pd = (du/dt, dv/dt, 0)); by Simpson's rule, the segments doubled from 4
// to 256 until settled(rule, previous rule) from 8 on (it may set the rule's errors), and
// unsettled() called when they never settle. False, S untouched, where the point adds nothing.
template <class Property, class Element, class Settled, class Unsettled>
bool u_line_simpson(Property &S, position const &P, vector const &Pd, par_pos const &uv_p, surface const &surf,
                    interval_state where, Element element, Settled settled, Unsettled unsettled) {
    if (where == interval_alternative)
        return false;
    double u, v, dv;
    if (!is_null_ref(P)) {
        par_pos const uv = param_near(surf, P, uv_p);
        u = uv.u;
        v = uv.v;
        double const len = Pd.len();
        if (len < resabs * resabs)
            return false;
        dv = surf.param_unitvec(normalise(Pd), uv).v * len;
    } else {
        u = uv_p.u;
        v = uv_p.v;
        dv = Pd.y();
    }
    interval const ur = surf.param_range_u();
    double const um = 0.5 * (ur.start_pt() + ur.end_pt());
    double h = (u - um) / 2;
    auto e = [&](double x) { return element(x, v); };
    Property E = e(u) + e(um), Mid = e(um + h);
    auto rule = [&] {
        Property r = E + 4.0 * Mid;
        r *= (h / 3) * dv;
        return r;
    };
    S = rule();
    for (int nsegs = 4; nsegs <= 256; nsegs *= 2) {
        E += 2.0 * Mid;
        h /= 2;
        Mid = Property();
        for (int k = 1; k < nsegs; k += 2)
            Mid += e(um + k * h);
        Property const prev = S;
        S = rule();
        if (nsegs >= 8 && settled(S, prev))
            return true;
    }
    unsettled();
    return true;
}

// A face without loops is the whole of its surface: the mass element over the whole parameter
// box, turned where the parameters are left-handed to the face's normal (as the loops would
// be), by the rule below with the allowances of pt_on_spline_mass; nothing for an unbounded box.
mass_property whole_surface_mass(surface const &surf, spline_mass_setup const &setup, double tol_volume,
                                 double tol_first, double tol_second);

// The integral of element(u, v) over the whole parameter box of surf by Simpson's rule in both
// directions, the grid doubled from 8 to 256 intervals a side until settled(rule, previous rule)
// takes the newer one (it may set its errors); a default Property for an unbounded box.
template <class Property, class Element, class Settled>
Property whole_box_simpson(surface const &surf, Element element, Settled settled) {
    interval const ur = surf.param_range_u(), vr = surf.param_range_v();
    Property S;
    if (!ur.finite() || !vr.finite())
        return S;
    auto weight = [](int i, int n) { return i == 0 || i == n ? 1.0 : i % 2 ? 4.0 : 2.0; };
    for (int n = 8; n <= 256; n *= 2) {
        Property R;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                Property e = element(ur.interpolate(i / (double)n), vr.interpolate(j / (double)n));
                e *= weight(i, n) * weight(j, n);
                R += e;
            }
        R *= (ur.length() / (3.0 * n)) * (vr.length() / (3.0 * n));
        bool const done = n > 8 && settled(R, S);
        S = R;
        if (done)
            break;
    }
    return S;
}

void spline_mass_anchor();
