/*
 * Evaluates silhouette curves exactly from a spline approximation and carries their definitions
 * through copying, transforming, splitting, saving and restoring. Both kinds hand their view data
 * to silh_evaluate, which moves a point on the bounded surface by damped Newton steps until the
 * silhouette and plane conditions hold, then differentiates the two conditions for the
 * derivatives. The point sv_ is scratch state that a relaxation overwrites although evaluation is
 * const, so two evaluations of one object must not overlap. make_bounded has to run again after
 * the surface or the approximation changes.
 */
#include "kernel/kerngeom/intcur/silh_int_cur.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

int const silh_relax_limit = 100;
int const silh_damping_limit = 10;

namespace {
// Constructed at load, these tie the name of a saved record to the function that reads it; the
// strings must stay equal to what type_name answers.
restore_subtype_def para_silh_def("parasil", restore_para_silh_int_cur);
restore_subtype_def persp_silh_def("perspsil", restore_persp_silh_int_cur);

double const binomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
position const model_origin(0.0, 0.0, 0.0);

double extent(interval const &r) { return r.finite() && !r.empty() ? r.end_pt() - r.start_pt() : 1.0; }
}  // namespace

// ---- the base

silh_int_cur::silh_int_cur() : sv_(nullptr), bounded_sur_(nullptr) {}

silh_int_cur::silh_int_cur(bs3_curve cur, double fitol, surface const &sur, bs2_curve pcur, interval const &safe)
    : int_cur(cur, fitol, sur, NULL_REF, pcur, nullptr, safe), sv_(nullptr), bounded_sur_(nullptr) {
    make_bounded();
}

silh_int_cur::silh_int_cur(silh_int_cur const &other) : int_cur(other), sv_(nullptr), bounded_sur_(nullptr) {
    make_bounded(other.bounded_box());
}

silh_int_cur::~silh_int_cur() {
    delete sv_;
    delete bounded_sur_;
}

par_box const *silh_int_cur::bounded_box() const { return bounded_sur_ ? &bounded_sur_->range() : nullptr; }

// sv_ and bounded_sur_ are both set or both null, and silh_evaluate tests only sv_ before using
// both. The old bounded surface is deleted before *pb is read, so pb must not point into this
// object's own one; operator*= therefore passes a copy of its box.
void silh_int_cur::make_bounded(par_box const *pb) {
    delete sv_;
    sv_ = nullptr;
    delete bounded_sur_;
    bounded_sur_ = nullptr;
    if (surf1_data == nullptr)
        return;
    par_box region = pb ? *pb : par_box();
    if (pb == nullptr) {
        if (cur_data == nullptr)
            return;
        region = surf1_data->param_range(bs3_curve_box(cur_data, resabs));
    }
    std::unique_ptr<BOUNDED_SURFACE> b(BSF_make_bounded_surface(surf1_data, region));
    if (!b)
        return;
    sv_ = new SVEC(b.get(), null, null, 99, 99);
    bounded_sur_ = b.release();
}

void silh_int_cur::operator*=(transf const &t) {
    int_cur::operator*=(t);
    // The same parameter box: the surface moved with the curve.
    par_box pb = bounded_sur_ ? bounded_sur_->range() : par_box();
    make_bounded(bounded_sur_ ? &pb : nullptr);
}

int_cur &silh_int_cur::operator=(int_cur const &other) {
    if (&other == this)
        return *this;
    int_cur::operator=(other);
    silh_int_cur const *o = dynamic_cast<silh_int_cur const *>(&other);
    par_box pb = o && o->bounded_sur_ ? o->bounded_sur_->range() : par_box();
    make_bounded(o && o->bounded_sur_ ? &pb : nullptr);
    return *this;
}

double silh_int_cur::param(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    position foot;
    parameter t(0.0);
    int_cur::point_perp(P, foot, NULL_REF, NULL_REF, guess, t);
    return t;
}

// The condition contains the normal, which already uses first derivatives, so the curve has one
// exact order fewer than the surface: 3 gives 2, 0 gives 0, and the answer is capped at 3.
int silh_int_cur::accurate_derivs(interval const &) const {
    int a = surf1_data ? surf1_data->accurate_derivs() - 1 : 0;
    return a < 0 ? 0 : a > 3 ? 3 : a;
}

