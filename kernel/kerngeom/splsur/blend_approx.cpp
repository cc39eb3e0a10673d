// The blend approximation: a march along the spine that samples cross-sections at fixed u
// values, chooses the v step from the turning of the section and from error estimates, halves
// strips that are too coarse, stops where the blend folds, and lofts and joins bicubic strips.
#include "kernel/kerngeom/splsur/blend_approx.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Compared with the length of the cross product of two unit tangents, so it is the sine of the
// angle turned over a strip: 0.3 is about 17 degrees.
constexpr double turn_limit = 0.3;
// A strip is accepted as it is once its start sample has been halved more often than this, which
// ends the halving loop even if the tolerance is not met.
constexpr int halving_limit = 15;
// Bisections fold_start may nest: four of them place the fold to a sixteenth of the strip.
constexpr int fold_depth = 4;
// A march that would need more strips than this (only a damaged or absurd blend does) fails.
constexpr int strip_limit = 20000;
// Nor more u samples than this.
constexpr int count_limit = 2000;

blend_approx_counts counters = {0, 0};
// The v values evaluated by the march in progress.
std::vector<double> *march_seen = nullptr;

position as_pos(vector const &v) { return position(v.x(), v.y(), v.z()); }
vector as_vec(position const &p) { return vector(p.x(), p.y(), p.z()); }

// The part of a perpendicular to unit direction T, divided by len.
vector turn_of(vector const &second, vector const &T, double len) { return (second - (second % T) * T) / len; }

// One cross-section at a fixed v, with what a strip needs from it. The order is evaluate, which
// fills the points and derivatives, then fit_u and fit_d, which build the position curve and the
// v-derivative curve that the loft takes. The u array belongs to the march and must outlive the
// sample; ucur and dcur belong to the sample, which is why it cannot be copied.
struct section_sample {
    int n = 0;
    double const *u = nullptr;  // n + 4 values, the ends repeated
    blend_spl_sur const *blend = nullptr;
    position K;
    vector T, turn;
    vector Pu0, Tv0, turn0, Pu1, Tv1, turn1;
    double speed = 0.0;
    bs3_curve ucur = nullptr;
    bs3_curve dcur = nullptr;
    std::vector<position> P, Pm;
    std::vector<vector> Pv, Puv, Pvv, Pvm, Puvm, Pvvm;
    bool degenerate = false;
    std::vector<double> merr;
    // Halvings made on the strip before this sample and on the strip after it; the march carries
    // them from sample to sample so that repeated halving towards one point is bounded.
    int halved_in = 0, halved_out = 0;
    double v = 0.0;
    bool evaluated = false, fitted = false, errs = false;
    // Side for which dcur was fitted, 0 or 1; -1 forces a new fit.
    int sign = -1;
    std::unique_ptr<v_bl_contacts> slice;

    section_sample(int count, double const *uu, blend_spl_sur const *b, double vv) : n(count), u(uu), blend(b), v(vv) {}
    section_sample(section_sample const &) = delete;
    section_sample &operator=(section_sample const &) = delete;
    ~section_sample() {
        if (ucur)
            bs3_curve_delete(ucur);
        if (dcur)
            bs3_curve_delete(dcur);
    }
    double us(int i) const { return u[i + 2]; }
    // Moving a sample leaves the old curves in place but marks them stale; the next fits delete
    // and replace them.
    void set_v(double nv) {
        if (nv == v)
            return;
        v = nv;
        evaluated = fitted = errs = false;
        sign = -1;
    }

    // One point of the section with two derivative levels.
    bool point(double uu, evaluate_surface_quadrant q, position &X, vector &Xu, vector &Xv, vector &Xuv,
               vector &Xvv) const {
        vector d1[2], d2[3];
        vector *d[2] = {d1, d2};
        int const got = blend->evaluate(par_pos(uu, v), X, d, 2, q);
        if (got < 2)
            return false;
        // d2 holds the uu, uv and vv derivatives in that order; uu is not needed here.
        Xu = d1[0];
        Xv = d1[1];
        Xuv = d2[1];
        Xvv = d2[2];
        return true;
    }

