#include "kernel/kerngeom/surface/cone.h"

#include <math.h>

#include <string>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

restore_su_def cone_restore_def(2, "cone", restore_cone);

// The foot iteration on an elliptical cone normally settles in a handful of passes; this
// bounds it where it does not.
constexpr int FOOT_PASSES = 100;

// The parameterisation's constants.
struct cone_frame {
    position O;
    unit_vector A;
    vector M, N2;
    double s;   // effective sine
    double kl;  // effective cosine times the signed major length
};

cone_frame frame_of(cone const &c) {
    cone_frame f;
    f.O = c.base.centre;
    f.A = c.base.normal;
    f.M = c.base.major_axis;
    f.N2 = c.base.minor_axis();
    double s = c.sine_angle, k = c.cosine_angle, L = c.base.major_axis.len();
    if (k < 0.0) {
        s = -s;
        k = -k;
    }
    if (c.reverse_u) {
        s = -s;
        L = -L;
    }
    f.s = s;
    f.kl = k * L;
    return f;
}

vector d_of(cone_frame const &f, double v) { return cos(v) * f.M + sin(v) * f.N2; }
vector dd_of(cone_frame const &f, double v) { return -sin(v) * f.M + cos(v) * f.N2; }

// The k-th derivative of d: d, d', -d, -d', repeating.
vector d_deriv(cone_frame const &f, double v, int k) {
    vector r = (k % 2 == 0) ? d_of(f, v) : dd_of(f, v);
    return ((k / 2) % 2 == 1) ? -r : r;
}

vector radial(vector const &w, unit_vector const &A) { return w - (w % A) * A; }

double clamp_unit(double x) { return x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x; }

// The nearest point of an elliptical cone (the half-cone beyond its apex X) to p. Along the
// generator of direction D(v) the nearest point is X + h D / |D| with h = (p - X).D / |D| (the
// apex when h <= 0), at squared distance |p - X|^2 - h^2: so the nearest point is on the
// generator that makes h largest. h is searched over the whole turn: samples, then every
// maximum bracketed by a change of sign of h' refined by bisection and false position.
position elliptical_cone_foot(cone const &c, position const &p) {
    unit_vector const &A = c.base.normal;
    vector const M = c.base.major_axis, m = c.base.minor_axis();
    double L = M.len();
    double lift = L * c.cosine_angle / c.sine_angle;
    position X = c.base.centre - lift * A;
    vector q = p - X;
    double qa = (q % A) * lift, qm = q % M, qn = q % m;
    double mm = M % M, nn = m % m;
    // D = cos v M + sin v m + lift A, its derivative D' = -sin v M + cos v m (M, m, A orthogonal).
    auto h_of = [&](double v, double &dh) {
        double cv = cos(v), sv = sin(v);
        double qd = cv * qm + sv * qn + qa, qdd = cv * qn - sv * qm;
        double dd = cv * cv * mm + sv * sv * nn + lift * lift, ddd = sv * cv * (nn - mm);
        double len = sqrt(dd);
        dh = (qdd * dd - qd * ddd) / (dd * len);
        return qd / len;
    };
    int const n = 48;
    double vs[n + 1], hs[n + 1], ds[n + 1];
    double best_h = -1e300, best_v = 0.0;
    for (int i = 0; i <= n; ++i) {
        vs[i] = i == n ? TWO_PI : TWO_PI * i / n;
        hs[i] = i == n ? hs[0] : h_of(vs[i], ds[i]);
        if (i == n)
            ds[i] = ds[0];
        if (hs[i] > best_h) {
            best_h = hs[i];
            best_v = vs[i];
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!(ds[i] > 0.0 && ds[i + 1] < 0.0))
            continue;
        double lo = vs[i], hi = vs[i + 1], dlo = ds[i], dhi = ds[i + 1];
        for (int it = 0; it < 200 && hi - lo > 1e-15; ++it) {
            // False position, with halving when it lands too near an end.
            double v = lo + (hi - lo) * dlo / (dlo - dhi);
            double w = hi - lo;
            if (!(v > lo + 0.01 * w && v < hi - 0.01 * w))
                v = 0.5 * (lo + hi);
            double dv;
            h_of(v, dv);
            if (dv > 0.0) {
                lo = v;
                dlo = dv;
            } else if (dv < 0.0) {
                hi = v;
                dhi = dv;
            } else {
                lo = hi = v;
            }
        }
        double v = 0.5 * (lo + hi), dv;
        double h = h_of(v, dv);
        if (h > best_h) {
            best_h = h;
            best_v = v;
        }
    }
    if (!(best_h > 0.0))
        return X;
    double cv = cos(best_v), sv = sin(best_v);
    vector D = cv * M + sv * m + lift * A;
    return X + (best_h / D.len()) * D;
}

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

