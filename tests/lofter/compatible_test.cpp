#include <gtest/gtest.h>

#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// A circle about the z axis at height z, radius r, made of arcs between the given angles
// (the last arc closes at the first angle + 2 pi). Clockwise arcs on a -z circle, reversed in
// the wire, when against_edges is set: the wire still runs anticlockwise.
BODY *arc_circle(double r, double z, std::vector<double> const &angles, bool against_edges = false) {
    int const n = (int)angles.size();
    std::vector<VERTEX *> vs;
    for (double a : angles)
        vs.push_back(new_vertex(position(r * cos(a), r * sin(a), z)));
    std::vector<COEDGE *> cs;
    for (int i = 0; i < n; ++i) {
        VERTEX *from = vs[i], *to = vs[(i + 1) % n];
        EDGE *e;
        if (!against_edges)
            e = new EDGE(from, to, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
        else
            e = new EDGE(to, from, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, -1), vector(r, 0, 0), 1.0), 0);
        from->add_edge(e);
        if (to != from)
            to->add_edge(e);
        cs.push_back(new COEDGE(e, against_edges ? 1 : 0, nullptr, nullptr));
    }
    return wire_of(cs, true);
}

// The angles of a wire's coedge starts about the z axis, in [0, 2 pi).
std::vector<double> start_angles(BODY *b) {
    std::vector<double> out;
    for (COEDGE *c : coedges(b)) {
        position const p = coedge_start_pt(c);
        double a = atan2(p.y(), p.x());
        if (a < -1e-9)
            a += 2 * pi;
        out.push_back(a);
    }
    return out;
}

double wire_length(BODY *b) {
    double sum = 0.0;
    for (COEDGE *c : coedges(b))
        sum += length_of(c);
    return sum;
}

// Every coedge start of the copy lies on the line y = z = 0 between x0 and x1: points of the
// new coedges on the old curve.
void expect_on_x_axis(BODY *b, double z) {
    for (COEDGE *c : coedges(b)) {
        position const p = coedge_start_pt(c);
        EXPECT_NEAR(p.y(), 0.0, resabs);
        EXPECT_NEAR(p.z(), z, resabs);
    }
}

// 2 and 5 coedges, the ratio method. The five-coedge wire's interior vertices fall at 1/8,
// 3/8, 5/8 and 3/4 of its length; in the two-coedge wire (halves) they are at ratios 0.25,
// 0.75, 0.25, 0.5 of coedges 1, 1, 2, 2: centralities 0.25, 0.25, 0.25, 0. The three splits
// are the least central, ties going to the lowest entry: entries 3, 0, 1.
TEST_F(LofterTest, RatioMethodSplitsAtTheMostCentralVertices) {
    trial([&] {
        BODY *two = polyline({position(0, 0, 0), position(4, 0, 0), position(8, 0, 0)}, false);
        BODY *five = polyline({position(0, 0, 1), position(1, 0, 1), position(3, 0, 1), position(5, 0, 1),
                               position(6, 0, 1), position(8, 0, 1)},
                              false);
        BODY *wires[2] = {two, five};
        BODY *copies[2] = {nullptr, nullptr};
        std::string const trace =
            skin_trace(40, [&] { zk_make_wires_compatible(2, wires, copies, 0, 0, 0); });
        ASSERT_NE(copies[0], nullptr);
        ASSERT_NE(copies[1], nullptr);
        // The callers' wires are not touched.
        EXPECT_EQ(zk_no_coedges_in_wire(two), 2);
        EXPECT_EQ(zk_no_coedges_in_wire(five), 5);
        EXPECT_EQ(zk_no_coedges_in_wire(copies[0]), 5);
        EXPECT_EQ(zk_no_coedges_in_wire(copies[1]), 5);
        std::vector<COEDGE *> cs = coedges(copies[0]);
        double const xs[6] = {0, 1, 3, 4, 6, 8};
        ASSERT_EQ(cs.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(coedge_start_pt(cs[i]).x(), xs[i], resabs) << i;
            EXPECT_NEAR(coedge_end_pt(cs[i]).x(), xs[i + 1], resabs) << i;
        }
        expect_on_x_axis(copies[0], 0.0);
        EXPECT_NEAR(wire_length(copies[0]), 8.0, resabs);
        EXPECT_NE(trace.find("make_wires_compatible is called.\n"), std::string::npos);
        EXPECT_NE(trace.find("no_coeds : 2, cur_no : 5\n"), std::string::npos);
        EXPECT_NE(trace.find("Ratios : \n"
                             "[0] : 1, 0.250000, 0.250000\n"
                             "[1] : 1, 0.750000, 0.250000\n"
                             "[2] : 2, 0.250000, 0.250000\n"
                             "[3] : 2, 0.500000, 0.000000\n"),
                  std::string::npos)
            << trace;
        EXPECT_NE(trace.find("Ratio_Nums : \n[0] : 3\n[1] : 0\n[2] : 1\n"), std::string::npos);
        drop({copies[0], copies[1]});
    });
}

