#include "intersct/kerndata/raytest/point_in_body.h"

#include <math.h>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/raytest/ray_vertex_edge.h"
#include "intersct/kerndata/raytest/raytest.h"
#include "intersct/kerndata/raytest/raytest_errmod.h"
#include "kernel/geomhusk/zk_wire_parts.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"

module_debug ptinbody_module_header("ptinbody");

namespace {

int rays_cast = 0;

bool tracing(unsigned level) { return ptinbody_module_header.level >= level && debug_file_ptr; }

void trace_point(char const *leader, position const &p) {
    if (!tracing(20))
        return;
    obri_fprintf(debug_file_ptr, "%s", leader);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

void trace_answer(point_body_containment c) {
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "Point is %s body\n", point_body_containment_name(c));
}

bool apart(position const &p, box const &b) { return !(box(p) && b); }

// The wires of a shell, each tested for the point; true when one holds it.
bool on_a_wire(position const &p, WIRE *first) {
    for (WIRE *w = first; w; w = w->next())
        if (point_on_wire(p, w))
            return true;
    return false;
}

// The search of find_shell_point for one surface type, shared by every face of the shell.
struct edge_search {
    position const *near;  // null: no preference
    int all_double;
    int type;
    bool first = true;
    double best = 0.0;
    EDGE *found = nullptr;

    // True when the face settles the search with its edge in found.
    bool face_edge(FACE *face) {
        if (face->loop() == nullptr || face->geometry() == nullptr || face->geometry()->equation().type() != type)
            return false;
        int loops = reachable_loops(face->loop());
        for (LOOP *loop = face->loop(); loop && loops > 0; loop = loop->next(), --loops)
            for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
                EDGE *e = w.current()->edge();
                if (e == nullptr)
                    continue;
                if (e->geometry() == nullptr && (e->start() == nullptr || e->start()->count_edges() > 1))
                    continue;
                if (near == nullptr) {
                    found = e;
                    return true;
                }
                box const b = get_edge_box(e);
                if (b >> *near) {
                    found = e;
                    return true;
                }
                double const d = (*near - interpolate(0.5, b.low(), b.high())).len();
                if (first || d < best) {
                    found = e;
                    best = d;
                    first = false;
                }
            }
        return false;
    }

    EDGE *run(SHELL *shell) {
        for (FACE *f = shell->first_face(); f; f = f->next()) {
            if (f->sides() != 0 && !all_double)
                continue;
            if (face_edge(f))
                return found;
        }
        return found;
    }
};

// A candidate of a rotated point on a face bounded by point loops is rejected when one of
// them sits there.
bool at_point_loop(FACE *face, position const &p) {
    int loops = reachable_loops(face->loop());
    for (LOOP *loop = face->loop(); loop && loops > 0; loop = loop->next(), --loops) {
        COEDGE *c = loop->start();
        EDGE *e = c ? c->edge() : nullptr;
        if (e == nullptr || e->geometry() != nullptr || e->start() == nullptr || e->start()->geometry() == nullptr)
            continue;
        if (same_point(e->start()->geometry()->coords(), p, resabs))
            return true;
    }
    return false;
}

// Candidates for k = 0, 1, 2, ... radians until one is accepted; every candidate of a face
// has at most as many point loops to avoid as the face has loops, so few are tried.
template <class Candidate>
position rotated_point(FACE *face, Candidate candidate) {
    int const limit = reachable_loops(face->loop()) + 2;
    position p = candidate(0.0);
    for (int k = 1; k <= limit && at_point_loop(face, p); ++k)
        p = candidate((double)k);
    return p;
}

