#pragma once
// hit: one record of a hit list, the entities a ray met ordered along the ray. Records come
// from the general heap; a list belongs to whoever holds its head, and every function that
// takes a list and answers a list consumes it, freeing what it drops. Entities are not owned.

#include <stdio.h>

#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/param.h"

class ENTITY;
class ray;

// How the ray meets the entity, stored as a 32-bit int; printed "thru" and "along".
enum hit_type : int32_t {
    hit_thru = 0,  // passes through it
    hit_along = 1  // runs along it or touches it
};

class hit {
public:
    hit *next;
    ENTITY *entity_hit;
    hit_type hit_kind;
    // The ray against the face's surface just before the point; 0 for hits found without one.
    curve_surf_rel curve_rel;
    parameter ray_param;

    hit(ENTITY *entity, hit_type kind, double param, curve_surf_rel rel, hit *next);
    hit(hit const &other);
    hit &operator=(hit const &) = default;
    ~hit();

    // "NULL" for a null hit, else one line: the entity's type name, the kind, the parameter and
    // the relation.
    static void debug(hit const *h, FILE *fp);
    void debug(FILE *fp) const { debug(this, fp); }
};

// Records alive now, for the checks that lists are freed.
int hits_in_use();

// The number of hits; the parameter of the last goes to `last` unless that is NULL_REF or the
// list is empty.
int enquire_hit_list(hit *list, double &last = NULL_REF);

void delete_hit_list(hit *list);

// One merged list of two lists ordered by ray parameter, in one pass and without allocating:
// the list whose first hit comes first (the first argument's on a tie) takes the other in. A
// hit of the other list naming the same entity as the merged list's hit at the same place is a
// duplicate and is freed when it lies within resabs of it, or when the entity is an edge or a
// vertex that the ray meets once over both (a thick ray crossing two faces near their common
// edge): each meeting is kept once, at its nearest parameter. With hits_wanted set the list
// stops at that many and the rest is freed. The ray's max_param and hits_found describe the
// result; two empty lists answer null and leave the ray unchanged. The ray and the hits are in
// the entities' own space.
hit *merge_hits(hit *a, hit *b, ray &r);
// The same for a ray and hits in model space, of entities in bodies that may be placed by a
// transform.
hit *merge_model_hits(hit *a, hit *b, ray &r);

// Every hit with hit::debug to the debug file, or "\tnone\n".
void debug_hit_list(hit *list);
