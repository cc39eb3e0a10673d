#include "outside/boolkit/imprint_face.h"

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/geomhusk/zk_surface_poles.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/boolkit_errmod.h"
#include "outside/boolkit/split_edge.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

int imprint_fault = 0;

std::vector<COEDGE *> ring_of(COEDGE *first) {
    std::vector<COEDGE *> r;
    for (COEDGE *c = first; c; c = c->next()) {
        r.push_back(c);
        if (c->next() == first || r.size() > 100000)
            break;
    }
    return r;
}

std::vector<COEDGE *> face_coedges(FACE *face) {
    std::vector<COEDGE *> all;
    for (LOOP *l = face->loop(); l; l = l->next())
        for (COEDGE *c : ring_of(l->start()))
            all.push_back(c);
    return all;
}

position vertex_point(VERTEX *v) { return v->geometry()->coords(); }

// The outward normal of the face at a point of its surface.
unit_vector face_normal(FACE *face, position const &p) {
    unit_vector n = face->geometry()->equation().point_normal(p);
    return face->sense() ? -n : n;
}

// The coedge's direction at its start or its end (null without an edge curve).
vector coedge_tangent(COEDGE *c, bool at_start) {
    EDGE *e = c->edge();
    if (e == nullptr || e->geometry() == nullptr)
        return vector(0, 0, 0);
    curve const &ec = e->geometry()->equation();
    interval const r = e->param_range();
    bool const use_start = at_start == (c->sense() == 0);
    double const te = use_start ? r.start_pt() : r.end_pt();
    vector d = ec.eval_deriv(e->sense() ? -te : te);
    if (e->sense())
        d = -d;
    if (c->sense())
        d = -d;
    return d;
}

// The angle from a to b anticlockwise about n, in [0, 2π); both taken in the plane across n.
double turn(vector a, vector b, unit_vector const &n) {
    a = a - (a % n) * n;
    b = b - (b % n) * n;
    double ang = atan2((a * b) % n, a % b);
    if (ang < 0.0)
        ang += TWO_PI;
    return ang;
}

// The coedge of the face arriving at v after which a coedge leaving v along dir goes: the face
// lies to the left of its coedges, so the sector between a pair's leaving direction and the
// arriving one's reverse, anticlockwise about the normal, is inside the face.
COEDGE *arriving_before(FACE *face, std::vector<COEDGE *> const &candidates, VERTEX *v, vector const &dir) {
    unit_vector const n = face_normal(face, vertex_point(v));
    COEDGE *any = nullptr;
    for (COEDGE *c : candidates) {
        if (c->end() != v || c->next() == nullptr || c->next()->start() != v)
            continue;
        vector const out = coedge_tangent(c->next(), true);
        vector const back = -coedge_tangent(c, false);
        double sector = turn(out, back, n);
        if (sector <= resnor)
            sector = TWO_PI;
        if (turn(out, dir, n) < sector)
            return c;
        if (any == nullptr)
            any = c;
    }
    return any;
}

// The vertex of the face's boundary at p: an existing one within resabs, else a new one
// splitting the edge that p lies inside; null when p is not on the boundary.
VERTEX *vertex_at(std::vector<FACE *> const &faces, position const &p) {
    std::vector<COEDGE *> all;
    for (FACE *f : faces)
        for (COEDGE *c : face_coedges(f))
            all.push_back(c);
    for (COEDGE *c : all)
        if (VERTEX *v = c->start(); v && (vertex_point(v) - p).len() <= resabs)
            return v;
    for (COEDGE *c : all) {
        EDGE *e = c->edge();
        if (e == nullptr || e->geometry() == nullptr)
            continue;
        curve const &ec = e->geometry()->equation();
        double const tc = ec.param(p);
        position const foot = ec.eval_position(tc);
        double t = 0.0;
        if ((foot - p).len() > resabs || !zk_param_inside_edge(e, tc, t))
            continue;
        auto *v = new VERTEX(new APOINT(foot));
        zk_split_edge_at_vertex(e, v, NULL_REF);
        return v;
    }
    return nullptr;
}

EDGE *piece_edge(curve const &cur, VERTEX *a, VERTEX *b, double t0, double t1) {
    curve *copy = cur.make_copy();
    bool const whole = cur.periodic() && t1 - t0 >= cur.param_period() - resnor;
    if (!whole)
        copy->limit(interval(t0, t1));
    CURVE *ent = make_curve(*copy);
    delete copy;
    auto *e = new EDGE(a, b, ent, 0);
    e->set_param_range(interval(t0, t1));
    if (a->edge() == nullptr)
        a->add_edge(e);
    if (b->edge() == nullptr)
        b->add_edge(e);
    return e;
}

