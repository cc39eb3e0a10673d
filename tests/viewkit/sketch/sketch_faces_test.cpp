// Composite curves, mesh faces, isolines, face normals, text and direct drawing.

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/geomhusk/text_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "tests/intersct/kerndata/ptinface/spline_faces.h"
#include "tests/intersct/meshsupport/mesh_faces.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/trapped_modeller_test.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/sketch/render_sketch.h"
#include "viewkit/sketch/sketch_methods.h"
#include "viewkit/sketch/sketch_sampling.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using obri_test::in_board;

// Depth first, in display order, adding to out without clearing it. The pointers belong to the
// tree and die with it, so callers must finish with them before deleting the item. Null is
// accepted because sketch_entity can return it.
void polylines(DL_item *item, std::vector<DL_polyline *> &out) {
    if (item == nullptr)
        return;
    if (item->type() == DL_POLYLINE)
        out.push_back(static_cast<DL_polyline *>(item));
    // Both types hold children and can be cast to DL_parent; any other item ends the descent.
    if (item->type() == DL_PARENT || item->type() == DL_ENTITY) {
        auto *p = static_cast<DL_parent *>(item);
        for (DL_item *c = p->first(); c != nullptr; c = p->next_item(c))
            polylines(c, out);
    }
}

// The items directly under a parent, of one type.
std::vector<DL_item *> children_of(DL_parent *p, DL_item_type t) {
    // Stays on one level, unlike polylines above, which lets a test tell a face's own lines from
    // those nested under its loops.
    std::vector<DL_item *> v;
    for (DL_item *c = p->first(); c != nullptr; c = p->next_item(c))
        if (c->type() == t)
            v.push_back(c);
    return v;
}

// Points are packed as x, y, z floats, so point 2 starts at index 6. The index must be below the
// line's count. Float storage is why drawn points are compared to 1e-6 rather than 1e-9.
position point_of(DL_polyline const *l, int i) {
    float const *f = l->points() + 3 * i;
    return position(f[0], f[1], f[2]);
}

class SketchFaces : public TrappedModellerTest {
protected:
    view3d *saved_active = nullptr;
    void SetUp() override {
        TrappedModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        // Sampling then uses the tolerance for no active view, on which the point counts expected
        // below depend.
        get_All_Views().set_active_viewport(nullptr);
    }
    void TearDown() override {
        get_All_Views().set_active_viewport(saved_active);
        TrappedModellerTest::TearDown();
    }
};

struct collected : sample_sink {
    std::vector<std::vector<position>> lines;
    // Copies the points, so they can be read after the sampler has returned. One entry is made per
    // call, which makes the size of lines the number of polylines.
    void polyline(int n, position const *p) override { lines.emplace_back(p, p + n); }
};

// Moves the root back by lo, so that parameter lo falls on a and lo plus the length on b. With a =
// (0, 0, 0), b = (2, 0, 0) and lo = 5 the root is (-5, 0, 0) and the range [5, 7]. The points must
// differ, or there is no direction to normalise.
straight *limited_line(position const &a, position const &b, double lo) {
    auto *s = new straight(a - lo * normalise(b - a), normalise(b - a));
    s->limit(interval(lo, lo + (b - a).len()));
    return s;
}

// A line (own range [5, 7]), a quarter circle of radius 10 and a line: composite parameters
// [0, 2], [2, 2 + 5π] and on for 3.
com_cur *line_arc_line() {
    double const q = 0.5 * M_PI;
    // Parameter 0 is the centre plus the major axis, (2, 0, 0). A quarter turn about +z leads to
    // (12, 10, 0), so the arc meets both lines at their shared nodes.
    auto *arc = new ellipse(position(2, 10, 0), unit_vector(0, 0, 1), vector(0, -10, 0), 1.0);
    arc->limit(interval(0.0, q));
    // Three elements need four nodes: each inner node ends one element and starts the next.
    position const p[4] = {position(0, 0, 0), position(2, 0, 0), position(12, 10, 0), position(12, 13, 0)};
    curve *curves[3] = {limited_line(p[0], p[1], 5.0), arc, limited_line(p[2], p[3], 0.0)};
    return new com_cur(3, curves, const_cast<position *>(p), 0);
}

