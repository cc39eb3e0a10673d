#pragma once
// FUNC_2V: the framework for finding and tracing the zero set of a function f(u, v) over
// the normalised parameter box. A derived class supplies the evaluation; the framework
// keeps the help points, terminators, traced curves and regions, the settings that steer
// tracing and an error count, and finds special points by local relaxation.
// A function owns its lists and working value, so it is not copied.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/fn2_curve.h"
#include "kernel/numeric/two_param/fn2_relax.h"
#include "kernel/numeric/two_param/fval_2v.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/region.h"
#include "kernel/numeric/two_param/terminator.h"

#include "kernel/numeric/two_param/step.h"

class FUNC_2V {
    FVAL_2V *current_fval_;
    int periodicity_;
    double epsilon_;
    FN2_RELAX_TYPE relax_termination_;
    int robust_relaxation_;
    int error_count_;
    int completeness_;
    int safe_area_;
    par_box safe_range_;
    HELP_POINT *help_points_;
    HELP_POINT *entry_points_;
    HELP_POINT *exit_points_;
    HELP_POINT *isolated_points_;
    HELP_POINT *turning_points_;
    TERMINATOR *terminators_;
    double control_angle_;
    double sin_control_angle_;
    double cos_control_angle_;
    FN2_CURVE *curves_;
    REGION *regions_;
    REGION *current_region_;

    // Set by terminators_equal when it found the two equal by a search between them.
    int search_flag_;

    FVAL_2V &boundary_point_at_depth(FVAL_2V &inside, FVAL_2V &outside, int depth);
    // 0 the same, 1 distinct, 2 a degenerate point lies between two equal terminators.
    int degenerate_point_test(TERMINATOR &t1, TERMINATOR &t2);
    // Before an unlisted terminator is deleted: listed ones merged into it follow it to to.
    void release_references(TERMINATOR *gone, TERMINATOR *to);

protected:
    FUNC_2V(double epsilon = resabs, int completeness = 5, int safe_area = 0);

    // Delete every element (through its virtual destructor) and clear the head.
    void free_list(HELP_POINT *&head);
    void free_list(TERMINATOR *&head);
    void free_list(FN2_CURVE *&head);
    void free_list(REGION *&head);

    // Derived classes fill the lists.
    HELP_POINT *&help_point_list() { return help_points_; }
    HELP_POINT *&entry_point_list() { return entry_points_; }
    HELP_POINT *&exit_point_list() { return exit_points_; }
    HELP_POINT *&isolated_point_list() { return isolated_points_; }
    HELP_POINT *&turning_point_list() { return turning_points_; }
    TERMINATOR *&terminator_list() { return terminators_; }
    REGION *&region_list() { return regions_; }
    FN2_CURVE *&curve_list() { return curves_; }
    // A derived function's own kind of working value in place of the plain one (taken).
    void replace_current_fval(FVAL_2V *v) {
        delete current_fval_;
        current_fval_ = v;
    }

    // The surviving terminator of the two, or null.
    TERMINATOR *merge_terminators(TERMINATOR *t1, TERMINATOR *t2);
    // old passes its recorded curves on to by's final replacement and is linked to it.
    void replace_terminator(TERMINATOR *old, TERMINATOR *by);
    // Removes from list the help points that the traced curve has already passed.
    void flush_help_points(FN2_CURVE &curve, HELP_POINT *&list);
    // 0 go on, 1 the curve is finished, 2 abandon it, 3 restart backwards from the start.
    int check_termination(STEP &s, HELP_POINT &start, int &kind);
    // Traces two nearly parallel ends i and j of t as one curve: non-zero when dealt with.
    int tangent_explore(TERMINATOR &t, int i, int j);

public:
    FUNC_2V(FUNC_2V const &) = delete;
    FUNC_2V &operator=(FUNC_2V const &) = delete;

