/*
 * Gives smooth edges between two offset faces a new curve and vertices a new position, each
 * recorded as an attribute on the edge or vertex. The edge callback picks a rule by surface kind,
 * and the rule moves, scales or redraws the old curve to suit the tool surface. The vertex
 * callback gathers the faces round a vertex and tries up to three methods: a common normal, a
 * slide along an edge, and the meeting points of three surfaces. The edge callback has to run
 * first, since the slide reads the curves it recorded.
 */
#include "facemover/api/offset_tangent.h"

#include <math.h>

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/offset.h"
#include "kernel/bounded/relax_system.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"

int edge_list::check_in_list(EDGE *e) const {
    for (edge_list const *l = this; l; l = l->next_)
        if (l->edge_ == e)
            return 1;
    return 0;
}

// Deletes the node it is called on as well, so the nodes have to come from new and the caller's
// pointer is dead afterwards.
void edge_list::remove_list() {
    edge_list *l = this;
    while (l) {
        edge_list *n = l->next_;
        delete l;
        l = n;
    }
}

int vertex_list::check_in_list(VERTEX *v) const {
    for (vertex_list const *l = this; l; l = l->next_)
        if (l->vert_ == v)
            return 1;
    return 0;
}

void vertex_list::remove_list() {
    vertex_list *l = this;
    while (l) {
        vertex_list *n = l->next_;
        delete l;
        l = n;
    }
}

// The handlers stand in the order of the numbers from lop_offset_surface_class; changing one
// without the other would run a rule on the wrong kind of surface.
tang_edge_data::tang_edge_data(OFFSET *o, edge_list *&v)
    : visited(v), op(o),
      handler{offset_tangent_edge_plane, offset_tangent_edge_sphere, offset_tangent_edge_cylinder,
              offset_tangent_edge_cone,  offset_tangent_edge_torus,  offset_tangent_edge_other} {}

// The number is both the index into the handler table and a rank: the face with the lower one has
// its rule tried first.
int lop_offset_surface_class(surface const &s) {
    switch (s.type()) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return static_cast<cone const &>(s).cylinder() ? 2 : 3;
    case 4:
        return 4;
    default:
        return 5;
    }
}

