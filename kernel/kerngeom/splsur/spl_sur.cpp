#include "kernel/kerngeom/splsur/spl_sur.h"

#include <math.h>
#include <string.h>

#include <exception>
#include <memory>

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"
#include "outside/nurbkit/bs3_surface.h"

option_header new_perp_surface("new_perp#_surface", 0);
option_header brief_surface_debug("brief_s#urface_debug", 1);
module_debug splsur_module_header("splsur");

namespace {

constinit spline_param_line_maker param_line_maker = nullptr;

// The B-spline operations of one parameter direction.
struct direction_ops {
    bs3_surface (*split)(bs3_surface &, double);
    bs3_surface (*join)(bs3_surface, bs3_surface);
    void (*shift)(double, bs3_surface);
    int (*periodic)(bs3_surface);
    double (*period)(bs3_surface);
    interval (*range)(bs3_surface);
};

direction_ops const u_ops = {bs3_surface_split_u,    bs3_surface_join_u,  bs3_surface_shift_u,
                             bs3_surface_periodic_u, bs3_surface_period_u, bs3_surface_range_u};
direction_ops const v_ops = {bs3_surface_split_v,    bs3_surface_join_v,  bs3_surface_shift_v,
                             bs3_surface_periodic_v, bs3_surface_period_v, bs3_surface_range_v};

// Every value of d moved by whole periods into [start, start + period); the result has no
// period. The same parameters of an opened periodic surface keep their meaning.
discontinuity_info reseated(discontinuity_info const &d, double start, double period) {
    discontinuity_info r;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *vals = d.discontinuities(n, order);
        for (int i = 0; i < n; ++i) {
            double x = vals[i];
            if (period > 0.0) {
                while (x < start - resnor)
                    x += period;
                while (x >= start + period - resnor)
                    x -= period;
            }
            r.add_discontinuity(x, order);
        }
    }
    return r;
}

// The least-squares parameter direction (du, dv) with Su du + Sv dv nearest to w.
par_vec least_squares_step(vector const &Su, vector const &Sv, vector const &w) {
    double a = w % Su, b = w % Sv;
    double E = Su % Su, F = Su % Sv, G = Sv % Sv;
    bool su_short = Su.len() < resabs, sv_short = Sv.len() < resabs;
    if (su_short && sv_short)
        return par_vec(0.0, 0.0);
    if (su_short)
        return par_vec(0.0, b / G);
    if (sv_short)
        return par_vec(a / E, 0.0);
    double det = E * G - F * F;
    if (fabs(det) < resnor * resnor)
        return par_vec(0.0, 0.0);
    return par_vec((G * a - F * b) / det, (E * b - F * a) / det);
}

bool tracing(unsigned level) { return splsur_module_header.level >= level && debug_file_ptr != nullptr; }
void trace(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }
template <class V>
void trace_value(V const &v) {
    v.debug(debug_file_ptr);
}
void trace_real(double d) { debug_real(d, debug_file_ptr); }

void trace_result(position const &foot, unit_vector const &normal, par_pos const &uv) {
    trace("\t\tfoot (");
    trace_value(foot);
    trace(")\n\t\tnormal (");
    trace_value(normal);
    trace(")\n\t\tparam (");
    trace_value(uv);
    trace(")\n");
}

// The answers of a foot of the perpendicular, each where it is asked for.
void put_perp(position const &f, unit_vector const &n, surf_princurv const &c, par_pos const &uv, position &foot,
              unit_vector &normal, surf_princurv &curv, par_pos &param_out) {
    if (!is_null_ref(foot))
        foot = f;
    if (!is_null_ref(normal))
        normal = n;
    if (!is_null_ref(curv))
        curv = c;
    if (!is_null_ref(param_out))
        param_out = uv;
}

// t within the range r.
double clamped(double t, interval const &r) {
    return t < r.start_pt() ? r.start_pt() : t > r.end_pt() ? r.end_pt() : t;
}

// One parameter of the next step put back into its range r; true when the parameter now
// already stood on the limit reached (the step then slides along that boundary).
bool held_at_limit(double &next, double now, interval const &r, char const *below, char const *above) {
    if (next < r.start_pt()) {
        next = r.start_pt();
        if (now == r.start_pt()) {
            if (tracing(35))
                trace(below);
            return true;
        }
    } else if (next > r.end_pt()) {
        next = r.end_pt();
        if (now == r.end_pt()) {
            if (tracing(35))
                trace(above);
            return true;
        }
    }
    return false;
}

// Normal, curvatures and second direction turned for a left-handed definition.
void turn_for_handedness(unit_vector &normal, surf_princurv &curv, int left) {
    if (left)
        spl_turn_over(normal, curv);
}

}  // namespace

spline_param_line_maker set_spline_param_line_maker(spline_param_line_maker make) {
    spline_param_line_maker old = param_line_maker;
    param_line_maker = make;
    return old;
}

// ---- construction

spl_sur::spl_sur() : sur_data(nullptr), fitol_data(0.0) {}

spl_sur::spl_sur(bs3_surface sur, double fitol) : sur_data(sur), fitol_data(fitol) {
    mark_spl_periodic(sur_data, u_disc_info, v_disc_info);
}

spl_sur::spl_sur(spl_sur const &other)
    : subtrans_object(), sur_data(bs3_surface_copy(settled(other).sur_data)), fitol_data(other.fitol_data),
      u_disc_info(other.u_disc_info), v_disc_info(other.v_disc_info) {}

