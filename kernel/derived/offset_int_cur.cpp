/*
 * Evaluates and maintains a curve defined by a base curve, a plane normal and two laws, with a
 * fitted B-spline beside them as an approximation. zk_point_on_offset is the common formula:
 * offset_int_interp samples it for the fit, and the finished curve's eval uses it unless the
 * caller accepts the approximation. Finding a parameter from a point starts on the B-spline and is
 * refined on the base, which shares its parameter with the offset. The laws are reference counted
 * and shared between copies, while the base is copied for its owner. Transforms,
 * reparametrisation, splits and joins have to keep base, laws, range and B-spline in step.
 */
#include "kernel/derived/offset_int_cur.h"

#include <math.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "kernel/derived/law_int_cur.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_save.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
restore_subtype_def offsetintcur_def("offsetintcur", restore_offset_int_cur);
// Calling id() here draws the subtype number during static initialisation instead of at the first
// use of a curve.
int const offsetintcur_number = offset_int_cur::id();

// Both conditions count: the trace helpers write to debug_file_ptr without testing it, so a raised
// level alone must not let them run.
bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }
void trace_vec(char const *before, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
}
void trace_pos(char const *before, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
}
void trace_law(char const *before, law *l) {
    obri_fprintf(debug_file_ptr, "%s", before);
    if (l == nullptr) {
        obri_fprintf(debug_file_ptr, "NULL\n");
        return;
    }
    // The law hands over a new string, which is freed here after printing.
    char *s = l->string(1);
    obri_fprintf(debug_file_ptr, "%s\n", s ? s : "");
    delete[] s;
}

// The base as an intcurve: a copy of one, else an exact fit over the range.
intcurve *held_base(curve const &base, interval const &range) {
    // The cast relies on type 11 being an intcurve. Other curves are fitted over the range, so
    // that reparam can call subset and reparam on the held base whatever the caller supplied.
    if (base.type() == 11)
        return static_cast<intcurve *>(base.make_copy());
    double achieved = 0.0;
    bs3_curve bs = bs3_curve_make_cur(base, range.start_pt(), range.end_pt(), 0.0, achieved);
    return new intcurve(bs, 0.0);
}
}  // namespace

void offset_int_cur_anchor() {}

// The point is B + d O with O = cos(th) (T x N) + sin(th) N and th = -w(t). For B' = (2, 0, 0), N
// = (0, 0, 1) and d = 3, T is (1, 0, 0) and T x N is (0, -1, 0): without twist the point moves by
// (0, -3, 0), and with w = pi/2 it moves by (0, 0, -3).
void zk_point_on_offset(curve const &base, interval const &, unit_vector N, double t, position &P, vector &P1,
                        vector &P2, law *dist, law *twist) {
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "zk_point_on_offset input: \n");
        obri_fprintf(debug_file_ptr, "\tparam: %g\n", t);
        obri_fprintf(debug_file_ptr, "\tthe original curve: \n");
        base.debug("", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
        trace_law("\tthe dist law: ", dist);
        trace_law("\tthe twist law: \n", twist);
    }
    bool want1 = !is_null_ref(P1), want2 = !is_null_ref(P2);
    position B;
    vector B1, B2;
    // P1 already needs B'', because the tangent's own derivative contains it. B' is fetched even
    // for the position alone, since the offset direction is built on the tangent.
    if (want1 || want2)
        base.eval(t, B, B1, B2);
    else
        base.eval(t, B, B1);
    double len = B1.len();
    // A stationary base has no tangent: s and its derivatives are taken as 0.
    double s = len < resnor ? 0.0 : 1.0 / len;
    vector T = s * B1;
    vector X = T * N;
    double d = dist->eval(t);
    // The twist enters with its sign changed. law_form negates it too, and the two must agree or
    // the law would describe another curve.
    double th = -twist->eval(t);
    double c = cos(th), sn = sin(th);
    vector O = c * X + sn * vector(N);
    if (!is_null_ref(P))
        P = B + d * O;
    if (!want1 && !want2)
        return;
    double b12 = B1 % B2;
    // This is the derivative of 1/|B'|. With B' = (2, 0, 0) and B'' = (4, 0, 0), b12 is 8 and s is
    // 0.5, so s1 is -1 and T1 = 0.5 B'' - B' vanishes: a mere change of speed does not turn the
    // tangent.
    double s1 = -b12 * s * s * s;
    vector T1 = s * B2 + s1 * B1;
    vector X1 = T1 * N;
    double d1 = dist->evalD(t, 1);
    double th1 = -twist->evalD(t, 1);
    vector O1 = c * X1 - sn * th1 * X + c * th1 * vector(N);
    if (want1)
        P1 = B1 + d1 * O + d * O1;
    if (!want2)
        return;
    position q;
    vector a1, lo, hi;
    // T'' needs the third derivative of the base, which is taken as a central difference of B''
    // over 0.0001 to either side. With t at an end of the range, one of the two evaluations
    // therefore lies just past it. The position and first derivative fetched here are discarded.
    base.eval(t - 0.0001, q, a1, lo);
    base.eval(t + 0.0001, q, a1, hi);
    vector B3 = (hi - lo) / 0.0002;
    double s2 = len < resnor ? 0.0 : 3.0 * b12 * b12 * pow(s, 5) - ((B2 % B2) + (B1 % B3)) * s * s * s;
    vector T2 = s * B3 + 2.0 * s1 * B2 + s2 * B1;
    vector X2 = T2 * N;
    double d2 = dist->evalD(t, 2);
    double th2 = -twist->evalD(t, 2);
    vector O2 = c * X2 - 2.0 * sn * th1 * X1 - c * th1 * th1 * X - sn * th2 * X - sn * th1 * th1 * vector(N) +
                c * th2 * vector(N);
    // Product rule on d O. For a constant distance and no twist the terms in d1, d2, th1 and th2
    // drop out and B'' + d (T'' x N) remains.
    P2 = B2 + d2 * O + 2.0 * d1 * O1 + d * O2;
}