template <class V>
void trace_value(V const &v) {
    v.debug(debug_file_ptr);
}

// One end of a coordinate's range: a value, or none when it grows without bound.
struct side {
    double value;
    bool bounded;
};

// The part of a u interval on one side of the apex parameter, by its stored ends (when an end
// is missing the piece is unbounded that way).
struct u_piece {
    double lo, hi;
    bool has_lo, has_hi;
};

}  // namespace

cone::cone() : base(), sine_angle(0.0), cosine_angle(0.0), reverse_u(0) {}

cone::cone(ellipse const &base_ellipse, double sine, double cosine)
    : base(base_ellipse), sine_angle(sine), cosine_angle(cosine), reverse_u(0) {}

cone::cone(position const &centre, unit_vector const &normal, vector const &major_axis, double ratio, double sine,
           double cosine)
    : base(centre, normal, major_axis, ratio, 0.0), sine_angle(sine), cosine_angle(cosine), reverse_u(0) {}

// Member by member.
cone::cone(cone const &) = default;
cone &cone::operator=(cone const &) = default;

cone::~cone() = default;

surface *cone::make_copy() const { return new cone(*this); }

bool cone::operator==(surface const &other) const {
    if (other.type() != 2)
        return false;
    cone const &c = static_cast<cone const &>(other);
    curve const &mine = base, &theirs = c.base;
    return mine == theirs && sine_angle == c.sine_angle && cosine_angle == c.cosine_angle &&
           reverse_u == c.reverse_u;
}

surface &cone::operator*=(transf const &t) {
    base *= t;
    if (!is_null_ref(t) && t.reflect()) {
        sine_angle = -sine_angle;
        reverse_u = !reverse_u;
    }
    return *this;
}

surface &cone::negate() {
    sine_angle = -sine_angle;
    cosine_angle = -cosine_angle;
    return *this;
}

int cone::undef() const { return sine_angle == 0.0 && cosine_angle == 0.0; }

box cone::bound(box const &b, transf const &t) const {
    cone c = *this * t;
    par_box r = c.param_range(b);
    return c.bound(r, NULL_REF) & b;
}

