/*
 * Builds, evaluates, saves and splits surfaces made of straight rulings that leave a curve on a
 * defining surface. Each kind has its own evaluate, for which make_frame prepares the curve point,
 * the surface normal and their rates. finish_construction calls that evaluate to fit a ruled
 * B-spline, so it must run once the object has its final type and data. Splits cut the defining
 * ranges and the fit together. restore_pre_30 reads the old shared record and picks the kind from
 * the angle and the curve.
 */
#include "kernel/kerngeom/splsur/taper_spl_sur.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/shadow_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def tapersur_def("tapersur", restore_taper_spl_sur);

// Owners of temporaries, so that an error raised inside a fit frees them on its way out.
struct curve_owner {
    bs3_curve c = nullptr;
    curve_owner() = default;
    explicit curve_owner(bs3_curve x) : c(x) {}
    curve_owner(curve_owner const &) = delete;
    curve_owner &operator=(curve_owner const &) = delete;
    ~curve_owner() { bs3_curve_delete(c); }
    bs3_curve release() {
        bs3_curve r = c;
        c = nullptr;
        return r;
    }
};
struct surface_owner {
    bs3_surface s = nullptr;
    explicit surface_owner(bs3_surface x) : s(x) {}
    surface_owner(surface_owner const &) = delete;
    surface_owner &operator=(surface_owner const &) = delete;
    ~surface_owner() { bs3_surface_delete(s); }
    bs3_surface release() {
        bs3_surface r = s;
        s = nullptr;
        return r;
    }
};

double binomial(int n, int k) {
    static double const table[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    return table[n][k];
}

// The surface parameter rates (r along Su, Sv) that best give the vector w.
void solve_rates(vector const &Su, vector const &Sv, vector const &w, double &a, double &b) {
    // Normal equations of the least-squares fit a·Su + b·Sv ≈ w; a part of w off the tangent plane
    // drops out. With Su = (2, 0, 0), Sv = (0, 1, 0) and w = (4, 3, 5), uu is 4, vv 1, uv 0 and
    // det 4, so a = 8 / 4 = 2 and b = 12 / 4 = 3.
    double const uu = Su % Su, uv = Su % Sv, vv = Sv % Sv;
    double const det = uu * vv - uv * uv;
    // det over uu·vv is the squared sine of the angle between the tangents, so the test does not
    // depend on their lengths. At a pole or for parallel tangents the rates are 0, and the negated
    // comparison sends a NaN the same way.
    if (!(fabs(det) > resnor * resnor * (uu * vv > 0.0 ? uu * vv : 1.0))) {
        a = b = 0.0;
        return;
    }
    double const wu = w % Su, wv = w % Sv;
    a = (vv * wu - uv * wv) / det;
    b = (uu * wv - uv * wu) / det;
}

void set_form(bs3_curve c, int periodic, int closed) {
    if (periodic)
        bs3_curve_set_periodic(c);
    else if (closed)
        bs3_curve_set_closed(c);
    else
        bs3_curve_set_open(c);
}

void set_form_u(bs3_surface s, int periodic, int closed) {
    if (periodic)
        bs3_surface_set_periodic_u(s);
    else if (closed)
        bs3_surface_set_closed_u(s);
    else
        bs3_surface_set_open_u(s);
}

}  // namespace

// ---- the derivative helpers of the kinds

void taper_spl_sur::curve_normal_rates(frame const &f, vector *out) {
    // X along the curve by the chain rule through both surface parameters.
    double const a = f.a[0], a1 = f.a[1], a2 = f.a[2], b = f.b[0], b1 = f.b[1], b2 = f.b[2];
    vector const(&X)[4][4] = f.X;
    vector W[3];
    // W[k] is the derivative of order k + 1 of X = Su × Sv along the curve; a, a1 and a2 are the
    // first three rates of the surface's u parameter, b, b1 and b2 those of its v. With a = 1 and
    // the other rates 0 they reduce to X[1][0], X[2][0] and X[3][0].
    W[0] = a * X[1][0] + b * X[0][1];
    W[1] = a1 * X[1][0] + b1 * X[0][1] + a * a * X[2][0] + 2.0 * a * b * X[1][1] + b * b * X[0][2];
    W[2] = a2 * X[1][0] + b2 * X[0][1] + 3.0 * (a * a1 * X[2][0] + (a1 * b + a * b1) * X[1][1] + b * b1 * X[0][2]) +
           a * a * a * X[3][0] + 3.0 * a * a * b * X[2][1] + 3.0 * a * b * b * X[1][2] + b * b * b * X[0][3];
    spl_unit_rates(f.N, f.L, W, f.nd, out);
}

