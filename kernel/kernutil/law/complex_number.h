#pragma once
// complex_number: a complex value, also a point (u, v) of the plane. A plain value.

class complex_number {
public:
    double re;
    double im;

    complex_number() = default;  // fields left unset
    complex_number(double r) : re(r), im(0.0) {}
    complex_number(double r, double i) : re(r), im(i) {}
    void set(double r, double i) {
        re = r;
        im = i;
    }

    complex_number operator+(complex_number const &b) const { return complex_number(re + b.re, im + b.im); }
    complex_number operator-(complex_number const &b) const { return complex_number(re - b.re, im - b.im); }
    complex_number operator*(complex_number const &b) const;
    // No test for a zero divisor.
    complex_number operator/(complex_number const &b) const;

    double radius() const;
    double angle() const;
    // The larger of |re| and |im|.
    double max() const;
    // New array (delete[] by the caller) of the n complex n-th roots; root 0 is the principal one.
    complex_number *root(int n) const;
};

complex_number polar(double r, double angle);
