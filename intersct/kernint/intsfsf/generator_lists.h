#pragma once
// The steps the cone and the torus generator lists share: the nodes one generator gives, the
// range of a list, the choice of the nodes a split generator gives each list, and the trace of
// the expansion. The lists themselves, their parameters and span tests are each surface's own.

#include <stdio.h>

#include "intersct/kernint/intsfsf/cone_surf_int.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"

// The record only touches: a relation on either side neither inside nor outside.
int csi_touches(curve_surf_int const *r);

// The trace of the nodes one generator gave (at level 30).
void debug_generator_nodes(cone_surf_int const *list);

// The nodes of the records of one generator that keep(r) accepts, each with the direction
// N_generator × N_other, in the reverse of the records' order; mark(node, r) finishes each
// node. The records are deleted as they are read (found follows them).
template <class Keep, class Mark>
cone_surf_int *generator_nodes(curve_surf_int *&found, surface const &generator_surface, surface const &other,
                               Keep keep, Mark mark) {
    cone_surf_int_owner out;
    while (found) {
        curve_surf_int *r = found;
        if (keep(r)) {
            unit_vector const T = point_int_tan(r->point, generator_surface, other);
            cone_surf_int *p = new cone_surf_int(out.list, r->point, &T);
            mark(p, r);
            out.list = p;
        }
        found = r->next;
        delete r;
    }
    debug_generator_nodes(out.list);
    return out.release();
}

// The parameter range of a list from lo to hi; a closed list spans a whole turn from its
// first parameter the way it runs (up).
interval generator_list_range(bool closed, int up, double lo, double hi);

// The nodes first and second (either may be null, both taken off their list) of a split
// generator: which of them is for list 1 (first_is_1() says, while both are held), and so the
// one for the list being walked (which: 0 list 1, 1 list 2) and the one for the other list.
// Raises NO_GEN_INT, both deleted, when the walked list gets none.
template <class FirstIs1>
void choose_split_nodes(cone_surf_int *first, cone_surf_int *second, int which, FirstIs1 first_is_1,
                        cone_surf_int *&mine, cone_surf_int *&theirs) {
    cone_surf_int_owner hold1, hold2;
    hold1.list = first;
    hold2.list = second;
    bool const first_for_1 = first_is_1();
    cone_surf_int *for1 = first_for_1 ? first : second;
    cone_surf_int *for2 = first_for_1 ? second : first;
    mine = which == 0 ? for1 : for2;
    theirs = which == 0 ? for2 : for1;
    if (!mine)
        sys_error(NO_GEN_INT);
    hold1.release();
    hold2.release();
}

// The trace of the expansion (at level 30, to fp).
// The lists and the parameter range of each list given.
void debug_lists_and_ranges(cone_surf_int const *list1, cone_surf_int const *list2, interval const &r1,
                            interval const &r2, FILE *fp);
// A span tested.
void debug_span_test(double from, double to, FILE *fp);
// Why a span is split, with the directions at its ends and, when given, of its chord.
void debug_span_directions(char const *why, vector const &start, vector const &end, vector const *chord, FILE *fp);
// The parameter of a split.
void debug_split_at(double t, FILE *fp);
// The lists once expanded; nothing below level 30.
void debug_expanded_lists(cone_surf_int const *list1, cone_surf_int const *list2, FILE *fp);

void generator_lists_anchor();