TEST_F(SketchFaces, ACompositeCurveIsSampledElementByElement) {
    // The chain's elements are entities: made and lost inside a board.
    in_board([&] {
        compcurv c(line_arc_line());
        interval const r = c.param_range();
        // The arc's element: the composite's [2, 2 + π/2] (the node parameters follow the element
        // ranges), a quarter of the 14-point full circle of radius 10: ⌈13 / 4⌉ segments.
        collected all;
        sample_curve_polylines(c, r.start_pt(), r.end_pt(), all);
        ASSERT_EQ(all.lines.size(), 3u);
        // A straight element needs only its two ends, whatever its length; the arc's 4 segments
        // give 5 points.
        EXPECT_EQ(all.lines[0].size(), 2u);
        EXPECT_EQ(all.lines[1].size(), 5u);
        EXPECT_EQ(all.lines[2].size(), 2u);
        EXPECT_LT((all.lines[0][0] - position(0, 0, 0)).len(), 1e-9);
        EXPECT_LT((all.lines[0][1] - position(2, 0, 0)).len(), 1e-9);
        for (position const &p : all.lines[1])
            EXPECT_NEAR((p - position(2, 10, 0)).len(), 10.0, 1e-9);
        EXPECT_LT((all.lines[2][1] - position(12, 13, 0)).len(), 1e-9);
        // Part of the first line to part of the last: each end cut at its own parameter.
        collected part;
        // The last line is 3 long and ends at (12, 13, 0), so stopping 2 short of the end gives
        // (12, 11, 0). Likewise 0.5 past the start lies at (0.5, 0, 0) on the first line.
        double const t_last = r.end_pt() - 2.0;
        sample_curve_polylines(c, r.start_pt() + 0.5, t_last, part);
        ASSERT_EQ(part.lines.size(), 3u);
        EXPECT_LT((part.lines[0][0] - position(0.5, 0, 0)).len(), 1e-9);
        EXPECT_LT((part.lines[2][1] - position(12, 11, 0)).len(), 1e-9);
        // Within the arc alone: one polyline.
        collected mid;
        // The first line takes up the first 2 units of the range, so both ends fall inside the arc
        // and neither line may add a polyline.
        sample_curve_polylines(c, r.start_pt() + 2.1, r.start_pt() + 2.2, mid);
        ASSERT_EQ(mid.lines.size(), 1u);
        // The reversed curve covers the same elements over the negated range.
        compcurv const back = -c;
        collected reversed;
        // Negation swaps the ends: the lower bound is now -r.end_pt(), and passing the bounds this
        // way keeps them in increasing order.
        sample_curve_polylines(back, -r.end_pt(), -r.start_pt(), reversed);
        EXPECT_EQ(reversed.lines.size(), 3u);
    });
}

TEST_F(SketchFaces, AnEdgeOnACompositeCurveAndAReversedEdge) {
    EDGE *edge = nullptr, *back = nullptr;
    in_board([&] {
        compcurv c(line_arc_line());
        VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *b = new VERTEX(new APOINT(position(12, 13, 0)));
        edge = new EDGE(a, b, new COMPCURV(c), 0);
        // A reversed edge on a line: its range negated back onto the curve's own parameters.
        VERTEX *p = new VERTEX(new APOINT(position(3, 0, 0)));
        VERTEX *q = new VERTEX(new APOINT(position(1, 0, 0)));
        // The line's parameter is x, so the reversed edge from x = 3 to x = 1 runs over [-3, -1].
        // Negated, that is [1, 3] on the line, and the drawn polyline therefore starts at the
        // edge's end vertex.
        back = new EDGE(p, q, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 1);
    });
    DL_entity *item = sketch_entity(edge, rgb_color(), nullptr);
    std::vector<DL_polyline *> lines;
    polylines(item, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]->count(), 5);
    // The caller owns the item, and the pointers in lines go with it, so the list is cleared
    // before it is used again.
    delete item;
    item = sketch_entity(back, rgb_color(), nullptr);
    lines.clear();
    polylines(item, lines);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->count(), 2);
    // Between its vertices, from the curve's lower parameter.
    EXPECT_LT((point_of(lines[0], 0) - position(1, 0, 0)).len(), 1e-6);
    EXPECT_LT((point_of(lines[0], 1) - position(3, 0, 0)).len(), 1e-6);
    delete item;
}

