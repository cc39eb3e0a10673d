/*
 * Implements arithmetic on heap arrays whose lengths may differ between operands. Sums,
 * differences and dot products run over the longer operand and read through a helper that supplies
 * 0 past the end. The empty vector is a null array with count 0, a pairing the constructors,
 * assignment and resizing all keep.
 */
#include "kernel/kernutil/law/nvector.h"

#include <math.h>
#include <string.h>

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

nvector::nvector() : values_(nullptr), count_(0) {}

nvector::nvector(vector const &v) : values_(new double[3]), count_(3) {
    values_[0] = v.x();
    values_[1] = v.y();
    values_[2] = v.z();
}

nvector::nvector(position const &p) : values_(new double[3]), count_(3) {
    values_[0] = p.x();
    values_[1] = p.y();
    values_[2] = p.z();
}

nvector::nvector(par_pos const &uv) : values_(new double[2]), count_(2) {
    values_[0] = uv.u;
    values_[1] = uv.v;
}

nvector::nvector(double x) : values_(new double[1]), count_(1) { values_[0] = x; }

// A count of zero or less gives the empty vector, and values is then not read.
nvector::nvector(double const *values, int n) : values_(nullptr), count_(n > 0 ? n : 0) {
    if (count_ > 0) {
        values_ = new double[count_];
        memcpy(values_, values, sizeof(double) * count_);
    }
}

nvector::nvector(nvector const &other) : nvector(other.values_, other.count_) {}

nvector::~nvector() { delete[] values_; }

nvector &nvector::operator=(nvector const &other) {
    if (this != &other) {
        // The new array is filled before the old one is freed, so a failed allocation leaves this
        // vector as it was.
        double *v = other.count_ > 0 ? new double[other.count_] : nullptr;
        if (v)
            memcpy(v, other.values_, sizeof(double) * other.count_);
        delete[] values_;
        values_ = v;
        count_ = other.count_;
    }
    return *this;
}

namespace {
double at(nvector const &a, int i) { return i < a.count() ? a[i] : 0.0; }
}  // namespace

// Adding (1, 2) and (10) gives (11, 2).
nvector nvector::operator+(nvector const &b) const {
    nvector r;
    r.set(count_ > b.count_ ? count_ : b.count_);
    for (int i = 0; i < r.count_; ++i)
        r.values_[i] = at(*this, i) + at(b, i);
    return r;
}

nvector nvector::operator-(nvector const &b) const {
    nvector r;
    r.set(count_ > b.count_ ? count_ : b.count_);
    for (int i = 0; i < r.count_; ++i)
        r.values_[i] = at(*this, i) - at(b, i);
    return r;
}

// (1, 2, 3) with (4, 5) gives 4 + 10 + 0 = 14.
double nvector::operator*(nvector const &b) const {
    int const n = count_ > b.count_ ? count_ : b.count_;
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += at(*this, i) * at(b, i);
    return s;
}

double nvector::length() const { return sqrt(*this * *this); }

// Largest magnitude, not largest value: (-5, 3) gives 5, and the empty vector gives 0.
double nvector::max() const {
    double m = 0.0;
    for (int i = 0; i < count_; ++i)
        if (fabs(values_[i]) > m)
            m = fabs(values_[i]);
    return m;
}

// Old contents are lost even when n equals the present count, so the caller must fill the elements
// afterwards.
void nvector::set(int n) {
    delete[] values_;
    count_ = n > 0 ? n : 0;
    values_ = count_ > 0 ? new double[count_] : nullptr;
}

nvector nvector::norm() const {
    nvector r(*this);
    double const len = length();
    // (3, 4) has length 5 and becomes (0.6, 0.8); the threshold avoids dividing by a vanishing
    // length.
    for (int i = 0; i < count_; ++i)
        r.values_[i] = len > 1e-14 ? values_[i] / len : 0.0;
    return r;
}

nvector nvector::scale(double s) const {
    nvector r(*this);
    for (int i = 0; i < count_; ++i)
        r.values_[i] *= s;
    return r;
}
