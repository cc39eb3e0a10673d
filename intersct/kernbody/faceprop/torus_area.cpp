/*
 * Computes area and moments of a torus face by integrating over tube angle u and longitude v, with
 * v measured from the seam at the origin direction. torus_face_area_prop builds the frame, finds
 * where the seam crosses the boundary, and gives seam_face_area two callbacks: torus_coedge_area
 * for the boundary and torus_seam for the stretches of seam inside the face. The seam terms make
 * up for the jump of a full turn in v. The crossings must be found before either callback runs,
 * since both read them through the frame.
 */
#include "intersct/kernbody/faceprop/torus_area.h"

#include <math.h>

#include <algorithm>
#include <memory>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/faceprop/seam_area.h"
#include "intersct/kernbody/massprop/seam_pieces.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr double pi = 3.1415926535898;
constexpr double two_pi = 6.2831853071796;

bool tracing(int level) { return faceprop_module_header.level >= (unsigned)level && debug_file_ptr; }

area_property registered_torus_area(FACE *face, surface const &surf, double tol, double &achieved,
                                    position &origin, unit_vector &e1, unit_vector &e2) {
    return torus_face_area_prop(face, static_cast<torus const &>(surf), tol, achieved, origin, e1, e2);
}

facearea_calculator const torus_area_entry(4, registered_torus_area);

// The tube angle of a point of the torus, from atan2 of its sine and cosine.
double tube_angle(torus_area_frame const &f, position const &P) {
    vector const rel = P - f.Q;
    double const zeta = rel % f.N;
    vector const r = rel - zeta * f.N;
    return atan2(zeta / f.beta, (r.len() - f.a) / f.beta);
}

}  // namespace

void torus_area_anchor() {}

torus_area_frame make_torus_area_frame(torus const &tor) {
    torus_area_frame f;
    f.Q = tor.centre;
    f.N = tor.normal;
    f.E1 = tor.origin_dir();
    f.E2 = normalise(f.N * f.E1);
    f.a = tor.major_radius;
    f.b = tor.minor_radius;
    f.beta = fabs(f.b);
    // u0 is the tube angle where the surface meets the axis, a + beta cos u = 0, or pi if the tube
    // does not pass beyond it. With a = 3 and beta = 5, cos u0 = -0.6 and u0 is about 2.214.
    f.u0 = f.a >= f.beta ? pi : acos(std::clamp(-f.a / f.beta, -1.0, 1.0));
    return f;
}

// Gives the boundary integrand at one point: the area element and its moments, already integrated
// over longitude from 0 to v, times the rate at which the tube angle changes along the curve.
area_property pt_on_torus_fa(position const &P, vector const &Pd, par_pos const &, surface const &, range_pos where,
                             double, void const *context) {
    area_property p;
    auto const &f = *static_cast<torus_area_frame const *>(context);
    double const a = f.a, beta = f.beta;
    vector const rel = P - f.Q;
    double const zeta = rel % f.N;
    double const su = zeta / beta;
    vector const r = rel - zeta * f.N;
    double const rho = r.len();
    // On the axis there is no radial direction to divide out. The density carries the factor rb,
    // which equals rho, so zero is also its limit there.
    if (rho < resabs)
        return p;
    double const cu = (rho - a) / beta;
    vector const er = r / rho;
    double v = atan2(er % f.E2, er % f.E1);
    // Qu is the unit tangent in the direction of growing tube angle, so Pd % Qu is beta times the
    // rate of u.
    vector const Qu = -su * er + cu * f.N;
    // atan2 leaves v between -pi and pi; this call turns it into the longitude from the seam and
    // uses the direction of travel to choose a side for points on the seam itself.
    if (!longitude_from_seam(v, rho, Pd, f.E2, beta, where, [&] { return (Pd % Qu > 0) != (f.b > 0); }))
        return p;
    double const sv = sin(v), cv = cos(v);
    double const rb = a + beta * cu;
    double const D = (Pd % Qu) * rb, m = beta * su;
    // These are the integrals of 1, x, y, z and their products over v. The off-diagonal vector is
    // ordered yz, zx, xy. With a = 3, beta = 1, tube angle 0, v = pi/2 and Pd % Qu = 1, D is 4,
    // the area term 2 pi and the x and y moments 16 each.
    p = full_moments(D * v, vector(D * rb * sv, D * rb * (1 - cv), v * D * m),
                     vector((D * rb * rb / 2) * (v + sv * cv), (D * rb * rb / 2) * (v - sv * cv), v * D * m * m),
                     vector(D * rb * m * (1 - cv), D * rb * m * sv, (D * rb * rb / 2) * sv * sv));
    // The formulas use beta, the size of b, so a negative minor radius enters only through this
    // sign.
    if (f.b < 0)
        p = -p;
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\ttorus area point ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": v %g, area %g\n", v, p.area());
    }
    return p;
}

