/*
 * Laws over curves, wires, surfaces and transforms, in three families. NORM, FRENET and SURFNORM
 * build an ordinary law from their argument and let it do the evaluating. The laws of one item
 * read a point, a curvature or a distance from it, and the laws of several items pair a surface or
 * path with orders, or a law with a path or a transform. Points come out as vectors from the
 * origin. Derivatives are cached laws where a direct form exists, and otherwise a numerical D made
 * anew on each call.
 */
#include "kernel/kernutil/law/geometric_laws.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/law_size.h"
#include "kernel/kernutil/law/law_text.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "kernel/kernutil/law/wire_law_data.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A use of an item held for a stretch of code, given back also when an error unwinds.
class data_use {
    law_data *d_;

public:
    // Takes over the use the caller already has and adds none, which suits an item just made with
    // new.
    explicit data_use(law_data *d) : d_(d) {}
    ~data_use() {
        if (d_)
            d_->remove();
    }
    data_use(data_use const &) = delete;
    data_use &operator=(data_use const &) = delete;
    law_data *get() const { return d_; }
};

// dynamic_cast gives null for a null item, so these tests answer false for it and the accepts
// methods refuse it.
bool is_curve(law_data *d) { return dynamic_cast<curve_law_data *>(d) != nullptr; }
bool is_wire(law_data *d) { return dynamic_cast<wire_law_data *>(d) != nullptr; }
bool is_surface(law_data *d) { return dynamic_cast<surface_law_data *>(d) != nullptr; }
bool is_law(law_data *d) { return dynamic_cast<law_law_data *>(d) != nullptr; }
bool is_transform(law_data *d) { return dynamic_cast<transform_law_data *>(d) != nullptr; }
bool is_path(law_data *d) { return is_curve(d) || is_wire(d); }

// A static_cast does not look at the kind of item. The accepts methods make that test, so code
// that calls a constructor directly must itself pass items of the right kind.
path_law_data *as_path(law_data *d) { return static_cast<path_law_data *>(d); }
law *held_law(law_data *d) { return d ? static_cast<law_law_data *>(d)->data_law() : nullptr; }

// An order item's value: its law at 1.0 truncated toward zero (out-of-range values count as
// a large order).
int order_of(law_data *d) {
    // An item without a law reads as order 0.
    law *l = held_law(d);
    if (!l)
        return 0;
    double const v = l->eval(1.0);
    // Tested before the cast, because converting a NaN or a value past int's range is undefined.
    // NaN, 2e6 and -2e6 all give 1000000, while 2.9 gives 2.
    if (isnan(v) || fabs(v) > 1e6)
        return 1000000;
    return (int)v;
}

// out[0..2] of a vector.
void put(double *out, vector const &v) {
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

// A new law item of a constant.
law_data *order_item(double v) {
    // The item holds the constant with a use of its own, so c may give this one back. The caller
    // owns the item's first use, which the callers here put into a data_use.
    law_use c(law_constant(v));
    return new law_law_data(c.get());
}

// A derivative that a frame or a normal builds on, refused when it has grown past what a law
// of a person's text makes: each nesting of frames and normals multiplies the size of the
// derivatives it takes (and the work of evaluating them, which meets a shared part once for
// every path to it), and laws nested a few deep would grow without end.
law *bounded_derivative(law *l, int which) {
    law_use d(l->derivative(which));
    if (law_size_up_to(d.get(), law_max_expanded_size) >= law_max_expanded_size ||
        law_evaluation_size_up_to(d.get(), law_max_expanded_evaluation) >= law_max_expanded_evaluation)
        sys_error(LAW_SYNTAX);
    // Up to this point d owns the derivative and gives it back if the error unwinds; release
    // passes that use to the caller.
    return d.release();
}

// D(l, which, 1): returned anew on each call, never kept in l's cache (it holds a use of l).
law *numeric_derivative(law *l, int which) { return new derivative_law(l, which, 1); }

}  // namespace

// ---- NORM, FRENET, SURFNORM

