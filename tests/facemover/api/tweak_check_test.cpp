/*
 * Builds small block and fillet bodies, hands their faces and tool surfaces to a TWEAK and runs
 * its checks before any face is moved. Each case reads the outcome from the return value, the
 * pending lop error, the tool surfaces and their use counts. The pending error is shared state, so
 * cases that expect a failure clear it with lop_init() afterwards. The "api_checking" option
 * decides whether the face list itself is examined, which is why most tests set it first.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using TweakCheck = FacemoverTest;

// The "api_checking" option for a stretch, put back afterwards.
class checking {
    // Kept from the constructor so that the pop acts on the same option header as the push.
    option_header *o_;

public:
    explicit checking(int on) : o_(find_option("api_checking")) { o_->push(on); }
    // Runs on every way out of the test body, an early return from a failed ASSERT included, so
    // later tests see the previous value.
    ~checking() { o_->pop(); }
};

TEST_F(TweakCheck, DuplicateOrForeignFaces) {
    checking on(1);
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        obri_test::block_body other = obri_test::make_block_body(position(5, 0, 0), position(6, 1, 1));
        // The same face in both slots; the other list pairs a face of b with one of a second body.
        // Both must end in the same error.
        FACE *twice[2] = {b.faces[5], b.faces[5]};
        FACE *foreign[2] = {b.faces[5], other.faces[0]};
        for (FACE **faces : {twice, foreign}) {
            position low(0, 0, 0), high(0, 0, 0);
            int ok = 0;
            TWEAK t(2, faces, low, high, ok);
            // The constructor accepts either list; the refusal comes only from check().
            ASSERT_EQ(ok, 1);
            // Clears the error of the previous list, so the code read below can only come from
            // this check().
            lop_init();
            EXPECT_EQ(t.check(), 0);
            EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_BAD_FACE"));
        }
        lop_init();
    });
}

// With checking off the faces pass unchecked, but a plain face without tool surface still fails.
TEST_F(TweakCheck, NullToolOnAPlainFace) {
    checking off(0);
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        FACE *faces[1] = {b.faces[5]};
        SURFACE *tools[1] = {nullptr};
        int ok = 0;
        TWEAK t(1, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
        // A null tool is no constructor error, because a blend face may come without one and have
        // it computed during check(). This face has no blend attribute, so check() must refuse it.
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(t.check(), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_BAD_SURFACE"));
        lop_init();
    });
}

// Each tool gains one use, once; the destructor gives it back.
TEST_F(TweakCheck, ToolsHeldOnce) {
    checking on(1);
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        SURFACE *top = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        // The test's own use, count 1. It keeps the surface alive past the TWEAK's destructor, so
        // the count can still be read after the inner block.
        top->add();
        {
            FACE *faces[1] = {b.faces[5]};
            SURFACE *tools[1] = {top};
            int ok = 0;
            TWEAK t(1, faces, tools, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(t.check(), 1);
            EXPECT_EQ(t.tools_held(), 1);
            // One use from the test plus one from the TWEAK.
            EXPECT_EQ(top->use_count(), 2);
            EXPECT_EQ(t.check(), 1);
            EXPECT_EQ(top->use_count(), 2) << "runs once";
            EXPECT_EQ(t.check_reblend(b.edges[0]), 1) << "no blend faces";
            EXPECT_EQ(t.check_reblend(b.vertices[7]), 1);
        }
        EXPECT_EQ(top->use_count(), 1);
        top->remove();
    });
}

// The fillet (radius 1 on the edge x = 4, y = 4 of the 4-block) with its face x = 4 moved to
// x = 5: the fillet's tool is the cylinder of radius 1 about (4, 3), its spring edges get the
// lines x = 5, y = 3 and x = 4, y = 4.
TEST_F(TweakCheck, ReblendsTheFillet) {
    checking on(1);
    trial([] {
        obri_test::lop_body f = obri_test::make_fillet_block_body(4, 4, 4, 1);
        FACE *fillet = f.faces[6], *side = f.faces[5], *back = f.faces[2];
        new ATTRIB_BLEND_FACE(fillet, 1.0, 1);
        new ATTRIB_BLEND_SUPPORT(side, fillet);
        new ATTRIB_BLEND_SUPPORT(back, fillet);
        SURFACE *moved = make_surface(plane(position(5, 0, 0), unit_vector(1, 0, 0)));
        // The fillet's slot has a null tool, to be filled in by check(); the side's slot has the
        // plane x = 5.
        FACE *faces[2] = {fillet, side};
        SURFACE *tools[2] = {nullptr, moved};
        int ok = 0;
        // The box encloses the block grown to x = 5 with room to spare, and the spring lines are
        // later limited to it.
        TWEAK t(2, faces, tools, 0, nullptr, position(-1, -1, -1), position(7, 7, 7), ok);
        ASSERT_EQ(ok, 1);
        // Has to be asked before check(), while the fillet still has no tool surface.
        EXPECT_EQ(t.check_reblend(fillet->loop()->start()), 0);
        ASSERT_EQ(t.check(), 1) << lop_pending_error();
        SURFACE *s = t.tool_surface(0);
        ASSERT_NE(s, nullptr);
        for (double a : {0.0, 1.0, 2.5}) {
            // Angle 0 gives (5, 3, 2), on the line where the cylinder touches the moved face.
            // Angle 2.5 gives about (3.2, 3.6, 2), beyond the fillet's quarter turn, so the whole
            // cylinder is tested and not just the visible patch.
            position const p(4 + cos(a), 3 + sin(a), 2);
            EXPECT_LT((s->equation().eval_position(s->equation().param(p)) - p).len(), 1e-6)
                << "on the cylinder at angle " << a;
        }
        int springs = 0;
        COEDGE *c = fillet->loop()->start();
        do {
            ATTRIB_LOP_EDGE *a = find_lop_attrib(c->edge());
            // Edges of the fillet that are not springs carry no attribute and are passed over.
            if (a != nullptr) {
                ++springs;
                EXPECT_EQ(a->prespecified(), 1);
                EXPECT_EQ(a->dir(), lop_edge_dir_forward);
                curve const &cu = a->cu()->equation();
                EXPECT_TRUE(cu.param_range().finite()) << "limited to the box";
                // The middle of the range is used because x and y are the same all along a
                // vertical line, while z depends on where the box cuts it.
                position const m = cu.eval_position(cu.param_range().mid_pt());
                bool const on_moved = fabs(m.x() - 5) < 1e-6 && fabs(m.y() - 3) < 1e-6;
                bool const on_back = fabs(m.x() - 4) < 1e-6 && fabs(m.y() - 4) < 1e-6;
                EXPECT_TRUE(on_moved || on_back) << m.x() << " " << m.y();
                // The absolute value lets the line run up or down.
                EXPECT_NEAR(fabs(cu.eval_direction(cu.param_range().mid_pt()).z()), 1.0, resnor);
            }
            c = c->next();
        } while (c != fillet->loop()->start());
        EXPECT_EQ(springs, 2);
    });
}

// A tool surface on the cylinder of radius r about the vertical line through (x, y).
void expect_cylinder(SURFACE *s, double x, double y, double r) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(s, nullptr);
    for (double a : {0.0, 1.0, 2.5}) {
        position const p(x + r * cos(a), y + r * sin(a), 2);
        EXPECT_LT((s->equation().eval_position(s->equation().param(p)) - p).len(), 1e-6)
            << "about (" << x << ", " << y << ") radius " << r << " at angle " << a;
    }
}

// Two fillets, the second also supporting a blend, listed plain first: roundkit is handed the
// supporting one first, and each face still gets the blend recomputed for it. Without support
// on its neighbours a third fillet cannot be recomputed: "internal error", the others go on.
TEST_F(TweakCheck, EachBlendFaceGetsItsOwnResult) {
    // The list mixes faces of separate bodies, which check() refuses as foreign when checking is
    // on.
    checking off(0);
    for (int third = 0; third < 2; ++third) {
        trial([&] {
            obri_test::lop_body A = obri_test::make_fillet_block_body(4, 4, 4, 1);
            obri_test::lop_body B = obri_test::make_fillet_block_body(4, 4, 4, 0.5);
            obri_test::lop_body C = obri_test::make_fillet_block_body(4, 4, 4, 1);
            for (obri_test::lop_body *b : {&A, &B}) {
                new ATTRIB_BLEND_FACE(b->faces[6], b == &A ? 1.0 : 0.5, 1);
                new ATTRIB_BLEND_SUPPORT(b->faces[5], b->faces[6]);
                new ATTRIB_BLEND_SUPPORT(b->faces[2], b->faces[6]);
            }
            // B's fillet supports a blend on the top face.
            new ATTRIB_BLEND_SUPPORT(B.faces[6], B.faces[1]);
            // C is marked as a blend, but none of its faces is marked as a support, so its
            // recomputation has nothing to rest on.
            new ATTRIB_BLEND_FACE(C.faces[6], 1.0, 1);
            SURFACE *moved = make_surface(plane(position(5, 0, 0), unit_vector(1, 0, 0)));
            // Only A has a moving side. Its cylinder shifts to (5 - 1, 4 - 1) = (4, 3), while B's
            // stays at 4 - 0.5 = 3.5 in both directions.
            FACE *faces[4] = {A.faces[6], A.faces[5], B.faces[6], C.faces[6]};
            SURFACE *tools[4] = {nullptr, moved, nullptr, nullptr};
            // Leaves C out of the first pass.
            int const n = third ? 4 : 3;
            int ok = 0;
            TWEAK t(n, faces, tools, 0, nullptr, position(-1, -1, -1), position(7, 7, 7), ok);
            ASSERT_EQ(ok, 1);
            lop_init();
            int const r = t.check_tools();
            if (third) {
                EXPECT_EQ(r, 0);
                EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_INTERNAL"));
                EXPECT_EQ(t.tool_surface(3), nullptr);
            } else {
                EXPECT_EQ(r, 1);
                EXPECT_EQ(lop_pending_error(), -1);
            }
            // Checked in both passes, so C's failure must not cost the others their results. The
            // differing centres and radii would show up results handed to the wrong face.
            expect_cylinder(t.tool_surface(0), 4, 3, 1);
            expect_cylinder(t.tool_surface(2), 3.5, 3.5, 0.5);
            lop_init();
        });
    }
}

}  // namespace

namespace {

// Other code may rely on this option being present and off unless someone turns it on.
TEST_F(TweakCheck, VertexOptionRegisteredOff) {
    option_header *o = find_option("lop_use_cci_for_vertex");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->on(), 0);
}

}  // namespace
