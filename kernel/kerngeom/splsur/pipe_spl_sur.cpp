#include "kernel/kerngeom/splsur/pipe_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def pipesur_def("pipesur", restore_pipe_spl_sur);

std::vector<char> tabbed(char const *leader) {
    size_t const n = strlen(leader);
    std::vector<char> inner(n + 2);
    memcpy(inner.data(), leader, n);
    inner[n] = '\t';
    inner[n + 1] = 0;
    return inner;
}

// The fitting tolerance of a new pipe: the option "pipe_tolerance_factor" when one exists
// (none is registered), else 5, times resfit.
double make_tolerance() {
    option_header *o = find_option("pipe_tolerance_factor");
    double const factor = o != nullptr ? o->value() : 5.0;
    return (1.0 + resnor) * factor * resfit;
}

// For U = W / len (len = U·W) and the first n derivatives W[0..n-1] of W: those of U.
void unit_rates(vector const &U, double len, vector const *W, int n, vector *out) {
    for (int i = 0; i < 3; ++i)
        out[i] = null_vector;
    if (n < 1 || len == 0.0)
        return;
    double const L1 = U % W[0];
    out[0] = (W[0] - L1 * U) / len;
    if (n < 2)
        return;
    double const L2 = U % W[1] + out[0] % W[0];
    out[1] = (W[1] - L2 * U - 2.0 * L1 * out[0]) / len;
    if (n < 3)
        return;
    double const L3 = U % W[2] + 2.0 * (out[0] % W[1]) + out[1] % W[0];
    out[2] = (W[2] - L3 * U - 3.0 * L2 * out[0] - 3.0 * L1 * out[1]) / len;
}

// Holds a surface while later steps may raise.
struct surface_owner {
    bs3_surface s;
    explicit surface_owner(bs3_surface x) : s(x) {}
    surface_owner(surface_owner const &) = delete;
    surface_owner &operator=(surface_owner const &) = delete;
    ~surface_owner() { bs3_surface_delete(s); }
};

}  // namespace

// ---- construction

pipe_spl_sur::pipe_spl_sur() : zero_data(nullptr) {}

pipe_spl_sur::pipe_spl_sur(double radius, curve const &spine, curve const &guide, interval const &u_range)
    : zero_data(nullptr) {
    rad_data = radius;
    spine_data = copy_curve(&spine);
    build(guide, u_range, make_tolerance());
    add_spine_discontinuities();
}

pipe_spl_sur::pipe_spl_sur(pipe_spl_sur const &other) : tube_spl_sur(other), zero_data(nullptr) {
    zero_data = copy_curve(other.zero_data);
}

pipe_spl_sur::~pipe_spl_sur() { delete zero_data; }

subtrans_object *pipe_spl_sur::copy() const { return new pipe_spl_sur(*this); }

bool pipe_spl_sur::build(curve const &guide, interval const &u_range, double tol) {
    if (spine_data == nullptr)
        return false;
    double err = 0.0;
    bs3_surface made = bs3_surface_make_pipe(fabs(rad_data), *spine_data, guide, u_range, tol, err);
    if (made == nullptr)
        return false;
    set_sur(made);
    fitol_data = err;
    // The exact frame takes its zero direction from the fit's own u = 0 line, so that exact
    // and approximate parameters agree.
    bs3_curve line = bs3_curve_v_param_line(sur_data, u_range.start_pt());
    std::unique_ptr<curve> zc(line != nullptr ? new intcurve(line, 0.0) : nullptr);
    delete zero_data;
    zero_data = zc.release();
    if (rad_data < 0.0) {
        // The library fits the positive sense; a negative radius runs u the other way, so the
        // approximation is fitted again from this pipe's exact evaluation.
        struct exact_source : bs3_surface_evaluator {
            pipe_spl_sur const &p;
            par_box range;
            exact_source(pipe_spl_sur const &x, par_box const &r) : p(x), range(r) {}
            void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
                vector d1[2], d2[3];
                vector *slots[2] = {d1, d2};
                p.evaluate(uv, P, slots, Puv != nullptr ? 2 : 1);
                Pu = d1[0];
                Pv = d1[1];
                if (Puv != nullptr)
                    *Puv = d2[1];
            }
            par_box param_range(box const &) const override { return range; }
        };
        exact_source const src(*this, bs3_surface_range(sur_data));
        double got = 0.0;
        bs3_surface again = bs3_surface_make_sur(src, NULL_REF, tol, got);
        if (again != nullptr) {
            set_sur(again);
            fitol_data = got;
        }
    }
    if (bs3_surface_periodic_u(sur_data))
        u_disc_info.set_periodic(bs3_surface_range_u(sur_data).length());
    return true;
}

