// The predicates in model space: how a sub-face is oriented, and whether two mini-edges that
// cross in the view really meet in space, against closed forms.

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

using SpacePredicates = ViewModelTest;

std::unique_ptr<MEDGE> medge_of(SEDGE *s, double u0, double u1) {
    auto m = std::make_unique<MEDGE>(s);
    m->u_start = u0;
    m->u_end = u1;
    return m;
}

// The unit square of z = 0 as a bicubic spline, u along x and v along y; negated, its
// parameters are left-handed.
surface *spline_square(bool negated) {
    std::vector<position> p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p.push_back(position(i / 3.0, j / 3.0, 0));
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    surface *s = new spline(
        bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, p.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
    if (negated)
        s->negate();
    return s;
}

TEST_F(SpacePredicates, OrientationOfASubFace) {
    FACE *reversed = nullptr;
    FACE *forward = nullptr;
    operation([&] {
        reversed = new FACE(nullptr, nullptr, nullptr, 1);
        forward = new FACE(nullptr, nullptr, nullptr, 0);
    });
    struct surface_case {
        char const *name;
        surface *geometry;
        int turned;  // its parameters turn against its normal
    } const cases[] = {
        {"plane", new plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0},
        {"sphere", new sphere(position(0, 0, 0), 1), 0},
        {"hollow sphere", new sphere(position(0, 0, 0), -1), 1},
        {"cone", new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0.6, 0.8), 0},
        {"hollow cone", new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, -0.6, -0.8), 1},
        {"torus", new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3, 1), 0},
        {"hollow torus", new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3, -1), 1},
        {"spline", spline_square(false), 0},
        {"left-handed spline", spline_square(true), 1},
    };
    EXPECT_EQ(cases[7].geometry->left_handed_uv(), 0);
    EXPECT_EQ(cases[7].geometry->type(), 10);
    EXPECT_EQ(cases[8].geometry->left_handed_uv(), 1);
    for (surface_case const &k : cases) {
        for (FACE *f : {forward, reversed, (FACE *)nullptr}) {
            for (int sense : {1, -1}) {
                HFACE *h = new HFACE(nullptr);
                h->face = f;
                h->surface = k.geometry->make_copy();
                SFACE *s = new SFACE(h, new SLOOP(nullptr));
                s->sense = sense;
                int const expected = sense * (f == reversed ? -1 : 1) * (k.turned ? -1 : 1);
                EXPECT_EQ(orientation_of_surface(s), expected)
                    << k.name << (f == reversed ? ", reversed face" : "") << ", sense " << sense;
            }
        }
        delete k.geometry;
    }
    operation([&] {
        reversed->lose();
        forward->lose();
    });
}

TEST_F(SpacePredicates, StraightsMeetInSpaceOnlyOnOneLine) {
    // The first runs along x from (-1,0,0) to (1,0,0), parameter the distance from its start.
    struct straights_case {
        char const *name;
        position a, b;
        int expected;
        double t1, t2;
    } const cases[] = {
        {"crossing", position(0, -1, 0), position(0, 3, 0), 1, 1.0, 1.0},
        {"skew, crossing in projection", position(0, -1, 1), position(0, 1, 1), 0, 0, 0},
        {"meeting at the first's end", position(1, 0, 0), position(1, 2, 0), 1, 2.0, 0.0},
        {"meeting at the first's start", position(-1, -2, 0), position(-1, 0, 0), 1, 0.0, 2.0},
        {"short of the first", position(2, -1, 0), position(2, 1, 0), 0, 0, 0},
        {"parallel", position(-1, 1, 0), position(1, 1, 0), 0, 0, 0},
        {"slanted, crossing", position(0.5, -1, -1), position(0.5, 1, 1), 1, 1.5, sqrt(2.0)},
    };
    SEDGE *first = segment(node(-1, 0, 0), node(1, 0, 0));
    auto m1 = medge_of(first, 0, 2);
    for (straights_case const &k : cases) {
        SEDGE *second = segment(new ENODE(k.a, 0), new ENODE(k.b, 0));
        auto m2 = medge_of(second, second->u_start, second->u_end);
        parameter t1 = -5.0, t2 = -5.0;
        EXPECT_EQ(intersection_of_straights_in_space(m1.get(), m2.get(), &t1, &t2), k.expected) << k.name;
        if (k.expected) {
            EXPECT_NEAR((double)t1, k.t1, 1e-12) << k.name;
            EXPECT_NEAR((double)t2, k.t2, 1e-12) << k.name;
        }
    }
}

