#pragma once
// A variable-radius blend kind of the tests' own, whose slices are known in closed form: the
// ball between the planes z = 0 (left) and x = 0 (right) rolling along the y axis, concave,
// with left radius rL(v) and right radius rR(v): centre (rR, v, rL), left contact (rR, v, 0),
// right contact (0, v, rL). It counts its solves and derivative raises, and can be told to
// reach only some derivative levels or to fail above a spine parameter.

#include <math.h>

#include <memory>

#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

class closed_form_blend : public var_blend_spl_sur {
public:
    mutable int solves = 0;
    mutable int raises = 0;
    int levels = 3;
    double fail_above = 1e30;

    closed_form_blend(FACE *left, FACE *right, curve *def, interval const &vr, var_radius *lrad,
                      var_radius *rrad = nullptr, var_cross_section *xs = nullptr, curve *slicing = nullptr)
        : var_blend_spl_sur(left, nullptr, right, nullptr, 0, def, vr, lrad, rrad, xs, slicing) {}
    // The same on the surfaces themselves (no faces: for the benchmarks).
    closed_form_blend(surface const &left, surface const &right, curve const &def, interval const &vr,
                      var_radius *lrad)
        : var_blend_spl_sur(new blend_support_surface(left, nullptr), new blend_support_surface(right, nullptr), def,
                            vr, 0.0, 0.0, lrad, nullptr, nullptr, CLOSURE_OPEN, CLOSURE_OPEN) {}
    closed_form_blend(closed_form_blend const &o) = default;

    using var_blend_spl_sur::eval_springs;
    v_bl_contacts *slice() const { return save_slice; }

    int type() const override { return 9201; }
    char const *type_name() const override { return "testclosedformblend"; }
    subtrans_object *copy() const override { return new closed_form_blend(*this); }
    void debug(char const *, int, FILE *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }

    // The radius functions' values, not through the blend's cache.
    void radii(double v, double rl[4], double rr[4]) const {
        var_radius const *l = left_rad(), *r = right_rad();
        l->eval(v, &rl[0], &rl[1], &rl[2], &rl[3]);
        r->eval(v, &rr[0], &rr[1], &rr[2], &rr[3]);
    }

    int set_save_slice(double v, int nderiv, v_bl_contacts *, int, int) const override {
        ++solves;
        v_bl_contacts &s = *save_slice;
        s.num_derivs = -1;
        s.v = v;
        if (v > fail_above)
            return 0;
        double rl[4], rr[4];
        radii(v, rl, rr);
        get_slicing_plane(v, &s.plane_pt, &s.plane_norm);
        s.off_pt = position(rr[0], v, rl[0]);
        s.left_rad = rl[0];
        s.right_rad = rr[0];
        position const L(rr[0], v, 0), R(0, v, rl[0]);
        s.left_svec->overwrite(s.left_svec->sf().param(L));
        s.right_svec->overwrite(s.right_svec->sf().param(R));
        s.v_set = s.plane_set = s.left_set = s.right_set = 1;
        s.num_derivs = 0;
        slice_derivs(nderiv, save_slice);
        return 1;
    }

    void slice_derivs(int nderiv, v_bl_contacts *s) const override {
        if (s->num_derivs < 0 || nderiv < 1)
            return;
        ++raises;
        int const n = nderiv < levels ? nderiv : levels;
        if (n <= s->num_derivs)
            return;
        double rl[4], rr[4];
        radii(s->v, rl, rr);
        double *lr[3] = {&s->left_rad_v, &s->left_rad_vv, &s->left_rad_vvv};
        double *rrp[3] = {&s->right_rad_v, &s->right_rad_vv, &s->right_rad_vvv};
        vector *ld[3] = {&s->left_dv, &s->left_dvv, &s->left_dvvv};
        vector *rd[3] = {&s->right_dv, &s->right_dvv, &s->right_dvvv};
        vector *cd[3] = {&s->off_pt_dv, &s->off_pt_dvv, &s->off_pt_dvvv};
        for (int k = 1; k <= n; ++k) {
            double const y = k == 1 ? 1.0 : 0.0;
            *lr[k - 1] = rl[k];
            *rrp[k - 1] = rr[k];
            *ld[k - 1] = vector(rr[k], y, 0);
            *rd[k - 1] = vector(0, y, rl[k]);
            *cd[k - 1] = vector(rr[k], y, rl[k]);
        }
        s->num_derivs = n;
    }
};

// The two faces of the fixture; the history keeps them.
struct fixture_faces {
    FACE *left;
    FACE *right;
    fixture_faces()
        : left(new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0)),
          right(new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(1, 0, 0)), 0)) {}
};

// The y axis over [-20, 20].
inline curve *y_axis_line() {
    straight *s = new straight(position(0, 0, 0), unit_vector(0, 1, 0));
    s->limit(interval(-20, 20));
    return s;
}

// The fixture: radius 1 + v/8 over [0, 8].
inline closed_form_blend *fixture_blend(fixture_faces const &f, var_cross_section *xs = nullptr) {
    std::unique_ptr<curve> def(y_axis_line());
    return new closed_form_blend(f.left, f.right, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0), nullptr,
                                 xs);
}
