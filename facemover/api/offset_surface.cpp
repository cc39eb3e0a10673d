/*
 * Builds a new surface a signed distance d along the normal of a given one, or returns null when
 * the offset would collapse. A switch on the surface type picks the rule. Planes, spheres, tori
 * and circular cones get a fresh surface of the same kind with moved or resized data, while
 * elliptical cones and splines in general are wrapped in a procedural offset. A rolling-ball blend
 * that is singular at an end is rebuilt from its supports, which go back through the same switch.
 */
#include "facemover/api/offset_surface.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "facemover/api/lop_pipes.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

closed_forms u_closure_of(surface const &s) {
    return s.periodic_u() ? CLOSURE_PERIODIC : s.closed_u() ? CLOSURE_CLOSED : CLOSURE_OPEN;
}
closed_forms v_closure_of(surface const &s) {
    return s.periodic_v() ? CLOSURE_PERIODIC : s.closed_v() ? CLOSURE_CLOSED : CLOSURE_OPEN;
}

// A new spline over the offset of s; an offset surface offset back gives its progenitor.
surface *general_offset(spline const &s, double d) {
    // The type name makes the static_cast below valid. An inner offset of 2 with d = -2 sums to 0,
    // so a copy of the progenitor replaces two nested offsets.
    if (strcmp(s.type_name(), "offsur-spline") == 0) {
        off_spl_sur const *inner = static_cast<off_spl_sur const *>(s.get_spl_sur());
        if (inner != nullptr && inner->get_progenitor() != nullptr &&
            fabs(inner->get_offset_distance() + d) < resabs)
            return inner->get_progenitor()->copy_surf();
    }
    return new spline(new off_spl_sur(s, d, nullptr));
}

// The rolling-ball blend made again between its supports offset, its offsets grown by d: exact
// where the procedural offset would be singular at an end. Null when a support cannot be
// offset or no spine is found between them.
surface *rebuild_rb_blend(spline const &s, rb_blend_spl_sur const &rb, box const *b, double d, int reversed) {
    closed_forms const uc = u_closure_of(s), vc = v_closure_of(s);
    int const flip = s.reversed() != reversed;
    // Each support moves by -dl while its blend offset changes by dl, so the two cancel and the
    // ball's centre keeps its place. With flip 0, a left offset of 3 and d = 1, dl is -1: the
    // support moves by 1 and lo becomes 2.
    double const dl = flip == (rb.left_off() > 0.0) ? d : -d;
    double const dr = flip == (rb.right_off() > 0.0) ? d : -d;
    double const lo = rb.left_off() + dl, ro = rb.right_off() + dr;
    surface const *ls = rb.left_sup()->support_surf(), *rs = rb.right_sup()->support_surf();
    std::unique_ptr<surface> left(lop_offset_surface(ls, b, -dl, reversed));
    if (!left)
        return nullptr;
    std::unique_ptr<surface> right(lop_offset_surface(rs, b, -dr, reversed));
    if (!right)
        return nullptr;
    curve const *def = rb.defining_curve();
    if (def == nullptr)
        return nullptr;
    std::unique_ptr<rb_blend_spl_sur> blend;
    // With a defining curve that is not an intcurve and two supports that are not parametric, the
    // old spine and its v range serve unchanged, since the ball's centre has not moved.
    if (!CUR_is_intcurve(*def) && !ls->parametric() && !rs->parametric()) {
        blend.reset(new rb_blend_spl_sur(*left, *right, nullptr, nullptr, *def, s.param_range_v(), lo, ro, uc, vc));
    } else {
        // The spine is found again between the new supports, traced from the old one's middle
        // within the blend's box grown by its offset.
        double const t = s.param_range_v().mid_pt();
        position P = def->eval_position(t);
        unit_vector T = def->eval_direction(t);
        double const g = fabs(rb.left_off());
        box const bb = s.bound(s.param_range());
        box const grown(bb.low() - vector(g, g, g), bb.high() + vector(g, g, g));
        std::unique_ptr<SURFACE, void (*)(SURFACE *)> const L(make_surface(*left), [](SURFACE *e) { e->remove(); }),
            R(make_surface(*right), [](SURFACE *e) { e->remove(); });
        // These adds are paired with the remove in the deleters, which runs on each way out of
        // this branch, including the return without a spine.
        L->add();
        R->add();
        pcurve *lpc = nullptr, *rpc = nullptr;
        bs2_curve lbs2 = nullptr, rbs2 = nullptr;
        std::unique_ptr<curve> const spine(compute_new_spine(L.get(), R.get(), lo, ro, grown, P, T, lpc, rpc, lbs2, rbs2));
        std::unique_ptr<pcurve> const lp(lpc), rp(rpc);
        // The guards hold the addresses of the two locals, not heap memory, and outlive the
        // constructor call below that still reads lbs2 and rbs2.
        std::unique_ptr<bs2_curve, void (*)(bs2_curve *)> const lb(&lbs2, [](bs2_curve *c) { bs2_curve_delete(*c); }),
            rb2(&rbs2, [](bs2_curve *c) { bs2_curve_delete(*c); });
        if (!spine)
            return nullptr;
        blend.reset(new rb_blend_spl_sur(*left, *right, lbs2, rbs2, *spine, spine->param_range(), lo, ro, uc, vc));
    }
    left.reset();
    right.reset();
    double const mid = blend->v_range_of().mid_pt();
    blend->make_approximating_surface(-1.0, NULL_REF, mid, NULL_REF);
    std::unique_ptr<spline> out(new spline(blend.release()));
    // The new spline is made from the blend alone, so a reversed input has to be turned again to
    // keep its normal side.
    if (s.reversed())
        out->negate();
    return out.release();
}

}  // namespace