area_property torus_patch_area(double u, double v, torus_area_frame const &f) {
    double const a = f.a, beta = f.beta, s = sin(u), c = cos(u), sv = sin(v), cv = cos(v);
    double const b2 = beta * beta, b3 = b2 * beta;
    // Tq is the integral of the squared distance from the axis over the tube angle, W is beta
    // times that of its cube, and A2 covers the products with z. For u = v = 2 pi the area becomes
    // 4 pi² a beta, the whole ring torus.
    double const Tq = (a * a + b2 / 2) * u + 2 * a * beta * s + (b2 / 2) * s * c;
    double const W = beta * (a * (a * a + 1.5 * b2) * u + beta * (b2 + 3 * a * a) * s + 1.5 * a * b2 * s * c -
                             (b3 / 3) * s * s * s);
    double const A2 = b2 * (a * a * (1 - c) + a * beta * s * s + (b2 / 3) * (1 - c * c * c));
    return full_moments(v * beta * (a * u + beta * s),
                        vector(beta * Tq * sv, beta * Tq * (1 - cv), v * b2 * (a * (1 - c) + (beta / 2) * s * s)),
                        vector((W / 2) * (v + sv * cv), (W / 2) * (v - sv * cv),
                               v * b3 * ((a / 2) * (u - s * c) + (beta / 3) * s * s * s)),
                        vector((1 - cv) * A2, sv * A2, (W / 2) * sv * sv));
}

area_property ell_tor_area(ellipse const &ell, interval const &range, torus_area_frame const &f) {
    // The middle of the range gives the longitude and the direction, because the ends may coincide
    // or lie on the axis, where the longitude is undefined.
    double const ts = range.start_pt(), te = range.end_pt(), tm = 0.5 * (ts + te);
    position const Ps = ell.eval_position(ts), Pm = ell.eval_position(tm), Pe = ell.eval_position(te);
    bool const closed = (Ps - Pe).len() < resabs;
    vector const rel = Pm - f.Q;
    double const zeta = rel % f.N;
    vector const r = rel - zeta * f.N;
    double const um = tube_angle(f, Pm);
    double v = atan2(rel % f.E2, rel % f.E1);
    unit_vector const er = r.len() > resabs ? normalise(r) : unit_vector(f.E1);
    vector const Qu = -sin(um) * er + cos(um) * f.N;
    bool const fwd = (ell.eval_deriv(tm) % Qu) > 0;
    // w is resabs turned into an angle at the outer equator.
    double const w = resabs / fabs(f.beta + f.a);
    if (fabs(v) >= w) {
        if (v < 0)
            v += two_pi;
    } else {
        // On the seam the longitude is both 0 and 2 pi, and the direction decides. With b > 0 an
        // edge of growing tube angle takes 2 pi and its opposite takes 0, so a face using both
        // counts the full turn once.
        v = fwd == (f.b > 0) ? two_pi : 0.0;
    }
    double const us = tube_angle(f, Ps);
    double ue = tube_angle(f, Pe);
    // Tube angles from atan2 jump at pi, so the end is moved a turn to agree with the direction:
    // going forward from 3.0 to -3.0 ends at 3.28. A closed circle has equal ends and gets a full
    // turn.
    if (closed)
        ue = fwd ? us + two_pi : us - two_pi;
    else if (fwd && ue < us)
        ue += two_pi;
    else if (!fwd && ue > us)
        ue -= two_pi;
    // Exact up to rounding, with error 0: the tube angles and the longitude come from atan2.
    area_property p = torus_patch_area(ue, v, f) - torus_patch_area(us, v, f);
    return f.b < 0 ? area_property(-p) : p;
}