// ---- offset_int_cur

offset_int_cur::offset_int_cur() : base_(nullptr), dist_(nullptr), twist_(nullptr) {}

offset_int_cur::offset_int_cur(curve const &base, interval const &range, bs3_curve approx, double fit,
                               unit_vector const &normal, law *dist, law *twist)
    : int_cur(approx, fit, NULL_REF, NULL_REF, nullptr, nullptr), base_(nullptr), normal_(normal), range_(range),
      dist_(dist), twist_(twist) {
    if (dist_)
        dist_->add();
    if (twist_)
        twist_->add();
    // The destructor does not run for a constructor that raises: give the uses back here.
    law_use hold_d(dist_), hold_w(twist_);
    base_ = held_base(base, range);
    // The base is held now, so the law uses pass from the two holds to the object, whose
    // destructor gives them back. Without the release they would be given back twice.
    hold_d.release();
    hold_w.release();
}

offset_int_cur::offset_int_cur(curve const &base, interval const &range, bs3_curve approx, double fit,
                               unit_vector const &dir, unit_vector const &normal, law *dist, law *twist)
    : offset_int_cur(base, range, approx, fit, normal, dist, twist) {
    // A raised error unwinds through the delegated constructor's destructor, which frees all.
    double d0 = dist_ ? dist_->eval(0.0) : 0.0;
    // dir counts through its component along the normal. With d(0) = 2 and dir . N = 0.5 the base
    // moves by 1 along N; with dir in the offset plane it stays where it is.
    vector move = (d0 * (vector(dir) % vector(normal_))) * vector(normal_);
    *base_ *= translate_transf(move);
}

// The laws are shared by taking one more use of each, which works because edits replace a law
// instead of changing it. The base is copied, since operator*= moves it in place and would
// otherwise move the base of the other curve too.
offset_int_cur::offset_int_cur(offset_int_cur const &other)
    : int_cur(other), base_(nullptr), normal_(other.normal_), range_(other.range_), dist_(other.dist_),
      twist_(other.twist_) {
    if (dist_)
        dist_->add();
    if (twist_)
        twist_->add();
    if (other.base_)
        base_ = static_cast<intcurve *>(other.base_->copy_curve());
}

offset_int_cur::~offset_int_cur() {
    delete base_;
    if (dist_)
        dist_->remove();
    if (twist_)
        twist_->remove();
}

curve const *offset_int_cur::base() const { return base_; }

