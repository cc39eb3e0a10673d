#pragma once
// D(A, variable, order): the numerical derivative of A with respect to one input.

#include "kernel/kernutil/law/multiple_law.h"

// Orders above this are refused: each order costs three more evaluations and samples.
int const law_max_derivative_order = 100;

class derivative_law : public multiple_law {
    double lower_;  // bounds of A's domain in input 0 (only for input 0)
    double upper_;
    int which_;
    int order_;

protected:
    ~derivative_law() override;

public:
    // Raises LAW_SYNTAX for a negative input or an order outside 0 to the limit.
    derivative_law(law *a, int which, int order);
    int which() const { return which_; }
    int order() const { return order_; }

    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    LAW_TYPE_DECLS
    char const *symbol(int form) override;
    char *string(int form) override;
    int return_dim() override;
    // Also covers the variable's input, which evaluation moves.
    int take_dim() override;
    law_domain *domain() override;
    int term_domain(int which, interval &range) override;
    int singularities(double **where, int **kind) override;
    law *make_one(law **laws, int n) override;
};
