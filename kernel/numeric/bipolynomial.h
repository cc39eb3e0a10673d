#pragma once
// Polynomials in two variables held as rows: p(u, v) = sum of u^i row_i(v), with shared row
// storage (copies share until one of them changes).

#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/numeric/polynomial.h"

class rat_bipoly;

// The shared rows: row 0 first.
typedef coeff_store<polynomial> bipoly_def;

class bipolynomial;
class bipoly_row;

// Coefficient j of row i of a bipolynomial.
class bipoly_coeff {
    bipolynomial *poly_;
    int row_;
    int index_;

public:
    bipoly_coeff(bipolynomial *p, int i, int j) : poly_(p), row_(i), index_(j) {}
    operator double() const;
    double operator=(double x);
    double operator=(bipoly_coeff const &other) { return *this = (double)other; }
};

// Row i of a bipolynomial.
class bipoly_row {
    bipolynomial *poly_;
    int index_;

public:
    bipoly_row(bipolynomial *p, int i) : poly_(p), index_(i) {}
    operator polynomial() const;
    polynomial operator=(polynomial const &q);
    polynomial operator=(bipoly_row const &other) { return *this = (polynomial)other; }
    bipoly_coeff operator[](int j) { return bipoly_coeff(poly_, index_, j); }
};

class bipolynomial : public coeff_holder<polynomial> {
    friend class bipoly_row;

    explicit bipolynomial(bipoly_def *def) : coeff_holder(def) {}

public:
    bipolynomial();
    bipolynomial(double c);
    // nu rows of nv coefficients each, row i from c[i nv] (constant first); zero rows trimmed.
    bipolynomial(int nu, int nv, double const *c);
    bipolynomial(bipolynomial const &other);
    bipolynomial &operator=(bipolynomial const &other);
    ~bipolynomial();

    int u_degree() const;
    int v_degree() const;
    // The stored u-degree (-1 for the zero bipolynomial).
    int stored_u_degree() const { return def_ ? def_->degree : -1; }

    polynomial operator[](int i) const;
    bipoly_row operator[](int i) { return bipoly_row(this, i); }
    bool operator==(double d) const;

    double eval(double u, double v) const;
    polynomial u_eval(double u) const;  // a polynomial in v
    polynomial v_eval(double v) const;  // a polynomial in u
    bipolynomial u_deriv() const;
    bipolynomial v_deriv() const;
    bipolynomial u_integ() const;
    bipolynomial v_integ() const;
    void print(char const *prefix, FILE *fp) const;

    bipolynomial operator-() const;
    friend bipolynomial operator+(bipolynomial const &a, bipolynomial const &b);
    friend bipolynomial operator-(bipolynomial const &a, bipolynomial const &b);
    friend bipolynomial operator*(bipolynomial const &a, bipolynomial const &b);
    friend bipolynomial operator/(bipolynomial const &a, double d);
    bipolynomial &operator+=(bipolynomial const &b);
    bipolynomial &operator-=(bipolynomial const &b);
    bipolynomial &operator*=(bipolynomial const &b);
    bipolynomial &operator/=(double d);
};

bool operator==(double d, bipolynomial const &p);
rat_bipoly operator/(bipolynomial const &a, bipolynomial const &b);

// The debug module "bipoly".
extern module_debug bipoly_module_header;