// The direct children that are polylines: the isolines (the edges sit under the loops).
int isoline_count(FACE *f, std::vector<DL_polyline *> *out = nullptr) {
    // Returns -1 when nothing was drawn at all, to keep that apart from a face drawn with no
    // isolines.
    DL_entity *item = sketch_entity(f, rgb_color(), nullptr);
    if (item == nullptr)
        return -1;
    std::vector<DL_item *> const lines = children_of(item, DL_POLYLINE);
    // The originals are deleted with the item below, so the caller gets deep copies and has to
    // delete them.
    if (out != nullptr)
        for (DL_item *l : lines)
            out->push_back(static_cast<DL_polyline *>(l->deep_copy()));
    delete item;
    // Only the size is read here; the pointers in the list no longer refer to live items.
    return (int)lines.size();
}

struct isoline_case {
    // The first three are the option values to push, the last two the isoline counts expected on
    // the spline face and on the planar block face.
    int u, v, plane;
    int spline_lines, plane_lines;
};

TEST_F(SketchFaces, IsolinesByCountsAndSurfaceClass) {
    spline_faces::spline_face sq;
    obri_test::block_body block;
    in_board([&] {
        sq = spline_faces::make_flat_square(0, 1);
        block = obri_test::make_block_body(position(0, 0, 0), position(4, 2, 2));
    });
    // The flat square is (4u, 4v, 0); "u" lines run along u at v = 1/4, 1/2, 3/4.
    isoline_case const cases[] = {{-1, -1, 0, 0, 0}, {3, -1, 0, 3, 0}, {3, -1, 1, 3, 3}, {0, 2, 1, 2, 2}};
    for (isoline_case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << " " << c.v << " " << c.plane);
        // The three options are global stacks. They are popped right after sketching, so a failed
        // check on the lines cannot leak a setting into the next case.
        find_option("u_param_lines")->push(c.u);
        find_option("v_param_lines")->push(c.v);
        find_option("plane_param_lines")->push(c.plane);
        std::vector<DL_polyline *> lines;
        EXPECT_EQ(isoline_count(sq.face, &lines), c.spline_lines);
        // The same counts apply to a plane only while plane_param_lines is on: with u = 3 the
        // block face shows 0 lines, then 3.
        EXPECT_EQ(isoline_count(block.faces[5], nullptr), c.plane_lines);
        find_option("plane_param_lines")->pop();
        find_option("v_param_lines")->pop();
        find_option("u_param_lines")->pop();
        std::vector<double> levels;
        for (DL_polyline *l : lines) {
            position const a = point_of(l, 0), b = point_of(l, l->count() - 1);
            // On the surface, across the whole square.
            for (int i = 0; i < l->count(); ++i)
                EXPECT_NEAR(point_of(l, i).z(), 0.0, 1e-6);
            // Lines along u keep y and cross the full 4 units in x; lines along v do the opposite.
            // Either way the constant coordinate is recorded as the line's level.
            if (c.u > 0) {
                EXPECT_NEAR(a.y(), b.y(), 1e-6);
                EXPECT_NEAR(fabs(a.x() - b.x()), 4.0, 1e-6);
                levels.push_back(a.y());
            } else {
                EXPECT_NEAR(a.x(), b.x(), 1e-6);
                EXPECT_NEAR(fabs(a.y() - b.y()), 4.0, 1e-6);
                levels.push_back(a.x());
            }
            delete l;
        }
        // Sorted because the drawing order is not part of the check. Three lines must then lie at
        // 1, 2 and 3, and two at 4/3 and 8/3; with no lines the loop checks nothing.
        std::sort(levels.begin(), levels.end());
        int const n = (int)levels.size();
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(levels[i], 4.0 * (i + 1) / (n + 1), 1e-6);
    }
}

