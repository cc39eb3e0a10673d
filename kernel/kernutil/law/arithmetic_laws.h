#pragma once
// The arithmetic of laws: sum, difference, product, quotient, power, composition, negation.
// Every derivative in the system is built from these.

#include "kernel/kernutil/law/binary_law.h"
#include "kernel/kernutil/law/unary_law.h"

#define LAW_BINARY_DECLS(cls)                                                                    \
protected:                                                                                       \
    ~cls() override;                                                                             \
                                                                                                 \
public:                                                                                          \
    cls(law *a, law *b);                                                                         \
    law *derivative(int which) override;                                                         \
    void evaluate(double *in, double *out) override;                                             \
    LAW_TYPE_DECLS                                                                               \
    char const *symbol(int form) override;                                                       \
    int precedence() override;                                                                   \
    char *string(int form) override;                                                             \
    law *make_one(law *a, law *b) override;

class plus_law : public binary_law {
    LAW_BINARY_DECLS(plus_law)
    law_polynomial *polynomial(law *var) override;
    int associative() override;
    int commutative() override;
};

class minus_law : public binary_law {
    LAW_BINARY_DECLS(minus_law)
    law_polynomial *polynomial(law *var) override;
};

class times_law : public binary_law {
    LAW_BINARY_DECLS(times_law)
    law_polynomial *polynomial(law *var) override;
    int associative() override;
    int commutative() override;
};

// Raises LAW_DIVISION when built with a divisor of more than one output.
class division_law : public binary_law {
    LAW_BINARY_DECLS(division_law)
    law_polynomial *polynomial(law *var) override;
};

class exponent_law : public binary_law {
    LAW_BINARY_DECLS(exponent_law)
    law_polynomial *polynomial(law *var) override;
    int return_dim() override;
    // The larger of 1 and the operands' (Y^2 reads input 1).
    int take_dim() override;
};

// Outer O inner: the outer law evaluated at the values of the inner law.
class composite_law : public binary_law {
    LAW_BINARY_DECLS(composite_law)
    // The outer law composed with a new VEC of the n inner laws.
    composite_law(law *outer, law **inner, int n);
    int return_dim() override;
    int take_dim() override;
};

class negate_law : public unary_law {
protected:
    ~negate_law() override;

public:
    explicit negate_law(law *a);
    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    char const *symbol(int form) override;
    char *string(int form) override;
    law *make_one(law *a) override;
    law_polynomial *polynomial(law *var) override;
};

#undef LAW_BINARY_DECLS

// The quotient's guard: |d| at least 1e-15 with its sign, 0 counting as positive and a value
// that is not a number as negative.
double law_guard_divisor(double d);

// Builders for derivative formulas: each takes over one use of every argument (also when an
// error unwinds) and returns a new law with one use.
law *law_constant(double v);
law *law_plus(law *a, law *b);
law *law_minus(law *a, law *b);
law *law_times(law *a, law *b);
law *law_divide(law *a, law *b);
law *law_power(law *a, law *b);
law *law_compose(law *outer, law *inner);
law *law_negate(law *a);
// A new use of l (for passing a shared law to a builder).
inline law *law_share(law *l) {
    l->add();
    return l;
}
