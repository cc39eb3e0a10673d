/*
 * Each coedge with a curve adds the volume and moments of the strip swept from the line u = 0 in
 * the face plane to that coedge and carried down to the projection plane; around closed loops the
 * strips add up to the face's prism. plane_face_mass builds the frame and the sign once, then
 * plane_coedge_mass picks between the closed form and the Simpson integrand. Both routes integrate
 * the same strip over the same setup, so a change to the frame or to the strip must be made to
 * agree in both.
 */
#include "intersct/kernbody/massprop/plane_mass.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing(int level) { return massprop_module_header.level >= (unsigned)level && debug_file_ptr; }

// The coefficients below take G(a, b) as half of a⊗b + b⊗a, so a cross term of a square appears as
// 2 G.
symtensor G(vector const &a, vector const &b) { return sym_outer(a, b); }

// The second-moment density across the strip from u = 0, per unit of volume density.
symtensor strip_tensor(vector const &D, double u, double h, vector const &eu, vector const &p) {
    // Mean of outer(D - x e_u - y p) for x over 0..u and y over 0..h; the thirds are the means of
    // x² and y².
    return outer(D) - u * G(D, eu) + (u * u / 3) * outer(eu) - h * G(D, p) + (0.5 * u * h) * G(eu, p) +
           (h * h / 3) * outer(p);
}

mass_property registered_plane_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                                    double tm, double ti, int &count) {
    // The cast rests on the entry below registering this adapter for surface type 1.
    return plane_face_mass(face, static_cast<plane const &>(surf), proj, which, tv, tm, ti, count);
}

massprop_calculator const plane_mass_entry(1, registered_plane_mass);

}  // namespace

mass_property pt_on_plane_mass(position const &P, vector const &D, par_pos const &, surface const &,
                               interval_state where, double, double, double, void const *context) {
    mass_property m;
    if (where == interval_alternative)
        return m;
    auto const &s = *static_cast<plane_mass_setup const *>(context);
    double const u = (P - s.R) % s.eu, h = (P - s.O) % s.p;
    // e_u is perpendicular to p, so h stays constant along the strip and integrates to u * h,
    // while c turns face area into projected area. With u = 2, h = 3, c = 0.5 and a derivative of
    // 4 along e_v the density is 12.
    double const a = (s.ev % D) * s.c * u * h;
    if (fabs(a) < resabs * resabs)
        return m;
    vector const Dv = P - s.O;
    m.set_volume(a);
    if (s.which <= 1) {
        // The strip's section is a u by h rectangle with P at one corner, so its centroid lies
        // half of each side back from P.
        vector const m1 = a * (Dv - 0.5 * (u * s.eu + h * s.p));
        m.set_first_moment(m1);
    }
    if (s.which == 0)
        m.set_second_moment(a * strip_tensor(Dv, u, h, s.eu, s.p));
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tplane point ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": density %g\n", a);
    }
    return m;
}

