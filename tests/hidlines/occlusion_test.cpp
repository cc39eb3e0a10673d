// Occlusion: straights seen end-on, the edges of faces seen edge-on and the table of occluded
// intervals of one sub-edge, on hand-made sub-edges and on the view model of a block, checked
// against the directions and parameters worked out by hand.

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hidlines/phl_occlines/occlines.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/hidlines/view_model_fixture.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"

extern module_debug phl_occlines_module_header;

namespace hidlines_test {
namespace {

using obri_test::in_board;

class Occlusion : public ViewModelTest {
public:
    void SetUp() override {
        ViewModelTest::SetUp();
        saved_switch_ = get_occlusion_switch();
        clear_occlusion_table();
        set_occlusion_hook(nullptr);
    }
    void TearDown() override {
        set_occlusion_hook(nullptr);
        clear_occlusion_table();
        set_occlusion_switch(saved_switch_);
        in_board([&] {
            for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
                if (h->face && h->edge) {
                    VERTEX *s = h->edge->start(), *e = h->edge->end();
                    h->edge->lose();
                    s->lose();
                    if (e != s)
                        e->lose();
                    h->edge = nullptr;
                }
            for (BODY *b : bodies_)
                b->lose();
        });
        ViewModelTest::TearDown();
    }

    int build_block(position const &lo, position const &hi) { return build_blocks({{lo, hi}}); }

    int build_blocks(std::vector<std::pair<position, position>> const &boxes) {
        ENTITY_LIST fl, wl;
        for (auto const &b : boxes) {
            obri_test::block_body blk;
            in_board([&] { blk = obri_test::make_block_body(b.first, b.second); });
            bodies_.push_back(blk.body);
            for (FACE *f : blk.faces)
                fl.add(f);
        }
        int r = 0;
        in_board([&] { r = create_view_model(nullptr, wl, fl); });
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
            s->set_view_limits();
        return r;
    }

    // The pieces of the edge of s in order: their ranges and states.
    static std::vector<std::vector<double>> pieces(SEDGE *s) {
        std::vector<std::vector<double>> r;
        for (SEDGE *k = s->hedge->sedge; k; k = k->next_of_hedge)
            r.push_back({(double)k->u_start, (double)k->u_end, (double)k->state});
        return r;
    }

private:
    std::vector<BODY *> bodies_;
    int saved_switch_ = 0;
};

int stop() { return 1; }

TEST_F(Occlusion, SwitchAndOptionFollowEachOther) {
    struct switch_case {
        int value, on;
    } const cases[] = {{1, 1}, {0, 0}, {7, 1}, {0, 0}};
    for (auto const &c : cases) {
        set_occlusion_switch(c.value);
        EXPECT_EQ(get_occlusion_switch(), c.on) << c.value;
        option_header *o = find_option("phl_occlusion");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->on(), c.on) << c.value;
    }
}

TEST_F(Occlusion, StraightsSeenEndOnOnABlock) {
    // Seen along z: the four edges parallel to z are points in the view, the others are not.
    look_from(position(0, 0, 10));
    ASSERT_EQ(build_block(position(0, 0, 0), position(1, 1, 1)), 1);
    ASSERT_EQ(null_projected_sedges(), 1);
    int end_on = 0, total = 0;
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        if (!s->node_start || !s->node_end)
            continue;
        ++total;
        vector const d = s->node_end->position - s->node_start->position;
        bool const along_z = fabs(d.x()) < 1e-12 && fabs(d.y()) < 1e-12;
        EXPECT_EQ(s->state == 2, along_z);
        end_on += s->state == 2;
    }
    EXPECT_EQ(total, 12);
    EXPECT_EQ(end_on, 4);
    set_occlusion_hook(stop);
    EXPECT_EQ(null_projected_sedges(), 0);
}

