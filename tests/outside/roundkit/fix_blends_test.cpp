/*
 * Rounds and fills edges of simple prisms through api_fix_blends and checks the outcome against
 * values worked out by hand. Bodies are built inside a trial, round_edges attaches the radius and
 * makes the call, and the result is judged by topology counts, faults, volume and the geometry of
 * the blend face. A round of radius r along an edge of length L between perpendicular faces, with
 * square ends, changes the volume by (1 - pi / 4) * r * r * L, taken off at a convex edge and
 * added at a concave one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "tests/outside/roundkit/roundkit_test_support.h"

namespace {

using namespace roundkit_test;

// The normal has three nonzero components, so no face of an axis-aligned block is parallel or
// perpendicular to this plane.
plane const tilted_projection(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));

double volume(BODY *b) {
    int count = 0;
    return body_mass_pr(b, tilted_projection, 2, 1e-10, count).volume();
}

// The blend face's area from its parameter rectangle, summed over a grid of the surface's
// first derivatives: a0 to a1 across the face (the angle v), a0 to b0 along it (u).
double sampled_area(FACE *f, position const &a0, position const &a1, position const &b0) {
    cone const &c = cylinder_of(f);
    // v1 - v0 is used as the angle just as it stands, so the seam of the surface must not lie
    // between a0 and a1.
    par_pos const p0 = c.param(a0), p1 = c.param(a1), q0 = c.param(b0);
    double const u0 = p0.u, u1 = q0.u, v0 = p0.v, v1 = p1.v;
    int const n = 200;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Midpoints of the n by n cells. On a cylinder the length of the cross product is
            // constant, so the sum is exact but for rounding.
            double const u = u0 + (u1 - u0) * (i + 0.5) / n, v = v0 + (v1 - v0) * (j + 0.5) / n;
            position P;
            vector d[2];
            c.eval(par_pos(u, v), P, d, nullptr);
            sum += (d[0] * d[1]).len();
        }
    // The ranges may run downwards and make the product negative, hence fabs.
    return fabs(sum * (u1 - u0) * (v1 - v0)) / (n * n);
}

struct round_case {
    char const *name;
    std::function<std::pair<BODY *, EDGE *>()> make;
    double radius;
    // Counts after the round. A block goes from 6, 12, 8 to 7, 15, 10: two spring edges and two
    // caps replace one edge, and four vertices replace two.
    int faces, edges, vertices;
    // The change is signed: radius 2 along 10 gives -(1 - pi / 4) * 40, about -8.58, while the
    // fill of the L-block gives about +1.50.
    double volume_before, volume_change;
};

TEST_F(RoundkitTest, RoundsAndFillsTable) {
    double const h = 7.0;
    round_case const cases[] = {
        {"block edge x = y = 10, radius 2",
         [] {
             obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
             return std::make_pair(b.body, b.edges[11]);
         },
         2.0, 7, 15, 10, 1000.0, -(1.0 - pi / 4) * 4.0 * 10.0},
        {"block whose vertices record all their edges",
         [] {
             obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10), true);
             return std::make_pair(b.body, b.edges[11]);
         },
         2.0, 7, 15, 10, 1000.0, -(1.0 - pi / 4) * 4.0 * 10.0},
        {"concave edge of an L-block, radius 1",
         [h] {
             prism_body p = make_l_block(h);
             return std::make_pair(p.body, p.edges[11]);
         },
         1.0, 9, 21, 14, 64.0 * h, (1.0 - pi / 4) * 1.0 * h},
        {"block edge along x, radius 3",
         [] {
             obri_test::block_body b = obri_test::make_block_body(position(-1, -2, -3), position(9, 4, 5));
             return std::make_pair(b.body, b.edges[0]);
         },
         3.0, 7, 15, 10, 480.0, -(1.0 - pi / 4) * 9.0 * 10.0},
    };
    for (round_case const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            auto [body, edge] = k.make();
            // Checks the body as built first, so that a wrong volume later can be laid to the
            // round.
            ASSERT_NEAR(volume(body), k.volume_before, 1e-9 * k.volume_before);
            // A failed ASSERT leaves the lambda only, so the next case of the table still runs.
            ASSERT_EQ(round_edges({edge}, k.radius), 0);
            EXPECT_EQ(faults(body), "");
            body_counts const n = count(body);
            EXPECT_EQ(n.faces, k.faces);
            EXPECT_EQ(n.edges, k.edges);
            EXPECT_EQ(n.vertices, k.vertices);
            std::vector<FACE *> blends = blend_faces(body);
            ASSERT_EQ(blends.size(), 1u);
            EXPECT_TRUE(is_CONE(blends[0]->geometry()));
            // A cylinder is held as a CONE, so the type alone would let a tapered face through.
            EXPECT_TRUE(cylinder_of(blends[0]).cylinder());
            EXPECT_NEAR(volume(body), k.volume_before + k.volume_change, 1e-9 * k.volume_before);
        });
    }
}

TEST_F(RoundkitTest, BlockRoundGeometry) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        FACE *x_face = b.faces[1], *y_face = b.faces[3], *low = b.faces[4], *high = b.faces[5];
        ASSERT_EQ(round_edges({b.edges[11]}, 2.0), 0);
        std::vector<FACE *> blends = blend_faces(b.body);
        ASSERT_EQ(blends.size(), 1u);
        FACE *f = blends[0];
        cone const &c = cylinder_of(f);
        // Axis (8, 8, z), radius 2.
        EXPECT_NEAR(fabs(c.base.normal.z()), 1.0, 1e-15);
        EXPECT_NEAR(c.base.centre.x(), 8.0, 1e-12);
        EXPECT_NEAR(c.base.centre.y(), 8.0, 1e-12);
        EXPECT_NEAR(c.base.major_axis.len(), 2.0, 1e-12);
        EXPECT_EQ(c.base.radius_ratio, 1.0);
        // The face's normals point away from the axis: the round is convex.
        unit_vector const surface_out = c.eval_outdir(c.param(position(10, 8, 5)));
        // A face with its sense set has the reverse of the surface normal. At (10, 8, 5) the way
        // out from the axis is +x; a concave fill would give -1.
        EXPECT_NEAR((f->sense() ? -surface_out : surface_out).x(), 1.0, 1e-12);

        // Spring edges on x = 10 (y = 8) and y = 10 (x = 8).
        std::vector<EDGE *> sx = edges_between(f, x_face), sy = edges_between(f, y_face);
        ASSERT_EQ(sx.size(), 1u);
        ASSERT_EQ(sy.size(), 1u);
        for (VERTEX *v : {sx[0]->start(), sx[0]->end()}) {
            EXPECT_NEAR(at(v).x(), 10.0, 1e-12);
            EXPECT_NEAR(at(v).y(), 8.0, 1e-12);
        }
        for (VERTEX *v : {sy[0]->start(), sy[0]->end()}) {
            EXPECT_NEAR(at(v).x(), 8.0, 1e-12);
            EXPECT_NEAR(at(v).y(), 10.0, 1e-12);
        }
        EXPECT_TRUE(is_STRAIGHT(sx[0]->geometry()));
        // Caps: quarter circles about (8, 8, 0) and (8, 8, 10).
        for (auto [end_face, z] : {std::pair<FACE *, double>{low, 0.0}, {high, 10.0}}) {
            std::vector<EDGE *> cap = edges_between(f, end_face);
            ASSERT_EQ(cap.size(), 1u);
            ASSERT_TRUE(is_ELLIPSE(cap[0]->geometry()));
            ellipse const &el = static_cast<ellipse const &>(cap[0]->geometry()->equation());
            EXPECT_LT((el.centre - position(8, 8, z)).len(), 1e-12);
            EXPECT_EQ(el.radius_ratio, 1.0);
            EXPECT_NEAR(el.major_axis.len(), 2.0, 1e-12);
            interval const r = cap[0]->param_range();
            EXPECT_NEAR(r.length(), pi / 2, 1e-12);
            for (int i = 0; i <= 8; ++i) {
                position const q = el.eval_position(r.interpolate(i / 8.0));
                EXPECT_NEAR(q.z(), z, 1e-12);
                EXPECT_NEAR((q - position(8, 8, z)).len(), 2.0, 1e-12);
                // Radius and arc length fit any quarter of the circle; these two bounds pick the
                // one facing the removed corner.
                EXPECT_GE(q.x(), 8.0 - 1e-12);
                EXPECT_GE(q.y(), 8.0 - 1e-12);
            }
        }
        // The neighbouring edges are shortened to the spring points.
        for (FACE *end_face : {low, high})
            for (FACE *support : {x_face, y_face}) {
                std::vector<EDGE *> g = edges_between(support, end_face);
                ASSERT_EQ(g.size(), 1u);
                EXPECT_NEAR((at(g[0]->start()) - at(g[0]->end())).len(), 8.0, 1e-12);
            }
        // Area 10π, by sampling and by the face's area property.
        position const a0(10, 8, 0), a1(8, 10, 0), b0(10, 8, 10);
        EXPECT_NEAR(sampled_area(f, a0, a1, b0), 10 * pi, 1e-6);
        double achieved = 0;
        EXPECT_NEAR(face_area_prop(f, 1e-10, achieved).area(), 10 * pi, 1e-8);
    });
}

TEST_F(RoundkitTest, TiltedEndFaceGivesAnEllipseCap) {
    trial([&] {
        double const slope = tan(20.0 * pi / 180.0);
        prism_body p = make_prism({position(0, 0, 0), position(10, 0, 0), position(10, 10, 0), position(0, 10, 0)},
                                  10.0, slope);
        FACE *top = p.faces[1];
        EXPECT_NEAR(volume(p.body), 1000.0 + 500.0 * slope, 1e-7);
        // Edge 8 is 3 * 2 + 2, the vertical edge at point 2, (10, 10).
        ASSERT_EQ(round_edges({p.edges[8]}, 2.0), 0);
        // The removed corner R (between the square's corner and the circle about (8, 8)) under
        // the top z = 10 + slope x: 10 |R| + slope (10 |R| - the integral of 10 - x over R).
        double const corner = 4.0 - pi, moment = 20.0 / 3.0 - 2.0 * pi;
        // For the moment, the 2 by 2 square at the corner gives 4. The quarter disc taken from it
        // has area pi and its centroid 2 - 8 / (3 pi) from x = 10, so it gives 2 pi - 8 / 3, which
        // leaves 20 / 3 - 2 pi. The volume removed is about 11.57.
        EXPECT_NEAR(volume(p.body), 1000.0 + 500.0 * slope - (10.0 * corner + slope * (10.0 * corner - moment)),
                    1e-7);
        EXPECT_EQ(faults(p.body), "");
        std::vector<FACE *> blends = blend_faces(p.body);
        ASSERT_EQ(blends.size(), 1u);
        cone const &c = cylinder_of(blends[0]);
        std::vector<EDGE *> cap = edges_between(blends[0], top);
        ASSERT_EQ(cap.size(), 1u);
        ASSERT_TRUE(is_ELLIPSE(cap[0]->geometry()));
        ellipse const &el = static_cast<ellipse const &>(cap[0]->geometry()->equation());
        // A cut tilted by 20 degrees gives a ratio of cos 20, about 0.94, well below the bound.
        EXPECT_LT(el.radius_ratio, 1.0 - 1e-3);
        plane const &pl = static_cast<plane const &>(top->geometry()->equation());
        interval const r = cap[0]->param_range();
        for (int i = 0; i <= 16; ++i) {
            position const q = el.eval_position(r.interpolate(i / 16.0));
            // Lying both on the top plane and 2 from the axis holds the sampled arc to the
            // intersection of the two surfaces, not only at its ends.
            EXPECT_LT(fabs((q - pl.root_point) % pl.normal), resabs);
            EXPECT_LT(fabs(from_axis(c, q) - 2.0), resabs);
        }
        // Its ends are the spring points on the top edges.
        EXPECT_LT((el.eval_position(r.start_pt()) - at(cap[0]->start())).len(), resabs);
        EXPECT_LT((el.eval_position(r.end_pt()) - at(cap[0]->end())).len(), resabs);
    });
}

TEST_F(RoundkitTest, TwoEdgesOfOneFaceAtOnce) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        // Edges along z at (10, 10) and (10, 0): both on x = 10, sharing no vertex.
        ASSERT_EQ(round_edges({b.edges[11], b.edges[9]}, 2.0), 0);
        EXPECT_EQ(faults(b.body), "");
        body_counts const n = count(b.body);
        EXPECT_EQ(n.faces, 8);
        EXPECT_EQ(n.edges, 18);
        EXPECT_EQ(n.vertices, 12);
        EXPECT_EQ(blend_faces(b.body).size(), 2u);
        // The rounds narrow the shared face x = 10 from 10 to 6 and do not meet, so their volumes
        // simply add.
        EXPECT_NEAR(volume(b.body), 1000.0 - 2 * (1.0 - pi / 4) * 40.0, 1e-7);
    });
}

TEST_F(RoundkitTest, EdgesWithoutAnAttributeAreLeft) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        ENTITY_LIST list;
        list.add(b.edges[11]);
        // A face is listed too: it is passed over without an error, as is the edge that has no
        // round.
        list.add(b.faces[0]);
        EXPECT_EQ(api_fix_blends(list).error_number(), 0);
        EXPECT_EQ(count(b.body).faces, 6);
        EXPECT_TRUE(blend_faces(b.body).empty());
    });
}

}  // namespace
