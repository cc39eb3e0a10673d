/*
 * Checks the start and stop of graphic interaction and the api_gi functions on top of grids, the
 * pick aperture and picking. The first test fills the global state and shows that just the stop
 * matching the first start clears it. The other two use a fixture with two blocks and a view: one
 * compares what the functions return, the other captures the debug output of each call and looks
 * for its name. The aperture, the trace level and the list of views are global, so changes made
 * here reach beyond a single call.
 */
#include "viewkit/gi/graphic_interaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/geomhusk/pick_ray.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/viewkit/pick/pick_fixture.h"
#include "viewkit/input/input_events.h"
#include "viewkit/input/position_mapper.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/rubberband/rubberband.h"

namespace {

using viewkit_test::TwoBlocks;

// Adds nothing to its base; it gives the tests below a suite name while keeping the base fixture's
// set-up.
class GraphicInteraction : public ModellerTest {};

// Two starts need two stops. The first stop takes the count from 2 to 1 and touches nothing; the
// second brings it to 0 and clears everything.
TEST_F(GraphicInteraction, StartsAndStopsCounted) {
    EXPECT_EQ(initialize_graphic_interaction(), 1);
    EXPECT_EQ(initialize_graphic_interaction(), 1) << "a second start only counts";
    // What the last stop clears.
    view3d *view = viewkit_test::view_with_driver(50, 50);
    // Puts something into each global place, since checking an empty list after the stop would
    // prove nothing.
    push_input_event_handler(new input_event_handler);
    push_position_mapper(new plane_position_mapper, 3);
    rb_push();
    get_global_grid()->display(1);
    EXPECT_EQ(terminate_graphic_interaction(), 1);
    EXPECT_NE(get_first_input_event_handler(), nullptr) << "still running";
    EXPECT_EQ(get_All_Views().find(view), 1);
    // This stop takes the handler, the mapper, the rubberbands, the views and the grid display
    // with it, so the view pointer must not be used from here on.
    EXPECT_EQ(terminate_graphic_interaction(), 1);
    EXPECT_EQ(get_first_input_event_handler(), nullptr);
    EXPECT_EQ(get_position_mapper_tag(), 0u);
    EXPECT_EQ(rb_list(0), nullptr);
    EXPECT_EQ(get_All_Views().count(), 0);
    EXPECT_FALSE(get_global_grid()->is_displayed());
    // A third stop has nothing to match.
    EXPECT_EQ(terminate_graphic_interaction(), 0);
    // The plain function answers 0 when there is nothing to stop; the api form turns the same case
    // into a failed outcome.
    outcome const out = api_terminate_graphic_interaction();
    EXPECT_EQ(out.error_number(), API_FAILED);
    // Starting again after a full stop works, and the matching stop leaves the count at 0 for the
    // tests that follow.
    EXPECT_TRUE(api_initialize_graphic_interaction().ok());
    EXPECT_TRUE(api_terminate_graphic_interaction().ok());
}

TEST_F(TwoBlocks, TheApiWrapsPickingTheApertureAndGrids) {
    input_grid grid;
    // An interval as small as 3e-7 counts as none and reads back as exactly 0.
    ASSERT_TRUE(api_gi_set_grid_snap_intervals(&grid, 3e-7, 1, 0).ok());
    // -1 is not an expected result, so a getter that writes nothing is caught.
    double x = -1, y = -1, z = -1;
    ASSERT_TRUE(api_gi_get_grid_snap_intervals(&grid, x, y, z).ok());
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 0);
    ASSERT_TRUE(api_gi_set_grid_display_intervals(&grid, 4, 6).ok());
    int dx = 0, dy = 0, active = -1, shown = -1;
    ASSERT_TRUE(api_gi_get_grid_display_intervals(&grid, dx, dy).ok());
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, 6);
    ASSERT_TRUE(api_gi_activate_grid_snap(&grid, 1).ok());
    ASSERT_TRUE(api_gi_get_grid_snap(&grid, active).ok());
    EXPECT_EQ(active, 1);
    ASSERT_TRUE(api_gi_set_grid_display_method(&grid, GRID_LINES).ok());
    grid_display_method method = GRID_POINTS;
    ASSERT_TRUE(api_gi_get_grid_display_method(&grid, method).ok());
    EXPECT_EQ(method, GRID_LINES);
    ASSERT_TRUE(api_gi_display_grid(&grid, 1).ok());
    ASSERT_TRUE(api_gi_get_grid_display(&grid, shown).ok());
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(api_gi_display_grid(&grid, 0).ok());

    // The aperture is global, so its old size is kept here and put back after the check.
    int w = 0, h = 0;
    ASSERT_TRUE(api_gi_get_pick_aperture(w, h).ok());
    // A width below 1 is raised to 1, while the valid height is taken as given.
    ASSERT_TRUE(api_gi_set_pick_aperture(-1, 4).ok());
    int w2 = 0, h2 = 0;
    ASSERT_TRUE(api_gi_get_pick_aperture(w2, h2).ok());
    EXPECT_EQ(w2, 1);
    EXPECT_EQ(h2, 4);
    set_pick_aperture(w, h);

    // An edge under the cursor, and a face where the hit is not an edge.
    pick_event const on_edge(px(-4), py(0), 1, view);
    EDGE *edge = nullptr;
    ASSERT_TRUE(api_gi_pick_edge(on_edge, nullptr, nullptr, edge).ok());
    EXPECT_NE(edge, nullptr);
    ENTITY *body = nullptr;
    ASSERT_TRUE(api_gi_pick_entity(on_edge, nullptr, 0, nullptr, body).ok());
    EXPECT_EQ(body, a.body);
    // The middle of the view lies in the gap between the blocks. Finding nothing is a success, and
    // the edge left over from the earlier pick must be reset to null.
    pick_event const empty(px(0), py(0), 1, view);
    ASSERT_TRUE(api_gi_pick_edge(empty, nullptr, nullptr, edge).ok());
    EXPECT_EQ(edge, nullptr);

    // Faces along a ray through both blocks: the nearer block's first.
    ENTITY_LIST candidates, faces;
    // The farther block is added first, so the order of the result must come from the distance
    // along the ray and not from the list.
    candidates.add(b.body);
    candidates.add(a.body);
    pick_ray const across(position(-50, 0, 5), unit_vector(1, 0, 0));
    ASSERT_TRUE(api_gi_pick_faces(across, nullptr, &candidates, faces).ok());
    // The ray goes in and out of each block, which makes two faces apiece.
    ASSERT_EQ(faces.iteration_count(), 4);
    EXPECT_EQ(faces[0], a.faces[0]);

    ENTITY_LIST chain;
    ASSERT_TRUE(api_gi_pick_chain(a.edges[0], a.edges[5], nullptr, chain).ok());
    EXPECT_EQ(chain.iteration_count(), 1);
    ENTITY_LIST picked;
    // The corners at 0 and 399 span the view, and both blocks are expected.
    ASSERT_TRUE(api_gi_pick_in_region(pick_event(0, 0, 1, view), pick_event(399, 399, 1, view), nullptr, nullptr,
                                      picked)
                    .ok());
    EXPECT_EQ(picked.iteration_count(), 2);
    pick_ray ray;
    ASSERT_TRUE(api_gi_pick_ray(on_edge, ray).ok());
    EXPECT_NEAR(ray.point().x(), -3.875, 1e-5);
    position pos(0, 0, 0);
    ASSERT_TRUE(api_gi_pick_screen_position(on_edge, nullptr, nullptr, pos).ok());
    EXPECT_NEAR(pos.z(), 0, 1e-9);
    VERTEX *vertex = nullptr;
    // With this edge as the sole candidate, the vertex found must be one of its two ends. The
    // vertical ray at x = -4, y = -10 settles on the end one.
    ENTITY_LIST one;
    one.add(a.edges[0]);
    ASSERT_TRUE(api_gi_pick_vertex(pick_ray(position(-4, -10, 9), unit_vector(0, 0, 1)), nullptr, &one, vertex).ok());
    EXPECT_EQ(vertex, a.edges[0]->end());
}

