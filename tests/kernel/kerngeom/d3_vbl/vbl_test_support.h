#pragma once
// Support for the vertex-blend tests: a test-local blend that shows its set-up, coordinates,
// weights and cache and can be given an approximation and a band; builders of a few blends
// whose shape is known (a flat square, a flat triangle and pentagon, the sphere's octant, a
// five-sided blend with a collapsed side); and central differences.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace vbl_test {

using surface_test::expect_near;

class VblTest : public surface_test::SurfaceTest {};

// A blend whose inner values the tests read, and to which they give what the approximation
// maker would (an approximation and its band).
class open_vbl : public VBL_SURF {
public:
    open_vbl() = default;
    explicit open_vbl(int n) : VBL_SURF(n) {}
    open_vbl(open_vbl const &o) : VBL_SURF(o) {}
    open_vbl &operator=(open_vbl const &o) {
        VBL_SURF::operator=(o);
        return *this;
    }

    double polygon_angle() const { return angle; }
    VBL_CACHE &the_cache() const { return *cache; }
    void set_up() const { _ensure_bounds(); }
    void coords(par_pos const &p, int level) const { _ensure_coords(p, level); }
    void weights(par_pos const &p, int level) const { _ensure_bs(p, level); }
    blend_coord_type coord_type(par_pos const &p) const {
        _ensure_bounds();
        _ensure_coords(p, 2);
        return _decide_coord_type();
    }
    double s(int i) const { return _s(i); }
    double su(int i) const { return _su(i); }
    double sv(int i) const { return _sv(i); }
    double t(int i) const { return _t(i); }
    double b(int i) const { return _b(i); }
    double bu(int i) const { return _bu(i); }
    double bv(int i) const { return _bv(i); }
    double buu(int i) const { return _buu(i); }
    double buv(int i) const { return _buv(i); }
    double bvv(int i) const { return _bvv(i); }
    double S_b() const { return _S_b(); }
    par_dir l1(int k) const { return _l1(k); }
    par_dir l2(int k) const { return _l2(k); }
    par_pos uvp(int k) const { return _uvp(k); }
    par_pos corner(int k) const { return _vertex(k); }
    static void twist(double s, double t, int differs, vector const &W0, vector const &W1, int level, vector out[6]) {
        vbl_twist_term(s, t, differs, W0, W1, level, out);
    }
    int start_count(double pos_tol, double norm_tol) const { return _output_start_count(pos_tol, norm_tol); }
    void give_approximation(bs3_surface s, double band) {
        set_sur(s);
        coord_tol = band;
    }
};

// The plane z = h over [-R, R]^2 as a bilinear B-spline, x = u and y = v.
inline bs3_surface flat_approximation(double h, double R = 50.0) {
    position pts[4] = {position(-R, -R, h), position(-R, R, h), position(R, -R, h), position(R, R, h)};
    double knots[4] = {-R, -R, R, R};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 0.0, 4, knots, 4, knots, 0.0);
}

// A flat blend of straight sides with zero normals (neither end smooth, not cross curves)
// whose 3D corner k is pts[k]: side i runs from pts[i - 1] to pts[i], over [0, its length].
inline open_vbl *flat_blend(std::vector<position> const &pts) {
    int const n = (int)pts.size();
    open_vbl *s = new open_vbl(n);
    for (int i = 0; i < n; ++i) {
        position const &a = pts[(i + n - 1) % n], &b = pts[i];
        double const L = (b - a).len();
        s->set_geometry(i, straight(a, normalise(b - a)), 0.0, L, 1.0, 0);
    }
    return s;
}

// The unit square in z = 0, 3D corner k at ((u, v) of corner k + (1, 1)) / 2.
inline open_vbl *flat_square() {
    return flat_blend({position(1, 1, 0), position(0, 1, 0), position(0, 0, 0), position(1, 0, 0)});
}

// A flat regular polygon of n straight sides whose 3D corners are its parameter corners.
inline open_vbl *flat_polygon(int n) {
    std::vector<position> pts;
    double const a = PI / n;
    for (int k = 0; k < n; ++k)
        pts.push_back(position(cos((2 * k + 1) * a) / cos(a), sin((2 * k + 1) * a) / cos(a), 0));
    return flat_blend(pts);
}

