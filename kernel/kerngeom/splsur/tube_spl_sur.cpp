/*
 * Represents a constant-radius surface round a spine curve by correcting a B-spline approximation.
 * Enquiries drop a perpendicular from a point to the spine through spine_foot; the direction from
 * that foot gives the normal, and the foot plus the radius along it gives the position. The (u, v)
 * of a point are still the approximation's, so param searches for the approximation point that
 * eval would carry onto the given one. Where the spine gives no direction, the enquiries use the
 * approximation. Each tube owns its own copy of the spine, and save_data and restore_data must
 * handle the items in the same order.
 */
#include "kernel/kerngeom/splsur/tube_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Built during static initialisation, this ties the id to its restore function. The string has to
// stay equal to what type_name returns.
restore_subtype_def tubesur_def("tubesur", restore_tube_spl_sur);

// The correction loop of param is bounded; the last (u, v) stands when it runs out.
int const param_passes = 50;

// The approximation's unit normal at uv (Su × Sv), or null where it has none.
unit_vector approx_normal(bs3_surface s, par_pos const &uv) {
    position Q;
    vector d[2];
    bs3_surface_eval(uv, s, Q, d);
    return normalise(d[0] * d[1]);
}

}  // namespace

// ---- construction

tube_spl_sur::tube_spl_sur() : rad_data(0.0), spine_data(nullptr) {}

tube_spl_sur::tube_spl_sur(double radius, curve const *spine, bs3_surface approx, double fitol)
    : spl_sur(approx, fitol), rad_data(radius), spine_data(nullptr) {
    spine_data = copy_curve(spine);
}

tube_spl_sur::tube_spl_sur(tube_spl_sur const &other)
    : spl_sur(other), rad_data(other.rad_data), spine_data(nullptr) {
    spine_data = copy_curve(other.spine_data);
}

tube_spl_sur &tube_spl_sur::operator=(tube_spl_sur const &other) {
    if (this == &other)
        return *this;
    // Copy first, so that a raise leaves this tube as it was.
    std::unique_ptr<curve> s(copy_curve(other.spine_data));
    spl_sur::operator=(other);
    rad_data = other.rad_data;
    delete spine_data;
    // The old spine is already deleted, and release gives up the copy so that only this tube's
    // destructor frees it.
    spine_data = s.release();
    return *this;
}

tube_spl_sur::~tube_spl_sur() { delete spine_data; }

subtrans_object *tube_spl_sur::copy() const { return new tube_spl_sur(*this); }

// ---- identity, equality

int tube_spl_sur::id() {
    // The number is drawn at the first call and kept for the rest of the run, so type gives the
    // same answer for all tubes.
    static int const number = assign_subtype_number();
    return number;
}

int tube_spl_sur::type() const { return id(); }
char const *tube_spl_sur::type_name() const { return "tubesur"; }

int tube_spl_sur::operator==(subtype_object const &other) const {
    if (!spl_sur::operator==(other))
        return 0;
    tube_spl_sur const *t = dynamic_cast<tube_spl_sur const *>(&other);
    // The radii are compared exactly, sign included: tubes of radius 2 and -2 differ because their
    // normals point opposite ways.
    if (t == nullptr || rad_data != t->rad_data)
        return 0;
    // This also settles two tubes that both lack a spine, so the next test only has to catch one
    // missing spine before both are dereferenced.
    if (spine_data == t->spine_data)
        return 1;
    if (spine_data == nullptr || t->spine_data == nullptr)
        return 0;
    return *spine_data == *t->spine_data;
}

// ---- persistence

void tube_spl_sur::save_data() const {
    if (save_version_number <= 102) {
        // A reader of these versions takes the record as an exact spline and would read the
        // radius as its next item: the common data only.
        sys_warning(OLD_TUBE_SPLSUR);
        spl_sur::save_data();
        return;
    }
    spl_sur::save_data();
    write_real(rad_data);
    save_curve(spine_data);
    write_newline(0);
}

void tube_spl_sur::restore_data() {
    spl_sur::restore_data();
    rad_data = read_real();
    delete spine_data;
    // Cleared before the read, so that if restore_curve raises, the destructor does not delete the
    // old spine a second time.
    spine_data = nullptr;
    spine_data = restore_curve();
}

