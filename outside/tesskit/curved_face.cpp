#include "outside/tesskit/curved_face.h"

#include <math.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/tesskit/face_mesh.h"
#include "outside/tesskit/tesskit_errmod.h"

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
    bool skew_ = false;
    par_pos A_{1, 0}, W_{0, 1};
    double det_ = 1.0;
    double pu_, pv_;

public:
    std::vector<vtx> vs;
    std::vector<row> rows;

    faceter(surface const &s, bool reversed, double chord, double angle)
        : s_(s), sign_(reversed ? -1.0 : 1.0), chord_(chord), angle_(angle) {
        pu_ = s.periodic_u() ? s.param_period_u() : 0.0;
        pv_ = s.periodic_v() ? s.param_period_v() : 0.0;
    }

    void set_swap(bool sw) {
        swap_ = sw;
        skew_ = false;
    }
    // Rows along a line round both periods of a doubly periodic surface: (u, v) = a·A + w·W
    // with A and W whole numbers of periods spanning the lattice of periods, so that a and w
    // each have period 1.
    void set_skew(par_pos const &A, par_pos const &W) {
        skew_ = true;
        swap_ = false;
        A_ = A;
        W_ = W;
        det_ = A.u * W.v - A.v * W.u;
    }
    bool skewed() const { return skew_; }
    double a_of(par_pos const &uv) const {
        if (skew_)
            return (uv.u * W_.v - uv.v * W_.u) / det_;
        return swap_ ? uv.v : uv.u;
    }
    double w_of(par_pos const &uv) const {
        if (skew_)
            return (A_.u * uv.v - A_.v * uv.u) / det_;
        return swap_ ? uv.u : uv.v;
    }
    par_pos uv_of(double a, double w) const {
        if (skew_)
            return par_pos(a * A_.u + w * W_.u, a * A_.v + w * W_.v);
        return swap_ ? par_pos(w, a) : par_pos(a, w);
    }
    double period_a() const { return skew_ ? 1.0 : swap_ ? pv_ : pu_; }
    double period_w() const { return skew_ ? 1.0 : swap_ ? pu_ : pv_; }
    interval range_a() const { return skew_ ? interval(0.0, 1.0) : swap_ ? s_.param_range_v() : s_.param_range_u(); }
    interval range_w() const { return skew_ ? interval(0.0, 1.0) : swap_ ? s_.param_range_u() : s_.param_range_v(); }
    // The derivatives along a and w from those along u and v.
    vector along_a(vector const d[2]) const {
        if (skew_)
            return A_.u * d[0] + A_.v * d[1];
        return swap_ ? d[1] : d[0];
    }
    vector along_w(vector const d[2]) const {
        if (skew_)
            return W_.u * d[0] + W_.v * d[1];
        return swap_ ? d[0] : d[1];
    }
    // +1 when (a, w) turn as (u, v) do.
    double turn() const { return skew_ ? (det_ > 0 ? 1.0 : -1.0) : swap_ ? -1.0 : 1.0; }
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
        vector sd = along_u ? d1[0] : d1[1];
        vector sdd = along_u ? d2[0] : d2[2];
        if (skew_) {
            par_pos const &e = dir == 0 ? A_ : W_;
            sd = e.u * d1[0] + e.v * d1[1];
            sdd = (e.u * e.u) * d2[0] + (2.0 * e.u * e.v) * d2[1] + (e.v * e.v) * d2[2];
        }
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
            // An apex has no normal; a sphere's pole has the pole's direction; a spline's point
            // the limit of the normals beside it.
            if (dynamic_cast<spline const *>(&s_) != nullptr)
                return limit_normal(uv);
            if (dynamic_cast<sphere const *>(&s_) == nullptr)
                return unit_vector(0, 0, 0);
        }
        unit_vector n = s_.eval_normal(uv);
        return sign_ > 0 ? n : -n;
    }
    // The mean of the normals on the row of parameters just inside a singular point, the zero
    // vector where they disagree (a point like an apex).
    unit_vector limit_normal(par_pos const &uv) const {
        position p;
        vector d[2];
        s_.eval(uv, p, d, nullptr);
        bool const spread_v = d[1].len() <= d[0].len();
        interval const rc = spread_v ? s_.param_range_u() : s_.param_range_v();
        interval const rs = spread_v ? s_.param_range_v() : s_.param_range_u();
        if (!rc.finite() || !rs.finite())
            return unit_vector(0, 0, 0);
        double const c = spread_v ? uv.u : uv.v;
        double const inward = c - rc.start_pt() < rc.end_pt() - c ? 1.0 : -1.0;
        // The means one and two steps in, extrapolated to the point itself.
        int const n = 8;
        vector mean[2];
        for (int r = 0; r < 2; ++r) {
            double const at = c + inward * (r + 1) * 1e-5 * rc.length();
            vector sum(0, 0, 0);
            for (int k = 0; k <= n; ++k) {
                double const t = rs.start_pt() + rs.length() * k / n;
                par_pos const q = spread_v ? par_pos(at, t) : par_pos(t, at);
                s_.eval(q, p, d, nullptr);
                if ((d[0] * d[1]).len() <= 0.0)
                    return unit_vector(0, 0, 0);
                sum = sum + s_.eval_normal(q);
            }
            if (sum.len() < 0.99 * (n + 1))
                return unit_vector(0, 0, 0);
            mean[r] = sum / (double)(n + 1);
        }
        vector const sum = 2.0 * mean[0] - mean[1];
        unit_vector const m = normalise(sum);
        return sign_ > 0 ? m : -m;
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

// A loop through a pole or an apex: the point becomes the stretch of the pole's parameter line
// between the two sides' parameters, gone along the way that keeps the face on the loop's left
// (the pole line bounds the face there), so that the loop stays whole in the parameter plane.
// The copies are the point itself, one for each stretch of the line at most the angle long.
void open_poles(faceter &f, loop_uv &lu, double angle) {
    surface const &s = f.surf();
    size_t const n = lu.pts.size();
    size_t k0 = n;
    for (size_t k = 0; k < n; ++k)
        if (!f.vs[lu.pts[k]].singular) {
            k0 = k;
            break;
        }
    if (k0 == n)
        return;
    std::vector<int> out;
    par_pos prev = f.vs[lu.pts[k0]].uv;
    out.push_back(lu.pts[k0]);
    for (size_t k = 1; k <= n; ++k) {
        int const i = lu.pts[(k0 + k) % n];
        if (!f.vs[i].singular) {
            if (k == n)
                break;
            par_pos uv = f.vs[i].uv;
            uv.u = shift_by(uv.u, prev.u, f.pu());
            uv.v = shift_by(uv.v, prev.v, f.pv());
            f.vs[i].uv = uv;
            out.push_back(i);
            prev = uv;
            continue;
        }
        // The run of copies of the point, and the regular point after it.
        size_t k1 = k;
        while (k1 < n && f.vs[lu.pts[(k0 + k1) % n]].singular)
            ++k1;
        par_pos pole = f.vs[i].uv;
        par_pos next = f.vs[lu.pts[(k0 + k1) % n]].uv;
        position pp;
        vector d[2];
        s.eval(pole, pp, d, nullptr);
        bool const spread_v = d[1].len() <= d[0].len();
        double const period = spread_v ? f.pv() : f.pu();
        // Handedness of (u, v) about the outward normal, beside the point.
        s.eval(prev, pp, d, nullptr);
        double const hand = (d[0] * d[1]) % f.outward(prev) >= 0.0 ? 1.0 : -1.0;
        double const c_pole = spread_v ? pole.u : pole.v;
        double const c_prev = spread_v ? prev.u : prev.v, c_next = spread_v ? next.u : next.v;
        bool const at_end = 0.5 * (c_prev + c_next) < c_pole;
        double const dir = spread_v ? hand * (at_end ? 1.0 : -1.0) : hand * (at_end ? -1.0 : 1.0);
        double const s0 = spread_v ? prev.v : prev.u;
        double s1 = spread_v ? next.v : next.u;
        if (period > 0.0) {
            double gone = fmod(dir * (s1 - s0), period);
            if (gone < 0.0)
                gone += period;
            if (gone < 1e-9 * period)
                gone = 0.0;
            s1 = s0 + dir * gone;
        }
        int const steps = std::max(1, (int)ceil(fabs(s1 - s0) / std::max(angle, 1e-3) - 1e-9));
        for (int j = 0; j <= steps; ++j) {
            double const t = s0 + (s1 - s0) * j / steps;
            par_pos uv = spread_v ? par_pos(c_pole, t) : par_pos(t, c_pole);
            out.push_back(f.add(f.vs[i].p, uv, true));
        }
        prev = spread_v ? par_pos(c_pole, s1) : par_pos(s1, c_pole);
        k = k1 - 1;
    }
    lu.pts = out;
    // The change over the loop: the first point again after the last.
    par_pos const first = f.vs[out[0]].uv;
    par_pos const back(shift_by(first.u, prev.u, f.pu()), shift_by(first.v, prev.v, f.pv()));
    lu.du = back.u - first.u;
    lu.dv = back.v - first.v;
}

// Whether a loop (not a single point) passes through a pole or an apex.
bool through_pole(faceter const &f, loop_uv const &l) {
    if (l.point)
        return false;
    for (int i : l.pts)
        if (f.vs[i].singular)
            return true;
    return false;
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

// ---------------------------------------------------------------- general trimmed faces

// A triangulation of points in a plane, kept Delaunay by flips except across constrained
// sides: points are inserted one by one, then the boundary's sides are forced in.
class plane_triangulation {
    struct tri {
        int v[3];
        int n[3];  // across the side opposite v[i]; -1 none
        bool c[3]; // that side is constrained
        int depth;  // constrained sides crossed from outside
    };
    std::vector<double> x_, y_;
    std::vector<tri> t_;
    std::vector<int> vt_;  // a triangle at each point
    int last_ = 0;

    double orient(int a, int b, int c) const {
        return (x_[b] - x_[a]) * (y_[c] - y_[a]) - (y_[b] - y_[a]) * (x_[c] - x_[a]);
    }
    double orient_pt(int a, int b, double px, double py) const {
        return (x_[b] - x_[a]) * (py - y_[a]) - (y_[b] - y_[a]) * (px - x_[a]);
    }
    // Positive when d lies inside the circle through the anticlockwise a, b, c.
    double incircle(int a, int b, int c, int d) const {
        double adx = x_[a] - x_[d], ady = y_[a] - y_[d], bdx = x_[b] - x_[d], bdy = y_[b] - y_[d];
        double cdx = x_[c] - x_[d], cdy = y_[c] - y_[d];
        double ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
        return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
    }
    int make(int a, int b, int c) {
        t_.push_back(tri{{a, b, c}, {-1, -1, -1}, {false, false, false}, 0});
        int t = (int)t_.size() - 1;
        mark(t);
        return t;
    }
    void mark(int t) {
        for (int k = 0; k < 3; ++k) {
            int v = t_[t].v[k];
            if (v >= (int)vt_.size())
                vt_.resize(v + 1, -1);
            vt_[v] = t;
        }
    }
    void relink(int w, int from, int to) {
        if (w < 0)
            return;
        for (int k = 0; k < 3; ++k)
            if (t_[w].n[k] == from)
                t_[w].n[k] = to;
    }
    void set_side(int t, int k, int nb, bool c) {
        t_[t].n[k] = nb;
        t_[t].c[k] = c;
    }

public:
    int super0 = 0;

    plane_triangulation(double x0, double y0, double x1, double y1) {
        double cx = 0.5 * (x0 + x1), cy = 0.5 * (y0 + y1), d = std::max({x1 - x0, y1 - y0, 1e-300}) * 20.0;
        x_ = {cx - d, cx + d, cx};
        y_ = {cy - d, cy - d, cy + d};
        make(0, 1, 2);
    }
    bool is_super(int v) const { return v < 3; }
    int count() const { return (int)x_.size(); }
    double x(int v) const { return x_[v]; }
    double y(int v) const { return y_[v]; }

    // Flips the side opposite t.v[i]: t (r, p, q) and its neighbour (s, q, p) become (r, p, s) and
    // (s, q, r).
    void flip(int t, int i) {
        int u = t_[t].n[i];
        int r = t_[t].v[i], p = t_[t].v[(i + 1) % 3], q = t_[t].v[(i + 2) % 3];
        int j = 0;
        while (j < 3 && t_[u].n[j] != t)
            ++j;
        int s = t_[u].v[j];
        int t_qr = t_[t].n[(i + 1) % 3], t_rp = t_[t].n[(i + 2) % 3];
        bool c_qr = t_[t].c[(i + 1) % 3], c_rp = t_[t].c[(i + 2) % 3];
        // In u = (s, q, p): across (p, s) is opposite q, across (s, q) opposite p.
        int ju_q = 0, ju_p = 0;
        for (int k = 0; k < 3; ++k) {
            if (t_[u].v[k] == q)
                ju_q = k;
            if (t_[u].v[k] == p)
                ju_p = k;
        }
        int u_ps = t_[u].n[ju_q], u_sq = t_[u].n[ju_p];
        bool c_ps = t_[u].c[ju_q], c_sq = t_[u].c[ju_p];
        t_[t].v[0] = r, t_[t].v[1] = p, t_[t].v[2] = s;
        set_side(t, 0, u_ps, c_ps);
        set_side(t, 1, u, false);
        set_side(t, 2, t_rp, c_rp);
        t_[u].v[0] = s, t_[u].v[1] = q, t_[u].v[2] = r;
        set_side(u, 0, t_qr, c_qr);
        set_side(u, 1, t, false);
        set_side(u, 2, u_sq, c_sq);
        relink(u_ps, u, t);
        relink(t_qr, t, u);
        mark(t);
        mark(u);
    }

    // Restores the Delaunay property round the new point at t.v[i] for each triangle given.
    void legalize(std::vector<std::pair<int, int>> stack) {
        int guard = 0;
        while (!stack.empty() && ++guard < 1000000) {
            auto [t, i] = stack.back();
            stack.pop_back();
            int u = t_[t].n[i];
            if (u < 0 || t_[t].c[i])
                continue;
            int j = 0;
            while (j < 3 && t_[u].n[j] != t)
                ++j;
            if (j == 3 || incircle(t_[t].v[0], t_[t].v[1], t_[t].v[2], t_[u].v[j]) <= 0.0)
                continue;
            // Only a convex quadrilateral flips (rounding can say otherwise).
            int r = t_[t].v[i], s = t_[u].v[j];
            double o1 = orient(r, s, t_[t].v[(i + 1) % 3]), o2 = orient(r, s, t_[t].v[(i + 2) % 3]);
            if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)))
                continue;
            flip(t, i);
            stack.push_back({t, 0});
            stack.push_back({u, 2});
        }
    }

    // The live triangle holding (px, py), -1 outside the super triangle.
    int locate(double px, double py) {
        int t = last_;
        if (t < 0 || t >= (int)t_.size())
            t = 0;
        for (int steps = 0; steps < 100000; ++steps) {
            bool moved = false;
            for (int k = 0; k < 3 && !moved; ++k) {
                int a = t_[t].v[(k + 1) % 3], b = t_[t].v[(k + 2) % 3];
                if (orient_pt(a, b, px, py) < 0.0) {
                    if (t_[t].n[k] < 0)
                        return -1;
                    t = t_[t].n[k];
                    moved = true;
                }
            }
            if (!moved)
                return last_ = t;
        }
        for (int k = 0; k < (int)t_.size(); ++k) {
            tri const &q = t_[k];
            if (orient_pt(q.v[1], q.v[2], px, py) >= 0 && orient_pt(q.v[2], q.v[0], px, py) >= 0 &&
                orient_pt(q.v[0], q.v[1], px, py) >= 0)
                return last_ = k;
        }
        return -1;
    }

    // Inserts a point; returns its index, an existing one at the same place, or -1 (outside, or
    // on a constrained side).
    int insert(double px, double py, double gap = 0.0) {
        int t = locate(px, py);
        if (t < 0)
            return -1;
        for (int k = 0; k < 3; ++k) {
            double dx = x_[t_[t].v[k]] - px, dy = y_[t_[t].v[k]] - py;
            if ((dx == 0.0 && dy == 0.0) || dx * dx + dy * dy < gap * gap)
                return t_[t].v[k];
        }
        int on = -1;
        for (int k = 0; k < 3; ++k)
            if (orient_pt(t_[t].v[(k + 1) % 3], t_[t].v[(k + 2) % 3], px, py) == 0.0)
                on = k;
        if (on >= 0 && (t_[t].c[on] || t_[t].n[on] < 0))
            return -1;
        x_.push_back(px);
        y_.push_back(py);
        int const P = (int)x_.size() - 1;
        tri const old = t_[t];
        if (on < 0) {
            int a = old.v[0], b = old.v[1], c = old.v[2];
            // t becomes (P, b, c); two more (P, c, a), (P, a, b).
            int t1 = make(P, c, a), t2 = make(P, a, b);
            t_[t1].depth = t_[t2].depth = old.depth;
            t_[t].v[0] = P, t_[t].v[1] = b, t_[t].v[2] = c;
            set_side(t, 0, old.n[0], old.c[0]);
            set_side(t, 1, t1, false);
            set_side(t, 2, t2, false);
            set_side(t1, 0, old.n[1], old.c[1]);
            set_side(t1, 1, t2, false);
            set_side(t1, 2, t, false);
            set_side(t2, 0, old.n[2], old.c[2]);
            set_side(t2, 1, t, false);
            set_side(t2, 2, t1, false);
            relink(old.n[1], t, t1);
            relink(old.n[2], t, t2);
            mark(t);
            legalize({{t, 0}, {t1, 0}, {t2, 0}});
        } else {
            // On the side opposite v[on]: split both triangles beside it.
            int u = old.n[on];
            int r = old.v[on], p = old.v[(on + 1) % 3], q = old.v[(on + 2) % 3];
            int j = 0;
            while (t_[u].n[j] != t)
                ++j;
            tri const ou = t_[u];
            int s = ou.v[j];
            int kq = 0, kp = 0;
            for (int k = 0; k < 3; ++k) {
                if (ou.v[k] == q)
                    kq = k;
                if (ou.v[k] == p)
                    kp = k;
            }
            // t: (r, p, P) and t1: (r, P, q); u: (s, q, P) and u1: (s, P, p).
            int t1 = make(r, P, q), u1 = make(s, P, p);
            t_[t1].depth = old.depth;
            t_[u1].depth = ou.depth;
            t_[t].v[0] = r, t_[t].v[1] = p, t_[t].v[2] = P;
            set_side(t, 0, u1, false);
            set_side(t, 1, t1, false);
            set_side(t, 2, old.n[(on + 2) % 3], old.c[(on + 2) % 3]);
            set_side(t1, 0, u, false);
            set_side(t1, 1, old.n[(on + 1) % 3], old.c[(on + 1) % 3]);
            set_side(t1, 2, t, false);
            relink(old.n[(on + 1) % 3], t, t1);
            t_[u].v[0] = s, t_[u].v[1] = q, t_[u].v[2] = P;
            set_side(u, 0, t1, false);
            set_side(u, 1, u1, false);
            set_side(u, 2, ou.n[kp], ou.c[kp]);
            set_side(u1, 0, t, false);
            set_side(u1, 1, ou.n[kq], ou.c[kq]);
            set_side(u1, 2, u, false);
            relink(ou.n[kq], u, u1);
            mark(t);
            mark(u);
            legalize({{t, 2}, {t1, 1}, {u, 2}, {u1, 1}});
        }
        return P;
    }

    // Finds the triangle with side a to b (in either direction): its index and the corner
    // opposite; false when none.
    bool find_side(int a, int b, int &t, int &k) const {
        if (a >= (int)vt_.size() || vt_[a] < 0)
            return false;
        // The triangles round a, from the one it knows, across sides that meet at a.
        std::vector<int> todo{vt_[a]}, seen{vt_[a]};
        while (!todo.empty()) {
            int i = todo.back();
            todo.pop_back();
            tri const &q = t_[i];
            for (int j = 0; j < 3; ++j) {
                int p = q.v[(j + 1) % 3], r = q.v[(j + 2) % 3];
                if ((p == a && r == b) || (p == b && r == a)) {
                    t = i;
                    k = j;
                    return true;
                }
                if ((p == a || r == a) && q.n[j] >= 0 &&
                    std::find(seen.begin(), seen.end(), q.n[j]) == seen.end()) {
                    seen.push_back(q.n[j]);
                    todo.push_back(q.n[j]);
                }
            }
        }
        return false;
    }

    bool crosses(int a, int b, int p, int q) const {
        double o1 = orient(a, b, p), o2 = orient(a, b, q), o3 = orient(p, q, a), o4 = orient(p, q, b);
        return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
    }

    // Forces the side a to b in by flips; false when it cannot.
    bool constrain(int a, int b) {
        int t = 0, k = 0;
        if (!find_side(a, b, t, k)) {
            std::vector<std::pair<int, int>> crossing;
            for (int i = 0; i < (int)t_.size(); ++i) {
                for (int j = 0; j < 3; ++j) {
                    int p = t_[i].v[(j + 1) % 3], q = t_[i].v[(j + 2) % 3];
                    if (p < q && crosses(a, b, p, q))
                        crossing.push_back({p, q});
                }
            }
            size_t head = 0;
            int guard = 0;
            while (head < crossing.size()) {
                if (++guard > 200000)
                    return false;
                auto [p, q] = crossing[head++];
                int tt = 0, kk = 0;
                if (!find_side(p, q, tt, kk))
                    return false;
                if (t_[tt].c[kk])
                    return false;  // another constrained side is in the way
                int u = t_[tt].n[kk];
                if (u < 0)
                    return false;
                int r = t_[tt].v[kk], j = 0;
                while (t_[u].n[j] != tt)
                    ++j;
                int s = t_[u].v[j];
                // Convex quadrilateral: p and q on opposite sides of r s.
                double o1 = orient(r, s, p), o2 = orient(r, s, q);
                if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0))) {
                    crossing.push_back({p, q});
                    continue;
                }
                flip(tt, kk);
                if (crosses(a, b, r, s))
                    crossing.push_back({std::min(r, s), std::max(r, s)});
            }
            if (!find_side(a, b, t, k))
                return false;
        }
        t_[t].c[k] = true;
        int u = t_[t].n[k];
        if (u >= 0)
            for (int j = 0; j < 3; ++j)
                if (t_[u].n[j] == t)
                    t_[u].c[j] = true;
        return true;
    }

    // Each triangle's depth: 0 outside, one more across each constrained side.
    void classify() {
        for (tri &q : t_)
            q.depth = -1;
        // A triangle at a corner of the enclosing triangle is outside.
        std::vector<int> now{vt_[0]}, next;
        t_[vt_[0]].depth = 0;
        for (int d = 0; !now.empty(); ++d) {
            for (size_t k = 0; k < now.size(); ++k) {
                int i = now[k];
                for (int j = 0; j < 3; ++j) {
                    int nb = t_[i].n[j];
                    if (nb < 0 || t_[nb].depth >= 0)
                        continue;
                    if (t_[i].c[j]) {
                        next.push_back(nb);
                    } else {
                        t_[nb].depth = d;
                        now.push_back(nb);
                    }
                }
            }
            now.clear();
            for (int i : next)
                if (t_[i].depth < 0) {
                    t_[i].depth = d + 1;
                    now.push_back(i);
                }
            next.clear();
        }
    }
    // Whether (px, py) lies in a triangle inside the region, not on any constrained side.
    bool inside(double px, double py) {
        int t = locate(px, py);
        return t >= 0 && (t_[t].depth & 1) == 1;
    }

    // Flips sides of triangles that `folded` says lie wrong way round on the surface (three
    // boundary points nearly in line in the plane can bend the other way in space), to the
    // neighbour across their longest free side when the two make a convex quadrilateral.
    template <class F>
    void unfold(F &&folded) {
        for (int round = 0; round < 8; ++round) {
            bool changed = false;
            for (int t = 0; t < (int)t_.size(); ++t) {
                tri const &q = t_[t];
                if ((q.depth & 1) == 0 || is_super(q.v[0]) || is_super(q.v[1]) || is_super(q.v[2]))
                    continue;
                if (!folded(q.v[0], q.v[1], q.v[2]))
                    continue;
                int order[3] = {0, 1, 2};
                auto len = [&](int i) {
                    int a = q.v[(i + 1) % 3], b = q.v[(i + 2) % 3];
                    return (x_[a] - x_[b]) * (x_[a] - x_[b]) + (y_[a] - y_[b]) * (y_[a] - y_[b]);
                };
                std::sort(order, order + 3, [&](int a, int b) { return len(a) > len(b); });
                for (int i : order) {
                    int u = t_[t].n[i];
                    if (u < 0 || t_[t].c[i] || (t_[u].depth & 1) == 0)
                        continue;
                    int j = 0;
                    while (j < 3 && t_[u].n[j] != t)
                        ++j;
                    if (j == 3)
                        continue;
                    int r = t_[t].v[i], sv = t_[u].v[j];
                    double o1 = orient(r, sv, t_[t].v[(i + 1) % 3]), o2 = orient(r, sv, t_[t].v[(i + 2) % 3]);
                    if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)))
                        continue;
                    flip(t, i);
                    changed = true;
                    break;
                }
            }
            if (!changed)
                return;
        }
    }

    template <class F>
    void each_inside(F &&fn) const {
        for (tri const &q : t_)
            if ((q.depth & 1) == 1 && !is_super(q.v[0]) && !is_super(q.v[1]) && !is_super(q.v[2]))
                fn(q.v[0], q.v[1], q.v[2]);
    }
};

