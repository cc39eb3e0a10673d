#include "intersct/kerndata/bodycheck/body_check.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "intersct/kernbody/massprop/mass_props.h"
#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/raytest/point_in_body.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

module_debug bodycheck_module_header("bodycheck");

namespace {

char const *const fault_names[] = {"sound",          "loop open",         "loop links",    "coedges apart",
                                   "edge coedges",   "partner sense",     "vertex off curve",
                                   "curve off surface", "face vanished",  "face turned",   "volume",
                                   "faces cross",    "faces coincide"};

body_check_result fault(body_fault kind, ENTITY *where, ENTITY *other = nullptr) {
    body_check_result r;
    r.fault = kind;
    r.where = where;
    r.other = other;
    if (bodycheck_module_header.level >= DEBUG_FLOW && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "body check: %s at %p", body_fault_name(kind), static_cast<void *>(where));
        if (other)
            obri_fprintf(debug_file_ptr, " and %p", static_cast<void *>(other));
        obri_fprintf(debug_file_ptr, "\n");
    }
    return r;
}

// The coedges of a loop from first by next, and of an edge from first by partner, until the
// first comes back or the chain ends, with a bound: cheaper than the cycle-finding walks, for
// chains the topology rule has seen closed (or as a bounded walk of a damaged one).
class ring_walk {
    COEDGE *first_, *current_;
    int left_ = 1 << 16;

public:
    explicit ring_walk(COEDGE *first) : first_(first), current_(first) {}
    bool done() const { return current_ == nullptr; }
    COEDGE *current() const { return current_; }
    void advance() {
        COEDGE *n = current_->next();
        current_ = n == first_ || --left_ <= 0 ? nullptr : n;
    }
};

class mates_walk {
    COEDGE *first_, *current_;
    int left_ = 64;

public:
    explicit mates_walk(COEDGE *first) : first_(first), current_(first) {}
    bool done() const { return current_ == nullptr; }
    COEDGE *current() const { return current_; }
    void advance() {
        COEDGE *n = current_->partner();
        current_ = n == first_ || --left_ <= 0 ? nullptr : n;
    }
};

template <class Visit>
void for_each_face(BODY *body, Visit &&visit) {
    for (LUMP *l = body->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next())
                visit(f);
}

bool has_curve(COEDGE const *c) { return c->edge() && c->edge()->geometry(); }

FACE *face_of(COEDGE const *c) {
    LOOP *l = c ? c->loop() : nullptr;
    return l ? l->face() : nullptr;
}

LUMP *lump_of(FACE *f) { return f->shell() ? f->shell()->lump() : nullptr; }

// The partners of a coedge (itself included), at most limit + 1 of them.
int partner_count(COEDGE *c, int limit) {
    COEDGE *p = c->partner();
    if (p == nullptr || p == c)
        return 1;
    if (p->partner() == c)
        return 2;
    int n = 0;
    for (mates_walk w(c); !w.done() && n <= limit; w.advance())
        ++n;
    return n;
}

// The point of the edge at fraction s of its range.
position edge_point(EDGE *e, interval const &range, double s) {
    double const t = range.start_pt() + s * (range.end_pt() - range.start_pt());
    return e->geometry()->equation().eval_position(e->sense() ? -t : t);
}

double distance_to(curve const &c, position const &p) {
    position foot;
    c.point_perp(p, foot);
    return (foot - p).len();
}

double distance_to(surface const &s, position const &p) {
    position foot;
    s.point_perp(p, foot);
    return (foot - p).len();
}

