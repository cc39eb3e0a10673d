// The software rasteriser: the rules it keeps are written out in rw_camera.h.

#include <math.h>

#include <algorithm>
#include <vector>

#include "outside/renderware/rw_objects.h"
#include "outside/renderware/rw_view.h"

namespace {

// Scales the ambient term in shade, whatever the lights are: ambient 1 on colour 0.5 gives 0.1 in
// a scene with no lights.
double const ambient_level = 0.2;
double const degree = 3.1415926535898 / 180;

// A switched-on light copied out of the scene in double precision. Brightness is already
// multiplied into the colour and the cone angle is already a cosine, so shade needs no
// trigonometry per pixel.
struct light_term {
    int kind;
    double colour[3];
    double direction[3];  // unit, the way the light travels
    // False when the direction was too short to normalise; shade then skips the light if it is
    // directional or a cone.
    bool has_direction;
    double position[3];
    // Zero or less means no falloff and no limit of reach.
    double radius;
    double cos_cone;
};

// The surface settings of one polygon, gathered by draw_polygon from the material or, without one,
// from the polygon's own state. The texture is only pointed at, and is null when there is none.
struct look {
    double colour[3];
    double ambient, diffuse, specular, opacity;
    int light_sampling;
    int geometry;
    unsigned long modes;
    _RwTexture const *texture;
};

// A point of a polygon on its way to the screen: camera terms, world position, the normal it is
// lit with, and (u, v).
struct corner {
    double c[3];
    double p[3];
    double n[3];
    double uv[2];
};

// The point a fraction t of the way from a to b; t = 0 gives a. It is used on camera-space corners
// before projection, where linear interpolation is exact. The mixed normal is not unit length, so
// colour_at normalises it again.
corner mix(corner const &a, corner const &b, double t) {
    corner m;
    for (int k = 0; k < 3; ++k) {
        m.c[k] = a.c[k] + t * (b.c[k] - a.c[k]);
        m.p[k] = a.p[k] + t * (b.p[k] - a.p[k]);
        m.n[k] = a.n[k] + t * (b.n[k] - a.n[k]);
    }
    for (int k = 0; k < 2; ++k)
        m.uv[k] = a.uv[k] + t * (b.uv[k] - a.uv[k]);
    return m;
}

double dot(double const a[3], double const b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Scales v to unit length. When the length is 1e-30 or less, or NaN, it returns false and leaves v
// as it was, so a caller that needs a usable direction has to look at the answer.
inline __attribute__((always_inline)) bool normalise(double v[3]) {
    double const n = sqrt(dot(v, v));
    if (!(n > 1e-30))
        return false;
    double const inverse = 1 / n;
    for (int k = 0; k < 3; ++k)
        v[k] *= inverse;
    return true;
}

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// A corner projected: pixel coordinates, depth key (larger is nearer, linear on screen) and the
// weight of perspective-correct interpolation.
struct projected {
    double x, y, key, w;
};

// Draws clumps into one camera. The constructor fixes the lights, the clip rectangle and the far
// limit; after that draw_polygon sends corners to point, line or triangle, and each pixel passes
// nearer, then colour_at, then put. The vectors are scratch space refilled for each clump or
// polygon and kept as members so that their storage is reused.
class painter {
  public:
    painter(RwScene const &scene, RwCamera &camera) : camera_(camera), view_(camera) {
        for (_rwlight const *light : scene.lights) {
            if (light->state != rwON)
                continue;
            light_term t;
            t.kind = light->kind;
            for (int k = 0; k < 3; ++k) {
                t.colour[k] = double(light->colour[k]) * double(light->brightness);
                t.direction[k] = light->direction[k];
                t.position[k] = light->position[k];
            }
            t.has_direction = normalise(t.direction);
            t.radius = light->radius;
            double const angle = std::clamp(double(light->cone_angle), 0.0, 180.0);
            t.cos_cone = cos(angle * degree);
            lights_.push_back(t);
        }
        // The viewport cut to the picture, with right and bottom exclusive. A viewport starting at
        // x = -10 and 100 wide, in a picture 640 wide, gives x0 = 0 and x1 = 90, so columns 0 to
        // 89 are drawn.
        long const x0 = std::max(0L, long(view_.vx)), y0 = std::max(0L, long(view_.vy));
        long const x1 = std::min(long(camera.width), long(view_.vx) + long(view_.vw));
        long const y1 = std::min(long(camera.height), long(view_.vy) + long(view_.vh));
        clip_[0] = int(x0);
        clip_[1] = int(y0);
        // A viewport wholly outside the picture would put the right edge before the left one; the
        // maximum turns that into an empty rectangle.
        clip_[2] = int(std::max(x0, x1));
        clip_[3] = int(std::max(y0, y1));
        // The far distance in the units of the depth key, so that nearer can compare the two
        // directly: 100 becomes 0.01 in perspective and -100 in a parallel view. In perspective a
        // far distance of zero or less becomes 1e300, which no key reaches, so nothing is drawn.
        far_key_ = view_.perspective ? (view_.far_distance > 0 ? 1 / view_.far_distance : 1e300)
                                     : -view_.far_distance;
    }

    void draw_clump(_clump const *clump) {
        if (clump_empty_view())
            return;
        double m[4][4];
        rw_inner::world_transform(clump, m);
        rw_inner::world_vertices(clump, m, vertices_);
        for (_rwpolygon const *polygon : clump->polygons)
            draw_polygon(*polygon);
        // Children come after the polygon loop because each of them refills vertices_ with its own
        // points.
        for (_clump const *child = clump->first_child; child != nullptr; child = child->next_sibling)
            draw_clump(child);
    }

  private:
    // Besides an empty clip rectangle this catches window sizes that are zero, negative or NaN. It
    // has to be asked before anything is projected, since to_screen divides by both half sizes.
    bool clump_empty_view() const {
        return clip_[0] >= clip_[2] || clip_[1] >= clip_[3] || !(view_.half_width > 0) || !(view_.half_height > 0);
    }

    // Lights the point p with the unit normal n and writes a colour clamped to 0..1. A zero normal
    // is allowed: both dot products are then 0 and only the ambient term is left.
    void shade(look const &s, double const p[3], double const n[3], double out[3]) const {
        double eye_dir[3];
        if (view_.perspective) {
            for (int k = 0; k < 3; ++k)
                eye_dir[k] = view_.eye[k] - p[k];
            normalise(eye_dir);
        } else {
            // In a parallel view the eye lies in the same direction from every point, against the
            // way the camera looks.
            for (int k = 0; k < 3; ++k)
                eye_dir[k] = -view_.at[k];
        }
        double diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
        for (light_term const &t : lights_) {
            double l[3];
            double f = 1;
            // From here l points from the surface towards the light, hence the minus sign on a
            // direction of travel. A directional light has no falloff, so f stays 1.
            if (t.kind == rwDIRECTIONAL) {
                if (!t.has_direction)
                    continue;
                for (int k = 0; k < 3; ++k)
                    l[k] = -t.direction[k];
            } else {
                for (int k = 0; k < 3; ++k)
                    l[k] = t.position[k] - p[k];
                double const d = sqrt(dot(l, l));
                if (!(d > 1e-30))
                    continue;
                for (int k = 0; k < 3; ++k)
                    l[k] /= d;
                // Linear falloff that reaches nothing at the radius: with radius 10, a distance of
                // 4 gives f = 0.6, and a distance of 10 or more skips the light.
                if (t.radius > 0) {
                    f = 1 - d / t.radius;
                    if (!(f > 0))
                        continue;
                }
                // The negated dot product is the cosine between the cone's axis and the ray to p,
                // and a smaller cosine is a wider angle. The cone angle is measured from the axis:
                // at 60 degrees the limit is 0.5, so a point 45 degrees off (0.707) is lit and one
                // 70 degrees off (0.342) is not.
                if (t.kind == rwCONE && (!t.has_direction || -dot(l, t.direction) < t.cos_cone))
                    continue;
            }
            double const ndl = std::max(0.0, dot(n, l));
            // The half-way vector between light and eye gives the highlight. It vanishes when the
            // two are exactly opposite, and the highlight is then 0.
            double h[3] = {l[0] + eye_dir[0], l[1] + eye_dir[1], l[2] + eye_dir[2]};
            double const ndh = normalise(h) ? std::max(0.0, dot(n, h)) : 0.0;
            double const n2 = ndh * ndh, n4 = n2 * n2, shine = n4 * n4 * n2;  // ndh^10
            for (int k = 0; k < 3; ++k) {
                diffuse[k] += t.colour[k] * ndl * f;
                specular[k] += t.colour[k] * shine * f;
            }
        }
        // The surface colour tints the ambient and diffuse terms, while the highlight keeps the
        // light's colour. Clamping after the sum lets several lights add up to full brightness.
        for (int k = 0; k < 3; ++k)
            out[k] = clamp01(s.colour[k] * (s.ambient * ambient_level + s.diffuse * diffuse[k]) + s.specular * specular[k]);
    }

    // In perspective the depth c[2] must be positive: the callers first cut or reject what is
    // nearer than the near distance, which view keeps at 0.00001 or more. Depth 4 gives w = key =
    // 0.25; in a parallel view it gives w = 1 and key = -4. The reciprocal is used because it
    // varies linearly across the screen and depth does not.
    projected project(corner const &c) const {
        projected q;
        view_.to_screen(c.c, q.x, q.y);
        q.w = view_.perspective ? 1 / c.c[2] : 1.0;
        q.key = view_.perspective ? q.w : -c.c[2];
        return q;
    }

    // The final colour of a pixel: lit (per pixel or the polygon's), then textured.
    void colour_at(look const &s, double const *facet, double const p[3], double const n[3], double const uv[2],
                   double out[3]) const {
        // A facet colour was worked out once for the whole polygon; p and n are not read in that
        // case, and fill leaves them zero.
        if (facet != nullptr) {
            for (int k = 0; k < 3; ++k)
                out[k] = facet[k];
        } else {
            double nn[3] = {n[0], n[1], n[2]};
            // Interpolated normals can cancel out, for example half-way between two opposite ones.
            // The plane normal of the current polygon then stands in, so draw_polygon has to set
            // it before any pixel is coloured.
            if (!normalise(nn))
                for (int k = 0; k < 3; ++k)
                    nn[k] = plane_normal_[k];
            shade(s, p, nn, out);
        }
        _RwTexture const *t = s.texture;
        // With no texture, an empty one, or one holding fewer bytes than its size calls for, the
        // lit colour stands. The check also keeps the texel index below within the data.
        if (t == nullptr || t->width < 1 || t->height < 1 ||
            t->rgb.size() < size_t(t->width) * size_t(t->height) * 3)
            return;
        // Keeping the fraction repeats the texture in both directions: 2.25 and -0.75 both become
        // 0.25.
        double const u = std::isfinite(uv[0]) ? uv[0] - floor(uv[0]) : 0;
        double const v = std::isfinite(uv[1]) ? uv[1] - floor(uv[1]) : 0;
        // For a tiny negative u the fraction rounds up to exactly 1, which would index one texel
        // past the row; the minimum holds it on the last texel.
        int const tx = std::min(t->width - 1, int(u * t->width));
        int const ty = std::min(t->height - 1, int(v * t->height));
        unsigned char const *texel = &t->rgb[(size_t(ty) * size_t(t->width) + size_t(tx)) * 3];
        // With rwLIT the texel multiplies the lit colour; without it the texel replaces the colour
        // and lighting has no effect.
        for (int k = 0; k < 3; ++k)
            out[k] = (s.modes & rwLIT) != 0 ? out[k] * (texel[k] / 255.0) : texel[k] / 255.0;
    }

    // Depth test at pixel (i, j) inside the clip; true when the pixel is to be drawn (depth kept).
    bool nearer(int i, int j, double key) {
        // The far limit is applied here pixel by pixel, not by cutting polygons; a point exactly
        // at the far distance is still drawn.
        if (key < far_key_)
            return false;
        double &d = camera_.depth[size_t(j) * size_t(camera_.width) + size_t(i)];
        // Of two surfaces with equal keys the one drawn first stays. A NaN key fails here as well.
        if (!(key > d))
            return false;
        // The depth is kept whatever the opacity, so a translucent surface hides anything behind
        // it that is drawn later.
        d = key;
        return true;
    }

    // Blends the colour over what the pixel holds, so with opacity below 1 the order of drawing
    // matters. Opacity 0.25 with colour 1 over a black pixel gives 0.25, stored as 64. The pixel
    // must lie inside the clip.
    void put(int i, int j, look const &s, double const rgb[3]) {
        unsigned char *px = &camera_.rgb[(size_t(j) * size_t(camera_.width) + size_t(i)) * 3];
        double const a = clamp01(s.opacity);
        for (int k = 0; k < 3; ++k) {
            double const v = a >= 1 ? rgb[k] : a * rgb[k] + (1 - a) * (px[k] / 255.0);
            px[k] = (unsigned char)(255 * clamp01(v) + 0.5);  // round, the value not negative
        }
    }

    bool inside(int i, int j) const { return i >= clip_[0] && i < clip_[2] && j >= clip_[1] && j < clip_[3]; }

    // A pixel-centre tie on edge a → b belongs to this triangle for one direction of the edge only.
    static bool owns_edge(projected const &a, projected const &b) {
        // For two distinct points, swapping a and b flips the answer. Triangles on either side of
        // a shared edge walk it in opposite directions, once fill has given both a positive area,
        // so a pixel centre on it is drawn by exactly one: no gap, and no double blending.
        return b.y > a.y || (b.y == a.y && b.x < a.x);
    }

    // Fills one triangle by testing pixel centres against its three edges. A null facet asks for
    // light per pixel. The caller's array cs may be reordered.
    void fill(look const &s, double const *facet, corner const *cs[3]) {
        projected q[3] = {project(*cs[0]), project(*cs[1]), project(*cs[2])};
        // Twice the signed area; screen corners (0, 0), (4, 0), (0, 4) give 16.
        double area = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
        // No area (below 1e-12 square pixels): nothing to draw, and nothing to divide by.
        if (!std::isfinite(area) || fabs(area) < 1e-12)
            return;
        // Both windings are drawn. The edge tests need a positive area, and cs must be swapped
        // together with q or the weights would go to the wrong corners' attributes.
        if (area < 0) {
            std::swap(q[1], q[2]);
            std::swap(cs[1], cs[2]);
            area = -area;
        }
        double const lo_x = std::min({q[0].x, q[1].x, q[2].x}), hi_x = std::max({q[0].x, q[1].x, q[2].x});
        double const lo_y = std::min({q[0].y, q[1].y, q[2].y}), hi_y = std::max({q[0].y, q[1].y, q[2].y});
        // The clamp is done on doubles before the conversion, because a projected corner can lie
        // far beyond the range of int.
        int const i0 = int(std::clamp(floor(lo_x), double(clip_[0]), double(clip_[2])));
        int const i1 = int(std::clamp(ceil(hi_x), double(clip_[0]), double(clip_[2])));
        int const j0 = int(std::clamp(floor(lo_y), double(clip_[1]), double(clip_[3])));
        int const j1 = int(std::clamp(ceil(hi_y), double(clip_[1]), double(clip_[3])));
        double const inverse_area = 1 / area;
        bool const own[3] = {owns_edge(q[1], q[2]), owns_edge(q[2], q[0]), owns_edge(q[0], q[1])};
        // Edge k runs from corner k + 1 to corner k + 2: e = dx (py - ay) - dy (px - ax).
        double ax[3], ay[3], dx[3], dy[3];
        for (int k = 0; k < 3; ++k) {
            projected const &a = q[(k + 1) % 3], &b = q[(k + 2) % 3];
            ax[k] = a.x;
            ay[k] = a.y;
            dx[k] = b.x - a.x;
            dy[k] = b.y - a.y;
        }
        for (int j = j0; j < j1; ++j) {
            double const py = j + 0.5;
            double const row[3] = {dx[0] * (py - ay[0]), dx[1] * (py - ay[1]), dx[2] * (py - ay[2])};
            // The row's span from where each edge crosses it, a pixel wider on each side: the
            // exact test below decides each pixel.
            double lo = i0, hi = i1;
            for (int k = 0; k < 3; ++k) {
                // A nearly horizontal edge puts no useful limit on the row's span; the exact test
                // deals with it.
                if (!(fabs(dy[k]) > 1e-9))
                    continue;
                double const cross = ax[k] + row[k] / dy[k] - 0.5;  // pixel index where e = 0
                // Where dy is positive, e falls as x grows, so that edge bounds the row on the
                // right; otherwise it bounds it on the left. With cross = 7.3 the end becomes 9,
                // so pixel 8 is the last one tried.
                if (dy[k] > 0)
                    hi = std::min(hi, floor(cross) + 2);
                else
                    lo = std::max(lo, ceil(cross) - 1);
            }
            int const from = int(std::max(lo, double(i0))), to = int(std::min(hi, double(i1)));
            for (int i = from; i < to; ++i) {
                double const px = i + 0.5;
                double const e[3] = {row[0] - dy[0] * (px - ax[0]), row[1] - dy[1] * (px - ax[1]),
                                     row[2] - dy[2] * (px - ax[2])};
                if (!(e[0] > 0 || (e[0] == 0 && own[0])) || !(e[1] > 0 || (e[1] == 0 && own[1])) ||
                    !(e[2] > 0 || (e[2] == 0 && own[2])))
                    continue;
                // Each e is twice the area facing its corner, so dividing by the whole gives
                // screen weights that sum to 1. The key is linear on screen and takes these
                // weights as they are.
                double const b[3] = {e[0] * inverse_area, e[1] * inverse_area, e[2] * inverse_area};
                if (!nearer(i, j, b[0] * q[0].key + b[1] * q[1].key + b[2] * q[2].key))
                    continue;
                // Weighting by 1 / depth undoes the perspective. Half-way on screen between depths
                // 1 and 3, the weights 0.5 and 0.5 become 0.5 and 0.167, and after scaling 0.75
                // and 0.25: the nearer end counts for more.
                double pc[3] = {b[0] * q[0].w, b[1] * q[1].w, b[2] * q[2].w};
                double const sum = pc[0] + pc[1] + pc[2];
                if (sum > 0) {
                    double const inverse = 1 / sum;
                    for (double &x : pc)
                        x *= inverse;
                }
                // The rwFORESHORTEN bit chooses the weights for (u, v) alone; positions and
                // normals use the perspective ones either way.
                double const *uvw = (s.modes & rwFORESHORTEN) != 0 ? pc : b;
                double p[3] = {0, 0, 0}, n[3] = {0, 0, 0}, uv[2] = {0, 0};
                // Only what the colour needs: positions and normals for per-pixel light, (u, v)
                // for a texture.
                if (facet == nullptr)
                    for (int k = 0; k < 3; ++k) {
                        p[k] = pc[0] * cs[0]->p[k] + pc[1] * cs[1]->p[k] + pc[2] * cs[2]->p[k];
                        n[k] = pc[0] * cs[0]->n[k] + pc[1] * cs[1]->n[k] + pc[2] * cs[2]->n[k];
                    }
                if (s.texture != nullptr)
                    for (int k = 0; k < 2; ++k)
                        uv[k] = uvw[0] * cs[0]->uv[k] + uvw[1] * cs[1]->uv[k] + uvw[2] * cs[2]->uv[k];
                double rgb[3];
                colour_at(s, facet, p, n, uv, rgb);
                put(i, j, s, rgb);
            }
        }
    }

    // The triangle cut to the part not nearer than the near distance, then filled as a fan.
    void triangle(look const &s, double const *facet, corner const &a, corner const &b, corner const &c) {
        corner const *in[3] = {&a, &b, &c};
        // One plane cuts a triangle to at most four corners. One corner too near leaves 4 and two
        // triangles, two too near leave 3 and one triangle, and three leave none.
        corner kept[4];
        int n = 0;
        double const near = view_.near_distance;
        for (int k = 0; k < 3; ++k) {
            corner const &p = *in[k], &q = *in[(k + 1) % 3];
            bool const p_in = p.c[2] >= near, q_in = q.c[2] >= near;
            if (p_in)
                kept[n++] = p;
            // The ends lie on different sides of the plane, so their depths differ and the divisor
            // is not zero. With near = 1, depths 0.5 and 2.5 give t = 0.25.
            if (p_in != q_in)
                kept[n++] = mix(p, q, (near - p.c[2]) / (q.c[2] - p.c[2]));
        }
        for (int k = 1; k + 1 < n; ++k) {
            corner const *cs[3] = {&kept[0], &kept[k], &kept[k + 1]};
            fill(s, facet, cs);
        }
    }

    // Draws an edge by sampling it at equal screen steps. The ends are taken by value because one
    // of them may be moved onto the near plane.
    void line(look const &s, double const *facet, corner a, corner b) {
        double const near = view_.near_distance;
        if (a.c[2] < near && b.c[2] < near)
            return;
        if (a.c[2] < near)
            a = mix(a, b, (near - a.c[2]) / (b.c[2] - a.c[2]));
        else if (b.c[2] < near)
            b = mix(b, a, (near - b.c[2]) / (a.c[2] - b.c[2]));
        projected const qa = project(a), qb = project(b);
        double const dx = qb.x - qa.x, dy = qb.y - qa.y;
        double const longer = std::max(fabs(dx), fabs(dy));
        if (!std::isfinite(longer))
            return;
        // Steps bounded by the clip so that a far-reaching edge costs no more than the picture.
        double const most = 2.0 * (clip_[2] - clip_[0] + clip_[3] - clip_[1]) + 2;
        // Stepping along the longer direction leaves no gaps: an edge 10 pixels across and 4 down
        // takes 10 steps, which is 11 samples. Ends that project to one point give 0 steps and a
        // single sample.
        long const steps = long(std::min(ceil(longer), most));
        for (long k = 0; k <= steps; ++k) {
            double const t = steps == 0 ? 0 : double(k) / double(steps);
            double const x = qa.x + t * dx, y = qa.y + t * dy;
            // Tested on doubles because a sample may not fit an int. The loop goes on, since the
            // edge may enter the clip later.
            if (!(x >= clip_[0] && x < clip_[2] && y >= clip_[1] && y < clip_[3]))
                continue;
            int const i = int(floor(x)), j = int(floor(y));
            if (!inside(i, j) || !nearer(i, j, qa.key + t * (qb.key - qa.key)))
                continue;
            // The same perspective weights as in fill, for two ends instead of three corners.
            double wa = (1 - t) * qa.w, wb = t * qb.w;
            double const sum = wa + wb;
            if (sum > 0) {
                wa /= sum;
                wb /= sum;
            }
            double const tt = (s.modes & rwFORESHORTEN) != 0 ? wb : t;
            double p[3], n[3], uv[2];
            for (int m = 0; m < 3; ++m) {
                p[m] = wa * a.p[m] + wb * b.p[m];
                n[m] = wa * a.n[m] + wb * b.n[m];
            }
            for (int m = 0; m < 2; ++m)
                uv[m] = (1 - tt) * a.uv[m] + tt * b.uv[m];
            double rgb[3];
            colour_at(s, facet, p, n, uv, rgb);
            put(i, j, s, rgb);
        }
    }

    void point(look const &s, double const *facet, corner const &a) {
        if (a.c[2] < view_.near_distance)
            return;
        projected const q = project(a);
        if (!(q.x >= clip_[0] && q.x < clip_[2] && q.y >= clip_[1] && q.y < clip_[3]))
            return;
        int const i = int(floor(q.x)), j = int(floor(q.y));
        if (!inside(i, j) || !nearer(i, j, q.key))
            return;
        double rgb[3];
        colour_at(s, facet, a.p, a.n, a.uv, rgb);
        put(i, j, s, rgb);
    }

    // Draws one polygon of the clump whose world points are in vertices_. The normal has to be
    // ready before the corners are built and before anything is shaded, as both steps use it.
    void draw_polygon(_rwpolygon const &polygon) {
        look s;
        rw_polygon_state const &st = polygon.state;
        _rwmaterial const *m = polygon.material;
        for (int k = 0; k < 3; ++k)
            s.colour[k] = m != nullptr ? m->colour[k] : st.colour[k];
        s.ambient = m != nullptr ? m->ambient : st.ambient;
        s.diffuse = m != nullptr ? m->diffuse : st.diffuse;
        s.specular = m != nullptr ? m->specular : st.specular;
        s.opacity = m != nullptr ? m->opacity : st.opacity;
        s.light_sampling = m != nullptr ? m->light_sampling : st.light_sampling;
        s.texture = m != nullptr ? m->texture : nullptr;
        // Geometry sampling and texture modes come from the polygon even when it has a material,
        // while a texture comes only from a material.
        s.geometry = st.geometry_sampling;
        s.modes = st.texture_modes;

        corners_.clear();
        _clump const *clump = polygon.clump;
        // Indices count from 1. Those out of range are dropped and the polygon is drawn with the
        // corners that remain; vertices_ runs parallel to the clump's own vertices, so one check
        // serves both.
        for (long index : polygon.indices)
            if (index >= 1 && index <= long(vertices_.size()))
                corners_.push_back(index);
        size_t const count = corners_.size();
        if (count == 0)
            return;
        // Newell's normal and the centroid.
        double normal[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
        // Summing over all edges, the closing one included, means no three particular corners have
        // to span the plane. The square (0, 0), (1, 0), (1, 1), (0, 1) at z = 0 sums to (0, 0, 2),
        // which becomes (0, 0, 1).
        for (size_t k = 0; k < count; ++k) {
            double const *p = vertices_[size_t(corners_[k] - 1)].position;
            double const *q = vertices_[size_t(corners_[(k + 1) % count] - 1)].position;
            normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
            normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
            normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
            for (int j = 0; j < 3; ++j)
                centre[j] += p[j] / double(count);
        }
        // One or two corners, or corners in a line, span no plane; an exact zero normal then
        // leaves a facet with ambient light alone.
        if (!normalise(normal))
            normal[0] = normal[1] = normal[2] = 0;
        for (int k = 0; k < 3; ++k)
            plane_normal_[k] = normal[k];
        double facet[3];
        // Any value other than rwVERTEX lights the polygon once, at its centroid. With rwVERTEX
        // the corners' normals are interpolated and light is worked out at each pixel, not at the
        // corners.
        bool const per_facet = s.light_sampling != rwVERTEX;
        if (per_facet)
            shade(s, centre, normal, facet);
        double const *lit = per_facet ? facet : nullptr;

        points_.resize(count);
        for (size_t k = 0; k < count; ++k) {
            rw_inner::world_vertex const &w = vertices_[size_t(corners_[k] - 1)];
            rw_vertex const &v = clump->vertices[size_t(corners_[k] - 1)];
            corner &c = points_[k];
            view_.to_camera(w.position, c.c);
            for (int j = 0; j < 3; ++j) {
                c.p[j] = w.position[j];
                c.n[j] = w.has_normal ? w.normal[j] : normal[j];
            }
            c.uv[0] = v.has_uv ? v.uv[0] : 0;
            c.uv[1] = v.has_uv ? v.uv[1] : 0;
        }
        if (s.geometry == rwPOINTCLOUD) {
            for (corner const &c : points_)
                point(s, lit, c);
        } else if (s.geometry == rwWIREFRAME) {
            for (size_t k = 0; k < count; ++k)
                line(s, lit, points_[k], points_[(k + 1) % count]);
        } else {
            // A fan around the first corner: five corners give three triangles, and fewer than
            // three give none.
            for (size_t k = 1; k + 1 < count; ++k)
                triangle(s, lit, points_[0], points_[k], points_[k + 1]);
        }
    }

    RwCamera &camera_;
    rw_inner::view view_;
    std::vector<light_term> lights_;
    // Left, top, right and bottom in pixels.
    int clip_[4];
    double far_key_;
    std::vector<rw_inner::world_vertex> vertices_;
    std::vector<long> corners_;
    std::vector<corner> points_;
    // The normal of the polygon being drawn, or zero when it has none.
    double plane_normal_[3] = {0, 0, 0};
};

}  // namespace

namespace rw_inner {

// The camera's picture and depths are not cleared here, so a second scene drawn into the same
// buffers is depth-tested against the first. A new painter is built for each call and picks up the
// current lights and camera settings.
void draw_scene(RwScene const &scene, RwCamera &camera) {
    painter p(scene, camera);
    for (_clump const *clump : scene.clumps)
        p.draw_clump(clump);
}

}  // namespace rw_inner
