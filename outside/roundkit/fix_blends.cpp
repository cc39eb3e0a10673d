#include "outside/roundkit/fix_blends.h"

#include <math.h>

#include <vector>

#include "intersct/kerndata/bodycheck/body_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/blend_attribs.h"
#include "outside/roundkit/blending_errmod.h"

namespace {

position point_of(VERTEX const *v) { return v->geometry()->coords(); }

FACE *face_of(COEDGE const *c) {
    LOOP *l = c ? c->loop() : nullptr;
    return l ? l->face() : nullptr;
}

// The face's outward normal (its plane's, turned with the face).
unit_vector outward(FACE const *f) {
    plane const &p = static_cast<plane const &>(f->geometry()->equation());
    return f->sense() ? -p.normal : p.normal;
}

bool planar(FACE const *f) { return f && f->geometry() && is_PLANE(f->geometry()); }

// The other coedge of a manifold edge, null when the edge has one or more than two.
COEDGE *partner_of(COEDGE *c) {
    COEDGE *p = c ? c->partner() : nullptr;
    if (p == nullptr || p == c || p->partner() != c)
        return nullptr;
    return p;
}

// One end of a blend edge: the vertex, the coedges of the supports at it (on[0] in the first
// support, on[1] in the second), the face beyond, and the spring points with their parameters
// on the shortened edges.
struct blend_end {
    VERTEX *vertex = nullptr;
    COEDGE *on[2] = {nullptr, nullptr};
    FACE *end_face = nullptr;
    position spring[2];
    double fraction[2] = {0.0, 0.0};  // of the neighbouring edge's length, from the vertex
};

// A checked blend: the edge, its coedges in the two supports, the geometry and the two ends
// (end 0 at the first coedge's start).
struct blend_plan {
    EDGE *edge = nullptr;
    double radius = 0.0;
    COEDGE *c[2] = {nullptr, nullptr};
    FACE *support[2] = {nullptr, nullptr};
    unit_vector normal[2];
    int convex = 1;
    position axis_root;  // on the axis, level with end 0
    unit_vector axis;    // along the first coedge
    blend_end end[2];
};

// The spring point on the edge of coedge g (in a support, at vertex v) where the line through
// q along a meets the end face's plane; the fraction of g's edge it cuts off at v.
void spring_point(COEDGE *g, VERTEX *v, position const &q, unit_vector const &a, FACE *end_face,
                  position &point, double &fraction) {
    EDGE *ge = g->edge();
    if (ge->geometry() == nullptr || !is_STRAIGHT(ge->geometry()))
        sys_error(RK_END_EDGE_CURVED);
    plane const &p = static_cast<plane const &>(end_face->geometry()->equation());
    double const along = a % p.normal;
    if (fabs(along) < resnor)
        sys_error(RK_END_FACE_ALONG);
    point = q + ((p.root_point - q) % p.normal / along) * a;
    position const from = point_of(v);
    position const to = point_of(ge->start() == v ? ge->end() : ge->start());
    vector const span = to - from;
    double const length = span.len();
    if (!(length > resabs))
        sys_error(RK_RADIUS_TOO_BIG);
    fraction = (point - from) % span / (length * length);
    vector const off = (point - from) - fraction * span;
    double const tol = resabs / length;
    if (off.len() > 10.0 * resabs || !(fraction > tol && fraction < 1.0 - tol))
        sys_error(RK_RADIUS_TOO_BIG);
}

// Checks one attributed edge and works out its blend; raises the refusal.
blend_plan plan_blend(EDGE *e, double radius) {
    blend_plan b;
    b.edge = e;
    b.radius = radius;
    if (!std::isfinite(radius) || !(radius > resabs))
        sys_error(RK_BAD_RADIUS);
    if (e->start() == nullptr || e->end() == nullptr || e->start() == e->end())
        sys_error(RK_CLOSED_EDGE);
    b.c[0] = e->coedge();
    b.c[1] = partner_of(b.c[0]);
    b.support[0] = face_of(b.c[0]);
    b.support[1] = face_of(b.c[1]);
    if (b.c[1] == nullptr || b.support[0] == nullptr || b.support[1] == nullptr || b.support[0] == b.support[1])
        sys_error(RK_NOT_TWO_FACES);
    for (FACE *f : b.support) {
        SHELL *s = f->shell();
        if (s == nullptr || s->lump() == nullptr || s->lump()->body() == nullptr)
            sys_error(RK_NOT_IN_BODY);
    }
    if (e->geometry() == nullptr || !is_STRAIGHT(e->geometry()))
        sys_error(RK_NOT_STRAIGHT);
    if (!planar(b.support[0]) || !planar(b.support[1]))
        sys_error(RK_CURVED_SUPPORT);
    b.normal[0] = outward(b.support[0]);
    b.normal[1] = outward(b.support[1]);
    if ((b.normal[0] * b.normal[1]).len() < resnor)
        sys_error(RK_SMOOTH_EDGE);

    VERTEX *vs = b.c[0]->start(), *ve = b.c[0]->end();
    b.axis = normalise(point_of(ve) - point_of(vs));
    // The first support runs away from the edge along n0 x axis: the edge is convex when that
    // leaves the second support's outside.
    b.convex = (b.normal[0] * b.axis) % b.normal[1] < 0.0 ? 1 : 0;
    double const s = b.convex ? -1.0 : 1.0;
    double const c = b.normal[0] % b.normal[1];
    b.axis_root = point_of(vs) + (s * radius / (1.0 + c)) * (b.normal[0] + b.normal[1]);

    // End 0 at the first coedge's start: the first support's coedge arrives there, the second's
    // leaves. End 1 the other way round.
    b.end[0].vertex = vs;
    b.end[0].on[0] = b.c[0]->previous();
    b.end[0].on[1] = b.c[1]->next();
    b.end[1].vertex = ve;
    b.end[1].on[0] = b.c[0]->next();
    b.end[1].on[1] = b.c[1]->previous();
    for (int k = 0; k < 2; ++k) {
        blend_end &x = b.end[k];
        COEDGE *g0 = x.on[0], *g1 = x.on[1];
        if (g0 == nullptr || g1 == nullptr || g0->edge() == e || g1->edge() == e || g0->edge() == g1->edge())
            sys_error(RK_OPEN_VERTEX);
        COEDGE *p0 = partner_of(g0), *p1 = partner_of(g1);
        if (p0 == nullptr || p1 == nullptr)
            sys_error(RK_OPEN_VERTEX);
        // Three edges: the two neighbours meet in one loop of the face beyond.
        bool const three = k == 0 ? p0->previous() == p1 : p0->next() == p1;
        if (!three || face_of(p0) != face_of(p1))
            sys_error(RK_VERTEX_BLEND);
        x.end_face = face_of(p0);
        if (!planar(x.end_face))
            sys_error(RK_END_FACE_CURVED);
        position const axis_at = b.axis_root;
        for (int i = 0; i < 2; ++i)
            spring_point(x.on[i], x.vertex, axis_at - (s * radius) * b.normal[i], b.axis, x.end_face, x.spring[i],
                         x.fraction[i]);
    }
    return b;
}

// An edge of a face's loop whose end vertex v moves to the new vertex at p.
void shorten(EDGE *g, VERTEX *v, VERTEX *nv) {
    interval const range = g->param_range();
    curve const &line = g->geometry()->equation();
    double t = line.param(point_of(nv));
    if (g->sense())
        t = -t;
    if (g->start() == v) {
        g->set_start(nv);
        g->set_param_range(interval(t, range.end_pt()));
    } else {
        g->set_end(nv);
        g->set_param_range(interval(range.start_pt(), t));
    }
    if (nv->edge() == nullptr)
        nv->set_edge(g);
    reset_boxes(g);
}

// The cap: the cylinder's section by the end face's plane, an arc from `from` to `to` of less
// than half a turn.
ELLIPSE *cap_curve(blend_plan const &b, FACE *end_face, position const &from, position const &to) {
    plane const &p = static_cast<plane const &>(end_face->geometry()->equation());
    unit_vector const &a = b.axis;
    double const along = a % p.normal;
    position const centre = b.axis_root + ((p.root_point - b.axis_root) % p.normal / along) * a;
    double const cos_tilt = fabs(along);
    vector major;
    if (cos_tilt > 1.0 - resnor) {
        major = from - centre;
    } else {
        unit_vector const minor_dir = normalise(a * p.normal);
        unit_vector const major_dir = normalise(p.normal * minor_dir);
        major = (b.radius / cos_tilt) * major_dir;
    }
    unit_vector n = p.normal;
    if (((from - centre) * (to - centre)) % n < 0.0)
        n = -n;
    return new ELLIPSE(centre, n, major, cos_tilt > 1.0 - resnor ? 1.0 : cos_tilt);
}

void make_blend(blend_plan const &b) {
    EDGE *e = b.edge;
    COEDGE *c0 = b.c[0], *c1 = b.c[1];
    blend_end const &x0 = b.end[0], &x1 = b.end[1];

    // New vertices at the spring points, on the shortened neighbours.
    VERTEX *nv[2][2];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i) {
            nv[k][i] = new VERTEX(new APOINT(b.end[k].spring[i]));
            shorten(b.end[k].on[i]->edge(), b.end[k].vertex, nv[k][i]);
        }

