/*
 * Spaces the sections of a skin by how far apart they lie. All wires are walked in step, coedge by
 * coedge, and each section's distance to the one before is summed at matching fractions of the
 * current coedges. The sums are then averaged, accumulated and divided by the last one. Average
 * distances of 1 and 3 between three sections give 0, 1, 3, then 0, 1, 4, then 0, 0.25, 1.
 */
#include "lofter/avg_knots.h"

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/limited_curve.h"
#include "lofter/skin_debug.h"
#include "lofter/wire_utils.h"

void zk_compute_avg_knots(int num_wires, BODY **wires, double *knots) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "Computing average knots.\n");
    if (num_wires <= 0)
        return;
    // The first wire alone sets the number of steps, so the other wires are expected to have
    // coedges that correspond to its own one by one.
    int const m = zk_no_coedges_in_wire(wires[0]);
    curve **curves = nullptr;
    COEDGE **coedges = nullptr;
    position *points = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        curves = new curve *[num_wires]();
        coedges = new COEDGE *[num_wires]();
        points = new position[num_wires];
        for (int i = 0; i < num_wires; ++i) {
            WIRE *w = zk_wire_of_body(wires[i]);
            coedges[i] = w ? w->coedge() : nullptr;
            curves[i] = zk_limited_coedge_curve(coedges[i]);
            knots[i] = 0.0;
        }
        for (int pos = 0; pos < m; ++pos) {
            for (int j = 0; j < 14; ++j) {
                // Fourteen samples, both ends of the coedge included.
                double const t = j / 13.0;
                for (int i = 0; i < num_wires; ++i) {
                    COEDGE *c = coedges[i];
                    if (c && c->edge() && c->edge()->geometry() && curves[i]) {
                        interval const r = curves[i]->param_range();
                        points[i] = curves[i]->eval_position(r.start_pt() + (r.end_pt() - r.start_pt()) * t);
                    } else if (c && c->edge()) {
                        // An edge without geometry stands still at its start point for all the
                        // samples.
                        points[i] = c->edge()->start_pos();
                    }
                    if (i > 0) {
                        double const d = (points[i] - points[i - 1]).len();
                        // The floor of resabs keeps each sum positive, so coincident sections
                        // still get distinct knots.
                        knots[i] += d > resabs ? d : resabs;
                    }
                }
            }
            if (pos + 1 < m)
                for (int i = 0; i < num_wires; ++i) {
                    if (coedges[i])
                        coedges[i] = coedges[i]->next();
                    delete curves[i];
                    // Cleared before the refill, so that the cleanup doesn't delete the old curve
                    // again if the next call fails.
                    curves[i] = nullptr;
                    curves[i] = zk_limited_coedge_curve(coedges[i]);
                }
        }
    EXCEPTION_CATCH(true)
        if (curves)
            for (int i = 0; i < num_wires; ++i)
                delete curves[i];
        delete[] curves;
        delete[] coedges;
        delete[] points;
    EXCEPTION_END
    // Nothing was measured without coedges; a single section's last knot is its first, 0.
    if (m > 0) {
        for (int i = 0; i < num_wires; ++i)
            knots[i] /= 14.0 * m;
        for (int i = 1; i < num_wires; ++i)
            knots[i] += knots[i - 1];
    }
    double const last = knots[num_wires - 1];
    for (int i = 0; i < num_wires; ++i)
        knots[i] = last > 0.0 ? knots[i] / last : 0.0;
    if (skin_tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "Knot Sequence Computed is : \n");
        for (int i = 0; i < num_wires; ++i)
            obri_fprintf(debug_file_ptr, "\tknots[%d] : %.10f\n", i, knots[i]);
    }
}
