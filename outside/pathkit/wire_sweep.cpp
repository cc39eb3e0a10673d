#include "outside/pathkit/wire_sweep.h"

#include <math.h>

#include <memory>

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/sweep/sweep_errmod.h"
#include "kernel/zk_husk/sweep/sweep_options.h"
#include "kernel/zk_husk/sweep/sweep_spl_sur.h"
#include "outside/buildkit/face_spline.h"
#include "outside/pathkit/pathkit_errmod.h"

namespace {

// The sweep module's "The chain to be swept is parallel to the path" and "Unable to compute
// the sweep surface".
int chain_parallel_path() { return kernel_sweep_errmod.message_code(36); }
int lat_surf_null() { return kernel_sweep_errmod.message_code(27); }
// "Sweep path not planar or degenerate".
int path_not_planar() { return kernel_sweep_errmod.message_code(24); }

bool lone(COEDGE const *c) {
    return (c->next() == nullptr || c->next() == c) && (c->previous() == nullptr || c->previous() == c);
}

// The body of which c is the one coedge of the one wire, holding nothing else; else null.
BODY *lone_body(COEDGE *c) {
    WIRE *w = c ? c->wire() : nullptr;
    BODY *b = w ? w->body() : nullptr;
    if (b == nullptr || b->lump() != nullptr || b->wire() != w || w->next_in_list() != nullptr ||
        w->coedge() != c || !lone(c))
        return nullptr;
    return b;
}

// The body's one coedge, or PK_NOT_ONE_COEDGE.
COEDGE *lone_coedge(BODY *b) {
    WIRE *w = b ? b->wire() : nullptr;
    COEDGE *c = w ? w->coedge() : nullptr;
    if (c == nullptr || lone_body(c) != b)
        sys_error(PK_NOT_ONE_COEDGE);
    return c;
}

// A coedge's curve running in its direction over its range, in the coordinates given.
struct run {
    std::unique_ptr<curve> c;
    interval range;

    position start() const { return c->eval_position(range.start_pt()); }
    position end() const { return c->eval_position(range.end_pt()); }
    void reverse() {
        c->negate();
        range = interval(-range.end_pt(), -range.start_pt());
    }
    // A copy bounded by the range, moved by d.
    curve *bounded(vector const &d = vector(0.0, 0.0, 0.0)) const {
        curve *k = c->make_copy();
        if (d.len() > 0.0)
            *k *= translate_transf(d);
        k->limit(range);
        return k;
    }
};

run coedge_run(COEDGE *coedge, transf const &t) {
    EDGE *e = coedge->edge();
    if (e == nullptr || e->geometry() == nullptr)
        sys_error(PK_NO_CURVE);
    double const es = e->start_param(), ef = e->end_param();
    run r;
    r.range = coedge->sense() == 0 ? interval(es, ef) : interval(-ef, -es);
    if (!r.range.finite() || !(r.range.length() > resabs))
        sys_error(PK_NO_CURVE);
    r.c.reset(e->geometry()->trans_curve(t, coedge->sense() != e->sense()));
    if (!r.c)
        sys_error(PK_NO_CURVE);
    return r;
}

transf placement(BODY *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? t->transform() : transf();
}

// A unit normal of the path's plane for the rail: the plane of an ellipse or planar B-spline,
// one across a line; false when none is known.
bool rail_normal(run const &path, unit_vector &n) {
    int const r = zk_curve_plane_normal(path.c.get(), n);
    if (r == -1) {
        unit_vector const d = normalise(path.end() - path.start());
        vector const axis = fabs(d.z()) < 0.9 ? vector(0.0, 0.0, 1.0) : vector(1.0, 0.0, 0.0);
        n = normalise((d * axis) * d);
        return true;
    }
    return r != 0 && vector(n.x(), n.y(), n.z()).len() > 0.5;
}

spl_sur *turned_sweep(run const &shape, run const &path) {
    curve_law_data *data = new curve_law_data(path.c.get(), path.range.start_pt(), path.range.end_pt());
    law_use on_path(new curve_law(data));
    data->remove();
    // A path in no plane would need a minimum-rotation rail, which is not built.
    unit_vector n(0.0, 0.0, 0.0);
    if (!rail_normal(path, n))
        sys_error(path_not_planar());
    sweep_options options;
    options.fix_up(on_path.get(), &n, nullptr);
    return new sweep_spl_sur(*shape.c, *path.c, options.get_rail_law(), options.get_draft_law(),
                             options.get_scale_law(), shape.range, path.range, 0, nullptr, nullptr, NULL_REF);
}

// Whether the surface is regular inside: no point of a 3 by 3 grid with parallel tangents.
bool regular(spline const &surf) {
    interval const ur = surf.param_range_u(), vr = surf.param_range_v();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            position X;
            vector d[2];
            surf.eval(par_pos(ur.interpolate(i / 4.0), vr.interpolate(j / 4.0)), X, d, nullptr);
            double const a = d[0].len(), b = d[1].len();
            if (!(a > 0.0 && b > 0.0) || !((d[0] * d[1]).len() > resnor * a * b))
                return false;
        }
    return true;
}

