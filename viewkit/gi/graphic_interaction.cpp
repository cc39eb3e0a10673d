/*
 * Counts starts and stops of the interaction layer, and wraps grid and picking calls as functions
 * returning an outcome. Only the first start and the last stop reach the underlying libraries;
 * calls in between just move use_count. Each wrapper does its work between API_BEGIN and API_END,
 * which supply the result it returns, and hands other results back through reference arguments.
 * The grid wrappers use their grid pointer unchecked, so it must not be null.
 */
#include "viewkit/gi/graphic_interaction.h"

#include "intersct/interface/intersectors.h"
#include "kernel/geomhusk/pick_ray.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/tesskit/faceter_life.h"
#include "renderkit/intrface/render_start.h"
#include "viewkit/input/input_events.h"
#include "viewkit/input/position_mapper.h"
#include "viewkit/pick/pick_functions.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/rubberband/rubberband.h"
#include "viewkit/view/viewport_manager.h"

namespace {

int use_count = 0;
// Only ever ANDed: a dependency that failed once fails every later first start.
int stored_result = 1;

}  // namespace

// A nested start repeats the stored result without starting anything. The count rises even when a
// library fails, so a failed start needs its stop too.
int initialize_graphic_interaction() {
    if (use_count++ != 0)
        return stored_result;
    // Each result is taken into its own variable, so all four libraries are started even if an
    // early one fails. The bitwise AND needs bit 0 set in every result.
    int const rendering = initialize_rendering();
    int const faceter = initialize_faceter();
    int const intersectors = initialize_intersectors();
    int const kernel = initialize_kernel();
    stored_result &= rendering & faceter & intersectors & kernel;
    return stored_result;
}

// Two starts need two stops: the first takes the count from 2 to 1 and returns 1 without clearing
// anything. A stop at count 0 returns 0 and leaves the count alone, so it cannot go negative.
int terminate_graphic_interaction() {
    if (use_count == 0)
        return 0;
    if (--use_count > 0)
        return 1;
    // Handlers, rubberband drivers, mappers, views and the grid's display item are dropped while
    // the libraries are still running; the kernel is stopped last.
    clear_input_event_handlers();
    rb_clear_drivers(1);
    clear_position_mappers();
    delete_all_views();
    // The global grid object itself survives with its settings; only its display item is deleted,
    // so a later start can show it again.
    get_global_grid()->display(0);
    int const rendering = terminate_rendering();
    int const faceter = terminate_faceter();
    int const intersectors = terminate_intersectors();
    int const kernel = terminate_kernel();
    return 1 & rendering & faceter & intersectors & kernel;
}

// Turns a 0 into an error raised inside the API block. The use count has gone up by then, so the
// caller still owes a terminate call.
outcome api_initialize_graphic_interaction() {
    API_BEGIN
        if (!initialize_graphic_interaction())
            sys_error(API_FAILED);
    API_END
    return result;
}

// Fails both for a stop without a start and when one of the libraries reports 0 on the last stop.
outcome api_terminate_graphic_interaction() {
    API_BEGIN
        if (!terminate_graphic_interaction())
            sys_error(API_FAILED);
    API_END
    return result;
}

// ---- grids

outcome api_gi_get_grid_display_method(input_grid const *grid, grid_display_method &method) {
    API_BEGIN
        method = grid->get_display_method();
    API_END
    return result;
}

outcome api_gi_get_grid_snap(input_grid const *grid, int &active) {
    API_BEGIN
        active = grid->is_snap_active();
    API_END
    return result;
}

outcome api_gi_get_grid_display_intervals(input_grid const *grid, int &x, int &y) {
    // These are counts of snap intervals, not lengths: a count of 10 over an interval of 0.5 puts
    // a grid line every 5 units.
    API_BEGIN
        x = grid->get_x_display_interval();
        y = grid->get_y_display_interval();
    API_END
    return result;
}

outcome api_gi_get_grid_snap_intervals(input_grid const *grid, double &x, double &y, double &z) {
    API_BEGIN
        x = grid->get_x_interval();
        y = grid->get_y_interval();
        z = grid->get_z_interval();
    API_END
    return result;
}

