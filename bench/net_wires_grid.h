#pragma once
// The net the net-surface benchmarks share: a 5 x 5 net of interpolating spline curves on the
// wavy surface z = 0.3 sin x cos y (each curve through the net's nodes along its line), and
// OBRI's round through it by zk_net_wires.

#include <math.h>

#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/lofter.h"
#include "outside/nurbkit/bs3_curve.h"

namespace net_grid {

inline position node(double x, double y) { return position(x, y, 0.3 * sin(x) * cos(y)); }

// The wire body of the spline through the nodes along x at y = k (along_x) or along y at x = k.
inline BODY *net_wire(bool along_x, int k) {
    std::vector<position> pts;
    for (int m = 0; m <= 8; ++m)
        pts.push_back(along_x ? node(0.5 * m, k) : node(k, 0.5 * m));
    double achieved = 0.0;
    bs3_curve bs = bs3_curve_interp((int)pts.size(), pts.data(), NULL_REF, NULL_REF, resfit, achieved);
    intcurve const c(bs, 0.0);
    VERTEX *a = new VERTEX(new APOINT(pts.front())), *b = new VERTEX(new APOINT(pts.back()));
    EDGE *e = new EDGE(a, b, make_curve(c), 0);
    a->add_edge(e);
    b->add_edge(e);
    COEDGE *co = new COEDGE(e, 0, nullptr, nullptr);
    co->set_next(co);
    co->set_previous(co);
    WIRE *w = new WIRE(co, nullptr);
    co->set_wire(w);
    return new BODY(w);
}

// One round: the wires and the face through them, in a board undone afterwards; the face's
// area when asked (-1 when the net fails, 0 when made and not measured).
inline double net_round(bool measure) {
    open_bulletin_board(0);
    BODY *v[5], *u[5];
    for (int k = 0; k < 5; ++k) {
        v[k] = net_wire(true, k);
        u[k] = net_wire(false, k);
    }
    BODY *body = nullptr;
    int err = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_net_wires(5, v, 5, u, body, 0, 1e-3);
    EXCEPTION_CATCH(false)
        err = error_no;
        error_no = 0;
    EXCEPTION_END
    double area = -1.0;
    if (err == 0 && body != nullptr) {
        double achieved = 0.0;
        area = measure ? ent_area_prop(body, 1e-6, achieved).area() : 0.0;
    }
    close_bulletin_board(0, 1);
    return area;
}

}  // namespace net_grid