namespace {

// What every handler needs: the distance, the own face's sense, its old and tool surfaces.
struct handler_ctx {
    TWEAK *t;
    EDGE *e;
    FACE *face = nullptr;
    double d = 0.0;
    // Is -1 when the face runs against its surface, so d * s is the distance along the surface's
    // own normal.
    double s = 1.0;
    surface const *old_sf = nullptr;
    surface const *tool = nullptr;
    curve const *G = nullptr;
    // Missing geometry leaves null pointers behind, so usable has to be checked before old_sf,
    // tool or G is read.
    handler_ctx(TWEAK *tw, int own, EDGE *edge) : t(tw), e(edge) {
        OFFSET const *op = dynamic_cast<OFFSET const *>(tw);
        face = tw->face(own);
        d = op ? op->offset() : 0.0;
        s = face->sense() ? -1.0 : 1.0;
        old_sf = face->geometry() ? &face->geometry()->equation() : nullptr;
        SURFACE *ts = tw->tool_surface(own);
        tool = ts ? &ts->equation() : nullptr;
        G = edge->geometry() ? &edge->geometry()->equation() : nullptr;
    }
    bool usable() const { return old_sf && tool && G; }
    position mid() const {
        interval const r = e->param_range();
        return r.finite() ? G->eval_position(r.mid_pt()) : e->start()->geometry()->coords();
    }
    // Pins the edge to the new curve (taken); 1 when there was one.
    int attach(curve *k) const {
        if (k == nullptr)
            return 0;
        std::unique_ptr<curve> own(k);
        // The pointer is not kept because the attribute hangs on the edge, where find_lop_attrib
        // picks it up when vertices are placed.
        new ATTRIB_LOP_EDGE(e, make_curve(*own), lop_edge_dir_forward, t->inter_box());
        return 1;
    }
};

// The edge's curve carried by d along the outward normal N.
int translate_rule(handler_ctx const &h, unit_vector const &N) {
    curve *k = h.G->make_copy();
    *k *= translate_transf((h.d * h.s) * N);
    return h.attach(k);
}

// A parameter line of the tool surface through the point corresponding to P1, running with G.
curve *param_line_rule(handler_ctx const &h, position const &P1, position const &P2, int v_line) {
    surface const &old_sf = *h.old_sf, &tool = *h.tool;
    // Says whether a (u, v) of the old surface may be reused on the tool surface. Spheres and tori
    // are taken to keep their parameters; an elliptical cone's offset is a fitted spline with its
    // own, so it does not qualify.
    int correspond = 0;
    int const kind = old_sf.type();
    if (kind == 3 || kind == 4) {
        correspond = 1;
    } else if (kind == 2 && !static_cast<cone const &>(old_sf).circular()) {
        correspond = 0;
    } else if (kind == 2 && dynamic_cast<straight const *>(h.G)) {
        correspond = 1;
    } else {
        // Other kinds are tried at two points, which both have to land within the offset distance
        // of where they were. With d = 2, landing 2 away counts; landing 5 away sends P1 to its
        // perpendicular foot instead.
        double const reach = fabs(h.d) + resabs;
        correspond = (tool.eval_position(old_sf.param(P1)) - P1).len() <= reach &&
                     (tool.eval_position(old_sf.param(P2)) - P2).len() <= reach;
    }
    par_pos uv;
    if (correspond) {
        uv = old_sf.param(P1);
    } else {
        position foot;
        tool.point_perp(P1, foot);
        uv = tool.param(foot);
    }
    curve *k = v_line ? tool.v_param_line(uv.u) : tool.u_param_line(uv.v);
    if (k == nullptr)
        return nullptr;
    // attach records the curve as running forward along the edge, so a line that runs against G
    // has to be turned.
    if (h.G->point_direction(P1) % k->point_direction(tool.eval_position(uv)) < 0.0)
        k->negate();
    return k;
}

// A circle that is a cross-section of a cone: the tool's line of constant u through it.
int cross_section_rule(handler_ctx const &h, ellipse const &el, cone const &c) {
    // For unit normals the length of the cross product is the sine of the tilt, so a tilted
    // section is turned away here.
    if ((el.normal * c.base.normal).len() >= resnor)
        return 0;
    return h.attach(param_line_rule(h, el.centre + el.major_axis, el.centre - el.major_axis, 1));
}

// The coedge of e on face f.
COEDGE *coedge_on(EDGE *e, FACE *f) {
    // Looks at the edge's first coedge and its partner and no further; null means f is on neither.
    COEDGE *c = e->coedge();
    for (int k = 0; c && k < 2; ++k, c = c->partner())
        if (lop_face_of(c) == f)
            return c;
    return nullptr;
}

}  // namespace

int offset_tangent_edge_plane(TWEAK *t, int own, int, EDGE *e) {
    handler_ctx const h(t, own, e);
    if (!h.usable())
        return 0;
    return translate_rule(h, static_cast<plane const &>(*h.old_sf).normal);
}

int offset_tangent_edge_sphere(TWEAK *t, int own, int, EDGE *e) {
    handler_ctx const h(t, own, e);
    if (!h.usable())
        return 0;
    sphere const &sp = static_cast<sphere const &>(*h.old_sf);
    vector const c = sp.centre - position(0, 0, 0);
    // Scaling about the centre carries any curve on the sphere onto the offset one. With s = 1 and
    // d = 1, radius 5 scales by 1.2 and radius -5, whose normal points inwards, by 0.8.
    curve *k = h.G->make_copy();
    *k *= translate_transf(-c) * scale_transf(1.0 + h.s * h.d / sp.radius) * translate_transf(c);
    h.attach(k);
    return 1;
}