    // The spring edges take the old edge's place in the supports: the first runs as c0 does,
    // the second as c1.
    auto *spring0 = new EDGE(nv[0][0], nv[1][0], new STRAIGHT(x0.spring[0], b.axis), 0);
    auto *spring1 = new EDGE(nv[1][1], nv[0][1], new STRAIGHT(x1.spring[1], -b.axis), 0);
    auto *s0 = new COEDGE(spring0, 0, x0.on[0], x1.on[0]);
    auto *s1 = new COEDGE(spring1, 0, x1.on[1], x0.on[1]);
    LOOP *l0 = c0->loop(), *l1 = c1->loop();
    s0->set_loop(l0);
    s1->set_loop(l1);
    if (l0->start() == c0)
        l0->set_start(s0);
    if (l1->start() == c1)
        l1->set_start(s1);

    // The caps close the faces at the ends: at end 0 from the second support's spring point to
    // the first's, at end 1 the other way.
    COEDGE *p00 = x0.on[0]->partner(), *p01 = x0.on[1]->partner();
    COEDGE *p10 = x1.on[0]->partner(), *p11 = x1.on[1]->partner();
    auto *cap0 = new EDGE(nv[0][1], nv[0][0], cap_curve(b, x0.end_face, x0.spring[1], x0.spring[0]), 0);
    auto *cap1 = new EDGE(nv[1][0], nv[1][1], cap_curve(b, x1.end_face, x1.spring[0], x1.spring[1]), 0);
    auto *k0 = new COEDGE(cap0, 0, p01, p00);
    auto *k1 = new COEDGE(cap1, 0, p10, p11);
    k0->set_loop(p00->loop());
    k1->set_loop(p10->loop());

