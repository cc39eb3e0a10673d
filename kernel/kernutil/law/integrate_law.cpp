/*
 * Builds and evaluates an integral whose limits, and optional split points, are themselves laws of
 * the outer input. Evaluation turns those laws into numbers for the current input and passes them
 * to the numerical integrator. Differentiation yields another integral of the same kind plus a
 * term for each limit that is not a constant law. The object holds a use of each law it refers to
 * from construction to destruction, and small holders keep half-built results from leaking when an
 * error is raised.
 */
#include "kernel/kernutil/law/integrate_law.h"

#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_integrate.h"
#include "kernel/kernutil/law/law_text.h"

int integrate_law::id() {
    static int const the_id = new_law_id();
    return the_id;
}
int integrate_law::isa(int t) { return t == integrate_law::id() || law::isa(t); }
int integrate_law::type() { return integrate_law::id(); }
// Answers the base class's name, as the code that builds it expects.
char const *integrate_law::class_name() { return law::class_name(); }

// A null split array counts as no splits, whatever count is given. The three other laws must not
// be null. The split array's length is read from the member set just before it, so the declaration
// order matters.
integrate_law::integrate_law(law *integrand, law *lower, law *upper, int split_count, law **splits,
                             double tolerance, int min_level)
    : integrand_(integrand), lower_(lower), upper_(upper), split_count_(split_count > 0 && splits ? split_count : 0),
      splits_(split_count_ > 0 ? new law *[split_count_] : nullptr), tolerance_(tolerance), min_level_(min_level) {
    // The uses are taken once nothing more can fail.
    integrand_->add();
    lower_->add();
    upper_->add();
    for (int i = 0; i < split_count_; ++i) {
        splits_[i] = splits[i];
        splits_[i]->add();
    }
}

integrate_law::~integrate_law() {
    integrand_->remove();
    lower_->remove();
    upper_->remove();
    for (int i = 0; i < split_count_; ++i)
        splits_[i]->remove();
    delete[] splits_;
}

// The limits need one input, so the answer is never below 1. Split laws read the caller's inputs
// directly and can raise it: splits of 1 and 3 inputs give 3.
int integrate_law::take_dim() {
    int n = 1;
    for (int i = 0; i < split_count_; ++i)
        if (splits_[i]->tdim() > n)
            n = splits_[i]->tdim();
    return n;
}

void integrate_law::evaluate(double *in, double *out) {
    // Neighbour swaps until a pass swaps nothing; the order is kept for later calls.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Values 5, 2, 4 become 2, 4, 5 in the first pass and the second swaps nothing. The strict
        // comparison leaves equal values alone, otherwise they would swap for ever.
        for (int i = 1; i < split_count_; ++i)
            if (splits_[i]->evaluateS(in) < splits_[i - 1]->evaluateS(in)) {
                law *const t = splits_[i];
                splits_[i] = splits_[i - 1];
                splits_[i - 1] = t;
                swapped = true;
            }
    }
    law_values splits(split_count_);
    for (int i = 0; i < split_count_; ++i)
        splits[i] = splits_[i]->evaluateS(in);
    double const a = lower_->eval(in[0]);
    double const b = upper_->eval(in[0]);
    int const td = integrand_->tdim();
    // Slot 1 is the variable of integration, so two slots are needed even when the integrand reads
    // fewer inputs.
    law_values point(td > 2 ? td : 2);
    point[0] = in[0];
    double answer = 0.0;
    Nintegrate_wrt_and_split(integrand_, a, b, 1, point.data(), &answer, split_count_, splits.data(), tolerance_,
                             min_level_);
    *out = answer;
}

namespace {

// One use of a law held while a result is built, given back when an error passes.
class held_law {
    law *l_;

public:
    explicit held_law(law *l) : l_(l) {}
    ~held_law() {
        if (l_)
            l_->remove();
    }
    held_law(held_law const &) = delete;
    held_law &operator=(held_law const &) = delete;
    law *get() const { return l_; }
    law *release() {
        law *l = l_;
        l_ = nullptr;
        return l;
    }
    // Does not give back a law still held; callers empty the holder with release() first.
    void reset(law *l) { l_ = l; }
};

// f(X, limit(X)) * limit'(X), one use for the caller.
law *limit_term(law *integrand, law *limit) {
    held_law x(new identity_law(0, 'X'));
    law *inner[2] = {x.get(), limit};
    held_law at_limit(new composite_law(integrand, inner, 2));
    held_law slope(limit->derivative(0));
    return law_times(at_limit.release(), slope.release());
}

// Tests the type, not the value: a limit of another type that happens to be constant merely gets a
// term with slope zero.
bool is_constant(law *l) { return l->isa(constant_law::id()); }

}  // namespace

// Leibniz's rule: the integral of the integrand's derivative, plus the upper limit's term, minus
// the lower's. For X*t from 0 to X this is X^2/2 + X^2 = 3X^2/2, the derivative of X^3/2.
law *integrate_law::derivative(int) {
    if (law *cached = cached_derivative(0))
        return cached;
    held_law d(integrand_->derivative(0));
    held_law inner(d.get()->simplify(0, 0));
    held_law result(new integrate_law(inner.get(), lower_, upper_, split_count_, splits_, tolerance_, min_level_));
    if (!is_constant(upper_)) {
        held_law term(limit_term(integrand_, upper_));
        result.reset(law_plus(result.release(), term.release()));
    }
    if (!is_constant(lower_)) {
        held_law term(limit_term(integrand_, lower_));
        result.reset(law_minus(result.release(), term.release()));
    }
    return cache_derivative(0, result.release());
}

namespace {

// A text given back when an error passes.
class held_text {
    char *t_;

public:
    explicit held_text(char *t) : t_(t) {}
    ~held_text() { delete[] t_; }
    held_text(held_text const &) = delete;
    held_text &operator=(held_text const &) = delete;
    char const *get() const { return t_ ? t_ : ""; }
};

}  // namespace

// The parts always in form 1, whatever form is asked.
char *integrate_law::string(int) {
    held_text f(integrand_->string(1));
    held_text a(lower_->string(1));
    held_text b(upper_->string(1));
    return law_text_printf("Integrate(%s,%s,%s)", f.get(), a.get(), b.get());
}
