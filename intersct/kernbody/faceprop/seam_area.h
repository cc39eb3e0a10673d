#pragma once
// What the sphere and torus area calculators share: the moments from their closed forms, the
// longitude of a point counted from the seam, the zones of the seam inside the face, and the
// walk of a face's coedges with its error bookkeeping. Each surface gives its own integrand
// and zones.

#include <math.h>

#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/round_off.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"

inline area_property full_moments(double A, vector const &m1, vector const &diag, vector const &off) {
    area_property a(A, nullptr, nullptr);
    a.set_first_moment(m1);
    a.set_second_moment(symtensor(diag, off));
    return a;
}

// The longitude v (from atan2, in [-π, π]) of a point of the surface at distance rho from the
// axis, moved to [0, 2π] counted from the seam; false where the point adds nothing (the other
// value of an end that has only one). On the seam the curve's direction Pd decides: across the
// seam (along e2) by its side, along it by forward(), whether it runs with the surface's
// parameter line; scale is the radius of the circles of longitude.
template <class Forward>
bool longitude_from_seam(double &v, double rho, vector const &Pd, unit_vector const &e2, double scale,
                         range_pos where, Forward forward) {
    constexpr double two_pi = 6.2831853071796;
    if (fabs(v) * rho >= resabs) {
        if (where == interval_alternative)
            return false;
        if (v < 0)
            v += two_pi;
    } else if (fabs(Pd % e2) < resnor * scale) {
        bool const g = forward();
        if (where == interval_alternative ? g : !g)
            v = two_pi;
    } else {
        if (where == interval_alternative)
            return false;
        bool const down = Pd % e2 < 0;
        if ((where == interval_start && down) || (where == interval_end && !down))
            v = two_pi;
    }
    return true;
}

// The stretches of the seam inside the face, its tube angles running over [-u0, u0]: between
// crossings where the face lies on the seam, and from an end of the range that the face
// reaches; inside: whether the face covers the seam, where it has no crossings. zone(u): the
// patch from the equator to tube angle u over the whole turn. tau: the angle within which a
// crossing is at an end.
template <class Zone>
area_property seam_zones_area(face_face_int const *first, double tau, double u0, bool inside, Zone zone) {
    area_property sum;
    round_off floor;
    if (first ? first->before_cont == cont_in && first->param > tau - u0 : inside)
        floor.subtract(sum, zone(-u0));
    face_face_int const *pred = nullptr, *last = nullptr;
    for (face_face_int const *x = first; x; pred = x, x = x->next) {
        last = x;
        face_face_int const *succ = x->next;
        bool const at_minus = fabs(x->param + u0) < tau, at_plus = fabs(x->param - u0) < tau;
        bool const sub = !at_plus && (x->after_cont == cont_in || (succ && succ->before_cont == cont_in));
        bool const add = !at_minus && (x->before_cont == cont_in || (pred && pred->after_cont == cont_in));
        if (sub == add)
            continue;
        area_property const patch = zone(x->param);
        if (sub)
            floor.subtract(sum, patch);
        else
            floor.add(sum, patch);
    }
    if (first ? last->after_cont == cont_in && u0 - tau > last->param : inside)
        floor.add(sum, zone(u0));
    floor.apply(sum);
    return sum;
}

// The face's area: coedge(c, error) over every coedge with a curve, then seam(); achieved gets
// the sum of their errors and the frame the calculator's (origin o, axes a1 and a2).
template <class Coedge, class Seam>
area_property seam_face_area(FACE *face, Coedge coedge, Seam seam, double &achieved, position &origin,
                             unit_vector &e1, unit_vector &e2, position const &o, unit_vector const &a1,
                             unit_vector const &a2) {
    area_property sum;
    double error = 0;
    visit_face_coedges(face, AREA_BAD_ISO_VERTEX, [&](COEDGE *c, bool) {
        if (has_curve(c)) {
            double coedge_error = 0;
            sum += coedge(c, coedge_error);
            error += coedge_error;
        }
    });
    area_property const seam_sum = seam();
    sum += seam_sum;
    error += seam_sum.zeroth_error();
    if (!is_null_ref(achieved))
        achieved = error;
    if (!is_null_ref(origin))
        origin = o;
    if (!is_null_ref(e1))
        e1 = a1;
    if (!is_null_ref(e2))
        e2 = a2;
    return sum;
}
