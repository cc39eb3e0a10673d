#include "outside/patchkit/cover_wire.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "kernel/geomhusk/wire_plane.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Points along a curved edge; straight edges need their ends only.
constexpr int curve_samples = 64;
// Samples closer than this many resabs to a kept point are dropped, so that only a real approach of the
// wire to itself counts as touching.
double const sample_gap_factor = 100.0;

// The wire's coedges from its first, when they form one closed ring: each has a curve, owns
// nothing else than this wire (a closing coedge may own nothing yet), and ends where the next
// one starts.
bool wire_ring(WIRE *wire, std::vector<COEDGE *> &ring) {
    COEDGE *const first = wire ? wire->coedge() : nullptr;
    if (first == nullptr)
        return false;
    ENTITY_LIST seen;
    for (COEDGE *c = first;;) {
        if (seen.lookup(c) >= 0)
            return false;  // a cycle that misses the first coedge
        seen.add(c);
        ring.push_back(c);
        EDGE *e = c->edge();
        if (e == nullptr || e->geometry() == nullptr || (c->owner() != wire && c->owner() != nullptr) ||
            (c->partner() != nullptr && c->partner() != c))
            return false;
        COEDGE *n = c->next();
        VERTEX *v = c->end();
        if (n == nullptr || n->previous() != c || v == nullptr || v->geometry() == nullptr || n->start() != v)
            return false;
        if (n == first)
            return true;
        c = n;
    }
}

// The points along the ring, each coedge from its start vertex on in its own direction; the
// ring's start is not repeated at the end.
bool ring_points(std::vector<COEDGE *> const &ring, std::vector<position> &pts) {
    for (COEDGE *c : ring) {
        EDGE const *e = c->edge();
        interval const r = e->param_range();
        if (!r.finite())
            return false;
        double const a = r.start_pt(), b = r.end_pt();
        if (!std::isfinite(a) || !std::isfinite(b) || !(b > a))
            return false;
        curve const &k = e->geometry()->equation();
        int const rev = e->sense();
        position const from = c->start()->geometry()->coords();
        position const to = c->end()->geometry()->coords();
        pts.push_back(from);
        if (is_straight(&k))
            continue;
        for (int i = 1; i < curve_samples; ++i) {
            double const f = (double)i / curve_samples;
            double const t = c->sense() == 0 ? a + (b - a) * f : b - (b - a) * f;
            position const p = k.eval_position(rev ? -t : t);
            if ((p - pts.back()).len() >= sample_gap_factor * resabs && (p - to).len() >= sample_gap_factor * resabs)
                pts.push_back(p);
        }
    }
    return pts.size() >= 3;
}

struct point2 {
    double x, y;
};

