#pragma once
// The region grid of view space: the box of the whole model cut into nx x ny x nz boxes (x, y
// in the view plane, z the depth growing towards the eye), with the nodes, sub-edges and
// sub-faces each touches, so that the visibility of lines works region by region.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/par_box.h"

class ENODE;
class HREGION;
class SEDGE;

// The number of regions made; 0 without sub-edges.
int create_regions();
int number_of_regions();
HREGION *region_with_number(int n);
// Null outside the grid.
HREGION *region_with_coordinates(int x, int y, int z);
// Clamped to the grid; an axis of size 0 gives index 0.
void coordinates_of_region_with_point(par_pos xy, double z, int &x, int &y, int &iz);
void put_node_in_region(ENODE *node);
int put_sedge_in_regions(SEDGE *sedge);
// Frees the grid, uncounts it and sets the count to 0.
void delete_regions();
// Stores the factor the resolution grows against (250 at load); 1.
int set_region_factor(int f);
int get_region_factor();
// The grid as made.
void region_counts(int &nx, int &ny, int &nz);
par_box const &region_box();
interval const &region_depth();
