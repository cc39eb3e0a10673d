#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/law/root_tolerance.h"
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
        // The crossing is one crossing applied twice, rated across; the cusps rate nothing.
        EXPECT_NE(text.find("Rating list along self-intersecting coedge:\n\toutside-inside\n\ttangent-tangent\n"),
                  std::string::npos)
            << text;
        // The crossing lies on both branches at (3.75 cos t, 0).
        position const crossing(3.75 * cos(t_cross), 0, 0);
        EXPECT_LT(dist(coedge_end_pos(s->coedge()), crossing), resabs);
        EXPECT_NEAR(s->coedge()->edge()->end_param(), -t_cross, 1e-6);
        EXPECT_EQ(s->start_out(), 1);
        EXPECT_EQ(s->end_out(), 1);
        ASSERT_NE(s->next(), list.tail());
        EXPECT_EQ(s->next()->start_out(), 0);
        // Cutting at a cusp stops in the edge split: the offset intcurve's point inversion does
        // not find the cusp (its speed there is nearly 0), so the split refuses the vertex.
        EXPECT_EQ(err, obri_test::error_number("outside/boolkit", "BOOL_VERTEX_OFF_EDGE"));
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