    // The blend face runs against all four.
    auto *b0 = new COEDGE(spring0, 1, nullptr, nullptr);
    auto *bk0 = new COEDGE(cap0, 1, b0, nullptr);
    auto *b1 = new COEDGE(spring1, 1, bk0, nullptr);
    new COEDGE(cap1, 1, b1, b0);
    auto *loop = new LOOP(b0, nullptr);
    vector const major = (b.convex ? b.radius : -b.radius) * b.normal[0];
    auto *cylinder = new CONE(b.axis_root, b.axis, major, 1.0, 0.0, 1.0);
    SHELL *shell = b.support[0]->shell();
    auto *blend = new FACE(loop, shell->face_list(), cylinder, b.convex ? 0 : 1);
    blend->set_shell(shell);
    shell->set_face(blend);

    new ATTRIB_BLEND_FACE(blend, b.radius, b.convex);
    new ATTRIB_BLEND_SUPPORT(b.support[0], blend);
    new ATTRIB_BLEND_SUPPORT(b.support[1], blend);

    VERTEX *vs = x0.vertex, *ve = x1.vertex;
    c0->lose();
    c1->lose();
    e->lose();
    vs->lose();
    ve->lose();
    for (FACE *f : {b.support[0], b.support[1], x0.end_face, x1.end_face, blend})
        reset_boxes(f);
}

// The listed edges with a round, each once.
std::vector<EDGE *> rounded_edges(ENTITY_LIST &list) {
    std::vector<EDGE *> out;
    for (int i = 0; i < list.count(); ++i) {
        ENTITY *en = list[i];
        if (!is_EDGE(en) || find_const_round(static_cast<EDGE *>(en)) == nullptr)
            continue;
        bool seen = false;
        for (EDGE *o : out)
            seen = seen || o == en;
        if (!seen)
            out.push_back(static_cast<EDGE *>(en));
    }
    return out;
}

void check_plans(std::vector<blend_plan> const &plans) {
    // No vertex is shared by two rounds: that would need a vertex blend.
    for (size_t i = 0; i < plans.size(); ++i)
        for (size_t j = i + 1; j < plans.size(); ++j)
            for (blend_end const &a : plans[i].end)
                for (blend_end const &b : plans[j].end)
                    if (a.vertex == b.vertex)
                        sys_error(RK_VERTEX_BLEND);
    // An edge shortened from both ends keeps some length.
    for (size_t i = 0; i < plans.size(); ++i)
        for (size_t j = i + 1; j < plans.size(); ++j)
            for (blend_end const &a : plans[i].end)
                for (blend_end const &b : plans[j].end)
                    for (int p = 0; p < 2; ++p)
                        for (int q = 0; q < 2; ++q)
                            if (a.on[p]->edge() == b.on[q]->edge()) {
                                EDGE *g = a.on[p]->edge();
                                double const length = (point_of(g->start()) - point_of(g->end())).len();
                                if (a.fraction[p] + b.fraction[q] > 1.0 - resabs / length)
                                    sys_error(RK_RADIUS_TOO_BIG);
                            }
}

}  // namespace

outcome api_fix_blends(ENTITY_LIST &edges) {
    API_BEGIN
        std::vector<blend_plan> plans;
        for (EDGE *e : rounded_edges(edges))
            plans.push_back(plan_blend(e, find_const_round(e)->radius()));
        check_plans(plans);
        // The supports and end faces of every round are checked once all are made.
        BODY *body = nullptr;
        ENTITY_LIST around;
        for (blend_plan const &b : plans) {
            for (int k = 0; k < 2; ++k) {
                around.add(b.support[k]);
                around.add(b.end[k].end_face);
            }
            if (body == nullptr && b.support[0] && b.support[0]->shell() && b.support[0]->shell()->lump())
                body = b.support[0]->shell()->lump()->body();
        }
        int const solid = body_is_solid(body);
        for (blend_plan const &b : plans)
            make_blend(b);
        if (body && !body_result_sound(body, &around, solid))
            sys_error(RK_BAD_RESULT);
    API_END
    return result;
}
