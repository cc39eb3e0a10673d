/*
 * Estimates derivatives by sampling the law at evenly spaced inputs and differencing those rows in
 * place, one pass per order. Both entry points share one routine and differ in where the samples
 * sit and in the sign of the step. All evaluations finish, and the caller's input is put back,
 * before the differencing starts.
 */
#include "kernel/kernutil/law/numeric_derivative.h"

#include "kernel/kernutil/law/law.h"

namespace {

double const step = 0.0001;

// Puts the input back also when an evaluation raises.
class restore_input {
    double *at_;
    double value_;

public:
    restore_input(double *at) : at_(at), value_(*at) {}
    ~restore_input() { *at_ = value_; }
    double value() const { return value_; }
};

// Samples of f along input index at x0 + offset + i * h, one output vector each.
struct samples {
    int n;
    int m;
    double *v;  // n rows of m values
    samples(int count, int dim) : n(count), m(dim > 0 ? dim : 1), v(new double[(size_t)n * m]) {}
    ~samples() { delete[] v; }
    double *row(int i) { return v + (size_t)i * m; }
};

void differentiate(law *f, double *point, int index, double *result, int order, bool central,
                   double d) {
    if (order < 0)
        order = 0;
    int const m = f->rdim();
    // Each pass combines four neighbouring rows and so uses up three: order 2 starts with 7 rows,
    // leaves 4, then 1.
    int const n = 3 * order + 1;
    samples s(n, m);
    {
        restore_input keep(point + index);
        double const x0 = keep.value();
        for (int i = 0; i < n; ++i) {
            // Central samples straddle x0: for order 1 they sit at -1.5d, -0.5d, 0.5d and 1.5d
            // from it. Order 0 samples x0 alone.
            point[index] = central ? x0 - (n - 1) * d / 2.0 + i * d : x0 + i * d;
            f->evaluate(point, s.row(i));
        }
    }
    // Row k can be overwritten at once because later values of k read only rows after it.
    for (int pass = 0, left = n; pass < order; ++pass, left -= 3)
        for (int k = 0; k + 3 < left; ++k)
            for (int j = 0; j < m; ++j) {
                double const s0 = s.row(k)[j], s1 = s.row(k + 1)[j], s2 = s.row(k + 2)[j],
                             s3 = s.row(k + 3)[j];
                s.row(k)[j] = central ? (27.0 * (s2 - s1) - (s3 - s0)) / (24.0 * d)
                                      : -(11.0 * s0 - 18.0 * s1 + 9.0 * s2 - 2.0 * s3) / (6.0 * d);
            }
    for (int j = 0; j < m; ++j)
        result[j] = s.row(0)[j];
}

}  // namespace

void Ndifferentiate(law *f, double *point, int index, double *result, int order) {
    differentiate(f, point, index, result, order, true, step);
}

void Ndifferentiate_sided(law *f, double *point, int index, int side, double *result, int order) {
    differentiate(f, point, index, result, order, false, side == 1 ? -step : step);
}