// resabs in the body's own space for the length of one test, put back also when the test
// raises: resabs is a distance in model space, so a body scaled by its transform is tested with
// resabs divided by the scale, its faces crossed and its edges and vertices met to that (not
// below ten machine tolerances). Its boxes are made before, under the tolerance they keep.
struct body_space_resabs {
    double const was = resabs;
    explicit body_space_resabs(BODY *body) {
        TRANSFORM *placed = body->transform();
        double const scale = placed ? fabs(placed->transform().scaling()) : 1.0;
        if (scale > 0.0 && scale != 1.0)
            resabs = fmax(was / scale, 10.0 * resmch);
    }
    ~body_space_resabs() { resabs = was; }
    body_space_resabs(body_space_resabs const &) = delete;
    body_space_resabs &operator=(body_space_resabs const &) = delete;
};

double zone_or_resabs(double zone) { return zone > 0.0 ? zone : resabs; }

// The nearest point of a face's boundary to a point, among the points of its edges' curves
// within the edges' ranges and its vertices, with the coedge it lies on (the coedge leaving a
// vertex).
struct boundary_point {
    bool found = false;
    double distance = 0.0;
    position at;
    COEDGE *coedge = nullptr;
    bool at_vertex = false;
};

// Whether t, a parameter of the edge's curve in the edge's own sense, lies in the edge's range,
// brought there by the period of a periodic curve. The range is taken as it is, without
// resabs: a foot beyond an end lies off the edge, whose nearest point is then its vertex.
bool on_edge_range(EDGE *e, curve const &c, double &t) {
    interval const range = e->param_range();
    auto within = [&](double x) {
        return !range.empty() && (!range.bounded_below() || range.start_pt() <= x) &&
               (range.unbounded_above() || x <= range.end_pt());
    };
    if (within(t))
        return true;
    if (!c.periodic())
        return false;
    double const period = c.param_period();
    if (!(period > 0.0))
        return false;
    double shifted = t - period * floor((t - range.start_pt()) / period);
    if (within(shifted)) {
        t = shifted;
        return true;
    }
    shifted -= period;
    if (within(shifted)) {
        t = shifted;
        return true;
    }
    return false;
}

// Only points within reach of p are looked at.
boundary_point nearest_boundary(FACE *face, position const &p, double reach) {
    boundary_point best;
    auto take = [&](position const &q, COEDGE *c, bool vertex) {
        double const d = (q - p).len();
        if (d <= reach && (!best.found || d < best.distance)) {
            best.found = true;
            best.distance = d;
            best.at = q;
            best.coedge = c;
            best.at_vertex = vertex;
        }
    };
    int loops = reachable_loops(face->loop());
    for (LOOP *loop = face->loop(); loop && loops > 0; loop = loop->next(), --loops)
        for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            EDGE *e = c->edge();
            if (e == nullptr)
                continue;
            VERTEX *v = c->start();
            if (v && v->geometry())
                take(v->geometry()->coords(), c, true);
            if (e->geometry() == nullptr || !(enlarge_box(get_edge_box(e), reach) >> p))
                continue;
            curve const &cu = e->geometry()->equation();
            position foot;
            parameter u;
            cu.point_perp(p, foot, NULL_REF, u);
            double t = e->sense() ? -(double)u : (double)u;
            if (on_edge_range(e, cu, t))
                take(foot, c, false);
        }
    return best;
}

double turn_angle(vector const &d, vector const &e1, vector const &e2) {
    double const a = atan2(d % e2, d % e1);
    return a < 0.0 ? a + 6.2831853071796 : a;
}

// Whether a point of the face's surface near its boundary lies in the face: on the face's
// side of the coedge at the nearest point of the boundary (the face lies to the left of a
// coedge seen from outside), or within the angle the face takes at the nearest vertex. A point
// on the boundary is in the face.
bool inside_near_boundary(FACE *face, boundary_point const &b, position const &foot) {
    vector const d = foot - b.at;
    if (d.len() <= resmch)
        return true;
    EDGE *e = b.coedge->edge();
    if (e->geometry() == nullptr)
        return true;  // a point loop: the face lies all round it
    unit_vector n = face->geometry()->equation().point_normal(b.at);
    if (face->sense() != 0)
        n = -n;
    if (!b.at_vertex) {
        unit_vector t = e->geometry()->equation().point_direction(b.at);
        if ((e->sense() != 0) != (b.coedge->sense() != 0))
            t = -t;
        return d % (n * t) >= 0.0;
    }
    COEDGE *in = b.coedge->previous();
    if (in == nullptr || in->edge() == nullptr || in->edge()->geometry() == nullptr)
        return true;
    unit_vector const out = coedge_start_dir(b.coedge);
    vector const e2 = n * out;
    vector const back = -coedge_end_dir(in);
    double angle = turn_angle(back, out, e2);
    if (angle <= resnor)
        angle = 6.2831853071796;  // the coedges leave back the way they came: the face is all round
    return turn_angle(d, out, e2) <= angle;
}

