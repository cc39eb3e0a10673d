#include "outside/nurbkit/bs3_curve_check.h"

#include <math.h>
#include <stdio.h>

#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

vector cpv(curve_rec const *c, int i) { return vector(c->cp[i * 3], c->cp[i * 3 + 1], c->cp[i * 3 + 2]); }

struct sided {
    vector P, D1, D2;
};

sided at(curve_rec const *c, double t, int side) {
    double out[9];
    eval(c, t, side, 2, out);
    return {vector(out[0], out[1], out[2]), vector(out[3], out[4], out[5]), vector(out[6], out[7], out[8])};
}

// The angle between two vectors, 0 when either is null.
double angle(vector const &a, vector const &b) {
    if (!(a.len() > 0.0) || !(b.len() > 0.0))
        return 0.0;
    return atan2((a * b).len(), a % b);
}

// The curvature vector (D1 x D2) x D1 / |D1|^4; null where D1 vanishes.
vector curvature(vector const &D1, vector const &D2) {
    double s2 = D1 % D1;
    if (!(s2 > 0.0))
        return vector(0.0, 0.0, 0.0);
    return ((D1 * D2) * D1) / (s2 * s2);
}

// Interior knots: distinct values with their multiplicities.
void inner_knots(curve_rec const *c, std::vector<double> &t, std::vector<int> &m) {
    for (int i = c->degree + 1; i < c->ncp; ++i) {
        if (!t.empty() && t.back() == c->knots[i]) {
            ++m.back();
        } else {
            t.push_back(c->knots[i]);
            m.push_back(1);
        }
    }
}

double const angle_tol = 1e-6;  // radians: below this a turn is smooth
double const rel_tol = 1e-6;    // relative: below this a jump in size is smooth

}  // namespace

int bs3_curve_check_codes(bs3_curve c, int *codes, int max) {
    bool found[11] = {};
    double tol = abs_tol();
    char line[160];
    bool say = check_output() != 0;
    if (c == nullptr) {
        found[bs3_check_no_curve] = true;
        if (say)
            print("no underlying bs3_curve\n");
    } else {
        curve_rec const *r = c->rec;
        double t0 = t_start(r), t1 = t_end(r);
        // The ends as made, not wrapped by a periodic mark.
        curve_rec as_open = *r;
        as_open.form = form_open;
        sided s = at(&as_open, t0, 1), e = at(&as_open, t1, -1);
        if (r->form != form_open) {
            double gap = (s.P - e.P).len();
            bool bad = gap > tol;
            if (r->form == form_periodic && !bad)
                bad = angle(s.D1, e.D1) > angle_tol;
            if (bad) {
                found[bs3_check_closure] = true;
                if (say) {
                    snprintf(line, sizeof line, "closure wrong: ends %g apart\n", gap);
                    print(line);
                }
            }
        }
        double spread = 0.0;
        for (int i = 1; i < r->ncp; ++i) {
            double d = (cpv(r, i) - cpv(r, i - 1)).len();
            if (d > spread)
                spread = d;
            if (d <= tol) {
                found[bs3_check_coincident] = true;
                if (say) {
                    snprintf(line, sizeof line, "control points %d and %d coincide\n", i - 1, i);
                    print(line);
                }
            }
        }
        if (spread <= tol) {
            found[bs3_check_degenerate] = true;
            if (say)
                print("curve degenerates to a point\n");
        }
        std::vector<double> kt;
        std::vector<int> km;
        inner_knots(r, kt, km);
        for (size_t k = 0; k < kt.size(); ++k) {
            sided a = at(r, kt[k], -1), b = at(r, kt[k], 1);
            int cont = r->degree - km[k];  // parametric continuity at the knot
            int code = 0;
            if ((a.P - b.P).len() > tol)
                code = bs3_check_not_g0;
            else if (!(a.D1.len() > tol) || !(b.D1.len() > tol))
                code = bs3_check_singular;
            else if (cont < 1 && angle(a.D1, b.D1) > angle_tol)
                code = bs3_check_not_g1;
            else if (cont < 2) {
                vector ka = curvature(a.D1, a.D2), kb = curvature(b.D1, b.D2);
                double big = ka.len() > kb.len() ? ka.len() : kb.len();
                if ((ka - kb).len() > rel_tol * (1.0 + big))
                    code = angle(ka, kb) > angle_tol ? bs3_check_not_g2 : bs3_check_not_g2_size;
            }
            if (code != 0) {
                found[code] = true;
                if (say) {
                    static char const *what[11] = {"", "", "", "", "", "", "singular point", "not G0", "not G1",
                                                   "not G2", "not G2"};
                    snprintf(line, sizeof line, "%s at %g\n", what[code], kt[k]);
                    print(line);
                }
            }
        }
    }
    int n = 0;
    for (int k = 2; k <= 10; ++k)
        if (found[k]) {
            if (codes != nullptr && n < max)
                codes[n] = k;
            ++n;
        }
    return n;
}

