#include "outside/tesskit/curved_face.h"

#include <math.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/tesskit/face_mesh.h"

namespace {

// The most intervals one row or one direction is cut into.
constexpr int max_steps = 4000;

struct vtx {
    position p;
    par_pos uv;
    bool singular;
};

// One row: vertex indices along the row's parameter, ascending.
using row = std::vector<int>;

class faceter {
    surface const &s_;
    double const sign_;
    double const chord_, angle_;
    // Which parameter the rows run along: w is v (rows across u) unless swapped.
    bool swap_ = false;
    double pu_, pv_;

public:
    std::vector<vtx> vs;
    std::vector<row> rows;

    faceter(surface const &s, bool reversed, double chord, double angle)
        : s_(s), sign_(reversed ? -1.0 : 1.0), chord_(chord), angle_(angle) {
        pu_ = s.periodic_u() ? s.param_period_u() : 0.0;
        pv_ = s.periodic_v() ? s.param_period_v() : 0.0;
    }

    void set_swap(bool sw) { swap_ = sw; }
    double a_of(par_pos const &uv) const { return swap_ ? uv.v : uv.u; }
    double w_of(par_pos const &uv) const { return swap_ ? uv.u : uv.v; }
    par_pos uv_of(double a, double w) const { return swap_ ? par_pos(w, a) : par_pos(a, w); }
    double period_a() const { return swap_ ? pv_ : pu_; }
    double period_w() const { return swap_ ? pu_ : pv_; }
    interval range_a() const { return swap_ ? s_.param_range_v() : s_.param_range_u(); }
    interval range_w() const { return swap_ ? s_.param_range_u() : s_.param_range_v(); }
    double pu() const { return pu_; }
    double pv() const { return pv_; }

    int add(position const &p, par_pos const &uv, bool singular) {
        vs.push_back(vtx{p, uv, singular});
        return (int)vs.size() - 1;
    }
    int add_eval(double a, double w) {
        par_pos uv = uv_of(a, w);
        return add(s_.eval_position(uv), uv, singular_at(uv));
    }

    // Whether a whole parameter line through uv shrinks to a point there.
    bool singular_at(par_pos const &uv) const {
        position p;
        vector d[2];
        s_.eval(uv, p, d, nullptr);
        double lu = pu_ > 0 ? pu_ : 1.0, lv = pv_ > 0 ? pv_ : 1.0;
        return d[0].len() * lu < resabs || d[1].len() * lv < resabs;
    }

    // The parameter step along a (dir 0) or w (dir 1) at uv keeping the chord within half the
    // tolerance (the other half for the other direction) and the normal turn within the angle:
    // from the normal curvature of that parameter line. Huge where the line is straight.
    double step_at(par_pos const &uv, int dir) const {
        position p;
        vector d1[2], d2[3];
        s_.eval(uv, p, d1, d2);
        int const along_u = (dir == 0) != swap_ ? 1 : 0;
        vector const &sd = along_u ? d1[0] : d1[1];
        vector const &sdd = along_u ? d2[0] : d2[2];
        vector n = d1[0] * d1[1];
        double speed = sd.len(), nl = n.len();
        if (speed <= 0.0 || nl <= 0.0)
            return 1e300;
        double k = fabs(sdd % n) / nl;  // |S_dd · N|
        if (k <= 1e-14 * speed * speed)
            return 1e300;
        double rho = speed * speed / k;  // radius of the normal section
        double sag = 0.5 * chord_;
        double theta = 0.5 * angle_;  // the other half for the other direction
        if (rho > sag)
            theta = std::min(theta, 2.0 * acos(std::clamp(1.0 - sag / rho, -1.0, 1.0)));
        return theta * rho / speed;
    }

    // The smallest step along dir over samples of the parameter box.
    double min_step(double a0, double a1, double w0, double w1, int dir) const {
        double best = 1e300;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 8; ++j) {
                double a = a0 + (a1 - a0) * i / 4.0, w = w0 + (w1 - w0) * j / 8.0;
                par_pos uv = uv_of(a, w);
                if (!singular_at(uv))
                    best = std::min(best, step_at(uv, dir));
            }
        return best;
    }

    static int count_for(double extent, double step, int least) {
        double n = step >= 1e299 ? 1.0 : ceil(fabs(extent) / step - 1e-9);
        return (int)std::clamp(n, (double)least, (double)max_steps);
    }

