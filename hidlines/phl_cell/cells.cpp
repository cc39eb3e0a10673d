/*
 * Lays a grid over the projected boxes of sub-edges and files nodes, sub-edges and mini-edges in
 * the cells they fall in or cover. create_cells comes first: it sets the box, counts and cell
 * sizes that the lookups read, and the put functions do nothing without a grid. Positions become
 * indices through phl_grid_index, whose clamping keeps them inside the array. All this state is
 * file-level, so a new grid replaces the old one.
 */
#include "hidlines/phl_cell/cells.h"

#include <math.h>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_memory.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "hidlines/phl_region/regions.h"

namespace {

constexpr int max_cells = 128;
// Bytes tallied per cell, a fixed figure rather than sizeof(PCELL); creation and deletion must use
// the same one for the memory count to cancel.
constexpr unsigned cell_bytes = 12;

par_box box;
constinit int nx = 0;
constinit int ny = 0;
constinit double dx = 0;
constinit double dy = 0;
constinit PCELL *cells = nullptr;

bool level(unsigned n) { return phl_cell_module_header.level >= n; }

// The whole part of extent / size, at least 1 and at most 128; one when the size is tiny.
int cells_along(double extent, double size) {
    // Negated so that a NaN size also gives one cell.
    if (!(size >= 0.001))
        return 1;
    double const n = floor(extent / size);
    if (!(n >= 1.0))
        return 1;
    // Compared as a double, so a quotient too large for int is never cast. An extent of 10 over a
    // size of 3 gives 3 cells.
    return n > max_cells ? max_cells : (int)n;
}

}  // namespace

int phl_grid_index(double offset, double size, int n) {
    if (!(size > 0.0) || n <= 1 || !(offset >= 0.0))
        return 0;
    // Compared before dividing: a huge offset over a tiny size would overflow.
    if (offset >= size * (n - 1))
        return n - 1;
    // With size 2.5 and n 4, an offset of 6 is below 7.5 and gives 2, while 8 was already answered
    // with 3.
    return (int)floor(offset / size);
}

int create_cells(HREGION *region) {
    // Must precede any change to nx and ny, from which the old grid's byte count is taken.
    delete_list_of_cells();
    box = par_box();
    int n = 0;
    double su = 0, sv = 0;
    auto grow = [&](SEDGE const *s) {
        box |= s->xy_box;
        if (!s->xy_box.u_range().empty())
            su += s->xy_box.u_range().length();
        if (!s->xy_box.v_range().empty())
            sv += s->xy_box.v_range().length();
        // A sub-edge with an empty range adds no length but still counts, which lowers the
        // average.
        ++n;
    };
    if (region) {
        for (SEDGE_OF_REGION *e = region->sedges; e; e = e->next)
            grow(e->sedge);
    } else {
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
            grow(s);
    }
    if (n == 0) {
        // Without sub-edges, one huge cell takes whatever is filed.
        box = par_box(par_pos(-1e13, -1e13), par_pos(1e13, 1e13));
        nx = ny = 1;
    } else {
        // The wanted cell size is the mean sub-edge extent times the factor: 50 sub-edges
        // totalling 250 with factor 2 give 10, so a box 100 wide gets 10 columns.
        double const f = get_cell_factor();
        nx = cells_along(box.u_range().length(), f * su / n);
        ny = cells_along(box.v_range().length(), f * sv / n);
        if (level(30))
            obri_fprintf(debug_file_ptr, " %d cells in x   %d cells in y \n", nx, ny);
    }
    dx = box.u_range().length() / nx * (1 + resabs);
    dy = box.v_range().length() / ny * (1 + resabs);
    int const total = nx * ny;
    cells = new PCELL[total];
    for (int i = 0; i < total; ++i)
        cells[i] = PCELL{nullptr, nullptr, nullptr};
    more_memory(cell_bytes * (unsigned)total);
    return 1;
}

void delete_list_of_cells() {
    if (cells) {
        delete[] cells;
        less_memory((int)(cell_bytes * (unsigned)(nx * ny)));
    }
    cells = nullptr;
    nx = ny = 0;
}

int get_row_and_line_of_xy(par_pos xy, int &column, int &row) {
    column = phl_grid_index(xy.u - box.u_range().start_pt(), dx, nx);
    row = phl_grid_index(xy.v - box.v_range().start_pt(), dy, ny);
    return 1;
}

int get_row_and_line_of_xy_box(par_box &b, int &c0, int &r0, int &c1, int &r1) {
    get_row_and_line_of_xy(b.low(), c0, r0);
    get_row_and_line_of_xy(b.high(), c1, r1);
    return 1;
}

PCELL *get_cell_with_row_and_line(int column, int row) {
    if (!cells || column < 0 || row < 0 || column >= nx || row >= ny)
        return nullptr;
    // Cells are stored row by row: with nx 5, column 3 of row 2 is cell 13.
    return cells + row * nx + column;
}

PCELL *first_cell_of_list() { return cells; }
PCELL *last_cell_of_list() { return cells ? cells + nx * ny : nullptr; }
par_box const &cell_box() { return box; }
int cells_in_x() { return nx; }
int cells_in_y() { return ny; }

int put_sedge_in_cells(SEDGE *sedge) {
    if (!cells)
        return 1;
    int c0, r0, c1, r1;
    get_row_and_line_of_xy_box(sedge->xy_box, c0, r0, c1, r1);
    // Both ends are inclusive: columns 1 to 2 and rows 0 to 2 make six entries for one sub-edge.
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            new SEDGE_IN_PCELL(get_cell_with_row_and_line(c, r), sedge);
    return 1;
}

int put_medge_in_cells(MEDGE *medge) {
    if (!cells)
        return 1;
    par_box b = medge->xy_box();
    int c0, r0, c1, r1;
    get_row_and_line_of_xy_box(b, c0, r0, c1, r1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            new MEDGE_IN_PCELL(get_cell_with_row_and_line(c, r), medge);
    return 1;
}

int put_nodes_in_cells(HREGION *region) {
    if (!cells || !region)
        return 1;
    int x, y, z;
    region->coordinates(x, y, z);
    // Visits the regions at the same x and y from depth 0 through the region's own z, skipping
    // absent ones.
    for (int k = 0; k <= z; ++k) {
        HREGION *r = region_with_coordinates(x, y, k);
        if (!r)
            continue;
        for (NODE_OF_REGION *e = r->nodes; e; e = e->next) {
            int c, row;
            get_row_and_line_of_xy(par_pos_on_projection_plane(e->node->position), c, row);
            new NODE_IN_PCELL(get_cell_with_row_and_line(c, row), e->node);
        }
    }
    return 1;
}

int delete_sedges_in_cells() {
    // Resets only the sub-edge heads, so nodes and mini-edges stay filed; without a grid the null
    // first cell ends the loop at once.
    for (PCELL *c = first_cell_of_list(); c && c != last_cell_of_list(); ++c)
        c->sedges = nullptr;
    return 1;
}

int delete_medges_in_cells() {
    for (PCELL *c = first_cell_of_list(); c && c != last_cell_of_list(); ++c)
        c->medges = nullptr;
    return 1;
}