// Rates of N by one surface parameter alone, dir 0 for u and 1 for v. The caller still has to
// apply the rates along the curve, as swept_tpr_spl_sur::evaluate does.
void taper_spl_sur::param_normal_rates(frame const &f, int dir, vector *out) {
    vector W[3];
    for (int k = 0; k < 3; ++k)
        W[k] = dir == 0 ? f.X[k + 1][0] : f.X[0][k + 1];
    spl_unit_rates(f.N, f.L, W, f.nd, out);
}

void taper_spl_sur::write_derivs(vector **derivs, int nd, vector const (&D)[3][4]) {
    if (derivs == nullptr)
        return;
    // Level i holds the derivatives of order i + 1 and needs room for i + 2 vectors, ordered by
    // the number of v derivatives: level 1 is Puu, Puv, Pvv. A null level is skipped.
    for (int i = 0; i < nd && i < 3; ++i) {
        if (derivs[i] == nullptr)
            continue;
        for (int j = 0; j <= i + 1; ++j)
            derivs[i][j] = D[i][j];
    }
}

// ---- construction

taper_spl_sur::taper_spl_sur()
    : surf_data(nullptr), curv_data(nullptr), bs2_data(nullptr), u_range_data(0.0, 0.0), v_range_data(0.0, 0.0),
      closure_data(0) {}

taper_spl_sur::taper_spl_sur(surface const *s, curve const *c, bs2_curve pc, interval const &u_range,
                             interval const &v_range, closed_forms closure)
    : surf_data(nullptr), curv_data(nullptr), bs2_data(nullptr), u_range_data(u_range), v_range_data(v_range),
      closure_data(closure) {
    // The copies stay with the smart pointers until the last one is made: if a copy raises an
    // error, the destructor of this half-built object does not run, and plain fields would leak.
    std::unique_ptr<surface> sc(copy_surf(s));
    std::unique_ptr<curve> cc(copy_curve(c));
    bs2_data = bs2_curve_copy(pc);
    surf_data = sc.release();
    curv_data = cc.release();
    if (closure_data == CLOSURE_UNSET) {
        closure_data = CLOSURE_OPEN;
        // An unset closure is worked out here: a closed curve closes the surface only if the u
        // range takes in its whole range. A closed curve over 0 to 6 gives a closed taper for the
        // range 0 to 6 and an open one for 0 to 3.
        if (curv_data != nullptr && curv_data->closed()) {
            interval const whole = curv_data->param_range();
            if (whole.finite() && u_range_data.finite() && whole.length() - resabs < u_range_data.length())
                closure_data = curv_data->periodic() ? CLOSURE_PERIODIC : CLOSURE_CLOSED;
        }
    } else if (closure_data < CLOSURE_OPEN || closure_data > CLOSURE_PERIODIC) {
        closure_data = CLOSURE_OPEN;
    }
}

taper_spl_sur::taper_spl_sur(taper_spl_sur const &other)
    : spl_sur(other), surf_data(nullptr), curv_data(nullptr), bs2_data(nullptr), u_range_data(other.u_range_data),
      v_range_data(other.v_range_data), closure_data(other.closure_data) {
    std::unique_ptr<surface> sc(copy_surf(other.surf_data));
    std::unique_ptr<curve> cc(copy_curve(other.curv_data));
    bs2_data = bs2_curve_copy(other.bs2_data);
    surf_data = sc.release();
    curv_data = cc.release();
}

taper_spl_sur::~taper_spl_sur() {
    delete surf_data;
    delete curv_data;
    bs2_curve_delete(bs2_data);
}

// Calls the virtual evaluate through the fit, so the call belongs to the concrete kind and not to
// the constructors of this class. Without a fit the tolerance is set to 0. add_discs is 0 after a
// restore, where the discontinuities have been read already.
void taper_spl_sur::finish_construction(int add_discs) {
    double err = 0.0;
    if (!make_approximating_surface(err))
        err = 0.0;
    fitol_data = err;
    if (add_discs)
        add_spl_curve_discontinuities(u_disc_info, curv_data);
    if (periodic_u())
        u_disc_info.set_periodic(param_period_u());
}

// ---- identity, equality

int taper_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int taper_spl_sur::type() const { return id(); }
char const *taper_spl_sur::type_name() const { return "tapersur"; }

