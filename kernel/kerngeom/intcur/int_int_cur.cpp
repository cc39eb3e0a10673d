/*
 * Works out points, derivatives, tangents and curvatures on the curve where two surfaces meet, and
 * splits, transforms and restores that curve. evaluate_iter does the central work: it reads the
 * approximation at t, relaxes that point onto both surfaces, then solves for the derivatives one
 * order at a time, each order using the lower ones. evaluate is the same call without a cache; a
 * caller that passes one int_int_cur_evaldata to successive calls lets each start from the point
 * before. The safe range set by set_safe_range decides where this exact path may run, and
 * point_direction and accurate_derivs consult it too. Where a surface is absent or the normals are
 * parallel, the answers come from the approximation or the base class.
 */
#include "kernel/kerngeom/intcur/int_int_cur.h"

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/intcur/two_surface_point.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

option_header use_eval_data("use_eval#data", 1);

namespace {
restore_subtype_def int_int_cur_def("surfintcur", restore_int_int_cur);

// The trace helpers below write to debug_file_ptr without testing it, so calls to them belong
// behind this check.
bool tracing(unsigned level) { return intcur_module_header.level >= level && debug_file_ptr != nullptr; }
void trace(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }
void trace_vec(char const *before, vector const &v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

// Row n, column j holds n over j. The sphere branch reads row k - 1 for derivative k, so k = 4
// uses 1, 3, 3, 1.
double const binomial[5][5] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

// A zero counts as above: su = 0 with sv = -1 gives above_below.
evaluate_surface_quadrant quadrant_of(double su, double sv) {
    if (su >= 0.0)
        return sv >= 0.0 ? evaluate_surface_above_above : evaluate_surface_above_below;
    return sv >= 0.0 ? evaluate_surface_below_above : evaluate_surface_below_below;
}

// One surface's derivatives at the result.
struct surf_derivs {
    // Order l has l + 1 partial derivatives; d1 holds Su and Sv.
    vector d1[2], d2[3], d3[4], d4[5];
    // These pointers lead into the object's own arrays. A memberwise copy would still point into
    // the source, so a surf_derivs has to stay where it was made.
    vector *lv[4] = {d1, d2, d3, d4};
    vector const *S(int l) const { return lv[l]; }
};

}  // namespace

// ---- the cache

int_int_cur_evaldata::int_int_cur_evaldata(surface const *s1, surface const *s2)
    : point(0.0, 0.0, 0.0), uv1(0.0, 0.0), uv2(0.0, 0.0), quadrant1(evaluate_surface_below_below),
      quadrant2(evaluate_surface_below_below), sdata1(nullptr), sdata2(nullptr) {
    // An absent surface gets no cache. Both caches belong to this object and are freed in the
    // destructor.
    sdata1 = s1 ? s1->make_evaldata() : nullptr;
    sdata2 = s2 ? s2->make_evaldata() : nullptr;
}

int_int_cur_evaldata::~int_int_cur_evaldata() {
    delete sdata1;
    delete sdata2;
}

// ---- the kind

int_int_cur::int_int_cur() {}

int_int_cur::int_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1,
                         bs2_curve p2, interval const &safe)
    : int_cur(cur, fitol, s1, s2, p1, p2, safe) {
    // A range that is passed in is kept as it is; only NULL_REF leads to the computation. The call
    // is qualified because virtual dispatch in a constructor cannot reach a further derived class.
    if (is_null_ref(safe))
        int_int_cur::set_safe_range();
}

int int_int_cur::id() {
    // The number is assigned on the first call and stays the same for the rest of the run.
    static int const number = assign_subtype_number();
    return number;
}
int int_int_cur::type() const { return id(); }
char const *int_int_cur::type_name() const { return "surfintcur"; }
subtrans_object *int_int_cur::copy() const { return new int_int_cur(*this); }

void int_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "surface-surface intersection\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void int_int_cur::operator*=(transf const &t) {
    int_cur::operator*=(t);
    // A reflection turns the curve's direction N1 x N2: one negated normal turns it back.
    if (!is_null_ref(t) && t.reflect() && surf1_data)
        surf1_data->negate();
}