// The point within the zone (resabs in model space) of a face of the shell: of its boundary,
// or of its surface with the foot in the face. The foot of a point near the boundary is judged
// by the boundary there, since a test along the face from a point within resabs of an edge or a
// corner may take either side.
bool near_a_face(position const &point, SHELL *shell, double zone) {
    for (FACE *f = shell->first_face(); f; f = f->next()) {
        if (f->geometry() == nullptr || !(enlarge_box(get_face_box(f), zone) >> point))
            continue;
        surface const &sf = f->geometry()->equation();
        // A plane with a null normal has every point as its own foot.
        if (sf.type() == 1 && sf.undef())
            sys_error(ZERO_PLANE_NORM);
        position foot;
        sf.point_perp(point, foot);
        if (!same_point(foot, point, zone))
            continue;
        if (nearest_boundary(f, point, zone).found)
            return true;
        boundary_point const b = nearest_boundary(f, foot, 16.0 * fmax(zone, resabs));
        if (b.found ? inside_near_boundary(f, b, foot) : point_in_face(foot, f) != point_face_outside)
            return true;
    }
    return false;
}

// The angle a face takes at the start vertex of a coedge of its loop, in the face's tangent
// plane there (the face lies to the left of its coedges seen from outside); negative when the
// edges there have no curve.
double corner_angle(COEDGE *c, unit_vector const &outward) {
    COEDGE *in = c->previous();
    if (c->edge() == nullptr || c->edge()->geometry() == nullptr || in == nullptr || in->edge() == nullptr ||
        in->edge()->geometry() == nullptr)
        return -1.0;
    unit_vector const out = coedge_start_dir(c);
    double angle = turn_angle(-coedge_end_dir(in), out, outward * out);
    if (angle <= resnor)
        angle = 6.2831853071796;  // the coedges leave back the way they came: the face is all round
    return angle;
}

bool plain_face(FACE *f) {
    return f && f->geometry() && f->sides() == 0 && !is_MESHSURF(f->geometry());
}

