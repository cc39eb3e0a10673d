#pragma once
// spl_sur: the base of every procedural definition behind a spline surface. It keeps an
// optional B-spline approximation of the true surface, the tolerance of that fit (0 when the
// approximation is the surface itself) and the u and v discontinuities of the true surface, and
// answers every enquiry a kind does not override: most from the approximation, evaluation
// enquiries through the kind's own eval or evaluate (each of the base's two calls the other),
// feet of perpendiculars by iteration on the true surface from a start on the approximation.
//
// A definition is shared by use count between its holders (spline surfaces), saved once per
// file and referred to afterwards, and a shared one hands out transformed copies instead of
// changing itself (make_trans). It has no uses when made and deletes itself at the last.
//
// A kind supplies type, type_name, copy, debug, param, split_u and split_v (through
// split_spl_sur_u and _v) and eval or evaluate.
//
// The order of the virtual operations below is fixed: every kind keeps it.

#include <stdio.h>

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"
#include "kernel/kerngeom/surface/surf_normcone.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtrans_object.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class curve;
class spline;

class spl_sur : public subtrans_object {
    friend class spline;

protected:
    bs3_surface sur_data;  // owned; null when the kind has made none
    double fitol_data;     // 0: the approximation is the surface
    discontinuity_info u_disc_info;  // period set when the approximation is periodic in u
    discontinuity_info v_disc_info;

    // No approximation, fit tolerance 0, no discontinuities.
    spl_sur();
    // Takes the approximation; a periodic direction's record gets its period.
    spl_sur(bs3_surface sur, double fitol);
    // Deep copy; a copy is a new definition whose holders count their own uses.
    spl_sur(spl_sur const &other);
    // Deep copies of the other's data; the use count stays.
    spl_sur &operator=(spl_sur const &other);

    // Replaces the approximation, freeing the old one.
    void set_sur(bs3_surface s);
    void set_fitol(double f) { fitol_data = f; }

    // The work of a kind's split at t: other is a new empty definition of the kind. pieces[0]
    // gets the part below t, pieces[1] the part above, this definition being one of them
    // (either may be null). 1 when other became the upper piece, else 0 (the caller then
    // deletes other, which is left as it was).
    int split_spl_sur_u(double t, spl_sur *other, spl_sur **pieces);
    int split_spl_sur_v(double t, spl_sur *other, spl_sur **pieces);

    // Reads what save_data writes; periodic directions get their periods back.
    void restore_data();

    // The rebuild of the approximation a restore may leave to first use: made by settle, with
    // the tolerances of the moment it was left, so that it comes out as it would have then.
    typedef void (*deferred_fit)(spl_sur &);
    void defer_fit(deferred_fit make);
    // Whether the definition being restored may leave its rebuild to first use: only the one
    // read at the depth its holder named (see spl_sur_fit_defer_scope), never one nested in it.
    static bool restore_may_defer_fit();
    // other, its rebuild made first: for a kind's copy constructor.
    static spl_sur const &settled(spl_sur const &other) {
        other.settle();
        return other;
    }
    // The approximation and the fit tolerance, for a kind's debug.
    void debug_data(char const *leader, int brief, FILE *fp) const;

    // The curvature-corrected iteration onto the true surface from start; 1 on success, 0
    // after 50 steps without. near: the cautious variant. Outputs may be NULL_REF.
    int iterate_perp(position const &P, surface_evaldata *data, position &foot, unit_vector &normal,
                     surf_princurv &curv, par_pos const &start, par_pos &param, int near) const;

private:
    void operator++() { add_ref(); }
    void operator--() { remove_ref(); }

    mutable deferred_fit deferred_ = nullptr;
    double deferred_tols_[4] = {0.0, 0.0, 0.0, 0.0};  // resabs, resnor, resfit, resmch when left
    void make_deferred_fit() const;

public:
    ~spl_sur() override;

    // Makes the rebuild a restore left to first use, if any. Whoever hands the definition of a
    // restored surface out calls it first; the kinds that leave a rebuild call it before being
    // copied or compared.
    void settle() const {
        if (deferred_ != nullptr)
            make_deferred_fit();
    }
    bool fit_deferred() const { return deferred_ != nullptr; }
    // The subtype depth at which a definition being read may leave its rebuild (-1: none).
    static int fit_defer_depth();

    // The approximation (null when none) and its fit tolerance.
    bs3_surface sur() const { return sur_data; }
    double fitol() const { return fitol_data; }
    discontinuity_info const &u_disc_info_of() const { return u_disc_info; }
    discontinuity_info const &v_disc_info_of() const { return v_disc_info; }
    // True while more than one use is counted.
    int mult() const { return mult_ref(); }