// Coordinate i is O_i + D_i(v) + u (s D_i(v) + H_i): for one sheet (1 + s u of one sign) its
// extremes over v are at the extremes of D_i, and then linear in u. A u range crossing the
// apex is bounded sheet by sheet.
box cone::bound(par_box const &r, transf const &t) const {
    if (is_null_ref(r))
        return box();
    cone c = *this * t;
    cone_frame f = frame_of(c);
    vector H = f.kl * f.A;

    interval ur = r.u_range(), vr = r.v_range();
    double v_lo = -PI, v_hi = PI;
    if (vr.finite() && vr.length() < TWO_PI) {
        v_lo = vr.start_pt();
        v_hi = vr.end_pt();
    }
    u_piece whole = {ur.start_pt(), ur.end_pt(), ur.bounded_below(), ur.bounded_above()};
    u_piece pieces[2];
    int npieces = 0;
    if (!c.cylinder()) {
        double apex = -1.0 / f.s;
        bool below = !whole.has_lo || whole.lo < apex;
        bool above = !whole.has_hi || whole.hi > apex;
        if (below && above) {
            pieces[npieces++] = {whole.lo, apex, whole.has_lo, true};
            pieces[npieces++] = {apex, whole.hi, true, whole.has_hi};
        }
    }
    if (npieces == 0)
        pieces[npieces++] = whole;

    interval axes[3];
    for (int i = 0; i < 3; ++i) {
        double Mi = f.M.component(i), Ni = f.N2.component(i), Oi = f.O.coordinate(i);
        double amp = sqrt(Mi * Mi + Ni * Ni);
        double d_lo = Mi * cos(v_lo) + Ni * sin(v_lo);
        double d_hi = Mi * cos(v_hi) + Ni * sin(v_hi);
        double phi = (fabs(Mi) < resnor && fabs(Ni) < resnor) ? v_lo : atan2(Ni, Mi);
        while (phi >= v_hi)
            phi -= TWO_PI;
        while (phi < v_lo)
            phi += TWO_PI;
        double psi = phi - PI;
        if (psi < v_lo)
            psi += TWO_PI;
        double d_max = phi > v_hi ? (d_lo > d_hi ? d_lo : d_hi) : amp;
        double d_min = psi > v_hi ? (d_lo < d_hi ? d_lo : d_hi) : -amp;

        side hi = {0.0, true}, lo = {0.0, true};
        bool first = true;
        for (int k = 0; k < npieces; ++k) {
            u_piece const &p = pieces[k];
            // On the sheet where 1 + s u < 0 the extremes of D_i exchange roles.
            double probe = p.has_lo && p.has_hi ? 0.5 * (p.lo + p.hi) : p.has_lo ? p.lo + 1.0 : p.hi - 1.0;
            bool flipped = 1.0 + f.s * probe < 0.0;
            for (int pass = 0; pass < 2; ++pass) {
                bool want_high = pass == 0;
                double m = (want_high != flipped) ? d_max : d_min;
                double slope = m * f.s + H.component(i);
                // The end of u the extreme lies at.
                bool at_hi = want_high ? slope > 0.0 : slope < 0.0;
                side e;
                if (slope == 0.0)
                    e = {m, true};
                else if (at_hi)
                    e = p.has_hi ? side{slope * p.hi + m, true} : side{0.0, false};
                else
                    e = p.has_lo ? side{slope * p.lo + m, true} : side{0.0, false};
                side &acc = want_high ? hi : lo;
                if (first || (acc.bounded && (!e.bounded || (want_high ? e.value > acc.value : e.value < acc.value))))
                    acc = e;
            }
            first = false;
        }
        if (hi.bounded && lo.bounded)
            axes[i] = interval(Oi + lo.value, Oi + hi.value);
        else if (lo.bounded)
            axes[i] = interval(finite_below_interval, Oi + lo.value, NULL_REF);
        else if (hi.bounded)
            axes[i] = interval(finite_above_interval, NULL_REF, Oi + hi.value);
        else
            axes[i] = unbounded_interval();
    }
    return box(axes[0], axes[1], axes[2]);
}

surf_normcone cone::normal_cone(par_box const &r, int, transf const &t) const {
    unit_vector const &A = base.normal;
    double rho = base.radius_ratio;
    interval vr = is_null_ref(r) ? unbounded_interval() : r.v_range();
    double v_lo = vr.start_pt(), v_hi = vr.end_pt();
    double h = vr.finite() ? (v_hi - v_lo) / 2.0 : PI;
    unit_vector axis;
    double angle;
    if (h >= HALF_PI - resnor) {
        if (cylinder()) {
            axis = A;
            angle = HALF_PI;
        } else {
            axis = sine_angle >= 0.0 ? -A : A;
            // The steepest generator lies at the end of the shorter axis of the base.
            double short_ratio = fabs(rho) < 1.0 ? fabs(rho) : 1.0;
            angle = atan2(fabs(cosine_angle), fabs(short_ratio * sine_angle));
        }
    } else if (circular()) {
        double m = (v_lo + v_hi) / 2.0;
        unit_vector Mh = normalise(base.major_axis);
        vector e = cos(m) * Mh + sin(m) * (A * Mh);
        if (cylinder()) {
            axis = normalise(e);
            if (hollow())
                axis = -axis;
            angle = h;
        } else {
            axis = normalise(cosine_angle * cos(h) * e - sine_angle * A);
            angle = asin(clamp_unit(fabs(cosine_angle) * sin(h)));
        }
    } else {
        unit_vector n_lo = eval_normal(par_pos(0.0, v_lo));
        unit_vector n_hi = eval_normal(par_pos(0.0, v_hi));
        axis = normalise(n_lo + n_hi);
        double c = n_lo % axis;
        if (!cylinder()) {
            double lo = v_lo, hi = v_hi;
            while (lo < -PI) {
                lo += TWO_PI;
                hi += TWO_PI;
            }
            while (lo >= PI) {
                lo -= TWO_PI;
                hi -= TWO_PI;
            }
            // The normal leans furthest from the axis at the ends of the base's axes.
            double const ends[] = {-PI, -HALF_PI, 0.0, HALF_PI, PI};
            for (double w : ends)
                if (lo < w && w < hi) {
                    double cw = eval_normal(par_pos(0.0, w)) % axis;
                    if (cw < c)
                        c = cw;
                }
        }
        angle = acos(clamp_unit(c));
    }
    unit_vector moved = is_null_ref(t) ? axis : axis * t;
    return surf_normcone(moved, angle, surface_vardir_v, 0, 0);
}