#define LAW_EXPANDED_COMMON(cls, key, other)                                                     \
    cls::~cls() {                                                                                \
        if (expanded_)                                                                           \
            expanded_->remove();                                                                 \
    }                                                                                            \
    LAW_TYPE_DEFS(cls, unary_law)                                                                \
    char const *cls::symbol(int form) { return form == 1 ? key : other; }                        \
    char *cls::string(int form) { return ustring(symbol(form), form); }                          \
    law *cls::make_one(law *a) { return new cls(a); }                                            \
    void cls::evaluate(double *in, double *out) {                                                \
        if (expanded_)                                                                           \
            expanded_->evaluate(in, out);                                                        \
    }                                                                                            \
    law *cls::derivative(int which) {                                                            \
        if (law *d = cached_derivative(which))                                                   \
            return d;                                                                            \
        if (!expanded_)                                                                          \
            return cache_derivative(which, law_constant(0.0));                                   \
        return cache_derivative(which, expanded_->derivative(which));                            \
    }

// A times (A . A)^(-0.5): for (3, 4, 0) the dot product is 25, its power 0.2 and the result (0.6,
// 0.8, 0). A null argument makes a prototype without an expanded law.
norm_law::norm_law(law *a) : unary_law(a), expanded_(nullptr) {
    if (!a)
        return;
    law_use dot(new dot_law(a, a));
    law_use half(law_constant(-0.5));
    law_use power(new exponent_law(dot.get(), half.get()));
    expanded_ = new times_law(a, power.get());
}

// The macro prints sub_ under the law's key but evaluates and differentiates expanded_, so the two
// must describe the same value. In a prototype evaluate leaves out untouched, and the derivative
// is the constant 0.
LAW_EXPANDED_COMMON(norm_law, "NORM", "normalize")
int norm_law::return_dim() { return sub_ ? sub_->return_dim() : 0; }
// The caller gets a use of its own, and this law keeps the one its destructor gives back.
law *norm_law::sub_simplify() { return expanded_ ? law_share(expanded_) : nullptr; }

// The unit derivative of the unit tangent. For the circle (cos t, sin t, 0) the tangent is (-sin
// t, cos t, 0) and the result (-cos t, -sin t, 0), which points to the centre.
frenet_law::frenet_law(law *a) : unary_law(a), expanded_(nullptr) {
    if (!a)
        return;
    // Simplifying before each derivative gives it a simplified law to work on, which matters
    // because the second derivative is taken of an already expanded norm.
    law_use s1(a->simplify(0, 0));
    law_use d1(bounded_derivative(s1.get(), 0));
    law_use t(new norm_law(d1.get()));
    law_use s2(t->simplify(0, 0));
    law_use d2(bounded_derivative(s2.get(), 0));
    expanded_ = new norm_law(d2.get());
}

LAW_EXPANDED_COMMON(frenet_law, "FRENET", "no_maple")
int frenet_law::return_dim() { return 3; }
law *frenet_law::sub_simplify() { return expanded_ ? law_share(expanded_) : nullptr; }

// The cross product of the two partial derivatives, left at its own length: for (2u, 3v, 0) it is
// (2, 0, 0) x (0, 3, 0) = (0, 0, 6). Wrap it in a norm_law where a unit normal is needed.
surfnorm_law::surfnorm_law(law *s) : unary_law(s), expanded_(nullptr) {
    if (!s)
        return;
    law_use su(bounded_derivative(s, 0));
    law_use sv(bounded_derivative(s, 1));
    expanded_ = new cross_law(su.get(), sv.get());
}

LAW_EXPANDED_COMMON(surfnorm_law, "SURFNORM", "no_maple")
int surfnorm_law::return_dim() { return 3; }
// Fixed at both parameters, even when the surface's law reads only one of them.
int surfnorm_law::take_dim() { return 2; }
// Null here, where NORM and FRENET hand out their expanded law.
law *surfnorm_law::sub_simplify() { return nullptr; }

#undef LAW_EXPANDED_COMMON

// ---- laws of one item

#define LAW_UDATA_COMMON(cls, key)                                                               \
    cls::cls(law_data *d) : unary_data_law(d) {}                                                 \
    cls::~cls() {}                                                                               \
    LAW_TYPE_DEFS(cls, unary_data_law)                                                           \
    char const *cls::symbol(int form) { return form == 1 ? key : "no_maple"; }                   \
    char *cls::string(int form) { return udstring(symbol(form), form); }                         \
    law *cls::make_one(law_data *d) { return new cls(d); }