// The parameters of a triangle's corners as given out: a singular corner takes the free
// parameter of its two neighbours' mean.
void corner_params(faceter const &f, int const id[3], par_pos uv[3]) {
    for (int k = 0; k < 3; ++k)
        uv[k] = f.vs[id[k]].uv;
    for (int k = 0; k < 3; ++k) {
        if (!f.vs[id[k]].singular)
            continue;
        par_pos const a = f.vs[id[(k + 1) % 3]].uv, b = f.vs[id[(k + 2) % 3]].uv;
        position pos;
        vector d[2];
        f.surf().eval(uv[k], pos, d, nullptr);
        if (d[1].len() <= d[0].len())
            uv[k].v = 0.5 * (a.v + b.v);
        else
            uv[k].u = 0.5 * (a.u + b.u);
    }
}

// Whether a triangle strays from the surface by more than the chord at its parameter centroid
// or turns the normal by more than the angle between two corners. Triangles of no area (two
// copies of a pole) are left alone: they are dropped.
bool strays(faceter const &f, int const id[3], double chord, double angle) {
    position const &p0 = f.vs[id[0]].p, &p1 = f.vs[id[1]].p, &p2 = f.vs[id[2]].p;
    if (((p1 - p0) * (p2 - p0)).len() <= 0.0)
        return false;
    par_pos uv[3];
    corner_params(f, id, uv);
    par_pos c((uv[0].u + uv[1].u + uv[2].u) / 3.0, (uv[0].v + uv[1].v + uv[2].v) / 3.0);
    position m((p0.x() + p1.x() + p2.x()) / 3.0, (p0.y() + p1.y() + p2.y()) / 3.0, (p0.z() + p1.z() + p2.z()) / 3.0);
    if ((f.surf().eval_position(c) - m).len() > chord)
        return true;
    vector n[3];
    for (int k = 0; k < 3; ++k)
        n[k] = f.normal_at(uv[k], f.vs[id[k]].singular);
    for (int k = 0; k < 3; ++k) {
        vector const &a = n[k], &b = n[(k + 1) % 3];
        if (a.len() <= 0.0 || b.len() <= 0.0)
            continue;
        if (acos(std::clamp(a % b, -1.0, 1.0)) > angle)
            return true;
    }
    return false;
}

