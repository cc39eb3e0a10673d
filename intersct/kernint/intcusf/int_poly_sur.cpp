#include "intersct/kernint/intcusf/int_poly_sur.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/small_poly.h"

namespace {

module_debug intpysf_module_header("intpysf");

bool is_coin(int r) { return r == cur_surf_coincident; }
bool tan_or_coin(int r) { return r == cur_surf_in_tangent || r == cur_surf_out_tangent || r == cur_surf_coincident; }
bool both(curve_surf_int const *r, int v) { return r->low_rel == v && r->high_rel == v; }

curve_surf_rel rel_of_kind(int kind) {
    switch (kind) {
    case POLY_NEGATIVE:
        return cur_surf_inside;
    case POLY_NEG_TAN:
        return cur_surf_in_tangent;
    case POLY_COINCIDENT:
        return cur_surf_coincident;
    case POLY_POS_TAN:
        return cur_surf_out_tangent;
    case POLY_POSITIVE:
        return cur_surf_outside;
    default:
        return cur_surf_unknown;
    }
}

void trace_call(rat_poly_vec const &X, double t0, double t1, double tol) {
    if (intpysf_module_header.level < DEBUG_DETAILS)
        return;
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "Intersect ");
    X.print(fp);
    obri_fprintf(fp, "\n\tin interval (");
    debug_real(t0, fp);
    obri_fprintf(fp, ", ");
    debug_real(t1, fp);
    obri_fprintf(fp, ") tolerance ");
    debug_real(tol, fp);
    debug_newline(fp);
}

// The curves the stack forms take: the products they make (four factors for a torus) then fit
// the stack, and the zero finder refuses any numerator of higher degree.
constexpr int most_stacked_degree = 8;
static_assert(4 * most_stacked_degree < small_poly::capacity);

bool fits_stack(polynomial const &p) { return p.degree() < small_poly::capacity; }

small_poly on_stack(polynomial const &p) {
    small_poly s;
    if (!p.is_zero()) {
        s.deg = p.degree();
        double const *c = p.coefficients();
        for (int i = 0; i <= s.deg; ++i)
            s.c[i] = c[i];
    }
    return s;
}

curve_surf_int *records_of_zeros(poly_zero *zeros, int count, rat_poly_vec const &X, double t0, double t1);

curve_surf_int *zeros_to_list(rat_poly const &f, rat_poly_vec const &X, double t0, double t1, double tol) {
    poly_zero zeros[64];
    polynomial const num = f.numerator(), den = f.denominator();
    int const n = fits_stack(num) && fits_stack(den)
                      ? small_rat_zeros(on_stack(num), on_stack(den), t0, t1, tol, zeros, 64)
                      : -1;
    if (n >= 0)
        return records_of_zeros(zeros, n, X, t0, t1);
    // Too large for the stack forms (or traced): the heap finder, whose answers are the same.
    poly_zero *heap = nullptr;
    int const m = f.zeros(t0, t1, tol, heap);
    return make_int_list(heap, m, X, t0, t1);
}

// The record before r in the list whose head is *head (null for the head itself).
curve_surf_int *before(curve_surf_int *head, curve_surf_int const *r) {
    curve_surf_int *p = nullptr;
    for (curve_surf_int *q = head; q && q != r; q = q->next)
        p = q;
    return p;
}

// Unlinks r from the list and deletes it.
void remove(curve_surf_int *&head, curve_surf_int *r) {
    if (head == r)
        head = r->next;
    else if (curve_surf_int *p = before(head, r))
        p->next = r->next;
    delete r;
}

