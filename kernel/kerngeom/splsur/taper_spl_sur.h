#pragma once
// taper_spl_sur: the base of the taper definitions, ruled sheets grown out of a curve lying on
// another surface: P(u, v) = Q(u) + v·R(u), Q the defining curve (its parameter is the taper's
// u) and R the ruling vector of the kind, built from the defining surface's unit normal at the
// curve point and, for most kinds, a draft direction and a draft angle. Every kind is linear
// in v, so v = 0 is the defining curve itself.
//
// The base holds the defining surface and curve (owned copies), an optional parameter curve
// (only a starting guess for locating the curve point on the surface; never saved), the u and
// v ranges and the closure in u. It builds the ruled B-spline approximation, splits, saves and
// restores the shared data and gives the kinds the evaluation frame: the curve point, its
// place on the surface, the normal and the derivatives the kinds' formulas need.
//
// edge_tpr_spl_sur adds a draft direction; it is never saved on its own.
//
// Saved id "tapersur" is the old single-id form, only read: it restores as the kind its data
// chooses (orthogonal, shadow or swept).
//
// Tapers offer no assignment: copies are made by the copy constructor or copy().

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/closed_forms.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "outside/nurbkit/bs_handles.h"

class taper_spl_sur : public spl_sur {
protected:
    surface *surf_data;   // owned; never null in a built taper
    curve *curv_data;     // owned; its parameter is the taper's u
    bs2_curve bs2_data;   // owned or null: the curve in the surface's (u, v) space
    interval u_range_data;
    interval v_range_data;
    int closure_data;     // 0 open, 1 closed, 2 periodic

    // The evaluation frame shared by the kinds: the curve point and its derivatives, its
    // place on the defining surface, the unit normal there and, when derivatives are asked
    // for, the surface's partial derivatives and the rates of the surface parameters along
    // the curve.
    struct frame {
        int nd = 0;                // levels asked for, clamped to 3
        bool with_derivs = false;  // derivative arrays given and nd >= 1
        position Q;
        vector Qd[3];              // Q', Q'', Q'''
        par_pos uv;                // the curve point on the surface
        unit_vector N;
        double L = 1.0;            // |Su × Sv|, negated for a left-handed surface
        // S[i][j]: the surface derivative with i u's and j v's (i + j <= nd + 1).
        vector S[5][5];
        // X[i][j]: the derivative of X = Su × Sv with i u's and j v's (i + j <= nd).
        vector X[4][4];
        double a[3] = {0, 0, 0};   // α, α', α'': the rate of the surface's u along the curve
        double b[3] = {0, 0, 0};   // β, β', β'': the rate of its v
        evaluate_surface_quadrant q = evaluate_surface_unknown;
    };

    // Fills f for (u, quadrant); false when the defining geometry is missing.
    bool make_frame(double u, int nd, bool with_derivs, evaluate_surface_quadrant q, frame &f) const;

    // N', N'', N''' along the curve, through both surface parameters.
    static void curve_normal_rates(frame const &f, vector *out);
    // The derivatives of N in one surface parameter only (dir 0: u, 1: v).
    static void param_normal_rates(frame const &f, int dir, vector *out);
    // D[i][j]: the derivative of order i + 1 with j v derivatives; written into the slots given.
    static void write_derivs(vector **derivs, int nd, vector const (&D)[3][4]);

    // The empty taper of restore and split: no geometry, ranges [0, 0], closure 0.
    taper_spl_sur();
    // Copies of the geometry (a null parameter curve stays null); derives closure 3. Builds no
    // approximation: the concrete constructors do that after storing their own fields.
    taper_spl_sur(surface const *s, curve const *c, bs2_curve pc, interval const &u_range, interval const &v_range,
                  closed_forms closure);
    taper_spl_sur(taper_spl_sur const &other);
    taper_spl_sur &operator=(taper_spl_sur const &) = delete;