TEST_F(Occlusion, ABlockBehindABlockSeenAlongAnEdge) {
    // Seen along z the faces y = 0 of both blocks are edge-on and their edges lie on one line of
    // the view. The front block's near edge (z = 2, x in [0, 1]) covers the middle of the back
    // block's near edge (z = -1, x in [-1, 2]): that one is occluded for x in [0, 1] exactly.
    look_from(position(0, 0, 10));
    ASSERT_EQ(build_blocks({{position(0, 0, 1), position(1, 1, 2)}, {position(-1, 0, -2), position(2, 1, -1)}}), 1);
    set_occlusion_switch(1);
    ASSERT_EQ(get_occlusions(nullptr), 1);
    std::vector<std::vector<double>> occluded, seen;
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        position const a = s->node_start->position, b = s->node_end->position;
        if (fabs(a.y()) > 1e-9 || fabs(b.y()) > 1e-9 || fabs(a.z() + 1) > 1e-9 || fabs(b.z() + 1) > 1e-9)
            continue;
        std::vector<double> x = {fmin(a.x(), b.x()), fmax(a.x(), b.x())};
        (s->state == 3 ? occluded : seen).push_back(x);
    }
    ASSERT_EQ(occluded.size(), 1u);
    EXPECT_NEAR(occluded[0][0], 0.0, 1e-9);
    EXPECT_NEAR(occluded[0][1], 1.0, 1e-9);
    ASSERT_EQ(seen.size(), 2u);
    std::sort(seen.begin(), seen.end());
    EXPECT_NEAR(seen[0][0], -1.0, 1e-9);
    EXPECT_NEAR(seen[0][1], 0.0, 1e-9);
    EXPECT_NEAR(seen[1][0], 1.0, 1e-9);
    EXPECT_NEAR(seen[1][1], 2.0, 1e-9);
    // The far edges of the edge-on faces (z = 1 and z = -2), from which the faces rise towards
    // the eye, are occluded whole; the front block's near edge is untouched.
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        ASSERT_TRUE(s->node_start && s->node_end);
        position const a = s->node_start->position, b = s->node_end->position;
        if (fabs(a.y()) > 1e-9 || fabs(b.y()) > 1e-9 || fabs(a.z() - b.z()) > 1e-9)
            continue;
        if (fabs(a.z() - 1) < 1e-9 || fabs(a.z() + 2) < 1e-9) {
            EXPECT_EQ(s->state, 3) << a.z();
        }
        if (fabs(a.z() - 2) < 1e-9) {
            EXPECT_EQ(s->state, 0);
        }
    }
}

TEST_F(Occlusion, PointsOfAnEdgeOnFace) {
    // The unit square in z = 0 seen from -y: the face rises towards the eye from y = 1, falls away
    // from y = 0 and is undecided along the sides x = 0 and x = 1.
    square_model m = square();
    look_from(position(0, -10, 0));
    EXPECT_EQ(occluded_point_of_sedge(m.loop[0], 0.5, m.face), -1);
    EXPECT_EQ(occluded_point_of_sedge(m.loop[2], 0.5, m.face), 1);
    EXPECT_EQ(occluded_point_of_sedge(m.loop[1], 0.5, m.face), 0);
}

TEST_F(Occlusion, EdgesOfAFaceSeenEdgeOn) {
    struct face_case {
        int occlusion, smooth_neighbour, far_mark;
    } const cases[] = {{0, 0, 1}, {1, 0, 3}, {1, 1, 1}};
    for (auto const &c : cases) {
        forget_model();
        square_model m = square();
        m.face->state = 1;
        if (c.smooth_neighbour)
            m.e[3]->state = 4;
        look_from(position(0, -10, 0));
        set_occlusion_switch(c.occlusion);
        ASSERT_EQ(occlusion_of_lines_of_null_sfaces(), 1);
        EXPECT_EQ(m.e[2]->state, c.far_mark) << c.occlusion << c.smooth_neighbour;
        EXPECT_EQ(m.e[0]->state, 0) << c.occlusion << c.smooth_neighbour;
        EXPECT_EQ(m.e[1]->state, 0) << c.occlusion << c.smooth_neighbour;
        EXPECT_EQ(m.e[3]->state, c.smooth_neighbour ? 4 : 0);
    }
}

TEST_F(Occlusion, ShortIntervalsAreIgnored) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    EXPECT_EQ(put_occluded_interval(s, s, 0.2, 0.2009), 1);
    EXPECT_EQ(occlusion_count(), 0);
    // Longer than 0.001 but inside the range for less than 0.001 of it.
    EXPECT_EQ(put_occluded_interval(s, s, 0.9995, 1.5), 1);
    EXPECT_EQ(occlusion_count(), 0);
    EXPECT_EQ(put_occluded_interval(s, s, -0.5, 0.25), 1);
    ASSERT_EQ(occlusion_count(), 1);
    double a = 0, b = 0;
    occlusion_interval(0, a, b);
    EXPECT_DOUBLE_EQ(a, 0.0);
    EXPECT_DOUBLE_EQ(b, 0.25);
}

