// The round bodies of the tests: their topology walks clean, each circle edge carries two
// partner coedges of opposite senses on different faces, every face lies to the left of its
// coedges seen from outside, and the body transform is the one asked for.

#include <gtest/gtest.h>

#include <math.h>

#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/round_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;
using obri_test::round_body;
using obri_test::topology_walk;

class RoundBodies : public ModellerTest {
protected:
    void lose(round_body const &b) {
        operation([&] { obri_test::lose_body_tree(b.body); });
    }
};

struct cone_case {
    char const *what;
    double r0, r1, h;
    int faces, loops, coedges;
};

TEST_F(RoundBodies, CylinderAndConesHaveTheirFacesOnTheLeftOfTheirCoedges) {
    cone_case const cases[] = {
        {"cylinder", 1.0, 1.0, 2.0, 3, 4, 4},
        {"frustum", 2.0, 1.0, 3.0, 3, 4, 4},
        {"cone to its apex", 1.5, 0.0, 2.0, 2, 3, 3},
    };
    for (cone_case const &c : cases) {
        round_body b;
        operation([&] { b = obri_test::make_cone_body(c.r0, c.r1, c.h); });
        topology_walk const walk(b.body);
        ASSERT_TRUE(walk.faults.empty()) << c.what << ": " << walk.faults[0];
        EXPECT_EQ(walk.faces, c.faces) << c.what;
        EXPECT_EQ(walk.loops, c.loops) << c.what;
        EXPECT_EQ(walk.coedges, c.coedges) << c.what;
        EXPECT_EQ(walk.edges, 2) << c.what;
        EXPECT_EQ(walk.vertices, 2) << c.what;
        EXPECT_EQ(b.body->transform(), nullptr) << c.what;
        EXPECT_EQ(b.side->geometry()->equation().type(), 2) << c.what;
        for (EDGE *e : b.edges) {
            COEDGE *k = e->coedge();
            EXPECT_EQ(e->start(), e->end()) << c.what;
            if (e->geometry() == nullptr) {  // the apex
                EXPECT_EQ(k->partner(), nullptr) << c.what;
                EXPECT_EQ(k->loop()->face(), b.side) << c.what;
                EXPECT_EQ(k->next(), k) << c.what;
                EXPECT_LT((e->start()->geometry()->coords() - position(0, 0, c.h)).len(), 1e-12) << c.what;
                continue;
            }
            ASSERT_NE(k->partner(), nullptr) << c.what;
            EXPECT_EQ(k->partner()->partner(), k) << c.what;
            EXPECT_NE(k->sense(), k->partner()->sense()) << c.what;
            EXPECT_NE(k->loop()->face(), k->partner()->loop()->face()) << c.what;
            EXPECT_NEAR(e->param_range().length(), 6.2831853071796, 1e-9) << c.what;
        }
        // Seen from outside (the normal away from the middle of the axis), the face lies to
        // the left of each coedge with a curve: normal × direction points into the face.
        position const middle(0, 0, c.h / 2);
        for (FACE *f : b.faces)
            for (LOOP *l = f->loop(); l; l = l->next()) {
                COEDGE *k = l->start();
                if (k->edge()->geometry() == nullptr)
                    continue;
                position const p = coedge_mid_pos(k);
                unit_vector const n = f->geometry()->equation().point_normal(p);
                EXPECT_GT(n % (p - middle), 0.0) << c.what << ": outward";
                // Into the face: towards the axis on a cap, towards mid-height on the side.
                vector const into = f == b.side ? vector(0, 0, c.h / 2 - p.z()) : vector(-p.x(), -p.y(), 0);
                EXPECT_GT((n * coedge_mid_dir(k)) % into, 0.0) << c.what;
            }
        lose(b);
    }
}

TEST_F(RoundBodies, SphereAndTorusAreOneFaceWithoutLoops) {
    round_body s, t;
    operation([&] {
        s = obri_test::make_sphere_body(2.0);
        t = obri_test::make_torus_body(3.0, 1.0);
    });
    for (round_body const *b : {&s, &t}) {
        topology_walk const walk(b->body);
        ASSERT_TRUE(walk.faults.empty()) << walk.faults[0];
        EXPECT_EQ(walk.faces, 1);
        EXPECT_EQ(walk.loops, 0);
        EXPECT_EQ(b->side->loop(), nullptr);
    }
    EXPECT_EQ(s.side->geometry()->equation().type(), 3);
    EXPECT_EQ(t.side->geometry()->equation().type(), 4);
    lose(s);
    lose(t);
}

TEST_F(RoundBodies, ABodyTransformPlacesTheBody) {
    transf const shift = translate_transf(vector(5, -1, 2));
    round_body b;
    operation([&] { b = obri_test::make_cylinder_body(1.0, 2.0, &shift); });
    ASSERT_NE(b.body->transform(), nullptr);
    EXPECT_LT((position(0, 0, 0) * b.body->transform()->transform() - position(5, -1, 2)).len(), 1e-12);
    lose(b);
}

}  // namespace