    // An interior row at a from (a_l, w0) to (a_r, w1) in m steps, its end vertices given (-1:
    // evaluated).
    row line_row(double a_l, double a_r, double w0, double w1, int first, int last, bool closed, int m) {
        row r;
        r.push_back(first >= 0 ? first : add_eval(a_l, w0));
        if (vs[r[0]].singular && fabs(a_l - a_r) <= 0.0)
            return r;  // the row is one point
        for (int j = 1; j < m; ++j) {
            double t = (double)j / m;
            r.push_back(add_eval(a_l + (a_r - a_l) * t, w0 + (w1 - w0) * t));
        }
        if (closed) {
            // The seam: the first point again, one period on.
            vtx const f = vs[r[0]];
            r.push_back(add(f.p, uv_of(a_of(f.uv), w_of(f.uv) + (w1 - w0)), f.singular));
        } else {
            r.push_back(last >= 0 ? last : add_eval(a_r, w1));
        }
        return r;
    }

    // Joins two rows (ascending along w over about the same span) by triangles.
    void zip(row const &A, row const &B, std::vector<std::array<int, 3>> &tris) const {
        if (A.empty() || B.empty())
            return;
        auto frac = [&](row const &r, size_t i) {
            double w0 = w_of(vs[r.front()].uv), w1 = w_of(vs[r.back()].uv);
            if (r.size() == 1 || w1 == w0)
                return 0.0;
            return (w_of(vs[r[i]].uv) - w0) / (w1 - w0);
        };
        size_t i = 0, j = 0;
        while (i + 1 < A.size() || j + 1 < B.size()) {
            bool adv_a = j + 1 >= B.size() || (i + 1 < A.size() && frac(A, i + 1) < frac(B, j + 1));
            if (adv_a) {
                tris.push_back({A[i], A[i + 1], B[j]});
                ++i;
            } else {
                tris.push_back({A[i], B[j + 1], B[j]});
                ++j;
            }
        }
    }

    unit_vector normal_at(par_pos const &uv, bool singular) const {
        if (singular) {
            // An apex has no normal; a sphere's pole has the pole's direction.
            if (dynamic_cast<sphere const *>(&s_) == nullptr)
                return unit_vector(0, 0, 0);
        }
        unit_vector n = s_.eval_normal(uv);
        return sign_ > 0 ? n : -n;
    }
    unit_vector outward(par_pos const &uv) const {
        unit_vector n = s_.eval_normal(uv);
        return sign_ > 0 ? n : -n;
    }
    surface const &surf() const { return s_; }
};

struct loop_uv {
    std::vector<int> pts;
    bool point = false;
    double du = 0.0, dv = 0.0;  // change over the loop, unwrapped
};

double shift_by(double x, double ref, double period) {
    return period > 0.0 ? x + period * floor((ref - x) / period + 0.5) : x;
}

// Maps each loop to parameters, unwrapped point to point.
std::vector<loop_uv> loops_in_params(faceter &f, std::vector<curved_loop> const &loops) {
    std::vector<loop_uv> out;
    surface const &s = f.surf();
    for (curved_loop const &l : loops) {
        loop_uv lu;
        lu.point = l.point;
        par_pos prev(0, 0);
        bool have = false, have_regular = false;
        par_pos first_regular(0, 0), last_regular(0, 0);
        for (position const &p : l.points) {
            par_pos uv = have ? s.param(p, prev) : s.param(p);
            if (have) {
                uv.u = shift_by(uv.u, prev.u, f.pu());
                uv.v = shift_by(uv.v, prev.v, f.pv());
            }
            bool sing = f.singular_at(uv);
            lu.pts.push_back(f.add(p, uv, sing || l.point));
            if (!sing) {
                if (!have_regular)
                    first_regular = uv;
                last_regular = uv;
                have_regular = true;
            }
            prev = uv;
            have = true;
        }
        if (have_regular && !l.point) {
            par_pos back(shift_by(first_regular.u, last_regular.u, f.pu()),
                         shift_by(first_regular.v, last_regular.v, f.pv()));
            lu.du = back.u - first_regular.u;
            lu.dv = back.v - first_regular.v;
        }
        out.push_back(lu);
    }
    return out;
}