TEST_F(Occlusion, TheHundredthIntervalIsRefused) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    SEDGE *t = segment(node(0, 1, 1), node(1, 1, 1));
    for (int i = 0; i < phl_max_occlusions; ++i)
        ASSERT_EQ(put_occluded_interval(s, t, i * 0.01, i * 0.01 + 0.004), 1);
    EXPECT_EQ(occlusion_count(), 99);
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_occlines_module_header.level = 30;
    int const r = put_occluded_interval(s, t, 0.995, 0.999);
    phl_occlines_module_header.level = 0;
    set_debug_file_ptr(saved);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(occlusion_count(), 99);
    EXPECT_EQ(debug.text(), " Too many occlusion intervals for the edge \n");
    EXPECT_EQ(occluder_of_interval(98), t);
    // The 99 are applied: 99 occluded pieces between 100 seen ones.
    ASSERT_EQ(put_the_occlusions(s), 1);
    int occluded = 0, n = 0;
    for (auto const &p : pieces(s)) {
        ++n;
        occluded += p[2] == 3;
    }
    EXPECT_EQ(occluded, 99);
    EXPECT_EQ(n, 99 * 2);  // the first interval starts at the start
}

TEST_F(Occlusion, OverlappingIntervalsMergeWithOneSplitAtEachEnd) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    ASSERT_EQ(put_occluded_interval(s, s, 0.2, 0.5), 1);
    ASSERT_EQ(put_occluded_interval(s, s, 0.4, 0.8), 1);
    ASSERT_EQ(put_the_occlusions(s), 1);
    EXPECT_EQ(occlusion_count(), 1);
    auto const p = pieces(s);
    ASSERT_EQ(p.size(), 3u);
    std::vector<std::vector<double>> const expected = {{0, 0.2, 0}, {0.2, 0.8, 3}, {0.8, 1, 0}};
    for (size_t i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(p[i][j], expected[i][j], 1e-12) << i << " " << j;
    // The new nodes are of kind 1 at the curve points.
    SEDGE *mid = s->next_of_hedge;
    EXPECT_EQ(mid->node_start->kind, 1);
    EXPECT_NEAR(mid->node_start->position.x(), 0.2, 1e-12);
    EXPECT_NEAR(mid->node_end->position.x(), 0.8, 1e-12);
}

