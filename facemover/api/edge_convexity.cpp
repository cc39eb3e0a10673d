/*
 * Classifies how two faces meet along an edge. lop_convexity_rule decides from two normals, a
 * direction and optional cross curvatures; the lop_calc_convexity overloads supply these from the
 * present geometry or from the surfaces a tweak will give. They try the rule without curvatures
 * first and repeat it with them when the answer is cvty_unknown, so curvature is evaluated just
 * for edges that are not sharp. The predicates and lop_merge_convexity work on the resulting
 * values alone.
 */
#include "facemover/api/edge_convexity.h"

#include <math.h>

#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

LOP_EDGE_cvty lop_convexity_rule(unit_vector const &na, unit_vector const &nb, unit_vector const &d, double tol,
                                 int curv, double k1, double k2) {
    // Here * is the cross product and % the dot product, so t is a signed sine of the angle
    // between the normals. With na = (0,0,1), nb = (1,0,0) and d = (0,1,0), t is 1: convex, as on
    // the edge of a block.
    double const t = (na * nb) % d;
    if (fabs(t) >= tol)
        return t > 0.0 ? cvty_convex : cvty_concave;
    if (!curv)
        return cvty_unknown;
    bool const flat = fabs(k1) < resnor && fabs(k2) < resnor;
    if (na % nb > 0.0) {
        if (flat)
            return cvty_tangent;
        // One zero curvature gives a product of 0 and leaves the choice to the sum: 0 and 0.5 are
        // tangent convex, while 0.5 and -0.5 inflect.
        if (k1 * k2 < 0.0)
            return cvty_tangent_inflect;
        return k1 + k2 > 0.0 ? cvty_tangent_convex : cvty_tangent_concave;
    }
    if (flat)
        return cvty_knife;
    // With the normals opposed the sum reads the other way round from the tangent case: positive
    // is concave.
    return k1 + k2 > 0.0 ? cvty_knife_concave : cvty_knife_convex;
}

LOP_EDGE_cvty lop_calc_convexity(COEDGE *coedge, double tol) {
    if (coedge == nullptr || coedge->partner() == nullptr)
        return cvty_unknown;
    COEDGE *partner = coedge->partner();
    // Partner coedges run in opposite directions, so the start of this one is the end of its
    // partner and both normals belong to the same point.
    unit_vector const na = coedge_start_norm(coedge);
    unit_vector const nb = coedge_end_norm(partner);
    unit_vector const d = coedge_start_dir(coedge);
    LOP_EDGE_cvty c = lop_convexity_rule(na, nb, d, tol);
    if (c == cvty_unknown)
        c = lop_convexity_rule(na, nb, d, tol, 1, coedge_start_cross(coedge), coedge_end_cross(partner));
    return c;
}

LOP_EDGE_cvty lop_calc_convexity(EDGE *edge, double tol) {
    if (edge == nullptr || edge->coedge() == nullptr)
        return cvty_unknown;
    COEDGE *coedge = edge->coedge();
    if (edge->geometry() == nullptr) {
        LOOP *l = coedge->loop();
        FACE *f = l ? l->face() : nullptr;
        SURFACE *s = f ? f->geometry() : nullptr;
        torus const *tor = s ? dynamic_cast<torus const *>(&s->equation()) : nullptr;
        if (tor == nullptr)
            return cvty_tangent;
        bool const forward = f->sense() == 0;
        bool const solid = !tor->hollow();
        // Two reversals cancel: a reversed face on a hollow torus is convex again.
        return forward == solid ? cvty_tangent_convex : cvty_tangent_concave;
    }
    COEDGE *partner = coedge->partner();
    if (partner == nullptr)
        return cvty_unknown;
    unit_vector const na = coedge_mid_norm(coedge);
    unit_vector const nb = coedge_mid_norm(partner);
    unit_vector const d = coedge_mid_dir(coedge);
    LOP_EDGE_cvty c = lop_convexity_rule(na, nb, d, tol);
    if (c == cvty_unknown)
        c = lop_convexity_rule(na, nb, d, tol, 1, coedge_mid_cross(coedge), coedge_mid_cross(partner));
    return c;
}