// The roles exchanged (5 then 2) and three sections of 2, 2, 4: every wire ends with the
// largest count, and each split wire keeps its length and its line.
TEST_F(LofterTest, RatioMethodBringsEveryWireToTheLargestCount) {
    struct count_case {
        char const *name;
        std::vector<std::vector<double>> xs;  // vertex x of each open section, in order
        int reparam;
    } const cases[] = {
        {"five then two", {{0, 1, 3, 5, 6, 8}, {0, 4, 8}}, 0},
        {"two, two, four", {{0, 4, 8}, {0, 2, 8}, {0, 1, 2, 6, 8}}, 0},
        {"four then three", {{0, 2, 4, 6, 8}, {0, 3, 5, 8}}, 0},
        {"two then five on [0, 1]", {{0, 4, 8}, {0, 1, 3, 5, 6, 8}}, 1},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            std::vector<BODY *> wires;
            for (size_t i = 0; i < k.xs.size(); ++i) {
                std::vector<position> pts;
                for (double x : k.xs[i])
                    pts.push_back(position(x, 0, (double)i));
                wires.push_back(polyline(pts, false));
            }
            int const n = (int)wires.size();
            std::vector<BODY *> copies(n, nullptr);
            zk_make_wires_compatible(n, wires.data(), copies.data(), k.reparam, 0, 0);
            size_t most = 0;
            for (auto const &x : k.xs)
                most = std::max(most, x.size() - 1);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(zk_no_coedges_in_wire(copies[i]), (int)most) << i;
                EXPECT_NEAR(wire_length(copies[i]), 8.0, resabs) << i;
                expect_on_x_axis(copies[i], (double)i);
                position s, e;
                zk_find_start_and_end_of_wire(zk_wire_of_body(copies[i]), s, e);
                EXPECT_NEAR(s.x(), 0.0, resabs);
                EXPECT_NEAR(e.x(), 8.0, resabs);
                if (k.reparam)
                    for (COEDGE *c : coedges(copies[i])) {
                        EXPECT_EQ(c->sense(), 0);
                        EXPECT_EQ(c->edge()->geometry()->equation().type(), 11);
                    }
            }
            drop(copies);
        });
    }
}