// Sides of the boundary by cells of the grid's step: which lie near a point.
class segment_buckets {
    double h_;
    std::unordered_map<long long, std::vector<std::array<double, 4>>> cells_;
    static long long key(long long i, long long j) { return i * 4000003LL + j; }
    long long cell(double x) const { return (long long)floor(x / h_); }

public:
    explicit segment_buckets(double h) : h_(h > 0.0 ? h : 1.0) {}
    void add(double ax, double ay, double bx, double by) {
        long long i0 = cell(std::min(ax, bx)), i1 = cell(std::max(ax, bx)), j0 = cell(std::min(ay, by)),
                  j1 = cell(std::max(ay, by));
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > 1000000)
            return;
        for (long long i = i0; i <= i1; ++i)
            for (long long j = j0; j <= j1; ++j)
                cells_[key(i, j)].push_back({ax, ay, bx, by});
    }
    // Whether a side lies within d (at most the step) of (x, y).
    bool within(double x, double y, double d) const {
        long long ci = cell(x), cj = cell(y);
        for (long long i = ci - 1; i <= ci + 1; ++i)
            for (long long j = cj - 1; j <= cj + 1; ++j) {
                auto it = cells_.find(key(i, j));
                if (it == cells_.end())
                    continue;
                for (std::array<double, 4> const &sg : it->second) {
                    double dx = sg[2] - sg[0], dy = sg[3] - sg[1], l2 = dx * dx + dy * dy;
                    double t = l2 > 0.0 ? std::clamp(((x - sg[0]) * dx + (y - sg[1]) * dy) / l2, 0.0, 1.0) : 0.0;
                    double ex = sg[0] + t * dx - x, ey = sg[1] + t * dy - y;
                    if (ex * ex + ey * ey < d * d)
                        return true;
                }
            }
        return false;
    }
};

