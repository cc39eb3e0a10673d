#pragma once
// The cone generator toolkit: where the intersection of a cone with another surface has no
// closed form, the cone's straight generators are cut with the other surface one by one. The
// points so found, each with the curve's direction there, are kept in lists ordered around the
// axis, cut to the region of interest of a box, refined until the polygon through them is fine
// enough, and fitted with intersection curves.

#include <stdio.h>

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class cone;
class ellipse;
class surface;

// One point of an intersection list. A list is open (the last point's next is null) or
// closed (it leads back to the head); two lists may be joined, the last point of the first
// leading to the head of the second.
class cone_surf_int {
public:
    cone_surf_int *next;
    position point;
    unit_vector tangent;  // the curve's direction: N_cone × N_other
    double param;         // angle about the axis as the base ellipse's parameter, unwrapped
    int touching;         // the generator touches the other surface here
    int mark;             // 0 none, 1 the curve enters the region here, 2 it leaves it
    int span;             // the span to the next point: 1 valid ("in"), 2 outside ("out")

    // param 0, mark 0, span 1, touching 0; the tangent only when given.
    cone_surf_int(cone_surf_int *next, position const &pt, unit_vector const *tan);
    cone_surf_int(cone_surf_int const &) = default;
    cone_surf_int &operator=(cone_surf_int const &) = default;

    bool span_valid() const { return span == 1; }
};

// The sentinel of a list not wanted (NULL_REF).
template <>
cone_surf_int *&null_ref_object<cone_surf_int *>();

// N1 × N2 normalised at P (parallel normals give the null vector).
unit_vector point_int_tan(position const &P, surface const &s1, surface const &s2, par_pos const &uv1 = NULL_REF,
                          par_pos const &uv2 = NULL_REF);

// The points where the generator through a point of the base ellipse meets the surface,
// nothing within resabs of the apex; in the reverse of the order along the generator line; each
// with the curve's direction there unless tangents is false.
cone_surf_int *intersect_generator(cone const &co, position const &base_point, surface const &sf,
                                   bool tangents = true);
// The number of those points and the first two of them in the same order, with no list made.
int generator_points(cone const &co, position const &base_point, surface const &sf, position first[2]);

// find_valid_spans, then expand_int_lists. A NULL_REF list is not wanted.
void construct_int_lists(cone const &co, surface const &sf, box const &region, cone_surf_int *&list1,
                         cone_surf_int *&list2, int dir1, int dir2);
// The region of interest of the box applied: crossings of its borders merged into the lists and
// the spans outside marked. A null box changes nothing.
void find_valid_spans(cone const &co, surface const &sf, box const &region, cone_surf_int *&list1,
                      cone_surf_int *&list2, int dir1, int dir2);
// Generator points added until every valid span is fine enough; the heads stay the heads.
// Raises NO_GEN_INT when a split generator meets nothing for the list being walked.
void expand_int_lists(cone const &co, surface const &sf, cone_surf_int *list1, cone_surf_int *list2, int dir1,
                      int dir2);
// Intersection curves through the list's valid runs, newest first; consumes the list, also
// when an error passes. The terms (may be null) go to the records at the ends of the list.
surf_surf_int *interpolate_curve(cone_surf_int *list, surface const &s1, surface const &s2, box const &region,
                                 surf_surf_term *start, surf_surf_term *end);
void debug_int_lists(cone_surf_int const *list1, cone_surf_int const *list2, FILE *fp);
// The cross-section of a shallow cone beyond which the cone lies radially outside the box,
// the margin farther out.
ellipse compute_radial_bound_ellipse(cone const &co, box const &region, double margin);

// t moved by whole periods so that it is not above end and not below start - tol (when it can
// be both, the first wins); by division, so that a parameter far off costs one step.
double move_by_periods(double t, double start, double end, double tol, double period);

// Deletes an open, closed or joined pair of lists (either may be null).
void delete_int_lists(cone_surf_int *list1, cone_surf_int *list2 = nullptr);

// An open list of points held while work may raise.
struct cone_surf_int_owner {
    cone_surf_int *list = nullptr;
    ~cone_surf_int_owner() { delete_int_lists(list); }
    cone_surf_int *release() {
        cone_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

// The trace of the points a generator cut gave, each with its parameter.
void debug_generator_points(cone_surf_int const *list, FILE *fp);

void cone_surf_int_anchor();
