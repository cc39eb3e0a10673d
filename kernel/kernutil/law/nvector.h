#pragma once
// nvector: an owned array of any number of doubles; copies allocate their own array.

class vector;
class position;
class par_pos;

class nvector {
    double *values_;
    int count_;

public:
    nvector();
    nvector(vector const &v);
    nvector(position const &p);
    nvector(par_pos const &uv);
    nvector(double x);
    nvector(double const *values, int n);
    nvector(nvector const &other);
    ~nvector();
    nvector &operator=(nvector const &other);

    int count() const { return count_; }
    double *values() const { return values_; }
    // i below count (not tested).
    double operator[](int i) const { return values_[i]; }

    // Element by element over the larger count; a missing element counts as 0.
    nvector operator+(nvector const &b) const;
    nvector operator-(nvector const &b) const;
    // Dot product over the larger count.
    double operator*(nvector const &b) const;

    double length() const;
    double max() const;
    // Count n, values unset.
    void set(int n);
    // Divided by the length when it exceeds 1e-14, else all zeros.
    nvector norm() const;
    nvector scale(double s) const;
};
