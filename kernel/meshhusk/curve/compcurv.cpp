/*
 * Answers curve queries and edits by passing them to a com_cur that several curves may share
 * through use counts. Parameters are converted on the way in and results on the way out: when
 * reversed, parameters and odd derivatives change sign, while positions and curvatures do not.
 * Copies share the definition, so operator*= calls make_single_ref first to leave other holders
 * unmoved, whereas hard_transform, fix_pointers and set_neighborhood act on the shared one. A null
 * definition means an undefined curve. save(list) and restore_data must keep the same order of
 * fields.
 */
#include "kernel/meshhusk/curve/compcurv.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"

int compcurv_fix_on_restore = 1;

namespace {

restore_cu_def compcurv_restore_entry(40, "compcurv", restore_compcurv);

interval negated(interval const &r) { return -r; }

}  // namespace

compcurv::compcurv() : cur_(nullptr), rev_(0) {}

compcurv::compcurv(com_cur *c) : cur_(c), rev_(0) { add_use(c); }

compcurv::compcurv(compcurv const &other) : curve(other), cur_(other.cur_), rev_(other.rev_) { add_use(cur_); }

compcurv &compcurv::operator=(compcurv const &other) {
    // The new use is taken before the old one goes, so assigning a curve to itself, or to one with
    // the same definition, cannot drop the last use in between.
    add_use(other.cur_);
    release_use(cur_);
    curve::operator=(other);
    cur_ = other.cur_;
    rev_ = other.rev_;
    return *this;
}

compcurv::~compcurv() { release_use(cur_); }

void compcurv::make_single_ref() {
    if (cur_ == nullptr || !cur_->mult())
        return;
    com_cur *c = cur_->copy();
    add_use(c);
    // The copy is complete before the old use goes.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        c->fix_pointers(nullptr);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            release_use(c);
        }
    // After a failure control leaves here with the error, so the lines below run with a good copy
    // and a failed call leaves cur_ as it was.
    EXCEPTION_END
    release_use(cur_);
    cur_ = c;
}

// Rising s is falling t on a reversed curve, so the sides trade places: s = 3 from above is t = -3
// from below. An unknown side stays unknown.
evaluate_curve_side compcurv::mapped(evaluate_curve_side side) const {
    if (!rev_ || side == evaluate_curve_unknown)
        return side;
    return side == evaluate_curve_above ? evaluate_curve_below : evaluate_curve_above;
}

void compcurv::set_com_cur(com_cur *c) {
    add_use(c);
    release_use(cur_);
    cur_ = c;
}

void compcurv::lose() {
    if (cur_ != nullptr)
        cur_->lose();
}

void compcurv::fix_pointers(ENTITY **array) {
    if (cur_ != nullptr)
        cur_->fix_pointers(array);
}

void compcurv::hard_transform(transf const &t) {
    if (cur_ != nullptr && !is_null_ref(t))
        *cur_ *= t;
}

void compcurv::set_neighborhood(evaluate_curve_side side) {
    if (cur_ != nullptr)
        cur_->set_neighborhood(mapped(side));
}

compcurv compcurv::operator-() const {
    compcurv c(*this);
    c.negate();
    return c;
}

curve &compcurv::negate() {
    rev_ = !rev_;
    // The subset range is kept in s, so it must turn with the flag to cover the same piece of the
    // definition: [2, 5] becomes [-5, -2].
    if (subsetted())
        subset_range = negated(subset_range);
    return *this;
}

curve *compcurv::make_copy() const { return new compcurv(*this); }

bool compcurv::operator==(curve const &other) const {
    if (other.type() != 40)
        return false;
    compcurv const &o = static_cast<compcurv const &>(other);
    if (o.rev_ != rev_ || !(o.subset_range == subset_range))
        return false;
    // One shared definition settles the answer without comparing contents. It also makes two
    // undefined curves equal once their flags and ranges agree.
    if (cur_ == o.cur_)
        return true;
    return cur_ != nullptr && o.cur_ != nullptr && *cur_ == *o.cur_;
}

