/*
 * Evaluates a surface given directly by its B-spline, with one special case: once set_extension
 * has stored a nonzero fit tolerance and a parameter box, points outside that box follow a linear
 * continuation from its boundary. eval and evaluate then ask extension_evaluate first, which
 * answers −1 inside the box, and fall through to the B-spline library. param and eval_cross switch
 * on the same tolerance and use the base class's method when it is nonzero. Saving, restoring and
 * splitting carry the box along, and an empty interval in it means that the direction has no
 * limit.
 */
#include "kernel/kerngeom/splsur/exact_spl_sur.h"

#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def exactsur_def("exactsur", restore_exact_spl_sur);

// The shared poll of the exact kind: the counter goes back to 0 before the check.
void exact_poll() {
    // Because the reset comes first, a check that does not return still leaves the counter at 0,
    // and the next evaluation does not run straight into it again.
    if (surface_evaluator_poll_count > 1000) {
        surface_evaluator_poll_count = 0;
        OBRIExceptionCheck("surface_evaluator");
    }
    ++surface_evaluator_poll_count;
}

// The B-spline library's sides for a quadrant (u side, v side).
void quadrant_sides(evaluate_surface_quadrant q, int &us, int &vs) {
    // An unknown quadrant keeps 0 for both sides; evaluate then chooses them from the extension
    // box.
    us = vs = 0;
    switch (q) {
    case evaluate_surface_above_above:
        us = 1, vs = 1;
        break;
    case evaluate_surface_below_above:
        us = -1, vs = 1;
        break;
    case evaluate_surface_below_below:
        us = -1, vs = -1;
        break;
    case evaluate_surface_above_below:
        us = 1, vs = -1;
        break;
    default:
        break;
    }
}

// Where a parameter lies against one interval of the extension box: 0 inside, -1 below its
// start, +1 above its end; from_above says from which side the limit is taken.
int outside_of(interval const &r, double t, bool from_above, double knot_tol) {
    if (r.empty())
        return 0;
    double lo = r.start_pt(), hi = r.end_pt();
    // The whole interval moves by the tolerance against the side of approach, so an end belongs to
    // the region the limit comes from. For [0, 1] and t = 1, from above gives 1 > 1 − tol, outside
    // (+1); from below gives 1 < 1 + tol, inside (0).
    if (from_above) {
        lo -= knot_tol;
        hi -= knot_tol;
    } else {
        lo += knot_tol;
        hi += knot_tol;
    }
    return t < lo ? -1 : t > hi ? 1 : 0;
}

