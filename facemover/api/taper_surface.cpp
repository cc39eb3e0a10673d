/*
 * Builds the surface a face takes when it is tapered about its meeting with a taper plane, and the
 * surface standing at right angles to a face along an edge. taper_surface picks a builder by
 * surface type: a plane is rotated, a cone gets a new half angle and base, and a spline becomes a
 * swept taper surface, provided lop_surface_ruled_or_swept finds it swept along the plane normal.
 * That classifier treats a cross product near zero as parallel. make_ortho_surface stands apart
 * from this path and takes its orientation from coedge_inward_dir. Intermediate geometry sits in
 * local owners, and no state outlasts a call.
 */
#include "facemover/api/taper_surface.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/taper_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// A parameter curve handed to a surface's constructor, deleted when the owner goes.
struct pc_owner {
    // A reference, so the destructor reads the caller's variable as it stands at that moment; the
    // variable must be declared before the owner and outlive it.
    bs2_curve &c;
    ~pc_owner() {
        if (c)
            bs2_curve_delete(c);
    }
};

bool named(surface const *sf, char const *name) { return strcmp(sf->type_name(), name) == 0; }

taper_spl_sur const *taper_def(surface const *sf) {
    // The dynamic cast gives null for a spline whose definition is not a taper, so callers test
    // the result.
    if (sf->type() != 10)
        return nullptr;
    return dynamic_cast<taper_spl_sur const *>(static_cast<spline const *>(sf)->get_spl_sur());
}

position box_corner(box const &b, int k) {
    // The bits of k choose the high end: 1 for x, 2 for y, 4 for z. So k = 5 gives high x, low y,
    // high z, and 0 to 7 visit each corner once.
    position const lo = b.low(), hi = b.high();
    return position(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(), k & 4 ? hi.z() : lo.z());
}

// A parameter range to sample: an unbounded end is replaced by a finite one so that no
// infinite parameter is evaluated.
interval sample_range(curve const &c) {
    interval r = c.param_range();
    if (r.bounded())
        return r;
    return interval(-1.0, 1.0);
}

// The ruling choice for the draft: u-ruled when b leaves the draft further than a.
edge_taper_type ruling_choice(vector const &a, vector const &b, unit_vector const &draft) {
    // For unit vectors the cross product's length is the sine of the angle between them, so a
    // direction and its opposite count alike. With a at 10 degrees and b at 80 degrees from the
    // draft, 0.98 > 0.17 gives u-ruled; a tie gives v-ruled.
    return (b * draft).len() > (a * draft).len() ? edge_taper_u_ruled : edge_taper_v_ruled;
}

// A straight parameter line's direction, through dir; 0 for any other curve.
int straight_line(curve const *c, unit_vector &dir) {
    // dir is written only on success, which lets param_line_test preload a fallback direction.
    if (c == nullptr || c->type() != 1)
        return 0;
    dir = static_cast<straight const *>(c)->direction;
    return 1;
}

// Samples one line each way at the low end of the other parameter, or at 0 where that range is
// unbounded. A single straight line along the draft is enough for swept; a straight line in one
// direction only makes the surface ruled that way; straight lines in both need the tie-break at
// the middle.
edge_taper_type param_line_test(surface const &sf, unit_vector const &draft) {
    interval const ur = sf.param_range_u(), vr = sf.param_range_v();
    double const ulo = ur.bounded() ? ur.start_pt() : 0.0, vlo = vr.bounded() ? vr.start_pt() : 0.0;
    double const umid = ur.bounded() ? ur.mid_pt() : 0.0, vmid = vr.bounded() ? vr.mid_pt() : 0.0;
    edge_taper_type result = edge_taper_none;
    unit_vector d;
    std::unique_ptr<curve> l1(sf.u_param_line(vlo));
    int const l1_straight = straight_line(l1.get(), d);
    if (l1_straight)
        result = (d * draft).len() < resabs ? edge_taper_swept : edge_taper_u_ruled;
    if (result == edge_taper_swept)
        return result;
    std::unique_ptr<curve> l2(sf.v_param_line(ulo));
    if (!straight_line(l2.get(), d))
        return result;
    if ((d * draft).len() < resabs)
        return edge_taper_swept;
    // Either direction could be the ruling here, so the middle lines decide: the one closer to the
    // draft wins, and a tie goes to v.
    if (result == edge_taper_u_ruled) {
        std::unique_ptr<curve> m1(sf.u_param_line(vmid)), m2(sf.v_param_line(umid));
        unit_vector d1 = d, d2 = d;  // kept when a middle line is not straight
        straight_line(m1.get(), d1);
        straight_line(m2.get(), d2);
        return (d2 * draft).len() > (d1 * draft).len() ? edge_taper_u_ruled : edge_taper_v_ruled;
    }
    return edge_taper_v_ruled;
}