curve &compcurv::operator*=(transf const &t) {
    if (!is_null_ref(t) && cur_ != nullptr) {
        make_single_ref();
        *cur_ *= t;
    }
    return *this;
}

compcurv operator*(compcurv const &c, transf const &t) {
    compcurv r(c);
    r *= t;
    return r;
}

int compcurv::undef() const { return cur_ == nullptr; }

interval compcurv::param_range(box const &) const {
    if (subsetted())
        return subset_range;
    // A subset range is already in s and was returned as it stands. The definition's range is in t
    // and needs turning: [0, 10] reads as [-10, 0] when reversed.
    if (cur_ == nullptr)
        return interval();
    interval const r = cur_->param_range();
    return rev_ ? negated(r) : r;
}

void compcurv::eval(double s, position &P, vector &D1, vector &D2, int, int approx_ok) const {
    curve_evaluator_poll();
    if (cur_ == nullptr)
        return;
    double const t = to_def(s);
    interval const r = cur_->param_range();
    double const lo = r.start_pt(), hi = r.end_pt();
    if (lo <= t && t <= hi) {
        cur_->eval(t, P, D1, D2, approx_ok);
        // With t = -s the first derivative changes sign and the second does not, the two sign
        // changes cancelling, so D2 is left alone.
        if (rev_ && !is_null_ref(D1))
            D1 = -D1;
        return;
    }
    // The nearer end carries the extension. With a range of [0, 10] and t = 12, E is 10, delta is
    // 2 and P becomes the end point plus 2 * d1.
    double const E = t < lo ? lo : hi;
    position PE;
    vector d1, d2;
    cur_->eval(E, PE, d1, is_null_ref(D2) ? NULL_REF : d2, 0);
    double const delta = t - E;
    if (!is_null_ref(P))
        P = PE + delta * d1;
    // delta and d1 are both in terms of t, so the point above needs no sign change; the derivative
    // handed back is in terms of s and does.
    if (!is_null_ref(D1))
        D1 = rev_ ? -d1 : d1;
    if (!is_null_ref(D2)) {
        // Beyond resabs of the end along the curve: compared by multiplying, as the speed may
        // be zero.
        bool const beyond = fabs(delta) * d1.len() > resabs;
        // The extension is straight, so its second derivative is zero; within resabs of the end
        // the end's own value is kept.
        D2 = beyond ? vector(0, 0, 0) : d2;
    }
}

position compcurv::eval_position(double s, int, int approx_ok) const {
    return cur_ ? cur_->eval_position(to_def(s), approx_ok) : position(0, 0, 0);
}

// Goes through eval to get both the sign change of a reversed curve and the extension beyond the
// ends.
vector compcurv::eval_deriv(double s, int, int approx_ok) const {
    vector d;
    eval(s, NULL_REF, d, NULL_REF, 0, approx_ok);
    return d;
}

// Curvature does not depend on the direction of travel, so the parameter is converted but the
// result is not.
vector compcurv::eval_curvature(double s, int, int approx_ok) const {
    return cur_ ? cur_->eval_curvature(to_def(s), approx_ok) : vector(0, 0, 0);
}

int compcurv::evaluate(double s, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    if (curve_module_header.level >= DEBUG_DETAILS && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "compcurv::evaluate() at t = %g", s);
        obri_fprintf(debug_file_ptr, "\n\tevaluating %d derivatives\n", nd);
    }
    if (cur_ == nullptr)
        return 0;
    double const t = to_def(s);
    side = mapped(side);
    interval const r = cur_->param_range();
    double lo = r.start_pt(), hi = r.end_pt();
    // A known side shifts the accepted range so that an end approached from outside counts as
    // beyond it. With [0, 10], t = 10 from above is extended while t = 0 from above is still
    // evaluated on the curve; from below it is the other way round. With no side given the range
    // is widened by resmch at both ends.
    if (side == evaluate_curve_above) {
        lo -= resnor;
        hi -= resnor;
    } else if (side == evaluate_curve_below) {
        lo += resnor;
        hi += resnor;
    } else {
        lo -= resmch;
        hi += resmch;
    }
    if (t < lo || t > hi) {
        double const E = t < lo ? r.start_pt() : r.end_pt();
        position PE;
        vector d1;
        vector *one[1] = {&d1};
        cur_->evaluate(E, PE, one, 1, t < lo ? evaluate_curve_below : evaluate_curve_above);
        if (!is_null_ref(P))
            P = PE + (t - E) * d1;
        if (nd > 0 && derivs && derivs[0])
            *derivs[0] = rev_ ? -d1 : d1;
        // Derivatives past the first vanish on the straight extension, so all nd of them are known
        // and nd is returned.
        for (int i = 1; i < nd; ++i)
            if (derivs && derivs[i])
                *derivs[i] = vector(0, 0, 0);
        return nd;
    }
    int const k = cur_->evaluate(t, P, derivs, nd, side);
    // derivs[0] holds the first derivative, so the even indexes hold the odd orders, which are the
    // ones that change sign. Just the k entries that the definition filled are touched.
    if (rev_)
        for (int i = 0; i < k; i += 2)
            if (derivs && derivs[i])
                *derivs[i] = -*derivs[i];
    return k;
}

