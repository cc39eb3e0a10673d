#pragma once
// The rating of crossings between offset segments, shared by the crossings of two segments and
// the self-intersections of one.

#include <vector>

#include "offset/zk_husk/cur_off/offset_segment.h"

// The rating of a crossing from the coedge directions t1, t2 there and the offset distance d:
// A = ((t1 x t2) . normal) d; above resabs 0 before and 1 after, below -resabs the reverse,
// else tangent (2) on both sides.
zk_seg_rating zk_rate_crossing(curve_curve_int *cci, COEDGE *c1, COEDGE *c2, law *distance,
                               unit_vector const &normal);

// The indices of the ratings ordered by their crossings' second parameters, ascending
// (pairwise exchange, so that equal ones keep their order).
std::vector<int> zk_order_by_second(std::vector<zk_seg_rating> const &ratings);

// "inside", "outside" or "tangent": a rating's value read on the first segment (side 0) or the
// second (side 1).
char const *zk_rating_name(int value, int side);

// Crosses segment r with segment s and splits and rates both at each crossing.
void zk_intersect_segment_pair(offset_segment *r, offset_segment *s, law *distance, unit_vector const &normal);

// Whether a minimum (x, y) of a segment's chord law over [a, b] is a crossing: its parameters
// at least ROOT_TOL_SEP apart, and on a closed curve not the seam seen from both ends.
int zk_self_crossing_kept(double x, double y, double a, double b, int closed);