// Merges the last record b of an earlier piece with the first record f of the next one; p is
// the record before b and g the one after f (either may be null).
void join_records(curve_surf_int *p, curve_surf_int *b, curve_surf_int *f, curve_surf_int *g) {
    if (!f || (b->high_rel != cur_surf_unknown && f->low_rel != cur_surf_unknown))
        return;
    bool const near = (b->point - f->point).len() < resabs;
    if (b->high_rel == cur_surf_unknown && f->low_rel != cur_surf_unknown) {
        if (is_coin(f->low_rel) || near) {
            f->point = b->point;
            f->low_rel = cur_surf_unknown;
        }
    } else if (b->high_rel != cur_surf_unknown) {
        if (is_coin(b->high_rel) || near) {
            b->point = f->point;
            b->high_rel = cur_surf_unknown;
        }
    }
    // Points apart: each side of the joint takes its own other side.
    if (f->low_rel != cur_surf_unknown)
        b->high_rel = opposite_rel(b->low_rel);
    else if (b->high_rel != cur_surf_unknown)
        f->low_rel = opposite_rel(f->high_rel);
    if (b->high_rel != cur_surf_unknown || f->low_rel != cur_surf_unknown)
        return;
    // One point: b takes f's far side and f is left empty.
    b->high_rel = f->high_rel;
    f->high_rel = cur_surf_unknown;
    if (is_coin(b->low_rel) && !is_coin(b->high_rel)) {
        if (!p || is_coin(p->low_rel)) {
            b->high_rel = tangent_rel(b->high_rel);
        } else {
            // The coincidence from p to b is only a touch at p.
            p->low_rel = tangent_rel(p->low_rel);
            p->high_rel = tangent_rel(b->high_rel);
            b->low_rel = b->high_rel = cur_surf_unknown;
        }
    } else if (!is_coin(b->low_rel) && is_coin(b->high_rel)) {
        if (!g || is_coin(g->high_rel) || g->high_rel == cur_surf_unknown) {
            b->low_rel = tangent_rel(b->low_rel);
        } else {
            g->low_rel = tangent_rel(b->low_rel);
            g->high_rel = tangent_rel(g->high_rel);
            b->low_rel = b->high_rel = cur_surf_unknown;
        }
    } else if (tan_or_coin(b->low_rel)) {
        b->high_rel = tangent_rel(b->high_rel);
    } else if (tan_or_coin(b->high_rel)) {
        b->low_rel = tangent_rel(b->low_rel);
    } else if (b->low_rel == b->high_rel) {
        b->low_rel = b->high_rel = tangent_rel(b->low_rel);
    }
}

// The cone's signed axial distance of a point from the apex, positive on the nappe of the base.
double apex_side(position const &pt, cone const &co, double hA) {
    double dz = (pt - co.base.centre) % co.base.normal - hA;
    return hA > 0.0 ? -dz : dz;
}

}  // namespace

module_debug &intpysf_module() { return intpysf_module_header; }

void int_poly_sur_anchor() {}

curve_surf_rel opposite_rel(int rel) {
    if (rel == cur_surf_inside)
        return cur_surf_outside;
    if (rel == cur_surf_outside)
        return cur_surf_inside;
    return (curve_surf_rel)rel;
}

curve_surf_rel tangent_rel(int rel) {
    if (rel == cur_surf_inside)
        return cur_surf_in_tangent;
    if (rel == cur_surf_outside)
        return cur_surf_out_tangent;
    return (curve_surf_rel)rel;
}

curve_surf_int *make_int_list(poly_zero *zeros_in, int count, rat_poly_vec const &X, double t0, double t1) {
    std::unique_ptr<poly_zero[]> held_zeros(zeros_in);
    return records_of_zeros(held_zeros.get(), count, X, t0, t1);
}

namespace {
// The records of the zeros of a curve's function; at(t) is the curve's point, speed(t) the
// length of its derivative (asked for only where a coincidence reaches an end).
template <class At, class Speed>
curve_surf_int *records_of(poly_zero *zeros, int count, At const &at, Speed const &speed, double t0, double t1) {
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    if (count > 0) {
        // A coincidence that reaches an end of the interval says nothing of what lies beyond.
        poly_zero &z = zeros[count - 1];
        if (zeros[0].before == POLY_COINCIDENT && (zeros[0].param - t0) * speed(t0) <= resabs)
            zeros[0].before = POLY_UNKNOWN;
        if (z.after == POLY_COINCIDENT && (t1 - z.param) * speed(t1) <= resabs)
            z.after = POLY_UNKNOWN;
        for (int i = count - 1; i >= 0; --i) {
            curve_surf_int *r = new curve_surf_int(list, at(zeros[i].param), zeros[i].param,
                                                   rel_of_kind(zeros[i].before), cur_surf_unknown);
            r->high_rel = rel_of_kind(zeros[i].after);
            list = r;
        }
    }
    return held.release();
}

curve_surf_int *records_of_zeros(poly_zero *zeros, int count, rat_poly_vec const &X, double t0, double t1) {
    auto at = [&X](double t) { return position(0, 0, 0) + X.eval(t); };
    auto speed = [&X](double t) { return X.deriv().eval(t).len(); };
    return records_of(zeros, count, at, speed, t0, t1);
}
}  // namespace