spl_sur &spl_sur::operator=(spl_sur const &other) {
    if (&other == this)
        return *this;
    settle();
    other.settle();
    subtrans_object::operator=(other);
    bs3_surface copy = bs3_surface_copy(other.sur_data);
    bs3_surface_delete(sur_data);
    sur_data = copy;
    fitol_data = other.fitol_data;
    u_disc_info = other.u_disc_info;
    u_disc_info.set_periodic(other.u_disc_info.period());
    v_disc_info = other.v_disc_info;
    v_disc_info.set_periodic(other.v_disc_info.period());
    return *this;
}

spl_sur::~spl_sur() { bs3_surface_delete(sur_data); }

void spl_sur::set_sur(bs3_surface s) {
    if (sur_data != s)
        bs3_surface_delete(sur_data);
    sur_data = s;
}

// ---- a rebuild left to first use

namespace {

// The subtype depth at which the definition being read may leave its rebuild (-1: none).
constinit int fit_defer_depth_now = -1;

}  // namespace

spl_sur_fit_defer_scope::spl_sur_fit_defer_scope(int depth) : was_(fit_defer_depth_now) { fit_defer_depth_now = depth; }
spl_sur_fit_defer_scope::~spl_sur_fit_defer_scope() { fit_defer_depth_now = was_; }

int spl_sur::fit_defer_depth() { return fit_defer_depth_now; }

bool spl_sur::restore_may_defer_fit() { return fit_defer_depth_now >= 0 && fit_defer_depth_now == restore_subtype_depth(); }

void spl_sur::defer_fit(deferred_fit make) {
    deferred_ = make;
    deferred_tols_[0] = resabs;
    deferred_tols_[1] = resnor;
    deferred_tols_[2] = resfit;
    deferred_tols_[3] = resmch;
}

void spl_sur::make_deferred_fit() const {
    deferred_fit const make = deferred_;
    // Cleared first: the rebuild asks the definition things that settle it again. A rebuild
    // that raises (an interrupt) leaves the kind as restore left it and waits again.
    deferred_ = nullptr;
    struct again_on_raise {
        spl_sur const *s;
        deferred_fit make;
        int pending = std::uncaught_exceptions();
        ~again_on_raise() {
            if (std::uncaught_exceptions() > pending)
                s->deferred_ = make;
        }
    } const again{this, make};
    // The rebuild reads the tolerances: it gets those of the moment it was left, and the
    // caller's come back afterwards, also when it raises.
    struct tolerances_for_fit {
        double was[4] = {resabs, resnor, resfit, resmch};
        explicit tolerances_for_fit(double const *t) {
            resabs = t[0];
            resnor = t[1];
            resfit = t[2];
            resmch = t[3];
        }
        ~tolerances_for_fit() {
            resabs = was[0];
            resnor = was[1];
            resfit = was[2];
            resmch = was[3];
        }
    } const scope(deferred_tols_);
    make(const_cast<spl_sur &>(*this));
}

// ---- comparison, transformation, persistence

int spl_sur::operator==(subtype_object const &other) const {
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    spl_sur const &o = static_cast<spl_sur const &>(other);
    settle();
    o.settle();
    if (fitol_data != o.fitol_data)
        return 0;
    if (sur_data == nullptr || o.sur_data == nullptr)
        return sur_data == nullptr && o.sur_data == nullptr;
    return bs3_surface_same(sur_data, o.sur_data, 0.0) != 0;
}

void spl_sur::operator*=(transf const &t) {
    if (is_null_ref(t))
        return;
    bs3_surface_trans(sur_data, t);
    fitol_data *= t.scaling();
}

void spl_sur::save_data() const {
    settle();
    bs3_surface_save(sur_data);
    if (save_version_number >= 103)
        write_real(fitol_data);
    write_newline(0);
    save_spl_discontinuities(u_disc_info, v_disc_info);
}

void spl_sur::restore_data() {
    bs3_surface_delete(sur_data);
    sur_data = bs3_surface_restore();
    fitol_data = restore_version_number >= 103 ? read_real() : 0.0;
    clear_spl_discontinuities(u_disc_info, v_disc_info);
    restore_spl_discontinuities(u_disc_info, v_disc_info);
    mark_spl_periodic(sur_data, u_disc_info, v_disc_info);
}

void spl_sur::save_as_approx() const {
    settle();
    if (save_version_number >= 104) {
        write_subtype_start();
        int index = lookup_subtype_io_table(this);
        if (index >= 0) {
            write_id("ref");
            write_int(index);
        } else {
            add_to_subtype_io_table(const_cast<spl_sur *>(this));
            write_id("exactsur");
            spl_sur::save_data();
            if (save_version_number >= 201) {
                write_interval(interval());
                write_interval(interval());
            }
        }
        write_subtype_end();
        return;
    }
    write_id("exact");
    spl_sur::save_data();
}

void spl_sur::debug_data(char const *leader, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    size_t n = strlen(lead);
    char *inner = new char[n + 2];
    memcpy(inner, lead, n);
    inner[n] = '\t';
    inner[n + 1] = 0;
    bs3_surface_debug(sur_data, inner, fp);
    delete[] inner;
    obri_fprintf(fp, "\n%sfit tolerance ", lead);
    debug_real(fitol_data, fp);
}

// ---- boxes and cones

box spl_sur::bound(par_box const &range) const {
    if (sur_data == nullptr)
        return box();
    spl_sur *s = subset(range);
    box b;
    if (s != nullptr && s->sur_data != nullptr) {
        b = bs3_surface_box(s->sur_data);
        if (s->fitol_data != 0.0) {
            double f = s->fitol_data;
            b = box(position(b.low().x() - f, b.low().y() - f, b.low().z() - f),
                    position(b.high().x() + f, b.high().y() + f, b.high().z() + f));
        }
    }
    if (s != this)
        delete s;
    return b;
}

