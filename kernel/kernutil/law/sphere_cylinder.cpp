#include "kernel/kernutil/law/sphere_cylinder.h"

#include <math.h>

#include <vector>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/law/nroot.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"

namespace {

// Every law made on the way, one use each, given back together when the pool goes (also
// when an error passes); laws handed out take a use of their own first.
class law_pool {
    std::vector<law *> held_;

public:
    law_pool() { held_.reserve(256); }
    ~law_pool() {
        for (law *l : held_)
            l->remove();
    }
    law_pool(law_pool const &) = delete;
    law_pool &operator=(law_pool const &) = delete;
    law *keep(law *l) {
        if (held_.size() == held_.capacity()) {
            // Grown before the law is held, so that a failed growth cannot lose it.
            law_use guard(l);
            held_.reserve(2 * held_.size());
            guard.release();
        }
        held_.push_back(l);
        return l;
    }

    law *number(double v) { return keep(new constant_law(v)); }
    law *point(position const &p) { return keep(new vector_law(p)); }
    law *direction(vector const &v) { return keep(new vector_law(v)); }
    law *plus(law *a, law *b) { return keep(new plus_law(a, b)); }
    law *minus(law *a, law *b) { return keep(new minus_law(a, b)); }
    law *times(law *a, law *b) { return keep(new times_law(a, b)); }
    law *over(law *a, law *b) { return keep(new division_law(a, b)); }
    law *negate(law *a) { return keep(new negate_law(a)); }
    law *dot(law *a, law *b) { return keep(new dot_law(a, b)); }
    law *square_root(law *a) { return keep(new sqrt_law(a)); }
    law *cosine(law *a) { return keep(new cos_law(a)); }
    law *sine(law *a) { return keep(new sin_law(a)); }
    law *arc_cosine(law *a) { return keep(new arccos_law(a)); }
    law *compose(law *outer, law *inner) { return keep(new composite_law(outer, inner)); }
    law *slope(law *a) { return keep(a->derivative(0)); }
};

// An array of doubles from the root finder, given back when it goes.
class held_roots {
public:
    double *roots = nullptr;
    int count = 0;
    held_roots() = default;
    ~held_roots() { delete[] roots; }
    held_roots(held_roots const &) = delete;
    held_roots &operator=(held_roots const &) = delete;
};

// The results for the caller: each law gets a use of its own.
void hand_out(int n, law *const *curves, interval const *spans, int *count, law ***laws, interval **ranges) {
    law **out = new law *[n];
    interval *out_ranges = nullptr;
    {
        // The law array is given back if the interval array cannot be made.
        struct array_guard {
            law **a;
            ~array_guard() { delete[] a; }
        } guard{out};
        out_ranges = new interval[n];
        guard.a = nullptr;
    }
    for (int i = 0; i < n; ++i) {
        out[i] = curves[i];
        out[i]->add();
        out_ranges[i] = spans[i];
    }
    *count = n;
    *laws = out;
    *ranges = out_ranges;
}

// The intersection, building its laws in L and keeping the root arrays in heights and angles.
void intersect(position P, position Q, double r1, double r2, vector V, int *count, law ***laws, interval **ranges,
               law_pool &L, held_roots &heights, held_roots &angles) {
    double const eps = resabs;
    unit_vector const a = normalise(V);
    position const F = Q + ((P - Q) % a) * a;
    double const e = (F - P).len();
    vector n;
    if (e < resabs) {
        if (fabs(a.y()) < fabs(a.x()) && fabs(a.z()) < fabs(a.x()))
            n = normalise(vector(-a.y(), a.x(), 0.0));
        else
            n = normalise(vector(0.0, -a.z(), a.y()));
    } else {
        n = (F - P) * (1.0 / e);
    }
    vector const m = n * a;

    // No intersection. Within eps of either tangency the surfaces touch: a centre a rounding
    // error beyond the tangency distance is not apart.
    if (e > r1 + r2 + eps || e < r2 - r1 - eps)
        return;

    law *const X = L.keep(new identity_law(0, 'X'));
    law *const A = L.direction(a);
    law *const N = L.direction(n);
    law *const M = L.direction(m);
    law *const R1 = L.number(r1);
    law *const R2 = L.number(r2);
    law *const two = L.number(2.0);
    interval const full(0.0, TWO_PI);

    // Tangency: one point.
    bool const outside_touch = fabs(e - r1 - r2) < eps;
    if (e > eps && (outside_touch || fabs(e + r1 - r2) < eps)) {
        // From outside the contact lies towards the axis; a sphere inside the cylinder touches
        // it on the side away from the axis.
        position const touch = outside_touch ? P + r1 * n : P - r1 * n;
        law *const point = L.point(touch);
        interval const none(0.0, 0.0);
        hand_out(1, &point, &none, count, laws, ranges);
        return;
    }

    // The circle of the cylinder through the foot of the centre.
    law *const K = L.plus(L.plus(L.point(F), L.times(L.times(R2, L.cosine(X)), N)),
                          L.times(L.times(R2, L.sine(X)), M));

    // Coaxial with equal radii: that circle.
    if (fabs(e) < eps && fabs(r1 - r2) < eps) {
        hand_out(1, &K, &full, count, laws, ranges);
        return;
    }

    // The two points of the sphere on the generator at angle t.
    law *const D = L.minus(K, L.point(P));
    law *const b = L.times(two, L.dot(A, D));
    law *const q = L.minus(L.dot(D, D), L.times(R1, R1));
    law *const aa = L.dot(A, A);
    law *const disc = L.minus(L.times(b, b), L.times(L.times(L.number(4.0), aa), q));
    law *const root = L.square_root(disc);
    law *const twice_aa = L.times(two, aa);
    law *const s1 = L.over(L.minus(root, b), twice_aa);
    law *const s2 = L.over(L.minus(L.negate(root), b), twice_aa);
    law *const X1 = L.plus(K, L.times(s1, A));
    law *const X2 = L.plus(K, L.times(s2, A));

    // The cylinder passes through the sphere: two whole circles.
    if (r1 - r2 - e > eps) {
        law *const curves[2] = {X1, X2};
        interval const spans[2] = {full, full};
        hand_out(2, curves, spans, count, laws, ranges);
        return;
    }

    // Partial crossing: the points at height y, on either side of the plane of the axis and
    // the centre.
    law *const rho = L.square_root(L.minus(L.times(R1, R1), L.times(X, X)));
    law *const FP = L.minus(L.point(F), L.point(P));
    law *const E = L.square_root(L.dot(FP, FP));
    law *const phi = L.arc_cosine(L.over(L.minus(L.plus(L.times(E, E), L.times(rho, rho)), L.times(R2, R2)),
                                         L.times(L.times(two, rho), E)));
    law *const level = L.plus(L.point(P), L.times(X, A));
    law *const Y1 = L.plus(L.plus(level, L.times(L.times(rho, L.cosine(phi)), N)), L.times(L.times(rho, L.sine(phi)), M));
    law *const minus_phi = L.negate(phi);
    law *const Y2 =
        L.plus(L.plus(level, L.times(L.times(rho, L.cosine(minus_phi)), N)), L.times(L.times(rho, L.sine(minus_phi)), M));

    // Heights where the nearest generator meets the sphere, and angles where a generator
    // touches it.
    law *const G = L.plus(L.minus(L.minus(L.point(F), L.times(R2, N)), L.point(P)), L.times(X, A));
    law *const g = L.minus(L.dot(G, G), L.times(R1, R1));
    heights.roots = Nroot(g, 0.0, r1, &heights.count);
    angles.roots = Nroot(disc, 0.0, PI, &angles.count);
    obri_printf("%d s roots    %d t roots\n", angles.count, heights.count);
    // Without exactly one root of each the two parametrisations have no joining point.
    if (angles.count != 1 || heights.count != 1)
        return;
    double const s_star = heights.roots[0];
    double const t_star = angles.roots[0];

    // Where the two parametrisations meet at equal speed.
    law *const Y = L.keep(new identity_law(1, 'Y'));
    law *const Y1y = L.compose(Y1, Y);
    law *const dY1y = L.compose(L.slope(Y1), Y);
    law *const dX1 = L.slope(X1);
    law *const speeds = L.minus(L.dot(dY1y, dY1y), L.dot(dX1, dX1));
    law *const gap = L.minus(X1, Y1y);
    law *const O = L.plus(L.times(speeds, speeds), L.dot(gap, gap));
    law *const O_simple = L.keep(O->simplify(0, 0));
    law *const inside = L.keep(new and_law(
        L.keep(new less_than_law(L.keep(new abs_law(Y)), L.number(s_star))),
        L.keep(new and_law(L.keep(new greater_than_law(X, L.number(t_star))),
                           L.keep(new less_than_law(X, L.number(TWO_PI - t_star)))))));
    double value = 0.0, step = 0.0;
    int status = 0;
    complex_number const join = Nmin2D(O_simple, inside, complex_number(PI, 0.0), 0.01, 1000.0, &value, &step, &status, nullptr);
    obri_printf("The value is %f\n", value);
    double const t0 = fabs(join.re), y0 = fabs(join.im);
    obri_printf("A solution is %f %f\n", t0, y0);

    interval const around(t0, TWO_PI - t0);
    if (fabs(e - r1 + r2) <= eps) {
        // The cylinder touches the sphere from inside along a generator.
        law *const curves[6] = {X1, X2, Y1, Y2, Y1, Y2};
        interval const spans[6] = {around, around, interval(-y0, 0.0), interval(-y0, 0.0), interval(0.0, y0),
                                   interval(0.0, y0)};
        hand_out(6, curves, spans, count, laws, ranges);
        return;
    }
    law *const curves[4] = {X1, X2, Y1, Y2};
    interval const spans[4] = {around, around, interval(-y0, y0), interval(-y0, y0)};
    hand_out(4, curves, spans, count, laws, ranges);
}

}  // namespace

void sphere_cylinder_intersect(position P, position Q, double r1, double r2, vector V, int *count, law ***laws,
                               interval **ranges) {
    *count = 0;
    // A trap rather than owners alone: a floating-point fault while a law is evaluated skips
    // destructors, and every law made here must still be given back.
    EXCEPTION_BEGIN
        law_pool *volatile pool = nullptr;
        held_roots *volatile heights = nullptr;
        held_roots *volatile angles = nullptr;
    EXCEPTION_TRY
        pool = new law_pool;
        heights = new held_roots;
        angles = new held_roots;
        intersect(P, Q, r1, r2, V, count, laws, ranges, *pool, *heights, *angles);
    EXCEPTION_CATCH(true)
        delete angles;
        delete heights;
        delete pool;
    EXCEPTION_END
}
