#pragma once
// blend_spl_sur: the base of the blend surfaces. A blend runs along a defining curve (the
// spine, parameter v) and at each v spans a cross-section (parameter u over section_range)
// from a contact on its left support to a contact on its right support. The base holds the
// supports, the defining curve with its evaluation cursor, the offsets handed to the supports,
// the radius functions and cross-section form of variable-radius blends, the parameter and
// legal ranges, the closures and a cache of the last cross-section; the kinds give the shape
// of the section (compute_section, evaluate, the angles).
//
// A support shared by both sides (a blend on one zero curve) is one object: copied,
// transformed and deleted once, though saved on both sides. The approximation is never saved:
// the kinds rebuild it.

#include "kernel/kerngeom/splsur/closed_forms.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/surface/pt_derivs.h"

class BOUNDED_CURVE;
class CVEC;
class SVEC;
class blend_support;
class var_radius;
class var_cross_section;

// Access to a section point held as a pt_derivs (element 0 the point from the origin).
inline position pd_point(pt_derivs const &p) { return position(p.deriv(0).x(), p.deriv(0).y(), p.deriv(0).z()); }
inline void pd_set_point(pt_derivs &p, position const &P) { p.deriv(0) = vector(P.x(), P.y(), P.z()); }
// The derivatives 1..5 as one array.
inline vector *pd_derivs(pt_derivs &p) { return &p.deriv(1); }
inline vector const *pd_derivs(pt_derivs const &p) { return &p.deriv(1); }

// One evaluated cross-section.
class blend_section {
public:
    double v;
    int spine_count;   // -1 empty; below 0 a failed section
    int spine_count2;  // the kinds store the same count twice
    int support_count;
    int side;          // never set by a kind
    pt_derivs centre;
    pt_derivs spine;
    pt_derivs left;
    pt_derivs right;
    vector tangent;  // null until asked for

    blend_section() : v(0.0), spine_count(-1), spine_count2(-1), support_count(-1), side(0), tangent(0.0, 0.0, 0.0) {}
};

class blend_spl_sur : public spl_sur {
protected:
    BOUNDED_CURVE *def_bcu;
    CVEC *def_cvec_;
    blend_section *section_cache;
    interval section_range;
    double initial_fitol;
    int initial_num_u;
    blend_support *left_support;
    blend_support *right_support;
    int contact_range_check;
    curve *def_curve;
    double left_offset;
    double right_offset;
    var_radius *radius;
    var_radius *left_radius;
    var_radius *right_radius;
    var_cross_section *cross_section;
    interval u_range;
    interval v_range;
    int u_closure;
    int v_closure;
    interval legal_range;
    // The approximation maker a restore left the rebuild to (see spl_sur::settle).
    void (*deferred_maker_)(blend_spl_sur &, double, interval const &) = nullptr;

    // The empty blend of restore.
    blend_spl_sur();
    blend_spl_sur(blend_spl_sur const &other);

    // The rest of construction once the supports are held: copies the defining curve and
    // takes the radius functions and the cross-section.
    void init_blend(curve const &def_curve, interval const &v_range, double left_offset, double right_offset,
                    var_radius *left_radius, var_radius *right_radius, var_cross_section const *cross_section,
                    closed_forms u_closure, closed_forms v_closure);
    void make_cursor();
    // A fresh empty section cache.
    void reset_section_cache();
    // A copy made without the approximation, which this one keeps whatever happens (the
    // pieces of a split).
    blend_spl_sur *copy_without_approx();

public:
    // Takes the supports (possibly one object), the radius functions and the cross-section;
    // copies the defining curve.
    blend_spl_sur(blend_support *left, blend_support *right, curve const &def_curve, interval const &v_range,
                  double left_offset, double right_offset, var_radius *left_radius, var_radius *right_radius,
                  var_cross_section const *cross_section, closed_forms u_closure, closed_forms v_closure);
    blend_spl_sur &operator=(blend_spl_sur const &) = delete;
    ~blend_spl_sur() override;

    // ---- accessors and setters
    blend_support *left_sup() const { return left_support; }
    blend_support *right_sup() const { return right_support; }
    curve const *defining_curve() const { return def_curve; }
    double left_off() const { return left_offset; }
    double right_off() const { return right_offset; }
    var_radius const *left_rad() const { return left_radius; }
    var_radius const *right_rad() const { return right_radius; }
    var_cross_section const *cross_sec() const { return cross_section; }
    interval const &section_range_of() const { return section_range; }
    interval const &u_range_of() const { return u_range; }
    interval const &v_range_of() const { return v_range; }
    interval const &legal_range_of() const { return legal_range; }
    int u_closure_of() const { return u_closure; }
    int v_closure_of() const { return v_closure; }
    double initial_fitol_of() const { return initial_fitol; }
    int initial_num_u_of() const { return initial_num_u; }
    int contact_range_check_of() const { return contact_range_check; }
    void set_contact_range_check(int on) { contact_range_check = on; }

