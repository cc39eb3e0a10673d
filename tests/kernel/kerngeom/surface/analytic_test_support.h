#pragma once
// Checks shared by the tests of the analytic surfaces, each against an independent truth:
// positions by central differences, parameters and feet by going round, normals by the cross
// product of the derivatives, boxes and normal cones by dense sampling, records by reading
// them back.

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace analytic_test {

using surface_test::expect_near;
using surface_test::form;
using surface_test::save_file;
using surface_test::set_versions;
using surface_test::trapped;

inline position at(surface const &s, double u, double v) {
    position p(0.0, 0.0, 0.0);
    s.eval(par_pos(u, v), p);
    return p;
}

// The grid of n × n points of a rectangle, its corners included.
inline std::vector<par_pos> grid(interval const &u, interval const &v, int n) {
    std::vector<par_pos> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out.push_back(par_pos(u.interpolate(double(i) / (n - 1)), v.interpolate(double(j) / (n - 1))));
    return out;
}

// The first and second derivatives of eval, and every order of evaluate up to nd, against
// central differences of the order below (positions for the first).
inline void check_derivatives(surface const &s, par_pos const &uv, int nd, char const *what) {
    double const h = 1e-5;
    vector first[2], second[3];
    position p(0, 0, 0);
    s.eval(uv, p, first, second);
    position pu1 = at(s, uv.u + h, uv.v), pu0 = at(s, uv.u - h, uv.v);
    position pv1 = at(s, uv.u, uv.v + h), pv0 = at(s, uv.u, uv.v - h);
    expect_near(first[0], (pu1 - pu0) / (2 * h), 1e-7, what);
    expect_near(first[1], (pv1 - pv0) / (2 * h), 1e-7, what);
    vector f_u1[2], f_u0[2], f_v1[2], f_v0[2];
    s.eval(par_pos(uv.u + h, uv.v), NULL_REF, f_u1, nullptr);
    s.eval(par_pos(uv.u - h, uv.v), NULL_REF, f_u0, nullptr);
    s.eval(par_pos(uv.u, uv.v + h), NULL_REF, f_v1, nullptr);
    s.eval(par_pos(uv.u, uv.v - h), NULL_REF, f_v0, nullptr);
    expect_near(second[0], (f_u1[0] - f_u0[0]) / (2 * h), 1e-6, what);
    expect_near(second[1], (f_v1[0] - f_v0[0]) / (2 * h), 1e-6, what);
    expect_near(second[1], (f_u1[1] - f_u0[1]) / (2 * h), 1e-6, what);
    expect_near(second[2], (f_v1[1] - f_v0[1]) / (2 * h), 1e-6, what);

    // evaluate: order i element j by differences of order i - 1 (in v for j >= 1, else in u).
    std::vector<std::vector<vector>> rows(nd), rows_u1(nd), rows_u0(nd), rows_v1(nd), rows_v0(nd);
    auto run = [&](par_pos const &q, std::vector<std::vector<vector>> &out, position &pos) {
        std::vector<vector *> table(nd);
        for (int i = 0; i < nd; ++i) {
            out[i].assign(i + 2, vector(0, 0, 0));
            table[i] = out[i].data();
        }
        return s.evaluate(q, pos, table.data(), nd);
    };
    position q(0, 0, 0), scratch(0, 0, 0);
    EXPECT_EQ(run(uv, rows, q), nd) << what;
    expect_near(q, p, 1e-14, what);
    expect_near(rows[0][0], first[0], 1e-13, what);
    expect_near(rows[0][1], first[1], 1e-13, what);
    if (nd >= 2)
        for (int j = 0; j < 3; ++j)
            expect_near(rows[1][j], second[j], 1e-13, what);
    run(par_pos(uv.u + h, uv.v), rows_u1, scratch);
    run(par_pos(uv.u - h, uv.v), rows_u0, scratch);
    run(par_pos(uv.u, uv.v + h), rows_v1, scratch);
    run(par_pos(uv.u, uv.v - h), rows_v0, scratch);
    for (int i = 1; i < nd; ++i)
        for (int j = 0; j <= i + 1; ++j) {
            vector fd = j == 0 ? (rows_u1[i - 1][0] - rows_u0[i - 1][0]) / (2 * h)
                               : (rows_v1[i - 1][j - 1] - rows_v0[i - 1][j - 1]) / (2 * h);
            std::string w = std::string(what) + " order " + std::to_string(i + 1) + " element " + std::to_string(j);
            expect_near(rows[i][j], fd, 1e-5, w.c_str());
        }
}

// eval_normal is normalise(Pu × Pv), negated on a left-handed surface.
inline void check_normal(surface const &s, par_pos const &uv, char const *what) {
    vector first[2];
    s.eval(uv, NULL_REF, first, nullptr);
    vector c = first[0] * first[1];
    if (c.len() < 1e-9)
        return;
    unit_vector n = normalise(c);
    if (s.left_handed_uv())
        n = -n;
    expect_near(s.eval_normal(uv), n, 1e-12, what);
    expect_near(s.point_normal(at(s, uv.u, uv.v)), n, 1e-9, what);
}

// Two parameter pairs name the same point of a surface periodic in v.
inline void expect_same_param(par_pos const &got, par_pos const &want, double period_v, double tol,
                              char const *what) {
    EXPECT_NEAR(got.u, want.u, tol) << what;
    double dv = got.v - want.v;
    if (period_v > 0.0)
        dv = remainder(dv, period_v);
    EXPECT_NEAR(dv, 0.0, tol) << what;
}

// Every sampled image point of the rectangle lies in the box, which exceeds the sampling by at
// most slack on every side.
inline void check_bound(surface const &s, par_box const &rect, transf const &t, int n, double slack,
                        char const *what) {
    box b = s.bound(rect, t);
    std::unique_ptr<surface> moved(s.make_copy());
    *moved *= t;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (par_pos const &uv : grid(rect.u_range(), rect.v_range(), n)) {
        position p = at(*moved, uv.u, uv.v);
        for (int i = 0; i < 3; ++i) {
            lo[i] = fmin(lo[i], p.coordinate(i));
            hi[i] = fmax(hi[i], p.coordinate(i));
        }
        EXPECT_TRUE(b >> p) << what << " (" << uv.u << ", " << uv.v << ")";
    }
    position bl = b.low(), bh = b.high();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(lo[i] - bl.coordinate(i), -1e-9 - slack) << what << " low " << i;
        EXPECT_LT(lo[i] - bl.coordinate(i), slack) << what << " low " << i;
        EXPECT_LT(bh.coordinate(i) - hi[i], slack) << what << " high " << i;
    }
}

// Every sampled normal of the rectangle lies in the normal cone.
inline void check_normal_cone(surface const &s, par_box const &rect, int n, char const *what) {
    surf_normcone c = s.normal_cone(rect);
    for (par_pos const &uv : grid(rect.u_range(), rect.v_range(), n)) {
        unit_vector nv = s.eval_normal(uv);
        if (nv.len() == 0.0)
            continue;
        double a = atan2((nv * c.axis).len(), nv % c.axis);
        EXPECT_LE(a, c.angle + 1e-9) << what << " (" << uv.u << ", " << uv.v << ")";
    }
}

// A record written at the version in the form reads back equal.
inline void check_round_trip(surface const &s, int version, form f, char const *what) {
    set_versions(version);
    save_file file(f);
    save_surface(&s);
    file.bytes();
    surface *volatile back = nullptr;
    EXPECT_EQ(trapped([&] { back = restore_surface(); }), 0) << what << " " << version;
    std::unique_ptr<surface> owned(back);
    ASSERT_NE(owned, nullptr) << what << " " << version;
    EXPECT_TRUE(*owned == s) << what << " " << version;
    set_versions(300);
}

}  // namespace analytic_test
