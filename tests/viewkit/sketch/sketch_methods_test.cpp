/*
 * Sketches entities and single mesh facets into display lists and compares the resulting points
 * with the model geometry. The entity tests flatten the returned tree with polylines() and either
 * match its lines to block edges through edge_index() or count them through outlines(). Both
 * fixtures run with no active viewport and give the earlier one back afterwards, so a view left by
 * another test cannot alter the result. What a sketch call returns belongs to the test, which
 * deletes the root.
 */
#include "viewkit/sketch/sketch_methods.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/trapped_modeller_test.h"
#include "outside/tesskit/indexed_mesh.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using obri_test::in_board;

// The polylines of a tree, depth first.
void polylines(DL_item *item, std::vector<DL_polyline *> &out) {
    // Sketching can answer null, so a null root counts as a tree without lines and callers need no
    // check of their own.
    if (item == nullptr)
        return;
    if (item->type() == DL_POLYLINE)
        out.push_back(static_cast<DL_polyline *>(item));
    // Only these two kinds are descended into, and the cast to DL_parent is valid only for them.
    // An item of another kind is a leaf here.
    if (item->type() == DL_PARENT || item->type() == DL_ENTITY) {
        auto *p = static_cast<DL_parent *>(item);
        // A child does not lead to its sibling by itself: the parent is asked for the item after
        // c.
        for (DL_item *c = p->first(); c != nullptr; c = p->next_item(c))
            polylines(c, out);
    }
}

class SketchMethods : public TrappedModellerTest {
protected:
    obri_test::block_body block;
    view3d *saved_active = nullptr;
    void SetUp() override {
        TrappedModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        get_All_Views().set_active_viewport(nullptr);
        in_board([&] { block = obri_test::make_block_body(position(0, 0, 0), position(4, 2, 2)); });
    }
    void TearDown() override {
        get_All_Views().set_active_viewport(saved_active);
        TrappedModellerTest::TearDown();
    }
    // Every point of the polyline on the edge's straight line between its ends.
    static int edge_index(obri_test::block_body const &b, DL_polyline const *line) {
        // points() is a flat run of coordinates, three to a point, so the second point starts at
        // index 3. The line must therefore hold at least two points.
        position const p(line->points()[0], line->points()[1], line->points()[2]);
        position const q(line->points()[3], line->points()[4], line->points()[5]);
        for (int i = 0; i < 12; ++i) {
            position const a = b.edges[i]->start_pos(), z = b.edges[i]->end_pos();
            // Both directions are accepted, because a line may run from the edge's end to its
            // start. The first two points are the ones compared, which is enough for a straight
            // edge drawn as a single segment.
            if (((p - a).len() < 1e-6 && (q - z).len() < 1e-6) || ((p - z).len() < 1e-6 && (q - a).len() < 1e-6))
                return i;
        }
        return -1;
    }
};

TEST_F(SketchMethods, ABlockDrawsEachEdgeOnceAndAFaceAloneAllItsEdges) {
    DL_entity *item = sketch_entity(block.body, rgb_color(1, 0, 0), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->get_entity(), block.body);
    std::vector<DL_polyline *> lines;
    polylines(item, lines);
    ASSERT_EQ(lines.size(), 12u);
    // One counter for each of the twelve edges. An edge of a block borders two faces, so drawing
    // face by face without sharing would give 24 lines and counters of 2.
    std::vector<int> hits(12, 0);
    for (DL_polyline *l : lines) {
        ASSERT_EQ(l->count(), 2);
        int const k = edge_index(block, l);
        // Has to stop the test on failure: an unmatched line gives -1, which would index outside
        // hits.
        ASSERT_GE(k, 0);
        ++hits[k];
    }
    EXPECT_EQ(hits, std::vector<int>(12, 1));
    delete item;

    DL_entity *face = sketch_entity(block.faces[0], rgb_color(1, 0, 0), nullptr);
    ASSERT_NE(face, nullptr);
    lines.clear();
    polylines(face, lines);
    // A rectangular face is bounded by four edges, and with no neighbour sketched beside it all
    // four must appear.
    EXPECT_EQ(lines.size(), 4u);
    for (DL_polyline *l : lines)
        EXPECT_GE(edge_index(block, l), 0);
    delete face;
}

