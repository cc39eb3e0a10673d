/*
 * Computes a planar face's area, first and second moments as line integrals round its loops,
 * signed by the direction of travel, so holes subtract without special handling.
 * plane_face_area_prop sets up one frame and passes each coedge to str_pla_area, to ell_pla_area,
 * which integrates through trig_poly, or to area_simpson with pt_on_plane_fa. The three must
 * integrate the same expressions, such as -y dx for the area: a loop may mix curve kinds, and x dy
 * on one coedge with -y dx on the next would not add up to the area.
 */
#include "intersct/kernbody/faceprop/plane_area.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"

namespace {

bool tracing(int level) { return faceprop_module_header.level >= (unsigned)level && debug_file_ptr; }

// f(θ) = Σ c_k cos kθ + s_k sin kθ, k = 0 … 4 (s_0 unused): products of the ellipse's
// coordinates and their derivatives, integrated exactly.
struct trig_poly {
    double c[5] = {0, 0, 0, 0, 0};
    double s[5] = {0, 0, 0, 0, 0};

    static trig_poly linear(double a0, double cos1, double sin1) {
        trig_poly t;
        t.c[0] = a0;
        t.c[1] = cos1;
        t.s[1] = sin1;
        return t;
    }
    // Multiplies by the product-to-sum identities, each pair of terms giving the frequencies j - k
    // and j + k. For cos θ times cos θ, cc is 1 at j = k = 1, so c[0] and c[2] both become 0.5.
    trig_poly operator*(trig_poly const &o) const {
        trig_poly r;
        // k+j past 4 cannot occur: every product here is of degree four at most.
        auto add_cos = [&](int k, double v) { r.c[k < 0 ? -k : k] += v; };
        // Sine is odd, so a negative frequency is stored under its absolute value with the sign
        // turned; cosine needs no such change.
        auto add_sin = [&](int k, double v) {
            if (k < 0)
                r.s[-k] -= v;
            else
                r.s[k] += v;
        };
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 5; ++k) {
                // Keeps j + k inside the arrays. A product of higher degree would lose terms here
                // without notice, so new integrands must stay within degree four or the arrays and
                // loops must grow.
                if (j + k > 4)
                    continue;
                double const cc = c[j] * o.c[k], ss = s[j] * o.s[k], sc = s[j] * o.c[k], cs = c[j] * o.s[k];
                add_cos(j - k, 0.5 * (cc + ss));
                add_cos(j + k, 0.5 * (cc - ss));
                add_sin(j + k, 0.5 * (sc + cs));
                add_sin(j - k, 0.5 * (sc - cs));
            }
        // sin 0θ is zero, so whatever the j = k pairs left in this slot carries no meaning.
        r.s[0] = 0;
        return r;
    }
    trig_poly operator*(double d) const {
        trig_poly r(*this);
        for (int k = 0; k < 5; ++k) {
            r.c[k] *= d;
            r.s[k] *= d;
        }
        return r;
    }
    // Term by term antiderivative; the constant is taken apart because the others are divided by
    // k. With c[0] and c[2] both 0.5, the range 0 to 2π gives π.
    double integral(double t0, double t1) const {
        double v = c[0] * (t1 - t0);
        for (int k = 1; k < 5; ++k)
            v += (c[k] * (sin(k * t1) - sin(k * t0)) - s[k] * (cos(k * t1) - cos(k * t0))) / k;
        return v;
    }
};

area_property registered_plane_area(FACE *face, surface const &surf, double tol, double &achieved,
                                    position &origin, unit_vector &e1, unit_vector &e2) {
    return plane_face_area_prop(face, static_cast<plane const &>(surf), tol, achieved, origin, e1, e2);
}

// Type 1 is the key that makes the unchecked cast to plane above valid. The table head is
// constinit, so this entry can link itself whatever order the units initialise in.
facearea_calculator const plane_area_entry(1, registered_plane_area);

}  // namespace

area_property pt_on_plane_fa(position const &P, vector const &D, par_pos const &, surface const &, range_pos where,
                             double, void const *context) {
    // The integrand has one value at a point, so the second value asked for at an interval end is
    // empty.
    if (where == interval_alternative)
        return area_property();
    auto const &f = *static_cast<plane_area_frame const *>(context);
    double const x = (P - f.O) % f.e1, y = (P - f.O) % f.e2, dx = D % f.e1, dy = D % f.e2;
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tplane area point ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // Argument order: area, then the integrals of y, x, y², x² and xy over the region, the y terms
    // before the x terms. The closed forms below follow the same order.
    return area_property(-y * dx, -0.5 * y * y * dx, 0.5 * x * x * dy, -y * y * y * dx / 3, x * x * x * dy / 3,
                         -0.5 * x * y * y * dx);
}

