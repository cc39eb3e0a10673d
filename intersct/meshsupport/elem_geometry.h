#pragma once
// What the element intersections ask of a flat triangle: its plane, the planes through its
// sides, where a point lies on it, and whether a direction at its boundary points into it.
// Side j runs from node j to node j + 1 (side 2 back to node 0).

#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class ELEM2D;
class NODE;

// Raises UNKNOWN_ELEMENT for an element that is not a triangle.
void check_tri3_element(ELEM2D const *e);
// The "element" module at details or above, with a debug file to write to.
bool element_details();

position elem_corner(ELEM2D const *e, int i);
// Through node 0 with the element's normal.
plane elem_plane(ELEM2D const *e);
// Through the side's first node, its normal out of the triangle (for nodes counter-clockwise
// about the element normal).
plane elem_side_plane(ELEM2D const *e, int side);

// The first node within resabs of p, or null.
NODE *point_at_elem_node(ELEM2D const *e, position const &p);
// Whether p lies strictly between the ends of a side (within resabs of its line), with the
// side's nodes.
bool point_on_elem_side(ELEM2D const *e, position const &p, NODE *&a, NODE *&b);
// The element's own test on its parameters of p.
bool point_in_elem(ELEM2D const *e, position const &p);

// Whether d, at the node, points strictly into the corner between its two sides.
bool dir_into_elem_corner(ELEM2D const *e, NODE *n, unit_vector const &d);
// Whether d, on the side a-b, does not point straight out of the element across it.
bool dir_into_elem_side(ELEM2D const *e, NODE *a, NODE *b, unit_vector const &d);