surf_normcone spl_sur::normal_cone(par_box const &range, int approx_ok) const {
    spl_sur *s = subset(range);
    if (s == nullptr || s->sur_data == nullptr) {
        if (s != this)
            delete s;
        return surf_normcone(unit_vector(1.0, 0.0, 0.0), 0.0, surface_vardir_none, 0, 0);
    }
    bs3_surface_normcone c = bs3_surface_normal_cone(s->sur_data, approx_ok);
    if (s != this)
        delete s;
    surface_vardir dir = c.split == 1 ? surface_vardir_u : c.split == 2 ? surface_vardir_v : surface_vardir_none;
    return surf_normcone(c.axis, c.angle, dir, approx_ok, 0);
}

// ---- parameter shifts, subsets, splits and joins

void spl_sur::shift_u(double d) {
    bs3_surface_shift_u(d, sur_data);
    u_disc_info.shift(d);
}

void spl_sur::shift_v(double d) {
    bs3_surface_shift_v(d, sur_data);
    v_disc_info.shift(d);
}

namespace {

// The cut of one direction of subset: w (null: a copy of whole is made first) cut down to
// [lo, hi] in that direction; the working piece after it, or null.
spl_sur *cut_direction(spl_sur const *whole, spl_sur *w, int dir, double lo, double hi) {
    if (w == nullptr)
        w = static_cast<spl_sur *>(whole->copy());
    spl_sur *pieces[2] = {nullptr, nullptr};
    if (dir == 0)
        w->split_u(lo, pieces);
    else
        w->split_v(lo, pieces);
    double period = dir == 0 ? whole->param_period_u() : whole->param_period_v();
    spl_sur *upper = pieces[1];
    if (pieces[0] != nullptr) {
        if (upper == nullptr) {
            // Everything lies below the cut: nothing is left of a surface that is not periodic.
            if (period == 0.0) {
                delete pieces[0];
                return nullptr;
            }
            upper = pieces[0];
        } else if (period == 0.0) {
            delete pieces[0];
        } else {
            if (dir == 0) {
                pieces[0]->shift_u(period);
                upper->append_u(*pieces[0]);
            } else {
                pieces[0]->shift_v(period);
                upper->append_v(*pieces[0]);
            }
            delete pieces[0];
        }
    }
    if (upper == nullptr)
        return nullptr;
    spl_sur *parts[2] = {nullptr, nullptr};
    if (dir == 0)
        upper->split_u(hi, parts);
    else
        upper->split_v(hi, parts);
    delete parts[1];
    return parts[0];
}

}  // namespace

spl_sur *spl_sur::subset(par_box const &range) const {
    if (is_null_ref(range))
        return const_cast<spl_sur *>(this);
    par_box whole = param_range();
    interval const bu = range.u_range(), bv = range.v_range();
    interval const ru = whole.u_range(), rv = whole.v_range();
    if ((!periodic_u() && !(bu && ru)) || (!periodic_v() && !(bv && rv)))
        return nullptr;
    spl_sur *w = nullptr;
    bool cut_any = false;
    for (int dir = 0; dir < 2; ++dir) {
        interval const &b = dir == 0 ? bu : bv;
        interval const &r = dir == 0 ? ru : rv;
        int per = dir == 0 ? periodic_u() : periodic_v();
        if (per && b.finite() && r.finite() && b.length() >= r.length() - resnor)
            continue;
        bool low_cut = b.bounded_below() && r.bounded_below() && b.start_pt() >= r.start_pt() + resnor;
        bool high_cut = b.bounded_above() && r.bounded_above() && b.end_pt() <= r.end_pt() - resnor;
        if (!low_cut && !high_cut)
            continue;
        double lo = b.bounded_below() ? b.start_pt() : r.start_pt();
        double hi = b.bounded_above() ? b.end_pt() : r.end_pt();
        if (w == nullptr && cut_any)
            return nullptr;  // an earlier direction left nothing
        w = cut_direction(this, w, dir, lo, hi);
        cut_any = true;
        if (w == nullptr)
            return nullptr;
    }
    return w ? w : const_cast<spl_sur *>(this);
}

namespace {

// The split of one direction: the shared work of split_spl_sur_u and _v.
int split_direction(spl_sur *self, bs3_surface &sur, double fitol, discontinuity_info &disc, double t,
                    spl_sur *other, bs3_surface &other_sur, double &other_fitol, discontinuity_info &other_disc,
                    spl_sur **pieces, direction_ops const &ops) {
    if (sur == nullptr) {
        pieces[0] = self;
        pieces[1] = nullptr;
        return 0;
    }
    int periodic = ops.periodic(sur);
    double period = ops.period(sur);
    double old_start = ops.range(sur).start_pt();
    bs3_surface lower = ops.split(sur, t);
    bs3_surface upper = sur;
    if (lower != nullptr && upper != nullptr) {
        sur = lower;
        bs3_surface_delete(other_sur);
        other_sur = upper;
        other_fitol = fitol;
        other_disc = disc;
        other_disc.set_periodic(ops.periodic(upper) ? ops.period(upper) : 0.0);
        discontinuity_info below = other_disc.split(t);
        disc = below;
        disc.set_periodic(ops.periodic(lower) ? ops.period(lower) : 0.0);
        pieces[0] = self;
        pieces[1] = other;
        return 1;
    }
    sur = lower != nullptr ? lower : upper;
    if (lower != nullptr) {
        pieces[0] = self;
        pieces[1] = nullptr;
    } else {
        pieces[0] = nullptr;
        pieces[1] = self;
    }
    if (periodic && sur != nullptr) {
        disc.remove_discontinuity(t);
        double new_start = ops.range(sur).start_pt();
        if (!ops.periodic(sur) || new_start != old_start) {
            // The surface was opened: keep each value where it now lies in the new range.
            disc = reseated(disc, new_start, period);
            disc.set_periodic(ops.periodic(sur) ? ops.period(sur) : 0.0);
        }
    }
    return 0;
}

}  // namespace

