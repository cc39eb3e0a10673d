#include "outside/tesskit/facet_entity.h"

#include <math.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/tesskit/curved_face.h"
#include "outside/tesskit/face_mesh.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/region_triangulate.h"
#include "outside/tesskit/tesskit_errmod.h"

namespace {

constexpr double default_angle_degrees = 15.0;
constexpr double pi = 3.1415926535898;
// Walks round broken rings end here.
constexpr int max_ring = 1000000;
// The most segments one edge is cut into.
constexpr int max_edge_segments = 100000;
// A face's own polygon stands for it up to this many corners.
constexpr int max_face_polygon = 8;

constinit double chord_override = 0.0;
constinit double angle_override = 0.0;

struct tolerance {
    double chord;
    double angle;  // radians
};

// The edge's range in curve parameters, from the edge's start to its end.
struct edge_span {
    double from, to;
};

edge_span span_of(EDGE const *e) {
    interval r = e->param_range();
    double s = r.start_pt(), t = r.end_pt();
    return e->sense() ? edge_span{-s, -t} : edge_span{s, t};
}

position start_point(EDGE const *e, curve const &c, edge_span const &sp) {
    position const &p = e->start_pos();
    return is_null_ref(p) ? c.eval_position(sp.from) : p;
}

position end_point(EDGE const *e, curve const &c, edge_span const &sp) {
    position const &p = e->end_pos();
    return is_null_ref(p) ? c.eval_position(sp.to) : p;
}

bool usable_span(EDGE const *e) {
    interval r = e->param_range();
    return r.finite() && !r.empty() && std::isfinite(r.start_pt()) && std::isfinite(r.end_pt());
}

double distance_to_chord(position const &q, position const &a, position const &b) {
    vector ab = b - a, aq = q - a;
    double l2 = ab % ab;
    if (l2 <= 0.0)
        return aq.len();
    double s = std::clamp((aq % ab) / l2, 0.0, 1.0);
    return (q - (a + s * ab)).len();
}

double angle_between(vector const &a, vector const &b) {
    double la = a.len(), lb = b.len();
    if (la <= 0.0 || lb <= 0.0)
        return 0.0;
    return acos(std::clamp((a % b) / (la * lb), -1.0, 1.0));
}

// Curve parameters of the facet points of a curve that is neither straight nor an ellipse:
// halving while the chord strays from the curve or the tangent turns too much.
void refine(curve const &c, double a, double b, tolerance const &tol, int depth, std::vector<double> &ts) {
    position pa = c.eval_position(a), pb = c.eval_position(b);
    bool fine = depth >= 12;
    if (!fine) {
        fine = true;
        for (double f : {0.25, 0.5, 0.75})
            if (distance_to_chord(c.eval_position(a + f * (b - a)), pa, pb) > tol.chord)
                fine = false;
        if (fine && angle_between(c.eval_deriv(a), c.eval_deriv(b)) > tol.angle)
            fine = false;
    }
    if (fine) {
        ts.push_back(b);
        return;
    }
    double m = 0.5 * (a + b);
    refine(c, a, m, tol, depth + 1, ts);
    refine(c, m, b, tol, depth + 1, ts);
}

double unwrap(double x, double ref, double period) {
    return period > 0.0 ? x + period * floor((ref - x) / period + 0.5) : x;
}

// Whether the straight line between the parameters of a and b on the surface strays from the
// curve between them (at m) by more than half the chord: the face's triangulation in its
// parameters joins boundary points by such lines. Near a pole a short piece of curve can sweep
// far round in the parameters.
bool strays_in_params(surface const &s, position const &a, position const &b, position const &m, double chord) {
    par_pos pa = s.param(a), pb = s.param(b, pa);
    double const pu = s.periodic_u() ? s.param_period_u() : 0.0, pv = s.periodic_v() ? s.param_period_v() : 0.0;
    pb.u = unwrap(pb.u, pa.u, pu);
    pb.v = unwrap(pb.v, pa.v, pv);
    // A pole's parameters mean nothing along the collapsed direction.
    for (par_pos const &uv : {pa, pb}) {
        position p;
        vector d[2];
        s.eval(uv, p, d, nullptr);
        if (d[0].len() * std::max(pu, 1.0) < resabs || d[1].len() * std::max(pv, 1.0) < resabs)
            return false;
    }
    par_pos mid(0.5 * (pa.u + pb.u), 0.5 * (pa.v + pb.v));
    return (s.eval_position(mid) - m).len() > 0.5 * chord;
}

// Halves each piece of an edge whose straight line in a neighbouring face's parameters strays
// from the curve.
void refine_in_params(curve const &c, double a, double b, std::vector<surface const *> const &faces, double chord,
                      int depth, std::vector<double> &ts) {
    double const m = 0.5 * (a + b);
    bool split = false;
    if (depth < 12) {
        position pa = c.eval_position(a), pb = c.eval_position(b), pm = c.eval_position(m);
        for (surface const *s : faces)
            if (!split && strays_in_params(*s, pa, pb, pm, chord))
                split = true;
    }
    if (!split) {
        ts.push_back(b);
        return;
    }
    refine_in_params(c, a, m, faces, chord, depth + 1, ts);
    refine_in_params(c, m, b, faces, chord, depth + 1, ts);
}

// The facet points of an edge from its start to its end, the ends at its vertices; the curved
// faces beside it (may be empty) refine it where their parameters need it.
std::vector<position> facet_edge(EDGE const *e, tolerance const &tol, std::vector<surface const *> const &faces) {
    CURVE *ce = e->geometry();
    if (ce == nullptr || is_null_ref(ce->equation())) {
        sys_error(TESS_NO_EDGE_GEOMETRY);
        return {};
    }
    if (!usable_span(e)) {
        sys_error(TESS_BAD_EDGE_RANGE);
        return {};
    }
    curve const &c = ce->equation();
    edge_span const sp = span_of(e);
    std::vector<double> ts;
    if (dynamic_cast<straight const *>(&c)) {
        ts.push_back(sp.to);
    } else if (ellipse const *el = dynamic_cast<ellipse const *>(&c)) {
        // Even steps: an ellipse lies closer to its chords than the circle of its major radius.
        double r = el->major_axis.len(), span = fabs(sp.to - sp.from);
        double step = tol.angle;
        if (r > tol.chord)
            step = std::min(step, 2.0 * acos(1.0 - tol.chord / r));
        step = std::min(step, 2.0 * pi / 3.0);
        int n = (int)std::min<double>(max_edge_segments, std::max(1.0, ceil(span / step - 1e-9)));
        for (int i = 1; i <= n; ++i)
            ts.push_back(sp.from + (sp.to - sp.from) * i / n);
    } else {
        int const first = 4;
        double prev = sp.from;
        for (int i = 1; i <= first; ++i) {
            double t = sp.from + (sp.to - sp.from) * i / first;
            refine(c, prev, t, tol, 0, ts);
            prev = t;
        }
    }
    if (!faces.empty()) {
        std::vector<double> fine;
        double prev = sp.from;
        for (double t : ts) {
            refine_in_params(c, prev, t, faces, tol.chord, 0, fine);
            prev = t;
        }
        ts.swap(fine);
    }
    std::vector<position> points;
    points.reserve(ts.size() + 1);
    points.push_back(start_point(e, c, sp));
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        points.push_back(c.eval_position(ts[i]));
    points.push_back(end_point(e, c, sp));
    return points;
}

bool curved(surface const &s) {
    return dynamic_cast<cone const *>(&s) || dynamic_cast<sphere const *>(&s) || dynamic_cast<torus const *>(&s) ||
           dynamic_cast<spline const *>(&s);
}

// The state of one FacetEntity call: the tolerances of the bodies met and each edge's points.
class facet_call {
    std::unordered_map<ENTITY const *, tolerance> tolerances_;
    std::unordered_map<EDGE const *, std::vector<position>> edges_;

