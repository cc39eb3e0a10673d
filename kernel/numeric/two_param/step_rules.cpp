// Framework defaults of the marching step rules: the step judge and the step length.
#include "kernel/numeric/two_param/step_rules.h"

#include <math.h>

#include <memory>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/step.h"

namespace {
// The smaller cosine belongs to the larger angle, so this is the worse of the angles that x makes
// with the two tangents.
double min_dot_angle(par_vec const &ta, par_vec const &tb, par_vec const &x) {
    par_vec u = par_vec(par_dir(x));
    double a = ta % u, b = tb % u;
    return D3_acos(a < b ? a : b);
}

// The leg length that keeps a curvature arc's polygon on the arc.
double corrected_length(double k, double l) {
    // The result L solves L^2 * (1 + k^2 * L^2 / 32) = l^2, so it is a little below l: k = 2 and l
    // = 1 give about 0.948.
    double x = 32.0 * k * k * l * l;
    // For a nearly straight arc the formula would subtract almost equal numbers and divide by a
    // tiny k * k.
    if (fabs(k) <= resnor || fabs(x) <= 256.0 * resnor)
        return l;
    double r = (sqrt(x + 256.0) - 16.0) / (k * k);
    return sqrt(r > 0.0 ? r : 0.0);
}
}  // namespace

// Builds a cubic's control polygon with end legs a third of the chord long, and measures its
// middle leg. For end tangents 15 degrees either side of the chord it gives 15 degrees, although
// they differ by 30; judge_step therefore also compares the angle between the tangents.
double FN2_control_polygon_turn(STEP const &s) {
    par_vec ta(s.A_tangent()), tb(s.B_tangent());
    par_vec c = s.B()->uv() - s.A()->uv();
    double L = c.len() / 3.0;
    return min_dot_angle(ta, tb, c - L * (ta + tb));
}

double FN2_curvature_polygon_turn(STEP const &s) {
    par_vec ta(s.A_tangent()), tb(s.B_tangent());
    double ka = s.A_curvature(), kb = s.B_curvature();
    if (s.backwards()) {
        ka = -ka;
        kb = -kb;
    }
    par_vec c = s.B()->uv() - s.A()->uv();
    // A positive curvature turns the tangent clockwise, so the chord then lies to its right
    // (ta × c < 0); a chord on the other side of both tangents is an S-shaped step.
    double ac = ta * c, cb = c * tb;
    // The negative result is a signal and not an angle; judge_step then falls back on the tangents
    // alone.
    if ((ka > 0.0 && kb > 0.0 && ac > 0.0 && cb > 0.0) || (ka < 0.0 && kb < 0.0 && ac < 0.0 && cb < 0.0))
        return -1.0;
    par_vec na = ka * par_vec(ta.v, -ta.u), nb = kb * par_vec(tb.v, -tb.u);
    double l = c.len();
    double la = corrected_length(ka, l), lb = corrected_length(kb, l);
    par_vec p1 = 0.2 * la * ta;
    // The factors 1/5 and 1/20 are those that tie a quintic's first two control legs to its end
    // derivative and curvature. The outer legs run along the tangents, so just the three inner
    // ones are measured.
    par_vec e = 0.2 * la * ta + 0.05 * la * la * na;
    par_vec g = 0.2 * lb * tb - 0.05 * lb * lb * nb;
    par_vec p5 = 0.2 * lb * tb;
    par_vec q = c - p1 - e - g - p5;
    double r = min_dot_angle(ta, tb, e);
    double rq = min_dot_angle(ta, tb, q), rg = min_dot_angle(ta, tb, g);
    if (rq > r)
        r = rq;
    if (rg > r)
        r = rg;
    return r;
}

