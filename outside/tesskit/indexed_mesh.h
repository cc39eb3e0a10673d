#pragma once
// The indexed mesh the faceter hands to the display drivers: vertices (position, unit normal,
// surface parameters) in one array, indexed from 0, and polygons whose corners are pointers to
// the mesh's own vertices, in winding order. A mesh is shared by use count: whoever keeps one
// holds a use (add_ref) and gives it back with remove_ref; the last remove_ref deletes it.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class INDEXED_MESH;

class polygon_vertex {
    position position_;
    unit_vector normal_;
    par_pos uv_;

public:
    // At the origin, with no normal and (u, v) = (0, 0).
    polygon_vertex();
    polygon_vertex(position const &p, unit_vector const &normal, par_pos const &uv);

    position const &get_position() const { return position_; }
    // The zero vector when the vertex has no normal.
    unit_vector const &get_normal() const { return normal_; }
    // The surface's own parameters at the vertex.
    par_pos const &get_uv() const { return uv_; }
};

class indexed_polygon {
    friend class INDEXED_MESH;
    polygon_vertex *const *corners_ = nullptr;
    int count_ = 0;

public:
    int num_vertex() const { return count_; }
    // The j-th corner in winding order, one of the mesh's own vertices; null outside 0 … count−1.
    polygon_vertex *get_vertex(int j) const { return j >= 0 && j < count_ ? corners_[j] : nullptr; }
};

class INDEXED_MESH {
    polygon_vertex *vertices_;
    int num_vertex_;
    // The corners of every polygon one after another; each polygon points at its stretch.
    polygon_vertex **corners_;
    indexed_polygon *polygons_;
    int num_polygon_;
    int use_count_;

public:
    // Copies the vertices; polygon k has sizes[k] corners, taken in order from indices (each an
    // index into the vertices). Negative counts or sizes and indices outside the vertices raise
    // TESS_BAD_MESH, counts beyond int raise TESS_MESH_TOO_BIG; nothing is kept then. The new
    // mesh has one use, its maker's.
    INDEXED_MESH(int num_vertex, polygon_vertex const *vertices, int num_polygon, int const *sizes,
                 int const *indices);
    INDEXED_MESH(INDEXED_MESH const &) = delete;
    INDEXED_MESH &operator=(INDEXED_MESH const &) = delete;

    int get_num_vertex() const { return num_vertex_; }
    // Null outside 0 … count−1.
    polygon_vertex *get_vertex(int i) const { return i >= 0 && i < num_vertex_ ? vertices_ + i : nullptr; }
    int get_num_polygon() const { return num_polygon_; }
    indexed_polygon *get_polygon(int i) const { return i >= 0 && i < num_polygon_ ? polygons_ + i : nullptr; }
    // The index of one of this mesh's vertices; −1 for any other object (or null).
    int get_vertex_index(polygon_vertex const *v) const;

    void add_ref() { ++use_count_; }
    void remove_ref();
    int use_count() const { return use_count_; }

protected:
    virtual ~INDEXED_MESH();
};

// Test hook: the meshes whose storage was asked for since load, so that a test can tell that a
// refused request allocated nothing.
long long indexed_mesh_allocations();