body_check_result check_topology(BODY *body, int solid) {
    body_check_result bad;
    for_each_face(body, [&](FACE *f) {
        if (!bad.ok())
            return;
        for (LOOP *lp = f->loop(); lp && bad.ok(); lp = lp->next()) {
            COEDGE *first = lp->start();
            if (first == nullptr)
                continue;
            int const reach = reachable_coedges(first);
            COEDGE *c = first;
            int steps = 0;
            do {
                COEDGE *n = c->next();
                if (n == nullptr || ++steps > reach) {
                    bad = fault(body_loop_open, lp);
                    return;
                }
                if (n->previous() != c || c->loop() != lp) {
                    bad = fault(body_loop_links, c);
                    return;
                }
                if (c->end() != n->start() && has_curve(c) && has_curve(n)) {
                    bad = fault(body_coedges_apart, n);
                    return;
                }
                EDGE *e = c->edge();
                if (e == nullptr || e->start() == nullptr || e->end() == nullptr) {
                    bad = fault(body_edge_coedges, c);
                    return;
                }
                if (has_curve(c)) {
                    int const k = partner_count(c, 2);
                    COEDGE *p = c->partner();
                    if (k == 1 && solid) {
                        bad = fault(body_edge_coedges, e);
                        return;
                    }
                    if (k == 2 && (p->partner() != c || p->sense() == c->sense())) {
                        bad = fault(p->partner() != c ? body_edge_coedges : body_partner_sense, e);
                        return;
                    }
                    if (k == 2 ? p->edge() != e : k > 2)
                        for (mates_walk w(c); !w.done(); w.advance())
                            if (w.current()->edge() != e) {
                                bad = fault(body_edge_coedges, e);
                                return;
                            }
                }
                c = n;
            } while (c != first);
        }
    });
    return bad;
}

// The geometric part of rule 1 on the edges of the faces.
body_check_result check_geometry(std::vector<FACE *> const &faces) {
    std::vector<EDGE *> edges;
    for (FACE *f : faces)
        for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
            COEDGE *c = lp->start();
            if (c == nullptr)
                continue;
            do {
                if (has_curve(c))
                    edges.push_back(c->edge());
                c = c->next();
            } while (c && c != lp->start());
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    static double const fractions[] = {0.0, 0.2, 0.5, 0.8, 1.0};
    for (EDGE *e : edges) {
        curve const &k = e->geometry()->equation();
        double const fit = k.approx_error();
        double const tol = resabs + fit;
        for (VERTEX *v : {e->start(), e->end()})
            if (v->geometry() && distance_to(k, v->geometry()->coords()) > tol)
                return fault(body_vertex_off_curve, v);
        straight const *line = dynamic_cast<straight const *>(&k);
        ellipse const *ring = line ? nullptr : dynamic_cast<ellipse const *>(&k);
        bool sampled = false;
        position points[5];
        for (mates_walk w(e->coedge()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            FACE *f = face_of(c);
            if (f == nullptr || f->geometry() == nullptr)
                continue;
            double t = tol;
            if (PCURVE *pc = c->geometry())
                t += pc->equation().fitol();
            surface const &s = f->geometry()->equation();
            if (plane const *pl = dynamic_cast<plane const *>(&s)) {
                // A line lies in the plane when its ends do; a circle when its centre does and
                // its normal is the plane's.
                if (line && e->start()->geometry() && e->end()->geometry()) {
                    if (fabs((e->start()->geometry()->coords() - pl->root_point) % pl->normal) > t ||
                        fabs((e->end()->geometry()->coords() - pl->root_point) % pl->normal) > t)
                        return fault(body_curve_off_surface, e, f);
                    continue;
                }
                if (ring) {
                    double const r = ring->major_axis.len();
                    if (fabs((ring->centre - pl->root_point) % pl->normal) > t ||
                        r * (ring->normal * pl->normal).len() > t)
                        return fault(body_curve_off_surface, e, f);
                    continue;
                }
            }
            if (!sampled) {
                interval const range = e->param_range();
                for (int i = 0; i < 5; ++i)
                    points[i] = edge_point(e, range, fractions[i]);
                sampled = true;
            }
            for (position const &p : points)
                if (distance_to(s, p) > t)
                    return fault(body_curve_off_surface, e, f);
        }
    }
    return body_check_result();
}

double body_size(BODY *body) {
    box const b = get_body_box(body);
    if (b.x_range().unbounded() || b.y_range().unbounded() || b.z_range().unbounded())
        return 1.0;
    return (b.high() - b.low()).len();
}

// The containment and mass routines of a parametric surface walk the coedges' parameter
// curves: a face on one without them cannot be asked.
bool answerable(FACE *f) {
    if (f->geometry() == nullptr)
        return false;
    if (!f->geometry()->equation().parametric())
        return true;
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance())
            if (has_curve(w.current()) && w.current()->geometry() == nullptr)
                return false;
    return true;
}

