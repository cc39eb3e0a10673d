#pragma once
// rot_spl_sur: the procedural definition of a surface of revolution, a profile curve turned
// about an axis through a range of angles. With Q(u) the profile point, R the axis root, A the
// unit axis, w = Q − R, a = (w·A)A and g = w − a:
//
//     P(u, v) = R + a + cos v · g + sin v · (A × g).
//
// Evaluation is exact to every order the profile gives; boxes and normal cones are found from
// the profile and the axis, not from the approximation. The approximation revolves a fit of
// the profile, so its v is the angle only at its knots: exact and approximate points of one
// (u, v) lie on the same surface but need not coincide. The saved form holds the defining data
// and the approximation is rebuilt on restore. Saved id "rotsur".
//
// ROT_CUR_FCTN measures, along a profile, how far the surface normal turns from a direction M;
// the normal cone searches its maximum.

#include "kernel/bounded/curve_function.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"

class straight;

// The surface cache: the profile's own cache.
class rot_evaldata : public surface_evaldata {
public:
    curve_evaldata *profile_data;  // owned; may be null

    explicit rot_evaldata(curve const *profile);
    rot_evaldata(rot_evaldata const &) = delete;
    rot_evaldata &operator=(rot_evaldata const &) = delete;
    ~rot_evaldata() override;
};

class rot_spl_sur : public spl_sur {
protected:
    curve *profile_data;    // owned
    position root_data;
    unit_vector axis_data;
    interval u_range_data;  // of the profile's parameter
    interval v_range_data;  // of angles

    // The empty surface of restore and split.
    rot_spl_sur();

    void add_profile_discontinuities();
    // The profile's fit revolved; the fit tolerance in fitol (resabs for an exact fit). Null
    // when the profile or a range is missing, or a fit fails.
    static bs3_surface make_approx(curve const &profile, straight const &axis, interval const &u_range,
                                   interval const &v_range, double &fitol);
    void rebuild();
    // The upper piece of a split takes copies of the profile and the axis.
    void give_own_data(rot_spl_sur &upper) const;

    // The radial part of w and its turn by v.
    vector radial(vector const &w) const { return w - (w % axis_data) * axis_data; }

    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // Copies the profile. Without u_range (NULL_REF) the profile's range, SWEEP_UNBOUNDED when
    // that is unbounded; without v_range a full turn.
    rot_spl_sur(curve const &profile, position const &root, unit_vector const &axis,
                interval const &u_range = NULL_REF, interval const &v_range = NULL_REF);
    rot_spl_sur(rot_spl_sur const &other);
    // Copies every field, the profile as a copy of its own (never the other's).
    rot_spl_sur &operator=(rot_spl_sur const &other);
    ~rot_spl_sur() override;

    curve const *profile() const { return profile_data; }
    position const &root() const { return root_data; }
    unit_vector const &axis() const { return axis_data; }
    interval const &u_range() const { return u_range_data; }
    interval const &v_range() const { return v_range_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // From 103 the profile, the axis and the two ranges; before, the approximation as an exact
    // spline (with the warning OLD_ROT_SPLSUR when the fit is inexact).
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    // Each corner of the profile's box turned through the angles.
    box bound(par_box const &range = NULL_REF) const override;
    surf_normcone normal_cone(par_box const &range = NULL_REF, int approx_ok = 0) const override;
    // Move the ranges only: exact for whole turns, the only shifts subset and split make.
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    void append_u(spl_sur &other) override;
    void append_v(spl_sur &other) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    surface_evaldata *make_evaldata() const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    // The profile turned by v.
    curve *u_param_line(double v, spline const &owner) const override;
    // The circle at u, its parameter the angle; null where the profile meets the axis.
    curve *v_param_line(double u, spline const &owner) const override;

    void restore_data();
    friend subtype_object *restore_rot_spl_sur();
};

subtype_object *restore_rot_spl_sur();

// The function −M·F along a profile, F the unit normal of the surface of revolution about the
// axis (root, A) at the curve point, with two derivatives; null values where the normal is
// undefined.
class ROT_CUR_FCTN : public CURVE_FUNCTION {
    position root_data;
    unit_vector M_data;
    unit_vector A_data;

public:
    ROT_CUR_FCTN(BOUNDED_CURVE *bc, position const &root, unit_vector const &M, unit_vector const &A);
    ROT_CUR_FCTN(ROT_CUR_FCTN const &other);
    ROT_CUR_FCTN &operator=(ROT_CUR_FCTN const &other);
    ~ROT_CUR_FCTN() override;

    position const &root() const { return root_data; }
    unit_vector const &M() const { return M_data; }
    unit_vector const &A() const { return A_data; }

    CURVE_FVAL *curve_fval(CVEC &P) override;
};
