/*
 * Finds the nearest points between a position and a face, or between two faces, by gathering
 * candidates and keeping the shortest. load_face first brings a face's surface and edges into
 * model space, so that the helpers compare coordinates of one space; it dereferences the surface
 * untested, so both entry points check for one beforehand. nearest_on_face projects onto the
 * surface and falls back on the edges. face_face_distance offers vertex, segment, crossing, sample
 * and surface-foot pairs to one best_pair, the first face's point always first.
 */
#include "intersct/zk_husk/query/face_distance.h"

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// One edge of a face in model space: its curve (negated for a reversed edge) and range, or a
// point edge.
struct model_edge {
    std::unique_ptr<curve> c;
    double s = 0, f = 0;
    position start, end;
};

// A face with what the searches need. The surface and curves are owned here and lie in model
// space; face is borrowed and stays in its body's space, so tr is kept for point_in_face.
struct model_face {
    FACE *face;
    transf tr;
    std::unique_ptr<surface> sf;
    std::vector<model_edge> edges;
    std::vector<position> vertices;
};

void load_face(FACE *face, model_face &m) {
    m.face = face;
    m.tr = get_owner_transf(face);
    m.sf.reset(face->geometry()->trans_surface(m.tr, face->sense()));
    // The count caps the walk, so it ends even if the next pointers never reach null.
    int loops = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && loops > 0; l = l->next(), --loops)
        for (coedge_walk w(l->start()); !w.done(); w.advance()) {
            EDGE *e = w.current()->edge();
            if (e == nullptr)
                continue;
            model_edge me;
            me.start = e->start_pos() * m.tr;
            me.end = e->end_pos() * m.tr;
            if (e->geometry()) {
                me.c.reset(e->geometry()->trans_curve(m.tr, e->sense()));
                me.s = e->start_param();
                me.f = e->end_param();
            }
            m.vertices.push_back(me.start);
            m.edges.push_back(std::move(me));
        }
}

// The nearest point of an edge's span to p: the curve's foot when it falls within the range,
// else the nearer end.
position nearest_on_edge(model_edge const &e, position const &p) {
    position best = (p - e.start).len() <= (p - e.end).len() ? e.start : e.end;
    if (!e.c)
        return best;
    position foot;
    unit_vector tan;
    vector curv;
    e.c->point_perp(p, foot, tan, curv);
    double u = e.c->param(foot);
    // The foot's parameter may lie whole periods away from the edge's range. For a range of 5 to 7
    // and a period of 6.283, a foot at 0.2 becomes 6.483 and counts; one at 1 becomes 7.283, is
    // brought back to 1 and fails the range test, so the nearer end stands.
    if (e.c->periodic()) {
        double const per = e.c->param_period();
        while (per > 0.0 && u < e.s)
            u += per;
        while (per > 0.0 && u > e.f)
            u -= per;
    }
    if (u >= e.s && u <= e.f && (foot - p).len() < (best - p).len())
        best = foot;
    return best;
}

// The face holds a point of its surface (inside or on its boundary).
bool face_holds(model_face const &m, position const &p) {
    point_face_containment const c = point_in_face(p, m.face, m.tr);
    return c == point_face_inside || c == point_face_boundary;
}

// Takes the foot on the surface if the face holds it, otherwise the nearest point over the edges.
// A face without edges answers the foot even when it is not held.
position nearest_on_face(model_face const &m, position const &p) {
    position foot;
    m.sf->point_perp(p, foot);
    if (face_holds(m, foot))
        return foot;
    position best = foot;
    double best_d = -1.0;
    for (model_edge const &e : m.edges) {
        position const q = nearest_on_edge(e, p);
        double const d = (q - p).len();
        if (best_d < 0.0 || d < best_d) {
            best_d = d;
            best = q;
        }
    }
    return best;
}

// The nearest points of two straight segments.
void segment_segment(position const &a0, position const &a1, position const &b0, position const &b1, position &pa,
                     position &pb) {
    vector const u = a1 - a0, v = b1 - b0, w = a0 - b0;
    // Minimises the length of w + s u - t v. For (0,0,0)-(2,0,0) against (1,-1,1)-(1,1,1): a = c =
    // 4, b = 0, d = -2, e = 2 and den = 16, so s = t = 0.5 and the points are (1,0,0) and (1,0,1).
    double const a = u % u, b = u % v, c = v % v, d = u % w, e = v % w;
    double const den = a * c - b * b;
    double s = 0.0, t = 0.0;
    if (a <= 0.0 && c <= 0.0) {
        pa = a0;
        pb = b0;
        return;
    }
    if (a <= 0.0) {
        t = e / c;
    } else if (c <= 0.0) {
        s = -d / a;
    } else {
        // den vanishes as the segments turn parallel; comparing it with a * c makes the test
        // independent of their lengths. s then starts at 0 and t follows from it.
        s = den > resnor * a * c ? (b * e - c * d) / den : 0.0;
        s = s < 0.0 ? 0.0 : s > 1.0 ? 1.0 : s;
        t = (b * s + e) / c;
        // When t leaves 0 to 1 it is held at that end and s is solved again for the fixed t, as (t
        // b - d) / a; the clamp below brings s back into its segment.
        if (t < 0.0) {
            t = 0.0;
            s = -d / a;
        } else if (t > 1.0) {
            t = 1.0;
            s = (b - d) / a;
        }
    }
    s = s < 0.0 ? 0.0 : s > 1.0 ? 1.0 : s;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    pa = a0 + s * u;
    pb = b0 + t * v;
}