curve_surf_int *int_poly_sur(rat_poly_vec const &X, double t0, double t1, surface const &sf, double tol) {
    if (is_null_ref(sf))
        return nullptr;
    switch (sf.type()) {
    case 1:
        return int_poly_pla(X, t0, t1, static_cast<plane const &>(sf), tol);
    case 2:
        return int_poly_con(X, t0, t1, static_cast<cone const &>(sf), tol);
    case 3:
        return int_poly_sph(X, t0, t1, static_cast<sphere const &>(sf), tol);
    case 4:
        return int_poly_tor(X, t0, t1, static_cast<torus const &>(sf), tol);
    default:
        return nullptr;
    }
}

curve_surf_int *int_poly_pla(rat_poly_vec const &X, double t0, double t1, plane const &pl, double tol) {
    trace_call(X, t0, t1, tol);
    polynomial const w = X.denominator();
    poly_vec const q = X.numerator() - poly_vec(pl.root_point) * w;
    return zeros_to_list(rat_poly(q % poly_vec(vector(pl.normal)), w), X, t0, t1, tol);
}

namespace {
// The curve P/w of a polynomial intersection, with its derivatives, on the stack.
struct stacked_curve {
    small_poly x, y, z, w, dx, dy, dz, dw;
    stacked_curve(small_poly const &px, small_poly const &py, small_poly const &pz, small_poly const &den)
        : x(px), y(py), z(pz), w(den), dx(small_deriv(x)), dy(small_deriv(y)), dz(small_deriv(z)),
          dw(small_deriv(w)) {}
    // rat_poly_vec::eval, and the length of rat_poly_vec::deriv's value, to the bit.
    position at(double t) const {
        double const d = w.eval(t);
        return position(0, 0, 0) + vector(x.eval(t) / d, y.eval(t) / d, z.eval(t) / d);
    }
    // rat_poly_vec::deriv's value, to the bit.
    vector deriv(double t) const {
        small_poly const w2 = small_mul(w, w);
        double const d = w2.eval(t);
        auto comp = [&](small_poly const &p, small_poly const &dp) {
            return small_sub(small_mul(w, dp), small_mul(dw, p)).eval(t) / d;
        };
        return vector(comp(x, dx), comp(y, dy), comp(z, dz));
    }
    double speed(double t) const { return deriv(t).len(); }
};

// The curve's numerator less a point times its denominator, as poly_vec forms it.
struct stacked_vec {
    small_poly x, y, z;
};
stacked_vec from_point(stacked_curve const &c, position const &O) {
    return {small_sub(c.x, small_mul(small_poly(O.x()), c.w)), small_sub(c.y, small_mul(small_poly(O.y()), c.w)),
            small_sub(c.z, small_mul(small_poly(O.z()), c.w))};
}
// poly_vec's dot products, in its order.
small_poly dot(stacked_vec const &a, stacked_vec const &b) {
    return small_add(small_add(small_mul(a.x, b.x), small_mul(a.y, b.y)), small_mul(a.z, b.z));
}
small_poly dot(stacked_vec const &a, vector const &v) {
    return small_add(small_add(small_mul(a.x, small_poly(v.x())), small_mul(a.y, small_poly(v.y()))),
                     small_mul(a.z, small_poly(v.z())));
}
// a -= poly_vec(v) * p.
void take_along(stacked_vec &a, vector const &v, small_poly const &p) {
    a.x = small_sub(a.x, small_mul(small_poly(v.x()), p));
    a.y = small_sub(a.y, small_mul(small_poly(v.y()), p));
    a.z = small_sub(a.z, small_mul(small_poly(v.z()), p));
}

bool stackable(small_poly const &x, small_poly const &y, small_poly const &z, small_poly const &w) {
    return x.degree() <= most_stacked_degree && y.degree() <= most_stacked_degree &&
           z.degree() <= most_stacked_degree && w.degree() <= most_stacked_degree;
}

bool stackable(rat_poly_vec const &X) {
    poly_vec const P = X.numerator();
    return P.x.degree() <= most_stacked_degree && P.y.degree() <= most_stacked_degree &&
           P.z.degree() <= most_stacked_degree && X.denominator().degree() <= most_stacked_degree;
}

stacked_curve on_stack(rat_poly_vec const &X) {
    poly_vec const P = X.numerator();
    return stacked_curve(on_stack(P.x), on_stack(P.y), on_stack(P.z), on_stack(X.denominator()));
}

// The records of the zeros of num / den found on the stack; made false (and null) when they
// need the heap finder.
curve_surf_int *stacked_zeros(stacked_curve const &c, small_poly const &num, small_poly const &den, double t0,
                              double t1, double tol, bool &made) {
    poly_zero zeros[64];
    int const n = small_rat_zeros(num, den, t0, t1, tol, zeros, 64);
    made = n >= 0;
    if (!made)
        return nullptr;
    auto at = [&c](double t) { return c.at(t); };
    auto speed = [&c](double t) { return c.speed(t); };
    return records_of(zeros, n, at, speed, t0, t1);
}

// int_poly_sph below on the stack, every coefficient made by the same operations in the same
// order.
curve_surf_int *sphere_zeros_on_stack(stacked_curve const &c, double t0, double t1, sphere const &sph, double tol,
                                      bool &made) {
    stacked_vec const q = from_point(c, sph.centre);
    double const rho = sph.radius;
    small_poly const w2 = small_mul(c.w, c.w);
    return stacked_zeros(c, small_sub(dot(q, q), small_mul(w2, small_poly(rho * rho))), small_mul(w2, small_poly(rho)),
                         t0, t1, 2.0 * tol, made);
}

// A crossing of the curve with the torus, found as a zero of the quartic at t, carried to full
// precision by one Newton step on the distance from the torus itself (the expanded quartic
// loses digits to cancellation, the distance does not; from a zero good to about 1e-12 one step
// is enough). A step of more than 1e-9 is refused: it would be the sign of a near-tangency, where
// the quartic's answer stands.
double root_on_torus(stacked_curve const &c, double t, torus const &tor) {
    double const R = tor.major_radius, r = fabs(tor.minor_radius);
    double const wv = c.w.eval(t), wd = c.dw.eval(t);
    // Nothing here divides by zero (floating-point traps are on in the modeller).
    if (!(wv * wv > 0.0))
        return t;
    vector const num(c.x.eval(t), c.y.eval(t), c.z.eval(t));
    // A polynomial curve (a line) divides by 1 and its derivative has no second term: the same
    // values without the divisions.
    bool const plain = c.w.is_one() && c.dw.is_zero();
    vector const v = (plain ? num : num / wv) - (tor.centre - position(0, 0, 0));
    vector const dX(c.dx.eval(t), c.dy.eval(t), c.dz.eval(t));
    vector const X1 = plain ? dX : (dX * wv - num * wd) / (wv * wv);
    double const h = v % tor.normal;
    vector const radial = v - h * tor.normal;
    double const sr = radial.len();
    if (!(sr > 0.0))
        return t;
    double const e = sr - R;
    double const D = sqrt(e * e + h * h);
    if (!(D * sr > 0.0))
        return t;
    double const T = D - r;
    vector const grad = (e / (D * sr)) * radial + (h / D) * tor.normal;
    double const slope = grad % X1;
    if (!(fabs(slope) > 0.0) || !(fabs(T) <= 1e-9 * fabs(slope)))
        return t;
    return t - T / slope;
}

// The torus quartic of int_poly_tor below on the stack, every coefficient made by the same
// operations in the same order; null with made false when its zeros do not fit the stack forms.
curve_surf_int *torus_zeros_on_stack(stacked_curve const &c, double t0, double t1, torus const &tor, double tol,
                                     bool &made) {
    small_poly const &w = c.w;
    double const R = tor.major_radius, rho = tor.minor_radius;
    double const R2 = R * R, r2 = rho * rho;
    small_poly B, F;
    if (w.is_one() && c.x.degree() <= 1 && c.y.degree() <= 1 && c.z.degree() <= 1) {
        // A line q0 + q1 t from the centre: the quartic's coefficients written out.
        vector const q0 = vector(c.x[0], c.y[0], c.z[0]) - (tor.centre - position(0, 0, 0));
        vector const q1(c.x[1], c.y[1], c.z[1]);
        double const a0 = q0 % q0, a1 = 2.0 * (q0 % q1), a2 = q1 % q1;
        double const z0 = q0 % tor.normal, z1 = q1 % tor.normal;
        double const k1 = 2.0 * (R2 + r2), k2 = 4.0 * R2, k3 = (R2 - r2) * (R2 - r2), k4 = 4.0 * rho;
        B.deg = 4;
        B.c[0] = a0 * a0 - k1 * a0 + k2 * z0 * z0 + k3;
        B.c[1] = 2.0 * a0 * a1 - k1 * a1 + 2.0 * k2 * z0 * z1;
        B.c[2] = a1 * a1 + 2.0 * a0 * a2 - k1 * a2 + k2 * z1 * z1;
        B.c[3] = 2.0 * a1 * a2;
        B.c[4] = a2 * a2;
        B.trim();
        F.deg = 2;
        F.c[0] = k4 * (a0 + (R2 - r2));
        F.c[1] = k4 * a1;
        F.c[2] = k4 * a2;
        F.trim();
    } else {
        small_poly const qx = small_sub(c.x, small_mul(small_poly(tor.centre.x()), w));
        small_poly const qy = small_sub(c.y, small_mul(small_poly(tor.centre.y()), w));
        small_poly const qz = small_sub(c.z, small_mul(small_poly(tor.centre.z()), w));
        small_poly const a = small_add(small_add(small_mul(qx, qx), small_mul(qy, qy)), small_mul(qz, qz));
        small_poly const z =
            small_add(small_add(small_mul(qx, small_poly(tor.normal.x())), small_mul(qy, small_poly(tor.normal.y()))),
                      small_mul(qz, small_poly(tor.normal.z())));
        small_poly const w2 = small_mul(w, w);
        small_poly const inner =
            small_sub(small_mul(small_poly(2.0 * (R2 + r2)), a), small_mul(small_mul(small_poly(4.0 * R2), z), z));
        B = small_add(small_sub(small_mul(a, a), small_mul(inner, w2)),
                      small_mul(small_mul(small_poly((R2 - r2) * (R2 - r2)), w2), w2));
        F = small_mul(small_mul(small_poly(4.0 * rho), small_add(a, small_mul(small_poly(R2 - r2), w2))), w2);
    }
    poly_zero zeros[24];
    int const n = small_rat_zeros(B, F, t0, t1, tol, zeros, 24, true, !tor.degenerate());
    made = n >= 0;
    if (!made)
        return nullptr;
    if (!tor.degenerate()) {
        for (int i = 0; i < n; ++i) {
            bool const crossing = (zeros[i].before == POLY_NEGATIVE && zeros[i].after == POLY_POSITIVE) ||
                                  (zeros[i].before == POLY_POSITIVE && zeros[i].after == POLY_NEGATIVE);
            if (crossing)
                zeros[i].param = root_on_torus(c, zeros[i].param, tor);
        }
    }
    auto at = [&c](double t) { return c.at(t); };
    auto speed = [&c](double t) { return c.speed(t); };
    curve_surf_list_owner held(records_of(zeros, n, at, speed, t0, t1));
    if (tor.degenerate()) {
        // The quartic also holds the parts of the spindle that are not the surface.
        curve_surf_int *&list = held.list;
        for (curve_surf_int *r = list, *nx; r; r = nx) {
            nx = r->next;
            if (!tor.test_point_tol(r->point, tol))
                remove(list, r);
        }
    }
    return held.release();
}

// The cone's records from the zeros of its equation: on a shallow cone the crossings carried
// onto the nappe, and the records beyond the apex dropped. deriv(t) is the curve's derivative.
template <class Deriv>
curve_surf_int *cone_records(curve_surf_int *zeros, cone const &co, Deriv const &deriv) {
    curve_surf_list_owner held(zeros);
    ellipse const &base = co.base;
    vector const axis = base.normal;
    double const lambda = fabs(base.radius_ratio);
    double const a = base.major_axis.len();
    double const s = co.sine_angle, c = co.cosine_angle;
    curve_surf_int *&list = held.list;
    if (co.cylinder())
        return held.release();
    double const hA = -a * c / s;
    if (co.shallow()) {
        bool const two = list && list->next;
        ellipse const other_base(base.centre + (2.0 * hA) * axis, -base.normal, base.major_axis, lambda);
        cone const other(other_base, s, c);
        for (curve_surf_int *r = list, *nx; r; r = nx) {
            nx = r->next;
            position foot;
            unit_vector nor;
            co.point_perp(r->point, foot, nor);
            if (two) {
                position foot2;
                unit_vector nor2;
                other.point_perp(r->point, foot2, nor2);
                if ((foot2 - r->point).len() < (foot - r->point).len()) {
                    foot = foot2;
                    nor = nor2;
                }
            }
            vector const d = deriv(r->param);
            double const dn = d % nor;
            // A tangent record (or the apex, where the normal has no length) has no Newton step.
            if (fabs(dn) >= resnor * d.len() && fabs(dn) > 0.0) {
                double const g = ((foot - r->point) % nor) / dn;
                r->point = r->point + g * d;
                r->param += g;
                r->low_param = r->high_param = r->param;
            }
            if (apex_side(r->point, co, hA) < 0.0) {
                remove(list, r);
                continue;
            }
            bool const tangent = r->low_rel == cur_surf_in_tangent || r->low_rel == cur_surf_out_tangent ||
                                 r->high_rel == cur_surf_in_tangent || r->high_rel == cur_surf_out_tangent;
            if (!tangent && !is_coin(r->low_rel) && !is_coin(r->high_rel))
                continue;
            double const len = d.len();
            if (len == 0.0)
                continue;
            double const dd = co.point_outdir(r->point) % (d / len);
            if (fabs(dd) <= resnor)
                continue;
            // The curve crosses the cone here: the tangency was the apex region's vagueness.
            for (int32_t *rel : {&r->low_rel, &r->high_rel}) {
                if (*rel == cur_surf_in_tangent)
                    *rel = cur_surf_inside;
                else if (*rel == cur_surf_out_tangent)
                    *rel = cur_surf_outside;
            }
            if (is_coin(r->high_rel))
                r->high_rel = dd > 0.0 ? cur_surf_outside : cur_surf_inside;
            if (is_coin(r->low_rel))
                r->low_rel = dd >= 0.0 ? cur_surf_inside : cur_surf_outside;
        }
    }
    // Roots on the far nappe, beyond the apex.
    double const lim = -resabs * fabs(c);
    for (curve_surf_int *r = list, *nx; r; r = nx) {
        nx = r->next;
        if (apex_side(r->point, co, hA) <= lim)
            remove(list, r);
    }
    return held.release();
}

// int_poly_con's zeros on the stack, every coefficient made by the same operations in the same
// order.
curve_surf_int *cone_zeros_on_stack(stacked_curve const &cv, double t0, double t1, cone const &co, double tol,
                                    bool &made) {
    ellipse const &base = co.base;
    small_poly const &w = cv.w;
    stacked_vec q = from_point(cv, base.centre);
    vector const axis = base.normal;
    small_poly const h = dot(q, axis);
    take_along(q, axis, h);
    double const lambda = fabs(base.radius_ratio);
    double const a = base.major_axis.len();
    if (!co.circular() && a > 0.0) {
        vector const e = base.major_axis / a;
        take_along(q, e, small_mul(dot(q, e), small_poly(1.0 - lambda)));
    }
    double const s = co.sine_angle, c = co.cosine_angle;
    small_poly const m =
        small_mul(small_poly(lambda), small_add(small_mul(small_poly(a * c), w), small_mul(small_poly(s), h)));
    return stacked_zeros(cv, small_sub(small_mul(small_poly(c * c), dot(q, q)), small_mul(m, m)), small_mul(m, w),
                         t0, t1, 2.0 * tol, made);
}

}  // namespace