namespace {
// The range of a path item as a law domain of dimension 1, held by the law.
law_domain *path_domain(law_data *d) {
    path_law_data *p = as_path(d);
    // Without an item the range is unbounded, so a prototype can answer for its domain too.
    law_domain *dom = new law_domain(p ? interval(p->data_start(), p->data_end()) : unbounded_interval(), 2);
    dom->set_dim(1);
    return dom;
}

// The law of the order-th derivative of a path item: a D of the item and an order item.
template <class D>
law *path_order_law(law_data *path, double order) {
    // The new law takes its own uses of both items, so o can give back the one made here.
    data_use o(order_item(order));
    law_data *items[2] = {path, o.get()};
    return new D(items, 2);
}
}  // namespace

// What the laws of a curve item and of a wire item share; dcls is their derivative's class.
#define LAW_PATH_COMMON(cls, key, is_kind, dcls)                                                 \
    LAW_UDATA_COMMON(cls, key)                                                                   \
    int cls::accepts(law_data *d) { return is_kind(d); }                                         \
    int cls::return_dim() { return 3; }                                                          \
    void cls::evaluate(double *in, double *out) {                                                \
        put(out, data_ ? as_path(data_)->eval(in[0], 0) : vector(0, 0, 0));                      \
    }                                                                                            \
    law *cls::derivative(int which) {                                                            \
        if (law *d = cached_derivative(which))                                                   \
            return d;                                                                            \
        return cache_derivative(which, path_order_law<dcls>(data_, 1.0));                        \
    }                                                                                            \
    law_domain *cls::domain() {                                                                  \
        if (!held_domain())                                                                      \
            hold_domain(path_domain(data_));                                                     \
        return held_domain();                                                                    \
    }                                                                                            \
    int cls::term_domain(int, interval &range) {                                                 \
        range = domain()->range(0);                                                              \
        return 1;                                                                                \
    }

// The value is the path's point at in[0]. The derivative is the matching law of order 1 on the
// same item, and the domain is made from the item's range at the first request and then held.
// term_domain answers with that range for whichever input is asked.
LAW_PATH_COMMON(curve_law, "CUR", is_curve, dcurve_law)
law *curve_law::sub_simplify() { return data_ ? static_cast<curve_law_data *>(data_)->law_form() : nullptr; }

// A wire takes just the shared part; a curve law also offers its item's law_form to
// simplification.
LAW_PATH_COMMON(wire_law, "WIRE", is_wire, dwire_law)

#undef LAW_PATH_COMMON

LAW_UDATA_COMMON(surface_law, "SURF")
int surface_law::accepts(law_data *d) { return is_surface(d); }
int surface_law::return_dim() { return 3; }
int surface_law::take_dim() { return 2; }

void surface_law::evaluate(double *in, double *out) {
    // Starting at the origin makes the result the zero vector when there is no item.
    position p(0, 0, 0);
    if (data_)
        static_cast<surface_law_data *>(data_)->eval(par_pos(in[0], in[1]), p);
    put(out, p - position(0, 0, 0));
}

law *surface_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    // The orders are (0, 1) for input 1 and (1, 0) otherwise. The new law adds its own uses, so u
    // and v may give theirs back at the end.
    data_use u(order_item(which == 1 ? 0.0 : 1.0));
    data_use v(order_item(which == 1 ? 1.0 : 0.0));
    law_data *items[3] = {data_, u.get(), v.get()};
    return cache_derivative(which, new dsurface_law(items, 3));
}

law_domain *surface_law::domain() {
    // The domain is settled at the first request and held, so later calls return the same one.
    if (!held_domain()) {
        if (data_) {
            hold_domain(static_cast<surface_law_data *>(data_)->domain());
        } else {
            // Without a surface both parameters are unbounded.
            law_domain *d = new law_domain(unbounded_interval(), 2);
            d->set_dim(2);
            hold_domain(d);
        }
    }
    return held_domain();
}

int surface_law::term_domain(int which, interval &range) {
    if (!data_)
        return law::term_domain(which, range);
    return static_cast<surface_law_data *>(data_)->term_domain(which, range);
}

LAW_UDATA_COMMON(curvature_law, "CURC")
int curvature_law::accepts(law_data *d) { return is_path(d); }