    static void widen(box &b, bool &any, box const &c) {
        if (c.empty())
            return;
        if (!any)
            b = c;
        else
            b |= c;
        any = true;
    }

    static void add_face_box(FACE const *f, box &b, bool &any) {
        // A face without loops covers its whole surface.
        if (f->loop() == nullptr && f->geometry() && !is_null_ref(f->geometry()->equation())) {
            surface const &s = f->geometry()->equation();
            par_box r = s.param_range();
            if (r.u_range().finite() && r.v_range().finite())
                widen(b, any, s.bound(r));
        }
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *c0 = l->start();
            COEDGE *c = c0;
            for (int n = 0; c && n < max_ring; ++n) {
                EDGE *e = c->edge();
                // A curve without parameters (a line of zero direction) has no range to bound:
                // its vertices stand for it, and the face that uses it fails alone.
                if (e && e->geometry() && !is_null_ref(e->geometry()->equation()) &&
                    !e->geometry()->equation().undef() && usable_span(e))
                    widen(b, any, e->geometry()->equation().bound(interval(span_of(e).from, span_of(e).to)));
                else if (e && !is_null_ref(e->start_pos()))
                    widen(b, any, box(e->start_pos()));
                c = c->next();
                if (c == c0)
                    break;
            }
        }
    }

public:
    // The owning body of a face (else its shell or the face itself) and its tolerance.
    tolerance tolerance_of(FACE const *face) {
        ENTITY const *top = face;
        ENTITY *e = face->owner();
        for (int n = 0; e && n < max_ring; ++n, e = e->owner())
            top = e;
        auto it = tolerances_.find(top);
        if (it != tolerances_.end())
            return it->second;
        box b;
        bool any = false;
        if (is_BODY(top)) {
            for (LUMP *l = static_cast<BODY const *>(top)->lump(); l; l = l->next())
                for (SHELL *s = l->shell(); s; s = s->next())
                    for (FACE *f = s->first_face(); f; f = f->next())
                        add_face_box(f, b, any);
        } else if (is_SHELL(top)) {
            for (FACE *f = static_cast<SHELL const *>(top)->first_face(); f; f = f->next())
                add_face_box(f, b, any);
        } else {
            add_face_box(face, b, any);
        }
        double diagonal = any ? (b.high() - b.low()).len() : 0.0;
        tolerance t{std::max(0.001 * diagonal, 10.0 * resabs), default_angle_degrees * pi / 180.0};
        if (chord_override > 0.0)
            t.chord = chord_override;
        if (angle_override > 0.0)
            t.angle = angle_override * pi / 180.0;
        tolerances_[top] = t;
        return t;
    }

