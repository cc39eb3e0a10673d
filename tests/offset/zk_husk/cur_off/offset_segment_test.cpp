/*
 * Exercises the list of offset segments: how a segment is cut in two, how its ends are rated out
 * (1) or in (0), and how adding a segment cuts and rates it against those already there. A segment
 * pairs an offset coedge with the coedge or vertex it comes from, and the list runs between a head
 * and a tail that do not count as segments. Some tests insert a segment and then split it
 * directly, others go through add_segment, which also looks for crossings. A closed wire needs
 * close_segments after its last piece.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "offset/zk_husk/cur_off/segment_rating.h"
#include "tests/offset/spacer_pieces.h"
#include "tests/support/raising_poll.h"

using namespace spacer_test;

namespace {

class OffsetSegment : public SpacerTest {};

// Makes an unlinked coedge running with its edge. The tests here pass it to wire_of before a
// segment is built on it.
COEDGE *forward(EDGE *e) { return new COEDGE(e, 0, nullptr, nullptr); }

// A segment offsetting a coedge of its own straight original from p to q.
offset_segment *line_segment(position const &p, position const &q, position const &op, position const &oq) {
    // The offset coedge and its original go into separate wires, so cutting the first does not
    // touch the links of the second. The direction from op to oq matters, because a segment that
    // runs against its original counts as reversed.
    COEDGE *c = forward(line_edge(p, q));
    wire_of({c});
    COEDGE *orig = forward(line_edge(op, oq));
    wire_of({orig});
    return new offset_segment(c, orig);
}

// Expected ratings of one piece, 1 for out and 0 for in. In a table row without a split the second
// pair is left empty and is not looked at.
struct ends {
    int start_out, end_out;
};

}  // namespace

TEST_F(OffsetSegment, RatingNames) {
    // Side 1 swaps the meaning of 0 and 1, so value 0 is inside on side 0 and outside on side 1.
    // Value 2 is tangent on either side.
    struct Case {
        int value, side;
        char const *name;
    } const cases[] = {{0, 0, "inside"},  {1, 0, "outside"}, {2, 0, "tangent"},
                       {0, 1, "outside"}, {1, 1, "inside"},  {2, 1, "tangent"}};
    for (Case const &c : cases)
        EXPECT_STREQ(zk_rating_name(c.value, c.side), c.name);
}

TEST_F(OffsetSegment, SplitAndRateAtEndsAndMiddle) {
    // The flag picks the side, as in the rating names. For the middle row with flag 0, before = 0
    // means inside, so the first piece ends in, and after = 1 means outside, so the second starts
    // out. With flag 1 the same values give the opposite. Tangent changes no rating. A crossing
    // within tolerance of an end makes no cut, and rates that end from the one side that exists:
    // after at the start, before at the end.
    struct Case {
        char const *what;
        double x;
        int before, after, flag;
        int split;
        ends first, second;
    } const cases[] = {
        {"near start, first side", resabs / 4, 0, 0, 0, 0, {0, 1}, {}},
        {"near start, second side", resabs / 4, 1, 1, 1, 0, {0, 1}, {}},
        {"near start, tangent", resabs / 4, 2, 2, 0, 0, {1, 1}, {}},
        {"near end", 4 - resabs / 4, 0, 1, 0, 0, {1, 0}, {}},
        {"middle, first side", 1, 0, 1, 0, 1, {1, 0}, {1, 1}},
        {"middle, second side", 1, 0, 1, 1, 1, {1, 1}, {0, 1}},
        {"middle, tangent", 1, 2, 2, 1, 1, {1, 1}, {1, 1}},
    };
    for (Case const &c : cases) {
        trial([&] {
            offset_segment_list list;
            // The line starts at the origin and is measured by length, so the x of a case is also
            // the parameter at which the segment would be cut.
            offset_segment *s = line_segment(position(0, 0, 0), position(4, 0, 0), position(0, 1, 0), position(4, 1, 0));
            list.insert_segment(s, list.head());
            curve_curve_int cci(nullptr, position(c.x, 0, 0), c.x, c.x);
            // The rating holds a pointer to the intersection, which must therefore outlive it.
            // Here both live until the end of the case.
            zk_seg_rating const r{c.before, c.after, &cci};
            EXPECT_EQ(s->split_and_rate(r, c.flag), c.split) << c.what;
            EXPECT_EQ(s->start_out(), c.first.start_out) << c.what;
            EXPECT_EQ(s->end_out(), c.first.end_out) << c.what;
            if (c.split) {
                offset_segment *n = s->next();
                // Fatal, because on a missing cut n would be the tail, and the checks below would
                // read a coedge from a node that is no segment.
                ASSERT_NE(n, list.tail()) << c.what;
                EXPECT_EQ(n->next(), list.tail());
                EXPECT_EQ(n->start_out(), c.second.start_out) << c.what;
                EXPECT_EQ(n->end_out(), c.second.end_out) << c.what;
                EXPECT_LT(dist(coedge_end_pos(s->coedge()), position(c.x, 0, 0)), resabs);
                EXPECT_LT(dist(coedge_start_pos(n->coedge()), position(c.x, 0, 0)), resabs);
                EXPECT_LT(dist(coedge_end_pos(n->coedge()), position(4, 0, 0)), resabs);
                EXPECT_EQ(n->original_coedge(), s->original_coedge());
            } else {
                EXPECT_EQ(s->next(), list.tail()) << c.what;
            }
        });
    }
}

TEST_F(OffsetSegment, SplitKeepsTheOldEndRating) {
    trial([&] {
        offset_segment_list list;
        offset_segment *s = line_segment(position(0, 0, 0), position(4, 0, 0), position(0, 1, 0), position(4, 1, 0));
        list.insert_segment(s, list.head());
        // Set before the cut, so that the old end rating can be followed. The far end of the old
        // segment becomes the far end of the new one and takes the rating with it, while the two
        // ends that meet at the cut begin as out.
        s->set_end_in();
        s->set_extension();
        s->split(2.5);
        offset_segment *n = s->next();
        EXPECT_EQ(s->end_out(), 1);
        EXPECT_EQ(n->start_out(), 1);
        EXPECT_EQ(n->end_out(), 0);
        // The extension mark has to be handed on to the new piece, otherwise the part beyond the
        // cut would no longer be known as an extension.
        EXPECT_EQ(n->extension(), 1);
        EXPECT_EQ(n->previous(), s);
        // Inserting the new piece before the tail must also mend the tail's link back, which a
        // forward walk would not notice.
        EXPECT_EQ(list.tail()->previous(), n);
    });
}

// A coedge against its edge is cut at the edge parameter -t; the piece before the cut along
// the coedge stays with the segment.
TEST_F(OffsetSegment, SplitForwardAndReversedCoedges) {
    for (int sense = 0; sense <= 1; ++sense) {
        trial([&] {
            COEDGE *c = new COEDGE(line_edge(position(0, 0, 0), position(4, 0, 0)), sense, nullptr, nullptr);
            wire_of({c});
            offset_segment_list list;
            // The cast picks the constructor that takes a vertex, as a bare null would fit the
            // coedge one as well.
            auto *s = new offset_segment(c, static_cast<VERTEX *>(nullptr));
            list.insert_segment(s, list.head());
            // Read before the cut, since split shortens the coedge that c points to and its end
            // would then be the cut itself.
            position const start = coedge_start_pos(c), end = coedge_end_pos(c);
            // The reversed coedge runs from x = 4 to x = 0 and its parameters are the edge's
            // negated, so -3 is edge parameter 3, at x = 3. Its first piece is then the stretch
            // from 4 to 3, and the forward one's is from 0 to 1.
            double const t = sense ? -3.0 : 1.0;
            position const cut = coedge_param_pos(c, t);
            EXPECT_LT(dist(cut, position(sense ? 3 : 1, 0, 0)), resabs);
            s->split(t);
            offset_segment *n = s->next();
            EXPECT_LT(dist(coedge_start_pos(s->coedge()), start), resabs) << sense;
            EXPECT_LT(dist(coedge_end_pos(s->coedge()), cut), resabs) << sense;
            EXPECT_LT(dist(coedge_start_pos(n->coedge()), cut), resabs) << sense;
            EXPECT_LT(dist(coedge_end_pos(n->coedge()), end), resabs) << sense;
            EXPECT_EQ(s->coedge()->partner(), nullptr);
            EXPECT_EQ(n->coedge()->partner(), nullptr);
            // The coedge links must follow the direction of travel in both senses, so that the
            // wire and the segment list keep the same order.
            EXPECT_EQ(s->coedge()->next(), n->coedge()) << sense;
        });
    }
}

// An intcurve piece is cut into two curves of its own, each on the points of the old one.
TEST_F(OffsetSegment, SplitCutsTheIntcurve) {
    trial([&] {
        intcurve const wave(wave_bs3(4), 0.0);
        COEDGE *orig = forward(edge_on(wave, wave.param_range()));
        wire_of({orig});
        COEDGE *c = offset_coedge(orig, 0.5);
        ASSERT_NE(c, nullptr);
        wire_of({c});
        // A copy of the curve is kept because the cut replaces or trims the one on the edge, and
        // the pieces have to be compared with the whole.
        std::unique_ptr<curve> whole(c->edge()->geometry()->equation().copy_curve());
        interval const range = c->edge()->param_range();
        offset_segment_list list;
        auto *s = new offset_segment(c, orig);
        // The case is of use only if the piece is not a simple one, so the test stops if the
        // offset has come out as such.
        ASSERT_FALSE(s->simple_offset());
        list.insert_segment(s, list.head());
        double const t = range.interpolate(0.4);
        s->split(t);
        offset_segment *n = s->next();
        EDGE *e1 = s->coedge()->edge(), *e2 = n->coedge()->edge();
        EXPECT_NE(e1->geometry(), e2->geometry());
        EXPECT_EQ(e1->geometry()->identity(2), INTCURVE_TYPE);
        // The cut keeps the parameterisation: the first piece ends at t and the second starts
        // there, with no reset to zero. This is why both pieces can be compared with the whole
        // curve at equal parameters below.
        EXPECT_NEAR(e1->end_param(), t, 1e-12);
        EXPECT_NEAR(e2->start_param(), t, 1e-12);
        for (int i = 0; i <= 10; ++i) {
            double const u1 = range.start_pt() + (t - range.start_pt()) * i / 10.0;
            double const u2 = t + (range.end_pt() - t) * i / 10.0;
            EXPECT_LT(dist(e1->geometry()->equation().eval_position(u1), whole->eval_position(u1)), resabs);
            EXPECT_LT(dist(e2->geometry()->equation().eval_position(u2), whole->eval_position(u2)), resabs);
        }
    });
}

// Two lines crossing at right angles at (2, 0, 0), each at parameter 2.
TEST_F(OffsetSegment, CrossingSplitsAndRatesBoth) {
    // r runs along x and s along y. For d = 1 the inside lies to the left of a line, so r is
    // inside up to the crossing and s is inside beyond it, which turns the end of r and the start
    // of s2 in. For d = -1 the sides swap, and the start of r2 and the end of s are turned in.
    struct Case {
        double d;
        ends r1, r2, s1, s2;
    } const cases[] = {
        {1.0, {1, 0}, {1, 1}, {1, 1}, {0, 1}},
        {-1.0, {1, 1}, {0, 1}, {1, 0}, {1, 1}},
        // Tangent: both split, nothing rated.
        {0.0, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
    };
    for (Case const &c : cases) {
        trial([&] {
            law_use d(new constant_law(c.d));
            offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
            offset_segment *r = line_segment(position(0, 0, 0), position(4, 0, 0), position(0, 1, 0), position(4, 1, 0));
            offset_segment *s = line_segment(position(2, -2, 0), position(2, 2, 0), position(1, -2, 0), position(1, 2, 0));
            // r goes in first and finds nothing to cross. The crossing is found when s is added,
            // and that one call cuts both segments, so r, which is already in the list, changes
            // too.
            list.add_segment(r);
            list.add_segment(s);
            // Each was cut once where the other crosses it; the pieces follow their segments.
            offset_segment *r2 = r->next();
            // The expected order is r, r2, s, s2. These checks are fatal because the array below
            // would otherwise pair pieces with the wrong expectations.
            ASSERT_NE(r2, s) << c.d;
            ASSERT_EQ(r2->next(), s) << c.d;
            offset_segment *s2 = s->next();
            ASSERT_NE(s2, list.tail()) << c.d;
            ASSERT_EQ(s2->next(), list.tail()) << c.d;
            position const crossing(2, 0, 0);
            EXPECT_LT(dist(coedge_end_pos(r->coedge()), crossing), resabs);
            EXPECT_LT(dist(coedge_end_pos(s->coedge()), crossing), resabs);
            offset_segment const *pieces[4] = {r, r2, s, s2};
            ends const want[4] = {c.r1, c.r2, c.s1, c.s2};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(pieces[i]->start_out(), want[i].start_out) << c.d << " piece " << i;
                EXPECT_EQ(pieces[i]->end_out(), want[i].end_out) << c.d << " piece " << i;
            }
        });
    }
}

TEST_F(OffsetSegment, CrossingTrace) {
    trial([&] {
        law_use d(new constant_law(1.0));
        offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
        list.add_segment(line_segment(position(0, 0, 0), position(4, 0, 0), position(0, 1, 0), position(4, 1, 0)));
        // Turned on after the first segment has gone in, so the captured text comes from the
        // second call alone.
        debug_level level("trim_offset_wire", 30);
        std::string const text = debug_text([&] {
            list.add_segment(
                line_segment(position(2, -2, 0), position(2, 2, 0), position(1, -2, 0), position(1, 2, 0)));
        });
        // Agrees with the case d = 1 above: r goes from inside to outside at the crossing and s
        // the other way. The text is searched for and not compared whole, so other trace lines at
        // this level may stand around it.
        EXPECT_NE(text.find("Rating list along coedge 1:\n\tinside-outside\nRating list along coedge 2:\n"
                            "\toutside-inside\n\n"),
                  std::string::npos)
            << text;
    });
}

// Consecutive pieces meet at their shared vertex only: no crossing, nothing split or rated.
TEST_F(OffsetSegment, SharedVertexIsNoCrossing) {
    trial([&] {
        law_use d(new constant_law(1.0));
        offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
        // Both edges are given the same vertex b, so the pieces are joined by topology and do not
        // merely touch at (2, 0, 0). This shared vertex is what marks the meeting as no crossing.
        VERTEX *a = vertex_at(position(0, 0, 0)), *b = vertex_at(position(2, 0, 0)), *c = vertex_at(position(2, 2, 0));
        EDGE *e1 = new EDGE(a, b, make_curve(straight(position(0, 0, 0), unit_vector(1, 0, 0))), 0);
        // A straight has no ends of its own, so the edge needs its range given. Length 2 along a
        // unit direction takes the parameter from 0 at the start vertex to 2 at the end vertex.
        e1->set_param_range(interval(0, 2));
        EDGE *e2 = new EDGE(b, c, make_curve(straight(position(2, 0, 0), unit_vector(0, 1, 0))), 0);
        e2->set_param_range(interval(0, 2));
        COEDGE *c1 = forward(e1), *c2 = forward(e2);
        wire_of({c1, c2});
        COEDGE *o1 = forward(line_edge(position(0, 1, 0), position(2, 1, 0)));
        COEDGE *o2 = forward(line_edge(position(1, 0, 0), position(1, 2, 0)));
        wire_of({o1});
        wire_of({o2});
        auto *s1 = new offset_segment(c1, o1);
        auto *s2 = new offset_segment(c2, o2);
        list.add_segment(s1);
        list.add_segment(s2);
        EXPECT_EQ(s1->next(), s2);
        EXPECT_EQ(s2->next(), list.tail());
        EXPECT_TRUE(s1->outside());
        EXPECT_TRUE(s2->outside());
    });
}

// A piece whose edge has no curve is inside at both ends and crosses nothing.
TEST_F(OffsetSegment, SingularPiece) {
    trial([&] {
        law_use d(new constant_law(1.0));
        offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
        offset_segment *r = line_segment(position(0, 0, 0), position(4, 0, 0), position(0, 1, 0), position(4, 1, 0));
        list.add_segment(r);
        // The point is placed in the middle of r, where a piece with a curve could cut it. That r
        // is still followed directly by s shows that a singular piece is left out of the search
        // for crossings.
        COEDGE *p = forward(point_edge(position(2, 0, 0)));
        wire_of({p});
        COEDGE *o = forward(line_edge(position(2, 1, 0), position(3, 1, 0)));
        wire_of({o});
        auto *s = new offset_segment(p, o);
        EXPECT_EQ(s->singular_offset(), 1);
        // A singular piece also counts as simple, so code that asks about simple pieces has to
        // expect one without a curve.
        EXPECT_EQ(s->simple_offset(), 1);
        list.add_segment(s);
        EXPECT_TRUE(s->inside());
        EXPECT_EQ(r->next(), s);
        EXPECT_TRUE(r->outside());
    });
}

// An offset running against its original is reversed and inside; a simple reversed piece makes
// the piece before end inside and the piece after start inside.
TEST_F(OffsetSegment, ReversedPiece) {
    trial([&] {
        law_use d(new constant_law(1.0));
        offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
        // The pieces in this test all lie on the line y = -1 and do not overlap: x from -4 to -3,
        // from -2 to 0 and from 5 to 6. No crossing can rate them, so the changes below come from
        // the reversal alone.
        offset_segment *q = line_segment(position(-4, -1, 0), position(-3, -1, 0), position(-4, 0, 0), position(-3, 0, 0));
        list.add_segment(q);
        // The offset goes from x = 0 to -2 while its original goes from -2 to 0, and this
        // opposition is what makes it reversed.
        offset_segment *s = line_segment(position(0, -1, 0), position(-2, -1, 0), position(-2, 0, 0), position(0, 0, 0));
        list.add_segment(s);
        EXPECT_EQ(s->reversed(), 1);
        EXPECT_TRUE(s->inside());
        // Adding s reaches back to its predecessor and turns in the end that faces s. The far end
        // of q stays out.
        EXPECT_EQ(q->start_out(), 1);
        EXPECT_EQ(q->end_out(), 0);
        COEDGE *gap = forward(line_edge(position(5, -1, 0), position(6, -1, 0)));
        wire_of({gap});
        // Built on a vertex, as for a piece that fills the gap at a corner. It has no original
        // direction to run against, so it is not reversed, but its start is turned in because the
        // piece before it is.
        auto *g = new offset_segment(gap, vertex_at(position(5, 0, 0)));
        EXPECT_EQ(g->vertex_offset(), 1);
        EXPECT_EQ(g->coedge_offset(), 0);
        list.add_segment(g);
        EXPECT_EQ(g->start_out(), 0);
        EXPECT_EQ(g->end_out(), 1);
        EXPECT_EQ(g->reversed(), 0);
    });
}

TEST_F(OffsetSegment, EmptyListAndLawUse) {
    law *d = new constant_law(2.0);
    {
        offset_segment_list list(d, unit_vector(0, 0, 1), 1);
        // The maker holds one use of the law and the list takes a second, which it gives back when
        // it is destroyed at the end of the block.
        EXPECT_EQ(d->use_count(), 2);
        // An empty list still has its head and tail, linked to each other. first_segment and
        // last_segment hide these two and return null.
        EXPECT_EQ(list.first_segment(), nullptr);
        EXPECT_EQ(list.last_segment(), nullptr);
        EXPECT_EQ(list.head()->next(), list.tail());
        EXPECT_EQ(list.tail()->previous(), list.head());
        // Setting the law the list already holds must leave the count at 2. Counting it again
        // would leak the law, and dropping the old use without taking a new one would free it too
        // early.
        list.set_distance(d);
        EXPECT_EQ(d->use_count(), 2);
    }
    EXPECT_EQ(d->use_count(), 1);
    // Gives back the maker's own use, the last one, so the law must not be touched after this.
    d->remove();
}

// An intcurve piece crossed by a line: the crossing is refined onto both. An error raised
// inside (the evaluators' poll) leaves the list linked soundly and nothing behind.
TEST_F(OffsetSegment, CurvedCrossingAndRaising) {
    int raised = 0;
    // The first pass, k = -1, runs without a raise and checks the geometry. The later passes, from
    // k = 36 to 998, raise with a phase from 965 down to 3, so that the error comes at different
    // moments of the work.
    for (int k = -1; k < 1000; k += 37) {
        trial([&] {
            intcurve const wave(wave_bs3(4), 0.0);
            COEDGE *orig = forward(edge_on(wave, wave.param_range()));
            wire_of({orig});
            COEDGE *c = offset_coedge(orig, 0.5);
            ASSERT_NE(c, nullptr);
            wire_of({c});
            law_use d(new constant_law(0.5));
            offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
            auto *r = new offset_segment(c, orig);
            list.add_segment(r);
            offset_segment *s = line_segment(position(3, -3, 0), position(3, 3, 0), position(2, -3, 0), position(2, 3, 0));
            int err = 0;
            {
                // The injection is confined to this block, so that the evaluations made by the
                // checks further down cannot raise.
                obri_test::poll_phase phase;
                phase.curve = k < 0 ? 0 : 1001 - k;
                obri_test::poll_injection inject(phase);
                obri_test::checks_left = k < 0 ? -1 : 1;
                err = obri_test::trapped([&] { list.add_segment(s); });
            }
            raised += err != 0;
            int n = 0;
            // The count begins at the head and stops before the tail, so it is one more than the
            // number of segments. Following each next link back through previous finds a half-made
            // insertion, and the limit of 10 stops the walk if the links form a ring.
            for (offset_segment *p = list.head(); p != list.tail(); p = p->next(), ++n) {
                ASSERT_LT(n, 10);
                EXPECT_EQ(p->next()->previous(), p);
            }
            if (k < 0) {
                ASSERT_EQ(err, 0);
                // One crossing: both cut there, at a point on the line x = 3 and on the offset.
                ASSERT_EQ(n, 5);
                // The 5 counted nodes are the head and r, its new piece, s and its new piece, so
                // the segment after s exists and can be read here.
                position const at = coedge_end_pos(r->coedge());
                EXPECT_NEAR(at.x(), 3.0, resabs);
                EXPECT_LT(dist(coedge_start_pos(s->next()->coedge()), at), resabs);
                // The offset keeps the parameter of the curve it comes from, so the end of r at t
                // is compared with the wave at the same t and must be 0.5 away from it.
                double const t = r->coedge()->edge()->end_param();
                EXPECT_NEAR(dist(wave.eval_position(t), at), 0.5, 1e-6);
            }
        });
    }
    EXPECT_GT(raised, 0);
}

// Across the seam of a closed wire a reversed simple last piece makes the first start inside;
// an open wire's first piece is left alone.
TEST_F(OffsetSegment, CloseSegments) {
    for (int closed = 0; closed <= 1; ++closed) {
        trial([&] {
            law_use d(new constant_law(1.0));
            offset_segment_list list(d.get(), unit_vector(0, 0, 1), 0);
            VERTEX *a = vertex_at(position(0, 0, 0)), *b = vertex_at(position(2, 0, 0));
            // The two edges go out from a to b and back along the same line, so the wire can be
            // closed through shared vertices. With closed = 0 the same coedges are linked without
            // the join from the last to the first.
            EDGE *e1 = new EDGE(a, b, make_curve(straight(position(0, 0, 0), unit_vector(1, 0, 0))), 0);
            e1->set_param_range(interval(0, 2));
            EDGE *e2 = new EDGE(b, a, make_curve(straight(position(2, 0, 0), unit_vector(-1, 0, 0))), 0);
            e2->set_param_range(interval(0, 2));
            COEDGE *c1 = forward(e1), *c2 = forward(e2);
            wire_of({c1, c2}, closed != 0);
            COEDGE *o1 = forward(line_edge(position(0, 1, 0), position(2, 1, 0)));
            wire_of({o1});
            auto *s1 = new offset_segment(c1, o1);
            // Its original runs the other way: the piece is reversed.
            auto *s2 = new offset_segment(c2, o1);
            list.add_segment(s1);
            list.add_segment(s2);
            ASSERT_EQ(s2->reversed(), 1);
            // Adding a piece looks at the one before it in the list, so the first segment has not
            // yet felt the last. It takes close_segments, called once the list is complete, to
            // carry the reversal across the seam.
            EXPECT_EQ(s1->start_out(), 1);
            list.close_segments();
            EXPECT_EQ(s1->start_out(), closed ? 0 : 1) << closed;
        });
    }
}

TEST_F(OffsetSegment, PrintTexts) {
    trial([&] {
        offset_segment_list list;
        offset_segment *s = line_segment(position(0, 0, 0), position(4, 0, 0), position(0, 1, 0), position(4, 1, 0));
        list.insert_segment(s, list.head());
        // Makes the two ends differ, so that the printed text must show both words and a swap of
        // start and end would be seen.
        s->set_end_in();
        std::string const text = obri_test::written([&](FILE *fp) { list.print(fp); });
        // A search from the back that may start no later than 0 can only match at the very
        // beginning, so this tests a prefix. What follows the words about the head node is not
        // compared.
        EXPECT_EQ(text.rfind("Offset segment list:\n\tHead node at ", 0), 0u) << text;
        EXPECT_NE(text.find("\tStart rating: out\n\tEnd rating: in\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\n===========================\n"), std::string::npos) << text;
        // Removing a segment unlinks it without deleting it, and ownership goes back to the
        // caller, who deletes it below. It has to leave the list before that, or the list would
        // keep a pointer to a deleted segment.
        list.remove_segment(s);
        EXPECT_EQ(list.first_segment(), nullptr);
        delete s;
    });
}
