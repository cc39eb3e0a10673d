/*
 * Checks how process_fuzzy_group turns edge records that share one fuzzy stretch of an edge into
 * face-face records along a curve, and how make_ff_int raises when it cannot classify one. The
 * fixture builds a square in a board and takes its bottom edge; group() lays a chain of edge
 * records on it, and along() gives a curve over the same line. A test passes both to
 * process_fuzzy_group and reads the answer from a local ff_header. It then frees the face records,
 * the edge records and the curve, because TearDown compares the counts in use with those taken in
 * SetUp.
 */
#include <gtest/gtest.h>

#include <vector>

#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/makeint/fuzzy_group.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace makeint_test;

// The bottom edge of the square [0, 2]² runs along +x from the origin; a fuzzy stretch of it
// from 0.5 to 1.5 is shared by the records of a group.
class FuzzyGroup : public CrossingsTest {
protected:
    polygon_face square;
    COEDGE *bottom = nullptr;
    int ef_base = 0, ff_base = 0;

    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            square = make_polygon_face({position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)});
        });
        bottom = square.coedges[0];
        // Taken after the square is built, so that the comparison in TearDown covers just what a
        // test body makes and leaves behind.
        ef_base = edge_face_ints_in_use();
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(edge_face_ints_in_use(), ef_base) << "edge records left";
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "face records left";
        in_board([&] { lose_polygon_face(square); });
        CrossingsTest::TearDown();
    }

    // A group on the bottom edge: one record per x, all sharing the first's fuzzy record.
    edge_face_int *group(std::vector<double> const &xs, double quality = 1.0, curve_surf_rel low = cur_surf_outside,
                         curve_surf_rel high = cur_surf_coincident) {
        // xs must not be empty: its first entry places the master record. The bottom edge starts
        // at the origin with a unit direction, so x is both the coordinate and the edge parameter.
        auto *cs = new curve_surf_int(nullptr, position(xs[0], 0, 0), xs[0], low, high);
        cs->fuzzy = 1;
        // The stretch stays 0.5 to 1.5 whatever xs holds, so a test can put a record outside it,
        // as 1.7 and 2.5 are below.
        cs->low_param = 0.5;
        cs->high_param = 1.5;
        auto *first = new edge_face_int(nullptr, bottom->edge(), cs);
        first->quality = quality;
        edge_face_int *last = first;
        for (size_t i = 1; i < xs.size(); ++i) {
            last->next = new edge_face_int(*first, position(xs[i], 0, 0), xs[i]);
            last = last->next;
        }
        return first;
    }
};

// A line along the bottom edge, and one across it at x = 1.
surf_surf_int *along() { return new surf_surf_int(new straight(position(0, 0, 0), x_axis), nullptr, nullptr, nullptr); }

std::vector<double> params_of(edge_face_int const *l) {
    std::vector<double> p;
    for (; l; l = l->next)
        p.push_back(l->param);
    return p;
}

TEST_F(FuzzyGroup, TwoRecordsOnOneStretchMarkItOnTheBoundary) {
    // One record at each end of the stretch. The curve has the edge's origin and direction, so the
    // face records are expected at the same parameters, 0.5 and 1.5, with the boundary between
    // them.
    edge_face_int *efs = group({0.5, 1.5});
    surf_surf_int *ci = along();
    curve_ends const ends = make_curve_ends(ci);
    ff_header h;
    process_fuzzy_group(efs, bottom, NULL_REF, ci, ends, &h, 0, NULL_REF);
    ASSERT_NE(h.ff_list, nullptr);
    ASSERT_NE(h.ff_list->next, nullptr);
    face_face_int const *a = h.ff_list, *b = a->next;
    EXPECT_EQ(b->next, nullptr);
    EXPECT_DOUBLE_EQ(a->param, 0.5);
    EXPECT_DOUBLE_EQ(b->param, 1.5);
    EXPECT_EQ(a->after_cont, cont_on) << "from the master on along the stretch";
    EXPECT_EQ(b->before_cont, cont_on) << "up to the subsidiary";
    EXPECT_EQ(b->before_ef_int, efs->next);
    // The face records point at the edge records, so they are freed before them.
    delete_ff_int_list(h.ff_list);
    delete_ef_int_list(efs);
    delete ci;
}