// The four arrays of a B-spline surface's conversion, freed on every path.
struct surface_arrays {
    position *pts = nullptr;
    double *weights = nullptr, *knots_u = nullptr, *knots_v = nullptr;
    ~surface_arrays() {
        delete[] pts;
        delete[] weights;
        delete[] knots_u;
        delete[] knots_v;
    }
};

edge_taper_type control_point_test(surface const *sf, unit_vector const &draft) {
    spl_sur const *def = static_cast<spline const *>(sf)->get_spl_sur();
    bs3_surface bs = def ? def->sur() : nullptr;
    if (bs == nullptr)
        return edge_taper_none;
    // A direction is tested only when its degree is 1, so a surface of higher degree both ways
    // gives none even if its control points line up.
    int const u_lin = bs3_surface_degree_u(bs) == 1, v_lin = bs3_surface_degree_v(bs) == 1;
    if (!u_lin && !v_lin)
        return edge_taper_none;
    surface_arrays a;
    int deg_u, rat_u, form_u, pole_u, num_u, deg_v, rat_v, form_v, pole_v, num_v, nku, nkv;
    bs3_surface_to_array(bs, deg_u, rat_u, form_u, pole_u, num_u, deg_v, rat_v, form_v, pole_v, num_v, a.pts,
                         a.weights, nku, a.knots_u, nkv, a.knots_v);
    edge_taper_type result = edge_taper_none;
    if (u_lin) {
        // Swept comes before ruled because a net that passes v_swept would pass v_ruled too.
        if (v_swept(num_u, num_v, a.pts, draft))
            result = edge_taper_swept;
        else if (v_ruled(num_u, num_v, a.pts))
            result = edge_taper_v_ruled;
    }
    if (v_lin && result != edge_taper_swept) {
        if (u_swept(num_u, num_v, a.pts, draft)) {
            result = edge_taper_swept;
        } else if (u_ruled(num_u, num_v, a.pts)) {
            // Straight both ways, as in a bilinear patch. The rulings are compared at the
            // midpoints of the chords along the first row and the first column; with num_u 3 and
            // num_v 4 those chords end at points 3 and 8.
            if (result == edge_taper_v_ruled) {
                position p2 = a.pts[0] + 0.5 * (a.pts[num_v - 1] - a.pts[0]);
                position p3 = a.pts[0] + 0.5 * (a.pts[(num_u - 1) * num_v] - a.pts[0]);
                unit_vector const r2 = get_ruling(p2, sf, edge_taper_u_ruled);
                unit_vector const r3 = get_ruling(p3, sf, edge_taper_v_ruled);
                result = ruling_choice(r2, r3, draft);
            } else {
                result = edge_taper_u_ruled;
            }
        }
    }
    return result;
}

// Every run of count points from first, stride apart, on the line through its first point
// towards its last (and, with draft given, along the draft).
int runs_straight(int runs, int count, int run_stride, int stride, position const *pts, unit_vector const *draft) {
    // Point k of run r is at r * run_stride + k * stride. With num_u 3 and num_v 4, v_ruled reads
    // column 1 as points 1, 5 and 9.
    for (int r = 0; r < runs; ++r) {
        position const *p = pts + r * run_stride;
        unit_vector const dir = normalise(p[(count - 1) * stride] - p[0]);
        // The two end points define the line, so a run of two points is straight by definition.
        // For the others, what is left of off after removing its part along dir is the distance
        // from the line.
        for (int k = 1; k + 1 < count; ++k) {
            vector const off = p[k * stride] - p[0];
            if ((off - (off % dir) * dir).len() > resabs)
                return 0;
        }
        if (draft && (dir * *draft).len() >= resabs)
            return 0;
    }
    return 1;
}