surface *lop_offset_face_surface(FACE *face, box const &b, double d) {
    if (face->geometry() == nullptr)
        return nullptr;
    surface &s = face->geometry()->equation_for_update();
    // Limiting comes before the offset because the cone and blend rules read the parameter range
    // to find the ends they test.
    s.limit(s.param_range(get_face_box(face)));
    return lop_offset_surface(&s, &b, d, face->sense() ? 1 : 0);
}

// The type numbers decide the static_casts, so each case has to match its class. A tiny nonzero d
// still goes through the refusal tests.
surface *lop_offset_surface(surface const *s, box const *b, double d, int reversed) {
    if (s == nullptr)
        return nullptr;
    if (d == 0.0)
        return s->copy_surf();
    switch (s->type()) {
    case 1:
        return lop_offset_plane(static_cast<plane const &>(*s), d);
    case 2:
        return lop_offset_cone(static_cast<cone const &>(*s), b, d);
    case 3:
        return lop_offset_sphere(static_cast<sphere const &>(*s), d);
    case 4:
        return lop_offset_torus(static_cast<torus const &>(*s), d);
    case 10:
        return lop_offset_spline(*s, b, d, reversed);
    default:
        return nullptr;
    }
}

surface *lop_offset_plane(plane const &p, double d) {
    plane *out = new plane(p.root_point + d * p.normal, p.normal);
    // Carrying these two over keeps the parametrisation: a given (u, v) lands d along the normal
    // from where it was.
    out->u_deriv = p.u_deriv;
    out->reverse_v = p.reverse_v;
    return out;
}

// The radius is signed, and a change of sign means the offset went through the centre. For r = 5,
// d = -3 gives 2 and passes; d = -5 gives 0 and d = -7 gives -2, both refused.
surface *lop_offset_sphere(sphere const &s, double d) {
    double const r = s.radius, r2 = r + d;
    if (fabs(r2) <= resabs || r * r2 <= 0.0)
        return nullptr;
    return new sphere(s.centre, r2);
}

surface *lop_offset_torus(torus const &t, double d) {
    double const R = t.major_radius, r = t.minor_radius, r2 = r + d;
    if (fabs(r2) <= resabs || r * r2 <= 0.0)
        return nullptr;
    // The new tube, or the old one, touching the axis.
    if (fabs(fabs(r2) - fabs(R)) <= resabs || fabs(fabs(r) - fabs(R)) <= resabs)
        return nullptr;
    // The tube may not pass from clear of the axis to crossing it, or back. With R = 10 and r = 3,
    // d = 6 gives 7 * 1 and passes, while d = 8 gives 7 * -1 and is refused.
    if ((R - r) * (R - r2) <= 0.0)
        return nullptr;
    return new torus(t.centre, t.normal, R, r2);
}