// The base data must come first, since the bounded surface is built from the restored surface and
// approximation.
void silh_int_cur::restore_data() {
    int_cur::restore_data();
    make_bounded();
}

void silh_int_cur::debug_data(char const *leader, int brief, FILE *fp) const { int_cur::debug_data(leader, brief, fp); }

// Solves for (u, v) with two conditions: F1, the silhouette, and F2 = (P - B)·B', the plane
// through the approximation's point B across its tangent. The answer is the number of derivatives
// delivered, which may be below nd; derivs and its entries may be null.
int silh_int_cur::silh_evaluate(double t, position &pos, vector **derivs, int nd, evaluate_curve_side side,
                                bool parallel, vector const &m, double c, position const &E) const {
    curve_evaluator_poll();
    int sign = side == evaluate_curve_below ? -1 : side == evaluate_curve_above ? 1 : 0;
    double k = bs3_curve_knottol();
    // A one-sided evaluation belongs to the span beside t, so the range test looks one knot
    // tolerance to that side. At the lower end of the safe range, "below" falls outside and gets
    // the approximation while "above" stays inside.
    double tt = side == evaluate_curve_below ? t - k : side == evaluate_curve_above ? t + k : t;
    if (nd < 0)
        nd = 0;
    if (sv_ == nullptr || surf1_data == nullptr || tt < safe_range || tt > safe_range)
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    // Order k of the plane condition contains order k + 1 of the approximation, so one order more
    // than n is asked for; n = 3 fills B[1] to B[4].
    int n = nd < 3 ? nd : 3;
    vector B[5];
    position Bpos;
    vector *bslots[4] = {&B[1], &B[2], &B[3], &B[4]};
    int got = bs3_curve_evaluate(t, cur_data, Bpos, bslots, n + 1, sign);
    B[0] = Bpos - model_origin;
    int asked = n;
    SVEC &sv = *sv_;

    // Start from the parameter curve (or the foot of the approximation's point), not from the
    // last result.
    par_pos uv;
    int us = 99, vs = 99;
    if (pcur1_data) {
        if (parallel && side != evaluate_curve_unknown) {
            par_vec d;
            bs2_curve_eval(t, pcur1_data, uv, d);
            bool above = side == evaluate_curve_above;
            // The quadrant faces the side on which the wanted span lies. With d.u = -2, a curve
            // seen from below arrives from larger u, so us is 1; seen from above it leaves towards
            // smaller u, giving -1.
            us = (d.u > 0.0) == above ? 1 : -1;
            vs = (d.v > 0.0) == above ? 1 : -1;
        } else {
            uv = bs2_curve_position(t, pcur1_data);
            if (parallel)
                us = vs = 0;
        }
    } else {
        position foot;
        surf1_data->point_perp(Bpos, foot);
        uv = surf1_data->param(foot);
        if (!is_null_ref(pos))
            pos = foot;
        if (parallel)
            us = vs = 0;
    }
    sv.overwrite(uv, us, vs);

    BOUNDED_SURFACE const &bs = *bounded_sur_;
    double uext = extent(bs.range().u_range()), vext = extent(bs.range().v_range());
    double Lu = 0.1 * uext, Lv = 0.1 * vext;
    vector const &B1 = B[1];
    // Evaluates the point at the current uv and answers the sum of the squared conditions. B1 is
    // not normalised, which scales f2 by the curve's speed but does not move its zero.
    auto residue = [&](double &f1, double &f2) {
        sv.prepare_data(2);
        position const &P = sv.P();
        vector N = sv.N();
        f1 = parallel ? N % m - c : N % (E - P);
        f2 = (P - Bpos) % B1;
        return f1 * f1 + f2 * f2;
    };
    auto small = [&](double du, double dv) { return fabs(du) <= resnor * uext && fabs(dv) <= resnor * vext; };
    double h = d3_large_value, du = 0.0, dv = 0.0, e = 0.0, f1 = 0.0, f2 = 0.0;
    bool stepped = false;
    for (int it = 0;; ++it) {
        e = residue(f1, f2);
        if (f1 == 0.0 && f2 == 0.0)
            break;
        if (it > 0 && small(du, dv))
            break;
        if (it == silh_relax_limit)
            break;
        if (it > 0 && e > h) {
            // Worse: damp the last step from the point before it, or go back there.
            par_pos O(uv.u - du, uv.v - dv);
            // h stays the residue at O. While e > h the factor is below one half: h = 1 and e = 3
            // leave a quarter of the step, and if e is then 1.5, a further factor 0.4 leaves a
            // tenth.
            for (int i = 0; i < silh_damping_limit && e > h; ++i) {
                double f = h / (h + e);
                du *= f;
                dv *= f;
                uv = par_pos(O.u + du, O.v + dv);
                sv.overwrite(uv, us, vs);
                e = residue(f1, f2);
            }
            // Setting e to h here keeps the check after the loop from taking the step off a second
            // time.
            if (e > h) {
                uv = O;
                sv.overwrite(uv, us, vs);
                e = h;
                break;
            }
            if (small(du, dv))
                break;
        }
        h = e;
        unit_vector N;
        vector Nd[9];
        if (sv.normals(N, Nd, 1) < 1)
            break;
        // For an eye point the derivative of F1 also contains -N·Pu and -N·Pv, but both vanish
        // because N is perpendicular to the tangents, so Nu·A and Nv·A serve both kinds.
        vector A = parallel ? m : E - sv.P();
        double J11 = Nd[0] % A, J12 = Nd[1] % A, J21 = sv.Pu() % B1, J22 = sv.Pv() % B1;
        double det = J11 * J22 - J12 * J21;
        if (det == 0.0)
            break;
        // Cramer's rule with the division by det held back, so that the step is compared with its
        // limits before a small det can make it huge.
        double Mu = J12 * f2 - J22 * f1, Mv = J21 * f1 - J11 * f2;
        if (fabs(Mu) < fabs(det) * Lu && fabs(Mv) < fabs(det) * Lv) {
            du = Mu / det;
            dv = Mv / det;
        } else {
            double L = Mu * Lv > Mv * Lu ? Lu : Lv;
            double r = sqrt(Mu * Mu + Mv * Mv);
            if (r == 0.0)
                break;
            // An oversized step keeps the Newton direction, with the sign det would give it, at
            // length L. With Lu = Lv = 0.1, det = -2, Mu = 3 and Mv = 4, r is 5 and f is -0.02, so
            // the step is (-0.06, -0.08).
            double f = (det < 0.0 ? -L : L) / r;
            du = f * Mu;
            dv = f * Mv;
        }
        uv = par_pos(uv.u + du, uv.v + dv);
        sv.overwrite(uv, us, vs);
        stepped = true;
    }
    // The loop may end on a step that was small, or the last one allowed, and yet made the residue
    // worse; that step is undone.
    if (stepped && e > h) {
        uv = par_pos(uv.u - du, uv.v - dv);
        sv.overwrite(uv, us, vs);
    }
    position P = sv.P();
    if (!is_null_ref(pos))
        pos = P;
    if (n == 0)
        return 0;
    if (got - 1 < n)
        n = got - 1 < 0 ? 0 : got - 1;
    sv.prepare_data(n);
    unit_vector N;
    vector Nd[9];
    int orders = sv.normals(N, Nd, n);
    if (orders < n)
        n = orders;
    // The position stays the relaxed one; only the derivatives come from the approximation. The
    // parallel kind answers 0 instead of using this.
    auto from_approximation = [&]() {
        int r = asked < got - 1 ? asked : got - 1;
        for (int i = 0; i < r; ++i)
            if (derivs && derivs[i])
                *derivs[i] = B[i + 1];
        return r < 0 ? 0 : r;
    };
    if (n < 1)
        return parallel ? 0 : from_approximation();
    vector A = parallel ? m : E - P;
    double J11 = Nd[0] % A, J12 = Nd[1] % A, J21 = sv.Pu() % B1, J22 = sv.Pv() % B1;
    double det = J11 * J22 - J12 * J21;
    // Differentiating F2 once gives P'·B1 = B1·B1 - (P - B)·B2, while F1 gives zero on its right
    // side; Ru and Rv are the numerators of u' and v' in that system.
    double rhs = B1 % B1 - (P - Bpos) % B[2];
    double Ru = -J12 * rhs, Rv = J11 * rhs;
    // The perspective test refuses parameter speeds of 1 / resnor or more, not just a zero det;
    // being negated, it refuses a NaN too.
    if (parallel) {
        if (det == 0.0)
            return 0;
    } else if (vector(N).len() == 0.0 || !(fabs(det) > resnor * (fabs(Ru) > fabs(Rv) ? fabs(Ru) : fabs(Rv)))) {
        return from_approximation();
    }
    vector Pd[3][4] = {{sv.Pu(), sv.Pv()}, {}, {}};
    if (n >= 2) {
        Pd[1][0] = sv.Puu();
        Pd[1][1] = sv.Puv();
        Pd[1][2] = sv.Pvv();
    }
    if (n >= 3) {
        Pd[2][0] = sv.Puuu();
        Pd[2][1] = sv.Puuv();
        Pd[2][2] = sv.Puvv();
        Pd[2][3] = sv.Pvvv();
    }
    vector const *Pl[3] = {Pd[0], Pd[1], Pd[2]};
    // Nd is one flat run of 2, 3 and 4 vectors for orders 1, 2 and 3, hence the offsets.
    vector const *Nl[3] = {Nd, Nd + 2, Nd + 5};
    double ru[4] = {0, 0, 0, 0}, rv[4] = {0, 0, 0, 0};
    vector X[4];
    X[0] = P - model_origin;
    ru[1] = Ru / det;
    rv[1] = Rv / det;
    X[1] = ru[1] * Pd[0][0] + rv[1] * Pd[0][1];
    if (derivs && derivs[0])
        *derivs[0] = X[1];
    // partP and partN hold the terms that use only lower parameter derivatives. The unknowns of
    // order kk then enter linearly, with the same matrix as a Newton step, so the orders must be
    // solved in increasing sequence.
    for (int kk = 2; kk <= n; ++kk) {
        vector partP = composed_derivative_part(Pl, ru, rv, kk);
        vector partN = composed_derivative_part(Nl, ru, rv, kk);
        double G2 = (partP - B[kk]) % B1;
        // The Leibniz sum without its j = kk term, which G2 already holds. For kk = 2 it adds (X0
        // - B0)·B3 + 2 (X1 - B1)·B2.
        for (int j = 0; j < kk; ++j)
            G2 += binomial[kk][j] * ((X[j] - B[j]) % B[kk - j + 1]);
        double G1 = partN % A;
        if (!parallel) {
            // Here P is differentiated as well. The term N·X[kk] shrinks to N·partP, again because
            // N is perpendicular to Pu and Pv.
            G1 -= vector(N) % partP;
            for (int j = 1; j < kk; ++j)
                G1 -= binomial[kk][j] * (composed_derivative(Nl, ru, rv, j) % X[kk - j]);
        }
        ru[kk] = (-G1 * J22 + G2 * J12) / det;
        rv[kk] = (-G2 * J11 + G1 * J21) / det;
        X[kk] = partP + ru[kk] * Pd[0][0] + rv[kk] * Pd[0][1];
        if (derivs && derivs[kk - 1])
            *derivs[kk - 1] = X[kk];
    }
    return n;
}