unit_vector cone::point_normal(position const &p, par_pos const &) const {
    unit_vector const &A = base.normal;
    if (circular()) {
        vector w = radial(p - base.centre, A);
        if (cylinder()) {
            unit_vector n = normalise(w);
            return hollow() ? -n : n;
        }
        double lw = w.len();
        if (lw < resabs)
            return null_unitvec;
        return normalise_about_unit(cosine_angle * (w / lw) - sine_angle * A);
    }
    // A negative ratio runs the base the other way round: its tangent turns, not the side the
    // normal lies on, which the sign of the cosine alone decides.
    unit_vector T = base.point_direction(p);
    if (base.radius_ratio < 0.0)
        T = -T;
    double L = base.major_axis.len();
    vector G = (sine_angle / L) * (base.centre - p) - cosine_angle * A;
    vector n = G * T;
    if (n.len() < resabs)
        return null_unitvec;
    return normalise(n);
}

unit_vector cone::point_outdir(position const &p, par_pos const &guess) const {
    unit_vector n = point_normal(p, guess);
    if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0)
        return sine_angle >= 0.0 ? -base.normal : base.normal;
    return n;
}

void cone::point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                           par_pos const &) const {
    surface_evaluator_poll();
    double L = base.major_axis.len();
    unit_vector d1 = normalise(sine_angle * (p - base.centre) + (L * cosine_angle) * base.normal);
    unit_vector n = point_normal(p);
    unit_vector d2 = normalise(n * d1);
    vector k = base.point_curvature(p);
    unit_vector T = base.point_direction(p);
    double c = T % d2;
    if (!is_null_ref(dir1))
        dir1 = d1;
    if (!is_null_ref(cur1))
        cur1 = 0.0;
    if (!is_null_ref(dir2))
        dir2 = d2;
    if (!is_null_ref(cur2))
        cur2 = c == 0.0 ? HUGE_VAL : -(k % n) / (c * c);
}

