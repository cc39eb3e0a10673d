/*
 * Checks the picks that work with a ray in model space instead of a pick_manager's records. A
 * pixel and its view become a pick_ray, optionally moved onto a plane and snapped to the grid, and
 * the ray is then tried against lists of candidate entities to give vertices, edges or faces.
 * Expected points come from pixel_point, which repeats the fixture's pixel arithmetic
 * independently of the view. Tests that switch the grid, the active WCS or a vertex's edge put the
 * old state back, because other tests or the teardown meet it afterwards.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "kernel/geomhusk/entity_filter.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/viewkit/display/display_fixture.h"
#include "tests/viewkit/pick/pick_fixture.h"
#include "viewkit/grid/input_grid.h"
#include "viewkit/pick/pick_functions.h"

namespace {

using viewkit_test::TwoBlocks;

// A filter answers nonzero to keep an entity and 0 to refuse it; this one refuses whatever it is
// asked about.
class refuse_all : public entity_filter {
public:
    ~refuse_all() override = default;
    int test(ENTITY const *) const override { return 0; }
};

// Refuses by identity, comparing addresses. The pointer is borrowed, and a null one would refuse
// no real entity.
class refuse_one : public entity_filter {
    ENTITY const *refused_;

public:
    explicit refuse_one(ENTITY const *e) : refused_(e) {}
    ~refuse_one() override = default;
    int test(ENTITY const *e) const override { return e != refused_; }
};

// The tolerance holds for each coordinate separately, not for the distance between the points. A
// tolerance of 0 demands equal coordinates, and what names the failing case in loops.
void expect_near(position const &p, position const &q, double tol, std::string const &what) {
    EXPECT_NEAR(p.x(), q.x(), tol) << what;
    EXPECT_NEAR(p.y(), q.y(), tol) << what;
    EXPECT_NEAR(p.z(), q.z(), tol) << what;
}

// The model point of pixel (x, y) on the target plane of the fixture's view.
position pixel_point(int x, int y) { return position((x + 0.5 - 200) / 4, (200 - y - 0.5) / 4, 0); }

// The second argument of get_pick_ray chooses the root: 0 puts it on the target plane, 1 at the
// eye's depth. For pixel (0, 0) these are (-49.875, 49.875, 0) and (-49.875, 49.875, 500).
TEST_F(TwoBlocks, RaysOfAParallelViewShareTheViewDirection) {
    int const pixels[][2] = {{0, 0}, {200, 200}, {399, 17}, {31, 380}};
    for (auto const &p : pixels) {
        pick_event const e(p[0], p[1], 1, view);
        std::string const what = std::to_string(p[0]) + "," + std::to_string(p[1]);
        pick_ray const on_plane = get_pick_ray(e, 0);
        expect_near(on_plane.point(), pixel_point(p[0], p[1]), 1e-5, what);
        EXPECT_NEAR(on_plane.direction().z(), -1, 1e-12) << what;
        // From the eye: |E - T| = 500 behind the target plane, on the same line.
        pick_ray const from_eye = get_pick_ray(e, 1);
        expect_near(from_eye.point(), pixel_point(p[0], p[1]) + vector(0, 0, 500), 1e-5, what);
        EXPECT_NEAR(from_eye.direction().z(), -1, 1e-12) << what;
    }
}

TEST_F(TwoBlocks, RaysOfAPerspectiveViewStartAtTheEye) {
    view->set_perspective(1);
    pick_ray const r1 = get_pick_ray(pick_event(10, 10, 1, view), 1);
    pick_ray const r2 = get_pick_ray(pick_event(390, 200, 1, view), 1);
    expect_near(r1.point(), view->get_eye(), 1e-9, "root");
    expect_near(r2.point(), view->get_eye(), 1e-9, "root");
    EXPECT_GT((r1.direction() - r2.direction()).len(), 0.1);
    // Each runs through its pixel's point on the target plane.
    pick_ray const p1 = get_pick_ray(pick_event(10, 10, 1, view), 0);
    // The point on the target plane must lie on the ray from the eye, and the directions must
    // agree, so both kinds of root describe one line.
    EXPECT_LT(r1.distance_to(p1.point()), 1e-6);
    EXPECT_LT((p1.direction() - r1.direction()).len(), 1e-12);
}

TEST(PickRay, WithoutAViewTheOriginAlongZ) {
    pick_ray const r = get_pick_ray(pick_event(), 1);
    expect_near(r.point(), position(0, 0, 0), 0, "root");
    EXPECT_EQ(r.direction().z(), 1);
    // The plane z = 1 does not contain the origin, so without a view the answer is a fixed
    // fallback and not a point of the plane.
    position const p = get_position_on_plane(5, 5, nullptr, position(1, 1, 1), unit_vector(0, 0, 1));
    expect_near(p, position(0, 0, 0), 0, "no view");
}

TEST_F(TwoBlocks, ScreenPositionsLieOnThePlaneAndSnapInWorkingCoordinates) {
    // Onto the plane z = 3 and onto one tilted across the view.
    pick_event const e(123, 77, 1, view);
    position const q(0, 0, 3);
    // The normal has length 2 on purpose of the case: only its direction may matter to the plane z
    // = 3.
    vector const n(0, 0, 2);
    pick_ray const r = pick_screen_position(e, &q, &n);
    expect_near(r.point(), pixel_point(123, 77) + vector(0, 0, 3), 1e-5, "z = 3");
    position const tilted = get_position_on_plane(123, 77, view, position(0, 0, 0), normalise(vector(1, 0, 1)));
    // The rays run along z, so moving to the plane x + z = 0 keeps x. Pixel 123 gives x = (123.5 -
    // 200) / 4 = -19.125, hence z = 19.125.
    EXPECT_NEAR(tilted.x() + tilted.z(), 0, 1e-9);
    EXPECT_NEAR(tilted.x(), pixel_point(123, 77).x(), 1e-5);

    // A WCS turned 30 degrees about z, and the global grid snapping at 1.
    WCS *wcs = nullptr;
    entity_test::operation([&] { wcs = new WCS(rotate_transf(3.1415926535898 / 6, vector(0, 0, 1))); });
    // The previously active WCS and the snap state are kept, since both are shared beyond this
    // test and are set back at its end.
    WCS *const before = wcs_set_active(wcs);
    input_grid *grid = get_global_grid();
    int const snapping = grid->is_snap_active();
    grid->activate_snap(1);
    for (int x : {50, 123, 222, 301}) {
        // With neither a plane point nor a normal the working plane is used. Pixel (123, 77) is
        // (-19.125, 30.625) in the model, about (-1.25, 36.08) in the turned system, and snaps to
        // (-1, 36) there.
        pick_ray const s = pick_screen_position(pick_event(x, 77, 1, view), nullptr, nullptr);
        position const w = to_wcs(wcs, s.point());
        std::string const what = std::to_string(x);
        EXPECT_NEAR(w.x(), nearbyint(w.x()), 1e-9) << what;
        EXPECT_NEAR(w.y(), nearbyint(w.y()), 1e-9) << what;
        EXPECT_NEAR(w.z(), 0, 1e-9) << what;
        // The nearest working grid point to the cursor's point on the working plane.
        position const raw = to_wcs(wcs, pixel_point(x, 77));
        EXPECT_EQ(nearbyint(w.x()), nearbyint(raw.x())) << what;
        EXPECT_EQ(nearbyint(w.y()), nearbyint(raw.y())) << what;
        EXPECT_LT((s.direction() - unit_vector(0, 0, -1)).len(), 1e-12);
    }
    // Not on model-space multiples: x of the model point is off the integers for some pixel.
    position const m = pick_screen_position(pick_event(123, 77, 1, view), nullptr, nullptr).point();
    // This tells snapping in the working system from snapping in the model: the working point (-1,
    // 36) has a model x of about -18.87, well off the integers.
    EXPECT_GT(fabs(m.x() - nearbyint(m.x())), 1e-3);
    grid->activate_snap(snapping);
    wcs_set_active(before);
    // The WCS is lost only after the earlier one is active again, so the active pointer is not
    // left on a lost entity.
    entity_test::operation([&] { wcs->lose(); });
}

TEST_F(TwoBlocks, TheNearestVertexIsTheFirstOfEqualDistances) {
    // The edges along x at y = -10, z = 0: a's ends at x = -4, b's starts at x = 4.
    EDGE *ea = a.edges[0], *eb = b.edges[0];
    expect_near(ea->end_pos(), position(-4, -10, 0), 0, "a");
    expect_near(eb->start_pos(), position(4, -10, 0), 0, "b");
    // The ray passes through x = 0, y = -10, exactly 4 from either vertex. The tie goes to
    // whichever edge was listed first, so a later vertex has to be strictly nearer to win.
    pick_ray const ray(position(0, -10, 50), unit_vector(0, 0, -1));
    struct {
        EDGE *first, *second;
        VERTEX *expected;
    } const cases[] = {{eb, ea, eb->start()}, {ea, eb, ea->end()}};
    for (auto const &c : cases) {
        ENTITY_LIST list;
        list.add(c.first);
        list.add(c.second);
        EXPECT_EQ(pick_vertex(ray, nullptr, &list), c.expected);
    }
    EXPECT_EQ(pick_vertex(ray, nullptr, nullptr), nullptr);
    ENTITY_LIST empty;
    EXPECT_EQ(pick_vertex(ray, nullptr, &empty), nullptr);
    // With no vertex to offer, the function falls back to the ray's own root, here (0, -10, 50),
    // so a caller cannot tell a miss from the point alone.
    expect_near(pick_closest_point_on_entity(ray, nullptr, &empty), ray.point(), 0, "none");
    ENTITY_LIST one;
    one.add(ea);
    refuse_one filter(ea->end());
    // The filter is asked about vertices, not just about the listed edge: with the near end
    // refused, the start at (-20, -10, 0) wins although it is 20 away.
    EXPECT_EQ(pick_vertex(ray, &filter, &one), ea->start());
    expect_near(pick_closest_point_on_entity(ray, nullptr, &one), position(-4, -10, 0), 0, "end");
}

TEST_F(TwoBlocks, VertexDistancesCompareInModelUnitsUnderAScaledBody) {
    // p is a unit block scaled by 2, its nearest corner (2, 2) at 0.85 from the ray, q's corner
    // (3.2, 2.6) at 0.6: q's is nearer, although p's is nearer in p's own units (0.42).
    obri_test::block_body p, q;
    entity_test::operation([&] {
        p = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        q = obri_test::make_block_body(position(3.2, 2.6, 0), position(4, 3, 1));
    });
    // The unit block's own corner stays at (1, 1) under the scaling transform and has to be mapped
    // to (2, 2) before its distance is measured.
    ASSERT_TRUE(api_transform_entity(p.body, scale_transf(2)).ok());
    pick_ray const ray(position(2.6, 2.6, 50), unit_vector(0, 0, -1));
    ENTITY_LIST list;
    list.add(p.body);
    list.add(q.body);
    VERTEX *v = pick_vertex(ray, nullptr, &list);
    ASSERT_NE(v, nullptr);
    position const at = pick_closest_point_on_entity(ray, nullptr, &list);
    EXPECT_NEAR(at.x(), 3.2, 1e-12);
    EXPECT_NEAR(at.y(), 2.6, 1e-12);
    // Alone, p's corner is found through its placement.
    ENTITY_LIST only_p;
    only_p.add(p.body);
    position const corner = pick_closest_point_on_entity(ray, nullptr, &only_p);
    EXPECT_NEAR(corner.x(), 2, 1e-12);
    EXPECT_NEAR(corner.y(), 2, 1e-12);
    // These two blocks are local to the test and unknown to TearDown, so they are deleted here.
    EXPECT_TRUE(api_del_entity(p.body).ok());
    EXPECT_TRUE(api_del_entity(q.body).ok());
}

TEST_F(TwoBlocks, SolidFacesComeNearestFirstThroughTheFilter) {
    ENTITY_LIST candidates;
    candidates.add(a.body);
    candidates.add(b.body);
    pick_ray const down(position(-12, 0, 500), unit_vector(0, 0, -1));
    ENTITY_LIST all;
    // The candidates are bodies but the hits are faces. From z = 500 the top lies at 490 along the
    // ray and the bottom at 500; block b is missed and adds nothing.
    pick_solid_faces(down, candidates, nullptr, all);
    ASSERT_EQ(all.iteration_count(), 2);
    EXPECT_EQ(all[0], a.faces[5]) << "the top, z = 10";
    EXPECT_EQ(all[1], a.faces[4]) << "the bottom, z = 0";
    refuse_one filter(a.faces[5]);
    ENTITY_LIST kept;
    pick_solid_faces(down, candidates, &filter, kept);
    ASSERT_EQ(kept.iteration_count(), 1);
    EXPECT_EQ(kept[0], a.faces[4]);
    // Along x through both blocks: a's faces then b's.
    pick_ray const across(position(-50, 0, 5), unit_vector(1, 0, 0));
    ENTITY_LIST through;
    // The ray meets the faces at x = -20, -4, 4 and 20, which is 30, 46, 54 and 70 from its root.
    pick_solid_faces(across, candidates, nullptr, through);
    ASSERT_EQ(through.iteration_count(), 4);
    EXPECT_EQ(through[0], a.faces[0]);
    EXPECT_EQ(through[1], a.faces[1]);
    EXPECT_EQ(through[2], b.faces[0]);
    EXPECT_EQ(through[3], b.faces[1]);
    // No candidates, no hits.
    ENTITY_LIST none, nothing;
    pick_solid_faces(down, none, nullptr, nothing);
    EXPECT_EQ(nothing.iteration_count(), 0);
}

TEST_F(TwoBlocks, AVertexHitGivesItsFirstEdgeWhateverTheFilter) {
    ENTITY_LIST candidates;
    candidates.add(a.body);
    // Through the corner (-4, 10, 10) only, from outside the block.
    VERTEX *corner = a.vertices[7];
    expect_near(corner->geometry()->coords(), position(-4, 10, 10), 0, "corner");
    // The ray starts at (-9, 5, 15) and reaches z = 10 exactly at the corner; from there on x is
    // above -4, so it never enters the block and touches nothing but the vertex.
    pick_ray const ray(position(-4, 10, 10) - vector(1, 1, -1) * 5, vector(1, 1, -1));
    refuse_all filter;
    ENTITY_LIST result;
    // pick_edges announces a vertex hit on standard output, so the text is captured to be checked
    // as part of its behaviour.
    testing::internal::CaptureStdout();
    pick_edges(ray, candidates, &filter, result);
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Vertex found \n"), std::string::npos);
    ASSERT_EQ(result.iteration_count(), 1);
    // The filter refuses everything, yet the edge is listed: an edge reached through a vertex hit
    // is added without the filter's consent.
    EXPECT_EQ(result[0], corner->edge(0));
    ENTITY_LIST vertices;
    pick_vertices(ray, candidates, nullptr, vertices);
    ASSERT_EQ(vertices.iteration_count(), 1);
    EXPECT_EQ(vertices[0], corner);
}

TEST_F(TwoBlocks, AFailingRayTestRaisesAndAddsNothing) {
    ENTITY_LIST candidates;
    candidates.add(a.body);
    pick_ray const zero(position(0, 0, 10), vector(0, 0, 0));
    ENTITY_LIST result;
    // The list starts with one entry, so the final count of 1 shows that the failure neither added
    // to it nor cleared it.
    result.add(b.body);
    outcome const out = viewkit_test::trapped([&] { pick_solid_faces(zero, candidates, nullptr, result); });
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(result.iteration_count(), 1);
}

TEST_F(TwoBlocks, ZoomingOntoAWindowBetweenTwoPicks) {
    // The corners are (-24.875, 24.875) and (25.125, -0.125) in the model, which gives a 50 × 25
    // window centred on (0.125, 12.375).
    pick_event const e1(100, 100, 1, view), e2(300, 200, 1, view);
    EXPECT_EQ(zoom_window(e1, e2, 0), 1);
    position const mid = interpolate(0.5, pixel_point(100, 100), pixel_point(300, 200));
    expect_near(view->get_target(), mid, 1e-5, "target");
    // The focal length is kept: the eye comes nearer as the window shrinks, 500 · 50 / 100.
    expect_near(view->get_eye(), mid + vector(0, 0, 250), 1e-5, "eye");
    // A 50 × 25 window fitted to the square view.
    EXPECT_NEAR(view->get_width(), 50, 1e-5);
    EXPECT_NEAR(view->get_height(), 50, 1e-5);
    // The answer is 1 here as well as after a real zoom, so it does not tell whether a view was
    // changed.
    EXPECT_EQ(zoom_window(pick_event(), e2, 1), 1) << "no view";
}

}  // namespace

TEST_F(TwoBlocks, AHitVertexWithoutAnEdgeAddsNothing) {
    ENTITY_LIST candidates;
    candidates.add(a.body);
    VERTEX *corner = a.vertices[7];
    // The vertex's edge is remembered because it is cut off only for the pick and has to be back
    // before the body is deleted.
    EDGE *own = corner->edge();
    entity_test::operation([&] { corner->set_edge(nullptr); });
    ASSERT_EQ(corner->edge(0), nullptr);
    pick_ray const ray(position(-4, 10, 10) - vector(1, 1, -1) * 5, vector(1, 1, -1));
    ENTITY_LIST result;
    testing::internal::CaptureStdout();
    pick_edges(ray, candidates, nullptr, result);
    std::string const out = testing::internal::GetCapturedStdout();
    entity_test::operation([&] { corner->set_edge(own); });
    EXPECT_NE(out.find("Vertex found \n"), std::string::npos);
    EXPECT_EQ(result.iteration_count(), 0);
    // The count is backed by asking for null itself, which must not have been stored as an entry;
    // -1 means not found.
    EXPECT_EQ(result.lookup(nullptr), -1);
}
