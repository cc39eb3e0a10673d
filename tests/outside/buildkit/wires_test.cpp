/*
 * Exercises the making, reversing and checking of wire bodies by looking at the coedge links,
 * senses and vertices they leave behind. One group of tests calls api_make_wire and looks at the
 * body or the error number it gives. The other builds chains by hand, some with coedges running
 * the wrong way, passes them to zk_reverse_wire or zk_check_wire, and reads the result back
 * through walk and expect_consistent. Coedges are compared by pointer, so a test sees the same
 * objects relinked and not merely a chain of equal shape.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "tests/outside/buildkit/buildkit_test_support.h"

namespace {

using namespace buildkit_test;

class Wires : public BuildkitTest {};

// The wire's coedges walked by next from its first coedge, which an open end links to itself.
std::vector<COEDGE *> walk(WIRE *w) {
    std::vector<COEDGE *> out;
    ENTITY_LIST seen;
    // An open end stops the walk because its next is itself, already seen; a ring stops on coming
    // back to its first coedge. Looking in the whole list, not just at the first coedge, also ends
    // the walk on raw links that loop partway.
    for (COEDGE *c = w->coedge(); c && seen.lookup(c) < 0; c = c->next()) {
        seen.add(c);
        out.push_back(c);
    }
    return out;
}

// A consistent chain: links both ways, each coedge starting where the one before ends.
void expect_consistent(WIRE *w, bool closed) {
    std::vector<COEDGE *> const cs = walk(w);
    ASSERT_FALSE(cs.empty());
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
        EXPECT_EQ(cs[i + 1]->previous(), cs[i]);
        // Both coedges must share the same VERTEX object; two vertices at one place would not
        // pass.
        EXPECT_EQ(cs[i]->end(), cs[i + 1]->start()) << i;
    }
    if (!closed) {
        EXPECT_EQ(cs.front()->previous(), cs.front());
        EXPECT_EQ(cs.back()->next(), cs.back());
    }
}

// An open wire through the points, edge i stored from point i to i + 1; coedge i runs against
// its edge when flipped[i], and its links are swapped to match (the raw form a wire may take).
struct polyline {
    BODY *body = nullptr;
    WIRE *wire = nullptr;
    std::vector<COEDGE *> c;
    std::vector<VERTEX *> v;
};

// Neighbouring points must differ, since their difference is normalised, and flipped needs an
// entry for each edge, one fewer than the points.
polyline make_polyline(std::vector<position> const &pts, std::vector<int> const &flipped) {
    polyline p;
    for (position const &q : pts)
        p.v.push_back(new VERTEX(new APOINT(q)));
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        EDGE *e = new EDGE(p.v[i], p.v[i + 1], new STRAIGHT(pts[i], normalise(pts[i + 1] - pts[i])), 0);
        // The direction has unit length, so the parameter is the distance from the first point and
        // this range ends exactly at the second vertex.
        e->set_param_range(interval(0.0, (pts[i + 1] - pts[i]).len()));
        p.c.push_back(new COEDGE(e, flipped[i], nullptr, nullptr));
    }
    size_t const n = p.c.size();
    for (size_t i = 0; i < n; ++i) {
        // At either end of the chain the missing neighbour is the coedge itself, which is how an
        // open end is marked.
        COEDGE *before = i == 0 ? p.c[i] : p.c[i - 1], *after = i + 1 == n ? p.c[i] : p.c[i + 1];
        // With flipped {0, 1, 0}, c[1] gets previous c[2] and next c[0], so walking by next from
        // c[0] goes to c[1] and straight back, never reaching c[2].
        p.c[i]->set_previous(flipped[i] ? after : before);
        p.c[i]->set_next(flipped[i] ? before : after);
    }
    p.wire = new WIRE(p.c[0], nullptr);
    for (COEDGE *c : p.c)
        c->set_wire(p.wire);
    p.body = new BODY(p.wire);
    return p;
}

TEST_F(Wires, AWireOfTwoPointsIsOneEdgeWithItsParameterTheDistance) {
    trial([] {
        position const pts[2] = {{0, 0, 0}, {3, 4, 0}};
        BODY *w = nullptr;
        outcome const r = api_make_wire(nullptr, 2, pts, w);
        ASSERT_TRUE(r.ok()) << r.error_number();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->wire(), nullptr);
        EXPECT_EQ(w->lump(), nullptr);
        std::vector<COEDGE *> const cs = walk(w->wire());
        ASSERT_EQ(cs.size(), 1u);
        EDGE *e = cs[0]->edge();
        EXPECT_EQ((vertex_pos(e->start()) - pts[0]).len(), 0.0);
        EXPECT_EQ((vertex_pos(e->end()) - pts[1]).len(), 0.0);
        EXPECT_EQ(e->start_param(), 0.0);
        // The points make a 3-4-5 triangle, so the length is 5 and parameter 2.5 falls at (1.5, 2,
        // 0). Doubles near 5 lie about 9e-16 apart, so the tolerance leaves room for one rounding
        // step.
        EXPECT_NEAR(e->end_param(), 5.0, 1e-15);
        position const mid = e->geometry()->equation().eval_position(2.5);
        EXPECT_NEAR((mid - position(1.5, 2, 0)).len(), 0.0, 1e-15);
        EXPECT_FALSE(closed_wire(w->wire()));
    });
}

TEST_F(Wires, TooFewOrCoincidentPointsFailWithoutABody) {
    struct bad {
        int n;
        std::vector<position> pts;
    };
    // The count of 0 still comes with one point, so the pointer passed is valid and only the count
    // is at fault. The last pair lies 1e-9 apart, which must count as coincident though the
    // coordinates differ.
    std::vector<bad> const cases = {{1, {{0, 0, 0}}}, {0, {{0, 0, 0}}}, {2, {{1, 1, 1}, {1, 1, 1 + 1e-9}}}};
    for (bad const &k : cases) {
        BODY *w = nullptr;
        outcome const r = api_make_wire(nullptr, k.n, k.pts.data(), w);
        EXPECT_EQ(r.error_number(), buildkit_error("BK_WIRE_POINTS"));
        EXPECT_EQ(w, nullptr);
    }
}

TEST_F(Wires, AWireIsMadeAsANewBodyOnly) {
    trial([] {
        position const pts[2] = {{0, 0, 0}, {1, 0, 0}};
        BODY *first = nullptr, *second = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, 2, pts, first).ok());
        EXPECT_EQ(api_make_wire(first, 2, pts, second).error_number(), buildkit_error("BK_WIRE_ADD_TO_BODY"));
        EXPECT_EQ(second, nullptr);
        // The refused call must also leave the first body as it was, with no second wire chained
        // to it.
        EXPECT_EQ(first->wire()->next(), nullptr);
    });
}

TEST_F(Wires, ReversingAnOpenWireReversesOrderAndSenses) {
    trial([] {
        polyline p = make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {0, 0, 0});
        zk_reverse_wire(p.wire);
        std::vector<COEDGE *> const cs = walk(p.wire);
        ASSERT_EQ(cs.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // The old last coedge now comes first, so the wire's own coedge pointer has to move as
            // well as the links. Each edge keeps its stored direction, and only the coedge senses
            // change.
            EXPECT_EQ(cs[i], p.c[2 - i]);
            EXPECT_EQ(cs[i]->sense(), 1);
        }
        EXPECT_EQ((vertex_pos(cs[0]->start()) - position(2, 1, 0)).len(), 0.0);
        expect_consistent(p.wire, false);
        // Twice gives the wire back.
        zk_reverse_wire(p.wire);
        std::vector<COEDGE *> const back = walk(p.wire);
        EXPECT_EQ(back, p.c);
        for (COEDGE *c : back)
            EXPECT_EQ(c->sense(), 0);
    });
}

TEST_F(Wires, CheckingAWireTurnsTheCoedgeThatRunsTheWrongWay) {
    trial([] {
        polyline p = make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {0, 1, 0});
        COEDGE *ref = p.wire->coedge();
        // The argument is taken by reference and may come back as another coedge; here it is
        // already the start of the chain and stays.
        zk_check_wire(ref);
        EXPECT_EQ(ref, p.c[0]);
        EXPECT_EQ(p.wire->coedge(), p.c[0]);
        for (COEDGE *c : p.c)
            EXPECT_EQ(c->sense(), 0);
        expect_consistent(p.wire, false);
        std::vector<COEDGE *> const cs = walk(p.wire);
        EXPECT_EQ(cs, p.c);
    });
}

TEST_F(Wires, CheckingFromTheMiddleMovesTheReferenceToTheStart) {
    trial([] {
        // Both outer coedges run against the middle one: c[0] has itself as next and c[2] has
        // itself as previous. The check starts from c[1], so these two must turn.
        polyline p = make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {1, 0, 1});
        COEDGE *ref = p.c[1];
        zk_check_wire(ref);
        // The middle coedge keeps its sense; the chain follows it.
        EXPECT_EQ(p.c[1]->sense(), 0);
        EXPECT_EQ(ref, p.c[0]);
        EXPECT_EQ(p.wire->coedge(), p.c[0]);
        expect_consistent(p.wire, false);
        EXPECT_EQ(walk(p.wire), p.c);
    });
}

TEST_F(Wires, CheckingARingKeepsItsStartAndTurnsTheWrongCoedge) {
    trial([] {
        position const pts[3] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
        VERTEX *v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = new VERTEX(new APOINT(pts[i]));
        COEDGE *c[3];
        for (int i = 0; i < 3; ++i) {
            int const j = (i + 1) % 3;
            EDGE *e = new EDGE(v[i], v[j], new STRAIGHT(pts[i], normalise(pts[j] - pts[i])), 0);
            e->set_param_range(interval(0.0, (pts[j] - pts[i]).len()));
            // Edge 1 is stored from v[1] to v[2], so with sense 1 its coedge starts at v[2] and
            // does not meet the end of c[0] at v[1].
            c[i] = new COEDGE(e, i == 1 ? 1 : 0, nullptr, nullptr);
        }
        // The middle coedge runs against the ring, its links walked its own way.
        c[0]->set_next(c[1]);
        c[0]->set_previous(c[2]);
        c[1]->set_next(c[0]);
        c[1]->set_previous(c[2]);
        c[2]->set_next(c[0]);
        c[2]->set_previous(c[1]);
        WIRE *w = new WIRE(c[0], nullptr);
        for (COEDGE *k : c)
            k->set_wire(w);
        new BODY(w);
        COEDGE *ref = c[0];
        zk_check_wire(ref);
        // A ring has no first coedge to move back to, so the reference stays where it was given.
        EXPECT_EQ(ref, c[0]);
        EXPECT_EQ(c[1]->sense(), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c[i]->next(), c[(i + 1) % 3]);
            // Adding 2 modulo 3 steps back one place without going negative: from 0 it gives 2.
            EXPECT_EQ(c[i]->previous(), c[(i + 2) % 3]);
            EXPECT_EQ(c[i]->end(), c[(i + 1) % 3]->start());
        }
        EXPECT_TRUE(closed_wire(w));
        // Reversed, the ring keeps its first coedge and runs the other way.
        zk_reverse_wire(w);
        EXPECT_EQ(w->coedge(), c[0]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c[i]->sense(), 1);
            EXPECT_EQ(c[i]->next(), c[(i + 2) % 3]);
            EXPECT_EQ(c[i]->end(), c[i]->next()->start());
        }
        EXPECT_TRUE(closed_wire(w));
    });
}

}  // namespace