// A boundary row from a loop round the periodic direction w: ascending, from its point
// nearest the seam ws, closed by its first point one period on.
row loop_row(faceter &f, loop_uv const &l, double ws) {
    double const P = f.period_w();
    std::vector<int> pts = l.pts;
    double dw = f.w_of(par_pos(l.du, l.dv));
    if (dw < 0)
        std::reverse(pts.begin(), pts.end());
    size_t best = 0;
    double best_d = 1e300;
    for (size_t k = 0; k < pts.size(); ++k) {
        double w = f.w_of(f.vs[pts[k]].uv);
        double d = fabs(shift_by(w, ws, P) - ws);
        if (d < best_d - 1e-12) {
            best_d = d;
            best = k;
        }
    }
    std::rotate(pts.begin(), pts.begin() + (long)best, pts.end());
    row r;
    double prev = 0.0;
    for (size_t k = 0; k < pts.size(); ++k) {
        vtx v = f.vs[pts[k]];
        double w = f.w_of(v.uv);
        w = k == 0 ? shift_by(w, ws, P) : shift_by(w, prev, P);
        prev = w;
        par_pos uv = f.uv_of(f.a_of(v.uv), w);
        if (uv.u == v.uv.u && uv.v == v.uv.v) {
            r.push_back(pts[k]);
        } else {
            f.vs[pts[k]].uv = uv;
            r.push_back(pts[k]);
        }
    }
    vtx const first = f.vs[r[0]];
    r.push_back(f.add(first.p, f.uv_of(f.a_of(first.uv), f.w_of(first.uv) + P), first.singular));
    return r;
}

double mean_a(faceter const &f, row const &r) {
    double s = 0.0;
    for (int i : r)
        s += f.a_of(f.vs[i].uv);
    return r.empty() ? 0.0 : s / (double)r.size();
}

bool iso_a(faceter const &f, loop_uv const &l) {
    double lo = 1e300, hi = -1e300;
    for (int i : l.pts) {
        double a = f.a_of(f.vs[i].uv);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    return hi - lo <= 1e-6 * std::max(1.0, fabs(hi) + fabs(lo));
}

// Interior rows from row lo (at a0) to row hi (at a1) round the periodic direction from ws.
// The steps across (a) and along (w) the rows of a parameter box: every row gets the same
// count, so that rows meet point to point; rows are at most about twice as far apart as the
// points along them, so that no triangle joins points far apart along w.
void grid_counts(faceter const &f, double a0, double a1, double w0, double w1, int least_w, int &na, int &nw) {
    double da = f.min_step(a0, a1, w0, w1, 0), dw = f.min_step(a0, a1, w0, w1, 1);
    nw = faceter::count_for(w1 - w0, dw, least_w);
    // The longest step along w in space, and the speed across.
    double wlen = 0.0, speed_a = 0.0;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 8; ++j) {
            par_pos uv = f.uv_of(a0 + (a1 - a0) * i / 4.0, w0 + (w1 - w0) * j / 8.0);
            position p;
            vector d[2];
            f.surf().eval(uv, p, d, nullptr);
            vector const &sa = f.a_of(par_pos(0, 1)) == 1 ? d[1] : d[0];
            vector const &sw = f.a_of(par_pos(0, 1)) == 1 ? d[0] : d[1];
            wlen = std::max(wlen, sw.len() * fabs(w1 - w0) / nw);
            speed_a = std::max(speed_a, sa.len());
        }
    if (speed_a > 0.0 && wlen > 0.0)
        da = std::min(da, 2.0 * wlen / speed_a);
    na = faceter::count_for(a1 - a0, da, 1);
}

void band_rows(faceter &f, row const &lo, row const &hi, double a0, double a1, double ws) {
    double const P = f.period_w();
    int n = 1, m = 3;
    grid_counts(f, a0, a1, ws, ws + P, 3, n, m);
    f.rows.push_back(lo);
    for (int k = 1; k < n; ++k) {
        double a = a0 + (a1 - a0) * k / n;
        f.rows.push_back(f.line_row(a, a, ws, ws + P, -1, -1, true, m));
    }
    f.rows.push_back(hi);
}

// The single-point row at the singular end a of the range.
row pole_row(faceter &f, double a, double ws) {
    int v = f.add_eval(a, ws);
    f.vs[v].singular = true;
    return row{v};
}

// The face lies on the side of larger a from the loop (the outward normal crossed with the
// loop's direction points to the face).
bool face_above(faceter const &f, loop_uv const &l) {
    size_t const n = l.pts.size();
    for (size_t k = 0; k < n; ++k) {
        vtx const &p = f.vs[l.pts[k]], &q = f.vs[l.pts[(k + 1) % n]];
        vector t = q.p - p.p;
        if (t.len() <= resabs)
            continue;
        position pos;
        vector d[2];
        f.surf().eval(p.uv, pos, d, nullptr);
        vector sa = f.a_of(par_pos(0, 1)) == 1 ? d[1] : d[0];
        vector left = static_cast<vector const &>(f.outward(p.uv)) * t;
        return left % sa > 0.0;
    }
    return true;
}

