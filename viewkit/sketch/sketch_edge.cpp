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

// Samples an edge's curve into polylines and hands them to a display-list parent. The transform is
// applied to a copy of the curve, so the edge's own geometry stays unchanged.
void sketch_edge_curve(EDGE *edge, transf const *t, DL_parent *parent) {
    if (edge == nullptr || edge->geometry() == nullptr || parent == nullptr)
        return;
    double t0 = edge->start_param(), t1 = edge->end_param();
    // A reversed edge runs against its curve, so its range is negated and swapped: 2 to 5 becomes
    // -5 to -2, still ascending.
    if (edge->sense() != 0) {
        double const s = -t1;
        t1 = -t0;
        t0 = s;
    }
    curve *c = edge->geometry()->equation().make_copy();
    // A curve of a kind restore kept but does not know has no equation to draw.
    if (c == nullptr)
        return;
    struct into_parent : sample_sink {
        DL_parent *parent;
        explicit into_parent(DL_parent *p) : parent(p) {}
        void polyline(int n, position const *points) override { parent->add(new DL_polyline(n, points, 0)); }
    } sink(parent);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (t != nullptr)
            *c *= *t;
        sample_curve_polylines(*c, t0, t1, sink);
    // This block runs after success as well as after an error, so the copy is freed on both paths.
    EXCEPTION_CATCH(true)
        delete c;
    EXCEPTION_END
}

void sketch_sil_edge(EDGE *edge, rgb_color, DL_parent *parent) { sketch_edge_curve(edge, nullptr, parent); }
