/*
 * Recognises sections whose skin is a simple surface and builds that surface's face instead of a
 * spline: a plane from wires or curves, or a cone, cylinder, sphere or torus from curves.
 * zk_skin_simplify_planar works on copies of wire bodies and answers a body; zk_skin_simplify
 * sorts the curves into open and closed first and answers a bare face. Both answer 0 with a null
 * result when no such surface fits. A null side curve stands for a side shrunk to a point. The
 * plane tests also serve the net simplifier.
 */
#include "lofter/skin_simplify.h"

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/geomhusk/plane_fitting.h"
#include "kernel/geomhusk/wire_plane.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/savres/copy_body.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/face_plane.h"
#include "lofter/stripe_join.h"
#include "lofter/wire_align.h"
#include "lofter/wire_utils.h"
#include "outside/buildkit/analytic_faces.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

constexpr double pi = 3.1415926535898;
constexpr double two_pi = 6.2831853071796;
constexpr double half_pi = 1.5707963267949;

// The type() values that decide which cast is valid: a curve is treated as a straight, an ellipse
// or a degenerate curve on the strength of these numbers.
constexpr int straight_kind = 1, ellipse_kind = 2, point_kind = 3;

curve const &or_null(curve const *c) { return c ? *c : static_cast<curve const &>(NULL_REF); }

// The cast is unchecked, so type() must have answered ellipse_kind before. A circle is an ellipse
// whose radius_ratio is 1.
ellipse const &ell(curve const *c) { return *static_cast<ellipse const *>(c); }

// An angle from angle_between brought into [0, 2 pi].
double into_turn(double a) {
    // One turn at most is taken off or added, which is enough for inputs from -2 pi to 4 pi: -1
    // becomes about 5.283. 2 pi itself stays 2 pi and does not become 0.
    if (a > two_pi)
        a -= two_pi;
    if (a < 0.0)
        a += two_pi;
    return a;
}

// The side curve through the points (at least two).
curve *side_curve(std::vector<position> const &pts) {
    int const n = (int)pts.size();
    // Fewer than two points mean that the sections share this end; the null curve is passed on as
    // a degenerate side.
    if (n < 2)
        return nullptr;
    if (zk_points_collinear(n, pts.data()))
        return new straight(pts.front(), normalise(pts.back() - pts.front()), 1.0);
    double achieved = 0.0;
    bs3_curve bs = bs3_curve_interp(n, pts.data(), NULL_REF, NULL_REF, resfit, achieved);
    if (bs == nullptr)
        return nullptr;
    return new intcurve(bs, 0.0);
}

// Drops a point within resabs of the one kept before it. Sections that share an end so leave a
// single point, and neighbouring points stay far enough apart to give zk_points_collinear a
// direction.
void add_point(std::vector<position> &list, position const &p) {
    if (list.empty() || (p - list.back()).len() > resabs)
        list.push_back(p);
}

void side_curves_from(std::vector<position> const &starts, std::vector<position> const &ends, curve *&start_side,
                      curve *&end_side) {
    start_side = end_side = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        start_side = side_curve(starts);
        end_side = side_curve(ends);
    // Runs on failure. Both pointers are nulled after the delete because the callers delete them
    // again in their own cleanup.
    EXCEPTION_CATCH(false)
        delete start_side;
        delete end_side;
        start_side = end_side = nullptr;
    EXCEPTION_END
}

}  // namespace

int zk_wire_in_plane(WIRE *w, plane const &P) {
    position r;
    unit_vector n;
    if (!is_planar_wire(w, r, n, 1))
        return false;
    position lp;
    unit_vector ld;
    int is_point = 0;
    // A straight wire lies in many planes, so the normal found for it proves nothing and its two
    // ends are tested instead. A curved wire has one plane, whose root and normal must agree with
    // P.
    if (is_linear_wire(w, lp, ld, is_point)) {
        if (is_point && !P.test_point_tol(r, resabs, NULL_REF, NULL_REF))
            return false;
        position s, e;
        zk_find_start_and_end_of_wire(w, s, e);
        return P.test_point_tol(s, resabs, NULL_REF, NULL_REF) && P.test_point_tol(e, resabs, NULL_REF, NULL_REF);
    }
    return P.test_point_tol(r, resabs, NULL_REF, NULL_REF) && same_vector(n, P.normal, resabs);
}

