#include "intersct/kernbody/massprop/spline_mass.h"

#include <math.h>

#include <algorithm>
#include <memory>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

bool tracing(int level) { return massprop_module_header.level >= (unsigned)level && debug_file_ptr; }

mass_property registered_spline_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                                     double tm, double ti, int &count) {
    return spline_face_mass(face, surf, proj, which, tv, tm, ti, count);
}

massprop_calculator const spline_mass_entry(10, registered_spline_mass);

double tensor_change(symtensor const &a, symtensor const &b) {
    return std::max((a.diagonal() - b.diagonal()).len(), (a.off_diagonal() - b.off_diagonal()).len());
}

// The errors of a rule against the previous one (their changes over ratio) set on it, for the
// moments asked; whether each is within its allowance.
bool settle(mass_property &now, mass_property const &before, double ratio, int which, double t0, double t1,
            double t2) {
    double const ev = fabs(now.volume() - before.volume()) / ratio;
    double const e1 = which <= 1 ? (now.first_moment() - before.first_moment()).len() / ratio : 0.0;
    double const e2 = which == 0 ? tensor_change(now.second_moment(), before.second_moment()) / ratio : 0.0;
    now.set_zeroth_error(ev);
    if (which <= 1)
        now.set_first_error(e1);
    if (which == 0)
        now.set_second_error(e2);
    return ev < t0 && e1 < t1 && e2 < t2;
}

double shift_into(double x, double guess, double period) {
    if (period <= 0)
        return x;
    return x + period * floor((guess - x) / period + 0.5);
}

// The part of a jump in one parameter, between two ends of coedges at one vertex, that crosses
// the seam of a direction closed but not periodic: more than half its range (the surface's
// flag for a closed direction is not asked; a skin closed by its sections may not set it).
// The path crosses the surface there instead of moving the coedge onto the other side.
double across_seam(double jump, int periodic, interval const &range) {
    if (periodic || !range.finite() || !(range.length() > 0))
        return 0.0;
    return fabs(jump) > 0.5 * range.length() ? jump : 0.0;
}

// The line of constant u from `from` to the level v, its parameter running over the v span.
void constant_u_line(surface const &surf, par_pos const &from, double v, pcurve &line, interval &range) {
    double achieved = 0;
    par_pos const to(from.u, v);
    line = pcurve(bs2_curve_make_line(from, to, 0, achieved), 0, surf);
    double const lo = std::min(from.v, v), hi = std::max(from.v, v);
    line.reparam(lo, hi);
    range = interval(lo, hi);
}

}  // namespace

void spline_mass_anchor() {}

bool spline_loop_closure(surface const &surf, spline_loop_walk const &walk, pcurve &line, interval &range) {
    if (!walk.started)
        return false;
    double const gap = across_seam(walk.start_uv.v - walk.end_uv.v, surf.periodic_v(), surf.param_range_v());
    if (fabs(gap) <= resnor)
        return false;
    // Across a seam only where the surface closes there.
    if ((surf.eval_position(par_pos(walk.end_uv.u, walk.start_uv.v)) - surf.eval_position(walk.end_uv)).len() > resabs)
        return false;
    constant_u_line(surf, walk.end_uv, walk.start_uv.v, line, range);
    return true;
}

par_pos param_near(surface const &surf, position const &P, par_pos const &guess) {
    par_pos uv = surf.param(P, guess);
    double const pu = surf.param_period_u(), pv = surf.param_period_v();
    uv.u = shift_into(uv.u, guess.u, pu);
    uv.v = shift_into(uv.v, guess.v, pv);
    // On the seam of a surface closed but not periodic (a skin of closed sections) the inversion
    // may answer the side across the seam from the coedge's: the guess's side, a whole range
    // away, is the same point within resabs, and the integrand there has the other sign.
    auto seam_side = [&](double x, double g, interval const &r, bool along_u) {
        if (!r.finite() || !(r.length() > 0))
            return x;
        double const y = shift_into(x, g, r.length());
        if (y == x || y < r.start_pt() - resnor || y > r.end_pt() + resnor)
            return x;
        par_pos const there = along_u ? par_pos(y, uv.v) : par_pos(uv.u, y);
        return (surf.eval_position(there) - P).len() < resabs ? y : x;
    };
    if (pu <= 0)
        uv.u = seam_side(uv.u, guess.u, surf.param_range_u(), true);
    if (pv <= 0)
        uv.v = seam_side(uv.v, guess.v, surf.param_range_v(), false);
    return uv;
}