    CVEC *support_cvec(int side) const;
    SVEC *support_svec(int side) const;
    CVEC &def_cvec() const { return *def_cvec_; }
    blend_section &section_data() const { return *section_cache; }
    int is_var_rad_type() const { return radius != nullptr; }
    int determine_v_closure() const { return v_closure; }

    // Store without freeing what was there: the caller has consumed it (a march joins strips
    // made from the previous approximation).
    void set_left_bs2_curve(bs2_curve c);
    void set_right_bs2_curve(bs2_curve c);
    void set_sur(bs3_surface s) { sur_data = s; }
    void set_fitol(double f) { fitol_data = f; }
    void set_initial_fitol(double f) { initial_fitol = f; }
    void set_initial_num_u(int n) { initial_num_u = n; }
    void set_u_range(double a, double b);
    void set_v_range(double a, double b);

    // side 0: the blend fails below v; else above v.
    void update_legal_range(double v, int side);
    // which <= 0 the start, >= 0 the end of an intcurve spine's safe range.
    void check_safe_range(int which);
    int legal_v_param(double v) const;
    int check_cache(double v, int spine_min, int spine_min2, int support_min, int tangent, blend_section &rec,
                    int side) const;

    // ---- overridden operations
    int operator==(subtype_object const &other) const override;
    // For 102 and earlier the base's common data only.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void debug_data(char const *leader, int brief, FILE *fp) const;
    void operator*=(transf const &t) override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    void append_u(spl_sur &other) override;
    void append_v(spl_sur &other) override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    unit_vector eval_outdir(par_pos const &uv) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override = 0;
    int accurate_derivs(par_box const &range = NULL_REF) const override = 0;
    int periodic_u() const override;
    int periodic_v() const override;
    int closed_u() const override;
    int closed_v() const override;
    double param_period_u() const override;
    double param_period_v() const override;
    par_box param_range(box const &region = NULL_REF) const override;
    interval param_range_u(box const &region = NULL_REF) const override;
    interval param_range_v(box const &region = NULL_REF) const override;
    curve *u_param_line(double v, spline const &owner) const override;
    curve *v_param_line(double u, spline const &owner) const override;

    // ---- the approximation
    // Makes the approximation over range, or from start both ways (range then unused), or over
    // the default v interval; 1 when the blend then has one.
    int make_approximating_surface(double tol, interval const &range = NULL_REF, double const &start = NULL_REF,
                                   box const &region = NULL_REF);
    // Makes the approximation from v0 to v1, or extends one from its end v0 to v1 (the ends may
    // be exchanged); check asks for the fold test. 0 when the march stopped early or did not
    // start.
    int extend_approx_sf(double v0, double v1, double tol, int check, box const &region = NULL_REF);
    // The default v interval of an approximation.
    interval default_approx_range() const;
    // From v, up or down, the first stationary contact on either support curve; narrows the
    // legal range there. Non-zero when either support gave one.
    int find_stationary_pt(double v, int upward, int search, double &limit = NULL_REF);

    // ---- added slots
    virtual int old_make_approximating_surface(double tol);
    virtual void extend_surface(interval const &range);
    virtual double blend_total_angle(position const &centre, unit_vector const &T, vector const &a, vector const &b,
                                     double &sine_term = NULL_REF, double &cosine_term = NULL_REF) const = 0;
    virtual double blend_angle(unit_vector const &T, vector const &a, vector const &b,
                               double &sine_term = NULL_REF, double &cosine_term = NULL_REF) const = 0;
    virtual void compute_section(double v, int spine_count, int support_count, int tangent, blend_section &rec,
                                 int side) const = 0;

    // Reads what save_data writes; raises UNIMPLEMENTED_SURFACE for a support or radius form
    // this program cannot make.
    void restore_data();
    // The rebuild restore left to first use, made now (nothing when none was left).
    void make_deferred_approximation();
};

// The approximation maker the blend approximation installs (null until it exists); restore
// calls it with initial_fitol and v_range to rebuild a blend without radius functions.
typedef void (*blend_approximation_maker)(blend_spl_sur &blend, double tol, interval const &v_range);
blend_approximation_maker set_blend_approximation_maker(blend_approximation_maker make);

// The omitted definition (a blend's append takes one).
template <>
spl_sur &null_ref_object<spl_sur>();
