/*
 * Samples a coedge in the space of its face's geometry and moves each result into model space
 * last. The senses and the forward flag are folded into the parameter range first, so the loop
 * just steps from start to end, while the side the directions point to is settled separately, once
 * for all samples.
 */
#include "kernel/geomhusk/zk_extract_coed_info.h"

#include <utility>

#include "kernel/geomhusk/zk_face_geometry.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

// Climbs owners to the top; the step limit ends a cyclic chain. Null covers both a top that is no
// body and a body without a transform.
transf const *body_transform(ENTITY *e) {
    int steps = 0;
    while (e && e->owner() && e->owner() != e && ++steps < 1000000)
        e = e->owner();
    if (e == nullptr || !is_BODY(e))
        return nullptr;
    TRANSFORM *t = static_cast<BODY *>(e)->transform();
    return t ? &t->transform() : nullptr;
}

}  // namespace

void zk_extract_coed_info(COEDGE *coedge, int forward, int outward, int n, position *points, unit_vector *directions) {
    if (coedge == nullptr || points == nullptr || directions == nullptr || n < 2)
        return;
    LOOP *loop = coedge->loop();
    EDGE *edge = coedge->edge();
    FACE *face = loop ? loop->face() : nullptr;
    if (face == nullptr || edge == nullptr || edge->geometry() == nullptr || face->geometry() == nullptr)
        return;
    // Curve parameters from the coedge's start to its end (or back).
    double start = edge->start_param(), end = edge->end_param();
    // A reversed edge runs against its curve: edge parameters 1 to 3 become curve parameters -1 to
    // -3, and a reversed coedge then takes them from -3 to -1.
    if (edge->sense()) {
        start = -start;
        end = -end;
    }
    if (coedge->sense())
        std::swap(start, end);
    if (!forward)
        std::swap(start, end);
    curve const &cu = edge->geometry()->equation();
    transf const *t = body_transform(face);
    // The tangent follows the curve, not the coedge, and these run opposite ways when exactly one
    // sense is reversed. forward plays no part, since sampling order does not change which side is
    // outside.
    bool flip = coedge->sense() != edge->sense();
    if (!outward)
        flip = !flip;
    for (int i = 0; i < n; ++i) {
        // A range of 0 to 2 with n = 5 gives 0, 0.5, 1, 1.5 and 2.
        double const par = start + (end - start) * i / (n - 1);
        position p = cu.eval_position(par);
        vector const tangent = cu.eval_direction(par);
        unit_vector const normal = zk_get_face_normal(face, p);
        unit_vector across = normalise(tangent * normal);
        if (flip)
            across = -across;
        if (t) {
            p = p * *t;
            across = across * *t;
        }
        points[i] = p;
        directions[i] = across;
    }
}
