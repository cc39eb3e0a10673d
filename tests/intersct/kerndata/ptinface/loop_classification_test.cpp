/*
 * Builds small faces on planes, cylinders, cones, spheres, tori and a lemon, classifies their
 * loops and compares kind, regions and direction with a table. Further tests feed such a
 * classification to the point-in-loop query, and check which inputs give an unknown kind quietly
 * and which raise an error. Entities are made and lost inside in_board calls, while the queries
 * run between them, so each body has to outlive the loop pointers taken from it. The fixture also
 * checks that every test leaves the count of face-face crossings where it found it.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/loop_classification.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"
#include "tests/intersct/kerndata/ptinface/round_faces.h"
#include "tests/support/round_bodies.h"
#include "tests/support/test_helpers.h"

namespace {

using round_faces::circle_arc;
using round_faces::in_board;
using round_faces::lose_ring_face;
using round_faces::make_ring_face;
using round_faces::ring_face;

// A body of the round-body kit and everything below it lost together.
void lose_body(BODY *b) {
    // Everything is gathered before anything is lost, because the walk goes through the next
    // pointers of the very entities being collected.
    std::vector<ENTITY *> parts;
    for (FACE *f = b->lump()->shell()->face(); f; f = f->next()) {
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            // The coedges of a loop form a closed ring, so the walk ends on meeting the start
            // again and not on a null pointer.
            do {
                parts.push_back(c);
                c = c->next();
            } while (c != l->start());
            parts.push_back(l);
        }
        parts.push_back(f);
    }
    // Two faces can meet in one edge, so edges are collected apart and each is listed once;
    // otherwise an edge would be lost twice. Taking only the edge of a loop's first coedge, and
    // only that edge's start vertex, relies on loops of a single closed edge, as on a cylinder's
    // circles.
    std::vector<ENTITY *> shared;
    for (FACE *f = b->lump()->shell()->face(); f; f = f->next())
        for (LOOP *l = f->loop(); l; l = l->next()) {
            EDGE *e = l->start()->edge();
            bool seen = false;
            for (ENTITY *s : shared)
                seen = seen || s == e;
            if (!seen) {
                shared.push_back(e);
                shared.push_back(e->start());
            }
        }
    for (ENTITY *e : parts)
        e->lose();
    for (ENTITY *e : shared)
        e->lose();
    b->lump()->shell()->lose();
    b->lump()->lose();
    b->lose();
}

// The cylinder patch r = 1, angle [0, 1], z [0, 1], its first coedge the generator at angle 1.
ring_face make_cylinder_patch() {
    position const a0(1, 0, 0), a1(cos(1.0), sin(1.0), 0);
    position const b0 = a0 + vector(0, 0, 1), b1 = a1 + vector(0, 0, 1);
    // The loop climbs the generator at angle 1, returns along the top to angle 0, comes down and
    // closes along the bottom. The top ellipse has the axis -z so that its direction runs from
    // angle 1 back to 0.
    return round_faces::make_arc_face(new CONE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0),
                                      {a1, b1, b0, a0},
                                      {new STRAIGHT(a1, z_axis),
                                       new ELLIPSE(position(0, 0, 1), -z_axis, vector(1, 0, 0), 1.0),
                                       new STRAIGHT(b0, -z_axis),
                                       new ELLIPSE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0)});
}

class LoopClassification : public CrossingsTest {
protected:
    int ff_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        // The count is relative to what was in use when the test began, so crossings that were
        // there before are not blamed on it.
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "crossings left";
        CrossingsTest::TearDown();
    }
};

// An interior of region_unknown in the table means that neither region is compared, only the kind.
struct expected {
    loop_type kind;
    loop_region interior, exterior;
};

TEST_F(LoopClassification, OneTableOfLoops) {
    using namespace makeint_test;
    polygon_face square, hole, upright;
    obri_test::round_body cylinder, cone;
    ring_face hemisphere, tube, lemon_half, generators;
    in_board([&] {
        square = make_polygon_face({position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)});
        // The same corners as the square in reverse order, so only the winding tells the two
        // apart. About +z, the first two sides of the square turn by 2 * 2 = 4, those of this loop
        // by -2 * 2 = -4.
        hole = make_polygon_face({position(0, 0, 0), position(0, 2, 0), position(2, 2, 0), position(2, 0, 0)});
        upright = make_polygon_face({position(0, 0, 0), position(0, 2, 0), position(0, 2, 2), position(0, 0, 2)});
        // The corners run along y first and then z, which turns about +x. The plane needs that
        // normal for the loop to count as a periphery.
        upright.face->set_geometry(new PLANE(position(0, 0, 0), x_axis));
        cylinder = obri_test::make_cylinder_body(1.0, 2.0);
        cone = obri_test::make_cone_body(1.0, 0.0, 1.0);
        // A circle of radius 2 about the centre of a sphere of radius 2 is a great circle, so both
        // sides are equal halves and both regions are expected to be bounded.
        hemisphere = make_ring_face(new SPHERE(position(0, 0, 0), 2.0),
                                    {circle_arc(position(0, 0, 0), z_axis, vector(2, 0, 0))});
        // Half the ring between the tube circles at v = 0 and v = π.
        tube = make_ring_face(new TORUS(position(0, 0, 0), z_axis, 3.0, 1.0),
                              {circle_arc(position(3, 0, 0), y_axis, vector(1, 0, 0)),
                               circle_arc(position(-3, 0, 0), y_axis, vector(-1, 0, 0))});
        lemon_half = round_faces::make_lemon_half();
        generators = make_cylinder_patch();
    });
    struct Case {
        char const *what;
        LOOP *loop;
        expected want;
    } const cases[] = {
        {"a plane face's outer loop", square.face->loop(), {loop_periphery, region_bounded, region_unbounded}},
        {"a plane face's inner loop", hole.face->loop(), {loop_hole, region_unbounded, region_bounded}},
        {"a plane facing along x", upright.face->loop(), {loop_periphery, region_bounded, region_unbounded}},
        {"a cylinder's bottom circle", cylinder.side->loop(), {loop_separation, region_unbounded, region_unbounded}},
        {"a cylinder's top circle", cylinder.side->loop()->next(),
         {loop_separation, region_unbounded, region_unbounded}},
        {"a patch from a generator", generators.face->loop(), {loop_periphery, region_bounded, region_unbounded}},
        {"a cone's apex", cone.side->loop()->next(), {loop_unknown, region_unknown, region_unknown}},
        {"a sphere loop", hemisphere.face->loop(), {loop_unknown, region_bounded, region_bounded}},
        {"round the tube", tube.face->loop(), {loop_unknown, region_multiple, region_multiple}},
        {"a lemon", lemon_half.face->loop(), {loop_unknown, region_bounded, region_bounded}},
    };
    for (Case const &c : cases) {
        loop_class_data d;
        // The record is filled inside the guarded call, so a raised error becomes a number that
        // can be reported with the name of the case; zero means that nothing was raised.
        int const err = raised_by([&] { d = classify_loop_box(c.loop); });
        ASSERT_EQ(err, 0) << c.what << ": " << (err ? find_err_ident(err) : "");
        EXPECT_EQ(d.kind, c.want.kind) << c.what << ": " << loop_type_name(d.kind);
        if (c.want.interior != region_unknown) {
            EXPECT_EQ(d.interior, c.want.interior) << c.what << ": " << loop_region_name(d.interior);
            EXPECT_EQ(d.exterior, c.want.exterior) << c.what << ": " << loop_region_name(d.exterior);
        }
        EXPECT_EQ(d.parametric, 0) << c.what;
    }
    // The cylinder's circles point away from the face: down at the bottom, up at the top.
    EXPECT_NEAR(classify_loop_box(cylinder.side->loop()).direction % z_axis, -1.0, 1e-12);
    // For unit vectors % gives the cosine of the angle between them, so 1 means along z and -1
    // against it.
    EXPECT_NEAR(classify_loop_box(cylinder.side->loop()->next()).direction % z_axis, 1.0, 1e-12);
    in_board([&] {
        lose_polygon_face(square);
        lose_polygon_face(hole);
        lose_polygon_face(upright);
        lose_body(cylinder.body);
        lose_body(cone.body);
        lose_ring_face(hemisphere);
        lose_ring_face(tube);
        lose_ring_face(lemon_half);
        lose_ring_face(generators);
    });
}

TEST_F(LoopClassification, NoFaceOrAnUnknownSurfaceIsUnknownWithoutRaising) {
    EXPECT_EQ(classify_loop_box(nullptr).kind, loop_unknown);
    LOOP *loose = nullptr;
    // This loop has neither a start coedge nor a face, so there is no surface to classify it on.
    in_board([&] { loose = new LOOP(nullptr, nullptr); });
    EXPECT_EQ(classify_loop_box(loose).kind, loop_unknown);
    in_board([&] { loose->lose(); });
}

// What the cone routine was asked while a recording one stands in for it.
int full_tests = 0;
// Always answers boundary, which neither of the points off the circle's level expects, so the
// answer as well as the counter shows whether the full test ran.
point_face_containment recording_cone_routine(position const &, par_pos const &, LOOP *, transf const &, int,
                                              surface const &, int) {
    ++full_tests;
    return point_face_boundary;
}

// A separation settles points beyond its level along its direction at once; level with it the
// full test runs.
TEST_F(LoopClassification, ASeparationOnACylinder) {
    obri_test::round_body cylinder;
    in_board([&] { cylinder = obri_test::make_cylinder_body(1.0, 2.0); });
    LOOP *bottom = cylinder.side->loop();
    loop_class_data const d = classify_loop_box(bottom);
    // The queries below are handed this record, so they would prove nothing about separations if
    // the kind were another.
    ASSERT_EQ(d.kind, loop_separation);
    // The bottom circle lies at z = 0 and its direction is -z. The point at z = -1 is 1 along that
    // direction and so outside, the one at z = 1.5 is 1.5 against it and so inside, and the one at
    // z = 0 is on neither side.
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"below the bottom circle", position(0, 1, -1), point_face_outside},
        {"above it", position(-1, 0, 1.5), point_face_inside},
        {"level with it", position(0, -1, 0), point_face_boundary},
    };
    {
        // A cylinder is a cone surface here, so the entry under key 2 hides the real cone routine.
        // The inner scope puts that routine back before the body is lost and before other tests
        // run.
        ptinface_calculator const stand_in(2, recording_cone_routine);
        for (Case const &c : cases) {
            full_tests = 0;
            EXPECT_EQ(point_in_loop(c.p, bottom, NULL_REF, d), c.want) << c.what;
            // The counter is reset for each case, so exactly one call is expected for the level
            // point and none for the others.
            EXPECT_EQ(full_tests, c.want == point_face_boundary ? 1 : 0) << c.what;
        }
    }
    in_board([&] { lose_body(cylinder.body); });
}

// A circle about the axis at z = 0.5 whose vertex sits off it, on top of the tube: the great
// circle through the vertex meets no edge.
TEST_F(LoopClassification, TheTorusRuleRaisesWhenItsCircleMissesTheLoop) {
    ring_face damaged;
    in_board([&] {
        // At height 0.5 the outer side of a tube of radius 1 lies sqrt(1 - 0.25) = sqrt(0.75)
        // beyond the centre circle of radius 3, which gives the circle a radius of about 3.866.
        damaged = make_ring_face(new TORUS(position(0, 0, 0), z_axis, 3.0, 1.0),
                                 {circle_arc(position(0, 0, 0.5), z_axis, vector(3 + sqrt(0.75), 0, 0))});
        // Only the vertex moves, to height 1 at distance 3 from the axis; the edge keeps its
        // circle at height 0.5.
        damaged.face->loop()->start()->start()->set_geometry(new APOINT(position(0, 3, 1)));
    });
    int const no_hit = obri_test::error_number("intersct/kerndata/ptinface", "RAYINFACE_NO_HIT");
    // Zero also stands for no error in raised_by, so a number of zero here would let the last
    // check pass with nothing raised.
    ASSERT_NE(no_hit, 0);
    EXPECT_STREQ(find_err_mess(no_hit), "in-face ray misses intended loop");
    EXPECT_EQ(raised_by([&] { classify_loop_box(damaged.face->loop()); }), no_hit);
    in_board([&] { lose_ring_face(damaged); });
}

}  // namespace