void cone::point_perp(position const &p, position &foot, unit_vector &normal_out, surf_princurv &curv,
                      par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    bool trace = tracing(35);
    if (trace) {
        obri_fprintf(debug_file_ptr, "Foot of perp from (");
        trace_value(p);
        obri_fprintf(debug_file_ptr, ") to ");
        debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
        if (is_null_ref(guess)) {
            obri_fprintf(debug_file_ptr, "\tno initial guess\n");
        } else {
            obri_fprintf(debug_file_ptr, "\tinitial param ");
            trace_value(guess);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    unit_vector const &A = base.normal;
    position const &O = base.centre;
    position F = p;
    unit_vector N = null_unitvec;
    if (cylinder()) {
        ellipse level(O + ((p - O) % A) * A, A, base.major_axis, base.radius_ratio, 0.0);
        level.point_perp(p, F);
        N = point_normal(F);
        if (trace) {
            obri_fprintf(debug_file_ptr, "\tfoot (");
            trace_value(F);
            obri_fprintf(debug_file_ptr, "), normal (");
            trace_value(N);
            obri_fprintf(debug_file_ptr, ")\n");
        }
    } else if (!circular()) {
        // The iteration below stops at any stationary point on a plane of symmetry: search for
        // the nearest generator instead.
        F = elliptical_cone_foot(*this, p);
        N = point_normal(F);
        if (trace) {
            obri_fprintf(debug_file_ptr, "\tfoot (");
            trace_value(F);
            obri_fprintf(debug_file_ptr, "), normal (");
            trace_value(N);
            obri_fprintf(debug_file_ptr, ")\n");
        }
    } else {
        double L = base.major_axis.len();
        position X = O - (L * cosine_angle / sine_angle) * A;
        // Each pass projects onto a generator; the last pass returns that projection.
        for (int pass = 0;; ++pass) {
            position Q = base.eval_position(base.param(F));
            unit_vector g = normalise(sine_angle * (Q - O) + (L * cosine_angle) * A);
            double a = (F - Q) % g, b = (X - Q) % g;
            if ((b < 0.0 && a <= b) || (b > 0.0 && a >= b))
                F = X;
            else
                F = Q + a * g;
            N = point_normal(F);
            if (trace) {
                obri_fprintf(debug_file_ptr, "\tfoot (");
                trace_value(F);
                obri_fprintf(debug_file_ptr, "), normal (");
                trace_value(N);
                obri_fprintf(debug_file_ptr, ")\n");
            }
            if (circular() || pass + 1 >= FOOT_PASSES)
                break;
            vector e = N * ((p - F) * N);
            if (e.len() < resabs)
                break;
            double dist = (p - F) % N;
            double k = point_cross(F, normalise(e * N), NULL_REF);
            // An infinite curvature gives no step to take.
            if (!std::isfinite(k))
                break;
            double fk = dist * k + 1.0;
            if (trace) {
                obri_fprintf(debug_file_ptr, "\t\tError vector ");
                trace_value(e);
                obri_fprintf(debug_file_ptr, "\n\t\tdistance ");
                debug_real(dist, debug_file_ptr);
                obri_fprintf(debug_file_ptr, ", surf curvature ");
                debug_real(k, debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
            if (fabs(fk) >= 1.0)
                e = e / fk;
            else if (fk < 0.0)
                e = -e;
            F = F + e - (0.5 * (e % e) * k) * N;
        }
    }
    if (!is_null_ref(foot))
        foot = F;
    if (!is_null_ref(normal_out))
        normal_out = N;
    if (!is_null_ref(curv))
        curv = point_prin_curv(F);
    if (!is_null_ref(param_out))
        param_out = param(F, NULL_REF);
}

par_pos cone::param(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    unit_vector const &A = base.normal;
    double L = base.major_axis.len();
    unit_vector Mh = normalise(base.major_axis);
    vector B = A * Mh;
    vector w = p - base.centre;
    double x = w % Mh, y = (w % B) / base.radius_ratio, z = w % A;
    double r = sqrt(x * x + y * y);
    double v;
    if (r >= resabs)
        v = atan2(y, x);
    else
        v = is_null_ref(guess) ? -PI : guess.v;
    double t = z * cosine_angle - (L - r) * sine_angle;
    if (hollow() != reverse_u)
        t = -t;
    return par_pos(t / L, v);
}

par_vec cone::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    vector first[2];
    eval(uv, NULL_REF, first, nullptr);
    vector const &Pu = first[0], &Pv = first[1];
    double G = Pv % Pv;
    if (G != 0.0) {
        double E = Pu % Pu, F = Pu % Pv;
        double a = dir % Pu, b = dir % Pv;
        double D = E * G - F * F;
        return par_vec((G * a - F * b) / D, (E * b - F * a) / D);
    }
    double du = 1.0 / Pu.len();
    if ((dir % base.normal > 0.0) == (reverse_u != 0))
        du = -du;
    return par_vec(du, 0.0);
}

void cone::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    cone_frame f = frame_of(*this);
    double g = 1.0 + f.s * uv.u;
    vector d = d_of(f, uv.v), dd = dd_of(f, uv.v);
    if (!is_null_ref(pos))
        pos = f.O + g * d + (f.kl * uv.u) * f.A;
    if (first) {
        first[0] = f.s * d + f.kl * f.A;
        first[1] = g * dd;
    }
    if (second) {
        second[0] = null_vector;
        second[1] = f.s * dd;
        second[2] = -g * d;
    }
}

unit_vector cone::eval_outdir(par_pos const &uv) const {
    surface_evaluator_poll();
    unit_vector n = eval_normal(uv);
    if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0)
        return sine_angle >= 0.0 ? -base.normal : base.normal;
    return n;
}

void cone::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                          double &cur2) const {
    surface_evaluator_poll();
    point_prin_curv(eval_position(uv), dir1, cur1, dir2, cur2, uv);
}

int cone::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) const {
    cone_frame f = frame_of(*this);
    double g = 1.0 + f.s * uv.u;
    if (!is_null_ref(pos))
        pos = f.O + g * d_of(f, uv.v) + (f.kl * uv.u) * f.A;
    if (nd <= 0)
        return 0;
    if (derivs && derivs[0]) {
        derivs[0][0] = f.s * d_of(f, uv.v) + f.kl * f.A;
        derivs[0][1] = g * dd_of(f, uv.v);
    }
    if (nd == 1)
        return 1;
    if (derivs)
        for (int i = 2; i <= nd; ++i) {
            vector *row = derivs[i - 1];
            if (!row)
                continue;
            for (int j = 0; j <= i - 2; ++j)
                row[j] = null_vector;
            row[i - 1] = f.s * d_deriv(f, uv.v, i - 1);
            row[i] = g * d_deriv(f, uv.v, i);
        }
    return nd;
}