void pipe_spl_sur::add_spine_discontinuities() {
    if (spine_data == nullptr)
        return;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *d = spine_data->discontinuities(n, order);
        for (int i = 0; d != nullptr && i < n; ++i)
            v_disc_info.add_discontinuity(d[i], order);
    }
}

// ---- identity, equality

int pipe_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int pipe_spl_sur::type() const { return id(); }
char const *pipe_spl_sur::type_name() const { return "pipesur"; }

namespace {
bool same_curve(curve const *a, curve const *b) {
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}
}  // namespace

int pipe_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    pipe_spl_sur const *p = dynamic_cast<pipe_spl_sur const *>(&other);
    if (p == nullptr || rad_data != p->rad_data)
        return 0;
    if (!same_curve(spine_data, p->spine_data) || !same_curve(zero_data, p->zero_data))
        return 0;
    if ((sur_data == nullptr) != (p->sur_data == nullptr))
        return 0;
    return sur_data == nullptr || bs3_surface_range_u(sur_data) == bs3_surface_range_u(p->sur_data);
}

// ---- persistence

void pipe_spl_sur::save_data() const {
    if (save_version_number <= 102) {
        sys_warning(OLD_PIPE_SPLSUR);
        spl_sur::save_data();
        return;
    }
    write_real(rad_data);
    write_newline(0);
    // An intcurve spine is written limited to the v range; a copy, so that the save leaves the
    // model as it was.
    if (spine_data != nullptr && dynamic_cast<intcurve const *>(spine_data) != nullptr && sur_data != nullptr &&
        !bs3_surface_periodic_v(sur_data)) {
        std::unique_ptr<curve> limited(copy_curve(spine_data));
        limited->limit(bs3_surface_range_v(sur_data));
        save_curve(limited.get());
    } else {
        save_curve(spine_data);
    }
    write_newline(0);
    save_curve(zero_data);
    write_newline(0);
    write_interval(sur_data != nullptr ? bs3_surface_range_u(sur_data) : interval(0.0, 0.0));
    if (save_version_number >= 300) {
        u_disc_info.save();
        v_disc_info.save();
    }
}

void pipe_spl_sur::restore_data() {
    rad_data = read_real();
    delete spine_data;
    spine_data = nullptr;
    spine_data = restore_curve();
    interval kept;
    bool limited = false;
    if (spine_data != nullptr && dynamic_cast<intcurve const *>(spine_data) != nullptr && spine_data->subsetted()) {
        kept = spine_data->subset_range_of();
        limited = true;
        spine_data->unlimit();
    }
    delete zero_data;
    zero_data = nullptr;
    zero_data = restore_curve();
    interval const u_range = read_interval();
    set_sur(nullptr);
    fitol_data = 0.0;
    if (spine_data != nullptr && zero_data != nullptr) {
        std::unique_ptr<curve> guide(copy_curve(zero_data));
        // A restored pipe is refitted at exactly 5 × resfit.
        build(*guide, u_range, 5.0 * resfit);
    }
    if (limited && sur_data != nullptr) {
        bs3_surface below = bs3_surface_split_v(sur_data, kept.start_pt());
        bs3_surface_delete(below);
        if (sur_data != nullptr) {
            bs3_surface rest = sur_data;
            bs3_surface lower = bs3_surface_split_v(rest, kept.end_pt());
            // lower is the part below the end: keep it, drop the part above.
            bs3_surface_delete(rest);
            sur_data = lower;
        }
    }
    u_disc_info.reset();
    v_disc_info.reset();
    u_disc_info.set_periodic(0.0);
    v_disc_info.set_periodic(0.0);
    if (sur_data != nullptr && bs3_surface_periodic_u(sur_data))
        u_disc_info.set_periodic(bs3_surface_range_u(sur_data).length());
    if (restore_version_number >= 300) {
        u_disc_info.restore();
        v_disc_info.restore();
    }
    add_spine_discontinuities();
}

