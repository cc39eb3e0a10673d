#pragma once
// Bodies for the tests of local operations and face removal, built with the topology
// constructors only: prisms over a profile of straight and circular pieces (the filleted
// block, chamfered blocks, an L with a fillet in its inner edge), polyhedra given by their
// vertices and faces (a block with a corner cut off, a block with its top edges chamfered), a
// cylinder with a cone chamfer or a torus round on its top edge, and a cylinder under a cone
// and a spherical cap, and sheets of two faces. Every face lies to the left of its coedges
// seen from outside; every edge carries the coedges of its two faces, one each way. Build them
// inside a board.

#include <math.h>

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace obri_test {

struct lop_body {
    BODY *body = nullptr;
    std::vector<FACE *> faces;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
};

namespace lop_detail {

// A loop of the coedges in order, closed.
inline LOOP *loop_of(std::vector<EDGE *> const &edges, std::vector<int> const &senses) {
    COEDGE *first = nullptr, *last = nullptr;
    size_t const n = edges.size();
    for (size_t k = 0; k < n; ++k) {
        last = new COEDGE(edges[k], senses[k], last, k + 1 == n ? first : nullptr);
        if (k == 0)
            first = last;
    }
    if (n == 1) {
        first->set_next(first);
        first->set_previous(first);
    }
    return new LOOP(first, nullptr);
}

// The faces chained in order into one shell of one lump.
inline void finish(lop_body &b) {
    for (size_t k = b.faces.size(); k-- > 1;)
        b.faces[k - 1]->set_next(b.faces[k]);
    b.body = new BODY(new LUMP(new SHELL(b.faces.front(), nullptr, nullptr), nullptr));
}

// The face's coedges in its parameter space, fitted to their edges: the mass properties of a
// face on a parametric surface walk them.
inline void fit_pcurves(FACE *f, double tol = 1e-3) {
    surface const &sf = f->geometry()->equation();
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *co = l->start();
        do {
            EDGE *e = co->edge();
            curve *k = e->geometry()->trans_curve(NULL_REF, co->sense() != e->sense());
            interval range = e->param_range();
            if (co->sense())
                range = -range;
            k->limit(range);
            co->set_geometry(new PCURVE(pcurve(*k, sf, tol)));
            delete k;
            co = co->next();
        } while (co != l->start());
    }
}

}  // namespace lop_detail

// A piece of a prism's profile, from its point to the next piece's: straight, or a circular arc
// about centre (convex: anticlockwise about +z, the material inside the circle; concave:
// clockwise, the material outside).
struct profile_piece {
    double x, y;
    bool arc = false;
    double cx = 0.0, cy = 0.0;
    bool convex = true;
};

// The prism over the profile (anticlockwise seen from +z) from z = 0 to z = h. Faces: the
// bottom, the top, then one side face per piece; edges: bottom ring, top ring, then the
// vertical at each profile point; vertices: bottom, then top.
inline lop_body make_prism_body(std::vector<profile_piece> const &profile, double h) {
    using namespace lop_detail;
    lop_body b;
    size_t const n = profile.size();
    for (int level = 0; level < 2; ++level)
        for (profile_piece const &p : profile)
            b.vertices.push_back(new VERTEX(new APOINT(position(p.x, p.y, level * h))));
    for (int level = 0; level < 2; ++level)
        for (size_t i = 0; i < n; ++i) {
            profile_piece const &p = profile[i], &q = profile[(i + 1) % n];
            VERTEX *from = b.vertices[level * n + i], *to = b.vertices[level * n + (i + 1) % n];
            CURVE *c = nullptr;
            if (p.arc)
                c = new ELLIPSE(position(p.cx, p.cy, level * h), p.convex ? z_axis : -z_axis,
                                vector(p.x - p.cx, p.y - p.cy, 0.0), 1.0);
            else
                c = new STRAIGHT(position(p.x, p.y, level * h), normalise(vector(q.x - p.x, q.y - p.y, 0.0)));
            b.edges.push_back(new EDGE(from, to, c, 0));
        }
    for (size_t i = 0; i < n; ++i)
        b.edges.push_back(new EDGE(b.vertices[i], b.vertices[n + i],
                                   new STRAIGHT(position(profile[i].x, profile[i].y, 0.0), z_axis), 0));
    std::vector<EDGE *> ring;
    std::vector<int> senses;
    for (size_t i = n; i-- > 0;) {
        ring.push_back(b.edges[i]);
        senses.push_back(1);
    }
    b.faces.push_back(new FACE(loop_of(ring, senses), nullptr, new PLANE(position(0, 0, 0), -z_axis), 0));
    ring.clear();
    senses.clear();
    for (size_t i = 0; i < n; ++i) {
        ring.push_back(b.edges[n + i]);
        senses.push_back(0);
    }
    b.faces.push_back(new FACE(loop_of(ring, senses), nullptr, new PLANE(position(0, 0, h), z_axis), 0));
    for (size_t i = 0; i < n; ++i) {
        profile_piece const &p = profile[i], &q = profile[(i + 1) % n];
        size_t const j = (i + 1) % n;
        LOOP *l = loop_of({b.edges[i], b.edges[2 * n + j], b.edges[n + i], b.edges[2 * n + i]}, {0, 0, 1, 1});
        SURFACE *s = nullptr;
        int sense = 0;
        if (p.arc) {
            double const r = hypot(p.x - p.cx, p.y - p.cy);
            s = new CONE(position(p.cx, p.cy, 0.0), z_axis, vector(r, 0.0, 0.0), 1.0, 0.0, 1.0);
            sense = p.convex ? 0 : 1;
        } else {
            // Outward: to the right of the piece's direction.
            s = new PLANE(position(p.x, p.y, 0.0), normalise(vector(q.y - p.y, p.x - q.x, 0.0)));
        }
        b.faces.push_back(new FACE(l, nullptr, s, sense));
    }
    finish(b);
    return b;
}