    // Fills the sample at its v. flag is 0 for a section whose strip lies above it in v, 1 for one
    // whose strip lies below, 2 for one inside the march; it selects the side on which the surface
    // is evaluated. A false return leaves the sample partly filled and still marked unevaluated,
    // so callers drop it or stop.
    bool evaluate(int flag) {
        if (evaluated)
            return true;
        ++counters.sections;
        if (march_seen != nullptr) {
            // Exact comparison is meant: a repeat is the same v evaluated twice in one march, not
            // a close one.
            if (std::find(march_seen->begin(), march_seen->end(), v) != march_seen->end())
                ++counters.repeats;
            else
                march_seen->push_back(v);
        }
        vector d1, d2;
        var_blend_spl_sur const *vb = dynamic_cast<var_blend_spl_sur const *>(blend);
        if (vb != nullptr) {
            v_bl_contacts const *s = vb->get_slice(v, 3, nullptr, 0, 0);
            if (s == nullptr)
                return false;
            // The sample keeps its own copy, because slice_check compares it with slices taken
            // later at other v values.
            slice.reset(new v_bl_contacts(*s));
            K = slice->off_pt;
            d1 = slice->off_pt_dv;
            d2 = slice->off_pt_dvv;
        } else {
            blend_section &rec = blend->section_data();
            // Inside the march the section is taken with the side the evaluation below asks
            // for, so that it is made once.
            blend->compute_section(v, 3, 2, 0, rec, flag == 0 ? 1 : flag == 1 ? -1 : 0);
            if (rec.spine_count < 0 || rec.support_count < 0)
                return false;
            K = pd_point(rec.centre);
            d1 = pd_derivs(rec.spine)[0];
            d2 = pd_derivs(rec.spine)[1];
        }
        speed = d1.len();
        // With almost no spine speed the direction's rate of change cannot be found by division,
        // so turn is zero and has no say in the first step or the fold test.
        if (speed > resnor) {
            T = d1 / speed;
            turn = turn_of(d2, T, speed);
        } else {
            T = speed > 0.0 ? d1 / speed : vector(0, 0, 0);
            turn = vector(0, 0, 0);
        }
        evaluate_surface_quadrant const q = flag == 0   ? evaluate_surface_above_above
                                            : flag == 1 ? evaluate_surface_above_below
                                                        : evaluate_surface_unknown;
        // The points of this section share their v.
        rb_row_scope const row;
        P.assign(n, position(0, 0, 0));
        Pv.assign(n, vector(0, 0, 0));
        Puv = Pvv = Pv;
        Pm.assign(n - 1, position(0, 0, 0));
        Pvm.assign(n - 1, vector(0, 0, 0));
        Puvm = Pvvm = Pvm;
        degenerate = false;
        for (int i = 0; i < n; ++i) {
            vector Xu;
            if (!point(us(i), q, P[i], Xu, Pv[i], Puv[i], Pvv[i]))
                return false;
            double const l = Pv[i].len();
            // A point that hardly moves with v has no usable direction. It gets zero tangent and
            // turn, which drop out of the step choice, and the flag makes fit_d supply a
            // substitute derivative.
            if (l < 4.5 * resabs)
                degenerate = true;
            if (i == 0 || i == n - 1) {
                vector const Tv = l < 4.5 * resabs ? vector(0, 0, 0) : Pv[i] / l;
                vector const tn = l < 4.5 * resabs ? vector(0, 0, 0) : turn_of(Pvv[i], Tv, l);
                if (i == 0) {
                    Pu0 = Xu;
                    Tv0 = Tv;
                    turn0 = tn;
                } else {
                    Pu1 = Xu;
                    Tv1 = Tv;
                    turn1 = tn;
                }
            }
        }
        // The mid-points take no part in the interpolation; they are true points to measure the
        // fitted curve against in fit_u, and they double the density of the fold test.
        for (int i = 0; i + 1 < n; ++i) {
            vector Xu;
            if (!point(0.5 * (us(i) + us(i + 1)), q, Pm[i], Xu, Pvm[i], Puvm[i], Pvvm[i]))
                return false;
        }
        evaluated = true;
        return true;
    }

    // Interpolates the section in u with its true end tangents and stores in merr[i] the distance
    // from the fitted curve to the true mid-point between samples i and i + 1.
    void fit_u() {
        if (fitted)
            return;
        if (ucur)
            bs3_curve_delete(ucur);
        ucur = bs3_curve_interp_knots(n, P.data(), u, Pu0, Pu1);
        merr.assign(n - 1, 0.0);
        for (int i = 0; i + 1 < n; ++i)
            merr[i] = ucur ? (bs3_curve_position(0.5 * (us(i) + us(i + 1)), ucur) - Pm[i]).len() : 0.0;
        fitted = errs = true;
    }

    // Fits the v derivatives as a curve in u, treating vectors as points. s is 1 when the sample
    // is the upper v edge of its strip and 0 when it is the lower one; the result is reused while
    // the side stays the same.
    void fit_d(int s) {
        if (sign == s && dcur)
            return;
        std::vector<position> pts(n);
        for (int i = 0; i < n; ++i) {
            vector d = Pv[i];
            if (degenerate && d.len() < 4.5 * resabs) {
                // Where Pv vanishes, its direction just inside the strip follows from Pvv: along
                // Pvv above the sample, against it below. A derivative of 4.5 resabs in that
                // direction keeps the loft from having a zero tangent there.
                double const l = Pvv[i].len();
                vector const w = l > 0.0 ? Pvv[i] / l : vector(0, 0, 0);
                d = (s ? -4.5 * resabs : 4.5 * resabs) * w;
            }
            pts[i] = as_pos(d);
        }
        if (dcur)
            bs3_curve_delete(dcur);
        dcur = bs3_curve_interp_knots(n, pts.data(), u, Puv[0], Puv[n - 1]);
        sign = s;
    }
};

struct strip_error {
    double err = 0.0, uerr = 0.0, verr = 0.0;
};

// Adds the two sources of error interval by interval: the larger v error of its two samples plus
// the larger mid-point error of its two edges. With ve 0.1 and 0.3 and merr 0.2 and 0.15, that
// interval gives 0.3 + 0.2 = 0.5. uerr and verr keep the separate maxima, which the march uses to
// decide whether halving helps and how far to step.
strip_error combine(section_sample const &A, section_sample const &B, std::vector<double> const &ve) {
    strip_error out;
    int const n = A.n;
    for (double e : ve)
        out.verr = std::max(out.verr, e);
    for (int i = 0; i + 1 < n; ++i) {
        double const m = std::max(A.merr[i], B.merr[i]);
        out.uerr = std::max(out.uerr, m);
        out.err = std::max(out.err, std::max(ve[i], ve[i + 1]) + m);
    }
    return out;
}