int zk_points_collinear(int n, position const *pts) {
    if (n <= 2)
        return 1;
    // The line is drawn through the first two points, which must therefore differ; the rest are
    // tested against it.
    straight const line(pts[0], normalise(pts[1] - pts[0]), 1.0);
    for (int i = 2; i < n; ++i)
        if (!line.test_point_tol(pts[i], resabs, NULL_REF, NULL_REF))
            return 0;
    return 1;
}

void zk_skin_side_curves(int n, WIRE **wires, curve *&start_side, curve *&end_side) {
    std::vector<position> starts, ends;
    for (int i = 0; i < n; ++i) {
        position s, e;
        zk_find_start_and_end_of_wire(wires[i], s, e);
        add_point(starts, s);
        add_point(ends, e);
    }
    side_curves_from(starts, ends, start_side, end_side);
}

void zk_skin_side_curves(int n, curve **curves, curve *&start_side, curve *&end_side) {
    std::vector<position> starts, ends;
    for (int i = 0; i < n; ++i) {
        interval const r = curves[i]->param_range();
        add_point(starts, curves[i]->eval_position(r.start_pt()));
        add_point(ends, curves[i]->eval_position(r.end_pt()));
    }
    side_curves_from(starts, ends, start_side, end_side);
}

int zk_plane_through_three_points(position p0, position p1, position p2, position &root, unit_vector &normal) {
    // Between vectors * is the cross product and % the dot product. The length is twice the
    // triangle's area, near zero for collinear points. (0,0,0), (3,0,0), (0,3,0) give the cross
    // product (0,0,9), the root (1,1,0) and the normal (0,0,1).
    vector const cross = (p1 - p0) * (p2 - p0);
    if (cross.len() < resabs)
        return 0;
    root = position((p0.x() + p1.x() + p2.x()) / 3.0, (p0.y() + p1.y() + p2.y()) / 3.0,
                    (p0.z() + p1.z() + p2.z()) / 3.0);
    normal = normalise(cross);
    return 1;
}

int zk_wires_common_plane(int n, WIRE **wires, position &root, unit_vector &normal) {
    if (n < 2)
        return 0;
    // root and normal serve as scratch here and are overwritten at the end, so they mean something
    // only when the answer is 1.
    for (int i = 0; i < n; ++i)
        if (!zk_degenerate_wire(wires[i]) && !is_planar_wire(wires[i], root, normal, 1))
            return 0;
    int k = 0;
    position p;
    unit_vector d;
    int is_point = 0;
    // Sections on one line span no plane, so the search looks for the first wire that leaves the
    // line of wire 0. If wires 0 and 1 lie on the x axis and wire 2 runs beside it, k becomes 1
    // and the points come from wires 1 and 2. If all stay on the line, k stays 0 and the collinear
    // points give 0 below.
    if (!zk_degenerate_wire(wires[0]) && n > 2 && is_linear_wire(wires[0], p, d, is_point)) {
        straight const L(p, d, 1.0);
        for (int j = 1; j < n; ++j) {
            position pj;
            unit_vector dj;
            int pt = 0;
            if (!is_linear_wire(wires[j], pj, dj, pt) || !L.test_point_tol(pj, resabs, NULL_REF, NULL_REF) ||
                !same_vector(dj, d, resabs)) {
                k = j - 1;
                break;
            }
        }
    }
    position s, e, s1, e1;
    zk_find_start_and_end_of_wire(wires[k], s, e);
    zk_find_start_and_end_of_wire(wires[k + 1], s1, e1);
    // Normally both ends of wire k and the start of the next. A degenerate wire k yields one
    // point, so the next wire has to supply two.
    position a = s, b = e, c = s1;
    if (zk_degenerate_wire(wires[k])) {
        b = s1;
        c = e1;
    } else if (zk_degenerate_wire(wires[k + 1]) || same_point(s1, s, resabs) || same_point(s1, e, resabs)) {
        // s' on an end of wire k would make the three points collinear.
        c = e1;
    }
    return zk_plane_through_three_points(a, b, c, root, normal);
}

