#pragma once
// Constant-radius rounds of straight edges between planar faces.
//
// api_fix_blends takes the listed edges that carry an ATTRIB_CONST_ROUND (other entries are
// left) and replaces each by a cylinder face of the attribute's radius tangent to both faces:
// two spring edges (lines on the two supports), two cap edges (the cylinder's ellipse arcs on
// the faces at the edge's ends), the edge's end vertices replaced by the spring points on the
// neighbouring edges, which are shortened. A convex edge is rounded off, a concave one filled.
// The blend face gets an ATTRIB_BLEND_FACE, each support an ATTRIB_BLEND_SUPPORT naming it;
// the edge and its attribute go.
//
// Every edge is checked before anything changes; a refusal raises the blending module's error
// (the outcome fails, the model is as it was):
//   RK_NOT_TWO_FACES  the edge is not between two faces of its body;
//   RK_CLOSED_EDGE, RK_NOT_STRAIGHT, RK_CURVED_SUPPORT (a face at the edge is not planar),
//   RK_SMOOTH_EDGE (the faces are tangent or coplanar), RK_BAD_RADIUS;
//   RK_OPEN_VERTEX, RK_VERTEX_BLEND (an end vertex of four or more edges, or shared with
//   another listed edge), RK_END_FACE_CURVED, RK_END_EDGE_CURVED, RK_END_FACE_ALONG (the face
//   at an end is parallel to the edge);
//   RK_RADIUS_TOO_BIG  a spring point falls outside its neighbouring edge (the spring line
//   would leave its face).

#include "kernel/kernapi/api/outcome.h"

class ENTITY_LIST;

outcome api_fix_blends(ENTITY_LIST &edges);
