/*
 * Answers questions about how coedges, loops and vertices hang together, walks over them with a
 * callback, and removes edges and isolated vertices from a body. A callback returns nonzero to go
 * on and 0 to stop, and the walk hands that result back. The coedge walks also give 0, with an
 * error pending, on an edge whose sides do not pair up. lop_kev needs the walk round a vertex, so
 * it moves the edges while the links are whole and unlinks afterwards.
 */
#include "facemover/api/lop_topology.h"

#include <math.h>

#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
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
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/roundkit/blend_attribs.h"

namespace {
int point_coedge(COEDGE *c) {
    return c->partner() == nullptr && (c->edge() == nullptr || c->edge()->geometry() == nullptr);
}
// The coedge of v's first edge that ends at v, or null.
COEDGE *arriving(VERTEX *v) {
    EDGE *e = v ? v->edge(0) : nullptr;
    COEDGE *c = e ? e->coedge() : nullptr;
    if (c == nullptr)
        return nullptr;
    if (c->end() == v)
        return c;
    COEDGE *p = c->partner();
    return p && p->end() == v ? p : nullptr;
}
// The test of every walk: a free or non-manifold edge, or a point coedge on a vertex with more
// than one edge, becomes the pending error.
int coedge_ok(COEDGE *c) {
    if (free_edge(c)) {
        lop_error(LOP_TWK_FREE_EDGE, 0);
        return 0;
    }
    if (non_manifold_edge(c) || (point_coedge(c) && c->start() && c->start()->count_edges() > 1)) {
        lop_error(LOP_TWK_NON_MANIFOLD, 0);
        return 0;
    }
    return 1;
}
}  // namespace

int isolated_vertex(COEDGE *c) { return point_coedge(c) && c->start() && c->start()->count_edges() == 1; }

int free_edge(COEDGE *c) { return c->partner() == nullptr && c->edge() && c->edge()->geometry(); }

// Two sides normally point at each other. With three coedges on an edge, a to b to c to a, two
// steps from a lead to c and the edge is non-manifold.
int non_manifold_edge(COEDGE *c) { return c->partner() != nullptr && c->partner()->partner() != c; }

int lop_lateral_edge(COEDGE *c, FACE *f) {
    return c->partner() != nullptr && lop_face_of(c) != f && lop_face_of(c->partner()) != f;
}

int closed_edge(COEDGE *c) { return c->start() == c->end() && !isolated_vertex(c); }

int simple_closed_edge(COEDGE *c) {
    COEDGE *p = c->partner();
    return c->next() == c && !isolated_vertex(c) && p != nullptr && p->next() == p;
}

int prop_edge(COEDGE *c) { return c->partner() != nullptr && c->loop() == c->partner()->loop(); }

// A vertex where a prop edge meets a closed edge. The three cases differ in the coedge arriving()
// found: the prop edge, the closed edge in the prop edge's loop, or the closed edge's other side,
// a loop by itself.
int simple_prop(VERTEX *v) {
    COEDGE *c = arriving(v);
    if (c == nullptr)
        return 0;
    if (prop_edge(c) && c->next() && c->next()->next() == c->partner())
        return 1;
    COEDGE *n = c->next();
    if (n && prop_edge(n) && n->partner()->next() == c)
        return 1;
    COEDGE *p = c->partner();
    if (p && p->next() && prop_edge(p->next()) && c->next() == c)
        return 1;
    return 0;
}

// Going to next and then partner leads from one coedge arriving at the vertex to the following
// one; three such steps must come back to c. At a vertex with four edges they end one short.
int three_edge_vertex(COEDGE *c) {
    COEDGE *x = c;
    for (int k = 0; k < 3; ++k) {
        if (x == nullptr || x->next() == nullptr)
            return 0;
        x = x->next()->partner();
    }
    return x == c;
}

int find_lop_blend_attrib(FACE *f) { return find_blend_face_attrib(f); }

int find_lop_support_attrib(FACE *f) { return find_support_attrib(f); }

int cross_edge(COEDGE *c) {
    COEDGE *p = c->partner();
    if (p == nullptr || p->loop() == c->loop())
        return 0;
    if (!find_lop_blend_attrib(lop_face_of(c)) || !find_lop_blend_attrib(lop_face_of(p)))
        return 0;
    LOP_EDGE_cvty const cv = lop_calc_convexity(c->edge(), resnor);
    return lop_tangent_convexity(cv);
}

