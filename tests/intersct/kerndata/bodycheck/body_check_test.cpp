/*
 * Builds small solid bodies, some intact and some with one deliberate defect, and compares the
 * fault code the checker reports with the expected one. Two tables pair a description with a
 * builder, and one test walks each table, building every body afresh inside its own trial. Further
 * tests cover a sheet, where the verdict depends on whether a solid is demanded, and the text of
 * the fault names. The faulty run also reads the checker's debug output, so it switches the
 * module's global debug level and stream and puts them back.
 */
#include "intersct/kerndata/bodycheck/body_check.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

class BodyCheck : public CrossingsTest {};

using obri_test::lop_body;

// The first three numbers are the low corner and the last three the side lengths: block(1, 1, 1,
// 2, 2, 2) spans [1, 3] on each axis. Only body and faces are filled in, so a case that needs
// vertices must start from the_block().
lop_body block(double x0, double y0, double z0, double a, double b, double c) {
    obri_test::block_body k = obri_test::make_block_body(position(x0, y0, z0), position(x0 + a, y0 + b, z0 + c));
    lop_body l;
    l.body = k.body;
    l.faces.assign(k.faces, k.faces + 6);
    return l;
}

lop_body the_block() { return obri_test::make_prism_body({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 2); }

// The block [0, 4] x [0, 3] x [0, 2] whose top is the dome z = 2 + c x (4 - x) y (3 - y) (its
// top 2 + 9 c at the middle), an exact biquadratic defined beyond the face, over [-1, 5] x
// [-1, 4]. The top is faces[1].
lop_body domed_block(double c) {
    // The bump vanishes on x = 0, x = 4, y = 0 and y = 3, so the top's straight edges at z = 2 lie
    // on the new surface too and the side faces need no change.
    lop_body b = the_block();
    // The Bernstein coefficients of x (4 - x) over [-1, 5] and of y (3 - y) over [-1, 4].
    double const p[3] = {-5, 13, -5}, q[3] = {-4, 8.5, -4}, x[3] = {-1, 2, 5}, y[3] = {-1, 1.5, 4};
    // The middle coefficients follow from the value at the centre: x (4 - x) is 4 at x = 2, and
    // (-5 + 2·13 - 5) / 4 = 4; y (3 - y) is 2.25 at y = 1.5, and (-4 + 2·8.5 - 4) / 4 = 2.25. The
    // x and y of the points are evenly spaced, which keeps the map from parameters to x and y the
    // identity.
    position pts[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts[i * 3 + j] = position(x[i], y[j], 2 + c * p[i] * q[j]);
    // Three equal knots at each end make one Bézier patch whose parameters are x and y themselves.
    double const ku[6] = {-1, -1, -1, 5, 5, 5}, kv[6] = {-1, -1, -1, 4, 4, 4};
    bs3_surface const bs = bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 2, 0, 0, 0, 3, pts, nullptr, 1e-12, 6, ku, 6, kv,
                                                    1e-12);
    b.faces[1]->set_geometry(make_surface(spline(bs)));
    // The pcurves are fitted after the surface is set, since they are curves in the parameters of
    // that surface.
    obri_test::lop_detail::fit_pcurves(b.faces[1]);
    return b;
}

// The second body's lump moved into the first body.
lop_body two_lumps(lop_body a, lop_body const &b) {
    // Moves a single lump: set_next overwrites the link the lump had, so b must hold no more than
    // one. It is detached from b first, so that two bodies never own it, and b's body is left
    // empty. The faces of a keep their indices, so faces[1] is still a's; the vertices of b are
    // not carried over.
    LUMP *l = b.body->lump();
    b.body->set_lump(nullptr);
    l->set_body(a.body);
    l->set_next(a.body->lump());
    a.body->set_lump(l);
    for (FACE *f : b.faces)
        a.faces.push_back(f);
    return a;
}

struct bad_body {
    char const *what;
    std::function<lop_body()> make;
    body_fault fault;
};

// Each entry expects one particular code. The coincident pair are the top of the lower block and
// the bottom of the upper one, both [0, 2] x [0, 2] at z = 1; the crossing blocks share [1, 2] on
// each axis. The dome peaks at 2 + 9·0.05 = 2.45, above the floor at 2.3.
bad_body const bad_bodies[] = {
    {"a coedge reversed",
     [] {
         lop_body b = the_block();
         COEDGE *c = b.faces[0]->loop()->start();
         // Swaps the coedge's start and end while its neighbours stay put, so the ends no longer
         // meet.
         c->set_sense(c->sense() ? 0 : 1);
         return b;
     },
     body_coedges_apart},
    {"a vertex moved off its edges",
     [] {
         lop_body b = the_block();
         b.vertices[6]->geometry()->set_coords(position(4.2, 3.1, 2.0));
         return b;
     },
     body_vertex_off_curve},
    {"a face turned over",
     [] {
         lop_body b = the_block();
         b.faces[1]->set_sense(b.faces[1]->sense() ? 0 : 1);
         return b;
     },
     body_face_turned},
    {"two coincident faces", [] { return two_lumps(block(0, 0, 0, 2, 2, 1), block(0, 0, 1, 2, 2, 1)); },
     body_faces_coincide},
    {"a face crossing another", [] { return two_lumps(block(0, 0, 0, 2, 2, 2), block(1, 1, 1, 2, 2, 2)); },
     body_faces_cross},
    // The dome's edges all lie below the wider block's floor; only its middle rises through it.
    {"a curved face rising through another between its edges",
     [] { return two_lumps(domed_block(0.05), block(-1, -1, 2.3, 6, 5, 1)); }, body_faces_cross},
    {"a loop left open",
     [] {
         lop_body b = the_block();
         // Cuts only the forward link of the ring, from the last coedge back to the start; the
         // previous pointers stay whole.
         b.faces[2]->loop()->start()->previous()->set_next(nullptr);
         return b;
     },
     body_loop_open},
};

TEST_F(BodyCheck, EachHandMadeFaultIsFoundAndNamed) {
    for (bad_body const &k : bad_bodies)
        obri_test::trial([&] {
            SCOPED_TRACE(k.what);
            lop_body b = k.make();
            captured_text out;
            FILE *const saved = get_debug_file_ptr();
            set_debug_file_ptr(out.fp());
            bodycheck_module_header.level = DEBUG_FLOW;
            body_check_result const r = check_body_result(b.body, nullptr, 1);
            bodycheck_module_header.level = 0;
            // Level and stream are restored before the expectations, because the stream belongs to
            // out, which goes when this trial ends.
            set_debug_file_ptr(saved);
            EXPECT_EQ(r.fault, k.fault) << body_fault_name(r.fault);
            EXPECT_NE(r.where, nullptr);
            std::string const line = std::string("body check: ") + body_fault_name(k.fault) + " at ";
            // rfind from position 0 matches only at the start, so the fault line must be the first
            // thing written.
            EXPECT_EQ(out.text().rfind(line, 0), 0u) << out.text();
            EXPECT_EQ(body_result_sound(b.body, nullptr, 1), 0);
        });
}

struct sound_body {
    char const *what;
    std::function<lop_body()> make;
};

// Blocks over a dome need the true surface: the floor at 2.5 clears the peak of 2.45, though the
// middle control point stands at 2 + 0.05·13·8.5 = 7.525.
sound_body const sound_bodies[] = {
    {"the block", the_block},
    {"a block with a through hole", [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5); }},
    {"an L with a filleted inner edge", [] { return obri_test::make_pipe_fillet_l_body(0.5, 2); }},
    {"a filleted block", [] { return obri_test::make_fillet_block_body(4, 3, 2, 1); }},
    {"a chamfered cylinder", [] { return obri_test::make_chamfered_cylinder_body(2, 3, 0.5); }},
    {"a cylinder with a round on its top", [] { return obri_test::make_chamfered_cylinder_body(2, 3, 0.5, true); }},
    {"two blocks apart", [] { return two_lumps(block(0, 0, 0, 1, 1, 1), block(2, 0, 0, 1, 1, 1)); }},
    {"a filleted block with a spline side", [] { return obri_test::make_spline_side_fillet_block_body(4, 3, 2, 1); }},
    {"a filleted prism under a spline top", obri_test::make_curved_top_fillet_body},
    // Within the dome's box, above the dome itself.
    {"a block over a dome", [] { return two_lumps(domed_block(0.05), block(-1, -1, 2.5, 6, 5, 1)); }},
};

