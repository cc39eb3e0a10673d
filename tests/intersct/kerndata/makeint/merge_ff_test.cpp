/*
 * Feeds hand-built chains of face-face records to merge_ff_list and checks which records survive,
 * with which containments, coedges and tangency. The merge takes over the chain: it frees the
 * records it absorbs, frees the whole chain when it raises, and returns the new head, so a test
 * deletes just the returned list. The edge records behind them are not freed with them; ef()
 * collects them for TearDown. Further tests cover the corner classification, the curve tolerance,
 * and expand_ef_int_list, which adds edge records to fuzzy groups at the points of face records.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/kerndata/makeint/merge_ff.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"

namespace {

using namespace makeint_test;

class MergeFf : public CrossingsTest {
protected:
    std::vector<edge_face_int *> efs;  // every edge intersection made, freed at the end

    void TearDown() override {
        // Face records may share or outlive one another in a merge, but each edge record is listed
        // here once, so each is freed once.
        for (edge_face_int *e : efs)
            delete e;
        CrossingsTest::TearDown();
    }

    edge_face_int *ef(EDGE *edge, VERTEX *bv) {
        auto *e = new edge_face_int(nullptr, edge, new curve_surf_int(nullptr, position(0, 0, 0), 0.0, cur_surf_outside));
        e->body_vertex = bv;
        efs.push_back(e);
        return e;
    }

    // A record of coedge c at curve parameter t and edge parameter s.
    face_face_int *record(double t, COEDGE *c, double s, VERTEX *bv, int before, int after, int tan) {
        // The constructor takes the containment before the point and the tangency; the side after
        // is set separately. Without a coedge the edge record has no edge either, and the record
        // is a bare point on the curve.
        auto *f = new face_face_int(t, c ? ef(c->edge(), bv) : ef(nullptr, bv), c, (containment)before, (tangency)tan);
        f->after_cont = after;
        // An unmerged record arrives and leaves at the same place on one edge. After a merge
        // across a corner the in and out coedges differ.
        f->in_edge_param = f->out_edge_param = s;
        return f;
    }
};

// Relinks the records in the order given and does not sort them, which lets a test build a chain
// that is out of order.
face_face_int *chain(std::vector<face_face_int *> const &recs) {
    for (size_t i = 0; i + 1 < recs.size(); ++i)
        recs[i]->next = recs[i + 1];
    return recs.empty() ? nullptr : recs.front();
}

int length(face_face_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// A straight curve record along the x axis from 0 to 10 with terms at both ends.
surf_surf_int *line_record() {
    return new surf_surf_int(new straight(position(0, 0, 0), x_axis), nullptr, new surf_surf_term(position(0, 0, 0)),
                             new surf_surf_term(position(10, 0, 0)));
}

TEST_F(MergeFf, RecordsAtACorner) {
    polygon_face square, ell, kinked;
    in_board([&] {
        square = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
        ell = make_polygon_face({position(0, 0, 0), position(2, 0, 0), position(2, 1, 0), position(1, 1, 0),
                                 position(1, 2, 0), position(0, 2, 0)});
        kinked = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(2, 1, 0),
                                    position(0, 1, 0)});
    });
    // Convex: square's corner (1, 0) from coedge 0 to 1; concave: the ell's (1, 1) from 2 to 3;
    // smooth: the kinked face's (1, 0) from 0 to 1. Edge parameters run by length.
    struct Corner {
        COEDGE *in, *out;
        VERTEX *v;
        double in_param;
    } const convex{square.coedges[0], square.coedges[1], square.vertices[1], 1.0},
        concave{ell.coedges[2], ell.coedges[3], ell.vertices[3], 1.0},
        smooth{kinked.coedges[0], kinked.coedges[1], kinked.vertices[1], 1.0};
    int const in = cont_in, on = cont_on, out = cont_out, none = tan_none, tangent = tan_tangent;
    // At a convex corner the face is where both edges' inner sides overlap, so a side is in only
    // if both records say in; at a concave one, either is enough. Out-in on the arriving edge with
    // in-out on the leaving edge thus gives out-out at the convex corner and in-in at the concave
    // one. In the two rows with a tangent record, the side before comes from the arriving edge's
    // record, the side after from the leaving edge's, and the tangency is kept.
    struct Case {
        char const *what;
        Corner const &at;
        int r_before, r_after, r_tan, m_before, m_after, m_tan;
        int before, after, tan;
    } const cases[] = {
        {"crossing at a convex corner", convex, out, in, none, in, out, none, out, out, none},
        {"crossing at a concave corner", concave, out, in, none, in, out, none, in, in, none},
        {"agreeing before at a concave corner", concave, out, in, none, out, out, none, out, in, none},
        {"agreeing after at a convex corner", convex, in, in, none, out, in, none, out, in, none},
        {"along the edge then across", convex, on, on, tangent, in, in, none, on, in, tangent},
        {"across then along the leaving edge", convex, out, in, none, on, on, tangent, out, on, tangent},
    };
    for (Case const &c : cases) {
        // The same curve parameter and the same vertex make the two records one group. The
        // arriving edge is met at its end, parameter 1, and the leaving edge at its start, 0.
        face_face_int *R = record(2.0, c.at.in, c.at.in_param, c.at.v, c.r_before, c.r_after, c.r_tan);
        face_face_int *M = record(2.0, c.at.out, 0.0, c.at.v, c.m_before, c.m_after, c.m_tan);
        // Read before the merge, which frees M when it folds it into R.
        edge_face_int *leaving = M->after_ef_int;
        face_face_int *merged = merge_ff_list(chain({R, M}), nullptr);
        ASSERT_EQ(length(merged), 1) << c.what;
        EXPECT_EQ(merged, R) << c.what;
        EXPECT_EQ(merged->before_cont, c.before) << c.what;
        EXPECT_EQ(merged->after_cont, c.after) << c.what;
        EXPECT_EQ(merged->tangency_kind, c.tan) << c.what;
        EXPECT_EQ(merged->in_coedge, c.at.in) << c.what;
        EXPECT_EQ(merged->out_coedge, c.at.out) << c.what;
        EXPECT_EQ(merged->after_ef_int, leaving) << c.what;
        delete_ff_int_list(merged);
    }
    int const ff0 = face_face_ints_in_use();
    // The smooth corner lies in the middle of a straight run, (0, 0) to (2, 0), so neither the
    // convex nor the concave rule can settle records that disagree on both sides. The record at
    // 5.0 is outside the group; the count below shows that it is freed as well.
    face_face_int *list = chain({record(2.0, smooth.in, 1.0, smooth.v, out, in, none),
                                 record(2.0, smooth.out, 0.0, smooth.v, in, out, none),
                                 record(5.0, smooth.out, 0.5, nullptr, in, out, none)});
    EXPECT_EQ(raised_by([&] { merge_ff_list(list, nullptr); }), GRAZING_VERT_SMOOTH);
    EXPECT_EQ(face_face_ints_in_use(), ff0);
    in_board([&] {
        lose_polygon_face(square);
        lose_polygon_face(ell);
        lose_polygon_face(kinked);
    });
}

TEST_F(MergeFf, CornerTests) {
    polygon_face square;
    in_board([&] {
        square = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    });
    // The loop turns left at (1, 0) and the face is on the left of its coedges, so the corner is
    // convex.
    EXPECT_EQ(test_face_vertex(square.coedges[0], square.coedges[1]), convexity_convex);
    // The second coedge may be null; the answer is the same as with the coedge that follows in the
    // loop.
    EXPECT_EQ(test_face_vertex(square.coedges[0], nullptr), convexity_convex);
    // Straight edges have no curvature: a turn back is a cusp.
    EXPECT_EQ(test_face_cusp(square.coedges[0], square.coedges[1]), convexity_cusp);
    // Reversing the face's sense puts the face on the other side of the same loop, so the same
    // turn becomes concave. The coedges are not touched.
    in_board([&] { square.face->set_sense(1); });
    EXPECT_EQ(test_face_vertex(square.coedges[0], square.coedges[1]), convexity_concave);
    EXPECT_STREQ(convexity_name(convexity_smooth), "smooth");
    in_board([&] { lose_polygon_face(square); });
}

TEST_F(MergeFf, CoincidentGroupsWithoutBodyVertex) {
    int const in = cont_in, on = cont_on, out = cont_out;
    {
        // With no vertex there is no corner to consult, and the better side wins: in beats out
        // before the point, on beats out after it. The second record has both, so it alone stays,
        // although it is not the head of the chain.
        face_face_int *a = record(3.0, nullptr, 0, nullptr, out, out, tan_none);
        face_face_int *b = record(3.0, nullptr, 0, nullptr, in, on, tan_none);
        face_face_int *merged = merge_ff_list(chain({a, b}), nullptr);
        ASSERT_EQ(length(merged), 1);
        EXPECT_EQ(merged, b);
        delete_ff_int_list(merged);
    }
    {
        // The best before and the best after are different records: both stay, in order.
        face_face_int *a = record(3.0, nullptr, 0, nullptr, in, out, tan_none);
        face_face_int *b = record(3.0, nullptr, 0, nullptr, out, in, tan_none);
        // Out on both sides, this one has nothing better to offer than the other two and is
        // dropped.
        face_face_int *c = record(3.0, nullptr, 0, nullptr, out, out, tan_none);
        face_face_int *merged = merge_ff_list(chain({a, b, c}), nullptr);
        ASSERT_EQ(length(merged), 2);
        EXPECT_EQ(merged, a);
        EXPECT_EQ(merged->next, b);
        delete_ff_int_list(merged);
    }
    // In the first two rows the records agree on one side and contradict each other on the other,
    // in against out. In the last two all sides are in, so only the order or the vertices can be
    // the cause.
    struct Raise {
        char const *what;
        int code;
        int before1, after1, before2, after2;
        // Curve parameter of the group's second record. The first is fixed at 3.0, so 2.0 runs
        // backwards while 3.0 makes them coincide.
        double t2;
        bool other_vertex;
    } const raises[] = {
        {"out-in with in-in", CONT_CRUMBLE, out, in, in, in, 3.0, false},
        {"in-out with in-in", CONT_CRUMBLE, in, out, in, in, 3.0, false},
        {"a group out of order", TOLERANCE_CRUMBLE, in, in, in, in, 2.0, false},
        {"different body vertices", BODY_VERTEX_CRUMBLE, in, in, in, in, 3.0, true},
    };
    polygon_face square;
    in_board([&] {
        square = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    });
    for (Raise const &r : raises) {
        int const ff0 = face_face_ints_in_use();
        // The records at 1.0 and 7.0 are not part of the group in error. They are there so that
        // the count after the raise proves the whole chain was freed, before and behind the group.
        face_face_int *list = chain({record(1.0, nullptr, 0, nullptr, in, out, tan_none),
                                     record(3.0, nullptr, 0, r.other_vertex ? square.vertices[0] : nullptr, r.before1,
                                            r.after1, tan_none),
                                     record(r.t2, nullptr, 0, r.other_vertex ? square.vertices[1] : nullptr, r.before2,
                                            r.after2, tan_none),
                                     record(7.0, nullptr, 0, nullptr, out, in, tan_none)});
        EXPECT_EQ(raised_by([&] { merge_ff_list(list, nullptr); }), r.code) << r.what;
        EXPECT_EQ(face_face_ints_in_use(), ff0) << r.what;
    }
    in_board([&] { lose_polygon_face(square); });
}

// A crossing met just beyond a corner is not put on the corner's vertex, while the other edge's
// crossing there is: the two are one point of the curve, merged at the vertex as two records on
// it would be. Only a record on an edge that ends at the vertex joins it.
TEST_F(MergeFf, ARecordWithoutVertexJoinsTheCornerOfItsEdge) {
    polygon_face square;
    in_board([&] {
        square = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    });
    // The convex corner (1, 0): coedge 0 arrives, coedge 1 leaves; coedge 2 misses it.
    VERTEX *const v = square.vertices[1];
    int const in = cont_in, out = cont_out;
    struct Case {
        char const *what;
        COEDGE *first, *second;
        // Edge parameters run from 0 to 1 here, so -1e-6 is just before the start of the leaving
        // edge and 1 + 1e-6 just past the end of the arriving one.
        double first_param, second_param;
        VERTEX *first_vertex, *second_vertex;
        int code;  // 0: merged into one record across the corner
    } const cases[] = {
        {"the leaving crossing just beyond the corner", square.coedges[0], square.coedges[1], 1.0, -1e-6, v, nullptr, 0},
        {"the arriving crossing just beyond the corner", square.coedges[0], square.coedges[1], 1.0 + 1e-6, 0.0,
         nullptr, v, 0},
        {"a crossing on an edge away from the vertex", square.coedges[0], square.coedges[2], 1.0, 0.0, v, nullptr,
         BODY_VERTEX_CRUMBLE},
    };
    for (Case const &c : cases) {
        int const ff0 = face_face_ints_in_use();
        face_face_int *R = record(2.0, c.first, c.first_param, c.first_vertex, out, in, tan_none);
        // The curve parameters differ by 1e-12 and still count as one point: the first two rows
        // merge, and the third is refused for its vertices instead of being left as two records.
        face_face_int *M = record(2.0 + 1e-12, c.second, c.second_param, c.second_vertex, in, out, tan_none);
        face_face_int *merged = nullptr;
        EXPECT_EQ(raised_by([&] { merged = merge_ff_list(chain({R, M}), nullptr); }), c.code) << c.what;
        // After a raise the chain is already freed and merged is still null, so there is a list to
        // delete only on success. The count below must hold either way.
        if (c.code == 0) {
            ASSERT_EQ(length(merged), 1) << c.what;
            EXPECT_EQ(merged, R) << c.what;
            EXPECT_EQ(merged->in_coedge, c.first) << c.what;
            EXPECT_EQ(merged->out_coedge, c.second) << c.what;
            // Crossing at a convex corner: out on both sides.
            EXPECT_EQ(merged->before_cont, out) << c.what;
            EXPECT_EQ(merged->after_cont, out) << c.what;
            delete_ff_int_list(merged);
        }
        EXPECT_EQ(face_face_ints_in_use(), ff0) << c.what;
    }
    in_board([&] { lose_polygon_face(square); });
}

TEST_F(MergeFf, ClosedCurveMergesAcrossTheSeam) {
    // The curve is passed to the merge below because a seam exists only on a closed curve; with a
    // null curve the first and last records would have nothing to tie them together.
    surf_surf_int *circle =
        new surf_surf_int(new ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0), nullptr, nullptr, nullptr);
    double const period = 6.2831853071796;
    interval const range = circle->int_curve->param_range();
    ASSERT_TRUE(range.finite());
    double const end = range.end_pt(), start = range.start_pt();
    face_face_int *first = record(start, nullptr, 0, nullptr, cont_out, cont_in, tan_none);
    face_face_int *middle = record(start + 3.0, nullptr, 0, nullptr, cont_in, cont_out, tan_none);
    // One period earlier this lies at start - 1e-7, next to the first record, and both go from out
    // to in. The merge moves it there, drops the first record and makes this one the head, so the
    // list still ascends: start - 1e-7, then start + 3.
    face_face_int *late = record(end - 1e-7, nullptr, 0, nullptr, cont_out, cont_in, tan_none);
    face_face_int *merged = merge_ff_list(chain({first, middle, late}), circle);
    ASSERT_EQ(length(merged), 2);
    EXPECT_EQ(merged, late);
    EXPECT_NEAR(merged->param, start - 1e-7, 1e-12);
    EXPECT_EQ(merged->next, middle);
    // Shows that the range is one full turn, which is what makes start - 1e-7 the shifted
    // parameter expected above.
    EXPECT_NEAR(end - start, period, 1e-12);
    delete_ff_int_list(merged);
    delete circle;
}

TEST_F(MergeFf, EndsOfTheCurveAreOut) {
    surf_surf_int *line = line_record();
    // All three records say in on both sides. Before its start and after its end there is no
    // curve, so the outer side of a record at an end must become out, while the one at 4.0 is left
    // as it is.
    face_face_int *near_start = record(5e-11, nullptr, 0, nullptr, cont_in, cont_in, tan_none);
    face_face_int *inside = record(4.0, nullptr, 0, nullptr, cont_in, cont_in, tan_none);
    face_face_int *near_end = record(10.0 - 5e-11, nullptr, 0, nullptr, cont_in, cont_in, tan_none);
    face_face_int *merged = merge_ff_list(chain({near_start, inside, near_end}), line);
    ASSERT_EQ(length(merged), 3);
    // The original pointers are still good here because the three records all survived, as the
    // length check established.
    EXPECT_EQ(near_start->before_cont, cont_out);
    EXPECT_EQ(near_start->after_cont, cont_in);
    EXPECT_EQ(inside->before_cont, cont_in);
    EXPECT_EQ(near_end->after_cont, cont_out);
    EXPECT_EQ(near_end->before_cont, cont_in);
    delete_ff_int_list(merged);
    // Beyond resnor of the start the record keeps its side.
    face_face_int *apart = record(1e-6, nullptr, 0, nullptr, cont_in, cont_in, tan_none);
    merged = merge_ff_list(apart, line);
    EXPECT_EQ(merged->before_cont, cont_in);
    delete_ff_int_list(merged);
    // An empty list stays empty, even with a curve that has ends.
    EXPECT_EQ(merge_ff_list(nullptr, line), nullptr);
    delete line;
}

TEST_F(MergeFf, CurveTolerance) {
    surf_surf_int *line = new surf_surf_int(new straight(position(0, 0, 0), x_axis, 0.5), nullptr, nullptr, nullptr);
    // With a scale of 0.5 a parameter step of 1 covers a length of 0.5, so the distance resabs
    // becomes a parameter tolerance twice as large. Without a curve there is no speed to divide
    // by, and resnor is used.
    EXPECT_NEAR(ff_curve_tol(line, 1.0), resabs / 0.5, 1e-18);
    EXPECT_EQ(ff_curve_tol(nullptr, 1.0), resnor);
    delete line;
}

TEST_F(MergeFf, ExpandWithoutFaceIntersections) {
    // Made without ef(), so that the test frees the record itself and TearDown does not free it
    // again.
    edge_face_int *e = new edge_face_int(nullptr, nullptr, new curve_surf_int(nullptr, position(0, 0, 0), 0.0, cur_surf_outside));
    e->cs_int->fuzzy = 1;
    // The head is passed by reference and may be replaced, so a separate variable keeps the
    // original record for comparison.
    edge_face_int *list = e;
    EXPECT_EQ(expand_ef_int_list(list, nullptr), 0);
    EXPECT_EQ(list, e);
    EXPECT_EQ(list->next, nullptr);
    delete e;
}

TEST_F(MergeFf, ExpandAddsRecordsToFuzzyGroups) {
    polygon_face square;
    in_board([&] {
        square = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    });
    EDGE *edge = square.edges[0];  // along x from 0 to 1, parameter the distance
    // The fuzzy stretch is 0.2 to 0.6 with the group's own record at 0.4; the plain record that
    // follows at 0.8 is not fuzzy and must stay untouched.
    auto *cs = new curve_surf_int(nullptr, position(0.4, 0, 0), 0.4, cur_surf_unknown);
    cs->fuzzy = 1;
    cs->low_param = 0.2;
    cs->high_param = 0.6;
    edge_face_int *group = new edge_face_int(nullptr, edge, cs);
    edge_face_int *plain =
        new edge_face_int(nullptr, edge, new curve_surf_int(nullptr, position(0.8, 0, 0), 0.8, cur_surf_inside));
    group->next = plain;
    // On the edge in the stretch (twice), at the group's own point, beyond the stretch, off the edge.
    face_face_int *ffs = chain({new face_face_int(), new face_face_int(), new face_face_int(), new face_face_int(),
                                new face_face_int()});
    // Only the first point earns a record. The second repeats it, 0.4 has one already, 0.9 is past
    // the stretch's end at 0.6, and (0.5, 1) has a parameter within the stretch but lies a
    // distance of 1 from the edge.
    position const points[] = {position(0.3, 0, 0), position(0.3, 0, 0), position(0.4, 0, 0), position(0.9, 0, 0),
                               position(0.5, 1, 0)};
    int i = 0;
    for (face_face_int *f = ffs; f; f = f->next)
        f->int_point = points[i++];
    edge_face_int *list = group;
    EXPECT_EQ(expand_ef_int_list(list, ffs), 1);
    // The new record at 0.3 goes in front of the group at 0.4, keeping the parameters ascending,
    // so the head changes.
    ASSERT_NE(list, group);
    EXPECT_NEAR((double)list->param, 0.3, 1e-12);
    EXPECT_EQ(list->int_point.x(), 0.3);
    EXPECT_EQ(list->edge, edge);
    // The new record has a curve-surface record of its own and does not share the group's.
    ASSERT_NE(list->cs_int, cs);
    EXPECT_EQ(list->cs_int->next, nullptr);
    EXPECT_EQ(list->next, group);
    EXPECT_EQ(group->next, plain);
    EXPECT_EQ(plain->next, nullptr);
    // Asked again, the point has its record.
    EXPECT_EQ(expand_ef_int_list(list, ffs), 0);
    // The new head reaches the group and the plain record too, so this one call frees all three.
    delete_ef_int_list(list);
    delete_ff_int_list(ffs);
    in_board([&] { lose_polygon_face(square); });
}

}  // namespace
