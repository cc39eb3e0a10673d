#pragma once
// Starting and stopping the graphic interaction library, counted: the first start starts the
// libraries it rests on, the last stop clears the interaction state and stops them. The
// api_gi_ functions over picking, the pick aperture and grids.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "viewkit/grid/input_grid.h"
#include "viewkit/pick/pick_event.h"

class ENTITY;
class ENTITY_LIST;
class EDGE;
class VERTEX;
class entity_filter;
class pick_ray;

// 1 when every library started (now or at the first start), else 0.
int initialize_graphic_interaction();
// 0 without a matching start.
int terminate_graphic_interaction();
outcome api_initialize_graphic_interaction();
outcome api_terminate_graphic_interaction();

outcome api_gi_get_grid_display_method(input_grid const *grid, grid_display_method &method);
outcome api_gi_get_grid_snap(input_grid const *grid, int &active);
outcome api_gi_get_grid_display_intervals(input_grid const *grid, int &x, int &y);
outcome api_gi_get_grid_snap_intervals(input_grid const *grid, double &x, double &y, double &z);
outcome api_gi_get_grid_display(input_grid const *grid, int &shown);
outcome api_gi_display_grid(input_grid *grid, int on);
outcome api_gi_set_grid_display_method(input_grid *grid, grid_display_method method);
outcome api_gi_activate_grid_snap(input_grid *grid, int active);
outcome api_gi_set_grid_display_intervals(input_grid *grid, int x, int y);
// x and y below 1e-6 become 0: no snapping along them.
outcome api_gi_set_grid_snap_intervals(input_grid *grid, double x, double y, double z);
outcome api_gi_get_pick_aperture(int &width, int &height);
outcome api_gi_set_pick_aperture(int width, int height);
outcome api_gi_pick_ray(pick_event const &event, pick_ray &ray);
outcome api_gi_pick_screen_position(pick_event const &event, position const *plane_point,
                                    vector const *plane_normal, position &pos);
outcome api_gi_pick_entity(pick_event const &event, entity_filter *filter, int level, ENTITY_LIST const *list,
                           ENTITY *&entity);
outcome api_gi_pick_edge(pick_event const &event, entity_filter *filter, ENTITY_LIST const *list, EDGE *&edge);
outcome api_gi_pick_vertex(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *list, VERTEX *&vertex);
outcome api_gi_pick_faces(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *candidates,
                          ENTITY_LIST &faces);
outcome api_gi_pick_in_region(pick_event const &corner1, pick_event const &corner2, entity_filter *filter,
                              ENTITY_LIST const *list, ENTITY_LIST &picked);
outcome api_gi_pick_chain(EDGE const *first, EDGE const *last, ENTITY_LIST const *candidates, ENTITY_LIST &chain);
