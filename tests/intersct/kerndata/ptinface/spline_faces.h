#pragma once
// Spline faces for the point-in-loop tests: a flat bilinear spline and a cylinder periodic in
// u, each with a loop whose coedges carry pcurves along their edges. Build and lose them inside
// a board.

#include <math.h>

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace spline_faces {

// (u, v) -> (4u, 4v, 0) over [0, 1]².
inline spline flat_spline() {
    position P[4] = {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {4, 4, 0}};
    double k[4] = {0, 0, 1, 1};
    return spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-9, 4, k, 4, k, 1e-10));
}

// (u, v) -> (4u, 4uv, 0) over [0, 1]²: a triangle whose side u = 0 is a pole at the origin.
inline spline pole_spline() {
    position P[4] = {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    double k[4] = {0, 0, 1, 1};
    return spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-9, 4, k, 4, k, 1e-10));
}

// The unit cylinder about z, periodic in u over [0, 1] (u = 0 on +x, anticlockwise), z = v
// over [0, 1].
inline spline cylinder_spline() {
    double const s = sqrt(0.5);
    double const cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    double const cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
    position P[18];
    double w[18];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j) {
            P[i * 2 + j] = position(cx[i], cy[i], j);
            w[i * 2 + j] = cw[i];
        }
    double ku[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    return spline(bs3_surface_from_ctrlpts(2, 1, 2, 0, 9, 1, 0, 0, 0, 2, P, w, 1e-9, 12, ku, 4, kv, 1e-10));
}

struct spline_face {
    FACE *face = nullptr;
    std::vector<COEDGE *> coedges;
    std::vector<ENTITY *> parts;  // everything but the face and its surface
};

// One edge of a loop: its curve, its pcurve's ends in parameters (a straight line there over
// the edge's range) and the parameter range of the edge.
struct side {
    CURVE *curve;  // null: a degenerate edge at the start vertex
    par_pos from, to;
    double t0, t1;
};

inline spline_face make_spline_face(spline const &surf, std::vector<position> const &corners,
                                    std::vector<side> const &sides) {
    spline_face f;
    std::vector<VERTEX *> v;
    for (position const &p : corners) {
        v.push_back(new VERTEX(new APOINT(p)));
        f.parts.push_back(v.back());
    }
    COEDGE *first = nullptr, *last = nullptr;
    size_t const n = sides.size();
    size_t at = 0;  // the vertex the next edge starts from
    for (size_t i = 0; i < n; ++i) {
        side const &s = sides[i];
        VERTEX *a = v[at % v.size()];
        VERTEX *b = s.curve ? v[(at + 1) % v.size()] : a;
        EDGE *e = new EDGE(a, b, s.curve, 0);
        if (s.curve) {
            ++at;
            e->set_param_range(interval(s.t0, s.t1));
        }
        last = new COEDGE(e, 0, last, i + 1 == n ? first : nullptr);
        if (s.curve) {
            double achieved = 0.0;
            pcurve pc(bs2_curve_make_line(s.from, s.to, 1e-9, achieved), 1e-9, surf);
            pc.reparam(s.t0, s.t1);
            last->set_geometry(new PCURVE(pc));
        }
        if (first == nullptr)
            first = last;
        f.coedges.push_back(last);
        f.parts.insert(f.parts.end(), {e, last});
    }
    LOOP *l = new LOOP(first, nullptr);
    f.parts.push_back(l);
    f.face = new FACE(l, nullptr, new SPLINE(surf), 0);
    return f;
}

// The square [a, b]² of the flat spline's parameters, anticlockwise.
inline spline_face make_flat_square(double a, double b) {
    spline const s = flat_spline();
    auto P = [](double u, double v) { return position(4 * u, 4 * v, 0); };
    auto line = [&](double u0, double v0, double u1, double v1) {
        position const p = P(u0, v0), q = P(u1, v1);
        return side{new STRAIGHT(p, normalise(q - p)), par_pos(u0, v0), par_pos(u1, v1), 0.0, (q - p).len()};
    };
    return make_spline_face(s, {P(a, a), P(b, a), P(b, b), P(a, b)},
                            {line(a, a, b, a), line(b, a, b, b), line(b, b, a, b), line(a, b, a, a)});
}

// The patch u in [0.9, 1.1] (across the seam), v in [0.25, 0.75] of the cylinder spline. The
// pcurves of the right and top sides are given a period back, at u = 0.1 and from 0.1 to -0.1.
inline spline_face make_seam_patch() {
    spline const s = cylinder_spline();
    auto P = [&](double u, double v) { return s.eval_position(par_pos(u, v)); };
    position const a = P(0.9, 0.25), b = P(0.1, 0.25), c = P(0.1, 0.75), d = P(0.9, 0.75);
    double const alpha = atan2(b.y(), b.x());
    return make_spline_face(
        s, {a, b, c, d},
        {side{new ELLIPSE(position(0, 0, 0.25), z_axis, vector(1, 0, 0), 1.0), par_pos(0.9, 0.25), par_pos(1.1, 0.25),
              -alpha, alpha},
         side{new STRAIGHT(b, z_axis), par_pos(0.1, 0.25), par_pos(0.1, 0.75), 0.0, 0.5},
         side{new ELLIPSE(position(0, 0, 0.75), -z_axis, vector(1, 0, 0), 1.0), par_pos(0.1, 0.75),
              par_pos(-0.1, 0.75), -alpha, alpha},
         side{new STRAIGHT(d, -z_axis), par_pos(0.9, 0.75), par_pos(0.9, 0.25), 0.0, 0.5}});
}

// The triangle of the pole spline from the pole along v = 0.25 to u = 0.75, up to v = 0.75 and
// back to the pole along v = 0.75: its pcurves leave and reach the pole at different v.
inline spline_face make_pole_triangle() {
    spline const s = pole_spline();
    auto P = [&](double u, double v) { return s.eval_position(par_pos(u, v)); };
    auto line = [&](double u0, double v0, double u1, double v1) {
        position const p = P(u0, v0), q = P(u1, v1);
        return side{new STRAIGHT(p, normalise(q - p)), par_pos(u0, v0), par_pos(u1, v1), 0.0, (q - p).len()};
    };
    return make_spline_face(s, {P(0, 0), P(0.75, 0.25), P(0.75, 0.75)},
                            {line(0, 0.25, 0.75, 0.25), line(0.75, 0.25, 0.75, 0.75), line(0.75, 0.75, 0, 0.75)});
}

inline void lose_spline_face(spline_face &f) {
    for (ENTITY *e : f.parts)
        e->lose();
    f.face->lose();
    f.parts.clear();
    f.face = nullptr;
}

}  // namespace spline_faces
