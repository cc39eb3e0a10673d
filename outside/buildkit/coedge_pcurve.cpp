#include "outside/buildkit/coedge_pcurve.h"

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/buildkit_errmod.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

// The fitted curve with one parameter held at value (dir 0: u, 1: v): a B-spline whose
// control points all have that coordinate has it everywhere.
bs2_curve held_at(bs2_curve c, int dir, double value) {
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *P = nullptr;
    double *w = nullptr, *k = nullptr;
    bs2_curve_to_array(c, degree, rational, form, n, P, w, nk, k);
    for (int i = 0; i < n; ++i)
        P[i] = dir == 0 ? position(value, P[i].y(), 0.0) : position(P[i].x(), value, 0.0);
    bs2_curve made = bs2_curve_from_ctrlpts(degree, rational, form == 1, form == 2, n, P, w, resnor, nk, k, resnor);
    delete[] P;
    delete[] w;
    delete[] k;
    return made;
}

// The straight parameter line that holds dir's parameter at value and carries the other one
// affinely from m0 at t0 to m1 at t1, when the surface on it lies on the curve within 1e-10 at
// seventeen parameters of the range (the midpoint first, which rejects most wrong guesses).
// form: the fit's (0 open, 1 closed, 2 periodic), kept so that the line answers as a fit would.
bs2_curve exact_line(surface const &s, curve const &k, double t0, double t1, int dir, double value, double m0,
                     double m1, int form) {
    auto at = [&](double m) { return dir == 0 ? par_pos(value, m) : par_pos(m, value); };
    double achieved = 0.0;
    bs2_curve line = bs2_curve_make_line(at(m0), at(m1), 0.0, achieved);
    if (line == nullptr)
        return nullptr;
    bs2_curve_reparam(t0, t1, line);
    int const order[17] = {8, 0, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15};
    for (int i : order) {
        double const t = i == 16 ? t1 : t0 + (t1 - t0) * i / 16.0;
        if ((s.eval_position(bs2_curve_position(t, line)) - k.eval_position(t)).len() > 1e-10) {
            bs2_curve_delete(line);
            return nullptr;
        }
    }
    if (form == 2)
        bs2_curve_set_periodic(line);
    else if (form == 1)
        bs2_curve_set_closed(line);
    return line;
}

// A boundary coedge's parameter curve when the surface's parameter runs along the edge curve
// affinely: across the whole range either way (a section or side made with the surface), or
// as the curve's own parameter (a boundary line of the surface).
bs2_curve exact_boundary(surface const &s, curve const &k, double t0, double t1, int dir, double value,
                         int reversed) {
    interval const r = dir == 0 ? s.param_range_v() : s.param_range_u();
    int const form = k.periodic() ? 2 : k.closed() ? 1 : 0;
    double guesses[4][2];
    int n = 0;
    if (r.finite()) {
        double const lo = r.start_pt(), hi = r.end_pt();
        guesses[n][0] = reversed ? hi : lo, guesses[n][1] = reversed ? lo : hi, ++n;
        guesses[n][0] = reversed ? lo : hi, guesses[n][1] = reversed ? hi : lo, ++n;
    }
    for (double sign : {1.0, -1.0}) {
        double const a = sign * t0, b = sign * t1;
        if (r >> a && r >> b)
            guesses[n][0] = a, guesses[n][1] = b, ++n;
    }
    for (int i = 0; i < n; ++i)
        if (bs2_curve line = exact_line(s, k, t0, t1, dir, value, guesses[i][0], guesses[i][1], form))
            return line;
    return nullptr;
}

// Whether the surface is a skin or net, whose boundary lines are its sections and sides.
bool made_from_sections(surface const &s) {
    spline const *sp = dynamic_cast<spline const *>(&s);
    spl_sur const *d = sp ? sp->get_spl_sur() : nullptr;
    return dynamic_cast<skin_spl_sur const *>(d) != nullptr || dynamic_cast<net_spl_sur const *>(d) != nullptr;
}

// Whether the surface on the pcurve follows the curve at nine parameters of the range.
bool follows(pcurve const &pc, surface const &s, curve const &k, double t0, double t1) {
    if (pc.cur() == nullptr)
        return false;
    for (int i = 0; i <= 8; ++i) {
        double const t = t0 + (t1 - t0) * i / 8.0;
        if ((s.eval_position(pc.eval_position(t)) - k.eval_position(t)).len() > resfit)
            return false;
    }
    return true;
}