int taper_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    // The virtual names tell the kinds apart; the cast alone would also accept a derived kind.
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    taper_spl_sur const *t = dynamic_cast<taper_spl_sur const *>(&other);
    if (t == nullptr)
        return 0;
    if (!spl_same_or_equal(surf_data, t->surf_data) || !spl_same_curve(curv_data, t->curv_data))
        return 0;
    if (bs2_data != t->bs2_data &&
        (bs2_data == nullptr || t->bs2_data == nullptr || !bs2_curve_same(bs2_data, t->bs2_data, 0.0)))
        return 0;
    return u_range_data == t->u_range_data && v_range_data == t->v_range_data && closure_data == t->closure_data;
}

// ---- persistence

void taper_spl_sur::save_data() const {
    if (save_version_number <= 102) {
        // Readers of these versions know no tapers: the approximation as an exact spline.
        spl_sur::save_data();
        return;
    }
    // restore_data must read in this same order. The parameter curve is not written, so a restored
    // taper has none and make_frame looks for the surface parameters without a guess.
    save_surface(surf_data);
    save_curve(curv_data);
    write_interval(u_range_data);
    write_interval(v_range_data);
    write_int(closure_data);
    save_spl_discontinuities(u_disc_info, v_disc_info);
}

void taper_spl_sur::restore_data() {
    // The pointers are cleared before the reads: if a read raises an error, the destructor must
    // not delete the old objects a second time.
    delete surf_data;
    surf_data = nullptr;
    delete curv_data;
    curv_data = nullptr;
    bs2_curve_delete(bs2_data);
    surf_data = restore_surface();
    curv_data = restore_curve();
    u_range_data = read_interval();
    v_range_data = read_interval();
    int const c = read_int();
    // A closure outside the three saved forms is taken as open.
    closure_data = c >= CLOSURE_OPEN && c <= CLOSURE_PERIODIC ? c : CLOSURE_OPEN;
    clear_spl_discontinuities(u_disc_info, v_disc_info);
    restore_spl_discontinuities(u_disc_info, v_disc_info);
}

// ---- debug

