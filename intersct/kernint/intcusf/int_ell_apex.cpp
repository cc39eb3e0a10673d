// Apex repair: where a curve runs through the apex of a cone or of a lemon or apple torus the
// general methods cannot tell its sides; the angle of the passage against the surface's tangent
// cone there does.

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The apex A at curve parameter t merged into the list with relations l and h: the record
// whose range holds t (or t shifted by the period at the ends) takes it, else a new record.
curve_surf_int *merge_apex(curve_surf_int *list, position const &A, double t, double eps, double period, int l,
                           int h) {
    // The list is walked through the link that holds each record, so a new record can go in before
    // the first one as easily as between two.
    for (curve_surf_int **at = &list; *at; at = &(*at)->next) {
        curve_surf_int *r = *at;
        // A sharp record has no range of its own, so it gets eps each side of its parameter.
        double const lo = r->fuzzy ? r->low_param : r->param - eps;
        double const hi = r->fuzzy ? r->high_param : r->param + eps;
        auto holds = [lo, hi](double x) { return x >= lo && x <= hi; };
        bool hit = holds(t);
        if (!hit && period > 0.0) {
            // Only the first record is tried one period down, and only the last one one period up.
            // With a period of 2 pi and t at 3.14, a first record at -3.14 is the same point and
            // takes the apex.
            if (r == list)
                hit = holds(t - period);
            if (!hit && r != list && !r->next)
                hit = holds(t + period);
        }
        if (hit) {
            // A coincident side, whether the record's or the apex's, leaves the relation as it
            // was, so the end of a coincident stretch is not lost.
            if (r->low_rel != cur_surf_coincident && l != cur_surf_coincident)
                r->low_rel = l;
            if (r->high_rel != cur_surf_coincident && h != cur_surf_coincident)
                r->high_rel = h;
            r->point = A;
            r->param = t;
            // Followers within eps of t are further finds of the same passage and would count it
            // twice.
            while (r->next && fabs(r->next->param - t) < eps) {
                curve_surf_int *d = r->next;
                r->next = d->next;
                delete d;
            }
            return list;
        }
        // The range test comes first, so a record just beyond t that reaches back over it is
        // updated, not preceded by a second one.
        if (r->param > t) {
            curve_surf_int *n = new curve_surf_int(r, A, t, (curve_surf_rel)l);
            n->high_rel = h;
            *at = n;
            return list;
        }
    }
    // No record held t and none lies beyond it, so the apex goes at the end, or is the whole list.
    curve_surf_int *n = new curve_surf_int(nullptr, A, t, (curve_surf_rel)l);
    n->high_rel = h;
    if (!list)
        return n;
    curve_surf_int *last = list;
    while (last->next)
        last = last->next;
    last->next = n;
    return list;
}

// The length resabs as a step of parameter: at a speed of 10 it is resabs / 10. A stationary point
// has no such scale and gets resabs itself.
double tolerance_at(curve const &cu, double t) {
    double const d = cu.eval_deriv(t).len();
    return d > 0.0 ? resabs / d : resabs;
}

// The curvature vector without its part along the normal of the plane of tangent and axis.
vector in_plane_curvature(vector const &k, unit_vector const &u, unit_vector const &axis) {
    // A tangent along the axis spans no plane with it, and the whole curvature vector is then
    // kept.
    vector const w = u * axis;
    if (w.len() < resnor)
        return k;
    unit_vector const wn = normalise(w);
    return k - (k % wn) * wn;
}

}  // namespace

