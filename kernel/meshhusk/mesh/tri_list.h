#pragma once
// The records of the triangulation of one triangle element: its points, edges, triangles and
// the rings of edges still to be filled. A tri_list owns every record made for it and frees
// them all when deleted, whatever list they ended in; the lists themselves keep the orders
// the triangulation works in (free nodes and edges at the head as gathered, new faces at the
// head of the face list).

#include <stdint.h>

#include <vector>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class NODE;
class ENTITY_LIST;
class ATTRIB_CURSURF;
class TRI3_ELEM;
struct tri_face;
struct tri_edge;

// "triangulate": 10 traces the steps of each refinement, 30 their details.
extern module_debug triangulate_module_header;

// The tolerance of the vertex index and of the line test: resabs as loaded, whatever it is
// set to later.
constexpr double triangulation_tolerance = 1e-6;

struct tri_vertex {
    tri_vertex *next = nullptr;  // free-node list
    NODE *node = nullptr;        // what the point stands for; null: position
    NODE *mesh_node = nullptr;   // the node of the refined mesh
    int32_t side = -1;           // side of the triangle it lies on
    position pos;
    par_pos uv;                  // mesh parameters of a new point, worked out before the split
    position where() const;
};

struct tri_halfspace {
    tri_edge *edge = nullptr;
    vector P1, P2, P3;
    int whole_line = 0;
    int start = 0;
};

struct tri_edge {
    tri_edge *next = nullptr;
    tri_edge *previous = nullptr;
    tri_vertex *start = nullptr;
    tri_vertex *end = nullptr;
    tri_face *forward_face = nullptr;
    tri_face *backward_face = nullptr;
    ATTRIB_CURSURF *curve = nullptr;
    int curve_reversed = 0;
    tri_halfspace *halfspace = nullptr;  // owned
    box *bounds = nullptr;               // owned

    tri_edge() = default;
    tri_edge(tri_edge const &) = delete;
    tri_edge &operator=(tri_edge const &) = delete;
    ~tri_edge();
    // Swaps the ends and the faces, and turns its sense in each face holding it.
    void reverse();
    box const &cached_box();
    void drop_halfspace();
};

struct tri_face {
    tri_face *next = nullptr;
    tri_edge *edge[3] = {nullptr, nullptr, nullptr};
    int sense[3] = {0, 0, 0};  // TRUE: the edge runs backwards in this face
    TRI3_ELEM *element = nullptr;

    // The vertex where edge i starts, and ends, in the face's direction.
    tri_vertex *from(int i) const;
    tri_vertex *to(int i) const;
    int slot_of(tri_edge const *e) const;
};

struct tri_hull {
    tri_hull *next = nullptr;
    tri_edge *edge = nullptr;
};

class tri_list {
    std::vector<tri_vertex *> vertices_;
    std::vector<tri_edge *> edges_;
    std::vector<tri_face *> faces_;
    std::vector<tri_hull *> hulls_;

public:
    tri_vertex *free_nodes = nullptr;
    tri_vertex *corner[3] = {nullptr, nullptr, nullptr};
    tri_edge *free_edges = nullptr;
    tri_face *faces = nullptr;
    unit_vector normal;

    tri_list() = default;
    tri_list(tri_list const &) = delete;
    tri_list &operator=(tri_list const &) = delete;
    // Frees every record made for the list (never raises).
    ~tri_list();

    tri_vertex *new_vertex(NODE *node, position const &p);
    tri_edge *new_edge(tri_vertex *start, tri_vertex *end);
    tri_face *new_face();
    tri_hull *new_hull(tri_edge *edge);

    // Whether free nodes or free edges are left.
    int leftovers() const { return free_nodes != nullptr || free_edges != nullptr; }
    void push_free_edge(tri_edge *e);
    void unlink_free_edge(tri_edge *e);
    int face_count() const;
    int vertex_count() const { return (int)vertices_.size(); }
};

// The steps of a refinement, reached by the element through its triangulation hooks.
tri_list *triangulate_element(TRI3_ELEM *e);
void optimize_triangulation(tri_list *t);
void split_up_triangulated(TRI3_ELEM *e, tri_list *t, ENTITY_LIST &new_elements, ENTITY_LIST &other);