// The block [0, a] x [0, b] x [0, c] with a cylinder fillet of radius r on the edge x = a,
// y = b, tangent to both planes. The fillet is the last face.
inline lop_body make_fillet_block_body(double a, double b, double c, double r) {
    return make_prism_body({{a - r, b}, {0, b}, {0, 0}, {a, 0}, {a, b - r, true, a - r, b - r, true}}, c);
}

// Puts the face on the exact bilinear spline o + s du / |du| + t dv / |dv| over s in [0, |du|],
// t in [0, |dv|] (normal along du x dv, which must point out), defined only there, and gives its
// coedges their parameter curves.
inline void put_on_flat_spline(FACE *f, position const &o, vector const &du, vector const &dv) {
    position const pts[4] = {o, o + dv, o + du, o + du + dv};
    double const lu = du.len(), lv = dv.len();
    double const ku[4] = {0, 0, lu, lu}, kv[4] = {0, 0, lv, lv};
    bs3_surface const bs = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, ku, 4, kv,
                                                    1e-10);
    f->set_geometry(make_surface(spline(bs)));
    lop_detail::fit_pcurves(f);
}

// The filleted block whose face on y = b lies on an exact bilinear spline defined only over
// that face, x in [0, a - r] and z in [0, c]: u runs along z and v along x, so that its normal
// points out along +y. Removing the fillet needs the spline carried on to x = a. The spline
// face is faces[2].
inline lop_body make_spline_side_fillet_block_body(double a, double b, double c, double r) {
    lop_body body = make_fillet_block_body(a, b, c, r);
    put_on_flat_spline(body.faces[2], position(0, b, 0), vector(0, 0, c), vector(a - r, 0, 0));
    return body;
}

// The prism from z = 0 to z = 10 over the profile under the parabola y = 10 + 0.02 (x - 5)^2,
// x in [0, 10], with a fillet of radius 2 between it and the side x = 10 (a cylinder about
// x = 8, tangent to both). The top lies on an exact bicubic spline defined only over x in
// [0, 8] (u along z, v along x, its normal out along +y), its edges on the end planes exact
// quadratic splines; its coedges carry parameter curves. Faces: the ends z = 0 and z = 10,
// y = 0, x = 10, the fillet, the top, x = 0. Removing the fillet needs the top carried on to
// x = 10.
struct curved_top {
    static double height(double x) { return 10 + 0.02 * (x - 5) * (x - 5); }
    static double slope(double x) { return 0.04 * (x - 5); }
    // Where the fillet touches the top: the foot x, the centre's y.
    double foot = 8, centre = 0;
    curved_top() {
        // 8 - x = 2 f' / sqrt(1 + f'^2) at the foot.
        for (int k = 0; k < 50; ++k) {
            double const s = slope(foot), w = sqrt(1 + s * s);
            double const g = 8 - foot - 2 * s / w, dg = -1 - 2 * 0.04 / (w * w * w);
            foot -= g / dg;
        }
        double const s = slope(foot);
        centre = height(foot) - 2 / sqrt(1 + s * s);
    }
    // The profile's area: under the top to the foot, the trapezium under the fillet's chord,
    // the circular segment beyond it.
    double area_before() const {
        auto integral = [](double x) { return 10 * x + 0.02 * ((x - 5) * (x - 5) * (x - 5) + 125) / 3; };
        double const theta = M_PI / 2 + atan(slope(foot));
        return integral(foot) + (10 - foot) * (centre + height(foot)) / 2 + 2 * (theta - sin(theta));
    }
    static double area_after() { return 100 + 5.0 / 3.0; }
};