void remove_loop(FACE *face, LOOP *gone) {
    if (face->loop() == gone) {
        face->set_loop(gone->next());
    } else {
        for (LOOP *l = face->loop(); l; l = l->next())
            if (l->next() == gone) {
                l->set_next(gone->next());
                break;
            }
    }
    gone->set_next(nullptr);
}

void append_loop(FACE *face, LOOP *l) {
    l->set_face(face);
    l->set_next(nullptr);
    if (face->loop() == nullptr) {
        face->set_loop(l);
        return;
    }
    LOOP *last = face->loop();
    while (last->next())
        last = last->next();
    last->set_next(l);
}

void set_ring_loop(COEDGE *first, LOOP *l) {
    for (COEDGE *c : ring_of(first))
        c->set_loop(l);
}

// A new face after the given one in its shell, on its surface with its sense, holding the loop.
FACE *face_after(FACE *face, LOOP *loop, ENTITY_LIST &new_faces) {
    auto *nf = new FACE(loop, face->next_in_list(), face->geometry(), face->sense());
    nf->set_sides(face->sides());
    nf->set_cont(face->cont());
    face->set_next(nf);
    if (face->shell())
        nf->set_shell(face->shell());
    if (face->subshell())
        nf->set_subshell(face->subshell());
    split_attrib(face, nf);
    if (!is_null_ref(new_faces))
        new_faces.add(nf);
    return nf;
}

// Some point of the loop's boundary: a vertex, else a point of its first edge.
position loop_point(LOOP *l) {
    COEDGE *c = l->start();
    if (c->start())
        return vertex_point(c->start());
    EDGE *e = c->edge();
    return e->geometry()->equation().eval_position(e->param_range().mid_pt());
}

// The other loops of the face that lie inside the new face's loop move to it.
void move_inner_loops(FACE *face, LOOP *kept, FACE *nf) {
    std::vector<LOOP *> moving;
    for (LOOP *l = face->loop(); l; l = l->next())
        if (l != kept && point_in_loop(loop_point(l), nf->loop()) == point_face_inside)
            moving.push_back(l);
    for (LOOP *l : moving) {
        remove_loop(face, l);
        append_loop(nf, l);
    }
}

void reset_all(FACE *face) {
    for (COEDGE *c : face_coedges(face))
        reset_boxes(c->edge());
    for (LOOP *l = face->loop(); l; l = l->next())
        reset_boxes(l);
    reset_boxes(face);
}

void add_pcurves(FACE *face, COEDGE *a, COEDGE *b) {
    if (!face->geometry()->equation().parametric())
        return;
    zk_add_pcurve_to_coedge(a, 0, 0);
    zk_add_pcurve_to_coedge(b, 0, 0);
}

void fault_point() {
    if (imprint_fault != 0)
        sys_error(imprint_fault);
}

// One piece from a to b (parameters t0 < t1) on the curve, linked into the face.
void imprint_piece(FACE *face, curve const &cur, VERTEX *a, VERTEX *b, double t0, double t1,
                   ENTITY_LIST &new_faces) {
    // The face's coedges, gathered while its rings are whole.
    std::vector<COEDGE *> candidates = face_coedges(face);
    COEDGE *in_a = arriving_before(face, candidates, a, cur.eval_deriv(t0));
    if (in_a == nullptr)
        sys_error(BOOL_BAD_IMPRINT);
    EDGE *e = piece_edge(cur, a, b, t0, t1);
    auto *plus = new COEDGE(e, 0, nullptr, nullptr);
    auto *minus = new COEDGE(e, 1, nullptr, nullptr);
    fault_point();

    LOOP *loop_a = in_a->loop();
    COEDGE *out_a = in_a->next();
    in_a->set_next(plus);
    plus->set_previous(in_a);
    minus->set_next(out_a);
    out_a->set_previous(minus);
    plus->set_loop(loop_a);
    minus->set_loop(loop_a);

    candidates.push_back(plus);
    candidates.push_back(minus);
    COEDGE *in_b = arriving_before(face, candidates, b, coedge_tangent(minus, true));
    if (in_b == nullptr)
        sys_error(BOOL_BAD_IMPRINT);
    LOOP *loop_b = in_b->loop() ? in_b->loop() : loop_a;
    COEDGE *out_b = in_b->next();
    in_b->set_next(minus);
    minus->set_previous(in_b);
    plus->set_next(out_b);
    out_b->set_previous(plus);

    bool one_ring = false;
    for (COEDGE *c : ring_of(plus))
        if (c == minus)
            one_ring = true;
    if (one_ring) {
        set_ring_loop(plus, loop_a);
        if (loop_b != loop_a) {
            remove_loop(face, loop_b);
            loop_b->lose();
        }
    } else {
        COEDGE *start = loop_a->start();
        bool start_with_plus = false;
        for (COEDGE *c : ring_of(plus))
            if (c == start)
                start_with_plus = true;
        COEDGE *stays = start_with_plus ? plus : minus;
        COEDGE *goes = start_with_plus ? minus : plus;
        set_ring_loop(stays, loop_a);
        auto *other = new LOOP(goes, nullptr);
        FACE *nf = face_after(face, other, new_faces);
        move_inner_loops(face, loop_a, nf);
        reset_all(nf);
    }
    reset_all(face);
    add_pcurves(face, plus, minus);
}

