/*
 * Holds one evaluation in plain members that overwrite and assignment replace in place, while copy
 * and periodic_copy allocate a new object that the caller has to delete.
 */
#include "kernel/numeric/fval.h"

#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/function.h"

FVAL::FVAL(FUNCTION *fn, double value, double d1, double d2, double t, FVAL_TYPE type)
    : t_(t), value_(value), d1_(d1), d2_(d2), type_(type), fn_(fn) {}

FVAL::FVAL(FUNCTION *fn) : t_(null), value_(0), d1_(null), d2_(null), type_(FVAL_OTHER), fn_(fn) {}

FVAL &FVAL::operator=(FVAL const &other) {
    fn_ = other.fn_;
    value_ = other.value_;
    d1_ = other.d1_;
    d2_ = other.d2_;
    t_ = other.t_;
    type_ = other.type_;
    return *this;
}

FVAL::~FVAL() {}

void FVAL::change_side() {}

FVAL *FVAL::copy() const { return new FVAL(*this); }

FVAL *FVAL::periodic_copy() const {
    double period = fn_ ? fn_->period() : null;
    return new FVAL(fn_, value_, d1_, d2_, t_ + period, type_);
}

void FVAL::make_compatible(FVAL &) {}

void FVAL::overwrite(double value, double d1, double d2, double t, FVAL_TYPE type) {
    value_ = value;
    d1_ = d1;
    d2_ = d2;
    t_ = t;
    type_ = type;
}

template <>
FVAL &null_ref_object<FVAL>() {
    // A function-local static gives one shared object for the whole program, so every "no value"
    // result refers to the same address.
    static FVAL sentinel(nullptr);
    return sentinel;
}