TEST_F(SketchFaces, FaceNormalsOnABlock) {
    obri_test::block_body block;
    in_board([&] { block = obri_test::make_block_body(position(0, 0, 0), position(4, 2, 2)); });
    // Shifts the block's z range from [0, 2] to [5, 7], which gives the base heights below. A
    // translation leaves the arrow's direction as it was.
    transf const t = translate_transf(vector(0, 0, 5));
    // Top and bottom: along ±z from a point of the face, a third of the face box's diagonal.
    struct face_case {
        int face;
        double z, nz;
    } const cases[] = {{5, 7, 1}, {4, 5, -1}};
    for (face_case const &c : cases) {
        DL_arrow *a = construct_face_norm(block.faces[c.face], t);
        ASSERT_NE(a, nullptr);
        // The top and bottom faces measure 4 × 2, so the diagonal is √(16 + 4) = √20 and the arrow
        // about 1.49 long.
        double const length = sqrt(20.0) / 3.0;
        EXPECT_NEAR(a->base().z(), c.z, 1e-9);
        EXPECT_GE(a->base().x(), -1e-9);
        EXPECT_LE(a->base().x(), 4 + 1e-9);
        EXPECT_LT((a->direction() - vector(0, 0, c.nz * length)).len(), 1e-9);
        delete a;
    }
    // Face normals are drawn only on request; the option covers just this one call, and the arrow
    // hangs directly under the face's item.
    find_option("face_normals")->push(1);
    DL_entity *item = sketch_entity(block.faces[5], rgb_color(), nullptr);
    find_option("face_normals")->pop();
    EXPECT_EQ(children_of(item, DL_ARROW).size(), 1u);
    delete item;
}