// The side of a point farther than the zone from the boundary but within reach of an edge or a
// vertex of it, where the rays from the point graze the boundary there: the nearest
// point of the boundary (a foot in a face, a point of an edge, a vertex) and the point's side
// of it along the outward normal there; of the face, the sum of the normals of the edge's two
// faces, or the normals of the faces at the vertex weighted by the angles of their corners.
// For a closed boundary that side is the point's, whichever nearest point is taken (curved
// faces are as their tangent planes there, a few resabs across). Unknown where the faces
// within reach are not all single-sided faces of known geometry (or more than 64), or an edge
// there has not two faces.
point_body_containment side_of_nearest(position const &p, SHELL *shells, bool all_shells, double reach,
                                       double zone) {
    FACE *faces[64];
    int n = 0;
    for (SHELL *s = shells; s; s = all_shells ? s->next() : nullptr)
        for (FACE *f = s->first_face(); f; f = f->next()) {
            if (!(enlarge_box(get_face_box(f), reach) >> p))
                continue;
            if (!plain_face(f) || n == 64)
                return point_body_unknown;
            faces[n++] = f;
        }
    enum { at_face, at_edge, at_vertex } kind = at_face;
    bool found = false;
    double best = 0.0;
    position at;
    FACE *face = nullptr;
    COEDGE *coedge = nullptr;
    for (int i = 0; i < n; ++i) {
        FACE *f = faces[i];
        position foot;
        f->geometry()->equation().point_perp(p, foot);
        double const d = (foot - p).len();
        if (d <= reach && (!found || d < best)) {
            boundary_point const b = nearest_boundary(f, foot, 16.0 * fmax(zone, resabs));
            if (b.found ? inside_near_boundary(f, b, foot) : point_in_face(foot, f) != point_face_outside) {
                found = true;
                best = d;
                at = foot;
                kind = at_face;
                face = f;
            }
        }
        boundary_point const b = nearest_boundary(f, p, reach);
        if (b.found && (!found || b.distance < best)) {
            found = true;
            best = b.distance;
            at = b.at;
            kind = b.at_vertex ? at_vertex : at_edge;
            coedge = b.coedge;
        }
    }
    if (!found)
        return point_body_unknown;
    vector normal(0, 0, 0);
    if (kind == at_face) {
        normal = face_norm(face, at, 0);
    } else if (kind == at_edge) {
        EDGE *e = coedge->edge();
        int count = 0;
        COEDGE *c = e->coedge();
        do {
            LOOP *loop = c ? c->loop() : nullptr;
            FACE *f = loop ? loop->face() : nullptr;
            if (!plain_face(f) || ++count > 2)
                return point_body_unknown;
            normal += face_norm(f, at, 0);
            c = c->partner();
        } while (c && c != e->coedge());
        if (count != 2)
            return point_body_unknown;
    } else {
        VERTEX *v = coedge->start();
        for (int i = 0; i < n; ++i) {
            int loops = reachable_loops(faces[i]->loop());
            for (LOOP *loop = faces[i]->loop(); loop && loops > 0; loop = loop->next(), --loops)
                for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
                    if (w.current()->start() != v)
                        continue;
                    unit_vector const outward = face_norm(faces[i], at, 0);
                    double const angle = corner_angle(w.current(), outward);
                    if (angle < 0.0)
                        return point_body_unknown;
                    normal += angle * outward;
                }
        }
    }
    vector const off = p - at;
    double const side = off % normal;
    if (!(fabs(side) > resnor * off.len() * normal.len()))
        return point_body_unknown;
    return side > 0.0 ? point_body_outside : point_body_inside;
}

// The end of the lump and shell tests: the ray towards the target and its first hit. grazed
// is set when that hit, within the zone of the root, is an edge or a vertex: the ray may have
// met the boundary only by its width there.
point_body_containment containment_ray(position const &point, position const &target,
                                       hit *(*test)(ray &, void *), void *what, double zone, ENTITY *&grazed) {
    grazed = nullptr;
    if ((target - point).len() < zone)
        return point_body_boundary;
    ray r(point, normalise(target - point), zone, 1);
    ++rays_cast;
    // Held by its owner, so that a raise in the decision frees the hits too.
    struct held {
        hit *list;
        ~held() { delete_hit_list(list); }
    } hits{test(r, what)};
    if (hits.list == nullptr)
        sys_error(RAYTEST_NO_HIT);
    ENTITY *e = hits.list->entity_hit;
    int const kind = e ? e->identity(1) : -1;
    if ((kind == VERTEX_TYPE || kind == EDGE_TYPE) && fabs((double)hits.list->ray_param) < zone)
        grazed = e;
    return ray_vs_hit(r, *hits.list, zone);
}

