/*
 * Finds the nearest polygon under a viewport pixel by casting a ray through the scene. RwPickScene
 * turns the pixel into a ray using the camera's view, then pick_clump walks each clump and its
 * children, splits polygons into triangles and tests them with meets. The best hit so far is
 * passed by reference through the whole walk, so nearness is judged across clumps and not within
 * one.
 */
#include "outside/renderware/rw_pick.h"

#include <math.h>

#include "outside/renderware/rw_objects.h"
#include "outside/renderware/rw_view.h"

namespace {

struct ray {
    double origin[3], direction[3];  // direction · look-at = 1: the parameter is the depth
};

struct hit {
    double depth;
    _clump *clump;
    _rwpolygon *polygon;
};

// The depth at which the ray meets triangle (a, b, c), or false.
bool meets(ray const &r, double const a[3], double const b[3], double const c[3], double &t) {
    double const e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double const e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double const *d = r.direction;
    double const p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    double const det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    double const size = sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]) *
                        sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
    // The determinant nears 0 when the ray runs along the triangle's plane. The limit scales with
    // the edge lengths, so small triangles are not refused for their size; the negated comparisons
    // also refuse NaN.
    if (!(fabs(det) > 1e-12 * size) || !(size > 0))
        return false;
    double const s[3] = {r.origin[0] - a[0], r.origin[1] - a[1], r.origin[2] - a[2]};
    double const u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    if (u < 0 || u > 1)
        return false;
    double const q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    double const v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (v < 0 || u + v > 1)
        return false;
    // This can be negative, for a triangle behind the origin; the caller's near and far test sorts
    // that out.
    t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    return true;
}

void pick_clump(_clump *clump, ray const &r, rw_inner::view const &v, hit &best,
                std::vector<rw_inner::world_vertex> &vertices) {
    double m[4][4];
    rw_inner::world_transform(clump, m);
    rw_inner::world_vertices(clump, m, vertices);
    for (_rwpolygon *polygon : clump->polygons) {
        std::vector<long> const &ix = polygon->indices;
        // Splits the polygon into a fan around its first vertex: 5 indices give the triangles (0,
        // 1, 2), (0, 2, 3) and (0, 3, 4). A polygon of 1 or 2 vertices gives none and cannot be
        // picked.
        for (size_t k = 1; k + 1 < ix.size(); ++k) {
            long const i0 = ix[0], i1 = ix[k], i2 = ix[k + 1];
            long const n = long(vertices.size());
            if (i0 < 1 || i0 > n || i1 < 1 || i1 > n || i2 < 1 || i2 > n)
                continue;
            double t;
            // At equal depths the polygon found first stays, since a later one must be strictly
            // nearer. The null test lets the first hit in, as the starting depth of 0 means
            // nothing.
            if (meets(r, vertices[size_t(i0 - 1)].position, vertices[size_t(i1 - 1)].position,
                      vertices[size_t(i2 - 1)].position, t) &&
                t >= v.near_distance && t <= v.far_distance && (best.polygon == nullptr || t < best.depth)) {
                best.depth = t;
                best.clump = clump;
                best.polygon = polygon;
            }
        }
    }
    // The children come last because they reuse the vertex buffer that the loop above reads.
    for (_clump *child = clump->first_child; child != nullptr; child = child->next_sibling)
        pick_clump(child, r, v, best, vertices);
}

}  // namespace

extern "C" {

RwPickRecord *RwPickScene(RwScene *scene, int x, int y, RwCamera *camera, RwPickRecord *record) {
    if (scene == nullptr || camera == nullptr || record == nullptr)
        return nullptr;
    // Reset before the other checks, so that the early return below already answers a miss.
    record->kind = rwPICKNOTHING;
    record->clump = nullptr;
    record->polygon = nullptr;
    rw_inner::view const v(*camera);
    if (x < 0 || y < 0 || x >= camera->viewport[2] || y >= camera->viewport[3] || !(v.half_width > 0) ||
        !(v.half_height > 0))
        return record;
    // The pixel centre in the projection's terms (-1 ... 1 across the viewport, y upward).
    double const sx = (x + 0.5) / v.vw * 2 - 1, sy = 1 - (y + 0.5) / v.vh * 2;
    // With v.vw at 100, column 0 gives sx = -0.99 and column 99 gives 0.99. In perspective the
    // rays share the eye and differ in direction; otherwise they are parallel and differ in
    // origin.
    ray r;
    for (int k = 0; k < 3; ++k) {
        double const across = sx * v.half_width * v.right[k] + sy * v.half_height * v.up[k];
        r.origin[k] = v.perspective ? v.eye[k] : v.eye[k] + across;
        r.direction[k] = v.perspective ? v.at[k] + across : v.at[k];
    }
    hit best = {0, nullptr, nullptr};
    std::vector<rw_inner::world_vertex> vertices;
    for (_clump *clump : scene->clumps)
        pick_clump(clump, r, v, best, vertices);
    if (best.polygon != nullptr) {
        record->kind = rwPICKPOLYGON;
        record->clump = best.clump;
        record->polygon = best.polygon;
    }
    return record;
}

}
