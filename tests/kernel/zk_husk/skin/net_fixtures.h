#pragma once
// Nets of the net surface tests, each with a closed form:
//   N2, the saddle z = uv: u curves (0, s, 0) and (1, s, s), v curves (t, 0, 0) and (t, 1, t),
//     s and t in [0, 1]; knots (0, 1) both ways; corners[i][j] at t_par = i, s_par = j. The
//     surface is (u, v, uv) exactly, and so is every extension of it.
//   N2 with a third v curve (t, 0.5, t / 2) at v = 0.5 (a 2 x 3 net, still the saddle).
//   C3, on the unit cylinder x² + z² = 1: u curves the lines (cos θ, s, sin θ) at θ = u = 0,
//     0.5, 1; v curves the arcs (cos t, y, sin t), t in [0, 1], at y = v = 0, 0.5, 1. The
//     surface holds every curve exactly: S(u_i, v) = (cos u_i, v, sin u_i) and
//     S(u, v_j) = (cos u, v_j, sin u). Straight u curves leave the v loft alone: the surface
//     is the cylinder itself.
//   S3, on the unit sphere, u the longitude and v the latitude: u curves the meridians at
//     u = 0, 0.5, 1 over latitudes [0, 0.8], v curves the parallels at v = 0, 0.4, 0.8 over
//     longitudes [0, 1]. The surface holds every curve exactly, S(u, v) = (cos v cos u,
//     cos v sin u, sin v) on them, and lies near the sphere between them.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/zk_husk/skin/net_corner.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

namespace net_surface_test {

using namespace skin_surface_test;

inline int net_error(char const *ident) { return obri_test::error_number("kernel/zk_husk/net", ident); }

// root + t dir for t in [0, 1] (dir of any length).
inline curve *segment(position const &root, vector const &dir) {
    curve *c = new straight(root, normalise(dir), dir.len());
    c->limit(interval(0.0, 1.0));
    return c;
}

// The arc (cos t, y, sin t), t in [0, 1].
inline curve *arc_at(double y) {
    curve *c = new ellipse(position(0, y, 0), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    c->limit(interval(0.0, 1.0));
    return c;
}

// The curves, knots and crossing parameters of a net; t_par[i][j] and s_par[i][j] index u
// curve i and v curve j.
struct net_data {
    sections u, v;
    std::vector<double> u_knots, v_knots;
    std::vector<std::vector<double>> t_par, s_par;

    int nu() const { return u.count(); }
    int nv() const { return v.count(); }

    // A filled corner array: the parameters, then positions, slopes and twists.
    corner **corners() {
        corner **c = zk_create_corner_data(nv(), nu());
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            for (int i = 0; i < nu(); ++i)
                for (int j = 0; j < nv(); ++j) {
                    c[i][j].set_t_par(t_par[i][j]);
                    c[i][j].set_s_par(s_par[i][j]);
                }
            zk_create_corner_data(c, nv(), nu(), v.data(), u.data());
            zk_calculate_surface_parameter_derivatives(c, nv(), nu(), v_knots.data(), u_knots.data());
            zk_calculate_twist_vectors(c, nv(), nu(), v_knots.data(), u_knots.data());
        EXCEPTION_CATCH(false)
            zk_delete_corner_data(c, nu());
        EXCEPTION_END
        return c;
    }

    // The net surface, as the lofting library makes it: the array goes to the surface when it
    // is made and is freed here when it is not.
    net_spl_sur *make() {
        corner **c = corners();
        net_spl_sur *volatile made = nullptr;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            made = new net_spl_sur(nv(), nu(), v.data(), u.data(), v_knots.data(), u_knots.data(), c);
        EXCEPTION_CATCH(false)
            zk_delete_corner_data(c, nu());
        EXCEPTION_END
        return made;
    }
};

inline net_data n2() {
    net_data n;
    n.u.add(segment(position(0, 0, 0), vector(0, 1, 0)));
    n.u.add(segment(position(1, 0, 0), vector(0, 1, 1)));
    n.v.add(segment(position(0, 0, 0), vector(1, 0, 0)));
    n.v.add(segment(position(0, 1, 0), vector(1, 0, 1)));
    n.u_knots = {0, 1};
    n.v_knots = {0, 1};
    n.t_par = {{0, 0}, {1, 1}};
    n.s_par = {{0, 1}, {0, 1}};
    return n;
}

// The saddle with a third v curve at v = 0.5: 2 u curves, 3 v curves.
inline net_data n2x3() {
    net_data n;
    n.u.add(segment(position(0, 0, 0), vector(0, 1, 0)));
    n.u.add(segment(position(1, 0, 0), vector(0, 1, 1)));
    for (double y : {0.0, 0.5, 1.0})
        n.v.add(segment(position(0, y, 0), vector(1, 0, y)));
    n.u_knots = {0, 1};
    n.v_knots = {0, 0.5, 1};
    n.t_par = {{0, 0, 0}, {1, 1, 1}};
    n.s_par = {{0, 0.5, 1}, {0, 0.5, 1}};
    return n;
}

inline net_data c3() {
    net_data n;
    for (double th : {0.0, 0.5, 1.0})
        n.u.add(segment(position(cos(th), 0, sin(th)), vector(0, 1, 0)));
    for (double y : {0.0, 0.5, 1.0})
        n.v.add(arc_at(y));
    n.u_knots = {0, 0.5, 1};
    n.v_knots = {0, 0.5, 1};
    n.t_par.assign(3, std::vector<double>(3));
    n.s_par.assign(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            n.t_par[i][j] = 0.5 * i;
            n.s_par[i][j] = 0.5 * j;
        }
    return n;
}

inline position on_sphere(double u, double v) { return position(cos(v) * cos(u), cos(v) * sin(u), sin(v)); }

inline net_data s3() {
    net_data n;
    for (double th : {0.0, 0.5, 1.0}) {
        vector const a(cos(th), sin(th), 0), b(0, 0, 1);
        curve *c = new ellipse(position(0, 0, 0), normalise(a * b), a, 1.0);
        c->limit(interval(0.0, 0.8));
        n.u.add(c);
    }
    for (double ph : {0.0, 0.4, 0.8}) {
        curve *c = new ellipse(position(0, 0, sin(ph)), unit_vector(0, 0, 1), vector(cos(ph), 0, 0), 1.0);
        c->limit(interval(0.0, 1.0));
        n.v.add(c);
    }
    n.u_knots = {0, 0.5, 1};
    n.v_knots = {0, 0.4, 0.8};
    n.t_par.assign(3, std::vector<double>(3));
    n.s_par.assign(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            n.t_par[i][j] = 0.5 * i;
            n.s_par[i][j] = 0.5 * j;
        }
    return n;
}

inline net_spl_sur const *as_net(spline const &s) { return dynamic_cast<net_spl_sur const *>(s.get_spl_sur()); }

}  // namespace net_surface_test
