/*
 * Finds the volume between a cone or cylinder face and the projection plane, with first and second
 * moments, from integrals along the face's boundary. cone_face_mass builds one set-up and walks
 * the loops, cone_coedge_mass integrates a coedge with cn_mp, and pt_on_cone_apex_mass supplies
 * the angle skipped at an apex. Both point routines integrate in closed form from the base plane
 * along the generator, through angle_frame, column_factors and generator_moments, so that only a
 * one-dimensional integral is left. Moments are taken about the projection root, which is set as
 * origin at the end.
 */
#include "intersct/kernbody/massprop/cone_mass.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/round_off.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

constexpr double two_pi = 6.2831853071796;

bool tracing(int level) { return massprop_module_header.level >= (unsigned)level && debug_file_ptr; }

symtensor G(vector const &a, vector const &b) { return sym_outer(a, b); }

// The moments of the column integrals f1, f2, f3 (powers 0, 1, 2 of z) over the generator from
// B along g, about O.
mass_property generator_moments(cone_mass_setup const &s, vector const &B, vector const &g, double f1, double f2,
                                double f3) {
    mass_property m;
    m.set_volume(f1);
    vector const &p = s.p;
    // A point B + z g of the generator stands hb + z hg above the projection plane.
    double const hb = B % p, hg = g % p;
    // which chooses the work: 0 gives all moments, 1 volume and first moments, 2 volume only. The
    // centroid of a column lies halfway down to the plane, hence the factor 0.5.
    if (s.which <= 1)
        m.set_first_moment(f1 * (B - 0.5 * hb * p) + f2 * (g - 0.5 * hg * p));
    if (s.which == 0) {
        // T0, T1 and T2 are the coefficients of 1, z and z² in the mean of the outer product over
        // a column. For a point 6 straight above O the terms are 36 - 36 + 12 = 12, the mean
        // square height of a column of 6.
        symtensor const T0 = outer(B) - hb * G(B, p) + (hb * hb / 3) * outer(p);
        symtensor const T1 = 2.0 * G(B, g) - hb * G(p, g) - hg * G(B, p) + (2.0 / 3 * hb * hg) * outer(p);
        symtensor const T2 = outer(g) - hg * G(p, g) + (hg * hg / 3) * outer(p);
        m.set_second_moment(f1 * T0 + f2 * T1 + f3 * T2);
    }
    return m;
}

// f1, f2, f3 for the column integrals from 0 to z times factor.
void column_factors(cone_mass_setup const &s, double hb, double hg, bool cylinder, double z, double factor,
                    double &f1, double &f2, double &f3) {
    // I, H and A are the coefficients of column height times radius, (hb + hg z)(R + tau z), in
    // powers of z. One power of z is left out of the sums below, so the caller's factor must
    // contain it. With R = 2, hb = 3, tau = hg = 0, z = 4 and factor 4, f1 is 24, the integral of
    // 6 from 0 to 4.
    double const I = hb * s.R;
    double const H = cylinder ? s.R * hg : s.R * hg + hb * s.tau;
    double const A = cylinder ? 0.0 : hg * s.tau;
    double const z2 = z * z, z3 = z2 * z, z4 = z3 * z;
    f1 = factor * (I + 0.5 * z * H + z2 * A / 3);
    f2 = factor * (0.5 * z * I + z2 * H / 3 + 0.25 * z3 * A);
    f3 = factor * (z2 * I / 3 + 0.25 * z3 * H + 0.2 * z4 * A);
}

// The unit radial direction at angle v, its derivative in v and the scaled normal.
void angle_frame(cone_mass_setup const &s, double cv, double sv, vector &gv, vector &gvv, vector &jv) {
    // The angle v runs from k towards m. jv is left unnormalised; multiplied by the radius at
    // height z it gives the surface element per dv dz.
    gv = cv * s.k + s.rho * sv * s.m;
    gvv = -sv * s.k + s.rho * cv * s.m;
    if (s.circular_cylinder)
        jv = gv;
    else if (s.circular)
        jv = gv - s.tau * s.a;
    else
        jv = sv * s.m + s.rho * cv * s.k - s.rho * s.tau * s.a;
}

mass_property registered_cone_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                                   double tm, double ti, int &count) {
    return cone_face_mass(face, static_cast<cone const &>(surf), proj, which, tv, tm, ti, count);
}

massprop_calculator const cone_mass_entry(2, registered_cone_mass);