subtype_object *restore_pipe_spl_sur() { return restore_subtype_kind([] { return new pipe_spl_sur; }); }

// ---- debug

void pipe_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "pipe\n%s", lead);
    debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%szero u curve: ", lead);
    if (zero_data == nullptr) {
        obri_fprintf(fp, "NULL curve");
    } else if (brief) {
        obri_fprintf(fp, "%s", zero_data->type_name());
    } else {
        std::vector<char> const inner = tabbed(lead);
        zero_data->debug(inner.data(), fp);
    }
}

// ---- transforms, shifts, splits, joins

void pipe_spl_sur::operator*=(transf const &t) {
    tube_spl_sur::operator*=(t);
    if (zero_data != nullptr)
        *zero_data *= t;
}

void pipe_spl_sur::shift_v(double d) {
    spl_sur::shift_v(d);
    if (spine_data != nullptr) {
        interval const r = spine_data->param_range();
        spine_data->unlimit();
        if (r.finite())
            spine_data->limit(r + d);
    }
}

void pipe_spl_sur::append_v(spl_sur &other) {
    pipe_spl_sur const *p = dynamic_cast<pipe_spl_sur const *>(&other);
    interval const theirs = p != nullptr && p->spine_data != nullptr ? p->spine_data->param_range() : interval();
    spl_sur::append_v(other);
    if (spine_data != nullptr && p != nullptr)
        spine_data->limit(spine_data->param_range() | theirs);
}

void pipe_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    if (sur_data == nullptr)
        return;
    interval const ur = bs3_surface_range_u(sur_data);
    double const vs = bs3_surface_range_v(sur_data).start_pt();
    double const su = bs3_surface_invert(eval_position(par_pos(u, vs)), sur_data, par_pos(u, vs)).u;
    std::unique_ptr<pipe_spl_sur> made(new pipe_spl_sur);
    if (!split_spl_sur_u(su, made.get(), pieces))
        return;
    pipe_spl_sur *upper = made.release();
    upper->rad_data = rad_data;
    upper->spine_data = copy_curve(spine_data);
    upper->zero_data = copy_curve(zero_data);
    upper->fitol_data = fitol_data;
    if (bs3_surface_periodic_u(sur_data)) {
        bs3_surface_shift_u(u - su, sur_data);
        bs3_surface_shift_u(u - su, upper->sur_data);
    } else {
        bs3_surface_reparam_u(ur.start_pt(), u, sur_data);
        bs3_surface_reparam_u(u, ur.end_pt(), upper->sur_data);
    }
}

