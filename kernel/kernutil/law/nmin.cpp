/*
 * Searches for a minimum of a law without derivatives, in two inputs or in n. Each round tries one
 * step both ways along the axes, adds a trial along the estimated descent direction if the
 * neighbours allow it, and moves to the lowest value found. The step is halved when nothing is
 * lower and doubled after repeated success. A domain law decides which trial points count, and a
 * budget of evaluations and a smallest step bound the work.
 */
#include "kernel/kernutil/law/nmin.h"

#include <float.h>
#include <limits.h>
#include <math.h>

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "kernel/kernutil/vector/tolerance.h"

// Being the largest finite double, it fails the "less than m" test against any finite m, so a
// point carrying it is not chosen.
double const law_outside_value = DBL_MAX;

namespace {

// Steps below this end every search, whatever the tolerances say.
double const smallest_step = 1e-14;

// The test is strict: a domain value of exactly 0, or a NaN, puts the point outside.
bool in_domain(law *domain, complex_number z) { return domain->evaluateC(z) > 0.0; }
bool in_domain(law *domain, nvector &p) { return domain->evaluate_NV(p) > 0.0; }

// Moves of the two-input search.
enum { no_move = 0, up_u = 1, down_u = 2, up_v = 3, down_v = 4, descent = 5 };

}  // namespace

// The real part of the point is u and the imaginary part v. The start is evaluated without a
// domain test, so the caller must supply a usable one. Moves need a strictly lower value, so the
// result is never worse than the start. On status -1 the returned point already lies beyond
// max_distance. The final step is reported as 2s, which undoes the last halving when a search ends
// by shrinking.
complex_number Nmin2D(law *f, law *domain, complex_number start, double step, double max_distance,
                      double *value, double *final_step, int *status, law *stop) {
    complex_number c = start;
    double m = f->evaluateC(c);
    double s = step;
    int t = 1;
    int last = no_move;
    int k = 0;
    *status = 0;
    for (;;) {
        // A stop law replaces the step tolerance; the search can then still end through the
        // distance, budget and smallest-step tests below.
        if (stop ? stop->evaluateC(c) <= ROOT_TOL_Y : s <= ROOT_TOL_X)
            break;
        int const previous = last;
        int move = no_move;
        // Slot i belongs to move code i + 1, so this order must match the enum; the last slot is
        // the descent point.
        complex_number n[5] = {c + complex_number(s, 0.0), c - complex_number(s, 0.0),
                               c + complex_number(0.0, s), c - complex_number(0.0, s), c};
        double val[5];
        for (int i = 0; i < 4; ++i) {
            int const code = i + 1;
            // The neighbour the last move came from keeps the value it had; after a step up v
            // the one below is given the outside value instead, which also rules out the
            // descent step of this round.
            bool const came_from = (code == up_u && previous == down_u) || (code == down_u && previous == up_u) ||
                                   (code == up_v && previous == down_v) || (code == down_v && previous == up_v);
            if (came_from) {
                val[i] = code == down_v ? law_outside_value : m;
            } else if (!in_domain(domain, n[i])) {
                val[i] = law_outside_value;
            } else {
                val[i] = f->evaluateC(n[i]);
                ++t;
            }
        }
        val[4] = law_outside_value;
        bool all_inside = true;
        for (int i = 0; i < 4; ++i)
            all_inside = all_inside && val[i] < law_outside_value;
        if (all_inside) {
            double const du = val[0] - val[1], dv = val[2] - val[3];
            // At least one difference must exceed resnor, which also keeps len away from 0. For du
            // = 3, dv = 4 and s = 1, len is 5 and the trial lies at c + (-0.6, -0.8), one step
            // away.
            if (fabs(du) > resnor || fabs(dv) > resnor) {
                double const len = hypot(du, dv);
                n[4] = c + complex_number(-s * du / len, -s * dv / len);
                if (in_domain(domain, n[4])) {
                    val[4] = f->evaluateC(n[4]);
                    ++t;
                }
            }
        }
        // As m drops along the way, a later slot must beat the earlier ones; on a tie the first
        // wins, so the descent point is taken only if it is strictly best.
        for (int i = 0; i < 5; ++i)
            if (val[i] < m) {
                c = n[i];
                m = val[i];
                move = i + 1;
            }
        last = move;
        ++k;
        if (move == no_move) {
            s /= 2.0;
            k = 0;
        }
        // k counts the moving rounds since the step last changed. Two equal moves in a row double
        // the step at once, otherwise the third move does. As last is kept, a long straight run
        // goes on doubling: 1, 2, 4.
        if (k == 3 || (move != no_move && move == previous)) {
            s *= 2.0;
            k = 0;
        }
        if ((c - start).radius() > max_distance) {
            *status = -1;
            break;
        }
        // The budget is tested between rounds, so one round may overrun it by up to five
        // evaluations.
        if (!(t <= ROOT_TOL_MAX_SD && s >= smallest_step))
            break;
    }
    *value = m;
    *final_step = 2.0 * s;
    return c;
}