// A point farther than the zone from every face, edge and vertex that the ray finds on the
// boundary has met the boundary only by the ray's width, grazing an edge or a vertex near it.
// Grazing a vertex, the point is settled by the nearest point of the boundary there (from just
// outside a corner every ray into the body passes within the zone of the vertex); grazing an
// edge, the rays towards the middles of the other edges of the shells decide, the first that
// does not graze, and the nearest point of the boundary when all graze.
point_body_containment containment_rays(position const &point, SHELL *shells, bool all_shells,
                                        position const &target, hit *(*test)(ray &, void *), void *what,
                                        double zone) {
    // An edge or a vertex grazed lies within the zone of a point of the ray within the zone of
    // the root.
    auto nearest_side = [&] { return side_of_nearest(point, shells, all_shells, 2.5 * zone, zone); };
    ENTITY *grazed = nullptr;
    bool grazed_any = false;
    point_body_containment c = containment_ray(point, target, test, what, zone, grazed);
    auto settled_at_vertex = [&] {
        if (c != point_body_boundary || grazed == nullptr)
            return false;
        grazed_any = true;
        if (grazed->identity(1) != VERTEX_TYPE)
            return false;
        point_body_containment const side = nearest_side();
        if (side == point_body_unknown)
            return false;
        c = side;
        return true;
    };
    if (settled_at_vertex())
        return c;
    int tries = 0;
    for (SHELL *s = shells; s && c == point_body_boundary && tries < 24; s = all_shells ? s->next() : nullptr)
        for (FACE *f = s->first_face(); f && c == point_body_boundary && tries < 24; f = f->next()) {
            int loops = reachable_loops(f->loop());
            for (LOOP *loop = f->loop(); loop && loops > 0 && c == point_body_boundary && tries < 24;
                 loop = loop->next(), --loops)
                for (coedge_walk w(loop->start()); !w.done() && c == point_body_boundary && tries < 24; w.advance()) {
                    EDGE *e = w.current()->edge();
                    if (e == nullptr || e->geometry() == nullptr || w.current() != e->coedge())
                        continue;
                    position const other = edge_mid_pos(e);
                    if ((other - target).len() < zone)
                        continue;
                    ++tries;
                    c = containment_ray(point, other, test, what, zone, grazed);
                    if (settled_at_vertex())
                        return c;
                }
        }
    if (c == point_body_boundary && grazed_any) {
        point_body_containment const side = nearest_side();
        if (side != point_body_unknown)
            c = side;
    }
    return c;
}

hit *lump_test(ray &r, void *what) { return raytest_lump(r, static_cast<LUMP *>(what)); }
hit *shell_test(ray &r, void *what) { return raytest_shell(r, static_cast<SHELL *>(what)); }

// The face of a wire coedge answers by the wire's containment.
WIRE *wire_of(COEDGE *c) {
    ENTITY *o = c ? c->owner() : nullptr;
    return o && o->identity(1) == WIRE_TYPE ? static_cast<WIRE *>(o) : nullptr;
}

}  // namespace

int containment_rays_cast() { return rays_cast; }

char const *point_body_containment_name(point_body_containment c) {
    switch (c) {
    case point_body_unknown:
        return "unknown wrt";
    case point_body_inside:
        return "inside";
    case point_body_boundary:
        return "on";
    case point_body_outside:
        return "outside";
    }
    return "?";
}

point_body_containment point_in_body(position const &point, BODY *body) {
    trace_point("point_in_body test: point is ", point);
    if (body == nullptr)
        return point_body_outside;
    position p = point;
    if (TRANSFORM *placed = body->transform())
        p = p * placed->transform().inverse();
    box const whole = get_body_box(body);
    body_space_resabs const tolerance(body);
    double const zone = resabs;
    if (apart(p, enlarge_box(whole, zone)))
        return point_body_outside;
    for (WIRE *w = body->wire(); w; w = w->next())
        if (point_on_wire(p, w))
            return point_body_boundary;
    for (LUMP *l = body->lump(); l; l = l->next()) {
        point_body_containment const c = point_in_lump(p, l, zone);
        if (c == point_body_inside || c == point_body_boundary)
            return c;
    }
    return point_body_outside;
}

