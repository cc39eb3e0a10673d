/*
 * Checks edges: the parameter range derived from vertices, sense and curve, when that range is
 * stored and dropped, how edges count as users of a curve, and what old and new save files hold.
 * Model changes run inside operation(), which hands back the bulletin board of the step; rolling
 * that board once undoes the step and rolling it again redoes it. Calls through an EDGE const
 * pointer pick the const param_range, which answers without storing, so a test can look at the
 * stored range without altering it.
 */
#include "kernel/kerndata/top/edge.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/vertex.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/kernel/kerndata/top/saved_record.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

// Rounded to 13 decimals. The error is below 1e-13, far under the 1e-9 allowed where ranges are
// compared.
constexpr double pi = 3.1415926535898;

class Edge : public savres_test::SaveRestore {};

VERTEX *vertex_at(double x, double y, double z) { return new VERTEX(new APOINT(x, y, z)); }

// The parameter along this line equals x, so expected ranges can be read straight off the vertex
// coordinates.
STRAIGHT *x_axis() { return new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)); }

// The parameter is the angle from (1, 0, 0) about z, so on_circle(a) is the point at parameter a.
ELLIPSE *unit_circle() { return new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0); }

position on_circle(double angle) { return position(cos(angle), sin(angle), 0); }

// Loses an edge with its vertices (once each) and so its geometry.
void lose_edge(EDGE *e) {
    operation([&] {
        // Both vertices are fetched before the edge is lost, so nothing is read from it
        // afterwards.
        VERTEX *s = e->start(), *t = e->end();
        e->lose();
        if (s)
            s->lose();
        // A closed edge has the same vertex at both ends; without the comparison it would be lost
        // twice.
        if (t && t != s)
            t->lose();
    });
}

// The edge comes from a function so that it can be created inside an operation. low and high are
// in edge parameters and are not looked at when empty is set.
struct range_case {
    char const *name;
    std::function<EDGE *()> make;
    bool empty;
    double low, high;
};

// Edge parameters are the curve parameters for a forward edge and their negatives for a reversed
// one, so the range rises either way. The line running from curve parameter 1 down to 0 gives [-1,
// 0].
TEST_F(Edge, ParamRangeRunsAlongTheEdgeInEdgeParameters) {
    range_case const cases[] = {
        {"no curve", [] { return new EDGE(vertex_at(0, 0, 0), vertex_at(1, 0, 0), nullptr, 0); }, true, 0, 0},
        {"forward line", [] { return new EDGE(vertex_at(0.5, 0, 0), vertex_at(2, 0, 0), x_axis(), 0); }, false, 0.5, 2},
        // Reversed: the edge starts at curve parameter 1 and ends at 0.
        {"reversed line", [] { return new EDGE(vertex_at(1, 0, 0), vertex_at(0, 0, 0), x_axis(), 1); }, false, -1, 0},
        {"full circle", [] {
             // One vertex at both ends makes the edge closed, so its range is the whole period and
             // not a single point.
             VERTEX *v = vertex_at(1, 0, 0);
             return new EDGE(v, v, unit_circle(), 0);
         }, false, 0, 2 * pi},
        {"full circle reversed", [] {
             VERTEX *v = vertex_at(1, 0, 0);
             return new EDGE(v, v, unit_circle(), 1);
         }, false, -2 * pi, 0},
        {"full circle at the seam", [] {
             // The circle's parameter jumps from pi to -pi at this point. The range expected from
             // there is [-pi, pi], not [pi, 3 pi].
             VERTEX *v = vertex_at(-1, 0, 0);
             return new EDGE(v, v, unit_circle(), 0);
         }, false, -pi, pi},
        // From 3/4 pi on through the seam to -3/4 pi: a quarter circle about pi.
        {"arc over the seam", [] {
             // The end angle is below the start angle, so a period is added to it: -0.75 pi + 2 pi
             // = 1.25 pi. The length is then 1.25 pi - 0.75 pi = 0.5 pi.
             return new EDGE(new VERTEX(new APOINT(on_circle(0.75 * pi))), new VERTEX(new APOINT(on_circle(-0.75 * pi))),
                             unit_circle(), 0);
         }, false, 0.75 * pi, 1.25 * pi},
        {"arc reversed", [] {
             // The curve parameter falls from 0.5 pi to 0 along this edge; negated, it rises from
             // -0.5 pi to 0.
             return new EDGE(new VERTEX(new APOINT(on_circle(0.5 * pi))), new VERTEX(new APOINT(on_circle(0))),
                             unit_circle(), 1);
         }, false, -0.5 * pi, 0},
    };
    for (range_case const &c : cases) {
        EDGE *e = nullptr;
        operation([&] { e = c.make(); });
        EDGE const *ce = e;
        // The const call has to come first, while nothing is stored yet. The non-const call after
        // it stores its answer, and both must agree.
        interval const fresh = ce->param_range();
        interval stored;
        // Needs an open operation: without a board the range would be answered but not stored.
        operation([&] { stored = e->param_range(); });
        for (interval const &r : {fresh, stored}) {
            EXPECT_EQ(r.empty(), c.empty) << c.name;
            if (c.empty)
                continue;
            EXPECT_NEAR(r.start_pt(), c.low, 1e-9) << c.name;
            EXPECT_NEAR(r.end_pt(), c.high, 1e-9) << c.name;
        }
        if (!c.empty) {
            EXPECT_NEAR(ce->start_param(), c.low, 1e-9) << c.name;
            EXPECT_NEAR(ce->end_param(), c.high, 1e-9) << c.name;
        }
        lose_edge(e);
    }
}

