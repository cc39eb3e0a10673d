#pragma once
// The torus section workers: where a plane or sphere cuts a torus in curves with no closed
// form, circles lying on the torus (its generators) are cut with the other surface and the
// points found, each with the curve's direction there, kept in lists ordered by generator
// parameter. The lists use the nodes, the fitting and the printer of the cone generator
// lists; the generator families, parameters and span tests are the torus's own.

#include "intersct/kernint/intsfsf/cone_surf_int.h"
#include "intersct/kernint/intsfsf/generator_lists.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/vector.h"

class torus;

// Generator families: circles about the axis (major, 0) and circles through it (minor, 1).
enum { torus_major_family = 0, torus_minor_family = 1 };

// Seeds two closed one-node lists from the outer equator (the major generator at 0); both
// null when it meets nothing.
void start_torus_int_lists(torus const &W, surface const &other, vector const &v, int family, cone_surf_int *&list1,
                           cone_surf_int *&list2, int &up1, int &up2);
// Generator points added until every valid span is well shaped; the heads stay the heads.
// Raises NO_GEN_INT when a split generator meets the other surface but not for the list being
// walked; the lists stay the caller's.
void expand_torus_int_lists(torus const &W, surface const &other, vector const &v, int family, cone_surf_int *list1,
                            cone_surf_int *list2, int up1, int up2);
// Every node's parameter set and unwrapped along its list; a null v is the major family.
void torus_list_params(torus const &W, vector const *v, cone_surf_int *list1, cone_surf_int *list2, int up1, int up2,
                       interval *range1, interval *range2);
void torus_generator_param(torus const &W, vector const *v, cone_surf_int *node);
// Puts the node into the list in parameter order; a node within the tolerance of one already
// there is deleted and that one (given the node's mark) returned.
cone_surf_int *insert_by_torus_param(cone_surf_int *node, double tol, cone_surf_int *&head, int up);
// The nearest points of the two tangent lines; 0 when parallel or not pointing through the span.
int tangent_lines_approach(position const &P1, vector const &d1, position const &P2, vector const &d2, position &X1,
                           position &X2);
// The nodes where one generator meets the other surface, in the reverse of the order along it.
cone_surf_int *intersect_torus_generator(torus const &W, int family, vector const &v, double t,
                                         surface const &other);
// The directions at P in which the torus's normal curvature is k: 0, 1 or 2 of them.
int Get_torus_curv_directions(position const &P, torus const &T, double k, unit_vector &d1, unit_vector &d2);
// The section's directions leaving and arriving at an apex, the other surface's normal there
// given; 2, or 0 when none is found.
int torus_apex_directions(torus const &W, position const &apex, unit_vector const &n, unit_vector &leaving,
                          unit_vector &arriving);
// The sense of a node for a family: true when the section runs to increasing parameter.
bool torus_node_sense(torus const &W, int family, position const &P, vector const &d);

// The caps of the expansion: a span narrower than this in parameter, or a list split this
// often, is kept as it is.
double const torus_min_split_step = 1e-6;
int const torus_max_splits = 1000;

void torus_surf_int_anchor();

// Lists held while work on them may raise (a joined pair as one ring).
struct torus_lists_owner {
    cone_surf_int *list1 = nullptr;
    cone_surf_int *list2 = nullptr;
    ~torus_lists_owner() { delete_int_lists(list1, list2 == list1 ? nullptr : list2); }
};

// A term's use held while fits may take it; a term no record took is freed with the last use.
struct torus_term_use {
    surf_surf_term *term;
    explicit torus_term_use(surf_surf_term *t) : term(t) {
        if (term)
            term->add();
    }
    ~torus_term_use() {
        if (term)
            term->remove();
    }
    torus_term_use(torus_term_use const &) = delete;
    torus_term_use &operator=(torus_term_use const &) = delete;
};

// Fits each separate list (list 2 may be null, or joined to list 1) through the working torus
// and the other surface; the term, when given, at both ends of open lists. The lists are taken
// from the owner. Returns list 2's records followed by list 1's.
surf_surf_int *fit_torus_lists(torus const &W, surface const &other, box const &region, torus_lists_owner &lists,
                               bool joined, surf_surf_term *term);
