#pragma once
// The surface-surface dispatch: equal and opposite surfaces give a coincidence record, any
// other pair goes to the intersector registered for the two surface types; the end terms of
// the result get their surface parameters before the caller has the list.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/registry/polyadic_function.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/transf.h"

class FACE;
class surface;
class module_debug;

typedef surf_surf_int *(*surf_surf_function)(surface const &, surface const &, box const &);

// A registration made at load, keyed (type of the first surface, type of the second); a later
// registration under the same pair is found first. Unlinked when destroyed.
class surf_surf_intersector : public diadic_function_entry {
public:
    surf_surf_function fn;
    surf_surf_intersector(int type1, int type2, surf_surf_function f);
};

// Both orders of a pair whose intersector takes its own surface types and a "reversed" flag:
// A first passes through, B first is swapped with the flag set.
template <class A, class B, surf_surf_int *(*F)(A const &, B const &, int, box const &)>
class surf_surf_pair_intersectors {
    static surf_surf_int *a_first(surface const &a, surface const &b, box const &region) {
        return F(static_cast<A const &>(a), static_cast<B const &>(b), 0, region);
    }
    static surf_surf_int *b_first(surface const &a, surface const &b, box const &region) {
        return F(static_cast<A const &>(b), static_cast<B const &>(a), 1, region);
    }
    surf_surf_intersector const forward, backward;

public:
    surf_surf_pair_intersectors(int type_a, int type_b)
        : forward(type_a, type_b, a_first), backward(type_b, type_a, b_first) {}
};

// The registry head: null until the first registration.
polyadic_function_header *&surf_surf_registry();

// The function registered for the pair, or null (also for a NULL_REF surface).
surf_surf_function find_ssint_function(surface const &s1, surface const &s2);

// The records of the intersection of the two surfaces within the box (NULL_REF: none), the
// caller's, or null. The faces and transforms are not used. A pair with no intersector gives
// null; errors of an intersector pass through, the dispatch's own work freed.
surf_surf_int *int_surf_surf(surface const &s1, FACE *f1, transf const &t1, surface const &s2, FACE *f2,
                             transf const &t2, box const &region = NULL_REF);

// One record of two coincident surfaces: no curve, no terms, every containment coincident,
// the kind tangent (same normals) or antitangent.
surf_surf_int *make_coincidence_record(surf_int_kind kind);
// Deletes every record of the list.
void delete_surf_surf_list(surf_surf_int *list);

// A list held while work on it may raise: deleted unless released.
struct surf_surf_list_owner {
    surf_surf_int *list;
    ~surf_surf_list_owner() { delete_surf_surf_list(list); }
    surf_surf_int *release() {
        surf_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

// The debug module "intsfsf".
module_debug &intsfsf_module();

void int_surf_surf_anchor();