void compcurv::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                          parameter const &guess, parameter &actual) const {
    curve_evaluator_poll();
    if (cur_ == nullptr)
        return;
    parameter g = is_null_ref(guess) ? parameter(0.0) : parameter(to_def((double)guess));
    parameter a(0.0);
    cur_->point_perp(P, foot, tangent, curvature, is_null_ref(guess) ? NULL_REF : g, a);
    // Negation undoes itself, so to_def also carries t back to s: a = 3 on a reversed curve gives
    // s = -3.
    double s = to_def((double)a);
    if (rev_ && !is_null_ref(tangent))
        tangent = -tangent;
    // The definition knows nothing of the subset, so its foot may lie outside. The nearer subset
    // end then takes its place and the outputs are worked out again there: with [2, 5], s = 7
    // becomes 5.
    if (subsetted() && (s < subset_range.start_pt() || s > subset_range.end_pt())) {
        s = s < subset_range.start_pt() ? subset_range.start_pt() : subset_range.end_pt();
        position F;
        vector D;
        eval(s, F, D);
        if (!is_null_ref(foot))
            foot = F;
        if (!is_null_ref(tangent))
            tangent = normalise(D);
        if (!is_null_ref(curvature))
            curvature = eval_curvature(s);
    }
    if (!is_null_ref(actual))
        actual = s;
}

double compcurv::param(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (cur_ == nullptr)
        return 0.0;
    if (!rev_)
        return cur_->param(P, guess);
    parameter g = is_null_ref(guess) ? parameter(0.0) : parameter(-(double)guess);
    double s = -cur_->param(P, is_null_ref(guess) ? NULL_REF : g);
    // The seam of a closed curve has two parameters, and negation turns the definition's start
    // into this curve's end. With a definition on [0, 10], a seam found at 0 would come out as the
    // end of [-10, 0], so -10 is given instead.
    interval const r = param_range();
    if (closed() && s == r.end_pt())
        s = r.start_pt();
    return s;
}

unit_vector compcurv::point_direction(position const &P, parameter const &guess) const {
    if (cur_ == nullptr)
        return unit_vector();
    parameter g = is_null_ref(guess) ? parameter(0.0) : parameter(to_def((double)guess));
    unit_vector const d = cur_->point_direction(P, is_null_ref(guess) ? NULL_REF : g);
    return rev_ ? unit_vector(-d) : d;
}

vector compcurv::point_curvature(position const &P, parameter const &guess) const {
    if (cur_ == nullptr)
        return vector(0, 0, 0);
    parameter g = is_null_ref(guess) ? parameter(0.0) : parameter(to_def((double)guess));
    return cur_->point_curvature(P, is_null_ref(guess) ? NULL_REF : g);
}