int offset_tangent_edge_cylinder(TWEAK *t, int own, int, EDGE *e) {
    handler_ctx const h(t, own, e);
    if (!h.usable())
        return 0;
    cone const &cy = static_cast<cone const &>(*h.old_sf);
    // The normal is constant along a straight line on the cylinder, so one sample moves the whole
    // line.
    if (dynamic_cast<straight const *>(h.G))
        return translate_rule(h, cy.point_normal(h.mid()));
    ellipse const *el = dynamic_cast<ellipse const *>(h.G);
    if (el == nullptr)
        return 0;
    if (!cy.circular())
        return cross_section_rule(h, *el, cy);
    vector const &M = el->major_axis;
    unit_vector const N = cy.point_normal(el->centre + M);
    vector const M2 = M + (h.s * h.d) * N;
    if (el->radius_ratio == 1.0)
        return h.attach(new ellipse(el->centre, el->normal, M2, 1.0));
    // An oblique section: the minor axis grows by the distance along the axis' side.
    vector const m = normalise(el->normal * M) * (M.len() * el->radius_ratio);
    // The normal points outwards for a positive cosine and inwards for a negative one: with s = 1
    // and d = 1, m of length 5 becomes 6 or 4. Lengthening both axes tilts the ellipse's plane, so
    // its normal is taken again from M2 and m2.
    double const tsign = cy.cosine_angle > 0.0 ? 1.0 : -1.0;
    vector const m2 = m * (1.0 + h.s * tsign * h.d / m.len());
    return h.attach(new ellipse(el->centre, normalise(M2 * m2), M2, m2.len() / M2.len()));
}

int offset_tangent_edge_cone(TWEAK *t, int own, int, EDGE *e) {
    handler_ctx const h(t, own, e);
    if (!h.usable())
        return 0;
    cone const &k = static_cast<cone const &>(*h.old_sf);
    if (dynamic_cast<straight const *>(h.G))
        return translate_rule(h, k.point_normal(h.mid()));
    ellipse const *el = dynamic_cast<ellipse const *>(h.G);
    if (el == nullptr)
        return 0;
    if (!k.circular())
        return cross_section_rule(h, *el, k);
    // An oblique section has no rule here; returning 0 lets the other face's handler try.
    if (el->radius_ratio != 1.0)
        return 0;
    double const sine = k.sine_angle, cosine = k.cosine_angle;
    // The radius changes by the part of the offset square to the axis: radius 5, cosine 0.8, s = 1
    // and d = 1 give 5.8.
    vector const M2 = el->major_axis * (1.0 + h.s * h.d * cosine / el->major_axis.len());
    double const s2 = sine * cosine > 0.0 ? -h.s : h.s;
    return h.attach(new ellipse(el->centre + (s2 * h.d * fabs(sine)) * k.base.normal, el->normal, M2, 1.0));
}

int offset_tangent_edge_torus(TWEAK *t, int own, int, EDGE *e) {
    handler_ctx const h(t, own, e);
    if (!h.usable())
        return 0;
    torus const &tor = static_cast<torus const &>(*h.old_sf);
    ellipse const *el = dynamic_cast<ellipse const *>(h.G);
    if (el == nullptr)
        return 0;
    if (el->radius_ratio == 1.0) {
        position const P1 = el->centre + el->major_axis, P2 = el->centre - el->major_axis;
        // A circle round the torus axis is a line of constant u, and one round the tube a line of
        // constant v. Or-ing with 1 reports the edge as dealt with even when no curve came out.
        if ((el->normal * tor.normal).len() < resnor)
            return h.attach(param_line_rule(h, P1, P2, 1)) | 1;
        if (fabs(el->normal % tor.normal) < resnor)
            return h.attach(param_line_rule(h, P1, P2, 0)) | 1;
    }
    // No rule for this section, and none of the other face's is to be tried.
    return 1;
}

