#pragma once
// How the two faces of a manifold edge meet: sharp, tangent (curvature decides) or folded back
// on each other ("knife"), or undecided. The numbers matter: the predicates test ranges.

#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class EDGE;
class TWEAK;

enum LOP_EDGE_cvty : int {
    cvty_concave = 0,
    cvty_tangent_concave = 1,
    cvty_tangent = 2,
    cvty_tangent_convex = 3,
    cvty_convex = 4,
    cvty_knife_convex = 5,
    cvty_knife = 6,
    cvty_knife_concave = 7,
    cvty_tangent_inflect = 8,
    cvty_unknown = 9,
};

// The rule on outward normals na, nb, the direction d along the first face's coedge and, when
// curv is non-zero, the two cross curvatures k1, k2. |t| equal to tol counts as sharp.
LOP_EDGE_cvty lop_convexity_rule(unit_vector const &na, unit_vector const &nb, unit_vector const &d, double tol,
                                 int curv = 0, double k1 = 0.0, double k2 = 0.0);

// At the start of the coedge; cvty_unknown for a null coedge or one without partner.
LOP_EDGE_cvty lop_calc_convexity(COEDGE *coedge, double tol);
// At the middle of the edge; an edge without curve is tangent (on a torus by its hollowness
// and the face's sense).
LOP_EDGE_cvty lop_calc_convexity(EDGE *edge, double tol);
// At the middle of the coedge's edge, between the surfaces the tweak gives its two faces.
LOP_EDGE_cvty lop_calc_convexity(COEDGE *coedge, TWEAK *tweak, double tol);

int lop_concave_convexity(LOP_EDGE_cvty const &c);
int lop_convex_convexity(LOP_EDGE_cvty const &c);
int lop_tangent_convexity(LOP_EDGE_cvty const &c);
int lop_knife_convexity(LOP_EDGE_cvty const &c);

// What an edge that absorbs another keeps when their convexities differ: their classes
// (concave, tangent, convex, unknown) combined.
LOP_EDGE_cvty lop_merge_convexity(LOP_EDGE_cvty mine, LOP_EDGE_cvty other);
