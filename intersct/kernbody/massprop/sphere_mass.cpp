/*
 * Sums the prism between a spherical face and the projection plane as line integrals in polar
 * angle and longitude, with the polar axis along the projection normal. sphere_face_mass sets up
 * the frame and finds where the face's boundary crosses the seam at longitude zero; that list must
 * be ready before any coedge is integrated, since it decides how coedges are cut. The coedge
 * integrals measure longitude from the seam, and sphere_seam_mass adds what the seam itself
 * contributes at 2π, in closed form through caps and the whole ball. Neither part is the face's
 * mass alone.
 */
#include "intersct/kernbody/massprop/sphere_mass.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/round_off.h"
#include "intersct/kernbody/massprop/seam_pieces.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr double pi = 3.1415926535898;

bool tracing(int level) { return massprop_module_header.level >= (unsigned)level && debug_file_ptr; }

symtensor S(vector const &x, vector const &y) { return sym_outer(x, y); }

mass_property registered_sphere_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                                     double tm, double ti, int &count) {
    // Valid only for surface type 3, under which the entry below registers this adapter.
    return sphere_face_mass(face, static_cast<sphere const &>(surf), proj, which, tv, tm, ti, count);
}

massprop_calculator const sphere_mass_entry(3, registered_sphere_mass);

// The crossings of the seam, freed with the call.
// The cap from the pole c + R n to polar angle u, down to the projection plane.
mass_property cap_mass(sphere_mass_setup const &s, double cu, double su2, double su4) {
    double const R = s.R, t = s.t, A = pi * R * R;
    double const c3 = 1 - cu * cu * cu, c4 = 1 - cu * cu * cu * cu, c5 = 1 - cu * cu * cu * cu * cu;
    // cu is the cosine of the polar angle, su2 and su4 the second and fourth powers of its sine.
    // For R = 3, t = 5 and cu = 0 this is 9π * (5 + 2) = 63π, a cylinder of 45π under a half ball
    // of 18π. At cu = -1 the t term vanishes and the ball's volume is left.
    double const V = A * (t * su2 + (2.0 / 3) * R * c3);
    mass_property m;
    m.set_volume(V);
    if (s.which <= 1)
        m.set_first_moment(V * s.a + (A / 4) * (R * R * c4 - 2 * t * t * su2) * s.n);
    if (s.which == 0) {
        symtensor const T = (t * su2 / 2 + R * c3 / 3) * outer(s.a) -
                            0.5 * (t * t * su2 - (R * R / 2) * c4) * S(s.a, s.n) +
                            (1.0 / 3) * (t * t * t * su2 / 2 + R * R * R * c5 / 5) * outer(s.n) +
                            (R * R / 2) * (t * su4 / 4 + R * c3 / 3 - R * c5 / 5) * (outer(s.e1) + outer(s.e2));
        m.set_second_moment(2 * A * T);
    }
    return m;
}

mass_property ball_mass(sphere_mass_setup const &s) {
    // R keeps its sign, so a negative radius gives a negative volume.
    double const R = s.R, V = 4.0 / 3 * pi * R * R * R;
    mass_property m;
    m.set_volume(V);
    if (s.which <= 1)
        m.set_first_moment(V * s.a);
    if (s.which == 0)
        m.set_second_moment(V * (outer(s.a) + (R * R / 5) * (outer(s.n) + outer(s.e1) + outer(s.e2))));
    return m;
}

}  // namespace

void sphere_mass_anchor() {}

mass_property pt_on_sphere_mass(position const &P, vector const &Pd, par_pos const &, surface const &,
                                interval_state where, double, double, double, void const *context) {
    mass_property m;
    auto const &piece = *static_cast<sphere_mass_piece const *>(context);
    sphere_mass_setup const &s = *piece.setup;
    double const R = s.R, aR = fabs(R);
    vector const rel = P - s.c;
    double const z = rel % s.n;
    double const cu = z / R;
    vector const r = rel - z * s.n;
    double const rho = r.len();
    if (rho < resabs)
        return m;  // a pole
    double const su = rho / aR;
    vector const er = r / rho;
    double const sv0 = er % s.e2, cv0 = er % s.e1;
    double v = atan2(sv0, cv0);
    // Derivative of the surface point by polar angle. The longitude helper uses it as the seam's
    // direction, and its product with Pd gives the rate of polar angle times R².
    vector const Pu = aR * cu * er - R * su * s.n;
    if (!mass_longitude_from_seam(v, rho, piece.on_seam, Pd, Pu, s.e2, aR, where, tracing(DEBUG_ALL)))
        return m;
    double const sv = sin(v), cv = cos(v);
    double const h = (P - s.O) % s.n;
    // Along a circle of latitude h is constant, so the strip from the seam to the point is this
    // density times v. The minus sign goes with integrating longitude over polar angle around the
    // loop.
    double const D = -(Pu % Pd) * cu * su * h;
    m.set_volume(D * v);
    if (s.which <= 1)
        m.set_first_moment(D * (v * (s.a - ((s.t - z) / 2) * s.n) + rho * (sv * s.e1 + (1 - cv) * s.e2)));
    if (s.which == 0) {
        vector const az = s.a + z * s.n;
        symtensor const W = outer(s.a) + (z - s.t) * S(s.a, s.n) +
                            ((s.t * s.t - s.t * z + z * z) / 3) * outer(s.n) +
                            (rho * rho / 2) * (outer(s.e1) + outer(s.e2));
        symtensor const Gt = sv * S(az, s.e1) + (1 - cv) * S(az, s.e2) -
                             (h / 2) * (sv * S(s.e1, s.n) + (1 - cv) * S(s.e2, s.n));
        symtensor const X = cv * (outer(s.e1) - outer(s.e2)) + 2 * sv * S(s.e1, s.e2);
        // W holds what grows with v, Gt the products of axial and radial parts, and X what remains
        // of cos², sin² and sin cos over 0..v once their even share v / 2 is in W.
        m.set_second_moment(D * (v * W + 2 * rho * Gt + (rho * rho / 2) * sv * X));
    }
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tsphere point ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": v %g, volume %g\n", v, m.volume());
    }
    return m;
}