int offset_tangent_edge_other(TWEAK *t, int own, int, EDGE *e) {
    handler_ctx const h(t, own, e);
    if (!h.usable())
        return 0;
    COEDGE *c = coedge_on(e, h.face);
    if (c == nullptr)
        return 0;
    position const P1 = h.mid(), P2 = e->end()->geometry()->coords();
    // Only an edge along an isoparametric line gets a curve: flag 0 leads to the line of constant
    // u, flag 1 to that of constant v.
    if (spline_isoparam(c, 0))
        return h.attach(param_line_rule(h, P1, P2, 1));
    if (spline_isoparam(c, 1))
        return h.attach(param_line_rule(h, P1, P2, 0));
    return 0;
}

int offset_tangent_edges(COEDGE *c, int, void *data) {
    tang_edge_data *td = static_cast<tang_edge_data *>(data);
    OFFSET *op = td->op;
    EDGE *e = c->edge();
    if (e == nullptr || (td->visited && td->visited->check_in_list(e)) || !op->check_reblend(e))
        return 1;
    double const d = op->offset();
    // A small angle between the faces opens a gap of about angle times distance, so the tolerance
    // shrinks as d grows: at d = 10 it is a tenth of resabs.
    double const tol = d != 0.0 ? resabs / fabs(d) : resnor;
    LOP_EDGE_cvty const cv = lop_calc_convexity(e, tol);
    if (!isolated_vertex(c) && lop_tangent_convexity(cv) && !lop_knife_convexity(cv) && c->partner()) {
        int const own = op->get_face_index(lop_face_of(c)), other = op->get_face_index(lop_face_of(c->partner()));
        if (own >= 0 && other >= 0) {
            int const ko = lop_offset_surface_class(op->face(own)->geometry()->equation());
            int const kt = lop_offset_surface_class(op->face(other)->geometry()->equation());
            // The other face's rule is tried only if the first returns 0. A plane (0) beside a
            // torus (4) moves the edge by the plane's translation; equal ranks start with the
            // coedge's own face. The indexes swap because a handler takes its own face first.
            if (kt < ko) {
                if (!td->handler[kt](op, other, own, e))
                    td->handler[ko](op, own, other, e);
            } else if (!td->handler[ko](op, own, other, e)) {
                td->handler[kt](op, other, own, e);
            }
        }
    }
    // Marked whether or not a curve was made, so a failed edge is not tried again from its other
    // coedge.
    td->visited = new edge_list(e, td->visited);
    return 1;
}

namespace {

struct vertex_walk {
    OFFSET *op;
    vert_face_list *list = nullptr;
    int n_faces = 0, n_offset = 0;
};

struct face_list_owner {
    vert_face_list *head = nullptr;
    ~face_list_owner() {
        while (head) {
            vert_face_list *n = head->next;
            delete head;
            head = n;
        }
    }
};

int collect_face(COEDGE *c, void *data) {
    vertex_walk *w = static_cast<vertex_walk *>(data);
    FACE *f = lop_face_of(c);
    // Returning 0 marks the scan as failed, and offset_vertices then leaves the vertex unpinned
    // rather than work from part of its faces.
    if (f == nullptr || f->geometry() == nullptr)
        return 0;
    vert_face_list *n = new vert_face_list;
    n->face = f;
    int const i = w->op->get_face_index(f);
    SURFACE *tool = i >= 0 ? w->op->tool_surface(i) : nullptr;
    if (tool) {
        n->surf = &tool->equation();
        n->changing = 1;
        ++w->n_offset;
    } else {
        // A face that is not offset takes part with its present surface, so the solvers can treat
        // all faces alike.
        n->surf = &f->geometry()->equation();
    }
    n->next = w->list;
    w->list = n;
    ++w->n_faces;
    return 1;
}

// The list is used as a ring round the vertex, so the last face's neighbour is the first. Pushing
// at the front reverses the scan's order but keeps neighbours together.
vert_face_list *succ(vert_face_list *list, vert_face_list *n) { return n->next ? n->next : list; }

// The coedge round v whose edge lies between faces a and b.
struct between_walk {
    FACE *a, *b;
    COEDGE *found = nullptr;
};
COEDGE *edge_between(VERTEX *v, FACE *a, FACE *b) {
    between_walk w{a, b};
    scan_vertex_coedge(
        v,
        [](COEDGE *c, void *d) {
            between_walk *w = static_cast<between_walk *>(d);
            FACE *f = lop_face_of(c), *g = lop_face_of(c->partner());
            if ((f == w->a && g == w->b) || (f == w->b && g == w->a)) {
                w->found = c;
                return 0;
            }
            return 1;
        },
        &w);
    return w.found;
}

LOP_EDGE_cvty pair_convexity(VERTEX *v, vert_face_list *list, vert_face_list *n, double d) {
    COEDGE *c = edge_between(v, n->face, succ(list, n)->face);
    if (c == nullptr)
        return cvty_unknown;
    // Convexity is judged at v's end of the edge, so the coedge that starts there is the one
    // passed on.
    COEDGE *at = c->start() == v ? c : c->partner();
    return lop_calc_convexity(at, d != 0.0 ? resabs / fabs(d) : resnor);
}

void pin_vertex(VERTEX *v, position const &p) { new ATTRIB_LOP_VERTEX(v, new APOINT(p), nullptr); }

surface const &own_surface(vert_face_list const *n) { return n->face->geometry()->equation(); }

}  // namespace