BODY *zk_make_planar_skin_body(int n, WIRE **wires, plane const &pl) {
    curve *start_side = nullptr, *end_side = nullptr;
    FACE *face = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_skin_side_curves(n, wires, start_side, end_side);
        // The boundary is the first section, the last section and the two sides. The point flags
        // come in the other order, sides before sections.
        face = zk_make_face_plane(pl, *wires[0], *wires[n - 1], or_null(start_side),
                                  or_null(end_side), start_side == nullptr, end_side == nullptr,
                                  zk_degenerate_wire(wires[0]), zk_degenerate_wire(wires[n - 1]));
    EXCEPTION_CATCH(true)
        delete start_side;
        delete end_side;
    EXCEPTION_END
    if (face == nullptr)
        return nullptr;
    return new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
}

int zk_skin_simplify_planar(int num_wires, BODY **wires, BODY *&body, int align) {
    body = nullptr;
    BODY **copies = nullptr;
    WIRE **work = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copies = new BODY *[num_wires > 0 ? num_wires : 1]();
        work = new WIRE *[num_wires > 0 ? num_wires : 1]();
        bool ok = num_wires >= 2;
        for (int i = 0; i < num_wires; ++i) {
            copies[i] = copy_body_from_body(wires[i]);
            change_body_trans(copies[i], nullptr, 0);
            work[i] = zk_wire_of_body(copies[i]);
            int const degenerate = zk_degenerate_wire(work[i]);
            if (degenerate || !closed_wire(work[i])) {
                if (!degenerate)
                    zk_fixup_wire(work[i]);
            } else {
                ok = false;
            }
        }
        // The side curves join starts to starts and ends to ends, so the sections have to run the
        // same way before the body is made.
        if (ok && align)
            zk_skin_align_open_wires(num_wires, work);
        position root;
        unit_vector normal;
        if (ok)
            ok = zk_wires_common_plane(num_wires, work, root, normal) != 0;
        if (ok) {
            plane P(root, normal);
            for (int i = 1; i < num_wires && ok; ++i)
                ok = zk_wire_in_plane(work[i], P);
            // Sections on one another bound no region of the plane: the general skin refuses them.
            for (int j = 1; j < num_wires && ok; ++j)
                for (int i = 0; i < j && ok; ++i)
                    ok = !stripe_wires_coincide(work[i], work[j]);
            if (ok) {
                // Turned only now, because the wire tests above compare the wires' normals with
                // the unturned one.
                P.normal = -P.normal;
                body = zk_make_planar_skin_body(num_wires, work, P);
            }
        }
    EXCEPTION_CATCH(true)
        // The face holds copies of the sections' edges: the working copies go in every case.
        if (copies)
            for (int i = 0; i < num_wires; ++i)
                if (copies[i])
                    del_entity(copies[i]);
        delete[] copies;
        delete[] work;
    EXCEPTION_END
    return body != nullptr;
}

// Answers 1 when the curves are open, 2 when they are closed, and 0 when they are mixed or there
// are none but points. Points fit either class: a point and a full circle give 2.
int zk_curves_closure(int n, curve **curves) {
    int cls = -1;
    for (int i = 0; i < n; ++i) {
        if (curves[i]->type() == point_kind)
            continue;
        int const here = curves[i]->closed() ? 2 : 1;
        if (cls == -1)
            cls = here;
        else if (cls != here)
            return 0;
    }
    return cls == -1 ? 0 : cls;
}

int zk_curves_plane(int n, curve **curves, position &root, unit_vector &normal) {
    // The slots start null so that the cleanup can delete the whole list even when making a
    // wrapper fails half way.
    std::vector<bounded_curve *> bcs(n, nullptr);
    int found = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (int i = 0; i < n; ++i) {
            curve *c = curves[i];
            interval const r = c->param_range();
            double const t0 = r.start_pt(), t1 = r.end_pt();
            switch (c->type()) {
            case point_kind:
                bcs[i] = new bounded_point(*static_cast<degenerate_curve *>(c));
                break;
            case straight_kind:
                bcs[i] = new bounded_line(*static_cast<straight *>(c), t0, t1);
                break;
            case ellipse_kind: {
                ellipse const &e = ell(c);
                bcs[i] = new bounded_arc(e.centre, e.normal, e.major_axis, e.radius_ratio, t0, t1);
                break;
            }
            default:
                bcs[i] = new bounded_curve(c, t0, t1);
            }
        }
        found = get_plane_from_curves(n, bcs.data(), root, normal);
    EXCEPTION_CATCH(true)
        for (bounded_curve *b : bcs)
            delete b;
    EXCEPTION_END
    return found;
}

