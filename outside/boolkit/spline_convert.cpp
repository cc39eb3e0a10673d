#include "outside/boolkit/spline_convert.h"

#include <math.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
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
#include "kernel/kerngeom/curve/curve.h"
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
#include "outside/nurbkit/bs3_surface.h"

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

// Where, in the periodic direction dir of s, the face is open: the middle of the widest gap
// between its boundary's parameters that the face does not cover (it lies to the left of its
// coedges seen from outside). False when no boundary crosses that direction (the face goes
// all round it).
bool open_side(FACE *f, surface const &s, int dir, double &seam) {
    double const per = dir == 0 ? s.param_period_u() : s.param_period_v();
    interval const whole = dir == 0 ? s.param_range_u() : s.param_range_v();
    double const base = whole.bounded_below() ? whole.start_pt() : 0.0;
    if (!(per > 0.0))
        return false;
    double const normal_side = f->sense() ? -1.0 : 1.0;
    // Each boundary sample's parameter, and on which side of it the face lies.
    std::vector<std::pair<double, int>> marks;
    for (LOOP *l = f->loop(); l; l = l->next())
        for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next()) {
            EDGE *e = c->edge();
            if (e == nullptr || e->geometry() == nullptr)
                continue;
            curve const &k = e->geometry()->equation();
            double const direction = c->sense() == e->sense() ? 1.0 : -1.0;
            interval const r = e->param_range();
            for (int i = 0; i < 32; ++i) {
                double t = r.interpolate((i + 0.5) / 32.0);
                if (e->sense())
                    t = -t;
                position P;
                vector T;
                k.eval(t, P, T);
                par_pos const uv = s.param(P);
                position X;
                vector d[2];
                s.eval(uv, X, d);
                // The way into the face, written in the surface's derivatives.
                vector const n = d[0] * d[1];
                double const a = d[0] % d[0], b = d[0] % d[1], g = d[1] % d[1], det = a * g - b * b;
                if (!(n.len() > resnor * (a + g)) || !(T.len() > resabs) || !(det > 0.0))
                    continue;
                vector const w = (normal_side * direction) * (s.point_normal(P, uv) * normalise(T));
                double const wu = w % d[0], wv = w % d[1];
                double const along = dir == 0 ? (g * wu - b * wv) / det : (a * wv - b * wu) / det;
                double const scale = sqrt(dir == 0 ? a : g);
                if (fabs(along * scale) < 0.3)
                    continue;
                double const x = (dir == 0 ? uv.u : uv.v) - base;
                marks.emplace_back(x - per * floor(x / per), along > 0.0 ? 1 : -1);
            }
        }
    if (marks.empty())
        return false;
    std::sort(marks.begin(), marks.end());
    // A gap is open where the face lies behind its start; better still if ahead of its end.
    double best = -1.0, best_clean = -1.0, at = 0.0, at_clean = 0.0;
    for (size_t i = 0; i < marks.size(); ++i) {
        std::pair<double, int> const &m = marks[i], &next = marks[(i + 1) % marks.size()];
        if (m.second > 0)
            continue;
        double const gap = (i + 1 < marks.size() ? next.first : next.first + per) - m.first;
        if (gap > best) {
            best = gap;
            at = m.first + 0.5 * gap;
        }
        if (next.second > 0 && gap > best_clean) {
            best_clean = gap;
            at_clean = m.first + 0.5 * gap;
        }
    }
    if (best < 0.0)
        return false;
    seam = base + (best_clean >= 0.0 ? at_clean : at);
    return true;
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
    // A face on a closed surface without a seam edge is fitted over one period centred on it,
    // so that the fit's own boundary does not cross a face that does not go all round.
    par_box range = s.param_range(region);
    bool const centred = (s.periodic_u() || s.periodic_v()) && !has_seam(f);
    if (centred) {
        // The fit's seam goes where the face is not; anywhere for a face all round.
        par_pos const c = s.param(region.mid());
        interval u = range.u_range(), v = range.v_range();
        double seam = 0.0;
        if (s.periodic_u())
            u = open_side(f, s, 0, seam) ? interval(seam, seam + s.param_period_u())
                                         : interval(c.u - 0.5 * s.param_period_u(), c.u + 0.5 * s.param_period_u());
        if (s.periodic_v())
            v = open_side(f, s, 1, seam) ? interval(seam, seam + s.param_period_v())
                                         : interval(c.v - 0.5 * s.param_period_v(), c.v + 0.5 * s.param_period_v());
        range = par_box(u, v);
    }
    double achieved = 0.0;
    bs3_surface fit = bs3_surface_make_sur(s, region, resabs, achieved, range);
    if (fit == nullptr)
        sys_error(BOOL_NO_SPLINE);
    // That fit closes on itself after its period, and is periodic as the surface is: an open
    // one would cut every circle of a face that goes all round, and no parameter curve could
    // follow the circle across the cut.
    if (centred && s.periodic_u())
        bs3_surface_set_periodic_u(fit);
    if (centred && s.periodic_v())
        bs3_surface_set_periodic_v(fit);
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