void add_pcurve(COEDGE *c, int extended, int kind) {
    LOOP *loop = c->loop();
    FACE *face = loop ? loop->face() : nullptr;
    EDGE *e = c->edge();
    if (face == nullptr || face->geometry() == nullptr || e == nullptr || e->geometry() == nullptr)
        return;
    surface const &own = face->geometry()->equation();
    if (dynamic_cast<plane const *>(&own) != nullptr)
        return;
    std::unique_ptr<surface> whole(extended ? own.unsubset() : own.make_copy());
    surface const &s = *whole;
    // The edge curve in the coedge's direction, over the coedge's range.
    std::unique_ptr<curve> k(e->geometry()->trans_curve(NULL_REF, c->sense() != e->sense()));
    double const es = e->start_param(), ef = e->end_param();
    double const t0 = c->sense() == 0 ? es : -ef, t1 = c->sense() == 0 ? ef : -es;
    if (!(t1 > t0))
        return;
    k->limit(interval(t0, t1));
    // On the surface's own boundary line the curve is known without a fit.
    if (kind >= 1 && kind <= 4 && !extended) {
        int const dir = kind <= 2 ? 0 : 1;
        interval const r = dir == 0 ? s.param_range_u() : s.param_range_v();
        if (r.finite()) {
            double const value = kind == 1 || kind == 3 ? r.start_pt() : r.end_pt();
            if (bs2_curve line = exact_boundary(s, *k, t0, t1, dir, value, c->sense())) {
                c->set_geometry(new PCURVE(pcurve(line, resfit * 0.1, s)));
                return;
            }
        }
    }
    // An edge on one boundary line of a skin or net, as a side stitched to its neighbour's;
    // where two lines hold it (a seam) the fit chooses, as it knows the side the coedge needs.
    if (kind == 0 && !extended && made_from_sections(s)) {
        bs2_curve found = nullptr;
        int matches = 0;
        for (int dir = 0; dir < 2 && matches < 2; ++dir) {
            interval const r = dir == 0 ? s.param_range_u() : s.param_range_v();
            if (!r.finite())
                continue;
            for (double value : {r.start_pt(), r.end_pt()}) {
                if (bs2_curve line = exact_boundary(s, *k, t0, t1, dir, value, c->sense())) {
                    ++matches;
                    if (found)
                        bs2_curve_delete(line);
                    else
                        found = line;
                }
            }
        }
        if (matches == 1) {
            c->set_geometry(new PCURVE(pcurve(found, resfit * 0.1, s)));
            return;
        }
        if (found)
            bs2_curve_delete(found);
    }
    pcurve fitted(*k, s, resfit * 0.1);
    if (kind >= 1 && kind <= 4 && fitted.cur() != nullptr) {
        int const dir = kind <= 2 ? 0 : 1;
        interval const r = dir == 0 ? s.param_range_u() : s.param_range_v();
        double value = kind == 1 || kind == 3 ? r.start_pt() : r.end_pt();
        // A surface extended since the edge was made may have its old boundary inside its
        // range: the parameter is then held where the fit finds it (a closed direction's ends
        // are one line, held at the end named).
        if (extended && !(dir == 0 ? s.closed_u() : s.closed_v())) {
            par_pos const a = fitted.eval_position(t0), b = fitted.eval_position(t1);
            double const found = dir == 0 ? 0.5 * (a.u + b.u) : 0.5 * (a.v + b.v);
            if (fabs(found - value) > 1e-3 * r.length())
                value = found;
        }
        bs2_curve held = held_at(fitted.cur(), dir, value);
        if (held == nullptr)
            sys_error(BK_PCURVE_NO_FIT);
        fitted = pcurve(held, resfit * 0.1, s);
    }
    if (!follows(fitted, s, *k, t0, t1))
        sys_error(BK_PCURVE_NO_FIT);
    c->set_geometry(new PCURVE(fitted));
}

void faces_of(ENTITY *entity, ENTITY_LIST &faces) {
    if (is_FACE(entity))
        faces.add(entity);
    else if (is_SHELL(entity))
        shell_face_edge_vert(static_cast<SHELL *>(entity), faces, NULL_REF, NULL_REF);
    else if (is_LUMP(entity))
        lump_face_edge_vert(static_cast<LUMP *>(entity), faces, NULL_REF, NULL_REF);
    else if (is_BODY(entity))
        body_face_edge_vert(static_cast<BODY *>(entity), faces, NULL_REF, NULL_REF);
}

}  // namespace

void zk_add_pcurve_to_coedge(COEDGE *coedge, int extended, int kind) {
    if (coedge == nullptr || coedge->geometry() != nullptr)
        return;
    add_pcurve(coedge, extended, kind);
}

void zk_add_pcurves_to_entity(ENTITY *entity) {
    if (entity == nullptr)
        return;
    ENTITY_LIST faces;
    faces_of(entity, faces);
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = static_cast<FACE *>(faces[i]);
        if (f == nullptr)
            continue;
        for (LOOP *l = f->loop(); l; l = l->next()) {
            ENTITY_LIST ring;
            for (COEDGE *c = l->start(); c && ring.lookup(c) < 0; c = c->next())
                ring.add(c);
            for (int j = 0; j < ring.count(); ++j) {
                COEDGE *c = static_cast<COEDGE *>(ring[j]);
                // The old curve is let go only once the new one is made.
                PCURVE *old = c->geometry();
                if (old)
                    old->add();
                c->set_geometry(nullptr);
                EXCEPTION_BEGIN
                EXCEPTION_TRY
                    add_pcurve(c, 0, 0);
                EXCEPTION_CATCH(true)
                    if (error_no != 0 && c->geometry() == nullptr)
                        c->set_geometry(old);
                    if (old)
                        old->remove();
                EXCEPTION_END
            }
        }
    }
}
