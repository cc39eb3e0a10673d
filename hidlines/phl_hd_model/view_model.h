#pragma once
// The view model of one hidden-line computation: nodes, hidden-line edges cut into sub-edges,
// faces cut into sub-faces bounded by rings of co-sub-edges, crossings and parts of edges,
// mini-edges, regions and cells. Plain records with public fields and member-wise copies; the
// pointers do not own unless said. Most records come from the computation's arena and are never
// freed one by one; mini-edges and their loops come from the heap and are counted.
//
// Each of nodes, hidden-line edges, hidden-line faces, sub-edges, co-sub-edges, sub-faces and
// sub-loops is appended by its constructor to one process-wide list in creation order; nodes,
// edges and faces are numbered 0, 1, 2 ... by that list's count.

#include <stddef.h>
#include <stdint.h>

#include "kernel/kernutil/list/void_list.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BODY;
class EDGE;
class FACE;
class curve;
class surface;
class temp_allocator;

class ENODE;
class SEDGE_TO_NODE;
class HEDGE;
class SEDGE;
class COSEDGE;
class INTER_OF_SEDGE;
class PART_OF_HEDGE;
class HFACE;
class SFACE;
class SLOOP;
class MEDGE;
class LOOP_OF_MEDGES;

// The arena of the cells of the region being worked (null otherwise); the stages that build
// cells make it and delete it after the region.
extern temp_allocator *phl_cell_allocator;

// Storage from phl_temp_allocator and from phl_cell_allocator; a missing allocator is refused
// as the allocator refuses a block.
void *phl_model_storage(size_t bytes);
void *phl_cell_storage(size_t bytes);

#define PHL_MODEL_STORAGE                                                                        \
    static void *operator new(size_t bytes) { return phl_model_storage(bytes); }                 \
    static void operator delete(void *) {}

#define PHL_CELL_STORAGE                                                                         \
    static void *operator new(size_t bytes) { return phl_cell_storage(bytes); }                  \
    static void operator delete(void *) {}

// The records of one kind, chained through their next in the order made; count is how many have
// joined, the number the next one takes where records are numbered. Their storage is the model's.
template <class T>
struct phl_record_list {
    T *first = nullptr;
    T *last = nullptr;
    int count = 0;

    void append(T *record) {
        if (last)
            last->next = record;
        else
            first = record;
        last = record;
        ++count;
    }
    void clear() {
        first = nullptr;
        last = nullptr;
        count = 0;
    }
    // Deletes the geometry each record owns first.
    template <class G>
    void clear(G *T::*geometry) {
        for (T *r = first; r; r = r->next) {
            delete (r->*geometry);
            r->*geometry = nullptr;
        }
        clear();
    }
};

// A point where sub-edges start or end.
class ENODE {
public:
    ENODE *next;
    int32_t number;
    // 0 a vertex, 1 a dividing or occlusion point, 2 on a silhouette, 3 from the turned faces.
    int32_t kind;
    ::position position;
    int32_t visibility;  // how many sub-faces hide it
    SEDGE_TO_NODE *sedges;

    ENODE(::position const &p, int kind);
    // This node, or one within resabs.
    int coincident_with(ENODE const *other) const;
    // One of the incident sub-edges lies on the sub-face or face.
    int on_sface(SFACE const *sface) const;
    int on_hface(HFACE const *hface) const;

    PHL_MODEL_STORAGE
};

// One incidence of a sub-edge at a node; joins the node's list after its first entry.
class SEDGE_TO_NODE {
public:
    SEDGE *sedge;
    SEDGE_TO_NODE *next;

    SEDGE_TO_NODE(ENODE *node, SEDGE *sedge);

    PHL_MODEL_STORAGE
};

// One model edge, or one silhouette curve of a face.
class HEDGE {
public:
    HEDGE *next;
    BODY *body;
    FACE *face;  // the face of a silhouette, else null
    EDGE *edge;
    int32_t number;
    ::curve *curve;  // owned: the geometry in model coordinates, null without geometry
    SEDGE *sedge;    // first sub-edge, the others through next_of_hedge

    // Numbered and listed, with a first sub-edge from start to end along the curve (an edge
    // of reversed sense runs from end to start over the negated range). A silhouette's curve
    // is taken as it is, a model edge's moved by its body's transform.
    HEDGE(FACE *face, EDGE *edge, ENODE *start, ENODE *end);