curve_surf_int *int_poly_sph(rat_poly_vec const &X, double t0, double t1, sphere const &sph, double tol) {
    trace_call(X, t0, t1, tol);
    if (intpysf_module_header.level < DEBUG_DETAILS && stackable(X)) {
        bool made = false;
        curve_surf_int *stacked = sphere_zeros_on_stack(on_stack(X), t0, t1, sph, tol, made);
        if (made)
            return stacked;
    }
    polynomial const w = X.denominator();
    poly_vec const q = X.numerator() - poly_vec(sph.centre) * w;
    double const rho = sph.radius;
    polynomial const w2 = w * w;
    return zeros_to_list(rat_poly((q % q) - w2 * polynomial(rho * rho), w2 * polynomial(rho)), X, t0, t1, 2.0 * tol);
}

namespace {
// A stacked entry's form f, unless the call is traced (with its heap curve) or the curve is too
// large for the stack forms.
template <class Form>
curve_surf_int *if_stackable(small_poly const &x, small_poly const &y, small_poly const &z, small_poly const &w,
                             bool &made, Form const &f) {
    made = false;
    if (intpysf_module_header.level >= DEBUG_DETAILS || !stackable(x, y, z, w))
        return nullptr;
    return f(stacked_curve(x, y, z, w));
}
}  // namespace