// The lambda can reach the protected empty constructor because the class names this function a
// friend.
subtype_object *restore_tube_spl_sur() { return restore_subtype_kind([] { return new tube_spl_sur; }); }

// ---- debug

void tube_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "tube\n%s", lead);
    debug_data(lead, brief, fp);
}

void tube_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    spl_sur::debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%sradius ", lead);
    debug_real(rad_data, fp);
    obri_fprintf(fp, "\n%sspine ", lead);
    if (spine_data == nullptr) {
        obri_fprintf(fp, "NULL");
    } else {
        // The vector is a named local so that the indented leader stays alive while the spine
        // prints with it.
        std::vector<char> const inner = spl_tabbed(lead);
        spine_data->debug(inner.data(), fp);
    }
}

// ---- transforms, splits

void tube_spl_sur::operator*=(transf const &t) {
    // Nothing changes before the test: a raise leaves the tube as it was.
    if (t.shear())
        sys_error(SHEAR_TUBE);
    spl_sur::operator*=(t);
    // The size follows the scaling and the sign follows the reflection: radius 2 under a scaling
    // of 3 with a reflection becomes -6. A mirror reverses Su × Sv relative to the mirrored
    // surface, and the sign change turns the tube's normal along with it.
    rad_data *= t.scaling();
    if (t.reflect())
        rad_data = -rad_data;
    if (spine_data != nullptr)
        *spine_data *= t;
}

void tube_spl_sur::split_u(double t, spl_sur *pieces[2]) {
    std::unique_ptr<tube_spl_sur> made(new tube_spl_sur);
    made->rad_data = rad_data;
    // The new tube gets the whole spine, not a part of it; only the approximation is divided at t.
    made->spine_data = copy_curve(spine_data);
    made->fitol_data = fitol_data;
    // On a true result ownership of the new tube passes out of this function; on false the
    // unique_ptr frees it here.
    if (split_spl_sur_u(t, made.get(), pieces))
        made.release();
}

void tube_spl_sur::split_v(double t, spl_sur *pieces[2]) {
    std::unique_ptr<tube_spl_sur> made(new tube_spl_sur);
    made->rad_data = rad_data;
    made->spine_data = copy_curve(spine_data);
    made->fitol_data = fitol_data;
    if (split_spl_sur_v(t, made.get(), pieces))
        made.release();
}

// ---- the spine

bool tube_spl_sur::spine_foot(position const &P, par_pos const &guess, position &F, unit_vector &T, vector &k,
                              double &t) const {
    // On false none of the outputs is set, so callers must test the result before using F, T, k or
    // t.
    if (spine_data == nullptr)
        return false;
    parameter foot_t;
    if (is_null_ref(guess))
        spine_data->point_perp(P, F, T, k, NULL_REF, foot_t);
    else
        spine_data->point_perp(P, F, T, k, parameter(guess.v), foot_t);
    t = (double)foot_t;
    return true;
}

// ---- enquiries by position

unit_vector tube_spl_sur::point_normal(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    if (spine_foot(P, guess, F, T, k, t)) {
        vector const d = P - F;
        if (d.len() > resabs) {
            unit_vector const N = normalise(d);
            // d points away from the spine, so a negative radius turns the normal inwards.
            return rad_data < 0.0 ? -N : N;
        }
    }
    if (sur_data == nullptr)
        return unit_vector();
    position foot;
    unit_vector n;
    par_pos uv;
    bs3_surface_perp(P, sur_data, foot, n, guess, uv);
    return n;
}

void tube_spl_sur::point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                   double &cur2, par_pos const &guess) const {
    surface_evaluator_poll();
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    // A zero radius has no curvature round the spine, so it goes to the approximation as well. The
    // distance test keeps normalise from being given a vector with no usable direction.
    if (spine_foot(P, guess, F, T, k, t) && (P - F).len() > resabs && rad_data != 0.0) {
        unit_vector N = normalise(P - F);
        if (rad_data < 0.0)
            N = -N;
        tube_curvatures(N, T, k, dir1, cur1, dir2, cur2);
        return;
    }
    if (sur_data == nullptr) {
        cur1 = cur2 = 0.0;
        return;
    }
    position foot;
    unit_vector n;
    par_pos uv;
    bs3_surface_perp(P, sur_data, foot, n, guess, uv);
    bs3_surface_prin_curv(uv, sur_data, dir1, cur1, dir2, cur2);
}

