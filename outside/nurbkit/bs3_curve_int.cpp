#include "outside/nurbkit/bs3_curve_int.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

struct rec_free {
    void operator()(curve_rec *c) const { free_rec(c); }
};
using rec_ptr = std::unique_ptr<curve_rec, rec_free>;

// A Bezier piece with its parameter interval and control-point box.
struct piece {
    std::shared_ptr<curve_rec> c;
    double a, b;
    double lo[3], hi[3];
    double span_a = 0.0, span_b = 0.0;  // the knot span the piece was cut from
};

piece make_piece(curve_rec *r) {
    piece p;
    p.c = std::shared_ptr<curve_rec>(r, rec_free());
    p.a = t_start(r);
    p.b = t_end(r);
    for (int d = 0; d < 3; ++d)
        p.lo[d] = p.hi[d] = r->cp[d];
    for (int i = 1; i < r->ncp; ++i)
        for (int d = 0; d < 3; ++d) {
            double v = r->cp[i * 3 + d];
            p.lo[d] = std::min(p.lo[d], v);
            p.hi[d] = std::max(p.hi[d], v);
        }
    return p;
}

std::vector<piece> pieces_of(curve_rec const *c) {
    std::vector<piece> out;
    for (int k = c->degree; k < c->ncp; ++k)
        if (c->knots[k + 1] > c->knots[k]) {
            curve_rec *s = subset(c, c->knots[k], c->knots[k + 1]);
            if (s != nullptr) {
                out.push_back(make_piece(s));
                out.back().span_a = c->knots[k];
                out.back().span_b = c->knots[k + 1];
            }
        }
    return out;
}

double diag(piece const &p) {
    double s = 0.0;
    for (int d = 0; d < 3; ++d)
        s += (p.hi[d] - p.lo[d]) * (p.hi[d] - p.lo[d]);
    return sqrt(s);
}

bool overlap(piece const &p, piece const &q, double tol) {
    for (int d = 0; d < 3; ++d)
        if (p.lo[d] > q.hi[d] + tol || q.lo[d] > p.hi[d] + tol)
            return false;
    return true;
}

vector cp(piece const &p, int i) { return vector(p.c->cp[i * 3], p.c->cp[i * 3 + 1], p.c->cp[i * 3 + 2]); }

// Largest distance of the control points from the chord: the piece lies within it of the chord.
double flatness(piece const &p) {
    vector A = cp(p, 0), B = cp(p, p.c->ncp - 1), u = B - A;
    double L = u.len(), worst = 0.0;
    for (int i = 1; i + 1 < p.c->ncp; ++i) {
        vector q = cp(p, i) - A;
        double d = L > 0.0 ? (q * u).len() / L : q.len();
        worst = std::max(worst, d);
    }
    return worst;
}

struct cand {
    double s, t;
    double s0, s1, t0, t1;  // the spans the candidate came from: refinement stays in them
};

// The parameter of the piece's point nearest X: along a flat piece this follows the piece's own
// (for a rational piece, not linear) parameter.
double param_on(piece const &p, vector const &X) {
    double x[3] = {X.x(), X.y(), X.z()};
    return invert(p.c.get(), x, false, 0.0);
}

// Closest points of the two chords, or both ends of an overlap of parallel chords; each taken
// to the parameters of the pieces' points nearest it.
void chord_candidates(piece const &p, piece const &q, std::vector<cand> &out) {
    vector A = cp(p, 0), B = cp(p, p.c->ncp - 1), C = cp(q, 0), D = cp(q, q.c->ncp - 1);
    vector u = B - A, v = D - C, w = A - C;
    double a = u % u, b = u % v, c = v % v, d = u % w, e = v % w;
    double den = a * c - b * b;
    auto clamp01 = [](double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; };
    auto push = [&](vector const &X, vector const &Y) {
        out.push_back({param_on(p, X), param_on(q, Y), p.span_a, p.span_b, q.span_a, q.span_b});
    };
    if (den > 1e-12 * a * c && a > 0.0 && c > 0.0) {
        double sf = clamp01((b * e - c * d) / den);
        double tf = clamp01((a * e - b * d) / den);
        push(A + sf * u, C + tf * v);
        return;
    }
    // Parallel (or a point): the ends of each chord projected on the other.
    if (c > 0.0) {
        out.push_back({p.a, param_on(q, C + clamp01(-e / c) * v), p.span_a, p.span_b, q.span_a, q.span_b});
        out.push_back({p.b, param_on(q, C + clamp01(((B - C) % v) / c) * v), p.span_a, p.span_b, q.span_a, q.span_b});
    }
    if (a > 0.0) {
        out.push_back({param_on(p, A + clamp01(((C - A) % u) / a) * u), q.a, p.span_a, p.span_b, q.span_a, q.span_b});
        out.push_back({param_on(p, A + clamp01(((D - A) % u) / a) * u), q.b, p.span_a, p.span_b, q.span_a, q.span_b});
    }
    if (!(a > 0.0) && !(c > 0.0))
        out.push_back({p.a, q.a, p.span_a, p.span_b, q.span_a, q.span_b});
}

