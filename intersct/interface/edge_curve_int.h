#pragma once
// The intersection of the curves of two edges in model space, as curve_curve_int records:
// straight lines and circular arcs in closed form, every other pair through B-splines; and
// the functions that sort, limit, count and convert such lists. A function that takes a list
// and answers a list consumes it, freeing what it drops; lists are the caller's (zk_delete_cci).

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"

class bounded_curve;
class EDGE;
class straight;

// NOT_A_CURVE when an edge has no bounded curve, NO_INTERSECTIONS (list null) when none is
// found; with bounded set only the intersections within both edges.
outcome api_intersect_curves(EDGE *e1, EDGE *e2, int bounded, curve_curve_int *&list);
outcome intersect_curves(EDGE *e1, EDGE *e2, int bounded, curve_curve_int *&list);

curve_curve_int *intersect_bcrv_bcrv(bounded_curve const *c1, bounded_curve const *c2, int bounded);

// The intersections, unlimited by the ranges, into arrays of at least max elements: points,
// parameters on c1 and c2, and 1 where the curves coincide after the point. Answers how many
// were written; every record is freed.
int intersect_crv_crv(bounded_curve *c1, bounded_curve *c2, int max, position *const pts, double *const p1,
                      double *const p2, int *const coincident);
int intersect_crv_crv_unb(bounded_curve *c1, bounded_curve *c2, int max, position *const pts, double *const p1,
                          double *const p2, int *const coincident);

// The list with a record appended, or unchanged when check is set and a record at the same
// point (resabs) with the same parameters (resnor) is present.
curve_curve_int *make_curve_curve_int(curve_curve_int *list, position const &pt, double p1, double p2,
                                      curve_curve_rel before, curve_curve_rel after, int check);

// The nearest points of two lines and their parameters; FALSE for parallel lines.
int closest_point(straight *l1, straight *l2, double &t1, position &p1, double &t2, position &p2);

// Bubble passes on the first parameter, swapping only strictly decreasing neighbours.
curve_curve_int *sort_intersections(curve_curve_int *list);
// The two parameters of every record swapped, then sorted.
curve_curve_int *reverse_curve_order(curve_curve_int *list);
// Drops the records outside a proper range (an empty range does not limit).
curve_curve_int *limit_cci_range(curve_curve_int *list, interval const &r1, interval const &r2);
// Drops every record at pt (resabs).
curve_curve_int *remove_intersection(curve_curve_int *list, position const &pt);

// The range widened by resabs in parameter terms; empty for a null or periodic curve.
void get_adjusted_parameter_range(bounded_curve const *c, interval &range);
int count_intersections(curve_curve_int *list);
// The first max records into the arrays; every record is freed. Answers how many were written.
int intersection_list_to_arrays(curve_curve_int *list, int max, position *const pts, double *const p1,
                                double *const p2, int *const coincident);