    std::vector<position> const &edge_points(EDGE const *e, tolerance const &tol) {
        auto it = edges_.find(e);
        if (it != edges_.end())
            return it->second;
        std::vector<surface const *> faces = curved_faces_of(e);
        return edges_.emplace(e, facet_edge(e, faces.empty() ? tol : finer(tol), faces)).first->second;
    }

    // The triangles beside an edge of a curved face reach from its chords into the surface:
    // the edge keeps half the chord and half the angle, as the face's rows do.
    static tolerance finer(tolerance const &t) { return tolerance{0.5 * t.chord, 0.5 * t.angle}; }

    // The curved surfaces of the faces beside an edge, each once.
    static std::vector<surface const *> curved_faces_of(EDGE const *e) {
        std::vector<surface const *> out;
        COEDGE *c0 = e->coedge();
        COEDGE *c = c0;
        for (int n = 0; c && n < max_ring; ++n) {
            LOOP *l = c->loop();
            FACE *f = l ? l->face() : nullptr;
            SURFACE *se = f ? f->geometry() : nullptr;
            if (se && !is_MESHSURF(se) && !is_null_ref(se->equation()) && curved(se->equation()) &&
                std::find(out.begin(), out.end(), &se->equation()) == out.end())
                out.push_back(&se->equation());
            c = c->partner();
            if (c == c0)
                break;
        }
        return out;
    }
};

