/*
 * Represents a curve given by a law of one parameter over a range, with a bs3 approximation kept
 * in its int_cur part. Positions and derivatives come from the law, through zk_point_on_law, and
 * not from the approximation; enquiries about a point in space first find the nearest parameter in
 * point_perp. Operations that change the curve have to keep law, range and approximation in step.
 * Laws are shared by use counts, and each object here holds one use of its own. The interpolator
 * at the end supplies exact points for the fit and then wraps the fitted approximation and the law
 * in a law_int_cur.
 */
#include "kernel/derived/law_int_cur.h"

#include <math.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_extremes.h"
#include "kernel/kernutil/law/law_save.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
// The name registered here is the one type_name() returns, so the two must change together.
restore_subtype_def lawintcur_def("lawintcur", restore_law_int_cur);
int const lawintcur_number = law_int_cur::id();

// Tests the stream as well as the level, so code behind this check can print without a test of its
// own.
bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }
void trace_vec(char const *before, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
}
void trace_pos(char const *before, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
}
}  // namespace

int evaluate_through_eval(int_cur const &c, double t, position &P, vector **derivs, int nd) {
    // At most two derivatives are available: nd = 5 gives 2 and leaves derivs[2] onwards
    // untouched, nd = -1 gives 0. The return value tells the caller how many orders were
    // evaluated.
    int n = nd < 0 ? 0 : nd > 2 ? 2 : nd;
    vector d1, d2;
    // Orders that were not asked for go in as NULL_REF, which spares the curve from computing
    // them.
    c.eval(t, P, n >= 1 ? d1 : NULL_REF, n >= 2 ? d2 : NULL_REF);
    if (derivs) {
        if (n >= 1 && derivs[0])
            *derivs[0] = d1;
        if (n >= 2 && derivs[1])
            *derivs[1] = d2;
    }
    return n;
}

vector curvature_of_derivs(vector const &d1, vector const &d2) {
    // This is a squared length, hence the comparison with resnor squared below.
    double dd = d1 % d1;
    // A stationary point has no curvature to give: zero keeps every value finite.
    if (dd < resnor * resnor)
        return vector(0.0, 0.0, 0.0);
    // The result points to the centre of curvature with length 1 / radius. On a circle of radius 2
    // with d1 = (0, 2, 0) and d2 = (-2, 0, 0), the products give (-8, 0, 0), and dividing by 16
    // leaves (-0.5, 0, 0).
    return ((d1 * d2) * d1) / (dd * dd);
}

law *law_composed_linear(law *l, double k, double c) {
    law *lin = law_plus(law_times(law_constant(k), new identity_law(0, 'X')), law_constant(c));
    return law_compose(l, lin);
}

interval appended_range(interval const &mine, double e, interval const &theirs) {
    // The other range contributes only its length: [0, 2] with e = 2 and [5, 8] gives [0, 5].
    return interval(mine.start_pt(), e + (theirs.end_pt() - theirs.start_pt()));
}

void trace_law_curve_call(char const *name, char const *label, double t) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "%s called.\n", name);
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "\t%s : %f\n", label, t);
}

void trace_law_curve_eval_returns(char const *name, position const &P, vector const &D1, vector const &D2) {
    if (!tracing(30))
        return;
    obri_fprintf(debug_file_ptr, "%s returns : ", name);
    if (!is_null_ref(P))
        trace_pos("\n\tposition\t\t\t\t:", P);
    if (!is_null_ref(D1))
        trace_vec("\n\tfirst_derivative\t\t:", D1);
    if (!is_null_ref(D2))
        trace_vec("\n\tsecond_derivative\t\t:", D2);
    obri_fprintf(debug_file_ptr, "\n");
}

// Prints without testing the level, so the caller must do that first, as law_int_cur::param does.
void trace_law_curve_param(position const &at, position const &P) {
    trace_pos("parameter point : ", at);
    obri_fprintf(debug_file_ptr, "Diff : %f\n", (at - P).len());
}

void trace_law_curve_true_point(char const *name, point_data const &pt) {
    if (!tracing(20))
        return;
    obri_fprintf(debug_file_ptr, "%s::true_point called.\n", name);
    trace_pos("position : ", pt.point);
    obri_fprintf(debug_file_ptr, "\tparam : %f\n", pt.param);
}