bool build_no_loops(faceter &f) {
    if (f.pv() <= 0.0)
        return false;
    f.set_swap(false);
    interval ra = f.range_a(), rw = f.range_w();
    if (!ra.finite() || !rw.finite())
        return false;
    double a0 = ra.start_pt(), a1 = ra.end_pt(), ws = rw.start_pt();
    double const Pa = f.period_a();
    if (Pa > 0.0)
        a1 = a0 + Pa;
    row lo, hi;
    bool s0 = f.singular_at(f.uv_of(a0, ws)), s1 = f.singular_at(f.uv_of(a1, ws));
    int na = 1, nw = 3;
    grid_counts(f, a0, a1, ws, ws + f.period_w(), 3, na, nw);
    lo = s0 ? pole_row(f, a0, ws) : f.line_row(a0, a0, ws, ws + f.period_w(), -1, -1, true, nw);
    if (Pa > 0.0) {
        // The far side of the band is the first row again, one period on in a.
        for (int i : lo) {
            vtx v = f.vs[i];
            hi.push_back(f.add(v.p, f.uv_of(f.a_of(v.uv) + Pa, f.w_of(v.uv)), v.singular));
        }
    } else {
        hi = s1 ? pole_row(f, a1, ws) : f.line_row(a1, a1, ws, ws + f.period_w(), -1, -1, true, nw);
    }
    band_rows(f, lo, hi, a0, a1, ws);
    return true;
}

bool build_band(faceter &f, std::vector<loop_uv> const &ls) {
    std::vector<loop_uv const *> wraps;
    std::vector<loop_uv const *> points;
    for (loop_uv const &l : ls)
        (l.point ? points : wraps).push_back(&l);
    if (wraps.empty() || wraps.size() > 2 || points.size() > 1)
        return false;
    // Round v unless the loops run round u.
    double const P = f.pv();
    bool around_v = P > 0.0 && fabs(fabs(wraps[0]->dv) - P) < 1e-6 * P && fabs(wraps[0]->du) < 1e-6;
    bool around_u = f.pu() > 0.0 && fabs(fabs(wraps[0]->du) - f.pu()) < 1e-6 * f.pu() && fabs(wraps[0]->dv) < 1e-6;
    if (!around_v && !around_u)
        return false;
    f.set_swap(!around_v);
    double const Pw = f.period_w(), Pa = f.period_a();
    for (loop_uv const *l : wraps) {
        double dw = f.w_of(par_pos(l->du, l->dv)), dA = f.a_of(par_pos(l->du, l->dv));
        if (fabs(fabs(dw) - Pw) > 1e-6 * Pw || fabs(dA) > 1e-6 || !iso_a(f, *l))
            return false;
        for (int i : l->pts)
            if (f.vs[i].singular)
                return false;
    }
    double const ws = f.w_of(f.vs[wraps[0]->pts[0]].uv);
    row r0 = loop_row(f, *wraps[0], ws);
    double a0 = mean_a(f, r0);
    bool up0 = face_above(f, *wraps[0]);
    row lo, hi;
    double alo = 0.0, ahi = 0.0;
    if (wraps.size() == 2) {
        row r1 = loop_row(f, *wraps[1], ws);
        double a1 = mean_a(f, r1);
        loop_uv const *l0 = wraps[0], *l1 = wraps[1];
        if (!up0) {
            std::swap(r0, r1);
            std::swap(a0, a1);
            std::swap(l0, l1);
        }
        if (face_above(f, *l1))
            return false;
        if (a1 < a0) {
            if (Pa <= 0.0)
                return false;
            for (int i : r1) {
                vtx &v = f.vs[i];
                v.uv = f.uv_of(f.a_of(v.uv) + Pa, f.w_of(v.uv));
            }
            a1 += Pa;
        }
        lo = r0;
        hi = r1;
        alo = a0;
        ahi = a1;
    } else if (!points.empty()) {
        // An apex or pole as a loop of one point.
        int pv = points[0]->pts[0];
        double ap = f.a_of(f.vs[pv].uv);
        if ((ap > a0) != up0)
            return false;
        f.vs[pv].uv = f.uv_of(ap, ws);
        row pr{pv};
        lo = up0 ? r0 : pr;
        hi = up0 ? pr : r0;
        alo = up0 ? a0 : ap;
        ahi = up0 ? ap : a0;
    } else if (Pa > 0.0) {
        // The band runs round a too, back to the same loop.
        row far;
        for (int i : r0) {
            vtx v = f.vs[i];
            far.push_back(f.add(v.p, f.uv_of(f.a_of(v.uv) + (up0 ? Pa : -Pa), f.w_of(v.uv)), v.singular));
        }
        lo = up0 ? r0 : far;
        hi = up0 ? far : r0;
        alo = up0 ? a0 : a0 - Pa;
        ahi = up0 ? a0 + Pa : a0;
    } else {
        // To the pole or apex at the end of the range.
        interval ra = f.range_a();
        double end;
        if (up0) {
            if (!ra.finite() && !ra.finite_above())
                return false;
            end = ra.end_pt();
        } else {
            if (!ra.finite() && !ra.finite_below())
                return false;
            end = ra.start_pt();
        }
        if (!f.singular_at(f.uv_of(end, ws)))
            return false;
        row pr = pole_row(f, end, ws);
        lo = up0 ? r0 : pr;
        hi = up0 ? pr : r0;
        alo = up0 ? a0 : end;
        ahi = up0 ? end : a0;
    }
    if (!(ahi > alo))
        return false;
    band_rows(f, lo, hi, alo, ahi, ws);
    return true;
}