    // The curve's direction at a point (no guess) and at a parameter (approximate when the
    // computation allows it); the null vector without a curve.
    unit_vector tangent(::position const &p) const;
    unit_vector tangent(double t) const;
    // The curve's test_point in an error frame; 0 when it raised (and a line to the debug file).
    int test_point(::position const &p, parameter const &guess, parameter &actual) const;
    // Splits the first sub-edge holding t more than resabs inside its range; none, nothing.
    void part(parameter t, ENODE *node);

    PHL_MODEL_STORAGE
};

// A piece of a hidden-line edge between two nodes, in the direction of the edge's curve.
class SEDGE {
public:
    SEDGE *next;
    HEDGE *hedge;
    COSEDGE *cosedge;  // one of its co-sub-edges, the others through partner
    ENODE *node_start;
    ENODE *node_end;
    parameter u_start;  // below u_end
    parameter u_end;
    INTER_OF_SEDGE *inters;  // ascending u
    par_box xy_box;
    interval z_int;
    SEDGE *next_of_hedge;
    int32_t silhouette;
    // 0 undecided, 1 hidden, 2 seen end-on, 3 occluded, 4 smooth.
    int32_t state;

    explicit SEDGE(HEDGE *hedge);

    parameter u_mid() const;
    // Into [0, period) within resabs on a periodic curve, by whole periods.
    void get_param_in_period(parameter &t) const;
    // t within the range (resabs), possibly after moving it by whole periods.
    int param_inside(parameter &t) const;
    // Splits at t (u_start < t < u_end) with the node between the pieces: the new piece follows
    // in the edge's chain and in every loop, and takes the crossings beyond t.
    void part(parameter t, ENODE *node);
    // The projected box and depth range of its nodes and, on a curve that is not straight,
    // eleven inner points.
    void set_view_limits();
    int on_sface(SFACE const *sface) const;
    int on_hface(HFACE const *hface) const;

    PHL_MODEL_STORAGE
};

// Next to one another in their edge's chain, or sharing a node.
int adjacent_sedges(SEDGE const *a, SEDGE const *b);

// The use of a sub-edge by a loop, in a sense (+1 along the curve, -1 against it).
class COSEDGE {
public:
    COSEDGE *next;
    SEDGE *sedge;
    SLOOP *sloop;
    COSEDGE *partner;  // ring of the sub-edge's co-sub-edges
    COSEDGE *next_in_loop;
    COSEDGE *prev_in_loop;
    int32_t sense;

    // Listed; the first of a sub-edge is its cosedge and its own partner, later ones join
    // after the first.
    COSEDGE(SEDGE *sedge, int sense);

    PHL_MODEL_STORAGE
};

// A crossing of a projected sub-edge with another sub-edge (null: a marked point).
class INTER_OF_SEDGE {
public:
    INTER_OF_SEDGE *next;
    SEDGE *other;
    double u;
    double u_other;

    // Into the owner's list by u: in front when it is empty or its first u is greater,
    // otherwise after the last record of smaller u.
    INTER_OF_SEDGE(SEDGE *owner, double u, SEDGE *other, double u_other);

    PHL_MODEL_STORAGE
};

// A piece of a sub-edge between consecutive crossings.
class PART_OF_HEDGE {
public:
    PART_OF_HEDGE *next;
    SEDGE *sedge;
    INTER_OF_SEDGE *inter;  // where it ends, null for the last
    double u_start;
    double u_end;
    int32_t jump;
    int32_t visibility;

    // The whole sub-edge.
    explicit PART_OF_HEDGE(SEDGE *sedge);

    // Ends this part at the crossing; the rest follows as a new part, and jump becomes the
    // change of hiding count there (+-1 behind a silhouette, 0 at any other edge).
    void part(INTER_OF_SEDGE *inter);

    // The change of hiding count where the line passes behind the outline at u (u_other on
    // the outline), as part gives it.
    static int jump_at(SEDGE const *line, double u, SEDGE const *outline, double u_other);

    PHL_MODEL_STORAGE
};

// One model face.
class HFACE {
public:
    FACE *face;
    ::surface *surface;  // owned: the geometry in model coordinates
    int32_t number;
    int32_t sense;  // -1 when the body's transform reflects
    SFACE *sfaces;  // newest first
    // 0 ordinary, 1 seen edge-on, 2 silhouettes, 3 turning points, 4 unusable silhouettes.
    int32_t state;
    HFACE *next;

    // Numbered and listed; the face's surface moved by its body's transform.
    explicit HFACE(FACE *face);