mass_property mass_element(double u, double v, surface const &surf, spline_mass_setup const &s) {
    position X;
    vector d[2];
    surf.eval(par_pos(u, v), X, d);
    vector const rel = X - s.O;
    double const h = rel % s.n, J = (d[0] * d[1]) % s.n, w = h * J;
    mass_property m;
    m.set_volume(w);
    vector const M = rel - (h / 2) * s.n;
    if (s.which <= 1)
        m.set_first_moment(w * M);
    if (s.which == 0)
        m.set_second_moment(w * (outer(M) + (h * h / 12) * outer(s.n)));
    return m;
}

mass_property pt_on_spline_mass(position const &P, vector const &Pd, par_pos const &uv_p, surface const &surf,
                                interval_state where, double t0, double t1, double t2, void const *context) {
    mass_property S;
    auto const &s = *static_cast<spline_mass_setup const *>(context);
    u_line_simpson(
        S, P, Pd, uv_p, surf, where, [&](double u, double v) { return mass_element(u, v, surf, s); },
        [&](mass_property &now, mass_property const &before) { return settle(now, before, 7, s.which, t0, t1, t2); },
        [] {
            if (tracing(DEBUG_DETAILS + 5))
                obri_fprintf(debug_file_ptr, "####warning: pt_on_spline - requested accuracy not achieved\n");
        });
    return S;
}

mass_property whole_surface_mass(surface const &surf, spline_mass_setup const &s, double t0, double t1, double t2) {
    double const turn = surf.left_handed_uv() ? -1.0 : 1.0;
    auto element = [&](double u, double v) {
        mass_property m = mass_element(u, v, surf, s);
        m *= turn;
        return m;
    };
    auto settled = [&](mass_property &now, mass_property const &before) {
        return settle(now, before, 15, s.which, t0, t1, t2);
    };
    return whole_box_simpson<mass_property>(surf, element, settled);
}