    // Virtual operations and their framework defaults.
    virtual int extra_help_points();
    virtual int special_termination(STEP &s);
    virtual ~FUNC_2V();
    // Deletes every list; clears the safe-area flag, the current region and the error count.
    virtual void strip();
    virtual int evaluate(FVAL_2V &v) = 0;
    virtual int evaluate_third(FVAL_2V &v, double &fuuu, double &fuuv, double &fuvv, double &fvvv);
    virtual void save_state();
    virtual void restore_state();
    virtual void reset_state(FVAL_2V &v);
    // The zero where a curve crosses the unit square's boundary between the two values.
    virtual FVAL_2V &boundary_point(FVAL_2V &inside, FVAL_2V &outside);
    virtual double terminator_safe_distance(TERMINATOR &t);
    virtual double steplength(STEP &s, int &curvature_bound);
    virtual double judge_step(STEP &s);
    // A tol of null means resnor.
    virtual int internal(FVAL_2V &v, double tol);
    virtual int out_of_bounds(FVAL_2V &v, double tol);
    virtual FN2_CURVE_POINT *make_curve_point(FVAL_2V &v, par_dir const &duv);
    virtual void edit_curve_point(FN2_CURVE_POINT &p, int at_end);
    virtual void start_new_curve();

    // Settings.
    void set_epsilon(double e) { epsilon_ = e; }
    double epsilon() const { return epsilon_; }
    // Ignores values outside 1 to 5.
    void set_completeness(int c);
    int completeness() const { return completeness_; }
    int single_curve() const { return completeness_ == 1; }
    int do_boundaries() const { return completeness_ == 3 || completeness_ == 5; }
    int do_subdivision() const { return completeness_ == 4 || completeness_ == 5; }
    void set_safe_area(int s) { safe_area_ = s; }
    int safe_area() const { return safe_area_; }
    void set_robust_relaxation() { robust_relaxation_ = 1; }
    void set_fast_relaxation() { robust_relaxation_ = 0; }
    int robust_relaxation() const { return robust_relaxation_; }
    void set_termination(FN2_RELAX_TYPE t) { relax_termination_ = t; }
    FN2_RELAX_TYPE relax_termination() const { return relax_termination_; }
    par_box const &safe_range() const { return safe_range_; }
    void set_safe_range(par_box const &b) { safe_range_ = b; }
    void set_control_angle(double a);
    double exploration_control_angle() const { return control_angle_; }
    double sin_control_angle() const { return sin_control_angle_; }
    double cos_control_angle() const { return cos_control_angle_; }
    // 0 none, 1 u, 2 v, 3 both; a periodic direction's safe range becomes infinite. Any other
    // code is stored and changes nothing.
    void set_periodicity(int p);
    int periodicity() const { return periodicity_; }
    bool periodic_in_u() const { return periodicity_ == 1 || periodicity_ == 3; }
    bool periodic_in_v() const { return periodicity_ == 2 || periodicity_ == 3; }
    void increment_error() { ++error_count_; }
    void reset_error() { error_count_ = 0; }
    int error_count() const { return error_count_; }
    bool error() const { return error_count_ >= 10; }

    // Evaluation: the working value moved to uv, or the null reference on failure.
    FVAL_2V &fval(par_pos const &uv, par_vec const &duv);
    FVAL_2V *current_fval() const { return current_fval_; }
    // uv lies in box widened by resnor, after shifting a periodic coordinate by whole periods.
    bool in_pbox(par_pos &uv, par_box const &box) const;

    // Lists.
    HELP_POINT *help_points() const { return help_points_; }
    HELP_POINT *entry_points() const { return entry_points_; }
    HELP_POINT *exit_points() const { return exit_points_; }
    HELP_POINT *isolated_points() const { return isolated_points_; }
    HELP_POINT *turning_points() const { return turning_points_; }
    TERMINATOR *terminators() const { return terminators_; }
    FN2_CURVE *curves() const { return curves_; }
    REGION *regions() const { return regions_; }
    REGION *current_region() const { return current_region_; }

