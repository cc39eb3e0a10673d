/*
 * Carries the solution for one replaced face into a body and measures the resulting geometry. The
 * main tests keep one order: prepare the operation, put an attribute on the face's loop, build the
 * solutions, select one, clear the pending error and complete. Expected positions are worked out
 * from the sizes of the bodies, and the ends of every edge must lie on its curve. The other tests
 * cover completing without a selection, the merge option and the length check.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_implement.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using facemover_test::one_face_op;
using obri_test::trial;

using LopImplement = FacemoverTest;

double dist(position const &a, position const &b) { return (a - b).len(); }
position pos_of(VERTEX *v) { return v->geometry()->coords(); }

// point_perp writes the foot of the perpendicular to f, so the result is the distance from p to
// the curve, near 0 when p lies on it.
double off_curve(position const &p, EDGE *e) {
    position f;
    e->geometry()->equation().point_perp(p, f);
    return dist(p, f);
}


// The block's top raised or tilted, its loop searched, chosen and written into the body: each top
// corner where its vertical edge meets the new plane, every vertex on the curves of its edges,
// the attributes gone.
TEST_F(LopImplement, ABlockTopTakesItsNewCorners) {
    // z0 and z4 are the expected heights of the top corners at x = 0 and x = 4. The tilted plane
    // through (0, 0, 2) with normal (-0.1, 0, 1) is z = 2 + 0.1x, which gives 2 and 2.4.
    struct row {
        char const *what;
        plane tool;
        double z0, z4;
    } const rows[] = {{"raised", plane(position(0, 0, 3), unit_vector(0, 0, 1)), 3, 3},
                      {"tilted", plane(position(0, 0, 2), normalise(vector(-0.1, 0, 1))), 2, 2.4}};
    for (row const &r : rows)
        trial([&] {
            SCOPED_TRACE(r.what);
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            FACE *top = b.faces[5];
            one_face_op op(top, r.tool);
            ASSERT_EQ(op.ok, 1);
            ASSERT_EQ(op.prepare(), 1);
            int aok = 0;
            ATTRIB_LOP_LOOP *a = new ATTRIB_LOP_LOOP(top->loop(), &op.t, op.tool, aok);
            ASSERT_EQ(a->build_solutions(), 1);
            int count = 0;
            ASSERT_EQ(a->select_solution(count, 0), 1);
            // Exactly one solution may be selected; the steps below complete that one.
            ASSERT_EQ(count, 1);
            // Clears the pending slot, so that the check after completing sees only errors from
            // that step.
            lop_init();
            ASSERT_EQ(a->complete_solution(), 1);
            EXPECT_EQ(lop_error_set(), 0);
            EXPECT_EQ(a->solved(), 1);
            EXPECT_EQ(a->root(), nullptr);
            for (VERTEX *v : b.vertices) {
                position const p = pos_of(v);
                // Bottom corners stay at z = 0 and the new top is at 2 or higher, so 1 separates
                // them; x < 1 then picks the corners at x = 0.
                double const want = p.z() < 1 ? 0.0 : (p.x() < 1 ? r.z0 : r.z4);
                EXPECT_NEAR(p.z(), want, 1e-9) << p.x() << " " << p.y();
                EXPECT_EQ(find_lop_attrib(v), nullptr);
            }
            for (EDGE *e : b.edges) {
                EXPECT_EQ(find_lop_attrib(e), nullptr);
                EXPECT_LT(off_curve(e->start_pos(), e), resabs);
                EXPECT_LT(off_curve(e->end_pos(), e), resabs);
            }
            COEDGE *c = top->loop()->start();
            int n = 0;
            do {
                EXPECT_LT(off_curve(pos_of(c->start()), c->edge()), resabs);
                // The unit normal times the offset from the root point is the distance from the
                // plane.
                EXPECT_LT(fabs(r.tool.point_normal(pos_of(c->start())) % (pos_of(c->start()) - r.tool.root_point)),
                          resabs)
                    << "on the new plane";
                // The coedges form a ring, so the walk ends on coming back to the start; n proves
                // that the loop still has its four edges.
                c = c->next();
                ++n;
            } while (c != top->loop()->start());
            EXPECT_EQ(n, 4);
            // Has to come last, since solved and root are read from the attribute after
            // completion.
            a->lose();
        });
}

// The filleted block's right face onto x = 3.5: the spring edge moves to where the plane meets
// the fillet's quarter (y = 2 + √3/2), and the arcs that keep their circles end there.
TEST_F(LopImplement, AFilletedBlockSideCutsIntoTheFillet) {
    trial([] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        FACE *right = b.faces[5];
        one_face_op op(right, plane(position(3.5, 0, 0), unit_vector(1, 0, 0)));
        ASSERT_EQ(op.ok, 1);
        op.t.set_score_by_convexity(0);
        ASSERT_EQ(op.prepare(), 1);
        int aok = 0;
        ATTRIB_LOP_LOOP *a = new ATTRIB_LOP_LOOP(right->loop(), &op.t, op.tool, aok);
        ASSERT_EQ(a->build_solutions(), 1);
        int count = 0;
        ASSERT_EQ(a->select_solution(count, 0), 1);
        ASSERT_EQ(count, 1);
        lop_init();
        ASSERT_EQ(a->complete_solution(), 1);
        // The fillet has its centre at (3, 2) and radius 1, so at x = 3.5 the offset in y is √(1 -
        // 0.25) = √3/2 and y is about 2.866. The full circle also meets the plane at about 1.134,
        // which the check below does not accept.
        double const y = 2 + sqrt(3.0) / 2;
        int moved = 0;
        for (VERTEX *v : b.vertices) {
            position const p = pos_of(v);
            // The band picks out the vertices on the new plane x = 3.5: two at y = 0 and two at
            // the fillet.
            if (p.x() > 3.4 && p.x() < 3.6) {
                ++moved;
                EXPECT_TRUE(fabs(p.y()) < 1e-9 || fabs(p.y() - y) < 1e-9) << p.y();
            }
        }
        EXPECT_EQ(moved, 4);
        for (EDGE *e : b.edges) {
            EXPECT_LT(off_curve(e->start_pos(), e), resabs);
            EXPECT_LT(off_curve(e->end_pos(), e), resabs);
            // The arcs still run about (3, 2) with radius 1.
            if (e->geometry()->equation().type() != 1) {
                // The centre takes the z of the point itself, so the distance is measured within
                // the plane of the arc.
                EXPECT_NEAR(dist(e->start_pos(), position(3, 2, e->start_pos().z())), 1.0, 1e-9);
                EXPECT_NEAR(dist(e->end_pos(), position(3, 2, e->end_pos().z())), 1.0, 1e-9);
            }
        }
        a->lose();
    });
}

// Without a chosen solution fixing fails with the internal error.
TEST_F(LopImplement, NoChosenSolutionIsAnInternalError) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        one_face_op op(b.faces[5], plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        ASSERT_EQ(op.prepare(), 1);
        int aok = 0;
        // Solutions are neither built nor selected, so completing has nothing to write into the
        // body.
        ATTRIB_LOP_LOOP *a = new ATTRIB_LOP_LOOP(b.faces[5]->loop(), &op.t, op.tool, aok);
        lop_init();
        EXPECT_EQ(a->complete_solution(), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_INTERNAL"));
        // Without this the error left by the first failure would satisfy the second check as well.
        lop_init();
        a->set_solved(0);
        EXPECT_EQ(a->implement_solution(), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_INTERNAL"));
        lop_init();
        a->lose();
    });
}

TEST_F(LopImplement, TheMergeOptionIsOnByDefault) {
    option_header *o = find_option("lop_merge_vertex");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->on(), 1);
}

// Two vertices one vertex apart or at least resabs apart pass; two close distinct ones fail.
TEST_F(LopImplement, CheckLength) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        COEDGE *c = b.faces[5]->loop()->start();
        EXPECT_EQ(check_length(c), 1);
        VERTEX *e = c->end();
        APOINT *old = e->geometry();
        // The extra use keeps the old point alive while the vertex has another geometry; the
        // remove at the end gives that use back.
        old->add();
        // Puts the end half a resabs from the start: still a vertex of its own, but too close.
        e->set_geometry(new APOINT(pos_of(c->start()) + vector(0.5 * resabs, 0, 0)));
        EXPECT_EQ(check_length(c), 0);
        e->set_geometry(old);
        old->remove();
    });
}

}  // namespace