// The number is drawn at the first call and is the same for all objects of this type afterwards.
int offset_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int offset_int_cur::type() const { return id(); }
char const *offset_int_cur::type_name() const { return "offsetintcur"; }
subtrans_object *offset_int_cur::copy() const { return new offset_int_cur(*this); }

int offset_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    offset_int_cur const *o = dynamic_cast<offset_int_cur const *>(&other);
    if (o == nullptr)
        return 0;
    // An empty object equals another empty one and differs from one with a base.
    if (base_ == nullptr || o->base_ == nullptr)
        return base_ == o->base_;
    curve const &mine = *base_, &theirs = *o->base_;
    return mine == theirs;
}

void offset_int_cur::operator*=(transf const &t) {
    if (is_null_ref(t))
        return;
    int_cur::operator*=(t);
    if (base_)
        *base_ *= t;
    // The transform may scale the vector, so its length is brought back to 1; the scale goes into
    // the distance law instead.
    normal_ = normalise(vector(normal_) * t);
    if (dist_) {
        double k = t.reflect() ? -t.scaling() : t.scaling();
        // The product takes its own use of the old law before the object's use is given back; in
        // the other order the law could be freed while still needed. With scaling 2 and a
        // reflection k is -2, so a distance of 3 evaluates to -6.
        law *scaled = law_times(law_constant(k), law_share(dist_));
        dist_->remove();
        dist_ = scaled;
    }
}

// Builds the formula of zk_point_on_offset as a law, B + d (cos(-w) (T x N) + sin(-w) N), with T
// the normalised derivative of the base's law. The result is null for an empty object or a base
// without a law form. The intermediate laws are held by law_use and given back on return, so the
// result needs the uses taken through law_share.
law *offset_int_cur::law_form() const {
    if (base_ == nullptr || dist_ == nullptr || twist_ == nullptr)
        return nullptr;
    law_use B(base_->law_form());
    if (B.get() == nullptr)
        return nullptr;
    law_use theta(new negate_law(twist_));
    law_use c(new cos_law(theta.get()));
    law_use s(new sin_law(theta.get()));
    law_use n(new vector_law(vector(normal_)));
    law_use dB(B->derivative(0));
    law_use T(new norm_law(dB.get()));
    law_use X(new cross_law(T.get(), n.get()));
    law *dir = law_plus(law_times(law_share(c.get()), law_share(X.get())), law_times(law_share(s.get()), law_share(n.get())));
    return law_plus(law_share(B.get()), law_times(law_share(dist_), dir));
}

void offset_int_cur::reparam(double a, double b) {
    double s = range_.start_pt(), e = range_.end_pt();
    // Equal new ends are kept out because k divides by b - a, and an unchanged range needs no
    // mapping.
    if (base_ && b != a && !(a == s && b == e)) {
        // The base is cut to range_ before it is remapped, so that its own ends, and not those of
        // a longer base, land on a and b. The old base is deleted after the new one is complete,
        // so a raise in between leaves the curve as it was.
        std::unique_ptr<intcurve> sub(base_->subset(range_));
        sub->reparam(a, b);
        delete base_;
        base_ = sub.release();
        // New parameter x stands for the old s + k (x - a).
        double k = (e - s) / (b - a);
        // The old parameter is k x + c. Going from [0, 10] to [2, 4], k is 5 and c is -10, so x =
        // 3 asks the laws for their value at 5, the old middle.
        double c = s - k * a;
        if (dist_) {
            law *m = law_composed_linear(law_share(dist_), k, c);
            dist_->remove();
            dist_ = m;
        }
        if (twist_) {
            law *m = law_composed_linear(law_share(twist_), k, c);
            twist_->remove();
            twist_ = m;
        }
        range_ = interval(a, b);
    }
    int_cur::reparam(a, b);
}

void offset_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    // The full range is remembered before the split, because set_split_ranges divides it between
    // the pieces at t.
    interval whole = range_;
    std::unique_ptr<offset_int_cur> made(new offset_int_cur);
    // When the split fails, made is still owned here and is freed on return. On success it has
    // become one of the pieces, hence the release further down.
    if (!split_int_cur(t, pos, made.get(), pieces))
        return;
    made->dist_ = dist_;
    made->twist_ = twist_;
    if (dist_)
        dist_->add();
    if (twist_)
        twist_->add();
    made->normal_ = normal_;
    // The new piece gets a copy of the uncut base and shares the uncut laws; its range_ tells
    // which stretch of them it stands for.
    made->base_ = base_ ? static_cast<intcurve *>(base_->make_copy()) : nullptr;
    made.release();
    set_split_ranges(pieces, &offset_int_cur::range_, whole, t);
}