// A face trimmed otherwise: its loops (and, on a periodic surface, the cut along the seam and
// the pole or apex lines) bound a region of the parameter plane, scaled by the surface's first
// derivatives; a grid of points inside it and the boundary's points are triangulated with the
// boundary's sides kept, and triangles that stray from the surface are split at their centroid.
class general_face {
    faceter &f_;
    std::vector<std::array<int, 3>> &tris_;
    double hh_ = 1.0;        // +1 when anticlockwise in (a, w) is anticlockwise on the face
    double sa_ = 1, sw_ = 1;  // scales of a and w
    double h_ = 1.0;          // the grid's step in the scaled plane
    std::vector<std::vector<int>> rings_;
    bool malformed_ = false;
    bool folded_ = false;     // a fold was left after the flips
    bool keep_off_ = false;   // split points kept as far from the boundary in every round

    double rx(par_pos const &uv) const { return f_.a_of(uv) * sa_; }
    double ry(par_pos const &uv) const { return hh_ * f_.w_of(uv) * sw_; }
    double rx(int i) const { return rx(f_.vs[i].uv); }
    double ry(int i) const { return ry(f_.vs[i].uv); }

    double ring_area(std::vector<int> const &r) const {
        double s = 0.0;
        for (size_t i = 0, n = r.size(); i < n; ++i)
            s += rx(r[i]) * ry(r[(i + 1) % n]) - rx(r[(i + 1) % n]) * ry(r[i]);
        return 0.5 * s;
    }
    // The number of pieces of a line from uv0 to uv1 in the scaled plane.
    int pieces(par_pos const &p, par_pos const &q, int least) const {
        double dx = rx(q) - rx(p), dy = ry(q) - ry(p);
        return faceter::count_for(sqrt(dx * dx + dy * dy), h_, least);
    }

    // The points strictly between p and q on a straight line in (a, w): evaluated, or copies of
    // one singular point.
    std::vector<int> line(par_pos const &p, par_pos const &q, int n, int singular_point) {
        std::vector<int> out;
        for (int j = 1; j < n; ++j) {
            double t = (double)j / n;
            double a = f_.a_of(p) + (f_.a_of(q) - f_.a_of(p)) * t, w = f_.w_of(p) + (f_.w_of(q) - f_.w_of(p)) * t;
            if (singular_point >= 0)
                out.push_back(f_.add(f_.vs[singular_point].p, f_.uv_of(a, w), true));
            else
                out.push_back(f_.add_eval(a, w));
        }
        return out;
    }

    // The points of a loop from its point k0 round to its end, unwrapped, the first placed
    // nearest (a_ref, w_ref), closed by a copy of the first one turn on.
    std::vector<int> open_loop(loop_uv const &l, size_t k0, double a_ref, double w_ref) {
        std::vector<int> out;
        size_t const n = l.pts.size();
        double pa = 0.0, pw = 0.0;
        for (size_t k = 0; k < n; ++k) {
            int i = l.pts[(k0 + k) % n];
            double a = f_.a_of(f_.vs[i].uv), w = f_.w_of(f_.vs[i].uv);
            a = shift_by(a, k == 0 ? a_ref : pa, f_.period_a());
            w = shift_by(w, k == 0 ? w_ref : pw, f_.period_w());
            f_.vs[i].uv = f_.uv_of(a, w);
            pa = a;
            pw = w;
            out.push_back(i);
        }
        vtx const first = f_.vs[out[0]];
        double da = f_.a_of(par_pos(l.du, l.dv)), dw = f_.w_of(par_pos(l.du, l.dv));
        out.push_back(f_.add(first.p, f_.uv_of(f_.a_of(first.uv) + da, f_.w_of(first.uv) + dw), first.singular));
        return out;
    }

    size_t nearest_w(loop_uv const &l, double ws) const {
        size_t best = 0;
        double bd = 1e300;
        for (size_t k = 0; k < l.pts.size(); ++k) {
            double w = f_.w_of(f_.vs[l.pts[k]].uv);
            double d = fabs(shift_by(w, ws, f_.period_w()) - ws);
            if (d < bd - 1e-12) {
                bd = d;
                best = k;
            }
        }
        return best;
    }

