#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "offset/zk_husk/cur_off/segment_rating.h"
#include "offset/zk_husk/cur_off/trim_offset_wire.h"
#include "tests/offset/spacer_pieces.h"
#include "tests/support/raising_poll.h"

using namespace spacer_test;

namespace {

class SelfIntersect : public SpacerTest {};

COEDGE *forward(EDGE *e) { return new COEDGE(e, 0, nullptr, nullptr); }

// The arc of x = 4 cos t, y = sin t over [-0.5, 0.5] about its vertex (4, 0).
ellipse const arc_curve(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 0.25);
interval const arc_range(-0.5, 0.5);

// Its radius of curvature (16 sin^2 t + cos^2 t)^1.5 / 4 is 0.5 where 15 sin^2 t = 2^(2/3) - 1:
// the cusps of the offset by 0.5 towards the centre. That offset meets the x axis, where its two
// branches cross, where cos^2 t + 16 sin^2 t = 4: 15 sin^2 t = 3.
double const t_cusp = asin(sqrt((cbrt(4.0) - 1) / 15));
double const t_cross = asin(sqrt(0.2));

// The point of the arc's offset by 0.5 towards the centre at t.
position inner_offset(double t) {
    double const nx = -cos(t), ny = -4 * sin(t), len = sqrt(nx * nx + ny * ny);
    return position(4 * cos(t) + 0.5 * nx / len, sin(t) + 0.5 * ny / len, 0);
}

}  // namespace