void curvature_law::evaluate(double *in, double *out) { out[0] = data_ ? as_path(data_)->curvature(in[0]) : 0.0; }

// This goes past the cache: the D holds a use of this law, and a cached one would keep both alive
// for ever.
law *curvature_law::derivative(int which) { return numeric_derivative(this, which); }

int curvature_law::singularities(double **where, int **kind) {
    // Without an item the base class answers; otherwise the singular points are those the path
    // itself reports.
    if (!data_)
        return law::singularities(where, kind);
    return as_path(data_)->singularities(where, kind);
}

LAW_UDATA_COMMON(intersect_law, "CURI")
int intersect_law::accepts(law_data *d) { return is_curve(d); }
int intersect_law::take_dim() { return 2; }

void intersect_law::evaluate(double *in, double *out) {
    double const s = in[0], t = in[1];
    // Equal parameters would give 0/0, and a curve trivially meets itself there. The large value
    // keeps the line s = t from looking like a zero of this law.
    if (!data_ || fabs(s - t) < resabs) {
        out[0] = 1e10;
        return;
    }
    vector const d = as_path(data_)->eval(s, 0) - as_path(data_)->eval(t, 0);
    // The squared distance over the squared parameter gap, which is zero where the curve passes
    // through one point at two parameters. Points 3 apart at s = 0 and t = 2 give 9/4 = 2.25.
    out[0] = (d % d) / ((s - t) * (s - t));
}

law *intersect_law::derivative(int which) { return numeric_derivative(this, which); }

LAW_UDATA_COMMON(distance_law, "CURD")
int distance_law::accepts(law_data *d) { return is_curve(d); }
int distance_law::take_dim() { return 2; }

void distance_law::evaluate(double *in, double *out) {
    if (!data_) {
        out[0] = 0.0;
        return;
    }
    // The straight distance between the points at the two parameters. Nothing is divided, so equal
    // parameters need no special case and give 0.
    vector const d = as_path(data_)->eval(in[0], 0) - as_path(data_)->eval(in[1], 0);
    out[0] = d.len();
}

law *distance_law::derivative(int which) { return numeric_derivative(this, which); }

#undef LAW_UDATA_COMMON

// ---- laws of several items

#define LAW_MDATA_COMMON(cls, key)                                                               \
    cls::~cls() {}                                                                               \
    LAW_TYPE_DEFS(cls, multiple_data_law)                                                        \
    char const *cls::symbol(int form) { return form == 1 ? key : "no_maple"; }                   \
    char *cls::string(int form) { return mdstring(symbol(form), form); }                         \
    law *cls::make_one(law_data **items, int n) { return new cls(items, n); }

// What the derivative laws of a curve item and of a wire item share: orders past the second
// are numerical.
#define LAW_DPATH_COMMON(cls, key, is_kind)                                                      \
    cls::cls(law_data **items, int n)                                                            \
        : multiple_data_law(items, n), order_(count_ >= 2 ? order_of(data_[1]) : 0) {}          \
    LAW_MDATA_COMMON(cls, key)                                                                   \
    int cls::return_dim() { return 3; }                                                          \
    int cls::accepts(law_data *d, int i, int n) {                                                \
        return n == 2 && (i == 0 ? is_kind(d) : is_law(d));                                      \
    }                                                                                            \
    void cls::evaluate(double *in, double *out) {                                                \
        put(out, count_ >= 1 ? as_path(data_[0])->eval(in[0], order_) : vector(0, 0, 0));        \
    }                                                                                            \
    law *cls::derivative(int which) {                                                            \
        if (order_ + 1 > 2)                                                                      \
            return numeric_derivative(this, 0);                                                  \
        if (law *d = cached_derivative(which))                                                   \
            return d;                                                                            \
        if (count_ < 1)                                                                          \
            return cache_derivative(which, law_constant(0.0));                                   \
        return cache_derivative(which, path_order_law<cls>(data_[0], order_ + 1));               \
    }

// The order is read once, in the constructor, from item 1. A derivative of order 1 becomes the
// same law with order 2; from order 2 on it is a numerical D of this law. That test comes before
// the cache, so the numerical one is never stored.
LAW_DPATH_COMMON(dcurve_law, "DCUR", is_curve)