area_property torus_coedge_area(COEDGE *coedge, torus const &tor, torus_area_frame const &f, double tol,
                                double &error) {
    error = 0;
    area_property sum;
    interval const range = coedge_param_range(coedge);
    std::unique_ptr<curve> cu(coedge_area_curve(coedge));
    if (cu->type() == 2) {
        ellipse const &ell = static_cast<ellipse const &>(*cu);
        // The integral runs over du, which is zero along a circle about the axis.
        if ((ell.normal * f.N).len() < resnor)
            return sum;  // constant tube angle
        if (fabs(ell.normal % f.N) < resnor) {
            area_property const a = ell_tor_area(ell, range, f);
            error = a.zeroth_error();
            return a;
        }
    }
    // Other curves, including tilted circles on the torus, are cut where they cross the seam and
    // integrated numerically, since v jumps there.
    seam_pieces pieces = split_at_seam(coedge, range, f.crossings, resabs / f.beta, false);
    split_closed_edge(coedge, pieces);
    return seam_pieces_area(*cu, pieces, range, tor, pt_on_torus_fa, tol, error, &f);
}

area_property torus_seam(FACE *face, torus const &, torus_area_frame const &f) {
    bool E = false;
    // Without crossings the seam lies wholly inside or wholly outside the face, so one point
    // decides: the one on the outer equator at longitude 0. With crossings, E stays false and the
    // zones follow from the list.
    if (f.crossings == nullptr)
        E = face->loop() == nullptr || point_in_face(f.Q + (f.a + f.beta) * f.E1, face) == point_face_inside;
    return seam_zones_area(f.crossings, resabs / f.beta, f.u0, E,
                           [&](double u) { return torus_patch_area(u, two_pi, f); });
}

area_property torus_face_area_prop(FACE *face, torus const &tor, double tol, double &achieved, position &origin,
                                   unit_vector &e1, unit_vector &e2) {
    torus_area_frame f = make_torus_area_frame(tor);
    seam_crossings run;
    if (face->loop()) {
        surf_surf_term *start = nullptr, *end = nullptr;
        // When a < beta the seam circle ends on the axis at heights -h and h. With a = 3 and beta
        // = 5, h is 4.
        if (f.a < f.beta) {
            double const h = sqrt(f.beta * f.beta - f.a * f.a);
            start = new surf_surf_term(f.Q - h * f.N);
            end = new surf_surf_term(f.Q + h * f.N);
        }
        surf_surf_int seam_rec(tor.u_param_line(0), nullptr, start, end);
        run.find(face, tor, &seam_rec);
    }
    // run owns the list and frees it on return; the frame only borrows it, so run must outlive the
    // integration below.
    f.crossings = run.list;
    if (tracing(DEBUG_DETAILS + 5))
        obri_fprintf(debug_file_ptr, "\ttorus con%s %s\n", f.a > f.beta ? "ring" : f.a >= 0 ? "apple" : "lemon",
                     f.b > 0 ? "vex" : "cave");
    return seam_face_area(
        face, [&](COEDGE *c, double &coedge_error) { return torus_coedge_area(c, tor, f, tol, coedge_error); },
        [&] { return torus_seam(face, tor, f); }, achieved, origin, e1, e2, f.Q, f.E1, f.E2);
}
