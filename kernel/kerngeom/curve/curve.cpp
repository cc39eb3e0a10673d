/*
 * Supplies the behaviour that curve kinds inherit: evaluation, subset ranges, splitting and the
 * saved base data. The default eval and evaluate call each other, so a kind has to override at
 * least one of them or the calls never end. The convenience evaluators go through eval, while
 * finite_difference_derivatives builds missing orders from evaluate at neighbouring parameters.
 * Limiting, splitting and saving act on subset_range and leave the geometry itself to the kind.
 */
#include "kernel/kerngeom/curve/curve.h"

#include <math.h>

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"

option_header split_curves_option("split#_curves", 0);
module_debug curve_module_header("curve");

namespace {

// Stands for an omitted curve; never evaluated for real.
class null_ref_curve final : public curve {
public:
    // subset, unsubset and split test for a null copy before they use it.
    curve *make_copy() const override { return nullptr; }
    curve &operator*=(transf const &) override { return *this; }
    curve &negate() override { return *this; }
    box bound(box const &, transf const &) const override { return box(); }
    box bound(interval const &, transf const &) const override { return box(); }
    box bound(position const &, position const &, transf const &) const override { return box(); }
    curve_tancone tangent_cone(interval const &, int, transf const &) const override {
        return curve_tancone(x_axis, PI, 0, 0);
    }
    unit_vector point_direction(position const &, parameter const &) const override { return null_unitvec; }
    vector point_curvature(position const &, parameter const &) const override { return null_vector; }
    void point_perp(position const &, position &, unit_vector &, vector &, parameter const &,
                    parameter &) const override {}
    double param(position const &, parameter const &) const override { return 0.0; }
    void eval(double, position &, vector &, vector &, int, int) const override {}
    int evaluate(double, position &, vector **, int, evaluate_curve_side) const override { return 0; }
    int periodic() const override { return 0; }
    int closed() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return interval(); }
    double length(double, double) const override { return 0.0; }
    double length_param(double base, double) const override { return base; }
    curve_extremum *find_extrema(unit_vector const &) const override { return nullptr; }
    int test_point_tol(position const &, double, parameter const &, parameter &) const override { return 0; }
    curve_boundcyl enclosing_cylinder(interval const &) const override { return curve_boundcyl(); }
    // The type number and the name equal the two markers that save_curve writes for a null
    // pointer.
    int type() const override { return -1; }
    char const *type_name() const override { return "null_curve"; }
    void save() const override {}
    void debug(char const *, FILE *) const override {}
};

bool tracing() { return curve_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr; }

// Scratch vectors: up to six without allocation.
class scratch_vectors {
    vector fixed_[6];
    vector *heap_ = nullptr;
    vector *data_;

public:
    explicit scratch_vectors(int n) {
        if (n > 6)
            heap_ = new vector[n];
        // For n up to 6 this points into the object itself, so a member-wise copy would refer to
        // the other object's array; hence the deleted copy operations.
        data_ = heap_ ? heap_ : fixed_;
        for (int i = 0; i < n; ++i)
            data_[i] = vector(0.0, 0.0, 0.0);
    }
    ~scratch_vectors() { delete[] heap_; }
    scratch_vectors(scratch_vectors const &) = delete;
    scratch_vectors &operator=(scratch_vectors const &) = delete;
    vector &operator[](int i) { return data_[i]; }
};

// Pointers to scratch vectors, for derivative arrays.
class scratch_pointers {
    vector *fixed_[6];
    vector **heap_ = nullptr;
    vector **data_;

public:
    explicit scratch_pointers(int n) {
        if (n > 6)
            heap_ = new vector *[n];
        data_ = heap_ ? heap_ : fixed_;
        for (int i = 0; i < n; ++i)
            data_[i] = nullptr;
    }
    // Frees the pointer array only; the vectors pointed to belong to others.
    ~scratch_pointers() { delete[] heap_; }
    scratch_pointers(scratch_pointers const &) = delete;
    scratch_pointers &operator=(scratch_pointers const &) = delete;
    vector **data() { return data_; }
};

template <class V>
void trace_value(char const *label, V const &v) {
    obri_fprintf(debug_file_ptr, "%s", label);
    v.debug(debug_file_ptr);
    debug_newline(debug_file_ptr);
}