// Along a segment x and y are linear, so the integrals are polynomials in the start point and the
// differences. From (4, 3) to (0, 3), du is -4 and ym 3: A is 12 and Fa 18, the area and y moment
// of the rectangle below the segment.
area_property str_pla_area(straight const &line, interval const &range, plane_area_frame const &f) {
    position const P0 = line.eval_position(range.start_pt()), P1 = line.eval_position(range.end_pt());
    vector const d = P1 - P0, r0 = P0 - f.O;
    double const du = d % f.e1, dv = d % f.e2, x0 = r0 % f.e1, y0 = r0 % f.e2;
    double const ym = y0 + 0.5 * dv;
    double const A = -ym * du;
    double const Fa = -0.5 * du * (y0 * y0 + y0 * dv + dv * dv / 3);
    double const Fb = 0.5 * dv * (x0 * x0 + x0 * du + du * du / 3);
    double const Sa = -du * (y0 * y0 * (y0 + 1.5 * dv) + dv * dv * (y0 + 0.25 * dv)) / 3;
    double const Sb = dv * (x0 * x0 * (x0 + 1.5 * du) + du * du * (x0 + 0.25 * du)) / 3;
    double const Sab = -0.5 * du *
                       (x0 * y0 * y0 + x0 * y0 * dv + 0.5 * y0 * y0 * du + 2.0 / 3 * y0 * du * dv + 0.25 * du * dv * dv +
                        x0 * dv * dv / 3);
    return area_property(A, Fa, Fb, Sa, Sb, Sab);
}

// The curve parameter is used as the angle θ itself. A full circle of radius 2 about the origin
// has x = 2 cos θ and dx = -2 sin θ, so y * dx has the constant term -2 and A is 4π.
area_property ell_pla_area(ellipse const &ell, interval const &range, plane_area_frame const &f) {
    vector const M = ell.major_axis;
    vector const W = ell.radius_ratio * (ell.normal * M);
    vector const q = ell.centre - f.O;
    // x = qx + mx cos θ + wx sin θ, y likewise; x' = -mx sin θ + wx cos θ.
    trig_poly const x = trig_poly::linear(q % f.e1, M % f.e1, W % f.e1);
    trig_poly const y = trig_poly::linear(q % f.e2, M % f.e2, W % f.e2);
    trig_poly const dx = trig_poly::linear(0, W % f.e1, -(M % f.e1));
    trig_poly const dy = trig_poly::linear(0, W % f.e2, -(M % f.e2));
    double const t0 = range.start_pt(), t1 = range.end_pt();
    trig_poly const yy = y * y;
    double const A = -(y * dx).integral(t0, t1);
    double const Fa = -0.5 * (yy * dx).integral(t0, t1);
    double const Fb = 0.5 * (x * x * dy).integral(t0, t1);
    double const Sa = -(yy * y * dx).integral(t0, t1) / 3;
    double const Sb = (x * x * x * dy).integral(t0, t1) / 3;
    double const Sab = -0.5 * (x * yy * dx).integral(t0, t1);
    return area_property(A, Fa, Fb, Sa, Sb, Sab);
}

area_property plane_face_area_prop(FACE *face, plane const &pl, double tol, double &achieved, position &origin,
                                   unit_vector &e1, unit_vector &e2) {
    // A null normal leaves the frame without its second axis: raised, never counted as no area.
    if (pl.undef())
        sys_error(ZERO_PLANE_NORM);
    plane_area_frame f;
    f.O = pl.root_point;
    f.e1 = normalise(pl.u_axis());
    // e1, e2 and the normal are right-handed; this is what makes loops anticlockwise about the
    // normal count positive.
    f.e2 = normalise(pl.normal * f.e1);
    area_property sum;
    double error = 0;
    for (LOOP *loop = face->loop(); loop; loop = loop->next()) {
        COEDGE *first = loop->start();
        COEDGE *c = first;
        while (c) {
            EDGE *edge = c->edge();
            if (edge && edge->geometry()) {
                interval range = edge->param_range();
                // The curve copy runs in the coedge's direction, so for a reversed coedge the
                // range is negated to match: 2 to 5 becomes -5 to -2.
                if (c->sense())
                    range = -range;
                std::unique_ptr<curve> cu(coedge_area_curve(c));
                double coedge_error = 0;
                // The closed forms leave coedge_error at zero, so achieved reflects only the
                // coedges integrated by area_simpson.
                if (cu->type() == 1)
                    sum += str_pla_area(static_cast<straight const &>(*cu), range, f);
                else if (cu->type() == 2)
                    sum += ell_pla_area(static_cast<ellipse const &>(*cu), range, f);
                else
                    sum += area_simpson(*cu, NULL_REF, range, pl, pt_on_plane_fa, tol, coedge_error, &f);
                error += coedge_error;
            }
            c = c->next();
            // The coedges of a loop normally form a ring, which ends on returning to first; an
            // open chain ends on null.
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
        obri_fprintf(debug_file_ptr, "\tplane face area: ");
        sum.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}