// Smooth closed sections with twist minimisation on: each wire is split at the other's
// relative arc-length knots that it lacks. The first wire's arcs run against their edges, so
// a walk that stepped on only for coedges with their curve would split the wrong arc.
TEST_F(LofterTest, KnotMethodSplitsSmoothSectionsAtEachOthersKnots) {
    for (bool against : {false, true}) {
        SCOPED_TRACE(against ? "arcs against their edges" : "arcs with their edges");
        trial([&] {
            BODY *a = arc_circle(1.0, 0.0, {0.0, pi}, against);
            BODY *b = arc_circle(1.0, 1.0, {0.0, pi, 1.5 * pi});
            BODY *wires[2] = {a, b};
            BODY *copies[2] = {nullptr, nullptr};
            zk_make_wires_compatible(2, wires, copies, 0, 1, 0);
            std::vector<double> const want = {0.0, pi, 1.5 * pi};
            for (int i = 0; i < 2; ++i) {
                std::vector<double> got = start_angles(copies[i]);
                ASSERT_EQ(got.size(), want.size()) << i;
                for (size_t j = 0; j < want.size(); ++j)
                    EXPECT_NEAR(got[j], want[j], 1e-6) << i << " " << j;
                EXPECT_NEAR(wire_length(copies[i]), 2 * pi, 1e-9);
                EXPECT_TRUE(closed_wire(zk_wire_of_body(copies[i])));
                // The new vertices lie on the old circle, head to tail.
                for (COEDGE *c : coedges(copies[i])) {
                    position const p = coedge_start_pt(c);
                    EXPECT_NEAR(sqrt(p.x() * p.x() + p.y() * p.y()), 1.0, resabs);
                    EXPECT_NEAR(p.z(), (double)i, resabs);
                    EXPECT_LE(dist(coedge_end_pt(c), coedge_start_pt(c->next())), resabs);
                }
            }
            drop({copies[0], copies[1]});
        });
    }
}

// Knots within resabs of a wire's own are not split again; equal counts with twist
// minimisation off split nothing, and the copies keep the sections' shapes.
TEST_F(LofterTest, EqualCountsWithoutTwistSplitNothing) {
    trial([&] {
        BODY *a = polygon(4, 1.0, 0.0), *b = polygon(4, 2.0, 1.0);
        BODY *wires[2] = {a, b};
        BODY *copies[2] = {nullptr, nullptr};
        zk_make_wires_compatible(2, wires, copies, 0, 0, 1);
        for (int i = 0; i < 2; ++i) {
            std::vector<COEDGE *> got = coedges(copies[i]), was = coedges(wires[i]);
            ASSERT_EQ(got.size(), 4u);
            for (int j = 0; j < 4; ++j)
                EXPECT_LE(dist(coedge_start_pt(got[j]), coedge_start_pt(was[j])), resabs);
        }
        drop({copies[0], copies[1]});

        BODY *c = arc_circle(1.0, 0.0, {0.0, pi}), *d = arc_circle(2.0, 1.0, {0.0, pi + 1e-8});
        BODY *smooth[2] = {c, d};
        zk_make_wires_compatible(2, smooth, copies, 0, 1, 0);
        EXPECT_EQ(zk_no_coedges_in_wire(copies[0]), 2);
        EXPECT_EQ(zk_no_coedges_in_wire(copies[1]), 2);
        drop({copies[0], copies[1]});
    });
}

// The copies carry no transform: it is folded into their geometry.
TEST_F(LofterTest, CopiesFoldTheirTransformIn) {
    trial([&] {
        BODY *a = polygon(4, 1.0, 0.0), *b = polygon(4, 1.0, 0.0);
        b->set_transform(new TRANSFORM(translate_transf(vector(0, 0, 5))));
        BODY *wires[2] = {a, b};
        BODY *copies[2] = {nullptr, nullptr};
        zk_make_wires_compatible(2, wires, copies, 0, 0, 0);
        EXPECT_EQ(copies[1]->transform(), nullptr);
        for (COEDGE *c : coedges(copies[1]))
            EXPECT_NEAR(coedge_start_pt(c).z(), 5.0, resabs);
        drop({copies[0], copies[1]});
    });
}

TEST_F(LofterTest, CornersOfWires) {
    trial([&] {
        EXPECT_EQ(wire_has_corner(zk_wire_of_body(polygon(4, 1.0, 0.0))), 1);
        EXPECT_EQ(wire_has_corner(zk_wire_of_body(arc_circle(1.0, 0.0, {0.0, 2.0, 4.0}))), 0);
        EXPECT_EQ(wire_has_corner(zk_wire_of_body(circle(position(0, 0, 0), 1.0))), 0);
        EXPECT_EQ(wire_has_corner(zk_wire_of_body(polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0)},
                                                           false))),
                  0);
    });
}

}  // namespace
