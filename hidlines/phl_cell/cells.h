#pragma once
// The cell grid of the view plane: at most 128 x 128 cells over the projected boxes of the
// sub-edges of one region (or of all), in which nodes, sub-edges and mini-edges are filed so
// that only items sharing a cell are compared. One grid at a time for the process.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/par_box.h"

class MEDGE;
class PCELL;
class HREGION;
class SEDGE;

// A null region: all sub-edges. Answers 1.
int create_cells(HREGION *region);
// The nodes of the region and of those behind it; 1.
int put_nodes_in_cells(HREGION *region);
int put_sedge_in_cells(SEDGE *sedge);
int put_medge_in_cells(MEDGE *medge);
int delete_sedges_in_cells();
int delete_medges_in_cells();
// Frees the cells and uncounts them.
void delete_list_of_cells();
// Clamped to the grid: a point outside falls in the nearest border cell.
int get_row_and_line_of_xy(par_pos xy, int &column, int &row);
int get_row_and_line_of_xy_box(par_box &box, int &c0, int &r0, int &c1, int &r1);
PCELL *get_cell_with_row_and_line(int column, int row);
PCELL *first_cell_of_list();
// One past the last cell.
PCELL *last_cell_of_list();
// The grid as made: its box and number of columns and rows.
par_box const &cell_box();
int cells_in_x();
int cells_in_y();

// An index along one axis: the whole part of offset / size, clamped to [0, n - 1] before it
// is converted, so that huge or infinite offsets cannot overflow; 0 when the size is not
// positive.
int phl_grid_index(double offset, double size, int n);
