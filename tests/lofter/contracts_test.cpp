// What the skinning library relies on from buildkit and boolkit, checked through its own
// calls on real sections: the loop make_face_spline puts on a skin through lofter's section
// curves, where boolkit's split puts its new piece, and the one edge zk_make_partners leaves.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "outside/boolkit/partners.h"
#include "outside/boolkit/split_edge.h"
#include "outside/buildkit/face_spline.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

std::vector<COEDGE *> loop_ring(FACE *f) {
    std::vector<COEDGE *> out;
    COEDGE *first = f->loop()->start();
    for (COEDGE *c = first; c; c = c->next() == first ? nullptr : c->next())
        out.push_back(c);
    return out;
}

// The face of one stripe: the sections' coedges at a position, as lofter turns them into
// curves (zk_limited_coedge_curve), on a skin surface at lofter's knots.
FACE *stripe_face(int n, BODY **copies, int pos) {
    std::vector<std::unique_ptr<curve>> held;
    std::vector<curve *> curves;
    for (int j = 0; j < n; ++j) {
        COEDGE *c = coedges(copies[j])[pos];
        held.emplace_back(zk_limited_coedge_curve(c));
        curves.push_back(held.back().get());
    }
    std::vector<double> knots(n);
    zk_compute_avg_knots(n, copies, knots.data());
    spline surf(new skin_spl_sur(0, n, curves.data(), knots.data(), nullptr, nullptr, nullptr));
    return make_face_spline(surf, *curves.front(), *curves.back(), NULL_REF, NULL_REF);
}

// Two open sections: one loop of four coedges, along the first section from its start to its
// end, the side at the ends, the last section backwards, the side at the starts. Sections
// that share their start point leave the start side out.
TEST_F(LofterTest, MakeFaceSplineLoopLayout) {
    struct layout_case {
        char const *name;
        position last_start;
        size_t coedges;
    } const cases[] = {{"four sides", position(0, 0, 2), 4}, {"starts shared", position(0, 0, 0), 3}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            BODY *wires[2] = {polyline({position(0, 0, 0), position(3, 0, 0)}, false),
                              polyline({k.last_start, position(3, 1, 2)}, false)};
            BODY *copies[2] = {nullptr, nullptr};
            zk_make_wires_compatible(2, wires, copies, 0, 0, 1);
            FACE *f = stripe_face(2, copies, 0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->loop()->next(), nullptr);
            std::vector<COEDGE *> ring = loop_ring(f);
            ASSERT_EQ(ring.size(), k.coedges);
            position const a0 = position(0, 0, 0), a1 = position(3, 0, 0), b0 = k.last_start, b1 = position(3, 1, 2);
            EXPECT_LE(dist(coedge_start_pt(ring[0]), a0), resabs);
            EXPECT_LE(dist(coedge_end_pt(ring[0]), a1), resabs);
            EXPECT_LE(dist(coedge_end_pt(ring[1]), b1), resabs);
            EXPECT_LE(dist(coedge_start_pt(ring[2]), b1), resabs);
            EXPECT_LE(dist(coedge_end_pt(ring[2]), b0), resabs);
            if (k.coedges == 4) {
                EXPECT_LE(dist(coedge_start_pt(ring[3]), b0), resabs);
                EXPECT_LE(dist(coedge_end_pt(ring[3]), a0), resabs);
            } else {
                EXPECT_EQ(ring[2]->next(), ring[0]);
            }
            // The first section's coedge follows its curve's points.
            curve *c = zk_limited_coedge_curve(ring[0]);
            EXPECT_LE(dist(c->eval_position(c->param_range().mid_pt()), position(1.5, 0, 0)), resabs);
            delete c;
            drop({copies[0], copies[1]});
        });
    }
}

// Two stripes of two sections of two coedges each: the side at the first stripe's ends and
// the side at the second's starts become partners on one edge.
TEST_F(LofterTest, MakePartnersLeavesOneSharedEdge) {
    trial([&] {
        BODY *wires[2] = {polyline({position(0, 0, 0), position(2, 0, 0), position(4, 0, 0)}, false),
                          polyline({position(0, 1, 2), position(2, 1, 2), position(4, 1, 2)}, false)};
        BODY *copies[2] = {nullptr, nullptr};
        zk_make_wires_compatible(2, wires, copies, 0, 0, 1);
        FACE *f0 = stripe_face(2, copies, 0), *f1 = stripe_face(2, copies, 1);
        ASSERT_NE(f0, nullptr);
        ASSERT_NE(f1, nullptr);
        BODY *body = new BODY(new LUMP(new SHELL(f0, nullptr, nullptr), nullptr));
        f1->set_shell(f0->shell());
        f0->set_next(f1);
        COEDGE *prev_side = loop_ring(f0)[1], *new_side = loop_ring(f1)[3];
        EDGE *kept_one = prev_side->edge(), *kept_other = new_side->edge();
        zk_make_partners(new_side, prev_side, body, 1);
        EXPECT_EQ(new_side->edge(), prev_side->edge());
        EXPECT_TRUE(new_side->edge() == kept_one || new_side->edge() == kept_other);
        EXPECT_EQ(new_side->partner(), prev_side);
        EXPECT_EQ(prev_side->partner(), new_side);
        EXPECT_NE(new_side->sense(), prev_side->sense());
        ENTITY_LIST edges;
        for (FACE *f : {f0, f1})
            for (COEDGE *c : loop_ring(f))
                edges.add(c->edge());
        EXPECT_EQ(edges.count(), 7);
        // The shared edge still runs from (2, 0, 0) to (2, 1, 2).
        EDGE *e = new_side->edge();
        position const s = vertex_pos(e->start()), t = vertex_pos(e->end());
        EXPECT_LE(std::min(dist(s, position(2, 0, 0)), dist(t, position(2, 0, 0))), resabs);
        EXPECT_LE(std::min(dist(s, position(2, 1, 2)), dist(t, position(2, 1, 2))), resabs);
        body->lose();
        drop({copies[0], copies[1]});
    });
}

