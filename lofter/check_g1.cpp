/*
 * Samples two faces along the edge they share and compares their normalised u-derivatives there.
 * Both coedges need a loop on a face with geometry, as this is not tested.
 */
#include "lofter/check_g1.h"

#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/skin_debug.h"

int zk_check_g1(COEDGE *c1, COEDGE *c2) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_check_g1 is called.\n");
    surface const &s1 = c1->loop()->face()->geometry()->equation();
    surface const &s2 = c2->loop()->face()->geometry()->equation();
    interval range = c2->edge()->param_range();
    // The range is turned to follow the coedge's direction, matching the curve that
    // zk_coedge_curve() supplies.
    if (c2->sense())
        range = -range;
    int g1 = 1;
    curve *crv = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        crv = zk_coedge_curve(c2);
        // Steps of 1/19 take in both ends of the range. Without a curve the loop doesn't run and
        // the answer stays 1.
        for (int i = 0; crv && i < 20; ++i) {
            position const P = crv->eval_position(range.interpolate(i / 19.0));
            position foot;
            vector left_d[2], right_d[2];
            s2.eval(s2.param(P), foot, left_d);
            s1.eval(s1.param(P), foot, right_d);
            unit_vector const left = normalise(left_d[0]), right = normalise(right_d[0]);
            if (skin_tracing(DEBUG_DETAILS)) {
                obri_fprintf(debug_file_ptr, "Position : ");
                P.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n\tLeft Tangent  : (%f)", left_d[0].len());
                left.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n\tRight Tangent : (%f)", right_d[0].len());
                right.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
            // The difference of unit vectors sees direction only, not the lengths shown in the
            // trace. Opposite directions differ by 2 and so fail. The loop runs on after a
            // failure, which lets the trace cover all the points.
            if ((left - right).len() > resabs)
                g1 = 0;
        }
    EXCEPTION_CATCH(true)
        delete crv;
    EXCEPTION_END
    return g1;
}