mass_property plane_straight_mass(straight const &line, interval const &range, plane_mass_setup const &s) {
    mass_property m;
    position const P0 = line.eval_position(range.start_pt()), P1 = line.eval_position(range.end_pt());
    vector const d = P1 - P0, D0 = P0 - s.O;
    if (fabs(s.ev % normalise(d)) < resnor)
        return m;  // along e_u: no volume
    double const u0 = (P0 - s.R) % s.eu, du = d % s.eu, h0 = D0 % s.p, dh = d % s.p, w = (d % s.ev) * s.c;
    double const cross = u0 * dh + du * h0;
    // For s from 0 to 1, u * h is u0 h0 + cross s + du dh s², and K0, K1, K2 are its integrals
    // against 1, s and s², times w. With u0 = 1, du = 2, h0 = 3 and dh = 0, cross is 6 and K0 is 6
    // w: the mean u of 2 times the height 3.
    double const K0 = w * (u0 * h0 + 0.5 * cross + du * dh / 3);
    double const K1 = w * (0.5 * u0 * h0 + cross / 3 + 0.25 * du * dh);
    double const K2 = w * (u0 * h0 / 3 + 0.25 * cross + 0.2 * du * dh);
    vector const &eu = s.eu, &p = s.p;
    m.set_volume(K0);
    if (s.which <= 1) {
        vector const m1 = K0 * (D0 - 0.5 * (u0 * eu + h0 * p)) + K1 * (d - 0.5 * (du * eu + dh * p));
        m.set_first_moment(m1);
    }
    if (s.which == 0) {
        symtensor const T0 = strip_tensor(D0, u0, h0, eu, p);
        // T0 + s T1 + s² T2 is strip_tensor with D, u and h linear in s, so any change there must
        // be expanded again here.
        symtensor const T1 = 2.0 * G(D0, d) - u0 * G(eu, d) - du * G(eu, D0) + (2.0 / 3 * u0 * du) * outer(eu) -
                             h0 * G(p, d) - dh * G(p, D0) + (0.5 * cross) * G(eu, p) +
                             (2.0 / 3 * h0 * dh) * outer(p);
        symtensor const T2 = outer(d) - du * G(eu, d) + (du * du / 3) * outer(eu) - dh * G(p, d) +
                             (0.5 * du * dh) * G(eu, p) + (dh * dh / 3) * outer(p);
        m.set_second_moment(K0 * T0 + K1 * T1 + K2 * T2);
    }
    return m;
}

mass_property plane_coedge_mass(COEDGE *coedge, plane_mass_setup const &setup, plane const &face_plane,
                                double tv, double tm, double ti, int &count) {
    EDGE *edge = coedge->edge();
    interval range = edge->param_range();
    // An edge range of 2 to 5 becomes -5 to -2 for a reversed coedge, which keeps the strip's sign
    // tied to the loop's direction.
    if (coedge->sense())
        range = -range;
    // Dereferenced without a check, so the caller must have tested has_curve first, as
    // plane_face_mass does.
    std::unique_ptr<curve> cu(coedge_mass_curve(coedge));
    mass_property m;
    if (cu->type() == 1) {
        m = plane_straight_mass(static_cast<straight const &>(*cu), range, setup);
    } else {
        m = mass_simpson(*cu, NULL_REF, range, face_plane, pt_on_plane_mass, tv, tm, ti, &setup);
        ++count;
    }
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tcoedge ");
        debug_pointer(coedge, debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": ");
        m.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return m;
}

mass_property plane_face_mass(FACE *face, plane const &face_plane, plane const &proj, int which, double tv,
                              double tm, double ti, int &count) {
    // A null normal says nothing of the side the face bounds: raised, never left out of the sum.
    if (face_plane.undef())
        sys_error(ZERO_PLANE_NORM);
    mass_property sum;
    plane_mass_setup s;
    s.nf = face_plane.normal;
    s.p = proj.normal;
    if (fabs(s.nf % s.p) < resnor) {
        if (tracing(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "\tnull_projection - face ignored\n");
        return sum;
    }
    s.R = face_plane.root_point;
    s.O = proj.root_point;
    vector const across = s.nf * s.p;
    // The cross product has no usable direction when the planes are parallel; h is then constant
    // over the whole face, so a direction in the face plane serves.
    s.eu = across.len() < resnor ? normalise(face_plane.u_axis()) : normalise(across);
    s.ev = normalise(s.nf * s.eu);
    // The sign makes faces that look towards the projection plane subtract: a box of base area 4
    // between heights 1 and 3 gets 12 from its top and -4 from its bottom, 8 in all.
    s.c = s.p % s.nf;
    s.which = which;
    visit_face_coedges(face, MASS_BAD_ISO_VERTEX, [&](COEDGE *c, bool) {
        if (which >= 3)
            ++count;
        else if (has_curve(c))
            sum += plane_coedge_mass(c, s, face_plane, tv, tm, ti, count);
    });
    // All terms used vectors from O, so the origin is recorded once, after the last of them.
    sum.set_origin(s.O);
    return sum;
}