inline lop_body make_curved_top_fillet_body() {
    using namespace lop_detail;
    curved_top const t;
    double const xf = t.foot, yf = curved_top::height(xf);
    lop_body b = make_prism_body({{0, 0}, {10, 0}, {10, t.centre, true, 8, t.centre, true}, {xf, yf}, {0, 10.5}}, 10);
    // The top's cubic poles over x in [0, 8]: the quadratic's raised.
    double const q0 = curved_top::height(0), q1 = q0 + curved_top::slope(0) * 4, q2 = curved_top::height(8);
    double const c[4] = {q0, (q0 + 2 * q1) / 3, (2 * q1 + q2) / 3, q2};
    position pts[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pts[i * 4 + j] = position(8.0 * j / 3, c[j], 10.0 * i / 3);
    double const ku[8] = {0, 0, 0, 0, 10, 10, 10, 10}, kv[8] = {0, 0, 0, 0, 8, 8, 8, 8};
    bs3_surface const bs =
        bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, pts, nullptr, 1e-12, 8, ku, 8, kv, 1e-12);
    // The top's edges, from the foot back to x = 0 at each end: y = f(x) as a quadratic in x.
    for (int level = 0; level < 2; ++level) {
        double const z = 10.0 * level;
        position const e[3] = {position(xf, yf, z), position(xf / 2, yf - curved_top::slope(xf) * xf / 2, z),
                               position(0, q0, z)};
        double const kn[6] = {0, 0, 0, 1, 1, 1};
        bs3_curve const cu = bs3_curve_from_ctrlpts(2, 0, 0, 0, 3, e, nullptr, 1e-12, 6, kn, 1e-12);
        b.edges[static_cast<size_t>(5 * level + 3)]->set_geometry(new INTCURVE(intcurve(cu, 0.0)));
    }
    FACE *top = b.faces[5];
    top->set_geometry(make_surface(spline(bs)));
    fit_pcurves(top);
    return b;
}

// The block [0, a] x [0, b] x [0, c] with a chamfer face cutting d along both faces at the edge
// x = a, y = b. The chamfer is the last face.
inline lop_body make_chamfer_block_body(double a, double b, double c, double d) {
    return make_prism_body({{a - d, b}, {0, b}, {0, 0}, {a, 0}, {a, b - d}}, c);
}

// The polyhedron of the vertices and faces (each a ring of vertex indices, anticlockwise seen
// from outside); faces in the given order, edges in order of first use.
inline lop_body make_polyhedron_body(std::vector<position> const &points,
                                     std::vector<std::vector<int>> const &faces) {
    using namespace lop_detail;
    lop_body b;
    for (position const &p : points)
        b.vertices.push_back(new VERTEX(new APOINT(p)));
    std::vector<std::pair<int, int>> ends;
    for (std::vector<int> const &f : faces) {
        std::vector<EDGE *> ring;
        std::vector<int> senses;
        for (size_t k = 0; k < f.size(); ++k) {
            int const p = f[k], q = f[(k + 1) % f.size()];
            EDGE *e = nullptr;
            int sense = 0;
            for (size_t i = 0; i < ends.size() && !e; ++i)
                if (ends[i] == std::make_pair(q, p)) {
                    e = b.edges[i];
                    sense = 1;
                }
            if (!e) {
                e = new EDGE(b.vertices[p], b.vertices[q],
                             new STRAIGHT(points[p], normalise(points[q] - points[p])), 0);
                b.edges.push_back(e);
                ends.push_back({p, q});
            }
            ring.push_back(e);
            senses.push_back(sense);
        }
        vector const normal = (points[f[1]] - points[f[0]]) * (points[f[2]] - points[f[1]]);
        b.faces.push_back(new FACE(loop_of(ring, senses), nullptr, new PLANE(points[f[0]], normalise(normal)), 0));
    }
    finish(b);
    return b;
}