law *dcurve_law::sub_simplify() {
    // Orders past the numerical limit (only a text makes them) are left unexpanded.
    if (count_ < 1 || order_ > law_max_derivative_order)
        return nullptr;
    // Begins with the curve's own law and differentiates it order_ times. A curve that gives no
    // law ends the loop at once, and null is returned.
    law *l = static_cast<curve_law_data *>(data_[0])->law_form();
    for (int i = 0; i < order_ && l; ++i) {
        // held gives back the law of the previous step once s has been made from it, so that only
        // the newest l is left for the caller.
        law_use held(l);
        law_use s(l->simplify(0, 0));
        l = s->derivative(0);
    }
    return l;
}

// Wires take the shared part alone, as wire_law does; only dcurve_law expands itself through a
// law_form.
LAW_DPATH_COMMON(dwire_law, "DWIRE", is_wire)

#undef LAW_DPATH_COMMON

dsurface_law::dsurface_law(law_data **items, int n)
    : multiple_data_law(items, n), u_order_(count_ >= 3 ? order_of(data_[1]) : 0),
      v_order_(count_ >= 3 ? order_of(data_[2]) : 0) {}

LAW_MDATA_COMMON(dsurface_law, "DSURF")
int dsurface_law::return_dim() { return 3; }
int dsurface_law::take_dim() { return 2; }

int dsurface_law::accepts(law_data *d, int i, int n) {
    // The surface comes first, then a law for the u order and one for the v order, which is why n
    // must be 3.
    return n == 3 && (i == 0 ? is_surface(d) : is_law(d));
}

void dsurface_law::evaluate(double *in, double *out) {
    // The point and the vectors are set beforehand, so that a law without a surface gives zeros
    // and not unset values.
    position p(0, 0, 0);
    vector d1[2], d2[3];
    for (int i = 0; i < 2; ++i)
        d1[i] = vector(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        d2[i] = vector(0, 0, 0);
    if (count_ >= 1)
        static_cast<surface_law_data *>(data_[0])->eval(par_pos(in[0], in[1]), p, d1, d2);
    vector v(0, 0, 0);
    // d1 holds the u and v derivatives, and d2 holds uu, uv and vv in that order. A pair of orders
    // not listed leaves v at zero; derivative turns to a numerical D before it would ask for a
    // total of 3.
    int const nu = u_order_, nv = v_order_;
    if (nu == 0 && nv == 0)
        v = p - position(0, 0, 0);
    else if (nu == 1 && nv == 0)
        v = d1[0];
    else if (nu == 0 && nv == 1)
        v = d1[1];
    else if (nu == 2 && nv == 0)
        v = d2[0];
    else if (nu == 1 && nv == 1)
        v = d2[1];
    else if (nu == 0 && nv == 2)
        v = d2[2];
    put(out, v);
}

law *dsurface_law::derivative(int which) {
    // The surface is read up to a total order of 2, so (1, 1), (2, 0) and (0, 2) are
    // differentiated numerically, and the result is not cached.
    if (u_order_ + v_order_ + 1 > 2)
        return numeric_derivative(this, which);
    if (law *d = cached_derivative(which))
        return d;
    if (count_ < 3)
        return cache_derivative(which, law_constant(0.0));
    // Only the order of the chosen input is raised and the other item is shared: (1, 0)
    // differentiated by v becomes (1, 1), which evaluate reads from d2[1].
    data_use next(order_item(which == 0 ? u_order_ + 1 : v_order_ + 1));
    law_data *parts[3] = {data_[0], which == 0 ? next.get() : data_[1], which == 0 ? data_[2] : next.get()};
    return cache_derivative(which, new dsurface_law(parts, 3));
}

map_law::map_law(law_data **items, int n) : multiple_data_law(items, n) {}

LAW_MDATA_COMMON(map_law, "MAP")

int map_law::accepts(law_data *d, int i, int n) { return n == 2 && (i == 0 ? is_law(d) : is_path(d)); }

int map_law::return_dim() {
    // Without a law the answer is 1, matching the single 0 that evaluate then writes.
    law *f = count_ >= 1 ? held_law(data_[0]) : nullptr;
    return f ? f->return_dim() : 1;
}

void map_law::evaluate(double *in, double *out) {
    law *f = count_ >= 2 ? held_law(data_[0]) : nullptr;
    if (!f) {
        out[0] = 0.0;
        return;
    }
    // Input 0 running from 0 to 1 covers the path's whole range: for a range of 2 to 6 an input of
    // 0.25 asks F for its value at 2 + 4 * 0.25 = 3.
    double const a = as_path(data_[1])->data_start(), b = as_path(data_[1])->data_end();
    // At least one place, because x[0] is written even when F reads no input.
    law_values x(f->tdim() > 1 ? f->tdim() : 1);
    x[0] = a + (b - a) * in[0];
    f->evaluate(x.data(), out);
}

law *map_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    law *f = count_ >= 2 ? held_law(data_[0]) : nullptr;
    if (!f)
        return cache_derivative(which, law_constant(0.0));
    // The chain rule brings out the length of the range as a factor. With F = x^2 and a range of 2
    // to 6, the derivative at 0.25 is 4 * (2 * 3) = 24.
    double const a = as_path(data_[1])->data_start(), b = as_path(data_[1])->data_end();
    law_use df(f->derivative(which));
    data_use item(new law_law_data(df.get()));
    law_data *parts[2] = {item.get(), data_[1]};
    // Both factors stay held until each has been made, and only then are they released to
    // law_times, so a failing allocation loses neither.
    law_use scale(law_constant(b - a));
    law_use mapped(new map_law(parts, 2));
    law *const m = mapped.release();
    return cache_derivative(which, law_times(m, scale.release()));
}