namespace {

// Uses absolute values, so a negative step also keeps the search going; gives 0 for n = 0.
double largest(double const *s, int n) {
    double big = 0.0;
    for (int i = 0; i < n; ++i)
        if (fabs(s[i]) > big)
            big = fabs(s[i]);
    return big;
}

// An owned array of doubles (the steps), given back also when an error unwinds.
class step_array {
    double *v_;

public:
    // The elements start uninitialised, and at least one is allocated.
    explicit step_array(int n) : v_(new double[n > 0 ? n : 1]) {}
    ~step_array() { delete[] v_; }
    step_array(step_array const &) = delete;
    step_array &operator=(step_array const &) = delete;
    double &operator[](int i) { return v_[i]; }
    double *data() { return v_; }
};

}  // namespace

// The same search with a separate step for each axis. Moves are coded i + 1 for up and -(i + 1)
// for down, so that opposite moves are negatives of each other and 0 means none. The start is not
// tested against the domain, value must not be null, and final_steps may be.
nvector NminND(law *f, law *domain, nvector &start, nvector &steps, double *value,
               nvector *final_steps, double stop_value) {
    int const n = start.count();
    nvector c(start);
    step_array s(n), up(n), down(n);
    // An axis without a given step gets 0 and stays fixed: both its neighbours equal the centre,
    // its up and down values agree, and doubling leaves it 0.
    for (int i = 0; i < n; ++i)
        s[i] = i < steps.count() ? steps[i] : 0.0;
    double m = f->evaluate_NV(c);
    int t = 1;
    int last = 0;
    int k = 0;
    while (largest(s.data(), n) > ROOT_TOL_X) {
        int const previous = last;
        int move = 0;
        bool candidate = true;
        for (int i = 0; i < n; ++i) {
            for (int side = 0; side < 2; ++side) {
                double const sign = side == 0 ? 1.0 : -1.0;
                int const code = side == 0 ? i + 1 : -(i + 1);
                nvector p(c);
                p.values()[i] += sign * s[i];
                double &val = side == 0 ? up[i] : down[i];
                if (!in_domain(domain, p)) {
                    val = law_outside_value;
                    // A single outside neighbour rules out the descent trial, because a difference
                    // with the outside value says nothing about the slope.
                    candidate = false;
                } else if (previous == -code) {
                    // Going straight back is pointless, and m cannot beat itself, so the
                    // evaluation is saved.
                    val = m;
                } else {
                    val = f->evaluate_NV(p);
                    ++t;
                }
            }
        }
        nvector best_candidate;
        double candidate_value = law_outside_value;
        double const big = largest(s.data(), n);
        if (candidate) {
            nvector g;
            g.set(n);
            // Down minus up points towards lower values: up = 5 and down = 2 give +3, a move
            // upwards... along the negative side only when the sign is reversed.
            for (int i = 0; i < n; ++i)
                g.values()[i] = down[i] - up[i];
            nvector const u = g.norm();
            if (u.max() > resnor) {
                best_candidate = c + u.scale(big);
                if (in_domain(domain, best_candidate)) {
                    candidate_value = f->evaluate_NV(best_candidate);
                    ++t;
                }
            }
        }
        // c is overwritten whenever a better neighbour turns up, so each one starts again from
        // this copy; otherwise steps along two axes would add up.
        nvector const here(c);
        for (int i = 0; i < n; ++i) {
            if (up[i] < m) {
                c = here;
                c.values()[i] += s[i];
                m = up[i];
                move = i + 1;
            }
            if (down[i] < m) {
                c = here;
                c.values()[i] -= s[i];
                m = down[i];
                move = -(i + 1);
            }
        }
        if (candidate_value < m) {
            c = best_candidate;
            m = candidate_value;
            // Cannot clash with an axis code or its negative.
            move = INT_MAX;
        }
        last = move;
        ++k;
        if (move == 0) {
            for (int i = 0; i < n; ++i)
                s[i] /= 2.0;
            k = 0;
        }
        // All steps change by the same factor, so their ratios are kept.
        if (k == 3 || (move != 0 && move == previous)) {
            for (int i = 0; i < n; ++i)
                s[i] *= 2.0;
            k = 0;
        }
        // The search also ends as soon as the value falls below stop_value, for callers who need
        // only a low enough point.
        if (t > ROOT_TOL_MAX_SD || largest(s.data(), n) < smallest_step || m < stop_value)
            break;
    }
    *value = m;
    if (final_steps) {
        final_steps->set(n);
        for (int i = 0; i < n; ++i)
            final_steps->values()[i] = 2.0 * s[i];
    }
    return c;
}
