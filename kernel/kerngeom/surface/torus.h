#pragma once
// torus: the surface swept by a circle of radius |minor_radius| (the tube) whose centre runs
// round a circle of radius major_radius (the spine) about the axis `normal`; type 4, saved name
// "torus". The ring (doughnut) and the forms whose tube reaches or crosses the axis (vortex,
// apple, lemon) are all held; a negative minor radius is a hollow torus, whose normals face
// the spine.
//
// With X = origin_dir(), N = normal, Y = N × X (negated when reverse_v is set), s = |r|:
//   P(u, v) = centre + (R + s cos u)(cos v X + sin v Y) + s sin u N,
// u round the tube from the outer equator (π/2 at the top, on the side of N), v round the
// axis from X. The natural u range is [-A, A], A the apex angle (π for a doughnut).

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/option/option.h"

class torus : public surface {
public:
    position centre;
    unit_vector normal;
    double major_radius;
    double minor_radius;
    unit_vector uv_origin;
    int reverse_v;

    // Centre at the origin, null normal and uv origin, both radii 0: undefined.
    torus();
    // The uv origin from origin_dir() when the normal is not null.
    torus(position const &c, unit_vector const &n, double major, double minor);
    torus(torus const &other);
    torus &operator=(torus const &other);
    ~torus() override;

    // Forms, computed from the radii at each call.
    int hollow() const { return minor_radius < 0.0; }
    int doughnut() const { return major_radius >= fabs(minor_radius) + resabs; }
    int degenerate() const { return !doughnut(); }
    int vortex() const { return fabs(major_radius - fabs(minor_radius)) < resabs; }
    int apple() const { return major_radius > 0.0 && major_radius <= fabs(minor_radius) - resabs; }
    int lemon() const { return major_radius <= 0.0; }

    // The distance along the axis from the centre to each apex (small but not 0 for a vortex).
    double apex_dist() const;
    // The apex angle: u runs over [-A, A].
    double apex_angle() const;
    // The usable uv origin: uv_origin less its part along the normal, or y × N, or x × N;
    // ZERO_TORUS_NORM when nothing is left.
    unit_vector origin_dir() const;

    using surface::bound;
    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;

    surface *make_copy() const override;
    bool operator==(surface const &other) const override;
    // A shearing transform raises SHEAR_TORUS and leaves the torus unchanged.
    surface &operator*=(transf const &t) override;
    surface &negate() override;
    int undef() const override;
    // The empty box when the box misses the torus.
    box bound(box const &b, transf const &t = NULL_REF) const override;
    box bound(par_box const &r, transf const &t = NULL_REF) const override;
    surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const override;
    unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const override;
    unit_vector point_outdir(position const &p, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &p, position &foot, unit_vector &normal_out, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // u and v in (-π, π], moved by whole turns into a subset range.
    par_pos param(position const &p, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    int evaluate(par_pos const &uv, position &pos, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &r = NULL_REF) const override;
    int periodic_u() const override;
    int periodic_v() const override;
    int closed_u() const override;
    int closed_v() const override;
    double param_period_u() const override;
    double param_period_v() const override;
    // Cut down to a finite box when "torus_param_range" is on.
    par_box param_range(box const &b = NULL_REF) const override;
    interval param_range_u(box const &b = NULL_REF) const override;
    interval param_range_v(box const &b = NULL_REF) const override;
    int singular_u(double u) const override;
    int left_handed_uv() const override;
    // The tube circle at v, an ellipse whose parameter is u.
    curve *u_param_line(double v) const override;
    // The circle round the axis at u, an ellipse whose parameter is v; null at an apex.
    curve *v_param_line(double u) const override;
    // The parameters, when asked, are those of the foot.
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    // A negated copy.
    torus operator-() const;
    void save_data() const;
    void restore_data();

    // The evaluation frame: X = origin_dir(), Y = N × X (negated when reverse_v is set). Kept
    // with the normal, uv origin and sense it was made from and remade when any of them no
    // longer matches (they are public data, so any writer may change them).
    void eval_frame(vector &X, vector &Y) const;

private:
    void make_frame() const;
    // Remakes the kept frame when it is stale (inline in the evaluators).
    void check_frame() const;
    // Plain data, so the torus still moves as bytes.
    mutable double frame_key_[7];
    mutable double frame_x_[3];
    mutable double frame_y_[3];
    mutable int frame_valid_;
};

torus operator*(torus const &t, transf const &tr);

// The registered restore function of "torus" (type 4).
surface *restore_torus();

// "torus_param_range" (default on): parameter ranges are cut down to a box.
extern option_header torus_param_range_option;
