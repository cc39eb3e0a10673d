// The sphere-cylinder intersection: every curve point checked against both surfaces.

#include <math.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/law/sphere_cylinder.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

namespace {

// A tilted frame: the centre P, the axis direction a and the direction u from P towards the
// axis; the axis point is given 4 along the axis from the foot of P.
position const P(1.0, 2.0, 3.0);
unit_vector const a = normalise(vector(1.0, 1.0, 1.0));
unit_vector const u = normalise(vector(1.0, -1.0, 0.0));
vector const V(2.5, 2.5, 2.5);  // the axis as given: not of unit length

position axis_point(double e) { return P + e * u + 4.0 * a; }

double from_axis(position const &X, double e) {
    vector const w = X - axis_point(e);
    return (w - (w % a) * a).len();
}

double height(position const &X) { return (X - P) % a; }

std::string format(char const *fmt, double x, double y) {
    char text[128];
    snprintf(text, sizeof text, fmt, x, y);
    return text;
}

}  // namespace

TEST_F(LawTest, SphereCylinderIntersection) {
    enum shape { none, point_towards, point_away, circles, partial };
    struct crossing {
        char const *what;
        double e, r1, r2;  // distance of the centre from the axis, sphere and cylinder radii
        int count;
        shape kind;
        double tol = 1e-9;  // of the points on the two surfaces
    } const cases[] = {
        {"apart", 5.0, 1.0, 1.0, 0, none},
        {"sphere inside the cylinder", 0.5, 1.0, 2.0, 0, none},
        {"touching from outside", 2.0, 1.0, 1.0, 1, point_towards},
        {"touching from inside", 1.0, 1.0, 2.0, 1, point_away},
        // A centre a little beyond the tangency distance still touches.
        {"touching from outside, just apart", 2.0 + 0.5e-6, 1.0, 1.0, 1, point_towards, 1e-6},
        {"touching from inside, just apart", 1.0 - 0.5e-6, 1.0, 2.0, 1, point_away, 1e-6},
        {"apart by more than the tolerance", 2.0 + 2e-6, 1.0, 1.0, 0, none},
        {"inside by more than the tolerance", 1.0 - 2e-6, 1.0, 2.0, 0, none},
        {"coaxial, equal radii", 0.0, 2.0, 2.0, 1, circles},
        {"cylinder through the sphere on its centre", 0.0, 3.0, 1.0, 2, circles},
        {"cylinder through the sphere off its centre", 0.5, 3.0, 1.0, 2, circles},
        {"partial crossing", 1.5, 1.0, 1.0, 4, partial},
        {"partial crossing, centre inside the cylinder", 0.5, 1.0, 1.0, 4, partial},
        {"cylinder touching the sphere inside along a generator", 1.0 + 0.5e-6, 2.0, 1.0, 6, partial},
    };
    for (crossing const &c : cases) {
        SCOPED_TRACE(c.what);
        printed.clear();
        int const laws_before = law::how_many_laws;
        int count = -1;
        law **laws = nullptr;
        interval *ranges = nullptr;
        sphere_cylinder_intersect(P, axis_point(c.e), c.r1, c.r2, V, &count, &laws, &ranges);
        ASSERT_EQ(count, c.count);
        if (count == 0) {
            EXPECT_EQ(laws, nullptr);
            EXPECT_EQ(ranges, nullptr);
            EXPECT_EQ(law::how_many_laws, laws_before);
            continue;
        }
        ASSERT_NE(laws, nullptr);
        ASSERT_NE(ranges, nullptr);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            double const lo = ranges[i].start_pt(), hi = ranges[i].end_pt();
            int const samples = hi > lo ? 9 : 1;
            for (int k = 1; k <= samples; ++k) {
                double const t = hi > lo ? lo + (hi - lo) * k / 10.0 : lo;
                position const X(laws[i]->evaluateV(t).x(), laws[i]->evaluateV(t).y(), laws[i]->evaluateV(t).z());
                EXPECT_NEAR((X - P).len(), c.r1, c.tol) << "off the sphere at " << t;
                EXPECT_NEAR(from_axis(X, c.e), c.r2, c.tol) << "off the cylinder at " << t;
                if (c.kind == circles && c.count == 2 && c.e == 0.0) {
                    EXPECT_NEAR(height(X), i == 0 ? sqrt(8.0) : -sqrt(8.0), 1e-9);
                }
                if (c.kind == circles && c.count == 1) {
                    EXPECT_NEAR(height(X), 0.0, 1e-9);
                }
                if (c.kind == point_towards || c.kind == point_away) {
                    position const touch = c.kind == point_towards ? P + c.r1 * u : P - c.r1 * u;
                    EXPECT_NEAR((X - touch).len(), 0.0, 1e-9);
                }
            }
        }
        if (c.kind == point_towards || c.kind == point_away) {
            EXPECT_EQ(ranges[0].start_pt(), 0.0);
            EXPECT_EQ(ranges[0].end_pt(), 0.0);
        }
        if (c.kind == circles)
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(ranges[i].start_pt(), 0.0);
                EXPECT_EQ(ranges[i].end_pt(), 6.2831853071796);
            }
        if (c.kind == partial) {
            double const t0 = ranges[0].start_pt();
            double const y0 = ranges[count - 1].end_pt();
            EXPECT_GT(t0, 0.0);
            EXPECT_GT(y0, 0.0);
            EXPECT_EQ(ranges[1].start_pt(), t0);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(ranges[i].end_pt(), TWO_PI - t0);
            // X1, X2 then Y1, Y2: the second pair is the first with the other sign of phi.
            EXPECT_EQ(laws[0] == laws[1], false);
            if (count == 4) {
                for (int i = 2; i < 4; ++i) {
                    EXPECT_EQ(ranges[i].start_pt(), -y0);
                    EXPECT_EQ(ranges[i].end_pt(), y0);
                }
            } else {
                for (int i = 2; i < 4; ++i) {
                    EXPECT_EQ(ranges[i].start_pt(), -y0);
                    EXPECT_EQ(ranges[i].end_pt(), 0.0);
                    EXPECT_EQ(ranges[i + 2].start_pt(), 0.0);
                    EXPECT_EQ(ranges[i + 2].end_pt(), y0);
                    // The same law twice, with a use for each entry.
                    EXPECT_EQ(laws[i], laws[i + 2]);
                    EXPECT_EQ(laws[i]->use_count(), 2);
                }
            }
            // Three lines, in this order.
            size_t const first = printed.find('\n');
            size_t const second = first == std::string::npos ? first : printed.find('\n', first + 1);
            ASSERT_NE(second, std::string::npos) << printed;
            EXPECT_EQ(printed.substr(0, first + 1), "1 s roots    1 t roots\n");
            std::string const value_line = printed.substr(first + 1, second - first);
            double value = -1.0;
            ASSERT_EQ(sscanf(value_line.c_str(), "The value is %lf", &value), 1) << value_line;
            EXPECT_EQ(value_line, format("The value is %f\n", value, 0.0));
            EXPECT_EQ(printed.substr(second + 1), format("A solution is %f %f\n", t0, y0));
        } else {
            EXPECT_EQ(printed, "");
        }
        for (int i = 0; i < count; ++i)
            laws[i]->remove();
        delete[] laws;
        delete[] ranges;
        EXPECT_EQ(law::how_many_laws, laws_before);
    }
}

