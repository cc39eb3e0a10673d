/*
 * Holds the state shared by the marches over a two-parameter function: its lists of points,
 * terminators, curves and regions, its bounds and periodicity, and one reusable function value.
 * The object owns the lists, and strip frees them. The curve being traced is the head of curves_:
 * start_new_curve pushes it, add_curve_point extends it at either end and abort_curve drops it.
 * Several virtual hooks do nothing here, so a derived class overrides only those it needs.
 */
#include "kernel/numeric/two_param/func_2v.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"

FUNC_2V::FUNC_2V(double epsilon, int completeness, int safe_area)
    : current_fval_(nullptr),
      periodicity_(0),
      epsilon_(epsilon),
      relax_termination_(FN2_RELAX_DONE),
      robust_relaxation_(1),
      error_count_(0),
      completeness_(completeness),
      safe_area_(safe_area),
      safe_range_(unit_par_box),
      help_points_(nullptr),
      entry_points_(nullptr),
      exit_points_(nullptr),
      isolated_points_(nullptr),
      turning_points_(nullptr),
      terminators_(nullptr),
      control_angle_(0.0),
      sin_control_angle_(0.0),
      cos_control_angle_(1.0),
      curves_(nullptr),
      regions_(nullptr),
      current_region_(nullptr),
      search_flag_(0) {
    // The value receives this, so it is created after the other members have been set.
    current_fval_ = new FVAL_2V(this, FVAL_2V_GENERAL);
    set_control_angle(0.4);
}

FUNC_2V::~FUNC_2V() {
    // The qualified call runs this class's strip only; an override in a derived class is not
    // reached from here.
    FUNC_2V::strip();
    delete current_fval_;
}

int FUNC_2V::extra_help_points() { return 0; }
int FUNC_2V::special_termination(STEP &) { return 0; }

// Each free_list leaves its head null, so the object can be filled again or stripped twice. The
// current region must be cleared too, as it pointed into the freed list.
void FUNC_2V::strip() {
    free_list(help_points_);
    free_list(entry_points_);
    free_list(exit_points_);
    free_list(isolated_points_);
    free_list(turning_points_);
    free_list(terminators_);
    free_list(curves_);
    free_list(regions_);
    safe_area_ = 0;
    current_region_ = nullptr;
    error_count_ = 0;
}

int FUNC_2V::evaluate_third(FVAL_2V &, double &, double &, double &, double &) { return 0; }
void FUNC_2V::save_state() {}
void FUNC_2V::restore_state() {}
void FUNC_2V::reset_state(FVAL_2V &) {}

// A black hole, or a terminator with no value, has no flat extent to ask for, so a fixed distance
// of about 4.64e-3 is used.
double FUNC_2V::terminator_safe_distance(TERMINATOR &t) {
    if (t.black_hole() || t.fval() == nullptr)
        return 10.0 * DEGENERATE_FLAT_EXTENT;
    return t.fval()->maximum_flat_extent();
}

// Tests strictly against the unit square in both directions, periodic or not; a coordinate exactly
// at tol is not internal.
int FUNC_2V::internal(FVAL_2V &v, double tol) {
    if (tol == null)
        tol = resnor;
    par_pos const &p = v.uv();
    return (tol < p.u && p.u < 1.0 - tol && tol < p.v && p.v < 1.0 - tol) ? 1 : 0;
}

namespace {
// A known point rescues a value outside the square when its fuzzy radius reaches it.
bool rescued_by(HELP_POINT const *list, par_pos const &p) {
    for (HELP_POINT const *h = list; h != nullptr; h = h->next()) {
        double r = h->fuzzy();
        // An unset or zero radius rescues nothing, not even a value exactly at the point.
        if (r == null || r == 0.0 || h->fval() == nullptr)
            continue;
        if ((h->uv() - p).len() <= r)
            return true;
    }
    return false;
}
}  // namespace

int FUNC_2V::out_of_bounds(FVAL_2V &v, double tol) {
    if (tol == null)
        tol = resnor;
    par_pos const &p = v.uv();
    // A periodic direction has no bounds (its safe range is infinite): marches cross the seam.
    bool out_u = !periodic_in_u() && (p.u < -tol || p.u > 1.0 + tol);
    bool out_v = !periodic_in_v() && (p.v < -tol || p.v > 1.0 + tol);
    if (!out_u && !out_v)
        return 0;
    if (rescued_by(help_points_, p) || rescued_by(isolated_points_, p) || rescued_by(entry_points_, p) ||
        rescued_by(exit_points_, p) || rescued_by(terminators_, p))
        return 0;
    return 1;
}

FN2_CURVE_POINT *FUNC_2V::make_curve_point(FVAL_2V &v, par_dir const &duv) { return new FN2_CURVE_POINT(v, duv); }
void FUNC_2V::edit_curve_point(FN2_CURVE_POINT &, int) {}
void FUNC_2V::start_new_curve() { curves_ = new FN2_CURVE(curves_); }

void FUNC_2V::set_completeness(int c) {
    if (c >= 1 && c <= 5)
        completeness_ = c;
}

// The angle, sine and cosine must change together, so the angle is set only through here.
void FUNC_2V::set_control_angle(double a) {
    control_angle_ = a;
    sin_control_angle_ = sin(a);
    cos_control_angle_ = cos(a);
}

// 1 means periodic in u, 2 in v and 3 in both. A periodic direction gets an unbounded safe range;
// other values of p leave the range as it was.
void FUNC_2V::set_periodicity(int p) {
    periodicity_ = p;
    if (p == 1)
        safe_range_ = par_box(unbounded_interval(), safe_range_.v_range());
    else if (p == 2)
        safe_range_ = par_box(safe_range_.u_range(), unbounded_interval());
    else if (p == 3)
        safe_range_ = par_box(unbounded_interval(), unbounded_interval());
}

