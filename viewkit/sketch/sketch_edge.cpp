// Edges into display lists.

#include "viewkit/sketch/sketch_edge.h"

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/sketch/sketch_sampling.h"

void sketch_edge_curve(EDGE *edge, transf const *t, DL_parent *parent) {
    if (edge == nullptr || edge->geometry() == nullptr || parent == nullptr)
        return;
    double t0 = edge->start_param(), t1 = edge->end_param();
    if (edge->sense() != 0) {
        double const s = -t1;
        t1 = -t0;
        t0 = s;
    }
    curve *c = edge->geometry()->equation().make_copy();
    position points[sketch_max_points];
    int n = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (t != nullptr)
            *c *= *t;
        n = sample_curve(*c, t0, t1, points);
    EXCEPTION_CATCH(true)
        delete c;
    EXCEPTION_END
    if (n > 0)
        parent->add(new DL_polyline(n, points, 0));
}

void sketch_sil_edge(EDGE *edge, rgb_color, DL_parent *parent) { sketch_edge_curve(edge, nullptr, parent); }
