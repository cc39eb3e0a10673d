/*
 * Measures the box and depth range of the sub-edges, picks a resolution from the face count and
 * files nodes, sub-edges and sub-faces in the resulting array of regions. One grid exists at a
 * time, in file-level state that the lookups and the put functions share. The sizes, origin and
 * array must therefore be set before anything is filed.
 */
#include "hidlines/phl_region/regions.h"

#include <math.h>

#include "hidlines/phl_cell/cells.h"
#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_memory.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The amount reported to the memory count for each region, on making and on freeing alike; the
// allocation itself doesn't use it.
constexpr unsigned region_bytes = 12;

par_box box;
interval depth;
constinit int nx = 0;
constinit int ny = 0;
constinit int nz = 0;
constinit int count = 0;
constinit double dx = 0;
constinit double dy = 0;
constinit double dz = 0;
constinit HREGION *regions = nullptr;
constinit int factor = 250;

bool level(unsigned n) { return phl_region_module_header.level >= n; }

double length_of(interval const &i) { return i.empty() ? 0.0 : i.length(); }

int whole_at_least_one(double v) {
    // Written as a negation so that a NaN gives 1 too; the cap below keeps the cast within int.
    if (!(v >= 1.0))
        return 1;
    return v > 1e6 ? 1000000 : (int)floor(v);
}

void put_nodes_in_regions() {
    for (ENODE *n = first_node_of_list(); n; n = n->next)
        for (SEDGE_TO_NODE *e = n->sedges; e; e = e->next)
            if (e->sedge && e->sedge->state == 0) {
                put_node_in_region(n);
                // One sub-edge of state 0 is enough; going on would file the node again for each
                // further one.
                break;
            }
}

void put_sedges_in_regions() {
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        put_sedge_in_regions(s);
}

void put_sfaces_in_regions() {
    for (SFACE *f = first_sface_of_list(); f; f = f->next) {
        if (!f->sloop || f->sense == 0 || !f->hface || f->hface->state == 1)
            continue;
        int x0, y0, z0, x1, y1, z1;
        coordinates_of_region_with_point(f->xy_box.low(), f->z_int.start_pt(), x0, y0, z0);
        coordinates_of_region_with_point(f->xy_box.high(), f->z_int.end_pt(), x1, y1, z1);
        // Only the layer of its nearest depth: the nodes behind it reach it from there.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                new SFACE_OF_REGION(region_with_coordinates(x, y, z1), f);
    }
}

}  // namespace

// Inverts the index of region_with_coordinates: with nx = 3 and ny = 2, region 10 gives z = 1, y =
// 1, x = 1. It works from the address, so the object must be an element of the current array.
void HREGION::coordinates(int &x, int &y, int &z) const {
    int const i = (int)(this - regions);
    int const layer = nx * ny;
    z = layer ? i / layer : 0;
    y = nx ? (i - z * layer) / nx : 0;
    x = i - z * layer - y * nx;
}

int create_regions() {
    delete_regions();
    box = par_box();
    depth = interval();
    if (first_sedge_of_list() == nullptr)
        return 0;
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        box |= s->xy_box;
        depth |= s->z_int;
    }
    double const X = length_of(box.u_range()), Y = length_of(box.v_range()), Z = length_of(depth);
    // Adding resabs keeps M above zero when all sub-edges lie in one point, since M divides below.
    double const M = fmax(X, fmax(Y, Z)) + resabs;
    // The floor of 0.1 keeps a flat model's product from vanishing, which would drive r to 6
    // whatever the face count.
    double const fx = fmax(X / M, 0.1), fy = fmax(Y / M, 0.1), fz = fmax(Z / M, 0.1);
    int r = 2;
    double const faces = number_of_hfaces();
    // For a cube and factor 250, r becomes 3 at about 2000 faces and 4 at about 6750.
    while (r < 6 && faces >= (double)r * r * r * fx * fy * fz * factor)
        ++r;
    // M exceeds the longest side by resabs, so rounding down gives sides 100, 40 and 10 with r = 3
    // a grid of 2 x 1 x 1.
    nx = whole_at_least_one(r * X / M);
    ny = whole_at_least_one(r * Y / M);
    nz = whole_at_least_one(r * Z / M);
    if (level(30))
        obri_printf(" Number of regions:  %d %d %d \n", nx, ny, nz);
    dx = X / nx;
    dy = Y / ny;
    dz = Z / nz;
    count = nx * ny * nz;
    regions = new HREGION[count];
    // The lists must start null, as the entry constructors test the head.
    for (int i = 0; i < count; ++i)
        regions[i] = HREGION{nullptr, nullptr, nullptr};
    more_memory(region_bytes * (unsigned)count);
    put_nodes_in_regions();
    put_sedges_in_regions();
    put_sfaces_in_regions();
    return count;
}

int number_of_regions() { return count; }

HREGION *region_with_number(int n) { return regions && n >= 0 && n < count ? regions + n : nullptr; }

HREGION *region_with_coordinates(int x, int y, int z) {
    if (!regions || x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz)
        return nullptr;
    return regions + z * nx * ny + y * nx + x;
}

void coordinates_of_region_with_point(par_pos xy, double z, int &x, int &y, int &iz) {
    x = phl_grid_index(xy.u - box.u_range().start_pt(), dx, nx);
    y = phl_grid_index(xy.v - box.v_range().start_pt(), dy, ny);
    iz = phl_grid_index(z - depth.start_pt(), dz, nz);
}

void put_node_in_region(ENODE *node) {
    if (!regions)
        return;
    double z = 0;
    par_pos const xy = par_pos_on_projection_plane(node->position, z);
    int x, y, iz;
    coordinates_of_region_with_point(xy, z, x, y, iz);
    new NODE_OF_REGION(region_with_coordinates(x, y, iz), node);
}

// Files the sub-edge in every region its box and depth range span, even those the line itself
// misses. A second call would file it twice.
int put_sedge_in_regions(SEDGE *sedge) {
    if (!regions)
        return 1;
    int x0, y0, z0, x1, y1, z1;
    coordinates_of_region_with_point(sedge->xy_box.low(), sedge->z_int.start_pt(), x0, y0, z0);
    coordinates_of_region_with_point(sedge->xy_box.high(), sedge->z_int.end_pt(), x1, y1, z1);
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                new SEDGE_OF_REGION(region_with_coordinates(x, y, z), sedge);
    return 1;
}

void delete_regions() {
    if (regions) {
        delete[] regions;
        // Needs the old count, so it comes before the reset.
        less_memory((int)(region_bytes * (unsigned)count));
    }
    regions = nullptr;
    count = 0;
    nx = ny = nz = 0;
}

// An existing grid keeps its resolution; the next create_regions uses the new factor.
int set_region_factor(int f) {
    factor = f;
    return 1;
}
int get_region_factor() { return factor; }

void region_counts(int &x, int &y, int &z) {
    x = nx;
    y = ny;
    z = nz;
}
par_box const &region_box() { return box; }
interval const &region_depth() { return depth; }