surface *taper_plane_face(plane const &taper_plane, surface const &S, double angle, box const &region) {
    surf_surf_list_owner records{int_surf_surf(taper_plane, nullptr, NULL_REF, S, nullptr, NULL_REF, region)};
    // With no meeting there is no line to turn about, and the face keeps its surface as a copy;
    // null is kept for a meeting that is not straight.
    if (records.list == nullptr || records.list->int_curve == nullptr)
        return S.make_copy();
    curve const *I = records.list->int_curve;
    if (I->type() != 1)
        return nullptr;
    straight const &line = *static_cast<straight const *>(I);
    // The transforms apply from left to right: the line's root point goes to the origin, the turn
    // is made there, and the result goes back. Without the translations the plane would turn about
    // the origin and leave its hinge line.
    vector const p = line.root_point - position(0, 0, 0);
    std::unique_ptr<surface> out(S.make_copy());
    *out *= translate_transf(-p) * rotate_transf(-angle, line.direction) * translate_transf(p);
    return out.release();
}

surface *taper_cone_face(plane const &taper_plane, cone const &S, double angle) {
    unit_vector const N = taper_plane.normal;
    unit_vector const a = S.base.normal;
    // The axis must be parallel to the plane normal, so that the meeting is a circle about the
    // axis and a change of half angle can hold it fixed.
    if (!S.circular() || (N * a).len() >= resnor)
        return nullptr;
    // The half angle is measured along the cone's own axis, so the turn changes sign when that
    // axis runs with the plane normal instead of against it.
    double const q = N % a > 0.0 ? -angle : angle;
    double const s = S.sine_angle, k = S.cosine_angle;
    double s2, k2;
    lop_tilt_cone(s, k, q, s2, k2);
    // A cosine that changes sign has turned past a right angle: s = 0, k = 1 turned by 100 degrees
    // gives k2 = -0.17.
    if (fabs(k2) < resnor || k2 * k < 0.0)
        lop_error(LOP_TAP_BAD_ANGLE, 1);
    position const c = S.base.centre;
    vector const M = S.base.major_axis;
    double const rho = S.base.radius_ratio;
    double const R = M.len();
    double const d = (taper_plane.root_point - c) % a;
    // A cylinder has the same radius at every height, so the base moves to the plane with M
    // unchanged. Leaving here also keeps s near zero out of the division below.
    if (fabs(s) < resnor)
        return new cone(ellipse(c + d * a, a, M, rho), s2, k2);
    // h is the signed distance along the axis from the base to the apex, and e the radius at the
    // plane. With R = 10, s = k = 0.707 and d = 5, h is -10 and e is 10 * -15 / -10 = 15.
    double const h = -R * k / s;
    double const e = R * (h - d) / h;
    unit_vector const m = normalise(M);
    if (fabs(s2) >= resnor) {
        if (e > resabs)
            return new cone(ellipse(c + d * a, a, e * m, rho), s2, k2);
        // The plane gives no positive radius to hold, so the apex is held instead: the base stays
        // and its radius scales with the tangent. With R = 10 and the tangent going from 1 to 0.5,
        // the radius becomes 5 and the apex is still 10 away.
        return new cone(ellipse(c, a, (R * s2 * k / (k2 * s)) * m, rho), s2, k2);
    }
    // The turned face is a cylinder, which has no apex to hold, so it needs a positive radius at
    // the plane.
    if (e > resabs)
        return new cone(ellipse(c + d * a, a, e * m, rho), s2, k2);
    return nullptr;
}

