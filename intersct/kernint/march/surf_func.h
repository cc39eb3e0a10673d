#pragma once
// SURF_FUNC: the base of every function f(u, v) whose zero curves are traced over the
// parameter box of one bounded surface (the base surface). The tracer works in normalised
// parameters, in which the base surface's box is the unit square; a subclass evaluates f and
// its derivatives in surface parameters (evaluate_surf_fval) and evaluate rescales them.
// The function owns its results and converted terms; it does not own the base surface.

#include "intersct/kernint/march/sfn_curve.h"
#include "intersct/kernint/march/surf_fval.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "outside/nurbkit/bs_handles.h"

class BISPAN;
class BOUNDED_SURFACE;
class CVEC;
class DEGENERATE_BOUNDARY;
class GEOMETRIC_BOUNDARY;
class curve;
class intcurve;
class interval;
class surf_surf_int;
class surf_surf_term;
class surface;

// One converted end term of the output (holds one use of its term).
struct sfn_term_holder {
    surf_surf_term *term;
    sfn_term_holder *next;
};

class SURF_FUNC : public FUNC_2V {
protected:
    double start_param;
    position start_pos;
    double start_speed;
    double end_param;
    position end_pos;
    double end_speed;
    int abort_flag;
    BOUNDED_SURFACE *base_surface;
    box region_box;
    double fit_tol;
    int coincident_region_count;
    double u_scale;
    double u_offset;
    double v_scale;
    double v_offset;
    SFN_CURVE *coi_start_curve;
    SFN_CURVE *coi_end_curve;
    double lambda0_;
    double lambda1_;
    double terminating_param;
    double marched_param;
    SFN_CURVE *current_curve;
    surf_surf_int *results_;
    sfn_term_holder *converted_terms;

public:
    SURF_FUNC(BOUNDED_SURFACE *bsf, box const &region, double fit_tol, double epsilon, int completeness,
              int safe_area);
    SURF_FUNC();

    // The tracer's slots.
    int extra_help_points() override;
    int special_termination(STEP &s) override;
    ~SURF_FUNC() override;
    void strip() override;
    int evaluate(FVAL_2V &v) override;
    int evaluate_third(FVAL_2V &v, double &fuuu, double &fuuv, double &fuvv, double &fvvv) override;
    FVAL_2V &boundary_point(FVAL_2V &inside, FVAL_2V &outside) override;
    double terminator_safe_distance(TERMINATOR &t) override;
    double steplength(STEP &s, int &limited) override;
    double judge_step(STEP &s) override;
    int internal(FVAL_2V &v, double tol) override;
    int out_of_bounds(FVAL_2V &v, double tol) override;
    FN2_CURVE_POINT *make_curve_point(FVAL_2V &v, par_dir const &duv) override;
    void edit_curve_point(FN2_CURVE_POINT &p, int at_end) override;
    // A new SFN_CURVE at the front of the curve list becomes the current curve.
    void start_new_curve() override;

    // The surface function's own slots.
    virtual int total_boundaries();
    virtual surface const &sf0();
    virtual surface const &sf1();
    virtual BOUNDED_SURFACE *bsf0();
    virtual BOUNDED_SURFACE *bsf1();
    // The function's single working value placed midway (the next call overwrites it).
    virtual SURF_FVAL &mid_fval(SURF_FVAL &a, SURF_FVAL &b);
    virtual int evaluate_surf_fval(SURF_FVAL &v) = 0;
    virtual void process_boundaries();
    virtual int order_elevation();
    virtual void process_singularities();
    virtual int special_singularity_processing(DEGENERATE_BOUNDARY *b);
    virtual void other_singularity_processing();
    virtual int find_degenerate_help_points_of_order(int order);
    virtual int no_root_in_bispan(BISPAN &b);
    // 1 on success, 0 once the bispan limit was passed.
    virtual int subdivide();
    virtual int base_pcurve();
    virtual int other_pcurve();
    // A new intersection curve that takes over bs3, pc0 and pc1 (both pointers become null).
    virtual intcurve *make_nt_intcurve(bs3_curve bs3, double fit_tol, bs2_curve &pc0, bs2_curve &pc1,
                                       interval range);
    virtual int reverse_curves();

    // Set-up.
    void set_base_bsf(BOUNDED_SURFACE *bsf);
    void set_start_data(double param, position const &pos, double speed);
    void set_end_data(double param, position const &pos, double speed);
    void set_terminating_parameter(double t);
    void abort() { abort_flag = 1; }
    int aborted() const { return abort_flag; }
    surf_surf_int *results() const { return results_; }
    void remove_results() { results_ = nullptr; }

    // Accessors.
    BOUNDED_SURFACE *base_bsf() const { return base_surface; }
    surface const &base_sf() const;
    box const &bx() const { return region_box; }
    double fitol() const { return fit_tol; }
    void set_fitol(double t) { fit_tol = t; }
    // The current curve's fit error (a scratch number when there is no current curve).
    double &fit_error();
    SURF_FVAL &surf_fval() const { return *static_cast<SURF_FVAL *>(current_fval()); }
    double lambda0() const { return lambda0_; }
    double lambda1() const { return lambda1_; }
    double marched() const { return marched_param; }
    double terminating_parameter() const { return terminating_param; }
    double uscale() const { return u_scale; }
    double vscale() const { return v_scale; }
    double uoffset() const { return u_offset; }
    double voffset() const { return v_offset; }
    SFN_CURVE *current_sfn_curve() const { return current_curve; }
    int coincident_regions() const { return coincident_region_count; }