int spl_sur::split_spl_sur_u(double t, spl_sur *other, spl_sur **pieces) {
    return split_direction(this, sur_data, fitol_data, u_disc_info, t, other, other->sur_data, other->fitol_data,
                           other->u_disc_info, pieces, u_ops);
}

int spl_sur::split_spl_sur_v(double t, spl_sur *other, spl_sur **pieces) {
    return split_direction(this, sur_data, fitol_data, v_disc_info, t, other, other->sur_data, other->fitol_data,
                           other->v_disc_info, pieces, v_ops);
}

void spl_sur::append_u(spl_sur &other) {
    if (sur_data == nullptr) {
        sur_data = other.sur_data;
    } else if (other.sur_data != nullptr) {
        bs3_surface joined = bs3_surface_join_u(sur_data, other.sur_data);
        if (joined != nullptr)
            sur_data = joined;
        else
            bs3_surface_delete(other.sur_data);  // the join failed: keep our own part
    }
    other.sur_data = nullptr;
    u_disc_info.merge(other.u_disc_info);
}

void spl_sur::append_v(spl_sur &other) {
    if (sur_data == nullptr) {
        sur_data = other.sur_data;
    } else if (other.sur_data != nullptr) {
        bs3_surface joined = bs3_surface_join_v(sur_data, other.sur_data);
        if (joined != nullptr)
            sur_data = joined;
        else
            bs3_surface_delete(other.sur_data);
    }
    other.sur_data = nullptr;
    v_disc_info.merge(other.v_disc_info);
}

// ---- ranges and periodicity, from the approximation

int spl_sur::periodic_u() const { return sur_data ? bs3_surface_periodic_u(sur_data) : 0; }
int spl_sur::periodic_v() const { return sur_data ? bs3_surface_periodic_v(sur_data) : 0; }
int spl_sur::closed_u() const { return sur_data ? bs3_surface_closed_u(sur_data) : 0; }
int spl_sur::closed_v() const { return sur_data ? bs3_surface_closed_v(sur_data) : 0; }
double spl_sur::param_period_u() const { return sur_data ? bs3_surface_period_u(sur_data) : 0.0; }
double spl_sur::param_period_v() const { return sur_data ? bs3_surface_period_v(sur_data) : 0.0; }
par_box spl_sur::param_range(box const &) const { return sur_data ? bs3_surface_range(sur_data) : par_box(); }
interval spl_sur::param_range_u(box const &) const { return sur_data ? bs3_surface_range_u(sur_data) : interval(); }
interval spl_sur::param_range_v(box const &) const { return sur_data ? bs3_surface_range_v(sur_data) : interval(); }
int spl_sur::singular_u(double u) const { return sur_data ? bs3_surface_singular_u(u, sur_data) : 0; }
int spl_sur::singular_v(double v) const { return sur_data ? bs3_surface_singular_v(v, sur_data) : 0; }
int spl_sur::left_handed_uv() const { return 0; }

// ---- evaluation defaults

void spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    vector d1[2], d2[3];
    vector *derivs[2] = {d1, d2};
    int nd = second ? 2 : first ? 1 : 0;
    position Q;
    int got = evaluate(uv, Q, derivs, nd, evaluate_surface_unknown);
    if (!is_null_ref(P))
        P = Q;
    if (first && got >= 1) {
        first[0] = d1[0];
        first[1] = d1[1];
    }
    if (second && got >= 2) {
        second[0] = d2[0];
        second[1] = d2[1];
        second[2] = d2[2];
    }
}

int spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd, evaluate_surface_quadrant) const {
    bool want1 = nd >= 1 && derivs && derivs[0];
    bool want2 = nd >= 2 && derivs && derivs[1];
    vector first[2], second[3];
    position Q;
    eval(uv, Q, want1 || want2 ? first : nullptr, want2 ? second : nullptr);
    if (!is_null_ref(P))
        P = Q;
    if (want1) {
        derivs[0][0] = first[0];
        derivs[0][1] = first[1];
    }
    if (want2) {
        derivs[1][0] = second[0];
        derivs[1][1] = second[1];
        derivs[1][2] = second[2];
    }
    return nd < 0 ? 0 : nd < 2 ? nd : 2;
}

int spl_sur::evaluate_iter(par_pos const &uv, surface_evaldata *, position &P, vector **derivs, int nd,
                           evaluate_surface_quadrant q) const {
    return evaluate(uv, P, derivs, nd, q);
}

surface_evaldata *spl_sur::make_evaldata() const { return nullptr; }
int spl_sur::accurate_derivs(par_box const &) const { return 1; }

position spl_sur::eval_position(par_pos const &uv) const {
    position P;
    eval(uv, P);
    return P;
}

void spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                             double &cur2) const {
    position P;
    vector first[2], second[3];
    eval(uv, P, first, second);
    surf_deriv_to_curv(first, second, dir1, cur1, dir2, cur2);
}

double spl_sur::eval_cross(par_pos const &uv, unit_vector const &t) const {
    unit_vector e1, e2;
    double k1 = 0.0, k2 = 0.0;
    eval_prin_curv(uv, e1, k1, e2, k2);
    double a = t % e2, b = t % e1;
    return k1 * a * a + k2 * b * b;
}