int cone::accurate_derivs(par_box const &) const { return 9999; }

int cone::periodic_v() const { return 1; }
int cone::closed_v() const { return 1; }
double cone::param_period_v() const { return TWO_PI; }

par_box cone::param_range(box const &b) const { return par_box(param_range_u(b), param_range_v(b)); }

interval cone::param_range_u(box const &b) const {
    interval const sub = subset_range.u_range();
    double s = sine_angle, k = cosine_angle;
    if (k < 0.0) {
        s = -s;
        k = -k;
    }
    double L = base.major_axis.len();
    bool natural_below = expanding() == (reverse_u != 0);  // the surface lies at u <= apex
    double a = cylinder() ? 0.0 : -1.0 / s;
    if (reverse_u)
        a = -a;
    auto natural = [&]() {
        if (cylinder())
            return sub;
        interval half = natural_below ? interval(finite_above_interval, NULL_REF, a)
                                      : interval(finite_below_interval, a, NULL_REF);
        return half & sub;
    };
    if (is_null_ref(b))
        return natural();
    unit_vector const &A = base.normal;
    position const &O = base.centre;
    if (!cylinder() && fabs(s) >= k) {
        unit_vector Mh = normalise(base.major_axis);
        unit_vector Bh = normalise(A * Mh);
        interval xs = (b % Mh) - (O % static_cast<vector const &>(Mh));
        interval ys = (b % Bh) - (O % static_cast<vector const &>(Bh));
        // A box without bounds across the axis reaches every radius.
        if (!xs.finite() || !ys.finite())
            return natural();
        double X = fmax(fabs(xs.start_pt()), fabs(xs.end_pt()));
        double Y = fmax(fabs(ys.start_pt()), fabs(ys.end_pt()));
        // The radius of the base's shape through the farthest corner: the larger of the
        // quick figure and the exact one, which is the larger when the ratio exceeds 1.
        double rho = fabs(base.radius_ratio);
        double R = fmax(sqrt(X * X + Y * Y) / rho, sqrt(X * X + (Y / rho) * (Y / rho)));
        double e0 = -1.0 / s, e1 = (R - L) / (s * L);
        if (reverse_u) {
            e0 = -e0;
            e1 = -e1;
        }
        return interval(e0, e1) & sub;
    }
    interval h = ((b % A) - (O % static_cast<vector const &>(A))) / (L * k);
    if (reverse_u)
        h = -h;
    if (cylinder())
        return h & sub;
    double tol = fabs(a * resabs / (L * base.radius_ratio));
    if (natural_below) {
        if (h.bounded_above() && h.end_pt() + tol <= a)
            return h & sub;
        if (!h.bounded_below() || h.start_pt() <= a)
            return (h & interval(finite_above_interval, NULL_REF, a)) & sub;
        return sub;
    }
    if (h.bounded_below() && h.start_pt() - tol >= a)
        return h & sub;
    if (!h.bounded_above() || h.end_pt() >= a)
        return (h & interval(finite_below_interval, a, NULL_REF)) & sub;
    return sub;
}

interval cone::param_range_v(box const &) const {
    if (subsetted_v())
        return subset_range.v_range();
    return interval(-PI, PI);
}

int cone::singular_u(double u) const {
    if (cylinder())
        return 0;
    double apex = (hollow() == reverse_u) ? -1.0 / sine_angle : 1.0 / sine_angle;
    return u == apex;
}

// A negative ratio turns Pv, and Pu x Pv with it.
int cone::left_handed_uv() const { return (hollow() == reverse_u) != (base.radius_ratio < 0.0); }

curve *cone::u_param_line(double v) const {
    position P0(0.0, 0.0, 0.0);
    vector first[2];
    eval(par_pos(0.0, v), P0, first, nullptr);
    return new straight(P0, normalise(first[0]), first[0].len());
}

