/*
 * Exercises the way from a loop of edges and a cutting surface to a merged list of face records.
 * int_cur_sur meets an edge with the surface, make_ef_int_list groups the hits into edge records,
 * edge_ff_int turns those into face records along the intersection curve, and merge_ff_list joins
 * the ones at one point; int_face_surf and int_loop_surf go the whole way and leave the list in a
 * header. The tests share a square face and counts of live records, which must be back at their
 * starting values when a test ends. Walks along coedges and loops whose links never lead back to
 * the start are covered too.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/kerndata/makeint/merge_ff.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"
#include "tests/support/raising_poll.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace makeint_test;

// A line record in the plane z = 0 through root along dir; terms at the given parameters
// when asked.
surf_surf_int *line(position const &root, unit_vector const &dir, double const *start = nullptr,
                    double const *end = nullptr) {
    // The direction has unit length, so a parameter is the distance from root. From (1, -5, 0)
    // along y, the square's sides y = 0 and y = 2 are met at 5 and 7.
    straight *s = new straight(root, dir);
    // A null start or end leaves that side of the record without a term; the parameters come as
    // pointers so that 0.0 can still be asked for.
    surf_surf_term *a = start ? new surf_surf_term(s->eval_position(*start)) : nullptr;
    surf_surf_term *b = end ? new surf_surf_term(s->eval_position(*end)) : nullptr;
    return new surf_surf_int(s, nullptr, a, b);
}

// Counts the records of a list; null counts as 0.
int length(face_face_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// Gives each test a fresh square and notes how many edge and face records are live at that moment.
// TearDown compares the counts again, so a test that keeps a record fails even if its own checks
// pass. Entities are made and lost inside in_board.
class FaceSurf : public CrossingsTest {
protected:
    polygon_face square;  // [0, 2]² in z = 0, anticlockwise about +z
    int ef_base = 0, ff_base = 0;

    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            square = make_polygon_face({position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)});
        });
        // Read after the square is made, so the baseline belongs to the test body alone.
        ef_base = edge_face_ints_in_use();
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(edge_face_ints_in_use(), ef_base) << "edge records left";
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "face records left";
        in_board([&] { lose_polygon_face(square); });
        CrossingsTest::TearDown();
    }
};

// One expected face record: its parameter on the curve, its point, and where the curve lies
// relative to the face just before and just after that point.
struct record_want {
    double param;
    position at;
    int before, after;
};

TEST_F(FaceSurf, OneLoopCutAcrossAndAlong) {
    double const zero = 0.0, half = 0.5, one_and_half = 1.5;
    struct Case {
        char const *what;
        plane cut;
        // Made with new in the table and deleted at the end of the row's turn in the loop.
        surf_surf_int *curve;
        std::vector<record_want> want;
        int tangency;  // of every record, or -1: not checked
    } const cases[] = {
        {"across the middle: entering then leaving", plane(position(1, 0, 0), x_axis),
         line(position(1, -5, 0), y_axis), {{5, position(1, 0, 0), cont_out, cont_in}, {7, position(1, 2, 0), cont_in, cont_out}}, -1},
        {"through two corners: one record at each", plane(position(0, 0, 0), normalise(vector(1, -1, 0))),
         line(position(0, 0, 0), normalise(vector(1, 1, 0))),
         {{0, position(0, 0, 0), cont_out, cont_in}, {sqrt(8.0), position(2, 2, 0), cont_in, cont_out}}, -1},
        {"starting on an edge: a record at exactly the start", plane(position(1, 0, 0), x_axis),
         line(position(1, 0, 0), y_axis, &zero), {{0, position(1, 0, 0), cont_out, cont_in}, {2, position(1, 2, 0), cont_in, cont_out}}, -1},
        {"along an edge: on the boundary beyond both ends", plane(position(0, 0, 0), y_axis),
         line(position(0, 0, 0), x_axis, &half, &one_and_half),
         {{-0.5, position(-0.5, 0, 0), cont_on, cont_on}, {2.5, position(2.5, 0, 0), cont_on, cont_on}}, tan_tangent},
    };
    for (Case const &c : cases) {
        // Each row needs an empty header: int_loop_surf raises an error when it is handed one that
        // already holds records.
        ff_header header;
        int_face_surf(square.face, NULL_REF, c.cut, c.curve, &header);
        // A wrong count does not stop the test, so the list and the curve below are still freed.
        EXPECT_EQ(length(header.ff_list), (int)c.want.size()) << c.what;
        face_face_int const *f = header.ff_list;
        for (record_want const &w : c.want) {
            // A list shorter than expected has already been reported by the count; stop before
            // reading through null.
            if (f == nullptr)
                break;
            EXPECT_NEAR(f->param, w.param, 1e-9) << c.what;
            EXPECT_LT((f->int_point - w.at).len(), 1e-9) << c.what;
            EXPECT_EQ(f->before_cont, w.before) << c.what << " at " << w.param;
            EXPECT_EQ(f->after_cont, w.after) << c.what << " at " << w.param;
            EXPECT_EQ(f->before_ef_int, nullptr) << c.what << ": no edge record is left to point at";
            if (c.tangency >= 0) {
                EXPECT_EQ(f->tangency_kind, c.tangency) << c.what;
            }
            f = f->next;
        }
        // Only the row that starts on an edge has a start term and no end term. Its first record
        // must carry the start parameter bit for bit, where the other checks allow 1e-9.
        if (c.curve->start_term && !c.curve->end_term && header.ff_list) {
            EXPECT_EQ(header.ff_list->param, c.curve->start_param) << c.what << ": exactly, not within tolerance";
        }
        delete_ff_int_list(header.ff_list);
        delete c.curve;
    }
}

// The edge records put their ends on the vertices by exact comparison: the intersector must
// give a point met at a bound at exactly that bound's parameter.
TEST_F(FaceSurf, AnEdgeMetAtItsEndIsMetAtExactlyItsEndParameter) {
    struct Case {
        char const *what;
        position start, end;
        plane cut;
    } const cases[] = {
        {"end", position(0.1, 0, 0), position(2.3, 0, 0), plane(position(2.3, 0, 0), x_axis)},
        {"start", position(0.1, 0, 0), position(2.3, 0, 0), plane(position(0.1, 0, 0), normalise(vector(1, 1, 0)))},
    };
    for (Case const &c : cases) {
        // 0.1 and 2.3 have no exact binary form, so a parameter worked out afresh from the meeting
        // point could differ in its last bits from the one given as the bound. That is why both
        // bounds come from param() and the comparison below is exact.
        straight const s(c.start, normalise(c.end - c.start));
        double const t0 = s.param(c.start), t1 = s.param(c.end);
        // The bounds take the addresses of the end points, which live in the table for as long as
        // they are used.
        curve_bounds bounds(&c.start, t0, &c.end, t1);
        curve_surf_int *cs = int_cur_sur(s, c.cut, bounds);
        ASSERT_NE(cs, nullptr) << c.what;
        EXPECT_EQ(cs->next, nullptr) << c.what;
        // The row's plane is rooted at one of the two ends, written with the same literals, so a
        // distance of exactly zero tells which bound to expect.
        EXPECT_EQ(cs->param, (c.cut.root_point - c.end).len() == 0.0 ? t1 : t0) << c.what;
        while (cs) {
            // The next record is read before the current one is deleted.
            curve_surf_int *n = cs->next;
            delete cs;
            cs = n;
        }
    }
}

TEST_F(FaceSurf, AnIsolatedPointAtAVertexLoopLiesOnTheBoundary) {
    LOOP *dot = nullptr;
    VERTEX *v = nullptr;
    EDGE *e = nullptr;
    in_board([&] {
        v = new VERTEX(new APOINT(position(1, 1, 0)));
        // An edge without a curve that starts and ends at the same vertex: the loop is a single
        // point.
        e = new EDGE(v, v, nullptr, 0);
        COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
        // The coedge is its own neighbour both ways, which closes a loop of one.
        c->set_next(c);
        c->set_previous(c);
        dot = new LOOP(c, nullptr);
    });
    // The intersection is a point too, at the same place as the vertex.
    surf_surf_int *ci = new surf_surf_int(position(1, 1, 0), nullptr);
    ff_header header;
    int_loop_surf(dot, NULL_REF, plane(position(1, 0, 0), x_axis), ci, &header, NULL_REF, 0);
    ASSERT_NE(header.ff_list, nullptr);
    // On the boundary, except that merging puts the curve out beyond its own ends.
    for (face_face_int const *f = header.ff_list; f; f = f->next) {
        // With two records the sides read out - on, then on - out: the outer side of the first and
        // of the last lies beyond the curve, and what is between them is on the boundary.
        EXPECT_EQ(f->before_cont, f == header.ff_list ? cont_out : cont_on);
        EXPECT_EQ(f->after_cont, f->next == nullptr ? cont_out : cont_on);
        EXPECT_EQ(f->tangency_kind, tan_tangent);
    }
    EXPECT_EQ(length(header.ff_list), 2) << "at the start term and at the end term";
    delete_ff_int_list(header.ff_list);
    delete ci;
    in_board([&] {
        // The coedge is unlinked from itself before it is lost; the loop, the edge and the vertex
        // follow.
        COEDGE *c = dot->start();
        c->set_next(nullptr);
        c->set_previous(nullptr);
        c->lose();
        dot->lose();
        e->lose();
        v->lose();
    });
}

TEST_F(FaceSurf, TracingTheRawListKeepsItsRecords) {
    surf_surf_int *ci = line(position(1, -5, 0), y_axis);
    plane const cut(position(1, 0, 0), x_axis);
    ff_header header;
    captured_text out;
    // The debug file and the trace level are global, so the file is saved here and both are set
    // back before the results are checked.
    FILE *const saved = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    makeint_module_header.level = 35;
    int_face_surf(square.face, NULL_REF, cut, ci, &header);
    makeint_module_header.level = 0;
    set_debug_file_ptr(saved);
    EXPECT_NE(out.text().find("raw list"), std::string::npos);
    EXPECT_NE(out.text().find("Intersection list:"), std::string::npos);
    // Printing the list must not use it up: the line still enters at y = 0 and leaves at y = 2.
    EXPECT_EQ(length(header.ff_list), 2) << "the merge still sees every record";
    delete_ff_int_list(header.ff_list);
    delete ci;
}

// The raw records of one coedge on the curve, as int_loop_surf makes them before merging.
face_face_int *raw_records(COEDGE *c, surface const &sf, surf_surf_int *ci, edge_face_int *&efs) {
    EDGE *e = c->edge();
    position const sp = e->start_pos(), ep = e->end_pos();
    // The bounds are given pointers to sp and ep, so both must stay alive until the calls below
    // are done.
    curve_bounds bounds(&sp, e->start_param(), &ep, e->end_param());
    curve_surf_int *cs = int_cur_sur(e->geometry()->equation(), sf, bounds);
    // The hits pass into the edge records, which own them from here on; nothing in this function
    // frees cs.
    efs = make_ef_int_list(cs, e, bounds);
    ff_header h;
    // The call hands back the list of edge records, and efs must take that value. The face records
    // point into it, so the caller gets both lists and frees the face records first.
    efs = edge_ff_int(efs, c, NULL_REF, ci, &h, 0, NULL_REF);
    return h.ff_list;
}

TEST_F(FaceSurf, ACurveThroughAVertexHasOneRecordPerCoedgeUntilMerged) {
    plane const cut(position(0, 0, 0), normalise(vector(1, -1, 0)));
    surf_surf_int *ci = line(position(0, 0, 0), normalise(vector(1, 1, 0)));
    VERTEX *v = square.vertices[0];
    // Vertex 0 is the corner (0, 0, 0): coedge 3 ends there and coedge 0 starts there, so each
    // finds the same point by itself.
    COEDGE *arriving = square.coedges[3], *leaving = square.coedges[0];
    edge_face_int *ef_in = nullptr, *ef_out = nullptr;
    face_face_int *in = raw_records(arriving, cut, ci, ef_in);
    face_face_int *out = raw_records(leaving, cut, ci, ef_out);
    ASSERT_EQ(length(in), 1);
    ASSERT_EQ(length(out), 1);
    EXPECT_EQ(in->in_coedge, arriving);
    EXPECT_EQ(out->in_coedge, leaving);
    EXPECT_EQ(in->before_ef_int->body_vertex, v);
    EXPECT_EQ(out->before_ef_int->body_vertex, v);
    // The two lists of one are joined by hand, as the merge takes a single list.
    in->next = out;
    // The merge takes the list over. Only what it returns may be used or deleted afterwards, not
    // in or out.
    face_face_int *merged = merge_ff_list(in, ci);
    ASSERT_EQ(length(merged), 1);
    // One record now speaks for both coedges: the curve comes from outside the square, and at the
    // corner the face lies between the arriving and the leaving coedge.
    EXPECT_EQ(merged->in_coedge, arriving);
    EXPECT_EQ(merged->out_coedge, leaving);
    EXPECT_EQ(merged->before_cont, cont_out);
    EXPECT_EQ(merged->after_cont, cont_in);
    delete_ff_int_list(merged);
    delete_ef_int_list(ef_in);
    delete_ef_int_list(ef_out);
    delete ci;
}

TEST_F(FaceSurf, EdgeRecordsGroupByPointAndParameter) {
    EDGE *e = square.edges[0];
    position const a(0, 0, 0), b(2, 0, 0);
    // The range is 0 to 2, so half of it is 1.0: hits at one point but 1.5 or 2.0 apart in
    // parameter stay separate, while 0 and 0.5e-6 become one record.
    curve_bounds const bounds(&a, 0.0, &b, 2.0);
    struct Case {
        char const *what;
        std::vector<double> params;  // every record at a
        int records;
        // Whether the first record sits on the edge's start vertex and the last on its end vertex.
        // A hit at 1.5 is at neither bound and gets no end vertex, although its point is that of
        // the start.
        bool first_on_start, last_on_end;
    } const cases[] = {
        {"the two ends of a closed edge stay two", {0.0, 2.0}, 2, true, true},
        {"one point met twice is one record", {0.0, 0.5e-6}, 1, true, false},
        {"apart by more than half the range", {0.0, 1.5}, 2, true, false},
    };
    for (Case const &c : cases) {
        curve_surf_int *list = nullptr;
        // Each new hit goes in front of the list, so going backwards through the parameters leaves
        // them in ascending order. The test comes before the decrement because size_t cannot go
        // below zero.
        for (size_t i = c.params.size(); i-- > 0;)
            list = new curve_surf_int(list, a, c.params[i], cur_surf_inside);
        edge_face_int *efs = make_ef_int_list(list, e, bounds);
        int n = 0;
        edge_face_int *last = nullptr;
        for (edge_face_int *f = efs; f; f = f->next, ++n)
            last = f;
        EXPECT_EQ(n, c.records) << c.what;
        EXPECT_EQ(efs->body_vertex == e->start(), c.first_on_start) << c.what;
        EXPECT_EQ(last->body_vertex == e->end(), c.last_on_end) << c.what;
        if (c.first_on_start) {
            EXPECT_EQ((double)efs->param, 0.0) << c.what;
        }
        delete_ef_int_list(efs);
    }
}

TEST_F(FaceSurf, HeadersHoldingRecordsRaiseAndAreLeftAlone) {
    int const multi = obri_test::error_number("intersct/kerndata/makeint", "MULTI_CALL");
    // raised_by gives 0 when nothing was raised, so an error number of 0 would let a call that
    // succeeds pass for one that fails.
    ASSERT_NE(multi, 0);
    surf_surf_int *ci = line(position(1, -5, 0), y_axis);
    // The first header is empty and the record hangs on the second, so the check for leftover
    // records has to follow the chain of headers.
    ff_header second, first(&second);
    face_face_int *held = new face_face_int();
    // An arbitrary mark, to show afterwards that the record was not written to.
    held->param = 42.0;
    second.ff_list = held;
    plane const cut(position(1, 0, 0), x_axis);
    EXPECT_EQ(raised_by([&] { int_loop_surf(square.face->loop(), NULL_REF, cut, ci, &first, NULL_REF, 1); }),
              multi);
    EXPECT_EQ(first.ff_list, nullptr);
    EXPECT_EQ(second.ff_list, held);
    EXPECT_EQ(held->next, nullptr);
    EXPECT_EQ(held->param, 42.0);
    // The extra record is held, which is still the test's own and is deleted below.
    EXPECT_EQ(face_face_ints_in_use(), ff_base + 1);
    delete held;
    delete ci;
}

// The later phases of the three polls put a check in the clean-up of a crossing of the cut, or
// at the making of the record after it.
TEST_F(FaceSurf, AnErrorPartWayLeavesTheHeadersEmptyAndFreesEverything) {
    surf_surf_int *ci = line(position(1, -5, 0), y_axis);
    plane const cut(position(1, 0, 0), x_axis);
    obri_test::poll_phase const phases[] = {{}, {1000, 0, 0}, {0, 0, 1000}, {997, 0, 0}};
    for (obri_test::poll_phase const &ph : phases) {
        int raised = 0, tries = 0;
        // Each turn lets the work run to a later check before the error comes, until a run
        // finishes without one. The first errors hit early steps and later ones find more records
        // already built.
        for (int n = 1; n < 400; ++n) {
            ff_header header;
            int error = 0;
            // Taken anew for each run, so that a record lost in one run is reported there and not
            // again in those after it.
            int const before = check_free_lists();
            {
                // The inner block ends the injection before the counts are read and the list is
                // freed.
                obri_test::poll_injection inject(ph);
                obri_test::checks_left = n;
                error = raised_by([&] { int_loop_surf(square.face->loop(), NULL_REF, cut, ci, &header, NULL_REF, 1); });
            }
            ++tries;
            if (error == 0) {
                EXPECT_EQ(length(header.ff_list), 2) << n;
                delete_ff_int_list(header.ff_list);
                break;
            }
            ++raised;
            // After an error the header must be empty: the records of the unfinished list have
            // been freed, so a pointer left there would dangle.
            EXPECT_EQ(header.ff_list, nullptr) << n;
            EXPECT_EQ(edge_face_ints_in_use(), ef_base) << n;
            EXPECT_EQ(face_face_ints_in_use(), ff_base) << n;
            EXPECT_EQ(check_free_lists(), before) << "phase " << ph.curve << " " << ph.free_list << ", check " << n;
        }
        EXPECT_GT(raised, 1) << "the error came at several places";
        EXPECT_LT(tries, 400) << "the work ran through in the end";
    }
    delete ci;
}

// A six-shaped chain: a tail of two coedges running into a ring of three that never returns
// to the first.
TEST_F(FaceSurf, TheCoedgeWalkStopsOnAChainThatNeverComesBack) {
    // The same five coedges serve all the rows; a row only changes how they are linked.
    COEDGE *c[5];
    in_board([&] {
        for (COEDGE *&k : c)
            k = new COEDGE();
    });
    struct Case {
        char const *what;
        std::vector<std::pair<int, int>> links;
        // The number of different coedges met, the start included. In the last row the walk from 1
        // meets 1, 2, 3 and 4, then would come back to 3, so it gives 4.
        int from;
        int want;
    } const cases[] = {
        {"six-shaped", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 2}}, 0, 5},
        {"a ring", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, 0, 5},
        {"an open chain", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0, 5},
        {"a coedge on itself", {{0, 0}}, 0, 1},
        {"into a ring of two from the tail", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 3}}, 1, 4},
    };
    for (Case const &k : cases) {
        in_board([&] {
            // The links of the row before are cleared first, as a row sets only the ones it names.
            for (COEDGE *x : c)
                x->set_next(nullptr);
            for (auto const &l : k.links)
                c[l.first]->set_next(c[l.second]);
        });
        EXPECT_EQ(reachable_coedges(c[k.from]), k.want) << k.what;
        std::vector<COEDGE *> met;
        // The limit of 100 turns a walk that does not stop into a failed count instead of a test
        // that hangs.
        for (coedge_walk w(c[k.from]); !w.done() && met.size() < 100; w.advance())
            met.push_back(w.current());
        EXPECT_EQ((int)met.size(), k.want) << k.what;
        for (size_t i = 0; i < met.size(); ++i)
            for (size_t j = i + 1; j < met.size(); ++j)
                EXPECT_NE(met[i], met[j]) << k.what << ": each coedge once";
    }
    EXPECT_EQ(reachable_coedges(nullptr), 0);
    // Loops of a face chained into a ring that misses the first.
    LOOP *l[3];
    // Linked 0 to 1 to 2 and back to 1: waiting for loop 0 to come round again would never end,
    // yet three loops are reachable.
    in_board([&] {
        for (LOOP *&k : l)
            k = new LOOP(nullptr, nullptr);
        l[0]->set_next(l[1]);
        l[1]->set_next(l[2]);
        l[2]->set_next(l[1]);
    });
    EXPECT_EQ(reachable_loops(l[0]), 3);
    // The links are cleared on all the loops before the first is lost, so none is lost while
    // another still points to it. The coedges are treated the same way below.
    in_board([&] {
        for (LOOP *k : l)
            k->set_next(nullptr);
        for (LOOP *k : l)
            k->lose();
    });
    in_board([&] {
        for (COEDGE *x : c)
            x->set_next(nullptr);
        for (COEDGE *x : c)
            x->lose();
    });
}

}  // namespace