spline_coedge_path spline_path(COEDGE *coedge, bool first_in_loop, surface const &surf, spline_loop_walk &walk,
                               int undefined_geometry, char const *trace_name) {
    PCURVE *pc_ent = coedge->geometry();
    if (pc_ent == nullptr)
        sys_error(undefined_geometry);
    spline_coedge_path path;
    EDGE *edge = coedge->edge();
    path.range = edge->param_range();
    if (coedge->sense())
        path.range = -path.range;
    interval const &range = path.range;
    // An edge without a curve, or with one of a kind restore kept but does not know, has none.
    CURVE *const edge_curve = edge->geometry();
    path.cu.reset(edge_curve != nullptr ? edge_curve->trans_curve(NULL_REF, coedge->sense() != edge->sense()) : nullptr);
    if (path.cu == nullptr)
        sys_error(undefined_geometry);
    path.pc = pc_ent->equation();
    pcurve &pc = path.pc;
    position const P0 = coedge->start()->geometry()->coords();
    par_pos const uv0 = pc.eval_position(range.start_pt());
    if (surf.singular_u(uv0.u) || surf.singular_v(uv0.v)) {
        if (first_in_loop) {
            COEDGE *prev = coedge->previous();
            PCURVE *prev_ent = prev ? prev->geometry() : nullptr;
            if (prev_ent == nullptr)
                sys_error(undefined_geometry);
            interval prev_range = prev->edge()->param_range();
            if (prev->sense())
                prev_range = -prev_range;
            walk.end_uv = prev_ent->equation().eval_position(P0, prev_range.end_pt());
            walk.end_point = P0;
        }
        par_pos const this_start = pc.eval_position(P0, range.start_pt());
        if (fabs(this_start.v - walk.end_uv.v) > resnor) {
            if (trace_name)
                obri_fprintf(debug_file_ptr, "%s: singularity, prev_endp (%g, %g), this_startp (%g, %g)\n", trace_name,
                             walk.end_uv.u, walk.end_uv.v, this_start.u, this_start.v);
            double achieved = 0;
            path.bridge = pcurve(bs2_curve_make_line(walk.end_uv, this_start, 0, achieved), 0, surf);
            double const lo = std::min(walk.end_uv.v, this_start.v), hi = std::max(walk.end_uv.v, this_start.v);
            path.bridge.reparam(lo, hi);
            path.bridge_range = interval(lo, hi);
            path.bridged = true;
        }
        walk.end_uv = this_start;
    } else if (!first_in_loop) {
        par_pos const uv_s = pc.eval_position(walk.end_point, range.start_pt());
        par_vec jump(uv_s.u - walk.end_uv.u, uv_s.v - walk.end_uv.v);
        // A jump in u moves the coedge: the integral along u runs on past the range's end. One
        // in v across the seam of a closed v direction cannot (the surface ends there).
        double const seam_v = across_seam(jump.v, surf.periodic_v(), surf.param_range_v());
        jump.v -= seam_v;
        if (sqrt(jump.u * jump.u + jump.v * jump.v) > resnor)
            pc -= jump;
        // Only a crossing in v adds to the integral along v.
        if (fabs(seam_v) > resnor) {
            if (trace_name)
                obri_fprintf(debug_file_ptr, "%s: across the seam in v, from (%g, %g) to %g\n", trace_name,
                             walk.end_uv.u, walk.end_uv.v, walk.end_uv.v + seam_v);
            constant_u_line(surf, walk.end_uv, walk.end_uv.v + seam_v, path.bridge, path.bridge_range);
            path.bridged = true;
        }
    }
    if (first_in_loop) {
        walk.start_uv = pc.eval_position(range.start_pt());
        walk.started = true;
    }
    walk.end_point = path.cu->eval_position(range.end_pt());
    walk.end_uv = pc.eval_position(walk.end_point, range.end_pt());
    return path;
}

mass_property spline_coedge_mass(COEDGE *coedge, bool first_in_loop, surface const &surf,
                                 spline_mass_setup const &s, spline_loop_walk &walk, double tv, double tm, double ti,
                                 int &count) {
    spline_coedge_path const path = spline_path(coedge, first_in_loop, surf, walk, MASS_UNDEF_COEDGE_GEOM,
                                                tracing(DEBUG_ALL) ? "spline_coedge_mass" : nullptr);
    mass_property sum;
    if (path.bridged) {
        sum += mass_simpson(NULL_REF, path.bridge, path.bridge_range, surf, pt_on_spline_mass, tv, tm, ti, &s);
        ++count;
    }
    sum += mass_simpson(*path.cu, path.pc, path.range, surf, pt_on_spline_mass, tv, tm, ti, &s);
    ++count;
    return sum;
}

mass_property spline_face_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                               double tm, double ti, int &count) {
    spline_mass_setup s;
    s.O = proj.root_point;
    s.n = proj.normal;
    s.which = which;
    spline_loop_walk walk{s.O, par_pos(0, 0)};
    mass_property sum;
    if (face->loop() == nullptr) {
        ++count;
        if (which < 3)
            sum = whole_surface_mass(surf, s, tv, tm, ti);
    }
    auto close_loop = [&] {
        pcurve line;
        interval range;
        if (which < 3 && spline_loop_closure(surf, walk, line, range)) {
            sum += mass_simpson(NULL_REF, line, range, surf, pt_on_spline_mass, tv, tm, ti, &s);
            ++count;
        }
        walk.started = false;
    };
    visit_face_coedges(face, MASS_BAD_ISO_VERTEX, [&](COEDGE *c, bool first) {
        if (first)
            close_loop();
        if (which >= 3)
            ++count;
        else if (has_curve(c))
            sum += spline_coedge_mass(c, first, surf, s, walk, tv, tm, ti, count);
    });
    close_loop();
    sum.set_origin(s.O);
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tspline face: ");
        sum.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}