// Each of the three outputs may be NULL_REF. The law is differentiated only when a derivative is
// wanted, so asking for a position alone costs one evaluation.
void zk_point_on_law(law *l, double t, position &p, vector &d1, vector &d2) {
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "zk_point_on_law input: \n");
        obri_fprintf(debug_file_ptr, "\tparam: %g\n", t);
        obri_fprintf(debug_file_ptr, "\n");
        obri_fprintf(debug_file_ptr, "\tthe data law: ");
        if (l) {
            // The text belongs to the caller, hence the delete[] after printing.
            char *s = l->string(1);
            obri_fprintf(debug_file_ptr, "%s\n", s ? s : "");
            delete[] s;
        } else
            obri_fprintf(debug_file_ptr, "NULL\n");
    }
    bool want1 = !is_null_ref(d1), want2 = !is_null_ref(d2);
    double in[1] = {t};
    if (!is_null_ref(p))
        p = l->evaluateP(in);
    if (!want1 && !want2)
        return;
    // Needed even when only d2 is wanted, because the second derivative is found by
    // differentiating this law again.
    law_use D(l->derivative(0));
    if (want1)
        d1 = D->evaluateV(t);
    if (want2) {
        law_use DD(D->derivative(0));
        d2 = DD->evaluateV(t);
    }
}

// ---- law_int_cur

law_int_cur::law_int_cur() : law_data_(nullptr) {}

law_int_cur::law_int_cur(law *l, interval range, bs3_curve approx, double fit)
    : int_cur(approx, fit, NULL_REF, NULL_REF, nullptr, nullptr), law_data_(l), range_(range) {
    if (law_data_ == nullptr)
        return;
    // The curve takes a use of its own; the caller keeps and gives back whatever use it had.
    law_data_->add();
    // The destructor does not run for a constructor that raises: give the use back here.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        mark_periodic();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            law_data_->remove();
            law_data_ = nullptr;
        }
    EXCEPTION_END
}

// Marks the approximation periodic when the curve closes smoothly. The ends must meet within
// resabs and their tangents must be parallel: a full circle passes both tests, while a loop that
// closes in a corner passes only the first and is left unmarked. The ends are evaluated, so an
// empty or infinite range is turned away first.
void law_int_cur::mark_periodic() {
    if (cur_data == nullptr || range_.empty() || range_.infinite())
        return;
    position P0, P1;
    zk_point_on_law(law_data_, range_.start_pt(), P0);
    zk_point_on_law(law_data_, range_.end_pt(), P1);
    if ((P1 - P0).len() < resabs) {
        vector T0 = law_data_->evaluateDV(range_.start_pt(), 1);
        vector T1 = law_data_->evaluateDV(range_.end_pt(), 1);
        if (parallel(T0, T1, resnor))
            bs3_curve_set_periodic(cur_data);
    }
}

// The copy shares the law instead of duplicating it. That works because transforming,
// reparametrising or shifting puts a new law in place of the old one and leaves the shared law
// itself unchanged.
law_int_cur::law_int_cur(law_int_cur const &other) : int_cur(other), law_data_(other.law_data_), range_(other.range_) {
    if (law_data_)
        law_data_->add();
}

law_int_cur::~law_int_cur() {
    if (law_data_)
        law_data_->remove();
}

int law_int_cur::id() {
    // Assigned on the first call and the same from then on, whichever static initialiser asks
    // first.
    static int const number = assign_subtype_number();
    return number;
}
int law_int_cur::type() const { return id(); }
char const *law_int_cur::type_name() const { return "lawintcur"; }
subtrans_object *law_int_cur::copy() const { return new law_int_cur(*this); }

int law_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    law_int_cur const *o = dynamic_cast<law_int_cur const *>(&other);
    if (o == nullptr)
        return 0;
    // Two null laws also match here, so the next test is left with the case of just one being
    // null.
    if (law_data_ == o->law_data_)
        return 1;
    if (law_data_ == nullptr || o->law_data_ == nullptr)
        return 0;
    return !(*law_data_ != *o->law_data_);
}

void law_int_cur::save() const {
    // Versions below 106 get the approximation alone, and only with the option on; without it,
    // they raise the same error as versions up to 202.
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else if (save_version_number > 202)
        int_cur::save();
    else
        sys_error(LAW_NO_SAVE);
}

void law_int_cur::save_data() const {
    if (save_version_number <= 301 || law_data_ == nullptr)
        sys_error(LAW_NO_SAVE);
    // restore_data() reads in this same order: the int_cur part, the start and end of the range,
    // then the law. A change to one has to be made in the other.
    int_cur::save_data();
    write_real(range_.start_pt());
    write_real(range_.end_pt());
    write_newline(1);
    law_data_->save();
    write_newline(1);
}

void law_int_cur::restore_data() {
    int_cur::restore_data();
    // Read in separate statements, because C++ does not fix the order in which two calls in one
    // argument list are evaluated, and the ends could come out swapped.
    double s = read_real();
    double e = read_real();
    range_ = interval(s, e);
    law *l = restore_law();
    // The old law is given up only once the new one has been read. No add() follows, as the
    // restored law's use passes to this curve.
    if (law_data_)
        law_data_->remove();
    law_data_ = l;
}