    // Between surface and normalised parameters.
    par_pos map_norm_to_surf(par_pos const &p) const;
    par_pos map_surf_to_norm(par_pos const &p) const;
    par_vec map_norm_to_surf(par_vec const &d) const;
    par_vec map_surf_to_norm(par_vec const &d) const;
    par_box map_norm_to_surf(par_box const &b) const;
    par_box map_surf_to_norm(par_box const &b) const;

    // Regions (from subdivision).
    void add_region(BISPAN &b);

    // The error ratio of the step with prescribed magnitudes.
    double check_step(STEP &s, double lambda0, double lambda1);

    // The whole march: the records found (the function keeps them until remove_results);
    // null when the base surface's ranges are not valid.
    surf_surf_int *solve();
    // p lies within tol of the curve of a record already made.
    int point_on_curve(position const &p, double tol);

    // Boundary processing: the zeros along one geometric boundary become help points,
    // terminators and coincident boundary curves.
    void process_boundary(GEOMETRIC_BOUNDARY &b);
    // before and after are the side codes of the zero (-1, 0, +1); the point added, or null.
    HELP_POINT *process_boundary_root(SURF_FVAL &v, int before, int after, int tangent);
    void add_coi_bdry_curve(GEOMETRIC_BOUNDARY &b, CVEC &start, SURF_FVAL &start_value, CVEC &end,
                            SURF_FVAL &end_value);
    SFN_CURVE *coi_start() const { return coi_start_curve; }
    SFN_CURVE *coi_end() const { return coi_end_curve; }

    // One traced curve becomes a fitted intersection curve in a new record (either
    // terminator may be null).
    void make_hermite_curve(SFN_CURVE &curve, TERMINATOR *start, TERMINATOR *end);
    // Spreads the tangent magnitudes so that the end derivative lengths stand in the ratio;
    // count grows with the points inserted.
    void balance_end_derivatives(SFN_CURVE &curve, int &count, double ratio);

    // Result records. The term of the point (made on first use; null for no point).
    surf_surf_term *convert_terminator(HELP_POINT *hp);
    // Takes the curve and both parameter curves (either may be null).
    surf_surf_int *add_curve(curve *cu, bs2_curve pc1, bs2_curve pc2, int type, TERMINATOR *start,
                             TERMINATOR *end);
    // Finds or fits the parameter curves, then add_curve; takes the curve (cu becomes null).
    surf_surf_int *add_parcurve(curve *&cu, int type, TERMINATOR *start, TERMINATOR *end);
    // second appended to first and freed: first, or null (nothing changed) when they cannot join.
    surf_surf_int *merge_ss_ints(surf_surf_int *first, surf_surf_int *second, int continuity);
    void make_curves();
    void make_points();
    int process_bispan(BISPAN &b);

    // Base-surface singularities.
    void find_help_points_at_base_singularity(DEGENERATE_BOUNDARY *b);
    void add_isolated_base_singularity(DEGENERATE_BOUNDARY *b);
    void add_help_point_at_base_singularity(par_pos const &uv, int order, int flag);
    void process_singular_terminators();
    void remove_singular_help_points(HELP_POINT *&list);
    int help_point_at_base_singularity(HELP_POINT *hp);
    int uv_at_base_singularity(par_pos const &uv, double tol);

protected:
    // A parameter curve on the bounded surface fitted to a curve lying on it (null when the
    // curve cannot be marched).
    bs2_curve fit_pcurve(curve const &cu, BOUNDED_SURFACE *bsf);
    void merge_help_point_lists(HELP_POINT *&list, HELP_POINT *other);
    void merge_entry_and_exit_points();
    void merge_help_points_and_curves(HELP_POINT *&list);
    void merge_terminators_and_curves(TERMINATOR *&list);
    void merge_isolated_terminators();
    // Lists of the tracer, for the driver's clean-up.
    using FUNC_2V::entry_point_list;
    using FUNC_2V::exit_point_list;
    using FUNC_2V::help_point_list;
    using FUNC_2V::isolated_point_list;
    using FUNC_2V::terminator_list;

public:

private:
    double scratch_fit_error_;
    void advance_march(double l0) {
        if (terminating_param != null)
            marched_param += l0;
    }
    FVAL_2V &boundary_point_search(FVAL_2V &inside, FVAL_2V &outside);
};

// abs(fu) and abs(fv) (normalised) both below flat_gradient_limit.
bool flat_gradient(FVAL_2V const &v);
// 100 resnor, computed at load.
extern double flat_gradient_limit;
// The surface point lies on an internal boundary of the bounded surface within resabs.
bool svec_on_internal_boundary(BOUNDED_SURFACE *bsf, SVEC &sv);
// The depth of nested boundary searches now running (restored on every path).
int SFN_boundary_search_depth();