surface *taper_spline_face(plane const &taper_plane, FACE *face, surface const &S, double angle) {
    BODY *body = lop_body_of(face);
    box const bb = body ? get_body_box(body) : get_face_box(face);
    box const region(bb.low() * 2.0, bb.high() * 2.0);
    surf_surf_list_owner records{int_surf_surf(taper_plane, nullptr, NULL_REF, S, nullptr, NULL_REF, region)};
    // Exactly one meeting curve is accepted, since the new surface hinges on a single curve.
    if (records.list == nullptr || records.list->int_curve == nullptr || records.list->next != nullptr)
        return nullptr;
    unit_vector const N = taper_plane.normal;
    // A copy, because the curve may be reversed below while the original belongs to the records.
    std::unique_ptr<curve> I(records.list->int_curve->make_copy());
    if (lop_surface_ruled_or_swept(&S, I.get(), N) != edge_taper_swept)
        return nullptr;
    // A closed curve that is not periodic may have a corner where its ends meet. The cross product
    // finds an angle there; the dot product also rejects opposite tangents, whose cross product is
    // zero.
    if (I->closed() && !I->periodic()) {
        interval const r = I->param_range();
        unit_vector const d0 = I->eval_direction(r.start_pt()), d1 = I->eval_direction(r.end_pt());
        if ((d0 * d1).len() > resnor || fabs(d0 % d1 - 1.0) > resnor)
            return nullptr;
    }
    interval range = sample_range(*I);
    position p0 = I->eval_position(range.start_pt());
    par_pos uv0 = S.param(p0);
    // The curve must run so that its tangent crossed with N lies on the side of the surface
    // normal. Reversing it changes its parameters, so the range, the start point and its uv are
    // all taken again.
    unit_vector const w = normalise(I->eval_direction(range.start_pt()) * N);
    if (w % S.eval_normal(uv0) < 0.0) {
        I->negate();
        range = sample_range(*I);
        p0 = I->eval_position(range.start_pt());
        uv0 = S.param(p0);
    }
    position const p1 = I->eval_position(range.end_pt());
    par_pos const uv1 = S.param(p1);

    box const fb = get_face_box(face);
    double up = 0.0, down = 0.0;
    for (int k = 0; k < 8; ++k) {
        position const corner = box_corner(fb, k);
        position foot;
        taper_plane.point_perp(corner, foot);
        double const L = (corner - foot).len();
        if (L <= resabs)
            continue;
        if ((corner - foot) % N > 0.0)
            up = L > up ? L : up;
        else
            down = L > down ? L : down;
    }
    // A slanted ruling is longer than the height it covers, hence the division by the cosine. With
    // up 10, down 2 and 60 degrees, the factor is 1.5 / 0.5 = 3 and the range runs from -6 to 30.
    double factor = 1.5;
    if (fabs(cos(angle)) > resnor)
        factor /= fabs(cos(angle));
    interval const v_range(-down * factor, up * factor);

    bs2_curve pc = nullptr;
    // A straight hinge is given a line between its end parameters; any other curve is passed with
    // a null parameter curve.
    if (I->type() == 1) {
        double achieved = 0.0;
        pc = bs2_curve_make_line(uv0, uv1, 0.0, achieved);
    }
    pc_owner const own{pc};
    return new spline(new swept_tpr_spl_sur(&S, I.get(), pc, N, sin(angle), cos(angle), range, v_range,
                                            CLOSURE_UNSET));
}

}  // namespace

void lop_tilt_cone(double s, double k, double q, double &s2, double &k2) {
    // The turn is added when k is positive and subtracted when it is negative, so both facings
    // change slope in mirror image. For s = 0 and q = 30 degrees, k = 1 gives (0.5, 0.866) and k =
    // -1 gives (0.5, -0.866).
    if (k > 0.0) {
        s2 = cos(q) * s + sin(q) * k;
        k2 = cos(q) * k - sin(q) * s;
    } else {
        s2 = cos(q) * s - sin(q) * k;
        k2 = cos(q) * k + sin(q) * s;
    }
}