struct curve_pt {
    vector P, D;
};

curve_pt at(curve_rec const *c, double t) {
    double out[6];
    eval(c, t, 0, 1, out);
    return {vector(out[0], out[1], out[2]), vector(out[3], out[4], out[5])};
}

// Damped Gauss-Newton on |A(s) - B(t)|^2, kept in the candidate's spans.
double refine(curve_rec const *A, curve_rec const *B, cand &cd) {
    double &s = cd.s, &t = cd.t;
    auto keep_span = [](double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; };
    for (int it = 0; it < 200; ++it) {
        curve_pt a = at(A, s), b = at(B, t);
        vector d = a.P - b.P;
        double m11 = a.D % a.D, m12 = -(a.D % b.D), m22 = b.D % b.D;
        double g1 = a.D % d, g2 = -(b.D % d);
        double lam = 1e-12 * (m11 + m22) + 1e-300;
        m11 += lam;
        m22 += lam;
        double det = m11 * m22 - m12 * m12;
        if (!(det > 0.0))
            break;
        double ds = -(m22 * g1 - m12 * g2) / det, dt = -(m11 * g2 - m12 * g1) / det;
        double ns = keep_span(s + ds, cd.s0, cd.s1), nt = keep_span(t + dt, cd.t0, cd.t1);
        double moved = fabs(ns - s) + fabs(nt - t);
        s = ns;
        t = nt;
        if (moved <= 1e-16 * (1.0 + fabs(s) + fabs(t)))
            break;
    }
    return (at(A, s).P - at(B, t).P).len();
}

// The parameter on B nearest to A(s), starting from t.
double follow(curve_rec const *A, curve_rec const *B, double s, double t) {
    double x[3];
    vector P = at(A, s).P;
    x[0] = P.x();
    x[1] = P.y();
    x[2] = P.z();
    return invert(B, x, true, t);
}

// True when every sample of p (ends included) is within tol of q.
bool inside(piece const &p, piece const &q, double tol) {
    int const n = 8;
    for (int i = 0; i <= n; ++i) {
        // The middle first: it settles most pairs that do not coincide.
        int k = (i + n / 2) % (n + 1);
        double x = p.a + (p.b - p.a) * k / n;
        vector X = at(p.c.get(), x).P;
        double t = param_on(q, X);
        if ((at(q.c.get(), t).P - X).len() > tol)
            return false;
    }
    return true;
}

}  // namespace