void offset_int_cur::append(int_cur &other) {
    offset_int_cur *o = dynamic_cast<offset_int_cur *>(&other);
    // A join needs both laws on both sides. Appending a curve to itself is refused, as is an
    // int_cur of another kind, and nothing is changed then.
    if (o == nullptr || o == this || !dist_ || !twist_ || !o->dist_ || !o->twist_)
        return;
    double e = range_.end_pt();
    law_use c(law_constant(e));
    law *dparts[3] = {dist_, c.get(), o->dist_};
    law *tparts[3] = {twist_, c.get(), o->twist_};
    // Each step law is made from this curve's law, the join parameter e and the other curve's law,
    // in that order. They are built before the append, so a raise while building leaves the curve
    // untouched, and law_use gives them back if the append turns out not to join.
    law_use d(new step_law(dparts, 3));
    law_use w(new step_law(tparts, 3));
    // The old pointer is kept to recognise a join afterwards: either this curve has another
    // approximation, or the other curve has lost its own.
    bs3_curve before = cur_data;
    int_cur::append(other);
    // Only when the approximations joined do the laws change with them.
    if (cur_data == before && o->cur_data != nullptr)
        return;
    dist_->remove();
    dist_ = d.release();
    twist_->remove();
    twist_ = w.release();
    range_ = appended_range(range_, e, o->range_);
}

void offset_int_cur::eval(double t, position &P, vector &D1, vector &D2, int approx_ok) const {
    curve_evaluator_poll();
    trace_law_curve_call("offset_int_cur::eval", "curve parameter", t);
    if (approx_ok) {
        bs3_curve_eval(t, cur_data, P, D1, D2);
        return;
    }
    // Outputs given as NULL_REF are passed through, and zk_point_on_offset leaves out the work for
    // them.
    zk_point_on_offset(*base_, range_, normal_, t, P, D1, D2, dist_, twist_);
    trace_law_curve_eval_returns("offset_int_cur::eval", P, D1, D2);
}

int offset_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    return evaluate_through_eval(*this, t, P, derivs, nd);
}

position offset_int_cur::eval_position(double t, int approx_ok) const {
    trace_law_curve_call("offset_int_cur::eval_position", "parameter", t);
    position P;
    eval(t, P, NULL_REF, NULL_REF, approx_ok);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "offset_int_cur::eval_position returns : \n");
        trace_pos("\tposition : ", P);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return P;
}

vector offset_int_cur::eval_deriv(double t, int approx_ok) const {
    trace_law_curve_call("offset_int_cur::eval_deriv", "parameter", t);
    vector d1;
    eval(t, NULL_REF, d1, NULL_REF, approx_ok);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "offset_int_cur::eval_deriv returns : \n");
        trace_vec("\tderivative : ", d1);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return d1;
}

// Both derivatives are needed, so an exact call includes the central difference in
// zk_point_on_offset and is dearer than eval_deriv.
vector offset_int_cur::eval_curvature(double t, int approx_ok) const {
    vector d1, d2;
    eval(t, NULL_REF, d1, d2, approx_ok);
    return curvature_of_derivs(d1, d2);
}

void offset_int_cur::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                                parameter const &guess, parameter &param) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "offset_int_cur::point_perp called.\n");
    int_cur::point_perp(P, foot, tangent, curv, guess, param);
}