void pipe_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    if (sur_data == nullptr)
        return;
    interval const vr = bs3_surface_range_v(sur_data);
    double const um = bs3_surface_range_u(sur_data).mid_pt();
    double const sv = bs3_surface_invert(eval_position(par_pos(um, v)), sur_data, par_pos(um, v)).v;
    std::unique_ptr<pipe_spl_sur> made(new pipe_spl_sur);
    if (!split_spl_sur_v(sv, made.get(), pieces))
        return;
    pipe_spl_sur *upper = made.release();
    upper->rad_data = rad_data;
    upper->spine_data = copy_curve(spine_data);
    upper->zero_data = copy_curve(zero_data);
    upper->fitol_data = fitol_data;
    if (spine_data != nullptr) {
        spine_data->limit(interval(vr.start_pt(), v));
        upper->spine_data->limit(interval(v, vr.end_pt()));
    }
    if (bs3_surface_periodic_v(sur_data)) {
        bs3_surface_shift_v(v - sv, sur_data);
        bs3_surface_shift_v(v - sv, upper->sur_data);
    } else {
        bs3_surface_reparam_v(vr.start_pt(), v, sur_data);
        bs3_surface_reparam_v(v, vr.end_pt(), upper->sur_data);
    }
}

// ---- evaluation

int pipe_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                           evaluate_surface_quadrant q) const {
    return evaluate_iter(uv, nullptr, P, derivs, nd, q);
}

int pipe_spl_sur::evaluate_iter(par_pos const &uv, surface_evaldata *, position &P, vector **derivs, int nd,
                                evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    int const n = nd < 0 ? 0 : nd > 3 ? 3 : nd;
    if (spine_data == nullptr || zero_data == nullptr)
        return 0;
    double const v = uv.v;
    bool below = q == evaluate_surface_below_below || q == evaluate_surface_above_below;
    if (q == evaluate_surface_unknown && sur_data != nullptr && v > bs3_surface_range_v(sur_data).mid_pt())
        below = true;
    evaluate_curve_side const side = below ? evaluate_curve_below : evaluate_curve_above;
    position S, Z;
    vector Sd[4], Zd[3];
    vector *sslots[4] = {&Sd[0], &Sd[1], &Sd[2], &Sd[3]};
    vector *zslots[3] = {&Zd[0], &Zd[1], &Zd[2]};
    for (int i = 0; i < 4; ++i)
        Sd[i] = null_vector;
    for (int i = 0; i < 3; ++i)
        Zd[i] = null_vector;
    spine_data->evaluate(v, S, sslots, n + 1, side);
    zero_data->evaluate(v, Z, zslots, n, side);

    double const L = Sd[0].len();
    vector const D0 = Z - S;
    vector T = L > 0.0 ? Sd[0] / L : null_vector;
    vector const M0 = D0 - (D0 % T) * T;
    double const Mlen = M0.len();
    if (!(L > 0.0) || !(Mlen > resabs)) {
        // No frame: the zero-u curve meets the spine, or the spine stops.
        if (sur_data == nullptr)
            return 0;
        return bs3_surface_evaluate(uv, sur_data, P, derivs, n, 0, below ? -1 : 1);
    }
    vector Td[3];
    unit_rates(T, L, &Sd[1], n, Td);
    vector Dd[3];
    for (int k = 0; k < 3; ++k)
        Dd[k] = Zd[k] - Sd[k];
    // c = D·T and its derivatives; then M = D − cT.
    double const c0 = D0 % T;
    double c[3] = {0, 0, 0};
    c[0] = Dd[0] % T + D0 % Td[0];
    c[1] = Dd[1] % T + 2.0 * (Dd[0] % Td[0]) + D0 % Td[1];
    c[2] = Dd[2] % T + 3.0 * (Dd[1] % Td[0]) + 3.0 * (Dd[0] % Td[1]) + D0 % Td[2];
    vector Md[3];
    Md[0] = Dd[0] - (c[0] * T + c0 * Td[0]);
    Md[1] = Dd[1] - (c[1] * T + 2.0 * c[0] * Td[0] + c0 * Td[1]);
    Md[2] = Dd[2] - (c[2] * T + 3.0 * c[1] * Td[0] + 3.0 * c[0] * Td[1] + c0 * Td[2]);
    vector const X = M0 / Mlen;
    vector Xd[3];
    unit_rates(X, Mlen, Md, n, Xd);
    vector const Y = T * X;
    vector Yd[3];
    Yd[0] = Td[0] * X + T * Xd[0];
    Yd[1] = Td[1] * X + 2.0 * (Td[0] * Xd[0]) + T * Xd[1];
    Yd[2] = Td[2] * X + 3.0 * (Td[1] * Xd[0]) + 3.0 * (Td[0] * Xd[1]) + T * Xd[2];

    double const a = fabs(rad_data), b = rad_data;
    double const cu = cos(uv.u), su = sin(uv.u);
    if (!is_null_ref(P))
        P = S + a * cu * X + b * su * Y;
    if (derivs != nullptr && n >= 1 && derivs[0] != nullptr) {
        derivs[0][0] = -a * su * X + b * cu * Y;
        derivs[0][1] = Sd[0] + a * cu * Xd[0] + b * su * Yd[0];
    }
    if (derivs != nullptr && n >= 2 && derivs[1] != nullptr) {
        derivs[1][0] = -a * cu * X - b * su * Y;
        derivs[1][1] = -a * su * Xd[0] + b * cu * Yd[0];
        derivs[1][2] = Sd[1] + a * cu * Xd[1] + b * su * Yd[1];
    }
    if (derivs != nullptr && n >= 3 && derivs[2] != nullptr) {
        derivs[2][0] = a * su * X - b * cu * Y;
        derivs[2][1] = -a * cu * Xd[0] - b * su * Yd[0];
        derivs[2][2] = -a * su * Xd[1] + b * cu * Yd[1];
        derivs[2][3] = Sd[2] + a * cu * Xd[2] + b * su * Yd[2];
    }
    return n;
}