// Takes over the list and hands it back, untouched when the cone has no apex, the apex is out of
// the box or the curve misses it.
curve_surf_int *fix_cone_apex(curve_surf_int *in, curve const &cu, cone const &co, box const &region) {
    curve_surf_list_owner held(in);
    double const s = co.sine_angle, c = co.cosine_angle;
    if (fabs(s) < resnor)
        return held.release();
    ellipse const &base = co.base;
    unit_vector const &Nc = base.normal;
    // The section radius at height z is a + z s / c, nought at z = -a c / s. With a = 2, s = 0.6
    // and c = 0.8 that is z = -2.67.
    position const A = base.centre - Nc * (base.major_axis.len() * c / s);
    parameter t(0.0);
    if (!(A << region) || !cu.test_point(A, NULL_REF, t))
        return held.release();
    unit_vector const u = cu.point_direction(A, t);
    // The cone's half-angle and the curve's angle to the axis, both folded into 0 to 90 degrees so
    // that neither direction's sense matters.
    double const alpha = atan2(fabs(s), fabs(c));
    double const beta = atan2((u * Nc).len(), fabs(u % Nc));
    vector const k = in_plane_curvature(cu.point_curvature(A, t), u, Nc);
    // A curve of curvature k leaves its tangent by resabs after a length sqrt(2 resabs / k),
    // having turned by this angle: directions nearer than that cannot be told apart. A straight
    // passage gives 0.
    double const delta = sqrt(2.0 * resabs * k.len());
    int l, h;
    // Steeper than the generators, the curve goes from one nappe into the other and changes side.
    // With s > 0 and travel along the normal it comes from outside and ends inside.
    if (alpha - delta > beta) {
        bool const out_first = ((u % Nc) > 0.0) == (s > 0.0);
        l = out_first ? cur_surf_outside : cur_surf_inside;
        h = out_first ? cur_surf_inside : cur_surf_outside;
    } else {
        l = h = c > 0.0 ? cur_surf_outside : cur_surf_inside;
        if (beta < alpha + delta) {
            // Along a generator through the apex.
            double const mu = (k % Nc) / fabs(s);
            // In the plane of tangent and axis k makes the angle alpha with the normal to the
            // axis, so dividing by the sine restores its signed length; nought means it follows
            // the straight generator.
            int const q = fabs(mu) < resnor ? cur_surf_coincident
                          : co.positive() == (mu > 0.0) ? cur_surf_out_tangent
                                                         : cur_surf_in_tangent;
            // Only the half of the passage on the cone's own nappe runs along the surface; the
            // other half keeps its plain side.
            if (co.expanding() == ((u % Nc) > 0.0))
                h = q;
            else
                l = q;
        }
    }
    // Worked out before the list leaves the owner: they may raise.
    double const eps = tolerance_at(cu, t), period = cu.param_period();
    return merge_apex(held.release(), A, t, eps, period, l, h);
}

curve_surf_int *fix_torus_apex(curve_surf_int *in, curve const &cu, torus const &tor, box const &region) {
    curve_surf_list_owner held(in);
    curve_surf_int *&list = held.list;
    if (tor.doughnut())
        return held.release();
    double const p = tor.apex_dist();
    // Half-angle of the tangent cone at either apex: an apex distance of 4 and a major radius of 3
    // give about 53 degrees.
    double const gamma = atan2(p, fabs(tor.major_radius));
    double const r = fabs(tor.minor_radius);
    bool const hollow = tor.hollow(), lemon = tor.lemon();
    unit_vector const &Nt = tor.normal;
    position const apexes[2] = {tor.centre - p * Nt, tor.centre + p * Nt};
    for (int i = 0; i < 2; ++i) {
        position const &A = apexes[i];
        parameter t(0.0);
        if (!(A << region) || !cu.test_point(A, NULL_REF, t))
            continue;
        unit_vector const u = cu.point_direction(A, t);
        double const beta = atan2((u * Nt).len(), fabs(u % Nt));
        vector const k = in_plane_curvature(cu.point_curvature(A, t), u, Nt);
        double kappa = k.len();
        // Bending away from the torus's centre counts as negative, so that kappa compares with the
        // tube circle's curvature.
        if ((k % (tor.centre - A)) < 0.0)
            kappa = -kappa;
        // What counts is the bend relative to the tube circle: with r = 5 a kappa of 0.2 gives e =
        // 0, a curve that follows the tube.
        double const e = r > 0.0 ? kappa - 1.0 / r : kappa;
        double const delta = sqrt(2.0 * resabs * fabs(e));
        bool const up = (u % Nt) > 0.0;
        int l, h;
        if (gamma - delta > beta) {
            bool const w = (!hollow) == up;
            // The two apexes face opposite ways, hence the flip for the lower one. Going up
            // through a torus that is not hollow, the curve enters at the lower apex and leaves at
            // the upper.
            bool const in_first = w != (i == 0);
            l = in_first ? cur_surf_inside : cur_surf_outside;
            h = in_first ? cur_surf_outside : cur_surf_inside;
        } else {
            l = h = lemon == hollow ? cur_surf_inside : cur_surf_outside;
            if (gamma + resnor > beta) {
                int const q = fabs(e) < resnor ? cur_surf_coincident
                              : hollow == (e > 0.0) ? cur_surf_out_tangent
                                                    : cur_surf_in_tangent;
                // At the upper apex of a lemon an upward curve touches the tube before the apex,
                // so the low side takes q; at an apple's it is the high side.
                if (((!lemon) == up) != (i == 0))
                    h = q;
                else
                    l = q;
            }
        }
        // The list stays with its owner while the arguments are worked out, and the second apex is
        // merged into what the first one left.
        list = merge_apex(list, A, t, tolerance_at(cu, t), cu.param_period(), l, h);
    }
    return held.release();
}