namespace {
// F's three values (fewer are padded with zeros).
vector values_of(law *f, double *in) {
    // Room for more than three values where F has them, since evaluate writes its full dimension;
    // only the first three are used.
    law_values v(f->rdim() > 3 ? f->rdim() : 3);
    f->evaluate(in, v.data());
    return vector(v[0], v[1], v[2]);
}

// What the laws of a law item and a transform item (TRANS and ROTATE) share.

// The two items, each held once: a law item of f and a transform item of a copy of *t.
void hold_law_and_transform(law *f, transf const *t, law_data **&data, int &count) {
    // The two holders own the uses from making the items. The array adds its own before they end,
    // and those are the uses the base destructor gives back.
    data_use fi(new law_law_data(f));
    data_use ti(new transform_law_data(t));
    law_data *items[2] = {fi.get(), ti.get()};
    data = new law_data *[2];
    for (int i = 0; i < 2; ++i) {
        data[i] = items[i];
        data[i]->add();
    }
    // Set after both places are filled, because the destructor walks count items.
    count = 2;
}

law *transformed_law(law_data *const *data, int count, int least) {
    // least is the number of items the caller relies on: 1 where only the law is read, 2 where the
    // transform is needed as well.
    return count >= least ? held_law(data[0]) : nullptr;
}

int transformed_take_dim(law_data *const *data, int count) {
    law *f = transformed_law(data, count, 1);
    return f ? f->take_dim() : 1;
}

int transformed_term_domain(law &self, law_data *const *data, int count, int which, interval &range) {
    law *f = transformed_law(data, count, 1);
    // The qualified call picks the base version. A plain self.term_domain would come back to the
    // override that called this function and recurse without end.
    return f ? f->term_domain(which, range) : self.law::term_domain(which, range);
}

// The law's derivative turned by the same transform (a translation drops out); 0 without a law.
law *turned_derivative(law_data *const *data, int count, int which) {
    law *f = transformed_law(data, count, 2);
    if (!f)
        return law_constant(0.0);
    // The law is differentiated first and the transform applied afterwards. The transform item is
    // shared with the source law, and the new law adds its own use of it.
    law_use df(f->derivative(which));
    data_use item(new law_law_data(df.get()));
    law_data *parts[2] = {item.get(), data[1]};
    return new rotate_law(parts, 2);
}

}  // namespace

transform_law::transform_law(law_data **items, int n) : multiple_data_law(items, n) {}

// The base starts empty and the helper fills data_ and count_, so the caller keeps its use of f
// and its transform.
transform_law::transform_law(law *f, transf const *t) : multiple_data_law() {
    hold_law_and_transform(f, t, data_, count_);
}