subtype_object *restore_law_int_cur() { return restore_subtype_kind([] { return new law_int_cur; }); }

void law_int_cur::debug_data(char const *leader, int brief, FILE *fp) const {
    int_cur::debug_data(leader, brief, fp);
    if (fp == nullptr)
        return;
    std::string lead = std::string(leader ? leader : "") + "\t";
    obri_fprintf(fp, "\n%scurve range ", lead.c_str());
    range_.debug(fp);
    obri_fprintf(fp, "\n%slaw ", lead.c_str());
    char *s = law_data_ ? law_data_->string(1) : nullptr;
    obri_fprintf(fp, "%s", s ? s : "");
    delete[] s;
}

void law_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "law curve\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void law_int_cur::operator*=(transf const &t) {
    if (is_null_ref(t))
        return;
    int_cur::operator*=(t);
    if (law_data_ == nullptr)
        return;
    // The new law is built over the old one, so it has to exist before the old use is given back.
    law *moved = new transform_law(law_data_, &t);
    law_data_->remove();
    law_data_ = moved;
}

// Adds a use for the caller, who has to remove it when done. Null when the curve has no law.
law *law_int_cur::law_form() const {
    if (law_data_)
        law_data_->add();
    return law_data_;
}

void law_int_cur::reparam(double a, double b) {
    double s = range_.start_pt(), e = range_.end_pt();
    if (law_data_ && b != a && !(a == s && b == e)) {
        // The new parameter is mapped back to the old one before the law sees it. Going from [2,
        // 6] to [0, 1] gives k = 4 and c = 2, so 0 reaches the law as 2 and 1 as 6. The test above
        // keeps b - a from being zero and avoids wrapping the law again when the range stays the
        // same.
        double k = (e - s) / (b - a);
        double c = s - k * a;
        law *composed = law_composed_linear(law_share(law_data_), k, c);
        law_data_->remove();
        law_data_ = composed;
        range_ = interval(a, b);
    }
    int_cur::reparam(a, b);
}

void law_int_cur::shift(double d) {
    if (law_data_ && d != 0.0) {
        // The law receives X - d while the range moves by +d, so the shape stays put: [0, 1]
        // shifted by 3 becomes [3, 4], and parameter 3 still evaluates the law at 0.
        law *lin = law_minus(new identity_law(0, 'X'), law_constant(d));
        law *moved = law_compose(law_share(law_data_), lin);
        law_data_->remove();
        law_data_ = moved;
        range_ = interval(range_.start_pt() + d, range_.end_pt() + d);
    }
    int_cur::shift(d);
}

void law_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    // Copied before the split, so that both pieces are cut from the full range: [0, 10] split at 4
    // gives [0, 4] and [4, 10]. The law needs no change, as each piece uses it over its own part.
    interval whole = range_;
    std::unique_ptr<law_int_cur> made(new law_int_cur);
    made->law_data_ = law_data_;
    if (law_data_)
        law_data_->add();
    // When the split is refused, the holder deletes the new curve and its destructor gives back
    // the use added above.
    if (!split_int_cur(t, pos, made.get(), pieces))
        return;
    made.release();
    // pieces[0] is the part before t, pieces[1] the part after.
    set_split_ranges(pieces, &law_int_cur::range_, whole, t);
}

void law_int_cur::append(int_cur &other) {
    law_int_cur *o = dynamic_cast<law_int_cur *>(&other);
    if (o == nullptr || o == this || law_data_ == nullptr || o->law_data_ == nullptr)
        return;
    double e = range_.end_pt();
    law_use c(law_constant(e));
    // Laws and break values alternate: this curve's law, the parameter e where it ends, then the
    // other curve's law.
    law *parts[3] = {law_data_, c.get(), o->law_data_};
    law_use stepped(new step_law(parts, 3));
    // Kept to see afterwards whether the approximation changed. An unchanged one counts as a
    // refusal only if the other curve has an approximation; if it has none, the law and range are
    // extended all the same.
    bs3_curve before = cur_data;
    int_cur::append(other);
    // Only when the approximations joined does the law change with them.
    if (cur_data == before && o->cur_data != nullptr)
        return;
    law_data_->remove();
    law_data_ = stepped.release();
    range_ = appended_range(range_, e, o->range_);
}

void law_int_cur::eval(double t, position &P, vector &D1, vector &D2, int) const {
    curve_evaluator_poll();
    trace_law_curve_call("law_int_cur::eval", "curve parameter", t);
    zk_point_on_law(law_data_, t, P, D1, D2);
    trace_law_curve_eval_returns("law_int_cur::eval", P, D1, D2);
}

int law_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    // The side asked for is not used: eval() supplies the values whichever it is.
    return evaluate_through_eval(*this, t, P, derivs, nd);
}

