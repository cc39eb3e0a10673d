#pragma once
// Checks of a face's parameter curves against its edges: the surface on each coedge's pcurve
// against the edge's point at the same coedge parameter, so that a curve of the wrong range or
// running the wrong way shows as a gap.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "outside/nurbkit/bs2_curve.h"

namespace obri_test {

// The coedges of every loop of the face, in loop order.
inline std::vector<COEDGE *> face_coedges(FACE *f) {
    std::vector<COEDGE *> out;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *first = l->start();
        for (COEDGE *c = first; c; c = c->next()) {
            out.push_back(c);
            if (c->next() == first)
                break;
        }
    }
    return out;
}

// The largest distance, at n + 1 coedge parameters, between the face's surface on the coedge's
// pcurve and the edge; infinite when the coedge has no pcurve.
inline double pcurve_gap(COEDGE const *c, int n = 49) {
    if (c->geometry() == nullptr)
        return HUGE_VAL;
    surface const &s = c->loop()->face()->geometry()->equation();
    pcurve const pc = c->geometry()->equation();
    EDGE *e = c->edge();
    std::unique_ptr<curve> k(e->geometry()->trans_curve(NULL_REF, c->sense() != e->sense()));
    double const es = e->start_param(), ef = e->end_param();
    interval const r = c->sense() == 0 ? interval(es, ef) : interval(-ef, -es);
    double worst = 0.0;
    for (int i = 0; i <= n; ++i) {
        double const t = r.interpolate(i / (double)n);
        worst = fmax(worst, (s.eval_position(pc.eval_position(t)) - k->eval_position(t)).len());
    }
    return worst;
}

// Whether the coedge's pcurve is a straight line of constant u or v.
inline bool on_parameter_line(COEDGE const *c) {
    if (c->geometry() == nullptr)
        return false;
    bs2_curve b = c->geometry()->equation().cur();
    if (b == nullptr || bs2_curve_degree(b) != 1 || bs2_curve_nspans(b) != 1)
        return false;
    double value = 0.0;
    int flag = 0;
    return bs2_curve_constant_u(b, value, flag) || bs2_curve_constant_v(b, value, flag);
}

}  // namespace obri_test