    // A ring: the wrapping loop's points, a cut to the other side, that side, the cut back.
    std::vector<int> band_ring(std::vector<int> const &one, std::vector<int> const &other, int singular_point) {
        std::vector<int> ring = one;
        par_pos const e0 = f_.vs[one.back()].uv, s1 = f_.vs[other.front()].uv;
        std::vector<int> cut = line(e0, s1, pieces(e0, s1, 1), singular_point);
        ring.insert(ring.end(), cut.begin(), cut.end());
        ring.insert(ring.end(), other.begin(), other.end());
        // The cut back is the same line one turn back.
        double const back = f_.w_of(f_.vs[one.front()].uv) - f_.w_of(e0);
        for (size_t k = cut.size(); k-- > 0;) {
            vtx const v = f_.vs[cut[k]];
            ring.push_back(f_.add(v.p, f_.uv_of(f_.a_of(v.uv), f_.w_of(v.uv) + back), v.singular));
        }
        return ring;
    }

    // A line at a (a pole's or the range's side) from w0 to w1, its end points included.
    std::vector<int> side(double a, double w0, double w1, int singular_point) {
        par_pos p = f_.uv_of(a, w0), q = f_.uv_of(a, w1);
        int n = pieces(p, q, 3);
        std::vector<int> out;
        auto one = [&](double w) {
            if (singular_point >= 0)
                return f_.add(f_.vs[singular_point].p, f_.uv_of(a, w), true);
            return f_.add_eval(a, w);
        };
        out.push_back(one(w0));
        std::vector<int> mid = line(p, q, n, singular_point);
        out.insert(out.end(), mid.begin(), mid.end());
        out.push_back(one(w1));
        return out;
    }

    // The band between two loops round w running opposite ways: the ring with positive area,
    // the second loop moved by whole periods of a when a is periodic.
    bool band_pair(loop_uv const &A, loop_uv const &B, double ws, std::vector<std::vector<int>> &out) {
        double const Pa = f_.period_a();
        double dA = f_.w_of(par_pos(A.du, A.dv)), dB = f_.w_of(par_pos(B.du, B.dv));
        if (dA * dB >= 0.0)
            return false;
        size_t const kA = nearest_w(A, ws), kB = nearest_w(B, ws);
        double const aA = f_.a_of(f_.vs[A.pts[kA]].uv);
        std::vector<int> one = open_loop(A, kA, aA, ws);
        for (int shift : {0, 1, -1}) {
            if (shift != 0 && !(Pa > 0.0))
                continue;
            double aB = shift_by(f_.a_of(f_.vs[B.pts[kB]].uv), aA, Pa) + shift * Pa;
            std::vector<int> ring = band_ring(one, open_loop(B, kB, aB, ws + dA), -1);
            if (ring_area(ring) > 0.0) {
                out.push_back(ring);
                return true;
            }
        }
        return false;
    }

public:
    general_face(faceter &f, std::vector<std::array<int, 3>> &tris) : f_(f), tris_(tris) {}

    bool build(std::vector<loop_uv> &ls, double chord, double angle);
    // Whether build failed because the loops bound no region at all.
    bool malformed() const { return malformed_; }
    bool folded() const { return folded_; }
    void keep_off_boundary() { keep_off_ = true; }
};