int compcurv::test_point_tol(position const &P, double tol, parameter const &guess, parameter &actual) const {
    if (cur_ == nullptr)
        return 0;
    // A tolerance below resabs, zero included, is raised to it.
    double const t = tol > resabs ? tol : resabs;
    parameter g = is_null_ref(guess) ? parameter(0.0) : parameter(to_def((double)guess));
    parameter a(0.0);
    if (!cur_->test_point_tol(P, t, is_null_ref(guess) ? NULL_REF : g, a))
        return 0;
    double const s = to_def((double)a);
    if (!is_null_ref(actual))
        actual = s;
    // Being on the definition is not enough when there is a subset. An overshoot is measured as a
    // length: with the end at 5, s = 5.01 and speed 2, it is 0.02 and must be below t. By now
    // actual has been set, even if this test fails.
    if (!subsetted())
        return 1;
    // low - w < s < high + w with w = t / speed, multiplied out: the speed may be zero.
    double const speed = eval_deriv(s).len();
    return (subset_range.start_pt() - s) * speed < t && (s - subset_range.end_pt()) * speed < t;
}

double compcurv::approx_error() const { return cur_ ? cur_->approx_error() : 0.0; }

int compcurv::accurate_derivs(interval const &range) const { return cur_ ? cur_->accurate_derivs(range) : 1; }

int compcurv::closed() const { return cur_ ? cur_->closed() : 0; }

curve_boundcyl compcurv::enclosing_cylinder(interval const &range) const {
    return cur_ ? cur_->enclosing_cylinder(range) : curve_boundcyl();
}

double compcurv::length(double s0, double s1) const {
    if (cur_ == nullptr)
        return 0.0;
    // Going from s = 2 to s = 5 takes t from -2 down to -5, so the definition's signed length has
    // the opposite sign and is negated.
    return rev_ ? -cur_->length(-s0, -s1) : cur_->length(s0, s1);
}

double compcurv::length_param(double s0, double len) const {
    if (cur_ == nullptr)
        return 0.0;
    // Moving by len in s is moving by -len in t, and the parameter that comes back is a t, hence
    // the outer minus.
    return rev_ ? -cur_->length_param(-s0, -len) : cur_->length_param(s0, len);
}

curve_extremum *compcurv::find_extrema(unit_vector const &dir) const {
    if (cur_ == nullptr)
        return nullptr;
    curve_extremum *list = cur_->find_extrema(dir);
    if (rev_) {
        curve_extremum *reversed = nullptr;
        // Negating the parameters reverses their order, so each link is moved to the front of a
        // new list: 1, 4, 9 becomes -9, -4, -1.
        while (list) {
            curve_extremum *next = list->next;
            list->param = -(double)list->param;
            list->next = reversed;
            reversed = list;
            list = next;
        }
        list = reversed;
    }
    if (subsetted()) {
        // p addresses the link that leads to the current item, so removing the head needs no
        // special case.
        for (curve_extremum **p = &list; *p;) {
            if (!(subset_range >> (double)(*p)->param)) {
                curve_extremum *gone = *p;
                *p = gone->next;
                // Cut off from the list first, so that the delete takes this one item and not
                // those after it.
                gone->next = nullptr;
                delete_curve_extrema(gone);
            } else {
                p = &(*p)->next;
            }
        }
    }
    return list;
}

curve *compcurv::split(double s, position const &) {
    std::unique_ptr<compcurv> n(new compcurv);
    n->rev_ = rev_;
    if (cur_ == nullptr)
        return n.release();
    interval const R = param_range();
    // The part before s is returned and this curve keeps the part after it. A split at or before
    // the start, within resnor, leaves this curve whole and returns an undefined one.
    if (R.start_pt() + resnor >= s)
        return n.release();
    if (R.end_pt() - resnor <= s) {
        // At or past the end the whole definition moves over. Its use moves with it, so no count
        // changes, and this curve becomes undefined.
        n->cur_ = cur_;
        cur_ = nullptr;
    } else {
        com_cur *pieces[2] = {nullptr, nullptr};
        com_cur *old = cur_;
        // This extra use keeps the old definition alive until the pieces have been sorted out.
        add_use(old);
        old->split(to_def(s), NULL_REF, pieces);
        // The pieces come in order of t. On a reversed curve low t is high s, so the first piece
        // is the part after the split.
        com_cur *before = rev_ ? pieces[1] : pieces[0];
        com_cur *after = rev_ ? pieces[0] : pieces[1];
        if (before != nullptr && after != nullptr) {
            add_use(before);
            add_use(after);
            release_use(cur_);
            n->cur_ = before;
            cur_ = after;
        } else if (after == nullptr && before != nullptr) {
            n->cur_ = cur_;
            cur_ = nullptr;
        }
        release_use(old);
    }
    if (subsetted()) {
        n->subset_range = interval(subset_range.start_pt(), s);
        subset_range = interval(s, subset_range.end_pt());
    }
    return n.release();
}

