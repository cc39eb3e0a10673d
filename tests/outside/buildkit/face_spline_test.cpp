/*
 * Builds faces on skin and net surfaces with make_face_spline and checks the order, closure and
 * orientation of their boundary. Open sections give four sides, sections with a common start give
 * three, closed sections use one seam edge twice, and a net given no curves is bounded by its iso
 * lines. Every face then goes through expect_sound_loop, whose callback supplies, for each coedge
 * index, a point on the face for the test of sides.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"
#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/outside/buildkit/skin_faces.h"

namespace {

using namespace buildkit_test;

class FaceSpline : public BuildkitTest {};

// Each coedge ends where the next starts, carries a pcurve that follows its edge, and has the
// face on its left.
void expect_sound_loop(FACE *f, std::function<position(size_t)> const &inside) {
    std::vector<COEDGE *> const cs = ring(f->loop());
    for (size_t j = 0; j < cs.size(); ++j) {
        SCOPED_TRACE(j);
        COEDGE *c = cs[j];
        // The modulo ties the last coedge back to the first: with four coedges, j = 3 is compared
        // with the start of 0.
        EXPECT_EQ(c->end(), cs[(j + 1) % cs.size()]->start());
        ASSERT_NE(c->geometry(), nullptr);
        EXPECT_LT(pcurve_error(c), resfit);
        // The side is judged only at the coedge's middle and by a straight line to the given
        // point, so on a strongly curved face that point has to lie near the coedge.
        EXPECT_TRUE(face_left_of(c, inside(j)));
    }
}

TEST_F(FaceSpline, OpenSectionsGiveFourCoedgesInTheCallersOrder) {
    section_set s = open_sections();
    spline const k = s.skin();
    trial([&] {
        FACE *f = make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
        ASSERT_NE(f, nullptr);
        // The face comes back free, in no shell; joining it to a body is left to the caller.
        EXPECT_EQ(f->shell(), nullptr);
        EXPECT_EQ(f->loop()->next(), nullptr);
        std::vector<COEDGE *> const cs = ring(f->loop());
        ASSERT_EQ(cs.size(), 4u);
        // First section from its start, end side, last section backwards, start side.
        EXPECT_LT((vertex_pos(cs[0]->start()) - position(0, 0, 0)).len(), resabs);
        EXPECT_LT((vertex_pos(cs[0]->end()) - position(2, 0, 0)).len(), resabs);
        EXPECT_LT((vertex_pos(cs[1]->end()) - position(2, 3, 0.5)).len(), resabs);
        EXPECT_LT((vertex_pos(cs[2]->end()) - position(0, 3, 0)).len(), resabs);
        EXPECT_EQ(cs[3]->end(), cs[0]->start());
        // The last section was built from (0, 3, 0) to (2, 3, 0.5), but the loop passes it the
        // other way, so its coedge is reversed.
        EXPECT_EQ(cs[2]->sense(), 1);
        expect_sound_loop(f, [&](size_t) { return k.eval_position(par_pos(0.5, 1.0)); });
    });
}

TEST_F(FaceSpline, SectionsMeetingAtTheirStartsLeaveTheStartSideOut) {
    // All three sections leave the origin, so the start side has no length and no edge is made for
    // it; the last section leads straight back to the first.
    section_set s = fan_sections();
    spline const k = s.skin();
    trial([&] {
        FACE *f = make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
        ASSERT_NE(f, nullptr);
        std::vector<COEDGE *> const cs = ring(f->loop());
        ASSERT_EQ(cs.size(), 3u);
        // First section, end side, last section back to the shared start.
        EXPECT_EQ(cs[2]->end(), cs[0]->start());
        EXPECT_LT((vertex_pos(cs[1]->end()) - position(2, 3, 0)).len(), resabs);
        expect_sound_loop(f, [&](size_t) { return k.eval_position(par_pos(0.5, 1.0)); });
    });
}

TEST_F(FaceSpline, ClosedSectionsShareOneSeamEdge) {
    section_set s = circle_sections();
    spline const k = s.skin();
    // The middle of the surface, u = 0.5, lies across the circle from the seam and would not tell
    // its two sides apart. Coedge 1 at high u is therefore tested with u = 0.9, and coedge 3 at
    // low u with u = 0.1.
    trial([&] {
        FACE *f = make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
        ASSERT_NE(f, nullptr);
        std::vector<COEDGE *> const cs = ring(f->loop());
        ASSERT_EQ(cs.size(), 4u);
        EXPECT_EQ(cs[1]->edge(), cs[3]->edge());
        EXPECT_EQ(cs[1]->partner(), cs[3]);
        EXPECT_EQ(cs[3]->partner(), cs[1]);
        EXPECT_NE(cs[1]->sense(), cs[3]->sense());
        // A full circle begins and ends at the same vertex.
        EXPECT_EQ(cs[0]->start(), cs[0]->end());
        // Seen from the seam the face lies on either side of it.
        expect_sound_loop(f, [&](size_t j) { return k.eval_position(par_pos(j == 1 ? 0.9 : j == 3 ? 0.1 : 0.5, 1.0)); });
    });
}

TEST_F(FaceSpline, ANetWithoutCurvesIsBoundedByItsIsoLines) {
    spline const k(net_surface_test::n2().make());
    trial([&] {
        FACE *f = make_face_spline(k, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
        ASSERT_NE(f, nullptr);
        std::vector<COEDGE *> const cs = ring(f->loop());
        ASSERT_EQ(cs.size(), 4u);
        // The saddle (u, v, uv): corners (0,0), (1,0), (1,1), (0,1) in turn.
        position const corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i)
            EXPECT_LT((vertex_pos(cs[(size_t)i]->start()) - corners[i]).len(), 10 * resabs) << i;
        for (COEDGE *c : cs) {
            interval const r = coedge_range(c);
            for (int q = 0; q <= 8; ++q) {
                position const P = coedge_point(c, r.interpolate(q / 8.0));
                bool const on_side = fabs(P.x()) < 1e-6 || fabs(P.x() - 1) < 1e-6 || fabs(P.y()) < 1e-6 ||
                                     fabs(P.y() - 1) < 1e-6;
                // This accepts a point on any of the four sides; which side belongs to which
                // coedge follows from the corners checked above.
                EXPECT_TRUE(on_side);
                EXPECT_NEAR(P.z(), P.x() * P.y(), 1e-6);
            }
        }
        // The middle of the saddle: z = 0.5 * 0.5 = 0.25.
        expect_sound_loop(f, [&](size_t) { return position(0.5, 0.5, 0.25); });
    });
}

}  // namespace
