// Turned faces: cusps of a silhouette in the view, on a circle whose plane holds the line of
// sight, so that its projection turns back where the tangent points at the eye (angles 0 and pi).

#include <math.h>

#include <vector>

#include "hidlines/phl_hidden_turned/hidden_turned.h"
#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

class TurnedFaces : public ViewModelTest {};

struct turned_case {
    char const *what;
    double u0, u1;
    std::vector<double> cusps;
};

TEST_F(TurnedFaces, CuspsOfACircleSeenEdgeOn) {
    turned_case const cases[] = {
        {"one cusp", 0.3, 5.0, {test_pi}},
        {"never turns", 0.3, 2.5, {}},
        {"starts along the line of sight", 0.0, 2.0, {}},
        {"two cusps", -0.5, 3.5, {0.0, test_pi}},
    };
    for (auto const &c : cases) {
        forget_model();
        look_from(position(0, 0, 10));
        // Points (cos t, 0, sin t).
        ellipse const circle(position(0, 0, 0), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
        ENODE *a = node(cos(c.u0), 0, sin(c.u0)), *b = node(cos(c.u1), 0, sin(c.u1));
        SEDGE *s = sedge_on(circle, a, b, c.u0, c.u1);
        std::vector<COSEDGE *> l1 = ring({{s, 1}}), l2 = ring({{s, -1}});
        HFACE *face = plane_face(position(0, 0, 0), unit_vector(0, 1, 0));
        sface_of(face, l1[0], 1);
        sface_of(face, l2[0], -1);
        int const r = get_turning_points_of_hedge(s->hedge);
        EXPECT_EQ(r, 1) << c.what;
        std::vector<SEDGE *> pieces;
        for (SEDGE *k = s->hedge->sedge; k; k = k->next_of_hedge)
            pieces.push_back(k);
        ASSERT_EQ(pieces.size(), c.cusps.size() + 1) << c.what;
        int jumps = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            for (INTER_OF_SEDGE *j = pieces[i]->inters; j; j = j->next)
                jumps += j->other == nullptr;
            if (i == 0)
                continue;
            ENODE *n = pieces[i]->node_start;
            double const t = c.cusps[i - 1];
            EXPECT_EQ(n->kind, 3) << c.what;
            EXPECT_NEAR(n->position.x(), cos(t), 1e-4) << c.what;
            EXPECT_NEAR(n->position.z(), sin(t), 1e-2) << c.what;
            EXPECT_NEAR(pieces[i]->u_start, t, 1e-2) << c.what;
        }
        // Both sides take part: one jump per cusp. (The view frame is the fixture's; the
        // mini-edges are freed, which the fixture's memory check sees.)
        EXPECT_EQ(jumps, (int)c.cusps.size()) << c.what;
        EXPECT_EQ(face->state, c.cusps.empty() ? 0 : 3) << c.what;
    }
}

// The stage's hook is the caller's only while the stage runs: a hedge turned on its own later
// must not call it.
int hook_calls = 0;
int counting_hook() {
    ++hook_calls;
    return 0;
}

TEST_F(TurnedFaces, AHookOutlivesNoStage) {
    ASSERT_EQ(visibility_of_turned_hedges(counting_hook), 1);
    hook_calls = 0;
    ellipse const circle(position(0, 0, 0), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    SEDGE *s = sedge_on(circle, node(cos(0.3), 0, sin(0.3)), node(cos(5.0), 0, sin(5.0)), 0.3, 5.0);
    std::vector<COSEDGE *> l1 = ring({{s, 1}}), l2 = ring({{s, -1}});
    HFACE *face = plane_face(position(0, 0, 0), unit_vector(0, 1, 0));
    sface_of(face, l1[0], 1);
    sface_of(face, l2[0], -1);
    EXPECT_EQ(get_turning_points_of_hedge(s->hedge), 1);
    EXPECT_EQ(hook_calls, 0);
}

}  // namespace
}  // namespace hidlines_test
