/*
 * Reads the curve under a coedge's edge and does small constructions on ellipses. The coedge
 * queries go through edge_curve_of, which gives null for a missing coedge, edge or geometry, so
 * one test on its result covers all three. The ellipse functions work on values alone, and the
 * face count walks a body's lumps, shells and faces. No state is shared and no order of calls is
 * needed.
 */
#include "kernel/zk_husk/sweep/sweep_coedge.h"

#include <math.h>

#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

CURVE *edge_curve_of(COEDGE *c) {
    EDGE *e = c ? c->edge() : nullptr;
    return e ? e->geometry() : nullptr;
}

int curve_kind(COEDGE *c) {
    CURVE *g = edge_curve_of(c);
    return g ? g->identity(2) : 0;
}

}  // namespace

unit_vector zk_coedge_direction(COEDGE *c) {
    CURVE *g = edge_curve_of(c);
    // Only a straight line has a stored direction to read.
    if (!g || g->identity(2) != STRAIGHT_TYPE)
        return unit_vector(0.0, 0.0, 0.0);
    unit_vector const d = static_cast<STRAIGHT *>(g)->direction();
    // The direction is the curve's. The edge can reverse it and the coedge can reverse the edge;
    // two reversals cancel, so equal senses give d.
    return c->sense() == c->edge()->sense() ? d : -d;
}

unit_vector zk_av_tangent(unit_vector const &a, unit_vector const &b) { return normalise(a + b); }

int zk_straight_coedge(COEDGE *c) { return curve_kind(c) == STRAIGHT_TYPE; }

int zk_elliptical_coedge(COEDGE *c) { return curve_kind(c) == ELLIPSE_TYPE; }

int zk_circular_coedge(COEDGE *c) {
    if (curve_kind(c) != ELLIPSE_TYPE)
        return 0;
    return fabs(static_cast<ELLIPSE *>(edge_curve_of(c))->radius_ratio() - 1.0) < resmch;
}

ellipse zk_project_ellipse(ellipse const &e, plane const &pl) {
    unit_vector const n = pl.normal;
    vector const A = e.major_axis;
    vector const B = (e.normal * A) * e.radius_ratio;
    double const a = A % n, b = B % n;
    vector const Ap = A - a * n;
    vector const Bp = B - b * n;
    double theta = 0.0;
    // Ap and Bp are still conjugate half-axes but can lose their right angle: their dot product is
    // -ab. The angle theta makes M1 and M2 perpendicular; with a or b near zero Ap and Bp already
    // are, and theta stays 0.
    if (!(fabs(a) < resabs || fabs(b) < resabs))
        theta = 0.5 * atan2(2.0 * a * b, Bp % Bp - Ap % Ap);
    vector M1 = cos(theta) * Ap + sin(theta) * Bp;
    vector M2 = -sin(theta) * Ap + cos(theta) * Bp;
    // The longer axis is the major one; ordering first keeps the ratio's divisor the larger
    // length, which is zero only when the whole ellipse projects onto a point.
    double l1 = M1.len(), l2 = M2.len();
    if (l2 > l1) {
        vector const tmp = M1;
        M1 = M2;
        M2 = tmp;
        double const tl = l1;
        l1 = l2;
        l2 = tl;
    }
    double r = l1 > 0.0 ? l2 / l1 : 0.0;
    if (fabs(r - 1.0) < resmch)
        r = 1.0;
    position const c = e.centre + ((pl.root_point - e.centre) % n) * n;
    return ellipse(c, n, M1, r, 0.0);
}

ellipse zk_parallel_ellipse(ellipse const &e, position p) {
    unit_vector const n = e.normal;
    position const c = e.centre + ((p - e.centre) % n) * n;
    vector const w = p - c;
    unit_vector const m = normalise(e.major_axis);
    double const x = w % m;
    // A ratio too small to divide by: the point is taken on the major axis.
    double const y = e.radius_ratio < resnor ? 0.0 : (w % normalise(n * m)) / e.radius_ratio;
    // Dividing the minor coordinate by the ratio turns the ellipse into a circle whose radius is
    // the major length. With ratio 0.5 and p at 3 along and 2 across, y is 4 and the length 5.
    return ellipse(c, n, m * sqrt(x * x + y * y), e.radius_ratio, 0.0);
}

int zk_number_faces(BODY *b) {
    if (!b)
        return 0;
    int count = 0;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->first_face(); f; f = f->next_face())
                ++count;
    return count;
}
