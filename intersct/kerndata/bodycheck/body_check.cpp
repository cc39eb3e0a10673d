#include "intersct/kerndata/bodycheck/body_check.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "intersct/kernbody/massprop/mass_props.h"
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
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surf_normcone.h"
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

// The geometry when it is of the class itself (not derived): a pointer comparison, where the
// check runs on every edge and face.
template <class T, class B>
T const *exactly(B const &b) {
    return typeid(b) == typeid(T) ? static_cast<T const *>(&b) : nullptr;
}

bool has_curve(COEDGE const *c) { return c->edge() && c->edge()->geometry(); }

FACE *face_of(COEDGE const *c) {
    if (c == nullptr)
        return nullptr;
    // The owner read as a loop when it is one exactly (no call through the class test).
    ENTITY *o = c->COEDGE::owner();
    LOOP *l = o && typeid(*o) == typeid(LOOP) ? static_cast<LOOP *>(o) : c->loop();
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
            // A chain that does not come back to its start within this many steps is open (a
            // bound in place of a search for cycles: no sound loop comes near it).
            int const reach = 1 << 20;
            COEDGE *c = first;
            int steps = 0;
            do {
                COEDGE *n = c->next();
                if (n == nullptr || ++steps > reach) {
                    bad = fault(body_loop_open, lp);
                    return;
                }
                if (n->previous() != c || c->COEDGE::owner() != lp) {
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

// The point of the coedge's parameter curve at fraction s of its range, on the surface.
position pcurve_point(pcurve const &pc, surface const &s, double f) {
    interval const r = pc.param_range();
    return s.eval_position(pc.eval_position(r.start_pt() + f * (r.end_pt() - r.start_pt())));
}

// The geometric part of rule 1 on the edges of the faces. A point of the curve (of the
// surface) within the tolerance of the vertex (of the curve's point) proves it on; only where
// none is at hand does the point go to the projection.
body_check_result check_geometry(std::vector<FACE *> const &faces, bool every, std::vector<FACE *> &sorted,
                                 std::vector<EDGE *> &edges) {
    // Each edge once: taken at the first of its coedges, from the edge's own, that lies in one
    // of the faces (every face of the body: any).
    if (!every) {
        sorted.assign(faces.begin(), faces.end());
        std::sort(sorted.begin(), sorted.end());
    }
    auto checked = [&](FACE *f) { return f && (every || std::binary_search(sorted.begin(), sorted.end(), f)); };
    edges.clear();
    for (FACE *f : faces)
        for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
            COEDGE *c = lp->start();
            if (c == nullptr)
                continue;
            do {
                if (has_curve(c)) {
                    EDGE *e = c->edge();
                    COEDGE *at = nullptr;
                    for (mates_walk w(e->coedge()); !w.done() && at == nullptr; w.advance())
                        if (w.current()->edge() == e && checked(face_of(w.current())))
                            at = w.current();
                    // A coedge its edge's ring does not reach is taken on its own.
                    if (at == c || at == nullptr)
                        edges.push_back(e);
                }
                c = c->next();
            } while (c && c != lp->start());
        }
    static double const fractions[] = {0.0, 0.2, 0.5, 0.8, 1.0};
    for (EDGE *e : edges) {
        curve const &k = e->geometry()->equation();
        double const fit = k.approx_error();
        double const tol = resabs + fit;
        interval range;
        bool ranged = false, sampled = false;
        auto edge_range = [&]() -> interval const & {
            if (!ranged)
                range = e->param_range();
            ranged = true;
            return range;
        };
        position points[5];
        auto sample = [&] {
            if (!sampled)
                for (int i = 0; i < 5; ++i)
                    points[i] = edge_point(e, edge_range(), fractions[i]);
            sampled = true;
        };
        straight const *line = exactly<straight>(k);
        ellipse const *ring = line ? nullptr : exactly<ellipse>(k);
        VERTEX *const ends[2] = {e->start(), e->end()};
        for (int i = 0; i < 2; ++i) {
            if (ends[i]->geometry() == nullptr)
                continue;
            position const &v = ends[i]->geometry()->coords();
            if (line) {
                if (((v - line->root_point) * line->direction).len() > tol)
                    return fault(body_vertex_off_curve, ends[i]);
                continue;
            }
            if ((edge_point(e, edge_range(), i) - v).len() > tol && distance_to(k, v) > tol)
                return fault(body_vertex_off_curve, ends[i]);
        }
        for (mates_walk w(e->coedge()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            FACE *f = face_of(c);
            if (f == nullptr || f->geometry() == nullptr)
                continue;
            double t = tol;
            PCURVE *pc = c->geometry();
            if (pc)
                t += pc->equation().fitol();
            surface const &s = f->geometry()->equation();
            if (plane const *pl = exactly<plane>(s)) {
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
            sample();
            // On a parametric surface the coedge's parameter curve gives surface points beside
            // the curve's, running either way.
            bool const witness = pc && s.parametric();
            pcurve const on = witness ? pc->equation() : pcurve();
            for (int i = 0; i < 5; ++i) {
                position const &p = points[i];
                if (witness && ((pcurve_point(on, s, fractions[i]) - p).len() <= t ||
                                (pcurve_point(on, s, fractions[4 - i]) - p).len() <= t))
                    continue;
                if (distance_to(s, p) > t)
                    return fault(body_curve_off_surface, e, f);
            }
        }
    }
    return body_check_result();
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
            if (exactly<straight>(e->geometry()->equation()) && e->start()->geometry() &&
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

// A point inside the face: the middle of its uv box where that is known and inside, then the
// face-cutting search, else a point a little way into the face from the middle of one of its
// coedges (to the left of the coedge seen from outside). 1 found; -1 none, the loops winding
// against the normal (turned over); 0 none at all.
int interior_point(FACE *f, position &p, par_pos &uv, par_box const *span = nullptr) {
    if (span) {
        par_pos const mid(span->u_range().mid_pt(), span->v_range().mid_pt());
        position const at = f->geometry()->equation().eval_position(mid);
        if (point_in_face(at, f, NULL_REF, mid) == point_face_inside) {
            p = at;
            uv = mid;
            return 1;
        }
    }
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
    if (f->geometry() == nullptr || !exactly<plane>(f->geometry()->equation()))
        return false;
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance())
            if (has_curve(w.current()) && !exactly<straight>(w.current()->edge()->geometry()->equation()))
                return false;
    return true;
}

box grown(box b) {
    vector const d(resabs, resabs, resabs);
    return box(b.low() - d, b.high() + d);
}

// The curve's bound over the edge's own range: tighter than the edge's kept box, which for
// an approximated curve is the whole curve's.
box edge_bound(EDGE *e) {
    interval const r = e->param_range();
    interval const on = e->sense() ? interval(-r.end_pt(), -r.start_pt()) : r;
    return e->geometry()->equation().bound(on);
}

// A box round a face that is not polyhedral, as tight as cheaply known: the edges of a planar
// one, the part of an open spline its parameter curves span (then in uv); else the face's kept
// box.
box face_bound(FACE *f, par_box &uv) {
    surface const &s = f->geometry()->equation();
    bool const planar = exactly<plane>(s) != nullptr;
    bool const spline = s.parametric() && !s.periodic_u() && !s.periodic_v() && !s.closed_u() && !s.closed_v();
    if ((planar || spline) && f->loop()) {
        box b;
        bool first = true;
        for (LOOP *lp = f->loop(); lp; lp = lp->next())
            for (ring_walk w(lp->start()); !w.done(); w.advance()) {
                COEDGE *c = w.current();
                if (!has_curve(c))
                    continue;
                if (planar) {
                    b |= edge_bound(c->edge());
                    continue;
                }
                if (c->geometry() == nullptr) {
                    uv = par_box();
                    return get_face_box(f);
                }
                par_box const one = c->geometry()->equation().bound();
                uv = first ? one : (uv | one);
                first = false;
            }
        if (planar)
            return b;
        // The part the parameter curves span, when it lies within the surface's own range (a
        // curve reaching beyond would have its surface clipped).
        if (!first && (s.param_range() >> uv))
            return s.bound(uv);
    }
    uv = par_box();
    return get_face_box(f);
}

// The box of the face's boundary: its edges over their own ranges and its vertices.
box rim_bound(FACE *f) {
    box b;
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            if (has_curve(c))
                b |= edge_bound(c->edge());
            else if (c->start() && c->start()->geometry())
                b |= box(c->start()->geometry()->coords());
        }
    return b;
}

// What the solid and crossing rules ask of each face, found once.
struct face_data {
    FACE *face = nullptr;
    bool checked = false;  // one of the faces the rules run on
    // The containment and mass routines of a parametric surface walk the coedges' parameter
    // curves: a face on one without them cannot be asked.
    bool answerable = false;
    bool flat = false;  // polyhedral
    // Of a polyhedral face, the start of each coedge: corners [corner_at, corner_at + corner_count)
    // of the table's list.
    size_t corner_at = 0, corner_count = 0;
    box bound;  // grown by resabs
    // Of a face on an exact spline whose box came from its parameter curves: the uv box they
    // span, and (found when first asked) the cone of its normals there and its boundary's box.
    par_box uv;
    bool spline_uv = false, cone_known = false, rim_known = false;
    unit_vector cone_axis;
    double cone_angle = 0.0;
    box rim;
    bool area_known = false, have = false;
    vector area;
    position first;

    vector const &loops_area() {
        if (!area_known)
            area = loop_area(face, first, have);
        area_known = true;
        return area;
    }
};

// The flags, corners, box and (of a polyhedral face) loop area of one face, in one walk of its
// coedges; the corners go to the end of the list.
void describe(face_data &d, FACE *f, bool checked, std::vector<position> &corners) {
    d.face = f;
    d.checked = checked;
    d.corner_at = corners.size();
    if (f->geometry() == nullptr)
        return;
    surface const &s = f->geometry()->equation();
    bool const parametric = s.parametric();
    d.answerable = true;
    d.flat = exactly<plane>(s) != nullptr;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // The sum of loop_area() for straight edges, as it goes.
    vector area(0, 0, 0);
    bool straight_ends = true;
    for (LOOP *lp = f->loop(); lp; lp = lp->next())
        for (ring_walk w(lp->start()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            if (!has_curve(c))
                continue;
            if (parametric && c->geometry() == nullptr)
                d.answerable = false;
            if (!d.flat)
                continue;
            EDGE *e = c->edge();
            VERTEX *v = c->start();
            if (!exactly<straight>(e->geometry()->equation()) || v == nullptr || v->geometry() == nullptr) {
                d.flat = false;
                corners.resize(d.corner_at);
                continue;
            }
            position const &p = v->geometry()->coords();
            for (int k = 0; k < 3; ++k) {
                lo[k] = corners.size() == d.corner_at || p.coordinate(k) < lo[k] ? p.coordinate(k) : lo[k];
                hi[k] = corners.size() == d.corner_at || p.coordinate(k) > hi[k] ? p.coordinate(k) : hi[k];
            }
            if (corners.size() == d.corner_at)
                d.first = p;
            corners.push_back(p);
            if (e->start()->geometry() && e->end()->geometry() && c->end() && c->end()->geometry())
                area += (p - d.first) * (c->end()->geometry()->coords() - d.first);
            else
                straight_ends = false;
        }
    d.corner_count = corners.size() - d.corner_at;
    if (d.flat && d.corner_count == 0)
        d.flat = polyhedral(f);
    if (d.flat && d.corner_count != 0 && straight_ends) {
        area *= 0.5;
        d.area = area;
        d.have = true;
        d.area_known = true;
    }
    if (d.flat && d.corner_count != 0) {
        d.bound = grown(box(position(lo[0], lo[1], lo[2]), position(hi[0], hi[1], hi[2])));
        return;
    }
    par_box uv;
    d.bound = grown(face_bound(f, uv));
    // The spline evaluates as its B-spline only where no fit tolerance stands between them.
    spline const *sp = exactly<spline>(s);
    d.spline_uv = sp && sp->fitol() == 0.0 && !uv.u_range().empty() && !uv.v_range().empty() &&
                  sp->get_spl_sur() && sp->get_spl_sur()->type() == exact_spl_sur::id();
    if (d.spline_uv)
        d.uv = uv;
}

class face_table {
    std::vector<face_data> &data_;
    std::vector<position> &corners_;

public:
    face_table(std::vector<FACE *> const &all, std::vector<char> const &checked, std::vector<face_data> &data,
               std::vector<position> &corners)
        : data_(data), corners_(corners) {
        data_.clear();
        corners_.clear();
        data_.resize(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            describe(data_[i], all[i], checked[i] != 0, corners_);
    }
    std::vector<face_data> &faces() { return data_; }
    position const *corners(face_data const &d) const { return corners_.data() + d.corner_at; }

    // The diagonal of the faces' box: the body's size.
    double size() const {
        box b;
        for (face_data const &d : data_) {
            if (d.face->geometry() == nullptr)
                return 1.0;
            b |= d.bound;
        }
        if (data_.empty() || b.x_range().unbounded() || b.y_range().unbounded() || b.z_range().unbounded())
            return 1.0;
        return (b.high() - b.low()).len();
    }
};

// Rule 2 on the faces, then the volume. A planar face has turned over or vanished when its
// loops' area along its outward normal is negative or nil; any other face is asked for an
// interior point, and the point a small step out along its normal must lie outside its lump.
body_check_result check_solid(BODY *body, face_table &table) {
    double const size = table.size();
    double const step = fmax(10.0 * resabs, 1e-4 * size);
    for (face_data &d : table.faces()) {
        FACE *f = d.face;
        if (!d.checked || !d.answerable)
            continue;
        if (plane const *pl = exactly<plane>(f->geometry()->equation())) {
            double const a = d.loops_area() % (f->sense() != 0 ? -pl->normal : pl->normal);
            if (d.have && a < -resabs * size)
                return fault(body_face_turned, f);
            if (d.have && a <= resabs * size)
                return fault(body_face_vanished, f);
            if (d.have)
                continue;
        }
        position p;
        par_pos uv;
        int const found = interior_point(f, p, uv, d.spline_uv ? &d.uv : nullptr);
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
    for (face_data const &d : table.faces()) {
        flat = flat && d.flat;
        cheap = cheap && d.face->geometry() && !d.face->geometry()->equation().parametric();
    }
    double v = 0.0;
    if (flat) {
        for (face_data &d : table.faces()) {
            FACE *f = d.face;
            plane const &pl = static_cast<plane const &>(f->geometry()->equation());
            unit_vector const n = f->sense() != 0 ? -pl.normal : pl.normal;
            vector const a = d.loops_area();
            if (d.have)
                v += ((d.first - position(0, 0, 0)) % n) * (a % n) / 3.0;
        }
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

// No normal of the spline face's uv box lies along n: the generators of its normals (a sound
// cone of every Su x Sv) keep clear of both n and -n.
bool turns_away(face_data &gd, unit_vector const &n) {
    if (!gd.spline_uv)
        return false;
    if (!gd.cone_known) {
        surf_normcone const c = gd.face->geometry()->equation().normal_cone(gd.uv, 0);
        gd.cone_axis = c.axis;
        gd.cone_angle = c.approximate ? M_PI : c.angle;
        gd.cone_known = true;
    }
    double const margin = 1e-6;
    if (!(gd.cone_angle + margin < 0.5 * M_PI))
        return false;
    return fabs(gd.cone_axis % n) < cos(gd.cone_angle + margin);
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
bool apart(FACE *f, face_data &gd, position const *corners) {
    FACE *g = gd.face;
    bool const flat = gd.flat;
    plane const *pl = exactly<plane>(f->geometry()->equation());
    if (pl == nullptr)
        return false;
    double const at = (pl->root_point - position(0, 0, 0)) % pl->normal;
    double lo = 0.0, hi = 0.0;
    if (flat) {
        if (gd.corner_count == 0)
            return false;
        bool first = true;
        for (size_t i = 0; i < gd.corner_count; ++i) {
            position const &p = corners[i];
            double const d = (p - position(0, 0, 0)) % pl->normal - at;
            lo = first ? d : fmin(lo, d);
            hi = first ? d : fmax(hi, d);
            first = false;
        }
    } else {
        interval const side = pl->normal % gd.bound;
        lo = side.start_pt() - at;
        hi = side.end_pt() - at;
    }
    double const tol = 2.0 * resabs;
    if (!flat && !(lo > tol || hi < -tol) && turns_away(gd, pl->normal)) {
        // Height above the plane has no extreme inside the face: its range is the boundary's.
        if (!gd.rim_known)
            gd.rim = rim_bound(g);
        gd.rim_known = true;
        interval const side = pl->normal % gd.rim;
        lo = fmax(lo, side.start_pt() - at);
        hi = fmin(hi, side.end_pt() - at);
    }
    if (lo >= -tol && hi <= tol)
        return false;  // in the plane: the faces may lie on one another
    if (lo > tol || hi < -tol)
        return true;
    if (lo < -tol && hi > tol)
        return false;
    return flat || exactly<plane>(g->geometry()->equation()) != nullptr || adjacent(f, g);
}

// The boxes (each already grown by resabs) overlap: compared end to end where both are finite
// and not empty, else as the boxes compare.
bool overlap(box const &a, box const &b) {
    interval const ra[3] = {a.x_range(), a.y_range(), a.z_range()}, rb[3] = {b.x_range(), b.y_range(), b.z_range()};
    for (int k = 0; k < 3; ++k)
        if (!ra[k].finite() || !rb[k].finite() || ra[k].empty() || rb[k].empty())
            return a && b;
    for (int k = 0; k < 3; ++k)
        if (ra[k].start_pt() > rb[k].end_pt() || rb[k].start_pt() > ra[k].end_pt())
            return false;
    return true;
}

body_check_result check_crossings(face_table &table) {
    std::vector<face_data> &all = table.faces();
    for (size_t i = 0; i < all.size(); ++i) {
        face_data &f = all[i];
        if (!f.checked || !f.answerable)
            continue;
        for (size_t j = 0; j < all.size(); ++j) {
            face_data &g = all[j];
            // A pair of two checked faces once.
            if (j == i || !g.answerable || (g.checked && j < i))
                continue;
            if (!overlap(f.bound, g.bound))
                continue;
            if (apart(f.face, g, table.corners(g)) || apart(g.face, f, table.corners(f)))
                continue;
            box const region = f.bound & g.bound;
            body_fault k = faces_meet(f.face, g.face, region);
            if (k == body_sound)
                k = faces_meet(g.face, f.face, region);
            if (k != body_sound)
                return fault(k, f.face, g.face);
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

// The check's lists, kept from one check to the next for their room: cleared as each check
// takes them. A check begun while another holds them (none does today) makes its own.
struct check_work {
    std::vector<FACE *> all, faces, sorted;
    std::vector<char> marked;
    std::vector<std::pair<FACE *, size_t>> order;
    std::vector<EDGE *> edges;
    std::vector<face_data> table;
    std::vector<position> corners;
    bool busy = false;
};

class work_hold {
    check_work *work_;
    std::unique_ptr<check_work> own_;

public:
    work_hold() {
        static check_work spare;
        if (spare.busy) {
            own_ = std::make_unique<check_work>();
            work_ = own_.get();
        } else {
            work_ = &spare;
        }
        work_->busy = true;
        work_->all.clear();
        work_->faces.clear();
    }
    ~work_hold() { work_->busy = false; }
    work_hold(work_hold const &) = delete;
    work_hold &operator=(work_hold const &) = delete;
    check_work &work() { return *work_; }
};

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
    // Every face of the body, in order; marked: the given faces that are still the body's, and
    // their neighbours (all of them when none are given).
    work_hold hold;
    check_work &work = hold.work();
    std::vector<FACE *> &all = work.all;
    for_each_face(body, [&](FACE *f) { all.push_back(f); });
    bool const every = given == nullptr || given->count() == 0;
    std::vector<char> &marked = work.marked;
    marked.assign(all.size(), every ? 1 : 0);
    if (!every) {
        // A few faces are searched in turn, more through a sorted copy.
        bool const few = all.size() <= 16;
        std::vector<std::pair<FACE *, size_t>> &order = work.order;
        if (!few) {
            order.resize(all.size());
            for (size_t i = 0; i < all.size(); ++i)
                order[i] = {all[i], i};
            std::sort(order.begin(), order.end());
        }
        auto mark = [&](FACE *f) {
            if (few) {
                for (size_t i = 0; i < all.size(); ++i)
                    if (all[i] == f) {
                        marked[i] = 1;
                        return true;
                    }
                return false;
            }
            auto const it = std::lower_bound(order.begin(), order.end(), std::pair<FACE *, size_t>(f, 0));
            if (it == order.end() || it->first != f)
                return false;
            marked[it->second] = 1;
            return true;
        };
        for (int i = 0; i < given->count(); ++i) {
            ENTITY *e = (*given)[i];
            if (e == nullptr || e == LIST_ENTRY_DELETED)
                continue;
            FACE *f = static_cast<FACE *>(e);
            if (!mark(f))
                continue;
            for (LOOP *lp = f->loop(); lp; lp = lp->next())
                for (ring_walk w(lp->start()); !w.done(); w.advance())
                    for (mates_walk q(w.current()); !q.done(); q.advance())
                        if (FACE *g = face_of(q.current()))
                            if (g != f)
                                mark(g);
        }
    }
    std::vector<FACE *> &faces = work.faces;
    for (size_t i = 0; i < all.size(); ++i)
        if (marked[i])
            faces.push_back(all[i]);
    if (rules & body_rule_topology) {
        body_check_result const r = check_geometry(faces, faces.size() == all.size(), work.sorted, work.edges);
        if (!r.ok())
            return r;
    }
    // A sheet's faces may lie back to back: rules 2 and 3 are a solid's.
    if (!solid || !(rules & (body_rule_solid | body_rule_crossing)))
        return body_check_result();
    face_table table(all, marked, work.table, work.corners);
    if (rules & body_rule_solid) {
        body_check_result const r = check_solid(body, table);
        if (!r.ok())
            return r;
    }
    if (rules & body_rule_crossing) {
        body_check_result const r = check_crossings(table);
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
