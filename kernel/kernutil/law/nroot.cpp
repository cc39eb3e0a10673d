/*
 * Finds the roots of a law on an interval by Newton steps, a record of explored stretches and
 * bisection. Nroot orders the ends, calls search, merges roots that stand for the same zero and
 * inserts roots betrayed by a sign change. After a constant test, search explores the interval
 * with f and its first three derivatives, then polishes what it found. The root tolerances are
 * shared globals that Newton and bisection read on each call, so search must set them before
 * exploring and restore the defaults before polishing and after an error.
 */
#include "kernel/kernutil/law/nroot.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/open_set.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The fractions of the constant test: the reference, then the eight compared with it.
double const reference_fraction = 0.345756734;
double const test_fractions[8] = {0.189674986, 0.2867345889, 0.498608968, 0.5986708968,
                                  0.643590569, 0.7233409543, 0.854789523, 0.9472389094};

// Visits of holes after which a search stops exploring (tolerances set by an application can
// keep holes from closing).
int const max_hole_visits = 100000;
// Roots that the sign pass may insert.
int const max_sign_insertions = 1000;

// The simplified first derivative of f (one use for the caller).
law *simplified_derivative(law *f) {
    law_use d(f->derivative(0));
    return d->simplify(0, 0);
}

bool inside(double x, double lo, double hi) { return lo <= x && x <= hi; }

}  // namespace

// Solves the Taylor parabola of f at x0, written as q2*x*x + q1*x + q0. For f = x*x - 4 and x0 = 1
// the values are F0 = -3, F1 = 2, F2 = 2, which give q2 = 1, q1 = 0, q0 = -4 and the roots 2 and
// -2.
int nroot_quadratic_step(law *f, law *f1, law *f2, double x0, double *solution, double *solution2) {
    double const F0 = f->eval(x0), F1 = f1->eval(x0), F2 = f2->eval(x0);
    double const q2 = F2 / 2.0;
    double const q1 = F1 - F2 * x0;
    double const q0 = F0 - q2 * x0 * x0 - q1 * x0;
    // Nearly straight: a plain Newton step, unless the slope is too small to divide by. A flat
    // parabola close to zero accepts x0 itself, any other flat one has no answer.
    if (fabs(q2) < ROOT_TOL_ABC) {
        if (fabs(q1) >= ROOT_TOL_ABC && fabs(F1) >= ROOT_TOL_ABC) {
            *solution = x0 - F0 / F1;
            return 1;
        }
        if (fabs(q0) < ROOT_TOL_ABC) {
            *solution = x0;
            return 1;
        }
        return 0;
    }
    double const disc = q1 * q1 - 4.0 * q2 * q0;
    // The parabola misses zero, so its vertex is the next point; this is a step, not a root,
    // though it counts as 1.
    if (disc < 0.0) {
        *solution = -q1 / (2.0 * q2);
        return 1;
    }
    double const r1 = (-q1 + sqrt(disc)) / (2.0 * q2);
    double const r2 = (-q1 - sqrt(disc)) / (2.0 * q2);
    // F0 and F2 of opposite sign put one parabola root on each side of x0. Only this case writes
    // *solution2, with the farther one.
    if (F0 * F2 < 0.0) {
        bool const first_nearer = fabs(r1 - x0) < fabs(r2 - x0);
        *solution = first_nearer ? r1 : r2;
        if (solution2)
            *solution2 = first_nearer ? r2 : r1;
        return 2;
    }
    // Both roots lie on the same side of x0, and the sign of F1 * F2 tells which side, so this
    // picks the nearer. With f = x*x - 4 and x0 = 3, F1 * F2 = 12 is positive and the larger root,
    // 2, is taken.
    double const larger = r1 > r2 ? r1 : r2, smaller = r1 > r2 ? r2 : r1;
    *solution = F1 * F2 > 0.0 ? larger : smaller;
    return 1;
}

namespace {

// Newton iteration from x writing *root only; answers whether it stayed in range.
bool newton_run(law *f, law *f1, law *f2, double lo, double hi, double x, double *root, double *root2) {
    for (int iteration = 1;; ++iteration) {
        int const got = nroot_quadratic_step(f, f1, f2, x, root, root2);
        x = *root;
        // Written with inside, so that a NaN also ends the run.
        if (got == 0 || !inside(x, lo, hi))
            return false;
        // A limit below 1 still ends the run after its first step.
        if (iteration >= ROOT_TOL_MAX_NEWTON)
            return true;
        if (fabs(f->eval(x)) <= ROOT_TOL_Y)
            return true;
    }
}

}  // namespace

