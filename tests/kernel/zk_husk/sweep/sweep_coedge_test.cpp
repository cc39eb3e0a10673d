// The coedge and ellipse functions of the sweeping operations, against closed forms.

#include "kernel/zk_husk/sweep/sweep_coedge.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/topology_compare.h"

using entity_test::operation;

namespace {

void expect_vector(vector const &got, vector const &want, double tol = 1e-12) {
    // The tolerance is absolute and applies to each component; passing 0 asks for exact equality.
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}

void expect_position(position const &got, position const &want, double tol = 1e-12) {
    // Subtracting the origin turns both positions into vectors, so one comparison serves both
    // types.
    expect_vector(got - position(0, 0, 0), want - position(0, 0, 0), tol);
}

// Points of an ellipse at a few parameters.
position point_on(ellipse const &e, double t) {
    // Between vectors * is the cross product and % the dot product. The normal is a unit vector,
    // so the cross product is as long as the major axis: for normal (0, 0, 1) and major axis (2,
    // 0, 0) it is (0, 2, 0), which the ratio then shortens.
    vector const minor = (e.normal * e.major_axis) * e.radius_ratio;
    return e.centre + cos(t) * e.major_axis + sin(t) * minor;
}

}  // namespace

class SweepCoedge : public ModellerTest {};

TEST_F(SweepCoedge, CoedgeKindsAndDirections) {
    struct {
        char const *what;
        // Each sense is 0 for forward and 1 for reversed. The direction flips when exactly one of
        // them is 1; two reversals cancel.
        int coedge_sense, edge_sense;
        vector direction;  // of the line (1, 2, 2)/3
    } const lines[] = {
        {"forward on forward", 0, 0, vector(1, 2, 2) / 3},
        {"reversed on forward", 1, 0, -vector(1, 2, 2) / 3},
        {"forward on reversed", 0, 1, -vector(1, 2, 2) / 3},
        {"reversed on reversed", 1, 1, vector(1, 2, 2) / 3},
    };
    // Kept outside the operation, because the entities are built inside it and examined after it
    // ends.
    COEDGE *line_coedges[4] = {};
    COEDGE *circle = nullptr, *near_circle = nullptr, *oval = nullptr, *bare = nullptr, *loose = nullptr;
    operation([&] {
        for (int i = 0; i < 4; ++i) {
            VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
            VERTEX *b = new VERTEX(new APOINT(position(1, 2, 2)));
            // The end points are 3 apart, so the expected directions of length 1 also show that
            // the result is not the plain difference of the vertices.
            EDGE *e = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 2, 2)), lines[i].edge_sense);
            line_coedges[i] = new COEDGE(e, lines[i].coedge_sense, nullptr, nullptr);
        }
        // A closed edge: one vertex serves as start and end, and it sits at the tip of the major
        // axis (2, 0, 0), so it lies on the curve whatever the ratio.
        auto ring = [](double ratio) {
            VERTEX *v = new VERTEX(new APOINT(position(2, 0, 0)));
            EDGE *e = new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), ratio), 0);
            return new COEDGE(e, 0, nullptr, nullptr);
        };
        circle = ring(1.0);
        // Off by 1e-12, this ratio must still count as a circle, while 0.999 must not; together
        // they bracket the tolerance of the test for circles.
        near_circle = ring(1.0 - 1e-12);
        oval = ring(0.999);
        // An edge with a start vertex only and no geometry, so the functions have to check for the
        // curve before asking for its kind.
        bare = new COEDGE(new EDGE(new VERTEX(new APOINT(position(0, 0, 0))), nullptr, nullptr, 0), 0, nullptr, nullptr);
        loose = new COEDGE();
    });
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(lines[i].what);
        // The three kind tests are checked together, so a line that also passed as an ellipse
        // would be noticed.
        expect_vector(zk_coedge_direction(line_coedges[i]), lines[i].direction);
        EXPECT_TRUE(zk_straight_coedge(line_coedges[i]));
        EXPECT_FALSE(zk_elliptical_coedge(line_coedges[i]));
        EXPECT_FALSE(zk_circular_coedge(line_coedges[i]));
    }
    struct {
        char const *what;
        COEDGE *c;
        int straight, elliptical, circular;
    } const kinds[] = {
        {"circle", circle, 0, 1, 1},
        {"ratio 1 - 1e-12", near_circle, 0, 1, 1},
        {"ratio 0.999", oval, 0, 1, 0},
        {"edge without curve", bare, 0, 0, 0},
        {"coedge without edge", loose, 0, 0, 0},
        {"no coedge", nullptr, 0, 0, 0},
    };
    // A circle counts as elliptical as well, so callers that need to tell them apart must ask for
    // the circle.
    for (auto const &k : kinds) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(zk_straight_coedge(k.c), k.straight);
        EXPECT_EQ(zk_elliptical_coedge(k.c), k.elliptical);
        EXPECT_EQ(zk_circular_coedge(k.c), k.circular);
        // Nothing but a line has a direction to give.
        expect_vector(zk_coedge_direction(k.c), vector(0, 0, 0), 0);
    }
}