// Tells whether the start of c, a vertex of just two edges, could slide: both edges lie on one
// curve, or on the same two surfaces.
int lop_indeterminate_vertex(COEDGE *c) {
    if (isolated_vertex(c) || simple_closed_edge(c))
        return 0;
    COEDGE *prev = c->previous();
    COEDGE *p = c->partner();
    if (prev == nullptr || p == nullptr || prev->partner() == nullptr || prev->partner() != p->next())
        return 0;
    if (c->next() == p)
        return 0;
    CURVE *C1 = c->edge() ? c->edge()->geometry() : nullptr;
    CURVE *C2 = prev->edge() ? prev->edge()->geometry() : nullptr;
    if (C1 == nullptr || C2 == nullptr)
        return 0;
    if (C1 == C2)
        return 1;
    curve &e1 = const_cast<curve &>(C1->equation());
    curve &e2 = const_cast<curve &>(C2->equation());
    e1.unlimit();
    e2.unlimit();
    if (e1 == e2)
        return 1;
    e1.negate();
    bool const reversed_equal = e1 == e2;
    // e1 is the edge's own curve, not a copy, so it has to be turned back before any return.
    e1.negate();
    if (reversed_equal)
        return 1;
    intcurve const *i1 = dynamic_cast<intcurve const *>(&e1);
    intcurve const *i2 = dynamic_cast<intcurve const *>(&e2);
    if (i1 == nullptr || i2 == nullptr)
        return 0;
    surface const *a1 = i1->surf1(), *b1 = i1->surf2(), *a2 = i2->surf1(), *b2 = i2->surf2();
    if (!a1 || !b1 || !a2 || !b2 || !(*a1 == *a2) || !(*b1 == *b2))
        return 0;
    position const &at = c->start()->geometry()->coords();
    // Surfaces that cross at an angle have one smooth curve through the point, so nothing fixes
    // the vertex along it. Where the normals are parallel the cross product is zero and the edge's
    // convexity decides.
    if ((a1->point_normal(at) * b1->point_normal(at)).len() > resnor)
        return 1;
    return lop_tangent_convexity(lop_calc_convexity(c->edge(), resnor));
}

int scan_body_face(BODY *b, int (*fn)(FACE *, void *), void *data) {
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->face(); f; f = f->next())
                if (!fn(f, data))
                    return 0;
    return 1;
}

int scan_face_array_coedge(int n, FACE **faces, int (*fn)(COEDGE *, int, void *), void *data) {
    for (int i = 0; i < n; ++i)
        for (LOOP *l = faces[i]->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            do {
                if (!coedge_ok(c) || !fn(c, i, data))
                    return 0;
                c = c->next();
            } while (c && c != l->start());
        }
    return 1;
}

int scan_vertex_coedge(VERTEX *v, int (*fn)(COEDGE *, void *), void *data) {
    COEDGE *first = arriving(v);
    if (first == nullptr)
        return 1;
    COEDGE *c = first;
    do {
        if (!coedge_ok(c) || !fn(c, data))
            return 0;
        // The link is read after fn has run, so a callback may change an edge's vertices, as
        // move_end does, but must not unlink c.
        COEDGE *n = c->next();
        if (n == nullptr || !coedge_ok(n))
            return 0;
        c = n->partner();
        // A point coedge has no partner: the walk has nowhere to go.
        if (c == nullptr)
            return 1;
    } while (c != first);
    return 1;
}

// Counts arriving coedges, so an edge closed at v counts twice: for a lone circle the walk goes c,
// partner, c and gives 2. A walk stopped by a bad edge leaves the count reached so far.
int number_of_edges_on_vertex(VERTEX *v) {
    int count = 0;
    scan_vertex_coedge(
        v,
        [](COEDGE *, void *d) {
            ++*static_cast<int *>(d);
            return 1;
        },
        &count);
    return count;
}

namespace {
// Takes the loop out of its face's list; 0 when the face does not hold it.
int unlink_loop(LOOP *l) {
    FACE *f = l->face();
    if (f == nullptr)
        return 0;
    if (f->loop() == l) {
        f->set_loop(l->next());
        return 1;
    }
    for (LOOP *p = f->loop(); p; p = p->next())
        if (p->next() == l) {
            p->set_next(l->next());
            return 1;
        }
    return 0;
}

// Gives 1 when the loop lives on with its other coedges, and 0 when k was the last one, in which
// case the loop is taken from its face and lost.
int unlink_coedge(COEDGE *k) {
    LOOP *l = k->loop();
    if (k->next() != k && k->next() != nullptr) {
        COEDGE *prev = k->previous(), *next = k->next();
        if (l)
            l->set_start(next);
        prev->set_next(next);
        next->set_previous(prev);
        k->set_next(nullptr);
        k->set_previous(nullptr);
        return 1;
    }
    if (l) {
        l->set_start(nullptr);
        FACE *f = l->face();
        unlink_loop(l);
        l->lose();
        SURFACE *s = f ? f->geometry() : nullptr;
        // Only a sphere, which closes on itself, may lose its last coedge here without complaint;
        // elsewhere the error becomes pending although the loop is already gone.
        if (s == nullptr || dynamic_cast<sphere const *>(&s->equation()) == nullptr)
            lop_error(LOP_NOT_IMPLEMENTED, 0);
    }
    return 0;
}

struct kev_data {
    VERTEX *vs;
};

int move_end(COEDGE *k, void *d) {
    VERTEX *vs = static_cast<kev_data *>(d)->vs;
    if (k->sense())
        k->edge()->set_start(vs);
    else
        k->edge()->set_end(vs);
    return 1;
}
}  // namespace