bs3_curve_int_rec *bs3_curve_bs3_curve_records(bs3_curve ca, bs3_curve cb, double tol) {
    if (ca == nullptr || cb == nullptr)
        return nullptr;
    if (!(tol > 0.0))
        tol = abs_tol();
    curve_rec const *A = ca->rec, *B = cb->rec;
    std::vector<piece> pa = pieces_of(A), pb = pieces_of(B);
    struct job {
        piece p, q;
        int depth;
    };
    std::vector<job> stack;
    for (piece const &p : pa)
        for (piece const &q : pb)
            stack.push_back({p, q, 0});
    std::vector<cand> cands;
    double flat = 0.25 * tol;
    while (!stack.empty()) {
        job j = stack.back();
        stack.pop_back();
        if (!overlap(j.p, j.q, tol))
            continue;
        // A piece lying on the other (within tol) gives its ends: the curves coincide there, and
        // no subdivision would separate them. Only pieces of some length are asked: a shallow
        // crossing stays within tol over a short stretch, and is a crossing.
        bool ask = j.depth <= 12 && j.depth % 3 == 0;
        if (ask && inside(j.p, j.q, tol)) {
            for (double x : {j.p.a, j.p.b})
                cands.push_back({x, param_on(j.q, at(j.p.c.get(), x).P), j.p.span_a, j.p.span_b, j.q.span_a, j.q.span_b});
            continue;
        }
        if (ask && inside(j.q, j.p, tol)) {
            for (double x : {j.q.a, j.q.b})
                cands.push_back({param_on(j.p, at(j.q.c.get(), x).P), x, j.p.span_a, j.p.span_b, j.q.span_a, j.q.span_b});
            continue;
        }
        bool fp = flatness(j.p) <= flat, fq = flatness(j.q) <= flat;
        if ((fp && fq) || j.depth > 48 || cands.size() > 100000) {
            chord_candidates(j.p, j.q, cands);
            continue;
        }
        bool split_p = !fp && (fq || diag(j.p) >= diag(j.q));
        piece &s = split_p ? j.p : j.q;
        double m = 0.5 * (s.a + s.b);
        curve_rec *lo = subset(s.c.get(), s.a, m), *hi = subset(s.c.get(), m, s.b);
        if (lo == nullptr || hi == nullptr) {
            free_rec(lo);
            free_rec(hi);
            chord_candidates(j.p, j.q, cands);
            continue;
        }
        piece L = make_piece(lo), H = make_piece(hi);
        L.span_a = H.span_a = s.span_a;
        L.span_b = H.span_b = s.span_b;
        if (split_p) {
            stack.push_back({H, j.q, j.depth + 1});
            stack.push_back({L, j.q, j.depth + 1});
        } else {
            stack.push_back({j.p, H, j.depth + 1});
            stack.push_back({j.p, L, j.depth + 1});
        }
    }
    // Refine, keep the true ones, order along the first curve.
    std::vector<cand> hits;
    for (cand c : cands) {
        if (refine(A, B, c) <= tol)
            hits.push_back(c);
    }
    std::sort(hits.begin(), hits.end(), [](cand const &x, cand const &y) { return x.s < y.s; });
    // Group: neighbours between which the curves stay together are one point (when their
    // points are within tol: a tangency found twice) or the ends of a coincident stretch.
    struct group {
        cand start, end;
        bool stretch;
    };
    double range_a = t_end(A) - t_start(A);
    std::vector<group> groups;
    for (cand const &h : hits) {
        if (groups.empty()) {
            groups.push_back({h, h, false});
            continue;
        }
        group &g = groups.back();
        double gap = h.s - g.end.s;
        if (gap <= 1e-9 * range_a)
            continue;
        bool together = true;
        for (double f : {0.25, 0.5, 0.75}) {
            double s = g.end.s + f * gap;
            double t = follow(A, B, s, g.end.t + f * (h.t - g.end.t));
            if ((at(A, s).P - at(B, t).P).len() > tol) {
                together = false;
                break;
            }
        }
        if (!together) {
            groups.push_back({h, h, false});
        } else if (!g.stretch && (at(A, h.s).P - at(A, g.end.s).P).len() <= tol) {
            continue;
        } else {
            g.end = h;
            g.stretch = true;
        }
    }
    bs3_curve_int_rec *head = nullptr, *tail = nullptr;
    auto add = [&](cand const &c, int low, int high) {
        curve_pt a = at(A, c.s), b = at(B, c.t);
        double ang = atan2((a.D * b.D).len(), fabs(a.D % b.D));
        int rel = ang <= 1e-6 ? bs3_rel_tangent : bs3_rel_normal;
        bs3_curve_int_rec *r = new bs3_curve_int_rec;
        r->next = nullptr;
        vector m = 0.5 * (a.P + b.P);
        r->point = position(m.x(), m.y(), m.z());
        r->param1 = c.s;
        r->param2 = c.t;
        r->low_rel = low < 0 ? rel : low;
        r->high_rel = high < 0 ? rel : high;
        if (tail == nullptr)
            head = r;
        else
            tail->next = r;
        tail = r;
    };
    for (group const &g : groups) {
        if (g.stretch) {
            add(g.start, bs3_rel_unknown, bs3_rel_coincident);
            add(g.end, bs3_rel_coincident, bs3_rel_unknown);
        } else {
            add(g.start, -1, -1);
        }
    }
    return head;
}
