#pragma once
// The record of one intersection of two surfaces: a curve with its ends held as shared terms,
// or an isolated point. Records chain through next; a record owns its curve, parameter-space
// curves, auxiliary surface, split array and one use of each of its terms.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class curve;
class pcurve;
class surface;

// What a caller attaches to a term; the term owns and deletes it.
class surf_surf_term_data {
public:
    surf_surf_term_data() = default;
    surf_surf_term_data(surf_surf_term_data const &) = default;
    virtual ~surf_surf_term_data();
};

// An end of an intersection curve, shared by the records that start or end there; taken from
// its own free list.
class surf_surf_term {
public:
    int32_t use_count;
    position point;
    par_pos uv1;  // on the first surface
    par_pos uv2;  // on the second
    int32_t params_known;
    surf_surf_term_data *user_data;

    static void *operator new(size_t size);
    static void operator delete(void *p);

    explicit surf_surf_term(position const &pt);
    // params_known is true even when both pairs are null; a null pair stays (0, 0).
    surf_surf_term(position const &pt, par_pos const *p1, par_pos const *p2);
    // Copies every field but the user data: one object must not have two owners.
    surf_surf_term(surf_surf_term const &other);
    surf_surf_term &operator=(surf_surf_term const &) = delete;
    ~surf_surf_term();

    void add() { ++use_count; }
    // Drops one use; the term deletes itself at 0 or below.
    void remove();
    void debug(FILE *fp) const;
};

class surf_surf_int {
public:
    surf_surf_int *next;
    int32_t int_kind;                   // surf_int_kind
    int32_t left_containment[2];        // surf_int_containment, index 0 the first surface
    int32_t right_containment[2];
    double *split_params;               // owned, split_count entries
    int32_t split_count;
    surf_surf_term *start_term;         // one use held
    double start_param;
    surf_surf_term *end_term;           // one use held
    double end_param;
    curve *int_curve;                   // owned; null for an isolated point
    pcurve *pcurve1;                    // owned, may be null
    pcurve *pcurve2;
    surface *aux_surface;               // owned, may be null
    int32_t aux_left_sides[2];          // set by whoever sets aux_surface
    // Along a crease of a mesh: 0 when the containment beside it was decided from crossing
    // directions, 1 for a tangent contact with the normals agreeing, 2 opposed.
    int32_t left_contact[2];
    int32_t right_contact[2];

    // Records come from their own free list.
    static void *operator new(size_t size);
    static void operator delete(void *p);

    // The curve record; any of cur, start and end may be null. Raises BAD_ORDER when the end
    // comes before the start on a curve that is not periodic (before any term is used).
    surf_surf_int(curve *cur, surf_surf_int *next, surf_surf_term *start, surf_surf_term *end);
    // The isolated point: one new term used at both ends, parameters 0 and 1.
    surf_surf_int(position const &pt, surf_surf_int *next);
    surf_surf_int(surf_surf_int const &) = delete;
    surf_surf_int &operator=(surf_surf_int const &) = delete;
    ~surf_surf_int();

    void debug(FILE *fp) const;
};