// Presets both outputs to lo - 1, which is outside the range, so an output that no step wrote can
// be told from a root.
int nroot_newton(law *f, law *f1, law *f2, double lo, double hi, double start, double *root, double *root2) {
    *root = lo - 1.0;
    if (root2)
        *root2 = lo - 1.0;
    int result = newton_run(f, f1, f2, lo, hi, start, root, root2) ? 1 : 0;
    // Some step of the first run saw a second parabola root in range. The first step is repeated
    // from start, and if it splits two ways, a second run follows its farther root.
    if (root2 && inside(*root2, lo, hi)) {
        double s1 = 0.0, s2 = 0.0;
        if (nroot_quadratic_step(f, f1, f2, start, &s1, &s2) == 2 && inside(s2, lo, hi)) {
            ++result;
            if (!newton_run(f, f1, f2, lo, hi, s2, root2, nullptr))
                --result;
        }
    }
    return result;
}

// Expects opposite signs at lo and hi; the sign at hi is never checked, and without a change the
// midpoint drifts towards hi. For x - 3 on [0, 4], the midpoint 2 gives -1, the same sign as at 0,
// so lo becomes 2, and the next midpoint 3 ends the loop.
double nroot_bisect(law *f, double lo, double hi) {
    double m = (lo + hi) / 2.0;
    double flo = f->eval(lo), fm = f->eval(m);
    // The halving limit can end the loop with f still large, for example at a jump, so callers
    // test the value at the answer.
    for (int halvings = 0; fabs(fm) > ROOT_TOL_Y && halvings < ROOT_TOL_MAX_DAC; ++halvings) {
        if (flo * fm > 0.0) {
            lo = m;
            flo = fm;
        } else {
            hi = m;
        }
        m = (lo + hi) / 2.0;
        fm = f->eval(m);
    }
    return m;
}