// The sum of the area vectors of the face's loops, each edge sampled at its ends (exact for a
// planar face of straight edges) or at four pieces; first: a point of the boundary.
vector loop_area(FACE *f, position &first, bool &have) {
    vector area(0, 0, 0);
    have = false;
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            if (!has_curve(c))
                continue;
            EDGE *e = c->edge();
            position q[5];
            int n = 1;
            if (dynamic_cast<straight const *>(&e->geometry()->equation()) && e->start()->geometry() &&
                e->end()->geometry()) {
                q[0] = c->start()->geometry()->coords();
                q[1] = c->end()->geometry()->coords();
            } else {
                interval const range = e->param_range();
                for (int i = 0; i < 5; ++i)
                    q[i] = edge_point(e, range, c->sense() ? 1.0 - 0.25 * i : 0.25 * i);
                n = 4;
            }
            if (!have) {
                first = q[0];
                have = true;
            }
            for (int i = 0; i < n; ++i)
                area += (q[i] - first) * (q[i + 1] - first);
        }
    area *= 0.5;
    return area;
}

// The outward normal of the face at p.
unit_vector outward(FACE *f, position const &p) {
    unit_vector n = f->geometry()->equation().point_normal(p);
    return f->sense() != 0 ? -n : n;
}

// The loops, sampled, wind clockwise about the face's outward normal (the sum of their area
// vectors points against it): the face has turned over.
bool turned_over(FACE *f) {
    position first;
    bool have = false;
    vector const area = loop_area(f, first, have);
    return have && area % outward(f, first) < 0.0;
}

// A point inside the face: the face-cutting search first, else a point a little way into the
// face from the middle of one of its coedges (to the left of the coedge seen from outside).
// 1 found; -1 none, the loops winding against the normal (turned over); 0 none at all.
int interior_point(FACE *f, position &p, par_pos &uv) {
    if (find_interior_point(f, p, uv))
        return 1;
    surface const &s = f->geometry()->equation();
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            if (!has_curve(c))
                continue;
            EDGE *e = c->edge();
            interval const range = e->param_range();
            position const m = edge_point(e, range, 0.5);
            double const length = (edge_point(e, range, 0.0) - m).len() + (edge_point(e, range, 1.0) - m).len();
            unit_vector t = e->geometry()->equation().point_direction(m);
            if ((e->sense() != 0) != (c->sense() != 0))
                t = -t;
            unit_vector n = s.point_normal(m);
            if (f->sense() != 0)
                n = -n;
            vector const across = n * t;
            for (double h : {1e-3, 1e-2, 1e-1}) {
                double const d = h * fmax(length, 1e3 * resabs);
                position foot;
                s.point_perp(m + d * across, foot);
                if (point_in_face(foot, f) == point_face_inside) {
                    p = foot;
                    uv = s.param(foot);
                    return 1;
                }
            }
        }
    return turned_over(f) ? -1 : 0;
}

bool polyhedral(FACE *f) {
    if (f->geometry() == nullptr || !dynamic_cast<plane const *>(&f->geometry()->equation()))
        return false;
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance())
            if (has_curve(w.current()) && !dynamic_cast<straight const *>(&w.current()->edge()->geometry()->equation()))
                return false;
    return true;
}

