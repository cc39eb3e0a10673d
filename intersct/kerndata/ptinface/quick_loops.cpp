#include "intersct/kerndata/ptinface/quick_loops.h"

#include <math.h>

#include <utility>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/geometry_errmod.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constinit bool switched_on = true;

// A point this near its surface counts as on it (the general test then meets the crossings on
// its path); every decision keeps this far from a boundary, a vertex or another crossing.
double on_surface() { return 0.1 * resabs; }
double clear() { return 10.0 * resabs; }
// A crossing at a smaller sine between the path and the edge is left to the general test.
constexpr double min_sine = 1e-3;

// One crossing of the path: its distance along the path, how far it may be off, whether the
// path goes into the face there (then the point before it is outside), and whether it is clean.
struct crossing {
    double t = 0.0;
    double slack = 0.0;
    bool enters = false;
    bool clean = false;
};

// The two crossings nearest the test point along the path, those well behind it dropped.
struct first_two {
    crossing first, second;
    int n = 0;
    void add(crossing const &c) {
        if (c.t < -c.slack)
            return;
        if (n == 0 || c.t < first.t) {
            second = first;
            first = c;
        } else if (n == 1 || c.t < second.t) {
            second = c;
        }
        ++n;
    }
};

bool has_curve(COEDGE const *c) { return c && c->edge() && c->edge()->geometry(); }

position const *vertex_point(VERTEX const *v) {
    APOINT const *p = v ? v->geometry() : nullptr;
    return p ? &p->coords() : nullptr;
}

// The edge's range is one whole turn of its periodic curve.
bool whole_turn(EDGE const *e, curve const &k) {
    if (!k.periodic())
        return false;
    interval const r = e->param_range();
    return r.finite() && fabs(r.length() - k.param_period()) < resnor;
}

// The coedge runs against its curve's direction.
bool against_curve(COEDGE const *c) { return (c->sense() != 0) != (c->edge()->sense() != 0); }

// The path of the plane test, point + t dir for 0 <= t <= L in the plane, w = dir x normal
// across it, and the tolerances, read once.
struct plane_path {
    position const &point;
    plane const &pla;
    unit_vector dir;
    vector w;
    double L;
    double clear;
    double on_surface;
};

// A vertex this near the path, across it by `off`: the general test meets a vertex there.
bool near_path(double off, position const &v, plane_path const &p) {
    if (fabs(off) > p.clear)
        return false;
    double const t = (v - p.point) % p.dir;
    return t >= -p.clear && t <= p.L + p.clear;
}

// The crossing of the path with one straight edge of a planar loop; false when the edge is
// not one the closed form takes.
bool straight_crossing(COEDGE const *c, straight const &s, plane_path const &p, first_two &found) {
    EDGE const *e = c->edge();
    position const *pa = vertex_point(e->start()), *pb = vertex_point(e->end());
    if (pa == nullptr || pb == nullptr)
        return false;
    position const &a = *pa, &b = *pb;
    unit_vector const &N = p.pla.normal;
    double const clear = p.clear;
    if (fabs((a - p.pla.root_point) % N) > p.on_surface || fabs((b - p.pla.root_point) % N) > p.on_surface)
        return false;
    vector const ab = b - a;
    double const len2 = ab % ab;
    double const lead = (s.direction % ab) * (e->sense() ? -1.0 : 1.0);
    if (len2 < clear * clear || lead <= 0.0 || 4.0 * lead * lead < len2)
        return false;
    double const da = (a - p.point) % p.w, db = (b - p.point) % p.w;
    // Wholly to one side of the path's line, farther than clear: no crossing, and the test
    // point (on that line) is not near the edge.
    if ((da > clear && db > clear) || (da < -clear && db < -clear))
        return true;
    double const len = sqrt(len2);
    vector const along = ab / len;
    // The test point on the edge (within clear of it) is for the general test.
    vector const ap = p.point - a;
    if (fabs(ap % (N * along)) <= clear) {
        double const f = ap % along;
        if (f >= -clear && f <= len + clear)
            return false;
    }
    if (near_path(da, a, p) || near_path(db, b, p))
        return false;
    if ((da > 0.0) == (db > 0.0))
        return true;
    double const f = da / (da - db);
    position const X = a + ab * f;
    crossing x;
    x.t = (X - p.point) % p.dir;
    double const sine = fabs(along % p.w);
    x.clean = sine >= min_sine;
    x.slack = clear + (x.clean ? clear / sine : p.L);
    x.clean = x.clean && f * len > x.slack && (1.0 - f) * len > x.slack;
    vector const D = c->sense() ? -along : along;
    x.enters = ((N * D) % p.dir) > 0.0;
    found.add(x);
    return true;
}