// One loop on the sides of its parameter box: rows across u from the bottom side to the top.
bool build_box(faceter &f, loop_uv const &l) {
    f.set_swap(false);
    if (fabs(l.du) > 1e-9 || fabs(l.dv) > 1e-9)
        return false;
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (int i : l.pts) {
        par_pos const &uv = f.vs[i].uv;
        u0 = std::min(u0, uv.u);
        u1 = std::max(u1, uv.u);
        if (!f.vs[i].singular) {
            v0 = std::min(v0, uv.v);
            v1 = std::max(v1, uv.v);
        }
    }
    if (!(u1 > u0) || !(v1 > v0))
        return false;
    double const eu = 1e-7 * std::max(1.0, fabs(u0) + fabs(u1)), ev = 1e-7 * std::max(1.0, fabs(v0) + fabs(v1));
    std::vector<int> bottom, top, left, right;
    int pole_lo = -1, pole_hi = -1;
    for (int i : l.pts) {
        par_pos const &uv = f.vs[i].uv;
        bool b = fabs(uv.u - u0) <= eu, t = fabs(uv.u - u1) <= eu;
        if (f.vs[i].singular) {
            if (b)
                pole_lo = i;
            else if (t)
                pole_hi = i;
            else
                return false;
            continue;
        }
        bool le = fabs(uv.v - v0) <= ev, ri = fabs(uv.v - v1) <= ev;
        if (!b && !t && !le && !ri)
            return false;
        if (b)
            bottom.push_back(i);
        if (t)
            top.push_back(i);
        if (le && !b && !t)
            left.push_back(i);
        if (ri && !b && !t)
            right.push_back(i);
    }
    auto by_v = [&](int x, int y) { return f.vs[x].uv.v < f.vs[y].uv.v; };
    auto by_u = [&](int x, int y) { return f.vs[x].uv.u < f.vs[y].uv.u; };
    std::sort(bottom.begin(), bottom.end(), by_v);
    std::sort(top.begin(), top.end(), by_v);
    std::sort(left.begin(), left.end(), by_u);
    std::sort(right.begin(), right.end(), by_u);
    row lo = pole_lo >= 0 ? row{pole_lo} : row(bottom.begin(), bottom.end());
    row hi = pole_hi >= 0 ? row{pole_hi} : row(top.begin(), top.end());
    if (lo.empty() || hi.empty() || (pole_lo < 0 && lo.size() < 2) || (pole_hi < 0 && hi.size() < 2))
        return false;
    if (pole_lo >= 0)
        f.vs[pole_lo].uv.v = 0.5 * (v0 + v1);
    if (pole_hi >= 0)
        f.vs[pole_hi].uv.v = 0.5 * (v0 + v1);
    int n = 1, m = 1;
    grid_counts(f, u0, u1, v0, v1, 1, n, m);
    int rows_between = std::max<int>({n - 1, (int)left.size(), (int)right.size()});
    f.rows.push_back(lo);
    for (int r = 1; r <= rows_between; ++r) {
        double t = (double)r / (rows_between + 1);
        double ua = u0 + (u1 - u0) * t;
        auto side = [&](std::vector<int> const &pts, double v, double &u) {
            if (pts.empty()) {
                u = ua;
                return -1;
            }
            size_t k = std::min(pts.size() - 1, (size_t)((double)(r - 1) * (double)pts.size() / rows_between));
            u = f.vs[pts[k]].uv.u;
            (void)v;
            return pts[k];
        };
        double ul = 0.0, ur = 0.0;
        int li = side(left, v0, ul), ri = side(right, v1, ur);
        f.rows.push_back(f.line_row(ul, ur, v0, v1, li, ri, false, m));
    }
    f.rows.push_back(hi);
    return true;
}

}  // namespace

