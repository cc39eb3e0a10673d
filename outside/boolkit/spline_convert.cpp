#include "outside/boolkit/spline_convert.h"

#include <vector>

#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/boolkit_errmod.h"
#include "outside/buildkit/coedge_pcurve.h"
#include "outside/buildkit/edge_spline.h"

namespace {

void faces_of_shell(SHELL *s, std::vector<FACE *> &out) {
    for (FACE *f = s->face_list(); f; f = f->next_in_list())
        out.push_back(f);
}

std::vector<FACE *> faces_of(ENTITY *e) {
    std::vector<FACE *> out;
    if (is_FACE(e)) {
        out.push_back(static_cast<FACE *>(e));
    } else if (is_SHELL(e)) {
        faces_of_shell(static_cast<SHELL *>(e), out);
    } else if (is_LUMP(e)) {
        for (SHELL *s = static_cast<LUMP *>(e)->shell(); s; s = s->next())
            faces_of_shell(s, out);
    } else if (is_BODY(e)) {
        for (LUMP *l = static_cast<BODY *>(e)->lump(); l; l = l->next())
            for (SHELL *s = l->shell(); s; s = s->next())
                faces_of_shell(s, out);
    }
    return out;
}

// Whether an edge of the face has two coedges in it.
bool has_seam(FACE *f) {
    for (LOOP *l = f->loop(); l; l = l->next())
        for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next())
            if (COEDGE *p = c->partner(); p && p != c && p->loop() && p->loop()->face() == f)
                return true;
    return false;
}

void convert_surface(FACE *f) {
    SURFACE *old = f->geometry();
    if (old == nullptr)
        return;
    surface const &s = old->equation();
    if (dynamic_cast<spline const *>(&s) != nullptr)
        return;
    box region = get_face_box(f);
    // A margin keeps the face's own points inside the fitted patch.
    double const margin = 1e-3 * (region.high() - region.low()).len() + 10 * resabs;
    region = box(region.low() - vector(margin, margin, margin), region.high() + vector(margin, margin, margin));
    // A face on a closed surface that does not go all round (no seam) is fitted over one period
    // centred on it, so that the fit's own boundary does not cross the face.
    par_box range = s.param_range(region);
    if ((s.periodic_u() || s.periodic_v()) && !has_seam(f)) {
        par_pos const c = s.param(region.mid());
        interval u = range.u_range(), v = range.v_range();
        if (s.periodic_u())
            u = interval(c.u - 0.5 * s.param_period_u(), c.u + 0.5 * s.param_period_u());
        if (s.periodic_v())
            v = interval(c.v - 0.5 * s.param_period_v(), c.v + 0.5 * s.param_period_v());
        range = par_box(u, v);
    }
    double achieved = 0.0;
    bs3_surface fit = bs3_surface_make_sur(s, region, resabs, achieved, range);
    if (fit == nullptr)
        sys_error(BOOL_NO_SPLINE);
    spline const made(fit);
    // The fit may run its parameters the other way round (a cone's are left-handed): the face
    // sense then turns, so that the face keeps its outward side.
    par_box const made_range = made.param_range();
    position const p = made.eval_position(par_pos(made_range.u_range().mid_pt(), made_range.v_range().mid_pt()));
    bool const flipped = made.point_normal(p) % s.point_normal(p) < 0.0;
    f->set_geometry(make_surface(made));
    if (flipped)
        f->set_sense(f->sense() ? 0 : 1);
    reset_boxes(f);
}

}  // namespace

int convert_to_spline(ENTITY *entity, ENTITY *&result) {
    if (entity == nullptr)
        sys_error(BOOL_NO_SPLINE);
    std::vector<FACE *> const faces = faces_of(entity);
    ENTITY_LIST edges;
    if (is_EDGE(entity))
        edges.add(entity);
    for (FACE *f : faces)
        for (LOOP *l = f->loop(); l; l = l->next())
            for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next())
                if (c->edge())
                    edges.add(c->edge());
    for (FACE *f : faces)
        convert_surface(f);
    for (int i = 0, n = edges.count(); i < n; ++i) {
        EDGE *out = nullptr;
        outcome const r = edge_to_spline(static_cast<EDGE *>(edges[i]), out);
        if (!r.ok())
            sys_error(r.error_number());
    }
    for (FACE *f : faces)
        zk_add_pcurves_to_entity(f);
    result = entity;
    return 1;
}
