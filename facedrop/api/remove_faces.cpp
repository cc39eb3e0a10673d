#include "facedrop/api/remove_faces.h"

#include <math.h>

#include <memory>
#include <vector>

#include "facedrop/api/facedrop_errmod.h"
#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/bounded/relax_system.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

// ---------------------------------------------------------------- the gap

// A stretch of one kept face's coedges along the gap, in loop order; the lateral edge after it
// (between its face and the next run's) when there is exactly one.
struct run {
    FACE *face = nullptr;
    std::vector<COEDGE *> coedges;
    int laterals_after = 0;
    EDGE *lateral_after = nullptr;
    VERTEX *start() const { return coedges.front()->start(); }
    VERTEX *end() const { return coedges.back()->end(); }
};

using cycle = std::vector<run>;

struct region {
    std::vector<FACE *> faces;
    std::vector<cycle> cycles;
};

bool contains(std::vector<FACE *> const &faces, FACE *f) {
    for (FACE *g : faces)
        if (g == f)
            return true;
    return false;
}

FACE *face_of(COEDGE *c) { return c && c->loop() ? c->loop()->face() : nullptr; }

template <class F>
void for_each_coedge(FACE *f, F fn) {
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        for (int guard = 0; c && guard < 1000000; ++guard) {
            fn(c);
            c = c->next();
            if (c == l->start())
                break;
        }
    }
}

// The faces joined by edges into regions.
std::vector<region> group_regions(std::vector<FACE *> const &faces) {
    std::vector<region> regions;
    std::vector<FACE *> left = faces;
    while (!left.empty()) {
        region r;
        r.faces.push_back(left.back());
        left.pop_back();
        for (size_t k = 0; k < r.faces.size(); ++k)
            for_each_coedge(r.faces[k], [&](COEDGE *c) {
                for (COEDGE *p = c->partner(); p && p != c; p = p->partner()) {
                    FACE *g = face_of(p);
                    for (size_t j = 0; j < left.size(); ++j)
                        if (left[j] == g) {
                            r.faces.push_back(g);
                            left.erase(left.begin() + static_cast<long>(j));
                            break;
                        }
                }
            });
        regions.push_back(r);
    }
    return regions;
}

// A kept face's coedge whose partner lies in the region.
bool is_gap(COEDGE *c, region const &r) {
    if (!c || contains(r.faces, face_of(c)))
        return false;
    COEDGE *p = c->partner();
    return p && p != c && p->partner() == c && contains(r.faces, face_of(p));
}

// The gap coedge that follows c round the gap, turning about c's end vertex through the kept
// faces; laterals counts the kept edges crossed. Null when the turn does not come back.
COEDGE *next_gap(COEDGE *c, region const &r, int &laterals, EDGE *&lateral) {
    laterals = 0;
    lateral = nullptr;
    COEDGE *n = c->next();
    for (int guard = 0; n && guard < 64; ++guard) {
        if (is_gap(n, r))
            return n;
        COEDGE *p = n->partner();
        if (!p || p == n || p->partner() != n || contains(r.faces, face_of(p)))
            return nullptr;
        ++laterals;
        lateral = n->edge();
        n = p->next();
    }
    return nullptr;
}

// The region's gap cycles cut into runs; false when the gap cannot be walked.
bool find_cycles(region &r) {
    std::vector<COEDGE *> gap;
    for (FACE *f : r.faces)
        for_each_coedge(f, [&](COEDGE *c) {
            COEDGE *p = c->partner();
            if (p && p != c && is_gap(p, r))
                gap.push_back(p);
        });
    std::vector<COEDGE *> done;
    for (COEDGE *g0 : gap) {
        bool seen = false;
        for (COEDGE *d : done)
            seen = seen || d == g0;
        if (seen)
            continue;
        // The chain round the gap, with the laterals crossed after each coedge.
        std::vector<COEDGE *> chain;
        std::vector<int> crossed;
        std::vector<EDGE *> crossed_edge;
        COEDGE *c = g0;
        do {
            chain.push_back(c);
            done.push_back(c);
            int laterals = 0;
            EDGE *lateral = nullptr;
            c = next_gap(c, r, laterals, lateral);
            if (!c || chain.size() > gap.size())
                return false;
            crossed.push_back(laterals);
            crossed_edge.push_back(lateral);
        } while (c != g0);
        // Runs break where a lateral is crossed or the face changes.
        size_t const n = chain.size();
        size_t first = n;
        for (size_t k = 0; k < n && first == n; ++k)
            if (crossed[k] != 0 || face_of(chain[k]) != face_of(chain[(k + 1) % n]))
                first = (k + 1) % n;
        if (first == n)
            first = 0;
        cycle cy;
        for (size_t i = 0; i < n; ++i) {
            size_t const k = (first + i) % n, before = (k + n - 1) % n;
            if (i == 0 || crossed[before] != 0 || face_of(chain[k]) != face_of(chain[before]))
                cy.push_back(run{face_of(chain[k]), {}, 0, nullptr});
            cy.back().coedges.push_back(chain[k]);
            cy.back().laterals_after = crossed[k];
            cy.back().lateral_after = crossed_edge[k];
        }
        r.cycles.push_back(cy);
    }
    return !r.cycles.empty();
}