TEST_F(SketchFaces, TextEntities) {
    TEXT_ENT *text = nullptr, *empty = nullptr;
    in_board([&] {
        text = new TEXT_ENT(position(1, 2, 3), "label", "Courier", 12);
        // A text entity without a string has nothing to show, and sketching it gives null instead
        // of an empty item.
        empty = new TEXT_ENT(position(0, 0, 0), nullptr, "Courier", 12);
    });
    transf const t = translate_transf(vector(1, 0, 0));
    DL_entity *item = sketch_entity(text, rgb_color(), &t);
    ASSERT_NE(item, nullptr);
    std::vector<DL_item *> const texts = children_of(item, DL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    auto *d = static_cast<DL_text *>(texts[0]);
    EXPECT_STREQ(d->text(), "label");
    // The transform applies to the origin: x = 1 moved by 1 gives 2, while y and z stay.
    EXPECT_LT((d->origin() - position(2, 2, 3)).len(), 1e-12);
    delete item;
    EXPECT_EQ(sketch_entity(empty, rgb_color(), nullptr), nullptr);
}

struct mesh_case {
    char const *option;
    int triangles;
};

// A 3 × 3 grid of 18 triangles; the face a small triangle inside one of them.
TEST_F(SketchFaces, MeshFacesByTheSketchMeshOption) {
    mesh_faces::mesh_face f;
    in_board([&] {
        tri3_msh_sur *m = mesh_faces::grid_mesh(3, 0, 0);
        ELEM2D *t = mesh_faces::triangle_at(m, position(1, 1, 0), position(2, 1, 0), position(2, 2, 0));
        // The polygon lies strictly within the triangle (1, 1), (2, 1), (2, 2), so the face covers
        // only one of the mesh's elements.
        f = mesh_faces::make_mesh_face(
            m, {mesh_faces::inner_polygon(t, {position(1.6, 1.1, 0), position(1.9, 1.1, 0), position(1.9, 1.4, 0)})});
    });
    // Kept to check that sketching leaves the direct-drawing hook as it found it.
    auto *const move_before = graphics_moveto_func;
    // "face" draws the elements the face lies on and "all" the whole mesh. "Face" draws none, so
    // the option's value is matched with its case.
    mesh_case const cases[] = {{"face", 1}, {"all", 18}, {"Face", 0}, {"none", 0}};
    for (mesh_case const &c : cases) {
        SCOPED_TRACE(c.option);
        find_option("sketch_mesh")->push(c.option);
        DL_entity *item = sketch_entity(f.face, rgb_color(), nullptr);
        find_option("sketch_mesh")->pop();
        ASSERT_NE(item, nullptr);
        // The mesh's outlines come in one parent, each triangle closed: four points.
        std::vector<DL_item *> const parents = children_of(item, DL_PARENT);
        ASSERT_EQ(parents.size(), c.triangles > 0 ? 1u : 0u);
        if (!parents.empty()) {
            std::vector<DL_polyline *> tris;
            polylines(parents[0], tris);
            ASSERT_EQ((int)tris.size(), c.triangles);
            for (DL_polyline *l : tris) {
                ASSERT_EQ(l->count(), 4);
                EXPECT_LT((point_of(l, 0) - point_of(l, 3)).len(), 1e-6);
            }
        }
        // The face's three edges, one-element composite curves, still drawn.
        std::vector<DL_polyline *> all;
        polylines(item, all);
        // The edges come on top of the mesh outlines and do not depend on the option: 1 + 3 = 4
        // lines for "face", 18 + 3 = 21 for "all" and 3 for the rest.
        EXPECT_EQ((int)all.size(), c.triangles + 3);
        delete item;
        // The outlines must end up under the face's item and not in the part's shared display
        // list.
        EXPECT_EQ(get_part_display_list().first(), nullptr);
        EXPECT_EQ(graphics_moveto_func, move_before);
    }
}

TEST_F(SketchFaces, TheWalkMeasuresTheEntityWithABox) {
    obri_test::block_body block;
    in_board([&] { block = obri_test::make_block_body(position(1, 2, 3), position(4, 6, 8)); });
    render_sketch walk;
    // Lies outside the block on purpose: if it were merged into the measured box, the low corner
    // would come out as (-1, -1, -1).
    box const initial(position(-1, -1, -1), position(0, 0, 0));
    // With the last argument 0 nothing is measured and the box passed in comes back; with 1 the
    // result is the entity's own box.
    box const same = walk.sketch_entity_geometry(block.body, render_sketch_props(), initial, 0);
    EXPECT_LT((same.low() - initial.low()).len(), 1e-12);
    box const measured = walk.sketch_entity_geometry(block.body, render_sketch_props(), initial, 1);
    EXPECT_LT((measured.low() - position(1, 2, 3)).len(), 1e-6);
    EXPECT_LT((measured.high() - position(4, 6, 8)).len(), 1e-6);
    // Measures the entity passed in, not its body: the top face is flat, so both z bounds are 8.
    box const face = walk.sketch_entity_geometry(block.faces[5], render_sketch_props(), initial, 1);
    EXPECT_NEAR(face.low().z(), 8, 1e-6);
    EXPECT_NEAR(face.high().z(), 8, 1e-6);
}

TEST_F(SketchFaces, DirectDrawingOfAnEdge) {
    EDGE *arc = nullptr;
    in_board([&] {
        VERTEX *v = new VERTEX(new APOINT(position(10, 0, 0)));
        // One vertex serves as both start and end, which makes the edge the full circle.
        arc = new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(10, 0, 0), 1.0), 0);
    });
    view3d *view = viewkit_test::view_with_driver(300, 300);
    view->set_width(100);
    auto *driver = static_cast<viewkit_test::recording_driver *>(view->get_driver_context());
    temp_sketch_edge(arc, rgb_color(0, 1, 0), view);
    // No active view: tolerance 1/3, 14 points round the circle.
    ASSERT_EQ(driver->polylines.size(), 1u);
    // On radius 10, 13 chords stray 10 × (1 - cos(π / 13)) ≈ 0.29 from the circle, within 1/3,
    // while 12 would stray about 0.34. 13 chords take 14 points, the last one on the first.
    EXPECT_EQ(driver->polylines[0].points(), 14);
    EXPECT_EQ(view->get_foreground_rgb(), rgb_color(0, 1, 0));
    // A null edge or view draws nothing.
    temp_sketch_edge(nullptr, rgb_color(), view);
    temp_sketch_edge(arc, rgb_color(), nullptr);
    // Still the one polyline from the first call, so neither null call reached the driver.
    EXPECT_EQ(driver->polylines.size(), 1u);
    // sketch_entity frees the buffer direct drawing keeps (the sanitizer sees no leak).
    DL_entity *item = sketch_entity(arc, rgb_color(), nullptr);
    delete item;
    delete view;
}