// The derivative slots that were null on entry, given temporaries; put back to null on every
// way out, also when an evaluation raises.
class borrowed_slots {
    vector **derivs_;
    int n_;
    bool fixed_[6] = {};
    bool *heap_ = nullptr;
    bool *flags_;

public:
    borrowed_slots(vector **derivs, int n, scratch_vectors &temps) : derivs_(derivs), n_(n) {
        if (n > 6)
            heap_ = new bool[n]();
        flags_ = heap_ ? heap_ : fixed_;
        for (int i = 0; i < n; ++i)
            if (derivs[i] == nullptr) {
                // The slot now points into temps, which therefore has to outlive this object.
                derivs[i] = &temps[i];
                flags_[i] = true;
            }
    }
    ~borrowed_slots() {
        for (int i = 0; i < n_; ++i)
            if (flags_[i])
                derivs_[i] = nullptr;
        delete[] heap_;
    }
    borrowed_slots(borrowed_slots const &) = delete;
    borrowed_slots &operator=(borrowed_slots const &) = delete;
    bool any() const {
        for (int i = 0; i < n_; ++i)
            if (flags_[i])
                return true;
        return false;
    }
};

}  // namespace

template <>
curve &null_ref_object<curve>() {
    // Built on first use, and the same object on every call, so its address can identify an
    // omitted curve.
    static null_ref_curve sentinel;
    return sentinel;
}

char const *evaluate_curve_side_name(evaluate_curve_side side) {
    switch (side) {
    case evaluate_curve_above:
        return "above";
    case evaluate_curve_below:
        return "below";
    default:
        return "unknown";
    }
}

curve::curve() : subset_range(unbounded_interval()) {}
curve::curve(curve const &other) : subset_range(other.subset_range) {}
curve &curve::operator=(curve const &other) {
    subset_range = other.subset_range;
    return *this;
}
curve::~curve() {}

// Unless a kind overrides this, a curve does not even equal itself, and operator!= answers true.
bool curve::operator==(curve const &) const { return false; }
int curve::pcur_present(int) const { return 0; }
pcurve *curve::pcur(int) const { return nullptr; }
// A kind counts as undefined until it overrides this, just as a null curve does in undefined.
int curve::undef() const { return 1; }

curve *curve::split(double t, position const &) {
    if (!split_curves_option.on())
        return nullptr;
    // Copied before subset_range changes, so the copy starts from the old range; if no copy can be
    // made, this curve is left untouched.
    curve *before = make_copy();
    if (before == nullptr)
        return nullptr;
    // One cut only opens a periodic curve: this one keeps a whole turn starting at t, and the
    // returned one is reduced to the single parameter t. With period 6 and t = 1 the ranges are
    // [1, 7] and [1, 1]. Any earlier subset is replaced.
    if (periodic()) {
        before->subset_range = interval(t);
        subset_range = interval(t, t + param_period());
    } else {
        // Here both parts stay within the existing subset: [0, 10] cut at 4 gives [0, 4] to the
        // copy and [4, 10] to this curve.
        before->subset_range &= interval(finite_above_interval, NULL_REF, t);
        subset_range &= interval(finite_below_interval, t, NULL_REF);
    }
    return before;
}

void curve::eval(double t, position &P, vector &D1, vector &D2, int, int) const {
    vector *derivs[2] = {is_null_ref(D1) ? nullptr : &D1, is_null_ref(D2) ? nullptr : &D2};
    // The highest order asked for sets the count, so D2 without D1 gives nd = 2 with a null first
    // slot. The flags repeat and approx_ok are not passed on.
    int nd = derivs[1] ? 2 : derivs[0] ? 1 : 0;
    evaluate(t, P, derivs, nd, evaluate_curve_unknown);
}

position curve::eval_position(double t, int repeat, int approx_ok) const {
    position P(0.0, 0.0, 0.0);
    eval(t, P, NULL_REF, NULL_REF, repeat, approx_ok);
    return P;
}

vector curve::eval_deriv(double t, int repeat, int approx_ok) const {
    // Preset to zero, so if eval leaves D1 unwritten the answer is a zero vector.
    vector D1(0.0, 0.0, 0.0);
    eval(t, NULL_REF, D1, NULL_REF, repeat, approx_ok);
    return D1;
}

unit_vector curve::eval_direction(double t, int repeat, int approx_ok) const {
    return normalise(eval_deriv(t, repeat, approx_ok));
}

double curve::eval_deriv_len(double t, int repeat, int approx_ok) const {
    return eval_deriv(t, repeat, approx_ok).len();
}