void pipe_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    spl_sur::eval(uv, P, first, second);
}

par_vec pipe_spl_sur::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    return spl_sur::param_unitvec(dir, uv);
}

unit_vector pipe_spl_sur::eval_normal(par_pos const &uv) const { return point_normal(eval_position(uv), uv); }

int pipe_spl_sur::accurate_derivs(par_box const &) const {
    if (spine_data == nullptr)
        return 0;
    int n = spine_data->accurate_derivs() - 1;
    if (n <= 0)
        return 0;
    if (zero_data != nullptr && zero_data->accurate_derivs() < n)
        n = zero_data->accurate_derivs();
    return n > 3 ? 3 : n;
}

curve *pipe_spl_sur::u_param_line(double v, spline const &) const {
    if (spine_data == nullptr || zero_data == nullptr)
        return nullptr;
    position S;
    vector d1;
    vector *slots[1] = {&d1};
    spine_data->evaluate(v, S, slots, 1);
    position const Z = zero_data->eval_position(v);
    if (!(d1.len() > 0.0))
        return nullptr;
    unit_vector const T = normalise(d1);
    vector const M = (Z - S) - ((Z - S) % T) * T;
    if (!(M.len() > resabs))
        return nullptr;
    return new ellipse(S, rad_data < 0.0 ? -T : T, M * (fabs(rad_data) / M.len()), 1.0);
}

// ---- enquiries by position

double pipe_spl_sur::normalise_spine_param(double t) const {
    if (sur_data == nullptr || bs3_surface_periodic_v(sur_data) || spine_data == nullptr || !spine_data->periodic())
        return t;
    double const period = spine_data->param_period();
    if (!(period > 0.0))
        return t;
    double const m = bs3_surface_range_v(sur_data).mid_pt();
    while (t < m - 0.5 * period)
        t += period;
    while (t > m + 0.5 * period)
        t -= period;
    return t;
}