// ---- the parallel kind

para_silh_int_cur::para_silh_int_cur() : view_dir(0.0, 0.0, 1.0), silh_value(0.0) {}

para_silh_int_cur::para_silh_int_cur(unit_vector const &m, double c, bs3_curve cur, double fitol, surface const &sur,
                                     bs2_curve pcur, interval const &safe)
    : silh_int_cur(cur, fitol, sur, pcur, safe), view_dir(m), silh_value(c) {}

para_silh_int_cur::para_silh_int_cur(para_silh_int_cur const &o)
    : silh_int_cur(o), view_dir(o.view_dir), silh_value(o.silh_value) {}

int para_silh_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int para_silh_int_cur::type() const { return id(); }
char const *para_silh_int_cur::type_name() const { return "parasil"; }
subtrans_object *para_silh_int_cur::copy() const { return new para_silh_int_cur(*this); }

int para_silh_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    para_silh_int_cur const &o = static_cast<para_silh_int_cur const &>(other);
    return same_vector(view_dir, o.view_dir, resabs) && silh_value == o.silh_value;
}

void para_silh_int_cur::save_data() const {
    int_cur::save_data();
    // Before 103 every such curve is read as one of surfaces, which ends with the base data.
    if (save_version_number < 103)
        return;
    write_vector(view_dir);
    write_real(silh_value);
}