double offset_int_cur::param(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "offset_int_cur::param called.\n");
    if (tracing(30))
        trace_pos("point : ", P);
    position foot;
    double t0 = 0.0;
    double g = is_null_ref(guess) ? 0.0 : (double)guess;
    // The approximation supplies the starting parameter. A missing guess is passed on as NULL_REF,
    // so the 0.0 in g does not act as one.
    bs3_curve_perp(P, cur_data, foot, NULL_REF, is_null_ref(guess) ? NULL_REF : g, t0);
    parameter t(t0);
    // For a base lying in the plane with this normal, the offset direction is perpendicular to the
    // tangent, so the foot of an offset point on the base has the parameter of that offset point.
    base_->point_perp(P, NULL_REF, NULL_REF, NULL_REF, parameter(t0), t);
    // Where the offset has a cusp its point is the base's centre of curvature, whose foot on the
    // base is degenerate and may be found far away: the foot on the offset itself is then nearer.
    double const e = (eval_position((double)t) - P).len();
    // A point that is simply off the curve comes here as well. The second foot replaces the first
    // only when its offset point is strictly nearer to P.
    if (e > resabs) {
        position on;
        parameter t1(t0);
        int_cur::point_perp(P, on, NULL_REF, NULL_REF, parameter(t0), t1);
        if ((eval_position((double)t1) - P).len() < e)
            t = t1;
    }
    if (tracing(30)) {
        trace_law_curve_param(eval_position((double)t), P);
    }
    return (double)t;
}

// Inverts P on the approximation, refines the parameter to the foot on the base, and normalises
// the exact first derivative found there.
unit_vector offset_int_cur::point_direction(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "offset_int_cur::point_direction\n");
    double g = is_null_ref(guess) ? 0.0 : (double)guess;
    double t0 = bs3_curve_invert(P, fitol_data, cur_data, is_null_ref(guess) ? NULL_REF : g);
    parameter t(t0);
    base_->point_perp(P, NULL_REF, NULL_REF, NULL_REF, parameter(t0), t);
    unit_vector u = normalise(eval_deriv((double)t));
    if (tracing(30))
        trace_vec("point_direction returns : ", u);
    return u;
}

vector offset_int_cur::point_curvature(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "offset_int_cur::point_curvature\n");
    double g = is_null_ref(guess) ? 0.0 : (double)guess;
    double t0 = bs3_curve_invert(P, fitol_data, cur_data, is_null_ref(guess) ? NULL_REF : g);
    parameter t(t0);
    base_->point_perp(P, NULL_REF, NULL_REF, NULL_REF, parameter(t0), t);
    // The parameter comes from the same two steps as in point_direction; the curvature is then
    // evaluated from the exact formula, not from the B-spline.
    vector k = eval_curvature((double)t);
    if (tracing(30))
        trace_vec("point_curvature returns : ", k);
    return k;
}

namespace {
// Whether the laws fit the old form: a constant distance and no twist.
bool plain_laws(law *dist, law *twist) { return dist && twist && dist->constant() && twist->zero(resabs); }
}  // namespace

// For files from 103 to 201 the laws decide: at version 150 a constant distance 2 with zero twist
// is written in full, while a distance of 2 + t is written as the approximation. From 202 on both
// laws are saved as they are.
void offset_int_cur::save() const {
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else if (save_version_number >= 103 && save_version_number < 202 && !plain_laws(dist_, twist_))
        // The old full form holds only a constant distance: such a curve is written as its
        // approximation, which reads back.
        save_as_approx();
    else
        int_cur::save();
}

void offset_int_cur::save_data() const {
    int v = save_version_number;
    if (v < 103 || (v < 202 && !plain_laws(dist_, twist_))) {
        // Old readers take the bare data for a curve on surfaces: the exact-curve layout reads
        // back as the approximation.
        exact_int_cur plain(bs3_curve_copy(cur_data));
        plain.save_data();
        return;
    }
    int_cur::save_data();
    save_curve(base_);
    write_real(range_.start_pt());
    write_real(range_.end_pt());
    write_newline(1);
    write_vector(vector(normal_));
    write_newline(1);
    if (v < 202) {
        // The distance is constant on this path, so the parameter 1.0 is as good as another. The
        // 0.0 that follows keeps the place of a second number, which restore_data reads and drops.
        write_real(dist_->eval(1.0));
        write_newline(1);
        write_real(0.0);
        write_newline(1);
    } else {
        dist_->save();
        write_newline(1);
        twist_->save();
        write_newline(1);
    }
}

