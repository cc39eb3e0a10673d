/*
 * Checks planar wire offsetting from the API call down to the trimming of a hand-made segment
 * list. Small builders join straight and circular edges at shared vertices into wire bodies, an
 * offset is taken, and other helpers flatten the result into wires and coedges to compare links,
 * lengths, areas and distances with closed forms. Inputs are mostly saved as text before and after
 * the call, to show that the operation left them alone. Cases run inside trial, and options and
 * debug levels are scoped objects, so one case does not set up the next. The later tests skip the
 * API and feed segments straight to the trimming.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "intersct/zk_husk/query/edge_nearest.h"
#include "kernel/geomhusk/zk_entity_lists.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_law.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/transf.h"
#include "offset/zk_husk/cur_off/attrib_offrel.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/offset/spacer_pieces.h"
#include "tests/support/block_body.h"
#include "tests/support/raising_poll.h"

using namespace spacer_test;

namespace {

class WireOffset : public SpacerTest {};

// Sense 0 makes the coedge run with its edge. Its neighbours are null here, so it is not yet part
// of any chain; the callers pass it to wire_of with the others, in wire order.
COEDGE *forward(EDGE *e) { return new COEDGE(e, 0, nullptr, nullptr); }

// A wire body of straight edges through the points in order.
BODY *polyline(std::vector<position> const &pts, bool closed) {
    // For n points an open wire gets n - 1 edges and a closed one n. The first loop makes the
    // edges independently, so the joints have to be given common vertices afterwards.
    std::vector<COEDGE *> cs;
    int const n = (int)pts.size();
    for (int i = 0; i + 1 < n; ++i)
        cs.push_back(forward(line_edge(pts[i], pts[i + 1])));
    if (closed) {
        cs.push_back(forward(line_edge(pts[n - 1], pts[0])));
        // One vertex at each corner.
        for (int i = 0; i < (int)cs.size(); ++i) {
            // The modulo pairs the last edge with the first, so the closing corner is shared too:
            // with four sides, i = 3 hands its end vertex to edge 0.
            COEDGE *a = cs[i], *b = cs[(i + 1) % cs.size()];
            b->edge()->set_start(a->edge()->end());
        }
    } else {
        // In an open wire the first start and the last end keep their own vertices, and only the
        // inner joints are shared.
        for (int i = 0; i + 1 < (int)cs.size(); ++i)
            cs[i + 1]->edge()->set_start(cs[i]->edge()->end());
    }
    return wire_of(cs, closed);
}

// The corners run anticlockwise seen from +z, so with the normal up a positive distance grows the
// square and a negative one shrinks it. With side 4, nothing is left inward beyond a distance of
// 2.
BODY *square(double side, bool closed = true) {
    return polyline({position(0, 0, 0), position(side, 0, 0), position(side, side, 0), position(0, side, 0)},
                    closed);
}

// Four anticlockwise quarter arcs of radius r about the origin, one closed wire.
BODY *circle_of_arcs(double r) {
    std::vector<COEDGE *> cs;
    ellipse const c(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0);
    // Quarter i covers i pi/2 to (i + 1) pi/2 and the major axis lies along +x, so the wire starts
    // and ends at (r, 0, 0). The last arc must take part in the vertex sharing below, or the
    // circle would stay open there.
    for (int i = 0; i < 4; ++i)
        cs.push_back(forward(edge_on(c, interval(i * pi / 2, (i + 1) * pi / 2))));
    for (int i = 0; i < 4; ++i)
        cs[(i + 1) % 4]->edge()->set_start(cs[i]->edge()->end());
    return wire_of(cs, true);
}

// Depending on the option "new_dangling_wires" the result's wires hang straight under the body or
// in the shells of a lump. Both places are searched, the body's own list first, so that callers
// need not know which form they got.
std::vector<WIRE *> wires_of(BODY *b) {
    std::vector<WIRE *> out;
    for (WIRE *w = b->wire(); w; w = w->next_in_list())
        out.push_back(w);
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (WIRE *w = s->wire_list(); w; w = w->next_in_list())
                out.push_back(w);
    return out;
}

// The coedges of a wire in order from its chain start.
std::vector<COEDGE *> coedges_of(WIRE *w) {
    // The walk ends at a coedge linked to itself (the end of an open wire), on return to the first
    // (a closed one) or at a null link. The cap of 1000 stops it on a damaged chain whose loop
    // does not pass through the first coedge, so a wrong result fails a count instead of hanging
    // the test.
    std::vector<COEDGE *> out;
    COEDGE *first = start_of_wire_chain(w);
    for (COEDGE *c = first; c && out.size() < 1000;) {
        out.push_back(c);
        COEDGE *n = c->next();
        if (n == c || n == first || n == nullptr)
            break;
        c = n;
    }
    return out;
}

// The first coedge of an open wire is its own previous, while in a closed wire its previous is the
// last coedge. A wire of one coedge linked to itself therefore counts as open.
bool closed_wire(WIRE *w) {
    COEDGE *first = start_of_wire_chain(w);
    return first->previous() != first;
}

// The coedges linked in order, each meeting the next at one shared vertex; an open wire's ends
// linked to themselves.
void expect_consistent(WIRE *w) {
    std::vector<COEDGE *> const cs = coedges_of(w);
    bool const closed = closed_wire(w);
    for (size_t i = 0; i < cs.size(); ++i) {
        COEDGE *c = cs[i];
        EXPECT_EQ(c->owner(), w);
        bool const last = i + 1 == cs.size();
        // The last coedge of an open wire has no joint after it, so only its link to itself is
        // checked. In a closed wire the last one goes on to be compared with cs[0], which covers
        // the closing joint.
        if (last && !closed) {
            EXPECT_EQ(c->next(), c);
            continue;
        }
        COEDGE *n = last ? cs[0] : cs[i + 1];
        EXPECT_EQ(c->next(), n) << i;
        EXPECT_EQ(n->previous(), c) << i;
        // The vertices are compared as pointers because two distinct vertices at one place would
        // pass the distance test below while leaving the wire topologically broken.
        EXPECT_EQ(c->end(), n->start()) << i;
        EXPECT_LT(dist(coedge_end_pos(c), coedge_start_pos(n)), resabs) << i;
    }
    if (!closed) {
        EXPECT_EQ(cs[0]->previous(), cs[0]);
    }
}

// An edge without a curve counts as length 0, so a sum over a wire does not fail on it.
double edge_length(EDGE *e) {
    if (!e->geometry())
        return 0;
    interval r = e->param_range();
    // An edge with its sense set runs against its curve, so its range is negated to get curve
    // parameters: [1, 3] on the edge is [-3, -1] on the curve. The fabs below drops whatever sign
    // the length comes back with.
    if (e->sense())
        r = -r;
    return fabs(e->geometry()->equation().length(r.start_pt(), r.end_pt()));
}

double wire_length(WIRE *w) {
    double s = 0;
    for (COEDGE *c : coedges_of(w))
        s += edge_length(c->edge());
    return s;
}

double body_length(BODY *b) {
    double s = 0;
    for (WIRE *w : wires_of(b))
        s += wire_length(w);
    return s;
}

// The signed area a closed wire bounds in the xy plane (fine polygon through its coedges).
double wire_area(WIRE *w) {
    // Uses the shoelace formula over sampled points: the sum of x1 y2 - x2 y1 over neighbouring
    // points, halved. It is positive for an anticlockwise wire, so a result that came out reversed
    // fails on the sign as well.
    std::vector<position> pts;
    for (COEDGE *c : coedges_of(w)) {
        interval r = c->edge()->param_range();
        // Points must follow the direction of the wire, so the range of a coedge running against
        // its edge is turned round before it is sampled.
        if (c->sense())
            r = -r;
        // Samples run from 0 to 399/400 and leave out the coedge's end, which is the first sample
        // of the next coedge. The modulo in the sum below joins the last point to the first.
        for (int i = 0; i < 400; ++i)
            pts.push_back(coedge_param_pos(c, r.interpolate(i / 400.0)));
    }
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        position const &p = pts[i], &q = pts[(i + 1) % pts.size()];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return a / 2;
}

// The nearest distance from p to the wire's edges.
double distance_to(BODY *wire_body, position const &p) {
    // The foot is found on each edge in turn and the smallest distance wins. For a body without
    // edges the starting value 1e30 comes back, which fails any comparison with a real distance.
    double best = 1e30;
    for (WIRE *w : wires_of(wire_body))
        for (COEDGE *c : coedges_of(w)) {
            position foot;
            find_cls_pt_on_edge(p, c->edge(), foot);
            best = fmin(best, dist(p, foot));
        }
    return best;
}

// Every kept edge at |d| from the input at 20 parameters.
void expect_at_distance(BODY *result, BODY *input, double d) {
    // The distance is unsigned, so an offset on the wrong side would pass here; end points or the
    // signed area have to settle the side. Samples sit at the middles of 20 equal steps, from
    // 0.025 to 0.975 of the range, and so avoid the edge's ends. An edge without geometry ends the
    // whole check, since ASSERT returns from this helper.
    for (WIRE *w : wires_of(result))
        for (COEDGE *c : coedges_of(w)) {
            EDGE *e = c->edge();
            ASSERT_NE(e->geometry(), nullptr);
            interval const r = e->param_range();
            for (int i = 0; i < 20; ++i) {
                position const p = edge_param_pos(e, r.interpolate((i + 0.5) / 20));
                EXPECT_NEAR(distance_to(input, p), fabs(d), resfit) << i;
            }
        }
}

// The saved text of a body, to see that an operation left it as it was.
std::string saved(BODY *b) {
    // The body is written to an anonymous temporary file and read back, so two calls can be
    // compared as strings. Any change in the saved data shows up, not just changes in fields that
    // a test thought to look at.
    FILE *fp = tmpfile();
    ENTITY_LIST list;
    list.add(b);
    EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
    std::string const s = obri_test::file_bytes(fp);
    fclose(fp);
    // Past the header, which carries the time of saving.
    size_t const body = s.find("\nbody ");
    // The search string starts with a line break, so it matches only a record that begins a line.
    // If no such record is found the whole text is returned, header included.
    return body == std::string::npos ? s : s.substr(body);
}

int count_kind(BODY *b, int type) {
    int n = 0;
    // The null test comes first in the condition, so an edge without a curve adds 0 instead of
    // being dereferenced.
    for (WIRE *w : wires_of(b))
        for (COEDGE *c : coedges_of(w))
            n += c->edge()->geometry() && c->edge()->geometry()->identity(2) == type;
    return n;
}

int coedge_count(BODY *b) {
    int n = 0;
    for (WIRE *w : wires_of(b))
        n += (int)coedges_of(w).size();
    return n;
}

// With this normal a positive distance lies to the right of the direction of travel: an edge
// running along +x offset by 1 lands on y = -1, one running along -y lands on x = -1.
unit_vector const up(0, 0, 1);

}  // namespace

// An open L of two edges of length 4 turning left at the origin, offset by 1 to its outer side.
TEST_F(WireOffset, CornersOfAnOpenL) {
    // The two legs give 8. A round gap adds a quarter arc of radius 1, so pi / 2, while a mitre
    // lengthens each leg by 1 to give 10. With merging off the same mitred outline comes in four
    // coedges instead of two. An unregistered merge option behaves as if it were on, and gap type
    // 7 falls back to the arc.
    struct Case {
        char const *what;
        int gap;
        int merge;  // -1 unregistered, else the registered value
        int coedges;
        double length;
        int arcs;
    } const cases[] = {
        {"arc", 0, -1, 3, 8 + pi / 2, 1},
        {"corner", 1, -1, 2, 10, 0},
        {"natural", 2, -1, 2, 10, 0},
        {"corner, merge on", 1, 1, 2, 10, 0},
        {"corner, merge off", 1, 0, 4, 10, 0},
        {"unknown gap type as arc", 7, -1, 3, 8 + pi / 2, 1},
    };
    for (Case const &c : cases) {
        // A failed ASSERT returns from this lambda only, so the remaining cases of the table still
        // run. The other tests built on trial rely on the same thing.
        trial([&] {
            // The option belongs to the trial: the unique_ptr ends it on every way out of the
            // lambda, a failed ASSERT included, so a later case starts with no merge option from
            // this one.
            std::unique_ptr<option_header> merge(c.merge < 0 ? nullptr : new option_header("merge", c.merge));
            BODY *input = polyline({position(0, 4, 0), position(0, 0, 0), position(4, 0, 0)}, false);
            std::string const before = saved(input);
            law_use d(new constant_law(1.0)), t(new constant_law(0.0));
            BODY *out = nullptr;
            ASSERT_TRUE(api_offset_planar_wire(input, d.get(), t.get(), up, out, c.gap, 1).ok()) << c.what;
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(saved(input), before) << c.what;
            std::vector<WIRE *> const ws = wires_of(out);
            ASSERT_EQ(ws.size(), 1u) << c.what;
            expect_consistent(ws[0]);
            EXPECT_FALSE(closed_wire(ws[0])) << c.what;
            EXPECT_EQ(coedge_count(out), c.coedges) << c.what;
            EXPECT_NEAR(body_length(out), c.length, 1e-9) << c.what;
            EXPECT_EQ(count_kind(out, ELLIPSE_TYPE), c.arcs) << c.what;
            std::vector<COEDGE *> const cs = coedges_of(ws[0]);
            // The free ends are moved square to their legs and not lengthened, whatever the gap
            // type: (0, 4) goes to (-1, 4) and (4, 0) to (4, -1).
            EXPECT_LT(dist(coedge_start_pos(cs.front()), position(-1, 4, 0)), resabs) << c.what;
            EXPECT_LT(dist(coedge_end_pos(cs.back()), position(4, -1, 0)), resabs) << c.what;
            if (c.arcs) {
                expect_at_distance(out, input, 1.0);
                // An arc fill sits between the two straight offsets, so it is the second of three
                // coedges. It must be centred on the input corner, with the offset distance as its
                // radius.
                auto const &arc = static_cast<ellipse const &>(cs[1]->edge()->geometry()->equation());
                EXPECT_LT(dist(arc.centre, position(0, 0, 0)), resabs);
                EXPECT_NEAR(arc.major_axis.len(), 1.0, resabs);
            } else {
                // The mitre point.
                bool found = false;
                // Coedge ends are searched rather than one fixed index, because the corner (-1,
                // -1) ends the first of two coedges when merged but the second of four when not.
                for (COEDGE *e : cs)
                    found |= dist(coedge_end_pos(e), position(-1, -1, 0)) < resabs;
                EXPECT_TRUE(found) << c.what;
            }
        });
    }
}

TEST_F(WireOffset, ClosedSquares) {
    // Outward by 1 with arcs, the four sides keep length 16 and four quarter arcs add 2 pi; the
    // area is 16 + 4 * 4 * 1 + pi = 32 + pi. With corners it is a 6 by 6 square. Inward a 2 by 2
    // square remains for both gap types, since the sides cross at the corners and leave no gap to
    // fill.
    struct Case {
        char const *what;
        double d;
        int gap;
        int coedges, arcs;
        double length, area;
    } const cases[] = {
        {"outward, arcs", 1, 0, 8, 4, 16 + 2 * pi, 32 + pi},
        {"outward, corners", 1, 1, 4, 0, 24, 36},
        {"inward, arcs", -1, 0, 4, 0, 8, 4},
        {"inward, corners", -1, 1, 4, 0, 8, 4},
    };
    for (Case const &c : cases) {
        trial([&] {
            BODY *input = square(4);
            std::string const before = saved(input);
            law_use d(new constant_law(c.d)), t(new constant_law(0.0));
            BODY *out = nullptr;
            ASSERT_TRUE(api_offset_planar_wire(input, d.get(), t.get(), up, out, c.gap, 1).ok()) << c.what;
            EXPECT_EQ(saved(input), before) << c.what;
            std::vector<WIRE *> const ws = wires_of(out);
            ASSERT_EQ(ws.size(), 1u) << c.what;
            expect_consistent(ws[0]);
            EXPECT_TRUE(closed_wire(ws[0])) << c.what;
            EXPECT_EQ(coedge_count(out), c.coedges) << c.what;
            EXPECT_EQ(count_kind(out, ELLIPSE_TYPE), c.arcs) << c.what;
            EXPECT_NEAR(body_length(out), c.length, 1e-9) << c.what;
            EXPECT_NEAR(wire_area(ws[0]), c.area, 1e-4) << c.what;
            // Only round gaps keep every point at the distance d. A mitre point such as (-1, -1)
            // is sqrt(2) from the nearest input corner, so the check would fail on the corner
            // cases.
            if (c.gap == 0)
                expect_at_distance(out, input, c.d);
            // The wires stand in shells of one new lump.
            EXPECT_EQ(out->wire(), nullptr);
            ASSERT_NE(out->lump(), nullptr);
            EXPECT_EQ(out->lump()->shell()->wire(), ws[0]);
        });
    }
}

TEST_F(WireOffset, MeetingOffsetsShareOneVertex) {
    trial([&] {
        // The two edges lie on one line, so their offsets already meet at (2, -0.5) and there is
        // no gap to fill. The result must still be joined there by one vertex object, and its
        // length stays 2 + 3 = 5.
        BODY *input = polyline({position(0, 0, 0), position(2, 0, 0), position(5, 0, 0)}, false);
        BODY *out = nullptr;
        ASSERT_TRUE(api_offset_planar_wire(input, 0.5, up, out).ok());
        std::vector<WIRE *> const ws = wires_of(out);
        ASSERT_EQ(ws.size(), 1u);
        std::vector<COEDGE *> const cs = coedges_of(ws[0]);
        ASSERT_EQ(cs.size(), 2u);
        EXPECT_EQ(cs[0]->end(), cs[1]->start());
        EXPECT_NEAR(body_length(out), 5, 1e-9);
        expect_at_distance(out, input, 0.5);
    });
}

TEST_F(WireOffset, ATwistTreatsNoCorner) {
    trial([&] {
        BODY *input = polyline({position(0, 4, 0), position(0, 0, 0), position(4, 0, 0)}, false);
        // This is the open L that gets an arc at its corner under gap type 0 when the twist is 0.
        // With a twist of 0.1 just the two offset edges are expected, and no third coedge.
        law_use d(new constant_law(1.0)), t(new constant_law(0.1));
        BODY *out = nullptr;
        ASSERT_TRUE(api_offset_planar_wire(input, d.get(), t.get(), up, out, 0, 0).ok());
        EXPECT_EQ(coedge_count(out), 2);
        EXPECT_EQ(count_kind(out, ELLIPSE_TYPE), 0);
    });
}

TEST_F(WireOffset, TheChecksAndTraces) {
    trial([&] {
        BODY *out = nullptr;
        // A block is a solid and has no wire to offset, so the call must refuse it with an error
        // instead of returning an empty result.
        obri_test::block_body blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        EXPECT_EQ(find_err_ident(api_offset_planar_wire(blk.body, 1.0, up, out).error_number()),
                  std::string("NOT_WIRE_BODY"));
        // The cast selects the overload taking a WIRE, as a bare nullptr would fit a BODY pointer
        // equally well.
        EXPECT_EQ(find_err_ident(api_offset_planar_wire((WIRE *)nullptr, nullptr, 1.0, up, out).error_number()),
                  std::string("NULL_WIRE"));
        BODY *input = square(4);
        // A zero vector gives no plane normal, so the failure is reported as a length that is not
        // positive.
        EXPECT_EQ(find_err_ident(api_offset_planar_wire(input, 1.0, unit_vector(0, 0, 0), out).error_number()),
                  std::string("NON_POS_LENGTH"));
        std::string const text = debug_text([&] {
            debug_level api("api", 20);
            EXPECT_TRUE(api_offset_planar_wire(input, 1.0, up, out).ok());
        });
        // The comparison is exact, so with the "api" level at 20 the call has to trace one entry
        // line and one exit line and nothing between them.
        EXPECT_EQ(text, "calling api_offset_planar_wire\nleaving api_offset_planar_wire: SUCCESS\n");
    });
}

// A wire with three edges at one vertex is refused before anything is made.
TEST_F(WireOffset, ABranchedWireIsRefused) {
    trial([&] {
        BODY *input = polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0)}, false);
        WIRE *w = wires_of(input)[0];
        COEDGE *c0 = coedges_of(w)[0];
        EDGE *branch = line_edge(position(1, 0, 0), position(1, 1, 0));
        // The branch must start on the very vertex object at (1, 0, 0), and that vertex must be
        // told about the extra edge, or the third edge would only touch the joint in space.
        branch->set_start(c0->edge()->end());
        c0->edge()->end()->add_edge(branch);
        // Round the vertex: the second edge's previous is the branch, the branch's the first.
        auto *c = new COEDGE(branch, 0, nullptr, nullptr);
        // The branch's coedge is a dead end, so its next is itself. The first coedge's next still
        // leads to the second, which means a plain walk along next misses the branch; it shows
        // only in the previous links, from the second coedge to the branch and from the branch to
        // the first.
        c->set_next(c);
        c->set_previous(c0);
        coedges_of(w)[1]->set_previous(c);
        c->set_wire(w);
        BODY *out = nullptr;
        outcome const o = api_offset_planar_wire(input, 0.5, up, out);
        EXPECT_EQ(find_err_ident(o.error_number()), std::string("OFFSET_BRANCHED_WIRE"));
        EXPECT_STREQ(find_err_mess(o.error_number()), "Cannot offset a branched wire");
        EXPECT_EQ(out, nullptr);
    });
}

// A body of two wires gives one body of both offsets; a body's transform is carried along.
TEST_F(WireOffset, BodiesOfTwoWiresAndTransforms) {
    trial([&] {
        BODY *a = square(4);
        BODY *b = polyline({position(10, 0, 0), position(14, 0, 0), position(14, 4, 0), position(10, 4, 0)}, true);
        WIRE *wa = a->wire(), *wb = b->wire();
        // The wire is taken off its old body before being linked behind the other, and its body
        // pointer is set afterwards. Otherwise one wire would hang under two bodies.
        b->set_wire(nullptr);
        wa->set_next(wb);
        wb->set_body(a);
        BODY *out = nullptr;
        outcome const o = api_offset_planar_wire(a, 1.0, up, out);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        std::vector<WIRE *> const ws = wires_of(out);
        EXPECT_EQ(ws.size(), 2u);
        // The squares lie 6 apart and each grows by 1, so the offsets do not touch and both stay
        // whole, each with length 16 + 2 pi.
        EXPECT_NEAR(body_length(out), 2 * (16 + 2 * pi), 1e-9);
        for (WIRE *w : ws)
            expect_consistent(w);
    });
    trial([&] {
        BODY *a = square(4);
        a->set_transform(new TRANSFORM(translate_transf(vector(10, 0, 0))));
        BODY *out = nullptr;
        ASSERT_TRUE(api_offset_planar_wire(a, 1.0, up, out).ok());
        ASSERT_NE(out->transform(), nullptr);
        // The result needs a transform object of its own, equal in effect but not the same pointer
        // as the input's. The effect is tested on the origin, which must land on (10, 0, 0).
        EXPECT_NE(out->transform(), a->transform());
        position const moved = position(0, 0, 0) * out->transform()->transform();
        EXPECT_LT(dist(moved, position(10, 0, 0)), resabs);
        // In body coordinates the offset is about the untransformed square.
        EXPECT_NEAR(body_length(out), 16 + 2 * pi, 1e-9);
        for (WIRE *w : wires_of(out))
            EXPECT_NEAR(wire_area(w), 32 + pi, 1e-4);
    });
}

// A circle of four arcs offset inward by its radius collapses to its centre: the operation fails
// with nothing made, never running past the last offset.
TEST_F(WireOffset, AWireCollapsedToOnePointFails) {
    trial([&] {
        BODY *input = circle_of_arcs(5);
        std::string const before = saved(input);
        // The result pointer starts out non-null on purpose: only then does the null check below
        // prove that a failing call clears it.
        BODY *out = input;
        outcome const o = api_offset_planar_wire(input, -5.0, up, out);
        EXPECT_EQ(o.error_number(), API_FAILED);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(saved(input), before);
        // The inner function reports the same collapse by returning null; the API turns that into
        // API_FAILED.
        EXPECT_EQ(zk_offset_planar_wire(wires_of(input)[0], nullptr, -5.0, up, arc_gap, 0, 1), nullptr);
    });
}

// Natural gaps between two arcs that never meet: concentric, and one circle inside the other.
// Both print "No intersection" and fill with the arc about the corner.
TEST_F(WireOffset, NaturalGapsOfCirclesThatDoNotMeet) {
    // In the second case the centres are about 2.83 apart, and 2.83 + 0.1 = 2.93 is less than 3.9,
    // so the small offset circle lies wholly inside the large one. In the first case the common
    // centre with unequal radii rules out an intersection.
    struct Case {
        char const *what;
        ellipse second;
        interval range;
        int reversed;
        double d;
    } const cases[] = {
        // Back along the same circle: offsets of radii 2.5 and 1.5 about one centre.
        {"concentric", ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0),
         interval(pi / 4, pi / 2), 1, 0.5},
        // Up round (2, 2), clockwise: offsets of radii 3.9 and 0.1 with centres 2 sqrt 2 apart.
        {"inside", ellipse(position(2, 2, 0), unit_vector(0, 0, -1), vector(-2, 0, 0), 1.0), interval(0, 0.5), 0,
         1.9},
    };
    for (Case const &c : cases) {
        trial([&] {
            ellipse const first(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
            COEDGE *a = forward(edge_on(first, interval(pi / 4, pi / 2)));
            EDGE *e2 = edge_on(c.second, c.range);
            // The edge is set to run with its curve from pi/4 to pi/2, and the coedge then runs
            // against it. That makes the wire turn back at (0, 2) over the arc it has just
            // followed.
            if (c.reversed)
                e2->set_sense(0);
            COEDGE *b = new COEDGE(e2, c.reversed, nullptr, nullptr);
            // Meet at (0, 2).
            VERTEX *corner = a->edge()->end();
            ASSERT_LT(dist(coedge_start_pos(b), corner->geometry()->coords()), 1e-9) << c.what;
            // A reversed coedge starts where its edge ends, so the shared corner has to replace
            // the edge's end vertex in that case and its start vertex otherwise.
            if (c.reversed)
                e2->set_end(corner);
            else
                e2->set_start(corner);
            BODY *input = wire_of({a, b});
            law_use d(new constant_law(c.d)), t(new constant_law(0.0));
            BODY *out = nullptr;
            // The message goes to standard output rather than to the debug text. The capture is
            // closed before the first ASSERT that follows, since an early return in between would
            // leave output captured for the tests after it.
            testing::internal::CaptureStdout();
            outcome const o = api_offset_planar_wire(input, d.get(), t.get(), up, out, 2, 0);
            std::string const printed = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(o.ok()) << c.what;
            EXPECT_EQ(printed, "No intersection\n") << c.what;
            std::vector<COEDGE *> const cs = coedges_of(wires_of(out)[0]);
            // Two offset arcs with the fill between them make three coedges. The fill is the round
            // gap although the natural one was asked for: centred on the corner (0, 2) with radius
            // d.
            ASSERT_EQ(cs.size(), 3u) << c.what;
            ASSERT_EQ(cs[1]->edge()->geometry()->identity(2), ELLIPSE_TYPE) << c.what;
            auto const &arc = static_cast<ellipse const &>(cs[1]->edge()->geometry()->equation());
            EXPECT_LT(dist(arc.centre, position(0, 2, 0)), resabs) << c.what;
            EXPECT_NEAR(arc.major_axis.len(), c.d, resabs) << c.what;
            expect_consistent(wires_of(out)[0]);
        });
    }
}

TEST_F(WireOffset, ExtensionsOnlyForAVaryingDistance) {
    // The third law varies as well, but it falls to 0 at x = 1, and for such a law no extensions
    // are expected. Only the trace line tells the cases apart, because the result is one straight
    // coedge in each of them.
    struct Case {
        char const *what;
        char const *law_text;
        int extended;
    } const cases[] = {
        {"constant", nullptr, 0},
        {"varying", "1 + x / 10", 1},
        {"zero at 1", "(x - 1) * (x - 1) + 0", 0},
    };
    for (Case const &c : cases) {
        trial([&] {
            BODY *input = polyline({position(0, 0, 0), position(4, 0, 0)}, false);
            law *given = nullptr;
            if (c.law_text) {
                ASSERT_TRUE(api_str_to_law(c.law_text, &given, nullptr, 0).ok()) << c.what;
            } else {
                given = new constant_law(1.0);
            }
            law_use d(given), t(new constant_law(0.0));
            BODY *out = nullptr;
            std::string text;
            outcome o;
            {
                // The trimming's debug level lasts just for this block. The text and the outcome
                // are declared outside it so that they can be checked once the level is gone.
                debug_level trim("trim_offset_wire", 20);
                text = debug_text([&] { o = api_offset_planar_wire(input, d.get(), t.get(), up, out, 0, 1); });
            }
            ASSERT_TRUE(o.ok()) << c.what;
            EXPECT_EQ(text.find("...Adding extensions\n") != std::string::npos, c.extended != 0) << c.what << text;
            // The extensions never reach the result.
            EXPECT_EQ(coedge_count(out), 1) << c.what;
            EXPECT_EQ(count_kind(out, ELLIPSE_TYPE), 0) << c.what;
        });
    }
}

// The option "new_dangling_wires": missing, each wire in its own shell of one new lump; off,
// the wires hang under the body. With nothing kept, a lump without shells, or no wires.
TEST_F(WireOffset, DanglingWiresOption) {
    // A distance of -3 on a square of side 4 goes past the 2 at which the sides meet, so nothing
    // survives. The call still succeeds and returns a body, unlike the wire that collapses to one
    // point.
    struct Case {
        char const *what;
        int option;  // -1 missing
        double d;
        int wires;
    } const cases[] = {
        {"missing", -1, 1, 1},
        {"on", 1, 1, 1},
        {"off", 0, 1, 1},
        {"nothing kept, missing", -1, -3, 0},
        {"nothing kept, off", 0, -3, 0},
    };
    for (Case const &c : cases) {
        trial([&] {
            std::unique_ptr<option_header> opt(c.option < 0 ? nullptr : new option_header("new_dangling_wires", c.option));
            BODY *input = square(4);
            BODY *out = nullptr;
            ASSERT_TRUE(api_offset_planar_wire(input, c.d, up, out).ok()) << c.what;
            EXPECT_EQ((int)wires_of(out).size(), c.wires) << c.what;
            // With the option off no lump may be made even when there are wires to hold. Otherwise
            // the single lump is there even when it is empty, and each of its shells holds exactly
            // one wire.
            if (c.option == 0) {
                EXPECT_EQ(out->lump(), nullptr) << c.what;
                EXPECT_EQ(out->wire() != nullptr, c.wires > 0) << c.what;
            } else {
                EXPECT_EQ(out->wire(), nullptr) << c.what;
                ASSERT_NE(out->lump(), nullptr) << c.what;
                EXPECT_EQ(out->lump()->next(), nullptr) << c.what;
                EXPECT_EQ(out->lump()->shell() != nullptr, c.wires > 0) << c.what;
                for (SHELL *s = out->lump()->shell(); s; s = s->next())
                    EXPECT_EQ(s->wire()->next_in_list(), nullptr) << c.what;
            }
        });
    }
}

TEST_F(WireOffset, AttributesNameTheirSources) {
    trial([&] {
        BODY *input = square(4);
        BODY *out = zk_offset_planar_wire(input, 1.0, up, arc_gap, 1, 1);
        ASSERT_NE(out, nullptr);
        std::vector<COEDGE *> const originals = coedges_of(input->wire());
        int from_coedge = 0, from_vertex = 0;
        // Each result coedge must carry an ATTRIB_OFFREL somewhere in its attribute chain. An
        // offset side names the input coedge it came from, and a corner arc names the input
        // vertex, on which it must be centred. The square has four of each, as the counts after
        // the loop confirm.
        for (COEDGE *c : coedges_of(wires_of(out)[0])) {
            ATTRIB_OFFREL *a = nullptr;
            for (ATTRIB *at = c->attrib(); at; at = at->next())
                if (is_ATTRIB_OFFREL(at))
                    a = static_cast<ATTRIB_OFFREL *>(at);
            ASSERT_NE(a, nullptr);
            if (a->from_coedge()) {
                ++from_coedge;
                EXPECT_NE(std::find(originals.begin(), originals.end(), a->coedge()), originals.end());
                EXPECT_EQ(c->edge()->geometry()->identity(2), STRAIGHT_TYPE);
            } else {
                ++from_vertex;
                ASSERT_TRUE(a->from_vertex());
                auto const &arc = static_cast<ellipse const &>(c->edge()->geometry()->equation());
                EXPECT_LT(dist(arc.centre, a->vertex()->geometry()->coords()), resabs);
            }
        }
        EXPECT_EQ(from_coedge, 4);
        EXPECT_EQ(from_vertex, 4);
    });
}

// "woffset" at 40 writes wb.qtx before the trimming, on every call.
TEST_F(WireOffset, DebugLevelFortyWritesTheBodyFile) {
    // The debug file has a fixed name and goes into the current directory, so the test moves into
    // a fresh one. mkdtemp writes the final name over the X characters, which is why this is a
    // writable array and not a string literal.
    char dir[] = "/tmp/wire_offset_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    trial([&] {
        BODY *input = square(4);
        BODY *out = nullptr;
        for (int call = 0; call < 2; ++call) {
            // The file of the previous round is removed first, so finding it after the call proves
            // that this very call wrote it.
            remove("wb.qtx");
            std::string const text = debug_text([&] {
                debug_level level("woffset", 40);
                EXPECT_TRUE(api_offset_planar_wire(input, 1.0, up, out).ok());
            });
            EXPECT_NE(text.find("!!! Creating wb.qtx file\n\n"), std::string::npos);
            FILE *fp = fopen("wb.qtx", "r");
            ASSERT_NE(fp, nullptr) << call;
            std::string const written = obri_test::file_bytes(fp);
            fclose(fp);
            EXPECT_NE(written.find("body"), std::string::npos);
            // The square itself has only straight edges, so an ellipse in the file shows that the
            // round corners had already been filled when it was written.
            EXPECT_NE(written.find("ellipse"), std::string::npos);
        }
    });
    // The file has to go first, since rmdir removes only an empty directory, and the old working
    // directory is restored before the temporary one is deleted.
    remove((std::string(dir) + "/wb.qtx").c_str());
    EXPECT_EQ(chdir(here), 0);
    rmdir(dir);
}

namespace {

// An open polyline along y = 0 and its offset by hand along y = -1 (the offset's own vertices at
// each joint, distinct objects at one place when split is set), in one segment list.
struct hand_offset {
    // The two vectors run in parallel: off[i] is the offset of orig[i]. The trimming tests build
    // each segment from such a pair, so the order must be kept.
    BODY *original = nullptr;
    BODY *offset = nullptr;
    std::vector<COEDGE *> orig, off;
};

// An open line has n unit edges; the closed form is the square of side 4 and takes no notice of n.
// Each offset coedge is made on its own, and its inner joints get shared vertices unless
// split_vertices asks for them to stay separate.
hand_offset make_hand_offset(int n, bool closed, bool split_vertices) {
    hand_offset h;
    if (closed) {
        h.original = square(4);
    } else {
        std::vector<position> pts;
        for (int i = 0; i <= n; ++i)
            pts.push_back(position(i, 0, 0));
        h.original = polyline(pts, false);
    }
    h.orig = coedges_of(h.original->wire());
    for (COEDGE *c : h.orig)
        h.off.push_back(offset_coedge(c, 1.0));
    int const m = (int)h.off.size();
    if (!split_vertices)
        for (int i = 0; i + 1 < m; ++i)
            h.off[i + 1]->edge()->set_start(h.off[i]->edge()->end());
    h.offset = wire_of(h.off, closed);
    return h;
}

}  // namespace

// The fills: an inside start removes every following piece up to the next inside end.
TEST_F(WireOffset, TrimmingFillsRunsBetweenInsideEnds) {
    // Indices refer to the four pieces. A start inside at 1 with no inside end removes 1, 2 and 3.
    // With an inside end at 2 only 1 and 2 go, and since pieces 0 and 3 no longer touch they form
    // two wires.
    struct Case {
        char const *what;
        int start_in, end_in;  // piece indices, -1 none
        std::vector<int> kept;
        int wires;
    } const cases[] = {
        {"to the end", 1, -1, {0}, 1},
        {"to the next inside end", 1, 2, {0, 3}, 2},
        {"nothing rated", -1, -1, {0, 1, 2, 3}, 1},
    };
    for (Case const &c : cases) {
        trial([&] {
            hand_offset h = make_hand_offset(4, false, false);
            law_use d(new constant_law(1.0));
            offset_segment_list list(d.get(), up, 0);
            std::vector<offset_segment *> segs;
            for (size_t i = 0; i < h.off.size(); ++i) {
                segs.push_back(new offset_segment(h.off[i], h.orig[i]));
                // The first segment goes in behind the list's head and each later one behind its
                // predecessor, so the list follows the wire. The fill walks in that order, so
                // another order would remove the wrong pieces.
                list.insert_segment(segs.back(), i ? segs[i - 1] : list.head());
            }
            if (c.start_in >= 0)
                segs[c.start_in]->set_start_in();
            if (c.end_in >= 0)
                segs[c.end_in]->set_end_in();
            zk_trim_offset_wire(list);
            // The trimming uses up the list as it works: no segment may be left in it, and the
            // test itself deletes none of those it made.
            EXPECT_EQ(list.first_segment(), nullptr) << c.what;
            std::vector<WIRE *> const ws = wires_of(h.offset);
            EXPECT_EQ((int)ws.size(), c.wires) << c.what;
            std::vector<COEDGE *> kept;
            for (WIRE *w : ws) {
                expect_consistent(w);
                for (COEDGE *k : coedges_of(w))
                    kept.push_back(k);
            }
            // The shells, and so the wires, come in reverse order.
            std::vector<COEDGE *> want;
            for (int k : c.kept)
                want.push_back(h.off[k]);
            // Both lists are sorted by address so that only the set of kept coedges is compared;
            // their order within each wire is already covered by expect_consistent.
            std::sort(kept.begin(), kept.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(kept, want) << c.what;
        });
    }
}

// Kept pieces meeting at distinct vertices at one place end on one vertex; a closed offset
// left with an open piece drops it with its attribute.
TEST_F(WireOffset, TrimmingJoinsAndDropsLeftOvers) {
    trial([&] {
        hand_offset h = make_hand_offset(3, false, true);
        // Checks the starting condition: if the joint already shared a vertex, the equalities
        // after the trimming would prove nothing.
        ASSERT_NE(h.off[0]->end(), h.off[1]->start());
        law_use d(new constant_law(1.0));
        offset_segment_list list(d.get(), up, 1);
        offset_segment *after = list.head();
        for (size_t i = 0; i < h.off.size(); ++i) {
            auto *s = new offset_segment(h.off[i], h.orig[i]);
            list.insert_segment(s, after);
            after = s;
        }
        zk_trim_offset_wire(list);
        std::vector<WIRE *> const ws = wires_of(h.offset);
        ASSERT_EQ(ws.size(), 1u);
        expect_consistent(ws[0]);
        EXPECT_EQ(h.off[0]->end(), h.off[1]->start());
        EXPECT_EQ(h.off[1]->end(), h.off[2]->start());
        for (COEDGE *c : h.off)
            EXPECT_TRUE(is_ATTRIB_OFFREL(c->attrib()));
    });
    trial([&] {
        // The mitred offset of the square, closed on itself.
        hand_offset h;
        h.original = square(4);
        h.orig = coedges_of(h.original->wire());
        // The corners are those of the square moved out by the distance 1 and listed in the same
        // order, so side i of this wire belongs to side i of the original when the segments are
        // paired below.
        h.offset = polyline({position(-1, -1, 0), position(5, -1, 0), position(5, 5, 0), position(-1, 5, 0)}, true);
        h.off = coedges_of(h.offset->wire());
        law_use d(new constant_law(1.0));
        offset_segment_list list(d.get(), up, 1);
        offset_segment *after = list.head();
        std::vector<offset_segment *> segs;
        for (size_t i = 0; i < h.off.size(); ++i) {
            segs.push_back(new offset_segment(h.off[i], h.orig[i]));
            list.insert_segment(segs.back(), after);
            after = segs.back();
        }
        // With the second piece's start inside only the first is kept: an open left-over.
        segs[1]->set_start_in();
        zk_trim_offset_wire(list);
        // Piece 0 alone would be an open wire, which cannot stand for the offset of a closed one,
        // so no wire may remain at all.
        EXPECT_EQ(wires_of(h.offset).size(), 0u);
        // Nothing of the left-over is reachable any more, its attribute neither.
        ENTITY_LIST all;
        // Everything reachable from the body is gathered and searched, so a coedge or attribute
        // still hanging on somewhere is found even though no wire leads to it. Entries can be null
        // and are tested before use.
        zk_seed_list(h.offset, all);
        for (int i = 0; i < all.count(); ++i) {
            EXPECT_FALSE(all[i] && is_ATTRIB_OFFREL(all[i]));
            EXPECT_FALSE(all[i] && is_COEDGE(all[i]));
        }
        // The lump stays behind without any shell, the same empty form that an offset with nothing
        // kept has.
        ASSERT_NE(h.offset->lump(), nullptr);
        EXPECT_EQ(h.offset->lump()->shell(), nullptr);
    });
}

// An interrupt raised anywhere inside fails the call and leaves the input as it was; the
// sanitizers see that every list and law is freed.
TEST_F(WireOffset, RaisingInsideLeavesNothingBehind) {
    // k is the number of polls let through before the interrupt. Values from 1 to 296 in steps of
    // 5 give 60 trials; small ones stop the call midway and large ones are not reached before it
    // ends. Both counters must be above 0 at the end, or the range would have missed one of the
    // two outcomes.
    int failed = 0, passed = 0;
    for (int k = 1; k < 300; k += 5) {
        trial([&] {
            // A square with one elliptical side offset inward: crossings, cusps and corners.
            BODY *input = nullptr;
            {
                std::vector<COEDGE *> cs;
                cs.push_back(forward(line_edge(position(0, -1, 0), position(4, -1, 0))));
                // The half ellipse runs from (4, -1) through (4.25, 0) to (4, 1). Its radius of
                // curvature is 0.25 * 0.25 / 1 = 0.0625 at both ends and 1 / 0.25 = 4 in the
                // middle, so an inward offset of 0.3 must fold over near the ends.
                ellipse const bulge(position(4, 0, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 0.25);
                cs.push_back(forward(edge_on(bulge, interval(0, pi))));
                cs.push_back(forward(line_edge(position(4, 1, 0), position(0, 1, 0))));
                cs.push_back(forward(line_edge(position(0, 1, 0), position(0, -1, 0))));
                for (int i = 0; i < 4; ++i)
                    cs[(i + 1) % 4]->edge()->set_start(cs[i]->edge()->end());
                input = wire_of(cs, true);
            }
            std::string const before = saved(input);
            BODY *out = nullptr;
            outcome o;
            {
                // The injection covers only the offset call. The input is built and saved before
                // it starts and saved again after it ends, so neither step uses up polls or is
                // interrupted itself.
                obri_test::poll_injection inject;
                obri_test::checks_left = k;
                o = api_offset_planar_wire(input, -0.3, up, out);
            }
            EXPECT_EQ(saved(input), before) << k;
            if (o.ok()) {
                ++passed;
                ASSERT_NE(out, nullptr);
                for (WIRE *w : wires_of(out))
                    expect_consistent(w);
            } else {
                ++failed;
                // A failure has to carry the error of the injected interrupt; any other number
                // would mean that the call broke down for a reason of its own.
                EXPECT_EQ(o.error_number(), MATH_DOMAIN) << k;
            }
        });
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(passed, 0);
}

// A hook whose last leg comes back over the first at half the distance: the trimming keeps that
// leg beyond its crossing as a piece of its own, which starts nearer the wire than the distance
// and is pruned.
TEST_F(WireOffset, PiecesStartingTooNearArePruned) {
    trial([&] {
        // With distance -1 the offsets lie to the left: the legs go to y = 1, x = 9 and y = 0.5.
        // The first two cross at (9, 1), the last two at (9, 0.5), and the last leg runs on to (5,
        // 0.5), only 0.5 above the first input leg.
        BODY *input = polyline({position(0, 0, 0), position(10, 0, 0), position(10, 1.5, 0), position(5, 1.5, 0)},
                               false);
        BODY *out = nullptr;
        std::string const text = debug_text([&] {
            debug_level level("trim_offset_wire", 30);
            ASSERT_TRUE(api_offset_planar_wire(input, -1.0, up, out).ok());
        });
        // The trimming keeps the last leg beyond its crossing...
        EXPECT_NE(text.find("( 9, 0.5, 0 ) to ( 5, 0.5, 0 )\n\tStart rating: out\n\tEnd rating: out\n"),
                  std::string::npos)
            << text;
        // ...and the pruning drops it: 0.5 from the first leg, nearer than the distance.
        std::vector<WIRE *> const ws = wires_of(out);
        ASSERT_EQ(ws.size(), 1u);
        std::vector<COEDGE *> const cs = coedges_of(ws[0]);
        // Only the first leg's offset survives, cut back from x = 10 to the crossing at (9, 1).
        ASSERT_EQ(cs.size(), 1u);
        EXPECT_LT(dist(coedge_start_pos(cs[0]), position(0, 1, 0)), resabs);
        EXPECT_LT(dist(coedge_end_pos(cs[0]), position(9, 1, 0)), resabs);
        expect_consistent(ws[0]);
    });
}

// Closed wires with convex and reflex corners, and of arcs, offset both ways with round gaps:
// one closed wire each, its length and area against the parallel curves' closed forms.
TEST_F(WireOffset, ClosedLShapesAndCircles) {
    // The L has perimeter 16 and area 12. Outward by 0.5 the reflex corner costs 2 * 0.5 = 1 of
    // length, and five quarter arcs add 1.25 pi. The area gains 16 * 0.5 = 8, less the 0.25
    // counted twice at the reflex corner, plus five quarter discs of pi / 16. Inward the roles
    // swap: 16 - 5 = 11 of length, and 5 * 0.25 = 1.25 of area was taken away twice.
    auto l_shape = [] {
        return polyline({position(0, 0, 0), position(4, 0, 0), position(4, 2, 0), position(2, 2, 0),
                         position(2, 4, 0), position(0, 4, 0)},
                        true);
    };
    auto circle = [] { return circle_of_arcs(5); };
    struct Case {
        char const *what;
        // The table holds functions and not bodies, so that each input is built inside the trial
        // that uses it.
        std::function<BODY *()> make;
        double d;
        int coedges, arcs;
        double length, area;
    } const cases[] = {
        // Five convex corners take quarter arcs; the reflex one loses d on each side.
        {"L outward", l_shape, 0.5, 11, 5, 15 + 1.25 * pi, 12 + 8 - 0.25 + 5 * pi / 16},
        // The reflex corner takes a quarter arc; each convex one loses d on each side.
        {"L inward", l_shape, -0.5, 7, 1, 11 + pi / 4, 12 - 8 + 1.25 - pi / 16},
        {"circle outward", circle, 1, 4, 4, 12 * pi, 36 * pi},
        {"circle inward", circle, -1, 4, 4, 8 * pi, 16 * pi},
    };
    for (Case const &c : cases) {
        trial([&] {
            BODY *input = c.make();
            std::string const before = saved(input);
            BODY *out = nullptr;
            ASSERT_TRUE(api_offset_planar_wire(input, c.d, up, out).ok()) << c.what;
            EXPECT_EQ(saved(input), before) << c.what;
            std::vector<WIRE *> const ws = wires_of(out);
            ASSERT_EQ(ws.size(), 1u) << c.what;
            expect_consistent(ws[0]);
            EXPECT_TRUE(closed_wire(ws[0])) << c.what;
            EXPECT_EQ(coedge_count(out), c.coedges) << c.what;
            EXPECT_EQ(count_kind(out, ELLIPSE_TYPE), c.arcs) << c.what;
            EXPECT_NEAR(body_length(out), c.length, 1e-9) << c.what;
            // The polygon area falls slightly short on arcs: for the circle of radius 6 drawn with
            // 1600 points the gap is about 3e-4. The tolerance is therefore wider than the 1e-4
            // used for the squares, whose arcs have radius 1.
            EXPECT_NEAR(wire_area(ws[0]), c.area, 1e-3) << c.what;
            expect_at_distance(out, input, c.d);
        });
    }
}