// Estimates the v error without a further section. The loft is a cubic in v at each sample, fixed
// by the end points and end derivatives; its second derivatives at both ends are compared with the
// true ones. For a point moving as s^4 over 0 to 1, c2 is -1 and c3 is 2, both ends differ by 2,
// and the estimate is 0.1 against a true maximum of 0.0625.
strip_error two_sample_error(section_sample const &A, section_sample const &B) {
    double const h = B.v - A.v;
    std::vector<double> ve(A.n);
    for (int i = 0; i < A.n; ++i) {
        vector const d = B.P[i] - A.P[i];
        vector const tA = h * A.Pv[i], tB = h * B.Pv[i];
        vector const c2 = 3.0 * d - 2.0 * tA - tB;
        vector const c3 = tA + tB - 2.0 * d;
        double const ea = (h * h * A.Pvv[i] - 2.0 * c2).len();
        double const eb = (h * h * B.Pvv[i] - (6.0 * c3 + 2.0 * c2)).len();
        ve[i] = 0.05 * std::max(ea, eb);
    }
    return combine(A, B, ve);
}

// The bound of a difference over a half from its value, first and second differences at the
// two ends, by the hull of its quintic form.
double quintic_bound(vector const &X0, vector const &D0, vector const &A0, vector const &X1, vector const &D1,
                     vector const &A1) {
    // Bezier values of degree 5: a first derivative enters with 1/5 and a second with 1/(5 * 4) =
    // 0.05. The curve stays within the largest control vector.
    vector const b0 = X0, b1 = X0 + 0.2 * D0, b2 = 2.0 * b1 - b0 + 0.05 * A0;
    vector const b5 = X1, b4 = X1 - 0.2 * D1, b3 = 2.0 * b4 - b5 + 0.05 * A1;
    return std::max({b0.len(), b1.len(), b2.len(), b3.len(), b4.len(), b5.len()});
}

// A sharper estimate with a true section M, which must lie midway between A and B. The cubic is
// written in units of half the strip, so derivatives are scaled by h / 2 and h * h / 4. At A and B
// value and slope agree and the difference is zero; at M the differences X, D and Am are measured.
// For the s^4 example the bound is 0.0625, the exact maximum, where the two-sample estimate gives
// 0.1.
strip_error three_sample_error(section_sample const &A, section_sample const &B, section_sample const &M) {
    double const h = B.v - A.v;
    std::vector<double> ve(A.n);
    vector const zero(0, 0, 0);
    for (int i = 0; i < A.n; ++i) {
        vector const d = B.P[i] - A.P[i];
        vector const tA = 0.5 * h * A.Pv[i], tB = 0.5 * h * B.Pv[i];
        vector const c3 = 0.25 * (tA + tB - d);
        vector const c2 = 0.25 * (d - 2.0 * tA - 8.0 * c3);
        vector const X = (as_vec(A.P[i]) + tA + c2 + c3) - as_vec(M.P[i]);
        vector const D = (tA + 2.0 * c2 + 3.0 * c3) - 0.5 * h * M.Pv[i];
        vector const Am = (2.0 * c2 + 6.0 * c3) - 0.25 * h * h * M.Pvv[i];
        vector const Aa = 2.0 * c2 - 0.25 * h * h * A.Pvv[i];
        vector const Ab = (2.0 * c2 + 12.0 * c3) - 0.25 * h * h * B.Pvv[i];
        ve[i] = std::max(quintic_bound(zero, zero, Aa, X, D, Am), quintic_bound(X, D, Am, zero, zero, Ab));
    }
    return combine(A, B, ve);
}

// Ends halving and fold bisection: true when the v values agree to 5 resnor or when no pair of
// points is as much as 20 resabs apart.
bool coincide(section_sample const &A, section_sample const &B) {
    if (fabs(A.v - B.v) < 5.0 * resnor)
        return true;
    for (int i = 0; i < A.n; ++i)
        if ((A.P[i] - B.P[i]).len() >= 20.0 * resabs)
            return false;
    return true;
}

// Weaker than coincide: one close pair is enough, since a strip between such samples would be
// pinched to nothing there.
bool touch(section_sample const &A, section_sample const &B) {
    if (fabs(A.v - B.v) < 5.0 * resnor)
        return true;
    for (int i = 0; i < A.n; ++i)
        if ((A.P[i] - B.P[i]).len() < 20.0 * resabs)
            return true;
    return false;
}

// The samples of one march: every sample lives here until it is dropped or the march ends.
struct sample_pool {
    std::vector<std::unique_ptr<section_sample>> held;
    section_sample *make(int n, double const *u, blend_spl_sur const *b, double v) {
        held.emplace_back(new section_sample(n, u, b, v));
        return held.back().get();
    }
    // The last entry moves into the gap, so the order in held is not kept; pointers to the other
    // samples stay good because the samples themselves do not move.
    void drop(section_sample *s) {
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i].get() == s) {
                held[i] = std::move(held.back());
                held.pop_back();
                return;
            }
    }
};

