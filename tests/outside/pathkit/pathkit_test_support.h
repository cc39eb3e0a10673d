#pragma once
// Tests of the sweeping library: the trapped modeller fixture with the library started, work in
// one outermost board, wire bodies of one coedge on a curve, and what a sheet shows.

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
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
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/pathkit/pathkit.h"
#include "tests/support/boards.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"
#include "tests/support/trapped_modeller_test.h"

namespace pathkit_test {

constexpr double pi = 3.14159265358979323846;

class PathkitTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_sweeping());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_sweeping());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::in_board;

using obri_test::trial;

inline int pathkit_error(char const *ident) { return obri_test::error_number("outside/pathkit", ident); }
inline int api_error(char const *ident) { return obri_test::error_number("kernel/kernapi/api", ident); }
inline int sweep_error(char const *ident) { return obri_test::error_number("kernel/zk_husk/sweep", ident); }

// A piece of curve between two of its parameters, with the sense its coedge takes.
struct piece {
    std::shared_ptr<curve> c;
    double t0, t1;
    int reversed;

    // The coedge's range and its point at coedge parameter t.
    double lo() const { return reversed ? -t1 : t0; }
    double hi() const { return reversed ? -t0 : t1; }
    position at(double t) const { return c->eval_position(reversed ? -t : t); }
    position start() const { return at(lo()); }
    position end() const { return at(hi()); }
};

// A wire body of one coedge (its own ring) on a forward edge of the piece.
inline BODY *wire_body(piece const &p) {
    VERTEX *a = new VERTEX(new APOINT(p.c->eval_position(p.t0)));
    VERTEX *b = new VERTEX(new APOINT(p.c->eval_position(p.t1)));
    EDGE *e = new EDGE(a, b, make_curve(*p.c), 0);
    e->set_param_range(interval(p.t0, p.t1));
    COEDGE *c = new COEDGE(e, p.reversed, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    WIRE *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return new BODY(w);
}

inline COEDGE *body_coedge(BODY *b) { return b && b->wire() ? b->wire()->coedge() : nullptr; }

inline FACE *only_face(BODY *b) {
    LUMP *l = b ? b->lump() : nullptr;
    SHELL *s = l ? l->shell() : nullptr;
    return s ? s->face_list() : nullptr;
}

// The coedges of a loop in order.
inline std::vector<COEDGE *> ring(LOOP *l) {
    std::vector<COEDGE *> out;
    ENTITY_LIST seen;
    for (COEDGE *c = l ? l->start() : nullptr; c && seen.lookup(c) < 0; c = c->next()) {
        seen.add(c);
        out.push_back(c);
    }
    return out;
}

inline interval coedge_range(COEDGE const *c) {
    EDGE *e = c->edge();
    double const s = e->start_param(), f = e->end_param();
    return c->sense() == 0 ? interval(s, f) : interval(-f, -s);
}

// The edge's point at coedge parameter t.
inline position coedge_point(COEDGE const *c, double t) {
    EDGE *e = c->edge();
    std::unique_ptr<curve> k(e->geometry()->trans_curve(NULL_REF, c->sense() != e->sense()));
    return k->eval_position(t);
}

inline position vertex_pos(VERTEX const *v) { return v->geometry()->coords(); }

// What is wrong with a sheet of one face, or "": one lump, shell and face, no wires; sound
// links; one loop whose coedges chain their vertices, each vertex on its edges' curves and
// each edge on the face's surface (nine points); every coedge with a parameter curve that
// follows its edge; the face lying to the left of each coedge about its normal (probed by a
// short step to the left from the coedge's middle, which must land on the face's surface
// parameter box).
inline std::string sheet_faults(BODY *b) {
    std::string out;
    auto fault = [&](std::string const &s) { out += s + "; "; };
    obri_test::topology_walk walk(b);
    for (std::string const &f : walk.faults)
        fault(f);
    if (walk.lumps != 1 || walk.shells != 1 || walk.faces != 1 || walk.wires != 0 || walk.loops != 1)
        fault("not one lump, shell, face and loop without wires");
    FACE *f = only_face(b);
    if (f == nullptr || f->geometry() == nullptr)
        return out + "no face";
    if (f->next() != nullptr)
        fault("a second face");
    surface const &s = f->geometry()->equation();
    for (COEDGE *c : ring(f->loop())) {
        interval const r = coedge_range(c);
        if (!((vertex_pos(c->start()) - coedge_point(c, r.start_pt())).len() <= resabs) ||
            !((vertex_pos(c->end()) - coedge_point(c, r.end_pt())).len() <= resabs))
            fault("vertex off its edge");
        for (int i = 0; i <= 8; ++i) {
            position const X = coedge_point(c, r.interpolate(i / 8.0));
            if (!((s.eval_position(s.param(X)) - X).len() <= resabs))
                fault("edge off the surface");
        }
        if (c->geometry() == nullptr) {
            fault("coedge without parameter curve");
            continue;
        }
        pcurve const pc = c->geometry()->equation();
        for (int i = 0; i <= 8; ++i) {
            double const t = r.interpolate(i / 8.0);
            if (!((s.eval_position(pc.eval_position(t)) - coedge_point(c, t)).len() <= resfit))
                fault("parameter curve off its edge");
        }
        // To the left about the face's normal: the parameter step to the left of the pcurve
        // (turned over where the surface's normal is against u x v) stays inside the box.
        double const t = r.mid_pt(), h = 1e-4 * r.length();
        par_pos const m = pc.eval_position(t), a = pc.eval_position(t - h), z = pc.eval_position(t + h);
        position X;
        vector d[2];
        s.eval(m, X, d, nullptr);
        double side = (d[0] * d[1]) % s.eval_normal(m) > 0.0 ? 1.0 : -1.0;
        if (f->sense())
            side = -side;
        double const du = z.u - a.u, dv = z.v - a.v, len = hypot(du, dv);
        interval const ur = s.param_range_u(), vr = s.param_range_v();
        double const step = 1e-3 * fmin(ur.length(), vr.length());
        par_pos const in(m.u - side * dv / len * step, m.v + side * du / len * step);
        if (!(in.u > ur.start_pt() && in.u < ur.end_pt() && in.v > vr.start_pt() && in.v < vr.end_pt()))
            fault("face not to the left of a coedge");
    }
    return out;
}

}  // namespace pathkit_test
