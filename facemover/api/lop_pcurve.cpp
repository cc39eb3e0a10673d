/*
 * Compares a coedge's parameter curve with its edge by evaluating both at matching parameters and
 * testing position first, then direction. Missing geometry is settled before anything is
 * evaluated, and the first sample that fails ends the check with 0.
 */
#include "facemover/api/lop_pcurve.h"

#include <math.h>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

int check_pcurve(COEDGE *c, int require, int repair) {
    if (c == nullptr)
        return 1;
    FACE *f = c->loop() ? c->loop()->face() : nullptr;
    SURFACE *S = f ? f->geometry() : nullptr;
    if (c->geometry() == nullptr) {
        if (require && S && dynamic_cast<spline const *>(&S->equation()))
            return 0;
        return 1;
    }
    EDGE *e = c->edge();
    if (e == nullptr || e->geometry() == nullptr || S == nullptr)
        return 1;
    curve const &cu = e->geometry()->equation();
    surface const &sf = S->equation();
    interval const r = e->param_range();
    int const differ = (c->sense() != 0) != (e->sense() != 0);
    for (int k = 0; k < 4; ++k) {
        // Dividing by 3 puts the four samples on both ends and the two thirds: an edge range of 0
        // to 6 is tested at 0, 2, 4 and 6.
        double const te = r.start_pt() + r.length() * k / 3.0;
        // The edge's range runs the edge's way, so a reversed edge needs the sign flipped to reach
        // the curve's own parameter.
        double const t = e->sense() ? -te : te;
        position P;
        vector D;
        cu.eval(t, P, D);
        double const tp = differ ? -t : t;
        pcurve const pc = c->geometry()->equation();
        par_pos uv = pc.eval_position(P, tp);
        par_vec const duv = pc.eval_deriv(tp);
        position Q;
        vector partials[2];
        sf.eval(uv, Q, partials);
        if ((P - Q).len() > resfit)
            return 0;
        // Chain rule: the parameter-space derivative carried through the surface partials gives
        // the direction in space.
        vector const along = duv.u * partials[0] + duv.v * partials[1];
        vector const d = differ ? -D : D;
        double const dot = along % d;
        // Tiny negative products, as from a vanishing derivative, pass.
        if (dot < 0.0 && fabs(dot) >= resnor) {
            if (k == 0 && repair) {
                // The next pass fetches the equation again, so samples 1 to 3 test the negated
                // curve.
                c->geometry()->negate();
                continue;
            }
            return 0;
        }
    }
    return 1;
}