namespace {

// The search; *constant tells whether the constant test ended it.
double *search(law *f, double a, double b, int *count, bool *constant_law_found) {
    *count = 0;
    *constant_law_found = false;
    if (a > b) {
        double const t = a;
        a = b;
        b = t;
    }
    // Nine interior points are compared at the tolerance the caller left in force. When a equals b
    // they coincide, so the law counts as constant and the division of the interval never starts.
    double const r = f->eval(a + reference_fraction * (b - a));
    bool constant = true;
    for (int i = 0; i < 8 && constant; ++i)
        constant = !(fabs(f->eval(a + test_fractions[i] * (b - a)) - r) > ROOT_TOL_Y);
    if (constant) {
        *constant_law_found = true;
        // A constant law within tolerance of zero is answered by the single root a; the negated
        // test also sends a NaN to the null answer.
        if (!(fabs(f->eval(a)) < ROOT_TOL_Y))
            return nullptr;
        double *one = new double[1];
        one[0] = a;
        *count = 1;
        return one;
    }

    double *volatile result = nullptr;
    int found = 0;
    EXCEPTION_BEGIN
        law *volatile f1 = nullptr;
        law *volatile f2 = nullptr;
        law *volatile f3 = nullptr;
        Open_set *volatile explored = nullptr;
        Open_set *volatile roots = nullptr;
        double *volatile mids = nullptr;
    EXCEPTION_TRY
        ROOT_TOL_Y = ROOT_TOL_SEP;
        ROOT_TOL_X = ROOT_TOL_SEP;
        // Three derivatives are needed because the turning points of f are sought as roots of f1,
        // and that Newton run needs f2 and f3.
        f1 = simplified_derivative(f);
        f2 = simplified_derivative(f1);
        f3 = simplified_derivative(f2);
        explored = new Open_set(a, b);
        roots = new Open_set(a, b);
        Open_set &E = *explored;
        Open_set &R = *roots;

        double x = 0.0, c1 = 0.0, c2 = 0.0;
        // S4, S5: from each end.
        if (nroot_newton(f, f1, f2, a, b, a, &x, nullptr) > 0)
            R.add(x, x);
        // A stretch without a turning point holds at most one root, so the part from a to the
        // turning point reached is taken as explored. If none is found, only a itself is added.
        int k = nroot_newton(f1, f2, f3, a, b, a, &c1, &c2);
        double e = a;
        if (k >= 1)
            e = c1;
        if (k == 2 && c2 > a)
            e = c2;
        E.add(a, e);
        if (nroot_newton(f, f1, f2, a, b, b, &x, nullptr) > 0)
            R.add(x, x);
        k = nroot_newton(f1, f2, f3, a, b, b, &c1, &c2);
        e = b;
        if (k >= 1)
            e = c1;
        if (k == 2 && c2 < b)
            e = c2;
        E.add(e, b);

        // S6: the leftmost hole until none is left.
        for (int visit = 0; !E.is_full() && visit < max_hole_visits; ++visit) {
            // The hole is given by its middle and width: h = 3 and w = 2 mean the ends 2 and 4.
            double const h = E.hole(), w = E.hole_size();
            double const lo = h - w / 2.0, hi = h + w / 2.0;
            // A hole that a point cannot split (every point of it lies within ROOT_TOL_X of
            // an end) is closed like a small one.
            bool const small = w < (b - a) * ROOT_TOL_INTERVAL || w <= 2.0 * ROOT_TOL_X;
            bool counted = false;
            // A root closer than ROOT_TOL_X to an end of the hole is not counted here; the middle
            // is marked as explored instead.
            if (nroot_newton(f, f1, f2, lo, hi, h, &x, nullptr) > 0 && lo + ROOT_TOL_X <= x && x <= hi - ROOT_TOL_X) {
                R.add(x, x);
                counted = true;
            } else {
                E.add(h, h);
            }
            k = nroot_newton(f1, f2, f3, lo, hi, h, &c1, &c2);
            // Turning points this close count as one, which also keeps the distance d below from
            // being a zero divisor.
            if (k == 2 && fabs(c1 - c2) < ROOT_TOL_X)
                k = 1;
            if (k == 1 && (!inside(c1, lo + ROOT_TOL_X, hi - ROOT_TOL_X) || w < (b - a) * ROOT_TOL_INTERVAL))
                k = 0;
            if (k == 2) {
                // If one turning point lies very near h compared with their distance, only the
                // short stretch between it and h is closed, not the whole way to the other.
                double const d = fabs(c1 - c2);
                if (fabs(c1 - h) / d < ROOT_TOL_DOUBLE)
                    E.add(c1, h);
                else if (fabs(c2 - h) / d < ROOT_TOL_DOUBLE)
                    E.add(c2, h);
                else
                    E.add(c1, c2);
            } else if (k == 1 && c1 != h) {
                E.add(h, c1);
            }
            if (small) {
                // Last chance for a small hole: a sign change that Newton did not account for is
                // bisected. If the value there is not small, as at a jump, the whole hole is
                // closed so that it cannot come back.
                if (f->eval(lo) * f->eval(hi) < 0.0 && !counted) {
                    double const y = nroot_bisect(f, lo, hi);
                    if (fabs(f->eval(y)) < ROOT_TOL_Y) {
                        R.add(y, y);
                        E.add(y - ROOT_TOL_X, y + ROOT_TOL_X);
                    } else {
                        E.add(lo, hi);
                    }
                } else {
                    E.add(lo, hi);
                }
            } else {
                // Marking the middle makes each visit to a larger hole progress, even when both
                // Newton runs found nothing.
                E.add(h, h);
            }
        }

        // S7, S8: polish each root found at the default tolerances.
        Open_set *gone = explored;
        // Cleared before the delete, so that the cleanup below cannot free the set twice.
        explored = nullptr;
        delete gone;
        int const n = R.parts();
        mids = R.mid_points();
        // At least one element, so a search that finds no root still answers a non-null array,
        // unlike a nonzero constant law.
        result = new double[n > 0 ? n : 1];
        set_root_tol_default();
        for (int i = 0; i < n; ++i) {
            nroot_newton(f, f1, f2, a, b, mids[i], &x, nullptr);
            // A run that failed at once leaves a - 1: only points of the interval count.
            if (inside(x, a, b) && fabs(f->eval(x)) < ROOT_TOL_Y)
                result[found++] = x;
        }
    EXCEPTION_CATCH(true)
        if (error_no != 0) {
            // The tolerances of the search must not outlive it.
            set_root_tol_default();
            delete[] result;
            result = nullptr;
            found = 0;
        }
        delete explored;
        delete roots;
        delete[] mids;
        if (f1)
            f1->remove();
        if (f2)
            f2->remove();
        if (f3)
            f3->remove();
    EXCEPTION_END
    *count = found;
    return result;
}


// The sign of f at the low end of a piece (a near-zero end takes the sign just inside).
int sign_at_low(double fv, double gv, double eps) {
    // With f near zero at the low end, the slope decides: a rising f is positive just inside.
    if (fv + eps < 0.0 || (fabs(fv) < eps && gv + eps < 0.0))
        return -1;
    if (fv - eps > 0.0 || (fabs(fv) < eps && gv - eps > 0.0))
        return 1;
    return 0;
}

// The slope counts the other way here: an f that rises to zero at the high end is negative just
// inside.
int sign_at_high(double fv, double gv, double eps) {
    if (fv + eps < 0.0 || (fabs(fv) < eps && gv - eps > 0.0))
        return -1;
    if (fv - eps > 0.0 || (fabs(fv) < eps && gv + eps < 0.0))
        return 1;
    return 0;
}

}  // namespace

