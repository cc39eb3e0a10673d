#include "kernel/kernutil/law/shift_law.h"

#include <math.h>

int shift_law::id() {
    static int const the_id = new_law_id();
    return the_id;
}
int shift_law::isa(int t) { return t == shift_law::id() || law::isa(t); }
int shift_law::type() { return shift_law::id(); }
// Answers the base class's name, as the code that builds it expects.
char const *shift_law::class_name() { return law::class_name(); }

shift_law::shift_law(law *value, law *period) : value_(value), period_(period) {
    value_->add();
    period_->add();
}

shift_law::~shift_law() {
    value_->remove();
    period_->remove();
}

int shift_law::take_dim() { return value_->tdim(); }

void shift_law::evaluate(double *in, double *out) {
    double const a = value_->evaluateS(in);
    double const p = period_->eval(1.0);
    // fmod by 0 is an invalid operation, which traps inside error handling: with no period
    // there is nothing to reduce.
    if (p == 0.0) {
        *out = a;
        return;
    }
    *out = fmod(fmod(a, p) + p, p);
}

// The period counts as a constant.
law *shift_law::derivative(int which) { return value_->derivative(which); }