par_vec spl_sur::param_unitvec(unit_vector const &d, par_pos const &uv) const {
    position P;
    vector first[2];
    eval(uv, P, first);
    return least_squares_step(first[0], first[1], d);
}

unit_vector spl_sur::eval_normal(par_pos const &uv) const {
    position P;
    vector first[2], second[3];
    eval(uv, P, first, second);
    vector const &Su = first[0], &Sv = first[1];
    vector n = Su * Sv;
    if (n.len() >= resnor)
        return normalise(n);
    vector const &Suu = second[0], &Suv = second[1], &Svv = second[2];
    par_box r = param_range();
    double mu = r.u_range().mid_pt(), mv = r.v_range().mid_pt();
    bool above_u = uv.u > mu, above_v = uv.v > mv;
    bool one_side = above_u != above_v;
    bool long_u = Su.len() > resnor, long_v = Sv.len() > resnor;
    vector c;
    bool turn = false;
    if (long_u && long_v) {
        struct {
            vector v;
            bool turn;
        } const candidates[] = {
            {Suv * Sv, above_v}, {Suu * Sv, above_u}, {Su * Suv, above_u},
            {Su * Svv, above_v}, {Suu * Svv, one_side}, {Suu * Suv, false},
        };
        c = Suv * Svv;
        for (auto const &k : candidates)
            if (k.v.len() > resnor) {
                c = k.v;
                turn = k.turn;
                break;
            }
    } else if (long_u) {
        c = Su * Suv;
        if (!(c.len() > resnor))
            c = Su * Svv;
        turn = above_u;
    } else if (long_v) {
        c = Suv * Sv;
        if (!(c.len() > resnor))
            c = Suu * Sv;
        turn = above_v;
    } else {
        c = Suu * Svv;
        if (!(c.len() > resnor))
            c = Suu * Suv;
        if (!(c.len() > resnor))
            c = Suv * Svv;
        turn = one_side;
    }
    unit_vector u = normalise(c);
    return turn ? -u : u;
}

unit_vector spl_sur::eval_outdir(par_pos const &uv) const {
    unit_vector n = eval_normal(uv);
    if (n.len() >= resnor)
        return n;
    par_box r = param_range();
    interval ru = r.u_range(), rv = r.v_range();
    vector sum(0.0, 0.0, 0.0);
    if (singular_u(uv.u)) {
        double step = rv.length() / (periodic_v() ? 5.0 : 4.0);
        par_pos p(uv.u + 0.1 * (ru.mid_pt() - uv.u), rv.start_pt());
        for (int i = 0; i < 5; ++i, p.v += step)
            sum += eval_normal(p);
    } else if (singular_v(uv.v)) {
        double step = ru.length() / (periodic_u() ? 5.0 : 4.0);
        par_pos p(ru.start_pt(), uv.v + 0.1 * (rv.mid_pt() - uv.v));
        for (int i = 0; i < 5; ++i, p.u += step)
            sum += eval_normal(p);
    }
    return sum.len() > resnor ? normalise(sum) : n;
}

unit_vector spl_sur::point_normal(position const &P, par_pos const &guess) const {
    position foot;
    unit_vector n;
    par_pos uv;
    point_perp(P, foot, n, NULL_REF, guess, uv);
    if (n.len() >= resnor)
        return n;
    n = eval_normal(uv);
    if (n.len() < resnor)
        return n;
    position S;
    vector first[2], second[3];
    eval(uv, S, first, second);
    vector const &Su = first[0], &Sv = first[1];
    par_box r = param_range();
    interval ru = r.u_range(), rv = r.v_range();
    bool su_short = Su.len() < resnor, sv_short = Sv.len() < resnor;
    if (su_short && !sv_short) {
        double du = 0.05 * ru.length() * (uv.u < ru.mid_pt() ? 1.0 : -1.0);
        unit_vector m = eval_normal(par_pos(uv.u + du, uv.v));
        return (n - m).len() >= resnor ? unit_vector(0.0, 0.0, 0.0) : n;
    }
    if (sv_short && !su_short) {
        double dv = 0.05 * rv.length() * (uv.v < rv.mid_pt() ? 1.0 : -1.0);
        unit_vector m = eval_normal(par_pos(uv.u, uv.v + dv));
        return (n - m).len() >= resnor ? unit_vector(0.0, 0.0, 0.0) : n;
    }
    vector const &Suu = second[0], &Suv = second[1], &Svv = second[2];
    vector c = Suu * Suv;
    if (c.len() >= resnor) {
        if (fabs(c % Svv) >= resnor)
            return unit_vector(0.0, 0.0, 0.0);
        return normalise(c);
    }
    c = Suu * Svv;
    if (c.len() < resnor)
        c = Suv * Svv;
    return normalise(c);
}

unit_vector spl_sur::point_outdir(position const &P, par_pos const &guess) const {
    unit_vector n = point_normal(P, guess);
    if (n.len() < resnor)
        return eval_outdir(param(P, guess));
    return n;
}

void spl_sur::point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                              par_pos const &guess) const {
    eval_prin_curv(param(P, guess), dir1, cur1, dir2, cur2);
}

double spl_sur::point_cross(position const &P, unit_vector const &t, par_pos const &guess) const {
    unit_vector e1, e2;
    double k1 = 0.0, k2 = 0.0;
    point_prin_curv(P, e1, k1, e2, k2, guess);
    bool inf1 = k1 == HUGE_VAL || k1 == -HUGE_VAL, inf2 = k2 == HUGE_VAL || k2 == -HUGE_VAL;
    double a = t % e2, b = t % e1;
    if (!inf1 && !inf2)
        return k1 * a * a + k2 * b * b;
    if (inf1 && inf2)
        return HUGE_VAL;
    if (inf2)
        return fabs(b) < resnor ? k1 * a * a : HUGE_VAL;
    return fabs(a) < resnor ? k2 * b * b : HUGE_VAL;
}