FACE *zk_make_planar_skin_face(int n, curve **curves, plane const &pl) {
    curve *start_side = nullptr, *end_side = nullptr;
    FACE *face = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_skin_side_curves(n, curves, start_side, end_side);
        face = zk_make_face_plane(pl, *curves[0], *curves[n - 1], or_null(start_side),
                                  or_null(end_side), start_side == nullptr, end_side == nullptr,
                                  curves[0]->type() == point_kind, curves[n - 1]->type() == point_kind);
    EXCEPTION_CATCH(true)
        delete start_side;
        delete end_side;
    EXCEPTION_END
    return face;
}

// The flags are cleared, never set, in this routine, so with no curves they come back as
// constructed. The curves must be ellipses. Sizes and ratios are compared exactly, positions and
// directions within resabs.
ellipse_section_props zk_ellipse_section_properties(int n, curve **curves) {
    ellipse_section_props p;
    if (n < 1)
        return p;
    ellipse const &e0 = ell(curves[0]);
    double const r0 = e0.major_axis.len();
    straight const axis(e0.centre, e0.normal, 1.0);
    unit_vector const m0 = normalise(e0.major_axis);
    // Starts at curve 0, although that is the reference, because its own shape must count for the
    // circle flags.
    for (int i = 0; i < n; ++i) {
        ellipse const &e = ell(curves[i]);
        bool const circle = e.radius_ratio == 1.0;
        if (circle)
            p.no_circles = 0;
        else
            p.all_circles = 0;
        if (!circle || e.major_axis.len() != r0)
            p.equal_circles = 0;
        if (e.radius_ratio != e0.radius_ratio || e.major_axis.len() != r0)
            p.same_ellipses = 0;
        // Asks whether the centre lies on the first section's axis and nothing about tilt, which
        // is why callers that need a cone ask for parallel as well.
        if (!axis.test_point_tol(e.centre, resabs, NULL_REF, NULL_REF))
            p.coaxial = 0;
        if (!same_point(e.centre, e0.centre, resabs))
            p.concentric = 0;
        if (!same_vector(e.normal, e0.normal, resabs))
            p.parallel = 0;
        if (!same_vector(normalise(e.major_axis), m0, resabs))
            p.aligned = 0;
    }
    return p;
}

int zk_sections_constant_slope(int n, curve **curves) {
    if (n <= 2)
        return 1;
    ellipse const &first = ell(curves[0]), &last = ell(curves[n - 1]);
    double const h = (first.centre - last.centre).len();
    if (h < resabs)
        return 0;
    // The slope is the angle at which the major radius grows per distance between centres. Radii
    // 1, 2, 3 at heights 0, 1, 2 give 45 degrees overall and at both steps. Radii 1, 2, 4 give
    // about 56 degrees overall but 45 at the first step, so the answer is 0.
    double const overall = atan((last.major_axis.len() - first.major_axis.len()) / h);
    for (int k = 0; k + 1 < n; ++k) {
        ellipse const &a = ell(curves[k]), &b = ell(curves[k + 1]);
        double const d = (a.centre - b.centre).len();
        // Coincident centres have no slope to compare.
        if (d < resabs)
            return 0;
        if (fabs(atan((b.major_axis.len() - a.major_axis.len()) / d) - overall) > resnor)
            return 0;
    }
    return 1;
}

FACE *zk_make_cone_face(int n, curve **curves) {
    ellipse const &e0 = ell(curves[0]), &el = ell(curves[n - 1]);
    double const h = (e0.centre - el.centre).len();
    if (h < resabs)
        return nullptr;
    unit_vector const axis = normalise(el.centre - e0.centre);
    // Positive when the sections widen towards the last one: radii 1 and 3 with centres 2 apart
    // give 45 degrees. Equal radii give 0, so sine 0 and cosine 1, which is a cylinder.
    double const a = atan((el.major_axis.len() - e0.major_axis.len()) / h);
    return make_cnface(e0.centre, axis, e0.major_axis, e0.radius_ratio, sin(a), cos(a), degrees_to_radians(0.0),
                       degrees_to_radians(360.0), h);
}

