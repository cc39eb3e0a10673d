#pragma once
// Surfaces for the surface-surface intersector tests: planes and cylinders as splines (exact
// rational forms where curved), a cone with its apex on a boundary, analytic planes, tori and
// spheres, each with a bounded form the case owns.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/crossings_fixture.h"

namespace ssi_test {

double const two_pi = 6.283185307179586;

// The plane through O spanned by e1 (u) and e2 (v) over [0, 1] x [0, 1], a bicubic spline.
inline surface *spline_plane(position const &O, vector const &e1, vector const &e2) {
    std::vector<position> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P.push_back(O + (i / 3.0) * e1 + (j / 3.0) * e2);
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
}

// The cylinder of radius R about the z axis from z0 to z1: u = z, v the angle over a whole
// turn, exact rational arcs. Its normal Pu x Pv points at the axis.
inline surface *spline_cylinder(double R, double z0, double z1) {
    bs3_curve line = bs3_curve_make_line(position(R, 0, z0), position(R, 0, z1), z0, z1);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(line, position(0, 0, 0), unit_vector(0, 0, 1), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(line);
    return new spline(s);
}

// The cone with apex at the origin opening up the z axis at 45 degrees, to height h: u from
// the apex (a degenerate boundary at u = 0) along a generator, v the angle.
inline surface *spline_cone(double h) {
    bs3_curve line = bs3_curve_make_line(position(0, 0, 0), position(h, 0, h), 0.0, 1.0);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(line, position(0, 0, 0), unit_vector(0, 0, 1), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(line);
    return new spline(s);
}

// The cone u (c(v), 1) over a cubic arc c(v) whose control points lie on the unit circle
// at angles 0 .. turn (a convex arc, so the cone meets itself only at its apex), as splines of
// degree 3 in u and v with nv spans in v; the apex at u = 0, or at u = 1 with apex_hi.
inline bs3_surface polynomial_cone(double turn, int nv, bool apex_hi) {
    int const m = nv + 3;
    std::vector<position> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < m; ++j) {
            double const r = (apex_hi ? 3 - i : i) / 3.0, a = turn * j / (m - 1);
            P.push_back(position(r * cos(a), r * sin(a), r));
        }
    std::vector<double> kv(4, 0.0);
    for (int t = 1; t < nv; ++t)
        kv.push_back(t / (double)nv);
    kv.insert(kv.end(), 4, 1.0);
    double const ku[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, m, P.data(), nullptr, 0.0, 8, ku, (int)kv.size(),
                                    kv.data(), 0.0);
}

// A surface with its bounded form over its parameter box (or the given one).
struct patch {
    std::unique_ptr<surface> sf;
    std::unique_ptr<BOUNDED_SURFACE> bs;
    explicit patch(surface *s) : sf(s), bs(BSF_make_bounded_surface(s, s->param_range())) {}
    patch(surface *s, par_box const &b) : sf(s), bs(BSF_make_bounded_surface(s, b)) {}
};

// A plane bounded to the square of half side h about its root.
inline patch plane_patch(position const &root, unit_vector const &n, double h, int reverse_v = 0) {
    plane *p = new plane(root, n);
    p->reverse_v = reverse_v;
    par_pos c = p->param(root);
    return patch(p, par_box(interval(c.u - h, c.u + h), interval(c.v - h, c.v + h)));
}

// The whole box of an intersector's tests.
inline box big_box() { return box(position(-50, -50, -50), position(50, 50, 50)); }

// The intersector over two patches with the tests' tolerances.
inline std::unique_ptr<SSI> make_ssi(patch &a, patch &b, int base_flag, double o0 = 0.0, double o1 = 0.0,
                                     double fitol = 1e-4) {
    return std::unique_ptr<SSI>(new SSI(a.bs.get(), b.bs.get(), big_box(), fitol, resabs, 5, 0, base_flag, o0, o1));
}

// The geometric boundary of b whose curve passes through the point at its middle.
inline GEOMETRIC_BOUNDARY *boundary_through(BOUNDED_SURFACE &b, position const &m) {
    for (int i = 0; i < b.number_of_geometric_boundaries(); ++i) {
        GEOMETRIC_BOUNDARY *g = b.geometric_boundary(i);
        if (!g || !g->cu())
            continue;
        interval r = g->bcu()->range();
        if ((g->cu()->eval_position(r.mid_pt()) - m).len() < 1e-6)
            return g;
    }
    return nullptr;
}

// The positions of a list of help points or terminators of the intersector.
inline std::vector<position> points(HELP_POINT *h) {
    std::vector<position> out;
    for (; h; h = h->next())
        out.push_back(static_cast<SSI_FVAL &>(*h->fval()).P());
    return out;
}

inline std::vector<position> points(TERMINATOR *t) {
    std::vector<position> out;
    for (; t; t = static_cast<TERMINATOR *>(t->next()))
        out.push_back(static_cast<SSI_FVAL &>(*t->fval()).P());
    return out;
}

using SsiTest = CrossingsTest;

}  // namespace ssi_test