namespace {
// The cross curvature of the surface a coedge's face will have, with the face's sense.
double new_cross(surface const &s, COEDGE *c, position const &p, unit_vector const &d) {
    double k = s.point_cross(p, d);
    FACE *f = c->loop() ? c->loop()->face() : nullptr;
    return f && f->sense() == 1 ? -k : k;
}
unit_vector new_normal(surface const &s, COEDGE *c, position const &p) {
    unit_vector n = s.point_normal(p);
    FACE *f = c->loop() ? c->loop()->face() : nullptr;
    return f && f->sense() == 1 ? -n : n;
}
}  // namespace

// A coedge without partner, or a face without surface, is undecided rather than followed.
LOP_EDGE_cvty lop_calc_convexity(COEDGE *coedge, TWEAK *tweak, double tol) {
    if (coedge == nullptr || coedge->partner() == nullptr || tweak == nullptr || coedge->edge() == nullptr)
        return cvty_unknown;
    COEDGE *partner = coedge->partner();
    SURFACE *sa = get_surface(coedge, tweak);
    SURFACE *sb = get_surface(partner, tweak);
    if (sa == nullptr || sb == nullptr)
        return cvty_unknown;
    // Position and direction come from the edge as it is now; just the surfaces are the new ones,
    // evaluated at the old middle point.
    position const p = edge_mid_pos(coedge->edge());
    unit_vector const d = coedge_mid_dir(coedge);
    surface const &ea = sa->equation();
    surface const &eb = sb->equation();
    unit_vector const na = new_normal(ea, coedge, p);
    unit_vector const nb = new_normal(eb, partner, p);
    LOP_EDGE_cvty c = lop_convexity_rule(na, nb, d, tol);
    if (c == cvty_unknown)
        c = lop_convexity_rule(na, nb, d, tol, 1, new_cross(ea, coedge, p, d), new_cross(eb, partner, p, d));
    return c;
}

int lop_concave_convexity(LOP_EDGE_cvty const &c) {
    return c == cvty_concave || c == cvty_tangent_concave || c == cvty_knife_concave;
}
int lop_convex_convexity(LOP_EDGE_cvty const &c) {
    return c == cvty_tangent_convex || c == cvty_convex || c == cvty_knife_convex;
}
// Knife values and the inflection pass this test too, so a caller that needs a smooth edge has to
// ask lop_knife_convexity as well.
int lop_tangent_convexity(LOP_EDGE_cvty const &c) { return c != cvty_concave && c != cvty_convex && c != cvty_unknown; }
int lop_knife_convexity(LOP_EDGE_cvty const &c) {
    return c == cvty_knife_convex || c == cvty_knife || c == cvty_knife_concave;
}

namespace {
LOP_EDGE_cvty cvty_class(LOP_EDGE_cvty c) {
    switch (c) {
    case cvty_concave:
    case cvty_knife_concave:
        return cvty_concave;
    case cvty_tangent_concave:
    case cvty_tangent:
    case cvty_tangent_convex:
    case cvty_tangent_inflect:
        return cvty_tangent;
    case cvty_convex:
    case cvty_knife_convex:
        return cvty_convex;
    // A plain cvty_knife lands here, so merging it with a different value gives cvty_unknown.
    default:
        return cvty_unknown;
    }
}
}  // namespace

LOP_EDGE_cvty lop_merge_convexity(LOP_EDGE_cvty mine, LOP_EDGE_cvty other) {
    // Equal values keep their detail. cvty_tangent_convex with cvty_tangent shares a class and
    // becomes plain cvty_tangent; a sharp class wins over tangent, and concave against convex is
    // undecided.
    if (mine == other)
        return mine;
    LOP_EDGE_cvty const a = cvty_class(mine), b = cvty_class(other);
    if (a == b)
        return a;
    if (a == cvty_unknown || b == cvty_unknown)
        return cvty_unknown;
    if (a == cvty_tangent)
        return b;
    if (b == cvty_tangent)
        return a;
    return cvty_unknown;
}