bool at_apex(cone const &con, VERTEX *v) {
    // A normal shorter than 0.5 is read as the null vector of the apex, a proper one having length
    // 1. A missing vertex or geometry counts as not at the apex.
    return v && v->geometry() && con.point_normal(v->geometry()->coords()).len() < 0.5;
}

}  // namespace

void cone_mass_anchor() {}

cone_mass_setup make_cone_mass_setup(cone const &con, plane const &proj, int which) {
    cone_mass_setup s;
    s.Cb = con.base.centre;
    s.a = con.base.normal;
    s.R = con.base.major_axis.len();
    s.k = normalise(con.base.major_axis);
    s.m = normalise(s.k * s.a);
    s.rho = con.base.radius_ratio;
    s.s = con.sine_angle;
    s.c = con.cosine_angle;
    s.tau = s.c != 0.0 ? s.s / s.c : 0.0;
    s.circular = fabs(1.0 - s.rho) < resnor;
    s.circular_cylinder = s.circular && fabs(s.s) < resnor;
    s.O = proj.root_point;
    s.p = proj.normal;
    s.which = which;
    return s;
}

mass_property cn_mp(position const &x, vector const &xd, par_pos const &, surface const &, interval_state where,
                    double, double, double, void const *context) {
    mass_property m;
    if (where == interval_alternative)
        return m;
    auto const &s = *static_cast<cone_mass_setup const *>(context);
    vector const rel = x - s.Cb;
    double const z = rel % s.a;
    // r keeps its sign, so beyond the apex, where r is negative, dividing by it still gives the
    // angle v of the same generator.
    double const r = s.circular_cylinder ? s.R : s.R + s.tau * z;
    // At the apex the generator has no length and the angle none: the apex term stands in.
    if (fabs(r) < resabs)
        return m;
    vector const radial = rel - z * s.a;
    double const cv = (radial % s.k) / r;
    double const sv = s.circular ? (radial % s.m) / r : (radial % s.m) / (r * s.rho);
    vector gv, gvv, jv;
    angle_frame(s, cv, sv, gv, gvv, jv);
    double const gvv_len = gvv.len();
    if (gvv_len < resnor)
        return m;
    vector const hv = s.circular ? gvv : gvv / gvv_len;
    vector const B = (s.Cb - s.O) + s.R * gv;
    vector const g = s.circular_cylinder ? vector(s.a) : s.a + s.tau * gv;
    double const hb = B % s.p, hg = g % s.p;
    // On a circular section hv is perpendicular to gv, so (hv % xd) / r is the rate of v along the
    // curve. jv % p projects the surface element onto the plane, and z is the power that
    // column_factors expects.
    double factor = (hv % xd) * (jv % s.p) * z / r;
    if (!s.circular)
        factor /= gvv_len;
    double f1, f2, f3;
    column_factors(s, hb, hg, s.circular_cylinder, z, factor, f1, f2, f3);
    m = generator_moments(s, B, g, f1, f2, f3);
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tcone point ");
        x.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": volume density %g\n", f1);
    }
    return m;
}

mass_property pt_on_cone_apex_mass(position const &, vector const &, par_pos const &uv, surface const &,
                                   interval_state where, double, double, double, void const *context) {
    mass_property m;
    if (where == interval_alternative)
        return m;
    auto const &s = *static_cast<cone_mass_setup const *>(context);
    if (fabs(s.tau) < resnor)
        return m;  // a cylinder has no apex
    double const v = uv.v;
    vector gv, gvv, jv;
    angle_frame(s, cos(v), sin(v), gv, gvv, jv);
    // The radius R + tau z vanishes at za: R = 2 and tau = 0.5 give za = -4. The test on tau above
    // keeps this division valid.
    double const za = -s.R / s.tau;
    vector const B = (s.Cb - s.O) + s.R * gv;
    vector const g = s.a + s.tau * gv;
    double const hb = B % s.p, hg = g % s.p;
    double f1, f2, f3;
    // No rate of v enters here, so the caller must integrate with v itself as the parameter.
    column_factors(s, hb, hg, false, za, (jv % s.p) * za, f1, f2, f3);
    m = generator_moments(s, B, g, f1, f2, f3);
    // Both callers run v upwards, so the sine of the half angle alone settles the sign of the
    // term.
    if (s.s > 0)
        m = -m;
    if (tracing(DEBUG_ALL))
        obri_fprintf(debug_file_ptr, "\tapex angle %g: volume density %g\n", v, m.volume());
    return m;
}

