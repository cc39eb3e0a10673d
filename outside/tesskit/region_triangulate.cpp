/*
 * Cuts a plane region, given as rings of indices into a shared point array, into anticlockwise
 * polygons. The entry point derives an area tolerance from the extent of the points the rings use
 * and hands the rings to a helper class. That class sorts them into outers and holes by signed
 * area and returns a lone, small, convex outer as it stands. Otherwise each outer absorbs its
 * holes one after another through bridges, from the right, and the single ring that results is
 * clipped ear by ear. Every step passes indices along, so no new coordinates arise.
 */
#include "outside/tesskit/region_triangulate.h"

#include <math.h>

#include <algorithm>

namespace {

// Holds a reference to the caller's points and must not outlive them. The methods are const: the
// rings being worked on travel as arguments, not as state.
class triangulator {
    std::vector<region_point> const &p_;
    double eps_;  // areas below this are zero

public:
    triangulator(std::vector<region_point> const &points, double eps) : p_(points), eps_(eps) {}

    // Twice the signed area of a, b, c (positive anticlockwise).
    double orient(int a, int b, int c) const {
        return (p_[b].x - p_[a].x) * (p_[c].y - p_[a].y) - (p_[b].y - p_[a].y) * (p_[c].x - p_[a].x);
    }
    double cross(double ax, double ay, double bx, double by) const { return ax * by - ay * bx; }
    // Compares places exactly, without a tolerance, because two different indices may name points
    // at the same coordinates.
    bool same(int a, int b) const { return a == b || (p_[a].x == p_[b].x && p_[a].y == p_[b].y); }

    // Shoelace sum, positive for an anticlockwise ring and negative for a clockwise one. The
    // square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 and gives 1.
    double area(std::vector<int> const &ring) const {
        double s = 0.0;
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            region_point const &a = p_[ring[i]], &b = p_[ring[(i + 1) % n]];
            s += a.x * b.y - a.y * b.x;
        }
        return 0.5 * s;
    }