// The values of f = P_v . T and its derivatives at the 2n - 1 points of a sample (samples and
// mid-points in u order).
void fold_values(section_sample const &S, std::vector<double> &f, std::vector<double> &fu, std::vector<double> &fv) {
    int const m = 2 * S.n - 1;
    f.resize(m);
    fu.resize(m);
    fv.resize(m);
    for (int j = 0; j < m; ++j) {
        // Even j are samples and odd j mid-points: with n = 5 there are 9 values, and j = 3 is the
        // mid-point between samples 1 and 2.
        int const i = j / 2;
        bool const mid = j % 2 == 1;
        vector const &Pv = mid ? S.Pvm[i] : S.Pv[i];
        vector const &Puv = mid ? S.Puvm[i] : S.Puv[i];
        vector const &Pvv = mid ? S.Pvvm[i] : S.Pvv[i];
        f[j] = Pv % S.T;
        fu[j] = Puv % S.T;
        // Product rule: T itself changes with v, at the rate turn.
        fv[j] = Pvv % S.T + Pv % S.turn;
    }
}

// The smallest of the bicubic control values of f over the strip A-B.
double fold_bound(section_sample const &A, section_sample const &B) {
    std::vector<double> fa, fua, fva, fb, fub, fvb;
    fold_values(A, fa, fua, fva);
    fold_values(B, fb, fub, fvb);
    // Spacing of the samples and mid-points together; one value serves for all cells because the
    // march spreads its u values evenly.
    double const q = (A.us(A.n - 1) - A.us(0)) / (2.0 * A.n - 2.0);
    double const h = B.v - A.v;
    double bound = 1e300;
    int const m = 2 * A.n - 1;
    for (int j = 0; j + 1 < m; ++j) {
        // The corners (u index, v side) with their signs towards the inside of the patch.
        for (int cu = 0; cu < 2; ++cu)
            for (int cv = 0; cv < 2; ++cv) {
                int const k = j + cu;
                double const f = cv ? fb[k] : fa[k];
                double const du = cv ? fub[k] : fua[k];
                double const dv = cv ? fvb[k] : fva[k];
                // The mixed term from the change of the u derivative across the strip.
                double const duv = h != 0.0 ? (fub[k] - fua[k]) / h : 0.0;
                // The inner control values lie towards the inside of the patch, so the derivative
                // steps are taken backwards from the far u and v sides.
                double const su = cu ? -1.0 : 1.0, sv = cv ? -1.0 : 1.0;
                double const b00 = f, b10 = f + su * q / 3.0 * du, b01 = f + sv * h / 3.0 * dv;
                double const b11 = f + su * q / 3.0 * du + sv * h / 3.0 * dv + su * sv * q * h / 9.0 * duv;
                bound = std::min({bound, b00, b10, b01, b11});
            }
    }
    return bound;
}

// The start of a fold between A and B: B when the strip is free of folds, A when the fold
// cannot be separated from A, else a new sample (in the pool).
section_sample *fold_start(sample_pool &pool, section_sample *A, section_sample *B, int depth) {
    double const bound = fold_bound(*A, *B);
    double const mean_speed = 0.5 * (A->speed + B->speed);
    // Divided by the spine speed the bound is a ratio, so resnor means the same for any scale of
    // v.
    if (mean_speed > 0.0 ? bound / mean_speed >= -resnor : bound >= 0.0)
        return B;
    if (depth <= 0 || coincide(*A, *B))
        return A;
    section_sample *M = pool.make(A->n, A->u, A->blend, 0.5 * (A->v + B->v));
    if (!M->evaluate(2)) {
        pool.drop(M);
        return A;
    }
    // The middle sample may be returned as the end of a strip, so its position curve is made
    // ready.
    M->fit_u();
    section_sample *r = fold_start(pool, A, M, depth - 1);
    if (r != M) {
        pool.drop(M);
        return r;
    }
    r = fold_start(pool, M, B, depth - 1);
    if (r != M)
        pool.drop(M);
    return r;
}

// Rejects a slice that has no valid solution, and one that seems to have jumped to another
// solution. The motion tests are left out when both sides carry a curve, that is when on_curves is
// 2.
bool bad_slice(v_bl_contacts const *s, v_bl_contacts const *first, int range_check) {
    if (s == nullptr || s->num_derivs < 0 || s->left_rad < 0.0 || s->right_rad < 0.0)
        return true;
    int const on_curves = (s->left_cvec != nullptr && s->left_cvec->bcu() != nullptr) +
                          (s->right_cvec != nullptr && s->right_cvec->bcu() != nullptr);
    if (on_curves <= 1) {
        if (s->num_derivs > 0) {
            double const a = s->plane_norm.len(), b = s->off_pt_dv.len();
            // The cosine between the plane normal and the motion of the offset point: below 0.15,
            // more than about 81 degrees apart, the slice is hardly advancing through its own
            // plane, or is going backwards.
            if (a > 0.0 && b > 0.0 && (s->plane_norm % s->off_pt_dv) / (a * b) < 0.15)
                return true;
        }
        double const moved_def = (s->plane_pt - first->plane_pt).len();
        double const moved_off = (s->off_pt - first->off_pt).len();
        // Since the slice at A, the offset point may move at most five times as far as the plane
        // point: 0.6 against 0.1 is rejected, 0.4 is not.
        if (moved_off > 5.0 * moved_def)
            return true;
    }
    if (range_check) {
        for (CVEC const *c : {s->left_cvec, s->right_cvec}) {
            if (c == nullptr || c->bcu() == nullptr || c->bcu()->cu() == nullptr || c->bcu()->cu()->type() != 11)
                continue;
            interval const r = c->bcu()->cu()->param_range();
            if (!(r >> (double)c->t()))
                return true;
        }
    }
    return false;
}

