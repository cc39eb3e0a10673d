/*
 * Moves a curve that lies on a surface along the surface normal by a given distance.
 * zk_offset_surface_curve branches on the surface's type code; the cone, sphere and torus helpers
 * return a closed-form curve, or null with a flag telling whether to fit instead. A fit takes
 * seven exact samples from zk_offset_pos_tan and passes them to zk_offset_curve_interp, whose
 * true_point brings a trial point back onto the exact offset through curve_param and the same
 * zk_offset_pos_tan. Samples and corrections thus rest on one formula, and a change to it affects
 * both.
 */
#include "offset/zk_husk/cur_off/surface_curve_offset.h"

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_curve_intcurve_invert.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// These must match what type() returns. Curves and surfaces are numbered separately, so 1 means a
// straight or a plane depending on which object was asked.
constexpr int straight_kind = 1;
constexpr int ellipse_kind = 2;
constexpr int intcurve_kind = 11;
constexpr int plane_kind = 1;
constexpr int cone_kind = 2;
constexpr int sphere_kind = 3;
constexpr int torus_kind = 4;
constexpr int spline_kind = 10;

constexpr double pi_value = 3.1415926535898;
constexpr double two_pi = 6.2831853071796;
// The osculating-circle iteration of an ellipse stops after this many passes.
constexpr int max_ellipse_passes = 100;

