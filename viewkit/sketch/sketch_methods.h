#pragma once
// The "sketch" method of the entity classes: an entity into a display-list tree that follows
// its topology.

#include "viewkit/color/rgb_color.h"

class ENTITY;
class DL_entity;
class transf;

// The display-list entity of the entity (null when none is made or the sketch fails).
DL_entity *sketch_entity(ENTITY *entity, rgb_color color, transf const *t);
// The entity's ATTRIB_RGB colour, else its ATTRIB_COL colour (inherited 0), else the fallback
// (inherited 1).
rgb_color find_colour(ENTITY *entity, rgb_color fallback, int &inherited);

class indexed_polygon;
class DL_polyline;
class DL_arrow;
class DL_parent;
class FACE;
class EDGE;
class CURVE;
class view3d;

// Where the sketching of mesh surfaces leaves its items; emptied after each mesh face.
DL_parent &get_part_display_list();
// A normal arrow at a point of the face, a third of its box diagonal long.
DL_arrow *construct_face_norm(FACE *face, transf const &t);
// nu u and nv v isolines of the face as polylines under parent.
void sketch_face_isolines(FACE *face, transf const &t, int nu, int nv, DL_parent *parent);
// Straight into a view, without a display list.
void temp_sketch_edge(EDGE *edge, rgb_color const &color, view3d *view);
void temp_sketch_curve(CURVE *c, double t0, double t1, transf const *t, view3d *view);

// The polygon's outline, closed by its first point again.
DL_polyline *construct_facet(indexed_polygon *polygon, transf const &t);
// A normal arrow at the polygon's centre; null for fewer than three vertices or when the first
// two lie in line with the centre.
DL_arrow *construct_facet_norm(indexed_polygon *polygon, transf const &t);