vector curve::eval_curvature(double t, int repeat, int approx_ok) const {
    vector D1(0.0, 0.0, 0.0), D2(0.0, 0.0, 0.0);
    eval(t, NULL_REF, D1, D2, repeat, approx_ok);
    double d = D1 % D1;
    // No tangent, no curvature: never divide by zero.
    if (d == 0.0)
        return null_vector;
    // The double cross product keeps the part of D2 at right angles to D1, and d * d removes the
    // effect of the parameter speed. For a circle of radius 2 with D1 = (0, 2, 0) and D2 = (-2, 0,
    // 0) the numerator is (-8, 0, 0) and d * d is 16, giving (-0.5, 0, 0): length 1/2, towards the
    // centre.
    return ((D1 * D2) * D1) / (d * d);
}

double curve::approx_error() const { return 0.0; }

int curve::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    // An order not asked for, or whose slot is null, is passed as the null reference so that eval
    // skips it.
    vector &D1 = (nd >= 1 && derivs && derivs[0]) ? *derivs[0] : null_ref_object<vector>();
    vector &D2 = (nd >= 2 && derivs && derivs[1]) ? *derivs[1] : null_ref_object<vector>();
    eval(t, P, D1, D2, 0, 0);
    // eval has room for two orders only: nd = 4 answers 2, which tells the caller that orders 3
    // and 4 are still missing.
    return nd <= 0 ? 0 : nd == 1 ? 1 : 2;
}

int curve::evaluate_iter(double t, curve_evaldata *, position &P, vector **derivs, int nd,
                         evaluate_curve_side side) const {
    return evaluate(t, P, derivs, nd, side);
}

// With no data object, the default evaluate_iter is a plain evaluate.
curve_evaldata *curve::make_evaldata() const { return nullptr; }
// Matches the two orders that the default evaluate can deliver.
int curve::accurate_derivs(interval const &) const { return 2; }