TEST_F(SelfIntersect, ConcaveOffsetWithTwoCusps) {
    trial([&] {
        COEDGE *orig = forward(edge_on(arc_curve, arc_range));
        wire_of({orig});
        double const d = -0.5;  // towards the centre: to the left of the anticlockwise arc
        COEDGE *c = offset_coedge(orig, d);
        ASSERT_NE(c, nullptr);
        wire_of({c});
        // The offset is at the asked distance from the arc.
        for (int i = 0; i <= 10; ++i) {
            double const t = arc_range.interpolate(i / 10.0);
            EXPECT_NEAR(dist(c->edge()->geometry()->equation().eval_position(t), arc_curve.eval_position(t)), 0.5,
                        1e-6);
        }
        law_use dl(new constant_law(d));
        offset_segment_list list(dl.get(), unit_vector(0, 0, 1), 0);
        auto *s = new offset_segment(c, orig);
        list.insert_segment(s, list.head());
        double const saved_tol = ROOT_TOL_X;
        std::string text;
        int err = 0;
        {
            debug_level level("trim_offset_wire", 30);
            text = debug_text([&] { err = obri_test::trapped([&] { s->do_self_intersect(dl.get(), unit_vector(0, 0, 1)); }); });
        }
        EXPECT_EQ(ROOT_TOL_X, saved_tol);
        // The records: the two cusps twice each with equal parameters, and both ends of the one
        // crossing of the branches, all on the offset at the closed-form parameters.
        std::vector<double> params;
        for (size_t at = text.find(" cci record:  "); at != std::string::npos; at = text.find(" cci record:  ", at + 1)) {
            size_t const open = text.find('(', at);
            params.push_back(strtod(text.c_str() + open + 1, nullptr));
        }
        std::vector<double> const want = {-t_cross, -t_cusp, -t_cusp, t_cusp, t_cusp, t_cross};
        ASSERT_EQ(params.size(), want.size()) << text;
        // The cusps are roots of one variable; the crossing a minimum of the chord law, found to
        // within resabs on the curve.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(params[i], want[i], i == 0 || i == 5 ? 1e-6 : 1e-9) << i;
        // The rating walk through both parameters: the crossing rated across on its first visit,
        // each cusp tangent on both of its visits, the crossing again, read from its second side.
        EXPECT_NE(text.find("Rating list along self-intersecting coedge:\n\toutside-inside\n"
                            "\ttangent-tangent\n\ttangent-tangent\n\ttangent-tangent\n\ttangent-tangent\n"
                            "\tinside-outside\n\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(err, 0);
        // Five pieces split at the crossing, both cusps and the crossing again, each on its own
        // edge between the closed-form parameters, the ends on the offset at those points.
        double const cuts[6] = {-0.5, -t_cross, -t_cusp, t_cusp, t_cross, 0.5};
        // The ratings: the crossing moves the ends beside the loop inside, the cusps rate nothing.
        int const start_out[5] = {1, 0, 1, 1, 1}, end_out[5] = {1, 1, 1, 0, 1};
        position const crossing(3.75 * cos(t_cross), 0, 0);
        int n = 0;
        for (offset_segment *p = list.first_segment(); p && p != list.tail(); p = p->next(), ++n) {
            ASSERT_LT(n, 5);
            EDGE *e = p->coedge()->edge();
            EXPECT_NEAR(e->start_param(), cuts[n], 1e-6) << n;
            EXPECT_NEAR(e->end_param(), cuts[n + 1], 1e-6) << n;
            EXPECT_LT(dist(coedge_start_pos(p->coedge()), inner_offset(cuts[n])), 10 * resabs) << n;
            EXPECT_LT(dist(coedge_end_pos(p->coedge()), inner_offset(cuts[n + 1])), 10 * resabs) << n;
            EXPECT_EQ(p->start_out(), start_out[n]) << n;
            EXPECT_EQ(p->end_out(), end_out[n]) << n;
            if (n > 0) {
                EXPECT_EQ(e->start(), p->previous()->coedge()->edge()->end()) << n;
            }
        }
        EXPECT_EQ(n, 5);
        // The crossing lies on both branches at (3.75 cos t, 0).
        EXPECT_LT(dist(coedge_end_pos(s->coedge()), crossing), resabs);
        ASSERT_EQ(n, 5);
        EXPECT_LT(dist(coedge_end_pos(list.last_segment()->previous()->coedge()), crossing), resabs);
    });
}

TEST_F(SelfIntersect, ConvexOffsetAndSimplePiecesAreLeftAlone) {
    trial([&] {
        COEDGE *orig = forward(edge_on(arc_curve, arc_range));
        wire_of({orig});
        COEDGE *line = forward(line_edge(position(0, 0, 0), position(1, 0, 0)));
        wire_of({line});
        COEDGE *circle_orig = forward(edge_on(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0),
                                              interval(0, 2)));
        wire_of({circle_orig});
        struct Case {
            char const *what;
            COEDGE *piece, *source;
            double d;
        } const cases[] = {
            {"convex side", offset_coedge(orig, 0.5), orig, 0.5},
            {"line", offset_coedge(line, -2.0), line, -2.0},
            {"circle", offset_coedge(circle_orig, -3.0), circle_orig, -3.0},
        };
        for (Case const &c : cases) {
            ASSERT_NE(c.piece, nullptr) << c.what;
            wire_of({c.piece});
            law_use dl(new constant_law(c.d));
            offset_segment_list list(dl.get(), unit_vector(0, 0, 1), 0);
            auto *s = new offset_segment(c.piece, c.source);
            list.insert_segment(s, list.head());
            s->do_self_intersect(dl.get(), unit_vector(0, 0, 1));
            EXPECT_EQ(list.last_segment(), s) << c.what;
            EXPECT_TRUE(s->outside()) << c.what;
        }
    });
}

// An error raised anywhere inside (the evaluators' poll) leaves the list linked soundly and
// nothing behind (the sanitizers see leaks).
TEST_F(SelfIntersect, RaisingInsideLeavesTheListSound) {
    int injected = 0;
    for (int k = 0; k < 1000; k += 23) {
        trial([&] {
            COEDGE *orig = forward(edge_on(arc_curve, arc_range));
            wire_of({orig});
            COEDGE *c = offset_coedge(orig, -0.5);
            ASSERT_NE(c, nullptr);
            wire_of({c});
            law_use dl(new constant_law(-0.5));
            offset_segment_list list(dl.get(), unit_vector(0, 0, 1), 0);
            auto *s = new offset_segment(c, orig);
            list.insert_segment(s, list.head());
            double const saved_tol = ROOT_TOL_X;
            int err = 0;
            {
                obri_test::poll_phase phase;
                phase.curve = 1001 - k;
                obri_test::poll_injection inject(phase);
                obri_test::checks_left = 1;
                err = obri_test::trapped([&] { s->do_self_intersect(dl.get(), unit_vector(0, 0, 1)); });
            }
            injected += err == MATH_DOMAIN;
            EXPECT_NE(err, 0);
            EXPECT_EQ(ROOT_TOL_X, saved_tol);
            int n = 0;
            for (offset_segment *p = list.head(); p != list.tail(); p = p->next(), ++n) {
                ASSERT_LT(n, 10);
                EXPECT_EQ(p->next()->previous(), p);
            }
        });
    }
    EXPECT_GT(injected, 0);
}

// The offset of a whole ellipse away from its centre, on an edge of one vertex: no cusp, and the
// two records at the seam go with the shared vertex, so nothing is rated or cut.
TEST_F(SelfIntersect, ClosedCurveDropsItsSeam) {
    trial([&] {
        ellipse const whole(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 0.25);
        interval const range(0, 2 * pi);
        COEDGE *orig = forward(edge_on(whole, range, true));
        wire_of({orig}, true);
        COEDGE *c = offset_coedge(orig, 0.5);
        ASSERT_NE(c, nullptr);
        // The offset closes on one vertex too.
        EDGE *e = c->edge();
        ASSERT_LT(dist(e->geometry()->equation().eval_position(0), e->geometry()->equation().eval_position(2 * pi)),
                  resabs);
        e->set_end(e->start());
        wire_of({c}, true);
        law_use dl(new constant_law(0.5));
        offset_segment_list list(dl.get(), unit_vector(0, 0, 1), 0);
        auto *s = new offset_segment(c, orig);
        list.insert_segment(s, list.head());
        debug_level level("trim_offset_wire", 30);
        std::string const text = debug_text([&] { s->do_self_intersect(dl.get(), unit_vector(0, 0, 1)); });
        EXPECT_EQ(text.find("Rating list along self-intersecting coedge"), std::string::npos) << text;
        EXPECT_EQ(list.last_segment(), s);
        EXPECT_TRUE(s->outside());
    });
}

// A minimum of the chord law is a crossing only when its parameters are ROOT_TOL_SEP apart, and
// on a closed curve when it is not the seam seen from its two ends.
TEST_F(SelfIntersect, CrossingsWithinRootTolSepAreNotRecorded) {
    double const S = ROOT_TOL_SEP;
    struct Case {
        double x, y, a, b;
        int closed, kept;
    } const cases[] = {
        {0.3, 0.1, 0, 1, 0, 1},
        {0.3 + 0.5 * S, 0.3, 0, 1, 0, 0},
        {0.3, 0.3, 0, 1, 0, 0},
        {0.3 + 1.5 * S, 0.3, 0, 1, 0, 1},
        {2 * pi - 0.5 * S, 0, 0, 2 * pi, 1, 0},
        {2 * pi - 0.5 * S, 0, 0, 2 * pi, 0, 1},
        {3.0, 1.0, 0, 2 * pi, 1, 1},
    };
    for (Case const &c : cases)
        EXPECT_EQ(zk_self_crossing_kept(c.x, c.y, c.a, c.b, c.closed), c.kept) << c.x << " " << c.y;
}

// The offset intcurve finds its own cusp: there the foot on the original curve is degenerate.
TEST_F(SelfIntersect, OffsetCurveInvertsItsCusp) {
    trial([&] {
        law_use dl(new constant_law(-0.5));
        std::unique_ptr<curve> c(zk_offset_wire_curve(arc_curve, unit_vector(0, 0, 1), dl.get(), nullptr, arc_range));
        ASSERT_NE(c, nullptr);
        for (double t : {-t_cusp, t_cusp, -0.3, 0.0, 0.45}) {
            position const p = inner_offset(t);
            double const q = c->param(p);
            EXPECT_LT(dist(c->eval_position(q), p), resabs) << t;
        }
    });
}

// Trimmed, every piece of the loop goes: the two branches beyond the crossing are kept and
// joined there into one wire.
TEST_F(SelfIntersect, TrimmingKeepsOnlyTheBranchesBeyondTheCrossing) {
    trial([&] {
        COEDGE *orig = forward(edge_on(arc_curve, arc_range));
        wire_of({orig});
        COEDGE *c = offset_coedge(orig, -0.5);
        ASSERT_NE(c, nullptr);
        BODY *body = wire_of({c});
        law_use dl(new constant_law(-0.5));
        offset_segment_list list(dl.get(), unit_vector(0, 0, 1), 0);
        list.insert_segment(new offset_segment(c, orig), list.head());
        zk_trim_offset_wire(list);
        ASSERT_NE(body->lump(), nullptr);
        ASSERT_NE(body->lump()->shell(), nullptr);
        WIRE *w = body->lump()->shell()->wire();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(body->lump()->shell()->next(), nullptr);
        COEDGE *first = start_of_wire_chain(w);
        COEDGE *second = first->next();
        ASSERT_NE(second, first);
        EXPECT_EQ(second->next(), second);
        EXPECT_EQ(first->previous(), first);
        EXPECT_EQ(first->end(), second->start());
        position const crossing(3.75 * cos(t_cross), 0, 0);
        EXPECT_LT(dist(coedge_end_pos(first), crossing), resabs);
        EXPECT_NEAR(first->edge()->start_param(), -0.5, 1e-9);
        EXPECT_NEAR(first->edge()->end_param(), -t_cross, 1e-6);
        EXPECT_NEAR(second->edge()->start_param(), t_cross, 1e-6);
        EXPECT_NEAR(second->edge()->end_param(), 0.5, 1e-9);
    });
}