curve *cone::v_param_line(double u) const {
    position Q = eval_position(par_pos(u, 0.0));
    unit_vector const &A = base.normal;
    vector w = radial(Q - base.centre, A);
    if (w.len() < resabs)
        return nullptr;
    return new ellipse(base.centre + ((Q - base.centre) % A) * A, A, w, base.radius_ratio, 0.0);
}

int cone::test_point_tol(position const &p, double tol, par_pos const &, par_pos &) const {
    double t = tol > resabs ? tol : resabs;
    unit_vector const &A = base.normal;
    double const L2 = base.major_axis.len_sq();
    vector w = p - base.centre;
    if (circular() && cylinder()) {
        // |r - L| < t, r = sqrt(r2). Far outside (r > L + 2t, as (L + 2t)^2 <= 2 L^2 + 8 t^2) or
        // far inside (r < L / 2 with L > 4t) the squares decide it with room to spare.
        double const r2 = radial(w, A).len_sq();
        if (t <= 1e10 && L2 <= 1e100 &&
            (r2 > 1.01 * (2.0 * L2 + 8.0 * t * t) || (4.04 * r2 < L2 && L2 > 16.16 * t * t)))
            return 0;
        return fabs(sqrt(r2) - sqrt(L2)) < t;
    }
    double const L = sqrt(L2);
    double z = w % A;
    double s = L * cosine_angle + z * sine_angle;
    if (cosine_angle < 0.0)
        s = -s;
    if (s < -t)
        return 0;
    if (circular()) {
        // |r c - q| < t, q = L c + z s, decided by squares where |r c| is at least |q| + t or at
        // most |q| - t with |q| >= 2t, each with 1 % to spare (so that t^2 keeps the squares far
        // above underflow). In an orthonormal frame (the major axis square to the axis) r^2 is
        // |w|^2 - z^2 within e below, far more than rounding gives; sizes kept far from
        // overflow.
        double const MA = base.major_axis % A, AA = A.len_sq();
        if (L2 <= 1e100 && t <= 1e10 && fabs(w.x()) <= 1e50 && fabs(w.y()) <= 1e50 && fabs(w.z()) <= 1e50 &&
            MA * MA <= 1e-24 * L2 && fabs(AA - 1.0) <= 1e-12) {
            double const ww = w.len_sq(), c2 = cosine_angle * cosine_angle;
            double const q = L * cosine_angle + z * sine_angle, aq = fabs(q);
            double const e = 1e-9 * ww;
            double const r2 = ww - z * z;
            double const far = aq + t, near = aq - t;
            if ((r2 - e) * c2 > 1.01 * far * far || (near >= t && (r2 + e) * c2 * 1.01 < near * near))
                return 0;
        }
    }
    unit_vector Mh = normalise(base.major_axis);
    vector B = A * Mh;
    double x = w % Mh, y = (w % B) / base.radius_ratio;
    double r = sqrt(x * x + y * y);
    return fabs(r * cosine_angle - (L * cosine_angle + z * sine_angle)) < t;
}

int cone::type() const { return 2; }
char const *cone::type_name() const { return "cone"; }

void cone::save() const {
    if (save_version_number >= 103) {
        write_id("cone");
    } else {
        write_int(2);
        write_int(2);
    }
    save_data();
}

void cone::save_data() const {
    base.save_data();
    write_real(sine_angle);
    write_real(cosine_angle);
    if (save_version_number >= 103)
        write_logical(reverse_u, 200, "forward", "reversed");
    surface::save_data();
}

void cone::restore_data() {
    base.restore_data();
    sine_angle = read_real();
    cosine_angle = read_real();
    if (restore_version_number >= 103)
        reverse_u = read_logical("forward", "reversed");
    else
        reverse_u = 0;
    surface::restore_data();
}

void cone::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "cone:\n%sbase ", lead);
    std::string inner = std::string(lead) + "\t";
    base.debug(inner.c_str(), fp);
    obri_fprintf(fp, "\n%s", lead);
    debug_real(sine_angle, fp);
    obri_fprintf(fp, ", ");
    debug_real(cosine_angle, fp);
    if (reverse_u)
        obri_fprintf(fp, ", reversed u");
    debug_range(lead, fp);
}

cone cone::operator-() const { return negated_copy(*this); }

cone operator*(cone const &c, transf const &t) { return transformed_copy(c, t); }

// Files before 103 carry the type number twice: the registry read the first.
surface *restore_cone() {
    if (restore_version_number < 103)
        read_int();
    return restore_surface_kind<cone>();
}
