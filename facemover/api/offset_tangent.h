#pragma once
// The direct offsets of tangent edges and of vertices: where two offset faces meet tangentially
// their offset surfaces touch instead of crossing, so the new edge curve is made from the old
// one and the distance, and vertices that a rule fits get their new point, all pinned as the
// solver's attributes before it intersects anything. An edge or vertex no rule fits is left to
// the solver.

#include "kernel/kernutil/vector/box.h"

class COEDGE;
class EDGE;
class FACE;
class OFFSET;
class TWEAK;
class VERTEX;
class surface;

// Singly linked lists of edges and vertices; the empty list is a null head.
class edge_list {
    EDGE *edge_ = nullptr;
    edge_list *next_ = nullptr;

public:
    edge_list() = default;
    edge_list(EDGE *e, edge_list *next) : edge_(e), next_(next) {}
    // A new head holding e before this list (this may be null).
    edge_list *add_to_list(EDGE *e) { return new edge_list(e, this); }
    int check_in_list(EDGE *e) const;
    // Frees this node and every node after it (null does nothing).
    void remove_list();
    EDGE *edge() const { return edge_; }
    edge_list *next() const { return next_; }
    void set_edge(EDGE *e) { edge_ = e; }
    void set_next(edge_list *n) { next_ = n; }
};

class vertex_list {
    VERTEX *vert_ = nullptr;
    vertex_list *next_ = nullptr;

public:
    vertex_list() = default;
    vertex_list(VERTEX *v, vertex_list *next) : vert_(v), next_(next) {}
    vertex_list *add_to_list(VERTEX *v) { return new vertex_list(v, this); }
    int check_in_list(VERTEX *v) const;
    void remove_list();
    VERTEX *vert() const { return vert_; }
    vertex_list *next() const { return next_; }
    void set_vert(VERTEX *v) { vert_ = v; }
    void set_next(vertex_list *n) { next_ = n; }
};

// A face round a vertex: the equation it will have (its tool surface when offset), whether it
// is offset.
struct vert_face_list {
    FACE *face = nullptr;
    surface const *surf = nullptr;
    int changing = 0;
    vert_face_list *next = nullptr;
};

typedef int (*tang_edge_handler)(TWEAK *t, int own, int other, EDGE *e);

// The visited edges, the operation and the handlers of the surface classes: plane, sphere,
// cylinder, cone, torus, other.
struct tang_edge_data {
    edge_list *&visited;
    OFFSET *op;
    tang_edge_handler handler[6];
    tang_edge_data(OFFSET *o, edge_list *&v);
};

struct offs_vert_data {
    vertex_list *&visited;
    OFFSET *op;
    offs_vert_data(OFFSET *o, vertex_list *&v) : visited(v), op(o) {}
};

// Callbacks for scan_face_array_coedge with the records above; the face index is not used.
int offset_tangent_edges(COEDGE *c, int face_index, void *data);
int offset_vertices(COEDGE *c, int face_index, void *data);

// 0 plane, 1 sphere, 2 cylinder, 3 other cone, 4 torus, 5 any other surface.
int lop_offset_surface_class(surface const &s);

int offset_tangent_edge_plane(TWEAK *t, int own, int other, EDGE *e);
int offset_tangent_edge_sphere(TWEAK *t, int own, int other, EDGE *e);
int offset_tangent_edge_cylinder(TWEAK *t, int own, int other, EDGE *e);
int offset_tangent_edge_cone(TWEAK *t, int own, int other, EDGE *e);
int offset_tangent_edge_torus(TWEAK *t, int own, int other, EDGE *e);
int offset_tangent_edge_other(TWEAK *t, int own, int other, EDGE *e);

int offset_smooth_vertex(double d, VERTEX *v, vert_face_list *list);
int offset_vertex_along_edge(double d, VERTEX *v, vert_face_list *list, int n_offset, box const &b);
int offset_vertex_by_triples(double d, VERTEX *v, vert_face_list *list, box const &b);
