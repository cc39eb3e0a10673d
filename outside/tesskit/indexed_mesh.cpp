/*
 * Builds a mesh from three arrays it owns: copied vertices, one flat run of pointers into them,
 * and polygons that each view a slice of that run. The constructor checks the input, allocates,
 * then fills. A mesh starts with one use, its creator's, and is deleted when the last use is given
 * back.
 */
#include "outside/tesskit/indexed_mesh.h"

#include <limits.h>
#include <stdint.h>

#include <new>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/tesskit/tesskit_errmod.h"

namespace {
constinit long long allocations = 0;

int check_input(int num_vertex, polygon_vertex const *vertices, int num_polygon, int const *sizes, int const *indices) {
    if (num_vertex < 0 || num_polygon < 0 || (num_vertex > 0 && vertices == nullptr) ||
        (num_polygon > 0 && sizes == nullptr))
        return TESS_BAD_MESH;
    long long corners = 0;
    for (int k = 0; k < num_polygon; ++k) {
        if (sizes[k] < 0)
            return TESS_BAD_MESH;
        corners += sizes[k];
        // Tested after each addition, so the sum never passes twice INT_MAX and cannot overflow 64
        // bits.
        if (corners > INT_MAX)
            return TESS_MESH_TOO_BIG;
    }
    if (corners > 0 && indices == nullptr)
        return TESS_BAD_MESH;
    // The sum of the sizes is the only length known for indices, so this scan has to follow the
    // summing.
    for (long long c = 0; c < corners; ++c)
        if (indices[c] < 0 || indices[c] >= num_vertex)
            return TESS_BAD_MESH;
    return 0;
}
}  // namespace

long long indexed_mesh_allocations() { return allocations; }

polygon_vertex::polygon_vertex() : position_(0.0, 0.0, 0.0), normal_(null_unitvec), uv_(0.0, 0.0) {}

polygon_vertex::polygon_vertex(position const &p, unit_vector const &normal, par_pos const &uv)
    : position_(p), normal_(normal), uv_(uv) {}

INDEXED_MESH::INDEXED_MESH(int num_vertex, polygon_vertex const *vertices, int num_polygon, int const *sizes,
                           int const *indices)
    : vertices_(nullptr), num_vertex_(0), corners_(nullptr), polygons_(nullptr), num_polygon_(0), use_count_(1) {
    // Everything is checked before anything is kept, the corner total in 64 bits. An error
    // that returns (debug level "error" at 40) leaves the mesh empty.
    int const fault = check_input(num_vertex, vertices, num_polygon, sizes, indices);
    if (fault != 0) {
        sys_error(fault);
        return;
    }
    long long corners = 0;
    for (int k = 0; k < num_polygon; ++k)
        corners += sizes[k];
    ++allocations;
    try {
        // At least one element is allocated, even for a count of zero.
        vertices_ = new polygon_vertex[num_vertex > 0 ? num_vertex : 1];
        corners_ = new polygon_vertex *[corners > 0 ? corners : 1];
        polygons_ = new indexed_polygon[num_polygon > 0 ? num_polygon : 1];
    } catch (std::bad_alloc const &) {
        // Arrays not reached yet are still null from the initialiser list, so deleting all three
        // works whichever allocation failed. The destructor does not run when a constructor
        // throws.
        delete[] vertices_;
        delete[] corners_;
        delete[] polygons_;
        throw;
    }
    for (int i = 0; i < num_vertex; ++i)
        vertices_[i] = vertices[i];
    for (long long c = 0; c < corners; ++c)
        corners_[c] = vertices_ + indices[c];
    long long at = 0;
    for (int k = 0; k < num_polygon; ++k) {
        // Sizes 3 and 4 give slices starting at 0 and 3, with at ending on 7.
        polygons_[k].corners_ = corners_ + at;
        polygons_[k].count_ = sizes[k];
        at += sizes[k];
    }
    num_vertex_ = num_vertex;
    num_polygon_ = num_polygon;
}

INDEXED_MESH::~INDEXED_MESH() {
    delete[] vertices_;
    delete[] corners_;
    delete[] polygons_;
}

int INDEXED_MESH::get_vertex_index(polygon_vertex const *v) const {
    // Compared as addresses: a pointer into another mesh is no element of this array.
    uintptr_t const p = reinterpret_cast<uintptr_t>(v), base = reinterpret_cast<uintptr_t>(vertices_);
    if (v == nullptr || num_vertex_ == 0 || p < base)
        return -1;
    uintptr_t const offset = p - base;
    // A pointer inside an element fails the remainder test; one just past the last element gives
    // num_vertex_ and fails the range test.
    if (offset % sizeof(polygon_vertex) != 0 || offset / sizeof(polygon_vertex) >= (uintptr_t)num_vertex_)
        return -1;
    return (int)(offset / sizeof(polygon_vertex));
}

// After the last use the object is gone, so the caller must not touch it again.
void INDEXED_MESH::remove_ref() {
    if (--use_count_ <= 0)
        delete this;
}