// The quarter great circle of the unit sphere in the plane of normal nrm from a to b.
inline ellipse quarter_circle(position const &a, unit_vector const &nrm) {
    return ellipse(position(0, 0, 0), nrm, a - position(0, 0, 0), 1.0);
}

// The three-sided blend over the quarter great circles bounding the octant x, y, z >= 0 of the
// unit sphere, smooth at both ends: side 0 from (0, 0, 1) to (1, 0, 0), side 1 from (1, 0, 0)
// to (0, 1, 0), side 2 from (0, 1, 0) to (0, 0, 1). With pipe set, side 1 is a pipe side on the
// unit cylinder about z (whose tangent plane along the equator is the sphere's).
inline open_vbl *octant(bool pipe = false, vector const &side1_twist0 = vector(0, 0, 0)) {
    open_vbl *s = new open_vbl(3);
    // Each circle starts on its major axis and turns towards normal × major.
    s->set_geometry(0, quarter_circle(position(0, 0, 1), unit_vector(0, 1, 0)), 0.0, HALF_PI, 1.0, 0, 1, 1);
    ellipse const eq = quarter_circle(position(1, 0, 0), unit_vector(0, 0, 1));
    if (pipe) {
        cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
        double achieved = 0.0;
        bs2_curve line = bs2_curve_make_line(par_pos(0.0, 0.0), par_pos(0.0, HALF_PI), 0.0, achieved);
        pcurve pc(line, 0.0, cyl);
        s->set_geometry(1, eq, 0.0, HALF_PI, pc, 1.0, 0, 1, 1);
    } else if (side1_twist0.len() > 0.0) {
        s->set_geometry(1, eq, 0.0, HALF_PI, side1_twist0, vector(0, 0, 0), 1.0, 0, 1, 1);
    } else {
        s->set_geometry(1, eq, 0.0, HALF_PI, 1.0, 0, 1, 1);
    }
    s->set_geometry(2, quarter_circle(position(0, 1, 0), unit_vector(1, 0, 0)), 0.0, HALF_PI, 1.0, 0, 1, 1);
    return s;
}

// The octant with side 1 as a cross curve on the unit cylinder about z (a pcurve side, so its
// cross field follows the support's normal), smooth at both ends.
inline open_vbl *octant_cross_pcurve(double fullness = 1.0) {
    open_vbl *s = octant();
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
    double achieved = 0.0;
    pcurve pc(bs2_curve_make_line(par_pos(0.0, 0.0), par_pos(0.0, HALF_PI), 0.0, achieved), 0.0, cyl);
    s->set_geometry(1, pc, 1, NULL_REF, fullness, 1, 1);
    return s;
}

// The flat square with side 1 a cross curve of constant cross direction (0.2, -1, 0.5).
inline open_vbl *square_cross_plane() {
    open_vbl *s = flat_square();
    position const a(1, 1, 0), b(0, 1, 0);
    s->set_geometry(1, straight(a, normalise(b - a)), 0.0, 1.0, 0.8, 1, unit_vector(0.2, -1, 0.5));
    return s;
}

// A five-sided blend: two quarter circles of the unit sphere, two straight sides and a side
// collapsed to the pole (0, 0, 1) whose normal turns from normal0 to normal1. Every normal is
// perpendicular to its own side and to the side it meets at a smooth end, so the blend keeps to
// every side: side 2 leaves B in the sphere's tangent plane y = 1, side 3's normal is the one
// nearest to z, normal0 is side 3's normal and normal1 the sphere's at the pole.
inline open_vbl *five_sided() {
    open_vbl *s = new open_vbl(5);
    position const N(0, 0, 1), A(1, 0, 0), B(0, 1, 0), C(-0.6, 1.0, 0.2);
    // side 0: pole to A along the meridian y = 0.
    s->set_geometry(0, quarter_circle(N, unit_vector(0, 1, 0)), 0.0, HALF_PI, 1.0, 0, 1, 1);
    // side 1: A to B along the equator.
    s->set_geometry(1, quarter_circle(A, unit_vector(0, 0, 1)), 0.0, HALF_PI, 1.0, 0, 1, 1);
    // side 2: B to C, straight, in the plane y = 1.
    s->set_geometry(2, straight(B, normalise(C - B)), unit_vector(0, 1, 0), 0.0, (C - B).len(), 1.0, 0, 0, 0);
    // side 3: C to the pole, straight.
    s->set_geometry(3, straight(C, normalise(N - C)), unit_vector(-6, 10, 17), 0.0, (N - C).len(), 1.0, 0, 0, 0);
    // side 4: collapsed at the pole.
    s->set_geometry(4, N, unit_vector(-6, 10, 17), unit_vector(0, 0, 1), 1.0, 0, 1, 1);
    return s;
}

