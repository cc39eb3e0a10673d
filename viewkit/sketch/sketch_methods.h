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

// The polygon's outline, closed by its first point again.
DL_polyline *construct_facet(indexed_polygon *polygon, transf const &t);
// A normal arrow at the polygon's centre; null for fewer than three vertices or when the first
// two lie in line with the centre.
DL_arrow *construct_facet_norm(indexed_polygon *polygon, transf const &t);
