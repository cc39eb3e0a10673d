/*
 * Sums the area and the first and second moments of a cone or cylinder face from its boundary
 * alone. cone_face_area_prop fills one cone_area_frame, walks the coedges and lets area_simpson
 * integrate pt_on_cone_fa, which gets the frame as context and returns one strip's contribution
 * per unit of curve parameter. Strips are signed by the direction of travel, so what lies outside
 * the face cancels between opposite boundaries. The frame has to be complete before the walk,
 * since the strips of all coedges must end at the same base or apex.
 */
#include "intersct/kernbody/faceprop/cone_area.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/massprop/round_off.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing(int level) { return faceprop_module_header.level >= (unsigned)level && debug_file_ptr; }

// The cast is unchecked: it holds because the entry below is filed under type 2 and looked up by
// surf.type().
area_property registered_cone_area(FACE *face, surface const &surf, double tol, double &achieved, position &origin,
                                   unit_vector &e1, unit_vector &e2) {
    return cone_face_area_prop(face, static_cast<cone const &>(surf), tol, achieved, origin, e1, e2);
}

facearea_calculator const cone_area_entry(2, registered_cone_area);

vector in_frame(cone_area_frame const &f, vector const &v) { return vector(v % f.e1, v % f.e2, v % f.w); }

}  // namespace

// Empty, but a reference to it from another unit makes the linker take this object out of a static
// library, and the registering entry above with it.
void cone_area_anchor() {}

area_property pt_on_cone_fa(position const &x, vector const &xd, par_pos const &, surface const &surf,
                            range_pos where, double, void const *context) {
    area_property a;
    if (where == interval_alternative)
        return a;
    auto const &f = *static_cast<cone_area_frame const *>(context);
    if (f.cylinder) {
        vector const rel = x - f.O;
        double const X = rel % f.e1, Y = rel % f.e2, Z = rel % f.w;
        vector const across = xd - (xd % f.w) * f.w;
        double lambda = across.len();
        // Anticlockwise travel about w counts negative: with an outward normal, the upper rim of a
        // face runs clockwise and has to add.
        if (across % (f.w * rel) > 0)
            lambda = -lambda;
        // Strip from the base plane to height Z: with lambda 1 and Z 2, b is 2, the z moment 2 and
        // the zz moment 8/3.
        double const b = lambda * Z;
        a = area_property(b, nullptr, nullptr);
        a.set_first_moment(vector(X * b, Y * b, 0.5 * Z * b));
        a.set_second_moment(symtensor(vector(X * X * b, Y * Y * b, Z * Z * b / 3),
                                      vector(0.5 * Y * Z * b, 0.5 * X * Z * b, X * Y * b)));
        return f.hollow ? area_property(-a) : a;
    }
    unit_vector const n = surf.point_normal(x);
    if (n.len() < 0.5)
        return a;  // the apex
    vector d;
    unit_vector gamma;
    double kappa = 0;
    if (f.apex_mode) {
        d = f.Q - x;
        if (d.len() < resabs)
            return a;
        gamma = normalise(d);
    } else {
        vector const rel = x - f.Cb;
        vector const q = rel - (rel % f.w) * f.w;
        // Dividing by rho turns the elliptical section into a circle, so len becomes the major
        // radius of the section through x.
        double xi = q % f.e1, eta = (q % f.e2) / f.rho;
        double const len = sqrt(xi * xi + eta * eta);
        if (len < resabs)
            return a;
        xi /= len;
        eta /= len;
        gamma = normalise(xi * f.s * f.e1 + eta * f.rho * f.s * f.e2 + f.c * f.w);
        // The strip's width at the base relative to its width at x; it stays 0 in apex mode, where
        // the strip is a triangle.
        kappa = f.R / len;
        d = kappa * q - rel;
    }
    double const L = d % gamma;
    vector const sigma_v = gamma * n;
    if (sigma_v.len() < resnor)
        return a;
    unit_vector const sigma = normalise(sigma_v);
    // Trapezoid of widths 1 and kappa: for kappa 2, L 3 and unit width at x, A is 4.5 and the
    // centroid 5/3 along gamma. The sign comes from the surface normal through sigma, so hollow is
    // not read here.
    double const A = 0.5 * (1 + kappa) * L * (sigma % xd);
    position const centroid = x + ((2 * kappa + 1) * L / (3 * (1 + kappa))) * gamma;
    double const J = L * L * A * (kappa * kappa + 4 * kappa + 1) / (18 * (1 + kappa) * (1 + kappa));
    vector const cf = in_frame(f, centroid - f.O), gf = in_frame(f, gamma);
    a = area_property(A, nullptr, nullptr);
    a.set_first_moment(A * cf);
    a.set_second_moment(A * outer(cf) + J * outer(gf));
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tcone area point ");
        x.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": strip %g\n", A);
    }
    return a;
}

area_property cone_face_area_prop(FACE *face, cone const &con, double tol, double &achieved, position &origin,
                                  unit_vector &e1, unit_vector &e2) {
    cone_area_frame f;
    f.Cb = con.base.centre;
    f.R = con.base.major_axis.len();
    f.rho = con.base.radius_ratio;
    f.s = con.sine_angle;
    f.c = con.cosine_angle;
    f.cylinder = con.cylinder() != 0;
    f.hollow = con.hollow() != 0;
    f.w = con.base.normal;
    f.e1 = normalise(con.base.major_axis);
    f.e2 = normalise(f.w * f.e1);
    f.O = f.Cb;
    f.Q = f.Cb;
    f.apex_mode = false;
    if (!f.cylinder) {
        // The radius reaches zero at R * c / s against w from the base: 4 for R 3, s 0.6 and c
        // 0.8. Cylinders are kept out because s would be zero.
        f.Q = f.Cb - (f.R * f.c / f.s) * f.w;
        if (f.Q << get_face_box(face)) {
            f.O = f.Q;
            f.apex_mode = true;
        }
    }
    area_property sum;
    double error = 0;
    for (LOOP *loop = face->loop(); loop; loop = loop->next()) {
        COEDGE *first = loop->start();
        COEDGE *c = first;
        while (c) {
            EDGE *edge = c->edge();
            if (edge && edge->geometry()) {
                interval range = edge->param_range();
                if (c->sense())
                    range = -range;
                std::unique_ptr<curve> cu(coedge_area_curve(c));
                double coedge_error = 0;
                round_off floor;
                area_property part;
                // The rounding floor of the sum replaces a smaller Simpson estimate, so achieved
                // does not claim more accuracy than the arithmetic has.
                floor.add(part, area_simpson(*cu, NULL_REF, range, con, pt_on_cone_fa, tol, coedge_error, &f));
                sum += part;
                error += std::max(coedge_error, floor.zeroth_floor());
            }
            c = c->next();
            if (c == first)
                break;
        }
    }
    if (!is_null_ref(achieved))
        achieved = error;
    if (!is_null_ref(origin))
        origin = f.O;
    if (!is_null_ref(e1))
        e1 = f.e1;
    if (!is_null_ref(e2))
        e2 = f.e2;
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tcone face area%s: ", f.apex_mode ? " to the apex" : "");
        sum.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}
