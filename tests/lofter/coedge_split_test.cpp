#include <gtest/gtest.h>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// A wire body of one straight edge from (0,0,0) to (4,0,0): its curve along +x (curve sense 0)
// or along -x (1), its coedge with the edge (0) or against it (1).
struct one_line {
    BODY *body;
    COEDGE *coedge;
};

one_line line_wire(int curve_sense, int coedge_sense) {
    VERTEX *a = new_vertex(position(0, 0, 0)), *b = new_vertex(position(4, 0, 0));
    auto *e = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(curve_sense ? -1 : 1, 0, 0)), curve_sense);
    a->add_edge(e);
    b->add_edge(e);
    auto *c = new COEDGE(e, coedge_sense, nullptr, nullptr);
    return {wire_of({c}, false), c};
}

// Two splits of one coedge at a quarter and three quarters of its length, for each pair of
// senses: the walk that follows the pieces goes on when the coedge runs with its edge, which
// also holds on an edge reversed on its curve (where "with its curve" would differ). The
// pieces end up in order, at the right places, with the length kept.
TEST_F(LofterTest, SplitAtRatiosFollowsThePiecesForEverySense) {
    struct sense_case {
        int curve_sense, coedge_sense;
    } const cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (auto const &k : cases) {
        SCOPED_TRACE(testing::Message() << "curve sense " << k.curve_sense << ", coedge sense " << k.coedge_sense);
        trial([&] {
            one_line w = line_wire(k.curve_sense, k.coedge_sense);
            position const from = k.coedge_sense ? position(4, 0, 0) : position(0, 0, 0);
            position const to = k.coedge_sense ? position(0, 0, 0) : position(4, 0, 0);
            COEDGE *list[2] = {w.coedge, w.coedge};
            double ratios[2] = {0.75, 0.25};
            zk_split_coedges_at_ratios(2, list, ratios);
            zk_fixup_wire(zk_wire_of_body(w.body));
            std::vector<COEDGE *> cs = coedges(w.body);
            ASSERT_EQ(cs.size(), 3u);
            double const at[4] = {0.0, 0.25, 0.75, 1.0};
            double total = 0.0;
            for (int i = 0; i < 3; ++i) {
                position const s = from + at[i] * (to - from), f = from + at[i + 1] * (to - from);
                EXPECT_LE(dist(coedge_start_pt(cs[i]), s), resabs) << i;
                EXPECT_LE(dist(coedge_end_pt(cs[i]), f), resabs) << i;
                EXPECT_EQ(cs[i]->sense(), k.coedge_sense);
                total += length_of(cs[i]);
            }
            EXPECT_NEAR(total, 4.0, resabs);
        });
    }
}

// The first coedge of an open wire runs against its edge: the new piece goes before it and
// becomes the wire's first, so the wire still starts where it did.
TEST_F(LofterTest, SplitOfAReversedFirstCoedgeKeepsTheWireStart) {
    trial([&] {
        one_line w = line_wire(0, 1);
        WIRE *wire = zk_wire_of_body(w.body);
        zk_split_coedge(w.coedge, position(1, 0, 0), 1.0);
        EXPECT_NE(wire->coedge(), w.coedge);
        EXPECT_LE(dist(coedge_start_pt(wire->coedge()), position(4, 0, 0)), resabs);
        position s, e;
        zk_find_start_and_end_of_wire(wire, s, e);
        EXPECT_LE(dist(s, position(4, 0, 0)), resabs);
        EXPECT_LE(dist(e, position(0, 0, 0)), resabs);
        EXPECT_EQ(zk_no_coedges_in_wire(wire), 2);
    });
}

// Arc coedges (radius 2 about the origin, a quarter turn) put on an intcurve over [0, 1]:
// forward, the same end vertices in the coedge's direction, still on the circle.
TEST_F(LofterTest, ReparamOfAnArcCoedge) {
    for (int coedge_sense = 0; coedge_sense < 2; ++coedge_sense) {
        SCOPED_TRACE(coedge_sense);
        trial([&] {
            VERTEX *a = new_vertex(position(2, 0, 0)), *b = new_vertex(position(0, 2, 0));
            auto *e = new EDGE(a, b, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 0);
            a->add_edge(e);
            b->add_edge(e);
            auto *c = new COEDGE(e, coedge_sense, nullptr, nullptr);
            wire_of({c}, false);
            VERTEX *start = c->start(), *end = c->end();
            zk_reparam_coedge(c);
            EXPECT_EQ(c->sense(), 0);
            EXPECT_EQ(e->sense(), 0);
            EXPECT_EQ(c->start(), start);
            EXPECT_EQ(c->end(), end);
            ASSERT_NE(e->geometry(), nullptr);
            curve const &k = e->geometry()->equation();
            EXPECT_EQ(k.type(), 11);
            interval const r = e->param_range();
            EXPECT_NEAR(r.start_pt(), 0.0, 1e-12);
            EXPECT_NEAR(r.end_pt(), 1.0, 1e-12);
            EXPECT_LE(dist(k.eval_position(0.0), vertex_pos(start)), resabs);
            EXPECT_LE(dist(k.eval_position(1.0), vertex_pos(end)), resabs);
            for (double t : {0.2, 0.5, 0.8})
                EXPECT_NEAR((k.eval_position(t) - position(0, 0, 0)).len(), 2.0, 1e-5) << t;
            EXPECT_NEAR(zk_coedge_length(c), pi, 1e-5);
        });
    }
}

// Parameters at fractions of arc length on an arc: equal angles.
TEST_F(LofterTest, ParamsAtArcLengthRatios) {
    trial([&] {
        BODY *b = circle(position(0, 0, 0), 3.0);
        double ratios[3] = {0.75, 0.25, 0.5};
        double params[3];
        zk_get_params(coedges(b)[0], ratios, 3, params);
        EXPECT_NEAR(params[0], 0.5 * pi, 1e-9);
        EXPECT_NEAR(params[1], pi, 1e-9);
        EXPECT_NEAR(params[2], 1.5 * pi, 1e-9);
        EXPECT_NEAR(zk_coedge_length(coedges(b)[0]), 6 * pi, 1e-9);
    });
}

}  // namespace
