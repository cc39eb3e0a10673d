#pragma once
// One evaluation of a one-parameter function: parameter, value, two derivatives and a kind.

#include <stdint.h>

#include "kernel/kernutil/vector/null_ref.h"

class FUNCTION;

// What a value stands for.
enum FVAL_TYPE : int32_t {
    FVAL_ROOT = 0,     // a zero found by the root solver
    FVAL_TANGENT = 1,  // an extreme of the function
    FVAL_BOUND = 2,    // a bound of the searched range
    FVAL_OTHER = 3     // an ordinary evaluated value
};

class FVAL {
protected:
    double t_;      // null when unset
    double value_;
    double d1_;     // null when not computed
    double d2_;     // null when not computed
    FVAL_TYPE type_;
    FUNCTION *fn_;

    // Owner, value, first and second derivative, then the parameter, then the kind.
    FVAL(FUNCTION *fn, double value, double d1, double d2, double t, FVAL_TYPE type);

public:
    // Parameter and derivatives unset, value 0, an ordinary value.
    explicit FVAL(FUNCTION *fn);
    FVAL(FVAL const &) = default;

    virtual FVAL &operator=(FVAL const &other);
    virtual ~FVAL();
    // Derived values re-evaluate on the other side of a discontinuity.
    virtual void change_side();
    virtual FVAL *copy() const;
    // A copy one period of the owner further on.
    virtual FVAL *periodic_copy() const;
    // Called with the value this one is about to be compared with.
    virtual void make_compatible(FVAL &other);

    // Value, first and second derivative, then the parameter, then the kind.
    void overwrite(double value, double d1, double d2, double t, FVAL_TYPE type);

    double t() const { return t_; }
    double value() const { return value_; }
    double derivative() const { return d1_; }
    double second_derivative() const { return d2_; }
    // n = 0 the value, 1 the first derivative, otherwise the second.
    double deriv(int n) const { return n == 0 ? value_ : n == 1 ? d1_ : d2_; }
    FVAL_TYPE type() const { return type_; }
    void set_type(FVAL_TYPE type) { type_ = type; }
    FUNCTION *fn() const { return fn_; }
    bool is_root() const { return type_ == FVAL_ROOT; }
    bool is_tangent() const { return type_ == FVAL_TANGENT; }
    bool is_bound() const { return type_ == FVAL_BOUND; }
};

// The sentinel that the solvers return for "no value".
template <>
FVAL &null_ref_object<FVAL>();