// ---------------------------------------------------------------- geometry

using surface_ptr = std::unique_ptr<surface>;
using curve_ptr = std::unique_ptr<curve>;

// The box, given in model space; the geometry of a body with a transform lies in the body's
// own space, where the box is taken by the box round its transformed corners.
struct frame {
    box region;        // in model space
    box local;         // round the region in body space
    bool bounded;
    transf const *to_model;  // null: the identity
    box const &limit() const { return bounded ? local : static_cast<box const &>(NULL_REF); }
    bool inside(position const &p) const {
        if (!bounded)
            return true;
        position const q = p * to_model;
        for (int a = 0; a < 3; ++a) {
            double const x = q.coordinate(a);
            if (x < region.low().coordinate(a) - resabs || x > region.high().coordinate(a) + resabs)
                return false;
        }
        return true;
    }
};

frame make_frame(position const &low, position const &high, BODY *body) {
    frame fr;
    fr.region = box(low, high);
    fr.bounded = low.x() != high.x() || low.y() != high.y() || low.z() != high.z();
    fr.to_model = body->transform() ? &body->transform()->transform() : nullptr;
    fr.local = fr.region;
    if (fr.to_model && fr.bounded) {
        transf const back = fr.to_model->inverse();
        position const lo = fr.region.low(), hi = fr.region.high();
        for (int k = 0; k < 8; ++k) {
            position const corner((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z());
            box const b(corner * back);
            fr.local = k == 0 ? b : fr.local | b;
        }
    }
    return fr;
}

// Where the removed faces lie: the box round their vertices.
box gap_box(region const &reg) {
    box b;
    bool first = true;
    for (FACE *f : reg.faces)
        for_each_coedge(f, [&](COEDGE *c) {
            VERTEX *v = c->start();
            if (!v || !v->geometry())
                return;
            box const here(v->geometry()->coords());
            b = first ? here : b | here;
            first = false;
        });
    return b;
}

// The parameter box a parametric surface is asked to reach: its own, grown on each side that
// is not closed by as far as the removed faces reach, at its speed in the middle.
par_box requested_box(surface const &s, box const &gap) {
    par_box const own = s.param_range();
    double const u0 = own.u_range().start_pt(), u1 = own.u_range().end_pt();
    double const v0 = own.v_range().start_pt(), v1 = own.v_range().end_pt();
    position at;
    vector d[2];
    s.eval(par_pos(0.5 * (u0 + u1), 0.5 * (v0 + v1)), at, d);
    double const reach = (gap.high() - gap.low()).len() + (gap.low() - at).len() + (gap.high() - at).len();
    double const du = s.closed_u() || d[0].len() < resnor ? 0.0 : reach / d[0].len();
    double const dv = s.closed_v() || d[1].len() < resnor ? 0.0 : reach / d[1].len();
    return par_box(interval(u0 - du, u1 + du), interval(v0 - dv, v1 + dv));
}

// The parameter box of the surface's points within the box, sampled on a grid over range and
// grown by a step of it, within range; the range itself when no sample lies inside.
par_box within_box(surface const &s, par_box const &range, box const &b) {
    int const n = 16;
    interval const u = range.u_range(), v = range.v_range();
    double const du = (u.end_pt() - u.start_pt()) / n, dv = (v.end_pt() - v.start_pt()) / n;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    bool any = false;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double const uu = u.start_pt() + i * du, vv = v.start_pt() + j * dv;
            position const p = s.eval_position(par_pos(uu, vv));
            bool in = true;
            for (int a = 0; a < 3; ++a)
                in = in && p.coordinate(a) >= b.low().coordinate(a) - resabs &&
                     p.coordinate(a) <= b.high().coordinate(a) + resabs;
            if (!in)
                continue;
            u0 = any ? fmin(u0, uu) : uu;
            u1 = any ? fmax(u1, uu) : uu;
            v0 = any ? fmin(v0, vv) : vv;
            v1 = any ? fmax(v1, vv) : vv;
            any = true;
        }
    if (!any)
        return range;
    return par_box(interval(fmax(u0 - du, u.start_pt()), fmin(u1 + du, u.end_pt())),
                   interval(fmax(v0 - dv, v.start_pt()), fmin(v1 + dv, v.end_pt())));
}