// Appends tail to the end of list and returns the head.
surf_surf_int *append_records(surf_surf_int *list, surf_surf_int *tail);
// The two loops about the axis through the outer pair (points 0 and 3) and the inner pair
// (1 and 2) of four section points, traced with minor generators: the inner loop's records
// followed by the outer loop's.
surf_surf_int *double_major_ring(torus const &W, surface const &other, vector const &v, box const &region,
                                 position const pts[4], unit_vector const tans[4], int up1, int up2);

// Small steps shared by the plane-torus and sphere-torus closed forms.
// The number of records of a curve-surface list.
int curve_surf_count(curve_surf_int const *l);
// A unit vector square to a, from the y axis or, when a lies near it, the x axis.
vector torus_start_dir(unit_vector const &a);
// The working torus: negated when the other surface came first (reversed 0), so that curves run
// along (working torus normal) × (other surface's normal) in the caller's order.
torus torus_working_copy(torus const &tor, int reversed);
// The part of P − centre square to the torus axis.
vector torus_radial_part(torus const &t, position const &P);
// Both containments of one side of a record.
void set_both_containments(surf_surf_int *rec, int index, int32_t rel);

// The case workers of the plane-torus and sphere-torus closed forms by the number of points
// where their generator curve meets the torus; each deletes the records given.
typedef surf_surf_int *(*torus_section_none)(surface const &other, torus const &tor, int reversed, box const &region,
                                             vector const &v);
typedef surf_surf_int *(*torus_section_some)(surface const &other, torus const &tor, int reversed, box const &region,
                                             curve_surf_int *records, vector const &v);
// The worker for the count of the held records (none above four), which takes them when it
// is given them; held keeps them otherwise. The result split at the box.
surf_surf_int *torus_section_by_count(surface const &other, torus const &tor, int reversed, box const &region,
                                      curve_surf_int *&held, vector const &v, torus_section_none none,
                                      torus_section_some const some[4]);

// The way the first list of a traced section runs (the second runs the other way): fixed, or
// (fixed negative) the sense of its first node for the minor family.
struct torus_section_sense {
    int fixed;
    int up1(torus const &W, position const &P, unit_vector const &t) const {
        return fixed >= 0 ? fixed : torus_node_sense(W, torus_minor_family, P, t) ? 1 : 0;
    }
};

// The text in the trace of the two closed forms (at level 30).
void torus_section_trace(char const *text);

// The section shapes the two closed forms share, traced through the working torus W.
// The two rings about the axis, seeded at the outer equator.
surf_surf_int *double_minor_ring(torus const &W, surface const &other, vector const &v, box const &region);
// The two loops of a figure of eight through X, dA and dB the directions of the first.
surf_surf_int *torus_figure_of_eight(torus const &W, surface const &other, vector const &v, box const &region,
                                     position const &X, unit_vector const &dA, unit_vector const &dB);
// The folded figure of eight at T, its first loop through X, its second through Y.
surf_surf_int *torus_folded_figure_of_eight(torus const &W, surface const &other, vector const &v, box const &region,
                                            position const &T, unit_vector const &dA, unit_vector const &dB,
                                            position const &X, position const &Y);
// The two points of a two-point section, turned so that an apex (no radial part) comes first.
void torus_apex_first(torus const &tor, curve_surf_int const *records, position &A, position &B, vector &wA,
                      vector &wB);
// The loop from the apex A through B (a pear or a heart), n the other surface's normal at A;
// null when the section's directions at A are not found.
surf_surf_int *torus_apex_loop(torus const &W, surface const &other, vector const &v, box const &region,
                               position const &A, position const &B, unit_vector const &n,
                               torus_section_sense sense);
// One ring through A and B: a side bite, traced with major generators, or a ring through the
// hole, traced with minor ones; the sense taken at A.
surf_surf_int *torus_one_ring(torus const &W, surface const &other, vector const &v, box const &region,
                              position const &A, unit_vector const &tA, position const &B, unit_vector const &tB,
                              bool bite, torus_section_sense sense);
// The four circles of a double tangency: two about c1 (normals m1 and -m1, major axis h1) from
// S to E, then two about c2 from E to S.
surf_surf_int *torus_four_circles(position const &c1, unit_vector const &m1, vector const &h1, position const &c2,
                                  unit_vector const &m2, vector const &h2, surf_surf_term *S, surf_surf_term *E);
// double_major_ring through the four records, taken from the one at shift on; the sense taken
// at the first point.
surf_surf_int *torus_double_major_ring(torus const &W, surface const &other, vector const &v, box const &region,
                                       curve_surf_int const *records, int shift, torus_section_sense sense);
