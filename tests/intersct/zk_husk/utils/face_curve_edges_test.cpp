/*
 * Checks how a curve is cut into edges by its crossings with a face's boundary. Each test makes a
 * surf_surf_int record for the curve and an ff_header of crossings by hand, passes both to
 * zk_edges_of_trimmed_curves, and compares the edges collected in the list with the expected
 * parameter ranges. Full curves with crossings, closed curves without any, and arcs bounded by end
 * terms are covered in turn. The record and header are deleted once the edges have been compared.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "intersct/zk_husk/utils/face_curve_edges.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/curve_faces.h"
#include "tests/support/boards.h"

namespace {

using namespace curve_faces;
using obri_test::trial;

using FaceCurveEdges = CrossingsTest;

// One crossing in a table row: its parameter on the curve and the containment just before and just
// after it, in the direction of growing parameter.
struct mark {
    double t;
    int before, after;
};

// A header of crossings at the given parameters, with the containments given.
ff_header *header_of(curve const &c, std::vector<mark> const &marks) {
    ff_header *h = new ff_header();
    // Points at the link to fill next, so records are appended in the order given; with no marks
    // the header's list stays as its constructor left it.
    face_face_int **end = &h->ff_list;
    for (mark const &m : marks) {
        face_face_int *f = new face_face_int();
        f->param = m.t;
        // Evaluated from the same curve, so that the point and the parameter of a crossing agree.
        f->int_point = c.eval_position(m.t);
        f->before_cont = m.before;
        f->after_cont = m.after;
        *end = f;
        end = &f->next;
    }
    return h;
}

// Pieces of a line along x and of the unit circle in z = 0 cut by crossings made by hand: the
// rule of the road, apart from how the crossings were found.
TEST_F(FaceCurveEdges, PiecesBetweenCrossings) {
    int const I = cont_in, O = cont_out, N = cont_on;
    // A piece is expected where one crossing has "in" after it and the next has "in" before it.
    // For the circle wrapping round, the curve goes in at 1 and out at -1, which is 2 * pi - 1 one
    // turn later, so the piece is [1, 2 * pi - 1]. A single crossing with "in" on both sides gives
    // the whole turn from that crossing, [1, 1 + 2 * pi].
    struct Case {
        char const *what;
        bool circle;
        std::vector<mark> marks;
        std::vector<std::pair<double, double>> pieces;
    } const cases[] = {
        {"in between two", false, {{1, O, I}, {2, I, O}}, {{1, 2}}},
        {"out between two", false, {{1, I, O}, {2, O, I}}, {}},
        {"crossings within resabs", false, {{1, O, I}, {1 + 1e-8, I, O}}, {}},
        {"a touch", false, {{1, O, I}, {1, I, O}}, {}},
        {"along the boundary", false, {{1, O, N}, {2, N, O}}, {}},
        {"through a hole", false, {{0, O, I}, {0.5, I, O}, {1.5, O, I}, {2, I, O}}, {{0, 0.5}, {1.5, 2}}},
        {"a circle wrapping round", true, {{-1, I, O}, {1, O, I}}, {{1, 2 * pi - 1}}},
        {"a circle in between", true, {{-1, O, I}, {1, I, O}}, {{-1, 1}}},
        {"a circle touching the boundary", true, {{1, O, I}, {1 + 1e-9, I, O}}, {}},
        {"a circle touching it once", true, {{1, I, I}}, {{1, 1 + 2 * pi}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        trial([&] {
            FACE *face = holed_square();
            curve *cu = c.circle ? static_cast<curve *>(new ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0))
                                 : new straight(position(0, 0, 0), x_axis);
            surf_surf_int *rec = new surf_surf_int(cu, nullptr, nullptr, nullptr);
            ff_header *h = header_of(*cu, c.marks);
            ENTITY_LIST list;
            zk_edges_of_trimmed_curves(face, NULL_REF, rec, h, &list);
            std::vector<EDGE *> const edges = edges_of(list);
            // An ASSERT, because the loop uses the edge's index to read c.pieces.
            ASSERT_EQ(edges.size(), c.pieces.size());
            for (size_t i = 0; i < edges.size(); ++i) {
                interval const r = edges[i]->param_range();
                EXPECT_NEAR(r.start_pt(), c.pieces[i].first, 1e-12);
                EXPECT_NEAR(r.end_pt(), c.pieces[i].second, 1e-12);
                EXPECT_LT((edges[i]->start()->geometry()->coords() - cu->eval_position(r.start_pt())).len(), resabs);
                EXPECT_LT((edges[i]->end()->geometry()->coords() - cu->eval_position(r.end_pt())).len(), resabs);
                // One vertex exactly when the piece closes on itself.
                bool const closed = (cu->eval_position(r.start_pt()) - cu->eval_position(r.end_pt())).len() < resabs;
                EXPECT_EQ(edges[i]->start() == edges[i]->end(), closed);
            }
            // Deleted only after the loop, which still evaluates the curve that rec was built on.
            zk_delete_ff_header(h);
            zk_delete_ss_list(rec);
        });
    }
}

// Without crossings: a curve lying inside the face whole is one edge, one outside none.
TEST_F(FaceCurveEdges, CurvesWithoutCrossings) {
    // The square spans 0 to 2 each way with a hole of radius 0.5 about (1, 1). The first circle
    // reaches from 0.2 to 0.6 in x and y and stays about 0.65 from the hole's centre, so it meets
    // no boundary.
    struct Case {
        char const *what;
        position centre;
        double radius;
        size_t edges;
    } const cases[] = {
        {"a circle inside", position(0.4, 0.4, 0), 0.2, 1},
        {"a circle in the hole", position(1, 1, 0), 0.2, 0},
        {"a circle beyond the face", position(5, 5, 0), 1.0, 0},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        trial([&] {
            FACE *face = holed_square();
            surf_surf_int *rec = new surf_surf_int(new ellipse(c.centre, z_axis, vector(c.radius, 0, 0), 1.0),
                                                   nullptr, nullptr, nullptr);
            // An empty header: with no crossing to tell in from out, the answer must come from
            // where the curve lies.
            ff_header *h = new ff_header();
            ENTITY_LIST list;
            zk_edges_of_trimmed_curves(face, NULL_REF, rec, h, &list);
            std::vector<EDGE *> const edges = edges_of(list);
            ASSERT_EQ(edges.size(), c.edges);
            for (EDGE *e : edges)
                EXPECT_EQ(e->start(), e->end());
            zk_delete_ff_header(h);
            zk_delete_ss_list(rec);
        });
    }
}

// An arc of a circle (a record with both ends, as the edge-on silhouettes of a torus are) is
// cut between its ends, not taken round the whole circle: alone, and with crossings given in
// any period.
TEST_F(FaceCurveEdges, ArcsOfCirclesAreCutBetweenTheirEnds) {
    int const I = cont_in, O = cont_out;
    // The unit circle about the corner (0, 0) is inside the square from 0 to pi/2. A crossing may
    // be given in another period: -pi is the same point as pi, which lies in the arc [3 * pi / 4,
    // 5 * pi / 4] and cuts it to [3 * pi / 4, pi]. A crossing at pi lies beyond the arc [pi / 4,
    // pi / 2], which is therefore kept whole.
    struct Case {
        char const *what;
        position centre;
        double radius, from, to;
        std::vector<mark> marks;
        std::vector<std::pair<double, double>> pieces;
    } const cases[] = {
        {"a half inside", position(0.4, 0.4, 0), 0.2, 0, pi, {}, {{0, pi}}},
        {"a half across the seam", position(0.4, 0.4, 0), 0.2, -pi / 2, pi / 2, {}, {{-pi / 2, pi / 2}}},
        {"an arc in the hole", position(1, 1, 0), 0.2, 0, pi, {}, {}},
        {"an arc leaving the face", position(0, 0, 0), 1, pi / 4, 3 * pi / 4, {{pi / 2, I, O}}, {{pi / 4, pi / 2}}},
        {"an arc entering the face", position(0, 0, 0), 1, -3 * pi / 4, pi / 4, {{0, O, I}}, {{0, pi / 4}}},
        {"a crossing a period away", position(0, 0, 0), 1, 3 * pi / 4, 5 * pi / 4, {{-pi, I, O}}, {{3 * pi / 4, pi}}},
        {"a crossing beyond the arc", position(0, 0, 0), 1, pi / 4, pi / 2, {{pi, I, O}}, {{pi / 4, pi / 2}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        trial([&] {
            FACE *face = holed_square();
            curve *cu = new ellipse(c.centre, z_axis, vector(c.radius, 0, 0), 1.0);
            // The ends are handed over as points, not parameters, so the arc's range has to be
            // found again from them, in the period the table expects, such as [-pi / 2, pi / 2]
            // across the seam.
            surf_surf_int *rec = new surf_surf_int(cu, nullptr, new surf_surf_term(cu->eval_position(c.from)),
                                                   new surf_surf_term(cu->eval_position(c.to)));
            ff_header *h = header_of(*cu, c.marks);
            ENTITY_LIST list;
            zk_edges_of_trimmed_curves(face, NULL_REF, rec, h, &list);
            std::vector<EDGE *> const edges = edges_of(list);
            ASSERT_EQ(edges.size(), c.pieces.size());
            for (size_t i = 0; i < edges.size(); ++i) {
                interval const r = edges[i]->param_range();
                EXPECT_NEAR(r.start_pt(), c.pieces[i].first, 1e-9);
                EXPECT_NEAR(r.end_pt(), c.pieces[i].second, 1e-9);
                // An arc is open even though its circle is closed, so it must not end on the
                // vertex it starts from.
                EXPECT_NE(edges[i]->start(), edges[i]->end());
            }
            zk_delete_ff_header(h);
            zk_delete_ss_list(rec);
        });
    }
}

}  // namespace