// The face's surface, extended as a copy: the face keeps its own until the body is edited.
// A parametric surface is asked for the box of the removed faces, limited by the box of
// interest; that box then grows to hold the extended surface's ends where it is not singular
// there.
surface_ptr extended_surface(FACE *f, box const &gap, frame &fr) {
    surface_ptr s(f->geometry()->equation().make_copy());
    if (!s->parametric()) {
        extend_surface(*s, s->param_range(fr.limit()), 1);
        return s;
    }
    par_box request = requested_box(*s, gap);
    if (fr.bounded) {
        // Limited by the box of interest: the part of the carried surface within it, joined with
        // the face's own range, asked of a fresh copy.
        surface_ptr probe(f->geometry()->equation().make_copy());
        request = within_box(*probe, extend_surface(*probe, request, 1), fr.local) | s->param_range();
    }
    par_box const got = extend_surface(*s, request, 1);
    if (!fr.bounded)
        return s;
    interval const u = got.u_range(), v = got.v_range();
    double const um = 0.5 * (u.start_pt() + u.end_pt()), vm = 0.5 * (v.start_pt() + v.end_pt());
    for (double uu : {u.start_pt(), u.end_pt()})
        if (!s->singular_u(uu))
            fr.local |= box(s->eval_position(par_pos(uu, vm)));
    for (double vv : {v.start_pt(), v.end_pt()})
        if (!s->singular_v(vv))
            fr.local |= box(s->eval_position(par_pos(um, vv)));
    return s;
}

// The lateral edge's curve, extended as a copy: a bounded curve is asked to reach on at each
// end as far as the removed faces reach, at its speed in the middle.
curve_ptr extended_curve(EDGE *e, box const &gap, frame const &fr) {
    if (!e || !e->geometry() || is_null_ref(e->geometry()->equation()))
        return nullptr;
    curve_ptr c(e->geometry()->equation().make_copy());
    interval request = c->param_range(fr.limit());
    interval const own = c->param_range();
    if (own.finite() && !c->periodic()) {
        double const t0 = own.start_pt(), t1 = own.end_pt(), tm = 0.5 * (t0 + t1);
        position const at = c->eval_position(tm);
        double const speed = c->eval_deriv(tm).len();
        double const reach = (gap.high() - gap.low()).len() + (gap.low() - at).len() + (gap.high() - at).len();
        if (speed > resnor)
            request = interval(t0 - reach / speed, t1 + reach / speed);
    }
    extend_curve(*c, request, 1);
    return c;
}

position point_of(VERTEX *v) { return v->geometry()->coords(); }

position middle(position const &a, position const &b) {
    return position(0.5 * (a.x() + b.x()), 0.5 * (a.y() + b.y()), 0.5 * (a.z() + b.z()));
}

position foot_on(curve const &c, position const &p) {
    position foot;
    unit_vector tangent;
    vector curvature;
    c.point_perp(p, foot, tangent, curvature);
    return foot;
}

// Where the run lies and which way it runs, at its middle coedge's middle.
void run_middle(run const &r, position &at, unit_vector &along) {
    COEDGE *c = r.coedges[r.coedges.size() / 2];
    EDGE *e = c->edge();
    curve const &cu = e->geometry()->equation();
    interval const range = e->param_range();
    double const t = 0.5 * (range.start_pt() + range.end_pt());
    double const ct = e->sense() ? -t : t;
    at = cu.eval_position(ct);
    vector d = cu.eval_deriv(ct);
    if (e->sense() != c->sense())
        d = -d;
    along = normalise(d);
}