    // The parameter curve's point at u (the surface parameters of the curve point).
    par_pos eval_bs2(double u) const;
    // A cubic through the points at their parameters (repeated parameters dropped), broken at
    // the given parameters and joined there; end derivatives from the taper at side v.
    bs3_curve interp_knots(int n, position const *pts, double const *params, int nbreaks, double const *breaks,
                           double v) const;
    // Builds the ruled B-spline approximation; true when a surface was made, with its error.
    // An error raised inside frees what was made and is raised again.
    int make_approximating_surface(double &fit_error);
    // The work of the concrete constructors and restores after their own fields: the
    // approximation and its error, then (when add_discs) the curve's discontinuities.
    void finish_construction(int add_discs);

    // A new empty taper of the same kind, and the copy of the kind's own fields into it.
    virtual taper_spl_sur *make_empty() const = 0;
    virtual void copy_own_fields(taper_spl_sur &to) const = 0;

    // The split of every kind.
    void split_taper_u(double t, spl_sur *pieces[2]);
    void split_taper_v(double t, spl_sur *pieces[2]);

    void debug_data(char const *leader, int brief, FILE *fp) const;

    // The taper angle that the ruled, swept and shadow kinds keep as its sine and cosine.
    static bool same_angle(double sine0, double cosine0, double sine1, double cosine1);
    static void write_angle(double sine, double cosine);
    static void read_angle(double &sine, double &cosine);
    static void debug_angle(char const *lead, double sine, double cosine, FILE *fp);

public:
    ~taper_spl_sur() override;

    surface const *def_surf() const { return surf_data; }
    curve const *def_curve() const { return curv_data; }
    bs2_curve bs2() const { return bs2_data; }
    interval const &u_range() const { return u_range_data; }
    interval const &v_range() const { return v_range_data; }
    int closure() const { return closure_data; }
    discontinuity_info const &get_u_disc_info() const { return u_disc_info; }
    discontinuity_info const &get_v_disc_info() const { return v_disc_info; }

    // Empties both discontinuity records (the old form restores so); a periodic taper keeps
    // its u period.
    void reset_discontinuities();

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // The defining data; before 103 only the common data of every definition, so that the
    // file reads back as an exact spline.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void operator*=(transf const &t) override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void append_u(spl_sur &other) override;
    void append_v(spl_sur &other) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override = 0;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    int periodic_u() const override;
    int periodic_v() const override;
    int closed_u() const override;
    int closed_v() const override;
    double param_period_u() const override;
    double param_period_v() const override;
    par_box param_range(box const &region = NULL_REF) const override;
    interval param_range_u(box const &region = NULL_REF) const override;
    interval param_range_v(box const &region = NULL_REF) const override;
    int singular_u(double u) const override;
    // A straight through P(u, 0) along ∂P/∂v whose parameter is the taper's v.
    curve *v_param_line(double u, spline const &owner) const override;

    // Reads what save_data writes (from 103).
    void restore_data();
};

class edge_tpr_spl_sur : public taper_spl_sur {
protected:
    unit_vector draft_data;

    edge_tpr_spl_sur();
    edge_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft,
                     interval const &u_range, interval const &v_range, closed_forms closure);
    edge_tpr_spl_sur(edge_tpr_spl_sur const &other) = default;

    void debug_data(char const *leader, int brief, FILE *fp) const;

    // What the edge tapers that keep a taper angle (ruled, swept) save, restore and trace: the
    // edge taper's data, then the angle.
    void save_angled(double sine, double cosine) const;
    void restore_angled(double &sine, double &cosine);
    void debug_angled(char const *leader, int brief, FILE *fp, double sine, double cosine) const;

public:
    ~edge_tpr_spl_sur() override;

    unit_vector const &draft() const { return draft_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    // The taper's equality with drafts parallel (opposite drafts are equal).
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void operator*=(transf const &t) override;

    void restore_data();
};

// The restore of the old single-id form "tapersur".
subtype_object *restore_taper_spl_sur();
subtype_object *restore_pre_30();
