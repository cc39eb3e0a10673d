#pragma once
// sweep_spl_sur: a planar profile (the shape, parameter u) carried along a path (parameter v).
// The frame at v has rows R (the rail law's value, not normalised), T x R and the unit path
// tangent T; the shape, drafted within its plane by the draft law, is placed in it through its
// coordinates in the start frame. The scale law is carried, saved and compared only. Made
// outside the system; inside only by restore, copy and the splits. Saved id "sweepsur".

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs_handles.h"

class curve;
class extension_info;
class law;
class option_header;
class sweep_spl_sur;

// The option "sweep_selfint" (integer, 0): 1 while the approximation samples its grid.
extern option_header sweep_selfint_option;

// The approximation of the sweep on the grid of its shape and path values, over the given
// ranges when both are given, else over the sweep's own; the caller owns it. fit receives
// 10 x resfit.
bs3_surface make_sweep_approx(sweep_spl_sur const &sur, double &fit, interval *u_range = nullptr,
                              interval *v_range = nullptr);

// Links the sweep surface's object, and so its registrations, into every program.
void sweep_spl_sur_anchor();

class sweep_spl_sur : public spl_sur {
    friend bs3_surface make_sweep_approx(sweep_spl_sur const &, double &, interval *, interval *);
    friend subtype_object *restore_sweep_spl_sur();
    // The extender of crossings extends the curves and makes the approximation again.
    friend par_box sweep_spl_sur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &);

    int norm_flag;
    curve *path;
    bs3_curve path_bs3;
    curve *shape;
    bs3_curve shape_bs3;
    law *rail_law;
    matrix local_frame;
    matrix local_frame_t;
    position path_start;
    int sweep_norm;
    unit_vector shape_nor;
    law *draft_law;
    law *scale_law;
    interval u_range;
    interval v_range;

    sweep_spl_sur();
    // Deletes the curves and B-spline curves and gives back the laws' uses.
    void release_data();
    // Everything of other but the spl_sur part, the laws shared.
    void copy_sweep_data(sweep_spl_sur const &other);
    // The start frame from the rail law and path at vs.
    void set_frame(int check_rail);
    // Whether the sheet folds over itself (its normal turns over between grid neighbours).
    bool folded() const;
    void debug_data(char const *leader, int brief, FILE *fp) const;
    // The draft, scale and rail tests of the approximation and of old saves.
    bool plain_laws() const;
    // The parameters from the projection on the path and then, in the start plane, on the
    // shape; direct: guided by the B-spline curves (and the guess), with period margins.
    par_pos project_on_curves(position const &P, par_pos const &guess, bool direct) const;

public:
    // The laws stay the caller's: the surface holds their simplified forms. The B-spline
    // curves, when given, are copied; shape_nor may be NULL_REF. On a minimum-rotation
    // rail, a sheet that folds over itself (the shape reaching past the path's centre of
    // curvature) raises the sweep module's SELF_INTER.
    sweep_spl_sur(curve const &shape, curve const &path, law *rail, law *draft, law *scale,
                  interval const &u_range, interval const &v_range, int sweep_norm, bs3_curve_def *shape_bs3,
                  bs3_curve_def *path_bs3, unit_vector const &shape_nor = NULL_REF);
    sweep_spl_sur(sweep_spl_sur const &) = delete;
    sweep_spl_sur &operator=(sweep_spl_sur const &) = delete;
    ~sweep_spl_sur() override;

    void restore_data();

    curve const *get_shape() const { return shape; }
    curve const *get_path() const { return path; }
    law *get_rail_law() const { return rail_law; }
    law *get_draft_law() const { return draft_law; }
    law *get_scale_law() const { return scale_law; }
    int get_sweep_norm() const { return sweep_norm; }
    unit_vector const &get_shape_nor() const { return shape_nor; }
    position const &get_path_start() const { return path_start; }
    matrix const &get_local_frame() const { return local_frame; }
    interval const &get_u_range() const { return u_range; }
    interval const &get_v_range() const { return v_range; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    unit_vector point_normal(position const &P, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    curve *u_param_line(double v, spline const &owner) const override;
    curve *v_param_line(double u, spline const &owner) const override;
    int test_point_tol(position const &P, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
};

subtype_object *restore_sweep_spl_sur();