// The piece of the two surfaces' intersection nearest the point, when it lies in the box.
curve_ptr meeting_curve(surface const &a, surface const &b, position const &near, frame const &fr) {
    surf_surf_list_owner list{int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, fr.limit())};
    curve const *best = nullptr;
    double best_d = 0.0;
    for (surf_surf_int *s = list.list; s; s = s->next) {
        if (!s->int_curve)
            continue;
        position const foot = foot_on(*s->int_curve, near);
        double const d = (foot - near).len();
        if (!fr.inside(foot))
            continue;
        if (!best || d < best_d) {
            best = s->int_curve;
            best_d = d;
        }
    }
    return curve_ptr(best ? best->make_copy() : nullptr);
}

// Where the curve meets the surface nearest the point, within the box; false for none.
bool meeting_point(curve const &c, surface const &s, position const &near, frame const &fr, position &out) {
    curve_bounds bounds(nullptr, 0.0, nullptr, 0.0);
    curve_surf_int *list = int_cur_sur(c, s, bounds, fr.limit());
    bool found = false;
    double best_d = 0.0;
    while (list) {
        curve_surf_int *n = list->next;
        double const d = (list->point - near).len();
        if (fr.inside(list->point) && (!found || d < best_d)) {
            out = list->point;
            best_d = d;
            found = true;
        }
        delete list;
        list = n;
    }
    return found;
}

// The point polished onto three surfaces; unchanged when the relaxation does not settle there.
position polished(position const &p, surface const &a, surface const &b, surface const &c, frame const &fr) {
    sss_relax relax(p, nullptr, &a, nullptr, &b, nullptr, &c, fr.limit(), 0.0);
    if (!relax.relax())
        return p;
    position const q = relax.av_pos();
    return (q - p).len() < 10.0 * resabs ? q : p;
}

bool on_curve(curve const &c, position const &p) { return (foot_on(c, p) - p).len() < resabs; }

// ---------------------------------------------------------------- the plan

// A new edge: its curve, its ends (indices of new vertices) and its sense on the curve; a
// closed one starts and ends at one vertex.
struct new_edge {
    curve_ptr geometry;
    int from = 0, to = 0;
    int sense = 0;
    EDGE *made = nullptr;
};

// A run's coedges replaced by coedges of new edges (none: the run goes, its ends meeting).
struct run_change {
    run const *r = nullptr;
    std::vector<int> edges;
    std::vector<int> senses;
};

// A lateral edge's end moved to a new vertex; a bounded curve carried on to reach it is given
// to the edge in the edit.
struct lateral_move {
    EDGE *edge = nullptr;
    VERTEX *old_vertex = nullptr;
    int vertex = 0;
    curve_ptr geometry;
};

// The extended curve, when its range is not the edge's curve's own.
curve_ptr if_extended(EDGE *e, curve const &extended) {
    interval const own = e->geometry()->equation().param_range(), now = extended.param_range();
    bool const same = own.start_pt() == now.start_pt() && own.end_pt() == now.end_pt() &&
                      own.finite() == now.finite();
    return same ? nullptr : curve_ptr(extended.make_copy());
}

struct plan {
    region const *reg = nullptr;
    std::vector<position> vertices;
    std::vector<VERTEX *> made;
    std::vector<new_edge> edges;
    std::vector<run_change> changes;
    std::vector<lateral_move> moves;
    box gap;
    // Parametric neighbours on their extended surfaces, given to the faces in the edit.
    std::vector<std::pair<FACE *, surface_ptr>> surfaces;
};

bool same_range(interval const &a, interval const &b) {
    return a.start_pt() == b.start_pt() && a.end_pt() == b.end_pt();
}

// A face whose surface could not be carried further keeps its own, and the new curves are
// made on a copy sharing its definition: the extension made the copy's definition its own,
// and a curve on an equal but unshared definition saves it again in full, where a restore,
// sharing equal definitions, would give a model that saves it by reference.
surface_ptr extended_surface(FACE *f, frame &fr, plan &p) {
    surface const &own_surface = f->geometry()->equation();
    par_box const own = own_surface.param_range();
    surface_ptr s = extended_surface(f, p.gap, fr);
    if (!s->parametric())
        return s;
    par_box const now = s->param_range();
    if (same_range(own.u_range(), now.u_range()) && same_range(own.v_range(), now.v_range()))
        return surface_ptr(own_surface.make_copy());
    p.surfaces.emplace_back(f, surface_ptr(s->make_copy()));
    return s;
}

// The edge's sense against its curve so that it runs along the run.
int sense_along(curve const &c, run const &r) {
    position at;
    unit_vector along;
    run_middle(r, at, along);
    position const foot = foot_on(c, at);
    return c.point_direction(foot) % along < 0.0 ? 1 : 0;
}

