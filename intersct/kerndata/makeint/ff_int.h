#pragma once
// The records of a face-surface intersection. An edge_face_int is one meeting of an edge of
// the face with the other surface and lives while one face is processed; a face_face_int is
// one point where an intersection curve meets the face boundary, with the containment of the
// curve in the face on either side, and is handed to the caller; an ff_header heads the
// face_face_int list of one intersection curve, the chain of headers walked in step with the
// curve list. Both record kinds come from their own free lists.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class COEDGE;
class EDGE;
class ENTITY;
class VERTEX;
class curve_surf_int;

// Containment of an intersection curve in a face next to a boundary point. Numbered unlike
// the containments of surf_surf_int and of the point tests: never copy one into another.
enum containment : int32_t { cont_in = 0, cont_on = 1, cont_out = 2, cont_unknown = 3 };

// How the face boundary runs along the curve at a point.
enum tangency : int32_t { tan_tangent = 0, tan_none = 1, tan_antitangent = 2 };

enum ef_side : int32_t { ef_side_unknown = 0, ef_side_out = 1, ef_side_in = 2 };

// Printed names: "in", "on", "out", "unknown"; "tangent", "none", "antitangent"; "unk",
// "out", "in". Values out of range print "?".
char const *containment_name(int k);
char const *tangency_name(int k);
char const *ef_side_name(int k);

// in and out exchanged, anything else unknown.
int32_t mirror_containment(int32_t k);

class edge_face_int {
public:
    edge_face_int *next;
    curve_surf_int *cs_int;       // owned chain of the edge-curve intersections it stands for
    position int_point;
    parameter param;              // on the edge, in the edge's direction
    double quality;               // 1.0 when made
    EDGE *edge;
    VERTEX *body_vertex;          // the vertex the intersection was put on, or null
    ENTITY *owning_body;
    int32_t side;                 // ef_side
    int32_t spare;
    curve_surf_int *aux_cs_ints;  // owned chain pinning the record to the current curve
    ENTITY *graph_vertex;
    ENTITY *graph_edge;
    int32_t graph_edge_reversed;

    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);

    // Takes the chain cs (at least one record): point and parameter come from its first.
    edge_face_int(edge_face_int *next, EDGE *edge, curve_surf_int *cs);
    // A record for a new point on the same edge, owning a copy of src's first curve-surface
    // record only.
    edge_face_int(edge_face_int const &src, position const &p, double t);
    // Shares src's chains: the copy must not outlive src, and is emptied before it goes (see
    // release_chains).
    edge_face_int(edge_face_int const &src);
    edge_face_int &operator=(edge_face_int const &) = delete;
    ~edge_face_int();

    // Forgets both chains without freeing them, for a member-wise copy about to be deleted.
    void release_chains() { cs_int = aux_cs_ints = nullptr; }

    void debug(FILE *fp) const;
};

class face_face_int {
public:
    face_face_int *next;
    position int_point;
    double param;  // on the intersection curve
    edge_face_int *before_ef_int;
    int32_t before_cont;  // containment
    int32_t before_unsure;
    edge_face_int *after_ef_int;
    int32_t after_cont;
    int32_t after_unsure;
    int32_t spare;
    COEDGE *in_coedge;
    COEDGE *out_coedge;
    double in_edge_param;
    double out_edge_param;
    int32_t tangency_kind;  // tangency

    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);

    face_face_int();
    face_face_int(double t, edge_face_int *ef, COEDGE *c, containment k, tangency g);
    face_face_int(face_face_int const &) = default;
    face_face_int &operator=(face_face_int const &) = default;
};

class ff_header {
public:
    ff_header *next;
    face_face_int *ff_list;

    explicit ff_header(ff_header *next = nullptr) : next(next), ff_list(nullptr) {}
};

// Items of the two free lists handed out and not yet returned.
int edge_face_ints_in_use();
int face_face_ints_in_use();

// Frees a list of records and their chains.
void delete_ef_int_list(edge_face_int *list);
void delete_ff_int_list(face_face_int *list);

void debug_ef_int(edge_face_int const *ef, FILE *fp);
void print_ff_int(face_face_int const *ff, FILE *fp);
void print_ff_int_list(face_face_int const *list, FILE *fp);