// The block [0, 10]^3 with its corner (10, 10, 10) cut off by a triangle d along each edge.
// The triangle is the last face.
inline lop_body make_corner_chamfer_body(double d) {
    double const s = 10.0, t = 10.0 - d;
    std::vector<position> const p = {
        {0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {0, s, s},
        {s, s, t}, {s, t, s}, {t, s, s}};
    return make_polyhedron_body(p, {{0, 3, 2, 1},
                                    {0, 1, 5, 4},
                                    {1, 2, 7, 8, 5},
                                    {2, 3, 6, 9, 7},
                                    {3, 0, 4, 6},
                                    {4, 5, 8, 9, 6},
                                    {7, 9, 8}});
}

// The block [0, 10]^3 with its four top edges chamfered d along both faces. The chamfers are
// the last four faces.
inline lop_body make_chamfer_ring_body(double d) {
    double const s = 10.0, lo = d, hi = 10.0 - d;
    std::vector<position> const p = {
        {0, 0, 0},   {s, 0, 0},   {s, s, 0},   {0, s, 0},            // 0-3 bottom
        {0, 0, hi},  {s, 0, hi},  {s, s, hi},  {0, s, hi},           // 4-7 chamfers' lower edges
        {lo, lo, s}, {hi, lo, s}, {hi, hi, s}, {lo, hi, s}};         // 8-11 top
    return make_polyhedron_body(p, {{0, 3, 2, 1},
                                    {0, 1, 5, 4},
                                    {1, 2, 6, 5},
                                    {2, 3, 7, 6},
                                    {3, 0, 4, 7},
                                    {8, 9, 10, 11},
                                    {4, 5, 9, 8},
                                    {5, 6, 10, 9},
                                    {6, 7, 11, 10},
                                    {7, 4, 8, 11}});
}

// The cylinder of radius r and height h about the z axis whose top edge carries a d x d cone
// chamfer (with round set, a quarter of a torus tube of radius d). Faces: bottom, cylinder,
// chamfer, top; edges: the circles at 0, h - d and h.
inline lop_body make_chamfered_cylinder_body(double r, double h, double d, bool round = false) {
    using namespace lop_detail;
    lop_body b;
    double const z[3] = {0.0, h - d, h}, rad[3] = {r, r, r - d};
    for (int k = 0; k < 3; ++k) {
        b.vertices.push_back(new VERTEX(new APOINT(position(rad[k], 0, z[k]))));
        b.edges.push_back(new EDGE(b.vertices[k], b.vertices[k],
                                   new ELLIPSE(position(0, 0, z[k]), z_axis, vector(rad[k], 0, 0), 1.0), 0));
    }
    double const slant = sqrt(2.0) * d;
    LOOP *side = loop_of({b.edges[0]}, {0});
    side->set_next(loop_of({b.edges[1]}, {1}));
    LOOP *chamfer = loop_of({b.edges[1]}, {0});
    chamfer->set_next(loop_of({b.edges[2]}, {1}));
    b.faces = {new FACE(loop_of({b.edges[0]}, {1}), nullptr, new PLANE(position(0, 0, 0), -z_axis), 0),
               new FACE(side, nullptr, new CONE(position(0, 0, 0), z_axis, vector(r, 0, 0), 1.0, 0.0, 1.0), 0),
               new FACE(chamfer, nullptr,
                        round ? static_cast<SURFACE *>(new TORUS(position(0, 0, h - d), z_axis, r - d, d))
                              : new CONE(position(0, 0, h - d), z_axis, vector(r, 0, 0), 1.0, -d / slant, d / slant),
                        0),
               new FACE(loop_of({b.edges[2]}, {0}), nullptr, new PLANE(position(0, 0, h), z_axis), 0)};
    finish(b);
    return b;
}

// The cylinder of radius 3 about the z axis from z = 0 to 4.5, a cone chamfer from its top
// circle up to the circle at z = 4.88 on the torus about the z axis (centre circle of radius 2.5
// at z = 4, tube radius 1), that torus up to the top plane z = 4.9. Faces: bottom, cylinder,
// chamfer, torus, top; edges: the circles at 0, 4.5, 4.88 and 4.9. The cylinder meets the
// torus at z = 4 - sqrt(3) / 2 and 4 + sqrt(3) / 2.
struct torus_top {
    static double constexpr R = 2.5, rho = 1, zc = 4, z_chamfer = 4.5, z_on = 4.88, z_top = 4.9;
    static double radius(double z) { return R + sqrt(rho * rho - (z - zc) * (z - zc)); }
};

inline lop_body make_torus_top_cylinder_body() {
    using namespace lop_detail;
    lop_body b;
    double const z[4] = {0.0, torus_top::z_chamfer, torus_top::z_on, torus_top::z_top};
    double const rad[4] = {3, 3, torus_top::radius(z[2]), torus_top::radius(z[3])};
    for (int k = 0; k < 4; ++k) {
        b.vertices.push_back(new VERTEX(new APOINT(position(rad[k], 0, z[k]))));
        b.edges.push_back(new EDGE(b.vertices[k], b.vertices[k],
                                   new ELLIPSE(position(0, 0, z[k]), z_axis, vector(rad[k], 0, 0), 1.0), 0));
    }
    double const slant = hypot(rad[2] - rad[1], z[2] - z[1]);
    LOOP *side = loop_of({b.edges[0]}, {0});
    side->set_next(loop_of({b.edges[1]}, {1}));
    LOOP *chamfer = loop_of({b.edges[1]}, {0});
    chamfer->set_next(loop_of({b.edges[2]}, {1}));
    LOOP *round = loop_of({b.edges[2]}, {0});
    round->set_next(loop_of({b.edges[3]}, {1}));
    b.faces = {new FACE(loop_of({b.edges[0]}, {1}), nullptr, new PLANE(position(0, 0, 0), -z_axis), 0),
               new FACE(side, nullptr, new CONE(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0, 0.0, 1.0), 0),
               new FACE(chamfer, nullptr,
                        new CONE(position(0, 0, z[1]), z_axis, vector(3, 0, 0), 1.0, (rad[2] - rad[1]) / slant,
                                 (z[2] - z[1]) / slant),
                        0),
               new FACE(round, nullptr, new TORUS(position(0, 0, torus_top::zc), z_axis, torus_top::R, torus_top::rho),
                        0),
               new FACE(loop_of({b.edges[3]}, {0}), nullptr, new PLANE(position(0, 0, z[3]), z_axis), 0)};
    finish(b);
    return b;
}

// The chamfered cylinder whose side lies on a tube of radius r about the z axis, defined for
// z in [0, reach] (reach >= h - d): the tube's kind has no extender, so its range is all it
// can give. The tube's angle runs from +x; with periodic set the tube is made periodic in it
// and the side's coedges get parameter curves (the mass properties walk them), else they
// carry none and the mass properties cannot be taken.
inline lop_body make_tube_side_chamfered_cylinder_body(double r, double h, double d, double reach,
                                                       bool periodic = false) {
    lop_body b = make_chamfered_cylinder_body(r, h, d);
    straight const spine(position(0, 0, 0), z_axis), guide(position(1, 0, 0), z_axis);
    double e1 = 0, e2 = 0, e3 = 0;
    bs3_curve sp = bs3_curve_make_cur(spine, 0.0, reach, 1e-8, e1);
    bs3_curve gd = bs3_curve_make_cur(guide, 0.0, reach, 1e-8, e2);
    bs3_surface const approx = bs3_surface_make_pipe(r, sp, gd, interval(0, 2 * M_PI), 1e-7, e3);
    bs3_curve_delete(sp);
    bs3_curve_delete(gd);
    if (periodic)
        bs3_surface_set_periodic_u(approx);
    FACE *f = b.faces[1];
    f->set_geometry(make_surface(spline(new tube_spl_sur(r, &spine, approx, e1 + e3))));
    if (periodic)
        lop_detail::fit_pcurves(f);
    return b;
}

// The cylinder of radius r about the z axis from z = 0 to z = h, a cone from its top circle up to
// the circle of radius r2 on the sphere of radius R about the origin (r2 < r < R), and that
// sphere's cap above. Faces: bottom, cylinder, cone, cap; edges: the circles at 0, h and on
// the sphere.
inline lop_body make_capped_cylinder_body(double r, double h, double r2, double R) {
    using namespace lop_detail;
    lop_body b;
    double const z2 = sqrt(R * R - r2 * r2);
    double const z[3] = {0.0, h, z2}, rad[3] = {r, r, r2};
    for (int k = 0; k < 3; ++k) {
        b.vertices.push_back(new VERTEX(new APOINT(position(rad[k], 0, z[k]))));
        b.edges.push_back(new EDGE(b.vertices[k], b.vertices[k],
                                   new ELLIPSE(position(0, 0, z[k]), z_axis, vector(rad[k], 0, 0), 1.0), 0));
    }
    double const slant = hypot(r - r2, z2 - h);
    LOOP *side = loop_of({b.edges[0]}, {0});
    side->set_next(loop_of({b.edges[1]}, {1}));
    LOOP *cone = loop_of({b.edges[1]}, {0});
    cone->set_next(loop_of({b.edges[2]}, {1}));
    b.faces = {new FACE(loop_of({b.edges[0]}, {1}), nullptr, new PLANE(position(0, 0, 0), -z_axis), 0),
               new FACE(side, nullptr, new CONE(position(0, 0, 0), z_axis, vector(r, 0, 0), 1.0, 0.0, 1.0), 0),
               new FACE(cone, nullptr,
                        new CONE(position(0, 0, h), z_axis, vector(r, 0, 0), 1.0, (r2 - r) / slant, (z2 - h) / slant),
                        0),
               new FACE(loop_of({b.edges[2]}, {0}), nullptr, new SPHERE(position(0, 0, 0), R), 0)};
    finish(b);
    return b;
}

// The block [0, a] x [0, b] x [0, c] with cylindrical through-holes along z, each (x, y) about
// and z its radius. Faces: bottom, top (each with the block's ring as first loop and the holes'
// circles after it), the four sides, then each hole's face (a reversed cylinder between its two
// circles); edges: the block's twelve, then the bottom and the top circle of each hole;
// vertices: the block's eight, then one on each circle.
inline lop_body make_holed_plate_body(double a, double b, double c, std::vector<position> const &holes) {
    using namespace lop_detail;
    lop_body body = make_prism_body({{0, 0}, {a, 0}, {a, b}, {0, b}}, c);
    for (position const &h : holes) {
        double const cx = h.x(), cy = h.y(), r = h.z();
        EDGE *circle[2];
        for (int k = 0; k < 2; ++k) {
            double const z = k * c;
            body.vertices.push_back(new VERTEX(new APOINT(position(cx + r, cy, z))));
            body.edges.push_back(new EDGE(body.vertices.back(), body.vertices.back(),
                                          new ELLIPSE(position(cx, cy, z), z_axis, vector(r, 0, 0), 1.0), 0));
            circle[k] = body.edges.back();
        }
        // Outside the circle: forward on the bottom face, reversed on the top face.
        for (int k = 0; k < 2; ++k) {
            FACE *f = body.faces[k];
            LOOP *hole = loop_of({circle[k]}, {k == 0 ? 0 : 1});
            LOOP *last = f->loop();
            while (last->next())
                last = last->next();
            last->set_next(hole);
            hole->set_face(f);
        }
        LOOP *side = loop_of({circle[0]}, {1});
        side->set_next(loop_of({circle[1]}, {0}));
        FACE *wall = new FACE(side, nullptr, new CONE(position(cx, cy, 0), z_axis, vector(r, 0, 0), 1.0, 0.0, 1.0), 1);
        body.faces.back()->set_next(wall);
        wall->set_shell(body.faces.back()->shell());
        body.faces.push_back(wall);
    }
    return body;
}

// The block with one hole of radius r about (cx, cy) (make_holed_plate_body): edges 12 and 13
// are the hole's bottom and top circle, the last face its wall.
inline lop_body make_holed_block_body(double a, double b, double c, double cx, double cy, double r) {
    return make_holed_plate_body(a, b, c, {position(cx, cy, r)});
}

// A sheet in the plane z = 0: two faces (normal +z, then -z) bounded by one ring of edges, edge k
// running from vertex k to vertex k + 1 (the last back to the first) on curves[k]. Curves
// given twice are shared by their edges, as on a run of edges along one curve.
inline lop_body make_sheet_body(std::vector<position> const &points, std::vector<CURVE *> const &curves) {
    using namespace lop_detail;
    lop_body b;
    size_t const n = points.size();
    for (position const &p : points)
        b.vertices.push_back(new VERTEX(new APOINT(p)));
    for (size_t k = 0; k < n; ++k)
        b.edges.push_back(new EDGE(b.vertices[k], b.vertices[(k + 1) % n], curves[k], 0));
    std::vector<EDGE *> back(b.edges.rbegin(), b.edges.rend());
    b.faces = {new FACE(loop_of(b.edges, std::vector<int>(n, 0)), nullptr, new PLANE(position(0, 0, 0), z_axis), 0),
               new FACE(loop_of(back, std::vector<int>(n, 1)), nullptr, new PLANE(position(0, 0, 0), -z_axis), 0)};
    finish(b);
    return b;
}

// Puts the side face of a prism of height h on the pipe of radius r about the vertical spine
// through centre (z from 0 to h): u runs anticlockwise seen from +z from zero_dir through angle.
// A positive radius has the normal away from the spine. The coedges get parameter curves.
inline void put_on_pipe(FACE *f, position const &centre, double r, vector const &zero_dir, double angle, double h) {
    straight const axis(centre, z_axis);
    curve *spine = axis.subset(interval(0.0, h));
    straight const guide(centre + zero_dir, z_axis);
    f->set_geometry(make_surface(spline(new pipe_spl_sur(r, *spine, guide, interval(0.0, angle)))));
    delete spine;
    lop_detail::fit_pcurves(f);
}

// The filleted block [0, a] x [0, b] x [0, c] whose fillet of radius r (the last face) lies on a
// pipe about the straight spine x = a - r, y = b - r: convex, u from the face x = a to y = b.
inline lop_body make_pipe_fillet_block_body(double a, double b, double c, double r) {
    lop_body body = make_fillet_block_body(a, b, c, r);
    put_on_pipe(body.faces.back(), position(a - r, b - r, 0), r, vector(1, 0, 0), M_PI / 2, c);
    return body;
}

// The L of legs 4 long and 1 wide, from z = 0 to h, whose inner edge at (1, 1) carries a
// concave fillet of radius r on a pipe about x = y = 1 + r. The fillet is faces[5]; the
// section's area is 7 + r^2 - pi r^2 / 4.
inline lop_body make_pipe_fillet_l_body(double r, double h) {
    lop_body body = make_prism_body(
        {{0, 0}, {4, 0}, {4, 1}, {1 + r, 1, true, 1 + r, 1 + r, false}, {1, 1 + r}, {1, 4}, {0, 4}}, h);
    put_on_pipe(body.faces[5], position(1 + r, 1 + r, 0), r, vector(-1, 0, 0), M_PI / 2, h);
    return body;
}

// The quarter disc of radius R about the z axis in x, y >= 0, from z = 0 to h, whose corner at
// (R, 0) between the plane y = 0 and the cylinder is rounded by a fillet of radius r on a pipe.
// Faces: bottom, top, the plane y = 0, the fillet, the cylinder, the plane x = 0.
struct pipe_quarter_disc {
    double R, r, h;
    position centre() const { return position(sqrt((R - r) * (R - r) - r * r), r, 0); }
    position on_cylinder() const {
        position const c = centre();
        return position(c.x() * R / (R - r), c.y() * R / (R - r), 0);
    }
    double fillet_angle() const { return atan2(centre().y(), centre().x()) + M_PI / 2; }
    // The section: the polygon of the five corners, the two circular segments beyond it.
    double area() const {
        position const c = centre(), t = on_cylinder();
        position const p[4] = {position(0, 0, 0), position(c.x(), 0, 0), t, position(0, R, 0)};
        double poly = 0;
        for (int k = 0; k < 4; ++k)
            poly += p[k].x() * p[(k + 1) % 4].y() - p[(k + 1) % 4].x() * p[k].y();
        double const tf = fillet_angle(), tb = M_PI / 2 - atan2(t.y(), t.x());
        return poly / 2 + r * r / 2 * (tf - sin(tf)) + R * R / 2 * (tb - sin(tb));
    }
};

inline lop_body make_pipe_quarter_disc_body(pipe_quarter_disc const &q) {
    position const c = q.centre(), t = q.on_cylinder();
    lop_body body = make_prism_body(
        {{0, 0}, {c.x(), 0, true, c.x(), c.y(), true}, {t.x(), t.y(), true, 0, 0, true}, {0, q.R}}, q.h);
    put_on_pipe(body.faces[3], position(c.x(), c.y(), 0), q.r, vector(0, -1, 0), q.fillet_angle(), q.h);
    return body;
}

// The block [-5, 5] x [-5, 5] x [-2, 0] with a dome on its top face: the sphere of radius 3
// about (0, 0, -0.2) above z = 0. Faces: bottom, top (its ring and the dome's circle as a
// hole), the four sides, then the dome; edges: the block's twelve, then the circle; vertices:
// the block's eight, then the circle's.
inline lop_body make_domed_block_body() {
    using namespace lop_detail;
    std::vector<position> const pts = {{-5, -5, -2}, {5, -5, -2}, {5, 5, -2}, {-5, 5, -2},
                                       {-5, -5, 0},  {5, -5, 0},  {5, 5, 0},  {-5, 5, 0}};
    lop_body b = make_polyhedron_body(
        pts, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    double const r = sqrt(3.0 * 3.0 - 0.2 * 0.2);
    b.vertices.push_back(new VERTEX(new APOINT(position(r, 0, 0))));
    b.edges.push_back(new EDGE(b.vertices.back(), b.vertices.back(),
                               new ELLIPSE(position(0, 0, 0), z_axis, vector(r, 0, 0), 1.0), 0));
    EDGE *circle = b.edges.back();
    FACE *top = b.faces[1];
    LOOP *hole = loop_of({circle}, {1});
    top->loop()->set_next(hole);
    hole->set_face(top);
    FACE *dome = new FACE(loop_of({circle}, {0}), nullptr, new SPHERE(position(0, 0, -0.2), 3.0), 0);
    b.faces.back()->set_next(dome);
    dome->set_shell(b.faces.back()->shell());
    b.faces.push_back(dome);
    return b;
}

// The domed block raised on a short cylinder: the block [-5, 5] x [-5, 5] x [-2, -0.1], the
// cylinder of the dome's base circle from z = -0.1 to 0, and the dome of make_domed_block_body
// above. Faces: bottom, top (with the cylinder's lower circle as a hole), the four sides, the
// cylinder, then the dome; edges: the block's twelve, then the lower and the upper circle.
inline lop_body make_raised_dome_body() {
    using namespace lop_detail;
    double const zb = -0.1;
    std::vector<position> const pts = {{-5, -5, -2}, {5, -5, -2}, {5, 5, -2}, {-5, 5, -2},
                                       {-5, -5, zb}, {5, -5, zb}, {5, 5, zb}, {-5, 5, zb}};
    lop_body b = make_polyhedron_body(
        pts, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    double const r = sqrt(3.0 * 3.0 - 0.2 * 0.2);
    for (double z : {zb, 0.0}) {
        b.vertices.push_back(new VERTEX(new APOINT(position(r, 0, z))));
        b.edges.push_back(new EDGE(b.vertices.back(), b.vertices.back(),
                                   new ELLIPSE(position(0, 0, z), z_axis, vector(r, 0, 0), 1.0), 0));
    }
    EDGE *lower = b.edges[12], *upper = b.edges[13];
    FACE *top = b.faces[1];
    LOOP *hole = loop_of({lower}, {1});
    top->loop()->set_next(hole);
    hole->set_face(top);
    LOOP *side = loop_of({lower}, {0});
    side->set_next(loop_of({upper}, {1}));
    FACE *wall = new FACE(side, nullptr, new CONE(position(0, 0, zb), z_axis, vector(r, 0, 0), 1.0, 0.0, 1.0), 0);
    FACE *dome = new FACE(loop_of({upper}, {0}), nullptr, new SPHERE(position(0, 0, -0.2), 3.0), 0);
    b.faces.back()->set_next(wall);
    wall->set_next(dome);
    wall->set_shell(b.faces.back()->shell());
    dome->set_shell(b.faces.back()->shell());
    b.faces.push_back(wall);
    b.faces.push_back(dome);
    return b;
}

}  // namespace obri_test
