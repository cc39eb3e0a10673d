#pragma once
// Tests of the construction library: the trapped modeller fixture with the library started,
// work run in an outermost board, and what a face's boundary shows: its coedges, the points
// of their edges in the coedges' directions, and whether the face lies to their left.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/buildkit.h"
#include "tests/support/boards.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace buildkit_test {

constexpr double pi = 3.14159265358979323846;

class BuildkitTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_constructors());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_constructors());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::in_board;

using obri_test::trial;

inline int buildkit_error(char const *ident) { return obri_test::error_number("outside/buildkit", ident); }
inline int api_error(char const *ident) { return obri_test::error_number("kernel/kernapi/api", ident); }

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

inline std::vector<LOOP *> loops(FACE *f) {
    std::vector<LOOP *> out;
    for (LOOP *l = f->loop(); l; l = l->next())
        out.push_back(l);
    return out;
}

// The coedge's range in its own parameters.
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

// The largest distance, at nine coedge parameters, between the face's surface on the
// coedge's pcurve and the edge.
inline double pcurve_error(COEDGE const *c) {
    surface const &s = c->loop()->face()->geometry()->equation();
    pcurve const pc = c->geometry()->equation();
    interval const r = coedge_range(c);
    double worst = 0.0;
    for (int i = 0; i <= 8; ++i) {
        double const t = r.interpolate(i / 8.0);
        double const d = (s.eval_position(pc.eval_position(t)) - coedge_point(c, t)).len();
        worst = d > worst ? d : worst;
    }
    return worst;
}

// Whether the face lies to the left of the coedge about the face's outward normal: at the
// coedge's middle, the direction to its left leans towards a point the caller knows lies on
// the face near enough.
inline bool face_left_of(COEDGE const *c, position const &inside) {
    FACE const *f = c->loop()->face();
    surface const &s = f->geometry()->equation();
    interval const r = coedge_range(c);
    double const t = r.mid_pt(), h = 1e-4 * r.length();
    position const P = coedge_point(c, t);
    vector const T = coedge_point(c, t + h) - coedge_point(c, t - h);
    unit_vector n = s.point_normal(P);
    if (f->sense())
        n = -n;
    vector const left = n * T;
    return left % (inside - P) > 0.0;
}

}  // namespace buildkit_test
