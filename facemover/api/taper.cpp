/*
 * Tilts faces by an angle about the lines where they meet a fixed plane. The constructor makes a
 * tilted surface for the faces that are not blends and hands the set to the base class. compute()
 * then marks what is known beforehand, the edges and vertices in the plane and certain smooth
 * straight edges, before TWEAK::compute() solves for the rest; a zero from one step ends the
 * chain. The point methods turn points or directions by the same angle about axes parallel to the
 * plane. api_taper_faces checks its arguments and negates the angle before the run.
 */
#include "facemover/api/taper.h"

#include <math.h>

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_converted_run.h"
#include "facemover/api/lop_cu_sf_int.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_made_tools.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/taper_surface.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/boolkit/same_surfaces.h"

namespace {

// A right angle to 13 decimals: the bound of a taper angle.
constexpr double right_angle = 1.5707963267949;

position position_of(VERTEX *v) { return v->geometry()->coords(); }

position foot_on(plane const &pl, position const &p) {
    position foot;
    pl.point_perp(p, foot);
    return foot;
}

// Turning by angle about the axis through f.
transf rotation_at(position const &f, vector const &axis, double angle) {
    // A point is multiplied from the left, so the factors act in reading order: f goes to the
    // origin, the turn follows, and f goes back. f itself therefore stays put.
    vector const o = f - position(0, 0, 0);
    return translate_transf(-o) * rotate_transf(angle, axis) * translate_transf(o);
}

// Bits 0, 1 and 2 of k choose high or low in x, y and z: k = 5 gives high x, low y, high z.
position box_corner(box const &b, int k) {
    position const lo = b.low(), hi = b.high();
    return position(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(), k & 4 ? hi.z() : lo.z());
}

int on_same_surface(FACE *a, FACE *b) {
    return a && b && same_surfaces(a->geometry(), a->sense(), b->geometry(), b->sense());
}

struct edge_visit {
    TAPER *taper;
};

// An edge in the taper plane gets an attribute without a new curve. Away from the plane, a new
// line is worked out just for a smooth straight edge between two changing faces on different
// surfaces; other edges are left to the solver.
int fix_one_edge(COEDGE *c, int, void *data) {
    TAPER *t = static_cast<edge_visit *>(data)->taper;
    EDGE *E = c->edge();
    if (E == nullptr || find_lop_attrib(E) || !t->check_reblend(E))
        return 1;
    plane const &pl = *t->taper_plane();
    if (E->geometry() && lop_ed_pl_coi(E, pl)) {
        new ATTRIB_LOP_EDGE(E);
        return 1;
    }
    COEDGE *p = c->partner();
    if (p == nullptr || !t->surface_changing(p) || E->geometry() == nullptr ||
        E->geometry()->equation().type() != 1)
        return 1;
    if (!lop_tangent_convexity(lop_calc_convexity(E, resnor)))
        return 1;
    if (on_same_surface(lop_face_of(c), lop_face_of(p)))
        return 1;
    straight const &line = static_cast<straight const &>(E->geometry()->equation());
    position const r = line.root_point;
    unit_vector const d = line.direction;
    unit_vector const N = pl.normal;
    double const k = N % d;
    if (fabs(k) <= resnor)
        return 1;
    // P is where the edge's line meets the plane, the point that the tilt leaves fixed. With the
    // plane z = 0, r = (3, 0, 4) and d = (0.6, 0, 0.8), k is 0.8 and P = r - 5d = (0, 0, 0). The
    // test on k above keeps out lines parallel to the plane.
    position const P = r + (((pl.root_point - r) % N) / k) * d;
    unit_vector const o = coedge_start_outdir(c);
    vector const x = N * o;
    // The axis must be square to the edge, or the turn would not tilt the line by the full angle.
    if (x.len() <= resnor || fabs(x % d) > resabs)
        return 1;
    unit_vector const d2 = d * rotate_transf(t->angle(), normalise(x));
    new ATTRIB_LOP_EDGE(E, make_curve(straight(P, d2, 1.0)), lop_edge_dir_forward, t->inter_box());
    return 1;
}

int fix_one_vertex(COEDGE *c, int, void *data) {
    TAPER *t = static_cast<edge_visit *>(data)->taper;
    VERTEX *V = c->start();
    if (V == nullptr || find_lop_attrib(V) || !t->check_reblend(V))
        return 1;
    COEDGE *p = c->partner();
    // A changing blend face across the edge keeps the vertex from being fixed here, even if it
    // lies in the plane.
    if (p && !isolated_vertex(c) && t->surface_changing(p) && find_lop_blend_attrib(lop_face_of(p)))
        return 1;
    position const P = position_of(V);
    if ((P - foot_on(*t->taper_plane(), P)).len() < resabs)
        new ATTRIB_LOP_VERTEX(V);
    return 1;
}

}  // namespace