double cross(point2 a, point2 b, point2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

double dist_to_segment(point2 p, point2 a, point2 b) {
    double const dx = b.x - a.x, dy = b.y - a.y;
    double const l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Whether segments ab and cd come within tol of each other.
bool segments_meet(point2 a, point2 b, point2 c, point2 d, double tol) {
    if (fmin(a.x, b.x) > fmax(c.x, d.x) + tol || fmin(c.x, d.x) > fmax(a.x, b.x) + tol ||
        fmin(a.y, b.y) > fmax(c.y, d.y) + tol || fmin(c.y, d.y) > fmax(a.y, b.y) + tol)
        return false;
    double const d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
        return true;
    return dist_to_segment(a, c, d) <= tol || dist_to_segment(b, c, d) <= tol || dist_to_segment(c, a, b) <= tol ||
           dist_to_segment(d, a, b) <= tol;
}

// Whether the closed polygon crosses or touches itself: segments apart in the ring meet, or
// a segment turns straight back over the one before. The segments are swept in the order of
// their lowest x, each met only with those whose x range reaches its own.
bool self_crossing(std::vector<point2> const &q) {
    size_t const n = q.size();
    auto at = [&](size_t i) { return q[i % n]; };
    for (size_t i = 0; i < n; ++i) {
        point2 const a = at(i), b = at(i + 1), c = at(i + 2);
        double const ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        double const lu = hypot(ux, uy), lv = hypot(vx, vy);
        if (fabs(ux * vy - uy * vx) <= resnor * lu * lv && ux * vx + uy * vy < 0.0)
            return true;
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    auto low_x = [&](size_t i) { return fmin(at(i).x, at(i + 1).x); };
    std::sort(order.begin(), order.end(), [&](size_t l, size_t r) { return low_x(l) < low_x(r); });
    for (size_t k = 0; k < n; ++k) {
        size_t const i = order[k];
        double const high_x = fmax(at(i).x, at(i + 1).x) + resabs;
        for (size_t m = k + 1; m < n && low_x(order[m]) <= high_x; ++m) {
            size_t const j = order[m];
            size_t const gap = i > j ? i - j : j - i;
            if (gap == 1 || gap == n - 1)
                continue;  // neighbours in the ring share their end
            if (segments_meet(at(i), at(i + 1), at(j), at(j + 1), resabs))
                return true;
        }
    }
    return false;
}

}  // namespace

void cover_wire(WIRE *wire, surface const &surf, FACE *&face) {
    face = nullptr;
    std::vector<COEDGE *> ring;
    std::vector<position> pts;
    if (!wire_ring(wire, ring) || !ring_points(ring, pts))
        return;

    bool const given = !is_null_ref(surf);
    position root;
    unit_vector normal;
    if (given) {
        if (!is_plane(&surf))
            return;  // covering on other surfaces is not offered
        plane const &pl = static_cast<plane const &>(surf);
        root = pl.root_point;
        normal = pl.normal;
        if (!(normal.len() > 0.5))
            return;
    } else if (!get_wire_plane(wire, root, normal, 0)) {
        return;
    }
    for (position const &p : pts)
        if (fabs((p - root) % normal) > resabs)
            return;

    // The ring in the plane's coordinates, V = N x U.
    unit_vector const U = fabs(normal.x()) < 0.9 ? normalise(unit_vector(1, 0, 0) * normal)
                                                  : normalise(unit_vector(0, 1, 0) * normal);
    unit_vector const V = normalise(normal * U);
    std::vector<point2> q;
    q.reserve(pts.size());
    for (position const &p : pts)
        q.push_back({(p - pts[0]) % U, (p - pts[0]) % V});
    double area2 = 0.0, perimeter = 0.0;
    for (size_t i = 0; i < q.size(); ++i) {
        point2 const a = q[i], b = q[(i + 1) % q.size()];
        area2 += a.x * b.y - b.x * a.y;
        perimeter += hypot(b.x - a.x, b.y - a.y);
    }
    if (!(fabs(0.5 * area2) > resabs * perimeter) || self_crossing(q))
        return;
    bool const anticlockwise = area2 > 0.0;

    SURFACE *geometry = nullptr;
    int sense = 0;
    if (given) {
        geometry = make_surface(surf);
        sense = anticlockwise ? 0 : 1;
    } else {
        geometry = new PLANE(root, anticlockwise ? normal : -normal);
    }
    SHELL *shell = wire->shell();
    BODY *body = shell ? nullptr : wire->body();
    extract_wire(wire, 0);
    LOOP *loop = new LOOP(ring[0], nullptr);
    FACE *f = new FACE(loop, nullptr, geometry, sense);
    f->set_sides(0);
    if (shell) {
        f->set_next(shell->face_list());
        shell->set_face(f);
        f->set_shell(shell);
    } else if (body) {
        LUMP *lump = new LUMP(new SHELL(f, nullptr, nullptr), body->lump());
        body->set_lump(lump);
        lump->set_body(body);
    }
    wire->set_coedge(nullptr);
    wire->lose();
    reset_boxes(f);
    face = f;
}
