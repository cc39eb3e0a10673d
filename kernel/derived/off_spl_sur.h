#pragma once
// off_spl_sur: the procedural definition of the surface at a constant signed distance from
// another surface, its progenitor, along the progenitor's unit normal. It shares the
// progenitor's parameterisation: the point at (u, v) is P + d N / |N| with N = Pu × Pv (d
// negated when the progenitor is left-handed). It owns a copy of the progenitor; evaluation is
// exact from the progenitor's derivatives, and the spl_sur part holds an offset of a B-spline
// of the progenitor over the parameter box. Saved id "offsur".

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/par_box.h"

class surface;
class extension_info;

class off_spl_sur : public spl_sur {
    surface *progenitor;  // owned copy; null only in an empty object
    double offset_distance;
    par_box param_box;    // where the approximation was made
    int reversed;         // the given spline was reversed: the approximation offsets by -d
    int reflected;        // toggled by every reflecting transform

    // The extender of crossings grows the progenitor and makes the approximation again.
    friend class off_spl_sur_extender;
    friend par_box off_spl_sur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &);
    friend subtype_object *restore_off_spl_sur();

    // No progenitor, distance 0, the point box (0, 0), flags 0.
    off_spl_sur();
    off_spl_sur(off_spl_sur const &other);

    // A new offset of a B-spline of s over box by d (-d when reversed); fit gets its tolerance,
    // the B-spline's plus resfit. Reads no field.
    static bs3_surface make_approx(surface const &s, int reversed, double distance, par_box const &box, double &fit);
    // The distance along the unit normal of the progenitor's own handedness.
    double signed_distance() const;
    void split_dir(int in_u, double a, spl_sur *pieces[2]);
    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // Offsets progenitor by distance over box (NULL_REF or null: its whole range). An
    // "offsur-spline" is unwrapped once: its progenitor, the sum of the distances, its box.
    off_spl_sur(surface const &progenitor, double distance, par_box const *box);
    // The same with a copy of approx as the approximation and fit as its tolerance.
    off_spl_sur(surface const &progenitor, double distance, bs3_surface approx, double fit, par_box const *box);
    off_spl_sur &operator=(off_spl_sur const &) = delete;
    ~off_spl_sur() override;

    surface const *get_progenitor() const { return progenitor; }
    double get_offset_distance() const { return offset_distance; }
    par_box const &get_param_box() const { return param_box; }
    int is_reversed() const { return reversed; }
    int is_reflected() const { return reflected; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    // Type names, progenitors, distances and reflected flags; neither reversed nor the box.
    int operator==(subtype_object const &other) const override;
    // From 103 the progenitor, distance, box and flags; below, the approximation's spl_sur data.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;

    surf_normcone normal_cone(par_box const &range = NULL_REF, int approx_ok = 0) const override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    void append_u(spl_sur &other) override;
    void append_v(spl_sur &other) override;
    unit_vector point_normal(position const &P, par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // The foot on the progenitor: the two surfaces share their parameters.
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    // Where the progenitor's normal is undefined, the approximation's values.
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    unit_vector eval_outdir(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    // At most 4 levels; -1 (no derivative written) where the progenitor's normal is undefined.
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    int left_handed_uv() const override;
    curve *u_param_line(double v, spline const &owner) const override;
    curve *v_param_line(double u, spline const &owner) const override;
    int test_point_tol(position const &P, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;

    void restore_data();
};

subtype_object *restore_off_spl_sur();
// Called by the kernel's initialisation so that the registration is linked in.
void off_spl_sur_anchor();