TAPER::TAPER() = default;

TAPER::TAPER(int n, FACE **faces, position const &point, unit_vector const &normal, double angle, position low,
             position high, int &ok)
    : TWEAK(n, faces, low, high, ok) {
    angle_ = angle;
    // The surfaces made here hold no use until the solver takes them: a failure loses them,
    // so nothing is left behind even outside a board.
    EXCEPTION_BEGIN
        std::unique_ptr<lop_made_tools> own(new lop_made_tools);
    EXCEPTION_TRY
        taper_plane_ = new plane(point, normal);
        // The plane is moved into the body's own space, where the face geometry is held.
        if (inv_body_tfm_)
            *taper_plane_ *= *inv_body_tfm_;
        if (ok) {
            own->n = n_faces_;
            own->slots = new SURFACE *[n_faces_]();
            own->made = new int[n_faces_]();
            for (int i = 0; i < n_faces_ && ok; ++i) {
                FACE *f = faces_[i];
                // The API passes the negated angle, so a caller's 0.1 arrives as -0.1 and gives
                // 0.1 on a face of sense 0 and -0.1 on one of sense 1.
                double const face_angle = f->sense() ? angle : -angle;
                if (find_lop_blend_attrib(f))
                    continue;
                std::unique_ptr<surface> s(taper_surface(*taper_plane_, f, face_angle, inter_box_));
                if (s) {
                    own->slots[i] = make_surface(*s);
                    own->made[i] = 1;
                } else {
                    lop_error(LOP_TAP_NO_SURF, 0);
                    ok = 0;
                }
            }
        }
        if (ok)
            take_made_tools(*own, nullptr);
    EXCEPTION_CATCH(false)
        // The error leaves the constructor: the destructor will not run for this part.
        ok = 0;
        delete taper_plane_;
        taper_plane_ = nullptr;
    EXCEPTION_END
}

TAPER::~TAPER() { delete taper_plane_; }

int TAPER::compute() {
    ENTITY_LIST vents;
    return check() && fix_edge() && fix_vert() && add_faces(vents) && TWEAK::compute() &&
           add_vent_face_props(vents);
}

int TAPER::fix_edge() {
    edge_visit v{this};
    return scan_face_array_coedge(n_faces_, faces_, fix_one_edge, &v);
}

int TAPER::fix_vert() {
    edge_visit v{this};
    return scan_face_array_coedge(n_faces_, faces_, fix_one_vertex, &v);
}

int TAPER::face_tapered_outwards(EDGE *e) const {
    plane const &pl = *taper_plane_;
    // A midpoint in the plane shows no side, so the edge's start and then its end are tried. Above
    // the plane a positive angle counts as outwards, below it a negative one.
    vector d = edge_mid_pos(e) - foot_on(pl, edge_mid_pos(e));
    if (d.len() < resabs) {
        position const s = position_of(e->start());
        d = s - foot_on(pl, s);
        if (d.len() < resabs) {
            position const q = position_of(e->end());
            d = q - foot_on(pl, q);
        }
    }
    double const dn = d % pl.normal;
    return (dn > 0.0 && angle_ > 0.0) || (dn <= 0.0 && angle_ < 0.0);
}

double TAPER::taper_face_width(COEDGE *coedge) const {
    // Distance from the plane is greatest at a corner of the box, so this is an upper estimate of
    // the shift. A farthest corner at 10 and an angle of 0.1 give about 1.003.
    box const b = get_face_box(lop_face_of(coedge));
    double most = 0.0;
    for (int k = 0; k < 8; ++k) {
        position const c = box_corner(b, k);
        double const L = (c - foot_on(*taper_plane_, c)).len();
        most = L > most ? L : most;
    }
    return most * fabs(tan(angle_));
}

double TAPER::get_width(COEDGE *coedge, COEDGE *other) const {
    double w = taper_face_width(other);
    EDGE *e = coedge->edge();
    position const m = edge_mid_pos(e);
    unit_vector const t = e->geometry()->equation().point_direction(m);
    unit_vector const n = lop_face_of(coedge)->geometry()->equation().point_normal(m);
    // Two separate tests each reverse the sign, so when both hold the width stays positive.
    if (taper_side_flip(t, taper_plane_->normal, n, e, coedge))
        w = -w;
    if (face_tapered_outwards(other->edge()))
        w = -w;
    return w;
}