void taper_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "taper surface\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void taper_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    spl_sur::debug_data(lead, brief, fp);
    std::vector<char> const inner = spl_tabbed(lead);
    obri_fprintf(fp, "\n%sdefining surface : ", lead);
    if (surf_data == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s %ld", surf_data->type_name(), (long)(intptr_t)surf_data);
    else
        surf_data->debug(inner.data(), fp);
    obri_fprintf(fp, "\n%sdefining curve : ", lead);
    if (curv_data == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s %ld", curv_data->type_name(), (long)(intptr_t)curv_data);
    else
        curv_data->debug(inner.data(), fp);
    obri_fprintf(fp, "\n%su parameter range : ", lead);
    u_range_data.debug(fp);
    obri_fprintf(fp, "\n%sv parameter range : ", lead);
    v_range_data.debug(fp);
}

// ---- transforms, shifts, joins

void taper_spl_sur::operator*=(transf const &t) {
    // All the defining geometry has to move with the fit; if one part were left behind, evaluate
    // and the approximation would describe different surfaces.
    spl_sur::operator*=(t);
    if (surf_data != nullptr)
        *surf_data *= t;
    if (curv_data != nullptr)
        *curv_data *= t;
    if (bs2_data != nullptr)
        bs2_curve_trans(bs2_data, t);
}

void taper_spl_sur::shift_u(double d) {
    spl_sur::shift_u(d);
    u_range_data += d;
}

void taper_spl_sur::shift_v(double d) {
    spl_sur::shift_v(d);
    v_range_data += d;
}

void taper_spl_sur::append_u(spl_sur &other) {
    taper_spl_sur const *t = dynamic_cast<taper_spl_sur const *>(&other);
    // Read before the join, so the result does not rest on what the join leaves in other. Ranges 0
    // to 2 and 2 to 5 give 0 to 5.
    interval const r = t ? t->u_range_data : interval();
    spl_sur::append_u(other);
    if (t != nullptr)
        u_range_data = u_range_data | r;
}

void taper_spl_sur::append_v(spl_sur &other) {
    taper_spl_sur const *t = dynamic_cast<taper_spl_sur const *>(&other);
    interval const r = t ? t->v_range_data : interval();
    spl_sur::append_v(other);
    if (t != nullptr)
        v_range_data = v_range_data | r;
}

// ---- enquiries

par_pos taper_spl_sur::param(position const &P, par_pos const &guess) const {
    par_pos uv;
    spl_sur::point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

int taper_spl_sur::accurate_derivs(par_box const &) const {
    if (surf_data == nullptr || curv_data == nullptr)
        return 0;
    // One less than the surface has, because the normal already uses its first derivatives; three
    // is the most the frame carries. A surface with 4 and a curve with 2 give 2, while 10 and 10
    // give 3.
    int n = surf_data->accurate_derivs() - 1;
    int const c = curv_data->accurate_derivs();
    if (c < n)
        n = c;
    if (n > 3)
        n = 3;
    return n < 0 ? 0 : n;
}

int taper_spl_sur::periodic_u() const { return closure_data == CLOSURE_PERIODIC; }
int taper_spl_sur::periodic_v() const { return 0; }
int taper_spl_sur::closed_u() const { return closure_data == CLOSURE_CLOSED || closure_data == CLOSURE_PERIODIC; }
int taper_spl_sur::closed_v() const { return 0; }
double taper_spl_sur::param_period_u() const { return periodic_u() ? u_range_data.length() : 0.0; }
double taper_spl_sur::param_period_v() const { return 0.0; }
par_box taper_spl_sur::param_range(box const &) const { return par_box(u_range_data, v_range_data); }
interval taper_spl_sur::param_range_u(box const &) const { return u_range_data; }
interval taper_spl_sur::param_range_v(box const &) const { return v_range_data; }
int taper_spl_sur::singular_u(double) const { return 0; }

// Takes the surface to be linear in v, so that S_v at v = 0 describes the whole ruling. Its length
// goes along as the line's scale, which keeps the line's parameter equal to v: with S_v = (0, 0,
// 2), v = 3 lies 6 from the curve.
curve *taper_spl_sur::v_param_line(double u, spline const &) const {
    position P;
    vector first[2];
    vector *slots[1] = {first};
    if (evaluate(par_pos(u, 0.0), P, slots, 1, evaluate_surface_unknown) < 1)
        return nullptr;
    double const len = first[1].len();
    // A vanishing ruling has no line.
    if (!(len > resnor))
        return nullptr;
    return new straight(P, normalise(first[1]), len);
}

par_pos taper_spl_sur::eval_bs2(double u) const { return bs2_curve_position(u, bs2_data); }

// ---- the evaluation frame

bool taper_spl_sur::make_frame(double u, int nd, bool with_derivs, evaluate_surface_quadrant q, frame &f) const {
    surface_evaluator_poll();
    if (surf_data == nullptr || curv_data == nullptr)
        return false;
    f.nd = nd < 0 ? 0 : nd > 3 ? 3 : nd;
    f.with_derivs = with_derivs && f.nd >= 1;
    f.q = q;
    evaluate_curve_side side = evaluate_curve_unknown;
    // The first word of the quadrant is the u side, and u is the curve's parameter, so the curve
    // is evaluated from that side.
    if (q == evaluate_surface_above_above || q == evaluate_surface_above_below)
        side = evaluate_curve_above;
    else if (q == evaluate_surface_below_above || q == evaluate_surface_below_below)
        side = evaluate_curve_below;
    for (vector &d : f.Qd)
        d = null_vector;
    vector *cslots[3] = {&f.Qd[0], &f.Qd[1], &f.Qd[2]};
    curv_data->evaluate(u, f.Q, cslots, f.nd, side);
    // Where a point has several parameters, as on a seam, the parameter curve's value guides param
    // to the wanted one.
    if (bs2_data != nullptr)
        f.uv = surf_data->param(f.Q, eval_bs2(u));
    else
        f.uv = surf_data->param(f.Q);
    f.N = surf_data->eval_normal(f.uv);
    // Without derivatives S, X, L and the rates a and b are not filled in, and the caller must not
    // read them.
    if (!f.with_derivs)
        return true;
    // One order more than asked, because X = Su × Sv already uses first derivatives. Level k has k
    // + 2 entries, so order 4 needs five.
    int const levels = f.nd + 1;
    vector store[4][5];
    vector *sslots[4] = {store[0], store[1], store[2], store[3]};
    for (auto &row : store)
        for (vector &v : row)
            v = null_vector;
    position S0;
    surf_data->evaluate(f.uv, S0, sslots, levels, q);
    for (auto &row : f.S)
        for (vector &v : row)
            v = null_vector;
    // Reordered so that S[i][j] is differentiated i times by u and j times by v: store[1][2],
    // which is Svv, goes to S[0][2].
    for (int k = 0; k < levels; ++k)
        for (int j = 0; j <= k + 1; ++j)
            f.S[k + 1 - j][j] = store[k][j];
    vector const &Su = f.S[1][0], &Sv = f.S[0][1];
    double len = (Su * Sv).len();
    // On a left-handed surface the normal is opposite to Su × Sv; the sign keeps X = L·N, on which
    // the rates of N are built.
    if (surf_data->left_handed_uv())
        len = -len;
    f.L = len;
    for (auto &row : f.X)
        for (vector &v : row)
            v = null_vector;
    // Leibniz rule for the derivatives of Su × Sv: X[1][0] comes out as Su × Suv + Suu × Sv.
    for (int i = 0; i <= f.nd; ++i)
        for (int j = 0; i + j <= f.nd; ++j) {
            vector x = null_vector;
            for (int a = 0; a <= i; ++a)
                for (int b = 0; b <= j; ++b)
                    x += (binomial(i, a) * binomial(j, b)) * (f.S[a + 1][b] * f.S[i - a][j - b + 1]);
            f.X[i][j] = x;
        }
    // Q' = αSu + βSv; the higher rates after removing the terms of the lower ones.
    solve_rates(Su, Sv, f.Qd[0], f.a[0], f.b[0]);
    double const a = f.a[0], b = f.b[0];
    if (f.nd >= 2) {
        vector const r2 = f.Qd[1] - (a * a * f.S[2][0] + 2.0 * a * b * f.S[1][1] + b * b * f.S[0][2]);
        solve_rates(Su, Sv, r2, f.a[1], f.b[1]);
    }
    if (f.nd >= 3) {
        double const a1 = f.a[1], b1 = f.b[1];
        vector const r3 = f.Qd[2] - (3.0 * (a * a1 * f.S[2][0] + (a1 * b + a * b1) * f.S[1][1] + b * b1 * f.S[0][2]) +
                                     a * a * a * f.S[3][0] + 3.0 * a * a * b * f.S[2][1] + 3.0 * a * b * b * f.S[1][2] +
                                     b * b * b * f.S[0][3]);
        solve_rates(Su, Sv, r3, f.a[2], f.b[2]);
    }
    return true;
}

// ---- approximation

bs3_curve taper_spl_sur::interp_knots(int n, position const *pts, double const *params, int nbreaks,
                                      double const *breaks, double v) const {
    std::vector<position> P;
    std::vector<double> T;
    // Repeated parameters, such as multiple end knots, are used once: piece adds its own end knots
    // and needs increasing values in between.
    for (int i = 0; i < n; ++i) {
        if (!T.empty() && params[i] == T.back())
            continue;
        P.push_back(pts[i]);
        T.push_back(params[i]);
    }
    int const m = (int)T.size();
    if (m < 2)
        return nullptr;
    auto u_deriv = [&](double u) {
        vector first[2];
        vector *slots[1] = {first};
        first[0] = null_vector;
        evaluate(par_pos(u, v), NULL_REF, slots, 1, evaluate_surface_unknown);
        return first[0];
    };
    auto piece = [&](int i0, int i1) -> bs3_curve {
        int const count = i1 - i0 + 1;
        if (count < 2)
            return nullptr;
        std::vector<double> knots;
        // Each end value appears three times in all: points at 0, 1 and 2 give the knots 0 0 0 1 2
        // 2 2. The two end tangents supply the extra conditions.
        knots.push_back(T[(size_t)i0]);
        knots.push_back(T[(size_t)i0]);
        for (int i = i0; i <= i1; ++i)
            knots.push_back(T[(size_t)i]);
        knots.push_back(T[(size_t)i1]);
        knots.push_back(T[(size_t)i1]);
        return bs3_curve_interp_knots(count, &P[(size_t)i0], knots.data(), u_deriv(T[(size_t)i0]),
                                      u_deriv(T[(size_t)i1]));
    };
    if (nbreaks <= 0 || breaks == nullptr)
        return piece(0, m - 1);
    curve_owner built;
    int cur = 0;
    for (int k = 0; k < nbreaks; ++k) {
        // cur is the index where the remaining stretch starts and it moves forward only, so the
        // breaks must come in increasing order. With T = 0, 1, 2, 3, 4 and a break at 2, the
        // pieces run from 0 to 2 and from 2 to 4.
        double const b = breaks[k];
        // Only breaks strictly inside what is left make a piece.
        if (b <= T[(size_t)cur] + resabs || b >= T[(size_t)(m - 1)] - resabs)
            continue;
        int j = -1;
        for (int i = cur + 1; i < m; ++i)
            if (fabs(T[(size_t)i] - b) < resabs) {
                j = i;
                break;
            }
        // A break that is no interpolation parameter is passed over, since a piece can end only at
        // one of the points.
        if (j < 0)
            continue;
        curve_owner p(piece(cur, j));
        if (p.c == nullptr)
            return nullptr;
        if (built.c == nullptr) {
            built.c = p.release();
        } else {
            // After a successful join neither input is freed here, as the joined curve takes their
            // place; on failure both owners still hold theirs and free them.
            bs3_curve joined = bs3_curve_connect(built.c, p.c);
            if (joined == nullptr)
                return nullptr;
            built.c = joined;
            p.c = nullptr;
        }
        cur = j;
    }
    curve_owner last(piece(cur, m - 1));
    if (last.c == nullptr)
        return nullptr;
    if (built.c == nullptr)
        return last.release();
    bs3_curve joined = bs3_curve_connect(built.c, last.c);
    if (joined == nullptr)
        return nullptr;
    built.c = nullptr;
    last.c = nullptr;
    return joined;
}

// Makes a curve for each of the two v ends, spans a ruled surface between them and measures both
// ends, halving the knot intervals for up to three more passes while the error is not below tol.
// Returns 1 if a surface was installed, even one whose error stayed larger, and fit_error then
// tells that error; on 0 it is not written.
int taper_spl_sur::make_approximating_surface(double &fit_error) {
    if (surf_data == nullptr || curv_data == nullptr || !u_range_data.finite() || !v_range_data.finite() ||
        !(u_range_data.length() > 0.0))
        return 0;
    double const u0 = u_range_data.start_pt(), u1 = u_range_data.end_pt();
    double const v0 = v_range_data.start_pt(), v1 = v_range_data.end_pt();
    double tol = resfit, achieved = 0.0;
    curve_owner fitted(bs3_curve_make_cur(*curv_data, u0, u1, resfit, achieved));
    if (fitted.c == nullptr)
        return 0;
    // The side curves start from the knots of this fit, so they are not asked to come closer than
    // the fit itself did.
    if (achieved > resfit)
        tol = achieved;
    std::vector<double> breaks;
    {
        int n = 0;
        double const *d = curv_data->discontinuities(n, 2);
        for (int i = 0; d != nullptr && i < n; ++i)
            breaks.push_back(d[i]);
    }
    std::vector<double> knots;
    {
        int degree = 0, rational = 0, form = 0, npts = 0, nknots = 0;
        position *ctrl = nullptr;
        double *weights = nullptr, *kv = nullptr;
        bs3_curve_to_array(fitted.c, degree, rational, form, npts, ctrl, weights, nknots, kv);
        for (int i = 0; i < nknots; ++i)
            knots.push_back(kv[i]);
        delete[] ctrl;
        delete[] weights;
        delete[] kv;
    }
    if (knots.size() < 2)
        return 0;
    int const per = periodic_u(), clo = closed_u();
    int made = 0;
    for (int pass = 0; pass <= 3; ++pass) {
        if (pass > 0) {
            std::vector<double> finer;
            finer.push_back(knots[0]);
            for (size_t i = 1; i < knots.size(); ++i) {
                // Intervals of positive length are halved and repeated knots stay repeated: 0 0 1
                // 3 3 becomes 0 0 0.5 1 2 3 3.
                if (knots[i] != knots[i - 1])
                    finer.push_back(knots[i - 1] + (knots[i] - knots[i - 1]) / 2.0);
                finer.push_back(knots[i]);
            }
            knots.swap(finer);
        }
        curve_owner side[2];
        bs3_curve use[2] = {nullptr, nullptr};
        bool undefined = false;
        for (int k = 0; k < 2; ++k) {
            double const v = k == 0 ? v0 : v1;
            // At v = 0 the ruling has not left the curve, so the curve's fit serves as this side.
            // Later passes interpolate this side too, on the finer knots.
            if (pass == 0 && v == 0.0) {
                use[k] = fitted.c;
                continue;
            }
            // A kind that has no ruling at a point writes nothing there: then no surface.
            std::vector<position> pts(knots.size(), position(NAN, NAN, NAN));
            bool all = true;
            for (size_t i = 0; i < knots.size() && all; ++i) {
                evaluate(par_pos(knots[i], v), pts[i], nullptr, 0, evaluate_surface_unknown);
                all = !std::isnan(pts[i].x());
            }
            if (!all) {
                undefined = true;
                break;
            }
            side[k].c = interp_knots((int)knots.size(), pts.data(), knots.data(), (int)breaks.size(),
                                     breaks.empty() ? nullptr : breaks.data(), v);
            use[k] = side[k].c;
        }
        // Ends the passes; a surface installed by an earlier pass is kept.
        if (undefined)
            break;
        if (use[0] == nullptr || use[1] == nullptr)
            continue;
        set_form(use[0], per, clo);
        set_form(use[1], per, clo);
        surface_owner ruled(bs3_surface_ruled(use[0], use[1]));
        if (ruled.s == nullptr)
            continue;
        set_form_u(ruled.s, per, clo);
        // The fit must run over the taper's own v range, so that a pair (u, v) means the same
        // point on both.
        bs3_surface_reparam_v(v0, v1, ruled.s);
        set_sur(ruled.release());
        double const e0 = measure_side_fit(0), e1 = measure_side_fit(1);
        fit_error = e0 > e1 ? e0 : e1;
        made = 1;
        if (fit_error < tol)
            break;
    }
    return made;
}

// ---- splitting

void taper_spl_sur::split_taper_u(double u, spl_sur *pieces[2]) {
    // The parametrization of the fit can differ slightly from the exact surface, so the place to
    // cut it is found by inverting the exact point at the middle of v. For u = 2 the fit may have
    // to be cut at 2.001.
    double const vm = v_range_data.mid_pt();
    double ub = u;
    if (sur_data != nullptr) {
        position const P = eval_position(par_pos(u, vm));
        ub = bs3_surface_invert(P, sur_data, par_pos(u, vm)).u;
    }
    std::unique_ptr<taper_spl_sur> made(make_empty());
    if (!split_spl_sur_u(ub, made.get(), pieces))
        return;
    taper_spl_sur *upper = made.release();
    // The upper piece is given no parameter curve, so its make_frame works without a guess.
    upper->surf_data = copy_surf(surf_data);
    upper->curv_data = copy_curve(curv_data);
    copy_own_fields(*upper);
    upper->v_range_data = v_range_data;
    double const u0 = u_range_data.start_pt(), u1 = u_range_data.end_pt();
    if (closure_data == CLOSURE_PERIODIC) {
        bs3_surface_shift_u(u - ub, sur_data);
        bs3_surface_shift_u(u - ub, upper->sur_data);
        closure_data = upper->closure_data = CLOSURE_CLOSED;
    } else {
        // Stretches both parts to meet at exactly u instead of ub, so that the fit and the exact
        // surface agree on the parameter of the cut.
        bs3_surface_reparam_u(u0, u, sur_data);
        bs3_surface_reparam_u(u, u1, upper->sur_data);
        closure_data = upper->closure_data = CLOSURE_OPEN;
    }
    // This object stays as the lower piece; u0 and u1 had to be read before its range is cut.
    u_range_data = interval(u0, u);
    upper->u_range_data = interval(u, u1);
}

// The method of split_taper_u with the directions exchanged. The u range is not cut, so both
// pieces keep the closure.
void taper_spl_sur::split_taper_v(double v, spl_sur *pieces[2]) {
    double const um = u_range_data.mid_pt();
    double vb = v;
    if (sur_data != nullptr) {
        position const P = eval_position(par_pos(um, v));
        vb = bs3_surface_invert(P, sur_data, par_pos(um, v)).v;
    }
    std::unique_ptr<taper_spl_sur> made(make_empty());
    if (!split_spl_sur_v(vb, made.get(), pieces))
        return;
    taper_spl_sur *upper = made.release();
    upper->surf_data = copy_surf(surf_data);
    upper->curv_data = copy_curve(curv_data);
    copy_own_fields(*upper);
    upper->u_range_data = u_range_data;
    upper->closure_data = closure_data;
    double const v0 = v_range_data.start_pt(), v1 = v_range_data.end_pt();
    bs3_surface_reparam_v(v0, v, sur_data);
    bs3_surface_reparam_v(v, v1, upper->sur_data);
    v_range_data = interval(v0, v);
    upper->v_range_data = interval(v, v1);
}

// ---- the edge taper

edge_tpr_spl_sur::edge_tpr_spl_sur() : draft_data() {}

edge_tpr_spl_sur::edge_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft,
                                   interval const &u_range, interval const &v_range, closed_forms closure)
    : taper_spl_sur(s, c, pc, u_range, v_range, closure), draft_data(draft) {}

edge_tpr_spl_sur::~edge_tpr_spl_sur() {}

int edge_tpr_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int edge_tpr_spl_sur::type() const { return id(); }
char const *edge_tpr_spl_sur::type_name() const { return "edgetapersur"; }

int edge_tpr_spl_sur::operator==(subtype_object const &other) const {
    if (!taper_spl_sur::operator==(other))
        return 0;
    edge_tpr_spl_sur const *e = dynamic_cast<edge_tpr_spl_sur const *>(&other);
    return e != nullptr && (draft_data * e->draft_data).len() <= resnor;
}

void edge_tpr_spl_sur::save_data() const {
    taper_spl_sur::save_data();
    // Repeats the version test of taper_spl_sur::save_data: the old form ends with the spline, and
    // a vector written after it would be taken for the data that follow.
    if (save_version_number > 102)
        write_vector(draft_data);
}

void edge_tpr_spl_sur::restore_data() {
    taper_spl_sur::restore_data();
    draft_data = read_unit_vector();
}

void edge_tpr_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "edge-taper surface\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void edge_tpr_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    taper_spl_sur::debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sdraft vector : ", leader ? leader : "");
    draft_data.debug(fp);
}