// Every call overwrites the same value, so a caller that needs the result beyond the next call
// must copy it. When the overwrite fails the answer is a null reference, to be tested with
// is_null_ref.
FVAL_2V &FUNC_2V::fval(par_pos const &uv, par_vec const &duv) {
    if (current_fval_->overwrite(uv, duv))
        return *current_fval_;
    return NULL_REF;
}

namespace {
// Whole periods are stepped one at a time, as far as a step of 1 still moves the coordinate.
double const period_reach = 1e9;

// Shifts x by periods so that it does not exceed hi + resnor, then is not below lo - resnor.
void shift_into(double &x, interval const &r) {
    // The upper bound is treated first. For [0, 1], 2.3 becomes 0.3. For a range shorter than a
    // period, such as [0, 0.5], 0.8 goes to -0.2 and back to 0.8, which in_range then rejects.
    if (r.bounded_above() && fabs(x - r.end_pt()) < period_reach)
        while (x > r.end_pt() + resnor)
            x -= 1.0;
    if (r.bounded_below() && fabs(x - r.start_pt()) < period_reach)
        while (x < r.start_pt() - resnor)
            x += 1.0;
}

bool in_range(double x, interval const &r) {
    if (r.bounded_below() && x < r.start_pt() - resnor)
        return false;
    if (r.bounded_above() && x > r.end_pt() + resnor)
        return false;
    return true;
}
}  // namespace

// Shifts uv in place, and the shift remains even when the answer is false.
bool FUNC_2V::in_pbox(par_pos &uv, par_box const &box) const {
    interval ur = box.u_range(), vr = box.v_range();
    if (periodic_in_u())
        shift_into(uv.u, ur);
    if (periodic_in_v())
        shift_into(uv.v, vr);
    return in_range(uv.u, ur) && in_range(uv.v, vr);
}

void FUNC_2V::free_list(HELP_POINT *&head) {
    while (head != nullptr) {
        HELP_POINT *n = head->next();
        delete head;
        head = n;
    }
}

void FUNC_2V::free_list(TERMINATOR *&head) {
    while (head != nullptr) {
        TERMINATOR *n = head->next();
        delete head;
        head = n;
    }
}

void FUNC_2V::free_list(FN2_CURVE *&head) {
    while (head != nullptr) {
        FN2_CURVE *n = head->next();
        delete head;
        head = n;
    }
}

void FUNC_2V::free_list(REGION *&head) {
    while (head != nullptr) {
        REGION *n = head->next();
        delete head;
        head = n;
    }
}

// Detaches the element after prev, or the head when prev is null. It is not deleted: the caller
// takes ownership, or gets null at the end of the list.
HELP_POINT *FUNC_2V::unlink_next_from_list(HELP_POINT *&head, HELP_POINT *prev) {
    HELP_POINT *e = prev != nullptr ? prev->next() : head;
    if (e == nullptr)
        return nullptr;
    if (prev != nullptr)
        prev->set_next(e->next());
    else
        head = e->next();
    e->set_next(nullptr);
    return e;
}

TERMINATOR *FUNC_2V::unlink_next_from_list(TERMINATOR *&head, TERMINATOR *prev) {
    TERMINATOR *e = prev != nullptr ? prev->next() : head;
    if (e == nullptr)
        return nullptr;
    if (prev != nullptr)
        prev->set_next(e->next());
    else
        head = e->next();
    e->set_next(nullptr);
    return e;
}

void FUNC_2V::remove_next_from_list(HELP_POINT *&head, HELP_POINT *prev) { delete unlink_next_from_list(head, prev); }
void FUNC_2V::remove_next_from_list(TERMINATOR *&head, TERMINATOR *prev) { delete unlink_next_from_list(head, prev); }

// The curve takes ownership of p. The edit hook runs after linking, so it sees the point in its
// place.
FN2_CURVE_POINT *FUNC_2V::add_curve_point(FN2_CURVE_POINT *p, int at_end) {
    if (p == nullptr)
        return nullptr;
    if (curves_ == nullptr)
        start_new_curve();
    FN2_CURVE *c = curves_;
    if (at_end) {
        p->next_ = nullptr;
        if (c->end_ != nullptr)
            c->end_->next_ = p;
        else
            c->start_ = p;
        c->end_ = p;
    } else {
        p->next_ = c->start_;
        c->start_ = p;
        if (c->end_ == nullptr)
            c->end_ = p;
    }
    edit_curve_point(*p, at_end);
    return p;
}

void FUNC_2V::abort_curve() {
    FN2_CURVE *c = curves_;
    if (c == nullptr)
        return;
    curves_ = c->next();
    delete c;
}

// The current region is kept as long as it contains v, even if an earlier one in the list does
// too. Otherwise the first match is taken, or null when v lies in none.
void FUNC_2V::set_current_region(FVAL_2V &v) {
    if (current_region_ != nullptr && current_region_->in_region(v))
        return;
    current_region_ = nullptr;
    for (REGION *r = regions_; r != nullptr; r = r->next())
        if (r->in_region(v)) {
            current_region_ = r;
            return;
        }
}

// Ticks at most one region per call, trying the current one before the list.
void FUNC_2V::tick_regions(FVAL_2V &v) {
    if (current_region_ != nullptr && !current_region_->visited() && current_region_->in_region(v)) {
        current_region_->tick();
        return;
    }
    for (REGION *r = regions_; r != nullptr; r = r->next())
        if (!r->visited() && r->in_region(v)) {
            r->tick();
            return;
        }
}