// Returns the step's turn divided by the allowed angle, so complete_step accepts a value up to 1
// and shortens by the excess.
double FUNC_2V::judge_step(STEP &s) {
    FVAL_2V const &A = *s.A(), &B = *s.B();
    par_pos const a = A.uv(), b = B.uv();
    // The chord jumps across a period. Returning exactly 2 keeps complete_step from adopting that
    // chord as its new target.
    if ((periodic_in_u() && fabs(b.u - a.u) > 0.5) || (periodic_in_v() && fabs(b.v - a.v) > 0.5))
        return 2.0;
    double alpha = exploration_control_angle();
    par_vec ta(s.A_tangent()), tb(s.B_tangent());
    double theta = D3_acos(ta % tb);
    if (theta > alpha + resnor)
        return theta / alpha;
    double r = (s.A_curvature() != null && s.B_curvature() != null) ? FN2_curvature_polygon_turn(s)
                                                                     : FN2_control_polygon_turn(s);
    if (r < 0.0)
        return theta / alpha;
    if (r < theta)
        r = theta;
    if (r <= alpha + resnor)
        return r / alpha;
    // At least 2, so a step whose middle cannot be checked is shortened from its planned target.
    double worst = r / alpha > 2.0 ? r / alpha : 2.0;
    FVAL_2V &e = fval(interpolate(0.5, a, b), NULL_REF);
    if (is_null_ref(e))
        return worst;
    FVAL_2V &m = s.step_nearpoint(e);
    if (is_null_ref(m))
        return worst;
    // Copied because later searches reuse the function's values, while both half steps need this
    // point.
    std::unique_ptr<FVAL_2V> mid(m.copy());
    par_vec t(s.tangent() ? mid->conic_axisdir(s.A_tangent()) : mid->tangent());
    // The sense of the middle tangent is chosen by the chord, so the angles below hold for either
    // marching direction.
    if (t % (b - a) < 0.0)
        t = -t;
    double d1 = ta % t, d2 = t % tb;
    double phi = D3_acos(d1 < d2 ? d1 : d2);
    if (phi <= alpha + resnor) {
        // The polygon may look worse than the curve is; with a good middle point, the worse of the
        // two halves decides.
        STEP h1(A, *mid, s.direction());
        STEP h2(*mid, B, s.direction());
        double r1 = FN2_control_polygon_turn(h1), r2 = FN2_control_polygon_turn(h2);
        return (r1 > r2 ? r1 : r2) / alpha;
    }
    return (phi > r ? phi : r) / alpha;
}

double FUNC_2V::steplength(STEP &s, int &curvature_bound) {
    double wu = 0.5, wv = 0.5;
    if (current_region() != nullptr) {
        par_box box = current_region()->pbox();
        interval ur = box.u_range(), vr = box.v_range();
        if (ur.bounded() && ur.end_pt() - ur.start_pt() < wu)
            wu = ur.end_pt() - ur.start_pt();
        if (vr.bounded() && vr.end_pt() - vr.start_pt() < wv)
            wv = vr.end_pt() - vr.start_pt();
    }
    par_dir const &t = s.A_tangent();
    double mu = fabs(t.u) * wu, mv = fabs(t.v) * wv;
    double M = mu > mv ? mu : mv;
    FVAL_2V const &A = *s.A();
    double L1 = M;
    if (s.tangent())
        L1 = 0.25 * M;
    else {
        double fu = A.fu(), fv = A.fv();
        // Half the rate at which the squared gradient changes along t. When it falls, L1 is twice
        // the distance at which the gradient would vanish if its length shrank linearly: gradient
        // (1, 0), fuv = -8 and t = (0, 1) give 0.25.
        double q = (fu * A.fuu() + fv * A.fuv()) * t.u + (fu * A.fuv() + fv * A.fvv()) * t.v;
        if (q < -resnor)
            L1 = -2.0 * (fu * fu + fv * fv) / q;
    }
    // Stays above M when no curvature is known, so it does not limit the length.
    double L2 = 2.0 * M;
    double k = s.A_curvature();
    if (k != null && fabs(k) > resnor)
        L2 = sin_control_angle() / fabs(k);
    double len = M;
    if (L2 < len)
        len = L2;
    if (L1 < len)
        len = L1;
    // Written into the step's angular_control_, where it sends complete_step to the turn-limited
    // search. It is set before the 0.05 cap, which is no curvature limit.
    curvature_bound = fabs(len - L2) <= resabs ? 1 : 0;
    if (s.tangent() && len > 0.05)
        len = 0.05;
    return len;
}