outcome api_gi_get_grid_display(input_grid const *grid, int &shown) {
    API_BEGIN
        shown = grid->is_displayed();
    API_END
    return result;
}

outcome api_gi_display_grid(input_grid *grid, int on) {
    // Turning on a grid already shown makes no second display item, and turning off one not shown
    // does nothing.
    API_BEGIN
        grid->display(on);
    API_END
    return result;
}

outcome api_gi_set_grid_display_method(input_grid *grid, grid_display_method method) {
    // A grid that is on display is erased and shown again by this call, so the caller need not
    // refresh it.
    API_BEGIN
        grid->set_display_method(method);
    API_END
    return result;
}

outcome api_gi_activate_grid_snap(input_grid *grid, int active) {
    API_BEGIN
        grid->activate_snap(active);
    API_END
    return result;
}

outcome api_gi_set_grid_display_intervals(input_grid *grid, int x, int y) {
    API_BEGIN
        grid->set_display_interval(x, y);
    API_END
    return result;
}

outcome api_gi_set_grid_snap_intervals(input_grid *grid, double x, double y, double z) {
    // Negative values also fall below the limit: -2 and 1e-7 both become 0, while 0.5 is kept. z
    // is passed on unchanged.
    API_BEGIN
        grid->set_interval(x < 1e-6 ? 0 : x, y < 1e-6 ? 0 : y, z);
    API_END
    return result;
}

// ---- picking

outcome api_gi_get_pick_aperture(int &width, int &height) {
    API_BEGIN
        get_pick_aperture(width, height);
    API_END
    return result;
}

outcome api_gi_set_pick_aperture(int width, int height) {
    API_BEGIN
        set_pick_aperture(width, height);
    API_END
    return result;
}

outcome api_gi_pick_ray(pick_event const &event, pick_ray &ray) {
    API_BEGIN
        ray = get_pick_ray(event, 0);
    API_END
    return result;
}

outcome api_gi_pick_screen_position(pick_event const &event, position const *plane_point,
                                    vector const *plane_normal, position &pos) {
    API_BEGIN
        pos = pick_screen_position(event, plane_point, plane_normal).point();
    API_END
    return result;
}

outcome api_gi_pick_entity(pick_event const &event, entity_filter *filter, int level, ENTITY_LIST const *list,
                           ENTITY *&entity) {
    API_BEGIN
        entity = pick_entity_with_ray(event, filter, level, list).entity();
    API_END
    return result;
}

outcome api_gi_pick_edge(pick_event const &event, entity_filter *filter, ENTITY_LIST const *list, EDGE *&edge) {
    // The hit comes back as a plain ENTITY, so its type is tested before the downcast; anything
    // that is not an edge gives a null edge.
    API_BEGIN
        ENTITY *e = pick_edge_with_ray(event, filter, list).entity();
        edge = is_EDGE(e) ? static_cast<EDGE *>(e) : nullptr;
    API_END
    return result;
}

outcome api_gi_pick_vertex(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *list, VERTEX *&vertex) {
    // Takes a ready ray instead of an event; api_gi_pick_ray makes one from an event.
    API_BEGIN
        vertex = pick_vertex(ray, filter, list);
    API_END
    return result;
}

outcome api_gi_pick_faces(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *candidates,
                          ENTITY_LIST &faces) {
    // With no candidates, faces is left as the caller passed it and no error is raised here.
    API_BEGIN
        // A missing candidate list is a caller error: nothing to fire at.
        if (candidates != nullptr)
            pick_solid_faces(ray, *candidates, filter, faces);
    API_END
    return result;
}

outcome api_gi_pick_in_region(pick_event const &corner1, pick_event const &corner2, entity_filter *filter,
                              ENTITY_LIST const *, ENTITY_LIST &picked) {
    API_BEGIN
        pick_in_region(corner1, corner2, filter, picked);
    API_END
    return result;
}

outcome api_gi_pick_chain(EDGE const *first, EDGE const *last, ENTITY_LIST const *candidates, ENTITY_LIST &chain) {
    API_BEGIN
        pick_chain(first, last, candidates, chain);
    API_END
    return result;
}
