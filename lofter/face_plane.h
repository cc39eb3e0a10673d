#pragma once
// Planar faces bounded by two sections and two side curves, any of them collapsed to a point,
// and the check that rejects skin and loft surfaces whose u and v directions run parallel.
// The first and last section run the same way; the start curve joins their starts, the end
// curve their ends. A collapsed side (start_collapsed, end_collapsed) has no edge; a collapsed
// section (first_collapsed, last_collapsed) is a point and gives no edges.

class COEDGE;
class FACE;
class WIRE;
class curve;
class plane;
class surface;

// The loop runs along the first wire (copies of its coedges), the end side, the last wire
// backwards (copies, senses opposite), the start side backwards. The input wires are not
// changed. The face is FORWARD on the plane unless its measured area is negative.
FACE *zk_make_face_plane(plane const &pl, WIRE const &first_wire, WIRE const &last_wire, curve const &start_curve,
                         curve const &end_curve, int start_collapsed, int end_collapsed, int first_collapsed,
                         int last_collapsed);
// The same with one edge on each section curve (between the ends of its parameter range).
FACE *zk_make_face_plane(plane const &pl, curve const &first_curve, curve const &last_curve,
                         curve const &start_curve, curve const &end_curve, int start_collapsed, int end_collapsed,
                         int first_collapsed, int last_collapsed);

// The coedge copy of the skinning library, traced under "skin".
void zk_copy_coedge_to_coedge(COEDGE *&to, COEDGE *from);

// 1 when the surface's unit u and v directions are parallel (or opposite) where they come
// closest to it; a minimisation that wanders off counts as a good surface (0).
int check_for_bad_surface_u_v(surface *s);

class law;
class complex_number;
// The start of that minimisation: the smallest value of m over the points (j / 4, i / 4),
// i and then j from 0 to 4, the first of equal values kept.
complex_number bad_surface_start(law *m);
