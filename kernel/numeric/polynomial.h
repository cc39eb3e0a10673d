#pragma once
// Polynomials in one variable t with shared coefficient storage: copies share until one of
// them changes.

#include <stdio.h>

#include "kernel/numeric/coeff_store.h"

class poly_zero;
class rat_poly;

// The shared coefficients: constant term first.
typedef coeff_store<double> poly_def;

class polynomial;

// Coefficient i of one polynomial, as returned by the non-constant operator[].
class poly_coeff {
    polynomial *poly_;
    int index_;

public:
    poly_coeff(polynomial *p, int i) : poly_(p), index_(i) {}
    operator double() const;
    double operator=(double v);
    double operator=(poly_coeff const &other) { return *this = (double)other; }
};

class polynomial : public coeff_holder<double> {
    friend class poly_coeff;

    explicit polynomial(poly_def *def) : coeff_holder(def) {}

public:
    polynomial();
    polynomial(double c);
    // a + b t + c t^2
    polynomial(double a, double b, double c);
    // n coefficients, constant first; trailing zeros dropped.
    polynomial(int n, double const *coefficients);
    polynomial(polynomial const &other);
    polynomial &operator=(polynomial const &other);
    ~polynomial();

    // The degree, 0 for the zero polynomial.
    int degree() const;
    double const *coefficients() const { return def_ ? def_->items : nullptr; }

    double operator[](int i) const;
    poly_coeff operator[](int i) { return poly_coeff(this, i); }

    double eval(double t) const;
    polynomial deriv() const;
    polynomial integ() const;
    bool operator==(double v) const;
    void print(FILE *fp) const;

    // The zeros in [lo, hi]: out becomes a new array (the caller deletes it with delete[]),
    // the count is returned.
    int zeros(double lo, double hi, double tol, poly_zero *&out) const;

    polynomial operator-() const;
    friend polynomial operator+(polynomial const &p, polynomial const &q);
    friend polynomial operator-(polynomial const &p, polynomial const &q);
    friend polynomial operator*(polynomial const &p, polynomial const &q);
    friend polynomial operator/(polynomial const &p, double d);
    polynomial &operator+=(polynomial const &q);
    polynomial &operator-=(polynomial const &q);
    polynomial &operator*=(polynomial const &q);
    polynomial &operator/=(double d);
};

bool operator==(double v, polynomial const &p);
// The rational polynomial p / q.
rat_poly operator/(polynomial const &p, polynomial const &q);
