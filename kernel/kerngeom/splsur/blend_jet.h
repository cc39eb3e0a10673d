#pragma once
// Truncated Taylor series in one parameter, for the contact and section derivatives of the
// blends: c[k] is the k-th derivative divided by k!. Products, quotients, roots and the
// composition of a surface with two parameter series follow from the coefficients, so that
// the derivatives of an implicitly defined contact come order by order from one linear solve.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

namespace blend_jets {

constexpr int jet_size = 7;  // orders 0..6

struct jet {
    double c[jet_size] = {0, 0, 0, 0, 0, 0, 0};
    jet() = default;
    explicit jet(double a) { c[0] = a; }
};

struct vjet {
    jet x, y, z;
    vjet() = default;
    explicit vjet(vector const &v) : x(v.x()), y(v.y()), z(v.z()) {}
    vector coeff(int k) const { return vector(x.c[k], y.c[k], z.c[k]); }
    void set(int k, vector const &v) {
        x.c[k] = v.x();
        y.c[k] = v.y();
        z.c[k] = v.z();
    }
};

double factorial(int k);

// The highest order the operations below compute; the coefficients above it come out zero.
// Each coefficient of a result depends on those of its arguments at its order and below only,
// so a stretch of work that reads nothing higher narrows it (order_scope) and gets the same
// coefficients it reads for less work.
extern int jet_order;

class order_scope {
    int was_;

public:
    explicit order_scope(int n) : was_(jet_order) { jet_order = n < 0 ? 0 : n > jet_size - 1 ? jet_size - 1 : n; }
    ~order_scope() { jet_order = was_; }
    order_scope(order_scope const &) = delete;
    order_scope &operator=(order_scope const &) = delete;
};

// The arithmetic is inline: the blends' evaluations are made of it, and most of its cost as
// calls was the making and copying of whole series for the few coefficients in use.
namespace detail {

// The product's coefficients up to order N, each summed from 0.0 in the order of i: the same
// operations whatever the order, unrolled for the order in hand.
template <int N>
inline void product_to(double const *a, double const *b, double *r) {
    for (int k = 0; k <= N; ++k) {
        double s = 0.0;
        for (int i = 0; i <= k; ++i)
            s += a[i] * b[k - i];
        r[k] = s;
    }
}

__attribute__((always_inline)) inline void product(double const *a, double const *b, double *r) {
    switch (jet_order) {
    case 0: product_to<0>(a, b, r); break;
    case 1: product_to<1>(a, b, r); break;
    case 2: product_to<2>(a, b, r); break;
    case 3: product_to<3>(a, b, r); break;
    case 4: product_to<4>(a, b, r); break;
    case 5: product_to<5>(a, b, r); break;
    default: product_to<jet_size - 1>(a, b, r); break;
    }
}

}  // namespace detail

inline jet operator+(jet const &a, jet const &b) {
    jet r;
    for (int k = 0; k <= jet_order; ++k)
        r.c[k] = a.c[k] + b.c[k];
    return r;
}
inline jet operator-(jet const &a, jet const &b) {
    jet r;
    for (int k = 0; k <= jet_order; ++k)
        r.c[k] = a.c[k] - b.c[k];
    return r;
}
inline jet operator*(jet const &a, jet const &b) {
    jet r;
    detail::product(a.c, b.c, r.c);
    return r;
}
inline jet operator*(double s, jet const &a) {
    jet r;
    for (int k = 0; k <= jet_order; ++k)
        r.c[k] = s * a.c[k];
    return r;
}
inline vjet operator+(vjet const &a, vjet const &b) {
    vjet r;
    r.x = a.x + b.x;
    r.y = a.y + b.y;
    r.z = a.z + b.z;
    return r;
}
inline vjet operator-(vjet const &a, vjet const &b) {
    vjet r;
    r.x = a.x - b.x;
    r.y = a.y - b.y;
    r.z = a.z - b.z;
    return r;
}
inline vjet operator*(jet const &s, vjet const &a) {
    vjet r;
    detail::product(s.c, a.x.c, r.x.c);
    detail::product(s.c, a.y.c, r.y.c);
    detail::product(s.c, a.z.c, r.z.c);
    return r;
}
inline vjet operator*(double s, vjet const &a) {
    vjet r;
    r.x = s * a.x;
    r.y = s * a.y;
    r.z = s * a.z;
    return r;
}
inline jet dot(vjet const &a, vjet const &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vjet cross(vjet const &a, vjet const &b) {
    vjet r;
    r.x = a.y * b.z - a.z * b.y;
    r.y = a.z * b.x - a.x * b.z;
    r.z = a.x * b.y - a.y * b.x;
    return r;
}
// 1/a and sqrt(a); a.c[0] must be non-zero (positive for the root).
jet inv(jet const &a);
jet root(jet const &a);
// cos and sin of a series.
void cos_sin(jet const &a, jet &c, jet &s);
// The series of a function from its value and derivatives d[0..n-1] (orders 1..n).
vjet from_derivs(position const &p, vector const *d, int n);
vjet from_derivs(vector const &p, vector const *d, int n);
jet from_derivs(double p, double const *d, int n);
// The k-th derivative held by a series.
inline vector deriv(vjet const &a, int k) { return factorial(k) * a.coeff(k); }
inline double deriv(jet const &a, int k) { return factorial(k) * a.c[k]; }
// The unit vector along a series (its value non-zero).
vjet unit(vjet const &a);

// f(u0 + du, v0 + dv) to order n, from the partial derivatives of f: part(i, j) is
// d^(i+j) f / du^i dv^j for i + j <= n (part(0, 0) the value); du and dv have no constant.
template <class Part>
vjet compose(Part const &part, jet const &du, jet const &dv, int n) {
    // Powers of du and dv.
    jet pu[jet_size], pv[jet_size];
    pu[0] = jet(1.0);
    pv[0] = jet(1.0);
    for (int i = 1; i <= n; ++i) {
        pu[i] = pu[i - 1] * du;
        pv[i] = pv[i - 1] * dv;
    }
    vjet out;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            jet const w = (1.0 / (factorial(i) * factorial(j))) * (pu[i] * pv[j]);
            vector const d = part(i, j);
            out = out + w * vjet(d);
        }
    return out;
}

}  // namespace blend_jets