// The work of both calls: nothing is changed until the face is made.
void sweep_sheet(BODY *shape_body, COEDGE *shape_coedge, COEDGE *path_coedge, BODY *path_body, bool rigid) {
    // The face is made in the shape body's space.
    transf const to_shape = placement(path_body) * placement(shape_body).inverse();
    bool const moved = shape_body->transform() != nullptr || (path_body && path_body->transform() != nullptr);
    run const shape = coedge_run(shape_coedge, NULL_REF);
    run path = coedge_run(path_coedge, moved ? to_shape : NULL_REF);

    position const ps = shape.start(), pe = shape.end();
    position const qs = path.start(), qe = path.end();
    if ((qs - qe).len() <= resabs)
        sys_error(PK_CLOSED_PATH);
    // The path's end that meets the shape, taken as its start.
    int at_end = -1;  // 0: P is the shape's start, 1: its end
    bool path_reversed = false;
    position const q[2] = {qs, qe}, p[2] = {ps, pe};
    for (int i = 0; i < 2 && at_end < 0; ++i)
        for (int j = 0; j < 2 && at_end < 0; ++j)
            if ((q[i] - p[j]).len() <= resabs) {
                at_end = j;
                path_reversed = i == 1;
            }
    if (at_end < 0)
        sys_error(PK_NOT_TOUCHING);
    if (path_reversed)
        path.reverse();
    position const P = p[at_end];

    spline const surf(rigid ? static_cast<spl_sur *>(new sum_spl_sur(*shape.c, *path.c, shape.range, path.range, P))
                            : turned_sweep(shape, path));
    if (!regular(surf))
        sys_error(chain_parallel_path());

    // The shape and the path at P exactly; the rigid sweep's other sides are their copies.
    vector const up = path.end() - P;
    std::unique_ptr<curve> first(shape.bounded());
    std::unique_ptr<curve> last(rigid ? shape.bounded(up) : nullptr);
    std::unique_ptr<curve> side[2];
    for (int j = 0; j < 2; ++j)
        if (j == at_end)
            side[j].reset(path.bounded());
        else if (rigid)
            side[j].reset(path.bounded(p[j] - P));
    FACE *face = make_face_spline(surf, *first, last ? *last : NULL_REF, side[0] ? *side[0] : NULL_REF,
                                  side[1] ? *side[1] : NULL_REF);
    if (face == nullptr)
        sys_error(lat_surf_null());

    WIRE *wire = shape_body->wire();
    shape_body->set_wire(nullptr);
    delete_wire(wire);
    LUMP *lump = new LUMP(new SHELL(face, nullptr, nullptr), nullptr);
    lump->set_body(shape_body);
    shape_body->set_lump(lump);
    shape_body->set_bound(nullptr);
}

// The shape list's one coedge.
COEDGE *listed_coedge(ENTITY_LIST &list) {
    ENTITY *only = nullptr;
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != nullptr) {
            only = list[i];
            ++n;
        }
    if (n == 0)
        sys_error(NULL_COEDGE);
    if (n > 1)
        sys_error(PK_NOT_ONE_COEDGE);
    if (!is_COEDGE(only))
        sys_error(NOT_COEDGE);
    return static_cast<COEDGE *>(only);
}

}  // namespace

outcome api_sw_chain_wire(ENTITY_LIST &shape, BODY *path, double draft, int flag) {
    API_BEGIN
        if (api_check_on())
            check_body(path);
        if (draft != 0.0)
            sys_error(PK_DRAFT);
        if (flag != 0)
            sys_error(PK_SOLID);
        COEDGE *s = listed_coedge(shape);
        BODY *shape_body = lone_body(s);
        COEDGE *p = lone_coedge(path);
        if (shape_body == nullptr || shape_body == path)
            sys_error(PK_NOT_ONE_COEDGE);
        sweep_sheet(shape_body, s, p, path, false);
    API_END
    return result;
}

outcome api_rsw_wire_path(BODY *shape, COEDGE *path) {
    API_BEGIN
        if (api_check_on())
            check_body(shape);
        if (path == nullptr)
            sys_error(NULL_COEDGE);
        if (!is_COEDGE(path))
            sys_error(NOT_COEDGE);
        COEDGE *s = lone_coedge(shape);
        if (path == s)
            sys_error(PK_NOT_ONE_COEDGE);
        WIRE *w = path->wire();
        sweep_sheet(shape, s, path, w ? w->body() : nullptr, true);
    API_END
    return result;
}