// Level 20 names the branch taken; level 30 adds the seven samples of a fit.
bool traced(unsigned level) { return zk_offset_module_header.level >= level; }
void trace(char const *text) {
    if (traced(20))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// The copy is new and moved in place, so c stays as it is and the caller owns the result.
curve *translated_copy(curve const &c, vector const &by) {
    curve *copy = c.make_copy();
    *copy *= translate_transf(by);
    return copy;
}

// The circle about axis direction A through K + v, centred on the axis line through K.
curve *circle_about(position const &K, unit_vector const &A, vector const &v) {
    // The part of v along A lifts the centre, which leaves a major axis perpendicular to A. With A
    // = z and v = (3, 0, 4), h is 4, the centre is K + (0, 0, 4) and the radius is 3.
    double const h = v % A;
    position const centre = K + A * h;
    return new ellipse(centre, A, (K + v) - centre, 1.0, 0.0);
}

// A null result has two meanings, told apart by fit: false means there is no offset curve, true
// means the caller should fit one.
curve *on_cone(curve const *c, cone const &cn, double t0, double t1, double d, bool &fit) {
    fit = false;
    if (c == nullptr) {
        // The degenerate edge at the apex: the offset apex sweeps a circle on one side only.
        if (!cn.circular() || cn.cylinder() || (d < 0.0) != (cn.hollow() != 0))
            return nullptr;
        position const &B = cn.base.centre;
        vector const &M = cn.base.major_axis;
        unit_vector const &A = cn.base.normal;
        // The sense in which the circle runs about the axis depends on both flags: along A when
        // they agree, against it when they differ.
        unit_vector const a = (cn.contracting() == cn.hollow()) ? A : -A;
        // The radius grows along A by sine/cosine per unit, so it is zero at -|M| cosine/sine from
        // the base. With |M| = 2 and equal sine and cosine the apex lies 2 behind the base centre.
        // The division needs a non-zero sine, which is why cylinders are turned away above.
        position const X = B + A * (-M.len() * cn.cosine_angle / cn.sine_angle);
        // The normal is constant along a generator, so the normal at B + M also holds at the apex
        // end of that line.
        vector const v = cn.point_normal(B + M) * d;
        return circle_about(X, a, v);
    }
    if (c->type() == straight_kind) {
        // A straight on a cone is a generator with one normal all along it, so a single point
        // gives the whole translation. The middle of the range keeps clear of an apex at either
        // end.
        position const P = c->eval_position(0.5 * (t0 + t1));
        return translated_copy(*c, cn.point_normal(P) * d);
    }
    if (c->type() == ellipse_kind && cn.circular()) {
        ellipse const &e = static_cast<ellipse const &>(*c);
        position const &K = e.centre;
        vector const &M = e.major_axis;
        unit_vector const &A = e.normal;
        // The offset of the major axis end, relative to the old centre; both exact cases below are
        // built from it.
        vector const v = M + cn.point_normal(K + M) * d;
        if (e.radius_ratio == 1.0 && cn.sine_angle != 0.0)
            return circle_about(K, A, v);
        // On a cylinder a slanted ellipse stays an ellipse. Its minor half-axis is the cylinder
        // radius and grows by d, while the major end moves to v. With r = 5, ratio 0.6, cosine 1
        // and d = 1 the minor goes from 3 to 4; v then has a radial part 4 and an axial part 4, so
        // the new ratio is 4 / 5.657 = 0.707. A circle comes out with ratio 1.
        if (cn.sine_angle == 0.0) {
            double const r = M.len();
            return new ellipse(K, normalise((M * A) * v), v, (cn.cosine_angle * d + r * e.radius_ratio) / v.len(),
                               0.0);
        }
    }
    // Reached by other curve kinds, by ellipses on a cone that is not circular and by non-circular
    // ellipses on a tapering cone.
    fit = true;
    return nullptr;
}

curve *on_sphere(curve const &c, sphere const &s, double d, bool &fit) {
    fit = false;
    if (c.type() != ellipse_kind) {
        fit = true;
        return nullptr;
    }
    ellipse const &e = static_cast<ellipse const &>(c);
    // A plane cuts a sphere in a circle, so an ellipse of another ratio cannot lie on it. fit
    // stays false and no fit is tried.
    if (e.radius_ratio != 1.0)
        return nullptr;
    // An offset sphere is the old one scaled about its centre, and the circle scales with it. With
    // radius 10 and d = 2, x is 1.2: a circle of radius 8 whose centre is 6 off becomes one of
    // radius 9.6 at 7.2.
    double const x = d / s.radius + 1.0;
    return new ellipse(s.centre + (e.centre - s.centre) * x, e.normal, e.major_axis * x, 1.0, 0.0);
}

curve *on_torus(curve const &c, torus const &tr, double d, bool &fit) {
    fit = false;
    if (c.type() != ellipse_kind) {
        fit = true;
        return nullptr;
    }
    ellipse const &e = static_cast<ellipse const &>(c);
    position const &K = e.centre;
    vector const &M = e.major_axis;
    unit_vector const &A = e.normal;
    if (fabs(A % tr.normal) >= resabs) {
        // A circle round the axis.
        vector const v = M + tr.point_normal(K + M) * d;
        return circle_about(K, A, v);
    }
    // A meridian: the tube's radius changes by d.
    double const dd = tr.hollow() ? -d : d;
    return new ellipse(K, A, normalise(M) * (M.len() + dd), 1.0, 0.0);
}

// Seven samples of the exact offset and the curve on off fitted through them.
curve *fit_offset_surface_curve(curve const *c, pcurve const *pc, double t0, double t1, surface const *sf,
                                surface const *off, double d) {
    if (c == nullptr || off == nullptr)
        return nullptr;
    double params[7];
    position points[7];
    vector tangents[7];
    par_pos uvs[7];
    // Keeps a converted base curve alive until the function returns, since the fitter holds a bare
    // pointer to it.
    std::unique_ptr<curve> own_base;
    intcurve const *base = nullptr;
    if (c->type() == intcurve_kind) {
        base = static_cast<intcurve const *>(c);
    } else {
        bs3_owner bs(bs3_curve_make_cur(*c, t0, t1, 0.0, NULL_REF));
        if (bs.get() == nullptr)
            return nullptr;
        // release() hands the spline to the intcurve, so that bs does not free it as well.
        own_base.reset(new intcurve(bs.release(), 0.0));
        base = static_cast<intcurve const *>(own_base.get());
    }
    for (int i = 0; i < 7; ++i) {
        // Both ends are included: a range of 0 to 3 is sampled at 0, 0.5, 1 and so on up to 3.
        params[i] = t0 + i * (t1 - t0) / 6.0;
        position const p = base->eval_position(params[i]);
        zk_offset_pos_tan(base, pc, sf, p, params[i], d, points[i], tangents[i]);
        uvs[i] = off->param(points[i]);
    }
    // Samples that cross a seam are brought onto one sheet of the parameter space.
    if (off->periodic_u()) {
        // The order must be ascending, as each sample is compared with its already shifted
        // neighbour. With period 6.283, u = 6.2 followed by 0.1 is a step of -6.1, so the second
        // becomes 6.383.
        double const period = off->param_period_u();
        for (int i = 1; i < 7; ++i) {
            if (uvs[i].u - uvs[i - 1].u > period / 2)
                uvs[i].u -= period;
            else if (uvs[i].u - uvs[i - 1].u < -period / 2)
                uvs[i].u += period;
        }
    }
    if (off->periodic_v()) {
        double const period = off->param_period_v();
        for (int i = 1; i < 7; ++i) {
            if (uvs[i].v - uvs[i - 1].v > period / 2)
                uvs[i].v -= period;
            else if (uvs[i].v - uvs[i - 1].v < -period / 2)
                uvs[i].v += period;
        }
    }
    if (traced(30)) {
        obri_fprintf(debug_file_ptr, "fit curve through following points");
        for (int i = 0; i < 7; ++i) {
            obri_fprintf(debug_file_ptr, "\n  t = ");
            debug_real(params[i], debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\tijk = ");
            tangents[i].debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\tkxyz = ");
            points[i].debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\tuv = ");
            uvs[i].debug(debug_file_ptr);
        }
        obri_fprintf(debug_file_ptr, "\n");
    }
    int const n = bs3_curve_periodic(base->cur()) ? -7 : 7;
    zk_offset_curve_interp fitter(base, pc, sf, off, d, n, params, points, tangents, uvs, resfit);
    return new intcurve(fitter, NULL_REF);
}

// The parameter of the point w (relative to the centre, in the ellipse's plane) by its angle.
double ellipse_angle(ellipse const &e, vector const &w) {
    // minor is as long as the major axis, so the common factor drops out of atan2 and dividing by
    // the ratio undoes the flattening. With a major axis of 2, ratio 0.5 and w of length 1 along
    // minor, the arguments are 4 and 0 and the angle is pi/2.
    vector const minor = e.normal * e.major_axis;
    return atan2((w % minor) / e.radius_ratio, w % e.major_axis);
}

vector in_plane(ellipse const &e, position const &p) {
    vector w = p - e.centre;
    w = w - (w % e.normal) * e.normal;
    return w;
}

double ellipse_param(ellipse const &e, position const &p) {
    vector w = in_plane(e, p);
    // A point on the ellipse's axis has no angle. The minor direction is taken instead, whose end
    // is the nearest point when the ratio is below 1.
    if (w.len() < resabs)
        w = e.normal * e.major_axis;
    // Final for a circle; for any other ratio just the starting value of the iteration.
    double t = ellipse_angle(e, w);
    if (e.radius_ratio != 1.0) {
        // How far p - q is from the normal at q: 0 at the foot.
        auto slant = [&](double s, position &q) {
            vector D1;
            e.eval(s, q, D1);
            vector const pq = p - q;
            double const len = pq.len();
            double const dl = D1.len();
            return (len < resabs || dl <= 0.0) ? 0.0 : fabs(pq % D1) / (len * dl);
        };
        position q;
        double best = t;
        double best_slant = slant(t, q);
        // No passes are needed when p is on the curve or already square to it.
        bool go = (p - q).len() >= resabs && best_slant >= resabs;
        for (int pass = 0; go && pass < max_ellipse_passes; ++pass) {
            vector const kappa = e.eval_curvature(t);
            double const k = kappa.len();
            if (!(k > 0.0))
                break;
            // The osculating circle at q stands in for the ellipse: p is projected onto it from
            // its centre, and the angle of that point is the next guess. A curvature of 0.5 puts
            // the centre 2 away from q.
            position const centre = q + normalise(kappa) * (1.0 / k);
            vector const to_p = p - centre;
            if (to_p.len() < resabs)
                break;
            position const projected = centre + normalise(to_p) * (1.0 / k);
            t = ellipse_angle(e, in_plane(e, projected));
            position const old_q = q;
            double const s = slant(t, q);
            // A pass may make things worse, so the best parameter is kept apart from the current
            // one.
            if (s < best_slant) {
                best_slant = s;
                best = t;
            }
            go = (q - old_q).len() >= resnor && s >= resabs;
        }
        t = best;
    }
    t += e.param_off;
    while (t >= pi_value)
        t -= two_pi;
    while (t < -pi_value)
        t += two_pi;
    return t;
}

}  // namespace

curve *zk_offset_surface_curve(curve const *c, pcurve const *pc, surface const *sf, surface const *off, double t0,
                               double t1, double d) {
    // Just a cone gets past this line with a null c, so the sphere and torus cases may dereference
    // it.
    if (sf == nullptr || (c == nullptr && sf->type() != cone_kind))
        return nullptr;
    if (d == 0.0)
        return c ? c->make_copy() : nullptr;
    curve *result = nullptr;
    bool fit = false;
    switch (sf->type()) {
    case plane_kind:
        trace("Plane Curve Offset\n");
        return c ? translated_copy(*c, static_cast<plane const *>(sf)->normal * d) : nullptr;
    case cone_kind:
        trace("Cone Curve Offset\n");
        result = on_cone(c, *static_cast<cone const *>(sf), t0, t1, d, fit);
        break;
    case sphere_kind:
        trace("Sphere Curve Offset\n");
        result = on_sphere(*c, *static_cast<sphere const *>(sf), d, fit);
        break;
    case torus_kind:
        trace("Torus Curve Offset\n");
        result = on_torus(*c, *static_cast<torus const *>(sf), d, fit);
        break;
    case spline_kind:
        trace("Spline Curve Offset\n");
        fit = true;
        break;
    default:
        trace("Unknown surface type\n");
        return nullptr;
    }
    // The closed forms do not use pc or off; a null result with fit unset is passed on as the
    // answer.
    if (fit)
        result = fit_offset_surface_curve(c, pc, t0, t1, sf, off, d);
    return result;
}

void zk_offset_pos_tan(intcurve const *c, pcurve const *pc, surface const *sf, position const &p, double t, double d,
                       position &q, vector &dq) {
    par_pos const uv = pc ? sf->param(p, pc->eval_position(t)) : sf->param(p);
    unit_vector const N = sf->eval_normal(uv);
    q = p + N * d;
    vector const T = c->eval_deriv(t);
    int const kind = sf->type();
    if (kind == plane_kind || kind == sphere_kind) {
        dq = T;
        return;
    }
    if (kind == cone_kind) {
        cone const &cn = *static_cast<cone const *>(sf);
        if (cn.base.radius_ratio == 1.0 && cn.sine_angle == 0.0) {
            // On a circular cylinder just the part of T around the axis is stretched, in the ratio
            // d to the radius; the part along the axis is unchanged. With radius 4, d = 2, an
            // outward normal and 1 around the axis, that part becomes 1.5.
            unit_vector const n = sf->point_normal(p);
            unit_vector const b = normalise(cn.base.normal * n);
            dq = T + b * (d * (T % b) / cn.base.major_axis.len());
            return;
        }
    }
    position P;
    vector first[2], second[3];
    sf->eval(uv, P, first, second);
    vector const &Su = first[0];
    vector const &Sv = first[1];
    vector const N0 = Su * Sv;
    double const m = N0.len();
    double const speed = T.len();
    // A degenerate point of the surface (a pole, an apex) has no normal to differentiate, and
    // a stationary curve no direction to follow.
    if (m < resnor || speed < resnor) {
        dq = T;
        return;
    }
    // The rates of u and v along the curve: found for the unit tangent, then scaled back by the
    // speed.
    par_vec const duv = sf->param_unitvec(normalise(T), uv) * speed;
    vector const dSu = second[0] * duv.u + second[1] * duv.v;
    vector const dSv = second[1] * duv.u + second[2] * duv.v;
    vector const dN0 = Su * dSv + dSu * Sv;
    // The quotient rule for N0 / |N0|. Removing the part along N0 leaves the turning of the normal
    // without its change in length.
    vector const dn = dN0 / m - N0 * ((N0 % dN0) / (m * m * m));
    // On a left-handed surface the normal is opposite to Su * Sv, so its derivative changes sign.
    dq = sf->left_handed_uv() ? T - d * dn : T + d * dn;
}

double curve_param(curve const &c, position const &p, parameter const &guess) {
    if (c.type() == intcurve_kind) {
        intcurve const &ic = static_cast<intcurve const &>(c);
        if (!ic.reversed())
            return bs3_curve_intcurve_invert(p, ic, guess);
        // A reversed intcurve runs on the negated parameter of its spline, so the guess is negated
        // going in and the answer coming out: a guess of 2 is searched at -2, and -2.1 is returned
        // as 2.1. A null guess must be tested first, as it has no value to negate.
        double t = is_null_ref(guess) ? -bs3_curve_intcurve_invert(p, ic, NULL_REF)
                                      : -bs3_curve_intcurve_invert(p, ic, parameter(-(double)guess));
        // On a closed curve both range ends are one point, and negation turns the spline's start
        // into the end. Spline range 0 to 1 is -1 to 0 here; an answer of 0 becomes -1.
        interval const range = c.param_range();
        if (ic.cur() && bs3_curve_closed(ic.cur()) && t == range.end_pt())
            t = range.start_pt();
        return t;
    }
    if (c.type() == ellipse_kind)
        return ellipse_param(static_cast<ellipse const &>(c), p);
    return c.param(p, guess);
}

zk_offset_curve_interp::zk_offset_curve_interp(intcurve const *c, pcurve const *pc, surface const *sf,
                                               surface const *off, double d, int n, double *params, position *points,
                                               vector *tangents, par_pos *uvs, double fitol)
    : curve_interp(n, points, tangents, fitol, off ? 1 : 0), original_curve(c), original_pcurve(pc),
      face_surface(sf), offset_distance(d) {
    // The base was told of one surface or none; slot 0 is filled just when off is given.
    set_params(params);
    if (off)
        set_surface(0, off, uvs);
}

zk_offset_curve_interp::~zk_offset_curve_interp() = default;

void zk_offset_curve_interp::true_point(double, point_data &pd) const {
    bool const has_uv = pd.nsurf > 0 && pd.uv != nullptr;
    position foot;
    if (has_uv)
        face_surface->point_perp(pd.point, foot, pd.uv[0]);
    else
        face_surface->point_perp(pd.point, foot);
    // Inverted in two steps. The trial point is about d away from the original curve, so its foot
    // on the face gives the first parameter, which then guides the inversion of the point itself.
    double const s0 = curve_param(*original_curve, foot, NULL_REF);
    double const s = curve_param(*original_curve, pd.point, parameter(s0));
    position const p = original_curve->eval_position(s);
    position q;
    vector dq;
    zk_offset_pos_tan(original_curve, original_pcurve, face_surface, p, s, offset_distance, q, dq);
    pd.param = s;
    pd.point = q;
    pd.magnitude = dq.len();
    // A zero derivative has no direction; the one already in pd is kept.
    if (pd.magnitude > 0.0)
        pd.direction = normalise(dq);
    // The point has moved, so its parameters on the offset surface are found again, starting from
    // the old ones.
    if (has_uv && surf_data[0].surf) {
        position on_off;
        par_pos actual;
        surf_data[0].surf->point_perp(q, on_off, pd.uv[0], actual);
        pd.uv[0] = actual;
    }
}

int_cur *zk_offset_curve_interp::make_int_cur() {
    surface const *off = surf_data[0].surf;
    bs3_curve bs = obj_data.bs();
    bs2_curve pbs = surf_data[0].bs();
    // The larger tolerance is recorded: with 0.002 from the fit data and 0.001 asked for, the
    // curve carries 0.002.
    double const tol = obj_data.fitol() > fitol() ? obj_data.fitol() : fitol();
    if (off == nullptr)
        return new surf_int_cur(bs, tol, NULL_REF, pbs, 1, NULL_REF);
    return new surf_int_cur(bs, tol, *off, pbs, 1, NULL_REF);
}