// Whether the closed curve runs round a period of the face's surface without bounding a
// region of it: round a pole (a sphere's, a cone's apex) it bounds the cap that holds the pole.
bool round_the_period(FACE *face, curve const &cur, interval const &range) {
    surface const &s = face->geometry()->equation();
    bool const pu = s.periodic_u(), pv = s.periodic_v();
    if (!pu && !pv)
        return false;
    int poles = 0;
    zk_surface_get_poles(s, poles, nullptr);
    if (poles > 0)
        return false;
    int const n = 64;
    par_pos prev = s.param(cur.eval_position(range.start_pt()));
    double du = 0.0, dv = 0.0;
    for (int i = 1; i <= n; ++i) {
        double const t = range.start_pt() + range.length() * i / n;
        par_pos const uv = s.param(cur.eval_position(t), prev);
        double a = uv.u - prev.u, b = uv.v - prev.v;
        if (pu) {
            double const p = s.param_period_u();
            a -= p * floor(a / p + 0.5);
        }
        if (pv) {
            double const p = s.param_period_v();
            b -= p * floor(b / p + 0.5);
        }
        du += a;
        dv += b;
        prev = uv;
    }
    return (pu && fabs(du) > 0.5 * s.param_period_u()) || (pv && fabs(dv) > 0.5 * s.param_period_v());
}

// Twice the area the closed curve sweeps anticlockwise about the face's mean normal along it.
double winding_area(FACE *face, curve const &cur, interval const &range) {
    int const n = 64;
    std::vector<position> pts;
    vector normal(0, 0, 0);
    vector centre(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        position const p = cur.eval_position(range.start_pt() + range.length() * i / n);
        pts.push_back(p);
        normal = normal + vector(face_normal(face, p));
        centre = centre + (p - position(0, 0, 0)) / n;
    }
    double area = 0.0;
    position const o = position(0, 0, 0) + centre;
    for (int i = 0; i < n; ++i)
        area += ((pts[i] - o) * (pts[(i + 1) % n] - o)) % normal;
    return area;
}

// Which side of the closed curve a point lies: positive on the left of its direction.
double side_of(FACE *face, curve const &cur, position const &q) {
    double const t = cur.param(q);
    position const foot = cur.eval_position(t);
    vector const left = vector(face_normal(face, foot)) * cur.eval_deriv(t);
    return (q - foot) % left;
}