TEST_F(SweepCoedge, AverageTangent) {
    // The sum (1, 1, 0) is scaled back to unit length; two equal tangents, next, must not come out
    // with length 2.
    expect_vector(zk_av_tangent(unit_vector(1, 0, 0), unit_vector(0, 1, 0)), vector(1, 1, 0) / sqrt(2.0));
    expect_vector(zk_av_tangent(unit_vector(0, 0, 1), unit_vector(0, 0, 1)), vector(0, 0, 1));
    // Opposite tangents sum to zero, which has no direction. The result is exactly the zero
    // vector, not an error or a division by zero.
    expect_vector(zk_av_tangent(unit_vector(1, 0, 0), unit_vector(-1, 0, 0)), vector(0, 0, 0), 0);
}

TEST_F(SweepCoedge, ProjectedEllipse) {
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    // The sine of 60 degrees, so (0, s, 0.5) is a unit normal tilted 60 degrees from z. Lengths
    // along x survive the projection onto such a plane, while lengths along y shrink to sqrt(1 - s
    // * s) = 0.5 of themselves.
    double const s = 0.8660254037844386;
    // For the circle of radius 2 this gives semi-axes 2 along x and 1 along the slope, ratio 0.5.
    // In the last case the source has 1 along y and 3 along x; they project to 0.5 and 3, so the x
    // axis becomes the major one and the ratio is 0.5 / 3.
    struct {
        char const *what;
        ellipse e;
        plane pl;
        position centre;
        double major, ratio;
    } const cases[] = {
        {"circle onto a plane at 60 degrees", circle, plane(position(0, 0, 0), unit_vector(0, s, 0.5)),
         position(0, 0, 0), 2, 0.5},
        {"circle onto a parallel plane", circle, plane(position(5, 6, 7), unit_vector(0, 0, 1)), position(0, 0, 7),
         2, 1},
        // The minor axis along y shortens to 1.5 · 0.5 while the major along x keeps 3.
        {"ellipse onto a tilted plane", ellipse(position(1, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5),
         plane(position(0, 0, 0), unit_vector(0, s, 0.5)), position(1, 0, 0), 3, 0.25},
        // Tilting about the major axis until the minor projects longer: the roles swap.
        {"axes swap", ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(0, 1, 0), 3.0),
         plane(position(0, 0, 0), unit_vector(0, s, 0.5)), position(0, 0, 0), 3, 0.5 / 3},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        ellipse const p = zk_project_ellipse(c.e, c.pl);
        expect_position(p.centre, c.centre);
        // The result takes the plane's normal, not that of the source ellipse.
        expect_vector(p.normal, c.pl.normal);
        // Only the length of the major axis is compared, since its opposite describes the same
        // ellipse, and for a circle onto a parallel plane its direction is arbitrary.
        EXPECT_NEAR(p.major_axis.len(), c.major, 1e-12);
        EXPECT_NEAR(p.radius_ratio, c.ratio, 1e-12);
        // The major axis must be the longer one even when the source has a ratio above 1.
        EXPECT_LE(p.radius_ratio, 1.0);
        EXPECT_NEAR(p.major_axis % c.pl.normal, 0.0, 1e-12);
        // Every point of the source projects onto the result: the projection of a point
        // lies on the projected ellipse (checked through the ellipse's implicit form).
        vector const M = p.major_axis, m = (p.normal * p.major_axis) * p.radius_ratio;
        for (double t : {0.0, 0.7, 2.0, 4.1}) {
            position const q = point_on(c.e, t);
            // Moves q along the unit normal by its signed distance to the plane. For q = (0, 2, 0)
            // on the circle and the tilted plane this gives (0, 0.5, -0.866), at distance 1 from
            // the centre, which is the minor radius.
            position const on = q + ((c.pl.root_point - q) % c.pl.normal) * c.pl.normal;
            vector const w = on - p.centre;
            // The coordinates of the point as fractions of the two semi-axes. This divides by the
            // squared length of m, so the edge-on ellipse, whose minor axis vanishes, is tested
            // separately below.
            double const a = (w % M) / M.len_sq(), b = (w % m) / m.len_sq();
            EXPECT_NEAR(a * a + b * b, 1.0, 1e-12);
        }
    }
    // Edge-on: the ellipse projects onto a segment, ratio 0, no division by a zero length.
    ellipse const edge_on = zk_project_ellipse(circle, plane(position(0, 0, 0), unit_vector(0, 1, 0)));
    EXPECT_NEAR(edge_on.major_axis.len(), 2.0, 1e-12);
    EXPECT_NEAR(edge_on.radius_ratio, 0.0, 1e-12);
    EXPECT_TRUE(isfinite(edge_on.radius_ratio));
}

