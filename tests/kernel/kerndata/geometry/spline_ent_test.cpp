// The SPLINE entity: made by make_surface, saved and restored in text and binary (with the
// reversal integer of files before 103), backed up and rolled back with its shared definition,
// boxed without its loop, and printed.

#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/blend_approx.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

// Entities in these tests are made, changed and lost inside operation. Checks that only read them
// run outside it.
class SplineEntity : public savres_test::SaveRestore {};

// z = u v over [0, 1]², bilinear.
bs3_surface saddle() {
    // The points run with v fastest: the first two have u = 0, the last two u = 1. Only the corner
    // u = v = 1 is lifted, so S(u, v) = (u, v, u v) and the box is the unit cube.
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    // Degree 1 with each end knot doubled makes the surface reach its corner points. One array
    // serves both directions.
    double k[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
}

// Each call builds a fresh definition, so the entities of two calls do not share one. The local
// spline ends with the call, which leaves the entity as the definition's single user. The use
// count in the roll back test relies on this.
SPLINE *new_spline(int reversed = 0) {
    spline s(saddle());
    if (reversed)
        s.negate();
    return new SPLINE(s);
}

TEST_F(SplineEntity, MakeSurfaceWrapsASplineThroughItsSwitch) {
    operation([&] {
        spline s(saddle());
        SURFACE *e = make_surface(s);
        ASSERT_TRUE(is_SPLINE(e));
        EXPECT_EQ(e->use_count(), 0);
        EXPECT_TRUE(e->equation() == s);
        // Stricter than the equality above: the pointer must be the same, so the entity shares the
        // definition of the spline it was made from instead of duplicating it.
        EXPECT_EQ(static_cast<spline const &>(e->equation()).get_spl_sur(), s.get_spl_sur());
        e->lose();
    });
}

TEST_F(SplineEntity, RoundTripsInTextAndBinary) {
    for (int rev : {0, 1}) {
        ENTITY_LIST list;
        operation([&] { list.add(new_spline(rev)); });
        auto *original = static_cast<SPLINE *>(list[0]);
        for (int text : {1, 0}) {
            std::string const file = saved(list, text);
            if (text) {
                // rfind with position 0 can match only at the start, which makes this a prefix
                // test. $-1 is the null attribute reference.
                EXPECT_EQ(records(file).rfind("spline-surface $-1 ", 0), 0u) << records(file);
            }
            ENTITY_LIST back;
            // An ASSERT inside a lambda leaves only the lambda. After a failed restore it is the
            // count check below that stops the test before back[0] is read.
            operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
            ASSERT_EQ(back.iteration_count(), 1);
            auto *got = static_cast<SPLINE *>(back[0]);
            EXPECT_EQ(got->identity(), original->identity());
            EXPECT_TRUE(got->equation() == original->equation()) << rev << " " << text;
            EXPECT_STREQ(got->equation().type_name(), "exactsur-spline");
            // Saving the restored entity again must give the same records, which also covers data
            // that the equality of the surfaces might not compare.
            EXPECT_EQ(records(saved(back, text)), records(file)) << rev << " " << text;
            operation([&] { got->lose(); });
        }
        operation([&] { original->lose(); });
    }
}

// A restored blend surface makes its approximation when something first asks for the surface,
// and then saves as the original did.
TEST_F(SplineEntity, ARestoredBlendIsApproximatedWhenFirstAskedFor) {
    ENTITY_LIST list;
    operation([&] {
        // The spine stands 2 away from both the plane x = 0 and the plane y = 0, so a ball of
        // radius 2 centred on it touches both.
        straight spine(position(2, 2, 0), unit_vector(0, 0, 1));
        // The spine reaches 1 past each end of the blend's range [0, 10].
        spine.limit(interval(-1, 11));
        rb_blend_spl_sur *ball = new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(1, 0, 0)),
                                                      plane(position(0, 0, 0), unit_vector(0, 1, 0)), nullptr,
                                                      nullptr, spine, interval(0, 10), 2.0, 2.0, CLOSURE_OPEN,
                                                      CLOSURE_OPEN);
        // The original is approximated before it is saved, so the file is written from a finished
        // surface.
        ball->make_approximating_surface(1e-4);
        list.add(new SPLINE(spline(ball)));
    });
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        // Reset after the save, so that the sections counted from here on come from the restored
        // entities.
        reset_blend_approx_counters();
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        // Restoring alone must compute no section.
        EXPECT_EQ(blend_approx_counters().sections, 0) << text;
        auto *got = static_cast<SPLINE *>(back[0]);
        // This call to equation() is the first request for the surface, and the count must already
        // have risen on the next line.
        spline const &s = static_cast<spline const &>(got->equation());
        EXPECT_GT(blend_approx_counters().sections, 0) << text;
        EXPECT_NE(s.sur(), nullptr) << text;
        // Kept for comparison: neither the save below nor the restore and loss of the unused
        // entity may raise the count.
        long const made = blend_approx_counters().sections;
        EXPECT_EQ(records(saved(back, text)), records(file)) << text;
        EXPECT_EQ(blend_approx_counters().sections, made) << "made once";
        // Deleted before first use, nothing is made.
        ENTITY_LIST unused;
        operation([&] { ASSERT_EQ(restored(file, text, unused), 0); });
        // Losing an entity must not count as asking for its surface.
        operation([&] { unused[0]->lose(); });
        EXPECT_EQ(blend_approx_counters().sections, made) << text;
        operation([&] { got->lose(); });
    }
    operation([&] { list[0]->lose(); });
}