point_body_containment point_in_lump(position const &point, LUMP *lump, double zone) {
    trace_point("point_in_lump test: point is ", point);
    zone = zone_or_resabs(zone);
    if (lump == nullptr || lump->shell() == nullptr || apart(point, enlarge_box(get_lump_box(lump), zone)))
        return point_body_outside;
    SHELL *first = lump->shell();
    if (first->next() == nullptr)
        return point_in_shell(point, first, shell_boxed, zone);
    for (SHELL *s = first; s; s = s->next())
        if (on_a_wire(point, s->wire()))
            return point_body_boundary;
    for (SHELL *s = first; s; s = s->next())
        if (near_a_face(point, s, zone))
            return point_body_boundary;
    position const target = find_shell_point(first);
    return containment_rays(point, first, true, target, lump_test, lump, zone);
}

point_body_containment point_in_shell(position const &point, SHELL *shell, shell_type kind, double zone) {
    trace_point("point_in_shell test: point is ", point);
    zone = zone_or_resabs(zone);
    if (shell == nullptr)
        return point_body_outside;
    if (kind == shell_boxed && apart(point, enlarge_box(get_shell_box(shell), zone)))
        return point_body_outside;
    if (shell->first_face() == nullptr) {
        WIRE *w = shell->wire();
        if (w == nullptr)
            return point_body_outside;
        if (point_on_wire(point, w))
            return point_body_boundary;
        return w->cont() != 0 ? point_body_inside : point_body_outside;
    }
    if (on_a_wire(point, shell->wire()))
        return point_body_boundary;
    if (near_a_face(point, shell, zone))
        return point_body_boundary;
    position const target = find_shell_point(shell);
    return containment_rays(point, shell, false, target, shell_test, shell, zone);
}

int point_on_wire(position const &point, WIRE *wire) {
    trace_point("point_on_wire test: point is ", point);
    if (wire == nullptr || !(point << get_wire_box(wire)))
        return 0;
    // The list frees itself when an error unwinds.
    ENTITY_LIST edges;
    zk_get_edges_of_wire(wire, edges);
    for (int i = 0; i < edges.count(); ++i) {
        EDGE *e = static_cast<EDGE *>(edges[i]);
        if (e == nullptr || e->geometry() == nullptr || !(point << get_edge_box(e)))
            continue;
        curve const &c = e->geometry()->equation();
        interval const range = e->param_range();
        // The edge's range runs in its own sense: the curve's parameters are negated for a
        // reversed edge.
        double const mid = e->sense() ? -range.mid_pt() : range.mid_pt();
        position foot;
        parameter u;
        c.point_perp(point, foot, parameter(mid), u);
        double const t = e->sense() ? -(double)u : (double)u;
        if (same_point(foot, point, resabs) && (range >> t))
            return 1;
    }
    return 0;
}

position find_shell_point(SHELL *shell, position const &near) {
    int all_double = 1;
    for (FACE *f = shell->first_face(); f && all_double; f = f->next())
        if (f->sides() == 0)
            all_double = 0;
    // The distinct surface types of the candidate faces, ascending.
    int types[8];
    int n = 0;
    for (FACE *f = shell->first_face(); f; f = f->next()) {
        if ((f->sides() != 0 && !all_double) || f->geometry() == nullptr)
            continue;
        int const type = f->geometry()->equation().type();
        int at = 0;
        while (at < n && types[at] < type)
            ++at;
        if ((at < n && types[at] == type) || n == 8)
            continue;
        for (int k = n; k > at; --k)
            types[k] = types[k - 1];
        types[at] = type;
        ++n;
    }
    EDGE *edge = nullptr;
    for (int i = 0; i < n && edge == nullptr; ++i) {
        edge_search s{is_null_ref(near) ? nullptr : &near, all_double, types[i]};
        edge = s.run(shell);
    }
    if (edge == nullptr && shell->wire() && shell->wire()->coedge())
        edge = shell->wire()->coedge()->edge();
    if (edge == nullptr)
        return find_face_point(shell->first_face());
    if (edge->geometry())
        return edge_mid_pos(edge);
    return edge->start()->geometry()->coords();
}