double *nroot_search(law *f, double a, double b, int *count) {
    bool constant = false;
    return search(f, a, b, count, &constant);
}

double *Nroot(law *f, double a, double b, int *count) {
    // Both passes walk from the lower end to the upper one.
    if (a > b) {
        double const t = a;
        a = b;
        b = t;
    }
    double *volatile roots = nullptr;
    int volatile n = 0;
    EXCEPTION_BEGIN
        law *volatile g = nullptr;
    EXCEPTION_TRY
        int found = 0;
        bool constant = false;
        roots = search(f, a, b, &found, &constant);
        n = found;
        // A law found constant is answered as the constant test left it.
        if (roots && !constant) {
            // Merge pass.
            for (bool merged = true; merged;) {
                // Each merge shortens the list and restarts the scan, so the pass ends.
                merged = false;
                for (int i = 1; i < n && !merged; ++i) {
                    double const r0 = roots[i - 1], r1 = roots[i];
                    double const m = (r0 + r1) / 2.0;
                    double const fm = fabs(f->eval(m)), f0 = fabs(f->eval(r0)), f1 = fabs(f->eval(r1));
                    // Two entries are one root if f is smaller halfway than at the worse of them.
                    // With 3e-9 and 1e-9 at the entries and 2e-9 between, the second entry is
                    // kept; a midpoint better than both replaces them.
                    if (fm < (f0 > f1 ? f0 : f1)) {
                        double keep;
                        if (fm < f0 && fm < f1)
                            keep = m;
                        else
                            keep = f1 < f0 ? r1 : r0;
                        roots[i - 1] = keep;
                        for (int j = i; j + 1 < n; ++j)
                            roots[j] = roots[j + 1];
                        n = n - 1;
                        merged = true;
                    }
                }
            }
            // Sign pass.
            {
                double const eps = resabs;
                g = f->derivative(0);
                int insertions = 0;
                for (bool inserted = true; inserted && insertions < max_sign_insertions;) {
                    inserted = false;
                    int const count_now = n;
                    // n roots cut the interval into n + 1 pieces, with a and b as outer ends; with
                    // no roots the one piece is [a, b].
                    for (int i = 0; i <= count_now && !inserted; ++i) {
                        double const lo = i == 0 ? a : roots[i - 1];
                        double const hi = i == count_now ? b : roots[i];
                        int const s_lo = sign_at_low(f->eval(lo), g->eval(lo), eps);
                        int const s_hi = sign_at_high(f->eval(hi), g->eval(hi), eps);
                        // Opposite signs just inside both ends mean that f crosses zero, or jumps
                        // across it, within the piece.
                        if (s_lo * s_hi != -1)
                            continue;
                        // The ends are moved in by eps because f may be near zero, with an
                        // unreliable sign, at the roots themselves.
                        double const x = nroot_bisect(f, lo + eps, hi - eps);
                        // p lies halfway from x to the nearer end: for the piece [1, 5] and x = 2
                        // it is 1.5. If f is small at p as well, x belongs to a flat stretch
                        // around that end and is not inserted.
                        double const p = x - lo < hi - x ? (x + lo) / 2.0 : (x + hi) / 2.0;
                        if (fabs(f->eval(x)) < eps && !(fabs(f->eval(p)) < eps)) {
                            double *grown = new double[count_now + 1];
                            for (int j = 0; j < i; ++j)
                                grown[j] = roots[j];
                            // Position i lies between the two neighbours of the piece, which keeps
                            // the order for the next round.
                            grown[i] = x;
                            for (int j = i; j < count_now; ++j)
                                grown[j + 1] = roots[j];
                            // roots is switched to the new array before the old one is freed, so
                            // the cleanup never sees a freed pointer.
                            double *old = roots;
                            roots = grown;
                            delete[] old;
                            n = count_now + 1;
                            inserted = true;
                            ++insertions;
                        }
                    }
                }
            }
        }
    EXCEPTION_CATCH(true)
        if (g)
            g->remove();
        // After an error the caller gets null and a count of 0, and the partial list is freed.
        if (error_no != 0) {
            set_root_tol_default();
            delete[] roots;
            roots = nullptr;
            n = 0;
        }
    EXCEPTION_END
    *count = n;
    return roots;
}