// The linear continuation outside the extension box: -1 when (u, v) lies inside it (the
// B-spline answers), else the number of derivative levels delivered.
int extension_evaluate(bs3_surface bs, par_box const &ext, par_pos const &uv, position &P, vector **derivs, int nd,
                       evaluate_surface_quadrant q) {
    double const k = bs3_surface_knottol();
    interval const eu = ext.u_range(), ev = ext.v_range();
    // With no quadrant given, the lower half of the box is taken from above and the upper half
    // from below, so that both ends of the box count as inside.
    bool u_above = q == evaluate_surface_above_above || q == evaluate_surface_above_below ||
                   (q == evaluate_surface_unknown && !eu.empty() && uv.u < eu.mid_pt());
    bool v_above = q == evaluate_surface_above_above || q == evaluate_surface_below_above ||
                   (q == evaluate_surface_unknown && !ev.empty() && uv.v < ev.mid_pt());
    int ou = outside_of(eu, uv.u, u_above, k);
    int ov = outside_of(ev, uv.v, v_above, k);
    if (ou == 0 && ov == 0)
        return -1;
    if (nd < 0)
        nd = 0;
    // At most 4 orders, because the one-direction case needs one order more than it delivers and
    // levels has room for 5.
    if (nd > 4)
        nd = 4;
    double ub = ou < 0 ? eu.start_pt() : eu.end_pt();
    double vb = ov < 0 ? ev.start_pt() : ev.end_pt();
    position B;
    vector levels[5][6];
    vector *slots[5] = {levels[0], levels[1], levels[2], levels[3], levels[4]};
    // The sides −ou and −ov point back into the box: below its start (−1) the limit is taken from
    // above (+1), so the boundary data comes from the inside.
    if (ou != 0 && ov != 0) {
        // A corner: bilinear continuation with the twist.
        bs3_surface_evaluate(par_pos(ub, vb), bs, B, slots, 2, -ou, -ov);
        double du = uv.u - ub, dv = uv.v - vb;
        vector const &Su = levels[0][0], &Sv = levels[0][1], &Suv = levels[1][1];
        if (!is_null_ref(P))
            P = B + du * Su + dv * Sv + (du * dv) * Suv;
        if (derivs) {
            // The patch is bilinear, so every derivative not set below is exactly zero; that is
            // why all nd orders count as delivered.
            for (int i = 0; i < nd; ++i) {
                if (!derivs[i])
                    continue;
                for (int j = 0; j <= i + 1; ++j)
                    derivs[i][j] = null_vector;
            }
            if (nd >= 1 && derivs[0]) {
                derivs[0][0] = Su + dv * Suv;
                derivs[0][1] = Sv + du * Suv;
            }
            if (nd >= 2 && derivs[1])
                derivs[1][1] = Suv;
        }
        return nd;
    }
    // One direction outside: linear in that direction from the boundary line.
    bool v_out = ov != 0;
    // The direction that is inside keeps its own parameter and side; the outside one is held at
    // the boundary and approached from within.
    par_pos at = v_out ? par_pos(uv.u, vb) : par_pos(ub, uv.v);
    int us = v_out ? (u_above ? 1 : -1) : -ou;
    int vs = v_out ? -ov : (v_above ? 1 : -1);
    // One order more than asked: a derivative taken purely along the boundary changes linearly
    // with the distance d, and its slope is a mixed derivative of the next order.
    int got = bs3_surface_evaluate(at, bs, B, slots, nd + 1 > 5 ? 5 : nd + 1, us, vs);
    double d = v_out ? uv.v - vb : uv.u - ub;
    if (!is_null_ref(P))
        P = B + d * (v_out ? levels[0][1] : levels[0][0]);
    int n = got - 1 < nd ? got - 1 : nd;
    if (n < 0)
        n = 0;
    if (derivs) {
        for (int i = 0; i < n; ++i) {
            if (!derivs[i])
                continue;
            // Order i + 1: element j holds i + 1 - j u's and j v's.
            for (int j = 0; j <= i + 1; ++j) {
                // Example with v outside and order 2: Suu (j = 0) becomes Suu + d·Suuv, Suv (j =
                // 1) is the boundary value unchanged, and Svv (j = 2) is zero because the
                // continuation is linear in v.
                int outs = v_out ? j : i + 1 - j;  // derivatives taken in the outside direction
                if (outs >= 2)
                    derivs[i][j] = null_vector;
                else if (outs == 1)
                    derivs[i][j] = levels[i][j];
                else
                    derivs[i][j] = levels[i][j] + d * levels[i + 1][v_out ? j + 1 : j];
            }
        }
    }
    return n;
}

}  // namespace

exact_spl_sur::exact_spl_sur() : ext_box() {}

exact_spl_sur::exact_spl_sur(bs3_surface bs) : spl_sur(bs, 0.0), ext_box() {}

exact_spl_sur::exact_spl_sur(exact_spl_sur const &other) : spl_sur(other), ext_box(other.ext_box) {}

exact_spl_sur::~exact_spl_sur() {}

void exact_spl_sur::set_extension(par_box const &original, double fit_tolerance) {
    // Both values are needed together: a box with a zero tolerance does not switch the
    // continuation on, it just steers the choice of sides in evaluate.
    ext_box = original;
    fitol_data = fit_tolerance;
}

int exact_spl_sur::id() {
    // The number is assigned on the first call and kept for the rest of the run.
    static int const number = assign_subtype_number();
    return number;
}
int exact_spl_sur::type() const { return id(); }
char const *exact_spl_sur::type_name() const { return "exactsur"; }
subtrans_object *exact_spl_sur::copy() const { return new exact_spl_sur(*this); }

