/*
 * Checks a TWEAK as it stands after construction, together with its small queries and the upkeep
 * of its face array, without running the operation itself. The tests build a small body, hand
 * faces and sometimes tool surfaces to a constructor, then read back boxes, surfaces, indices or
 * the pending error. Ownership is followed through use counts, so several TWEAK objects live in
 * inner blocks and the final counts are read after their destructors have run. The last test
 * leaves TWEAK aside and checks that a parameter curve copied for a coedge runs the coedge's way.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

unit_vector const Z(0, 0, 1);
double const big = 1e4;  // resabs / resnor with the standard tolerances

// Compares corner by corner, by distance. The tolerance is scaled to the default box: 1e-9 * 1e4
// allows 1e-5 in length.
bool same_box(box const &a, box const &b) {
    return (a.low() - b.low()).len() < 1e-9 * big && (a.high() - b.high()).len() < 1e-9 * big;
}

using Tweak = FacemoverTest;

// Two equal corners, wherever they lie, ask for the default cube about the origin: (1, 2, 3) twice
// gives -1e4 to 1e4 on every axis, not a box about that point. A box with length in one direction
// only counts as given. The user box keeps the caller's extent, while the intersection box is cut
// to the cube (z from -3e4..3e4 down to -1e4..1e4) and expressed in body coordinates.
TEST_F(Tweak, BoxesOfTheOperation) {
    // The table's expected boxes are written with big, so other tolerances stop the test here
    // instead of failing row by row.
    ASSERT_DOUBLE_EQ(resabs / resnor, big);
    box const cube(position(-big, -big, -big), position(big, big, big));
    struct Case {
        char const *what;
        position low, high;
        transf const *placement;
        box user, inter;
    };
    // The table keeps only a pointer to this transform, so it has to outlive the loop. Moving by
    // 10 in x makes the world range 10..12 the body range 0..2.
    transf const shift = translate_transf(vector(10, 0, 0));
    Case const cases[] = {
        {"both corners at the origin", position(0, 0, 0), position(0, 0, 0), nullptr, cube, cube},
        {"one point elsewhere", position(1, 2, 3), position(1, 2, 3), nullptr, cube, cube},
        {"corners given high first are ordered", position(1, 1, 1), position(0, 0, 0), nullptr,
         box(position(0, 0, 0), position(1, 1, 1)), box(position(0, 0, 0), position(1, 1, 1))},
        {"length only in z", position(0, 0, -3e4), position(0, 0, 3e4), nullptr,
         box(position(0, 0, -3e4), position(0, 0, 3e4)), box(position(0, 0, -big), position(0, 0, big))},
        {"a body with a transform: the intersection box carried back", position(10, 0, 0), position(12, 1, 1),
         &shift, box(position(10, 0, 0), position(12, 1, 1)), box(position(0, 0, 0), position(2, 1, 1))},
    };
    for (Case const &c : cases) {
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
            if (c.placement)
                b.body->set_transform(new TRANSFORM(*c.placement));
            position low = c.low, high = c.high;
            int ok = 0;
            TWEAK t(1, &b.faces[5], low, high, ok);
            EXPECT_EQ(ok, 1) << c.what;
            EXPECT_TRUE(same_box(t.user_box(), c.user)) << c.what;
            EXPECT_TRUE(same_box(t.inter_box(), c.inter)) << c.what;
            EXPECT_EQ(t.body_tfm() != nullptr, c.placement != nullptr) << c.what;
        });
    }
}

TEST_F(Tweak, NoFacesIsPending) {
    position low(0, 0, 0), high(0, 0, 0);
    // Starts at 1 so that the 0 read below can only have been written by the constructor.
    int ok = 1;
    TWEAK a(0, nullptr, low, high, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NO_FACE"));
    // Clears the first constructor's error; otherwise the second check would pass on what the
    // first one left pending.
    lop_init();
    ok = 1;
    TWEAK b(0, nullptr, nullptr, 1, nullptr, low, high, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NO_FACE"));
    EXPECT_EQ(b.n_faces(), 0);
}

// The tool surfaces: used themselves, negated copies, copies carried by the inverse transform;
// the caller's never changed.
TEST_F(Tweak, ToolSurfacesAreTheCallersOrCopies) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        // Starts with a use count of 0, as nothing holds it yet. It must be back at 0 at the end,
        // so that the test can lose it.
        SURFACE *tool = new PLANE(position(0, 0, 3), Z);
        FACE *faces[1] = {b.faces[5]};
        SURFACE *tools[1] = {tool};
        int ok = 0;
        {
            TWEAK t(1, faces, tools, 1, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(t.tool_surface(0), tool) << "no transform, no reverse: the surface itself";
            EXPECT_EQ(t.old_surface(0), b.faces[5]->geometry());
        }
        // A nonzero entry turns the tool's normal round, from +z to -z; the root point stays where
        // it was.
        int reverse[1] = {1};
        {
            TWEAK t(1, faces, tools, 1, reverse, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            ASSERT_NE(t.tool_surface(0), tool);
            plane const &p = static_cast<plane const &>(t.tool_surface(0)->equation());
            EXPECT_LT((p.normal - (-Z)).len(), 1e-12) << "a negated copy";
            EXPECT_LT((p.root_point - position(0, 0, 3)).len(), 1e-12);
        }
        b.body->set_transform(new TRANSFORM(translate_transf(vector(0, 0, 10))));
        {
            // The 1 after the tools says that they are given in world space. The body sits 10
            // higher, so the world plane z = 3 is z = 3 - 10 = -7 in the body.
            TWEAK t(1, faces, tools, 1, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            ASSERT_NE(t.tool_surface(0), tool);
            plane const &p = static_cast<plane const &>(t.tool_surface(0)->equation());
            EXPECT_LT((p.normal - Z).len(), 1e-12);
            EXPECT_NEAR(p.root_point.z(), -7, 1e-12) << "carried by the inverse";
        }
        {
            // With 0 the tool is already in body space, so its z stays 3 although the body has a
            // transform.
            TWEAK t(1, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            plane const &p = static_cast<plane const &>(t.tool_surface(0)->equation());
            EXPECT_NEAR(p.root_point.z(), 3, 1e-12) << "in body coordinates: copied, not carried";
        }
        plane const &mine = static_cast<plane const &>(tool->equation());
        EXPECT_LT((mine.normal - Z).len(), 1e-15);
        EXPECT_EQ(mine.root_point.z(), 3.0) << "the caller's surface unchanged";
        EXPECT_EQ(tool->use_count(), 0);
        // The one use left is the face's own.
        EXPECT_EQ(b.faces[5]->geometry()->use_count(), 1) << "the old surface's use given back";
        tool->lose();
    });
}

TEST_F(Tweak, QueriesOnTheBlock) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        // The order matters: an index is the position in this array, so the block's face 1 is
        // found at 1 and a face not listed gives -1.
        FACE *faces[2] = {b.faces[5], b.faces[1]};
        TWEAK t(2, faces, low, high, ok);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(t.get_face_index(b.faces[1]), 1);
        EXPECT_EQ(t.get_face_index(b.faces[0]), -1);
        for (int f = 0; f < 6; ++f) {
            COEDGE *c = b.faces[f]->loop()->start();
            // Only the two faces handed to the operation change. The others answer with their
            // present geometry, while a changing face answers with its tool, which is null here
            // because this constructor takes none.
            int const changing = f == 5 || f == 1;
            EXPECT_EQ(t.surface_changing(c), changing) << f;
            EXPECT_EQ(surf_changing(c, &t), changing) << f;
            EXPECT_EQ(t.get_surface(c), changing ? nullptr : b.faces[f]->geometry()) << "no tools yet";
            EXPECT_EQ(t.loop_finnished(b.faces[f]->loop()), 1);
        }
        // The block's edges are 2 long, far above resabs, so each passes and none is recorded as a
        // zero edge.
        for (EDGE *e : b.edges)
            EXPECT_EQ(t.check_lat_length(e->coedge()), 1);
        EXPECT_EQ(t.zero_edges_count(), 0);
    });
}

// Vertices half of resabs apart make a zero edge; a closed coedge is never one.
TEST_F(Tweak, CheckLatLength) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        TWEAK t(1, &b.faces[5], low, high, ok);
        ASSERT_EQ(ok, 1);
        VERTEX *a = new VERTEX(new APOINT(position(5, 0, 0)));
        VERTEX *c = new VERTEX(new APOINT(position(5 + 0.5 * resabs, 0, 0)));
        EDGE *tiny = new EDGE(a, c, new STRAIGHT(position(5, 0, 0), unit_vector(1, 0, 0)), 0);
        COEDGE *k = new COEDGE(tiny, 0, nullptr, nullptr);
        // The answer 0 has a side effect: the edge is also put on the zero edge list, which the
        // next lines read.
        EXPECT_EQ(t.check_lat_length(k), 0);
        ASSERT_EQ(t.zero_edges_count(), 1);
        EXPECT_EQ(t.zero_edges(0), tiny);
        // Edge 12 is one of the hole's circles. It starts and ends at the same vertex, so the
        // distance between its ends is 0, yet it must pass and leave the list at one entry.
        obri_test::lop_body h = obri_test::make_holed_block_body(10, 8, 4, 5, 4, 2);
        EXPECT_EQ(t.check_lat_length(h.edges[12]->coedge()), 1);
        EXPECT_EQ(t.zero_edges_count(), 1);
        t.zero_edges_clear();
        EXPECT_EQ(t.zero_edges_count(), 0);
    });
}

// A subclass that nulls face slots as the merge phase does.
class merging_tweak : public TWEAK {
public:
    using TWEAK::TWEAK;
    // Clears the face slot only. The tool and the old surface of that slot stay held until
    // tidy_face_array releases them.
    void drop(int i) { faces_[i] = nullptr; }
};

// Slots 0 and 2 of four are dropped, so the faces from slots 1 and 3 must move to 0 and 1 with
// their tools and old surfaces still beside them.
TEST_F(Tweak, TidyFaceArrayKeepsOrderAndReleasesDroppedSlots) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *faces[4] = {b.faces[0], b.faces[1], b.faces[2], b.faces[3]};
        SURFACE *tools[4];
        for (int i = 0; i < 4; ++i) {
            tools[i] = new PLANE(position(0, 0, i), Z);
            tools[i]->add();  // the caller's hold, so the release shows in the count
        }
        int ok = 0;
        {
            // The body has no transform and nothing is reversed, so the TWEAK works on these very
            // surfaces and their counts can be read directly.
            merging_tweak t(4, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            // As the check phase does: every tool held once more.
            for (int i = 0; i < 4; ++i)
                tools[i]->add();
            t.drop(0);
            t.drop(2);
            t.tidy_face_array();
            ASSERT_EQ(t.n_faces(), 2);
            EXPECT_EQ(t.face(0), b.faces[1]);
            EXPECT_EQ(t.face(1), b.faces[3]);
            EXPECT_EQ(t.tool_surface(0), tools[1]);
            EXPECT_EQ(t.tool_surface(1), tools[3]);
            EXPECT_EQ(t.old_surface(1), b.faces[3]->geometry());
            // Two holds, the caller's and the check phase's, less the one released leave 1; a kept
            // tool still has 2.
            EXPECT_EQ(tools[0]->use_count(), 1) << "a dropped slot's tool released";
            EXPECT_EQ(tools[2]->use_count(), 1);
            EXPECT_EQ(tools[1]->use_count(), 2);
            // The face's own use remains. A kept face's surface shows 2, its own and the one the
            // TWEAK has on it as old surface.
            EXPECT_EQ(b.faces[0]->geometry()->use_count(), 1) << "a dropped slot's old surface released";
            EXPECT_EQ(b.faces[1]->geometry()->use_count(), 2);
            // Gives back the check phase's hold on the two kept tools, 2 to 1. The loop after the
            // block then drops the caller's hold on all four.
            for (int i : {1, 3})
                tools[i]->remove();
        }
        for (SURFACE *s : tools)
            s->remove();
    });
}

// An error inside the tweak constructor (a coedge without edge refuses its backup) comes out
// of it with every copy, array and use given back: the sanitizers see no leak.
TEST_F(Tweak, AnErrorInsideTheConstructorFreesWhatItMade) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        // Linked to itself, the coedge forms a closed ring of one, so a walk round the loop ends;
        // what it lacks is an edge.
        COEDGE *bare = new COEDGE();
        bare->set_next(bare);
        bare->set_previous(bare);
        FACE *odd = new FACE(new LOOP(bare, nullptr), nullptr, new PLANE(position(0, 0, 5), Z), 0);
        // With a transform and world-space tools the constructor has to make copies, which gives
        // it something to free.
        b.body->set_transform(new TRANSFORM(translate_transf(vector(0, 0, 1))));
        SURFACE *tool = new PLANE(position(0, 0, 3), Z);
        // The faulty face comes second, so the error arrives when the block's face is already in
        // the list ahead of it.
        FACE *faces[2] = {b.faces[5], odd};
        SURFACE *tools[2] = {tool, tool};
        int reverse[2] = {1, 0};
        int ok = 1;
        // The object is never completed, so its destructor does not run: what the constructor took
        // must be given back on the way out of it.
        int const err = obri_test::trapped(
            [&] { TWEAK t(2, faces, tools, 1, reverse, position(0, 0, 0), position(0, 0, 0), ok); });
        EXPECT_NE(err, 0);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(b.faces[5]->geometry()->use_count(), 1) << "the old surface's use given back";
        EXPECT_EQ(odd->geometry()->use_count(), 1);
        EXPECT_EQ(tool->use_count(), 0);
        tool->lose();
    });
}

// The direction in space of a parameter curve at its start, through the surface.
vector space_dir(bs2_curve b, surface const &s) {
    interval const r = bs2_curve_range(b);
    // A short chord stands in for the tangent: one ten-thousandth of the parameter range. Its
    // length depends on the parametrisation, so callers must normalise it.
    double const h = 1e-4 * r.length();
    position const p0 = s.eval_position(bs2_curve_position(r.start_pt(), b));
    position const p1 = s.eval_position(bs2_curve_position(r.start_pt() + h, b));
    return p1 - p0;
}

// The copy runs with the coedge: made first on the fillet's four coedges (either sense), and
// copied again once the coedge has its pcurve. On a plane no pcurve is made: no copy.
TEST_F(Tweak, Bs2CurveMakeFollowsTheCoedge) {
    trial([] {
        obri_test::lop_body f = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *fillet = f.faces.back();
        COEDGE *c = fillet->loop()->start();
        int n = 0;
        do {
            ++n;
            // The first pass meets the coedge as the body was built, the second meets it with the
            // pcurve that the first pass left there.
            for (int pass = 0; pass < 2; ++pass) {
                bs2_curve made = bs2_curve_make(c);
                ASSERT_NE(made, nullptr);
                ASSERT_NE(c->geometry(), nullptr) << "a pcurve is made first";
                vector const d = space_dir(made, fillet->geometry()->equation());
                // A cosine above 0.999 allows for the chord not being the exact tangent; a copy
                // running backwards would give about -1.
                EXPECT_GT(normalise(d) % coedge_start_dir(c), 0.999) << "sense " << c->sense() << " pass " << pass;
                // The copy belongs to the caller and is deleted in each pass; the coedge keeps its
                // own pcurve.
                bs2_curve_delete(made);
            }
            c = c->next();
        } while (c != fillet->loop()->start());
        // Shows that the walk went round the whole loop, two straight edges and two arcs, and so
        // met both kinds of boundary.
        EXPECT_EQ(n, 4);
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EXPECT_EQ(bs2_curve_make(b.faces[5]->loop()->start()), nullptr);
    });
}

}  // namespace