// A spur edge whose coedge the shell owns, at a corner of the block where the vertex records
// several edges: drawn once, under the shell, by the odd-wire pass.
TEST_F(SketchFaces, AnOddWireAtAVertexIsDrawnOnceUnderItsShell) {
    obri_test::block_body block;
    EDGE *spur = nullptr;
    in_board([&] {
        block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        VERTEX *corner = block.vertices[0];
        VERTEX *end = new VERTEX(new APOINT(position(-1, 0, 0)));
        // The line's root is the far vertex and its direction +x, so parameters 0 and 1 fall on
        // (-1, 0, 0) and on the block's corner at the origin.
        spur = new EDGE(end, corner, new STRAIGHT(position(-1, 0, 0), unit_vector(1, 0, 0)), 0);
        // The coedge has no neighbours and belongs to the shell instead of a loop, so walking the
        // faces does not come across the spur.
        auto *c = new COEDGE(spur, 0, nullptr, nullptr);
        c->set_owner(block.body->lump()->shell());
        corner->add_edge(spur);
    });
    // Checks the setup: with several edges recorded, the vertex has no single edge to return,
    // which is the case wanted here.
    ASSERT_EQ(block.vertices[0]->edge(), nullptr);
    entity_test::captured_file file;
    uint32_t const level = sketchvmr_module_header.level;
    sketchvmr_module_header.level = 20;
    DL_entity *item = nullptr;
    {
        // Debug output goes to the file only while this scope lives; it closes before the level is
        // put back and the text is read.
        entity_test::debug_file_scope scope(file.fp());
        item = sketch_entity(block.body, rgb_color(), nullptr);
    }
    sketchvmr_module_header.level = level;
    std::vector<DL_polyline *> lines;
    polylines(item, lines);
    // The block's 12 edges and the spur. An edge drawn twice would raise the count.
    ASSERT_EQ(lines.size(), 13u);
    int spurs = 0;
    // The spur's ends have x = -1 and x = 0, so the sum plus 1 is 0. For the block's own edges the
    // x sum is 0, 1 or 2, which never matches.
    for (DL_polyline *l : lines)
        spurs += fabs(point_of(l, 0).x() + point_of(l, l->count() - 1).x() + 1) < 1e-6 &&
                 fabs(point_of(l, 0).y()) < 1e-6 && fabs(point_of(l, l->count() - 1).y()) < 1e-6;
    EXPECT_EQ(spurs, 1);
    DL_entity *shell_item = item->find_entity(block.body->lump()->shell());
    ASSERT_NE(shell_item, nullptr);
    EXPECT_NE(shell_item->find_entity(spur), nullptr);
    // rfind from position 0 can match only at the very start, so this asks whether the trace
    // begins with these words.
    EXPECT_EQ(file.text().rfind("sketch odd wire 0x", 0), 0u) << file.text();
    delete item;
}

TEST_F(SketchFaces, TheIsolineTraceAtLevel30) {
    spline_faces::spline_face sq;
    in_board([&] { sq = spline_faces::make_flat_square(0, 1); });
    // Takes the isolines as its children, so it has to stay alive as long as the lines collected
    // from it are read.
    DL_parent parent;
    entity_test::captured_file file;
    uint32_t const level = sketchvmr_module_header.level;
    sketchvmr_module_header.level = 30;
    {
        entity_test::debug_file_scope scope(file.fp());
        sketch_face_isolines(sq.face, transf(), 2, 0, &parent);
    }
    sketchvmr_module_header.level = level;
    std::string text = file.text();
    // Pointers masked: whole 64-bit addresses, not truncated ones.
    std::string const head = "sketch_face_isolines(face=0x";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_NE(text.find(", ftrans=0x"), std::string::npos) << text;
    EXPECT_NE(text.find(", nu=2, nv=0)\n"), std::string::npos) << text;
    char expect[64];
    snprintf(expect, sizeof expect, "%p", (void *)sq.face);
    // The text before the pointer, up to and including "face=", is 26 characters long, so the
    // comparison starts at its 0x and covers as many characters as %p prints.
    EXPECT_EQ(text.substr(26, strlen(expect)), expect);
    std::vector<DL_polyline *> lines;
    polylines(&parent, lines);
    // nu = 2 and nv = 0 give two lines in one direction and none in the other.
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