void para_silh_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "parallel-view silhouette\n%s", leader);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sParallel view of surface", leader);
}

// Normalising takes out any scaling. silh_value stays, since N·m is a cosine, which rotation and
// uniform scaling do not change.
void para_silh_int_cur::operator*=(transf const &t) {
    silh_int_cur::operator*=(t);
    if (!is_null_ref(t))
        view_dir = normalise(vector(view_dir) * t);
}

int_cur &para_silh_int_cur::operator=(int_cur const &other) {
    silh_int_cur::operator=(other);
    if (para_silh_int_cur const *o = dynamic_cast<para_silh_int_cur const *>(&other)) {
        view_dir = o->view_dir;
        silh_value = o->silh_value;
    }
    return *this;
}

para_silh_int_cur &para_silh_int_cur::operator=(para_silh_int_cur const &other) {
    // The cast selects the int_cur form, which rebuilds the working state; a memberwise copy would
    // leave two curves owning the same sv_ and bounded_sur_.
    operator=(static_cast<int_cur const &>(other));
    return *this;
}

// The new piece starts with the default view, so its box, direction and value are set after the
// split. If the split fails, made is deleted here; otherwise the pieces own it.
void para_silh_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    std::unique_ptr<para_silh_int_cur> made(new para_silh_int_cur);
    if (!split_int_cur(t, pos, made.get(), pieces))
        return;
    para_silh_int_cur *p = made.release();
    p->make_bounded(bounded_box());
    p->view_dir = view_dir;
    p->silh_value = silh_value;
}