// The shortest pair so far; a negative d means none was offered yet. An equal distance does not
// replace the pair, so the order of offers settles ties.
struct best_pair {
    double d = -1.0;
    position p1, p2;
    void offer(position const &a, position const &b) {
        double const dd = (a - b).len();
        if (d < 0.0 || dd < d) {
            d = dd;
            p1 = a;
            p2 = b;
        }
    }
};

// An edge of one face passing through the other face: distance 0 at the crossing.
void edge_through_face(model_edge const &e, model_face const &other, best_pair &best) {
    if (!e.c)
        return;
    curve_bounds bounds(&e.start, e.s, &e.end, e.f);
    // The hits are with the surface, not the face, so each is put to face_holds; held frees the
    // list as the function is left.
    curve_surf_int *list = int_cur_sur(*e.c, *other.sf, bounds);
    struct held {
        curve_surf_int *l;
        ~held() { delete_curve_surf_list(l); }
    } const h{list};
    for (curve_surf_int *ci = list; ci; ci = ci->next)
        if (face_holds(other, ci->point))
            best.offer(ci->point, ci->point);
}

// Sample points along a curved edge, each taken to the nearest point of the other face.
void edge_samples(model_edge const &e, model_face const &other, bool first_is_edge, best_pair &best) {
    if (!e.c)
        return;
    int const n = 16;
    // Takes the 15 inner points of 16 equal steps: over a range of 0 to 8 they lie at 0.5, 1 and
    // so on to 7.5.
    for (int i = 1; i < n; ++i) {
        position const p = e.c->eval_position(e.s + (e.f - e.s) * i / n);
        position const q = nearest_on_face(other, p);
        if (first_is_edge)
            best.offer(p, q);
        else
            best.offer(q, p);
    }
}

}  // namespace

outcome api_find_cls_ptto_face(position const &p, FACE *face, position &foot) {
    API_NOP_BEGIN
        if (face == nullptr || face->geometry() == nullptr)
            sys_error(API_FAILED);
        model_face m;
        load_face(face, m);
        foot = nearest_on_face(m, p);
    API_NOP_END
    return result;
}

double face_face_distance(FACE *f1, FACE *f2, position &p1, position &p2) {
    if (f1 == nullptr || f2 == nullptr || f1->geometry() == nullptr || f2->geometry() == nullptr)
        sys_error(API_FAILED);
    model_face a, b;
    load_face(f1, a);
    load_face(f2, b);
    best_pair best;
    for (position const &v : a.vertices)
        best.offer(v, nearest_on_face(b, v));
    for (position const &v : b.vertices)
        best.offer(nearest_on_face(a, v), v);
    // Type 1 curves are taken as segments between their ends; other curves are left to the samples
    // below.
    for (model_edge const &ea : a.edges)
        for (model_edge const &eb : b.edges)
            if (ea.c && eb.c && ea.c->type() == 1 && eb.c->type() == 1) {
                position pa, pb;
                segment_segment(ea.start, ea.end, eb.start, eb.end, pa, pb);
                best.offer(pa, pb);
            }
    for (model_edge const &e : a.edges) {
        edge_through_face(e, b, best);
        if (e.c && e.c->type() != 1)
            edge_samples(e, b, true, best);
    }
    for (model_edge const &e : b.edges) {
        edge_through_face(e, a, best);
        if (e.c && e.c->type() != 1)
            edge_samples(e, a, false, best);
    }
    // Surface feet: a point of one face whose foot on the other lies in both.
    if (a.sf->type() != 1 || b.sf->type() != 1) {
        // Goes from v to the other face and back once: q is sought on b from v, then its partner
        // on a from q, which may be closer than v.
        for (position const &v : a.vertices) {
            position const q = nearest_on_face(b, v);
            best.offer(nearest_on_face(a, q), q);
        }
        for (position const &v : b.vertices) {
            position const q = nearest_on_face(a, v);
            best.offer(q, nearest_on_face(b, q));
        }
    }
    // d is still negative only when neither face has an edge. The seed is evaluated on the
    // untransformed surface, hence the step through a.tr.
    if (best.d < 0.0) {
        // Faces without edges: the foot of a point of one surface on the other.
        position const seed = f1->geometry()->equation().eval_position(par_pos(0, 0)) * a.tr;
        position const q = nearest_on_face(b, seed);
        best.offer(nearest_on_face(a, q), q);
    }
    p1 = best.p1;
    p2 = best.p2;
    return best.d;
}