curve_surf_int *int_poly_sph_stacked(small_poly const &x, small_poly const &y, small_poly const &z,
                                     small_poly const &w, double t0, double t1, sphere const &sph, double tol,
                                     bool &made) {
    return if_stackable(x, y, z, w, made, [&](stacked_curve const &c) {
        return sphere_zeros_on_stack(c, t0, t1, sph, tol, made);
    });
}

curve_surf_int *int_poly_con_stacked(small_poly const &x, small_poly const &y, small_poly const &z,
                                     small_poly const &w, double t0, double t1, cone const &co, double tol,
                                     bool &made) {
    return if_stackable(x, y, z, w, made, [&](stacked_curve const &c) -> curve_surf_int * {
        curve_surf_int *zeros = cone_zeros_on_stack(c, t0, t1, co, tol, made);
        return made ? cone_records(zeros, co, [&c](double t) { return c.deriv(t); }) : nullptr;
    });
}

curve_surf_int *int_poly_tor_stacked(small_poly const &x, small_poly const &y, small_poly const &z,
                                     small_poly const &w, double t0, double t1, torus const &tor, double tol,
                                     bool &made) {
    return if_stackable(x, y, z, w, made, [&](stacked_curve const &c) {
        return torus_zeros_on_stack(c, t0, t1, tor, tol, made);
    });
}