int TAPER::correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &dir,
                            unit_vector const &nrm, position &out) const {
    position const f = foot_on(*taper_plane_, p);
    if (!surface_changing(c) || (p - f).len() <= resabs) {
        out = p;
        return 1;
    }
    unit_vector const N = taper_plane_->normal;
    unit_vector const g = is_null_ref(dir) ? coedge_param_dir(c, t) : dir;
    unit_vector const m = is_null_ref(nrm) ? coedge_param_norm(c, t) : nrm;
    // The axis is the part of the edge direction that lies in the plane. An edge along the plane's
    // normal has no such part, and the cross product with the face normal serves instead.
    vector a = g - (N % g) * N;
    if (a.len() < resnor)
        a = N * m;
    if (a.len() < resnor)
        return 0;
    // Makes the turn independent of the coedge's direction. With N = (0, 0, 1), m = (1, 0, 0) and
    // a = (0, 1, 0), a * m is (0, 0, -1) and a stays; a = (0, -1, 0) is flipped to that same axis.
    if (((a * m) % N) > 0.0)
        a = -a;
    out = p * rotation_at(f, normalise(a), angle_);
    return 1;
}

vector TAPER::extend_point(COEDGE *c, position const &, double const &, unit_vector const &dir, position const &pa,
                           unit_vector const &na, position const &pb, unit_vector const &nb) {
    // la and lb point across the edge, tangent to its two faces. Each is tilted if its face
    // changes, and the lines through pa and pb along them are then intersected; the result is the
    // step from pa to that meeting point.
    unit_vector la = normalise(dir * na), lb = normalise(nb * dir);
    unit_vector const N = taper_plane_->normal;
    vector aa = dir - (N % dir) * N, ab = aa;
    if (aa.len() < resnor) {
        aa = N * na;
        ab = N * nb;
    }
    if (aa.len() < resnor || ab.len() < resnor)
        return vector(0, 0, 0);
    if (surface_changing(c)) {
        if (((aa * na) % N) > 0.0)
            aa = -aa;
        la = la * rotate_transf(angle_, normalise(aa));
    }
    if (c->partner() && surface_changing(c->partner())) {
        if (((ab * nb) % N) > 0.0)
            ab = -ab;
        lb = lb * rotate_transf(angle_, normalise(ab));
    }
    position meet;
    lop_int_lines(pa, la, pb, lb, meet);
    return meet - pa;
}

position TAPER::estimate_point(COEDGE *, position const &p, position const &q) {
    position const f = foot_on(*taper_plane_, p);
    vector const u = p - f, w = q - f;
    // p turns about its foot, which needs p off the plane, q on the same side, and q off the
    // perpendicular through p so that the axis u * w exists. Otherwise p is returned unmoved.
    if (u.len() >= resabs && u % w > 0.0 && (u * w).len() >= resnor)
        return p * rotation_at(f, normalise(u * w), angle_);
    return p;
}

int taper_faces(int n, FACE **faces, position const &point, unit_vector const &normal, double angle, position low,
                position high) {
    return lop_converted_run<TAPER>(
        n, faces, [&](int &ok) { return new TAPER(n, faces, point, normal, angle, low, high, ok); });
}

outcome api_taper_faces(int n, FACE *const *faces, position const &point, unit_vector const &normal,
                        double const &angle, position low, position high) {
    // The entry is traced; no leaving line is written.
    api_trace_entry("api_taper_faces");
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        if (api_check_on()) {
            if (n < 1)
                sys_error(LOP_TWK_NO_FACE);
            for (int i = 0; i < n; ++i)
                check_face(faces[i]);
            if (fabs(normal.len() - 1.0) > resnor)
                sys_error(LOP_TAP_BAD_NORMAL);
            // The angle must keep resnor away from zero and from a right angle on either side,
            // where the tangent used for widths would run off to infinity.
            if (fabs(angle) < resnor || angle < resnor - right_angle || angle > right_angle - resnor)
                sys_error(LOP_TAP_BAD_ANGLE);
            lop_check_box(low, high);
        }
        result = api_result(taper_faces(n, const_cast<FACE **>(faces), point, normal, -angle, low, high));
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    return result;
}

