#include "outside/buildkit/face_spline.h"

#include <memory>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

// A curve given, or the one made in its place (owned here).
struct bound_curve {
    std::unique_ptr<curve> made;
    curve const *c = nullptr;
    interval range;

    bool set(curve const &given, curve *fallback) {
        if (!is_null_ref(given)) {
            delete fallback;
            c = &given;
        } else {
            made.reset(fallback);
            c = fallback;
        }
        if (c == nullptr)
            return false;
        range = c->param_range();
        return range.finite() && range.length() > 0.0;
    }
    position start() const { return c->eval_position(range.start_pt()); }
    position end() const { return c->eval_position(range.end_pt()); }
};

VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

EDGE *edge_on(bound_curve const &b, VERTEX *from, VERTEX *to) {
    EDGE *e = new EDGE(from, to, make_curve(*b.c), 0);
    e->set_param_range(b.range);
    return e;
}

}  // namespace

FACE *make_face_spline(spline const &surf, curve const &first, curve const &last, curve const &start_side,
                       curve const &end_side) {
    interval const ur = surf.param_range_u(), vr = surf.param_range_v();
    if (!ur.finite() || !vr.finite())
        return nullptr;
    bound_curve s0, s1;
    if (!s0.set(first, is_null_ref(first) ? surf.u_param_line(vr.start_pt()) : nullptr) ||
        !s1.set(last, is_null_ref(last) ? surf.u_param_line(vr.end_pt()) : nullptr))
        return nullptr;
    position const fs = s0.start(), fe = s0.end(), ls = s1.start(), le = s1.end();
    bool const start_collapsed = (fs - ls).len() <= resabs;
    bool const end_collapsed = (fe - le).len() <= resabs;
    bool const first_closed = (fs - fe).len() <= resabs, last_closed = (ls - le).len() <= resabs;
    // Closed sections: the two sides are one seam.
    bool const seam = first_closed && last_closed && !start_collapsed;
    bound_curve side_a, side_b;  // start side, end side; both run from the first section to the last
    if (!start_collapsed &&
        !side_a.set(start_side, is_null_ref(start_side) ? surf.v_param_line(ur.start_pt()) : nullptr))
        return nullptr;
    if (!end_collapsed && !seam &&
        !side_b.set(end_side, is_null_ref(end_side) ? surf.v_param_line(ur.end_pt()) : nullptr))
        return nullptr;

    VERTEX *v_fs = vertex_at(fs);
    VERTEX *v_fe = first_closed ? v_fs : vertex_at(fe);
    VERTEX *v_ls = start_collapsed ? v_fs : vertex_at(ls);
    VERTEX *v_le = end_collapsed ? v_fe : last_closed ? v_ls : vertex_at(le);
    EDGE *first_edge = edge_on(s0, v_fs, v_fe);
    EDGE *last_edge = edge_on(s1, v_ls, v_le);
    EDGE *start_edge = start_collapsed ? nullptr : edge_on(side_a, v_fs, v_ls);
    EDGE *end_edge = end_collapsed ? nullptr : seam ? start_edge : edge_on(side_b, v_fe, v_le);

    // Loop order: first section, end side, last section backwards, start side backwards.
    COEDGE *c_first = new COEDGE(first_edge, 0, nullptr, nullptr);
    COEDGE *prev = c_first;
    COEDGE *c_end = nullptr, *c_start = nullptr;
    if (end_edge)
        prev = c_end = new COEDGE(end_edge, 0, prev, nullptr);
    COEDGE *c_last = prev = new COEDGE(last_edge, 1, prev, nullptr);
    if (start_edge)
        prev = c_start = new COEDGE(start_edge, 1, prev, nullptr);
    prev->set_next(c_first);
    c_first->set_previous(prev);

    // Forward when the parameter square's anticlockwise loop keeps the face on its left.
    par_pos const mid(ur.mid_pt(), vr.mid_pt());
    position P;
    vector d[2];
    surf.eval(mid, P, d, nullptr);
    int const sense = (d[0] * d[1]) % surf.eval_normal(mid) < 0.0 ? 1 : 0;
    FACE *face = new FACE(new LOOP(c_first, nullptr), nullptr, make_surface(surf), sense);

    zk_add_pcurve_to_coedge(c_first, 0, 3);
    if (c_end)
        zk_add_pcurve_to_coedge(c_end, 0, 2);
    zk_add_pcurve_to_coedge(c_last, 0, 4);
    if (c_start)
        zk_add_pcurve_to_coedge(c_start, 0, 1);
    return face;
}