// The slice check of a variable-radius blend between A and B.
section_sample *slice_check(sample_pool &pool, var_blend_spl_sur const &vb, section_sample *A, section_sample *B) {
    v_bl_contacts const *SA = A->slice.get();
    if (SA == nullptr || B->slice == nullptr)
        return A;
    double v = B->v;
    std::unique_ptr<v_bl_contacts> s(new v_bl_contacts(*B->slice));
    for (int k = 0; k < 5; ++k) {
        if (!bad_slice(s.get(), SA, vb.contact_range_check_of())) {
            if (k == 0)
                return B;
            section_sample *N = pool.make(A->n, A->u, A->blend, v);
            if (!N->evaluate(2)) {
                pool.drop(N);
                return A;
            }
            N->fit_u();
            return N;
        }
        v = 0.5 * (SA->v + v);
        v_bl_contacts const *g = vb.get_slice(v, 3, nullptr, 0, 0);
        if (g == nullptr)
            return A;
        s.reset(new v_bl_contacts(*g));
    }
    return A;
}

void make_approximation_on_restore(blend_spl_sur &b, double tol, interval const &vr) {
    if (vr.finite() && vr.length() > 0.0)
        b.make_approximating_surface(tol, vr);
    else
        b.make_approximating_surface(tol);
}

// Construction of this object at load registers the function above, so that other code can ask for
// an approximation without calling this file directly.
struct install_maker {
    install_maker() { set_blend_approximation_maker(make_approximation_on_restore); }
} const install_maker_at_load;

}  // namespace

// Finds how many u samples a circular section of radius r needs to stay within tau. It
// interpolates a half circle, or a full one when both supports are the same, and measures the
// error midway between samples. A tau that is zero, negative or not a number gives the starting
// count.
int blend_approx_sample_count(double tau, double r, int shared) {
    double const span = shared ? 2.0 * 3.1415926535898 : 3.1415926535898;
    int n = shared ? 5 : 3;
    double const R = fabs(r);
    if (!(tau > 0.0))
        return n;
    for (int pass = 1; pass <= 10; ++pass) {
        std::vector<position> pts(n);
        std::vector<double> knots(n + 4);
        for (int i = 0; i < n; ++i) {
            double const a = i == n - 1 ? span : span * i / (n - 1);
            pts[i] = position(R * cos(a), R * sin(a), 0.0);
            knots[i + 2] = a;
        }
        knots[0] = knots[1] = 0.0;
        knots[n + 2] = knots[n + 3] = span;
        bs3_curve c = bs3_curve_interp_knots(n, pts.data(), knots.data(), vector(0, R, 0),
                                             vector(-R * sin(span), R * cos(span), 0));
        double err = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
            double const a = span * (i + 0.5) / (n - 1);
            err = std::max(err, (bs3_curve_position(a, c) - position(R * cos(a), R * sin(a), 0.0)).len());
        }
        bs3_curve_delete(c);
        if (err <= tau || pass == 10 || n >= count_limit)
            return n;
        // The error of cubic interpolation falls with the fourth power of the spacing, hence the
        // fourth root: n = 3 with an error of 16 tau gives 2 * 3 = 6. The next line makes the
        // count grow by at least one.
        int const m = (int)std::min((double)count_limit, floor(pow(err / tau, 0.25) * n));
        n = m <= n ? n + 1 : m;
    }
    return n;
}

blend_approx_counts blend_approx_counters() { return counters; }
void reset_blend_approx_counters() { counters = {0, 0}; }

// The range to approximate when the caller gives none. A periodic variable-radius blend takes its
// whole v range and an open one is cut to the legal range. For other blends a periodic spine gives
// its full range if no legal bound is set, otherwise the legal range alone, which may cross the
// spine's seam.
interval blend_spl_sur::default_approx_range() const {
    if (dynamic_cast<var_blend_spl_sur const *>(this) != nullptr) {
        interval const r = param_range_v();
        return periodic_v() ? r : r & legal_range;
    }
    if (def_curve == nullptr)
        return interval();
    interval const r = def_curve->param_range();
    if (!def_curve->periodic())
        return r & legal_range;
    if (!legal_range.bounded_below() && !legal_range.bounded_above())
        return r;
    return legal_range;
}

// Without a start value there is one march over the range and no fold check. With one, two marches
// leave the start in opposite directions with the check on, the second extending the surface left
// by the first. The references may be null references, so they are tested before they are read.
int blend_spl_sur::make_approximating_surface(double tol, interval const &range, double const &start,
                                              box const &region) {
    box const &reg = region;
    if (is_null_ref(start)) {
        interval const r = is_null_ref(range) ? default_approx_range() : range;
        if (r.finite())
            extend_approx_sf(r.start_pt(), r.end_pt(), tol, 0, reg);
    } else {
        double const s = start;
        bool const periodic = def_curve != nullptr && def_curve->periodic();
        if (is_null_ref(range) && periodic && !legal_range.bounded_below() && !legal_range.bounded_above()) {
            double const P = def_curve->param_period();
            extend_approx_sf(s, s + P, tol, 1, reg);
            // The backward march covers just what the forward one did not reach. With period 10
            // and start 2, a forward march that stopped at 9 leaves 2 down to -1; one that reached
            // 12 leaves nothing, and the call returns at once.
            double const e = sur_data != nullptr ? v_range.end_pt() : s;
            extend_approx_sf(s, e - P, tol, 1, reg);
        } else {
            interval const r = default_approx_range();
            if (r.bounded_above())
                extend_approx_sf(s, r.end_pt(), tol, 1, reg);
            if (r.bounded_below())
                extend_approx_sf(s, r.start_pt(), tol, 1, reg);
        }
    }
    return sur_data != nullptr;
}