void pipe_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                              par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    if (spine_data == nullptr || zero_data == nullptr || sur_data == nullptr)
        return;
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    spine_foot(P, guess, F, T, k, t);
    interval const vr = bs3_surface_range_v(sur_data);
    if (!bs3_surface_periodic_v(sur_data)) {
        t = normalise_spine_param(t);
        if (t < vr.start_pt() || t > vr.end_pt()) {
            t = t < vr.start_pt() ? vr.start_pt() : vr.end_pt();
            vector d1, d2;
            vector *slots[2] = {&d1, &d2};
            spine_data->evaluate(t, F, slots, 2);
            T = normalise(d1);
            double const l2 = d1 % d1;
            k = l2 > 0.0 ? (d2 - (d2 % T) * T) / l2 : null_vector;
        }
    }
    vector e0 = zero_data->eval_position(t) - F;
    e0 = e0 - (e0 % T) * T;
    vector const e0u = e0.len() > 0.0 ? e0 / e0.len() : e0;
    vector d = P - F;
    d = d - (d % T) * T;
    interval const ur = bs3_surface_range_u(sur_data);
    double const us = ur.start_pt(), ue = ur.end_pt(), mid = ur.mid_pt();
    double const s = rad_data < 0.0 ? -1.0 : 1.0;
    double u = 0.0;
    bool rebuild = false;
    if (d.len() >= resabs) {
        u = atan2((e0u * d) % T, e0u % d);
        if (rad_data < 0.0)
            u = -u;
        if (!is_null_ref(guess)) {
            int steps = 0;
            while (u < guess.u - 0.5 * M_PI) {
                u += M_PI;
                ++steps;
            }
            while (u > guess.u + 0.5 * M_PI) {
                u -= M_PI;
                ++steps;
            }
            if (u < us || u > ue) {
                u = u < us ? us : ue;
                rebuild = true;
            } else if (steps % 2 == 1) {
                d = -d;
            }
        } else {
            double const eps = resabs / fabs(rad_data);
            while (u < us - eps)
                u += 2.0 * M_PI;
            while (u > ue + eps)
                u -= 2.0 * M_PI;
            if (u < us - eps) {
                u += M_PI;
                if (u < us - eps) {
                    u = u <= mid - 0.5 * M_PI ? ue : us;
                    rebuild = true;
                } else if (u > ue + eps) {
                    u = u < mid + 0.5 * M_PI ? ue : us;
                    rebuild = true;
                } else {
                    d = -d;
                }
            }
        }
    } else {
        u = is_null_ref(guess) ? mid : guess.u < us ? us : guess.u > ue ? ue : guess.u;
        rebuild = true;
    }
    if (rebuild)
        d = cos(u) * e0u + s * sin(u) * (T * e0u);
    unit_vector N = normalise(d);
    if (rad_data < 0.0)
        N = -N;
    if (!is_null_ref(foot))
        foot = F + rad_data * N;
    if (!is_null_ref(normal))
        normal = N;
    if (!is_null_ref(curv)) {
        double const m = -(k % N);
        curv.dir1 = normalise(T * N);
        curv.cur1 = rad_data != 0.0 ? 1.0 / rad_data : 0.0;
        curv.dir2 = T;
        double const den = 1.0 + rad_data * m;
        curv.cur2 = den != 0.0 ? m / den : 0.0;
    }
    if (!is_null_ref(param_out))
        param_out = par_pos(u, t);
}

par_pos pipe_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (spine_data == nullptr || zero_data == nullptr || sur_data == nullptr)
        return par_pos(0.0, 0.0);
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    spine_foot(P, guess, F, T, k, t);
    t = normalise_spine_param(t);
    vector e0 = zero_data->eval_position(t) - F;
    e0 = e0 - (e0 % T) * T;
    vector const e0u = e0.len() > 0.0 ? e0 / e0.len() : e0;
    vector const w = P - F;
    double u;
    if (w.len() >= resabs) {
        vector const n = w / w.len();
        u = atan2((e0u * n) % T, e0u % n);
        if (rad_data < 0.0)
            u = -u;
    } else {
        u = is_null_ref(guess) ? bs3_surface_range_u(sur_data).mid_pt() : guess.u;
    }
    return par_pos(u, t);
}
