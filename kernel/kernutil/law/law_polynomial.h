#pragma once
// law_polynomial: a sparse polynomial whose variable is a law (null for a constant).
// Polynomials in different variables combine to the marker of degree -1.

class law;

class law_polynomial {
    int degree_;  // -1: not a polynomial
    int term_count_;
    double *coefficients_;
    int *powers_;
    law *variable_;  // one use held

    // Takes over the arrays; adds a use to var.
    law_polynomial(int degree, int count, double *coefficients, int *powers, law *var);
    // The variable two operands share (set *ok false when both have one and they differ).
    static law *common_variable(law_polynomial const &p, law_polynomial const &q, bool *ok);
    law_polynomial add_or_subtract(law_polynomial const &q, bool subtract) const;

public:
    law_polynomial();
    // One term: coefficient times variable^power (var may be null for a constant).
    law_polynomial(law *var, double coefficient, int power);
    law_polynomial(law_polynomial const &other);
    law_polynomial &operator=(law_polynomial const &other);
    ~law_polynomial();

    law_polynomial operator+(law_polynomial const &q) const;
    law_polynomial operator-(law_polynomial const &q) const;
    law_polynomial operator-() const;
    law_polynomial operator*(law_polynomial const &q) const;
    // Powers by repeated squaring; a count below 1 gives degree -1.
    law_polynomial operator^(int n) const;

    int degree() const { return degree_; }
    int term_count() const { return term_count_; }
    // 0 when the power has no term.
    double coefficent(int power) const;
    // Term i in stored order (i below term_count).
    double term_coefficient(int i) const { return coefficients_[i]; }
    int term_power(int i) const { return powers_[i]; }
    // The variable with a use added for the caller (null when there is none).
    law *in() const;
    law *factor() const;
    law *expand() const;
    void print() const;

    friend double law_polynomial_multiple(law_polynomial *p, law_polynomial *q);
};

// m with q = m * p (coefficients of equal powers in one ratio within 1e-15), or 0.
double law_polynomial_multiple(law_polynomial *p, law_polynomial *q);

// c[0] + c[1]*X + c[2]*X^2 + ... + c[degree]*X^degree as a left-leaning sum; zero coefficients
// stay as terms. A new law with one use.
law *make_polynomial_law(double *coefficients, int degree);