LAW_MDATA_COMMON(transform_law, "TRANS")
int transform_law::accepts(law_data *d, int i, int n) { return n == 2 && (i == 0 ? is_law(d) : is_transform(d)); }
int transform_law::return_dim() { return 3; }

int transform_law::take_dim() { return transformed_take_dim(data_, count_); }

int transform_law::term_domain(int which, interval &range) {
    return transformed_term_domain(*this, data_, count_, which, range);
}

void transform_law::evaluate(double *in, double *out) {
    law *f = count_ >= 2 ? held_law(data_[0]) : nullptr;
    if (!f) {
        put(out, vector(0, 0, 0));
        return;
    }
    // The three values are taken as a position, so a translation acts on them; rotate_law passes
    // them on as a vector instead.
    vector const v = values_of(f, in);
    position const p = static_cast<transform_law_data *>(data_[1])->transform(position(v.x(), v.y(), v.z()));
    put(out, p - position(0, 0, 0));
}

// The derivative of a moved point is a direction, so the result is a rotate_law and not another
// transform_law.
law *transform_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    return cache_derivative(which, turned_derivative(data_, count_, which));
}

rotate_law::rotate_law(law_data **items, int n) : multiple_data_law(items, n) {}

// Fills its items as transform_law does; the two classes differ in how evaluate applies the
// transform.
rotate_law::rotate_law(law *f, transf const *t) : multiple_data_law() {
    hold_law_and_transform(f, t, data_, count_);
}

LAW_MDATA_COMMON(rotate_law, "ROTATE")
int rotate_law::accepts(law_data *d, int i, int n) { return n == 2 && (i == 0 ? is_law(d) : is_transform(d)); }
int rotate_law::return_dim() { return 3; }

int rotate_law::take_dim() { return transformed_take_dim(data_, count_); }

int rotate_law::term_domain(int which, interval &range) {
    return transformed_term_domain(*this, data_, count_, which, range);
}

void rotate_law::evaluate(double *in, double *out) {
    law *f = count_ >= 2 ? held_law(data_[0]) : nullptr;
    if (!f) {
        put(out, vector(0, 0, 0));
        return;
    }
    put(out, static_cast<transform_law_data *>(data_[1])->rotate(values_of(f, in)));
}

// Further derivatives do not stack rotations: each one differentiates the held law again and wraps
// the result in a single rotate_law.
law *rotate_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    return cache_derivative(which, turned_derivative(data_, count_, which));
}

surfperp_law::surfperp_law(law_data **items, int n) : multiple_data_law(items, n) {}

LAW_MDATA_COMMON(surfperp_law, "SURFPERP")

int surfperp_law::accepts(law_data *d, int i, int n) {
    // The surface comes first, then the law of the point, and optionally a law that gives a
    // parameter pair.
    return (n == 2 || n == 3) && (i == 0 ? is_surface(d) : is_law(d));
}

int surfperp_law::return_dim() { return 2; }

int surfperp_law::take_dim() {
    law *p = count_ >= 2 ? held_law(data_[1]) : nullptr;
    // The larger dimension of the two laws, since evaluate hands the same input array to both.
    int k = p ? p->take_dim() : 1;
    law *g = count_ >= 3 ? held_law(data_[2]) : nullptr;
    if (g && g->take_dim() > k)
        k = g->take_dim();
    return k;
}

void surfperp_law::evaluate(double *in, double *out) {
    law *p = count_ >= 2 ? held_law(data_[1]) : nullptr;
    if (!p) {
        out[0] = out[1] = 0.0;
        return;
    }
    surface_law_data *s = static_cast<surface_law_data *>(data_[0]);
    // The point law's value is dropped onto the surface, and the result is the (u, v) pair found
    // there. When a third item exists, its value at the same input goes to point_perp along with
    // the point.
    position const at = p->evaluateP(in);
    law *g = count_ >= 3 ? held_law(data_[2]) : nullptr;
    par_pos const uv = g ? s->point_perp(at, g->evaluatePP(in)) : s->point_perp(at);
    out[0] = uv.u;
    out[1] = uv.v;
}

// The projection has no closed derivative here, so a numerical D of this law stands in, made anew
// each time.
law *surfperp_law::derivative(int which) { return numeric_derivative(this, which); }

#undef LAW_MDATA_COMMON