// The same for a closed circle edge lying in the plane.
bool circle_crossings(COEDGE const *c, ellipse const &el, plane_path const &p, first_two &found) {
    EDGE const *e = c->edge();
    if (el.radius_ratio != 1.0 || e->start() != e->end() || !whole_turn(e, el))
        return false;
    position const *pv = vertex_point(e->start());
    if (pv == nullptr)
        return false;
    unit_vector const &N = p.pla.normal;
    double const clear = p.clear;
    if (fabs(el.normal % N) < 1.0 - resnor || fabs((el.centre - p.pla.root_point) % N) > p.on_surface)
        return false;
    position const &C = el.centre;
    double const r = el.major_axis.len();
    vector const rel = p.point - C;
    if (r < clear || fabs(rel.len() - r) <= clear)
        return false;
    if (near_path((*pv - p.point) % p.w, *pv, p))
        return false;
    double const b = rel % p.dir;
    double const disc = b * b - (rel % rel - r * r);
    double const sq = disc > 0.0 ? sqrt(disc) : 0.0;
    double const sine = sq / r;
    if (sine < min_sine) {
        // Tangent or nearly: unclean where the path passes near the circle, else no crossing.
        double const gap2 = rel % rel - b * b;
        double const reach = r + clear;
        if (gap2 < reach * reach) {
            crossing x;
            x.t = -b;
            x.slack = clear + p.L;
            found.add(x);
        }
        return true;
    }
    double const flip = against_curve(c) ? -1.0 : 1.0;
    for (double const t : {-b - sq, -b + sq}) {
        position const X = p.point + p.dir * t;
        crossing x;
        x.t = t;
        x.slack = clear + clear / sine;
        x.clean = (X - *pv).len() > x.slack;
        vector const D = (el.normal * (X - C)) * flip;
        x.enters = ((N * D) % p.dir) > 0.0;
        found.add(x);
    }
    return true;
}

// The edge's mid-point as edge_mid_pos gives it, a straight's in the same arithmetic here. The
// edge's range is taken (and cached) as the general test takes it.
position mid_point(EDGE *e) {
    interval const range = e->param_range();
    curve const &k = e->geometry()->equation();
    if (k.type() != 1)
        return edge_mid_pos(e);
    straight const &s = static_cast<straight const &>(k);
    double const t = (range.start_pt() + range.end_pt()) * 0.5;
    double const u = e->sense() == 1 ? -t : t;
    return s.root_point + (u * s.param_scale) * s.direction;
}

point_face_containment decided(bool enters) {
    // The general test's trap raises a pending interrupt as it closes; so does this.
    if (obri_interrupted())
        sys_error(0);
    return enters ? point_face_outside : point_face_inside;
}

}  // namespace

bool quick_loops_enabled() {
    // The traces of the intersectors the general test runs through, found once.
    static module_debug const *const intcusf = find_module("intcusf");
    static module_debug const *const intpysf = find_module("intpysf");
    return switched_on && ptinface_module_header.level == 0 && makeint_module_header.level == 0 &&
           geometry_module_header.level == 0 && (intcusf == nullptr || intcusf->level == 0) &&
           (intpysf == nullptr || intpysf->level == 0);
}

bool set_quick_loops(bool on) { return std::exchange(switched_on, on); }

bool quick_plane_loop(position const &point, LOOP *loop, plane const &pla, int multi_loop,
                      point_face_containment &answer) {
    if (loop == nullptr || fabs((point - pla.root_point) % pla.normal) > on_surface())
        return false;
    // The general test's target: the nearest mid-point of an edge of the given loop. Its
    // coedges are kept for the second walk, as many as fit.
    COEDGE *start = loop->start();
    if (!has_curve(start))
        return false;
    constexpr int kept_most = 32;
    COEDGE *kept[kept_most];
    int n_kept = 0;
    bool all_kept = true;
    position near_point = mid_point(start->edge());
    double nearest = (near_point - point).len();
    for (coedge_walk w(start); !w.done(); w.advance()) {
        COEDGE *c = w.current();
        if (n_kept < kept_most)
            kept[n_kept++] = c;
        else
            all_kept = false;
        if (c == start)
            continue;
        if (!has_curve(c))
            return false;
        position const candidate = mid_point(c->edge());
        double const d = (candidate - point).len();
        if (d < nearest) {
            nearest = d;
            near_point = candidate;
        }
    }
    vector const v = near_point - point;
    unit_vector const dir = normalise(v);
    plane_path const path{point, pla, dir, dir * pla.normal, v.len(), clear(), on_surface()};
    if (path.L <= path.clear)
        return false;
    first_two found;
    // One coedge: its kind, then its crossings.
    auto cross = [&](COEDGE *c) {
        curve const &k = c->edge()->geometry()->equation();
        int const type = k.type();
        if (type == 1)
            return straight_crossing(c, static_cast<straight const &>(k), path, found);
        if (type == 2)
            return circle_crossings(c, static_cast<ellipse const &>(k), path, found);
        return false;
    };
    int const loops = multi_loop ? reachable_loops(loop) : 1;
    LOOP *l = loop;
    for (int n = 0; l && n < loops; ++n, l = l->next()) {
        if (n == 0 && all_kept) {
            for (int i = 0; i < n_kept; ++i)
                if (!cross(kept[i]))
                    return false;
            continue;
        }
        for (coedge_walk walk(l->start()); !walk.done(); walk.advance()) {
            COEDGE *c = walk.current();
            if (!has_curve(c))
                return false;
            c->edge()->param_range();
            if (!cross(c))
                return false;
        }
    }
    if (found.n == 0)
        return false;
    crossing const &x = found.first;
    if (!x.clean || x.t <= x.slack || x.t > path.L + x.slack)
        return false;
    if (found.n > 1 && found.second.t - x.t <= x.slack + found.second.slack)
        return false;
    answer = decided(x.enters);
    return true;
}

