#pragma once
// CURVE_FUNCTION: a one-parameter function whose parameter runs along a bounded curve. Every
// value is a CURVE_FVAL that keeps the curve point it was evaluated at. A deriving class turns
// an evaluated point into a value (curve_fval); this class maps parameters and sides onto the
// curve, compares parameters in model space, and searches for roots and maxima piece by piece,
// cutting the range where the tangent turns too much.
//
// While a search runs backwards the function's parameter is minus the curve's and the first
// derivative changes sign with it, so that the root finder always sees an increasing parameter.

#include "kernel/bounded/cvec.h"
#include "kernel/numeric/function.h"

class BOUNDED_CURVE;
class CURVE_FUNCTION;
class curve;

class CURVE_FVAL : public FVAL {
    friend class CURVE_FUNCTION;
    CVEC cvec_;

public:
    explicit CURVE_FVAL(CURVE_FUNCTION *fn);
    CURVE_FVAL(CURVE_FUNCTION *fn, BOUNDED_CURVE *bc);
    CURVE_FVAL(CURVE_FVAL const &other);
    CURVE_FVAL &operator=(CURVE_FVAL const &other);
    FVAL &operator=(FVAL const &other) override;
    ~CURVE_FVAL() override;
    void change_side() override;
    FVAL *copy() const override;
    FVAL *periodic_copy() const override;

    CURVE_FUNCTION *cfn() const;
    CVEC &cvec() { return cvec_; }
    CVEC const &cvec() const { return cvec_; }
    // Sets the value at P's parameter (negated, with the first derivative, when backwards).
    void overwrite_cvec(CVEC const &P, double f, double df, double ddf, FVAL_TYPE kind);
};

class CURVE_FUNCTION : public FUNCTION {
protected:
    CURVE_FVAL cval_;
    int backwards_;

private:
    // The pieces shared by seek and seek_maximum; best is null for a root search.
    void search_pieces(CURVE_FVAL &a, CURVE_FVAL &b, int n, FVAL **best);

public:
    CURVE_FUNCTION();
    CURVE_FUNCTION(BOUNDED_CURVE *bc, double eps);
    CURVE_FUNCTION(CURVE_FUNCTION const &other);
    CURVE_FUNCTION &operator=(CURVE_FUNCTION const &other);
    ~CURVE_FUNCTION() override;

    FVAL &fval(double t, char side) override;
    bool coincident_region(FVAL &a, FVAL &b) override;
    bool fvals_equal(double x, FVAL &a) const override;
    bool fvals_equal(FVAL &a, double x) const override;
    bool fvals_equal(FVAL &a, FVAL &b) const override;
    double period() override;
    // The value at an evaluated point, written into the current value; null when none.
    virtual CURVE_FVAL *curve_fval(CVEC &P) = 0;

    CURVE_FVAL &cval() { return cval_; }
    CVEC &cvec() { return cval_.cvec(); }
    BOUNDED_CURVE *bcu() const { return cval_.cvec().bcu(); }
    curve const *cu() const { return cval_.cvec().cu(); }
    int backwards() const { return backwards_; }

    // Every root between a and b; n > 0 limits each piece to 1/n of the interval.
    void seek(CURVE_FVAL &a, CURVE_FVAL &b, int n = 0);
    // The first root from a towards the curve parameter x, in either direction.
    void seek(CURVE_FVAL &a, double x, int skip = 0);
    // A new value at the largest maximum, owned by the caller, or null.
    FVAL *seek_maximum(CURVE_FVAL &a, CURVE_FVAL &b, int n = 0);
};