TEST_F(SketchMethods, RgbBeatsAnIndexColourAndATransformMovesThePoints) {
    // Edge 0 carries both kinds of colour, edge 1 an index only, and edge 2 neither, so the three
    // lookups below cover each branch in turn.
    in_board([&] {
        new ATTRIB_COL(block.edges[0], 2);
        new ATTRIB_RGB(block.edges[0], rgb_color(0.2, 0.4, 0.6));
        new ATTRIB_COL(block.edges[1], 4);
    });
    // Starts at a value that is neither answer, so the first check also proves that find_colour
    // writes the flag. It becomes 0 for a colour found on the entity and 1 when the passed default
    // is used.
    int inherited = -1;
    EXPECT_EQ(find_colour(block.edges[0], rgb_color(1, 1, 1), inherited), rgb_color(0.2, 0.4, 0.6));
    EXPECT_EQ(inherited, 0);
    EXPECT_EQ(find_colour(block.edges[1], rgb_color(1, 1, 1), inherited), rgb_color(4));
    EXPECT_EQ(inherited, 0);
    EXPECT_EQ(find_colour(block.edges[2], rgb_color(1, 1, 1), inherited), rgb_color(1, 1, 1));
    EXPECT_EQ(inherited, 1);

    transf const t = translate_transf(vector(0, 0, 10));
    DL_entity *edge = sketch_entity(block.edges[0], rgb_color(1, 1, 1), &t);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->get_color(), rgb_color(0.2, 0.4, 0.6));
    EXPECT_FALSE(edge->inherit_color());
    std::vector<DL_polyline *> lines;
    polylines(edge, lines);
    ASSERT_EQ(lines.size(), 1u);
    // Index 2 is the z of the first point, which must be the edge's own z plus the 10 of the
    // translation.
    EXPECT_NEAR(lines[0]->points()[2], block.edges[0]->start_pos().z() + 10, 1e-6);
    delete edge;
}

// Takes the place of the edge sketch method and raises an error instead of drawing. The return
// value only completes the signature.
int raising_sketch(void *, METHOD_ARGS const &) {
    sys_error(SIGFPE_FAULT);
    return 0;
}

TEST_F(SketchMethods, ARaisingMethodYieldsNull) {
    METHOD_ID const id("sketch", "sketch");
    // add_method hands back the function registered until now. It is put back right after the
    // sketch, since the registration belongs to the EDGE class and would otherwise reach later
    // tests.
    METHOD_FUNCTION const before = EDGE::add_method(id, raising_sketch);
    DL_entity *item = sketch_entity(block.edges[3], rgb_color(), nullptr);
    EDGE::add_method(id, before);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(sketch_entity(nullptr, rgb_color(), nullptr), nullptr);
}

