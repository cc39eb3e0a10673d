#pragma once
// Faces of spheres and tori bounded by parameter lines (every edge a circular arc), for the tests
// of mass and area: rectangles [u0, u1] × [v0, v1] of latitude (tube angle) u and longitude v,
// bands over the whole turn of one parameter, and the reference integrals of such a rectangle
// by a product Gauss rule, an independent second method. Sphere about the origin with pole z and
// uv origin x; torus about the origin with axis z. The outward normal is X_v × X_u on both, so
// a loop with the face on its left runs anticlockwise in the (v, u) plane. Build in a board.

#include <math.h>

#include <utility>
#include <vector>

#include "intersct/kernbody/massprop/moments.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

namespace patch_test {

// A sphere of radius R (major 0) or a torus of radii a and b (b the tube radius, > 0).
struct round_surface {
    bool is_torus;
    double a, b;

    vector e(double v) const { return vector(cos(v), sin(v), 0); }
    position X(double u, double v) const {
        if (is_torus)
            return position(0, 0, 0) + (a + b * cos(u)) * e(v) + vector(0, 0, b * sin(u));
        return position(0, 0, 0) + b * (cos(u) * e(v) + vector(0, 0, sin(u)));
    }
    vector Xu(double u, double v) const { return b * (-sin(u) * e(v) + vector(0, 0, cos(u))); }
    vector Xv(double u, double v) const {
        double const r = is_torus ? a + b * cos(u) : b * cos(u);
        return r * vector(-sin(v), cos(v), 0);
    }
    SURFACE *make() const {
        if (is_torus)
            return new TORUS(position(0, 0, 0), z_axis, a, b);
        return new SPHERE(position(0, 0, 0), b);
    }
    // The circle of constant u from v0 anticlockwise about z.
    EDGE *u_line(double u, double v0, VERTEX *start, VERTEX *end) const {
        position const c(0, 0, b * sin(u));
        return new EDGE(start, end, new ELLIPSE(c, z_axis, X(u, v0) - c, 1.0), 0);
    }
    // The circle of constant v from u0 towards increasing u.
    EDGE *v_line(double v, double u0, VERTEX *start, VERTEX *end) const {
        position const c = is_torus ? position(0, 0, 0) + a * e(v) : position(0, 0, 0);
        return new EDGE(start, end, new ELLIPSE(c, normalise(e(v) * vector(0, 0, 1)), X(u0, v) - c, 1.0), 0);
    }
    VERTEX *vertex(double u, double v) const { return new VERTEX(new APOINT(X(u, v))); }
};

inline LOOP *loop_of(std::vector<std::pair<EDGE *, int>> const &coedges, LOOP *next = nullptr) {
    COEDGE *first = nullptr, *last = nullptr;
    for (size_t i = 0; i < coedges.size(); ++i) {
        last = new COEDGE(coedges[i].first, coedges[i].second, last, i + 1 == coedges.size() ? first : nullptr);
        if (i == 0)
            first = last;
    }
    if (coedges.size() == 1) {
        first->set_next(first);
        first->set_previous(first);
    }
    return new LOOP(first, next);
}

// The rectangle and the face of the rest of the surface across its boundary (one loop each);
// for a rectangle, also the rectangle as a reversed face (on the surface negated).
struct split_faces {
    FACE *patch;
    FACE *rest;
    FACE *reversed = nullptr;
};

inline split_faces make_patch(round_surface const &s, double u0, double u1, double v0, double v1) {
    VERTEX *A = s.vertex(u0, v0), *B = s.vertex(u0, v1), *C = s.vertex(u1, v1), *D = s.vertex(u1, v0);
    EDGE *bottom = s.u_line(u0, v0, A, B);
    EDGE *right = s.v_line(v1, u0, B, C);
    EDGE *top = s.u_line(u1, v0, D, C);
    EDGE *left = s.v_line(v0, u0, A, D);
    FACE *patch = new FACE(loop_of({{bottom, 0}, {right, 0}, {top, 1}, {left, 1}}), nullptr, s.make(), 0);
    FACE *rest = new FACE(loop_of({{left, 0}, {top, 0}, {right, 1}, {bottom, 1}}), nullptr, s.make(), 0);
    FACE *reversed = new FACE(loop_of({{left, 0}, {top, 0}, {right, 1}, {bottom, 1}}), nullptr, s.make(), 1);
    return {patch, rest, reversed};
}

// The band u0 ≤ u ≤ u1 over the whole turn of v and its complement, the circles starting at v_start.
// On a sphere u0 = -π/2 or u1 = π/2 leaves that circle out (a pole).
inline split_faces make_u_band(round_surface const &s, double u0, double u1, double v_start) {
    constexpr double half_pi = 1.5707963267948966;
    bool const south = !s.is_torus && u0 <= -half_pi, north = !s.is_torus && u1 >= half_pi;
    EDGE *low = nullptr, *high = nullptr;
    if (!south) {
        VERTEX *v = s.vertex(u0, v_start);
        low = s.u_line(u0, v_start, v, v);
    }
    if (!north) {
        VERTEX *v = s.vertex(u1, v_start);
        high = s.u_line(u1, v_start, v, v);
    }
    LOOP *band = nullptr, *rest = nullptr;
    if (low)
        band = loop_of({{low, 0}}, band);
    if (high)
        band = loop_of({{high, 1}}, band);
    if (low)
        rest = loop_of({{low, 1}}, rest);
    if (high)
        rest = loop_of({{high, 0}}, rest);
    return {new FACE(band, nullptr, s.make(), 0), new FACE(rest, nullptr, s.make(), 0)};
}

// The torus band v0 ≤ v ≤ v1 over the whole tube and its complement, the tube circles from u_start.
inline split_faces make_v_band(round_surface const &s, double v0, double v1, double u_start) {
    VERTEX *p0 = s.vertex(u_start, v0), *p1 = s.vertex(u_start, v1);
    EDGE *e0 = s.v_line(v0, u_start, p0, p0), *e1 = s.v_line(v1, u_start, p1, p1);
    LOOP *band = loop_of({{e1, 0}}, loop_of({{e0, 1}}));
    LOOP *rest = loop_of({{e0, 0}}, loop_of({{e1, 1}}));
    return {new FACE(band, nullptr, s.make(), 0), new FACE(rest, nullptr, s.make(), 0)};
}

// The lune v0 ≤ v ≤ v1 of a sphere from pole to pole, its two meridians meeting at the poles.
inline split_faces make_lune(round_surface const &s, double v0, double v1) {
    constexpr double half_pi = 1.5707963267948966;
    VERTEX *S = s.vertex(-half_pi, 0), *N = s.vertex(half_pi, 0);
    EDGE *right = s.v_line(v1, -half_pi, S, N), *left = s.v_line(v0, -half_pi, S, N);
    return {new FACE(loop_of({{right, 0}, {left, 1}}), nullptr, s.make(), 0),
            new FACE(loop_of({{left, 0}, {right, 1}}), nullptr, s.make(), 0)};
}

// Gauss-Legendre nodes and weights on [-1, 1].
inline void gauss_rule(int n, std::vector<double> &x, std::vector<double> &w) {
    x.assign(n, 0);
    w.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        double z = cos(3.14159265358979323846 * (i + 0.75) / (n + 0.5));
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= n; ++k) {
                double const p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            double const dp = n * (z * p1 - p0) / (z * z - 1);
            double const dz = p1 / dp;
            z -= dz;
            if (fabs(dz) < 1e-16)
                break;
        }
        double p0 = 1, p1 = z;
        for (int k = 2; k <= n; ++k) {
            double const p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
            p0 = p1;
            p1 = p2;
        }
        double const dp = n * (z * p1 - p0) / (z * z - 1);
        x[i] = z;
        w[i] = 2 / ((1 - z * z) * dp * dp);
    }
}