surface *taper_surface(plane const &taper_plane, FACE *face, double angle, box const &region) {
    // Everything made on the way is owned, so an error raised below frees it before it goes on.
    surface const &S = face->geometry()->equation();
    // Only the plane case uses region; the spline case works out its own from the body's box.
    switch (S.type()) {
    case 1:
        return taper_plane_face(taper_plane, S, angle, region);
    case 2:
        return taper_cone_face(taper_plane, static_cast<cone const &>(S), angle);
    case 10:
        return taper_spline_face(taper_plane, face, S, angle);
    default:
        return nullptr;
    }
}

edge_taper_type lop_surface_ruled_or_swept(surface const *sf, curve const *cu, unit_vector const &draft) {
    if (sf == nullptr)
        return edge_taper_none;
    switch (sf->type()) {
    case 1: {
        plane const &pl = *static_cast<plane const *>(sf);
        unit_vector const n = pl.normal;
        // A draft lying in the plane sweeps the plane along itself; otherwise the axis closer to
        // the draft is taken as the ruling.
        if (fabs(draft % n) < resnor)
            return edge_taper_swept;
        unit_vector const u = normalise(pl.u_axis());
        unit_vector const v = pl.reverse_v ? normalise(u * n) : normalise(n * u);
        return ruling_choice(u, v, draft);
    }
    case 2: {
        cone const &c = *static_cast<cone const *>(sf);
        if (c.cylinder() && (draft * c.base.normal).len() < resnor)
            return edge_taper_swept;
        return edge_taper_v_ruled;
    }
    case 10: {
        if (named(sf, "swepttapersur-spline")) {
            auto const *t = static_cast<edge_tpr_spl_sur const *>(taper_def(sf));
            if (t) {
                unit_vector const d = t->draft();
                // The drafts must point the same way, not merely be parallel: the dot product
                // rejects an opposite draft that the cross product lets through.
                if ((d * draft).len() < resnor && fabs(d % draft - 1.0) < resnor &&
                    lop_curves_equal(t->def_curve(), cu))
                    return edge_taper_swept;
            }
            return edge_taper_none;
        }
        if (named(sf, "ruledtapersur-spline")) {
            taper_spl_sur const *t = taper_def(sf);
            if (t && t->def_surf() && t->def_surf()->type() == 2)
                return edge_taper_v_ruled;
            return edge_taper_none;
        }
        if (named(sf, "sumsur-spline") || named(sf, "sweepsur-spline"))
            return param_line_test(*sf, draft);
        if (named(sf, "exactsur-spline"))
            return control_point_test(sf, draft);
        return edge_taper_none;
    }
    default:
        return edge_taper_none;
    }
}

unit_vector get_ruling(position &p, surface const *sf, edge_taper_type kind) {
    par_pos const uv = sf->param(p);
    position P;
    vector d[2];
    sf->eval(uv, P, d);
    // A u-ruled surface is read along its v derivative and any other kind along its u derivative,
    // matching rows of control points that run along v.
    return normalise(kind == edge_taper_u_ruled ? d[1] : d[0]);
}

int u_ruled(int num_u, int num_v, position *pts) { return runs_straight(num_u, num_v, num_v, 1, pts, nullptr); }
int v_ruled(int num_u, int num_v, position *pts) { return runs_straight(num_v, num_u, 1, num_v, pts, nullptr); }
int u_swept(int num_u, int num_v, position *pts, unit_vector const &draft) {
    return runs_straight(num_u, num_v, num_v, 1, pts, &draft);
}
int v_swept(int num_u, int num_v, position *pts, unit_vector const &draft) {
    return runs_straight(num_v, num_u, 1, num_v, pts, &draft);
}

int lop_curves_equal(curve const *c1, curve const *c2) {
    if (c1 == c2)
        return 1;
    if (c1 == nullptr || c2 == nullptr)
        return 0;
    if (*c1 == *c2)
        return 1;
    auto lies_on = [](curve const &a, curve const &b) {
        interval const r = sample_range(a);
        for (double t : {r.start_pt(), r.mid_pt(), r.end_pt()})
            if (!b.test_point(a.eval_position(t)))
                return 0;
        return 1;
    };
    // Tested both ways, because a curve that is a piece of a longer one lies on it while the
    // longer one's ends fall outside the piece.
    return lies_on(*c1, *c2) || lies_on(*c2, *c1);
}