void int_int_cur::set_safe_range() {
    // The range starts unbounded, so a missing or periodic approximation leaves the whole curve
    // open to exact evaluation. Otherwise each end is tested on its own and only an end where the
    // surfaces touch becomes a bound.
    safe_range = unbounded_interval();
    if (cur_data == nullptr || bs3_curve_periodic(cur_data))
        return;
    surface const *S[2] = {surf1_data, surf2_data};
    bs2_curve pc[2] = {pcur1_data, pcur2_data};
    interval r = bs3_curve_range(cur_data);
    auto touching = [&](double t, double &moved, double dir) {
        position P;
        vector D;
        bs3_curve_eval(t, cur_data, P, D);
        unit_vector N[2];
        for (int k = 0; k < 2; ++k) {
            if (S[k] == nullptr)
                return false;
            // The pcurve gives the surface parameters directly at t; without one the point is
            // projected onto the surface.
            par_pos uv = pc[k] ? bs2_curve_position(t, pc[k]) : S[k]->param(P);
            vector d1[2];
            vector *dv[1] = {d1};
            position Q;
            S[k]->evaluate(uv, Q, dv, 1);
            N[k] = normalise(d1[0] * d1[1]);
        }
        // N1 x N2 has the length of the sine of the angle between the unit normals, so a length
        // below resnor means tangent surfaces, whether the normals agree or oppose. The curve's
        // direction cannot be taken from the normals there.
        if (!((N[0] * N[1]).len() < resnor))
            return false;
        // Dividing by the speed turns the distance resabs into a parameter step: with L = 2 the
        // bound moves by resabs / 2. At zero speed it stays at the end itself.
        double L = D.len();
        moved = L > 0.0 ? t + dir * resabs / L : t;
        return true;
    };
    double t0 = r.start_pt(), t1 = r.end_pt();
    bool lo = touching(r.start_pt(), t0, 1.0), hi = touching(r.end_pt(), t1, -1.0);
    if (lo && hi)
        safe_range = interval(t0, t1);
    else if (lo)
        safe_range = interval(finite_below_interval, t0, NULL_REF);
    else if (hi)
        safe_range = interval(finite_above_interval, NULL_REF, t1);
    if (tracing(35)) {
        obri_fprintf(debug_file_ptr, "int_int_cur::set_safe_range ");
        safe_range.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

void int_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    // Each piece works out its own range, which tests the new ends at the cut, and then intersects
    // it with the range held before, so a split never widens a limit set earlier.
    interval kept = safe_range;
    int_int_cur *made = new int_int_cur;
    // On failure the object meant for a piece has not been handed out, so it is deleted here.
    if (!split_int_cur(t, pos, made, pieces)) {
        delete made;
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (pieces[i]) {
            int_int_cur *p = static_cast<int_int_cur *>(pieces[i]);
            p->set_safe_range();
            p->safe_range &= kept;
        }
}

int int_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

curve_evaldata *int_int_cur::make_evaldata() const { return new int_int_cur_evaldata(surf1_data, surf2_data); }

int int_int_cur::evaluate_iter(double t, curve_evaldata *given, position &pos, vector **derivs, int nd,
                               evaluate_curve_side side) const {
    curve_evaluator_poll();
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\t\t\tint_int_cur::evaluate, parameter ");
        debug_real(t, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " nd = %d\n", nd);
    }
    if (nd < 0)
        nd = 0;
    // With no side given, the first half of the range is evaluated from above and the second from
    // below, which keeps both ends looking inwards. On a range 0 to 1, t = 0 uses above and t = 1
    // uses below.
    int s = side;
    if (s == evaluate_curve_unknown)
        s = t > param_range().mid_pt() ? evaluate_curve_below : evaluate_curve_above;
    int sign = s == evaluate_curve_below ? -1 : 1;
    // The test is made a knot tolerance away on the side being evaluated. With a safe range
    // starting at 0.2, t = 0.2 from above is inside and takes the exact path, while from below it
    // is outside and takes the approximation.
    double shifted = s == evaluate_curve_below ? t - bs3_curve_knottol() : t + bs3_curve_knottol();
    if (safe_range.empty() || shifted < safe_range || shifted > safe_range || surf1_data == nullptr ||
        surf2_data == nullptr) {
        if (tracing(30))
            trace("\t\t\tat curve end, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    // The exact path gives at most four derivatives. The plane condition (X - A) · A' = 0 already
    // holds A', so its k-th derivative needs the approximation's derivative k + 1. For nd = 2
    // three are requested; if only two come back, m drops to 1.
    int m = nd < 4 ? nd : 4;
    vector A[6];  // A[0] the point as a vector from the origin, then the derivatives
    position Apos;
    vector *aslots[5] = {&A[1], &A[2], &A[3], &A[4], &A[5]};
    int got = bs3_curve_evaluate(t, cur_data, Apos, aslots, m + 1, sign);
    A[0] = Apos - position(0.0, 0.0, 0.0);
    m = got - 1 < m ? got - 1 : m;
    if (m < 0)
        m = 0;

    // A cache of another kind is ignored and no temporary replaces it; the temporary is made only
    // when the caller passed none and the option is on.
    int_int_cur_evaldata *cache = dynamic_cast<int_int_cur_evaldata *>(given);
    int_int_cur_evaldata *temporary = nullptr;
    if (cache == nullptr && given == nullptr && use_eval_data.on())
        cache = temporary = new int_int_cur_evaldata(surf1_data, surf2_data);
    // Frees the temporary cache on every way out, raised errors among them.
    std::unique_ptr<int_int_cur_evaldata> temporary_owner(temporary);

    surface const *S[2] = {surf1_data, surf2_data};
    bs2_curve pc[2] = {pcur1_data, pcur2_data};
    relax_data rd;
    for (int k = 0; k < 2; ++k) {
        rd.sdata[k].surf = S[k];
        rd.sdata[k].evaldata = cache ? (k == 0 ? cache->sdata1 : cache->sdata2) : nullptr;
        rd.sdata[k].offset = 0.0;
        rd.sdata[k].derivs_valid = 0;
    }
    // The relaxation looks for the point of both surfaces in the plane through the approximation's
    // point, across its tangent. This fixes which point of the intersection belongs to t, and the
    // derivatives below rest on the same condition.
    rd.plane_point = Apos;
    rd.plane_dir = normalise(A[1]);
    // A valid cache supplies the last result as the starting guess. Otherwise the pcurves and the
    // approximation's own point do, with parameters (0, 0) on a surface that has no pcurve.
    if (cache && cache->valid) {
        rd.sdata[0].uv = cache->uv1;
        rd.sdata[1].uv = cache->uv2;
        rd.sdata[0].quadrant = cache->quadrant1;
        rd.sdata[1].quadrant = cache->quadrant2;
        rd.result = cache->point;
    } else {
        for (int k = 0; k < 2; ++k) {
            rd.sdata[k].uv = pc[k] ? bs2_curve_position(limit_param(parameter(t), pc[k]), pc[k]) : par_pos(0.0, 0.0);
            rd.sdata[k].quadrant = evaluate_surface_below_below;
        }
        rd.result = Apos;
    }
    relax_by_pcurves(rd, pc[0], pc[1]);
    position X = rd.result;

    // The sphere is used in closed form; the other surfaces' derivatives at the result.
    int sph = sphere_among(S);
    surf_derivs SD[2];
    if (m > 0)
        for (int k = 0; k < 2; ++k) {
            if (k == sph)
                continue;
            relax_surf_data &sd = rd.sdata[k];
            // Without valid data from the relaxation, the parameters are found again from the
            // result point.
            if (!sd.derivs_valid)
                sd.uv = S[k]->param(X);
            position Q;
            int have = S[k]->evaluate_iter(sd.uv, sd.evaldata, Q, SD[k].lv, m, sd.quadrant);
            // The signs of Su · A' and Sv · A' tell towards which side of the u and v lines the
            // curve runs. From below the curve is followed backwards, so both signs flip. The
            // first evaluation only supplies Su and Sv for this test, and it is repeated if the
            // quadrant proves different or too few derivatives came back.
            double su = SD[k].d1[0] % A[1], sv = SD[k].d1[1] % A[1];
            if (s == evaluate_curve_below) {
                su = -su;
                sv = -sv;
            }
            evaluate_surface_quadrant q = quadrant_of(su, sv);
            if (q != sd.quadrant || have < m) {
                S[k]->evaluate_iter(sd.uv, sd.evaldata, Q, SD[k].lv, m, q);
                sd.quadrant = q;
            }
        }
    if (cache) {
        // A temporary cache is of no use after the last surface evaluation, so it is freed and not
        // filled. A caller's cache takes the point, parameters and quadrants that the next call
        // starts from.
        if (cache == temporary) {
            temporary_owner.reset();
            cache = nullptr;
        } else {
            cache->point = X;
            cache->uv1 = rd.sdata[0].uv;
            cache->uv2 = rd.sdata[1].uv;
            cache->quadrant1 = rd.sdata[0].quadrant;
            cache->quadrant2 = rd.sdata[1].quadrant;
            cache->residue = rd.err;
            cache->valid = 1;
        }
    }
    // The position is delivered before the derivatives are attempted, so a fallback further down
    // replaces only the derivatives and leaves the relaxed point in place.
    if (!is_null_ref(pos))
        pos = X;
    if (tracing(30)) {
        if (!is_null_ref(pos))
            trace_vec("\t\t\tC(t)   (", X - position(0.0, 0.0, 0.0), ")\n");
        else
            trace("&pos == NULL\n");
    }
    if (m == 0)
        return 0;

    vector Xd[5];
    Xd[0] = X - position(0.0, 0.0, 0.0);
    // Differentiating (X - A) · A' = 0 once gives X' · A' = A' · A' - (X - A) · A'', and gamma is
    // that right-hand side. It also sets the scale for the degeneracy tests below.
    double gamma = A[1] % A[1] - (Xd[0] - A[0]) % A[2];
    // The approximation's derivatives, where the exact ones are not defined.
    auto from_approximation = [&]() {
        if (tracing(30))
            trace("\t\t\tat degenerate point, used bs3\n");
        for (int i = 0; i < m; ++i)
            if (derivs && derivs[i])
                *derivs[i] = A[i + 1];
        return m;
    };
    static char const *const sph_titles[] = {"\t\t\tC'(t)  (", "\t\t\tC''(t)  (", "\t\t\tC'''(t)(", "\t\t\tC''''(t)("};
    static char const *const sph_null[] = {"deriv[ 0 ] == NULL\n", "deriv[ 1 ] == NULL\n", "deriv[ 2 ] == NULL\n",
                                           "deriv[ 3 ] == NULL\n"};
    static char const *const titles[] = {"\t\t\tC'(t)  (", "\t\t\tC''(t) (", "\t\t\tC'''(t)(", "\t\t\tC''''(t)("};
    static char const *const nulls[] = {"deriv[0] == NULL\n", "deriv[1] == NULL\n", "deriv[2] == NULL\n",
                                        "deriv[3] == NULL\n"};
    auto deliver = [&](int k, bool sphere_path) {
        if (derivs && derivs[k - 1])
            *derivs[k - 1] = Xd[k];
        if (tracing(30)) {
            if (derivs && derivs[k - 1])
                trace_vec(sphere_path ? sph_titles[k - 1] : titles[k - 1], Xd[k], ")\n");
            else
                trace(sphere_path ? sph_null[k - 1] : nulls[k - 1]);
        }
    };

    if (sph >= 0) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "\t\t\tsphere_evaluate_iter nd = %d\n", nd);
        sphere const *ball = static_cast<sphere const *>(S[sph]);
        int o = 1 - sph;
        vector fromc = X - ball->centre;
        double R = fromc.len();
        // A negative radius for a hollow sphere turns n inwards. The quotient sk / R below changes
        // sign with it, so the equation holds for both kinds.
        if (ball->hollow())
            R = -R;
        if (R == 0.0)
            return from_approximation();
        vector n = (1.0 / R) * fromc;
        vector const &Su = SD[o].d1[0], &Sv = SD[o].d1[1];
        double nSu = n % Su, nSv = n % Sv, aSu = A[1] % Su, aSv = A[1] % Sv;
        double den = nSu * aSv - nSv * aSu;
        // den equals (n x A') · (Su x Sv) and goes to zero when the sphere and the other surface
        // touch. The two equations below then no longer fix u and v.
        if (fabs(den) <= fabs(gamma) * resmch * resmch)
            return from_approximation();
        double du[5] = {0, 0, 0, 0, 0}, dv[5] = {0, 0, 0, 0, 0};
        for (int k = 1; k <= m; ++k) {
            // Q is the part of the k-th derivative that the lower rates already determine; the
            // unknown rest is du[k] Su + dv[k] Sv. Hence the loop must run upwards, with du, dv
            // and Xd filled for each lower order.
            vector Q = k == 1 ? vector(0.0, 0.0, 0.0) : composed_derivative_part(SD[o].lv, du, dv, k);
            double r1 = plane_condition_rhs(Xd, A, k) - Q % A[1];
            double sk = 0.0;
            // Differentiating (X - c) · X' = 0 a further k - 1 times, with c the centre, gives n ·
            // X^(k) = sk / R. For k = 2 this is -(X' · X') / R, so unit speed on a radius of 2
            // gives -0.5.
            for (int j = 1; j < k; ++j)
                sk -= binomial[k - 1][j] * (Xd[j] % Xd[k - j]);
            double r2 = sk / R - n % Q;
            // Solve u (A'·Su) + v (A'·Sv) = r1 and u (n·Su) + v (n·Sv) = r2.
            du[k] = (r2 * aSv - r1 * nSv) / den;
            dv[k] = (r1 * nSu - r2 * aSu) / den;
            Xd[k] = Q + du[k] * Su + dv[k] * Sv;
            deliver(k, true);
        }
        return m;
    }

    vector const &Su1 = SD[0].d1[0], &Sv1 = SD[0].d1[1], &Su2 = SD[1].d1[0], &Sv2 = SD[1].d1[1];
    vector N1 = Su1 * Sv1, N2 = Su2 * Sv2;
    // q is zero where the surfaces touch, and also where their common direction lies across the
    // approximation's tangent. Either way the division by q below would have no meaning.
    double q = (N1 * N2) % A[1];
    if (fabs(q) <= fabs(gamma) * resmch * resmch)
        return from_approximation();
    // X' is lambda (N1 x N2), scaled so that X' · A' = gamma. The rates follow from expanding N1 x
    // N2 in each surface's Su and Sv. With Su1 = (1,0,0), Sv1 = (0,1,0), Su2 = (1,0,0), Sv2 =
    // (0,0,1) and a straight A with A' = (2,0,0), gamma is 4, q is 2 and lambda is 2, so du1 = du2
    // = 2, both dv are 0 and X' = (2,0,0).
    double lambda = gamma / q;
    double du1[5] = {0, 0, 0, 0, 0}, dv1[5] = {0, 0, 0, 0, 0}, du2[5] = {0, 0, 0, 0, 0}, dv2[5] = {0, 0, 0, 0, 0};
    du1[1] = -lambda * (N2 % Sv1);
    dv1[1] = lambda * (N2 % Su1);
    du2[1] = lambda * (N1 % Sv2);
    dv2[1] = -lambda * (N1 % Su2);
    Xd[1] = du1[1] * Su1 + dv1[1] * Sv1;
    deliver(1, false);
    // The rates on surface 2 from X^(k) - Q2 in its tangent plane.
    double g11 = Su2 % Su2, g12 = Su2 % Sv2, g22 = Sv2 % Sv2;
    double gdet = g11 * g22 - g12 * g12;
    for (int k = 2; k <= m; ++k) {
        vector Q1 = composed_derivative_part(SD[0].lv, du1, dv1, k);
        vector Q2 = composed_derivative_part(SD[1].lv, du2, dv2, k);
        // Two conditions fix the rates on surface 1: the differentiated plane condition gives r1,
        // and X^(k) - Q2 having no part along N2 gives r2. Their determinant is -q, which was
        // tested above.
        double r1 = plane_condition_rhs(Xd, A, k) - Q1 % A[1];
        double r2 = (Q1 - Q2) % N2;
        du1[k] = -(r1 * (N2 % Sv1) + r2 * (Sv1 % A[1])) / q;
        dv1[k] = (r1 * (N2 % Su1) + r2 * (Su1 % A[1])) / q;
        Xd[k] = Q1 + du1[k] * Su1 + dv1[k] * Sv1;
        // These rates do not enter the current derivative, but the next order needs them for Q2. A
        // zero gdet leaves them at zero.
        vector W = Xd[k] - Q2;
        double b1 = W % Su2, b2 = W % Sv2;
        if (gdet != 0.0) {
            du2[k] = (b1 * g22 - b2 * g12) / gdet;
            dv2[k] = (b2 * g11 - b1 * g12) / gdet;
        }
        deliver(k, false);
    }
    return m;
}

// The answer is the smaller of four and what each surface present can give. It drops to 2 when the
// given range crosses a bound of the safe range, since exact and approximate derivatives meet
// there. The comparisons are strict: a range that merely ends on the bound keeps the higher count.
// NULL_REF stands for the whole curve, where a bound at either end is enough.
int int_int_cur::accurate_derivs(interval const &range) const {
    int r = 4;
    for (surface const *S : {surf1_data, surf2_data})
        if (S) {
            int a = S->accurate_derivs();
            if (a < r)
                r = a;
        }
    if (r <= 2)
        return r;
    if (is_null_ref(range))
        return safe_range.bounded_below() || safe_range.bounded_above() ? 2 : r;
    double lo = range.start_pt(), hi = range.end_pt();
    if (safe_range.bounded_below() && safe_range.start_pt() > lo && safe_range.start_pt() < hi)
        return 2;
    if (safe_range.bounded_above() && safe_range.end_pt() > lo && safe_range.end_pt() < hi)
        return 2;
    return r;
}

namespace {
// The unit normals of both surfaces at P (with the guesses given) and their cross product.
vector cross_of_normals(surface const *S1, surface const *S2, position const &P, unit_vector &N1, unit_vector &N2,
                        par_pos const *g1, par_pos const *g2) {
    N1 = g1 ? S1->point_normal(P, *g1) : S1->point_normal(P);
    N2 = g2 ? S2->point_normal(P, *g2) : S2->point_normal(P);
    vector T = N1 * N2;
    if (tracing(35)) {
        trace_vec("\tsurface normals (", N1, ") and (");
        trace_vec("", N2, ")\n");
        trace_vec("\tdirection (", T, ")\n");
    }
    return T;
}
}  // namespace

unit_vector int_int_cur::point_direction(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (tracing(35))
        trace("int_int_cur::point_direction\n");
    // A bounded safe range means tangency at an end, so the base class answers for the whole curve
    // and not just near that end.
    if (safe_range.bounded_below() || safe_range.bounded_above() || !surf1_data || !surf2_data)
        return int_cur::point_direction(P, guess);
    par_pos g1, g2;
    bool h1 = !is_null_ref(guess) && pcur1_data, h2 = !is_null_ref(guess) && pcur2_data;
    if (h1)
        g1 = bs2_curve_position(limit_param(guess, pcur1_data), pcur1_data);
    if (h2)
        g2 = bs2_curve_position(limit_param(guess, pcur2_data), pcur2_data);
    unit_vector N1, N2;
    vector T = cross_of_normals(surf1_data, surf2_data, P, N1, N2, h1 ? &g1 : nullptr, h2 ? &g2 : nullptr);
    // With parallel normals the approximation's tangent is used, less its part along N1, so the
    // result still lies in the tangent plane of surface 1.
    if (T.len() <= resnor) {
        double t = param(P, guess);
        vector D = eval_deriv(t);
        D = D - (D % N1) * N1;
        if (tracing(35))
            trace_vec("\tspline direction (", D, ")\n");
        return normalise(D);
    }
    return normalise(T);
}

// The curvature vector lies in the plane of the two normals, so its parts along N1 and N2
// determine it. Unlike point_direction, this does not consult the safe range and falls back only
// on the normals at P.
vector int_int_cur::point_curvature(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (tracing(35))
        trace("int_int_cur::point_curvature\n");
    if (!surf1_data || !surf2_data)
        return int_cur::point_curvature(P, guess);
    par_pos g1, g2;
    bool h1 = !is_null_ref(guess) && pcur1(), h2 = !is_null_ref(guess) && pcur2();
    if (h1)
        g1 = bs2_curve_position(limit_param(guess, pcur1()), pcur1());
    if (h2)
        g2 = bs2_curve_position(limit_param(guess, pcur2()), pcur2());
    unit_vector N1, N2;
    vector T = cross_of_normals(surf1_data, surf2_data, P, N1, N2, h1 ? &g1 : nullptr, h2 ? &g2 : nullptr);
    double TT = T % T;
    // The squared length is compared here, so the approximation takes over at a wider angle
    // between the surfaces than in point_direction.
    if (TT <= resnor) {
        vector C = eval_curvature(param(P, guess));
        if (tracing(35))
            trace_vec("\tspline curvature (", C, ")\n");
        return C;
    }
    unit_vector U = normalise(T);
    // N1 x U is tangent to the surface and square to the curve, so each point_cross call takes the
    // surface's curvature in the section across that direction, which contains the curve's
    // tangent.
    double k1 = h1 ? surf1_data->point_cross(P, normalise(N1 * U), g1) : surf1_data->point_cross(P, normalise(N1 * U));
    double k2 = h2 ? surf2_data->point_cross(P, normalise(N2 * U), g2) : surf2_data->point_cross(P, normalise(N2 * U));
    if (tracing(35)) {
        obri_fprintf(debug_file_ptr, "\tsurface curvatures ");
        debug_real(k1, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " and ");
        debug_real(k2, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    double c = N1 % N2;
    // With c = N1 · N2 and TT = 1 - c², this is the vector for which C · N1 = -k1 and C · N2 =
    // -k2. With square normals, c = 0 and TT = 1, it reduces to -k1 N1 - k2 N2.
    vector C = (1.0 / TT) * ((k1 * c - k2) * N2 + (k2 * c - k1) * N1);
    if (tracing(35))
        trace_vec("\tcurvature (", C, ")\n");
    return C;
}

subtype_object *restore_int_int_cur() {
    // Both pointers change inside the try block and are read after an error, so they are volatile
    // to keep their current values there.
    int_int_cur *volatile made = nullptr;
    int_cur *volatile answer = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new int_int_cur;
        made->restore_data();
        bool both = made->surf1() && made->surf2();
        // Data older than 107 gets its safe range computed afresh, which needs both surfaces.
        if (restore_version_number < 107 && both)
            made->set_safe_range();
        answer = made;
        if (restore_version_number < 103 && (made->fitol() == 0.0 || !both)) {
            // Files of that age knew no other kind: the data is an exact curve or a curve on
            // one surface.
            int_cur *other = nullptr;
            // A zero fit tolerance marks an exact curve; anything else becomes a curve on one
            // surface. The new object takes over the data before the one that was read is deleted.
            if (made->fitol() == 0.0) {
                other = new exact_int_cur;
            } else {
                surf_int_cur *on = new surf_int_cur;
                // On the surface that is there, so that no evaluation meets an absent one.
                on->set_on_surf1(made->surf1() != nullptr);
                other = on;
            }
            other->take_data_of(*made);
            delete made;
            made = nullptr;
            answer = other;
        }
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            // After a plain read answer and made are the same object, and this test keeps it from
            // being deleted twice.
            if (answer != made)
                delete answer;
            delete made;
            made = nullptr;
            answer = nullptr;
        }
    EXCEPTION_END
    return answer;
}