// Rule 2 on the faces, then the volume. A planar face has turned over or vanished when its
// loops' area along its outward normal is negative or nil; any other face is asked for an
// interior point, and the point a small step out along its normal must lie outside its lump.
body_check_result check_solid(BODY *body, std::vector<FACE *> const &faces) {
    double const size = body_size(body);
    double const step = fmax(10.0 * resabs, 1e-4 * size);
    for (FACE *f : faces) {
        if (!answerable(f))
            continue;
        if (plane const *pl = dynamic_cast<plane const *>(&f->geometry()->equation())) {
            position first;
            bool have = false;
            double const a = loop_area(f, first, have) % (f->sense() != 0 ? -pl->normal : pl->normal);
            if (have && a < -resabs * size)
                return fault(body_face_turned, f);
            if (have && a <= resabs * size)
                return fault(body_face_vanished, f);
            if (have)
                continue;
        }
        position p;
        par_pos uv;
        int const found = interior_point(f, p, uv);
        if (found <= 0)
            return fault(found < 0 ? body_face_turned : body_face_vanished, f);
        LUMP *l = lump_of(f);
        if (l && point_in_lump(p + step * outward(f, p), l) == point_body_inside)
            return fault(body_face_turned, f);
    }
    // The volume where it is cheap: exact for a polyhedron (the sum over the faces of the
    // plane's distance from the origin times the face's area, over three), else by the mass
    // properties when no face lies on a parametric surface.
    bool flat = true, cheap = true;
    for_each_face(body, [&](FACE *f) {
        flat = flat && polyhedral(f);
        cheap = cheap && f->geometry() && !f->geometry()->equation().parametric();
    });
    double v = 0.0;
    if (flat) {
        for_each_face(body, [&](FACE *f) {
            plane const &pl = static_cast<plane const &>(f->geometry()->equation());
            unit_vector const n = f->sense() != 0 ? -pl.normal : pl.normal;
            position first;
            bool have = false;
            vector const a = loop_area(f, first, have);
            if (have)
                v += ((first - position(0, 0, 0)) % n) * (a % n) / 3.0;
        });
    } else if (cheap) {
        int count = 0;
        plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
        v = body_mass_pr(body, base, 2, 1e-3, count).volume();
    } else {
        return body_check_result();
    }
    if (!(v > resabs * size * size))
        return fault(body_volume, body);
    return body_check_result();
}

// A point of f's interior that lies inside g, or on g's boundary, is a crossing.
bool meets_inside(position const &p, FACE *f, FACE *g) {
    point_face_containment const in_g = point_in_face(p, g);
    if (in_g == point_face_outside || in_g == point_face_unknown)
        return false;
    point_face_containment const in_f = point_in_face(p, f);
    return in_f == point_face_inside || (in_f == point_face_boundary && in_g == point_face_inside);
}

struct headers_holder {
    ff_header *list = nullptr;
    ~headers_holder() { zk_delete_ff_header(list); }
};

// The interiors of f and g meet: some point of their intersection lies inside one and inside
// or on the other.
body_fault faces_meet(FACE *f, FACE *g, box const &region) {
    surface const &sf = f->geometry()->equation();
    surface const &sg = g->geometry()->equation();
    surf_surf_list_owner curves{int_surf_surf(sf, f, NULL_REF, sg, g, NULL_REF, region)};
    if (curves.list == nullptr)
        return body_sound;
    for (surf_surf_int *ci = curves.list; ci; ci = ci->next)
        if (ci->int_curve == nullptr && ci->left_containment[0] == surf_coincident) {
            // One surface: the faces lie on one another when a point inside either is in both.
            position p;
            par_pos uv;
            if (interior_point(f, p, uv) > 0 && point_in_face(p, g) == point_face_inside)
                return body_faces_coincide;
            if (interior_point(g, p, uv) > 0 && point_in_face(p, f) == point_face_inside)
                return body_faces_coincide;
            return body_sound;
        }
    std::unique_ptr<surface> cut(sg.make_copy());
    if (f->sense() != 0)
        cut->negate();
    headers_holder headers;
    trim_line_to_face(f, NULL_REF, sf, curves.list, headers.list, *cut);
    surf_surf_int *ci = curves.list;
    for (ff_header *h = headers.list; ci && h; ci = ci->next, h = h->next) {
        curve const *ic = ci->int_curve;
        if (ic == nullptr)
            continue;
        if (h->ff_list == nullptr) {
            // The curve misses f's boundary: a closed curve lies wholly inside or outside.
            if (!ic->periodic())
                continue;
            interval const r = ic->param_range();
            for (double s : {0.125, 0.375, 0.625, 0.875})
                if (meets_inside(ic->eval_position(r.start_pt() + s * r.length()), f, g))
                    return body_faces_cross;
            continue;
        }
        for (face_face_int *r = h->ff_list; r; r = r->next) {
            if (r->after_cont != cont_in)
                continue;
            double a = r->param, b;
            if (r->next)
                b = r->next->param;
            else if (ic->periodic())
                b = h->ff_list->param + ic->param_period();
            else
                continue;
            for (double s : {0.25, 0.5, 0.75})
                if (meets_inside(ic->eval_position(a + s * (b - a)), f, g))
                    return body_faces_cross;
        }
    }
    return body_sound;
}