// The tangent is turned to the coedge's direction and the normal to the face's outward side before
// they are crossed, since the face lies to the left of its coedge. With normal z and tangent x the
// result is y.
unit_vector coedge_inward_dir(COEDGE *coedge) {
    EDGE *e = coedge->edge();
    position const m = edge_mid_pos(e);
    curve const &E = e->geometry()->equation();
    vector t = E.point_direction(m);
    if (e->sense())
        t = -t;
    if (coedge->sense())
        t = -t;
    FACE *f = lop_face_of(coedge);
    vector n = f->geometry()->equation().point_normal(m);
    if (f->sense())
        n = -n;
    return normalise(n * t);
}

// t is the curve's own tangent, so the side found from it is inverted when the edge and coedge
// senses differ. With t = x, a = y, n = z and equal senses the result is 0; with differing senses
// it is 1.
int taper_side_flip(unit_vector t, unit_vector a, unit_vector n, EDGE *edge, COEDGE *coedge) {
    int const crossed = ((t * a) % n) < 0.0;
    int const senses = edge->sense() != coedge->sense();
    return crossed != senses;
}

SURFACE *make_ortho_surface(COEDGE *coedge, double width, unit_vector const &dir) {
    // Keeps the surface from having no extent; the sign is kept, and a width of exactly 0 becomes
    // -resfit.
    if (fabs(width) < resfit)
        width = width > 0.0 ? resfit : -resfit;
    FACE *F = lop_face_of(coedge);
    EDGE *edge = coedge->edge();
    surface const &S = F->geometry()->equation();
    curve const &E = edge->geometry()->equation();
    position const m = edge_mid_pos(edge);
    unit_vector const t = E.point_direction(m);
    unit_vector n = S.point_normal(m);
    if (F->sense())
        n = -n;
    unit_vector const w = coedge_inward_dir(coedge);
    std::unique_ptr<surface> out;
    if (S.type() == 1) {
        if (E.type() == 1) {
            out.reset(new plane(m, w));
        } else if (E.type() == 2) {
            // A cylinder through the ellipse: sine 0 makes the sides parallel, and the sign of the
            // cosine turns its normal to agree with w.
            std::unique_ptr<cone> cyl(new cone(static_cast<ellipse const &>(E), 0.0, 1.0));
            if (w % cyl->point_normal(m) < 0.0)
                cyl->cosine_angle = -1.0;
            out.reset(cyl.release());
        } else {
            // The curve is swept along the face normal, on whichever side makes tangent cross
            // ruling agree with w. The negate below is a second check, on the normal of the
            // finished surface.
            vector r = -n;
            if (((t * (-n)) % w) < 0.0)
                r = -r;
            straight const ruling(m, normalise(r), 1.0);
            std::unique_ptr<surface> sp(new spline(new sum_spl_sur(
                E, ruling, E.param_range(), interval(0.0, 1.5 * width), m)));
            if (w % sp->point_normal(m) < 0.0)
                sp->negate();
            out.reset(sp.release());
        }
    } else if (S.type() == 2 && E.type() == 1) {
        out.reset(new plane(m, w));
    } else if (S.type() == 2 && E.type() == 2 &&
               static_cast<ellipse const &>(E).radius_ratio == static_cast<cone const &>(S).base.radius_ratio) {
        out.reset(new plane(m, w));
    } else {
        // A null dir skips the side test and leaves the flag at 1.
        int flag = 1;
        if (!VEC_zero(dir, resabs) && taper_side_flip(t, dir, n, edge, coedge))
            flag = 0;
        bs2_curve pc = bs2_curve_make(coedge);
        pc_owner const own{pc};
        out.reset(new spline(
            new ortho_spl_sur(&S, &E, pc, E.param_range(), interval(0.0, 1.5 * width), CLOSURE_UNSET, flag)));
    }
    return make_surface(*out);
}