// The end is moved through its APOINT and not through the edge, so the edge is not told and a
// stored range can go stale. The end reads 2, then 3 while nothing is stored, 3 again from the
// stored range with the point already at 4, and 4 once a setter has run.
TEST_F(Edge, OnlyTheNonConstFormCachesTheRange) {
    APOINT *far = nullptr;
    EDGE *e = nullptr;
    operation([&] {
        far = new APOINT(2, 0, 0);
        e = new EDGE(vertex_at(0, 0, 0), new VERTEX(far), x_axis(), 0);
    });
    EDGE const *ce = e;
    EXPECT_NEAR(ce->param_range().end_pt(), 2, 1e-12);
    operation([&] { far->set_coords(position(3, 0, 0)); });
    EXPECT_NEAR(ce->param_range().end_pt(), 3, 1e-12);
    operation([&] { EXPECT_NEAR(e->param_range().end_pt(), 3, 1e-12); });
    operation([&] { far->set_coords(position(4, 0, 0)); });
    // The stored range stands until a setter of the edge drops it.
    EXPECT_NEAR(ce->param_range().end_pt(), 3, 1e-12);
    // Passing the vertex the edge already has is enough to drop the range.
    operation([&] { e->set_end(e->end()); });
    EXPECT_NEAR(ce->param_range().end_pt(), 4, 1e-12);
    lose_edge(e);
}

TEST_F(Edge, SettersOfVerticesSenseAndCurveDropTheStoredRange) {
    struct setter_case {
        char const *name;
        std::function<void(EDGE *)> set;
    };
    // No setter changes the shape: three hand back the present value and the last gives an equal
    // line. A new answer can therefore come only from the dropped range.
    setter_case const cases[] = {
        {"start", [](EDGE *e) { e->set_start(e->start()); }},
        {"end", [](EDGE *e) { e->set_end(e->end()); }},
        {"sense", [](EDGE *e) { e->set_sense(e->sense()); }},
        {"curve", [](EDGE *e) { e->set_geometry(x_axis()); }},
    };
    for (setter_case const &c : cases) {
        APOINT *far = nullptr;
        EDGE *e = nullptr;
        operation([&] {
            far = new APOINT(2, 0, 0);
            e = new EDGE(vertex_at(0, 0, 0), new VERTEX(far), x_axis(), 0);
            // Stored while the end is at 2, before the point moves to 5, so a stored answer and a
            // fresh one can be told apart.
            e->param_range();
            far->set_coords(position(5, 0, 0));
        });
        EDGE const *ce = e;
        EXPECT_NEAR(ce->param_range().end_pt(), 2, 1e-12) << c.name;
        operation([&] { c.set(e); });
        EXPECT_NEAR(ce->param_range().end_pt(), 5, 1e-12) << c.name;
        lose_edge(e);
    }
}

TEST_F(Edge, ParamRangeWithNoBoardAnswersWithoutCaching) {
    APOINT *far = nullptr;
    EDGE *e = nullptr;
    operation([&] {
        far = new APOINT(2, 0, 0);
        e = new EDGE(vertex_at(0, 0, 0), new VERTEX(far), x_axis(), 0);
    });
    note_state();
    // The rest of the test means something only if no board is open at this point.
    ASSERT_EQ(current_bb(), nullptr);
    interval got;
    EXPECT_EQ(obri_test::trapped([&] { got = e->param_range(); }), 0);
    EXPECT_NEAR(got.start_pt(), 0, 1e-12);
    EXPECT_NEAR(got.end_pt(), 2, 1e-12);
    // No bulletin hangs on the edge, so the call made no backup of it.
    EXPECT_EQ(e->rollback(), nullptr);
    // Nothing was stored: a moved end is seen at once.
    operation([&] { far->set_coords(position(3, 0, 0)); });
    EXPECT_NEAR(static_cast<EDGE const *>(e)->param_range().end_pt(), 3, 1e-12);
    lose_edge(e);
}

