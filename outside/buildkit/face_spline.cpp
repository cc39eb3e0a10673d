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
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

// A curve given, or the one made in its place (owned here).
struct bound_curve {
    std::unique_ptr<curve> made;
    curve const *c = nullptr;
    interval range;
    degenerate_curve const *point = nullptr;  // a section shrunk to a point: no edge of its own

    bool set(curve const &given, curve *fallback) {
        if (!is_null_ref(given)) {
            delete fallback;
            c = &given;
            point = dynamic_cast<degenerate_curve const *>(c);
            if (point)
                return true;
        } else {
            made.reset(fallback);
            c = fallback;
        }
        if (c == nullptr)
            return false;
        range = c->param_range();
        return range.finite() && range.length() > 0.0;
    }
    position start() const { return point ? point->point : c->eval_position(range.start_pt()); }
    position end() const { return point ? point->point : c->eval_position(range.end_pt()); }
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
        !s1.set(last, is_null_ref(last) ? surf.u_param_line(vr.end_pt()) : nullptr) || (s0.point && s1.point))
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
    EDGE *first_edge = s0.point ? nullptr : edge_on(s0, v_fs, v_fe);
    EDGE *last_edge = s1.point ? nullptr : edge_on(s1, v_ls, v_le);
    EDGE *start_edge = start_collapsed ? nullptr : edge_on(side_a, v_fs, v_ls);
    EDGE *end_edge = end_collapsed ? nullptr : seam ? start_edge : edge_on(side_b, v_fe, v_le);

    // Loop order: first section, end side, last section backwards, start side backwards. A
    // section that is a point is left out as a side is: the sides meet at its vertex (the apex
    // of a cone-like sheet), and the loop starts with the end side when the first is a point.
    COEDGE *head = nullptr, *prev = nullptr;
    auto use = [&](EDGE *e, int sense) -> COEDGE * {
        if (e == nullptr)
            return nullptr;
        prev = new COEDGE(e, sense, prev, nullptr);
        if (head == nullptr)
            head = prev;
        return prev;
    };
    COEDGE *c_first = use(first_edge, 0);
    COEDGE *c_end = use(end_edge, 0);
    COEDGE *c_last = use(last_edge, 1);
    COEDGE *c_start = use(start_edge, 1);
    prev->set_next(head);
    head->set_previous(prev);

    // Forward when the parameter square's anticlockwise loop keeps the face on its left.
    par_pos const mid(ur.mid_pt(), vr.mid_pt());
    position P;
    vector d[2];
    surf.eval(mid, P, d, nullptr);
    int const sense = (d[0] * d[1]) % surf.eval_normal(mid) < 0.0 ? 1 : 0;
    FACE *face = new FACE(new LOOP(head, nullptr), nullptr, make_surface(surf), sense);

    if (c_first)
        zk_add_pcurve_to_coedge(c_first, 0, 3);
    if (c_end)
        zk_add_pcurve_to_coedge(c_end, 0, 2);
    if (c_last)
        zk_add_pcurve_to_coedge(c_last, 0, 4);
    if (c_start)
        zk_add_pcurve_to_coedge(c_start, 0, 1);
    return face;
}
