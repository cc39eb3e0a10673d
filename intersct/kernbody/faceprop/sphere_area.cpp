/*
 * Computes a sphere face's area and moments in two parts: integrals along its coedges and
 * closed-form zones for the seam. sphere_face_area_prop builds the frame, finds where the face
 * boundary crosses the seam and then has seam_face_area call sphere_coedge_area for the coedges
 * and sphere_seam once. The crossings must be known before the walk, because they both cut the
 * coedges and bound the zones. A northern hemisphere shows the split: its equator adds nothing as
 * a line of latitude, and the zone up to the pole gives the whole 2πR².
 */
#include "intersct/kernbody/faceprop/sphere_area.h"

#include <math.h>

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
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr double two_pi = 6.2831853071796;
constexpr double half_pi = 1.5707963267949;

bool tracing(int level) { return faceprop_module_header.level >= (unsigned)level && debug_file_ptr; }

area_property registered_sphere_area(FACE *face, surface const &surf, double tol, double &achieved,
                                     position &origin, unit_vector &e1, unit_vector &e2) {
    return sphere_face_area_prop(face, static_cast<sphere const &>(surf), tol, achieved, origin, e1, e2);
}

facearea_calculator const sphere_area_entry(3, registered_sphere_area);

}  // namespace

void sphere_area_anchor() {}

area_property pt_on_sphere_fa(position const &P, vector const &Pd, par_pos const &, surface const &,
                              range_pos where, double, void const *context) {
    area_property a;
    auto const &f = *static_cast<sphere_area_frame const *>(context);
    double const R = f.R, aR = fabs(R);
    vector const rel = P - f.c;
    double const su = (rel % f.p) / aR;
    double const rho = (rel * f.p).len();
    // At a pole the longitude is undefined and the division by rho below would fail; cos u is zero
    // there, so nothing is lost.
    if (rho < resabs)
        return a;
    double const cu = rho / aR;
    double v = atan2((rel % f.e2) / rho, (rel % f.e1) / rho);
    // Along the seam, a curve climbing towards the pole on a sphere of positive R has the face at
    // longitudes just below 2π, so it takes v = 2π; a descending one keeps v near 0. Negative R
    // swaps the two.
    if (!longitude_from_seam(v, rho, Pd, f.e2, aR, where, [&] { return ((Pd % f.p) > 0) != (R > 0); }))
        return a;
    double const sv = sin(v), cv = cos(v);
    // Unit tangent towards the pole, so Pd % Q is the rate of climb times the radius.
    vector const Q = cu * f.p - su * (cv * f.e1 + sv * f.e2);
    // D is the area per unit of longitude; M and F carry one and two more factors of distance from
    // the axis. Integrating from 0 to v gives the sines and cosines below: a quarter turn yields
    // area D * π/2 and x and y moments of M each.
    double const D = (Pd % Q) * R * cu, M = aR * D * cu, F = aR * M * cu;
    a = full_moments(D * v, vector(M * sv, M * (1 - cv), v * D * aR * su),
                     vector(F / 2 * (v + sv * cv), F / 2 * (v - sv * cv), v * D * R * R * su * su),
                     vector(M * aR * su * (1 - cv), M * aR * su * sv, F / 2 * sv * sv));
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tsphere area point ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": v %g, area %g\n", v, a.area());
    }
    return a;
}

area_property sphere_zone_area(double u, double v, double R) {
    double const aR = fabs(R), su = sin(u), cu = cos(u), sv = sin(v), cv = cos(v);
    double const R3 = aR * aR * aR, R4 = R * R * R * R;
    // K1 and K2 are R⁴ times the integrals of cos³ u and of cos² u sin u from the equator; w is
    // twice that of cos² u.
    double const K1 = R4 * su * (1 - su * su / 3), K2 = R4 * (1 - cu * cu * cu) / 3;
    double const w = u + su * cu;
    return full_moments(two_pi * R * R * su, vector(R3 / 2 * w * sv, R3 / 2 * w * (1 - cv), v * R3 * su * su / 2),
                        vector(K1 / 2 * (v + sv * cv), K1 / 2 * (v - sv * cv), v * R4 * su * su * su / 3),
                        vector((1 - cv) * K2, sv * K2, sv * sv * K1 / 2));
}

area_property sphere_coedge_area(COEDGE *coedge, sphere const &sph, sphere_area_frame const &f, double tol,
                                 double &error) {
    error = 0;
    area_property sum;
    interval const range = coedge_param_range(coedge);
    std::unique_ptr<curve> cu(coedge_area_curve(coedge));
    // Latitude does not change along such a circle, so the integrand is zero throughout; error was
    // already cleared for this return.
    if (cu->type() == 2 && (static_cast<ellipse const &>(*cu).normal * f.p).len() < resnor)
        return sum;  // a line of latitude
    // The longitude jumps between 0 and 2π at the seam, and area_simpson must not integrate across
    // that jump. The tolerance is resabs turned into an angle.
    seam_pieces pieces = split_at_seam(coedge, range, f.crossings, resabs / fabs(f.R), false);
    split_closed_edge(coedge, pieces);
    return seam_pieces_area(*cu, pieces, range, sph, pt_on_sphere_fa, tol, error, &f);
}

area_property sphere_seam(FACE *face, sphere const &, sphere_area_frame const &f) {
    bool E = false;
    // Without crossings the seam lies wholly inside or wholly outside the face, so one point of
    // it, on the equator, decides.
    if (f.crossings == nullptr)
        E = point_in_face(f.c + fabs(f.R) * f.e1, face) == point_face_inside;
    // For an uncut sphere of radius 1, subtracting the zone at -π/2, whose area is -2π, and adding
    // the one at π/2 gives 4π.
    return seam_zones_area(f.crossings, resabs / fabs(f.R), half_pi, E,
                           [&](double u) { return sphere_zone_area(u, two_pi, f.R); });
}

area_property sphere_face_area_prop(FACE *face, sphere const &sph, double tol, double &achieved, position &origin,
                                    unit_vector &e1, unit_vector &e2) {
    sphere_area_frame f;
    f.c = sph.centre;
    f.R = sph.radius;
    f.e1 = sph.uv_origin;
    f.p = sph.pole_dir;
    f.e2 = normalise(f.p * f.e1);
    seam_crossings run;
    // A face without loops is left with no crossings, and the point test in sphere_seam settles
    // it.
    if (face->loop()) {
        double const aR = fabs(f.R);
        surf_surf_int seam_rec(sph.u_param_line(0), nullptr, new surf_surf_term(f.c - aR * f.p),
                               new surf_surf_term(f.c + aR * f.p));
        run.find(face, sph, &seam_rec);
    }
    // The frame only points at the list held by run, which therefore has to stay in scope until
    // the walk is done.
    f.crossings = run.list;
    area_property const sum = seam_face_area(
        face, [&](COEDGE *c, double &coedge_error) { return sphere_coedge_area(c, sph, f, tol, coedge_error); },
        [&] { return sphere_seam(face, sph, f); }, achieved, origin, e1, e2, f.c, f.e1, f.e2);
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tsphere face area: ");
        sum.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}