    // Evaluations in an error frame, with the fallbacks (1, 1, 1) normalised and (0, 0); the
    // normals negated for a reversed face.
    unit_vector normal(::position const &p, par_pos const &guess) const;
    unit_vector normal(par_pos const &uv) const;
    // The surface's normal n turned to the face's outside.
    unit_vector outward(unit_vector const &n) const;
    par_pos param(::position const &p, par_pos const &guess) const;
    // uv moved by whole periods next to ref (on a pole line, ref's value).
    par_pos get_par_pos(par_pos const &ref, par_pos const &uv) const;
    // Within resabs of an apex of a cone or lemon torus, or a pole of a sphere.
    int pole_of_face(::position const &p) const;
    // The normal at p square to the direction to the eye (within 0.001).
    int on_silhouette(::position const &p) const;

    PHL_MODEL_STORAGE
};

// A part of a face with one sense towards the eye, bounded by sub-loops.
class SFACE {
public:
    SFACE *next;
    HFACE *hface;
    SFACE *next_of_hface;
    SLOOP *sloop;  // first, the others through next_of_sface
    int32_t sense;  // +1 towards the eye, -1 away, 0 hides nothing
    par_box uv_box;
    par_box xy_box;
    interval z_int;

    // In front of the face's sub-faces and listed, with the loop as its first (the loop's
    // sface set), sense 0.
    SFACE(HFACE *hface, SLOOP *sloop);

    // xy_box and z_int from the sub-edges of its loops, with the depth a sphere or torus reaches
    // beyond its boundary and a spline's sampled depths; nothing without loops.
    void set_view_limits();
    // In uv_box, possibly after moving uv by whole periods (then written back).
    int contains_the_par_pos(par_pos &uv) const;
    // In uv_box, or in its range across a period the sub-face goes all the way round.
    int contains_the_par_box(par_box const &b) const;

    PHL_MODEL_STORAGE
};

// A closed ring of co-sub-edges bounding a sub-face.
class SLOOP {
public:
    SLOOP *next;
    SFACE *sface;
    SLOOP *next_of_sface;
    COSEDGE *cosedge;  // its first; null when no piece has a curve
    int32_t kind;

    // Claims the ring from the given co-sub-edge and takes out of it the pieces without a
    // curve; listed.
    explicit SLOOP(COSEDGE *cosedge);

    PHL_MODEL_STORAGE
};

// A short piece of a sub-edge whose projection is nearly a circular arc. From the heap,
// counted as 104 bytes whatever its size here.
class MEDGE {
public:
    SEDGE *sedge;
    MEDGE *next;
    MEDGE *prev;
    double u_start;
    double u_end;
    par_pos xy_start;
    par_pos xy_end;
    par_pos xy_mid;
    double z_start;
    double z_end;
    double z_mid;

    static constexpr unsigned counted_size = 104;

    // The sub-edge's range, no links, no points yet.
    explicit MEDGE(SEDGE *sedge);
    MEDGE(MEDGE const &other);
    MEDGE &operator=(MEDGE const &other) = default;
    ~MEDGE();

    double u_mid() const;
    // The sub-edge's node at its start or end (null inside the sub-edge).
    ENODE *node_start() const;
    ENODE *node_end() const;
    // The distance between its end points.
    double len() const;
    // The circle through its three projected points; 0 for a straight or a line of points.
    int parameters_of_medge(par_pos &centre, double &radius) const;
    // The projected box, with the top, bottom or side of the arc it passes.
    par_box xy_box() const;
    interval z_int() const;
    // Splits at t (at least resabs inside): the new piece follows; points are not remade.
    int part(parameter t);
    int param_inside(parameter &t) const;
};

// The mini-edges of one sub-loop. From the heap, counted as 8 bytes.
class LOOP_OF_MEDGES {
public:
    LOOP_OF_MEDGES *next;
    MEDGE *medges;  // owned ring in loop order

    static constexpr unsigned counted_size = 8;

    // The ring of the loop's mini-edges.
    explicit LOOP_OF_MEDGES(SLOOP *sloop);
    // Not copied: two records would free one ring.
    LOOP_OF_MEDGES(LOOP_OF_MEDGES const &other) = delete;
    LOOP_OF_MEDGES &operator=(LOOP_OF_MEDGES const &other) = delete;
    // Frees the ring.
    ~LOOP_OF_MEDGES();
};

MEDGE *medges_of_sedge(SEDGE *sedge);
MEDGE *medges_of_sloop(SLOOP *sloop);
// The mini-edge and its successors, of a chain or a ring.
int delete_medges(MEDGE *medge);
LOOP_OF_MEDGES *create_medges_of_sface(SFACE *sface);
int delete_medges_of_sface(LOOP_OF_MEDGES *loops);
int adjacent_medges(MEDGE const *a, MEDGE const *b);