box compcurv::bound(interval const &range, transf const &t) const {
    if (cur_ == nullptr)
        return box();
    interval r = param_range();
    if (!is_null_ref(range))
        r &= range;
    if (r.empty())
        return box(interval(), interval(), interval());
    if (r.start_pt() == r.end_pt())
        return box(eval_position(r.start_pt()));
    // r is in s, so a reversed curve asks the definition for the negated range; the transform is
    // applied to the finished box.
    box b = cur_->bound(rev_ ? negated(r) : r);
    if (!is_null_ref(t))
        b *= t;
    return b;
}

// The end points do not narrow the box: the whole parameter range is bounded.
box compcurv::bound(position const &, position const &, transf const &t) const { return bound(static_cast<interval const &>(NULL_REF), t); }

box compcurv::bound(box const &region, transf const &t) const {
    box b = bound(static_cast<interval const &>(NULL_REF), t);
    if (!is_null_ref(region))
        b &= region;
    return b;
}

curve_tancone compcurv::tangent_cone(interval const &range, int approx, transf const &t) const {
    interval r = param_range();
    if (!is_null_ref(range))
        r &= range;
    if (cur_ == nullptr || r.empty() || r.start_pt() == r.end_pt())
        return curve_tancone(unit_vector(1, 0, 0), 0.0, 0, 0);
    curve_tancone c = cur_->tangent_cone(rev_ ? negated(r) : r, approx);
    if (rev_)
        c.axis = unit_vector(-c.axis);
    if (!is_null_ref(t))
        c.axis = unit_vector(c.axis * t);
    return c;
}

char const *compcurv::type_name() const {
    static char buffer[40];
    char const *name = cur_ ? cur_->type_name() : "com_cur";
    // The suffix takes 9 characters and the terminator one. A name of 29 characters still gets it,
    // making 38; one of 30 or more is written alone, cut at 39.
    if (strlen(name) + 8 + 2 >= sizeof buffer)
        snprintf(buffer, sizeof buffer, "%.39s", name);
    else
        snprintf(buffer, sizeof buffer, "%s-compcurv", name);
    return buffer;
}

void compcurv::save() const { sys_error(CANT_WRITE_MESH); }

void compcurv::save(ENTITY_LIST &list) const {
    if (save_version_number < 200)
        sys_error(CANT_WRITE_MESH);
    if (cur_ == nullptr)
        sys_error(CANT_WRITE_MESH);
    // Both refusals come before this first write, so a refused save leaves no partial record.
    write_logical(rev_, 200, "forward", "reversed");
    cur_->save(list);
    save_data();
}

void compcurv::restore_data() {
    rev_ = read_logical("forward", "reversed");
    // The old use is dropped and the pointer cleared before reading, so an error while reading
    // leaves no pointer to a released definition.
    release_use(cur_);
    cur_ = nullptr;
    com_cur *c = restore_com_cur();
    add_use(c);
    cur_ = c;
    curve::restore_data();
    if (compcurv_fix_on_restore)
        cur_->fix_pointers(nullptr);
}

curve *restore_compcurv() { return restore_curve_kind<compcurv>(); }

void compcurv::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "mesh curve");
    if (rev_)
        obri_fprintf(fp, " reversed from");
    if (cur_ != nullptr) {
        obri_fprintf(fp, ":\n%s", leader);
        option_header *brief = find_option("brief_curve_debug");
        cur_->debug(leader, brief ? brief->on() : 0, fp);
    } else {
        obri_fprintf(fp, " NULL curve");
    }
    obri_fprintf(fp, "\n%srange ", leader);
    subset_range.debug(fp);
    fflush(fp);
}
