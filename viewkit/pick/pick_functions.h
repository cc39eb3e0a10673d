#pragma once
// Picking by ray and by region: the cursor's ray from the view's camera, the model point under
// the cursor on a plane (snapped to the global grid), entities hit by the ray, the vertex
// nearest the ray, what lies in a rectangle, and chains of connected edges.

#include "kernel/geomhusk/pick_ray.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "viewkit/pick/pick_event.h"

class ENTITY;
class ENTITY_LIST;
class EDGE;
class VERTEX;
class entity_filter;

// Without a view the origin along (0, 0, 1).
pick_ray get_pick_ray(pick_event const &event, int from_eye);
position get_position_on_plane(int x, int y, view3d *view, position const &plane_point,
                               unit_vector const &plane_normal);
// The cursor's ray moved onto the plane (the active WCS's xy plane for null arguments), snapped
// in working coordinates when the global grid snaps.
pick_ray pick_screen_position(pick_event const &event, position const *plane_point, vector const *plane_normal);

// The list arguments are not used.
entity_with_ray pick_entity_with_ray(pick_event const &event, entity_filter *filter, int level,
                                     ENTITY_LIST const *list);
entity_with_ray pick_edge_with_ray(pick_event const &event, entity_filter *filter, ENTITY_LIST const *list);

// The vertex of the list's entities nearest the ray's line, the first found of equal ones.
VERTEX *pick_vertex(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *list);
position pick_closest_point_on_entity(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *list);

// Entities the ray hits, nearest first, added to result; a failed ray test is raised.
void pick_edges(pick_ray const &ray, ENTITY_LIST const &candidates, entity_filter *filter, ENTITY_LIST &result);
void pick_vertices(pick_ray const &ray, ENTITY_LIST const &candidates, entity_filter *filter, ENTITY_LIST &result);
void pick_solid_faces(pick_ray const &ray, ENTITY_LIST const &candidates, entity_filter *filter,
                      ENTITY_LIST &result);

// The top-level entities shown in the rectangle of the two corners (nothing across two views).
void pick_in_region(pick_event const &corner1, pick_event const &corner2, entity_filter *filter,
                    ENTITY_LIST &result);

// The chain of candidate curve edges from first to last (one closed loop for a single edge),
// added to result; answers the result's count.
int pick_chain(EDGE const *first, EDGE const *last, ENTITY_LIST const *candidates, ENTITY_LIST &result);