// The moments of the volume between the rectangle and the projection plane, about the origin.
inline mass_property patch_mass(round_surface const &s, double u0, double u1, double v0, double v1,
                                plane const &proj) {
    vector const p = proj.normal;
    vector const O = proj.root_point - position(0, 0, 0);
    auto fn = [&](double u, double v) {
        vector const X = s.X(u, v) - position(0, 0, 0);
        double const h = (X - O) % p;
        double const dV = h * ((s.Xv(u, v) * s.Xu(u, v)) % p);
        // The column from the plane to X, about the origin.
        vector const top = X, dir = -h * p;
        vector const m1 = dV * (top + 0.5 * dir);
        symtensor const m2 = dV * (outer(top) + sym_outer(top, dir) + (1.0 / 3) * outer(dir));
        mass_property m(dV, &m1, &m2);
        return m;
    };
    struct acc {
        double V = 0;
        vector m1 = null_vector;
        symtensor m2 = symtensor(null_vector, null_vector);
        acc &operator+=(mass_property const &m) {
            V += m.volume();
            m1 += m.first_moment();
            m2 += m.second_moment();
            return *this;
        }
    };
    // Summed by hand: the moments' own sum keeps the lowest level and the first origin.
    std::vector<double> x, w;
    gauss_rule(24, x, w);
    acc sum;
    int const pieces = 8;
    double const hu = (u1 - u0) / pieces, hv = (v1 - v0) / pieces;
    for (int pu = 0; pu < pieces; ++pu)
        for (int pv = 0; pv < pieces; ++pv)
            for (size_t i = 0; i < x.size(); ++i)
                for (size_t j = 0; j < x.size(); ++j) {
                    double const u = u0 + hu * (pu + 0.5 * (x[i] + 1)), v = v0 + hv * (pv + 0.5 * (x[j] + 1));
                    mass_property m = fn(u, v);
                    m *= 0.25 * hu * hv * w[i] * w[j];
                    sum += m;
                }
    mass_property m(sum.V, &sum.m1, &sum.m2);
    m.set_origin(position(0, 0, 0));
    return m;
}

// The area moments of the rectangle about the origin.
inline area_property patch_area(round_surface const &s, double u0, double u1, double v0, double v1) {
    std::vector<double> x, w;
    gauss_rule(24, x, w);
    double A = 0;
    vector m1 = null_vector;
    symtensor m2(null_vector, null_vector);
    int const pieces = 8;
    double const hu = (u1 - u0) / pieces, hv = (v1 - v0) / pieces;
    for (int pu = 0; pu < pieces; ++pu)
        for (int pv = 0; pv < pieces; ++pv)
            for (size_t i = 0; i < x.size(); ++i)
                for (size_t j = 0; j < x.size(); ++j) {
                    double const u = u0 + hu * (pu + 0.5 * (x[i] + 1)), v = v0 + hv * (pv + 0.5 * (x[j] + 1));
                    double const dA = 0.25 * hu * hv * w[i] * w[j] * (s.Xu(u, v) * s.Xv(u, v)).len();
                    vector const X = s.X(u, v) - position(0, 0, 0);
                    A += dA;
                    m1 += dA * X;
                    m2 += dA * outer(X);
                }
    area_property a(A, &m1, &m2);
    a.set_origin(position(0, 0, 0));
    return a;
}

}  // namespace patch_test