// With nothing stored, the ends are checked against the vertices within a tolerance: 1.5 is
// refused for an end at 2, while 2 + 0.1 * resabs passes and is stored as given.
TEST_F(Edge, SetParamRangeChecksTheEndsOrOnlyComparesWithAStoredRange) {
    EDGE *e = nullptr;
    operation([&] { e = new EDGE(vertex_at(0, 0, 0), vertex_at(2, 0, 0), x_axis(), 0); });
    int answer = -1;
    BULLETIN_BOARD *refused = operation([&] { answer = e->set_param_range(interval(0, 1.5)); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(bulletin_count(refused), 0);
    operation([&] { answer = e->set_param_range(interval(0, 2 + 0.1 * resabs)); });
    EXPECT_EQ(answer, 1);
    // Stored now: only a comparison, although [0, 2] itself would pass the check of the ends.
    BULLETIN_BOARD *compared = operation([&] {
        EXPECT_EQ(e->set_param_range(interval(0, 2 + 0.1 * resabs)), 1);
        EXPECT_EQ(e->set_param_range(interval(0, 2)), 0);
        EXPECT_EQ(e->set_param_range(interval(-5, 5)), 0);
        EXPECT_EQ(e->set_param_range(interval(0, 1.5)), 0);
    });
    EXPECT_EQ(bulletin_count(compared), 0);
    // The tolerance is far finer than 0.1 * resabs, so [0, 2] would fail here: the refused calls
    // must not have replaced the stored range.
    EXPECT_NEAR(static_cast<EDGE const *>(e)->param_range().end_pt(), 2 + 0.1 * resabs, 1e-15);
    lose_edge(e);
    EDGE *bare = nullptr;
    operation([&] {
        // Without a curve there is nothing to check the ends against, so even a fitting interval
        // is refused.
        bare = new EDGE(vertex_at(0, 0, 0), vertex_at(2, 0, 0), nullptr, 0);
        EXPECT_EQ(bare->set_param_range(interval(0, 2)), 0);
    });
    lose_edge(bare);
}

TEST_F(Edge, ABackupCopyKeepsNoRangeAndRollingBackRecomputes) {
    APOINT *far = nullptr;
    EDGE *e = nullptr;
    operation([&] {
        far = new APOINT(2, 0, 0);
        e = new EDGE(vertex_at(0, 0, 0), new VERTEX(far), x_axis(), 0);
    });
    operation([&] { e->param_range(); });
    BULLETIN_BOARD *bb = operation([&] {
        e->set_sense(1);
        far->set_coords(position(3, 0, 0));
    });
    EDGE const *ce = e;
    // Sense 1 negates the curve parameters 0 and 3. The lower result, -3, becomes the start of the
    // interval.
    EXPECT_NEAR(ce->param_range().start_pt(), -3, 1e-12);
    // Undoes the sense and the moved point together. The range stored before the step does not
    // come back with the edge; it is derived again from the restored end at 2.
    bb->roll();
    EXPECT_EQ(e->sense(), 0);
    EXPECT_NEAR(ce->param_range().end_pt(), 2, 1e-12);
    bb->roll();
    EXPECT_NEAR(ce->param_range().start_pt(), -3, 1e-12);
    lose_edge(e);
}

TEST_F(Edge, CurveUseFollowsTheEdge) {
    STRAIGHT *line = nullptr;
    EDGE *a = nullptr, *b = nullptr;
    operation([&] {
        line = x_axis();
        a = new EDGE(nullptr, nullptr, line, 0);
        b = new EDGE(nullptr, nullptr, line, 1);
    });
    EXPECT_EQ(line->use_count(), 2);
    // Setting the curve the edge already has does nothing, so not even a bulletin is recorded.
    EXPECT_EQ(bulletin_count(operation([&] { a->set_geometry(line); })), 0);
    BULLETIN_BOARD *bb = operation([&] { a->lose(); });
    EXPECT_EQ(line->use_count(), 1);
    bb->roll();
    EXPECT_EQ(line->use_count(), 2);
    bb->roll();
    // Edge a is lost again by now, so b is the last user, and letting go of the line loses the
    // line itself.
    operation([&] { b->set_geometry(nullptr); });
    EXPECT_TRUE(lost(line));
    operation([&] { b->lose(); });
}

TEST_F(Edge, EndPositionsAreTheVertexPointsOrTheNullReference) {
    EDGE *e = nullptr;
    VERTEX *bare = nullptr;
    operation([&] {
        bare = new VERTEX;
        e = new EDGE(vertex_at(1, 2, 3), bare, nullptr, 0);
    });
    EXPECT_TRUE(same(e->start_pos(), position(1, 2, 3)));
    // A vertex without a point yields a null reference, which may be tested but not read.
    EXPECT_TRUE(is_null_ref(e->end_pos()));
    EXPECT_EQ(e->owner(), nullptr);
    lose_edge(e);
}

struct sense_case {
    int major, minor;
    char const *sense;
};

TEST_F(Edge, SenseIsSavedAsAnIntegerBeforeVersion200AndAsAWordFrom200) {
    sense_case const cases[] = {{1, 8, "1"}, {2, 0, "reversed"}, {3, 0, "reversed"}};
    for (sense_case const &c : cases) {
        ENTITY_LIST list;
        EDGE *e = nullptr;
        operation([&] {
            e = new EDGE(vertex_at(1, 0, 0), vertex_at(0, 0, 0), x_axis(), 1);
            list.add(e);
        });
        set_save_file_version(c.major, c.minor);
        std::string const file = saved(list);
        // The version set above stays in force until it is changed, so it is put back as soon as
        // the file is written.
        set_save_file_version(0, -1);
        std::vector<std::string> const f = top_test::record_fields(file, "edge");
        ASSERT_FALSE(f.empty()) << file;
        // The sense is the last field of the record, so it is found whatever number of fields a
        // version writes before it.
        EXPECT_EQ(f.back(), c.sense) << c.major << c.minor << file;
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
        EDGE *got = static_cast<EDGE *>(back[0]);
        ASSERT_TRUE(is_EDGE(got));
        EXPECT_EQ(got->sense(), 1);
        EXPECT_TRUE(same(got->start_pos(), position(1, 0, 0)));
        EXPECT_EQ(got->start()->edge(), got);
        EXPECT_EQ(static_cast<CURVE *>(got->geometry())->use_count(), 1);
        interval const r = static_cast<EDGE const *>(got)->param_range();
        EXPECT_NEAR(r.start_pt(), -1, 1e-12);
        lose_edge(got);
        lose_edge(e);
    }
}

TEST_F(Edge, BeforeVersion101TheParametersAreWrittenWithAWarningAndSkippedOnRestore) {
    ENTITY_LIST list;
    EDGE *e = nullptr;
    operation([&] {
        e = new EDGE(vertex_at(0.25, 0, 0), vertex_at(2, 0, 0), x_axis(), 0);
        list.add(e);
    });
    set_save_file_version(1, 0);
    init_warnings();
    std::string const file = saved(list);
    set_save_file_version(0, -1);
    EXPECT_TRUE(savres_test::warned(obri_test::error_number("kernel/kerndata/top", "OLD_EDGE_PARAM")));
    // attrib, start, its parameter, end, its parameter, coedge, curve, sense
    std::vector<std::string> const f = top_test::record_fields(file, "edge");
    // The fields listed above start at f[1], which puts the two parameters at f[3] and f[5].
    ASSERT_EQ(f.size(), 9u) << file;
    EXPECT_DOUBLE_EQ(atof(f[3].c_str()), 0.25);
    EXPECT_DOUBLE_EQ(atof(f[5].c_str()), 2);
    ENTITY_LIST back;
    operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
    EDGE *got = static_cast<EDGE *>(back[0]);
    ASSERT_TRUE(is_EDGE(got));
    // If the reader did not skip the two parameters, the end vertex and the sense would be taken
    // from the wrong fields.
    EXPECT_TRUE(same(got->end_pos(), position(2, 0, 0)));
    EXPECT_EQ(got->sense(), 0);
    lose_edge(got);
    lose_edge(e);
}

TEST_F(Edge, DebugNamesEachField) {
    EDGE *e = nullptr;
    operation([&] { e = new EDGE(vertex_at(0, 0, 0), vertex_at(2, 0, 0), x_axis(), 1); });
    expect_titles_in_order(e, {"Coedge pointer", "Start vertex", "Start parameter", "End vertex", "End parameter",
                               "Curve geometry", "Sense", "reversed"});
    lose_edge(e);
}

}  // namespace