// Reads in the order save_data writes: the int_cur part, base, range, normal, then two laws, or
// two numbers before 202. A change to one method needs the same change in the other.
void offset_int_cur::restore_data() {
    int_cur::restore_data();
    curve *b = restore_curve();
    if (b == nullptr)
        // A null base would evaluate nothing.
        sys_error(UNIMPLEMENTED_CURVE);
    // The restored curve is owned here until base_ takes it, so a raise in a later read frees it.
    // It is also freed when held_base fits a new intcurve to it.
    std::unique_ptr<curve> held(b);
    double s = read_real();
    double e = read_real();
    // The range has to be set before the base, because a base that is not an intcurve is fitted
    // over it.
    range_ = interval(s, e);
    if (b->type() == 11)
        base_ = static_cast<intcurve *>(held.release());
    else
        base_ = held_base(*b, range_);
    normal_ = normalise(read_vector());
    if (restore_version_number >= 202) {
        dist_ = restore_law();
        twist_ = restore_law();
    } else {
        double d = read_real();
        read_real();
        dist_ = new constant_law(d);
        twist_ = new constant_law(0.0);
    }
}

subtype_object *restore_offset_int_cur() { return restore_subtype_kind([] { return new offset_int_cur; }); }

void offset_int_cur::debug_own(char const *leader, int brief, FILE *fp) const {
    std::string lead = std::string(leader ? leader : "") + "\t";
    obri_fprintf(fp, "\n%scurve being offset: ", leader ? leader : "");
    if (base_ == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", base_->type_name());
    else
        base_->debug(lead.c_str(), fp);
    obri_fprintf(fp, "\n%scurve range ", lead.c_str());
    range_.debug(fp);
    obri_fprintf(fp, "\n%soffset plane ", lead.c_str());
    vector(normal_).debug(fp);
}

void offset_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "offset curve\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
    debug_own(leader, brief, fp);
}

// ---- offset_int_interp

offset_int_interp::offset_int_interp(curve const &base, interval const &range, unit_vector const &normal, int n,
                                     position *points, vector *directions, double *params, double fit, law *dist,
                                     law *twist)
    : curve_interp(n, points, directions, fit, 0), base_(nullptr), normal_(normal), range_(range), dist_(dist),
      twist_(twist) {
    if (dist_)
        dist_->add();
    if (twist_)
        twist_->add();
    // As in the curve's constructor, the holds give the law uses back if set_params or held_base
    // raises.
    law_use hold_d(dist_), hold_w(twist_);
    set_params(params);
    base_ = held_base(base, range);
    hold_d.release();
    hold_w.release();
}

offset_int_interp::~offset_int_interp() {
    delete base_;
    if (dist_)
        dist_->remove();
    if (twist_)
        twist_->remove();
}

// Evaluates the offset directly at the parameter chosen by the fitter, so the tolerance has no
// part in it. The second derivative is not requested, which spares the two extra base evaluations
// for each sample.
void offset_int_interp::true_point(double, point_data &pt) const {
    trace_law_curve_true_point("offset_int_interp", pt);
    position P;
    vector D1;
    zk_point_on_offset(*base_, range_, normal_, pt.param, P, D1, NULL_REF, dist_, twist_);
    pt.point = P;
    pt.magnitude = D1.len();
    // Where the offset stands still there is no direction to normalise, and pt.direction keeps the
    // value it came with.
    if (pt.magnitude > 0.0)
        pt.direction = normalise(D1);
    if (tracing(30))
        trace_pos("True point returns : ", P);
}

// Passes on the same base, normal, range and laws that true_point sampled, so the curve's exact
// evaluation matches what was fitted. The new curve copies the base and takes its own law uses, so
// it does not depend on the interpolator's lifetime.
int_cur *offset_int_interp::make_int_cur() {
    bs3_curve bs = obj_data.bs();
    // The fitter makes an open curve through open samples: closed also when its ends meet.
    if (bs && base_->periodic()) {
        interval r = bs3_curve_range(bs);
        position a, b;
        bs3_curve_eval(r.start_pt(), bs, a);
        bs3_curve_eval(r.end_pt(), bs, b);
        if (bs3_curve_closed(bs) || (b - a).len() < resabs)
            bs3_curve_set_periodic(bs);
    }
    // The int_cur part owns the approximation from its construction on, also when the rest
    // of the constructor raises.
    offset_int_cur *made = new offset_int_cur(*base_, range_, bs, fitol(), normal_, dist_, twist_);
    return made;
}
