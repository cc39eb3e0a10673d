#pragma once
// Parameter lines of a surface as intersection records, for splitting faces along the seams
// of their surfaces.

#include "kernel/kernutil/vector/box.h"

class surf_surf_int;
class surface;

// The line along which u varies at v (zk_surface_u_param_line) or v varies at u
// (zk_surface_v_param_line), appended to the end of the list as a record whose first
// parameter curve is the line's; unless the surface is periodic along the line, with terms at
// the ends of the range the box allows. aux (the auxiliary surface) becomes null: trimming
// then uses the line's cross surface. A surface without a line there (a cone's apex) leaves
// the list and aux as they were.
void zk_surface_u_param_line(surface const &sf, double v, box const &region, surf_surf_int *&list, surface *&aux);
void zk_surface_v_param_line(surface const &sf, double u, box const &region, surf_surf_int *&list, surface *&aux);
