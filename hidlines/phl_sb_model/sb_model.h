#pragma once
// Sub-loops and sub-faces of one face, the current face: the rings of co-sub-edges closed into
// sub-loops, their parameter boxes, winding kinds and senses towards the eye, grouped into
// sub-faces.

class COSEDGE;
class HFACE;
class SFACE;
class SLOOP;
class par_box;

// 1 when done, 0 when interrupted or when the loops or their parameters cannot be made.
int create_the_sfaces(int (*interrupt)(), HFACE *face, COSEDGE *first);
int create_sloops(COSEDGE *first, int &count);
int available_loop(COSEDGE *cosedge, int limit);
int get_parameter_of_sloops();
int create_sfaces();
int attach_sloop_to_sface(SLOOP *sloop, int index);
int combine_the_both_axis_boxes(SFACE *sface, SLOOP *sloop, par_box &box, int kind);
int write_sfaces();