surface *lop_offset_cone(cone const &c, box const *b, double d) {
    box const &region = b != nullptr ? *b : null_ref_object<box>();
    double const sine = c.sine_angle, cosine = c.cosine_angle;
    if (!c.circular()) {
        // The smallest radius of curvature of the cross-section at the end the offset narrows.
        int const f = sine * cosine > 0.0 ? 1 : 0;
        interval const ur = c.param_range(region).u_range();
        double const u = f == c.reverse_u ? ur.end_pt() : ur.start_pt();
        // Stays 0 when that end is unbounded or its section is not an ellipse, and then any offset
        // to the narrowing side is refused.
        double k = 0.0;
        if (f == c.reverse_u ? ur.bounded_above() : ur.bounded_below()) {
            std::unique_ptr<curve> section(c.v_param_line(u));
            if (ellipse const *e = dynamic_cast<ellipse const *>(section.get())) {
                double const a = e->major_axis.len(), bb = a * e->radius_ratio;
                if (a < resabs)
                    return nullptr;
                // The tightest radius of an ellipse is minor squared over major: half-axes 4 and 2
                // give 1, so a cone that is not hollow refuses d = -1 and below.
                k = bb * bb / a;
            }
        }
        if ((d <= -k && !c.hollow()) || (d >= k && c.hollow()))
            return nullptr;
        double achieved = 0.0;
        bs3_surface bs = bs3_surface_make_sur(c, region, 0.0, achieved);
        if (bs == nullptr)
            return nullptr;
        spline exact(bs);
        // The fit's own normal may face the other way: the offset follows the cone's.
        par_box const fitted = exact.param_range();
        par_pos const mid(fitted.u_range().mid_pt(), fitted.v_range().mid_pt());
        if (exact.eval_normal(mid) % c.point_normal(exact.eval_position(mid)) < 0.0)
            exact.negate();
        return new spline(new off_spl_sur(exact, d, nullptr));
    }
    ellipse const &base = c.base;
    if (c.cylinder()) {
        vector const M = base.major_axis;
        // The normal's direction already tells solid from hollow. With radius 5 and an outward
        // normal, d = 2 gives 7, while d = -7 turns M2 round, the dot product goes negative and
        // the offset is refused.
        unit_vector const N = c.point_normal(base.centre + M);
        vector const M2 = M + d * N;
        if (M2.len() < resabs || M % M2 < 0.0)
            return nullptr;
        cone *out = new cone(base.centre, base.normal, M2, 1.0, sine, cosine);
        out->reverse_u = c.reverse_u;
        return out;
    }
    // A cone's offset is the same cone slid along its axis, by d / sine for the wall to move by d:
    // with sine 0.5, d = 1 shifts the base by 2 against its normal.
    vector const shift = (-d / sine) * base.normal;
    // The product has the sign of the quotient without dividing by a zero cosine.
    if (sine * d * cosine > 0.0) {
        interval const ur = c.param_range_u();
        double rho = 0.0;
        for (int end = 0; end < 2; ++end) {
            if (end == 0 ? !ur.bounded_below() : !ur.bounded_above())
                continue;
            position const P = c.eval_position(par_pos(end == 0 ? ur.start_pt() : ur.end_pt(), 0.0));
            vector const off = P - base.centre;
            double const along = off % base.normal;
            double const far = (off - along * base.normal).len();
            if (far > rho)
                rho = far;
        }
        if (fabs(cosine) * rho < fabs(d))
            return nullptr;
    }
    cone *out = new cone(base.centre + shift, base.normal, base.major_axis, 1.0, sine, cosine);
    out->reverse_u = c.reverse_u;
    return out;
}

surface *lop_offset_spline(surface const &s, box const *b, double d, int reversed) {
    spline const &sp = static_cast<spline const &>(s);
    if (SUR_is_vertex_blend(s))
        return SUR_offset_vertex_blend(s, d);
    if (SUR_is_pipe(s)) {
        // Reversing the spline turns its normal, so the radius changes sign to match d. A radius
        // of 4 accepts d = -3 and refuses -4 and -5.
        double r = static_cast<pipe_spl_sur const *>(sp.get_spl_sur())->pipe_radius();
        if (sp.reversed())
            r = -r;
        if (fabs(r + d) < resabs || (r + d) * r < 0.0)
            return nullptr;
    } else if (SUR_is_var_blend(s)) {
        if (var_blend_spl_sur const *vb = dynamic_cast<var_blend_spl_sur const *>(sp.get_spl_sur())) {
            double r = vb->minimum_radius();
            if (sp.reversed())
                r = -r;
            // A minimum radius of 0 makes the product 0, which the sign test lets by, so the
            // middle test is what refuses a negative d there.
            if (fabs(r + d) < resabs || (fabs(r) < resabs && d < 0.0) || (r + d) * r < 0.0)
                return nullptr;
        }
    } else if (SUR_is_rb_blend(s)) {
        rb_blend_spl_sur const &rb = *static_cast<rb_blend_spl_sur const *>(sp.get_spl_sur());
        // The sign is the opposite of the pipe's: an unreversed blend of radius 3 counts as -3, so
        // d = 2 passes and d = 3 or 5 is refused.
        double const r = sp.reversed() ? fabs(rb.radius()) : -fabs(rb.radius());
        if (fabs(r + d) < resabs || (r + d) * r < 0.0)
            return nullptr;
        interval const vr = sp.param_range_v();
        int const singular = (vr.bounded_below() && sp.singular_v(vr.start_pt())) ||
                             (vr.bounded_above() && sp.singular_v(vr.end_pt()));
        // Without both supports a singular blend still falls to the procedural offset. Once the
        // rebuild is chosen its null is final, with no second try.
        if (rb.left_sup() && rb.right_sup() && rb.left_sup()->support_surf() && rb.right_sup()->support_surf() &&
            singular)
            return rebuild_rb_blend(sp, rb, b, d, reversed);
    }
    return general_offset(sp, d);
}
