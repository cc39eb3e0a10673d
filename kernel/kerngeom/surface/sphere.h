#pragma once
// sphere: the points at distance |radius| from centre, type 3, saved name "sphere". A negative
// radius is a hollow sphere (normals towards the centre), a zero radius undefined.
//
// With X = uv_origin, Z = pole_dir, Y = Z × X (negated when reverse_v is set) and
// e(v) = cos v X + sin v Y:
//   P(u, v) = centre + |radius| (cos u e(v) + sin u Z),
// u the latitude in [-π/2, π/2], v the longitude from X. The subset range is kept and saved
// but the sphere's own ranges, periodicity and parameters ignore it.

#include "kernel/kerngeom/surface/surface.h"

class sphere : public surface {
public:
    position centre;
    double radius;
    unit_vector uv_origin;
    unit_vector pole_dir;
    int reverse_v;

    // Centre at the origin, radius 0, X the x axis, Z the z axis: undefined.
    sphere();
    sphere(position const &c, double r);
    sphere(sphere const &other);
    sphere &operator=(sphere const &other);
    ~sphere() override;

    int hollow() const { return radius < 0.0; }

    using surface::bound;
    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;

    surface *make_copy() const override;
    bool operator==(surface const &other) const override;
    // A shearing transform raises SHEAR_SPHERE and leaves the sphere unchanged.
    surface &operator*=(transf const &t) override;
    surface &negate() override;
    int undef() const override;
    box bound(box const &b, transf const &t = NULL_REF) const override;
    box bound(par_box const &r, transf const &t = NULL_REF) const override;
    surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const override;
    unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    double point_cross(position const &p, unit_vector const &dir, par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // u in [-π/2, π/2], v in (-π, π]; at a pole v is the guess's, or -π.
    par_pos param(position const &p, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    int evaluate(par_pos const &uv, position &pos, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &r = NULL_REF) const override;
    int periodic_v() const override;
    int closed_v() const override;
    double param_period_v() const override;
    par_box param_range(box const &b = NULL_REF) const override;
    interval param_range_u(box const &b = NULL_REF) const override;
    interval param_range_v(box const &b = NULL_REF) const override;
    int singular_u(double u) const override;
    int left_handed_uv() const override;
    // The meridian at v, an ellipse whose parameter is u.
    curve *u_param_line(double v) const override;
    // The parallel at u, an ellipse whose parameter is v; null at a pole.
    curve *v_param_line(double u) const override;
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    // A negated copy.
    sphere operator-() const;
    void save_data() const;
    void restore_data();
};

sphere operator*(sphere const &s, transf const &t);

// The registered restore function of "sphere" (type 3).
surface *restore_sphere();
