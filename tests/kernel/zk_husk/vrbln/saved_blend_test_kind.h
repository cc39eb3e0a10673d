#pragma once
// Variable-radius blend kinds of the tests' own, with slices known in closed form.
//   plane_pair_blend: the ball between z = 0 (left) and x = 0 (right) rolling along the y axis,
//     radii rL(v), rR(v): centre (rR, v, rL), contacts (rR, v, 0) and (0, v, rL). It saves and
//     restores (as "testplanepairblend"; at save versions 107 and below under the older name
//     "varblndsur", whose record it writes), so that the saved record of the blend base class
//     can be read back through restore_data.
//   plane_cylinder_blend: the ball of radius r on the plane z = 0 outside the cylinder
//     x² + y² = 4, its spine the circle of radius 2 in z = 0 (v the angle): contacts
//     (2 + r)(cos v, sin v, 0) and 2(cos v, sin v, 0) + (0, 0, r), centre
//     (2 + r)(cos v, sin v, 0) + (0, 0, r).

#include <math.h>

#include <memory>

#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

// The fields of a slice from its contacts, centre and radii with their derivatives (index =
// level); the surface contacts are found on the supports.
inline void fill_slice(var_blend_spl_sur const &b, v_bl_contacts &s, double v, int levels, position const L[4],
                       position const R[4], position const C[4], double const rl[4], double const rr[4]) {
    (void)b;
    s.v = v;
    s.off_pt = C[0];
    s.left_rad = rl[0];
    s.right_rad = rr[0];
    s.left_svec->overwrite(s.left_svec->sf().param(L[0]));
    s.right_svec->overwrite(s.right_svec->sf().param(R[0]));
    s.v_set = s.plane_set = s.left_set = s.right_set = 1;
    double *lr[3] = {&s.left_rad_v, &s.left_rad_vv, &s.left_rad_vvv};
    double *rrp[3] = {&s.right_rad_v, &s.right_rad_vv, &s.right_rad_vvv};
    vector *ld[3] = {&s.left_dv, &s.left_dvv, &s.left_dvvv};
    vector *rd[3] = {&s.right_dv, &s.right_dvv, &s.right_dvvv};
    vector *cd[3] = {&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv};
    for (int k = 1; k <= levels; ++k) {
        *lr[k - 1] = rl[k];
        *rrp[k - 1] = rr[k];
        *ld[k - 1] = L[k] - position(0, 0, 0);
        *rd[k - 1] = R[k] - position(0, 0, 0);
        *cd[k - 1] = C[k] - position(0, 0, 0);
    }
    s.num_derivs = levels;
}

class plane_pair_blend : public var_blend_spl_sur {
public:
    mutable int solves = 0;
    double fail_above = 1e30;
    // Moves the left contact by bump·sin²(πv) along x for v in [0, 1]: nothing at v = 0 and 1,
    // to the first derivative, and bump at v = 1/2.
    double bump = 0.0;
    // Keeps the right contact at this point, still, when set (for a right support of the
    // caller's on which it lies).
    bool still_right = false;
    position still_point;

    plane_pair_blend() = default;
    plane_pair_blend(FACE *left, FACE *right, curve *def, interval const &vr, var_radius *lrad,
                     var_radius *rrad = nullptr, var_cross_section *xs = nullptr, curve *slicing = nullptr,
                     int convex = 0)
        : var_blend_spl_sur(left, nullptr, right, nullptr, convex, def, vr, lrad, rrad, xs, slicing) {}
    // On supports made by the caller (a spline left support, say).
    plane_pair_blend(blend_support *left, blend_support *right, curve const &def, interval const &vr,
                     var_radius *lrad)
        : var_blend_spl_sur(left, right, def, vr, 0.0, 0.0, lrad, nullptr, nullptr, CLOSURE_OPEN, CLOSURE_OPEN) {}
    plane_pair_blend(plane_pair_blend const &o) = default;

    using var_blend_spl_sur::eval_springs;
    using var_blend_spl_sur::sur_data;

    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override {
        return save_version_number > 0 && save_version_number <= 107 ? "varblndsur" : "testplanepairblend";
    }
    subtrans_object *copy() const override { return new plane_pair_blend(*this); }
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }

    static subtype_object *restore() { return restore_subtype_kind([] { return new plane_pair_blend; }); }

    int set_save_slice(double v, int nderiv, v_bl_contacts *, int, int) const override {
        ++solves;
        v_bl_contacts &s = *save_slice;
        s.num_derivs = -1;
        s.v = v;
        if (v > fail_above)
            return 0;
        get_slicing_plane(v, &s.plane_pt, &s.plane_norm);
        fill(s, v, nderiv);
        return 1;
    }
    void slice_derivs(int nderiv, v_bl_contacts *s) const override {
        if (s->num_derivs >= 0 && nderiv > s->num_derivs)
            fill(*s, s->v, nderiv);
    }

