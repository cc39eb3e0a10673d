/*
 * Checks the topology steps of SHADOW_TAPER on small sheets and blocks built in memory, together
 * with two free functions that classify bare curves. Several tests skip the silhouette search by
 * loading a table of entries through set_entries_for_test, then run one step and inspect the
 * loops, coedge partners and vertices that result. Entry i is spread over parallel arrays, so
 * position i must describe the same entry in each of them. The remaining tests call split_edge
 * directly, run the full constructor, or pass a curve with no body at all. Bodies are built and
 * changed inside a trial callback.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facemover/api/shadow_taper.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "outside/roundkit/blend_attribs.h"
#include "facemover/api/attrib_lop_vertex.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::loop_size;
using obri_test::trial;

using ShadowTaperTopology = FacemoverTest;

double const pi = 3.14159265358979323846;

// Loops of a face form a chain that ends in null, so a plain for loop suffices; the coedges of a
// loop form a ring and need a different stop test.
int loop_count(FACE *f) {
    int n = 0;
    for (LOOP *l = f->loop(); l; l = l->next())
        ++n;
    return n;
}

// A sheet bounded by one circle of radius 2 cut into three edges at 0, 120 and 240 degrees.
obri_test::lop_body three_edge_circle() {
    // One curve object serves all three edges, which lets neighbouring edges be joined without
    // changing geometry. The length of the major axis vector gives the radius 2, and the ratio 1.0
    // makes the ellipse a circle.
    CURVE *c = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    std::vector<position> pts;
    // The points lie on the circle at multiples of 2*pi/3; k = 1 gives about (-1, 1.732, 0).
    for (int k = 0; k < 3; ++k)
        pts.push_back(position(2 * cos(2 * pi * k / 3), 2 * sin(2 * pi * k / 3), 0));
    return obri_test::make_sheet_body(pts, {c, c, c});
}

TEST_F(ShadowTaperTopology, AClosedRunOfTwoEdgeVerticesEndsWithTheTaperEdgeClosed) {
    // A failing ASSERT inside the callback returns from the lambda only, not from the enclosing
    // test function.
    trial([&] {
        obri_test::lop_body b = three_edge_circle();
        EDGE *e = b.edges[0];
        SHADOW_TAPER st;
        FACE *sf[1] = {b.faces[0]};
        EDGE *tw[1] = {e};
        EDGE *se[1] = {e};
        // Class 2 marks the entry whose taper edge is extended over its neighbours. Edges 1 and 2
        // are both absorbed here, since no other entry bounds the run.
        int cl[1] = {2};
        st.set_entries_for_test(1, sf, tw, se, cl);
        // The result is a success flag, not a count: two of the three vertices disappear in this
        // case and the value is still 1.
        EXPECT_EQ(st.merge_out_vertices(), 1);
        EXPECT_EQ(e->start(), e->end()) << "closed on one vertex";
        // The surviving vertex must point back to the surviving edge; a pointer left on an
        // absorbed edge would dangle.
        EXPECT_EQ(e->start()->edge(), e);
        // Both sides of the sheet have to be updated, including the loop's start coedge, which
        // might have belonged to an absorbed edge.
        for (FACE *f : b.faces) {
            ASSERT_EQ(loop_count(f), 1);
            EXPECT_EQ(loop_size(f->loop()), 1);
            EXPECT_EQ(f->loop()->start()->edge(), e);
        }
        EXPECT_EQ(e->coedge()->partner()->partner(), e->coedge());
        // Three arcs of 2*pi/3 add up to 2*pi, so the edge's parameter range has to grow along
        // with its topology.
        EXPECT_NEAR(e->param_range().length(), 2 * pi, 1e-9) << "the whole circle";
    });
}

TEST_F(ShadowTaperTopology, ARunStopsAtASilhouetteEdge) {
    trial([&] {
        obri_test::lop_body b = three_edge_circle();
        EDGE *e = b.edges[0];
        SHADOW_TAPER st;
        // Edge 2 is the silhouette edge of a second entry: only edge 1 is absorbed.
        FACE *sf[2] = {b.faces[0], b.faces[1]};
        // The second entry has no taper edge of its own and takes part only through its silhouette
        // edge, which acts as a barrier.
        EDGE *tw[2] = {e, nullptr};
        EDGE *se[2] = {e, b.edges[2]};
        int cl[2] = {2, 1};
        st.set_entries_for_test(2, sf, tw, se, cl);
        EXPECT_EQ(st.merge_out_vertices(), 1);
        EXPECT_NE(e->start(), e->end());
        // Three edges less the absorbed one leave two: e now covers 0 to 240 degrees and edge 2
        // the rest.
        EXPECT_EQ(loop_size(b.faces[0]->loop()), 2);
        EXPECT_EQ(loop_size(b.faces[1]->loop()), 2);
    });
}

TEST_F(ShadowTaperTopology, AVertexOfThreeEdgesIsNotMergedOut) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        EDGE *e = b.edges[0];
        VERTEX *v = e->end();
        // Three edges meet at a block corner, so removing the vertex would leave the third edge
        // without an end. The call returns 0 and the next check confirms that the edge was left as
        // it was.
        EXPECT_EQ(merge_out_vertex(v, e), 0);
        EXPECT_EQ(e->end(), v);
        EXPECT_EQ(merge_out_vertex(b.vertices[7], e), 0) << "not an end of the edge";
    });
}

TEST_F(ShadowTaperTopology, AFullCircleGetsASheetFaceWithTwoLoopsAndItsOwnVertex) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(3, 5, 1);
        EDGE *e = b.edges[1];
        VERTEX *old = e->start();
        SHADOW_TAPER st;
        // The rim is closed on a single vertex, so the inserted face is bounded by two separate
        // one-edge loops, with no connecting edges between them.
        FACE *s = st.split_edge(e, nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(loop_count(s), 2);
        LOOP *l1 = s->loop(), *l2 = l1->next();
        EXPECT_EQ(loop_size(l1), 1);
        EXPECT_EQ(loop_size(l2), 1);
        EDGE *e1 = l1->start()->edge(), *e2 = l2->start()->edge();
        // Comparing two booleans with != is an exclusive or: it fails if both loops use e and also
        // if neither does.
        EXPECT_TRUE((e1 == e) != (e2 == e)) << "one loop on the edge, one on its copy";
        EDGE *copy = e1 == e ? e2 : e1;
        EXPECT_NE(copy->start(), old) << "the copy has its own vertex";
        EXPECT_EQ(copy->start(), copy->end());
        // This compares pointers, so the two vertices must refer to the same point object, not
        // just to equal coordinates.
        EXPECT_EQ(copy->start()->geometry(), old->geometry()) << "sharing the point";
        EXPECT_EQ(e->start(), old);
        // Each old face now meets the sheet, not the other face.
        for (EDGE *x : {e, copy}) {
            COEDGE *c = x->coedge();
            // Going to the partner twice returns to the start, which means exactly two coedges
            // share the edge. The exclusive or below then requires one of them on the sheet face
            // and the other on an old face.
            EXPECT_EQ(c->partner()->partner(), c);
            FACE *f0 = c->loop()->face(), *f1 = c->partner()->loop()->face();
            EXPECT_TRUE((f0 == s) != (f1 == s));
        }
        EXPECT_EQ(s->shell(), b.faces[0]->shell());
        EXPECT_EQ(s->geometry()->equation().type(), b.faces[1]->geometry()->equation().type());
    });
}

TEST_F(ShadowTaperTopology, AnOpenEdgeGetsOneLoopAndZeroLengthEdgesAtBothEnds) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        EDGE *e = b.edges[0];
        VERTEX *vs = e->start(), *ve = e->end();
        SHADOW_TAPER st;
        FACE *s = st.split_edge(e, nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(loop_count(s), 1);
        LOOP *l = s->loop();
        // The four edges are e, its copy, and one zero-length edge at each end joining an old
        // vertex to its duplicate.
        ASSERT_EQ(loop_size(l), 4);
        int zero = 0;
        EDGE *copy = nullptr;
        COEDGE *c = l->start();
        // The coedges form a ring, so the test comes after the first step; testing first would end
        // the walk at once.
        do {
            EDGE *x = c->edge();
            EXPECT_EQ(c->partner()->partner(), c);
            if (x != e) {
                EXPECT_EQ(c->next()->start(), c->end());
                // Coinciding positions alone would also match a closed edge, so the two vertices
                // must differ as well. The 10 long copy fails the length test and lands in the
                // else branch.
                if ((x->start_pos() - x->end_pos()).len() < 1e-12 && x->start() != x->end())
                    ++zero;
                else
                    copy = x;
            }
            c = c->next();
        } while (c != l->start());
        EXPECT_EQ(zero, 2) << "a zero-length edge at each end";
        // At each end one of the edge and its copy keeps the old vertex, the other has its own.
        ASSERT_NE(copy, nullptr);
        // Which of the two edges keeps the old vertex may differ from end to end, so the checks
        // accept either, but never a vertex shared by both.
        EXPECT_NE(e->start(), copy->start());
        EXPECT_TRUE(e->start() == vs || copy->start() == vs);
        EXPECT_NE(e->end(), copy->end());
        EXPECT_TRUE(e->end() == ve || copy->end() == ve);
        EXPECT_EQ(copy->start()->geometry(), vs->geometry());
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using ShadowTaperSteps = FacemoverTest;

double const deg = 3.14159265358979323846 / 180;

FACE *face_of(COEDGE *c) { return c->loop()->face(); }

// Looks at one coedge and its partner only, so the edge must have a partner and lie between two
// faces.
bool on_face(EDGE *e, FACE *f) { return face_of(e->coedge()) == f || face_of(e->coedge()->partner()) == f; }

// A block's operation object with the draft and box set and no entries of its own (its planes
// have no silhouette at 0.3 radians from a draft along the diagonal of the top).
struct block_taper {
    // Members are initialised in declaration order and the constructor of st takes b.faces, low,
    // high and ok, so these must stay declared before st.
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
    // Starting at -1 lets a later 0 show that the constructor really wrote the result.
    int ok = -1;
    position low{0, 0, 0}, high{0, 0, 0};
    SHADOW_TAPER st;
    explicit block_taper(unit_vector const &d)
        : st(6, b.faces, d, 0.3, low, high, ok) {}
};

TEST_F(ShadowTaperSteps, TwoTaperEdgesMeetingAtAVertexSplitTheFaceAlongTheDraft) {
    trial([&] {
        block_taper t(normalise(vector(1, 1, 0)));
        ASSERT_EQ(t.ok, 0) << "no silhouette on a plane here";
        lop_init();
        FACE *top = t.b.faces[5];
        // Both edges start at corner 4, (0, 0, 10), and bound the top face, so one face carries
        // two taper edges.
        EDGE *ex = obri_test::block_detail::edge_between(t.b, 4, 5), *ey = obri_test::block_detail::edge_between(t.b, 4, 6);
        FACE *sf[2] = {top, top};
        EDGE *tw[2] = {ex, ey};
        int cl[2] = {1, 1};
        t.st.set_entries_for_test(2, sf, tw, tw, cl);
        // Two entries naming the same face force a split, after which face(0) and face(1) must
        // give the separate parts.
        EXPECT_EQ(t.st.split_faces(), 1);
        FACE *f0 = t.st.face(0), *f1 = t.st.face(1);
        EXPECT_NE(f0, f1) << "each part one entry";
        EXPECT_TRUE(on_face(ex, f0));
        EXPECT_TRUE(on_face(ey, f1));
        EXPECT_TRUE(f0 == top || f1 == top);
        // The new edge runs along the diagonal from the shared vertex.
        int diagonal = 0;
        for (FACE *f : {f0, f1}) {
            COEDGE *c = f->loop()->start();
            do {
                position const a = c->edge()->start_pos(), z = c->edge()->end_pos();
                // Finds edges with an end at the shared corner and takes the opposite end as o. An
                // end at (10, 10, 10) passes the x = y test while (10, 0, 10) does not; x > 1
                // rules out an edge that never leaves the corner.
                if ((a - position(0, 0, 10)).len() < 1e-9 || (z - position(0, 0, 10)).len() < 1e-9) {
                    position const o = (a - position(0, 0, 10)).len() < 1e-9 ? z : a;
                    if (fabs(o.x() - o.y()) < 1e-9 && o.x() > 1)
                        ++diagonal;
                }
                c = c->next();
            } while (c != f->loop()->start());
        }
        EXPECT_EQ(diagonal, 2) << "one diagonal edge, seen from both parts";
    });
}

TEST_F(ShadowTaperSteps, AVertexTouchingABlendFaceIsNeverPrespecified) {
    trial([&] {
        block_taper t(normalise(vector(1, 1, 0)));
        lop_init();
        FACE *top = t.b.faces[5];
        new ATTRIB_BLEND_FACE(t.b.faces[0], 1.0, 1);
        // The edge has one end on the face carrying the blend attribute and one end off it, so a
        // single call shows both outcomes.
        EDGE *ex = obri_test::block_detail::edge_between(t.b, 4, 5);
        FACE *sf[1] = {top};
        EDGE *tw[1] = {ex};
        int cl[1] = {1};
        t.st.set_entries_for_test(1, sf, tw, tw, cl);
        // Skipping the vertex on the blend face does not count as failure, so the result is still
        // 1.
        EXPECT_EQ(t.st.prespecify_vertices(), 1);
        EXPECT_EQ(find_lop_attrib(t.b.vertices[4]), nullptr) << "on the blend face x = 0";
        ATTRIB_LOP_VERTEX *a = find_lop_attrib(t.b.vertices[5]);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->fixed());
    });
}

TEST_F(ShadowTaperSteps, ABlendFaceKeepsAnEntryWithoutToolSurface) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_domed_block_body();
        new ATTRIB_BLEND_FACE(b.faces[2], 1.0, 1);
        FACE *given[2] = {b.faces[2], b.faces.back()};
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        SHADOW_TAPER st(2, given, unit_vector(0, 0, 1), 10 * deg, low, high, ok);
        // Here ok must become 1, in contrast to the plain block, where the constructor finds no
        // silhouette and leaves 0.
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(st.n_sil(), 2);
        // The counts are asserted before any entry is read by index.
        ASSERT_EQ(st.n_faces(), 2);
        EXPECT_EQ(st.face(0), b.faces[2]);
        EXPECT_EQ(st.sil_face(0), nullptr);
        EXPECT_EQ(st.tw_edge(0), nullptr);
        EXPECT_EQ(st.sil_edge(0), nullptr);
        // Class 0 goes with an entry that has a face but no silhouette face, edges or tool
        // surface; code reading such entries must expect null pointers. The second face gets class
        // 1 and a real tool surface.
        EXPECT_EQ(st.tap_class(0), 0);
        EXPECT_EQ(st.tool_surface(0), nullptr);
        EXPECT_EQ(st.tap_class(1), 1);
        EXPECT_NE(st.tool_surface(1), nullptr);
    });
}

struct kind_case {
    char const *name;
    // Owned by the table; the loop deletes each curve after its check.
    curve *k;
    int kind;
};

// Kind 0 is a line, 1 a circle and 2 anything else tried here. With radius 2 and ratio 0.999 the
// minor radius is 1.998, and this small deviation already rules out the circle.
TEST_F(ShadowTaperSteps, OnlyALineOrAnExactCircleGivesAnAnalyticTaper) {
    std::vector<kind_case> const cases = {
        {"line", new straight(position(0, 0, 0), unit_vector(1, 0, 0)), 0},
        {"circle", new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 1},
        {"ellipse of ratio 0.999", new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.999), 2},
    };
    for (kind_case const &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(shadow_taper_tool_kind(*k.k), k.kind);
        delete k.k;
    }
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using ShadowTaperRuns = FacemoverTest;

// A sheet whose bottom side runs through two two-edge vertices on one line: the class 2 taper
// edge at its start absorbs both, up to the silhouette edges that bound the run.
TEST_F(ShadowTaperRuns, AClassTwoTaperEdgeAbsorbsARunOfTwoEdgeVertices) {
    trial([&] {
        // The line starts at the origin with a unit direction, so its parameter equals x and the
        // merged edge should measure 6.
        CURVE *bottom = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
        std::vector<position> const pts = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {6, 5, 0}, {0, 5, 0}};
        // Curve i carries the edge from point i to point i + 1, and the last one runs back to
        // point 0.
        std::vector<CURVE *> curves = {bottom,
                                       bottom,
                                       bottom,
                                       new STRAIGHT(pts[3], unit_vector(0, 1, 0)),
                                       new STRAIGHT(pts[4], unit_vector(-1, 0, 0)),
                                       new STRAIGHT(pts[5], unit_vector(0, -1, 0))};
        obri_test::lop_body b = obri_test::make_sheet_body(pts, curves);
        EDGE *e = b.edges[0];
        SHADOW_TAPER st;
        FACE *sf[3] = {b.faces[0], b.faces[0], b.faces[0]};
        EDGE *tw[3] = {e, nullptr, nullptr};
        // Edges 3 and 5 are the right and left sides. Their entries have no taper edge and stop
        // the run at (6, 0, 0) and (0, 0, 0).
        EDGE *se[3] = {e, b.edges[3], b.edges[5]};
        int cl[3] = {2, 1, 1};
        st.set_entries_for_test(3, sf, tw, se, cl);
        EXPECT_EQ(st.merge_out_vertices(), 1);
        EXPECT_EQ(e->start(), b.vertices[0]);
        EXPECT_EQ(e->end(), b.vertices[3]) << "through both two-edge vertices";
        EXPECT_EQ(b.vertices[3]->edge(), e);
        // Six edges less the two absorbed ones leave four on each side of the sheet.
        for (FACE *f : b.faces)
            EXPECT_EQ(loop_size(f->loop()), 4);
        EXPECT_NEAR(e->param_range().length(), 6, 1e-9);
    });
}

// No edge to insert a face along: the split fails with nothing recorded, so that the
// operation ends as "operation unsuccessful".
TEST_F(ShadowTaperRuns, AFailedSplitRecordsNoError) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        SHADOW_TAPER st;
        // Entry 1 has no taper edge and its silhouette face (the bottom) meets no end of the top
        // face's taper edge.
        FACE *sf[2] = {b.faces[5], b.faces[4]};
        EDGE *tw[2] = {obri_test::block_detail::edge_between(b, 4, 5), nullptr};
        EDGE *se[2] = {tw[0], obri_test::block_detail::edge_between(b, 0, 1)};
        int cl[2] = {1, 3};
        // Both entries name the top face here although the silhouette face of the second is the
        // bottom, so the top would have to be divided between them.
        FACE *solver[2] = {b.faces[5], b.faces[5]};
        st.set_entries_for_test(2, sf, tw, se, cl, solver);
        lop_init();
        EXPECT_EQ(st.split_faces(), 0);
        EXPECT_EQ(lop_error_set(), 0);
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;

using ShadowTaperClosure = FacemoverTest;

// A closed polygon as a curve of degree 1, closed but not periodic, from points[0] round to it.
curve *closed_polygon(std::vector<position> pts) {
    // The list is passed by value, so repeating the first point closes the polygon without
    // touching the caller's copy.
    pts.push_back(pts.front());
    int const n = static_cast<int>(pts.size());
    // Degree 1 needs n + 2 knots with both end knots doubled. The square has n = 5 with its
    // repeated point, giving 0, 0, 1, 2, 3, 4, 4, and each corner falls on a whole parameter.
    std::vector<double> knots{0};
    for (int i = 0; i < n; ++i)
        knots.push_back(i);
    knots.push_back(n - 1);
    // Null weights go with the non-rational flag; the flags also declare the curve closed but not
    // periodic.
    bs3_curve bs = bs3_curve_from_ctrlpts(1, 0, 1, 0, n, pts.data(), nullptr, 1e-10, n + 2, knots.data(), 1e-10);
    return new intcurve(bs, 0.0);
}

TEST_F(ShadowTaperClosure, AKinkWhereAClosedCurveClosesIsFound) {
    struct closure_case {
        char const *name;
        std::vector<position> pts;
        int kink;
    };
    // The square starting at a corner leaves along +x and arrives along -y, a right angle.
    // Starting at (0.5, 0, 0) it both leaves and arrives along +x, so the result is 0 even though
    // the curve has four corners elsewhere: only the closing point counts.
    std::vector<closure_case> const cases = {
        {"closing at a corner of the square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
        {"closing in the middle of a side", {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 0},
    };
    for (closure_case const &k : cases) {
        SCOPED_TRACE(k.name);
        curve *c = closed_polygon(k.pts);
        // Both properties are preconditions of the check: the curve must meet itself, yet not
        // claim the smooth closure that periodic would imply.
        ASSERT_TRUE(c->closed());
        ASSERT_FALSE(c->periodic());
        EXPECT_EQ(shadow_taper_closing_kink(*c, c->param_range()), k.kink);
        delete c;
    }
}

}  // namespace
