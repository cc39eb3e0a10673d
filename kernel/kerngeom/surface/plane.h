#pragma once
// plane: the unbounded flat surface through root_point with the unit normal `normal`, type 1,
// saved name "plane". Its parameterisation is linear:
//   P(u, v) = root_point + u U + v V,
// U = u_axis() (the stored u_deriv less its normal part, so its length scales both
// parameters), V = N × U, or U × N when reverse_v is set. Every derivative of order two or
// more is null.

#include "kernel/kerngeom/surface/surface.h"

class plane : public surface {
public:
    position root_point;
    unit_vector normal;
    vector u_deriv;
    int reverse_v;

    // The origin, the null normal and u direction: undefined.
    plane();
    // A unit u direction along y × N (x × N when N is nearly along y), unless the normal is null.
    plane(position const &root, unit_vector const &norm);
    plane(plane const &other);
    plane &operator=(plane const &other);
    ~plane() override;

    // U: computed afresh at every use. A null normal with no usable u_deriv raises
    // ZERO_PLANE_NORM.
    vector u_axis() const;
    // V, as long as U and perpendicular to it.
    vector v_axis() const;

    using surface::bound;
    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;

    surface *make_copy() const override;
    bool operator==(surface const &other) const override;
    // A shearing transform raises SHEAR_UNIT with the root point already moved.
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
    void point_perp(position const &p, position &foot, unit_vector &norm, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // The guess and the subset range are not used.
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
    int planar(position &root, unit_vector &norm) const override;
    par_box param_range(box const &b = NULL_REF) const override;
    interval param_range_u(box const &b = NULL_REF) const override;
    interval param_range_v(box const &b = NULL_REF) const override;
    int left_handed_uv() const override;
    // A straight whose parameter equals the surface parameter that varies along it.
    curve *u_param_line(double v) const override;
    curve *v_param_line(double u) const override;
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    int type() const override;
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    // A negated copy.
    plane operator-() const;
    void save_data() const;
    void restore_data();
};

plane operator*(plane const &p, transf const &t);

// The registered restore function of "plane" (type 1).
surface *restore_plane();