TEST_F(BodyCheck, SoundBodiesPassEveryRule) {
    for (sound_body const &k : sound_bodies)
        obri_test::trial([&] {
            SCOPED_TRACE(k.what);
            lop_body b = k.make();
            EXPECT_EQ(body_is_solid(b.body), 1);
            body_check_result const r = check_body_result(b.body, nullptr);
            EXPECT_EQ(r.fault, body_sound) << body_fault_name(r.fault);
            // From one face: the same answer.
            ENTITY_LIST one;
            one.add(b.faces[1]);
            EXPECT_EQ(check_body_result(b.body, &one).fault, body_sound);
        });
}

// A sheet (two faces back to back) is no solid: rule 2 is not asked of it. A solid's edge left
// with one coedge is a fault; the same edge on a body that need not be solid is not.
TEST_F(BodyCheck, ASheetIsNoSolid) {
    obri_test::trial([&] {
        lop_body b = obri_test::make_sheet_body({position(0, 0, 0), position(2, 0, 0), position(2, 1, 0)},
                                                {new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)),
                                                 new STRAIGHT(position(2, 0, 0), unit_vector(0, 1, 0)),
                                                 new STRAIGHT(position(2, 1, 0), normalise(vector(-2, -1, 0)))});
        EXPECT_EQ(body_is_solid(b.body), 0);
        EXPECT_EQ(check_body_result(b.body, nullptr).fault, body_sound);
        EXPECT_EQ(body_result_sound(b.body, nullptr, -1), 1);
        // Asked as a solid, its zero volume is a fault.
        EXPECT_EQ(check_body_result(b.body, nullptr, 1).fault, body_volume);
        lop_body s = the_block();
        COEDGE *c = s.faces[1]->loop()->start();
        // The partner's link is cleared first, as it is reached through c's own link.
        c->partner()->set_partner(nullptr);
        c->set_partner(nullptr);
        EXPECT_EQ(body_is_solid(s.body), 0);
        EXPECT_EQ(check_body_result(s.body, nullptr, 1).fault, body_edge_coedges);
        EXPECT_EQ(check_body_result(s.body, nullptr, 0).fault, body_sound);
    });
}

// Codes on either side of the range give "?". The last line relies on body_faces_coincide being
// the highest code, so a fault added after it must change this test.
TEST_F(BodyCheck, FaultNames) {
    EXPECT_STREQ(body_fault_name(body_sound), "sound");
    EXPECT_STREQ(body_fault_name(body_faces_coincide), "faces coincide");
    EXPECT_STREQ(body_fault_name(-1), "?");
    EXPECT_STREQ(body_fault_name(body_faces_coincide + 1), "?");
}

}  // namespace