bool adjacent(FACE *f, FACE *g) {
    for (LOOP *lp = g->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance())
            if (COEDGE *p = w.current()->partner())
                if (face_of(p) == f)
                    return true;
    return false;
}

// The face f is planar and g lies on one side of its plane, not in it (g's vertices for a
// polyhedral g, else its box): g meets the plane only where it touches it, so their interiors
// cannot cross. Where a curved g reaches the plane it may touch it inside both faces, unless
// that is along an edge they share.
bool apart(FACE *f, FACE *g, box const &other) {
    plane const *pl = dynamic_cast<plane const *>(&f->geometry()->equation());
    if (pl == nullptr)
        return false;
    double const at = (pl->root_point - position(0, 0, 0)) % pl->normal;
    double lo = 0.0, hi = 0.0;
    bool const flat = polyhedral(g);
    if (flat) {
        bool first = true;
        for (LOOP *lp = g->loop(); lp; lp = lp->next())
            for (ring_walk w(lp->start()); !w.done(); w.advance()) {
                VERTEX *v = w.current()->start();
                if (v == nullptr || v->geometry() == nullptr)
                    return false;
                double const d = (v->geometry()->coords() - position(0, 0, 0)) % pl->normal - at;
                lo = first ? d : fmin(lo, d);
                hi = first ? d : fmax(hi, d);
                first = false;
            }
        if (first)
            return false;
    } else {
        interval const side = pl->normal % other;
        lo = side.start_pt() - at;
        hi = side.end_pt() - at;
    }
    double const tol = 2.0 * resabs;
    if (lo >= -tol && hi <= tol)
        return false;  // in the plane: the faces may lie on one another
    if (lo > tol || hi < -tol)
        return true;
    if (lo < -tol && hi > tol)
        return false;
    return flat || dynamic_cast<plane const *>(&g->geometry()->equation()) != nullptr || adjacent(f, g);
}

box grown(box b) {
    vector const d(resabs, resabs, resabs);
    return box(b.low() - d, b.high() + d);
}

body_check_result check_crossings(BODY *body, std::vector<FACE *> const &faces) {
    std::vector<FACE *> all;
    for_each_face(body, [&](FACE *f) {
        if (answerable(f))
            all.push_back(f);
    });
    std::vector<box> boxes;
    boxes.reserve(all.size());
    for (FACE *f : all)
        boxes.push_back(grown(get_face_box(f)));
    std::vector<FACE *> sorted(faces);
    std::sort(sorted.begin(), sorted.end());
    auto in_set = [&](FACE *f) { return std::binary_search(sorted.begin(), sorted.end(), f); };
    for (size_t i = 0; i < all.size(); ++i) {
        FACE *f = all[i];
        if (!in_set(f))
            continue;
        for (size_t j = 0; j < all.size(); ++j) {
            FACE *g = all[j];
            // A pair of two checked faces once.
            if (j == i || (in_set(g) && j < i))
                continue;
            if (!(boxes[i] && boxes[j]))
                continue;
            if (apart(f, g, boxes[j]) || apart(g, f, boxes[i]))
                continue;
            box const region = boxes[i] & boxes[j];
            body_fault k = faces_meet(f, g, region);
            if (k == body_sound)
                k = faces_meet(g, f, region);
            if (k != body_sound)
                return fault(k, f, g);
        }
    }
    return body_check_result();
}

