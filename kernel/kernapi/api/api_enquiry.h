#pragma once
// The api functions of enquiries on topology and geometry. All but the box run in the plain
// frame: they change nothing.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class EDGE;
class ENTITY;
class ENTITY_LIST;
class WCS;

// NOT_A_CURVE of "kernel/geomhusk", the positions untouched, for an edge without a curve.
outcome api_get_curve_ends(EDGE *edge, position &start, position &end);
// NOT_AN_ELLIPSE of "kernel/geomhusk" for an edge whose curve is not an ellipse.
outcome api_get_ellipse_parameters(EDGE *edge, position &centre, unit_vector &normal, vector &major_axis,
                                   double &radius_ratio, double &start, double &end);

outcome api_get_lumps(ENTITY *e, ENTITY_LIST &list);
outcome api_get_shells(ENTITY *e, ENTITY_LIST &list);
outcome api_get_faces(ENTITY *e, ENTITY_LIST &list);
outcome api_get_loops(ENTITY *e, ENTITY_LIST &list);
outcome api_get_coedges(ENTITY *e, ENTITY_LIST &list);
outcome api_get_edges(ENTITY *e, ENTITY_LIST &list);
outcome api_get_vertices(ENTITY *e, ENTITY_LIST &list);
outcome api_get_owner(ENTITY *e, ENTITY *&owner);

// In the full frame (boxes are cached through history); NOT_VALID_ENTITY of
// "kernel/geomhusk" when nothing listed has a box.
outcome api_get_entity_box(ENTITY_LIST const &list, WCS *wcs, position &low, position &high);