// Returns 0 when an edge is sharp, so that the next method is tried, and 1 when the vertex is
// pinned or given up, as when two neighbours share no edge. With all edges smooth the faces share
// one normal at v, so the first face's serves for all.
int offset_smooth_vertex(double d, VERTEX *v, vert_face_list *list) {
    for (vert_face_list *n = list; n; n = n->next) {
        LOP_EDGE_cvty const cv = pair_convexity(v, list, n, d);
        if (cv == cvty_unknown)
            return 1;
        if (!lop_tangent_convexity(cv))
            return 0;
    }
    position const P = v->geometry()->coords();
    unit_vector N = own_surface(list).point_normal(P);
    if (list->face->sense())
        N = -N;
    pin_vertex(v, P + d * N);
    return 1;
}

// Slides the vertex along the edge between A and B until it meets the surface F ends up with. A
// result of 0 passes the vertex on; 1 also covers cases given up with no position set.
int offset_vertex_along_edge(double d, VERTEX *v, vert_face_list *list, int n_offset, box const &b) {
    int tangents = 0;
    vert_face_list *A = nullptr;
    for (vert_face_list *n = list; n; n = n->next) {
        LOP_EDGE_cvty const cv = pair_convexity(v, list, n, d);
        if (cv == cvty_unknown)
            return 1;
        if (lop_tangent_convexity(cv)) {
            ++tangents;
            A = n;
        }
    }
    vert_face_list *B = nullptr, *F = nullptr;
    curve const *old_cu = nullptr, *new_cu = nullptr;
    if (n_offset == 1) {
        if (tangents > 1)
            return 1;
        if (tangents == 0) {
            // With no smooth edge, F is the one moving face and the other two keep the edge the
            // vertex slides on.
            for (vert_face_list *n = list; n; n = n->next)
                if (n->changing)
                    F = n;
            A = succ(list, F);
            B = succ(list, A);
        } else {
            // A and B are the smooth pair and F the third face. If A or B were the moving face,
            // their edge would not stay put to slide on.
            B = succ(list, A);
            F = succ(list, B);
            if (A->changing || B->changing)
                return 1;
        }
        COEDGE *c = edge_between(v, A->face, B->face);
        if (c == nullptr || c->edge()->geometry() == nullptr)
            return 1;
        old_cu = new_cu = &c->edge()->geometry()->equation();
    } else if (n_offset >= 2 && tangents == 1) {
        B = succ(list, A);
        F = succ(list, B);
        if (n_offset == 2 && !(A->changing && B->changing))
            return 1;
        COEDGE *c = edge_between(v, A->face, B->face);
        if (c == nullptr || c->edge()->geometry() == nullptr)
            return 1;
        // This curve comes from offset_tangent_edges; if that pass left none, the vertex is given
        // up.
        ATTRIB_LOP_EDGE *a = find_lop_attrib(c->edge());
        if (a == nullptr || a->cu() == nullptr)
            return 1;
        old_cu = &c->edge()->geometry()->equation();
        new_cu = &a->cu()->equation();
    } else {
        return 0;
    }
    // The solver starts from the vertex's present position. If it fails the vertex gets no
    // attribute, yet still counts as handled.
    curve_surf_relax r(v->geometry()->coords(), old_cu, new_cu, &own_surface(F), F->surf, b, d);
    if (r.relax())
        pin_vertex(v, r.av_pos());
    return 1;
}

