/*
 * Checks that the curve in which a tool surface meets a blank's face is imprinted on that face as
 * new edges, dividing it where the curve closes off a region. Most tests build a block, sheet or
 * sphere and a one-face tool, then run scribe, which starts the operation, attaches the record,
 * intersects the pair and completes the imprint. They then compare the answer with counts of
 * topology, link checks, areas and volumes. Others cover the attribute that carries the record,
 * which exists during the operation and can be neither copied, saved nor restored, and the state
 * left after success or error.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/outside/boolkit/imprint_support.h"
#include "tests/support/block_body.h"
#include "tests/support/damaged_file.h"
#include "tests/support/save_files.h"
#include "tests/support/round_bodies.h"

namespace {

using namespace boolkit_test;

// Each component of a unit vector along a diagonal: rt² + rt² = 1.
double const rt = 1.0 / sqrt(2.0);

// Every new coedge is in a loop of the face, its partner on the same edge.
bool edge_at(BODY *b, position const &p, position const &q) {
    // Looks through the coedges of the whole body for one that runs from p to q in that direction.
    // An edge with two opposed coedges is found either way round, but one with a single coedge is
    // found one way, so callers try both orders. Positions are read from the vertices without the
    // body's transform, so p and q are in body space.
    for (FACE *f : faces_of(b))
        for (LOOP *l = f->loop(); l; l = l->next())
            for (COEDGE *c : loop_ring(l)) {
                position const a = vertex_pos(c->start()), e = vertex_pos(c->end());
                if ((a - p).len() < 1e-9 && (e - q).len() < 1e-9)
                    return true;
            }
    return false;
}

// One curve imprinted on the top of a 10-unit block, with the answer and the counts expected for
// the whole block afterwards, not just for the face.
struct top_case {
    char const *what;
    plane tool;
    position root;
    unit_vector dir;
    bool bounded;   // terms at root and at bound
    position bound;
    int answer;
    body_counts want;
    double piece_area;  // of each new face's pair, 0: not checked
};

TEST_F(BoolkitTest, ImprintOnBlockTop) {
    // The plain block has 6 faces, 6 loops, 12 edges and 8 vertices. Going across splits two edges
    // (+2 edges, +2 vertices) and adds the new edge, giving 15 and 10. The diagonal ends at
    // existing corners, so it adds one edge and no vertex, giving 13 and 8. A miss and a dangling
    // edge must leave the plain counts.
    top_case const cases[] = {
        {"across at x = 5", plane(position(5, 0, 0), x_axis), position(5, -3, 10), y_axis, false, position(), 1,
         {7, 7, 15, 10}, 50.0},
        {"the diagonal through two corners", plane(position(0, 0, 0), unit_vector(rt, -rt, 0)), position(0, 0, 10),
         unit_vector(rt, rt, 0), false, position(), 1, {7, 7, 13, 8}, 50.0},
        {"the line x = 20 misses", plane(position(20, 0, 0), x_axis), position(20, 0, 10), y_axis, false, position(),
         0, {6, 6, 12, 8}, 0.0},
        {"from an edge to the centre: dangling", plane(position(5, 0, 0), x_axis), position(5, 0, 10), y_axis, true,
         position(5, 5, 10), 0, {6, 6, 12, 8}, 0.0},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        trial([&] {
            auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
            FACE *top = blk.faces[5];
            BODY *tool = tool_body(k.tool);
            // With terms the line is a bounded piece from root to bound; without them it is
            // unbounded, and its meetings with the face's edges decide where the new edge begins
            // and ends.
            surf_surf_int *rec = k.bounded ? record(new straight(k.root, k.dir), &k.root, &k.bound)
                                           : record(new straight(k.root, k.dir));
            int const answer = scribe(tool, blk.body, top, rec);
            EXPECT_EQ(answer, k.answer);
            body_counts const got = count(blk.body);
            EXPECT_EQ(got.faces, k.want.faces);
            EXPECT_EQ(got.loops, k.want.loops);
            EXPECT_EQ(got.edges, k.want.edges);
            EXPECT_EQ(got.vertices, k.want.vertices);
            // An imprint divides faces without moving any surface, so closure, volume and total
            // area must hold whether or not anything was imprinted.
            EXPECT_EQ(closed_faults(blk.body), "");
            EXPECT_NEAR(body_volume(blk.body), 1000.0, 1e-6);
            EXPECT_NEAR(body_area(blk.body), 600.0, 1e-6);
            // Nothing of the operation may outlive it, even when it answers 0: the attribute is
            // gone from the tool face, no pair is waiting and no intersection record is in use.
            EXPECT_EQ(find_faceint_attrib(tool_face(tool), top), nullptr);
            EXPECT_EQ(imprint_pairs_pending(), 0);
            EXPECT_EQ(face_face_ints_in_use(), 0);
            // The tool is the caller's: left whole.
            EXPECT_EQ(count(tool).faces, 1);
            if (k.piece_area > 0.0) {
                // The new face is put directly after the old one and shares its plane entity, so
                // the two pieces differ in their loops alone.
                FACE *other = top->next_in_list();
                ASSERT_NE(other, nullptr);
                EXPECT_EQ(other->geometry(), top->geometry());
                EXPECT_EQ(other->sense(), top->sense());
                EXPECT_EQ(other->shell(), top->shell());
                EXPECT_NEAR(face_area(top), k.piece_area, 1e-6);
                EXPECT_NEAR(face_area(other), k.piece_area, 1e-6);
            }
        });
    }
}

TEST_F(BoolkitTest, ImprintAcrossMakesPartnersOnTheLine) {
    trial([&] {
        auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        FACE *top = blk.faces[5];
        BODY *tool = tool_body(plane(position(5, 0, 0), x_axis));
        ASSERT_EQ(scribe(tool, blk.body, top, record(new straight(position(5, 0, 10), y_axis))), 1);
        // The new edge runs along the line between the split edges' new vertices, its two
        // coedges one in each half.
        EXPECT_TRUE(edge_at(blk.body, position(5, 0, 10), position(5, 10, 10)) ||
                    edge_at(blk.body, position(5, 10, 10), position(5, 0, 10)));
        FACE *other = top->next_in_list();
        // Of the coedges round the kept half, the one along the new edge alone has both ends at x
        // = 5; the halves of the split edges have one end there.
        COEDGE *in_top = nullptr;
        for (COEDGE *c : loop_ring(top->loop()))
            if (fabs(vertex_pos(c->start()).x() - 5) < 1e-9 && fabs(vertex_pos(c->end()).x() - 5) < 1e-9)
                in_top = c;
        ASSERT_NE(in_top, nullptr);
        ASSERT_NE(in_top->partner(), in_top);
        EXPECT_EQ(in_top->partner()->loop()->face(), other);
        EXPECT_NE(in_top->partner()->sense(), in_top->sense());
        // The kept half holds the old loop start (the corner at the origin side, x < 5).
        for (COEDGE *c : loop_ring(top->loop()))
            EXPECT_LE(vertex_pos(c->start()).x(), 5 + 1e-9);
    });
}

// Each piece of a record given in world space lands on the blank placed by its transform.
TEST_F(BoolkitTest, ImprintOnPlacedBlock) {
    struct placed_case {
        char const *what;
        bool tool_placed;  // the tool carries the blank's transform: the record is in body space
        double line_x;     // the record's x
    } const cases[] = {
        {"tool with a copy of the transform", true, 5.0},
        {"tool unplaced, record in world space", false, 105.0},
    };
    // The block is moved by 100 in x, so its local line x = 5 lies at x = 105 in the world. A tool
    // with the same transform is described at 5 and an unplaced one at 105, and both must produce
    // the same edge.
    transf const place = translate_transf(vector(100, 0, 0));
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        trial([&] {
            auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
            blk.body->set_transform(new TRANSFORM(place));
            FACE *top = blk.faces[5];
            BODY *tool = tool_body(plane(position(k.line_x, 0, 0), x_axis), k.tool_placed ? &place : nullptr);
            ASSERT_EQ(scribe(tool, blk.body, top, record(new straight(position(k.line_x, 0, 10), y_axis))), 1);
            // The vertices keep body coordinates, so the edge is looked for at x = 5 in both
            // cases.
            EXPECT_TRUE(edge_at(blk.body, position(5, 0, 10), position(5, 10, 10)) ||
                        edge_at(blk.body, position(5, 10, 10), position(5, 0, 10)));
            EXPECT_EQ(count(blk.body).faces, 7);
            EXPECT_EQ(closed_faults(blk.body), "");
            EXPECT_NEAR(face_area(top), 50.0, 1e-6);
        });
    }
}

// A square 0..10 with a square hole 4..6 in z = 0, facing +z: a sheet of one face.
struct ring_sheet {
    BODY *body;
    FACE *face;
};

ring_sheet make_ring_sheet() {
    LOOP *outer = rect_loop(0, 0, 10, 10, false);
    // The hole runs clockwise, against the outer loop, so that the face's material lies between
    // the two.
    outer->set_next(rect_loop(4, 4, 6, 6, true));
    auto *f = new FACE(outer, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
    f->set_sides(1);
    return {new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr)), f};
}

// The sheet starts with 8 edges. The unbounded line meets x = 5 at y = 0, 4, 6 and 10, so four
// splits and two new edges give 14, and each half is a face with one loop. The bounded piece from
// y = 0 to y = 4 makes two splits and one new edge, giving 11; it joins the hole to the outer
// loop, so one face with one loop remains.
TEST_F(BoolkitTest, ImprintOnRingFace) {
    struct ring_case {
        char const *what;
        bool bounded;
        int answer, faces, loops_of_first, edges;
    } const cases[] = {
        {"a line through the hole: two edges, two faces", false, 1, 2, 1, 14},
        {"outer to inner loop: the loops join", true, 1, 1, 1, 11},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        trial([&] {
            ring_sheet rs = make_ring_sheet();
            BODY *tool = tool_body(plane(position(5, 0, 0), x_axis));
            position const a(5, 0, 0), b(5, 4, 0);
            surf_surf_int *rec =
                k.bounded ? record(new straight(a, y_axis), &a, &b) : record(new straight(position(5, -1, 0), y_axis));
            EXPECT_EQ(scribe(tool, rs.body, rs.face, rec), k.answer);
            body_counts const got = count(rs.body);
            EXPECT_EQ(got.faces, k.faces);
            EXPECT_EQ(loop_count(rs.face), k.loops_of_first);
            EXPECT_EQ(got.edges, k.edges);
            // The outline edges of a sheet have no second face, so closed_faults would reject it;
            // the link check alone applies.
            EXPECT_EQ(body_faults(rs.body), "");
            // The sheet's area is 10 × 10 - 2 × 2 = 96, and by symmetry each half has 48.
            EXPECT_NEAR(body_area(rs.body), 96.0, 1e-6);
            if (k.faces == 2) {
                EXPECT_NEAR(face_area(rs.face), 48.0, 1e-6);
            }
        });
    }
}

// An error raised in the middle of an imprint must reach the caller with its own number and still
// release the operation's state.
TEST_F(BoolkitTest, ImprintFaultFreesStateAndReachesCaller) {
    int const fault = boolkit_error("BOOL_BAD_IMPRINT");
    trial([&] {
        auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        FACE *top = blk.faces[5];
        BODY *tool = tool_body(plane(position(5, 0, 0), x_axis));
        // The fault setting outlives this call, so the old value is kept and put back before the
        // checks. This line is reached because raised catches the error instead of letting it
        // leave the lambda.
        int const old = set_imprint_fault_for_test(fault);
        int const err = raised([&] { scribe(tool, blk.body, top, record(new straight(position(5, 0, 10), y_axis))); });
        set_imprint_fault_for_test(old);
        EXPECT_EQ(err, fault);
        EXPECT_EQ(imprint_pairs_pending(), 0);
        EXPECT_EQ(face_face_ints_in_use(), 0);
        EXPECT_EQ(find_faceint_attrib(tool_face(tool), top), nullptr);
    });
}

// The attribute refuses both ways of duplicating it: copying raises the error directly, while
// saving reports it through the outcome of the api call.
TEST_F(BoolkitTest, FaceintAttribIsTransient) {
    int const bad = boolkit_error("BOOL_BAD_OP_ON_ATT");
    trial([&] {
        auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        BODY *tool = tool_body(plane(position(5, 0, 0), x_axis));
        auto *att = new ATTRIB_FACEINT(tool_face(tool), blk.faces[5], record(new straight(position(5, 0, 10), y_axis)));
        EXPECT_EQ(find_faceint_attrib(tool_face(tool), blk.faces[5]), att);
        // The attribute already holds its record on construction, before any intersection has been
        // asked for.
        EXPECT_NE(att->list(), nullptr);
        ENTITY_LIST list;
        EXPECT_EQ(raised([&] { att->copy_data(list); }), bad);
        EXPECT_GT(faceint_attribs_in_use(), 0);
        // Saving the tool body saves its face's attributes: refused.
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        ENTITY_LIST bodies;
        bodies.add(tool);
        EXPECT_EQ(api_save_entity_list(fp, 1, bodies).error_number(), bad);
        fclose(fp);
    });
}

}  // namespace

namespace {

using namespace boolkit_test;

constexpr double pi = 3.14159265358979323846;

// A circle wholly inside a face crosses nothing: a hole in the face and a disc inside it.
TEST_F(BoolkitTest, ImprintClosedCurveInsideFace) {
    trial([&] {
        auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        FACE *top = blk.faces[5];
        // With these last two values the cone is a cylinder of radius 2 about the vertical line
        // through (5, 5), and it meets the top plane in the circle recorded below.
        BODY *tool = tool_body(cone(position(5, 5, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0));
        ASSERT_EQ(scribe(tool, blk.body, top, record(new ellipse(position(5, 5, 10), z_axis, vector(2, 0, 0), 1.0))), 1);
        body_counts const got = count(blk.body);
        // The circle becomes one closed edge with a single vertex, so the block goes from 12 edges
        // and 8 vertices to 13 and 9. The top keeps its outer loop and gains the circle as a hole;
        // the disc is the seventh face, with the circle as its one loop.
        EXPECT_EQ(got.faces, 7);
        EXPECT_EQ(got.edges, 13);
        EXPECT_EQ(got.vertices, 9);
        EXPECT_EQ(loop_count(top), 2);
        FACE *disc = top->next_in_list();
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(loop_count(disc), 1);
        EXPECT_EQ(closed_faults(blk.body), "");
        EXPECT_NEAR(face_area(top), 100.0 - 4.0 * pi, 1e-6);
        EXPECT_NEAR(face_area(disc), 4.0 * pi, 1e-6);
        EXPECT_NEAR(body_area(blk.body), 600.0, 1e-6);
        EXPECT_NEAR(body_volume(blk.body), 1000.0, 1e-6);
    });
}

// On a whole sphere (a face without loops) a latitude circle parts the face into two caps.
TEST_F(BoolkitTest, ImprintLatitudeOnSphere) {
    trial([&] {
        auto sph = obri_test::make_sphere_body(2.0);
        // The circle at height z on a sphere of radius 2 has radius sqrt(2² - 1²) = sqrt(3).
        double const z = 1.0, r = sqrt(3.0);
        BODY *tool = tool_body(plane(position(0, 0, z), z_axis));
        ASSERT_EQ(scribe(tool, sph.body, sph.side, record(new ellipse(position(0, 0, z), z_axis, vector(r, 0, 0), 1.0))),
                  1);
        EXPECT_EQ(count(sph.body).faces, 2);
        FACE *cap = sph.side->next_in_list();
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(loop_count(sph.side), 1);
        EXPECT_EQ(loop_count(cap), 1);
        EXPECT_EQ(closed_faults(sph.body), "");
        // Cap areas 2πRh: the two heights 1 and 3.
        double const small = 2.0 * pi * 2.0 * 1.0, large = 2.0 * pi * 2.0 * 3.0;
        // Which cap stays on the original face is left open, so the smaller area is compared: 4π
        // for height 1, with 12π for height 3. Together they make the sphere's full 16π.
        double const a = face_area(sph.side), b = face_area(cap);
        EXPECT_NEAR(a + b, small + large, 1e-6);
        EXPECT_NEAR(a < b ? a : b, small, 1e-6);
        EXPECT_NEAR(body_volume(sph.body), 4.0 / 3.0 * pi * 8.0, 1e-6);
    });
}

}  // namespace

namespace {

using namespace boolkit_test;

// A tool face with a loop: the rectangle y0..y1, z 9..11 of the plane x = 5, anticlockwise
// about +x (in y, z).
BODY *bounded_tool(double y0, double y1) {
    // The rectangle reaches from z = 9 to z = 11, so the top plane z = 10 cuts through its middle
    // and the y range alone decides how much of the line it covers.
    position const p[4] = {position(5, y0, 9), position(5, y1, 9), position(5, y1, 11), position(5, y0, 11)};
    auto *f = new FACE(quad_loop(p), nullptr, new PLANE(position(5, 0, 0), x_axis), 0);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

// Only the pieces the tool face shares are kept.
TEST_F(BoolkitTest, ImprintKeepsPiecesCommonToToolFace) {
    // The line crosses the top from y = 0 to y = 10. A tool over -1..20 covers that whole piece,
    // and one over 20..30 shares nothing with it. One over 2..20 would leave an edge starting at y
    // = 2 inside the face, which divides nothing, so the block must stay as it was.
    struct case_t {
        char const *what;
        double y0, y1;
        int answer, faces;
    } const cases[] = {
        {"the tool face covers the piece", -1, 20, 1, 7},
        {"the tool face lies beyond the block", 20, 30, 0, 6},
        {"the tool face covers part of the piece: it would dangle", 2, 20, 0, 6},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        trial([&] {
            auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
            BODY *tool = bounded_tool(k.y0, k.y1);
            EXPECT_EQ(scribe(tool, blk.body, blk.faces[5], record(new straight(position(5, 0, 10), y_axis))), k.answer);
            EXPECT_EQ(count(blk.body).faces, k.faces);
            EXPECT_EQ(closed_faults(blk.body), "");
        });
    }
}

}  // namespace

namespace {

using namespace boolkit_test;

// One tool face recording its intersections with two blank faces that share an edge: both
// pairs are built, the second using the vertex the first put on the shared edge.
TEST_F(BoolkitTest, ImprintTwoPairsSharingAnEdge) {
    trial([&] {
        auto blk = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        // The top (z = 10) and the front (y = 0) meet in an edge, and both recorded lines pass
        // through its point (5, 0, 10).
        FACE *top = blk.faces[5], *front = blk.faces[2];
        BODY *tool = tool_body(plane(position(5, 0, 0), x_axis));
        FACE *tf = tool_face(tool);
        zk_boolean_start(tool, blk.body);
        new ATTRIB_FACEINT(tf, top, record(new straight(position(5, 0, 10), y_axis)));
        new ATTRIB_FACEINT(tf, front, record(new straight(position(5, 0, 0), z_axis)));
        // The two arrays are read in parallel as pairs, so the tool face is repeated for each
        // blank face.
        FACE *tools[2] = {tf, tf};
        FACE *blanks[2] = {top, front};
        zk_selectively_intersect(2, tools, blanks);
        // Intersecting leaves both pairs pending, and completing the imprint uses them up.
        EXPECT_EQ(imprint_pairs_pending(), 2);
        EXPECT_EQ(zk_imprint_complete(tool, blk.body), 1);
        EXPECT_EQ(imprint_pairs_pending(), 0);
        body_counts const got = count(blk.body);
        // The top adds two splits and one new edge. The front finds the shared edge already split
        // at (5, 0, 10), so it adds one split and one new edge: 12 + 3 + 2 = 17 edges and 8 + 2 +
        // 1 = 11 vertices. A second vertex on the shared edge would show up in these counts.
        EXPECT_EQ(got.faces, 8);
        EXPECT_EQ(got.edges, 17);
        EXPECT_EQ(got.vertices, 11);
        EXPECT_EQ(closed_faults(blk.body), "");
        EXPECT_NEAR(face_area(top), 50.0, 1e-6);
        EXPECT_NEAR(face_area(front), 50.0, 1e-6);
        EXPECT_NEAR(body_area(blk.body), 600.0, 1e-6);
        EXPECT_NEAR(body_volume(blk.body), 1000.0, 1e-6);
        // The lookup is by type rather than by blank face, so it would find an attribute left over
        // from either pair.
        EXPECT_EQ(find_attrib(tf, ATTRIB_SYS_TYPE, ATTRIB_FACEINT_TYPE), nullptr);
    });
}

}  // namespace

namespace {

using boolkit_test::BoolkitTest;

// A file naming the attribute (a vertex-edge record renamed) is refused with the attribute's
// error, and nothing of it stays.
TEST_F(BoolkitTest, FaceintAttribIsNeverRestored) {
    int const bad = boolkit_error("BOOL_BAD_OP_ON_ATT");
    std::string bytes;
    // The saved bytes go into a string outside the lambda, since the blank and the temporary file
    // are needed no longer than the trial.
    boolkit_test::trial([&] {
        auto blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1), true);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        ENTITY_LIST l;
        l.add(blk.body);
        ASSERT_TRUE(api_save_entity_list(fp, 1, l).ok());
        bytes = obri_test::file_bytes(fp);
        fclose(fp);
    });
    obri_test::damaged_file file(bytes, true);
    ASSERT_TRUE(file.ok());
    // The search must succeed, or there would be no record to rename and the restore would not
    // meet the attribute.
    int const item = file.find_name("vertedge-sys-attrib");
    ASSERT_GE(item, 0);
    file.replace_items(item, item, "bool_faceint-sys-attrib");
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fwrite(file.bytes().data(), 1, file.bytes().size(), fp);
    // Writing leaves the position at the end of the file, so it must go back to the start before
    // the restore can read anything.
    rewind(fp);
    ENTITY_LIST back;
    EXPECT_EQ(api_restore_entity_list(fp, 1, back).error_number(), bad);
    fclose(fp);
    // The refusal must be complete: no entity reaches the caller's list, and the attribute's count
    // is back at zero.
    EXPECT_EQ(back.iteration_count(), 0);
    EXPECT_EQ(faceint_attribs_in_use(), 0);
}

}  // namespace