face_source source_of(FACE const *face, tolerance const &tol) {
    face_source s;
    s.surface = face->geometry();
    s.sense = face->sense();
    s.chord = tol.chord;
    s.angle = tol.angle;
    for (LOOP *l = face->loop(); l; l = l->next()) {
        COEDGE *c0 = l->start();
        COEDGE *c = c0;
        for (int n = 0; c && n < max_ring; ++n) {
            face_source::boundary_step st{l, c, c->edge(), nullptr, c->sense(), 0, position(0, 0, 0), position(0, 0, 0),
                                          0.0, 0.0};
            if (EDGE const *e = c->edge()) {
                st.curve = e->geometry();
                st.edge_sense = e->sense();
                if (!is_null_ref(e->start_pos()))
                    st.start = e->start_pos();
                if (!is_null_ref(e->end_pos()))
                    st.end = e->end_pos();
                if (st.curve && usable_span(e)) {
                    interval r = e->param_range();
                    st.t0 = r.start_pt();
                    st.t1 = r.end_pt();
                }
            }
            s.steps.push_back(st);
            c = c->next();
            if (c == c0)
                break;
        }
    }
    return s;
}

// Whether the faceter makes meshes for faces on this surface.
bool facetable(SURFACE const *se) {
    if (se == nullptr || is_MESHSURF(se) || is_null_ref(se->equation()))
        return false;
    return dynamic_cast<plane const *>(&se->equation()) || curved(se->equation());
}

// A loop of one coedge on an edge without curve from a vertex to itself: one point (an apex).
bool point_loop(LOOP const *l, position &p) {
    COEDGE *c = l->start();
    if (c == nullptr || c->next() != c || c->edge() == nullptr)
        return false;
    EDGE const *e = c->edge();
    if (e->geometry() != nullptr || e->start() != e->end() || e->start() == nullptr ||
        is_null_ref(e->start_pos()))
        return false;
    p = e->start_pos();
    return true;
}

INDEXED_MESH *facet_curved_face(FACE const *face, surface const &s, facet_call &call) {
    tolerance const tol = call.tolerance_of(face);
    face_source const source = source_of(face, tol);
    std::vector<curved_loop> loops;
    for (LOOP *l = face->loop(); l; l = l->next()) {
        curved_loop cl;
        position p;
        if (point_loop(l, p)) {
            cl.points.push_back(p);
            cl.point = true;
            loops.push_back(cl);
            continue;
        }
        COEDGE *c0 = l->start();
        COEDGE *c = c0;
        for (int n = 0; c && n < max_ring; ++n) {
            if (c->edge() == nullptr) {
                sys_error(TESS_NO_EDGE_GEOMETRY);
                return nullptr;
            }
            std::vector<position> const &pts = call.edge_points(c->edge(), tol);
            size_t const m = pts.size();
            for (size_t k = 0; k + 1 < m; ++k)
                cl.points.push_back(c->sense() ? pts[m - 1 - k] : pts[k]);
            c = c->next();
            if (c == c0)
                break;
        }
        loops.push_back(cl);
    }
    return mesh_curved_face(s, face->sense() != 0, loops, tol.chord, tol.angle, source);
}