// Takes only vertices whose edges are all sharp, solves each set of three faces for its common
// point and pins the mean if the points agree. Three faces give one set, four give four.
int offset_vertex_by_triples(double d, VERTEX *v, vert_face_list *list, box const &b) {
    for (vert_face_list *n = list; n; n = n->next) {
        LOP_EDGE_cvty const cv = pair_convexity(v, list, n, d);
        if (cv == cvty_unknown || lop_tangent_convexity(cv))
            return 1;
    }
    struct candidate {
        position p;
        candidate *next;
    };
    struct candidates {
        candidate *head = nullptr;
        int n = 0;
        ~candidates() {
            while (head) {
                candidate *c = head->next;
                delete head;
                head = c;
            }
        }
    } found;
    position const X = v->geometry()->coords();
    for (vert_face_list *i = list; i; i = i->next)
        for (vert_face_list *j = i->next; j; j = j->next)
            for (vert_face_list *k = j->next; k; k = k->next) {
                sss_relax r(X, &own_surface(i), i->surf, &own_surface(j), j->surf, &own_surface(k), k->surf, b, d);
                if (!r.relax())
                    return 1;
                found.head = new candidate{r.av_pos(), found.head};
                ++found.n;
                vector sum(0, 0, 0);
                for (candidate *c = found.head; c; c = c->next)
                    sum += c->p - position(0, 0, 0);
                position const centre = position(0, 0, 0) + sum / static_cast<double>(found.n);
                // Earlier points are measured against the mean that includes the new one. One
                // further off than resabs means the moved faces no longer meet in a single point.
                for (candidate *c = found.head->next; c; c = c->next)
                    if ((c->p - centre).len() > resabs)
                        return 1;
            }
    // No candidate means fewer than three faces, and stopping here avoids dividing by 0.
    if (found.head == nullptr)
        return 1;
    vector sum(0, 0, 0);
    for (candidate *c = found.head; c; c = c->next)
        sum += c->p - position(0, 0, 0);
    pin_vertex(v, position(0, 0, 0) + sum / static_cast<double>(found.n));
    return 1;
}

int offset_vertices(COEDGE *c, int, void *data) {
    offs_vert_data *vd = static_cast<offs_vert_data *>(data);
    OFFSET *op = vd->op;
    VERTEX *v = c->start();
    if (v == nullptr || (vd->visited && vd->visited->check_in_list(v)) || !op->check_reblend(v))
        return 1;
    int result = 1;
    if (!isolated_vertex(c)) {
        vertex_walk w{op};
        face_list_owner own;
        int const walked = scan_vertex_coedge(v, collect_face, &w);
        // Taken over before the scan's result is looked at, so a list cut short is freed too.
        own.head = w.list;
        if (walked && w.list) {
            double const d = op->offset();
            // The common normal needs every face to be moving, the slide exactly three faces, and
            // the triples at least three. A method that gave up also returns 1, which keeps the
            // later ones from running.
            int handled = w.n_offset == w.n_faces ? offset_smooth_vertex(d, v, w.list) : 0;
            if (!handled && w.n_faces == 3)
                handled = offset_vertex_along_edge(d, v, w.list, w.n_offset, op->inter_box());
            if (!handled && w.n_faces > 2)
                result = offset_vertex_by_triples(d, v, w.list, op->inter_box());
        }
    }
    // Isolated and unpinned vertices are marked too, so other coedges starting here do not repeat
    // the work.
    vd->visited = new vertex_list(v, vd->visited);
    return result;
}