// The faces of the coedge and of its partner lie back to back at the edge's middle.
bool knife_edge(COEDGE *c) {
    FACE *f = face_of(c), *g = face_of(c->partner());
    if (f == nullptr || g == nullptr || f->geometry() == nullptr || g->geometry() == nullptr)
        return false;
    EDGE *e = c->edge();
    position const m = edge_point(e, e->param_range(), 0.5);
    unit_vector n = f->geometry()->equation().point_normal(m), k = g->geometry()->equation().point_normal(m);
    if (f->sense() != 0)
        n = -n;
    if (g->sense() != 0)
        k = -k;
    return n % k < -1.0 + resnor;
}

}  // namespace

char const *body_fault_name(int k) {
    return k >= 0 && k < static_cast<int>(sizeof fault_names / sizeof fault_names[0]) ? fault_names[k] : "?";
}

int body_is_solid(BODY *body) {
    if (body == nullptr)
        return 0;
    int faces = 0, solid = 1;
    for_each_face(body, [&](FACE *f) {
        ++faces;
        if (f->sides() != 0)
            solid = 0;
        for (LOOP *lp = f->loop(); lp && solid; lp = lp->next()) {
            COEDGE *c = lp->start();
            if (c == nullptr)
                continue;
            for (ring_walk w(c); !w.done() && solid; w.advance()) {
                COEDGE *x = w.current();
                if (!has_curve(x))
                    continue;
                COEDGE *p = x->partner();
                if (p == nullptr || p == x || p->partner() != x || p->sense() == x->sense())
                    solid = 0;
            }
        }
    });
    if (faces == 0 || !solid)
        return 0;
    // A closed shell whose faces meet back to back at every edge (the two sides of a sheet)
    // holds no volume: not a solid.
    for (LUMP *l = body->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next()) {
            int knife = 1;
            for (FACE *f = sh->face(); f && knife; f = f->next())
                for (LOOP *lp = f->loop(); lp && knife; lp = lp->next())
                    for (ring_walk w(lp->start()); !w.done() && knife; w.advance())
                        if (has_curve(w.current()))
                            knife = knife_edge(w.current());
            if (knife && sh->face())
                return 0;
        }
    return 1;
}

body_check_result check_body_result(BODY *body, ENTITY_LIST const *given, int solid, int rules) {
    if (body == nullptr)
        return body_check_result();
    if (solid < 0)
        solid = body_is_solid(body);
    if (rules & body_rule_topology) {
        body_check_result const r = check_topology(body, solid);
        if (!r.ok())
            return r;
    }
    // The given faces that are still the body's, and their neighbours.
    std::vector<FACE *> faces;
    if (given == nullptr || given->count() == 0) {
        for_each_face(body, [&](FACE *f) { faces.push_back(f); });
    } else {
        std::vector<FACE *> mine;
        for_each_face(body, [&](FACE *f) { mine.push_back(f); });
        std::sort(mine.begin(), mine.end());
        for (int i = 0; i < given->count(); ++i) {
            ENTITY *e = (*given)[i];
            if (e == nullptr || e == LIST_ENTRY_DELETED)
                continue;
            FACE *f = static_cast<FACE *>(e);
            if (!std::binary_search(mine.begin(), mine.end(), f))
                continue;
            faces.push_back(f);
            for (LOOP *lp = f->loop(); lp; lp = lp->next())
                for (ring_walk w(lp->start()); !w.done(); w.advance())
                    for (mates_walk q(w.current()); !q.done(); q.advance())
                        if (FACE *g = face_of(q.current()))
                            faces.push_back(g);
        }
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    }
    if (rules & body_rule_topology) {
        body_check_result const r = check_geometry(faces);
        if (!r.ok())
            return r;
    }
    // A sheet's faces may lie back to back: rules 2 and 3 are a solid's.
    if ((rules & body_rule_solid) && solid) {
        body_check_result const r = check_solid(body, faces);
        if (!r.ok())
            return r;
    }
    if ((rules & body_rule_crossing) && solid) {
        body_check_result const r = check_crossings(body, faces);
        if (!r.ok())
            return r;
    }
    return body_check_result();
}

int body_result_sound(BODY *body, ENTITY_LIST const *faces, int solid) {
    if (body == nullptr)
        return 1;
    if (solid < 0)
        solid = body_is_solid(body);
    body_check_result const r = check_body_result(body, faces, solid, solid ? body_rules_all : body_rule_topology);
    return r.ok();
}