    // The public form of the iteration, without an evaluation cache.
    int iterate_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                     par_pos const &start, par_pos &param, int near) const {
        return iterate_perp(P, nullptr, foot, normal, curv, start, param, near);
    }

    // Writes this definition as an exact spline surface ("exactsur") of its approximation,
    // in place of the kind's own form.
    void save_as_approx() const;

    // The largest distance between the true surface and the approximation along one side of
    // the approximation's range: 0 low v, 1 high v, 2 low u, 3 high u.
    double measure_side_fit(int side) const;

    // ---- virtual operations, in slot order after those of subtrans_object

    // Same type_name, fit tolerance and approximation (both absent, or the library's same).
    int operator==(subtype_object const &other) const override;
    // The approximation, the fit tolerance (from 103), the discontinuities (from 300).
    void save_data() const override;
    // Transforms the approximation and scales the fit tolerance.
    void operator*=(transf const &t) override;

    // The approximation's box over range (NULL_REF: all), grown by the fit tolerance; empty
    // without an approximation or when range misses the surface.
    virtual box bound(par_box const &range = NULL_REF) const;
    virtual surf_normcone normal_cone(par_box const &range = NULL_REF, int approx_ok = 0) const;
    virtual void shift_u(double d);
    virtual void shift_v(double d);
    // This definition when no cutting is needed, a new one (owned by the caller) cut down to
    // range, or null when range misses a non-periodic range.
    virtual spl_sur *subset(par_box const &range = NULL_REF) const;
    // pieces[0] the part below t, pieces[1] the part above (null when empty); this definition
    // is one of them, the other a new definition of the kind owned by the caller.
    virtual void split_u(double t, spl_sur *pieces[2]) = 0;
    virtual void split_v(double t, spl_sur *pieces[2]) = 0;
    // Joins other after this one; other loses its approximation.
    virtual void append_u(spl_sur &other);
    virtual void append_v(spl_sur &other);
    virtual unit_vector point_normal(position const &P, par_pos const &guess = NULL_REF) const;
    virtual unit_vector point_outdir(position const &P, par_pos const &guess = NULL_REF) const;
    virtual void point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                 double &cur2, par_pos const &guess = NULL_REF) const;
    virtual double point_cross(position const &P, unit_vector const &dir, par_pos const &guess = NULL_REF) const;
    // Every output optional; normal and curvature follow the definition's handedness.
    virtual void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                            par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const;
    virtual par_pos param(position const &P, par_pos const &guess = NULL_REF) const = 0;
    virtual par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const;
    // first = [Su, Sv], second = [Suu, Suv, Svv] when not null. Base: through evaluate.
    virtual void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const;
    virtual position eval_position(par_pos const &uv) const;
    virtual unit_vector eval_normal(par_pos const &uv) const;
    virtual unit_vector eval_outdir(par_pos const &uv) const;
    virtual void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                double &cur2) const;
    virtual double eval_cross(par_pos const &uv, unit_vector const &dir) const;
    // Base: through eval, at most 2 levels. P may be NULL_REF.
    virtual int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                         evaluate_surface_quadrant q = evaluate_surface_unknown) const;
    virtual int evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs = nullptr,
                              int nd = 0, evaluate_surface_quadrant q = evaluate_surface_unknown) const;
    virtual surface_evaldata *make_evaldata() const;
    virtual int accurate_derivs(par_box const &range = NULL_REF) const;
    virtual int planar(position &root, unit_vector &normal) const;
    virtual int periodic_u() const;
    virtual int periodic_v() const;
    virtual int closed_u() const;
    virtual int closed_v() const;
    virtual double param_period_u() const;
    virtual double param_period_v() const;
    virtual par_box param_range(box const &region = NULL_REF) const;
    virtual interval param_range_u(box const &region = NULL_REF) const;
    virtual interval param_range_v(box const &region = NULL_REF) const;
    virtual int singular_u(double u) const;
    virtual int singular_v(double v) const;
    virtual int left_handed_uv() const;
    // The parameter line of the spline surface over this definition, a new curve owned by the
    // caller; null until the parameter-line definition exists.
    virtual curve *u_param_line(double v, spline const &owner) const;
    virtual curve *v_param_line(double u, spline const &owner) const;
    virtual int test_point_tol(position const &P, double tol, par_pos const &guess = NULL_REF,
                               par_pos &param = NULL_REF) const;

    // ---- non-virtual forms
    void point_perp(position const &P, position &foot, par_pos const &guess = NULL_REF,
                    par_pos &param = NULL_REF) const {
        point_perp(P, foot, NULL_REF, NULL_REF, guess, param);
    }
};

// Names the subtype depth at which the definition about to be read may leave its rebuild to
// first use (-1: none may), for as long as it lives; the depth before it comes back after.
class spl_sur_fit_defer_scope {
    int was_;

public:
    explicit spl_sur_fit_defer_scope(int depth);
    ~spl_sur_fit_defer_scope();
    spl_sur_fit_defer_scope(spl_sur_fit_defer_scope const &) = delete;
    spl_sur_fit_defer_scope &operator=(spl_sur_fit_defer_scope const &) = delete;
};

// The maker of parameter lines of spline surfaces (u direction when u_dir, at the fixed
// parameter), installed by the library that owns the parameter-line definition; answers the
// previous one. Without one, u_param_line and v_param_line answer null.
typedef curve *(*spline_param_line_maker)(spline const &owner, int u_dir, double fixed,
                                          discontinuity_info const &disc);
spline_param_line_maker set_spline_param_line_maker(spline_param_line_maker make);

// The option "new_perp#_surface" (logical, off): spline surfaces find feet of perpendiculars
// with surface_perp instead of their definition's point_perp.
extern option_header new_perp_surface;
// The option "brief_s#urface_debug" (logical, on): the brief flag of a definition's debug
// when a spline surface prints itself.
extern option_header brief_surface_debug;
// The debug module "splsur" of the spline surfaces and their definitions.
extern module_debug splsur_module_header;