bool plan_corner(region const &reg, frame &fr, plan &p) {
    cycle const &cy = reg.cycles[0];
    surface_ptr s[3];
    curve_ptr lat[3];
    for (int k = 0; k < 3; ++k) {
        s[k] = extended_surface(cy[static_cast<size_t>(k)].face, fr, p);
        lat[k] = extended_curve(cy[static_cast<size_t>(k)].lateral_after, p.gap, fr);
        if (!lat[k])
            return false;
    }
    position const gap_pt = point_of(cy[0].end());
    // Lateral 0 lies between runs 0 and 1: it meets the third surface at the new corner.
    position v;
    if (!meeting_point(*lat[0], *s[2], gap_pt, fr, v))
        return false;
    v = polished(v, *s[0], *s[1], *s[2], fr);
    for (int k = 0; k < 3; ++k)
        if (!on_curve(*lat[k], v))
            return false;
    p.vertices.push_back(v);
    for (int k = 0; k < 3; ++k) {
        p.changes.push_back(run_change{&cy[static_cast<size_t>(k)], {}, {}});
        EDGE *const e = cy[static_cast<size_t>(k)].lateral_after;
        p.moves.push_back(lateral_move{e, cy[static_cast<size_t>(k)].end(), 0, if_extended(e, *lat[k])});
    }
    return true;
}

bool plan_strip(region const &reg, frame &fr, plan &p) {
    cycle const &cy0 = reg.cycles[0];
    surface_ptr s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = extended_surface(cy0[static_cast<size_t>(k)].face, fr, p);
    // Which opposite pair meets near the gap: where both do (extended surfaces may meet far
    // off), the pair whose meeting passes nearer the middle of its two runs.
    curve_ptr meet[2];
    double off[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
        position const near = middle(middle(point_of(cy0[static_cast<size_t>(k)].start()),
                                            point_of(cy0[static_cast<size_t>(k)].end())),
                                     middle(point_of(cy0[static_cast<size_t>(k + 2)].start()),
                                            point_of(cy0[static_cast<size_t>(k + 2)].end())));
        meet[k] = meeting_curve(*s[k], *s[k + 2], near, fr);
        if (meet[k])
            off[k] = (foot_on(*meet[k], near) - near).len();
    }
    if (!meet[0] && !meet[1])
        return false;
    if (meet[0] && meet[1] && fabs(off[0] - off[1]) <= resabs)
        return false;
    // S1 is run o, C1 run o + 1, S2 run o + 2, C2 run o + 3.
    int const o = !meet[1] || (meet[0] && off[0] < off[1]) ? 0 : 1;
    auto at = [&](int k) -> run const & { return cy0[static_cast<size_t>((o + k) % 4)]; };
    auto sf = [&](int k) -> surface const & { return *s[(o + k) % 4]; };
    curve const &line = *meet[o];
    // New vertex 0 closes the gap at C1, vertex 1 at C2.
    for (int side = 0; side < 2; ++side) {
        run const &c = at(1 + 2 * side);
        position const near = middle(point_of(c.start()), point_of(c.end()));
        position v;
        if (!meeting_point(line, sf(1 + 2 * side), near, fr, v))
            return false;
        v = polished(v, sf(0), sf(2), sf(1 + 2 * side), fr);
        run const &before = at(2 * side);
        curve_ptr l1 = extended_curve(before.lateral_after, p.gap, fr);
        curve_ptr l2 = extended_curve(c.lateral_after, p.gap, fr);
        if (!l1 || !l2 || !on_curve(*l1, v) || !on_curve(*l2, v))
            return false;
        p.vertices.push_back(v);
        p.moves.push_back(
            lateral_move{before.lateral_after, before.end(), side, if_extended(before.lateral_after, *l1)});
        p.moves.push_back(lateral_move{c.lateral_after, c.end(), side, if_extended(c.lateral_after, *l2)});
    }
    if ((p.vertices[0] - p.vertices[1]).len() < resabs)
        return false;
    // S1 runs from the C2 end to the C1 end.
    new_edge e;
    e.geometry = curve_ptr(line.make_copy());
    e.from = 1;
    e.to = 0;
    e.sense = sense_along(*e.geometry, at(0));
    p.edges.push_back(std::move(e));
    p.changes.push_back(run_change{&at(0), {0}, {0}});
    p.changes.push_back(run_change{&at(1), {}, {}});
    p.changes.push_back(run_change{&at(2), {0}, {1}});
    p.changes.push_back(run_change{&at(3), {}, {}});
    return true;
}

