/*
 * Stamps out the elementary function classes from a single macro, so that they share one shape and
 * differ only in name. Each wraps one sub-law, which evaluate reads and derivative differentiates,
 * while make_one builds a law of the same class on another sub-law.
 */
#pragma once
// The elementary functions of one scalar law: LN, EXP, the trigonometric and hyperbolic
// functions and their inverses, ABS and SQRT. Derivatives are laws, built by the chain rule.

#include "kernel/kernutil/law/unary_law.h"

// The destructor is protected because laws are counted: outside code gives back a use with remove
// and cannot delete a law directly. The members declared here are defined by LAW_ELEMENTARY_DEFS
// in elementary_laws.cpp.
#define LAW_ELEMENTARY_CLASS(cls)                                                                \
    class cls : public unary_law {                                                               \
    protected:                                                                                   \
        ~cls() override;                                                                         \
                                                                                                 \
    public:                                                                                      \
        explicit cls(law *a);                                                                    \
        law *derivative(int which) override;                                                     \
        void evaluate(double *in, double *out) override;                                         \
        LAW_TYPE_DECLS                                                                           \
        char const *symbol(int form) override;                                                   \
        char *string(int form) override;                                                         \
        law *make_one(law *a) override;                                                          \
    };

// A name added here needs its line in the list of LAW_ELEMENTARY_DEFS too, along with a value and
// a slope function under the same name; otherwise the declared members have no definitions.
LAW_ELEMENTARY_CLASS(natural_log_law)
LAW_ELEMENTARY_CLASS(exp_law)
LAW_ELEMENTARY_CLASS(sin_law)
LAW_ELEMENTARY_CLASS(cos_law)
LAW_ELEMENTARY_CLASS(tan_law)
LAW_ELEMENTARY_CLASS(cot_law)
LAW_ELEMENTARY_CLASS(sec_law)
LAW_ELEMENTARY_CLASS(csc_law)
LAW_ELEMENTARY_CLASS(arcsin_law)
LAW_ELEMENTARY_CLASS(arccos_law)
LAW_ELEMENTARY_CLASS(arctan_law)
LAW_ELEMENTARY_CLASS(arccot_law)
LAW_ELEMENTARY_CLASS(arcsec_law)
LAW_ELEMENTARY_CLASS(arccsc_law)
LAW_ELEMENTARY_CLASS(sinh_law)
LAW_ELEMENTARY_CLASS(cosh_law)
LAW_ELEMENTARY_CLASS(tanh_law)
LAW_ELEMENTARY_CLASS(coth_law)
LAW_ELEMENTARY_CLASS(sech_law)
LAW_ELEMENTARY_CLASS(csch_law)
LAW_ELEMENTARY_CLASS(arcsinh_law)
LAW_ELEMENTARY_CLASS(arccosh_law)
LAW_ELEMENTARY_CLASS(arctanh_law)
LAW_ELEMENTARY_CLASS(arccoth_law)
LAW_ELEMENTARY_CLASS(arcsech_law)
LAW_ELEMENTARY_CLASS(arccsch_law)
LAW_ELEMENTARY_CLASS(abs_law)
LAW_ELEMENTARY_CLASS(sqrt_law)
#undef LAW_ELEMENTARY_CLASS
