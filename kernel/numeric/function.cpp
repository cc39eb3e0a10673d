/*
 * Supplies the base class's default behaviour: tests against the tolerance bands, hooks that a
 * deriving class may override, and the upkeep of a singly linked root list. The list owns its
 * roots, so assignment, strip and remove_root delete them, while merge_root_lists relinks the
 * nodes it is given. first_root_ heads the list and search_first_ may point into it, so dropping a
 * root means adjusting both.
 */
#include "kernel/numeric/function.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

bool zero_within_resabs(double x) { return -resabs <= x && x <= resabs; }

bool equal_within_resabs(double a, double b) { return zero_within_resabs(a - b); }

FUNCTION::FUNCTION(double epsilon)
    : epsilon_(epsilon), current_(nullptr), current_owned_(0), search_first_(nullptr),
      calls_to_find_roots_(0), abort_code_(FUN_NOT_ABORTED), approximate_derivatives_(1),
      crawl_default_step_(null), first_root_(nullptr), step_limit_hit_(0) {}

FUNCTION::FUNCTION() : FUNCTION(resabs) {}

FUNCTION::FUNCTION(FUNCTION const &other)
    : epsilon_(other.epsilon_), current_(nullptr), current_owned_(0), search_first_(nullptr),
      calls_to_find_roots_(other.calls_to_find_roots_), abort_code_(other.abort_code_),
      approximate_derivatives_(other.approximate_derivatives_),
      crawl_default_step_(other.crawl_default_step_), first_root_(nullptr),
      step_limit_hit_(other.step_limit_hit_) {}

FUNCTION &FUNCTION::operator=(FUNCTION const &other) {
    if (this == &other)
        return *this;
    // The roots and the current value stay with their owner: this one drops its own.
    while (first_root_) {
        ROOT *r = first_root_;
        first_root_ = r->next_;
        delete r;
    }
    // The flag tells whether current_ is this object's to delete.
    if (current_owned_)
        delete current_;
    current_ = nullptr;
    current_owned_ = 0;
    search_first_ = nullptr;
    epsilon_ = other.epsilon_;
    calls_to_find_roots_ = other.calls_to_find_roots_;
    abort_code_ = other.abort_code_;
    approximate_derivatives_ = other.approximate_derivatives_;
    crawl_default_step_ = other.crawl_default_step_;
    step_limit_hit_ = other.step_limit_hit_;
    return *this;
}

FUNCTION::~FUNCTION() { FUNCTION::strip(); }

bool FUNCTION::in_order(ROOT &first, ROOT &second) { return second.t() >= first.t(); }

bool FUNCTION::unmergeable(ROOT *, ROOT *) { return false; }

void FUNCTION::prepare_interval(FVAL &, FVAL &, int) {}

ROOT *FUNCTION::new_root(FVAL *value, FVAL *coi_end) { return new ROOT(value, coi_end); }

void FUNCTION::strip() {
    while (first_root_) {
        ROOT *r = first_root_;
        first_root_ = r->next_;
        delete r;
    }
    search_first_ = nullptr;
    calls_to_find_roots_ = 0;
    approximate_derivatives_ = 1;
    abort_code_ = FUN_NOT_ABORTED;
    step_limit_hit_ = 0;
}

double FUNCTION::third_derivative(double) { return null; }

void FUNCTION::fval_above(FVAL &) {}

void FUNCTION::fval_below(FVAL &) {}

// The band is open: a value of exactly epsilon_ does not count, unlike zero_within_resabs, which
// includes its bounds.
bool FUNCTION::zero(FVAL &v) const { return -epsilon_ < v.value() && v.value() < epsilon_; }

// An unknown derivative is not flat, so a true result also tells the caller that the derivative is
// set.
bool FUNCTION::flat(FVAL &v) const {
    double d = v.derivative();
    return d != null && -resabs < d && d < resabs;
}

bool FUNCTION::coincident_region(FVAL &a, FVAL &b) {
    // The cheap end tests come first, since crawl is the costly part; ends closer than resnor are
    // a point, not a region.
    if (!zero(a) || !flat(a) || !zero(b) || !flat(b) || fvals_equal(a, b))
        return false;
    FVAL *out = nullptr;
    return crawl(a, b, out) == FUN_CRAWL_REACHED;
}

// The difference is signed, so arguments go in parameter order: t = 5 against a value at 1 gives
// -4, which counts as equal.
bool FUNCTION::fvals_equal(double t, FVAL &v) const { return v.t() - t < resnor; }

bool FUNCTION::fvals_equal(FVAL &v, double t) const { return t - v.t() < resnor; }

bool FUNCTION::fvals_equal(FVAL &a, FVAL &b) const { return b.t() - a.t() < resnor; }

double FUNCTION::period() { return null; }

void FUNCTION::add_root(ROOT *after, ROOT *root) {
    if (!after) {
        root->next_ = first_root_;
        first_root_ = root;
    } else {
        root->next_ = after->next_;
        after->next_ = root;
    }
}

void FUNCTION::remove_root(ROOT *root) {
    for (ROOT **link = &first_root_; *link; link = &(*link)->next_) {
        if (*link == root) {
            *link = root->next_;
            break;
        }
    }
    // This has to read root->next_ before the delete below.
    if (search_first_ == root)
        search_first_ = root->next_;
    delete root;
}

// Both lists must already ascend by parameter. Merging 2, 5 into 1, 4 passes 1, links 2 before 4,
// passes 4 and appends 5. On a tie the root already here stays first.
void FUNCTION::merge_root_lists(ROOT *list) {
    ROOT **link = &first_root_;
    while (list) {
        // The end of this list is reached, so the rest of the other is attached whole.
        if (!*link) {
            *link = list;
            break;
        }
        if ((*link)->t() > list->t()) {
            ROOT *r = list;
            list = list->next_;
            r->next_ = *link;
            *link = r;
        }
        link = &(*link)->next_;
    }
}