bool plan_ring(region const &reg, int top, frame &fr, plan &p) {
    run const &t = reg.cycles[static_cast<size_t>(top)][0];
    cycle const &ring = reg.cycles[static_cast<size_t>(1 - top)];
    size_t const m = ring.size();
    surface_ptr ts = extended_surface(t.face, fr, p);
    std::vector<surface_ptr> s;
    for (run const &r : ring)
        s.push_back(extended_surface(r.face, fr, p));
    // The new edge on T and each Si, nearest the run of Si.
    for (size_t i = 0; i < m; ++i) {
        position at;
        unit_vector along;
        run_middle(ring[i], at, along);
        new_edge e;
        e.geometry = meeting_curve(*ts, *s[i], at, fr);
        if (!e.geometry)
            return false;
        e.sense = sense_along(*e.geometry, ring[i]);
        p.edges.push_back(std::move(e));
    }
    // Vertex i closes the gap at the end of run i.
    for (size_t i = 0; i < m; ++i) {
        position const old = point_of(ring[i].end());
        position v;
        if (m == 1) {
            v = foot_on(*p.edges[0].geometry, old);
            if (!fr.inside(v))
                return false;
        } else {
            size_t const j = (i + 1) % m;
            curve_ptr lat = extended_curve(ring[i].lateral_after, p.gap, fr);
            if (!lat || !meeting_point(*lat, *ts, old, fr, v))
                return false;
            v = polished(v, *ts, *s[i], *s[j], fr);
            if (!on_curve(*lat, v) || !on_curve(*p.edges[i].geometry, v) || !on_curve(*p.edges[j].geometry, v))
                return false;
            p.moves.push_back(lateral_move{ring[i].lateral_after, ring[i].end(), static_cast<int>(i),
                                           if_extended(ring[i].lateral_after, *lat)});
        }
        p.vertices.push_back(v);
    }
    for (size_t i = 0; i < m; ++i) {
        p.edges[i].from = static_cast<int>((i + m - 1) % m);
        p.edges[i].to = static_cast<int>(i);
        p.changes.push_back(run_change{&ring[i], {static_cast<int>(i)}, {0}});
    }
    run_change tc{&t, {}, {}};
    for (size_t i = m; i-- > 0;) {
        tc.edges.push_back(static_cast<int>(i));
        tc.senses.push_back(1);
    }
    p.changes.push_back(tc);
    return true;
}

bool one_lateral_each(cycle const &cy) {
    for (run const &r : cy)
        if (r.laterals_after != 1 || !r.lateral_after)
            return false;
    return true;
}

bool single_loop_run(cycle const &cy) { return cy.size() == 1 && cy[0].laterals_after == 0; }

// Every kept face along the gap has a surface, every gap edge a curve and every vertex a point:
// the geometry steps below read them all.
bool gap_has_geometry(region const &reg) {
    for (cycle const &cy : reg.cycles)
        for (run const &r : cy) {
            if (!r.face->geometry() || is_null_ref(r.face->geometry()->equation()))
                return false;
            for (COEDGE *c : r.coedges) {
                EDGE *e = c->edge();
                if (!e || !e->geometry() || is_null_ref(e->geometry()->equation()))
                    return false;
                for (VERTEX *v : {e->start(), e->end()})
                    if (!v || !v->geometry())
                        return false;
            }
        }
    return true;
}

bool make_plan(region const &reg, frame const &box_of_interest, plan &p) {
    p.reg = &reg;
    if (!gap_has_geometry(reg))
        return false;
    p.gap = gap_box(reg);
    frame fr = box_of_interest;
    if (reg.cycles.size() == 1) {
        cycle const &cy = reg.cycles[0];
        if (!one_lateral_each(cy))
            return false;
        if (cy.size() == 3)
            return plan_corner(reg, fr, p);
        if (cy.size() == 4)
            return plan_strip(reg, fr, p);
        return false;
    }
    if (reg.cycles.size() == 2) {
        for (int top = 0; top < 2; ++top) {
            cycle const &other = reg.cycles[static_cast<size_t>(1 - top)];
            if (single_loop_run(reg.cycles[static_cast<size_t>(top)]) &&
                (single_loop_run(other) || one_lateral_each(other)))
                return plan_ring(reg, top, fr, p);
        }
    }
    return false;
}

// ---------------------------------------------------------------- the edit