// boolkit's split through lofter's zk_split_coedge, for each pair of senses: the split edge
// and its coedge keep the piece at the edge's start; the new piece's coedge follows the split
// one when it runs with its edge, precedes it otherwise, whatever the edge's sense on its
// curve. The edge reversed on its curve is where "runs with its curve" would place it wrongly;
// lofter follows the edge's rule.
TEST_F(LofterTest, SplitEdgeAtVertexKeepsTheStartPiece) {
    struct sense_case {
        int curve_sense, coedge_sense;
    } const cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (auto const &k : cases) {
        SCOPED_TRACE(testing::Message() << "curve sense " << k.curve_sense << ", coedge sense " << k.coedge_sense);
        trial([&] {
            VERTEX *a = new_vertex(position(0, 0, 0)), *b = new_vertex(position(4, 0, 0));
            VERTEX *c = new_vertex(position(4, 3, 0));
            auto *line = new STRAIGHT(position(0, 0, 0), unit_vector(k.curve_sense ? -1 : 1, 0, 0));
            auto *e = new EDGE(a, b, line, k.curve_sense);
            a->add_edge(e);
            b->add_edge(e);
            // A closed triangle a-b-c, the split coedge first.
            COEDGE *split = new COEDGE(e, k.coedge_sense, nullptr, nullptr);
            COEDGE *bc = new COEDGE(line_edge(b, c), 0, nullptr, nullptr);
            COEDGE *ca = new COEDGE(line_edge(c, a), 0, nullptr, nullptr);
            if (k.coedge_sense) {
                // Run the triangle the other way round so that the chain stays consistent.
                bc->set_sense(1);
                ca->set_sense(1);
            }
            BODY *body = k.coedge_sense ? wire_of({split, ca, bc}, true) : wire_of({split, bc, ca}, true);
            zk_split_coedge(split, position(1, 0, 0), 1.0);
            EXPECT_LE(dist(vertex_pos(e->start()), position(0, 0, 0)), resabs);
            EXPECT_LE(dist(vertex_pos(e->end()), position(1, 0, 0)), resabs);
            COEDGE *piece = k.coedge_sense ? split->previous() : split->next();
            ASSERT_NE(piece->edge(), e);
            EXPECT_LE(dist(vertex_pos(piece->edge()->start()), position(1, 0, 0)), resabs);
            EXPECT_LE(dist(vertex_pos(piece->edge()->end()), position(4, 0, 0)), resabs);
            EXPECT_EQ(piece->sense(), split->sense());
            EXPECT_EQ(zk_no_coedges_in_wire(body), 4);
            // The walk meets the pieces head to tail.
            for (COEDGE *x : coedges(body))
                EXPECT_LE(dist(coedge_end_pt(x), coedge_start_pt(x->next())), resabs);
            // The wire's first coedge still starts where the wire did.
            position const start = k.coedge_sense ? position(4, 0, 0) : position(0, 0, 0);
            EXPECT_LE(dist(coedge_start_pt(zk_wire_of_body(body)->coedge()), start), resabs);
        });
    }
}

}  // namespace

namespace {

using namespace lofter_test;

// The g1 diagnostic across the shared side of two stripes: flat stripes meet tangentially, a
// stripe bent up along its sections does not.
TEST_F(LofterTest, CheckG1AcrossTwoStripes) {
    struct g1_case {
        char const *name;
        double rise;
        int g1;
    } const cases[] = {{"flat", 0.0, 1}, {"bent", 2.0, 0}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            BODY *wires[2] = {polyline({position(0, 0, 0), position(2, 0, 0), position(4, 0, k.rise)}, false),
                              polyline({position(0, 1, 0), position(2, 1, 0), position(4, 1, k.rise)}, false)};
            BODY *copies[2] = {nullptr, nullptr};
            zk_make_wires_compatible(2, wires, copies, 0, 0, 1);
            FACE *f0 = stripe_face(2, copies, 0), *f1 = stripe_face(2, copies, 1);
            ASSERT_NE(f0, nullptr);
            ASSERT_NE(f1, nullptr);
            EXPECT_EQ(zk_check_g1(loop_ring(f1)[3], loop_ring(f0)[1]), k.g1);
        });
    }
}

// A split that boolkit refuses (a point beyond the coedge's end) comes out of the local
// traps as boolkit's error, with the working arrays freed on the way.
TEST_F(LofterTest, RefusedSplitPassesBoolkitsErrorThrough) {
    trial([&] {
        BODY *b = polyline({position(0, 0, 0), position(4, 0, 0)}, false);
        COEDGE *c = coedges(b)[0];
        COEDGE *list[1] = {c};
        double ratios[1] = {1.5};
        int const err = trapped([&] { zk_split_coedges_at_ratios(1, list, ratios); });
        EXPECT_EQ(err, obri_test::error_number("outside/boolkit", "BOOL_VERTEX_OFF_EDGE"));
        EXPECT_EQ(zk_no_coedges_in_wire(b), 1);
    });
}

}  // namespace