void exact_spl_sur::save_data() const {
    spl_sur::save_data();
    if (save_version_number >= 201) {
        write_interval(ext_box.u_range());
        write_interval(ext_box.v_range());
    }
}

void exact_spl_sur::restore_data() {
    spl_sur::restore_data();
    if (restore_version_number >= 201) {
        // Two statements fix the reading order; as arguments of a single call the two reads could
        // happen in either order and swap u and v.
        interval u = read_interval();
        interval v = read_interval();
        ext_box = par_box(u, v);
    } else {
        ext_box = par_box();
    }
}

subtype_object *restore_exact_spl_sur() { return restore_subtype_kind([] { return new exact_spl_sur; }); }

void exact_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "exact spline\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void exact_spl_sur::split_u(double t, spl_sur *pieces[2]) {
    exact_spl_sur *made = new exact_spl_sur;
    ext_box = par_box(interval(), ext_box.v_range());
    // A false result means that the new piece was not used, so it still belongs to this method.
    if (!split_spl_sur_u(t, made, pieces))
        delete made;
}

void exact_spl_sur::split_v(double t, spl_sur *pieces[2]) {
    exact_spl_sur *made = new exact_spl_sur;
    ext_box = par_box(ext_box.u_range(), interval());
    if (!split_spl_sur_v(t, made, pieces))
        delete made;
}

par_pos exact_spl_sur::param(position const &P, par_pos const &guess) const {
    exact_poll();
    // The library's inversion knows just the B-spline, so it serves while the surface is the
    // B-spline everywhere; an extended surface goes through the base's perpendicular search
    // instead.
    if (fitol_data == 0.0)
        return bs3_surface_invert(P, sur_data, guess);
    par_pos uv;
    spl_sur::point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

void exact_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    exact_poll();
    if (fitol_data != 0.0) {
        // The highest array the caller supplied decides the order, and local arrays take the
        // results, so a missing first does not matter when second is asked for.
        int nd = second ? 2 : first ? 1 : 0;
        vector d1[2], d2[3];
        vector *slots[2] = {d1, d2};
        position Q;
        if (extension_evaluate(sur_data, ext_box, uv, Q, slots, nd, evaluate_surface_unknown) >= 0) {
            if (!is_null_ref(P))
                P = Q;
            if (first)
                first[0] = d1[0], first[1] = d1[1];
            if (second)
                second[0] = d2[0], second[1] = d2[1], second[2] = d2[2];
            return;
        }
    }
    bs3_surface_eval(uv, sur_data, P, first, second);
}

double exact_spl_sur::eval_cross(par_pos const &uv, unit_vector const &dir) const {
    exact_poll();
    // The library counts curvature towards Su x Sv as positive; surfaces count it away.
    if (fitol_data == 0.0)
        return -bs3_surface_cross(uv, sur_data, dir);
    return spl_sur::eval_cross(uv, dir);
}

int exact_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                            evaluate_surface_quadrant q) const {
    exact_poll();
    if (fitol_data != 0.0) {
        int n = extension_evaluate(sur_data, ext_box, uv, P, derivs, nd, q);
        if (n >= 0)
            return n;
    }
    int us = 0, vs = 0;
    quadrant_sides(q, us, vs);
    // On the edge of the box the one-sided derivatives are taken from inside it: for a range [0,
    // 1], u = 0 gives side 1, u = 1 gives −1, and anything further in than resnor gives 0.
    if (q == evaluate_surface_unknown) {
        interval eu = ext_box.u_range(), ev = ext_box.v_range();
        if (!eu.empty())
            us = uv.u < eu.start_pt() + resnor ? 1 : uv.u > eu.end_pt() - resnor ? -1 : 0;
        if (!ev.empty())
            vs = uv.v < ev.start_pt() + resnor ? 1 : uv.v > ev.end_pt() - resnor ? -1 : 0;
    }
    position Q;
    int n = bs3_surface_evaluate(uv, sur_data, Q, derivs, nd, us, vs);
    if (!is_null_ref(P))
        P = Q;
    return n;
}

int exact_spl_sur::accurate_derivs(par_box const &) const { return bs3_surface_accurate_derivs(sur_data); }
