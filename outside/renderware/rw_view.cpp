/*
 * Takes points from a clump's own space to pixels. world_transform and world_vertices bring them
 * into world space, view::to_camera turns them into right, up and depth terms, and view::to_screen
 * maps those to the viewport. Points are row vectors throughout, with translation in the matrix's
 * last row. A view copies the camera's fields when built and does not see later changes.
 */
#include "outside/renderware/rw_view.h"

#include <math.h>

namespace rw_inner {

view::view(RwCamera const &camera) {
    for (int k = 0; k < 3; ++k) {
        eye[k] = camera.position[k];
        at[k] = camera.look_at[k];
        up[k] = camera.look_up[k];
    }
    // The cross product of at and up: looking along (0, 0, 1) with up (0, 1, 0) gives (-1, 0, 0).
    right[0] = at[1] * up[2] - at[2] * up[1];
    right[1] = at[2] * up[0] - at[0] * up[2];
    right[2] = at[0] * up[1] - at[1] * up[0];
    perspective = camera.projection == 1;
    near_distance = camera.near_distance;
    // Nothing at or behind the eye is projected.
    if (perspective && !(near_distance >= 0.00001))
        near_distance = 0.00001;
    far_distance = camera.far_distance;
    half_width = camera.window_width;
    half_height = camera.window_height;
    vx = camera.viewport[0];
    vy = camera.viewport[1];
    vw = camera.viewport[2];
    vh = camera.viewport[3];
}

void view::to_camera(double const p[3], double c[3]) const {
    double const q[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    c[0] = q[0] * right[0] + q[1] * right[1] + q[2] * right[2];
    c[1] = q[0] * up[0] + q[1] * up[1] + q[2] * up[2];
    c[2] = q[0] * at[0] + q[1] * at[1] + q[2] * at[2];
}

// In perspective the half sizes apply at depth 1 and c[2] must not be zero. With half width 0.5,
// viewport x 0 and width 200, the point (1, 0, 4) gives x = 2 / 4 = 0.5 and sx = 150. The y term
// is flipped because rows count downwards.
void view::to_screen(double const c[3], double &sx, double &sy) const {
    double x = c[0] / half_width, y = c[1] / half_height;
    if (perspective) {
        x /= c[2];
        y /= c[2];
    }
    sx = vx + (x + 1) / 2 * vw;
    sy = vy + (1 - y) / 2 * vh;
}

void world_transform(_clump const *clump, double m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = clump->transform[i][j];
    // Each ancestor multiplies on the right, the nearest first, so a point goes through its own
    // clump's transform before its parent's. The product needs the separate array r because m is
    // read throughout.
    for (_clump const *p = clump->parent; p != nullptr; p = p->parent) {
        double r[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[i][k] * double(p->transform[k][j]);
                r[i][j] = s;
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = r[i][j];
    }
}

void world_vertices(_clump const *clump, double const m[4][4], std::vector<world_vertex> &out) {
    out.resize(clump->vertices.size());
    for (size_t i = 0; i < clump->vertices.size(); ++i) {
        rw_vertex const &v = clump->vertices[i];
        world_vertex &w = out[i];
        double const p[3] = {v.position[0], v.position[1], v.position[2]};
        double const n[3] = {v.normal[0], v.normal[1], v.normal[2]};
        for (int j = 0; j < 3; ++j) {
            w.position[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
            w.normal[j] = n[0] * m[0][j] + n[1] * m[1][j] + n[2] * m[2][j];
        }
        double const len = sqrt(w.normal[0] * w.normal[0] + w.normal[1] * w.normal[1] + w.normal[2] * w.normal[2]);
        // A normal that the matrix shrinks to nothing counts as missing, and draw_polygon then
        // uses the polygon's plane normal.
        w.has_normal = v.has_normal && len > 1e-30;
        if (w.has_normal)
            for (double &c : w.normal)
                c /= len;
    }
}

}  // namespace rw_inner