TEST_F(SplineEntity, FilesBefore103CarryTheReversalAsAnInteger) {
    ENTITY_LIST list;
    operation([&] { list.add(new_spline(1)); });
    for (int major_minor : {102, 103, 200}) {
        // 102 splits into 1 and 2, and 200 into 2 and 0.
        set_save_file_version(major_minor / 100, major_minor % 100);
        init_warnings();
        std::string const file = saved(list, 1);
        set_save_file_version(0, -1);
        std::string rec = file.substr(file.find("spline-surface "));
        // The record after its name and the attribute reference.
        ASSERT_EQ(rec.rfind("spline-surface ", 0), 0u) << rec;
        // The name and its blank take 15 characters, so the search starts at the attribute
        // reference. In "spline-surface $-1 1 ..." it finds the blank at 18, and the rest starts
        // with "1 ".
        size_t at = rec.find(' ', 15);
        ASSERT_NE(at, std::string::npos) << rec;
        std::string after = rec.substr(at + 1);
        // 102: the entity's flag, then the definition's data without an id; 103: the spline's
        // own logical (an integer until 200) and the definition's id.
        if (major_minor == 102) {
            EXPECT_EQ(after.rfind("1 ", 0), 0u) << rec;
            // The text runs to the end of the file, so the id may not turn up in anything behind
            // this record either.
            EXPECT_EQ(after.find("exact"), std::string::npos) << rec;
        } else if (major_minor == 103) {
            EXPECT_EQ(after.rfind("1 exact ", 0), 0u) << rec;
        } else {
            EXPECT_EQ(after.rfind("reversed ", 0), 0u) << rec;
        }
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0) << rec; });
        ASSERT_EQ(back.iteration_count(), 1);
        auto *got = static_cast<SPLINE *>(back[0]);
        // All three forms of the flag must come back as the same reversed spline.
        EXPECT_TRUE(static_cast<spline const &>(got->equation()).reversed()) << major_minor;
        EXPECT_TRUE(got->equation() == static_cast<SPLINE *>(list[0])->equation()) << major_minor;
        operation([&] { got->lose(); });
    }
    operation([&] { list[0]->lose(); });
}

