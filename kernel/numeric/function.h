#pragma once
// A real function of one parameter, with the searches that find its zeros, extremes and
// maximum, walk along stretches where it stays zero and sort and merge the zeros found.
//
// A deriving class supplies fval; the framework keeps the zeros it finds in a root list that
// the function owns. Searches may be nested (a search may run inside fval): the counters of a
// search belong to that search.

#include <stdint.h>

#include "kernel/numeric/fval.h"
#include "kernel/numeric/root.h"

enum FUN_ABORT_CODE : int32_t {
    FUN_NOT_ABORTED = 0,
    FUN_ABORT_STOP = 1,   // cannot succeed here: the search stops
    FUN_ABORT_RETRY = 2   // may succeed nearer the last good parameter
};

enum FUN_CRAWL_CODE : int32_t {
    FUN_CRAWL_REACHED = 0,  // reached the end, zero all the way
    FUN_CRAWL_LEFT = 1,     // left the zero band; the exit has |f| <= 2 epsilon
    FUN_CRAWL_ABORTED = 2,  // an evaluation aborted; the value of the last good parameter
    FUN_CRAWL_GAVE_UP = 3   // no convergence
};

// |x| <= resabs, bounds included.
bool zero_within_resabs(double x);
bool equal_within_resabs(double a, double b);

class FUNCTION {
protected:
    double epsilon_;
    FVAL *current_;          // during find_roots, the last value stored left of the next root
    int current_owned_;
    ROOT *search_first_;     // first root stored by the running find_roots
    int calls_to_find_roots_;
    FUN_ABORT_CODE abort_code_;
    int approximate_derivatives_;
    double crawl_default_step_;
    ROOT *first_root_;
    int step_limit_hit_;     // the last find_roots stopped at the step limit

    explicit FUNCTION(double epsilon);
    FUNCTION();
    // A copy starts with an empty root list and no current value.
    FUNCTION(FUNCTION const &other);
    FUNCTION &operator=(FUNCTION const &other);

public:
    virtual bool in_order(ROOT &first, ROOT &second);
    virtual ROOT *merge_roots(ROOT *first, ROOT *second);
    virtual bool unmergeable(ROOT *first, ROOT *second);
    virtual void prepare_interval(FVAL &a, FVAL &b, int open);
    virtual ROOT *new_root(FVAL *value, FVAL *coi_end);
    virtual void strip();
    virtual ~FUNCTION();
    // side 'U' none, 'L' the limit from below, 'R' from above.
    virtual FVAL &fval(double t, char side) = 0;
    virtual double third_derivative(double t);
    virtual void fval_above(FVAL &v);
    virtual void fval_below(FVAL &v);
    virtual bool zero(FVAL &v) const;
    virtual bool flat(FVAL &v) const;
    virtual bool coincident_region(FVAL &a, FVAL &b);
    // One-sided: true when the second lies less than resnor beyond the first (or before it).
    virtual bool fvals_equal(double t, FVAL &v) const;
    virtual bool fvals_equal(FVAL &v, double t) const;
    virtual bool fvals_equal(FVAL &a, FVAL &b) const;
    virtual double period();

    // Searches.
    void find_roots(FVAL &a, FVAL &b);
    FUN_CRAWL_CODE crawl(FVAL &a, FVAL &b, FVAL *&out);
    FUN_CRAWL_CODE crawl(FVAL &a, double t_end, FVAL *&out);
    FVAL *step_from_fval(FVAL &a, FVAL &b, double fmax, double fstop);
    FVAL &get_root(FVAL &a, FVAL &b);
    FVAL &extreme(FVAL &a, FVAL &b);
    FVAL &monotonic(FVAL &a, FVAL &b);
    // A new value owned by the caller.
    FVAL *find_maximum(FVAL &a, FVAL &b);
    void post_process();

    // Root list.
    ROOT *first_root() const { return first_root_; }
    void add_root(ROOT *after, ROOT *root);
    void remove_root(ROOT *root);

    // Abort state.
    void abort(FUN_ABORT_CODE code) { abort_code_ = code; }
    void reset_abort() { abort_code_ = FUN_NOT_ABORTED; }
    bool aborted() const { return abort_code_ != FUN_NOT_ABORTED; }
    FUN_ABORT_CODE abort_code() const { return abort_code_; }

    // Settings.
    double epsilon() const { return epsilon_; }
    void set_epsilon(double e) { epsilon_ = e; }
    void set_crawl_default_step_size(double s) { crawl_default_step_ = s; }
    void set_approximate_derivatives() { approximate_derivatives_ = 1; }
    void unset_approximate_derivatives() { approximate_derivatives_ = 0; }
    int approximate_derivatives() const { return approximate_derivatives_; }
    int calls_to_find_roots() const { return calls_to_find_roots_; }
    // True when the last find_roots was cut off by its step limit, so that roots may be missing.
    bool step_limit_reached() const { return step_limit_hit_ != 0; }

protected:
    void merge_root_lists(ROOT *list);
    void order();
    void delete_root1(ROOT *first, ROOT *second);
    void delete_root2(ROOT *first, ROOT *second);
    ROOT *merge_coi_coi(ROOT *first, ROOT *second);
    ROOT *merge_coi_tan(ROOT *first, ROOT *second);
    ROOT *merge_coi_bound(ROOT *first, ROOT *second);
    ROOT *merge_coi_root(ROOT *first, ROOT *second);
    ROOT *merge_tan_coi(ROOT *first, ROOT *second);
    ROOT *merge_tan_tan(ROOT *first, ROOT *second);
    ROOT *merge_tan_root(ROOT *first, ROOT *second);
    ROOT *merge_bound_coi(ROOT *first, ROOT *second);
    ROOT *merge_bound_root(ROOT *first, ROOT *second);
    ROOT *merge_root_coi(ROOT *first, ROOT *second);
    ROOT *merge_root_tan(ROOT *first, ROOT *second);
    ROOT *merge_root_bound(ROOT *first, ROOT *second);
    ROOT *merge_root_root(ROOT *first, ROOT *second);

private:
    void process_interval(FVAL &a, FVAL &b);
    void process_root(FVAL &a, FVAL &b);
    void process_extreme(FVAL &a, FVAL &b);
    void process_monotonic(FVAL &a, FVAL &b);
    // The copy of the extreme or monotonicity break found between a and b, searched on both
    // sides and stored between them.
    void search_both_sides(FVAL &a, FVAL &found, FVAL &b, bool at_extreme);
    void store_root(FVAL *value, FVAL *coi_end);
    void store_current_fval(FVAL *v, int owned);
    bool take_step();
    FVAL &monotonic_at(FVAL &a, FVAL &b, int depth);
    FVAL &flat_ends(FVAL &a, FVAL &b, double df, int depth);
    FVAL *process_maximum(FVAL &a, FVAL &b);
    FVAL *process_mono_maximum(FVAL &a, FVAL &b);
    FVAL &retry_back(double &t, double &h, bool &ok);
};