FACE *zk_make_apex_cone_face(curve const &c, position const &apex) {
    ellipse const &e = ell(&c);
    double const h = (e.centre - apex).len();
    if (h < resabs)
        return nullptr;
    unit_vector const axis = normalise(apex - e.centre);
    // The base is the section and the axis points to the apex, where the radius is 0, so the angle
    // is negative: radius 2 at height 2 gives -45 degrees.
    double const a = atan((0.0 - e.major_axis.len()) / h);
    return make_cnface(e.centre, axis, e.major_axis, e.radius_ratio, sin(a), cos(a), degrees_to_radians(0.0),
                       degrees_to_radians(360.0), h);
}

FACE *zk_make_sphere_face(int n, curve **curves) {
    ellipse const &e0 = ell(curves[0]);
    interval const r = curves[0]->param_range();
    double const t0 = r.start_pt(), t1 = r.end_pt();
    double const R = e0.major_axis.len() * e0.radius_ratio;
    double const tm = t0 + (t1 - t0) / 2.0;
    // An arc through the mid-points of three sections gives the axis about which they turn. One
    // parameter serves all of them because the caller has checked that their ranges agree.
    position const m0 = curves[0]->eval_position(tm), m1 = curves[1]->eval_position(tm),
                   ml = curves[n - 1]->eval_position(tm);
    std::unique_ptr<bounded_arc> arc(new bounded_arc(m0, m1, ml, 1));
    unit_vector const pole = arc->get_normal();
    unit_vector const d0 = normalise(m0 - e0.centre), dl = normalise(ml - e0.centre);
    // The longitude between the two, measured square to the pole (the mid-points lie off the
    // equator, where angle_between would give a smaller angle).
    vector const f0 = d0 - (d0 % pole) * pole, fl = dl - (dl % pole) * pole;
    double const angle = into_turn(angle_between(f0, fl, pole));
    // The arc's angular length is taken back from half pi: sections from 0 to pi/3 give pi/6 to
    // pi/2.
    return make_spface(e0.centre, R, d0, pole, half_pi - (t1 - t0), half_pi, 0.0, angle);
}

int zk_circles_on_torus(int minimize_twist, int n, curve **curves) {
    // The centres of the first, second and last section fix the ring, so at least three sections
    // are needed.
    std::unique_ptr<bounded_arc> A(new bounded_arc(ell(curves[0]).centre, ell(curves[1]).centre,
                                                   ell(curves[n - 1]).centre, 1));
    position const O = A->get_center();
    unit_vector const N = A->get_normal();
    double const radius = A->get_radius();
    for (int k = 2; k < n; ++k)
        if (fabs((ell(curves[k]).centre - O).len() - radius) > resabs)
            return 0;
    for (int k = 0; k < n; ++k) {
        ellipse const &e = ell(curves[k]);
        // N crossed with the direction to the centre is the ring's tangent there, and the circle's
        // normal must lie along it, either way round. A centre off the ring's plane shortens the
        // cross product and fails here too.
        if (fabs(fabs((N * normalise(e.centre - O)) % e.normal) - 1.0) > resabs)
            return 0;
    }
    // When twist is not to be minimised, the major axes must stand at one angle to N in all
    // sections, as they do on an untwisted ring.
    if (minimize_twist == 0) {
        double first = 0.0;
        for (int k = 0; k < n; ++k) {
            ellipse const &e = ell(curves[k]);
            double const a = into_turn(angle_between(normalise(e.major_axis), N, e.normal));
            if (k == 0)
                first = a;
            else if (fabs(a - first) > resnor)
                return 0;
        }
    }
    return 1;
}

FACE *zk_make_torus_face(int n, curve **curves) {
    ellipse const &e0 = ell(curves[0]);
    std::unique_ptr<bounded_arc> A(new bounded_arc(e0.centre, ell(curves[1]).centre, ell(curves[n - 1]).centre, 1));
    position const O = A->get_center();
    unit_vector const N = A->get_normal();
    double const major = A->get_radius(), minor = e0.major_axis.len() * e0.radius_ratio;
    unit_vector const axis = -N;
    position const p0 = curves[0]->eval_position(curves[0]->param_range().start_pt());
    // If the last centre lies a quarter turn about N from the arc's major axis, the angle about
    // the opposite axis is 3 pi/2 and the sweep becomes -pi/2.
    double const angle =
        into_turn(angle_between(normalise(A->get_major_axis()), normalise(ell(curves[n - 1]).centre - O), axis));
    // The sections run from c_0 through c_1 to c_last anticlockwise about N, that is clockwise
    // about the axis: the face sweeps back from 0 so that it holds them, not the rest of the ring.
    double const sweep = angle > 0.0 ? angle - two_pi : angle;
    return make_trface(O, axis, major, minor, p0, pi, -pi, 0.0, sweep);
}