TEST_F(Occlusion, IntervalsAtTheEndsSplitOnce) {
    struct end_case {
        double from, to;
        std::vector<std::vector<double>> pieces;
    } const cases[] = {
        {-0.5, 0.3, {{0, 0.3, 3}, {0.3, 1, 0}}},
        {0.6, 1.5, {{0, 0.6, 0}, {0.6, 1, 3}}},
        {-1, 2, {{0, 1, 3}}},
    };
    for (auto const &c : cases) {
        forget_model();
        clear_occlusion_table();
        SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
        put_occluded_interval(s, s, c.from, c.to);
        put_the_occlusions(s);
        auto const p = pieces(s);
        ASSERT_EQ(p.size(), c.pieces.size()) << c.from;
        for (size_t i = 0; i < p.size(); ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(p[i][j], c.pieces[i][j], 1e-12) << c.from << " " << i << " " << j;
    }
}

TEST_F(Occlusion, PeriodicIntervalsAreShiftedIntoTheRange) {
    // An arc over [0, pi] of the unit circle: an interval a period above or below is taken shifted.
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    SEDGE *s = sedge_on(circle, node(1, 0, 0), node(-1, 0, 0), 0.0, test_pi);
    double const P = 2 * test_pi;
    put_occluded_interval(s, s, P + 0.5, P + 1.0);
    put_occluded_interval(s, s, 2.0 - P, 2.5 - P);
    ASSERT_EQ(occlusion_count(), 2);
    double a = 0, b = 0;
    occlusion_interval(0, a, b);
    EXPECT_NEAR(a, 0.5, 1e-12);
    EXPECT_NEAR(b, 1.0, 1e-12);
    occlusion_interval(1, a, b);
    EXPECT_NEAR(a, 2.0, 1e-12);
    EXPECT_NEAR(b, 2.5, 1e-12);
}

TEST_F(Occlusion, TheStagesOnLinesBehindLines) {
    look_from(position(0, 0, 10));
    {
        // Collinear in the view: the nearer one covers [1, 2] of the farther.
        SEDGE *far = segment(node(0, 0, 0), node(3, 0, 0));
        SEDGE *near = segment(node(1, 0, 1), node(2, 0, 1));
        set_occlusion_switch(1);
        ASSERT_EQ(get_occlusions(nullptr), 1);
        auto const p = pieces(far);
        std::vector<std::vector<double>> const expected = {{0, 1, 0}, {1, 2, 3}, {2, 3, 0}};
        ASSERT_EQ(p.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(p[i][j], expected[i][j], 1e-9) << i << " " << j;
        EXPECT_EQ(pieces(near).size(), 1u);
        EXPECT_EQ(near->state, 0);
    }
    {
        // The same with occlusion off: only the end-on and edge-on steps run.
        forget_model();
        SEDGE *far = segment(node(0, 0, 0), node(3, 0, 0));
        segment(node(1, 0, 1), node(2, 0, 1));
        set_occlusion_switch(0);
        ASSERT_EQ(get_occlusions(nullptr), 1);
        EXPECT_EQ(pieces(far).size(), 1u);
    }
    {
        // Two equal concentric circles facing the eye, both closed: the farther is occluded whole.
        forget_model();
        ENODE *a = node(1, 0, 0), *b = node(1, 0, 1);
        SEDGE *far = sedge_on(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), a, a, 0.0,
                              2 * test_pi);
        SEDGE *near = sedge_on(ellipse(position(0, 0, 1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), b, b, 0.0,
                               2 * test_pi);
        set_occlusion_switch(1);
        ASSERT_EQ(get_occlusions(nullptr), 1);
        EXPECT_EQ(far->state, 3);
        EXPECT_EQ(near->state, 0);
    }
    set_occlusion_hook(nullptr);
    EXPECT_EQ(get_occlusions(stop), 0);
}

TEST_F(Occlusion, TheOccludedPiecesAreListedAtLevel40) {
    look_from(position(0, 0, 10));
    SEDGE *far = segment(node(0, 0, 0), node(3, 0, 0));
    segment(node(1, 0, 1), node(2, 0, 1));
    set_occlusion_switch(1);
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_occlines_module_header.level = 40;
    int const r = get_occlusions(nullptr);
    phl_occlines_module_header.level = 0;
    set_debug_file_ptr(saved);
    ASSERT_EQ(r, 1);
    char expected[256];
    snprintf(expected, sizeof expected,
             "\n The straight edge %d is occluded in the interval  1.000000 2.000000 \n"
             " between the coordinates 1.000000 0.000000 0.000000  and  2.000000 0.000000 0.000000 \n",
             (int)far->hedge->number);
    EXPECT_NE(debug.text().find(expected), std::string::npos) << debug.text();
}

TEST_F(Occlusion, AnArcBehindAFullCircleWraps) {
    look_from(position(0, 0, 10));
    // The full circle in front starts at the angle 1 of the arc's circle.
    SEDGE *arc = sedge_on(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), node(1, 0, 0),
                          node(-1, 0, 0), 0.0, test_pi);
    ENODE *c = node(cos(1.0), sin(1.0), 1);
    SEDGE *circle = sedge_on(ellipse(position(0, 0, 1), unit_vector(0, 0, 1), vector(cos(1.0), sin(1.0), 0), 1.0), c,
                             c, 0.0, 2 * test_pi);
    EXPECT_EQ(occlusion_of_a_curve(arc, circle), 0);
    ASSERT_EQ(occlusion_count(), 2);
    double a = 0, b = 0;
    occlusion_interval(0, a, b);
    EXPECT_NEAR(a, 1.0, 1e-9);
    EXPECT_NEAR(b, test_pi, 1e-9);
    occlusion_interval(1, a, b);
    EXPECT_NEAR(a, 0.0, 1e-9);
    EXPECT_NEAR(b, 1.0, 1e-9);
    // Merged, they cover the whole arc.
    put_the_occlusions(arc);
    EXPECT_EQ(occlusion_count(), 1);
    EXPECT_EQ(arc->state, 3);
    EXPECT_EQ(pieces(arc).size(), 1u);
    // The circle behind the arc is not occluded by it.
    clear_occlusion_table();
    EXPECT_EQ(occlusion_of_a_curve(circle, arc), 0);
    EXPECT_EQ(occlusion_count(), 0);
}

}  // namespace
}  // namespace hidlines_test