bool quick_cylinder_loop(position const &point, LOOP *loop, cone const &con, int multi_loop,
                         point_face_containment &answer) {
    if (loop == nullptr || !con.cylinder() || !con.circular())
        return false;
    position const &Q = con.base.centre;
    unit_vector const &A = con.base.normal;
    double const R = con.base.major_axis.len();
    vector const rel = point - Q;
    double const h = rel % A;
    vector const radial = rel - A * h;
    double const rho = radial.len();
    if (R <= clear() || fabs(rho - R) > on_surface())
        return false;
    vector const out = radial / rho;
    // The general test walks the generator from the point to the height of the first loop's
    // vertex; the first loop crossed on the way decides.
    double target = 0.0;
    double best = 0.0, next_best = 0.0;
    int candidates = 0;
    bool best_up = false;
    bool have_normal = false;
    unit_vector normal;
    int const loops = multi_loop ? reachable_loops(loop) : 1;
    // Two passes: the target first, then the crossings towards it.
    for (int pass = 0; pass < 2; ++pass) {
        LOOP *l = loop;
        for (int n = 0; l && n < loops; ++n, l = l->next()) {
            COEDGE *c = l->start();
            if (!has_curve(c) || c->next() != c)
                return false;
            if (pass == 1)
                c->edge()->param_range();
            EDGE const *e = c->edge();
            curve const &k = e->geometry()->equation();
            if (k.type() != 2 || e->start() != e->end())
                return false;
            ellipse const &el = static_cast<ellipse const &>(k);
            position const *pv = vertex_point(e->start());
            if (pv == nullptr)
                return false;
            if (pass == 0) {
                if (n == 0)
                    target = (*pv - Q) % A;
                continue;
            }
            // A vertex on the point's generator is met there by the general test.
            vector const to_v = *pv - point;
            if ((to_v - A * (to_v % A)).len() <= clear())
                return false;
            if (el.radius_ratio != 1.0 || fabs(el.normal % A) < 1.0 - resnor || !whole_turn(e, el))
                return false;
            vector const c_rel = el.centre - Q;
            double const hc = c_rel % A;
            if ((c_rel - A * hc).len() > on_surface() || fabs(el.major_axis.len() - R) > on_surface())
                return false;
            if (fabs(hc - h) <= clear())
                return false;
            // Which side of the circle the face lies on: into the face from the coedge. The
            // normal is one along the point's generator, where every circle is met.
            position const X = el.centre + out * R;
            if (!have_normal) {
                normal = con.point_normal(X);
                have_normal = true;
            }
            vector const D = (el.normal * (X - el.centre)) * (against_curve(c) ? -1.0 : 1.0);
            double const up = (normal * normalise(D)) % A;
            if (fabs(up) < 0.5)
                return false;
            double const toward = target > h ? 1.0 : -1.0;
            double const dist = (hc - h) * toward;
            if (dist <= 0.0)
                continue;
            if (candidates == 0 || dist < best) {
                next_best = best;
                best = dist;
                best_up = up > 0.0;
            } else if (candidates == 1 || dist < next_best) {
                next_best = dist;
            }
            ++candidates;
        }
        if (pass == 0 && fabs(target - h) <= clear())
            return false;
    }
    if (candidates == 0 || best > fabs(target - h) + clear())
        return false;
    if (candidates > 1 && next_best - best <= clear())
        return false;
    // Going up into a face that lies above the circle: the point below it is outside.
    answer = decided(best_up == (target > h));
    return true;
}