void tube_spl_sur::tube_curvatures(unit_vector const &N, unit_vector const &T, vector const &k, unit_vector &dir1,
                                   double &cur1, unit_vector &dir2, double &cur2) const {
    // m is the spine's curvature seen against N, and the tube's along the spine is m / (1 + radius
    // * m). For a spine circle of radius 10 and a tube of radius 2, the outer side has m = 0.1 and
    // 0.1 / 1.2 = 1/12, the inner side m = -0.1 and -0.1 / 0.8 = -1/8. These match circles of
    // radius 12 and 8.
    double const m = -(k % N);
    dir1 = normalise(T * N);
    cur1 = rad_data != 0.0 ? 1.0 / rad_data : 0.0;
    dir2 = T;
    double const den = 1.0 + rad_data * m;
    // The denominator vanishes where the tube's point reaches the spine's centre of curvature; the
    // result there is 0 instead of a division by zero.
    cur2 = den != 0.0 ? m / den : 0.0;
}

void tube_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                              par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    bool const have = spine_foot(P, guess, F, T, k, t);
    // Without a spine d has no meaning, which is why the test below looks at have first.
    vector const d = P - F;
    if (!have || fabs(d % T) >= resabs || !(d.len() > resabs)) {
        // Off the spine's normal plane (beyond a bounded spine's end) or on the spine itself:
        // the approximation answers.
        if (sur_data == nullptr)
            return;
        position f;
        unit_vector n;
        par_pos uv;
        bs3_surface_perp(P, sur_data, f, n, guess, uv);
        // Each output may be passed as NULL_REF, as test_point_tol does, so each is tested before
        // it is written.
        if (!is_null_ref(foot))
            foot = f;
        if (!is_null_ref(normal))
            normal = n;
        if (!is_null_ref(curv))
            bs3_surface_prin_curv(uv, sur_data, curv.dir1, curv.cur1, curv.dir2, curv.cur2);
        if (!is_null_ref(param_out))
            param_out = uv;
        return;
    }
    unit_vector N = normalise(d);
    if (rad_data < 0.0)
        N = -N;
    // N has already been turned for a negative radius, and the two signs cancel: the foot lies on
    // P's side of the spine at the radius's size.
    position const f = F + rad_data * N;
    if (!is_null_ref(foot))
        foot = f;
    if (!is_null_ref(normal))
        normal = N;
    if (!is_null_ref(curv))
        tube_curvatures(N, T, k, curv.dir1, curv.cur1, curv.dir2, curv.cur2);
    if (!is_null_ref(param_out))
        param_out = param(f, guess);
}

par_pos tube_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (sur_data == nullptr)
        return par_pos(0.0, 0.0);
    position Q0;
    unit_vector n0;
    par_pos uv;
    bs3_surface_perp(P, sur_data, Q0, n0, guess, uv);
    // This measures the part of P - Q0 across the normal. If it exceeds resabs, Q0 is not a true
    // perpendicular foot, for instance at an edge of the approximation, and its (u, v) is returned
    // uncorrected.
    if (((P - Q0) * n0).len() > resabs)
        return uv;
    // eval shifts an approximation point along the direction from the spine, so the wanted (u, v)
    // is where the line through P along N meets the approximation. The sign of N does not matter,
    // as it cancels in the formula for X.
    unit_vector const N = point_normal(P, uv);
    for (int pass = 0; pass < param_passes; ++pass) {
        position Q;
        vector S[2];
        bs3_surface_eval(uv, sur_data, Q, S);
        vector const c = S[0] * S[1];
        if (!(c.len() > 0.0))
            break;
        unit_vector const n = normalise(c);
        double const Nn = N % n;
        if (Nn == 0.0)
            break;
        // X is where that line meets the tangent plane at Q. With P = (0, 0, 1), Q at the origin,
        // n = (0, 0, 1) and N = (0.6, 0, 0.8), the factor is -1 / 0.8 = -1.25 and X = (-0.75, 0,
        // 0).
        position const X = P + (((Q - P) % n) / Nn) * N;
        vector const dd = X - Q;
        if (dd.len() < resabs * 0.001)
            break;
        double const uu = S[0] % S[0], vv = S[1] % S[1];
        if (!(uu > 0.0) || !(vv > 0.0))
            break;
        // Each parameter moves by the step's share along its own derivative: with dd = (-0.75, 0,
        // 0) and Su = (3, 0, 0), u changes by -2.25 / 9 = -0.25. Skew between Su and Sv is ignored
        // here and left to later passes.
        uv.u += (dd % S[0]) / uu;
        uv.v += (dd % S[1]) / vv;
    }
    return uv;
}

