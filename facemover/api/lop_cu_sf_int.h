#pragma once
// Candidate places of a new vertex: a singly linked chain of points and coincident stretches
// where a curve meets a surface, and the chain operations (common candidates, union, tidying).
// Every operation that takes chains consumes them (their elements are moved into the result or
// deleted) unless it says otherwise; an element owns its curve_surf_int record only.

#include <stdint.h>

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"

class curve;
class surface;
class EDGE;
class plane;

class lop_cu_sf_int {
public:
    lop_cu_sf_int *next = nullptr;
    // The point; for a coincident stretch its start.
    position pos;
    // 1 when the record has a coincident or dummy-coincident relation on either side.
    int32_t coin = 0;
    // Not owned; null for none (a crossing of two curves has no surface).
    surface const *sf = nullptr;
    curve const *cu = nullptr;
    // Owned.
    curve_surf_int *csi = nullptr;
    box bx;

    // A point element: bx the point itself (b is not used). NULL_REF for no curve or surface.
    lop_cu_sf_int(curve const &cu, surface const &sf, curve_surf_int *rec, box const &b);
    // A coincidence element: bx the curve's box from rec to end when both are coincident that
    // way, the curve's box inside b for a lone coincident record, else b.
    lop_cu_sf_int(curve const &cu, surface const &sf, curve_surf_int *rec, curve_surf_int *end, box const &b);
    // next null, the record copied.
    lop_cu_sf_int(lop_cu_sf_int const &other);
    lop_cu_sf_int &operator=(lop_cu_sf_int const &) = delete;
    ~lop_cu_sf_int();
};

// A chain being built or consumed: a raise deletes what it holds; release() hands it on.
struct lop_chain_owner {
    lop_cu_sf_int *head = nullptr;
    lop_chain_owner() = default;
    explicit lop_chain_owner(lop_cu_sf_int *h) : head(h) {}
    lop_chain_owner(lop_chain_owner const &) = delete;
    lop_chain_owner &operator=(lop_chain_owner const &) = delete;
    ~lop_chain_owner();
    lop_cu_sf_int *release() {
        lop_cu_sf_int *h = head;
        head = nullptr;
        return h;
    }
};

void delete_chain(lop_cu_sf_int *chain);
int chain_length(lop_cu_sf_int const *chain);

// The candidates of the curve against the surface inside b, possibly none.
lop_cu_sf_int *lop_cu_sf_intersect(curve const &cu, surface const &sf, box b);
// A copy of each element in order; the chain is left as it was.
lop_cu_sf_int *copy_chain(lop_cu_sf_int const *chain);
// Reversed, each element once: of equal ones the one nearest the old end survives.
lop_cu_sf_int *tidy_duplicates(lop_cu_sf_int *chain);
// Reversed, the coincidences deleted.
lop_cu_sf_int *tidy_coincidences(lop_cu_sf_int *chain);
// The union and the common candidates of two chains, either possibly empty (null). A chain
// is a pointer to its first element, so the operators below take non-empty chains only.
lop_cu_sf_int *chain_or(lop_cu_sf_int *a, lop_cu_sf_int *b);
lop_cu_sf_int *chain_and(lop_cu_sf_int *a, lop_cu_sf_int *b);
lop_cu_sf_int *operator|(lop_cu_sf_int &a, lop_cu_sf_int &b);
lop_cu_sf_int *operator&(lop_cu_sf_int &a, lop_cu_sf_int &b);

// Element equality and the looser match of the common candidates.
int lop_csi_equal(lop_cu_sf_int const &x, lop_cu_sf_int const &y);
int lop_csi_match(lop_cu_sf_int const &x, lop_cu_sf_int const &y);

// 1 when the edge's straight or ellipse lies in the plane; 0 for any other curve.
int lop_ed_pl_coi(EDGE *edge, plane const &pl);