int para_silh_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return silh_evaluate(t, P, derivs, nd, side, true, view_dir, silh_value, model_origin);
}

subtype_object *restore_para_silh_int_cur() {
    para_silh_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new para_silh_int_cur;
        made->restore_data();
        // The reads must keep the order in which save_data writes: base data, direction, value.
        made->view_dir = read_unit_vector();
        made->silh_value = read_real();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

// ---- the perspective kind

persp_silh_int_cur::persp_silh_int_cur() : eye(0.0, 0.0, 0.0) {}

persp_silh_int_cur::persp_silh_int_cur(position const &E, bs3_curve cur, double fitol, surface const &sur,
                                       bs2_curve pcur, interval const &safe)
    : silh_int_cur(cur, fitol, sur, pcur, safe), eye(E) {}

persp_silh_int_cur::persp_silh_int_cur(persp_silh_int_cur const &o) : silh_int_cur(o), eye(o.eye) {}

int persp_silh_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int persp_silh_int_cur::type() const { return id(); }
char const *persp_silh_int_cur::type_name() const { return "perspsil"; }
subtrans_object *persp_silh_int_cur::copy() const { return new persp_silh_int_cur(*this); }

int persp_silh_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    persp_silh_int_cur const &o = static_cast<persp_silh_int_cur const &>(other);
    return same_point(eye, o.eye, resabs);
}

void persp_silh_int_cur::save_data() const {
    int_cur::save_data();
    if (save_version_number < 103)
        return;
    write_position(eye);
}

void persp_silh_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "perspective-view silhouette\n%s", leader);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sPerspective view of surface", leader);
}

// The eye moves as a point, so unlike a view direction it is not normalised.
void persp_silh_int_cur::operator*=(transf const &t) {
    silh_int_cur::operator*=(t);
    if (!is_null_ref(t))
        eye = eye * t;
}

int_cur &persp_silh_int_cur::operator=(int_cur const &other) {
    silh_int_cur::operator=(other);
    if (persp_silh_int_cur const *o = dynamic_cast<persp_silh_int_cur const *>(&other))
        eye = o->eye;
    return *this;
}

persp_silh_int_cur &persp_silh_int_cur::operator=(persp_silh_int_cur const &other) {
    operator=(static_cast<int_cur const &>(other));
    return *this;
}

void persp_silh_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    std::unique_ptr<persp_silh_int_cur> made(new persp_silh_int_cur);
    if (!split_int_cur(t, pos, made.get(), pieces))
        return;
    persp_silh_int_cur *p = made.release();
    // The piece lies within the whole curve, so the parameter box of the whole still serves it.
    p->make_bounded(bounded_box());
    p->eye = eye;
}

int persp_silh_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return silh_evaluate(t, P, derivs, nd, side, false, vector(0.0, 0.0, 0.0), 0.0, eye);
}

subtype_object *restore_persp_silh_int_cur() {
    persp_silh_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new persp_silh_int_cur;
        made->restore_data();
        made->eye = read_position();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}