int tube_spl_sur::test_point_tol(position const &P, double tol, par_pos const &guess, par_pos &param_out) const {
    position foot;
    par_pos uv;
    point_perp(P, foot, NULL_REF, NULL_REF, guess, uv);
    if (!is_null_ref(param_out))
        param_out = uv;
    return (P - foot).len() < tol;
}

// ---- evaluation

void tube_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (sur_data == nullptr)
        return;
    position Q;
    vector S[2];
    // The second derivatives are the approximation's, unchanged.
    bs3_surface_eval(uv, sur_data, Q, S, second);
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    position result = Q;
    if (spine_foot(Q, uv, F, T, k, t) && (Q - F).len() > resabs) {
        unit_vector const N = normalise(Q - F);
        // N is not turned in this method, so the radius's size is used; the signed value would put
        // a negative-radius point on the opposite side of the spine.
        result = F + fabs(rad_data) * N;
        for (int i = 0; i < 2; ++i) {
            // The tangent-plane part of the approximation's derivative, scaled so that its
            // projection on the derivative is the derivative.
            vector const w = S[i] - (S[i] % N) * N;
            double const ww = w % w;
            // With S = (3, 0, 4) and N = (0, 0, 1), w is (3, 0, 0) and the factor 25 / 9, giving
            // (25/3, 0, 0). A derivative that is zero or parallel to N has no tangent part and
            // stays as it was.
            if (ww > 0.0)
                S[i] = w * ((S[i] % S[i]) / ww);
        }
    }
    if (!is_null_ref(P))
        P = result;
    if (first != nullptr) {
        first[0] = S[0];
        first[1] = S[1];
    }
}

unit_vector tube_spl_sur::eval_normal(par_pos const &uv) const {
    surface_evaluator_poll();
    if (sur_data == nullptr)
        return unit_vector();
    // The uncorrected point is enough, since eval moves it only along the line from its spine
    // foot, which leaves the direction unchanged.
    position const Q = bs3_surface_position(uv, sur_data);
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    if (spine_foot(Q, uv, F, T, k, t) && (Q - F).len() > resabs) {
        unit_vector const N = normalise(Q - F);
        return rad_data < 0.0 ? -N : N;
    }
    return approx_normal(sur_data, uv);
}

void tube_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                  double &cur2) const {
    // The corrected position goes to the enquiry by position, with uv as the guess so that the
    // spine search starts from its v.
    point_prin_curv(eval_position(uv), dir1, cur1, dir2, cur2, uv);
}

double tube_spl_sur::eval_cross(par_pos const &uv, unit_vector const &dir) const {
    return spl_sur::point_cross(eval_position(uv), dir, uv);
}

par_vec tube_spl_sur::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    position P;
    vector d[2];
    eval(uv, P, d);
    double const uu = d[0] % d[0], vv = d[1] % d[1];
    // Each rate is taken against its own derivative: a direction along a Pu of length 4 gives 4 /
    // 16 = 0.25. A derivative of zero length gives a rate of 0.
    return par_vec(uu > 0.0 ? (dir % d[0]) / uu : 0.0, vv > 0.0 ? (dir % d[1]) / vv : 0.0);
}