// One box of the region grid; its entries join after the first.
class NODE_OF_REGION;
class SEDGE_OF_REGION;
class SFACE_OF_REGION;

class HREGION {
public:
    NODE_OF_REGION *nodes;
    SEDGE_OF_REGION *sedges;
    SFACE_OF_REGION *sfaces;

    // Its indices in the region grid, from its place in the array.
    void coordinates(int &x, int &y, int &z) const;
};

class NODE_OF_REGION {
public:
    NODE_OF_REGION *next;
    ENODE *node;
    NODE_OF_REGION(HREGION *region, ENODE *node);
    PHL_MODEL_STORAGE
};

class SEDGE_OF_REGION {
public:
    SEDGE_OF_REGION *next;
    SEDGE *sedge;
    SEDGE_OF_REGION(HREGION *region, SEDGE *sedge);
    PHL_MODEL_STORAGE
};

class SFACE_OF_REGION {
public:
    SFACE_OF_REGION *next;
    SFACE *sface;
    SFACE_OF_REGION(HREGION *region, SFACE *sface);
    PHL_MODEL_STORAGE
};

// One cell of a region's cell grid; its entries, from the cell arena, join after the first.
class NODE_IN_PCELL;
class SEDGE_IN_PCELL;
class MEDGE_IN_PCELL;

class PCELL {
public:
    NODE_IN_PCELL *nodes;
    SEDGE_IN_PCELL *sedges;
    MEDGE_IN_PCELL *medges;
};

class NODE_IN_PCELL {
public:
    ENODE *node;
    NODE_IN_PCELL *next;
    NODE_IN_PCELL(PCELL *cell, ENODE *node);
    PHL_CELL_STORAGE
};

class SEDGE_IN_PCELL {
public:
    SEDGE *sedge;
    SEDGE_IN_PCELL *next;
    SEDGE_IN_PCELL(PCELL *cell, SEDGE *sedge);
    PHL_CELL_STORAGE
};

class MEDGE_IN_PCELL {
public:
    MEDGE *medge;
    MEDGE_IN_PCELL *next;
    MEDGE_IN_PCELL(PCELL *cell, MEDGE *medge);
    PHL_CELL_STORAGE
};

// An ordered list of nodes: add answers the index (the existing one for a node already in).
class ENODE_LIST {
    VOID_LIST list_;

public:
    ENODE_LIST() = default;
    ENODE_LIST(ENODE_LIST const &) = delete;
    ENODE_LIST &operator=(ENODE_LIST const &) = delete;

    int add(ENODE *node) { return list_.add(node); }
    int lookup(ENODE const *node) const { return list_.lookup(node); }
    int remove(ENODE const *node) { return list_.remove(node); }
    int count() const { return list_.count(); }
    int iteration_count() const { return list_.iteration_count(); }
    ENODE *operator[](int i) const { return static_cast<ENODE *>(list_[i]); }
    void init() const { list_.init(); }
    ENODE *next() const { return static_cast<ENODE *>(list_.next()); }
    void clear() { list_.clear(); }
};

// The process-wide lists.
ENODE *first_node_of_list();
ENODE *last_node_of_list();
int number_of_nodes();
ENODE *node_with_number(int n);
void delete_list_of_nodes();

HEDGE *first_hedge_of_list();
HEDGE *last_hedge_of_list();
int number_of_hedges();
HEDGE *hedge_with_number(int n);
// Also frees each edge's curve copy.
void delete_list_of_hedges();

HFACE *first_hface_of_list();
HFACE *last_hface_of_list();
int number_of_hfaces();
// Also frees each face's surface copy.
void delete_list_of_hfaces();

SEDGE *first_sedge_of_list();
SEDGE *last_sedge_of_list();
// Also drops the mark.
void delete_list_of_sedges();
// A mark at the list's end as it was at the last mark_end_of_sedges (null before the first mark
// and after the list was cleared): the sub-edges after it are those made since.
SEDGE *marked_sedge();
void mark_end_of_sedges();

COSEDGE *first_cosedge_of_list();
COSEDGE *last_cosedge_of_list();
void delete_list_of_cosedges();

SFACE *first_sface_of_list();
SFACE *last_sface_of_list();
void delete_list_of_sfaces();

SLOOP *first_sloop_of_list();
SLOOP *last_sloop_of_list();
void delete_list_of_sloops();