bool general_face::build(std::vector<loop_uv> &ls, double chord, double angle) {
    surface const &s = f_.surf();
    std::vector<loop_uv *> wraps, plain, points;
    for (loop_uv &l : ls) {
        if (l.point)
            points.push_back(&l);
        else if (fabs(l.du) > 1e-9 || fabs(l.dv) > 1e-9)
            wraps.push_back(&l);
        else if (l.pts.size() >= 3)
            plain.push_back(&l);
        else
            return false;
    }
    if (points.size() > 1)
        return false;
    // The direction the loops wrap round is w: u or v, or on a doubly periodic surface a line
    // round p periods of u and q of v (p and q without common factor).
    bool swap = !(f_.pv() > 0.0) && f_.pu() > 0.0;
    long wp = 0, wq = 0;
    for (size_t k = 0; k < wraps.size(); ++k) {
        loop_uv const &l = *wraps[k];
        bool v = f_.pv() > 0.0 && fabs(l.du) < 1e-6 && fabs(fabs(l.dv) - f_.pv()) < 1e-6 * f_.pv();
        bool u = f_.pu() > 0.0 && fabs(l.dv) < 1e-6 && fabs(fabs(l.du) - f_.pu()) < 1e-6 * f_.pu();
        long p = 0, q = 0;
        if (!v && !u) {
            if (!(f_.pu() > 0.0) || !(f_.pv() > 0.0))
                return false;
            double const fp = l.du / f_.pu(), fq = l.dv / f_.pv();
            p = lround(fp);
            q = lround(fq);
            if (fabs(fp - (double)p) > 1e-6 || fabs(fq - (double)q) > 1e-6 || p == 0 || q == 0)
                return false;
            long g0 = std::labs(p), g1 = std::labs(q);
            while (g1 != 0) {
                long t = g0 % g1;
                g0 = g1;
                g1 = t;
            }
            if (g0 != 1) {
                // A closed line round p and q periods with a common factor crosses itself.
                malformed_ = true;
                return false;
            }
            // The same way as the first loop, up to its direction.
            if (p < 0) {
                p = -p;
                q = -q;
            }
        }
        if (k > 0 && (p != wp || q != wq || (p == 0 && swap != !v)))
            return false;
        wp = p;
        wq = q;
        swap = !v;
    }
    if (wp != 0) {
        // A and W span the periods: W = (p, q) periods, A = (r, t) with p t - q r = 1.
        long r = 0, t = 0;
        {
            long old_r = 1, rr = 0, old_s = 0, ss = 1, a = wp, b = std::labs(wq);
            while (b != 0) {
                long qq = a / b, tmp = a - qq * b;
                a = b;
                b = tmp;
                tmp = old_r - qq * rr;
                old_r = rr;
                rr = tmp;
                tmp = old_s - qq * ss;
                old_s = ss;
                ss = tmp;
            }
            // old_r p + old_s |q| = 1.
            long const sq = wq < 0 ? -old_s : old_s;  // old_r p + sq q = 1
            t = old_r;
            r = -sq;
        }
        f_.set_skew(par_pos((double)r * f_.pu(), (double)t * f_.pv()),
                    par_pos((double)wp * f_.pu(), (double)wq * f_.pv()));
    } else {
        f_.set_swap(swap);
    }
    double const Pw = f_.period_w(), Pa = f_.period_a();
    interval const ra = f_.range_a();
    // Handedness at a regular point.
    {
        par_pos probe(0, 0);
        bool found = false;
        for (loop_uv const &l : ls)
            for (int i : l.pts)
                if (!found && !f_.vs[i].singular) {
                    probe = f_.vs[i].uv;
                    found = true;
                }
        if (!found) {
            interval rw = f_.range_w();
            if (!ra.finite() || !rw.finite())
                return false;
            probe = f_.uv_of(ra.mid_pt(), rw.mid_pt());
        }
        position p;
        vector d[2];
        s.eval(probe, p, d, nullptr);
        double hand = (d[0] * d[1]) % f_.outward(probe) >= 0.0 ? 1.0 : -1.0;
        hh_ = f_.turn() * hand;
    }
    // One loop that runs round a whole period and back, as a cut along two closed curves that
    // cross once does (one round both periods, one round one), bounds its face in the unwrapped
    // plane by itself: no seam is needed, and either way round it is the whole of the face.
    loop_uv *fundamental = nullptr;
    double ws = 0.0;
    if (wraps.empty() && points.empty()) {
        double const near_whole = 1.0 - 1e-9;
        for (loop_uv *l : plain) {
            double lo_a = 1e300, hi_a = -1e300, lo_w = 1e300, hi_w = -1e300;
            for (int i : l->pts) {
                lo_a = std::min(lo_a, f_.a_of(f_.vs[i].uv));
                hi_a = std::max(hi_a, f_.a_of(f_.vs[i].uv));
                lo_w = std::min(lo_w, f_.w_of(f_.vs[i].uv));
                hi_w = std::max(hi_w, f_.w_of(f_.vs[i].uv));
            }
            if ((Pw > 0.0 && hi_w - lo_w >= near_whole * Pw) || (Pa > 0.0 && hi_a - lo_a >= near_whole * Pa)) {
                // Two such loops would cross.
                if (fundamental)
                    return false;
                fundamental = l;
                ws = lo_w;
            }
        }
        if (fundamental && ring_area(fundamental->pts) < 0.0)
            std::reverse(fundamental->pts.begin(), fundamental->pts.end());
    }
    // The seam: away from the holes, at a point of the first wrapping loop when there is one.
    if (Pw > 0.0 && !fundamental) {
        std::vector<std::pair<double, double>> spans;
        for (loop_uv const *l : plain) {
            double lo = 1e300, hi = -1e300;
            for (int i : l->pts) {
                lo = std::min(lo, f_.w_of(f_.vs[i].uv));
                hi = std::max(hi, f_.w_of(f_.vs[i].uv));
            }
            if (hi - lo >= Pw)
                return false;
            double lo0 = lo - Pw * floor(lo / Pw);
            spans.push_back({lo0, lo0 + hi - lo});
        }
        if (!spans.empty()) {
            std::sort(spans.begin(), spans.end());
            double best_gap = -1.0, end = spans[0].second;
            for (size_t k = 1; k <= spans.size(); ++k) {
                double next = k < spans.size() ? spans[k].first : spans[0].first + Pw;
                if (next - end > best_gap) {
                    best_gap = next - end;
                    ws = 0.5 * (end + next);
                }
                if (k < spans.size())
                    end = std::max(end, spans[k].second);
            }
            if (best_gap <= 0.0)
                return false;
        } else if (!wraps.empty()) {
            ws = f_.w_of(f_.vs[wraps[0]->pts[0]].uv);
        } else {
            ws = f_.range_w().start_pt();
        }
        if (!wraps.empty()) {
            size_t k = nearest_w(*wraps[0], ws);
            ws = shift_by(f_.w_of(f_.vs[wraps[0]->pts[k]].uv), ws, Pw);
        }
    }
    // Loops round w pair into bands; without a pole or an apex to close one, an odd count
    // leaves a band open (on a periodic a one loop closes on itself).
    if (wraps.size() % 2 == 1 && points.empty() && !(Pa > 0.0 && wraps.size() == 1)) {
        bool pole = false;
        if (!(Pa > 0.0)) {
            double const w = f_.w_of(f_.vs[wraps[0]->pts[0]].uv);
            pole = (ra.bounded_below() && f_.singular_at(f_.uv_of(ra.start_pt(), w))) ||
                   (ra.bounded_above() && f_.singular_at(f_.uv_of(ra.end_pt(), w)));
        }
        if (!pole) {
            malformed_ = true;
            return false;
        }
    }
    // The scales and the grid step over the face's box in (a, w).
    double a0 = 1e300, a1 = -1e300, w0 = 1e300, w1 = -1e300;
    for (loop_uv const &l : ls)
        for (int i : l.pts) {
            a0 = std::min(a0, f_.a_of(f_.vs[i].uv));
            a1 = std::max(a1, f_.a_of(f_.vs[i].uv));
            w0 = std::min(w0, f_.w_of(f_.vs[i].uv));
            w1 = std::max(w1, f_.w_of(f_.vs[i].uv));
        }
    if (Pw > 0.0 && !fundamental) {
        w0 = ws;
        w1 = ws + Pw;
    }
    bool const whole_a = points.empty() && !fundamental && (wraps.size() < 2 || !(Pa > 0.0));
    if (whole_a) {
        if (Pa > 0.0) {
            a1 = std::max(a1, a0 + Pa);
        } else {
            if (ra.bounded_below())
                a0 = std::min(a0, ra.start_pt());
            if (ra.bounded_above())
                a1 = std::max(a1, ra.end_pt());
        }
    } else if (!points.empty()) {
        a0 = std::min(a0, f_.a_of(f_.vs[points[0]->pts[0]].uv));
        a1 = std::max(a1, f_.a_of(f_.vs[points[0]->pts[0]].uv));
    }
    if (!(a1 > a0) || !(w1 > w0) || !std::isfinite(a1 - a0) || !std::isfinite(w1 - w0))
        return false;
    {
        double ma = 0.0, mw = 0.0;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 8; ++j) {
                par_pos uv = f_.uv_of(a0 + (a1 - a0) * i / 4.0, w0 + (w1 - w0) * j / 8.0);
                position p;
                vector d[2];
                s.eval(uv, p, d, nullptr);
                ma = std::max(ma, f_.along_a(d).len());
                mw = std::max(mw, f_.along_w(d).len());
            }
        if (!(ma > 0.0) || !(mw > 0.0))
            return false;
        sa_ = ma;
        sw_ = mw;
        // A direction that is straight everywhere has no bound on its step (1e300), which is
        // not scaled: on a large face it would overflow.
        auto scaled = [](double step, double scale) { return step >= 1e299 ? step : step * scale; };
        double da = scaled(f_.min_step(a0, a1, w0, w1, 0), sa_), dw = scaled(f_.min_step(a0, a1, w0, w1, 1), sw_);
        double ext = std::max((a1 - a0) * sa_, (w1 - w0) * sw_);
        h_ = std::min({da, dw, ext / 4.0});
        // At most about a million grid points.
        h_ = std::max(h_, sqrt((a1 - a0) * sa_ * (w1 - w0) * sw_ / 1e6));
    }
    // The outer rings. A loop round w alone bounds the band from it to a pole or an apex at
    // the end of the range (the end the face lies towards), or, on a periodic a, the band back
    // to itself: `end` 0 for the low end, 1 the high, -1 either.
    auto end_ring = [&](loop_uv const &A, int end) {
        size_t kA = nearest_w(A, ws);
        double const aA = f_.a_of(f_.vs[A.pts[kA]].uv);
        std::vector<int> one = open_loop(A, kA, aA, ws);
        double const wA0 = f_.w_of(f_.vs[one.front()].uv), wA1 = f_.w_of(f_.vs[one.back()].uv);
        std::vector<std::vector<int>> candidates;
        auto to_pole = [&](double ap, int point) {
            std::vector<int> other = side(ap, wA1, wA0, point);
            // The cut's end points are the side's ends: drop them from the side.
            std::vector<int> ring = one;
            par_pos e0 = f_.vs[one.back()].uv;
            par_pos s1 = f_.vs[other.front()].uv;
            std::vector<int> cut = line(e0, s1, pieces(e0, s1, 1), -1);
            ring.insert(ring.end(), cut.begin(), cut.end());
            ring.insert(ring.end(), other.begin(), other.end());
            double const back = wA0 - wA1;
            for (size_t k = cut.size(); k-- > 0;) {
                vtx const v = f_.vs[cut[k]];
                ring.push_back(f_.add(v.p, f_.uv_of(f_.a_of(v.uv), f_.w_of(v.uv) + back), v.singular));
            }
            candidates.push_back(ring);
        };
        if (!points.empty()) {
            int pv = points[0]->pts[0];
            double const ap = f_.a_of(f_.vs[pv].uv);
            if (end < 0 || end == (ap > aA ? 1 : 0))
                to_pole(ap, pv);
        } else if (Pa > 0.0) {
            for (int sgn : {1, -1}) {
                if (end >= 0)
                    break;
                std::vector<int> other;
                for (size_t k = one.size(); k-- > 0;) {
                    vtx const v = f_.vs[one[k]];
                    other.push_back(f_.add(v.p, f_.uv_of(f_.a_of(v.uv) + sgn * Pa, f_.w_of(v.uv)), v.singular));
                }
                candidates.push_back(band_ring(one, other, -1));
            }
        } else {
            for (int e = 0; e < 2; ++e) {
                if ((end >= 0 && e != end) || (e == 0 ? !ra.bounded_below() : !ra.bounded_above()))
                    continue;
                double ap = e == 0 ? ra.start_pt() : ra.end_pt();
                par_pos uv = f_.uv_of(ap, wA0);
                if (!f_.singular_at(uv))
                    continue;
                int pv = f_.add(s.eval_position(uv), uv, true);
                to_pole(ap, pv);
            }
        }
        for (std::vector<int> const &r : candidates)
            if (ring_area(r) > 0.0) {
                rings_.push_back(r);
                return true;
            }
        return false;
    };
    if (wraps.size() >= 2) {
        auto mean_of = [&](loop_uv const *l) {
            double m = 0.0;
            for (int i : l->pts)
                m += f_.a_of(f_.vs[i].uv);
            m /= (double)l->pts.size();
            return Pa > 0.0 ? m - Pa * floor(m / Pa) : m;
        };
        std::vector<loop_uv *> order = wraps;
        std::stable_sort(order.begin(), order.end(), [&](loop_uv *x, loop_uv *y) { return mean_of(x) < mean_of(y); });
        size_t const K = order.size();
        if (Pa > 0.0) {
            // Bands between neighbouring loops in a, the pairing starting at the first loop
            // or the second. Each loop bounds one band on its left: an odd count cannot close.
            if (K % 2 != 0) {
                malformed_ = true;
                return false;
            }
            bool done = false;
            for (size_t off = 0; off < 2 && !done; ++off) {
                std::vector<std::vector<int>> made;
                bool all = true;
                for (size_t i = 0; i < K && all; i += 2)
                    all = band_pair(*order[(off + i) % K], *order[(off + i + 1) % K], ws, made);
                if (all) {
                    rings_.insert(rings_.end(), made.begin(), made.end());
                    done = true;
                }
            }
            if (!done)
                return false;
        } else {
            // From the low end up: the lowest loop may face a pole or an apex below it, each
            // loop facing up meets the next one facing down, and the highest may face one above.
            size_t i = 0;
            if (end_ring(*order[0], 0))
                i = 1;
            while (i < K) {
                std::vector<std::vector<int>> made;
                if (i + 1 < K && band_pair(*order[i], *order[i + 1], ws, made)) {
                    rings_.insert(rings_.end(), made.begin(), made.end());
                    i += 2;
                } else if (i + 1 == K && end_ring(*order[i], 1)) {
                    i += 1;
                } else {
                    // Nothing closes the band beside this loop.
                    malformed_ = true;
                    return false;
                }
            }
        }
    } else if (wraps.size() == 1) {
        if (!end_ring(*wraps[0], -1)) {
            // No pole, apex or far side of the band beside the loop.
            malformed_ = true;
            return false;
        }
    } else {
        // No wrapping loop: outer loops stand alone; with holes only the whole box is the outer.
        bool any_outer = false;
        for (loop_uv const *l : plain)
            if (ring_area(l->pts) > 0.0)
                any_outer = true;
        if (!any_outer) {
            if (!(Pw > 0.0) || !points.empty())
                return false;
            double b0 = a0, b1 = a1;
            int p0 = -1, p1 = -1;
            if (!(Pa > 0.0)) {
                if (!ra.finite())
                    return false;
                b0 = ra.start_pt();
                b1 = ra.end_pt();
                par_pos u0 = f_.uv_of(b0, ws), u1 = f_.uv_of(b1, ws);
                if (!f_.singular_at(u0) || !f_.singular_at(u1))
                    return false;
                p0 = f_.add(s.eval_position(u0), u0, true);
                p1 = f_.add(s.eval_position(u1), u1, true);
            } else {
                // The cut round a: away from the holes too.
                std::vector<std::pair<double, double>> spans;
                for (loop_uv const *l : plain) {
                    double lo = 1e300, hi = -1e300;
                    for (int i : l->pts) {
                        lo = std::min(lo, f_.a_of(f_.vs[i].uv));
                        hi = std::max(hi, f_.a_of(f_.vs[i].uv));
                    }
                    double lo0 = lo - Pa * floor(lo / Pa);
                    spans.push_back({lo0, lo0 + hi - lo});
                }
                std::sort(spans.begin(), spans.end());
                double best_gap = -1.0, end = spans[0].second;
                for (size_t k = 1; k <= spans.size(); ++k) {
                    double next = k < spans.size() ? spans[k].first : spans[0].first + Pa;
                    if (next - end > best_gap) {
                        best_gap = next - end;
                        b0 = 0.5 * (end + next);
                    }
                    if (k < spans.size())
                        end = std::max(end, spans[k].second);
                }
                if (best_gap <= 0.0)
                    return false;
                b1 = b0 + Pa;
            }
            std::vector<int> bottom = side(b0, ws, ws + Pw, p0);
            std::vector<int> top;
            if (Pa > 0.0) {
                for (int i : bottom) {
                    vtx const v = f_.vs[i];
                    top.push_back(f_.add(v.p, f_.uv_of(f_.a_of(v.uv) + Pa, f_.w_of(v.uv)), v.singular));
                }
            } else {
                top = side(b1, ws, ws + Pw, p1);
            }
            std::reverse(top.begin(), top.end());
            par_pos const c0 = f_.vs[bottom.back()].uv, c1 = f_.vs[top.front()].uv;
            std::vector<int> right = line(c0, c1, pieces(c0, c1, 1), -1);
            std::vector<int> ring = bottom;
            ring.insert(ring.end(), right.begin(), right.end());
            ring.insert(ring.end(), top.begin(), top.end());
            for (size_t k = right.size(); k-- > 0;) {
                vtx const v = f_.vs[right[k]];
                ring.push_back(f_.add(v.p, f_.uv_of(f_.a_of(v.uv), f_.w_of(v.uv) - Pw), v.singular));
            }
            if (ring_area(ring) < 0.0)
                std::reverse(ring.begin(), ring.end());
            rings_.push_back(ring);
            a0 = b0;
            a1 = b1;
        }
    }
    // The plain loops, each moved by whole periods into the window of the outer rings.
    double wa = rings_.empty() ? a0 : 1e300, wb = rings_.empty() ? a1 : -1e300;
    double wlo = rings_.empty() ? ws : 1e300, whi = rings_.empty() ? ws + Pw : -1e300;
    for (std::vector<int> const &r : rings_)
        for (int i : r) {
            wa = std::min(wa, f_.a_of(f_.vs[i].uv));
            wb = std::max(wb, f_.a_of(f_.vs[i].uv));
            wlo = std::min(wlo, f_.w_of(f_.vs[i].uv));
            whi = std::max(whi, f_.w_of(f_.vs[i].uv));
        }
    // Holes in a loop that bounds the face by itself: each moved by whole periods to lie in it.
    auto in_fundamental = [&](par_pos const &uv) {
        std::vector<int> const &r = fundamental->pts;
        double const x = rx(uv), y = ry(uv);
        bool in = false;
        for (size_t k = 0, n = r.size(), j = n - 1; k < n; j = k++) {
            double const xk = rx(r[k]), yk = ry(r[k]), xj = rx(r[j]), yj = ry(r[j]);
            if ((yk > y) != (yj > y) && x < xj + (xk - xj) * (y - yj) / (yk - yj))
                in = !in;
        }
        return in;
    };
    if (fundamental) {
        rings_.push_back(fundamental->pts);
        for (loop_uv const *l : plain) {
            if (l == fundamental)
                continue;
            par_pos const first = f_.vs[l->pts[0]].uv;
            bool placed = false;
            for (int ka = -2; ka <= 2 && !placed; ++ka)
                for (int kw = -2; kw <= 2 && !placed; ++kw) {
                    double const sa = ka * Pa, sw = kw * Pw;
                    if (in_fundamental(f_.uv_of(f_.a_of(first) + sa, f_.w_of(first) + sw))) {
                        for (int i : l->pts)
                            f_.vs[i].uv = f_.uv_of(f_.a_of(f_.vs[i].uv) + sa, f_.w_of(f_.vs[i].uv) + sw);
                        placed = true;
                    }
                }
            if (!placed)
                return false;
            rings_.push_back(l->pts);
        }
        plain.clear();
    }
    for (loop_uv const *l : plain) {
        double ma = 0.0, mw = 0.0;
        for (int i : l->pts) {
            ma += f_.a_of(f_.vs[i].uv);
            mw += f_.w_of(f_.vs[i].uv);
        }
        ma /= (double)l->pts.size();
        mw /= (double)l->pts.size();
        double sa = Pa > 0.0 ? Pa * floor((0.5 * (wa + wb) - ma) / Pa + 0.5) : 0.0;
        double sw = Pw > 0.0 ? Pw * floor((0.5 * (wlo + whi) - mw) / Pw + 0.5) : 0.0;
        for (int i : l->pts)
            f_.vs[i].uv = f_.uv_of(f_.a_of(f_.vs[i].uv) + sa, f_.w_of(f_.vs[i].uv) + sw);
        rings_.push_back(l->pts);
    }
    double total = 0.0;
    for (std::vector<int> const &r : rings_)
        total += ring_area(r);
    if (!(total > 0.0))
        return false;
    // The triangulation: the boundary's points, then the grid's, then the boundary's sides.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (std::vector<int> const &r : rings_)
        for (int i : r) {
            x0 = std::min(x0, rx(i));
            x1 = std::max(x1, rx(i));
            y0 = std::min(y0, ry(i));
            y1 = std::max(y1, ry(i));
        }
    plane_triangulation pt(x0, y0, x1, y1);
    std::vector<int> vs_of(3, -1);
    auto put = [&](int vi, double gap = 0.0) {
        int k = pt.insert(rx(vi), ry(vi), gap);
        if (k >= (int)vs_of.size())
            vs_of.resize(k + 1, -1);
        if (k >= 0 && vs_of[k] < 0)
            vs_of[k] = vi;
        return k;
    };
    std::vector<std::vector<int>> ring_ids;
    for (std::vector<int> const &r : rings_) {
        std::vector<int> ids;
        for (int i : r) {
            int k = put(i);
            if (k < 0)
                return false;
            ids.push_back(k);
        }
        ring_ids.push_back(ids);
    }
    for (std::vector<int> const &ids : ring_ids)
        for (size_t k = 0, n = ids.size(); k < n; ++k)
            if (ids[k] != ids[(k + 1) % n] && !pt.constrain(ids[k], ids[(k + 1) % n]))
                return false;
    pt.classify();
    // The grid's points inside, each at least half a step from the boundary.
    segment_buckets near(h_);
    for (std::vector<int> const &r : rings_)
        for (size_t k = 0, n = r.size(); k < n; ++k)
            near.add(rx(r[k]), ry(r[k]), rx(r[(k + 1) % n]), ry(r[(k + 1) % n]));
    int const nx = faceter::count_for(x1 - x0, h_, 1), ny = faceter::count_for(y1 - y0, h_, 1);
    for (int i = 1; i < nx; ++i)
        for (int j = 1; j < ny; ++j) {
            // Rows alternate by half a step, so that no four grid points share a circle.
            double x = x0 + (x1 - x0) * (i + ((j & 1) ? 0.25 : -0.25)) / nx, y = y0 + (y1 - y0) * j / ny;
            if (near.within(x, y, 0.5 * h_) || !pt.inside(x, y))
                continue;
            double a = x / sa_, w = y / (hh_ * sw_);
            par_pos uv = f_.uv_of(a, w);
            put(f_.add(s.eval_position(uv), uv, f_.singular_at(uv)));
        }
    auto kept = [&](std::vector<std::array<int, 3>> &out) {
        out.clear();
        pt.each_inside([&](int a, int b, int c) { out.push_back({vs_of[a], vs_of[b], vs_of[c]}); });
    };
    // Triangles the wrong way round on the surface. One whose corners lie in line in space
    // (two points of a cone's ruling and its apex) has no way round: it is given the outward
    // winding with the rest.
    auto wrong_way = [&](int const id[3]) {
        position const &p0 = f_.vs[id[0]].p, &p1 = f_.vs[id[1]].p, &p2 = f_.vs[id[2]].p;
        par_pos uv[3];
        corner_params(f_, id, uv);
        par_pos m((uv[0].u + uv[1].u + uv[2].u) / 3.0, (uv[0].v + uv[1].v + uv[2].v) / 3.0);
        double const side = std::max({(p1 - p0).len(), (p2 - p1).len(), (p0 - p2).len()});
        return ((p1 - p0) * (p2 - p0)) % f_.outward(m) < -1e-9 * side * side;
    };
    // Three distinct points in line (grid points on a cone's ruling and its apex): flipped
    // where a flip gives triangles with area.
    auto in_line = [&](int const id[3]) {
        position const &p0 = f_.vs[id[0]].p, &p1 = f_.vs[id[1]].p, &p2 = f_.vs[id[2]].p;
        double const l0 = (p1 - p0).len(), l1 = (p2 - p1).len(), l2 = (p0 - p2).len();
        if (l0 <= 0.0 || l1 <= 0.0 || l2 <= 0.0)
            return false;
        double const side = std::max({l0, l1, l2});
        return ((p1 - p0) * (p2 - p0)).len() <= 1e-9 * side * side;
    };
    auto folded = [&](int a, int b, int c) {
        int id[3] = {vs_of[a], vs_of[b], vs_of[c]};
        if (id[0] < 0 || id[1] < 0 || id[2] < 0)
            return false;
        return wrong_way(id) || in_line(id);
    };
    pt.unfold(folded);
    // The split pass.
    std::vector<std::array<int, 3>> cur;
    kept(cur);
    size_t const limit = 8 * (size_t)pt.count() + 100000;
    // Flips after the splits can make triangles that stray again: split and flip by turns.
    for (int turn = 0; turn < 3; ++turn) {
        for (int pass = 0; pass < 12; ++pass) {
            std::vector<par_pos> add;
            for (std::array<int, 3> const &t : cur)
                if (strays(f_, t.data(), chord, angle)) {
                    // At the triangle's own centroid in the plane, which lies inside it.
                    par_pos const &p = f_.vs[t[0]].uv, &q = f_.vs[t[1]].uv, &r = f_.vs[t[2]].uv;
                    add.push_back(par_pos((p.u + q.u + r.u) / 3.0, (p.v + q.v + r.v) / 3.0));
                }
            if (add.empty() || (size_t)pt.count() + add.size() > limit)
                break;
            // A point next to one already there would only make slivers (after flips, the
            // triangles left are small: closer then).
            for (par_pos const &uv : add) {
                if (near.within(rx(uv), ry(uv), (turn == 0 || keep_off_ ? 0.1 : 0.01) * h_))
                    continue;
                int vi = f_.add(s.eval_position(uv), uv, f_.singular_at(uv));
                put(vi, 1e-3 * h_);
            }
            kept(cur);
        }
        pt.unfold(folded);
        kept(cur);
        bool stray = false;
        for (std::array<int, 3> const &t : cur)
            stray = stray || strays(f_, t.data(), chord, angle);
        if (!stray)
            break;
    }
    // A fold left over would cover the surface twice: no mesh rather than a wrong one.
    for (std::array<int, 3> const &t : cur) {
        int const id[3] = {t[0], t[1], t[2]};
        if (id[0] < 0 || id[1] < 0 || id[2] < 0)
            continue;
        if (wrong_way(id)) {
            folded_ = true;
            return false;
        }
    }
    for (std::array<int, 3> const &t : cur)
        if (t[0] >= 0 && t[1] >= 0 && t[2] >= 0)
            tris_.push_back(t);
    return !tris_.empty();
}

}  // namespace