// The plane x = 1 cuts the edge at parameter 1. That lies before a record at 1.3, which is moved
// there or, when held by a body vertex, gets a copy in front; it lies after a record at 0.6, so
// the copy is appended. The plane y = 0 holds the whole edge, and the group must come out
// unchanged.
TEST_F(FuzzyGroup, AuxiliaryIntersectionsMoveOrCopyRecords) {
    // Records of quality 0.25 or less are pinned by the curve's own auxiliary surface.
    struct Case {
        char const *what;
        plane aux;
        box region;
        std::vector<double> xs;
        bool body_vertex;
        std::vector<double> want;  // the group's parameters after
        char const *traced;        // what the trace says was done
    } const cases[] = {
        {"moved onto the crossing", plane(position(1, 0, 0), x_axis), NULL_REF, {1.3}, false, {1.0}, "shifted"},
        {"a body vertex is never moved: a copy goes before it", plane(position(1, 0, 0), x_axis), NULL_REF, {1.3},
         true, {1.0, 1.3}, "copied as:"},
        {"past the last record: a copy at the end", plane(position(1, 0, 0), x_axis), NULL_REF, {0.6}, false,
         {0.6, 1.0}, "copied as:"},
        {"a dummy coincidence moves nothing", plane(position(0, 0, 0), y_axis),
         box(position(0, -1, -1), position(1, 1, 1)), {0.5, 1.7}, false, {0.5, 1.7}, "dummy coincidence dropped"},
    };
    for (Case const &c : cases) {
        edge_face_int *efs = group(c.xs, 0.2);
        if (c.body_vertex)
            efs->body_vertex = square.vertices[1];
        surf_surf_int *ci = along();
        // The plane in the table is const, so the curve record is given a heap copy.
        ci->aux_surface = c.aux.make_copy();
        ff_header h;
        captured_text out;
        FILE *const saved = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        // The trace is needed to tell the cases apart: for the dummy coincidence the parameters
        // are the same before and after, and only the text shows that it was met and dropped.
        makeint_module_header.level = 30;
        process_fuzzy_group(efs, bottom, NULL_REF, ci, make_curve_ends(ci), &h, 0, c.region);
        makeint_module_header.level = 0;
        // Put back before the capture goes out of scope at the end of the round, so that later
        // output does not go to it.
        set_debug_file_ptr(saved);
        EXPECT_NE(out.text().find(c.traced), std::string::npos) << c.what << "\n" << out.text();
        std::vector<double> const got = params_of(efs);
        // The size must match before the loop below indexes both vectors.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.what << " " << i;
        delete_ff_int_list(h.ff_list);
        delete_ef_int_list(efs);
        delete ci;
    }
}

TEST_F(FuzzyGroup, AMasterOutsideTheEdgeGivesNothing) {
    struct Case {
        char const *what;
        double x;
        int records;
    } const cases[] = {{"inside the edge", 1.0, 1}, {"beyond its end", 2.5, 0}};
    // The edge's parameters run from 0 to 2, so a master at 2.5 is off the edge. The header's list
    // then stays null and is passed to the delete as such.
    for (Case const &c : cases) {
        edge_face_int *efs = group({c.x});
        efs->cs_int->point = position(c.x, 0, 0);
        surf_surf_int *ci = along();
        ff_header h;
        process_fuzzy_group(efs, bottom, NULL_REF, ci, make_curve_ends(ci), &h, 0, NULL_REF);
        int n = 0;
        for (face_face_int *f = h.ff_list; f; f = f->next)
            ++n;
        EXPECT_EQ(n, c.records) << c.what;
        delete_ff_int_list(h.ff_list);
        delete_ef_int_list(efs);
        delete ci;
    }
}

TEST_F(FuzzyGroup, AnIsolatedPointOnTheStretchGivesItsTwoTerms) {
    struct Case {
        char const *what;
        position point;
        int records;
    } const cases[] = {{"on the stretch", position(1.2, 0, 0), 2}, {"beyond it", position(1.8, 0, 0), 0}};
    // Both points lie on the edge, which ends at 2, but 1.8 is past the stretch's end at 1.5: the
    // stretch decides, not the edge.
    for (Case const &c : cases) {
        edge_face_int *efs = group({1.2});
        // Built from a point without a curve; its two records take the start and end parameters of
        // this record.
        surf_surf_int *ci = new surf_surf_int(c.point, nullptr);
        ff_header h;
        process_fuzzy_group(efs, bottom, NULL_REF, ci, make_curve_ends(ci), &h, 0, NULL_REF);
        std::vector<double> got;
        for (face_face_int *f = h.ff_list; f; f = f->next)
            got.push_back(f->param);
        ASSERT_EQ((int)got.size(), c.records) << c.what;
        if (c.records == 2) {
            EXPECT_EQ(got[0], ci->start_param) << c.what;
            EXPECT_EQ(got[1], ci->end_param) << c.what;
        }
        delete_ff_int_list(h.ff_list);
        delete_ef_int_list(efs);
        delete ci;
    }
}

TEST_F(FuzzyGroup, AFuzzyRecordWithoutAuxiliaryIntersectionsCannotBeClassified) {
    int const no_aux = obri_test::error_number("intersct/kerndata/makeint", "NO_AUX_INT");
    // raised_by answers 0 when nothing is raised, so a lookup that gave 0 would let the test pass
    // without an error.
    ASSERT_NE(no_aux, 0);
    edge_face_int *efs = group({1.0});
    surf_surf_int *ci = along();
    curve_ends const ends = make_curve_ends(ci);
    face_face_int *made = nullptr;
    EXPECT_EQ(raised_by([&] { made = make_ff_int(efs, bottom, NULL_REF, ci, ends, 0); }), no_aux);
    // The error leaves the lambda before the assignment, so the pointer keeps its null.
    EXPECT_EQ(made, nullptr);
    delete_ef_int_list(efs);
    delete ci;
}

}  // namespace