    // The element after prev (the first when prev is null), unlinked; null when none.
    static HELP_POINT *unlink_next_from_list(HELP_POINT *&head, HELP_POINT *prev);
    static TERMINATOR *unlink_next_from_list(TERMINATOR *&head, TERMINATOR *prev);
    static void remove_next_from_list(HELP_POINT *&head, HELP_POINT *prev);
    static void remove_next_from_list(TERMINATOR *&head, TERMINATOR *prev);
    HELP_POINT *unlink_next_help_point(HELP_POINT *prev) { return unlink_next_from_list(help_points_, prev); }
    void remove_next_help_point(HELP_POINT *prev) { remove_next_from_list(help_points_, prev); }
    HELP_POINT *unlink_next_entry_point(HELP_POINT *prev) { return unlink_next_from_list(entry_points_, prev); }
    void remove_next_entry_point(HELP_POINT *prev) { remove_next_from_list(entry_points_, prev); }
    HELP_POINT *unlink_next_exit_point(HELP_POINT *prev) { return unlink_next_from_list(exit_points_, prev); }
    void remove_next_exit_point(HELP_POINT *prev) { remove_next_from_list(exit_points_, prev); }
    TERMINATOR *unlink_next_terminator(TERMINATOR *prev) { return unlink_next_from_list(terminators_, prev); }
    void remove_next_terminator(TERMINATOR *prev) { remove_next_from_list(terminators_, prev); }

    // Curves.
    FN2_CURVE_POINT *add_curve_point(FN2_CURVE_POINT *p, int at_end);
    // Takes the newest curve off the list and deletes it.
    void abort_curve();

    // Regions.
    void set_current_region(FVAL_2V &v);
    void tick_regions(FVAL_2V &v);

    // Point finders: the working value moved to the point (typed), or the null reference.
    FVAL_2V &nearpoint(FVAL_2V &v, par_box const &box);
    FVAL_2V &axispoint(FVAL_2V &v, par_dir const &d, par_box const &box);
    FVAL_2V &steppoint(FVAL_2V &v, par_dir const &d, double s, par_box const &box);
    FVAL_2V &extreme_point(FVAL_2V &v, par_box const &box);
    FVAL_2V &turning_point(FVAL_2V &v, par_box const &box);
    FVAL_2V &second_order_point(FVAL_2V &v, par_box const &box);
    FVAL_2V &farpoint(FVAL_2V &v, par_box const &box);

    // Recording. Values are copied; the caller keeps its own. A tol of null means none.
    // The new plain help point, or null when v is already covered.
    HELP_POINT *add_help_point(FVAL_2V &v, double tol);
    HELP_POINT *add_turning_point(FVAL_2V &v);
    // The new point, or the listed one it is the same as.
    HELP_POINT *add_entry_point(FVAL_2V &v, double tol);
    HELP_POINT *add_exit_point(FVAL_2V &v, double tol);
    HELP_POINT *add_isolated_point(FVAL_2V &v, double tol);
    // The terminator that now stands for v, or null; made (optional) tells whether a new
    // one was listed. n_branch and tangents as the TERMINATOR constructor takes them.
    TERMINATOR *add_terminator(FVAL_2V &v, double tol, int &made, int n_branch, par_dir *tangents);
    int help_points_equal(FVAL_2V const &a, FVAL_2V const &b) const;
    int help_point_and_terminator_equal(FVAL_2V &h, FVAL_2V &t);
    int terminators_equal(FVAL_2V &a, FVAL_2V &b, int no_search);
    int search_flag() const { return search_flag_; }

    // Exploration: traces the whole zero set from the recorded points.
    void explore();
    // Traces one curve from start; kind as in the start kinds of explore. end_value, when
    // given, receives the last value reached.
    EXP_STEP_TYPE explore_help_point(HELP_POINT &start, int kind, par_dir const &dir, FVAL_2V *end_value);
};