int zk_skin_simplify(int num_curves, curve **curves, FACE *&face, int minimize_twist) {
    face = nullptr;
    int const n = num_curves;
    if (n < 2 || curves == nullptr)
        return 0;
    auto all_ellipses = [&] {
        for (int i = 0; i < n; ++i)
            if (curves[i]->type() != ellipse_kind)
                return false;
        return true;
    };
    switch (zk_curves_closure(n, curves)) {
    case 1: {
        position root;
        unit_vector normal;
        // The plane is tried first, so flat sections do not reach the sphere test even when they
        // are arcs.
        if (zk_curves_plane(n, curves, root, normal)) {
            face = zk_make_planar_skin_face(n, curves, plane(root, normal));
        } else if (all_ellipses()) {
            ellipse_section_props const p = zk_ellipse_section_properties(n, curves);
            bool same_range = true;
            interval const r0 = curves[0]->param_range();
            for (int i = 1; i < n && same_range; ++i) {
                interval const r = curves[i]->param_range();
                same_range = fabs(r.start_pt() - r0.start_pt()) <= resabs && fabs(r.end_pt() - r0.end_pt()) <= resabs;
            }
            // The sphere is built from the range of the first section and an arc through three
            // mid-points, hence the equal ranges and at least three sections.
            if (n > 2 && p.equal_circles && p.concentric && same_range)
                face = zk_make_sphere_face(n, curves);
        }
        break;
    }
    case 2: {
        auto on_axis = [](curve const *e, curve const *pt) {
            ellipse const &el = ell(e);
            straight const axis(el.centre, el.normal, 1.0);
            return axis.test_point_tol(pt->eval_position(0.0), resabs, NULL_REF, NULL_REF) != 0;
        };
        // A section and a point make a full cone when the point lies on the section's axis. The
        // point may come first or last; its parameter does not matter, so 0 is used.
        if (n == 2 && curves[0]->type() == ellipse_kind && curves[1]->type() == point_kind) {
            if (on_axis(curves[0], curves[1]))
                face = zk_make_apex_cone_face(*curves[0], curves[1]->eval_position(0.0));
        } else if (n == 2 && curves[0]->type() == point_kind && curves[1]->type() == ellipse_kind) {
            if (on_axis(curves[1], curves[0]))
                face = zk_make_apex_cone_face(*curves[1], curves[0]->eval_position(0.0));
        } else if (all_ellipses()) {
            ellipse_section_props const p = zk_ellipse_section_properties(n, curves);
            // Circles look the same however they are turned, so their major axes must agree only
            // when twist is not minimised.
            bool const twist_ok = minimize_twist || p.aligned;
            // From the most to the least special: equal circles make a cylinder, equal ellipses an
            // elliptic one, and other sections a cone if their radii change at one slope. Ellipses
            // need aligned axes whatever minimize_twist says. Equal circles that are tilted to one
            // another are left for the torus.
            if (p.equal_circles && p.coaxial && p.parallel && twist_ok)
                face = zk_make_cone_face(n, curves);
            else if (p.same_ellipses && p.coaxial && p.parallel && p.aligned)
                face = zk_make_cone_face(n, curves);
            else if (p.all_circles && p.coaxial && p.parallel && twist_ok)
                face = zk_sections_constant_slope(n, curves) ? zk_make_cone_face(n, curves) : nullptr;
            else if (p.no_circles && p.coaxial && p.parallel && p.aligned)
                face = zk_sections_constant_slope(n, curves) ? zk_make_cone_face(n, curves) : nullptr;
            else if (n > 2 && p.equal_circles && !p.parallel && zk_circles_on_torus(minimize_twist, n, curves))
                face = zk_make_torus_face(n, curves);
        }
        break;
    }
    default:
        break;
    }
    // A builder may also decline with a null face, which counts as not simplified.
    return face != nullptr;
}
