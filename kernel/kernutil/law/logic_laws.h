/*
 * Declares the logic laws on the binary and unary bases, each supplying its evaluation, its
 * printed symbol and a make_one that builds a new law of the same class on other operands. The
 * two-operand classes share one macro here and a second one in the source file that defines their
 * members, so a member added to one macro must be added to the other.
 */
#pragma once
// Comparisons (<, >, <=, >=, =, !=), AND, OR, NOT and the step SET: truth values exactly 1.0
// and 0.0, compared with no tolerance. A value counts as true when it is below or above 0.

#include "kernel/kernutil/law/binary_law.h"
#include "kernel/kernutil/law/unary_law.h"

// The destructor is protected, so outside code can neither delete such a law nor create it as a
// local variable; it has to live on the heap. The macro is undefined after its last use to keep it
// out of including files.
#define LAW_LOGIC_BINARY(cls)                                                                    \
    class cls : public binary_law {                                                              \
    protected:                                                                                   \
        ~cls() override;                                                                         \
                                                                                                 \
    public:                                                                                      \
        cls(law *a, law *b);                                                                     \
        void evaluate(double *in, double *out) override;                                         \
        LAW_TYPE_DECLS                                                                           \
        char const *symbol(int form) override;                                                   \
        int precedence() override;                                                               \
        char *string(int form) override;                                                         \
        int date() override;                                                                     \
        law *make_one(law *a, law *b) override;                                                  \
    };

// The operands keep their order, left then right, which matters for the four ordered comparisons.
LAW_LOGIC_BINARY(less_than_law)
LAW_LOGIC_BINARY(greater_than_law)
LAW_LOGIC_BINARY(less_than_or_equal_law)
LAW_LOGIC_BINARY(greater_than_or_equal_law)
LAW_LOGIC_BINARY(equal_law)
LAW_LOGIC_BINARY(not_equal_law)
LAW_LOGIC_BINARY(and_law)
LAW_LOGIC_BINARY(or_law)
#undef LAW_LOGIC_BINARY

class not_law : public unary_law {
protected:
    ~not_law() override;

public:
    explicit not_law(law *a);
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    char const *symbol(int form) override;
    // Decides where NOT stands among the other logic operators; set_law has no such override and
    // keeps the inherited one.
    int precedence() override;
    char *string(int form) override;
    int date() override;
    law *make_one(law *a) override;
};

// SET(A): 1 where A is above 0, else 0; its derivative is the constant 0.
class set_law : public unary_law {
protected:
    ~set_law() override;

public:
    explicit set_law(law *a);
    // Overridden because the slope does not depend on the operand, so A is never differentiated.
    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    char const *symbol(int form) override;
    char *string(int form) override;
    law *make_one(law *a) override;
};