int spl_sur::planar(position &root, unit_vector &normal) const {
    if (sur_data == nullptr)
        return 0;
    unit_vector n;
    if (!bs3_surface_planar(sur_data, n))
        return 0;
    if (!is_null_ref(normal))
        normal = n;
    if (!is_null_ref(root))
        root = eval_position(param_range().mid());
    return 1;
}

int spl_sur::test_point_tol(position const &P, double tol, par_pos const &guess, par_pos &param_out) const {
    if (sur_data == nullptr)
        return 0;
    par_pos uv;
    if (!bs3_surface_testpt(P, tol + 10.0 * fitol_data, sur_data, guess, uv))
        return 0;
    if (fitol_data == 0.0) {
        if (!is_null_ref(param_out))
            param_out = uv;
        return 1;
    }
    position foot;
    par_pos at;
    point_perp(P, foot, NULL_REF, NULL_REF, uv, at);
    if (!is_null_ref(param_out))
        param_out = at;
    return (P - foot).len() < tol;
}

curve *spl_sur::u_param_line(double v, spline const &owner) const {
    return param_line_maker ? param_line_maker(owner, 1, v, u_disc_info) : nullptr;
}

curve *spl_sur::v_param_line(double u, spline const &owner) const {
    return param_line_maker ? param_line_maker(owner, 0, u, v_disc_info) : nullptr;
}

// ---- the foot of the perpendicular

int spl_sur::iterate_perp(position const &P, surface_evaldata *data, position &foot_out, unit_vector &normal_out,
                          surf_princurv &curv_out, par_pos const &start, par_pos &param_out, int near) const {
    double const tol = resabs * 0.001;
    interval lu = periodic_u() ? unbounded_interval() : param_range_u();
    interval lv = periodic_v() ? unbounded_interval() : param_range_v();
    bool bu = lu.finite() && !lu.empty(), bv = lv.finite() && !lv.empty();
    par_pos uv = start;
    if (bu)
        uv.u = clamped(uv.u, lu);
    if (bv)
        uv.v = clamped(uv.v, lv);

    // Owned here, so that an error raised by an evaluation frees it.
    std::unique_ptr<surface_evaldata> own;
    if (data == nullptr && use_perp_data.on()) {
        own.reset(make_evaldata());
        data = own.get();
    }

    position S, prev_S = P;
    vector d1[2], d2[3];
    vector *slots[2] = {d1, d2};
    unit_vector N, e1, e2;
    double k1 = 0.0, k2 = 0.0;
    int same_count = 0, ok = 0, at_boundary = 0;
    bool have_prev = false;
    par_pos prev_uv = uv;
    double prev_err = 0.0;
    for (int step = 0; step < 50 && !ok; ++step) {
        evaluate_iter(uv, data, S, slots, 2, evaluate_surface_unknown);
        vector const &Su = d1[0], &Sv = d1[1];
        if ((S - prev_S).len() < tol) {
            if (same_count > 2) {
                if (tracing(30))
                    trace("iterated 3 times with same position\n");
                ok = 1;
            }
            ++same_count;
        } else {
            same_count = 0;
        }
        prev_S = S;
        if (tracing(30)) {
            obri_fprintf(debug_file_ptr, " ITER = %d\tfoot (", step);
            trace_value(S);
            trace("), params (");
            trace_value(uv);
            trace(")\n");
        }
        if (tracing(35)) {
            trace("\t1st derivs:\n\t\t(");
            trace_value(Su);
            trace(")\n\t\t(");
            trace_value(Sv);
            trace(")\n\t2nd derivs:\n\t\t(");
            trace_value(d2[0]);
            trace(")\n\t\t(");
            trace_value(d2[1]);
            trace(")\n\t\t(");
            trace_value(d2[2]);
            trace(")\n");
        }
        vector D = P - S;
        N = normalise(Su * Sv);
        k1 = k2 = 0.0;
        e1 = e2 = unit_vector(0.0, 0.0, 0.0);
        if ((Su * Sv).len() >= resnor) {
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                surf_deriv_to_curv(d1, d2, e1, k1, e2, k2);
            EXCEPTION_CATCH(false)
            EXCEPTION_END_NO_RESIGNAL
            }
        }
        if (ok)
            break;
        double err = D.len();
        if ((N * D).len() < tol) {
            ok = 1;
            break;
        }
        if (!at_boundary && have_prev && prev_err < err) {
            par_vec d(uv.u - prev_uv.u, uv.v - prev_uv.v);
            double space = (d.u * Su + d.v * Sv).len();
            double plen = sqrt(d.u * d.u + d.v * d.v);
            if (space >= tol && plen >= tol) {
                if (tracing(30))
                    trace("\tIncreased error, halving step\n");
                uv = par_pos(prev_uv.u + 0.5 * d.u, prev_uv.v + 0.5 * d.v);
                continue;
            }
            if (tracing(30)) {
                trace("step size is too small\n");
                trace_real(space);
                trace(" ");
                trace_real(plen);
                trace("\n");
            }
            ok = 1;
            break;
        }
        prev_uv = uv;
        prev_err = err;
        have_prev = true;
        if (tracing(35)) {
            trace("\tcurvatures:\n\t\t");
            trace_real(k1);
            trace(" along (");
            trace_value(e1);
            trace(")\n\t\t");
            trace_real(k2);
            trace(" along (");
            trace_value(e2);
            trace(")\n");
        }
        double h = D % N;
        auto held = [near](double f) {
            if (f >= 0.0 && f < 0.1)
                f = 0.1;
            else if (f < 0.0 && f > -0.1)
                f = -0.1;
            if (near && f < 0.0)
                f = 1.0;
            return f;
        };
        double f1 = held(1.0 + k1 * h), f2 = held(1.0 + k2 * h);
        vector w = (e1.len() > 0.5 && e2.len() > 0.5) ? ((D % e1) / f1) * e1 + ((D % e2) / f2) * e2 : D - h * N;
        par_vec dp = least_squares_step(Su, Sv, w);
        par_pos next(uv.u + dp.u, uv.v + dp.v);

        // Back into the limits, sliding along a boundary that is reached.
        bool const u_lim = bu && held_at_limit(next.u, uv.u, lu, "\t\tbottom u limit\n", "\t\ttop u limit\n");
        bool const v_lim = bv && held_at_limit(next.v, uv.v, lv, "\t\tbottom v limit\n", "\t\ttop v limit\n");
        // Along the boundary reached: the other parameter t (derivatives St, Stt) steps on by
        // Newton's rule for the distance, kept within its range when it has one.
        auto slide = [&D, near](double &next_t, double t, vector const &St, vector const &Stt, bool bounded,
                                interval const &r) {
            double s2 = St % St;
            if (!(s2 > 0.0))
                return;
            double k = 1.0 - (D % ((St * Stt) * St)) / (s2 * s2);
            if (near && k < 0.0)
                k = 1.0;
            if (fabs(k) < 0.1)
                k = k < 0.0 ? -0.1 : 0.1;
            next_t = t + (D % St) / (k * s2);
            if (bounded)
                next_t = clamped(next_t, r);
        };
        if (u_lim && !v_lim)
            slide(next.v, uv.v, Sv, d2[2], bv, lv);
        else if (v_lim && !u_lim)
            slide(next.u, uv.u, Su, d2[0], bu, lu);
        double eu = Su.len() > 0.0 ? (D % Su) / Su.len() : 0.0;
        double ev = Sv.len() > 0.0 ? (D % Sv) / Sv.len() : 0.0;
        if (tracing(35)) {
            trace("\t\terrors ");
            trace_real(eu);
            trace(" ");
            trace_real(ev);
            trace("\n");
        }
        if (u_lim || v_lim) {
            if ((u_lim || fabs(eu) < tol) && (v_lim || fabs(ev) < tol)) {
                ok = 1;
                break;
            }
            at_boundary = 1;
        }
        uv = next;
    }
    surf_princurv c(e1, k1, e2, k2);
    unit_vector n = N;
    turn_for_handedness(n, c, left_handed_uv());
    put_perp(S, n, c, uv, foot_out, normal_out, curv_out, param_out);
    return ok;
}

void spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                         par_pos const &guess, par_pos &param_out) const {
    double const tol = resabs * 0.001;
    bool const has_guess = !is_null_ref(guess);
    if (tracing(30)) {
        trace("spl_sur::point_perp()\nFoot of perp from (");
        trace_value(P);
        trace(") to surface\n\t");
        debug("", 1, debug_file_ptr);
        trace("\n");
        if (has_guess) {
            trace("initial guess ");
            trace_value(guess);
        } else {
            trace("no initial guess");
        }
        trace("\n");
    }
    int const left = left_handed_uv();
    std::unique_ptr<surface_evaldata> data_owner(use_perp_data.on() ? make_evaldata() : nullptr);
    surface_evaldata *data = data_owner.get();
    double best_err = -1.0;
    par_pos best;
    par_pos candidates[2];
    char const *names[2];
    int n = 0;
    if (has_guess && fitol_data != 0.0) {
        candidates[n] = guess;
        names[n++] = "guess";
    }
    if (sur_data != nullptr) {
        position f;
        unit_vector nn;
        par_pos uv;
        bs3_surface_perp(P, sur_data, f, nn, guess, uv);
        // At a pole Su x Sv vanishes and says nothing: the normal of the points round it.
        if (singular_u(uv.u) || singular_v(uv.v))
            nn = eval_normal(uv);
        if (fitol_data == 0.0) {
            surf_princurv c;
            if (!is_null_ref(curv)) {
                // The library counts curvature towards Su x Sv as positive; surfaces count it away.
                bs3_surface_prin_curv(uv, sur_data, c.dir2, c.cur2, c.dir1, c.cur1);
                c.cur1 = -c.cur1;
                c.cur2 = -c.cur2;
                if (((c.dir1 * c.dir2) % nn) < 0.0)
                    c.dir2 = -c.dir2;
            }
            turn_for_handedness(nn, c, left);
            put_perp(f, nn, c, uv, foot, normal, curv, param_out);
            if (tracing(30)) {
                trace("\texact spline, returning\n");
                trace_result(f, nn, uv);
            }
            return;
        }
        candidates[n] = uv;
        names[n++] = "approximating spline";
    }
    for (int i = 0; i < n; ++i) {
        position S;
        vector d1[2];
        vector *slots[1] = {d1};
        evaluate_iter(candidates[i], data, S, slots, 1, evaluate_surface_unknown);
        unit_vector N = normalise(d1[0] * d1[1]);
        double err = (N * (P - S)).len();
        if (tracing(30)) {
            obri_fprintf(debug_file_ptr, "Testing parameter from %s - (", names[i]);
            trace_value(candidates[i]);
            trace(")\n\tfoot (");
            trace_value(S);
            trace(")\n\tnormal (");
            trace_value(N);
            trace(")\n\terror ");
            trace_real(err);
            trace("\n");
        }
        if (err < tol) {
            surf_princurv c;
            if (!is_null_ref(curv))
                eval_prin_curv(candidates[i], c.dir1, c.cur1, c.dir2, c.cur2);
            turn_for_handedness(N, c, left);
            put_perp(S, N, c, candidates[i], foot, normal, curv, param_out);
            if (tracing(30)) {
                trace("\tfirst guess good, returning\n");
                trace_result(S, N, candidates[i]);
            }
            return;
        }
        if (best_err < 0.0 || err < best_err) {
            best_err = err;
            best = candidates[i];
        }
        if (best_err < fitol_data)
            break;
    }
    if (best_err < 0.0)
        best = param_range().mid();
    if (tracing(30))
        trace("Iterate for generic perpendicular\n");
    position f;
    unit_vector nn;
    surf_princurv c;
    par_pos uv;
    int ok = iterate_perp(P, data, f, nn, c, best, uv, 0);
    data = nullptr;
    if (!ok) {
        if (tracing(30))
            trace("Failed - try for near point\n");
        ok = iterate_perp(P, nullptr, f, nn, c, best, uv, 1);
    }
    if (!ok && has_guess) {
        if (tracing(30))
            trace("Failed - try with no initial value\n");
        // This surface's own search: a derived point_perp may ask here again with a guess of
        // its own, and would never end.
        spl_sur::point_perp(P, foot, normal, curv, NULL_REF, param_out);
        return;
    }
    if (tracing(30)) {
        trace(ok ? "\tIterator returning\n" : "Failed - couldn't find perpendicular point\n");
        trace_result(f, nn, uv);
    }
    put_perp(f, nn, c, uv, foot, normal, curv, param_out);
}