INDEXED_MESH *mesh_curved_face(surface const &s, bool reversed, std::vector<curved_loop> const &loops, double chord,
                               double angle, face_source const &source) {
    faceter f(s, reversed, chord, angle);
    bool ok = false;
    if (loops.empty()) {
        ok = build_no_loops(f);
    } else {
        std::vector<loop_uv> ls = loops_in_params(f, loops);
        bool wrapping = false;
        for (loop_uv const &l : ls)
            if (!l.point && (fabs(l.du) > 1e-9 || fabs(l.dv) > 1e-9))
                wrapping = true;
        if (wrapping)
            ok = build_band(f, ls);
        else if (ls.size() == 1 && !ls[0].point)
            ok = build_box(f, ls[0]);
    }
    if (!ok)
        return nullptr;
    std::vector<std::array<int, 3>> tris;
    for (size_t k = 0; k + 1 < f.rows.size(); ++k)
        f.zip(f.rows[k], f.rows[k + 1], tris);
    // Mesh vertices: each pool vertex once, in pool order, and a copy of a singular point for
    // each of its triangles, with the free parameter of its neighbours.
    std::vector<polygon_vertex> out;
    std::vector<int> index(f.vs.size(), -1);
    auto use = [&](int i) {
        if (index[i] < 0) {
            index[i] = (int)out.size();
            out.emplace_back(f.vs[i].p, f.normal_at(f.vs[i].uv, false), f.vs[i].uv);
        }
        return index[i];
    };
    std::map<std::pair<int, std::pair<double, double>>, int> copies;
    std::vector<int> sizes, indices;
    for (std::array<int, 3> t : tris) {
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        position const &p0 = f.vs[t[0]].p, &p1 = f.vs[t[1]].p, &p2 = f.vs[t[2]].p;
        vector cr = (p1 - p0) * (p2 - p0);
        if (cr.len() <= 0.0)
            continue;
        par_pos uv[3];
        for (int k = 0; k < 3; ++k)
            uv[k] = f.vs[t[k]].uv;
        for (int k = 0; k < 3; ++k) {
            if (!f.vs[t[k]].singular)
                continue;
            par_pos const &a = uv[(k + 1) % 3], &b = uv[(k + 2) % 3];
            // The parameter along which the point spreads takes its neighbours' mean.
            position pos;
            vector d[2];
            s.eval(uv[k], pos, d, nullptr);
            if (d[1].len() <= d[0].len())
                uv[k].v = 0.5 * (a.v + b.v);
            else
                uv[k].u = 0.5 * (a.u + b.u);
        }
        par_pos c((uv[0].u + uv[1].u + uv[2].u) / 3.0, (uv[0].v + uv[1].v + uv[2].v) / 3.0);
        int id[3];
        for (int k = 0; k < 3; ++k) {
            if (!f.vs[t[k]].singular) {
                id[k] = use(t[k]);
                continue;
            }
            auto key = std::make_pair(t[k], std::make_pair(uv[k].u, uv[k].v));
            auto it = copies.find(key);
            if (it == copies.end()) {
                it = copies.emplace(key, (int)out.size()).first;
                out.emplace_back(f.vs[t[k]].p, f.normal_at(uv[k], true), uv[k]);
            }
            id[k] = it->second;
        }
        // Anticlockwise about the outward normal.
        if (cr % f.outward(c) < 0.0)
            std::swap(id[1], id[2]);
        sizes.push_back(3);
        indices.insert(indices.end(), id, id + 3);
    }
    return new face_mesh(source, (int)out.size(), out.data(), (int)sizes.size(), sizes.data(), indices.data());
}