// A triangle, a collinear triangle and a two-vertex polygon.
TEST_F(SketchMethods, FacetOutlinesAndNormals) {
    // Vertices 0 to 2 form the triangle, 3 to 5 lie on the line x = y = z, and 6 is left for a
    // polygon of one vertex.
    polygon_vertex const v[7] = {
        {position(0, 0, 0), unit_vector(0, 0, 1), par_pos(0, 0)}, {position(3, 0, 0), unit_vector(0, 0, 1), par_pos(0, 0)},
        {position(0, 3, 0), unit_vector(0, 0, 1), par_pos(0, 0)}, {position(0, 0, 0), unit_vector(0, 0, 1), par_pos(0, 0)},
        {position(1, 1, 1), unit_vector(0, 0, 1), par_pos(0, 0)}, {position(2, 2, 2), unit_vector(0, 0, 1), par_pos(0, 0)},
        {position(5, 5, 5), unit_vector(0, 0, 1), par_pos(0, 0)}};
    int const sizes[3] = {3, 3, 1};
    int const indices[7] = {0, 1, 2, 3, 4, 5, 6};
    int const two_sizes[1] = {2};
    auto *mesh = new INDEXED_MESH(7, v, 3, sizes, indices);
    // Reads just the first two vertices and indices of the same arrays, giving the polygon from
    // (0, 0, 0) to (3, 0, 0).
    auto *pair = new INDEXED_MESH(2, v, 1, two_sizes, indices);
    transf const t = translate_transf(vector(0, 0, 1));
    DL_polyline *outline = construct_facet(mesh->get_polygon(0), t);
    ASSERT_NE(outline, nullptr);
    // Three corners and the first one again to close the outline, so floats 9 to 11 repeat floats
    // 0 to 2.
    EXPECT_EQ(outline->count(), 4);
    EXPECT_FLOAT_EQ(outline->points()[2], 1.0f);
    EXPECT_FLOAT_EQ(outline->points()[9], outline->points()[0]);
    delete outline;
    // e = 3 + 3 + 0 over 17.3205, along +z, from the centre (1, 1) moved up by 1.
    DL_arrow *normal = construct_facet_norm(mesh->get_polygon(0), t);
    ASSERT_NE(normal, nullptr);
    // The arrow starts at the mean of the corners: (0 + 3 + 0) / 3 = 1 in x and in y, and z is 0 +
    // 1 after the translation.
    EXPECT_NEAR((normal->base() - position(1, 1, 1)).len(), 0, 1e-12);
    EXPECT_NEAR((normal->direction() - vector(0, 0, 6 / 17.3205)).len(), 0, 1e-12);
    delete normal;
    // Neither polygon spans an area, so there is no direction for a normal and null is the answer,
    // even though the vertices carry normals of their own.
    EXPECT_EQ(construct_facet_norm(mesh->get_polygon(1), t), nullptr);
    EXPECT_EQ(construct_facet_norm(pair->get_polygon(0), t), nullptr);
    // The meshes are reference counted, so the test gives up its reference instead of deleting
    // them.
    mesh->remove_ref();
    pair->remove_ref();
}

class SketchFacets : public tesskit_test::TesskitTest {
protected:
    obri_test::block_body block;
    view3d *saved_active = nullptr;
    void SetUp() override {
        tesskit_test::TesskitTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        get_All_Views().set_active_viewport(nullptr);
        in_board([&] {
            block = obri_test::make_block_body(position(0, 0, 0), position(4, 2, 2));
            FacetEntity(block.body, 0);
        });
    }
    void TearDown() override {
        get_All_Views().set_active_viewport(saved_active);
        tesskit_test::TesskitTest::TearDown();
    }
    // Counts facet outlines by taking the face's four boundary edges off the total. A sketch that
    // answered null would show as -4. The pointers in lines dangle after the delete, so only their
    // number is used.
    int outlines(FACE *f) {
        DL_entity *item = sketch_entity(f, rgb_color(), nullptr);
        std::vector<DL_polyline *> lines;
        polylines(item, lines);
        delete item;
        return (int)lines.size() - 4;
    }
};

// Faces 4 and 5 lie at low and high z: only the top one faces a default camera.
TEST_F(SketchFacets, FacetOutlinesAndTheForwardFacingOnes) {
    int const top = GetMesh(block.faces[5])->get_num_polygon();
    ASSERT_GT(top, 0);
    // With both options off only the four edges are drawn, which leaves 0 outlines.
    EXPECT_EQ(outlines(block.faces[5]), 0);
    option_header *all = find_option("display_facets");
    // Options are stacked: push sets a value for the next sketches and pop brings back the one
    // before, so the two halves of the test do not mix.
    all->push(1);
    EXPECT_EQ(outlines(block.faces[5]), top);
    EXPECT_EQ(outlines(block.faces[4]), GetMesh(block.faces[4])->get_num_polygon());
    all->pop();
    option_header *fwd = find_option("display_fwd_facets");
    fwd->push(1);
    EXPECT_EQ(outlines(block.faces[5]), top);
    // The low face points down, away from the camera, so its facets are all dropped while its
    // edges are still drawn: 4 - 4 = 0.
    EXPECT_EQ(outlines(block.faces[4]), 0);
    fwd->pop();
}

}  // namespace
