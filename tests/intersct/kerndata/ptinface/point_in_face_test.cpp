/*
 * Checks when the point-in-face, point-in-loop and point-in-surface-loop calls settle a point
 * themselves and when they ask the routine registered for the surface type. For each fixture test
 * a recording routine is registered under the plane's type; it stores its arguments in one shared
 * record and returns a preset answer. The tests compare both the result and the record, so they
 * tell a shortcut from a routine call. Set-up clears the record, and table rows reset its call
 * count. The module's messages and the box hook are checked last.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/stripc_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

// What the routine under the plane's key saw, and what it answers.
struct routine_record {
    int calls = 0;
    LOOP *loop = nullptr;
    transf const *tr = nullptr;
    // -1 is neither 0 nor 1, the values the tests look for, so a routine that was not called
    // cannot pass these checks.
    int reversed = -1;
    surface const *surf = nullptr;
    int multi_loop = -1;
    // The tables expect inside or outside wherever a shortcut settles the point, so boundary in a
    // result marks an answer that came from the routine.
    point_face_containment answer = point_face_boundary;
} seen;

point_face_containment recording_routine(position const &, par_pos const &, LOOP *loop, transf const &tr,
                                         int reversed, surface const &surf, int multi_loop) {
    ++seen.calls;
    seen.loop = loop;
    seen.tr = &tr;
    seen.reversed = reversed;
    seen.surf = &surf;
    seen.multi_loop = multi_loop;
    return seen.answer;
}

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

// A one-coedge loop along a short straight edge from p.
LOOP *short_loop(position const &p) {
    auto *e = new EDGE(new VERTEX(new APOINT(p)), new VERTEX(new APOINT(p + vector(0, 0, 0.01))),
                       new STRAIGHT(p, z_axis), 0);
    return new LOOP(new COEDGE(e, 0, nullptr, nullptr), nullptr);
}

// Loses a face made with short loops and everything below it.
void lose_face_tree(FACE *face) {
    // Handles only the start coedge of a loop, which is enough because short_loop makes loops of
    // one; a longer loop would leave its other coedges and edges behind.
    for (LOOP *l = face->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        c->edge()->start()->lose();
        c->edge()->end()->lose();
        c->edge()->lose();
        c->lose();
        l->lose();
    }
    face->lose();
}

// Gives each path a face: square is settled by its box or passed to the recorder, loopless has
// nothing to bound it, and strip has a box but no routine. Base set-up runs first and base
// tear-down last.
class PointInFace : public CrossingsTest {
protected:
    obri_test::block_body block;
    FACE *square = nullptr;   // the unit square at z = 0, normal -z
    FACE *loopless = nullptr;
    FACE *strip = nullptr;    // on a strip surface, a type with no routine; box [-1, 1]² × 0
    ptinface_calculator *entry = nullptr;

    void SetUp() override {
        CrossingsTest::SetUp();
        // The record is shared by the tests, so without this one would start with what another
        // left.
        seen = routine_record();
        in_board([&] {
            block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            square = block.faces[4];
            loopless = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
            ellipse const circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
            strip = new FACE(short_loop(position(1, 0, 0)), nullptr,
                             new STRIPC(stripc(circle, plane(position(0, 0, 0), z_axis))), 0);
        });
        // Puts the recorder under the type number of a plane. The tests count on it being chosen
        // for planes while this object exists.
        entry = new ptinface_calculator(plane().type(), recording_routine);
    }
    void TearDown() override {
        delete entry;
        in_board([&] {
            obri_test::lose_body_tree(block.body);
            loopless->lose();
            lose_face_tree(strip);
        });
        CrossingsTest::TearDown();
    }
};

TEST_F(PointInFace, Faces) {
    // Moves the square's box from x in [0, 1] to [10, 11]: x = 10.5 then reaches the routine, and
    // x = 0.5 is settled as outside.
    transf const shift = translate_transf(vector(10, 0, 0));
    struct Case {
        char const *what;
        FACE *face;
        position point;
        transf const *tr;
        point_face_containment want;
        int calls;
    } const cases[] = {
        {"no loops: inside anywhere", loopless, position(5, -7, 0), nullptr, point_face_inside, 0},
        {"outside the box", square, position(2, 0.5, 0), nullptr, point_face_outside, 0},
        {"outside the box of a type without a routine", strip, position(5, 0, 0), nullptr,
         point_face_outside, 0},
        {"in the box: the routine decides", square, position(0.5, 0.5, 0), nullptr,
         point_face_boundary, 1},
        {"the box under the transform", square, position(10.5, 0.5, 0), &shift, point_face_boundary,
         1},
        {"outside the box under the transform", square, position(0.5, 0.5, 0), &shift,
         point_face_outside, 0},
    };
    for (Case const &c : cases) {
        // Only the count is reset. The other fields may still hold an earlier row's values, so
        // rows without a call skip the checks on them.
        seen.calls = 0;
        FACE *face = c.face;
        transf const &tr = c.tr ? *c.tr : static_cast<transf const &>(NULL_REF);
        EXPECT_EQ(point_in_face(c.point, face, tr), c.want) << c.what;
        EXPECT_EQ(seen.calls, c.calls) << c.what;
        if (c.calls == 0)
            continue;
        EXPECT_EQ(seen.loop, face->loop()) << c.what;
        EXPECT_EQ(seen.multi_loop, 1) << c.what << ": every loop of the face counts";
        EXPECT_EQ(seen.reversed, 0) << c.what;
        EXPECT_EQ(seen.tr, &tr) << c.what;
        EXPECT_EQ(seen.surf, &face->geometry()->equation()) << c.what;
    }
}

// The recorder ignores the surface's normal, so the answer stays boundary; the sense shows up in
// the flag, which the faces table expects to be 0.
TEST_F(PointInFace, AReversedFaceAsksForTheSurfaceNegated) {
    in_board([&] { square->set_sense(1); });
    EXPECT_EQ(point_in_face(position(0.5, 0.5, 0), square), point_face_boundary);
    EXPECT_EQ(seen.reversed, 1);
}

TEST_F(PointInFace, ATypeWithoutARoutineRaises) {
    int const unknown = obri_test::error_number("intersct/kerndata/ptinface", "UNKNOWN_SURFACE");
    ASSERT_NE(unknown, 0);
    EXPECT_STREQ(find_err_mess(unknown), "unknown surface for point-in-loop");
    // The point is inside the strip's box, so the box cannot settle it and a routine is needed.
    // The point (5, 0, 0) in the faces table is outside that box and gets its answer without an
    // error.
    EXPECT_EQ(obri_test::trapped([&] { point_in_face(position(0.5, 0, 0), strip); }), unknown);
    EXPECT_EQ(obri_test::trapped([&] { point_in_loop(position(0.5, 0, 0), strip->loop()); }), unknown);
    surface const &s = strip->geometry()->equation();
    EXPECT_EQ(obri_test::trapped([&] { point_in_surface_loop(position(0.5, 0, 0), strip->loop(), NULL_REF, &s, 1,
                                                             NULL_REF); }),
              unknown);
}

TEST_F(PointInFace, Loops) {
    position const middle(0.5, 0.5, 0);
    loop_class_data const periphery(loop_periphery), hole(loop_hole), unknown;
    // The direction tells which side of a separating loop is out. The square's loop spans x from 0
    // to 1, so x = 2 is outside, x = -1 is inside, and x = 0.5 is level with the loop and goes to
    // the routine.
    loop_class_data along_x(loop_separation);
    along_x.direction = x_axis;

    // Parametric extents around the middle's parameters, or beside them along u.
    std::unique_ptr<surface> const placed(square->geometry()->trans_surface(NULL_REF, square->sense()));
    // Taken on a surface built with the face's sense, so the parameters belong to the oriented
    // surface and not the stored one.
    par_pos const uv = placed->param(middle);
    // du0 and du1 place the extent in u relative to the middle; v always spans 0.5 either side.
    // With 2 and 3 the point lies 2 below the extent.
    auto parametric = [&](loop_type kind, double du0, double du1, double dir_u, double dir_v) {
        loop_class_data d(kind);
        d.parametric = 1;
        d.par_bounds = par_box(interval(uv.u + du0, uv.u + du1), interval(uv.v - 0.5, uv.v + 0.5));
        d.direction = unit_vector(dir_u, dir_v, 0);
        return d;
    };
    struct Case {
        char const *what;
        loop_class_data const *data;
        position point;
        point_face_containment want;
        int calls;
    } const cases[] = {
        {"periphery, outside the loop box", &periphery, position(3, 0.5, 0), point_face_outside, 0},
        {"hole, outside the loop box", &hole, position(3, 0.5, 0), point_face_inside, 0},
        {"periphery, in the loop box", &periphery, middle, point_face_boundary, 1},
        {"unknown kind", &unknown, position(3, 0.5, 0), point_face_boundary, 1},
        {"no classification", nullptr, position(3, 0.5, 0), point_face_boundary, 1},
        {"separation, beyond on the side the direction points to", &along_x, position(2, 0.5, 0),
         point_face_outside, 0},
        {"separation, beyond on the other side", &along_x, position(-1, 0.5, 0), point_face_inside, 0},
        {"separation, level with the loop's extent", &along_x, position(0.5, 3, 0), point_face_boundary, 1},
    };
    for (Case const &c : cases) {
        seen.calls = 0;
        // With no classification the loop box proves nothing, so even the point at x = 3 has to go
        // to the routine.
        loop_class_data const &data = c.data ? *c.data : static_cast<loop_class_data const &>(NULL_REF);
        EXPECT_EQ(point_in_loop(c.point, square->loop(), NULL_REF, data), c.want) << c.what;
        EXPECT_EQ(seen.calls, c.calls) << c.what;
        if (c.calls) {
            EXPECT_EQ(seen.multi_loop, 0) << c.what << ": the one loop";
            EXPECT_EQ(seen.loop, square->loop()) << c.what;
        }
    }
    // Here the point stays at the middle and the extents move. For -3 to -2 the point is past the
    // extent in u, so +u gives outside and -u inside; along v the extent covers the point and the
    // routine decides.
    struct ParCase {
        char const *what;
        loop_class_data data;
        point_face_containment want;
        int calls;
    } const par_cases[] = {
        {"periphery beside", parametric(loop_periphery, 2, 3, 1, 0), point_face_outside, 0},
        {"hole beside", parametric(loop_hole, 2, 3, 1, 0), point_face_inside, 0},
        {"periphery around", parametric(loop_periphery, -1, 1, 1, 0), point_face_boundary, 1},
        {"separation, the point past the extent", parametric(loop_separation, -3, -2, 1, 0), point_face_outside, 0},
        {"separation, the point before the extent", parametric(loop_separation, -3, -2, -1, 0), point_face_inside, 0},
        {"separation, the point across the extent", parametric(loop_separation, -3, -2, 0, 1), point_face_boundary,
         1},
    };
    for (ParCase const &c : par_cases) {
        seen.calls = 0;
        EXPECT_EQ(point_in_loop(middle, square->loop(), NULL_REF, c.data), c.want) << c.what;
        EXPECT_EQ(seen.calls, c.calls) << c.what;
    }
}

TEST_F(PointInFace, SurfaceLoops) {
    // With a null surface the answer is inside at once, even at a corner of the square.
    EXPECT_EQ(point_in_surface_loop(position(0, 0, 0), square->loop(), NULL_REF, nullptr, 1, NULL_REF),
              point_face_inside);
    EXPECT_EQ(seen.calls, 0);
    // The caller's own plane has to reach the routine, which is why its address is compared below.
    plane const p(position(0, 0, 0), -z_axis);
    EXPECT_EQ(point_in_surface_loop(position(0.5, 0.5, 0), square->loop(), NULL_REF, &p, 0, NULL_REF),
              point_face_boundary);
    EXPECT_EQ(seen.surf, &p);
    EXPECT_EQ(seen.reversed, 0);
    EXPECT_EQ(seen.multi_loop, 0);
    EXPECT_EQ(seen.loop, square->loop());
}

// The order matters because message_code turns an index into a code, and the named constants have
// to agree with it: MISSING_PCURVE at 0, RAYINFACE_NO_HIT at 3.
TEST(PointInFaceModule, HoldsItsMessagesInOrder) {
    char const *const want[][2] = {
        {"MISSING_PCURVE", "coedge on parametric surface with no pcurve"},
        {"NO_PCURVE_LEFT", "no pcurve after trimming to edge range"},
        {"UNKNOWN_SURFACE", "unknown surface for point-in-loop"},
        {"RAYINFACE_NO_HIT", "in-face ray misses intended loop"},
    };
    EXPECT_STREQ(intersct_ptinface_errmod.module(), "intersct/kerndata/ptinface");
    ASSERT_EQ(intersct_ptinface_errmod.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(intersct_ptinface_errmod.message(i)->ident, want[i][0]);
        EXPECT_STREQ(intersct_ptinface_errmod.message(i)->message, want[i][1]);
        EXPECT_EQ(obri_test::error_number("intersct/kerndata/ptinface", want[i][0]),
                  intersct_ptinface_errmod.message_code(i));
    }
    EXPECT_EQ(MISSING_PCURVE, intersct_ptinface_errmod.message_code(0));
    EXPECT_EQ(RAYINFACE_NO_HIT, intersct_ptinface_errmod.message_code(3));
}

// Loading crossings registers the unit's modules and hands solidcore the point-in-loop
// routine that it boxes sphere and torus faces with.
TEST_F(PointInFace, LoadingHandsTheBoxHookToSolidcore) {
    EXPECT_NE(find_module("ptinface"), nullptr);
    EXPECT_NE(find_module("raytest"), nullptr);
    EXPECT_EQ(get_pt_srf_loop_cb(), &point_in_surface_loop);
}

}  // namespace
