#pragma once
// The named constants PI and E, and the laws of several sub-laws known by name: MAX, MIN,
// MATRIX, VEC, TERM, DOMAIN, DOT, CROSS, LOG.

#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/multiple_law.h"

class pi_law : public constant_law {
protected:
    ~pi_law() override;

public:
    pi_law();
    LAW_TYPE_DECLS
    char const *symbol(int form) override;
    char *string(int form) override;
    law *make_one() override;
};

class e_law : public constant_law {
protected:
    ~e_law() override;

public:
    e_law();
    LAW_TYPE_DECLS
    char const *symbol(int form) override;
    char *string(int form) override;
    law *make_one() override;
};

#define LAW_MULTIPLE_DECLS(cls)                                                                  \
protected:                                                                                       \
    ~cls() override;                                                                             \
                                                                                                 \
public:                                                                                          \
    cls(law **laws, int n);                                                                      \
    law *derivative(int which) override;                                                         \
    void evaluate(double *in, double *out) override;                                             \
    LAW_TYPE_DECLS                                                                               \
    char const *symbol(int form) override;                                                       \
    char *string(int form) override;                                                             \
    law *make_one(law **laws, int n) override;

class max_law : public multiple_law {
    LAW_MULTIPLE_DECLS(max_law)
    int commutative() override;
};

class min_law : public multiple_law {
    LAW_MULTIPLE_DECLS(min_law)
    int commutative() override;
};

// Carries its sub-laws and computes nothing: its values are zeros.
class matrix_law : public multiple_law {
    LAW_MULTIPLE_DECLS(matrix_law)
};

class vector_law : public multiple_law {
    LAW_MULTIPLE_DECLS(vector_law)
    explicit vector_law(vector const &v);
    explicit vector_law(position const &p);
    explicit vector_law(par_pos const &uv);
    int return_dim() override;
};

// TERM(A, k): component k (from 1) of A; 0 for a k outside 1 to A's return_dim.
class term_law : public multiple_law {
    LAW_MULTIPLE_DECLS(term_law)
    int return_dim() override;
    int take_dim() override;
};

// DOMAIN(A, lo0, hi0, lo1, hi1, ...): A, with the intervals of its inputs.
class domain_law : public multiple_law {
    LAW_MULTIPLE_DECLS(domain_law)
    int return_dim() override;
    int take_dim() override;
    // Held by the law, like every law's domain.
    law_domain *domain() override;
    int term_domain(int which, interval &range) override;
};

class dot_law : public multiple_law {
    LAW_MULTIPLE_DECLS(dot_law)
    dot_law(law *a, law *b);
    int return_dim() override;
    int commutative() override;
};

class cross_law : public multiple_law {
    LAW_MULTIPLE_DECLS(cross_law)
    cross_law(law *a, law *b);
};

// LOG(A) = LOG(A, 10); the base must be a positive constant.
class log_law : public multiple_law {
    LAW_MULTIPLE_DECLS(log_law)
};

#undef LAW_MULTIPLE_DECLS