curve_surf_int *int_poly_tor(rat_poly_vec const &X, double t0, double t1, torus const &tor, double tol) {
    trace_call(X, t0, t1, tol);
    if (stackable(X)) {
        bool made = false;
        curve_surf_int *stacked = torus_zeros_on_stack(on_stack(X), t0, t1, tor, tol, made);
        if (made)
            return stacked;
    }
    polynomial const w = X.denominator();
    poly_vec const q = X.numerator() - poly_vec(tor.centre) * w;
    polynomial const a = q % q;
    polynomial const z = q % poly_vec(vector(tor.normal));
    double const R = tor.major_radius, rho = tor.minor_radius;
    double const R2 = R * R, r2 = rho * rho;
    polynomial const w2 = w * w;
    polynomial const B = a * a - (polynomial(2.0 * (R2 + r2)) * a - polynomial(4.0 * R2) * z * z) * w2 +
                         polynomial((R2 - r2) * (R2 - r2)) * w2 * w2;
    polynomial const F = polynomial(4.0 * rho) * (a + polynomial(R2 - r2) * w2) * w2;
    curve_surf_list_owner held(zeros_to_list(rat_poly(B, F), X, t0, t1, tol));
    curve_surf_int *&list = held.list;
    if (tor.degenerate()) {
        // The quartic also holds the parts of the spindle that are not the surface.
        for (curve_surf_int *r = list, *nx; r; r = nx) {
            nx = r->next;
            if (!tor.test_point_tol(r->point, tol))
                remove(list, r);
        }
    }
    return held.release();
}