TEST_F(SweepCoedge, ParallelEllipseThroughAPoint) {
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    ellipse const e = zk_parallel_ellipse(circle, position(3, 4, 5));
    // The centre moves along the normal only, to the height of the point. In that plane the point
    // is (3, 4) from the centre, hence the radius 5.
    expect_position(e.centre, position(0, 0, 5));
    EXPECT_NEAR(e.major_axis.len(), 5.0, 1e-12);
    // The major axis keeps its direction and is not turned towards the point.
    expect_vector(e.major_axis, vector(5, 0, 0));
    EXPECT_EQ(e.radius_ratio, 1.0);

    // An ellipse of ratio 0.5: the result is similar and passes through the point.
    ellipse const oval(position(1, 1, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    // Built with semi-axes 4 and 2, twice those of the source, at parameter 1.1, so the answer is
    // known: the same shape scaled by 2 and lowered to z = -3.
    position const p(1 + 4 * cos(1.1), 1 + 2 * sin(1.1), -3);
    ellipse const f = zk_parallel_ellipse(oval, p);
    expect_position(f.centre, position(1, 1, -3));
    EXPECT_NEAR(f.major_axis.len(), 4.0, 1e-12);
    // Passing at the same parameter shows that the axes kept their directions as well as their
    // ratio.
    expect_position(point_on(f, 1.1), p);

    // A ratio too small to divide by: the point is taken on the major axis.
    ellipse const flat(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 0.0);
    ellipse const g = zk_parallel_ellipse(flat, position(3, 7, 1));
    // Of the offset (3, 7) only the 3 along the major axis counts; the 7 across it would have to
    // be divided by the ratio 0.
    EXPECT_NEAR(g.major_axis.len(), 3.0, 1e-12);
    EXPECT_TRUE(isfinite(g.major_axis.len()));
}

TEST_F(SweepCoedge, NumberOfFaces) {
    // Filled inside the operation but declared here, since the counts and the clean-up both need
    // it.
    obri_test::block_body b;
    BODY *empty = nullptr;
    operation([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3));
        empty = new BODY();
    });
    EXPECT_EQ(zk_number_faces(b.body), 6);
    EXPECT_EQ(zk_number_faces(empty), 0);
    // No body counts as no faces, so callers need no check of their own.
    EXPECT_EQ(zk_number_faces(nullptr), 0);
    operation([&] {
        // The block is lost with everything below it, while the empty body has nothing below it
        // and needs only its own lose. Both happen within an operation, like their creation.
        obri_test::lose_body_tree(b.body);
        empty->lose();
    });
}