private:
    void fill(v_bl_contacts &s, double v, int nderiv) const {
        int const n = nderiv < 0 ? 0 : nderiv > 3 ? 3 : nderiv;
        double rl[4], rr[4];
        left_rad()->eval(v, &rl[0], &rl[1], &rl[2], &rl[3]);
        right_rad()->eval(v, &rr[0], &rr[1], &rr[2], &rr[3]);
        position L[4], R[4], C[4];
        for (int k = 0; k < 4; ++k) {
            double const y = k == 0 ? v : k == 1 ? 1.0 : 0.0;
            L[k] = position(rr[k], y, 0);
            R[k] = position(0, y, rl[k]);
            C[k] = position(rr[k], y, rl[k]);
        }
        if (still_right) {
            R[0] = still_point;
            for (int k = 1; k < 4; ++k)
                R[k] = position(0, 0, 0);
        }
        if (bump != 0.0 && v > 0.0 && v < 1.0) {
            // sin²(πv) = (1 − cos 2πv)/2 and its derivatives.
            double const w = 2 * M_PI * v;
            double const d[4] = {(1 - cos(w)) / 2, M_PI * sin(w), 2 * M_PI * M_PI * cos(w),
                                 -4 * M_PI * M_PI * M_PI * sin(w)};
            for (int k = 0; k < 4; ++k)
                L[k] = L[k] + vector(bump * d[k], 0, 0);
        }
        fill_slice(*this, s, v, n, L, R, C, rl, rr);
    }
};

// Its restore function, registered once for the test program.
inline restore_subtype_def const plane_pair_blend_def("testplanepairblend", plane_pair_blend::restore);

class plane_cylinder_blend : public var_blend_spl_sur {
public:
    double r;

    plane_cylinder_blend(FACE *plane, FACE *cylinder, curve *def, interval const &vr, double radius)
        : var_blend_spl_sur(plane, nullptr, cylinder, nullptr, 0, def, vr, new var_rad_two_ends(radius, radius), nullptr,
                            nullptr, nullptr),
          r(radius) {}
    plane_cylinder_blend(plane_cylinder_blend const &o) = default;

    using var_blend_spl_sur::eval_springs;

    int type() const override { return 9211; }
    char const *type_name() const override { return "testplanecylinderblend"; }
    subtrans_object *copy() const override { return new plane_cylinder_blend(*this); }
    void debug(char const *, int, FILE *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }

    // The exact blend: the torus of tube radius r round the circle of radius 2 + r at height r.
    double distance_to_exact(position const &P) const {
        double const rho = sqrt(P.x() * P.x() + P.y() * P.y());
        double const a = rho - (2 + r), b = P.z() - r;
        return fabs(sqrt(a * a + b * b) - r);
    }
    position left_contact(double v) const { return position((2 + r) * cos(v), (2 + r) * sin(v), 0); }
    position right_contact(double v) const { return position(2 * cos(v), 2 * sin(v), r); }

    int set_save_slice(double v, int nderiv, v_bl_contacts *, int, int) const override {
        v_bl_contacts &s = *save_slice;
        get_slicing_plane(v, &s.plane_pt, &s.plane_norm);
        fill(s, v, nderiv);
        return 1;
    }
    void slice_derivs(int nderiv, v_bl_contacts *s) const override {
        if (s->num_derivs >= 0 && nderiv > s->num_derivs)
            fill(*s, s->v, nderiv);
    }

private:
    void fill(v_bl_contacts &s, double v, int nderiv) const {
        int const n = nderiv < 0 ? 0 : nderiv > 3 ? 3 : nderiv;
        double const rl[4] = {r, 0, 0, 0}, rr[4] = {r, 0, 0, 0};
        position L[4], R[4], C[4];
        for (int k = 0; k < 4; ++k) {
            // The k-th derivative of (cos v, sin v) is (cos, sin) at v + k·π/2.
            double const c = cos(v + k * M_PI / 2), sn = sin(v + k * M_PI / 2);
            double const h = k == 0 ? r : 0.0;
            L[k] = position((2 + r) * c, (2 + r) * sn, 0);
            R[k] = position(2 * c, 2 * sn, h);
            C[k] = position((2 + r) * c, (2 + r) * sn, h);
        }
        fill_slice(*this, s, v, n, L, R, C, rl, rr);
    }
};

// A plane pair blend on caller-made supports: a spline floor (the bilinear patch z = 0 over
// [-10, 20]^2) on the left, the plane x = 0 on the right, along the y axis with radius 1 to 2
// over [0, 8].
struct spline_floor_blend {
    spline const floor_sf{new exact_spl_sur(floor_patch())};
    plane const wall{position(0, 0, 0), unit_vector(1, 0, 0)};
    std::unique_ptr<curve> def{y_axis_line()};
    plane_pair_blend b{new blend_support_surface(floor_sf, nullptr), new blend_support_surface(wall, nullptr), *def,
                       interval(0, 8), new var_rad_two_ends(1.0, 2.0)};

    spline_floor_blend() { b.calibrate_radius(0, 8); }

    static bs3_surface floor_patch() {
        position P[4] = {{-10, -10, 0}, {-10, 20, 0}, {20, -10, 0}, {20, 20, 0}};
        double k[4] = {0, 0, 1, 1};
        return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, resabs, 4, k, 4, k, resnor);
    }
};