void edge_tpr_spl_sur::save_angled(double sine, double cosine) const {
    // The qualified call is needed: a plain save_data would reach the override of the kind, which
    // calls save_angled again without end.
    edge_tpr_spl_sur::save_data();
    if (save_version_number > 102)
        write_angle(sine, cosine);
}

void edge_tpr_spl_sur::restore_angled(double &sine, double &cosine) {
    edge_tpr_spl_sur::restore_data();
    read_angle(sine, cosine);
}

void edge_tpr_spl_sur::debug_angled(char const *leader, int brief, FILE *fp, double sine, double cosine) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "taper surface\n%s", lead);
    edge_tpr_spl_sur::debug_data(lead, brief, fp);
    debug_angle(lead, sine, cosine, fp);
}

void edge_tpr_spl_sur::operator*=(transf const &t) {
    taper_spl_sur::operator*=(t);
    // The rulings are built from the draft, so it must turn with the curve and the surface.
    draft_data *= t;
}

// ---- the old single-id form

subtype_object *restore_taper_spl_sur() { return restore_pre_30(); }

subtype_object *restore_pre_30() {
    // The reads must keep this order, and all of them come before the choice of kind. The kinds
    // copy what they are given, so the restored surface and curve are freed on return.
    std::unique_ptr<surface> s(restore_surface());
    std::unique_ptr<curve> c(restore_curve());
    unit_vector const draft = read_unit_vector();
    double const a = read_real();
    double const b = read_real();
    interval const ur = read_interval();
    interval const vr = read_interval();
    int const saved = read_int();
    // CLOSURE_UNSET is let through here, unlike in restore_data, because the constructor then
    // works the closure out from the curve.
    closed_forms const closure =
        saved >= CLOSURE_OPEN && saved <= CLOSURE_UNSET ? (closed_forms)saved : CLOSURE_OPEN;
    taper_spl_sur *made = nullptr;
    // a is the sine and b the cosine. A sine of ±1 leaves a ruling along the normal without any
    // draft part: 1 gives sense 1, −1 gives sense 0. A sine of 0.5 on a curve of another type than
    // 11 gives the swept taper.
    if (fabs(a * a - 1.0) < resabs) {
        int const sense = a > resabs && fabs(a - 1.0) < resabs ? 1 : 0;
        made = new ortho_spl_sur(s.get(), c.get(), nullptr, ur, vr, closure, sense);
    } else if (c != nullptr && c->type() == 11 && strcmp(c->type_name(), "parasil-intcurve") == 0 &&
               fabs(b) > resabs) {
        made = new shadow_tpr_spl_sur(s.get(), c.get(), nullptr, draft, a, b, ur, vr, closure);
    } else {
        made = new swept_tpr_spl_sur(s.get(), c.get(), nullptr, draft, a, b, ur, vr, closure);
    }
    // Drops the discontinuities that construction took over from the curve and sets the period
    // again.
    made->reset_discontinuities();
    return made;
}

void taper_spl_sur::reset_discontinuities() {
    clear_spl_discontinuities(u_disc_info, v_disc_info);
    // The taper's closure, not its spline, says whether u is periodic.
    if (periodic_u())
        u_disc_info.set_periodic(param_period_u());
}

bool taper_spl_sur::same_angle(double sine0, double cosine0, double sine1, double cosine1) {
    // Both values are compared because one alone is ambiguous: 30 and 150 degrees share the sine
    // 0.5, but their cosines are 0.866 and −0.866.
    return fabs(sine0 - sine1) <= resnor && fabs(cosine0 - cosine1) <= resnor;
}

void taper_spl_sur::write_angle(double sine, double cosine) {
    write_real(sine);
    write_real(cosine);
}

void taper_spl_sur::read_angle(double &sine, double &cosine) {
    sine = read_real();
    cosine = read_real();
}

void taper_spl_sur::debug_angle(char const *lead, double sine, double cosine, FILE *fp) {
    obri_fprintf(fp, "\n%ssine of taper angle : %lf", lead, sine);
    obri_fprintf(fp, "\n%scosine of taper angle : %lf", lead, cosine);
}