TEST_F(SpacePredicates, AStraightAndAnEllipse) {
    // The upper half of the unit circle about the origin in z = 0.
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    SEDGE *arc = sedge_on(circle, node(1, 0, 0), node(-1, 0, 0), 0, test_pi);
    auto e = medge_of(arc, 0, test_pi);
    struct ellipse_case {
        char const *name;
        position a, b;
        int expected;
    } const cases[] = {
        {"through the plane on the arc", position(0.6, 0.8, -1), position(0.6, 0.8, 3), 1},
        {"through the plane outside the ellipse", position(2, 0, -1), position(2, 0, 1), 0},
        {"through the plane on the other half", position(0.6, -0.8, -1), position(0.6, -0.8, 1), 0},
        {"short of the plane", position(0.6, 0.8, 1), position(0.6, 0.8, 3), 0},
        {"along the plane across the arc", position(-2, 0.5, 0), position(2, 0.5, 0), 1},
        {"along the plane, touching", position(-2, 1, 0), position(2, 1, 0), 0},
        {"along a parallel plane", position(-2, 0.5, 0.5), position(2, 0.5, 0.5), 0},
        {"along the plane, missing", position(-2, 1.5, 0), position(2, 1.5, 0), 0},
    };
    for (ellipse_case const &k : cases) {
        SEDGE *line = segment(new ENODE(k.a, 0), new ENODE(k.b, 0));
        auto s = medge_of(line, line->u_start, line->u_end);
        parameter ts = -5.0, te = -5.0;
        EXPECT_EQ(intersection_of_straight_and_elipse_in_space(s.get(), e.get(), &ts, &te), k.expected) << k.name;
        if (k.expected) {
            // The same point on both, on the circle.
            position const on_line = line->hedge->curve->eval_position(ts);
            position const on_circle = circle.eval_position(te);
            EXPECT_LT((on_line - on_circle).len(), 1e-9) << k.name;
            EXPECT_NEAR((on_circle - position(0, 0, 0)).len(), 1.0, 1e-12) << k.name;
            EXPECT_GT((double)te, 0.0) << k.name;
            EXPECT_LT((double)te, test_pi) << k.name;
        }
        // Either order through the dispatch: t1 stays on the first.
        parameter t1 = -5.0, t2 = -5.0;
        EXPECT_EQ(intersection_of_medges_in_space(e.get(), s.get(), &t1, &t2), k.expected) << k.name;
        if (k.expected) {
            EXPECT_EQ((double)t1, (double)te) << k.name;
            EXPECT_EQ((double)t2, (double)ts) << k.name;
        }
    }
}

// Two unit circles meeting square at (1, 0, 0): one about the origin in z = 0, one about
// (1, 0, 1) in y = 0.
struct two_circles {
    ellipse flat{position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1};
    ellipse upright{position(1, 0, 1), unit_vector(0, 1, 0), vector(0, 0, -1), 1};
};

TEST_F(SpacePredicates, CurvesMeetingInSpaceByAlternatingProjection) {
    two_circles c;
    SEDGE *a = sedge_on(c.flat, node(0, -1, 0), node(0, 1, 0), -test_pi / 2, test_pi / 2);
    SEDGE *b = sedge_on(c.upright, node(0, 0, 1), node(2, 0, 1), -test_pi / 2, test_pi / 2);
    auto m1 = medge_of(a, -test_pi / 2, test_pi / 2);
    auto m2 = medge_of(b, -test_pi / 2, test_pi / 2);
    double const meet2 = c.upright.param(position(1, 0, 0));
    ASSERT_LT((c.upright.eval_position(meet2) - position(1, 0, 0)).len(), 1e-12);

    // The distance halves at every step: it closes in to resabs (its square falls by less
    // than resabs long before).
    parameter t1 = 0.3, t2 = meet2 - 0.2;
    EXPECT_EQ(intersection_of_curve_and_curve_in_space(m1.get(), m2.get(), &t1, &t2), 1);
    EXPECT_LT((c.flat.eval_position(t1) - position(1, 0, 0)).len(), 1e-5);
    EXPECT_LT((c.upright.eval_position(t2) - position(1, 0, 0)).len(), 1e-5);

    // Started on the crossing: at once, with the starting parameters.
    t1 = 0.0;
    t2 = meet2;
    EXPECT_EQ(intersection_of_curve_and_curve_in_space(m1.get(), m2.get(), &t1, &t2), 1);
    EXPECT_EQ((double)t1, 0.0);
    EXPECT_EQ((double)t2, meet2);

    // Moved apart the distance stops falling.
    ellipse const aside(position(1, 0.5, 1), unit_vector(0, 1, 0), vector(0, 0, -1), 1);
    SEDGE *far = sedge_on(aside, node(0, 0.5, 1), node(2, 0.5, 1), -test_pi / 2, test_pi / 2);
    auto m3 = medge_of(far, -test_pi / 2, test_pi / 2);
    t1 = 0.3;
    t2 = meet2 - 0.2;
    EXPECT_EQ(intersection_of_curve_and_curve_in_space(m1.get(), m3.get(), &t1, &t2), 0);
    // The general case of the dispatch.
    t1 = 0.3;
    t2 = meet2 - 0.2;
    EXPECT_EQ(intersection_of_medges_in_space(m1.get(), m2.get(), &t1, &t2), 1);
}

