#pragma once
// law_polynomial: a sparse polynomial whose variable is a law (null for a constant).
// The arithmetic of polynomials joins with the simplifier's work.

class law;

class law_polynomial {
    int degree_;  // -1: not a polynomial
    int term_count_;
    double *coefficients_;
    int *powers_;
    law *variable_;  // one use held

public:
    law_polynomial();
    // One term: coefficient times variable^power (var may be null for a constant).
    law_polynomial(law *var, double coefficient, int power);
    law_polynomial(law_polynomial const &other);
    law_polynomial &operator=(law_polynomial const &other);
    ~law_polynomial();

    int degree() const { return degree_; }
    int term_count() const { return term_count_; }
    // 0 when the power has no term.
    double coefficent(int power) const;
    // The variable with a use added for the caller (null when there is none).
    law *in() const;
};
