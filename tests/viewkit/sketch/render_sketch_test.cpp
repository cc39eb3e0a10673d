/*
 * Walks a 4 × 2 × 2 block with sketches that only take notes, and checks what a render sketch
 * reports, in what order and with which props. The base class does the walk and calls the
 * notifications, whose answers steer it: FACET at the body makes it read the faces' meshes and
 * polygons as well. Attributes on entities, or a mesh supplied by a method, change what is walked,
 * but the end notification still comes. Edits to the block are made inside a board.
 */
#include "viewkit/sketch/render_sketch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "outside/tesskit/indexed_mesh.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "renderkit/entities/attrib_render.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using obri_test::in_board;
using obri_test::make_block_body;

// Notes every notification; the answers at body and face are set by the test.
class noting_sketch : public render_sketch {
public:
    // CONTINUE leads on to the faces without reading meshes; FACET has the meshes read too.
    RH_SKETCH_NOTIFY_RES at_body = RH_SKETCH_CONTINUE;
    // Holds only body and end, so its size tells whether the body was notified; the rest goes into
    // the lists below.
    std::vector<std::string> log;
    std::vector<INDEXED_MESH *> meshes;
    std::vector<indexed_polygon *> polygons;
    std::vector<int> polyline_counts;
    std::vector<FACE *> faces;
    std::vector<int> face_sides;
    std::vector<position> points;
    RH_SKETCH_NOTIFY_RES body_notification(BODY *, render_sketch_props const &, transf const *) override {
        log.push_back("body");
        return at_body;
    }
    RH_SKETCH_NOTIFY_RES face_notification(FACE *f, render_sketch_props const &p, transf const *) override {
        faces.push_back(f);
        face_sides.push_back(p.sides);
        return RH_SKETCH_CONTINUE;
    }
    RH_SKETCH_NOTIFY_RES indexed_mesh_notification(INDEXED_MESH *m, render_sketch_props const &,
                                                   transf const *) override {
        meshes.push_back(m);
        return RH_SKETCH_CONTINUE;
    }
    void indexed_polygon_notification(indexed_polygon *p, render_sketch_props const &, transf const *) override {
        polygons.push_back(p);
    }
    void polyline_notification(int n, position const *p) override {
        polyline_counts.push_back(n);
        points.insert(points.end(), p, p + n);
    }
    void end_notification() override { log.push_back("end"); }
};

class RenderSketch : public tesskit_test::TesskitTest {
protected:
    obri_test::block_body block;
    view3d *saved_active = nullptr;
    void SetUp() override {
        tesskit_test::TesskitTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        // With no active view, the results cannot depend on one that another test left behind.
        get_All_Views().set_active_viewport(nullptr);
        in_board([&] { block = make_block_body(position(0, 0, 0), position(4, 2, 2)); });
    }
    void TearDown() override {
        get_All_Views().set_active_viewport(saved_active);
        tesskit_test::TesskitTest::TearDown();
    }
};

TEST_F(RenderSketch, DefaultPropsAreTheWidenedFloat) {
    render_sketch_props p;
    // 0.8 has no exact binary form, and widening the float keeps its rounding, so the double
    // differs from 0.8.
    EXPECT_EQ(p.red, 0.800000011920929);
    EXPECT_EQ(p.blue, (double)0.8f);
    EXPECT_EQ(p.sides, 1);
    EXPECT_EQ(p.no_render, 0);
}

TEST_F(RenderSketch, CountOfABlock) {
    sketch_count count;
    count.sketch_entity_geometry(block.body, 0);
    EXPECT_EQ(count.get_num_bodies(), 1);
    EXPECT_EQ(count.get_num_lumps(), 1);
    EXPECT_EQ(count.get_num_shells(), 1);
    EXPECT_EQ(count.get_num_faces(), 6);
    // The block has 12 edges, but a count begun at the body reports none of them.
    EXPECT_EQ(count.get_num_edges(), 0);
}

TEST_F(RenderSketch, BaseWalkReadsNoMeshAFacetAnswerReadsThemInOrder) {
    noting_sketch plain;
    plain.sketch_entity_geometry(block.body, 0);
    EXPECT_TRUE(plain.meshes.empty());
    EXPECT_EQ(plain.faces.size(), 6u);
    ASSERT_EQ(plain.log.size(), 2u);
    EXPECT_EQ(plain.log.back(), "end");

    noting_sketch facets;
    facets.at_body = RH_SKETCH_FACET;
    facets.sketch_entity_geometry(block.body, 0);
    ASSERT_EQ(facets.meshes.size(), 6u);
    size_t k = 0;
    for (int i = 0; i < 6; ++i) {
        INDEXED_MESH *m = GetMesh(block.faces[i]);
        ASSERT_EQ(facets.meshes[i], m);
        // k runs on across the faces, so the polygons must come mesh by mesh in face order; the
        // check after the loops rules out extra ones.
        for (int j = 0; j < m->get_num_polygon(); ++j, ++k) {
            ASSERT_LT(k, facets.polygons.size());
            EXPECT_EQ(facets.polygons[k], m->get_polygon(j));
        }
    }
    EXPECT_EQ(k, facets.polygons.size());
}

