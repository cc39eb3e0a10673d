#pragma once
// The direction from a coedge into its face, and the radial order of the coedges about an
// edge: where more than two faces meet at an edge, walking its partner list turns about the
// edge in one sense.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class EDGE;

// The unit vector tangent to the coedge's face, perpendicular to the coedge, pointing into
// the face. t is a curve parameter, pos the curve's point there, dir the edge's direction
// there; each may be NULL_REF and is then worked out (t from pos, else the middle of the
// edge). The coedge must lie in a loop of a face with a surface, its edge must have a curve.
unit_vector into_face(COEDGE const *coedge, double const &t, position const &pos, unit_vector const &dir);

// Puts the partner list of the edge in radial order about it, starting from its coedge.
// Nothing happens with fewer than three coedges, or when any of them is not in a loop of a
// face with a surface. Run it inside a board: it changes partners through their setters.
void sort_coedges(EDGE *edge);

// "coedge_sort": at 30 sort_coedges traces what it does.
extern module_debug coedge_sort_module_header;

// Composite curves and mesh surfaces join later through these. The first is called with the
// edge whose curve is about to be evaluated: a composite curve is to evaluate from side 1.
// The second is called with a coedge and a curve parameter before its face's normal is
// taken: a mesh surface is to be set to the coedge's neighbourhood there. Null: nothing to do.
// Each setter answers the previous hook.
typedef void (*radial_curve_side_hook)(EDGE *edge);
typedef void (*radial_surface_neighborhood_hook)(COEDGE *coedge, double t);
radial_curve_side_hook set_radial_curve_side_hook(radial_curve_side_hook hook);
radial_surface_neighborhood_hook set_radial_surface_neighborhood_hook(radial_surface_neighborhood_hook hook);