// Each wrapper has to write its own name, so a name copied from a neighbouring function would fail
// here.
TEST_F(TwoBlocks, EveryApiFunctionTracesItsOwnName) {
    input_grid grid;
    int i = 0, j = 0;
    double d = 0;
    grid_display_method m = GRID_POINTS;
    pick_event const e(1, 1, 1, view);
    // The pick_ray entry fills this ray, and the vertex and face entries after it use the result,
    // so the table depends on its order.
    pick_ray ray;
    position p(0, 0, 0);
    ENTITY *entity = nullptr;
    EDGE *edge = nullptr;
    VERTEX *vertex = nullptr;
    // The candidate list stays empty on purpose of these calls: the vertex and face picks must
    // succeed with no candidates.
    ENTITY_LIST list, out;
    // The calls capture the locals above by reference, so one set of variables serves the whole
    // table, and later entries see what earlier ones wrote.
    struct traced_call {
        char const *name;
        std::function<outcome()> call;
    } const calls[] = {
        {"api_gi_get_grid_display_method", [&] { return api_gi_get_grid_display_method(&grid, m); }},
        {"api_gi_get_grid_snap", [&] { return api_gi_get_grid_snap(&grid, i); }},
        {"api_gi_get_grid_display_intervals", [&] { return api_gi_get_grid_display_intervals(&grid, i, j); }},
        {"api_gi_get_grid_snap_intervals", [&] { return api_gi_get_grid_snap_intervals(&grid, d, d, d); }},
        {"api_gi_get_grid_display", [&] { return api_gi_get_grid_display(&grid, i); }},
        {"api_gi_display_grid", [&] { return api_gi_display_grid(&grid, 0); }},
        {"api_gi_set_grid_display_method", [&] { return api_gi_set_grid_display_method(&grid, GRID_POINTS); }},
        {"api_gi_activate_grid_snap", [&] { return api_gi_activate_grid_snap(&grid, 0); }},
        {"api_gi_set_grid_display_intervals", [&] { return api_gi_set_grid_display_intervals(&grid, 10, 10); }},
        {"api_gi_set_grid_snap_intervals", [&] { return api_gi_set_grid_snap_intervals(&grid, 1, 1, 0); }},
        {"api_gi_get_pick_aperture", [&] { return api_gi_get_pick_aperture(i, j); }},
        {"api_gi_set_pick_aperture", [&] { return api_gi_set_pick_aperture(15, 15); }},
        {"api_gi_pick_ray", [&] { return api_gi_pick_ray(e, ray); }},
        {"api_gi_pick_screen_position", [&] { return api_gi_pick_screen_position(e, nullptr, nullptr, p); }},
        {"api_gi_pick_entity", [&] { return api_gi_pick_entity(e, nullptr, 0, nullptr, entity); }},
        {"api_gi_pick_edge", [&] { return api_gi_pick_edge(e, nullptr, nullptr, edge); }},
        {"api_gi_pick_vertex", [&] { return api_gi_pick_vertex(ray, nullptr, &list, vertex); }},
        {"api_gi_pick_faces", [&] { return api_gi_pick_faces(ray, nullptr, &list, out); }},
        {"api_gi_pick_in_region", [&] { return api_gi_pick_in_region(e, e, nullptr, nullptr, out); }},
        {"api_gi_pick_chain", [&] { return api_gi_pick_chain(a.edges[0], nullptr, nullptr, out); }},
    };
    module_debug *api = find_module("api");
    // The level is read through this pointer on the next line, so a missing module has to end the
    // test here.
    ASSERT_NE(api, nullptr);
    uint32_t const level = api->level;
    for (traced_call const &t : calls) {
        SCOPED_TRACE(t.name);
        entity_test::captured_file file;
        // The level is raised for this one call and put back straight after it, before the checks.
        api->level = 20;
        // Declared outside the block so that the outcome outlives the redirection of the debug
        // output, which has to end before the captured text is read.
        outcome r(0);
        {
            entity_test::debug_file_scope scope(file.fp());
            r = t.call();
        }
        api->level = level;
        EXPECT_TRUE(r.ok());
        std::string const text = file.text();
        // rfind with position 0 can match only at the very start, so the function's own name must
        // come first in the output. The line for leaving may follow anywhere after it.
        EXPECT_EQ(text.rfind(std::string("calling ") + t.name + "\n", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("leaving ") + t.name + ": "), std::string::npos) << text;
    }
}

}  // namespace
