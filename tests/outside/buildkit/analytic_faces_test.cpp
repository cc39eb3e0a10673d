/*
 * Builds cylinder, cone, sphere and torus faces with make_cnface, make_spface and make_trface and
 * compares them with known geometry. A table gives each face's maker, loop structure, an interior
 * point and its exact area, and one test runs every row through the same checks. The other tests
 * examine particular boundaries in detail and confirm that degenerate input returns null.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "tests/outside/buildkit/buildkit_test_support.h"

namespace {

using namespace buildkit_test;

class AnalyticFaces : public BuildkitTest {};

struct analytic_case {
    char const *name;
    std::function<FACE *()> make;
    // This must equal the size of coedges, since the loop index is used to read that vector.
    int loop_count;
    std::vector<int> coedges;  // per loop
    position inside;           // a point of the face
    double area;
};

double const t_cap = 0.5, phi = 0.5 * pi;
// The slope is -0.5, so the radius shrinks by half a unit per unit of height. A base radius of 1
// reaches zero at height 2, which is the apex the cone case asks for.
double const apex_sin = sin(atan(-0.5)), apex_cos = cos(atan(-0.5));

// A point on the torus with radii 3 and 1: v turns about the axis and u goes around the tube. At u
// = 0, v = 0 it gives (4, 0, 0), the start point passed to make_trface.
position on_torus(double v, double u) {
    return position((3 + cos(u)) * cos(v), (3 + cos(u)) * sin(v), sin(u));
}
// A point on the sphere of radius 2, with latitude measured from the equator, so lat = π/2 is the
// pole (0, 0, 2).
position on_sphere(double lon, double lat) {
    return position(2 * cos(lat) * cos(lon), 2 * cos(lat) * sin(lon), 2 * sin(lat));
}

std::vector<analytic_case> cases() {
    unit_vector const z(0, 0, 1);
    position const o(0, 0, 0);
    // The makers run later, inside a trial, when z and o are gone, so the lambdas capture by
    // value. The areas are closed formulas: a cap of the sphere has 2πr²(1 - sin lat), with r² = 4
    // here, and its quarter sector replaces 2π by phi. The cone's interior point (0.5, 0, 1) fits
    // because the radius at height 1 is 1 - 0.5.
    return {
        {"full cylinder", [=] { return make_cnface(o, z, vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, 2 * pi, 3.0); }, 2,
         {1, 1}, position(2 * cos(1.0), 2 * sin(1.0), 1.5), 2 * pi * 2 * 3},
        {"half cylinder", [=] { return make_cnface(o, z, vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, pi, 3.0); }, 1, {4},
         position(0, 2, 1.5), pi * 2 * 3},
        // Radius 1 at the base, the apex at height 2: the slant height is sqrt(5).
        // The apex is a loop of its own, a vertex on an edge without curve.
        {"apex cone", [=] { return make_cnface(o, z, vector(1, 0, 0), 1.0, apex_sin, apex_cos, 0.0, 2 * pi, 2.0); },
         2, {1, 1}, position(0.5, 0, 1), pi * 1 * sqrt(5.0)},
        {"sphere cap", [=] { return make_spface(o, 2.0, unit_vector(1, 0, 0), z, pi / 2 - t_cap, pi / 2, 0.0, 2 * pi); },
         1, {1}, on_sphere(1.0, pi / 2 - t_cap / 2), 4 * 2 * pi * (1 - sin(pi / 2 - t_cap))},
        {"sphere cap sector",
         [=] { return make_spface(o, 2.0, unit_vector(1, 0, 0), z, pi / 2 - t_cap, pi / 2, 0.0, phi); }, 1, {3},
         on_sphere(phi / 2, pi / 2 - t_cap / 2), 4 * phi * (1 - sin(pi / 2 - t_cap))},
        {"torus tube over a quarter turn",
         [=] { return make_trface(o, z, 3.0, 1.0, position(4, 0, 0), pi, -pi, 0.0, phi); }, 2, {1, 1},
         on_torus(phi / 2, pi / 2), 2 * pi * 3 * 1 * phi},
    };
}

TEST_F(AnalyticFaces, LoopsLieOnTheSurfaceWithTheFaceToTheirLeft) {
    for (analytic_case const &k : cases()) {
        SCOPED_TRACE(k.name);
        trial([&] {
            FACE *f = k.make();
            ASSERT_NE(f, nullptr);
            // The makers return a bare face, and putting it in a shell is left to the caller.
            EXPECT_EQ(f->shell(), nullptr);
            surface const &s = f->geometry()->equation();
            EXPECT_TRUE(s.test_point_tol(k.inside, resabs));
            std::vector<LOOP *> const ls = loops(f);
            // Stops here on a mismatch, as the loop below would otherwise read past the end of
            // k.coedges.
            ASSERT_EQ((int)ls.size(), k.loop_count);
            for (size_t i = 0; i < ls.size(); ++i) {
                std::vector<COEDGE *> const cs = ring(ls[i]);
                EXPECT_EQ((int)cs.size(), k.coedges[i]);
                for (size_t j = 0; j < cs.size(); ++j) {
                    COEDGE *c = cs[j];
                    // Closed and consecutive: each coedge ends where the next starts.
                    EXPECT_EQ(c->end(), cs[(j + 1) % cs.size()]->start());
                    if (c->edge()->geometry() == nullptr) {
                        // A point loop: its vertex lies on the surface.
                        EXPECT_EQ(c->start(), c->end());
                        EXPECT_TRUE(s.test_point_tol(vertex_pos(c->start()), resabs));
                        // A point loop has no curve, so there's no range to sample and no side to
                        // test.
                        continue;
                    }
                    // Nine samples from start to end check that the whole curve follows the
                    // surface, and the two lines after them that the range meets the vertices.
                    interval const r = coedge_range(c);
                    for (int q = 0; q <= 8; ++q)
                        EXPECT_TRUE(s.test_point_tol(coedge_point(c, r.interpolate(q / 8.0)), resabs));
                    EXPECT_LT((coedge_point(c, r.start_pt()) - vertex_pos(c->start())).len(), resabs);
                    EXPECT_LT((coedge_point(c, r.end_pt()) - vertex_pos(c->end())).len(), resabs);
                    // The direction of the boundary decides which side is the face. A reversed
                    // loop would still lie on the surface and pass the checks above, but the
                    // interior point would be on its right.
                    EXPECT_TRUE(face_left_of(c, k.inside)) << "loop " << i << " coedge " << j;
                }
            }
            // The area once the surface has an area calculator.
            if (find_facearea_function(s) != nullptr) {
                double achieved = 0.0;
                area_property const a = face_area_prop(f, 1e-8, achieved);
                // The tolerance is relative, so small and large faces are held to the same
                // accuracy.
                EXPECT_NEAR(a.area(), k.area, 1e-5 * k.area);
            }
        });
    }
}

TEST_F(AnalyticFaces, BoundariesAreTheCirclesAndLinesAsked) {
    trial([] {
        // The full cylinder: circles of radius 2 at heights 0 and 3.
        FACE *f = make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, 2 * pi, 3.0);
        ASSERT_NE(f, nullptr);
        std::vector<double> heights;
        for (LOOP *l : loops(f)) {
            COEDGE *c = l->start();
            EXPECT_EQ(c->start(), c->end());
            interval const r = coedge_range(c);
            // Each circle is one closed edge, so its range must be a full turn.
            EXPECT_NEAR(r.length(), 2 * pi, 1e-12);
            // Eight samples are enough, since the ninth would be the start point again.
            for (int q = 0; q < 8; ++q) {
                position const P = coedge_point(c, r.interpolate(q / 8.0));
                EXPECT_NEAR(hypot(P.x(), P.y()), 2.0, 1e-12);
                EXPECT_NEAR(P.z(), coedge_point(c, r.start_pt()).z(), 1e-12);
            }
            heights.push_back(coedge_point(c, r.start_pt()).z());
        }
        ASSERT_EQ(heights.size(), 2u);
        // The loops may come in either order, so the distance between the heights is compared
        // rather than each height.
        EXPECT_NEAR(fabs(heights[0] - heights[1]), 3.0, 1e-12);
        // The sector's meridians meet at the pole.
        FACE *cap = make_spface(position(0, 0, 0), 2.0, unit_vector(1, 0, 0), unit_vector(0, 0, 1), pi / 2 - t_cap,
                                pi / 2, 0.0, phi);
        std::vector<COEDGE *> const cs = ring(cap->loop());
        // At latitude π/2 the upper boundary shrinks to the pole and gets no edge. What remains is
        // one arc and two meridians.
        ASSERT_EQ(cs.size(), 3u);
        int at_pole = 0;
        for (COEDGE *c : cs)
            at_pole += (vertex_pos(c->end()) - position(0, 0, 2)).len() < resabs;
        // One meridian ends at the pole and the other starts there, so counting end points gives
        // one.
        EXPECT_EQ(at_pole, 1);
    });
}

TEST_F(AnalyticFaces, InputThatDescribesNoFaceGivesNull) {
    trial([] {
        unit_vector const z(0, 0, 1);
        position const o(0, 0, 0);
        // The cylinder calls fail in turn through a height of 0, a zero radius vector, and start
        // and end angles that are both 1.
        EXPECT_EQ(make_cnface(o, z, vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, 2 * pi, 0.0), nullptr);
        EXPECT_EQ(make_cnface(o, z, vector(0, 0, 0), 1.0, 0.0, 1.0, 0.0, 2 * pi, 1.0), nullptr);
        EXPECT_EQ(make_cnface(o, z, vector(2, 0, 0), 1.0, 0.0, 1.0, 1.0, 1.0, 1.0), nullptr);
        // Past the apex.
        EXPECT_EQ(make_cnface(o, z, vector(1, 0, 0), 1.0, apex_sin, apex_cos, 0.0, 2 * pi, 3.0), nullptr);
        // A zero radius leaves no sphere. In the next call the upper latitude 2.0 exceeds π/2,
        // about 1.571, and so lies beyond the pole.
        EXPECT_EQ(make_spface(o, 0.0, unit_vector(1, 0, 0), z, 0.0, 1.0, 0.0, 1.0), nullptr);
        EXPECT_EQ(make_spface(o, 1.0, unit_vector(1, 0, 0), z, 0.0, 2.0, 0.0, 1.0), nullptr);
        // The point (0, 0, 1) lies on the torus axis, whereas the valid case starts at (4, 0, 0)
        // on the outer equator.
        EXPECT_EQ(make_trface(o, z, 3.0, 1.0, position(0, 0, 1), pi, -pi, 0.0, 1.0), nullptr);
    });
}

}  // namespace