INDEXED_MESH *mesh_curved_face(surface const &s, bool reversed, std::vector<curved_loop> const &loops, double chord,
                               double angle, face_source const &source) {
    faceter f0(s, reversed, chord, angle);
    faceter *fp = &f0;
    bool ok = false;
    if (loops.empty()) {
        ok = build_no_loops(f0);
    } else {
        faceter &f = f0;
        std::vector<loop_uv> ls = loops_in_params(f, loops);
        bool wrapping = false, pole = false;
        for (loop_uv const &l : ls) {
            if (!l.point && (fabs(l.du) > 1e-9 || fabs(l.dv) > 1e-9))
                wrapping = true;
            pole = pole || through_pole(f, l);
        }
        if (pole)
            ok = false;
        else if (wrapping)
            ok = build_band(f, ls);
        else if (ls.size() == 1 && !ls[0].point)
            ok = build_box(f, ls[0]);
    }
    std::vector<std::array<int, 3>> tris;
    // Any other trimming: the general triangulation, afresh.
    faceter f1(s, reversed, chord, angle);
    std::unique_ptr<faceter> f2;
    if (!ok && !loops.empty()) {
        std::vector<loop_uv> ls = loops_in_params(f1, loops);
        for (loop_uv &l : ls)
            if (through_pole(f1, l))
                open_poles(f1, l, angle);
        general_face g(f1, tris);
        ok = g.build(ls, chord, angle);
        fp = &f1;
        if (!ok && g.malformed())
            sys_error(TESS_FACE_NOT_CLOSED);
        if (!ok && g.folded()) {
            // A split point close to a boundary side bent on the surface (a loop round several
            // periods at once, seen in a sheared plane) can give a sliver turned over beyond
            // it: afresh, with split points kept off the boundary in every round.
            f2 = std::make_unique<faceter>(s, reversed, chord, angle);
            std::vector<loop_uv> ls2 = loops_in_params(*f2, loops);
            for (loop_uv &l : ls2)
                if (through_pole(*f2, l))
                    open_poles(*f2, l, angle);
            general_face g2(*f2, tris);
            g2.keep_off_boundary();
            ok = g2.build(ls2, chord, angle);
            fp = f2.get();
        }
    }
    if (!ok)
        return nullptr;
    faceter &f = *fp;
    bool const general = fp == &f1 || fp == f2.get();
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
        // Anticlockwise about the outward normal. The general triangulation's triangles are
        // so already, those in line too (whose cross product says nothing).
        if (!general && cr % f.outward(c) < 0.0)
            std::swap(id[1], id[2]);
        sizes.push_back(3);
        indices.insert(indices.end(), id, id + 3);
    }
    return new face_mesh(source, (int)out.size(), out.data(), (int)sizes.size(), sizes.data(), indices.data());
}