void reset_boxes(FACE *f) {
    f->set_bound(nullptr);
    for (LOOP *l = f->loop(); l; l = l->next())
        l->set_bound(nullptr);
}

void replace_run(run_change const &rc, plan &p) {
    run const &r = *rc.r;
    COEDGE *before = r.coedges.front()->previous();
    COEDGE *after = r.coedges.back()->next();
    LOOP *loop = r.coedges.front()->loop();
    bool const whole = after == r.coedges.front();
    std::vector<COEDGE *> fresh;
    for (size_t k = 0; k < rc.edges.size(); ++k) {
        COEDGE *c = new COEDGE(p.edges[static_cast<size_t>(rc.edges[k])].made, rc.senses[k], nullptr, nullptr);
        c->set_loop(loop);
        if (!fresh.empty()) {
            fresh.back()->set_next(c);
            c->set_previous(fresh.back());
        }
        fresh.push_back(c);
    }
    if (whole) {
        fresh.back()->set_next(fresh.front());
        fresh.front()->set_previous(fresh.back());
        loop->set_start(fresh.front());
    } else {
        COEDGE *head = fresh.empty() ? after : fresh.front();
        COEDGE *tail = fresh.empty() ? before : fresh.back();
        before->set_next(head);
        head->set_previous(before);
        tail->set_next(after);
        after->set_previous(tail);
        for (COEDGE *c : r.coedges)
            if (loop->start() == c)
                loop->set_start(after);
    }
    for (COEDGE *c : r.coedges) {
        c->set_next(nullptr);
        c->set_previous(nullptr);
    }
    reset_boxes(r.face);
}

// The coedge's parameter curve fitted anew on its face's surface, over the coedge's own range:
// the edges of a face on a parametric surface need one each.
void fit_pcurve(COEDGE *c, surface const &sf) {
    EDGE *e = c->edge();
    curve_ptr k(e->geometry()->trans_curve(NULL_REF, c->sense() != e->sense()));
    interval range = e->param_range();
    if (c->sense())
        range = -range;
    k->limit(range);
    pcurve const fitted(*k, sf, resfit);
    // A curve the fit cannot follow on the surface is left without one.
    c->set_geometry(fitted.cur() ? new PCURVE(fitted) : nullptr);
}

// Only the coedges of new and moved edges, and only on faces whose other coedges carry
// parameter curves: a face the caller left without them is left so.
void fit_pcurves(FACE *f, std::vector<EDGE *> const &touched) {
    if (!f || !f->geometry() || !f->geometry()->equation().parametric())
        return;
    bool carries = false;
    std::vector<COEDGE *> todo;
    for_each_coedge(f, [&](COEDGE *c) {
        bool t = false;
        for (EDGE *e : touched)
            t = t || e == c->edge();
        if (t)
            todo.push_back(c);
        else
            carries = carries || c->geometry();
    });
    if (!carries)
        return;
    surface const &sf = f->geometry()->equation();
    for (COEDGE *c : todo)
        fit_pcurve(c, sf);
}