int imprint_closed(FACE *face, curve const &cur, ENTITY_LIST &new_faces) {
    if (!cur.closed() && !cur.periodic())
        return 0;
    interval range = cur.param_range();
    if (cur.periodic() && !(range.length() >= cur.param_period() - resnor))
        range = interval(range.start_pt(), range.start_pt() + cur.param_period());
    if (!range.finite())
        return 0;
    position const mid = cur.eval_position(range.mid_pt());
    if (face->loop() != nullptr && point_in_face(mid, face) != point_face_inside)
        return 0;
    auto *v = new VERTEX(new APOINT(cur.eval_position(range.start_pt())));
    EDGE *e = piece_edge(cur, v, v, range.start_pt(), range.end_pt());
    auto *plus = new COEDGE(e, 0, nullptr, nullptr);
    auto *minus = new COEDGE(e, 1, nullptr, nullptr);
    for (COEDGE *c : {plus, minus}) {
        c->set_next(c);
        c->set_previous(c);
    }
    fault_point();
    if (round_the_period(face, cur, range)) {
        std::vector<LOOP *> left, right;
        for (LOOP *l = face->loop(); l; l = l->next())
            (side_of(face, cur, loop_point(l)) > 0.0 ? left : right).push_back(l);
        if (left.empty() || right.empty()) {
            append_loop(face, new LOOP(plus, nullptr));
            append_loop(face, new LOOP(minus, nullptr));
        } else {
            // The face keeps the side of its first loop; the loops left of the curve go with
            // the loop of the coedge running along it.
            bool const first_left = side_of(face, cur, loop_point(face->loop())) > 0.0;
            std::vector<LOOP *> &moving = first_left ? right : left;
            for (LOOP *l : moving)
                remove_loop(face, l);
            append_loop(face, new LOOP(first_left ? plus : minus, nullptr));
            FACE *nf = face_after(face, new LOOP(first_left ? minus : plus, nullptr), new_faces);
            for (LOOP *l : moving)
                append_loop(nf, l);
            reset_all(nf);
        }
    } else {
        // The region lies to the left of the coedge that runs round it anticlockwise.
        bool const plus_round = winding_area(face, cur, range) > 0.0;
        COEDGE *outer = plus_round ? plus : minus;
        COEDGE *hole = plus_round ? minus : plus;
        append_loop(face, new LOOP(hole, nullptr));
        auto *disc = new LOOP(outer, nullptr);
        FACE *nf = face_after(face, disc, new_faces);
        LOOP *hole_loop = hole->loop();
        move_inner_loops(face, hole_loop, nf);
        reset_all(nf);
    }
    reset_all(face);
    add_pcurves(plus->loop()->face(), plus, plus);
    add_pcurves(minus->loop()->face(), minus, minus);
    return 1;
}

}  // namespace

VERTEX *boundary_vertex_at(FACE *face, position const &p) {
    return face ? vertex_at(std::vector<FACE *>{face}, p) : nullptr;
}

int set_imprint_fault_for_test(int error_number) {
    int const old = imprint_fault;
    imprint_fault = error_number;
    return old;
}

int imprint_curve_on_face(FACE *face, curve const &cur, face_face_int *crossings, ENTITY_LIST &new_faces,
                          FACE *limit_face, transf const *to_limit) {
    if (face == nullptr || face->geometry() == nullptr || is_null_ref(cur))
        return 0;
    if (crossings == nullptr)
        return imprint_closed(face, cur, new_faces);

    struct piece {
        position p0, p1;
        double t0, t1;
    };
    std::vector<piece> pieces;
    bool const periodic = cur.periodic();
    for (face_face_int *r = crossings; r; r = r->next) {
        if (r->after_cont != cont_in)
            continue;
        if (r->next)
            pieces.push_back({r->int_point, r->next->int_point, r->param, r->next->param});
        else if (periodic)
            pieces.push_back({r->int_point, crossings->int_point, r->param, crossings->param + cur.param_period()});
    }
    // The face and the faces split off it so far: a later piece may lie in any of them.
    std::vector<FACE *> group{face};
    int made = 0;
    for (piece const &pc : pieces) {
        if (!(pc.t1 - pc.t0 > resnor))
            continue;
        // A piece partly off the limiting face would leave an end inside this face: it is kept
        // only when it lies on the limiting face along its length.
        bool off = false;
        for (int q = 1; q < 8 && limit_face && limit_face->loop() && !off; ++q) {
            position const p = cur.eval_position(pc.t0 + (pc.t1 - pc.t0) * q / 8.0);
            off = point_in_face(to_limit ? p * *to_limit : p, limit_face) == point_face_outside;
        }
        if (off)
            continue;
        VERTEX *a = vertex_at(group, pc.p0);
        VERTEX *b = a ? vertex_at(group, pc.p1) : nullptr;
        if (a == nullptr || b == nullptr)
            continue;
        position const mid = cur.eval_position(0.5 * (pc.t0 + pc.t1));
        FACE *target = nullptr;
        for (FACE *f : group) {
            bool has_a = false, has_b = false;
            for (COEDGE *c : face_coedges(f)) {
                has_a = has_a || c->start() == a;
                has_b = has_b || c->start() == b;
            }
            if (has_a && has_b && (group.size() == 1 || point_in_face(mid, f) == point_face_inside)) {
                target = f;
                break;
            }
        }
        if (target == nullptr)
            continue;
        ENTITY_LIST split_off;
        imprint_piece(target, cur, a, b, pc.t0, pc.t1, split_off);
        for (int i = 0; i < split_off.iteration_count(); ++i) {
            auto *nf = static_cast<FACE *>(split_off[i]);
            group.push_back(nf);
            if (!is_null_ref(new_faces))
                new_faces.add(nf);
        }
        ++made;
    }
    return made;
}