TEST_F(LawTest, SphereCylinderPartialCrossingRoots) {
    // A sphere of radius 1 centred 1.5 from the axis of a cylinder of radius 1 along z: the
    // generator nearest the centre meets the sphere at height sqrt(0.75), and the generators
    // that touch it lie at the angle arccos(-0.75) from it. The X curves live between those
    // angles and the Y curves between those heights.
    int count = -1;
    law **laws = nullptr;
    interval *ranges = nullptr;
    sphere_cylinder_intersect(position(0.0, 0.0, 0.0), position(1.5, 0.0, 0.0), 1.0, 1.0, vector(0.0, 0.0, 1.0), &count,
                              &laws, &ranges);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(printed.substr(0, 23), "1 s roots    1 t roots\n");
    EXPECT_GT(ranges[0].start_pt(), acos(-0.75));
    EXPECT_LT(ranges[0].end_pt(), TWO_PI - acos(-0.75));
    EXPECT_LT(ranges[2].end_pt(), sqrt(0.75));
    for (int i = 0; i < count; ++i)
        laws[i]->remove();
    delete[] laws;
    delete[] ranges;
}

TEST_F(LawTest, SphereCylinderWithoutSingleRootsReturnsNothing) {
    // The centre just off the axis with the radii just apart: the partial branch, where no
    // generator touches the sphere, so there is no angle root to join the curves at.
    int count = -1;
    law **laws = nullptr;
    interval *ranges = nullptr;
    sphere_cylinder_intersect(P, axis_point(5e-7), 1.0 + 1.2e-6, 1.0, V, &count, &laws, &ranges);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(laws, nullptr);
    EXPECT_EQ(ranges, nullptr);
    EXPECT_EQ(printed, "0 s roots    1 t roots\n");
}