TEST_F(RenderSketch, NoRenderFaceIsNotWalkedButTheEndComes) {
    in_board([&] { new NORENDER_ATTRIB(block.faces[2]); });
    noting_sketch face_only;
    // Starting at the marked face itself must also skip it, which leaves end as the only entry.
    face_only.sketch_entity_geometry(block.faces[2], 0);
    EXPECT_TRUE(face_only.faces.empty());
    ASSERT_EQ(face_only.log.size(), 1u);
    EXPECT_EQ(face_only.log[0], "end");

    noting_sketch whole;
    whole.sketch_entity_geometry(block.body, 0);
    EXPECT_EQ(whole.faces.size(), 5u);
    for (FACE *f : whole.faces)
        EXPECT_NE(f, block.faces[2]);
}

TEST_F(RenderSketch, FaceSidesFollowTheFacesUnlessFixed) {
    // A sides value of 1 on the face is reported as two sides in the props; the untouched faces
    // report one.
    in_board([&] { block.faces[1]->set_sides(1); });
    noting_sketch s;
    s.sketch_entity_geometry(block.body, 0);
    ASSERT_EQ(s.face_sides.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.face_sides[i], s.faces[i] == block.faces[1] ? 2 : 1);
}

TEST_F(RenderSketch, AStraightEdgeGivesTwoPointsOnIt) {
    noting_sketch s;
    EDGE *e = block.edges[0];
    s.sketch_entity_geometry(e, 0);
    ASSERT_EQ(s.polyline_counts, std::vector<int>{2});
    position const a = e->start_pos(), b = e->end_pos();
    // The polyline may start at either end of the edge, so the distance to the nearer end is
    // measured.
    EXPECT_LT((s.points[0] - a).len() < (s.points[0] - b).len() ? (s.points[0] - a).len() : (s.points[0] - b).len(),
              1e-12);
    EXPECT_LT((s.points[0] - s.points[1]).len() - (a - b).len(), 1e-12);
}

// A shell whose render attribute sets two sides: every face gets 2, whatever its own sides.
TEST_F(RenderSketch, RenderAttributeSidesAreFixedForTheFacesBelow) {
    // Face 1 alone is made two-sided by its own setting, so the other five can only get their 2
    // from the shell's attribute.
    in_board([&] {
        block.faces[1]->set_sides(1);
        new ATTRIB_RENDER(block.body->lump()->shell(), nullptr, 2, nullptr);
    });
    noting_sketch s;
    s.sketch_entity_geometry(block.body, 0);
    ASSERT_EQ(s.face_sides.size(), 6u);
    for (int sides : s.face_sides)
        EXPECT_EQ(sides, 2);
}

// The method is a plain function and cannot capture, so the mesh reaches it through this variable.
INDEXED_MESH *supplied_mesh = nullptr;
int supply_mesh(void *, METHOD_ARGS const &args) {
    // The arguments arrive as const, yet the mesh field is how the answer travels back, hence the
    // cast.
    const_cast<RENDERSKETCH_DISPLAY_ARGS &>(static_cast<RENDERSKETCH_DISPLAY_ARGS const &>(args)).mesh =
        supplied_mesh;
    return 1;
}

TEST_F(RenderSketch, AnRsdisplayMeshReplacesTheWalk) {
    // The coordinates play no part: the checks compare only the pointers of the mesh and its one
    // polygon.
    polygon_vertex const corners[3];
    int const sizes[1] = {3};
    int const indices[3] = {0, 1, 2};
    supplied_mesh = new INDEXED_MESH(3, corners, 1, sizes, indices);
    // The registration holds for BODY as a class, so the former function is kept and put back
    // right after the walk, before an assertion can leave the test.
    METHOD_FUNCTION const before = BODY::add_method(rsdisplay_method, supply_mesh);
    noting_sketch s;
    s.at_body = RH_SKETCH_FACET;
    s.sketch_entity_geometry(block.body, 0);
    BODY::add_method(rsdisplay_method, before);
    EXPECT_TRUE(s.faces.empty());
    ASSERT_EQ(s.meshes.size(), 1u);
    EXPECT_EQ(s.meshes[0], supplied_mesh);
    ASSERT_EQ(s.polygons.size(), 1u);
    EXPECT_EQ(s.polygons[0], supplied_mesh->get_polygon(0));
    // There is no body entry: the supplied mesh comes before the body notification, so the FACET
    // answer is never asked for.
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0], "end");
    // The block's own faces were not faceted either.
    EXPECT_EQ(GetMesh(block.faces[0]), nullptr);
    // Gives up the reference the test holds from creating the mesh; the sketch only noted its
    // pointer.
    supplied_mesh->remove_ref();
    supplied_mesh = nullptr;
}

}  // namespace