    // Crossing count of a horizontal ray: whether the point lies inside the ring.
    bool inside(std::vector<int> const &ring, region_point const &q) const {
        bool in = false;
        for (size_t i = 0, n = ring.size(), j = n - 1; i < n; j = i++) {
            region_point const &a = p_[ring[i]], &b = p_[ring[j]];
            // The test on y is half open, so a corner level with q is not counted twice when the
            // ring passes through it. It also skips horizontal edges, which keeps the divisor away
            // from 0.
            if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    }

    // No reflex corner and one turn round.
    bool convex(std::vector<int> const &ring) const {
        size_t const n = ring.size();
        // Left turns alone do not make a ring convex: a five-pointed star drawn in one stroke
        // turns left at each corner but totals 4π. Only a sum of 2π means one turn round.
        double turning = 0.0;
        for (size_t i = 0; i < n; ++i) {
            int a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            if (orient(a, b, c) < -eps_)
                return false;
            double ux = p_[b].x - p_[a].x, uy = p_[b].y - p_[a].y, vx = p_[c].x - p_[b].x, vy = p_[c].y - p_[b].y;
            turning += atan2(cross(ux, uy, vx, vy), ux * vx + uy * vy);
        }
        return fabs(turning - 6.283185307179586) < 1e-6;
    }

    // Tests only the bounding box of ab, so it is meaningful just for a q already found to be in
    // line with a and b, as in meet.
    bool on_segment(int a, int b, int q) const {
        return std::min(p_[a].x, p_[b].x) <= p_[q].x && p_[q].x <= std::max(p_[a].x, p_[b].x) &&
               std::min(p_[a].y, p_[b].y) <= p_[q].y && p_[q].y <= std::max(p_[a].y, p_[b].y);
    }
    int sign(double d) const { return d > eps_ ? 1 : (d < -eps_ ? -1 : 0); }

    // Whether segments ab and cd meet, touching included.
    bool meet(int a, int b, int c, int d) const {
        int d1 = sign(orient(c, d, a)), d2 = sign(orient(c, d, b)), d3 = sign(orient(a, b, c)), d4 = sign(orient(a, b, d));
        // A proper crossing: a and b lie strictly on opposite sides of cd, and c and d on opposite
        // sides of ab. A zero sign makes the product 0 and leaves the case to the touching tests
        // below.
        if (d1 * d2 < 0 && d3 * d4 < 0)
            return true;
        return (d1 == 0 && on_segment(c, d, a)) || (d2 == 0 && on_segment(c, d, b)) ||
               (d3 == 0 && on_segment(a, b, c)) || (d4 == 0 && on_segment(a, b, d));
    }

    // Whether the direction from node k of the ring towards point h enters the region there.
    bool enters(std::vector<int> const &ring, size_t k, int h) const {
        size_t const n = ring.size();
        int a = ring[(k + n - 1) % n], p = ring[k], b = ring[(k + 1) % n];
        double dx = p_[h].x - p_[p].x, dy = p_[h].y - p_[p].y;
        double bx = p_[b].x - p_[p].x, by = p_[b].y - p_[p].y, ax = p_[a].x - p_[p].x, ay = p_[a].y - p_[p].y;
        // The region lies to the left of the ring. At a convex corner the direction must be inside
        // both edges; at a reflex one either suffices. With previous (0,1), corner (0,0) and next
        // (1,0), direction (1,1) passes both tests, while (-1,1) fails the second.
        bool left_of_next = cross(bx, by, dx, dy) > 0.0, right_of_prev = cross(dx, dy, ax, ay) > 0.0;
        return orient(a, p, b) >= 0.0 ? left_of_next && right_of_prev : left_of_next || right_of_prev;
    }

    // Edges with an end at the place of h or p are skipped, since they touch the bridge there in
    // any case and would block every candidate. For other edges even a touch counts.
    bool blocked(int h, int p, std::vector<std::vector<int> const *> const &obstacles) const {
        for (std::vector<int> const *r : obstacles)
            for (size_t i = 0, n = r->size(); i < n; ++i) {
                int c = (*r)[i], d = (*r)[(i + 1) % n];
                if (same(c, p) || same(d, p) || same(c, h) || same(d, h))
                    continue;
                if (meet(h, p, c, d))
                    return true;
            }
        return false;
    }

    // Joins a hole into the ring through a bridge from the hole's rightmost point to the nearest
    // ring point it sees; the holes still waiting (all to its left) are obstacles too.
    void bridge(std::vector<int> &ring, std::vector<int> const &hole, std::vector<std::vector<int> const *> waiting) const {
        // Picks the rightmost point of the hole, and the lowest of those when several share that
        // x.
        size_t hk = 0;
        for (size_t i = 1; i < hole.size(); ++i)
            if (p_[hole[i]].x > p_[hole[hk]].x || (p_[hole[i]].x == p_[hole[hk]].x && p_[hole[i]].y < p_[hole[hk]].y))
                hk = i;
        int const h = hole[hk];
        // The ring and the hole itself can also stand in the way. The list was passed by value, so
        // the additions do not reach the caller.
        waiting.push_back(&ring);
        waiting.push_back(&hole);
        // The value ring.size() means that no ring point has been chosen yet.
        size_t best = ring.size();
        double best_d = 0.0;
        for (int pass = 0; pass < 2 && best == ring.size(); ++pass)
            for (size_t k = 0; k < ring.size(); ++k) {
                int p = ring[k];
                double d = (p_[p].x - p_[h].x) * (p_[p].x - p_[h].x) + (p_[p].y - p_[h].y) * (p_[p].y - p_[h].y);
                // Compares distances first, which spares the costly visibility test for points
                // that cannot win. On equal distance the earlier ring position stays.
                if (best != ring.size() && d >= best_d)
                    continue;
                // The second pass, reached only through rounding, takes the nearest point.
                if (pass == 0 && !same(p, h) && (!enters(ring, k, h) || blocked(h, p, waiting)))
                    continue;
                best = k;
                best_d = d;
            }
        // Walks the ring to the bridge, goes once round the hole and back to its start, then
        // resumes at the same ring point. Ring 0 1 2 3 with best = 1 and hole 4 5 6 with hk = 1
        // becomes 0 1 5 6 4 5 1 2 3. The bridge is run once each way and so adds no area.
        std::vector<int> joined(ring.begin(), ring.begin() + (long)best + 1);
        for (size_t i = 0; i <= hole.size(); ++i)
            joined.push_back(hole[(hk + i) % hole.size()]);
        joined.insert(joined.end(), ring.begin() + (long)best, ring.end());
        ring.swap(joined);
    }

    // Whether no other ring point lies in or on triangle a b c (points at its corners aside).
    bool empty_triangle(std::vector<int> const &ring, size_t ia, size_t ib, size_t ic, bool strict) const {
        int a = ring[ia], b = ring[ib], c = ring[ic];
        // When strict, only points deeper inside than the tolerance spoil the triangle; otherwise
        // points on its edges do as well.
        double lim = strict ? eps_ : -eps_;
        for (size_t j = 0; j < ring.size(); ++j) {
            if (j == ia || j == ib || j == ic)
                continue;
            int q = ring[j];
            // A bridged ring lists the bridge's ends twice. Without this skip the twin of a corner
            // would spoil the ears beside the bridge.
            if (same(q, a) || same(q, b) || same(q, c))
                continue;
            if (orient(a, b, q) >= lim && orient(b, c, q) >= lim && orient(c, a, q) >= lim)
                return false;
        }
        return true;
    }

    // Takes its own copy of the ring and removes one corner per turn, so the loop is bounded by
    // the ring's size.
    void clip(std::vector<int> ring, std::vector<std::vector<int>> &out) const {
        size_t i = 0;
        while (ring.size() >= 3) {
            size_t const n = ring.size();
            if (n == 3) {
                if (orient(ring[0], ring[1], ring[2]) > eps_)
                    out.push_back(ring);
                return;
            }
            // Stages: a clean ear; an ear with points only on its edges; any convex corner;
            // then a corner of no area, dropped. Each stage is reached only when the previous
            // finds nothing, so that the loop always ends.
            size_t found = n;
            int found_stage = 0;
            for (int stage = 0; stage < 4 && found == n; ++stage)
                for (size_t t = 0; t < n && found == n; ++t) {
                    // The search starts at i and wraps round, so each corner is tried once per
                    // stage.
                    size_t k = (i + t) % n, a = (k + n - 1) % n, c = (k + 1) % n;
                    double o = orient(ring[a], ring[k], ring[c]);
                    bool ok = stage == 3 ? fabs(o) <= eps_
                                         : o > eps_ && (stage == 2 || empty_triangle(ring, a, k, c, stage == 1));
                    if (ok) {
                        found = k;
                        found_stage = stage;
                    }
                }
            if (found == n)
                return;
            size_t a = (found + n - 1) % n, c = (found + 1) % n;
            // A corner dropped for having no area yields no triangle. The others turned left by
            // more than the tolerance, so previous, corner, next is anticlockwise.
            if (found_stage < 3)
                out.push_back({ring[a], ring[found], ring[c]});
            ring.erase(ring.begin() + (long)found);
            // The next search begins at the corner that followed the removed one, or at 0 if the
            // last was removed: taking position 4 of 5 leaves 4 corners and restarts at 0.
            i = found < ring.size() ? found : 0;
        }
    }

    std::vector<std::vector<int>> run(std::vector<std::vector<int>> const &rings, int max_polygon) const {
        std::vector<std::vector<int>> out, outers, holes;
        for (std::vector<int> const &r : rings) {
            std::vector<int> clean;
            // Drops repeats of the preceding point; the loop after it drops a closing point that
            // repeats the first. Edges of no length would upset the corner tests.
            for (int id : r)
                if (clean.empty() || !same(clean.back(), id))
                    clean.push_back(id);
            while (clean.size() > 1 && same(clean.front(), clean.back()))
                clean.pop_back();
            if (clean.size() < 3)
                continue;
            // Orientation alone tells an outer ring from a hole. A ring whose area is within the
            // tolerance is neither and is left out.
            double a = area(clean);
            if (a > eps_)
                outers.push_back(clean);
            else if (a < -eps_)
                holes.push_back(clean);
        }
        // Cleaned rings have at least 3 points, so a max_polygon below 3 forces triangles.
        if (outers.size() == 1 && holes.empty() && (int)outers[0].size() <= max_polygon && convex(outers[0]))
            return outers;
        // Each hole belongs to the smallest outer ring round its first point.
        std::vector<std::vector<std::vector<int> const *>> owned(outers.size());
        for (std::vector<int> const &h : holes) {
            size_t best = outers.size();
            for (size_t k = 0; k < outers.size(); ++k)
                if (inside(outers[k], p_[h[0]]) && (best == outers.size() || area(outers[k]) < area(outers[best])))
                    best = k;
            // With an island of area 16 inside a hole of an outer of area 100, a hole in the
            // island goes to the island. A hole that no outer surrounds is ignored. The stored
            // pointers stay good because holes no longer changes.
            if (best < outers.size())
                owned[best].push_back(&h);
        }
        for (size_t k = 0; k < outers.size(); ++k) {
            std::vector<std::vector<int> const *> &hs = owned[k];
            auto right = [&](std::vector<int> const *r) {
                double m = p_[(*r)[0]].x;
                for (int id : *r)
                    m = std::max(m, p_[id].x);
                return m;
            };
            // bridge expects the holes still waiting to lie to the left, hence the rightmost
            // first. The stable sort keeps input order among equals, so the result is repeatable.
            std::stable_sort(hs.begin(), hs.end(), [&](auto *x, auto *y) { return right(x) > right(y); });
            std::vector<int> ring = outers[k];
            for (size_t j = 0; j < hs.size(); ++j)
                bridge(ring, *hs[j], std::vector<std::vector<int> const *>(hs.begin() + (long)j + 1, hs.end()));
            clip(ring, out);
        }
        return out;
    }
};

}  // namespace

// The indices are used unchecked, so each one must lie within points. Without rings the result is
// empty.
std::vector<std::vector<int>> triangulate_region(std::vector<region_point> const &points,
                                                 std::vector<std::vector<int>> const &rings, int max_polygon) {
    double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    bool first = true;
    // Only points named by a ring count towards the extent; unused ones do not loosen the
    // tolerance.
    for (std::vector<int> const &r : rings)
        for (int id : r) {
            region_point const &q = points[id];
            if (first) {
                lo_x = hi_x = q.x;
                lo_y = hi_y = q.y;
                first = false;
            }
            lo_x = std::min(lo_x, q.x);
            hi_x = std::max(hi_x, q.x);
            lo_y = std::min(lo_y, q.y);
            hi_y = std::max(hi_y, q.y);
        }
    double const size = std::max(hi_x - lo_x, hi_y - lo_y);
    // The tolerance is an area, so it grows with the square of the extent: a region 100 wide gets
    // 1e-8.
    return triangulator(points, 1e-12 * size * size).run(rings, max_polygon);
}