position law_int_cur::eval_position(double t, int) const {
    trace_law_curve_call("law_int_cur::eval_position", "parameter", t);
    position P;
    zk_point_on_law(law_data_, t, P);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "law_int_cur::eval_position returns : \n");
        trace_pos("\tposition : ", P);
    }
    return P;
}

vector law_int_cur::eval_deriv(double t, int) const {
    trace_law_curve_call("law_int_cur::eval_deriv", "parameter", t);
    vector d1;
    // NULL_REF for the position skips evaluating it.
    zk_point_on_law(law_data_, t, NULL_REF, d1);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "law_int_cur::eval_deriv returns : \n");
        trace_vec("\tderivative : ", d1);
    }
    return d1;
}

vector law_int_cur::eval_curvature(double t, int) const {
    vector d1, d2;
    zk_point_on_law(law_data_, t, NULL_REF, d1, d2);
    return curvature_of_derivs(d1, d2);
}

// Finds the parameter with the least distance to P over the whole range, by minimising the law |P
// - curve|² numerically. The guess is not used. At an end of the range the foot need not be
// perpendicular: for a straight line from x = 0 to 10, the point x = 12 gives the end at 10.
void law_int_cur::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv, parameter const &,
                             parameter &param) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "law_int_cur::point_perp called.\n");
    law_use Q(new vector_law(P));
    law_use diff(new minus_law(Q.get(), law_data_));
    // The squared distance has the same minimum as the distance and, having no square root, stays
    // differentiable where the curve passes through P.
    law_use dist(new dot_law(diff.get(), diff.get()));
    double t = Nmin(dist.get(), range_.start_pt(), range_.end_pt());
    if (!is_null_ref(foot))
        foot = eval_position(t);
    if (!is_null_ref(tangent))
        tangent = normalise(eval_deriv(t));
    if (!is_null_ref(curv))
        curv = eval_curvature(t);
    if (!is_null_ref(param))
        param = parameter(t);
}

double law_int_cur::param(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "law_int_cur::param called.\n");
    if (tracing(30))
        trace_pos("point : ", P);
    parameter t;
    // Only the parameter is requested, so no position, tangent or curvature is evaluated at the
    // foot. P may lie off the curve; the result is then the parameter of the nearest point.
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, t);
    if (tracing(30)) {
        trace_law_curve_param(eval_position((double)t), P);
    }
    return (double)t;
}

unit_vector law_int_cur::point_direction(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "law_int_cur::point_direction\n");
    parameter t;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, t);
    // The direction is taken at the nearest point of the curve, so P need not lie on it.
    unit_vector u = normalise(eval_deriv((double)t));
    if (tracing(30)) {
        trace_vec("point_direction returns : ", u);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return u;
}

vector law_int_cur::point_curvature(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "law_int_cur::point_curvature\n");
    parameter t;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, t);
    vector k = eval_curvature((double)t);
    if (tracing(30)) {
        trace_vec("point_curvature returns : ", k);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return k;
}

// ---- law_int_interp

law_int_interp::law_int_interp(law *l, interval const &range, int n, position *points, vector *directions,
                               double *params, double fit)
    : curve_interp(n, points, directions, fit, 0), law_data_(l), range_(range) {
    if (law_data_)
        law_data_->add();
    // Takes charge of the use just added while set_params() runs. If that throws, the destructor
    // of this class does not run and the holder gives the use back; otherwise release() leaves it
    // to the member.
    law_use hold(law_data_);
    set_params(params);
    hold.release();
}

law_int_interp::~law_int_interp() {
    if (law_data_)
        law_data_->remove();
}

// The parameter in pt is the input; point, magnitude and direction are overwritten from the law.
// The tolerance argument is ignored, since the law is evaluated directly with no iteration.
void law_int_interp::true_point(double, point_data &pt) const {
    trace_law_curve_true_point("law_int_interp", pt);
    position P;
    vector D1;
    zk_point_on_law(law_data_, pt.param, P, D1);
    pt.point = P;
    double m = D1.len();
    pt.magnitude = m;
    // A zero derivative has no direction, so pt.direction then keeps the value it came with.
    if (m > 0.0)
        pt.direction = normalise(D1);
    if (tracing(30))
        trace_pos("True point returns : ", P);
}

int_cur *law_int_interp::make_int_cur() {
    bs3_curve bs = obj_data.bs();
    // The curve is given ten times the tolerance of the fit: 0.001 becomes 0.01.
    double tol = 10.0 * fitol();
    // The int_cur part owns the approximation from its construction on, also when the rest
    // of the constructor raises.
    law_int_cur *made = new law_int_cur(law_data_, range_, bs, tol);
    return made;
}