curve_surf_int *int_poly_con(rat_poly_vec const &X, double t0, double t1, cone const &co, double tol) {
    trace_call(X, t0, t1, tol);
    if (intpysf_module_header.level < DEBUG_DETAILS && stackable(X)) {
        stacked_curve const cv = on_stack(X);
        bool made = false;
        curve_surf_int *zeros = cone_zeros_on_stack(cv, t0, t1, co, tol, made);
        if (made)
            return cone_records(zeros, co, [&cv](double t) { return cv.deriv(t); });
    }
    ellipse const &base = co.base;
    polynomial const w = X.denominator();
    poly_vec q = X.numerator() - poly_vec(base.centre) * w;
    vector const axis = base.normal;
    polynomial const h = q % poly_vec(axis);
    q -= poly_vec(axis) * h;
    // The sign of the ratio only says which way the base runs; taken as it stands it would turn
    // the sign of m and with it the sides.
    double const lambda = fabs(base.radius_ratio);
    double const a = base.major_axis.len();
    if (!co.circular() && a > 0.0) {
        vector const e = base.major_axis / a;
        q -= poly_vec(e) * ((q % poly_vec(e)) * polynomial(1.0 - lambda));
    }
    double const s = co.sine_angle, c = co.cosine_angle;
    polynomial const m = polynomial(lambda) * (polynomial(a * c) * w + polynomial(s) * h);
    // Over m w rather than m: the same zeros, and the sign stays right for a negative weight.
    curve_surf_list_owner held(
        zeros_to_list(rat_poly(polynomial(c * c) * (q % q) - m * m, m * w), X, t0, t1, 2.0 * tol));
    if (!co.shallow())
        return cone_records(held.release(), co, [](double) { return vector(0, 0, 0); });
    rat_poly_vec const D = X.deriv();
    return cone_records(held.release(), co, [&D](double t) { return D.eval(t); });
}