// Removes the edge of c and draws its end vertex into its start vertex. A 0 means either a refusal
// with nothing changed or that the last coedge of a loop went.
int lop_kev(COEDGE *c) {
    EDGE *e = c->edge();
    VERTEX *vs = c->start(), *ve = c->end();
    COEDGE *partner = c->partner();
    // Refused before anything is relinked, so that a refusal changes nothing.
    if (c->next() == c || (partner && partner->next() == partner))
        return 0;
    // vs may point at the edge about to go. The partner of the previous coedge is the next one
    // leaving vs; the first on another edge gives vs its new edge.
    COEDGE *x = c;
    for (;;) {
        if (x->edge() != e) {
            vs->set_edge(x->edge());
            break;
        }
        COEDGE *p = x->previous();
        if (p == nullptr || p->partner() == nullptr)
            break;
        x = p->partner();
        if (x == c)
            break;
    }
    kev_data d{vs};
    scan_vertex_coedge(ve, move_end, &d);
    unlink_coedge(c);
    // If c and its partner were a loop by themselves, removing c leaves the partner alone, and
    // this second call drops the loop and gives 0.
    int const result = partner ? unlink_coedge(partner) : 1;
    e->lose();
    if (partner)
        partner->lose();
    if (ve != vs)
        ve->lose();
    c->lose();
    return result;
}

int delete_isol_vertex(LOOP *l) {
    if (!unlink_loop(l))
        return 0;
    COEDGE *c = l->start();
    EDGE *e = c ? c->edge() : nullptr;
    if (e && e->start())
        e->start()->lose();
    if (e)
        e->lose();
    if (c)
        c->lose();
    l->lose();
    return 1;
}

// Finds the point midway between two lines where they come closest; parallel lines give 0 and the
// midpoint of p1 and p2. For p1 (0,0,0) along x and p2 (1,-1,2) along y, n is the z direction, b
// is 2, t is 1 and out is (1,0,1).
int lop_int_lines(position const &p1, unit_vector const &d1, position const &p2, unit_vector const &d2,
                  position &out) {
    vector const n = d1 * d2;
    position const mid = p1 + 0.5 * (p2 - p1);
    if (n.len() <= resnor) {
        out = mid;
        return 0;
    }
    vector const w = p2 - p1;
    vector const m = n * d2;
    double const den = d1 % m;
    double const b = (w % n) / (n % n);
    if (fabs(den) <= resnor) {
        out = mid;
        return 0;
    }
    if (fabs(b) > resabs) {
        double const t = ((w - b * n) % m) / den;
        out = p1 + t * d1 + (b / 2.0) * n;
    } else {
        double const t = (w % m) / den;
        out = p1 + t * d1;
    }
    return 1;
}

void lop_check_box(position const &low, position const &high) {
    // A box turned inside out by up to resabs still passes, so rounding on a flat box raises
    // nothing.
    if (high.x() - low.x() < -resabs || high.y() - low.y() < -resabs || high.z() - low.z() < -resabs)
        lop_error(LOP_BAD_BOX, 1);
}

// Tells whether the parameter curve of c keeps one parameter constant, u for dir 0 and v for dir
// 1, by comparing its control points with the first one.
int spline_isoparam(COEDGE *c, int dir) {
    PCURVE *pc = c ? c->geometry() : nullptr;
    FACE *f = lop_face_of(c);
    if (pc == nullptr || f == nullptr || f->geometry() == nullptr || pc->equation().cur() == nullptr)
        return 0;
    pcurve const pcu = pc->equation();
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *ctrl = nullptr;
    double *weights = nullptr, *knots = nullptr;
    bs2_curve_to_array(pcu.cur(), degree, rational, form, n, ctrl, weights, nk, knots);
    struct arrays {
        position *p;
        double *w, *k;
        ~arrays() {
            delete[] p;
            delete[] w;
            delete[] k;
        }
    } own{ctrl, weights, knots};
    if (n < 1)
        return 0;
    surface const &sf = f->geometry()->equation();
    par_vec const off = pcu.offset();
    double const first = dir == 0 ? ctrl[0].x() : ctrl[0].y();
    for (int i = 1; i < n; ++i) {
        double const here = dir == 0 ? ctrl[i].x() : ctrl[i].y();
        double const diff = fabs(here - first);
        if (diff <= resmch)
            continue;
        par_pos const uv =
            dir == 0 ? par_pos(first + off.u, ctrl[i].y() + off.v) : par_pos(ctrl[i].x() + off.u, first + off.v);
        position at;
        vector d[2];
        sf.eval(uv, at, d);
        double const D = d[dir].len();
        // diff times D is about how far the surface point moves for that drift: 0.001 at a
        // derivative of length 2 is 0.002. A direction with almost no derivative, as at a pole,
        // does not count.
        if (!(D < resnor || diff * D < resabs))
            return 0;
    }
    return 1;
}
