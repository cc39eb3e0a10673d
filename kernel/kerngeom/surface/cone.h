#pragma once
// cone: the surface of the lines (generators) joining an apex to the points of a base ellipse,
// type 2, saved name "cone". A zero sine gives an elliptical or circular cylinder, a zero
// cosine a flat annulus; a negative cosine a hollow cone, whose normals face the axis.
//
// With the effective sine s and cosine k (both negated for a hollow cone, then s and the
// length of the major axis negated when reverse_u is set), the base centre O, axis A, major
// axis M and minor axis N2 = ratio · (A × M):
//   P(u, v) = O + (1 + s u)(cos v M + sin v N2) + (k L' u) A.
// u = 0 is the base ellipse, u = -1/s the apex; v is the angle about the axis from M.

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/surface.h"

class cone : public surface {
public:
    ellipse base;  // its own subset range and parameter offset are not used
    double sine_angle;
    double cosine_angle;
    int reverse_u;

    // Default base ellipse, sine and cosine 0: undefined.
    cone();
    cone(ellipse const &base_ellipse, double sine, double cosine);
    cone(position const &centre, unit_vector const &normal, vector const &major_axis, double ratio, double sine,
         double cosine);
    cone(cone const &other);
    cone &operator=(cone const &other);
    ~cone() override;

    // Form predicates.
    int circular() const { return base.radius_ratio == 1.0; }
    int cylinder() const { return fabs(sine_angle) < resnor; }
    int expanding() const { return (sine_angle >= 0.0) == (cosine_angle >= 0.0); }
    int contracting() const { return (sine_angle >= 0.0) != (cosine_angle >= 0.0); }
    int hollow() const { return cosine_angle < 0.0; }
    int positive() const { return sine_angle < 0.0; }
    int shallow() const { return fabs(cosine_angle) < 0.1; }
    int flat() const { return fabs(cosine_angle) < resnor; }

    using surface::bound;
    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;

    surface *make_copy() const override;
    bool operator==(surface const &other) const override;
    // A reflection negates the sine and toggles reverse_u, so every point keeps its parameters.
    // A shear raises SHEAR_UNIT from the base ellipse's normal.
    surface &operator*=(transf const &t) override;
    surface &negate() override;
    int undef() const override;
    box bound(box const &b, transf const &t = NULL_REF) const override;
    // The rectangle may be half-infinite in u (the natural range): the sides it reaches grow
    // without bound. A null rectangle gives the default box.
    box bound(par_box const &r, transf const &t = NULL_REF) const override;
    surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const override;
    unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const override;
    unit_vector point_outdir(position const &p, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    // Closed form on circular cones and cylinders; on an elliptical cone an iteration of at
    // most a bounded number of passes, the last foot standing when it has not converged.
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // v in (-π, π]; the subset range is not consulted.
    par_pos param(position const &p, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const override;
    unit_vector eval_outdir(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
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
    // A straight whose parameter is u.
    curve *u_param_line(double v) const override;
    // An ellipse whose parameter is v; null at the apex.
    curve *v_param_line(double u) const override;
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    // A negated copy.
    cone operator-() const;
    void save_data() const;
    void restore_data();
};

cone operator*(cone const &c, transf const &t);

// The registered restore function of "cone" (type 2).
surface *restore_cone();
