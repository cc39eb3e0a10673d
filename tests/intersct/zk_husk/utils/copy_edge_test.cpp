/*
 * Checks that copying an edge, alone or as part of a coedge, gives new vertices, points and curve
 * and leaves the original alone. The table test builds its edges in one in_board call, copies each
 * in a second under an optional transform, and then compares the copy with the image of the
 * original point by point. After that it looks at the original again, at the identity against the
 * null reference, and at a null edge. The coedge test captures the debug text at two trace levels
 * and then examines the coedge that the second call made.
 */
#include <gtest/gtest.h>

#include "intersct/zk_husk/utils/copy_edge.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/support/test_helpers.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/edge_makers.h"

namespace {

using namespace edge_makers;
using CopyEdge = CrossingsTest;

double gap(position const &a, position const &b) { return (a - b).len(); }

// The copy's own: new vertices, points and curve, no coedge; the original's as they were.
void expect_new_parts(EDGE *copy, EDGE *original, char const *what) {
    // Identity is compared by pointer throughout, since a copy made without a transform has the
    // same coordinates as its original and positions could not tell them apart.
    EXPECT_NE(copy, original) << what;
    EXPECT_NE(copy->start(), original->start()) << what;
    EXPECT_NE(copy->end(), original->end()) << what;
    EXPECT_NE(copy->start()->geometry(), original->start()->geometry()) << what;
    EXPECT_NE(copy->end()->geometry(), original->end()->geometry()) << what;
    // An edge without a curve has null geometry on both sides, so the inequality would fail for a
    // correct copy; the guard leaves that case to the caller's own check.
    if (original->geometry()) {
        EXPECT_NE(copy->geometry(), original->geometry()) << what;
    }
    EXPECT_EQ(copy->coedge(), nullptr) << what;
    EXPECT_EQ(copy->sense(), original->sense()) << what;
}

TEST_F(CopyEdge, Table) {
    // Declared outside the lambda because the copying call and the checks after it use the same
    // edges.
    EDGE *line = nullptr, *circle = nullptr, *bare = nullptr, *arc = nullptr, *reversed_arc = nullptr;
    in_board([&] {
        line = line_edge(position(1, 0, 0), position(3, 0, 0));
        circle = circle_edge(position(0, 0, 0), 1);
        bare = new EDGE(vertex_at(position(0, 0, 0)), vertex_at(position(0, 3, 0)), nullptr, 0);
        arc = arc_edge(position(1, 0, 0), 1, 0, pi / 2);
        // The same quarter circle run the other way: it starts at (1, 1, 0) and ends at (2, 0, 0),
        // while arc starts at (2, 0, 0).
        reversed_arc = arc_edge(position(1, 0, 0), 1, 0, pi / 2, true);
    });
    // Taken before any copying, to show at the end that the original still holds the very same
    // vertex and curve objects.
    VERTEX *const line_start = line->start();
    CURVE *const line_curve = line->geometry();
    // Takes (x, y, z) to (-y, x, z), so the line's start (1, 0, 0) goes to (0, 1, 0) and the bare
    // edge's end (0, 3, 0) to (-3, 0, 0).
    transf const quarter_turn = rotate_transf(pi / 2, vector(0, 0, 1));
    // Negates x: the arc's start (2, 0, 0) goes to (-2, 0, 0) and its end (1, 1, 0) to (-1, 1, 0).
    // A reflection turns the sense of rotation round, which is why both arcs are tried under it.
    transf const mirror = reflect_transf(vector(1, 0, 0));
    transf const shift = translate_transf(vector(0, 0, 2));
    struct Case {
        char const *what;
        EDGE *edge;
        transf const *t;  // null: the null reference
        position start, end;
        bool one_vertex;
    } const cases[] = {
        {"open straight, rotated", line, &quarter_turn, position(0, 1, 0), position(0, 3, 0), false},
        {"closed circle: one vertex", circle, &shift, position(1, 0, 2), position(1, 0, 2), true},
        {"no curve: a copy without one", bare, &quarter_turn, position(0, 0, 0), position(-3, 0, 0), false},
        {"reflected arc: the start at the image of the start", arc, &mirror, position(-2, 0, 0), position(-1, 1, 0),
         false},
        {"reflected reversed arc", reversed_arc, &mirror, position(-1, 1, 0), position(-2, 0, 0), false},
        {"null transform", line, nullptr, position(1, 0, 0), position(3, 0, 0), false},
    };
    in_board([&] {
        for (Case const &c : cases) {
            transf const &t = c.t ? *c.t : NULL_REF;
            // A junk value that is not null: the call has to overwrite the pointer and cannot lean
            // on its being null on entry.
            EDGE *copy = reinterpret_cast<EDGE *>(1);
            copy_edge_to_edge(copy, c.edge, t);
            // A failed ASSERT returns from this lambda only, so the remaining cases are skipped
            // while the checks after in_board still run.
            ASSERT_NE(copy, nullptr) << c.what;
            expect_new_parts(copy, c.edge, c.what);
            EXPECT_LT(gap(copy->start_pos(), c.start), 1e-12) << c.what;
            EXPECT_LT(gap(copy->end_pos(), c.end), 1e-12) << c.what;
            // Compares the vertices themselves. Coinciding ends are not enough: the closed circle
            // must come out with one shared vertex, not two at the same place.
            EXPECT_EQ(copy->start() == copy->end(), c.one_vertex) << c.what;
            EXPECT_EQ(copy->geometry() == nullptr, c.edge->geometry() == nullptr) << c.what;
            if (!copy->geometry())
                continue;
            // The same piece of the image: every point of the copy is the image of the
            // original's point at the same edge parameter.
            curve const &cc = copy->geometry()->equation(), &oc = c.edge->geometry()->equation();
            // Through a pointer to const only const members can be called, so the ranges are read
            // without a non-const overload being picked.
            interval const r = static_cast<EDGE const *>(c.edge)->param_range();
            interval const rc = static_cast<EDGE const *>(copy)->param_range();
            EXPECT_NEAR(rc.start_pt(), r.start_pt(), 1e-12) << c.what;
            EXPECT_NEAR(rc.end_pt(), r.end_pt(), 1e-12) << c.what;
            // An edge of reversed sense runs against its curve, so the curve's parameter is the
            // edge's negated: over an edge range of [-pi/2, 0], u goes from pi/2 down to 0.
            double const sign = c.edge->sense() ? -1.0 : 1.0;
            for (int i = 0; i <= 4; ++i) {
                double const u = sign * (r.start_pt() + r.length() * i / 4);
                // Both curves are evaluated at the same u, so the copy's curve must keep the
                // original's parameters as well as its shape, even when reflected. Under the null
                // reference there is no transform to apply, and the original's point is used as it
                // is.
                position const want = is_null_ref(t) ? oc.eval_position(u) : oc.eval_position(u) * t;
                EXPECT_LT(gap(cc.eval_position(u), want), 1e-12) << c.what << " at " << i;
            }
        }
    });
    // The original is untouched.
    EXPECT_EQ(line->start(), line_start);
    EXPECT_EQ(line->geometry(), line_curve);
    // Exactly zero, not within a tolerance: nothing may have been recomputed on the original.
    EXPECT_EQ(gap(line->start_pos(), position(1, 0, 0)), 0.0);
    EXPECT_EQ(gap(line->end_pos(), position(3, 0, 0)), 0.0);
    EXPECT_EQ(line->coedge(), nullptr);

    // The identity (as the lofter passes it) and the null reference make equal copies.
    EDGE *by_identity = nullptr, *by_null = nullptr;
    // Both pointers start null, so a call that set nothing is caught by the ASSERT below before
    // they are used.
    in_board([&] {
        copy_edge_to_edge(by_identity, arc, transf());
        copy_edge_to_edge(by_null, arc, NULL_REF);
    });
    ASSERT_TRUE(by_identity && by_null);
    // The identity must not disturb even the last digit, so positions and curves are compared
    // exactly.
    EXPECT_EQ(gap(by_identity->start_pos(), by_null->start_pos()), 0.0);
    EXPECT_EQ(gap(by_identity->end_pos(), by_null->end_pos()), 0.0);
    EXPECT_TRUE(by_identity->geometry()->equation() == by_null->geometry()->equation());
    EXPECT_EQ(by_identity->sense(), by_null->sense());

    // A null edge: a null copy.
    EDGE *none = reinterpret_cast<EDGE *>(1);
    copy_edge_to_edge(none, nullptr, NULL_REF);
    EXPECT_EQ(none, nullptr);
}

// The coedge copy traces under whichever module its caller names: the call at 20, the two
// pointers at 30.
TEST_F(CopyEdge, CoedgeCopyTracesUnderTheModuleGiven) {
    in_board([&] {
        EDGE *line = line_edge(position(1, 0, 0), position(3, 0, 0));
        COEDGE *from = new COEDGE(line, 1, nullptr, nullptr);
        // The debug file and the module's level are shared by the whole program, so both are kept
        // here and put back inside the lambda, before the captured text is returned.
        FILE *const saved = get_debug_file_ptr();
        unsigned const old = massprop_module_header.level;
        // A known address that the level 30 trace must print, which shows that the trace writes
        // the pointer as it was on entry, before the copy replaces it.
        COEDGE *to = reinterpret_cast<COEDGE *>(0x10);
        std::string const t30 = obri_test::written([&](FILE *fp) {
            set_debug_file_ptr(fp);
            massprop_module_header.level = 30;
            zk_copy_coedge_to_coedge(to, from, massprop_module_header);
            // The second call starts from the first copy and replaces it, so the checks below look
            // at the coedge made at level 20. At this level only the line naming the call is
            // written.
            massprop_module_header.level = 20;
            zk_copy_coedge_to_coedge(to, from, massprop_module_header);
            massprop_module_header.level = old;
            set_debug_file_ptr(saved);
        });
        char expect[200];
        // The pointers are formatted with the same %p as the expected trace, because its text
        // differs between platforms.
        snprintf(expect, sizeof expect,
                 "zk_copy_coedge_to_coedge called..\n\tcoedge_to : %p\n\tcoedge_from : %p\n"
                 "zk_copy_coedge_to_coedge called..\n",
                 (void *)0x10, (void *)from);
        EXPECT_EQ(t30, expect);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(to->sense(), 1);
        EXPECT_NE(to->edge(), line);
        // Unlike an edge copied alone, which has no coedge, this new edge points back to the new
        // coedge.
        EXPECT_EQ(to->edge()->coedge(), to);
        // The copy is not linked into any loop.
        EXPECT_EQ(to->next(), nullptr);
        EXPECT_NE(to->edge()->start(), line->start());
        EXPECT_NE(to->edge()->end(), line->end());
        EXPECT_EQ(gap(to->edge()->start_pos(), position(1, 0, 0)), 0.0);
        EXPECT_EQ(gap(to->edge()->end_pos(), position(3, 0, 0)), 0.0);
    });
}

}  // namespace