// The apex integrand is a trigonometric polynomial of degree three in v, so the rule of eight
// equal steps over the turn is its exact integral, for elliptical cones as well.
mass_property cone_apex_mp(cone const &, cone_mass_setup const &s) {
    mass_property sum;
    if (fabs(s.tau) < resnor)
        return sum;
    round_off floor;
    constexpr int steps = 8;
    double const h = two_pi / steps;
    // Over eight equal steps the harmonics one to seven cancel, which leaves the mean value times
    // the full turn.
    for (int i = 0; i < steps; ++i) {
        mass_property const m = pt_on_cone_apex_mass(NULL_REF, null_vector, par_pos(0, i * h), NULL_REF,
                                                     interval_interior, 0, 0, 0, &s);
        floor.add(sum, m);
    }
    sum *= h;
    // The round-off floor must be scaled like the sum before it is applied, or the two would not
    // be comparable.
    floor.scale(h);
    floor.apply(sum);
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\tapex term: ");
        sum.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}

mass_property cone_coedge_mass(COEDGE *coedge, cone const &con, cone_mass_setup const &s, double tv, double tm,
                               double ti, int &count) {
    mass_property sum;
    round_off floor;
    // The skipped angle is charged to the coedge that starts at the apex, so each passage is
    // counted once. Without a previous coedge there is no incoming direction to measure from.
    if (at_apex(con, coedge->start()) && coedge->previous()) {
        unit_vector const t_in = coedge_end_dir(coedge->previous());
        unit_vector const t_out = coedge_start_dir(coedge);
        double v_out = atan2(t_out % s.m, t_out % s.k);
        // The incoming tangent points at the apex; negated, it points back along the generator the
        // boundary came in on.
        double v_in = atan2(-(t_in % s.m), -(t_in % s.k));
        double lo, hi;
        // The side from which the boundary arrives decides which way the angle is swept. The later
        // angle is raised by a turn where needed: v_in = 3.0 and v_out = -3.0 become 3.0 to 3.28,
        // a sweep of 0.28.
        if ((t_in % s.a > 0) == (s.c > 0)) {
            if (v_out < v_in)
                v_out += two_pi;
            lo = v_in;
            hi = v_out;
        } else {
            if (v_out > v_in)
                v_in += two_pi;
            lo = v_out;
            hi = v_in;
        }
        // Leaving along the generator of arrival skips no angle, and no piece is counted.
        if (hi - lo > resnor) {
            double achieved = 0;
            pcurve line(bs2_curve_make_line(par_pos(0, lo), par_pos(0, hi), 0, achieved), 0, con);
            // The line is reparametrised so that its parameter equals v, as the apex integrand
            // requires.
            line.reparam(lo, hi);
            floor.add(sum, mass_simpson(NULL_REF, line, interval(lo, hi), con, pt_on_cone_apex_mass, tv, tm, ti, &s));
            ++count;
        }
    }
    EDGE *edge = coedge->edge();
    interval range = edge->param_range();
    if (coedge->sense())
        range = -range;
    std::unique_ptr<curve> cu(coedge_mass_curve(coedge));
    floor.add(sum, mass_simpson(*cu, NULL_REF, range, con, cn_mp, tv, tm, ti, &s));
    ++count;
    floor.apply(sum);
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tcoedge ");
        debug_pointer(coedge, debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": ");
        sum.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}

mass_property cone_face_mass(FACE *face, cone const &con, plane const &proj, int which, double tv, double tm,
                             double ti, int &count) {
    mass_property sum;
    cone_mass_setup const s = make_cone_mass_setup(con, proj, which);
    // The wall of a cylinder along the projection normal has no projected area, so every column
    // integral on it is zero.
    if (con.cylinder() && (s.a * s.p).len() < resnor) {
        if (tracing(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "\tnull_projection - face ignored\n");
        return sum;
    }
    for (LOOP *loop = face->loop(); loop; loop = loop->next()) {
        COEDGE *first = loop->start();
        if (first == nullptr)
            continue;
        // A first coedge with neither partner nor curve marks a loop of one isolated vertex, which
        // matters only at the apex.
        if (first->partner() || has_curve(first)) {
            COEDGE *c = first;
            do {
                // From which = 3 on nothing is integrated; each coedge of the loop just adds one
                // to count.
                if (which >= 3)
                    ++count;
                else if (has_curve(c))
                    sum += cone_coedge_mass(c, con, s, tv, tm, ti, count);
                c = c->next();
            } while (c && c != first);
        } else if (which < 3 && at_apex(con, first->start())) {
            sum += cone_apex_mp(con, s);
        }
    }
    // B is measured from O throughout, so the summed moments refer to that point.
    sum.set_origin(s.O);
    return sum;
}