curve_surf_int *join_lists(curve_surf_int *first, curve_surf_int *second) {
    if (!first)
        return second;
    curve_surf_int *head = first;
    curve_surf_int *b = first, *p = nullptr, *pp = nullptr;
    while (b->next) {
        pp = p;
        p = b;
        b = b->next;
    }
    join_records(p, b, second, second ? second->next : nullptr);
    if (p && both(p, cur_surf_coincident)) {
        remove(head, p);
        p = pp;
    }
    curve_surf_int *tail = b;
    if (both(b, cur_surf_unknown)) {
        remove(head, b);
        tail = p;
    }
    if (second && both(second, cur_surf_unknown)) {
        curve_surf_int *rest = second->next;
        delete second;
        second = rest;
    }
    if (!tail)
        return second;
    tail->next = second;
    return head;
}

curve_surf_int *join_ends(curve_surf_int *list) {
    if (!list || !list->next)
        return list;
    curve_surf_int *b = list, *p = nullptr;
    while (b->next) {
        p = b;
        b = b->next;
    }
    join_records(p, b, list, list->next);
    if (p && p != list && both(p, cur_surf_coincident))
        remove(list, p);
    if (both(b, cur_surf_unknown) || both(b, cur_surf_coincident))
        remove(list, b);
    if (!list)
        return nullptr;
    if (both(list, cur_surf_unknown) || both(list, cur_surf_coincident))
        remove(list, list);
    return list;
}

curve_surf_int *fix_start(curve_surf_int *list) {
    if (list && list->next && list->low_rel == cur_surf_unknown && is_coin(list->high_rel) &&
        list->next->high_rel != cur_surf_unknown) {
        curve_surf_int *second = list->next;
        list->high_rel = tangent_rel(second->high_rel);
        list->next = second->next;
        delete second;
    }
    return list;
}
