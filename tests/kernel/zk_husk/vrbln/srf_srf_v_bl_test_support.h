#pragma once
// Blends of the surface-surface kind for the tests: the two-plane blend (z = 0 left, x = 0
// right, spine the y axis over [0, 8], radius 1 + v/8), the plane-cylinder blend (z = 0 and
// the outside of x^2 + y^2 = 4, spine the circle of radius 2), a plane and a torus, and two
// exact spline supports.

#include <math.h>

#include <memory>
#include <string>

#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/zk_husk/vrbln/srf_srf_v_bl_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

namespace srf_srf_test {

// What obri_printf writes while f runs.
struct obri_capture : output_callback {
    std::string *text;
    explicit obri_capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};
template <class F>
std::string printed_by_obri(F f) {
    std::string out;
    add_obri_output_cb(new obri_capture(&out));
    f();
    get_output_callback_list().clear();
    return out;
}

// The save slice of a blend (the kinds' only mutable state).
inline v_bl_contacts *slice_of(var_blend_spl_sur const &b) { return const_cast<v_bl_contacts *>(b.saved_slice()); }

inline FACE *face_on(SURFACE *s, int sense = 0) { return new FACE(nullptr, nullptr, s, sense); }

inline curve *limited_straight(position const &p, vector const &d, double t0, double t1) {
    straight *s = new straight(p, normalise(d), d.len());
    s->limit(interval(t0, t1));
    return s;
}

inline curve *circle_of_radius(double r) {
    return new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0);
}

// The faces of the fixtures, made inside an operation; the history keeps them.
struct blend_faces {
    FACE *floor;     // z = 0, normal +z
    FACE *wall;      // x = 0, normal +x
    FACE *cylinder;  // x^2 + y^2 = 4, normal outwards
    FACE *torus;     // centre (0, 0, 1), major 3, minor 1, normal outwards
    blend_faces()
        : floor(face_on(new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)))),
          wall(face_on(new PLANE(position(0, 0, 0), unit_vector(1, 0, 0)))),
          cylinder(face_on(new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0))),
          torus(face_on(new TORUS(position(0, 0, 1), unit_vector(0, 0, 1), 3.0, 1.0))) {}
};

// Radius a at the start of the range, b at its end.
inline std::unique_ptr<srf_srf_v_bl_spl_sur> make_blend(FACE *left, FACE *right, curve *def, interval const &vr,
                                                        var_radius *lrad, var_radius *rrad = nullptr, int convex = 0,
                                                        curve *slicing = nullptr) {
    std::unique_ptr<curve> owned(def);
    std::unique_ptr<srf_srf_v_bl_spl_sur> b(
        new srf_srf_v_bl_spl_sur(left, right, convex, owned.get(), vr, lrad, rrad, nullptr, slicing));
    if (lrad->explicit_var_radius())
        b->calibrate_radius(vr.start_pt(), vr.end_pt());
    return b;
}

inline curve *spine_y() { return limited_straight(position(0, 0, 0), vector(0, 1, 0), -20, 20); }

inline std::unique_ptr<srf_srf_v_bl_spl_sur> two_plane_blend(blend_faces const &f, int convex = 0,
                                                             curve *slicing = nullptr) {
    return make_blend(f.floor, f.wall, spine_y(), interval(0, 8), new var_rad_two_ends(1.0, 2.0), nullptr, convex,
                      slicing);
}

// Radius 0.5 + v/(2 pi) over [v0, v1] of the circle's angle.
inline std::unique_ptr<srf_srf_v_bl_spl_sur> plane_cylinder_blend(blend_faces const &f, double v0, double v1,
                                                                  curve *slicing = nullptr) {
    double const k = 1.0 / (2.0 * M_PI);
    return make_blend(f.floor, f.cylinder, circle_of_radius(2.0), interval(v0, v1),
                      new var_rad_two_ends(0.5 + k * v0, 0.5 + k * v1), nullptr, 0, slicing);
}

inline double plane_cylinder_radius(double v) { return 0.5 + v / (2.0 * M_PI); }

}  // namespace srf_srf_test