// The mesh of a face; null for a face this faceter leaves alone.
INDEXED_MESH *facet_face(FACE const *face, facet_call &call) {
    SURFACE *se = face->geometry();
    if (!facetable(se))
        return nullptr;
    if (curved(se->equation()))
        return facet_curved_face(face, se->equation(), call);
    plane const *pl = dynamic_cast<plane const *>(&se->equation());
    // A null normal gives no side to wind the polygons about: raised, never a mesh of no
    // polygons.
    if (pl->undef())
        sys_error(ZERO_PLANE_NORM);
    tolerance const tol = call.tolerance_of(face);
    face_source const source = source_of(face, tol);
    unit_vector const outward = face->sense() ? -pl->normal : pl->normal;
    // A frame with e1 × e2 along the outward normal: anticlockwise in it is anticlockwise about
    // the normal.
    unit_vector const e1 = normalise(outward.make_ortho());
    unit_vector const e2 = normalise(outward * e1);
    std::vector<polygon_vertex> vertices;
    std::vector<region_point> flat;
    std::vector<std::vector<int>> rings;
    position origin(0, 0, 0);
    for (LOOP *l = face->loop(); l; l = l->next()) {
        std::vector<int> ring;
        COEDGE *c0 = l->start();
        COEDGE *c = c0;
        for (int n = 0; c && n < max_ring; ++n) {
            if (c->edge() == nullptr) {
                sys_error(TESS_NO_EDGE_GEOMETRY);
                return nullptr;
            }
            std::vector<position> const &pts = call.edge_points(c->edge(), tol);
            size_t const m = pts.size();
            // Each coedge gives its points but the last, which starts the next coedge.
            for (size_t k = 0; k + 1 < m; ++k) {
                position const &p = c->sense() ? pts[m - 1 - k] : pts[k];
                if (vertices.empty())
                    origin = p;
                vector d = p - origin;
                ring.push_back((int)vertices.size());
                vertices.emplace_back(p, outward, pl->param(p));
                flat.push_back(region_point{d % e1, d % e2});
            }
            c = c->next();
            if (c == c0)
                break;
        }
        rings.push_back(ring);
    }
    std::vector<std::vector<int>> polygons = triangulate_region(flat, rings, max_face_polygon);
    std::vector<int> sizes, indices;
    for (std::vector<int> const &p : polygons) {
        sizes.push_back((int)p.size());
        indices.insert(indices.end(), p.begin(), p.end());
    }
    return new face_mesh(source, (int)vertices.size(), vertices.data(), (int)sizes.size(), sizes.data(),
                         indices.data());
}

bool current(FACE const *face, facet_call &call) {
    ATTRIB_TESS_MESH *a = find_mesh_attrib(face);
    face_mesh const *m = a ? dynamic_cast<face_mesh const *>(a->mesh()) : nullptr;
    if (m == nullptr)
        return false;
    if (!facetable(face->geometry()))
        return false;
    return m->source() == source_of(face, call.tolerance_of(face));
}

void facet_one(FACE *face, int incremental, facet_call &call) {
    if (incremental && current(face, call))
        return;
    INDEXED_MESH *m = facet_face(face, call);
    ATTRIB_TESS_MESH *a = find_mesh_attrib(face);
    if (m == nullptr) {
        if (a)
            a->lose();
        return;
    }
    if (a)
        a->set_mesh(m);
    else
        new ATTRIB_TESS_MESH(face, m);
    m->remove_ref();  // the attribute holds the one use now
}

void facet_shell(SHELL *s, int incremental, facet_call &call) {
    for (FACE *f = s->first_face(); f; f = f->next())
        facet_one(f, incremental, call);
}

}  // namespace

void set_facet_tolerance_override(double chord, double angle_degrees) {
    chord_override = chord > 0.0 ? chord : 0.0;
    angle_override = angle_degrees > 0.0 ? angle_degrees : 0.0;
}

bool FacetTakesFace(FACE const *face) { return face != nullptr && facetable(face->geometry()); }

void FacetEntity(ENTITY *entity, int incremental) {
    if (entity == nullptr)
        return;
    facet_call call;
    if (is_BODY(entity)) {
        for (LUMP *l = static_cast<BODY *>(entity)->lump(); l; l = l->next())
            for (SHELL *s = l->shell(); s; s = s->next())
                facet_shell(s, incremental, call);
    } else if (is_LUMP(entity)) {
        for (SHELL *s = static_cast<LUMP *>(entity)->shell(); s; s = s->next())
            facet_shell(s, incremental, call);
    } else if (is_SHELL(entity)) {
        facet_shell(static_cast<SHELL *>(entity), incremental, call);
    } else if (is_FACE(entity)) {
        facet_one(static_cast<FACE *>(entity), incremental, call);
    }
}