// The same five sides as first drawn, with three smooth ends whose normals are not
// perpendicular to the side they meet: side 1's normal (0, 1, 0) at B against side 2's tangent
// C - B, normal0 against side 3's tangent at the pole and normal1 against side 0's.
inline open_vbl *five_sided_mismatched() {
    open_vbl *s = new open_vbl(5);
    position const N(0, 0, 1), A(1, 0, 0), B(0, 1, 0), C(-0.6, 0.7, 0.2);
    s->set_geometry(0, quarter_circle(N, unit_vector(0, 1, 0)), 0.0, HALF_PI, 1.0, 0, 1, 1);
    s->set_geometry(1, quarter_circle(A, unit_vector(0, 0, 1)), 0.0, HALF_PI, 1.0, 0, 1, 1);
    s->set_geometry(2, straight(B, normalise(C - B)), unit_vector(0, 0, 1), 0.0, (C - B).len(), 1.0, 0, 0, 0);
    s->set_geometry(3, straight(C, normalise(N - C)), unit_vector(-1, 0, 1), 0.0, (N - C).len(), 1.0, 0, 0, 0);
    s->set_geometry(4, N, unit_vector(-1, 0.2, 1), unit_vector(0.3, 0, 1), 1.0, 0, 1, 1);
    return s;
}

// The curved blends by name, for tables of cases: the octant and both five-sided blends.
struct named_blend {
    char const *name;
    open_vbl *(*make)();
};
inline std::vector<named_blend> curved_blends() {
    return {{"octant", [] { return octant(); }},
            {"five sides", [] { return five_sided(); }},
            {"five sides, mismatched", [] { return five_sided_mismatched(); }}};
}

// A procedural definition that is not an exact spline: the graph z = 0.1 (u² - v²) over
// [-2, 2]², evaluated in closed form.
class saddle_def : public spl_sur {
public:
    int type() const override { return 9101; }
    char const *type_name() const override { return "testsaddle"; }
    subtrans_object *copy() const override { return new saddle_def(*this); }
    void debug(char const *, int, FILE *) const override {}
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = this, pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = this, pieces[1] = nullptr; }
    par_pos param(position const &P, par_pos const & = NULL_REF) const override { return par_pos(P.x(), P.y()); }
    par_box param_range(box const & = NULL_REF) const override { return par_box(interval(-2, 2), interval(-2, 2)); }
    interval param_range_u(box const & = NULL_REF) const override { return interval(-2, 2); }
    interval param_range_v(box const & = NULL_REF) const override { return interval(-2, 2); }
    void eval(par_pos const &uv, position &P, vector *d1 = nullptr, vector *d2 = nullptr) const override {
        double const u = uv.u, v = uv.v;
        if (!is_null_ref(P))
            P = position(u, v, 0.1 * (u * u - v * v));
        if (d1) {
            d1[0] = vector(1, 0, 0.2 * u);
            d1[1] = vector(0, 1, -0.2 * v);
        }
        if (d2) {
            d2[0] = vector(0, 0, 0.2);
            d2[1] = vector(0, 0, 0);
            d2[2] = vector(0, 0, -0.2);
        }
    }
};

// Positions as vectors from the origin.
inline vector vec(position const &p) { return p - position(0, 0, 0); }

inline double dist(vector const &a, vector const &b) { return (a - b).len(); }

}  // namespace vbl_test