void apply(plan &p) {
    region const &reg = *p.reg;
    // What only the region uses.
    std::vector<COEDGE *> coedges;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
    auto add_vertex = [&](VERTEX *v) {
        for (VERTEX *w : vertices)
            if (w == v)
                return;
        vertices.push_back(v);
    };
    for (FACE *f : reg.faces)
        for_each_coedge(f, [&](COEDGE *c) {
            coedges.push_back(c);
            EDGE *e = c->edge();
            bool seen = false;
            for (EDGE *d : edges)
                seen = seen || d == e;
            if (!seen) {
                edges.push_back(e);
                if (e->start())
                    add_vertex(e->start());
                if (e->end())
                    add_vertex(e->end());
            }
        });
    std::vector<LOOP *> loops;
    for (FACE *f : reg.faces)
        for (LOOP *l = f->loop(); l; l = l->next())
            loops.push_back(l);

    for (position const &v : p.vertices)
        p.made.push_back(new VERTEX(new APOINT(v)));
    for (new_edge &e : p.edges)
        e.made = new EDGE(p.made[static_cast<size_t>(e.from)], p.made[static_cast<size_t>(e.to)],
                          make_curve(*e.geometry), e.sense);
    for (lateral_move const &m : p.moves) {
        VERTEX *v = p.made[static_cast<size_t>(m.vertex)];
        if (m.edge->start() == m.old_vertex)
            m.edge->set_start(v);
        if (m.edge->end() == m.old_vertex)
            m.edge->set_end(v);
        m.edge->set_bound(nullptr);
        if (m.geometry)
            m.edge->set_geometry(make_curve(*m.geometry));
        if (!v->edge())
            v->set_edge(m.edge);
        for (COEDGE *c = m.edge->coedge(), *first = c; c; c = c->partner()) {
            reset_boxes(face_of(c));
            if (c->partner() == first)
                break;
        }
    }
    for (run_change const &rc : p.changes)
        replace_run(rc, p);
    for (auto &fs : p.surfaces) {
        fs.first->set_geometry(make_surface(*fs.second));
        reset_boxes(fs.first);
    }
    // Kept faces on parametric surfaces whose boundary changed get their parameter curves anew.
    std::vector<FACE *> changed;
    auto note = [&](FACE *f) {
        if (f && !contains(reg.faces, f) && !contains(changed, f))
            changed.push_back(f);
    };
    for (run_change const &rc : p.changes)
        note(rc.r->face);
    for (lateral_move const &m : p.moves)
        for (COEDGE *c = m.edge->coedge(), *first = c; c; c = c->partner()) {
            note(face_of(c));
            if (c->partner() == first)
                break;
        }

    for (FACE *f : reg.faces) {
        extract_face(f, 0);
        f->set_loop(nullptr);
    }
    for (COEDGE *c : coedges) {
        c->set_next(nullptr);
        c->set_previous(nullptr);
        c->set_partner(nullptr);
        c->lose();
    }
    for (cycle const &cy : reg.cycles)
        for (run const &r : cy)
            for (COEDGE *c : r.coedges) {
                c->set_partner(nullptr);
                c->lose();
            }
    for (EDGE *e : edges) {
        e->set_coedge(nullptr);
        e->lose();
    }
    for (VERTEX *v : vertices) {
        v->set_edge(nullptr);
        v->lose();
    }
    for (LOOP *l : loops)
        l->lose();
    for (FACE *f : reg.faces)
        f->lose();
    std::vector<EDGE *> touched;
    for (new_edge const &e : p.edges)
        touched.push_back(e.made);
    for (lateral_move const &m : p.moves)
        touched.push_back(m.edge);
    for (FACE *f : changed)
        fit_pcurves(f, touched);
}

// The body of every face, or null when they are not all faces of one solid body.
BODY *owning_body(std::vector<FACE *> const &faces) {
    BODY *body = nullptr;
    for (FACE *f : faces) {
        if (!f || f->sides() != 0 || !f->shell() || !f->shell()->lump() || !f->shell()->lump()->body())
            return nullptr;
        BODY *b = f->shell()->lump()->body();
        if (body && b != body)
            return nullptr;
        body = b;
    }
    return body;
}

void remove_faces(int n, FACE **faces, position const &low, position const &high) {
    if (n <= 0 || !faces)
        sys_error(FD_NO_FACES);
    std::vector<FACE *> list;
    for (int k = 0; k < n; ++k)
        if (!contains(list, faces[k]))
            list.push_back(faces[k]);
    BODY *body = owning_body(list);
    if (!body)
        sys_error(FD_NOT_ONE_BODY);
    frame const fr = make_frame(low, high, body);
    std::vector<region> regions = group_regions(list);
    std::vector<plan> plans(regions.size());
    for (size_t k = 0; k < regions.size(); ++k)
        if (!find_cycles(regions[k]) || !make_plan(regions[k], fr, plans[k]))
            sys_error(FD_GAP_NOT_CLOSED);
    // The faces the gaps are closed by (the removed faces' neighbours) are checked afterwards.
    int const solid = body_is_solid(body);
    ENTITY_LIST around;
    for (FACE *f : list)
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            do {
                if (COEDGE *q = c->partner())
                    if (LOOP *ql = q->loop())
                        if (ql->face() && !contains(list, ql->face()))
                            around.add(ql->face());
                c = c->next();
            } while (c && c != l->start());
        }
    // Every curve and vertex exists: only now does the body change.
    for (plan &p : plans)
        apply(p);
    if (!body_result_sound(body, &around, solid))
        sys_error(FD_GAP_NOT_CLOSED);
}

}  // namespace

outcome api_remove_faces(int n, FACE **faces, position low, position high) {
    API_BEGIN
        if (api_check_on())
            for (int k = 0; k < n && faces; ++k)
                check_face(faces[k]);
        remove_faces(n, faces, low, high);
    API_END
    return result;
}