mass_property sphere_coedge_mass(COEDGE *coedge, sphere const &sph, sphere_mass_setup const &s, double tv,
                                 double tm, double ti, int &count) {
    interval const range = coedge_param_range(coedge);
    std::unique_ptr<curve> cu(coedge_mass_curve(coedge));
    // Only crossings that name this coedge on both sides cut it; one at a vertex between two
    // coedges is already an end of each.
    seam_pieces pieces = split_at_seam(coedge, range, s.crossings, resnor, false);
    split_closed_edge(coedge, pieces);
    return seam_pieces_mass<sphere_mass_piece>(coedge, *cu, range, pieces, sph, pt_on_sphere_mass, s, tv, tm, ti,
                                               count, tracing(DEBUG_DETAILS));
}

mass_property sphere_seam_mass(FACE *face, sphere const &, sphere_mass_setup const &s) {
    mass_property sum;
    if (s.which >= 3)
        return sum;
    round_off floor;
    face_face_int const *last = nullptr;
    for (face_face_int const *f = s.crossings; f; f = f->next) {
        last = f;
        // Only a change between inside and not inside starts or ends a stretch of seam in the
        // face; touching the boundary adds nothing.
        if ((f->before_cont == cont_in) == (f->after_cont == cont_in))
            continue;
        position const P = s.seam.eval_position(f->param);
        vector const rel = P - s.c;
        double const cu = (rel % s.n) / s.R;
        double const su2 = 1 - cu * cu;
        double const q = (rel - (rel % s.n) * s.n).len() / s.R;
        mass_property cap = cap_mass(s, cu, su2, q * q * q * q);
        if (tracing(DEBUG_DETAILS + 5)) {
            obri_fprintf(debug_file_ptr, "\tseam crossing at %g: cap volume %g\n", f->param, cap.volume());
        }
        // A stretch inside the face counts as the cap at its end less the cap at its start. With R
        // = 1 and t = 0, entering at cu = 0.5 and leaving at cu = 0 gives 0.6667π - 0.5833π =
        // 0.0833π.
        if (f->before_cont != cont_in)
            cap = -cap;
        floor.add(sum, cap);
    }
    // A seam still inside after its last crossing runs on to the far pole, where the cap is the
    // whole ball. This relies on the crossings being listed in order along the seam. A face
    // without loops is the complete sphere and gets its entire mass here.
    bool south = face->loop() == nullptr || (last && last->after_cont == cont_in);
    // Loops that never cross the seam leave it wholly inside or wholly outside, so testing one of
    // its points, the far pole, settles it.
    if (!south && s.crossings == nullptr) {
        position const S_pole = s.c - s.R * s.n;
        south = point_in_face(S_pole, face) == point_face_inside;
    }
    if (south)
        floor.add(sum, ball_mass(s));
    floor.apply(sum);
    return sum;
}

mass_property sphere_face_mass(FACE *face, sphere const &sph, plane const &proj, int which, double tv, double tm,
                               double ti, int &count) {
    sphere_mass_setup s;
    s.c = sph.centre;
    s.R = sph.radius;
    s.O = proj.root_point;
    // Taking the projection normal as polar axis is what keeps the height constant on each circle
    // of latitude, which the point routine depends on.
    s.n = proj.normal;
    s.e1 = normalise(proj.u_axis());
    s.e2 = normalise(s.n * s.e1);
    s.a = s.c - s.O;
    s.t = s.a % s.n;
    s.which = which;
    // For a hollow sphere R * n points the other way; turning the normal as well keeps the seam on
    // the e1 side, where the longitude is zero.
    unit_vector const seam_normal = sph.hollow() ? -s.e2 : s.e2;
    s.seam = ellipse(s.c, seam_normal, s.R * s.n, 1.0);
    seam_crossings run;
    if (face->loop()) {
        surf_surf_int seam_rec(s.seam.make_copy(), nullptr, new surf_surf_term(s.c + s.R * s.n),
                               new surf_surf_term(s.c - s.R * s.n));
        plane const cut(s.c, -s.e2);
        run.find(face, sph, &seam_rec, cut);
    }
    // A borrowed pointer: run has to stay in scope until seam_face_mass has returned.
    s.crossings = run.list;
    return seam_face_mass(
        face, s.crossings, which, count, s.O, "sphere", tracing(DEBUG_DETAILS),
        [&](COEDGE *c) { return sphere_coedge_mass(c, sph, s, tv, tm, ti, count); },
        [&] { return sphere_seam_mass(face, sph, s); });
}
