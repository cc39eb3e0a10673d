#pragma once
// pipe_spl_sur: the procedural definition of a pipe, a tube swept by a circle in the normal
// planes of its spine, the angle measured from a zero-u curve. With S the spine point at v,
// T its unit tangent, Z the zero-u curve's point, M = (Z − S) − ((Z − S)·T)T, X = M/|M| and
// Y = T × X:
//
//     P(u, v) = S + |r| cos u X + r sin u Y,
//
// so a negative radius runs u the other way and turns the normal inwards. Evaluation is exact
// to the third derivative; the approximation is the B-spline library's pipe, and the saved
// form holds the defining data only, the approximation being refitted on restore. Saved id
// "pipesur".
//
// Where the zero-u curve meets the spine (M = 0) the frame is undefined and the approximation
// answers.

#include "kernel/kerngeom/splsur/tube_spl_sur.h"

// The surface cache: one cache for the spine and one for the zero-u curve.
class pipe_evaldata : public surface_evaldata {
public:
    curve_evaldata *spine_data;  // owned; may be null
    curve_evaldata *zero_data;

    pipe_evaldata(curve const *spine, curve const *zero);
    pipe_evaldata(pipe_evaldata const &) = delete;
    pipe_evaldata &operator=(pipe_evaldata const &) = delete;
    ~pipe_evaldata() override;
};

class pipe_spl_sur : public tube_spl_sur {
protected:
    curve *zero_data;  // owned: the line u = 0

    // The empty pipe of restore and split.
    pipe_spl_sur();

    // The approximation within tol about the spine, towards guide, over u_range; the zero-u
    // curve then becomes the approximation's u = 0 line, unless it is kept (a restored pipe
    // keeps the curve it read, so that it saves the same again). False when no surface was made.
    bool build(curve const &guide, interval const &u_range, double tol, bool keep_zero = false);
    // The approximation between two curves on the pipe, the first becoming the zero-u curve;
    // the boundaries' parameter curves into pc1 and pc2.
    bool build_between(curve const &b1, curve const &b2, double tol, bs2_curve &pc1, bs2_curve &pc2);
    void add_spine_discontinuities();

    // The spine foot's parameter moved by whole periods towards the approximation's v range.
    double normalise_spine_param(double t) const;
    // The upper piece of a split takes copies of the pipe's own data.
    void give_own_data(pipe_spl_sur &upper) const;

public:
    pipe_spl_sur(double radius, curve const &spine, curve const &guide, interval const &u_range);
    // The pipe between two curves on it: u from 0 on b1 (the zero-u curve) to the angle of b2,
    // the shorter way round. The parameter curves of the two boundaries are handed back (the
    // lines u = 0 and u = that angle), owned by the caller; null when nothing was made.
    pipe_spl_sur(double radius, curve const &spine, curve const &b1, curve const &b2, bs2_curve &pc1,
                 bs2_curve &pc2);
    pipe_spl_sur(pipe_spl_sur const &other);
    pipe_spl_sur &operator=(pipe_spl_sur const &) = delete;
    ~pipe_spl_sur() override;

    double pipe_radius() const { return rad_data; }
    curve const *zero_u_curve() const { return zero_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // From 103 radius, spine (an intcurve spine limited to the v range, in a copy), zero-u
    // curve and u range; before, the warning OLD_PIPE_SPLSUR and the base's data only.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    void append_v(spl_sur &other) override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    // At most three levels.
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    surface_evaldata *make_evaldata() const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    // The circle at v, its parameter the pipe's u.
    curve *u_param_line(double v, spline const &owner) const override;
    // The approximation's v line through the pipe's point at (u, v start), on owner.
    curve *v_param_line(double u, spline const &owner) const override;

    void restore_data();
    friend subtype_object *restore_pipe_spl_sur();
};

subtype_object *restore_pipe_spl_sur();