TEST_F(SplineEntity, RollBackRestoresTheSplineAndItsDefinition) {
    SPLINE *e = nullptr;
    operation([&] { e = new_spline(); });
    spline const before = static_cast<spline const &>(e->equation());
    spl_sur const *def = before.get_spl_sur();
    // The two users are the entity's spline and the copy in before. That copy keeps the old
    // definition alive while the entity points elsewhere, so comparing against def stays valid.
    EXPECT_EQ(def->use_count(), 2);
    // A second saddle has the same shape but its own definition, which is why the checks below
    // compare pointers.
    spline other(saddle());
    other.negate();
    BULLETIN_BOARD *bb = operation([&] {
        e->set_def(other);
        static_cast<spline &>(e->equation_for_update()).negate();
    });
    // Both changes belong to one operation and leave one bulletin between them.
    EXPECT_EQ(bulletin_count(bb), 1);
    // The new spline came in reversed and was negated once more inside the entity, which gives not
    // reversed.
    EXPECT_FALSE(static_cast<spline const &>(e->equation()).reversed());
    EXPECT_EQ(static_cast<spline const &>(e->equation()).get_spl_sur(), other.get_spl_sur());
    bb->roll();
    EXPECT_EQ(static_cast<spline const &>(e->equation()).get_spl_sur(), def);
    EXPECT_TRUE(e->equation() == before);
    // Rolling the same board a second time redoes the change.
    bb->roll();
    EXPECT_EQ(static_cast<spline const &>(e->equation()).get_spl_sur(), other.get_spl_sur());
    operation([&] { e->lose(); });
}

TEST_F(SplineEntity, TransformsBoxesAndCopies) {
    SPLINE *e = nullptr;
    operation([&] { e = new_spline(); });
    // The box ignores the loop and is the whole surface's.
    box b = e->make_box();
    EXPECT_NEAR(b.low().z(), 0.0, 1e-12);
    EXPECT_NEAR(b.high().z(), 1.0, 1e-12);
    EXPECT_NEAR(b.high().x(), 1.0, 1e-12);
    // With a loop whose chain box would be far larger, the box is still the surface's.
    int handle = 0;
    // The address of an int stands in for a loop. It only has to be non-null, and it must not be
    // dereferenced.
    LOOP *loop = reinterpret_cast<LOOP *>(&handle);
    // The function is global, so the old one is put back straight after the single call that needs
    // the stub.
    loop_chain_box_function old = set_loop_chain_box_function(
        [](LOOP *) { return box(position(-100, -100, -100), position(100, 100, 100)); });
    box with_loop = e->make_box(loop);
    set_loop_chain_box_function(old);
    // A tolerance of 0 asks for exactly the same number.
    EXPECT_NEAR(with_loop.low().x(), b.low().x(), 0.0);
    EXPECT_NEAR(with_loop.high().z(), b.high().z(), 0.0);
    transf const t = translate_transf(vector(0, 0, 2));
    // The caller owns the returned surface. The second argument asks for a reversed result, and
    // the entity itself stays as it was.
    std::unique_ptr<surface> moved(e->trans_surface(t, 1));
    EXPECT_TRUE(static_cast<spline const &>(*moved).reversed());
    // z = u v = 1 at (1, 1), plus 2 from the shift. The same parameters apply although this
    // surface is reversed.
    EXPECT_NEAR(moved->eval_position(par_pos(1, 1)).z(), 3.0, 1e-12);
    EXPECT_NEAR(e->equation().eval_position(par_pos(1, 1)).z(), 1.0, 1e-12);
    BULLETIN_BOARD *bb = operation([&] { *e *= t; });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_NEAR(e->equation().eval_position(par_pos(1, 1)).z(), 3.0, 1e-12);
    // The low side moves from 0 to 2. A box kept from before the transform would still give 0.
    EXPECT_NEAR(e->make_box().low().z(), 2.0, 1e-12);
    operation([&] { e->lose(); });
}

TEST_F(SplineEntity, DebugLinesNameTheSurface) {
    SPLINE *e = nullptr;
    operation([&] { e = new_spline(1); });
    captured_file out;
    e->debug_ent(out.fp());
    std::string const t = out.text();
    size_t at = t.find("Use count");
    ASSERT_NE(at, std::string::npos) << t;
    // Each search starts at the use count line, so these texts must follow it, but their order
    // among themselves is not checked.
    EXPECT_NE(t.find("Surface type", at), std::string::npos) << t;
    EXPECT_NE(t.find("splined surface reversed from:", at), std::string::npos) << t;
    EXPECT_NE(t.find("exact spline", at), std::string::npos) << t;
    operation([&] { e->lose(); });
}

}  // namespace