// ---- how well one side of the approximation fits

namespace {

// The squared distance between the true surface and the approximation along one side, as a
// function of the running parameter.
class SIDE_FIT_FUNCTION : public FUNCTION {
    spl_sur const *def_;
    bs3_surface bs_;
    int side_;
    double fixed_;
    double mid_;
    FVAL value_;

public:
    SIDE_FIT_FUNCTION(spl_sur const *def, bs3_surface bs, int side, double fixed, double mid)
        : FUNCTION(resabs), def_(def), bs_(bs), side_(side), fixed_(fixed), mid_(mid), value_(this) {}

    FVAL &fval(double t, char side) override {
        if (side != 'L' && side != 'R')
            side = t > mid_ ? 'L' : 'R';
        bool right = side == 'R';
        // Quadrant of the true surface and sides of the approximation, from inside the range.
        static int const quadrant[4][2] = {{0, 1}, {3, 2}, {0, 3}, {1, 2}};
        static int const sides[4][2][2] = {{{1, 1}, {-1, 1}}, {{1, -1}, {-1, -1}}, {{1, 1}, {1, -1}},
                                           {{-1, 1}, {-1, -1}}};
        int k = right ? 0 : 1;
        par_pos uv = side_ < 2 ? par_pos(t, fixed_) : par_pos(fixed_, t);
        position S, B;
        vector s1[2], s2[3], b1[2], b2[3];
        vector *sd[2] = {s1, s2}, *bd[2] = {b1, b2};
        def_->evaluate(uv, S, sd, 2, evaluate_surface_quadrant(quadrant[side_][k]));
        bs3_surface_evaluate(uv, bs_, B, bd, 2, sides[side_][k][0], sides[side_][k][1]);
        // Derivatives along the running parameter.
        int r1 = side_ < 2 ? 0 : 1, r2 = side_ < 2 ? 0 : 2;
        vector d = S - B, d1 = s1[r1] - b1[r1], d2 = s2[r2] - b2[r2];
        value_.overwrite(d % d, 2.0 * (d % d1), 2.0 * ((d1 % d1) + (d % d2)), t, FVAL_OTHER);
        return value_;
    }

    bool flat(FVAL &v) const override {
        double lim = resabs * resnor;
        return v.derivative() > -lim && v.derivative() < lim;
    }
};

}  // namespace

double spl_sur::measure_side_fit(int side) const {
    if (sur_data == nullptr || side < 0 || side > 3)
        return 0.0;
    interval ru = bs3_surface_range_u(sur_data), rv = bs3_surface_range_v(sur_data);
    interval const &run = side < 2 ? ru : rv;
    double fixed = side == 0 ? rv.start_pt() : side == 1 ? rv.end_pt() : side == 2 ? ru.start_pt() : ru.end_pt();
    SIDE_FIT_FUNCTION f(this, sur_data, side, fixed, run.mid_pt());
    int spans = side < 2 ? bs3_surface_nspans_u(sur_data) : bs3_surface_nspans_v(sur_data);
    double worst = 0.0;
    for (int i = 0; i < spans; ++i) {
        interval span = side < 2 ? bs3_surface_span_range_u(i, sur_data) : bs3_surface_span_range_v(i, sur_data);
        FVAL a(f.fval(span.start_pt(), 'R'));
        FVAL m(f.fval(span.mid_pt(), 'L'));
        FVAL b(f.fval(span.end_pt(), 'L'));
        FVAL *m1 = f.find_maximum(a, m);
        FVAL *m2 = f.find_maximum(m, b);
        FVAL const *found[5] = {&a, &m, &b, m1, m2};
        for (FVAL const *v : found)
            if (v != nullptr && v->value() > worst)
                worst = v->value();
        delete m1;
        delete m2;
    }
    return sqrt(worst);
}
