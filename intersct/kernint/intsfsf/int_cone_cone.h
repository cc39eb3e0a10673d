#pragma once
// Two cones (cylinders included; flat ones are planes). Each cone's silhouette seen from the
// other's apex counts 0, 1 or 2 lines as that apex lies inside, on or outside the cone; the
// pair of counts chooses the case. Closed forms give common generators and coaxial conics;
// the rest is fitted through generator points.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class cone;
class curve_surf_int;
class straight;
class surface;

// The records after the box split; index 0 describes the first cone.
surf_surf_int *int_cone_cone(cone const &first, cone const &second, box const &region = NULL_REF);

// The cases, named after the silhouette counts. They read the silhouette lists, never free
// them; the 10 case ignores its list and the 21 case the second.
surf_surf_int *int_cone_cone_00(cone const &K1, cone const &K2, box const &region);
surf_surf_int *int_cone_cone_10(cone const &K1, cone const &K2, surf_surf_int *sils, box const &region);
surf_surf_int *int_cone_cone_20(cone const &K1, cone const &K2, surf_surf_int *sils, box const &region);
surf_surf_int *int_cone_cone_21(cone const &K1, cone const &K2, surf_surf_int *sils1, surf_surf_int *sils2,
                                box const &region);
// Each apex on the other cone: the common generator, then the rest.
surf_surf_int *int_cone_cone_11(cone const &K1, cone const &K2, surf_surf_int *sils1, surf_surf_int *sils2,
                                box const &region);
// Each apex outside the other cone.
surf_surf_int *int_cone_cone_22(cone const &K1, cone const &K2, surf_surf_int *sils1, surf_surf_int *sils2,
                                box const &region);

// Common apex (apex given) or parallel cylinders (null): every common generator is a line.
surf_surf_int *int_cone_cone_lines(cone const &K1, cone const &K2, position const *apex, box const &region);
// Coaxial cones: the one conic across the axis, or none for parallel radius profiles.
surf_surf_int *int_cone_cone_plane_conic(cone const &K1, cone const &K2);
// The apex of K1 in the nappe of K2.
surf_surf_int *int_cone_cone_enclosed(cone const &K1, cone const &K2, box const &region);

// The constructions of the 22 case; they read the crossing lists, never free them.
surf_surf_int *int_cone_cone_hyperbola(cone const &KA, surface const &KB, box const &region);
surf_surf_int *int_cone_cone_double_rings(cone const &KA, surface const &KB, curve_surf_int *XA, curve_surf_int *XB,
                                          box const &region);
surf_surf_int *int_cone_cone_saddle(cone const &KA, cone const &KB, curve_surf_int *XA, curve_surf_int *XB,
                                    box const &region);
surf_surf_int *int_cone_cone_figure_eight(cone const &KA, cone const &KB, straight const &tA, straight const &tB,
                                          curve_surf_int *X, box const &region);
surf_surf_int *int_cone_cone_rings(cone const &KA, cone const &KB, straight const &a1, straight const &a2,
                                   straight const &b1, straight const &b2, box const &region);
// The directions of the intersection where the cones touch at P (gA, gB their generators
// there): the count found, 0 to 2.
int Get_tangency_directions(position const &P, cone const &KA, cone const &KB, vector const &gA, vector const &gB,
                            vector &D1, vector &D2);

void int_cone_cone_anchor();