// A line y = 10 whose feet creep towards y = 0 by a fixed step at every call: the distance
// falls at every step of the iteration but stays far.
class creeping_straight : public straight {
public:
    mutable int calls = 0;
    using straight::point_perp;
    using straight::straight;
    curve *make_copy() const override { return new creeping_straight(*this); }
    void point_perp(position const &p, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess, parameter &param) const override {
        straight::point_perp(p, foot, tangent, curvature, guess, param);
        ++calls;
        if (!is_null_ref(foot))
            foot = position(foot.x(), foot.y() - 0.001 * calls, foot.z());
    }
};

TEST_F(SpacePredicates, AnIterationThatNeverClosesInIsNoMeeting) {
    straight const base(position(0, 0, 0), unit_vector(1, 0, 0));
    creeping_straight const creeping(position(0, 10, 0), unit_vector(1, 0, 0));
    struct chord_case {
        char const *name;
        double length;
        int expected;
    } const cases[] = {
        // After 100 steps the curves are still 9.9 apart.
        {"short pieces", 1.0, 0},
        {"pieces a thousand long: within 0.01 of their chord", 1000.0, 1},
    };
    for (chord_case const &k : cases) {
        SEDGE *a = sedge_on(base, node(0, 0, 0), node(k.length, 0, 0), 0, k.length);
        SEDGE *b = sedge_on(creeping, node(0, 10, 0), node(k.length, 10, 0), 0, k.length);
        auto m1 = medge_of(a, 0, k.length);
        auto m2 = medge_of(b, 0, k.length);
        parameter t1 = 0.5, t2 = 0.5;
        EXPECT_EQ(intersection_of_curve_and_curve_in_space(m1.get(), m2.get(), &t1, &t2), k.expected) << k.name;
        EXPECT_EQ(static_cast<creeping_straight const *>(b->hedge->curve)->calls, 100) << k.name;
    }
}

// A sub-edge along z between a face in z = 0 (along its normal: no inward direction there)
// and a face in x = 0: the first says nothing and the second decides.
TEST_F(SpacePredicates, AFaceWithoutAnInwardDirectionHandsOnToTheNext) {
    SEDGE *s = segment(node(0, 0, 0), node(0, 0, 1));
    SEDGE *other = segment(node(0, 0, 1), node(0, 1, 1));
    std::vector<COSEDGE *> flat = ring({{s, 1}, {other, 1}});
    std::vector<COSEDGE *> wall = ring({{s, -1}, {other, -1}});
    sface_of(plane_face(position(0, 0, 0), unit_vector(0, 0, 1)), flat[0], 1);
    sface_of(plane_face(position(0, 0, 0), unit_vector(1, 0, 0)), wall[0], 1);
    ASSERT_EQ(s->cosedge, flat[0]);
    ASSERT_EQ(s->cosedge->partner, wall[0]);
    EXPECT_EQ(direction_inside_the_face(nullptr, flat[0], position(0, 0, 0.5), nullptr).len(), 0.0);
    // On the wall x = 0, for the piece used against z: (-1 x -1)(z x x) = +y.
    EXPECT_EQ(front_or_back_side_of_face(s, nullptr, unit_vector(0, 1, 0)), 1);
    EXPECT_EQ(front_or_back_side_of_face(s, nullptr, unit_vector(0, -1, 0)), -1);
}

TEST_F(SpacePredicates, AdjacentMiniEdgesNeverMeet) {
    SEDGE *s = segment(node(0, 0, 0), node(2, 0, 0));
    auto m1 = medge_of(s, 0, 1);
    auto m2 = medge_of(s, 1, 2);
    parameter t1 = 1.0, t2 = 1.0;
    EXPECT_EQ(intersection_of_medges_in_space(m1.get(), m2.get(), &t1, &t2), 0);
}

}  // namespace
}  // namespace hidlines_test