// Marches from v0 to v1 and builds the surface or extends the present one. The result is 1 when
// the march ended without failure and 0 when it was refused or cut short; in the latter case the
// strips joined so far are kept.
int blend_spl_sur::extend_approx_sf(double v0, double v1, double tol, int check, box const &region) {
    // Written with a negation so that a value that is not a number also ends here, with 0; equal
    // ends count as done.
    if (!(fabs(v0 - v1) >= resnor))
        return fabs(v0 - v1) < resnor ? 1 : 0;
    bool const extending = sur_data != nullptr;
    if (extending) {
        double const e = resnor;
        interval const ar = bs3_surface_range_v(sur_data);
        double const r0 = ar.start_pt(), r1 = ar.end_pt();
        // An extension has to begin at an end of the present surface and lead away from it. For a
        // surface over 2 to 9, 9 to 12 is taken as given, 12 to 9 is turned round, and 5 to 12 is
        // refused.
        if ((fabs(r1 - v0) < e && v0 + e < v1) || (fabs(r0 - v0) < e && v0 - e > v1)) {
        } else if ((fabs(r1 - v1) < e && v1 < v0 - e) || (fabs(r0 - v1) < e && v1 - e > v0)) {
            std::swap(v0, v1);
        } else {
            return 0;
        }
        // An extension keeps the tolerance and the sample count of the first march, so that the
        // new strips are sampled at the same u values as the old ones.
        tol = initial_fitol;
    } else if (!(tol > 0.0)) {
        double const r = fabs(right_offset);
        tol = 50.0 * resfit;
        if (r > resabs) {
            tol = std::min(tol, r / 10.0);
            tol = std::max(tol, 50.0 * resabs);
        }
    }
    // A tolerance finer than resabs cannot be met and would only make the march endless.
    if (!(tol >= resabs))
        tol = resabs;
    initial_fitol = tol;
    int n;
    if (extending) {
        n = initial_num_u;
        if (n < 2)
            return 0;
    } else {
        double r = right_offset;
        if (dynamic_cast<var_blend_spl_sur const *>(this) != nullptr && radius != nullptr)
            r = std::max(radius->start_radius(), radius->end_radius());
        // A third of the tolerance is set aside for the error in u; the rest is left for the error
        // in v.
        n = blend_approx_sample_count(tol / 3.0, r, left_support == right_support);
        initial_num_u = n;
    }

    bool const up = v1 > v0;
    if (up && legal_range.bounded_above() && v1 > legal_range.end_pt())
        v1 = legal_range.end_pt();
    if (!up && legal_range.bounded_below() && v1 < legal_range.start_pt())
        v1 = legal_range.start_pt();
    if (up ? !(v1 > v0) : !(v1 < v0))
        return 0;
    // The first section is evaluated with the opposite flag, so both ends of the march look
    // towards its inside.
    int const end_flag = up ? 1 : 0;

    std::vector<double> u;
    // Evenly spaced values with each end repeated, as the interpolation expects its knots. The
    // last one is copied from the range, not computed, so that rounding cannot move the edge.
    auto spread = [&](int count) {
        u.assign(count + 4, 0.0);
        for (int i = 0; i < count; ++i)
            u[i + 2] = i == count - 1 ? section_range.end_pt() : section_range.interpolate((double)i / (count - 1));
        u[0] = u[1] = u[2];
        u[count + 2] = u[count + 3] = u[count + 1];
    };
    spread(n);

    {
        interval vr(std::min(v0, v1), std::max(v0, v1));
        if (extending)
            vr |= bs3_surface_range_v(sur_data);
        // Covers the wanted range while marching, and the first step is limited to an eighth of
        // it; after the march it is replaced by the range really reached.
        v_range = vr;
    }
    // An extension starts from the error already recorded, so the final figure covers old and new
    // strips.
    double maxerr = extending ? fitol_data : -1.0;
    bool const has_region = !is_null_ref(region);

    std::vector<double> seen;
    struct seen_guard {
        explicit seen_guard(std::vector<double> *s) { march_seen = s; }
        // Clears the global pointer on all ways out; it refers to a local vector.
        ~seen_guard() { march_seen = nullptr; }
    } const guard(&seen);
    sample_pool pool;
    section_sample *P = pool.make(n, u.data(), this, v0);
    bool failed = false;
    bool inside = false;
    // Far samples put aside by halving, the nearest on top; they are already evaluated and become
    // the ends of later strips.
    std::vector<section_sample *> spares;
    bs3_surface surface = extending ? sur_data : nullptr;
    auto store = [&](bs3_surface s) {
        surface = s;
        set_sur(s);
    };

    if (!P->evaluate(up ? 0 : 1)) {
        failed = true;
    } else {
        P->fit_u();
        // The circle model can undercount a section that turns further than it (a ball
        // between planes meeting at more than a right angle): when the first section's own
        // mid-point errors exceed the third of the tolerance the count was meant for, raise it
        // by the same rule, since halving strips in v cannot reduce an error in u.
        for (int pass = 0; !extending && pass < 10 && n < count_limit; ++pass) {
            double const err = *std::max_element(P->merr.begin(), P->merr.end());
            if (!(err > tol / 3.0))
                break;
            int const m = (int)std::min((double)count_limit, floor(pow(err / (tol / 3.0), 0.25) * n));
            n = m <= n ? n + 1 : m;
            initial_num_u = n;
            spread(n);
            // The sample has to go before it is used again: spread changes the u values it points
            // to, and its arrays have the old length.
            pool.drop(P);
            P = pool.make(n, u.data(), this, v0);
            if (!P->evaluate(up ? 0 : 1)) {
                failed = true;
                break;
            }
            P->fit_u();
        }
    }
    if (!failed) {
        P->fit_d(up ? 0 : 1);
        if (has_region)
            inside = region >> P->K;
    }

    section_sample *B = nullptr;
    if (!failed) {
        double k = 1e300;
        // Each turn is a rate in radians per unit of v, for the spine and for the two edges of the
        // section; the fastest one limits the first step. Rates up to resabs are ignored.
        for (vector const *t : {&P->turn, &P->turn0, &P->turn1})
            if (t->len() > resabs)
                k = std::min(k, turn_limit / t->len());
        double step = std::min(k, v_range.length() / 8.0) * (up ? 1.0 : -1.0);
        // If the end is less than 1.1 steps away the strip goes all the way, which avoids a sliver
        // at the end.
        double vn = (v1 - v0) / step < 1.1 ? v1 : v0 + step;
        B = pool.make(n, u.data(), this, vn);
        for (int tries = 0; tries < 4; ++tries) {
            if (!B->evaluate(vn == v1 ? end_flag : 2)) {
                failed = true;
                break;
            }
            // Checks the turn really made against the predicted one. A sine of 0.36 or more
            // shortens the step by 0.24 / turn, but at most by half: 0.4 gives a factor of 0.6.
            // The fourth try is accepted whatever its turn.
            double turn = 0.0;
            turn = std::max(turn, (P->T * B->T).len());
            turn = std::max(turn, (P->Tv0 * B->Tv0).len());
            turn = std::max(turn, (P->Tv1 * B->Tv1).len());
            if (turn < 1.2 * turn_limit || tries == 3)
                break;
            step *= std::max(0.8 * turn_limit / turn, 0.5);
            vn = v0 + step;
            B->set_v(vn);
        }
    }

    double prev_v = v0;
    bool first = true;
    int strips = 0;
    while (!failed && B != nullptr) {
        if (++strips > strip_limit) {
            failed = true;
            break;
        }
        // a. - d.: the estimate of the strip P-B, halving it while too coarse.
        strip_error se;
        double est;
        bool m_failed = false;
        for (;;) {
            B->fit_u();
            se = two_sample_error(*P, *B);
            // The two-sample figure is only an estimate, so it is taken four times before it may
            // accept a strip without a middle section.
            est = 4.0 * se.err;
            if (est <= tol || coincide(*P, *B) || P->halved_out > halving_limit)
                break;
            // An error in u alone beyond the tolerance is not reduced by halving in v.
            if (se.uerr >= tol)
                break;
            section_sample *M = pool.make(n, u.data(), this, 0.5 * (P->v + B->v));
            if (!M->evaluate(2)) {
                pool.drop(M);
                m_failed = true;
                break;
            }
            M->fit_u();
            strip_error const s3 = three_sample_error(*P, *B, *M);
            // The better estimate needs its own margin. If it is at most half the first one, the
            // two disagree and it is doubled; otherwise 1.2 is enough. With a first error of 1,
            // 0.3 becomes 0.6 and 0.8 becomes 0.96.
            double const e3 = 2.0 * s3.err <= se.err ? 2.0 * s3.err : 1.2 * s3.err;
            if (e3 <= tol) {
                se = s3;
                est = e3;
                pool.drop(M);
                break;
            }
            P->halved_out += 1;
            M->halved_in = P->halved_out;
            // On the first strip the far sample came from a guessed step, so it is given up and
            // the next step is derived from the strip that is accepted. Later it is kept as a
            // spare, and its evaluation is not wasted.
            if (first) {
                M->halved_out = 0;
                pool.drop(B);
            } else {
                M->halved_out = B->halved_in + 1;
                B->halved_in += 1;
                spares.push_back(B);
            }
            B = M;
        }
        if (m_failed)
            failed = true;
        // e. The fold step.
        if (check) {
            // With the check on, a failed middle section ends the march before this strip is
            // joined.
            if (failed)
                break;
            section_sample *R = fold_start(pool, P, B, fold_depth);
            if (var_blend_spl_sur const *vb = dynamic_cast<var_blend_spl_sur const *>(this)) {
                section_sample *G = slice_check(pool, *vb, P, B);
                // Two tests may shorten the strip, and the end nearer P wins. The loser is dropped
                // unless it is P or B, which the march still uses.
                if (fabs(G->v - P->v) < fabs(R->v - P->v)) {
                    if (R != P && R != B)
                        pool.drop(R);
                    R = G;
                } else if (G != P && G != B && G != R) {
                    pool.drop(G);
                }
            }
            // An end that touches P anywhere would give a pinched strip, so it counts as no
            // progress.
            if (R != P && touch(*P, *R)) {
                if (R != B)
                    pool.drop(R);
                R = P;
            }
            if (R != B) {
                pool.drop(B);
                B = nullptr;
                if (R == P) {
                    failed = true;
                    break;
                }
                // The shortened strip is still lofted and joined. Setting failed makes it the last
                // one, and the march then reports where it had to stop.
                B = R;
                B->fit_u();
                se = two_sample_error(*P, *B);
                est = 4.0 * se.err;
                failed = true;
                // The samples beyond the fold are no longer wanted.
                for (section_sample *s : spares)
                    pool.drop(s);
                spares.clear();
            }
        }
        // f. - i.: loft, trim and join the strip.
        maxerr = std::max(maxerr, est);
        // P was the far edge of the previous strip and is now the near edge of this one. Its
        // derivative curve depends on the side only when the sample is degenerate, so otherwise
        // the old one serves and both strips share the same edge data.
        if (P->degenerate)
            P->fit_d(up ? 0 : 1);
        B->fit_d(up ? 1 : 0);
        // The loft wants its edges in rising v, so a downward march hands them over in reverse.
        section_sample *lo = up ? P : B, *hi = up ? B : P;
        bs3_surface strip = bs3_surface_loft_u_curves(lo->ucur, hi->ucur, lo->dcur, hi->dcur, lo->v, hi->v);
        if (strip == nullptr) {
            failed = true;
            break;
        }
        interval const ur = param_range_u();
        if (ur.bounded_below() && ur.start_pt() > section_range.start_pt() + resnor) {
            // The split returns the part below the value and leaves the rest in strip. Here the
            // lower part is surplus; at the upper bound further on it is the part to keep.
            bs3_surface below = bs3_surface_split_u(strip, ur.start_pt());
            if (below)
                bs3_surface_delete(below);
        }
        if (strip != nullptr && ur.bounded_above() && ur.end_pt() < section_range.end_pt() - resnor) {
            bs3_surface below = bs3_surface_split_u(strip, ur.end_pt());
            if (strip)
                bs3_surface_delete(strip);
            strip = below;
        }
        if (strip == nullptr) {
            failed = true;
            break;
        }
        if (surface == nullptr) {
            store(strip);
        } else {
            bs3_surface const old = surface;
            // The member is emptied for the join and set again on both outcomes: to the joined
            // surface, or back to the old one when the join fails, in which case the strip is
            // deleted here.
            set_sur(nullptr);
            bs3_surface joined = up ? bs3_surface_join_v(old, strip) : bs3_surface_join_v(strip, old);
            if (joined == nullptr) {
                set_sur(old);
                bs3_surface_delete(strip);
                failed = true;
                break;
            }
            store(joined);
        }
        // j. Move on.
        prev_v = P->v;
        pool.drop(P);
        P = B;
        B = nullptr;
        first = false;
        // Exact equality works because the last candidate is given v1 itself and not a computed
        // value.
        if (failed || fabs(P->v - v1) == 0.0)
            break;
        if (has_region) {
            bool const now = region >> P->K;
            // The march stops after the spine point has been in the region and left it; a march
            // that has not yet entered goes on.
            if (inside && !now)
                break;
            inside = inside || now;
        }
        // k. The next candidate.
        if (!spares.empty()) {
            B = spares.back();
            spares.pop_back();
            continue;
        }
        // The v error grows with the fourth power of the step, so the fourth root of remaining
        // tolerance over error gives the factor. It is capped at 2 and cut by 0.7: a ratio of 16
        // or more lengthens the step 1.4 times, a ratio of 1 shortens it to 0.7.
        double g = 2.0;
        if (se.verr > resnor)
            // With no tolerance left for v the step is held: a shrinking factor would make
            // every later step smaller and the march might never reach its end.
            g = tol - se.uerr > 0.0 ? pow((tol - se.uerr) / se.verr, 0.25) : 1.0 / 0.7;
        g = std::min(g, 2.0);
        // Signed, so the same lines serve a march in either direction.
        double const step = (P->v - prev_v) * g * 0.7;
        double const vn = (v1 - P->v) / step < 1.1 ? v1 : P->v + step;
        B = pool.make(n, u.data(), this, vn);
        if (!B->evaluate(vn == v1 ? end_flag : 2)) {
            failed = true;
            break;
        }
    }

    // P is the last sample joined, or the first one if nothing was. Its v has to be read before
    // the pool is emptied, since the pool owns it.
    double const stop_v = P->v;
    pool.held.clear();
    if (failed)
        update_legal_range(stop_v, up ? 1 : 0);
    if (surface != nullptr) {
        interval const sv = bs3_surface_range_v(surface);
        v_range = sv;
        interval const cr = def_curve != nullptr ? def_curve->param_range() : interval();
        // The surface can close in v only if it covers the whole length of the spine curve; a
        // march that stopped early stays open even on a periodic spine.
        bool const spans = def_curve != nullptr && cr.finite() && cr.length() - resnor <= sv.length();
        if (spans && def_curve->periodic()) {
            v_closure = 2;
            bs3_surface_set_periodic_v(surface);
        } else if (spans && def_curve->closed()) {
            v_closure = 1;
            bs3_surface_set_closed_v(surface);
        } else {
            v_closure = 0;
            bs3_surface_set_open_v(surface);
        }
        interval const su = bs3_surface_range_u(surface);
        // With one support on both sides the section is a full turn, so the surface closes in u,
        // unless trimming has made it narrower than the section range.
        if (left_support == right_support && su.length() >= section_range.length() - resnor) {
            u_closure = 2;
            bs3_surface_set_periodic_u(surface);
        } else {
            u_closure = 0;
            bs3_surface_set_open_u(surface);
        }
        set_sur(surface);
        fitol_data = maxerr;
    } else {
        v_range = interval();
    }
    return failed ? 0 : 1;
}