void bs3_curve_check_smoothness(bs3_curve c, bs3_curve_irregularity *&list, int &count, int level) {
    list = nullptr;
    count = 0;
    if (c == nullptr)
        return;
    curve_rec const *r = c->rec;
    std::vector<double> kt;
    std::vector<int> km;
    inner_knots(r, kt, km);
    bs3_curve_irregularity *tail = nullptr;
    for (size_t k = 0; k < kt.size(); ++k) {
        int cont = r->degree - km[k];
        if (cont >= 2 || (cont >= 1 && level < 2))
            continue;
        sided a = at(r, kt[k], -1), b = at(r, kt[k], 1);
        int kind = -1;
        double big1 = a.D1.len() > b.D1.len() ? a.D1.len() : b.D1.len();
        if (!(a.D1.len() > 0.0) || !(b.D1.len() > 0.0))
            kind = 4;
        else if (cont < 1 && angle(a.D1, b.D1) > angle_tol)
            kind = 0;
        else if (cont < 1 && (a.D1 - b.D1).len() > rel_tol * big1)
            kind = 1;
        else if (level >= 2) {
            vector ka = curvature(a.D1, a.D2), kb = curvature(b.D1, b.D2);
            double big = ka.len() > kb.len() ? ka.len() : kb.len();
            double big2 = a.D2.len() > b.D2.len() ? a.D2.len() : b.D2.len();
            if ((ka - kb).len() > rel_tol * (1.0 + big))
                kind = 2;
            else if ((a.D2 - b.D2).len() > rel_tol * (1.0 + big2))
                kind = 3;
        }
        if (kind < 0)
            continue;
        bs3_curve_irregularity *rec = new bs3_curve_irregularity{kt[k], kind, nullptr};
        if (tail == nullptr)
            list = rec;
        else
            tail->next = rec;
        tail = rec;
        ++count;
    }
}

curve_extremum *bs3_curve_extrema(bs3_curve c, unit_vector const &dir) {
    if (c == nullptr || omitted(dir))
        return nullptr;
    curve_rec const *r = c->rec;
    vector d(dir.x(), dir.y(), dir.z());
    // f(t) = C'(t).d: sign changes inside each span, refined by bisection and Newton.
    auto f = [&](double t, double &df) {
        double out[9];
        eval(r, t, 0, 2, out);
        df = out[6] * d.x() + out[7] * d.y() + out[8] * d.z();
        return out[3] * d.x() + out[4] * d.y() + out[5] * d.z();
    };
    std::vector<double> roots;
    std::vector<int> kinds;
    int per = 4 * r->degree + 4;
    double t0 = t_start(r), t1 = t_end(r);
    for (int k = r->degree; k < r->ncp; ++k) {
        double u0 = r->knots[k], u1 = r->knots[k + 1];
        if (!(u1 > u0))
            continue;
        double a = u0, dfa;
        double fa = f(a, dfa);
        for (int i = 1; i <= per; ++i) {
            double b = u0 + (u1 - u0) * i / per, dfb;
            double fb = f(b, dfb);
            if ((fa < 0.0 && fb >= 0.0) || (fa > 0.0 && fb <= 0.0)) {
                double lo = a, hi = b, flo = fa;
                for (int it = 0; it < 200 && hi - lo > 1e-15 * (1.0 + fabs(hi)); ++it) {
                    double m = 0.5 * (lo + hi), dm;
                    double fm = f(m, dm);
                    if ((flo < 0.0) == (fm < 0.0)) {
                        lo = m;
                        flo = fm;
                    } else {
                        hi = m;
                    }
                }
                double t = 0.5 * (lo + hi);
                if (t > t0 && t < t1 && (roots.empty() || t - roots.back() > knot_tol)) {
                    roots.push_back(t);
                    kinds.push_back(fa > 0.0 ? extremum_maximum : extremum_minimum);
                }
            }
            a = b;
            fa = fb;
            dfa = dfb;
        }
        (void)dfa;
    }
    curve_extremum *head = nullptr;
    for (size_t i = roots.size(); i-- > 0;)
        head = new curve_extremum(head, roots[i], (extremum_type)kinds[i]);
    return head;
}
