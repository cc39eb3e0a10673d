// The holed block of the local-operation tests: closed, consistent, of its volume.

#include <gtest/gtest.h>
#include <math.h>

#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

double const pi = 3.14159265358979323846;

double off_surface(FACE *f, position const &p) {
    position foot;
    unit_vector n;
    surf_princurv curv;
    f->geometry()->equation().point_perp(p, foot, n, curv);
    return (foot - p).len();
}

using LopBodies = facemover_test::FacemoverTest;

TEST_F(LopBodies, TheHoledBlockIsClosedConsistentAndOfItsVolume) {
    struct extent {
        double a, b, c, cx, cy, r;
    };
    for (extent const &e : {extent{10, 8, 4, 5, 4, 2}, extent{3, 3, 7, 1, 1.5, 0.5}}) {
        SCOPED_TRACE(e.a);
        obri_test::trial([&] {
            obri_test::lop_body h = obri_test::make_holed_block_body(e.a, e.b, e.c, e.cx, e.cy, e.r);
            obri_test::topology_walk w(h.body);
            ASSERT_TRUE(w.faults.empty()) << w.faults[0];
            EXPECT_EQ(w.faces, 7);
            EXPECT_EQ(w.loops, 10);
            EXPECT_EQ(w.edges, 14);
            EXPECT_EQ(w.vertices, 10);
            EXPECT_EQ(w.coedges, 28);
            for (int k : {0, 1})
                ASSERT_NE(h.faces[k]->loop()->next(), nullptr) << "top and bottom have two loops";
            for (EDGE *ed : h.edges) {
                COEDGE *c = ed->coedge();
                ASSERT_TRUE(c && c->partner() && c->partner()->partner() == c);
                EXPECT_NE(c->sense(), c->partner()->sense());
                interval const r = ed->param_range();
                curve const &cu = ed->geometry()->equation();
                for (int s = 0; s <= 4; ++s) {
                    position const p = cu.eval_position(r.start_pt() + r.length() * s / 4);
                    for (COEDGE *k : {c, c->partner()})
                        EXPECT_LT(off_surface(k->loop()->face(), p), resabs);
                }
            }
            plane const proj(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));
            int count = 0;
            double const v = e.a * e.b * e.c - pi * e.r * e.r * e.c;
            EXPECT_NEAR(body_mass_pr(h.body, proj, 2, 1e-10, count).volume(), v, 1e-6 * v);
        });
    }
}

}  // namespace