int curve::finite_difference_derivatives(double t, position &P, vector **derivs, int nd, int nfound, double dparam,
                                         evaluate_curve_side side) const {
    curve_evaluator_poll();
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "\n\tcurve_finite_difference_derivatives\n");
        obri_fprintf(debug_file_ptr, "\t\tat param %.15g\n", t);
        obri_fprintf(debug_file_ptr, "\t\tside = %s\n", evaluate_curve_side_name(side));
        obri_fprintf(debug_file_ptr, "\t\t  dparam %.15g\n", dparam);
        obri_fprintf(debug_file_ptr, "\t\tnd = %d nfound = %d\n", nd, nfound);
    }
    if (nfound < 0 || nfound >= nd)
        return nfound;
    // Without a step or an array there is nothing that can be computed.
    double h = fabs(dparam) / 2.0;
    if (derivs == nullptr || h == 0.0)
        return nfound;

    // Declared before borrowed so that it is destroyed after it; the slots are back to null before
    // the temporaries go.
    scratch_vectors temps(nd);
    borrowed_slots borrowed(derivs, nd, temps);
    // A slot that came in null may be one of the known orders, whose value is needed below, so the
    // known orders are computed again into the full set of slots.
    if (borrowed.any())
        evaluate(t, P, derivs, nfound, side);

    // With a side given, both samples lie on that side, so the difference never reaches across a
    // jump at t.
    bool central = side != evaluate_curve_above && side != evaluate_curve_below;
    // A negative step mirrors the samples; the one-sided formula still holds, since its divisor
    // changes sign too.
    if (side == evaluate_curve_below)
        h = -h;
    double t1 = t + h;
    // For t = 1 and dparam = 0.2, h is 0.1: the central samples are 1.1 and 0.9, those above are
    // 1.1 and 1.2, those below are 0.9 and 0.8.
    double t2 = central ? t - h : t + 2.0 * h;
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "\t\tt1 = ");
        debug_real(t1, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\t\tt2 = ");
        debug_real(t2, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }

    if (nfound == 0) {
        position P0(0.0, 0.0, 0.0), P1(0.0, 0.0, 0.0), P2(0.0, 0.0, 0.0);
        // A P that was passed in has to hold the position at t already; it is used without being
        // checked.
        if (is_null_ref(P))
            evaluate(t, P0, nullptr, 0, side);
        else
            P0 = P;
        evaluate(t1, P1, nullptr, 0, side);
        evaluate(t2, P2, nullptr, 0, side);
        // The one-sided form weights the points as 4 P1 - P2 - 3 P0, written with differences of
        // positions. For t squared at t = 1 with h = 0.1 the points are 1, 1.21 and 1.44, so (0.84
        // - 0.44) / 0.2 gives the exact slope 2.
        vector d = central ? (P1 - P2) / (2.0 * h) : (4.0 * (P1 - P0) + (P0 - P2)) / (2.0 * h);
        *derivs[0] = d;
        if (tracing()) {
            trace_value("\t\tP0 = ", P0);
            trace_value("\t\tP1 = ", P1);
            trace_value("\t\tP2 = ", P2);
            trace_value("\t\tEvaluated deriv[ 0 ] = ", d);
        }
    } else {
        // The highest known order is the one differenced; its slot cannot be null here, because
        // borrowed has filled it.
        vector U0 = *derivs[nfound - 1];
        scratch_vectors at1(nfound), at2(nfound);
        scratch_pointers p1(nfound), p2(nfound);
        for (int i = 0; i < nfound; ++i) {
            p1.data()[i] = &at1[i];
            p2.data()[i] = &at2[i];
        }
        // The completing call below asks for nfound orders, fewer than nd, so the nesting comes to
        // an end. If n1 is 0, that call works out its own starting position, since P is NULL_REF.
        int n1 = evaluate(t1, NULL_REF, p1.data(), nfound, side);
        // A kind that cannot give all the known orders at the neighbours completes them the
        // same way, so no difference is taken of a vector that was never computed.
        if (n1 < nfound)
            finite_difference_derivatives(t1, NULL_REF, p1.data(), nfound, n1 < 0 ? 0 : n1, dparam, side);
        int n2 = evaluate(t2, NULL_REF, p2.data(), nfound, side);
        if (n2 < nfound)
            finite_difference_derivatives(t2, NULL_REF, p2.data(), nfound, n2 < 0 ? 0 : n2, dparam, side);
        vector U1 = at1[nfound - 1], U2 = at2[nfound - 1];
        vector d = central ? (U1 - U2) / (2.0 * h) : (4.0 * U1 - U2 - 3.0 * U0) / (2.0 * h);
        *derivs[nfound] = d;
        if (tracing()) {
            trace_value("\t\tvec0 = ", U0);
            trace_value("\t\tvec1 = ", U1);
            trace_value("\t\tvec2 = ", U2);
            obri_fprintf(debug_file_ptr, "\t\tEvaluated deriv[%d] = ", nfound);
            d.debug(debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
    }

    // Each call adds one order: with nd = 4 and nfound = 2 this one fills derivs[2] and the next
    // derivs[3]. The borrowed slots are still in place, so the next call finds no null slot and
    // does not evaluate the lower orders again.
    if (nfound + 1 < nd)
        finite_difference_derivatives(t, P, derivs, nd, nfound + 1, dparam, side);
    return nd;
}

double const *curve::discontinuities(int &n, int) const {
    n = 0;
    return nullptr;
}
int curve::discontinuous_at(double) const { return 0; }
law *curve::law_form() const { return nullptr; }

// The copy keeps the present subset and limit intersects with it, so this can narrow a range but
// not widen it; unsubset gives the full curve. The caller receives a new object, or null if no
// copy could be made.
curve *curve::subset(interval const &range) const {
    curve *c = make_copy();
    if (c)
        c->limit(range);
    return c;
}

curve *curve::unsubset() const {
    curve *c = make_copy();
    if (c)
        c->unlimit();
    return c;
}

void curve::limit(interval const &req) {
    if (is_null_ref(req) || req.infinite())
        return;
    interval r = subset_range & req;
    // The meet is taken first, then the range is cleared, so that param_range is not asked while
    // the old subset is in force.
    subset_range = unbounded_interval();
    if (!periodic()) {
        subset_range = r & param_range(NULL_REF);
    } else if (r.finite() && r.length() < param_period() + resnor) {
        // Not clipped to param_range, so a range may run across the seam. With period 6, [5, 8] is
        // kept, but [0, 10] is longer than a turn and leaves the curve unbounded. The margin
        // resnor lets a full turn pass despite rounding.
        subset_range = r;
    }
}

void curve::unlimit() { subset_range = unbounded_interval(); }

void curve::save_data() const {
    if (save_version_number >= 106) {
        write_interval(subset_range);
        return;
    }
    // Older files cannot carry a range: a bounded one (at either end) is dropped with a word.
    if (!subset_range.infinite())
        sys_warning(BOUNDED_CURVE_WARN);
}

void curve::restore_data() {
    // Has to use the same version limit as save_data, or the reader gets out of step with the
    // file. For older files subset_range keeps the value it had.
    if (restore_version_number >= 106)
        subset_range = read_interval();
}

curve *copy_curve(curve const *c) { return c ? c->make_copy() : nullptr; }

int undefined(curve const *c) { return c ? c->undef() : 1; }

void save_curve(curve const *c) {
    if (c) {
        c->save();
        return;
    }
    // The marker stands where a curve's kind header would, as a name or a number according to the
    // version.
    if (save_version_number >= 103)
        write_id("null_curve");
    else
        write_int(-1);
}