position find_face_point(FACE *face) {
    SURFACE *s = face ? face->geometry() : nullptr;
    if (s == nullptr)
        sys_error(UNKNOWN_SURF);
    surface const &surf = s->equation();
    vector const down(0, -1, 0), up(0, 0, 1);
    switch (surf.type()) {
    case 1:
        return static_cast<plane const &>(surf).root_point;
    case 2: {
        cone const &c = static_cast<cone const &>(surf);
        return c.base.centre + c.base.major_axis;
    }
    case 3: {
        sphere const &sph = static_cast<sphere const &>(surf);
        vector const v(sph.radius, 0, 0);
        return rotated_point(face, [&](double k) {
            return sph.centre + (v * rotate_transf(k, down)) * rotate_transf(k, up);
        });
    }
    case 4: {
        torus const &tor = static_cast<torus const &>(surf);
        vector w = vector(1, 0, 0) * tor.normal;
        if (w.len() < 0.5)
            w = vector(0, 1, 0) * tor.normal;
        w = w / w.len();
        double const minor = fabs(tor.minor_radius);
        return rotated_point(face, [&](double k) {
            transf const R1 = rotate_transf(k, down), R2 = rotate_transf(k, up);
            return tor.centre + (tor.major_radius * w) * R2 + ((minor * w) * R1) * R2;
        });
    }
    case 10:
        return surf.eval_position(par_pos(0, 0));
    case 20: {
        stripc const &st = static_cast<stripc const &>(surf);
        if (st.cur == nullptr)
            break;
        return st.cur->eval_position(st.cur->param_range().mid_pt());
    }
    default:
        break;
    }
    sys_error(UNKNOWN_SURF);
    return position(0, 0, 0);
}

point_body_containment ray_vs_hit(ray const &r, hit const &h, double zone) {
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "point_body_containment starting\n");
    if (fabs((double)h.ray_param) < zone_or_resabs(zone)) {
        if (tracing(40))
            obri_fprintf(debug_file_ptr, "point_body_containment ending: point on body\n");
        return point_body_boundary;
    }
    ENTITY *e = h.entity_hit;
    int const kind = e ? e->identity(1) : -1;
    if (kind == FACE_TYPE)
        return ray_vs_face(h, static_cast<FACE *>(e));
    if (kind == EDGE_TYPE) {
        EDGE *edge = static_cast<EDGE *>(e);
        if (WIRE *w = wire_of(edge->coedge()))
            return w->cont() == 1 ? point_body_inside : point_body_outside;
        return ray_vs_edge(r, h, edge);
    }
    if (kind == VERTEX_TYPE) {
        VERTEX *v = static_cast<VERTEX *>(e);
        if (v->count_edges() == 1 && v->edge(0)) {
            if (WIRE *w = wire_of(v->edge(0)->coedge()))
                return w->cont() == 1 ? point_body_inside : point_body_outside;
        }
        return ray_vs_vertex(r, h, v);
    }
    sys_error(WRONG_ENTITY_TYPE);
    return point_body_unknown;
}

point_body_containment ray_vs_face(hit const &h, FACE *face) {
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_face: starting\n");
    point_body_containment c = point_body_unknown;
    bool const two_sided = face && face->sides() != 0;
    switch (h.curve_rel) {
    case cur_surf_unknown:
        c = point_body_unknown;
        break;
    case cur_surf_inside:
    case cur_surf_in_tangent:
        c = two_sided && face->cont() == 0 ? point_body_outside : point_body_inside;
        break;
    case cur_surf_outside:
    case cur_surf_out_tangent:
        c = two_sided ? (face->cont() != 0 ? point_body_inside : point_body_outside) : point_body_outside;
        break;
    case cur_surf_coincident:
    case cur_surf_dummy_coin:
        c = point_body_boundary;
        break;
    }
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_face: ");
    trace_answer(c);
    return c;
}

outcome api_point_in_body(position const &point, BODY *body, point_containment &containment) {
    API_BEGIN
        if (api_check_on())
            check_body(body);
        point_containment const answer = (point_containment)point_in_body(point, body);
        containment = answer;
    API_END
    return result;
}
