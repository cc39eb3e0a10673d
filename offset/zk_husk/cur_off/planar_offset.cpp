/*
 * Builds the curve lying at a given distance from another within a plane, exactly for lines and
 * circles and by a fit through samples otherwise. The coedge routine turns an offset vector into a
 * plane normal, a signed distance and a leftover translation, then passes a moved copy of the
 * curve to zk_offset_planar_curve. The wire routine settles the simple cases itself and passes on
 * the rest. zk_offset_planar_curve chooses, in this order, between a plain copy, an exact line, an
 * exact circle and the fitted intcurve, so the fit is reached when no simpler form applies.
 */
#include "offset/zk_husk/cur_off/planar_offset.h"

#include <math.h>

#include <memory>

#include "kernel/derived/offset_int_cur.h"
#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

constexpr int straight_kind = 1;
constexpr int ellipse_kind = 2;
constexpr int intcurve_kind = 11;

// Where the seven samples of the fitted construction lie along the range.
constexpr double sample_fractions[7] = {0.0,         0.174390478, 0.343284382, 0.521247843,
                                        0.798645987, 0.878743434, 1.0};

bool traced(unsigned level) { return woffset_module_header.level >= level; }

// A missing law counts as the constant 0.
bool constant_law_of(law *l) { return l == nullptr || l->constant(); }
// Where the law is evaluated does not matter for a constant. The callers use the value only after
// constant_law_of has said yes.
double value_at_one(law *l) { return l ? l->eval(1.0) : 0.0; }
bool no_twist(law *w) { return w == nullptr || w->zero(resabs); }

// The curve as an intcurve holding nurbkit's B-spline of it over the range: fit tolerance 0,
// no surfaces, no parameter curves, no safe range.
curve *spline_form(curve const &c, interval const &range) {
    // The owner frees the B-spline on the early return; release() below hands it over exactly
    // once.
    bs3_owner bs(bs3_curve_make_cur(c, range.start_pt(), range.end_pt(), 0.0, NULL_REF));
    if (bs.get() == nullptr)
        return nullptr;
    // The intcurve takes the B-spline over.
    return new intcurve(bs.release(), 0.0);
}

curve *spline_or_copy(curve const &c, interval const &range, int make_spline) {
    if (c.type() == intcurve_kind || !make_spline)
        return c.make_copy();
    return spline_form(c, range);
}

// The line through root + d unit(direction x N), with c's direction and parameter scale.
straight offset_line(straight const &s, double d, unit_vector const &N) {
    // Direction +X with N = +Z gives X x Z = -Y, so d = 2 moves the root point by -2 in y, to the
    // right of travel.
    return straight(s.root_point + d * normalise(s.direction * N), s.direction, s.param_scale);
}

// The new radius of circle e offset by d, seen from N's side.
double offset_radius(ellipse const &e, double d, unit_vector const &N) {
    // Seen from its own normal a circle runs counterclockwise, so its right side is the outside.
    // With r = 5 and d = 2 the result is 7 when N agrees with the circle's normal and 3 when it
    // opposes it.
    double const r = e.major_axis.len();
    return (e.normal % N) > 0.0 ? r + d : r - d;
}

curve *offset_circle(ellipse const &e, double new_r) {
    if (fabs(new_r) <= resabs)
        return new degenerate_curve(e.centre);
    // The new radius may be negative when the offset passes the centre. With r = 5 and new_r = -3
    // the major axis is scaled by -0.6, which puts parameter 0 on the far side, where the offset
    // of the old starting point lies.
    double const r = e.major_axis.len();
    return new ellipse(e.centre, e.normal, e.major_axis * (new_r / r), 1.0, 0.0);
}

// Seven samples of the offset and the offset intcurve fitted through them.
curve *sampled_offset(curve const &c, interval const &range, double fitol, law *dist, law *twist,
                      unit_vector const &N) {
    position points[7];
    vector derivs[7];
    double params[7];
    curve *base = nullptr;
    bool sampled = false;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        base = c.type() == intcurve_kind ? c.make_copy() : spline_form(c, range);
        for (int i = 0; base != nullptr && i < 7; ++i) {
            // On a range [2, 12] the third sample lies at 2 + 0.343284382 * 10, about 5.43. The
            // fractions 0 and 1 put samples on both ends of the range.
            params[i] = range.start_pt() + sample_fractions[i] * range.length();
            vector second;
            zk_point_on_offset(*base, range, N, params[i], points[i], derivs[i], second, dist, twist);
            if (traced(30)) {
                obri_fprintf(debug_file_ptr, "par = %g,\n\tpos = ", params[i]);
                points[i].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n\ttan = ");
                derivs[i].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
        }
        // Set after the loop, so an error in any sample leaves it false. base cannot be tested
        // later, because the cleanup deletes and nulls it.
        sampled = base != nullptr;
    EXCEPTION_CATCH(true)
        delete base;
        base = nullptr;
    EXCEPTION_END
    if (!sampled)
        return nullptr;
    // The samples come from the intcurve form in base, but the fitter is given the caller's own
    // curve c.
    offset_int_interp fitter(c, range, N, 7, points, derivs, params, fitol, dist, twist);
    return new intcurve(fitter, NULL_REF);
}

// A law argument that may be missing, read as the constant 0.
struct law_or_zero {
    // own must stay declared before l, since l's initialiser reads own. It holds a law only when
    // none was given; a given law is just pointed to.
    law_use own;
    law *l;
    explicit law_or_zero(law *given) : own(given ? nullptr : new constant_law(0.0)), l(given ? given : own.get()) {}
};

}  // namespace

curve *zk_offset_planar_curve(curve const &c, interval &range, double fitol, law *dist, law *twist,
                              unit_vector &normal, int make_spline, double zero_tol) {
    if (traced(20))
        obri_fprintf(debug_file_ptr, "Inside zk_offset_planar_curve.\n");
    if (zero_tol < resmch)
        zero_tol = resmch;
    bool const constant = constant_law_of(dist);
    double const d = value_at_one(dist);
    curve *result = nullptr;
    if (constant && fabs(d) < zero_tol) {
        // With zero distance no point moves, so the twist has no effect and is not examined.
        result = spline_or_copy(c, range, make_spline);
    } else if (c.type() == straight_kind && constant && no_twist(twist)) {
        // The offset line keeps the direction and parameter scale, so the same range still selects
        // the matching stretch for the spline.
        straight const line = offset_line(static_cast<straight const &>(c), d, normal);
        result = make_spline ? spline_form(line, range) : line.make_copy();
    } else if (c.type() == ellipse_kind && fabs(static_cast<ellipse const &>(c).radius_ratio - 1.0) < resmch &&
               constant && no_twist(twist)) {
        ellipse const &e = static_cast<ellipse const &>(c);
        double const new_r = offset_radius(e, d, normal);
        // A collapsed circle is its centre: the samples would all lie there.
        if (fabs(new_r) <= resabs || !make_spline) {
            result = offset_circle(e, new_r);
        } else {
            // The circle is only a source for the B-spline and is freed here; the intcurve is what
            // the caller receives.
            std::unique_ptr<curve> circle(offset_circle(e, new_r));
            result = spline_form(*circle, range);
        }
    } else {
        // These two must outlive the sampling call, which works with their bare pointers.
        law_or_zero dl(dist), wl(twist);
        result = sampled_offset(c, range, fitol, dl.l, wl.l, normal);
    }
    if (traced(30) && result) {
        obri_fprintf(debug_file_ptr, "The offset curve is: \n");
        result->debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return result;
}

curve *zk_offset_planar_coedge(COEDGE *coedge, vector const &offset, unit_vector const &normal, int make_spline,
                               double zero_tol) {
    law_use dist(new constant_law(offset.len()));
    // A zero twist keeps the offset in the plane and leaves the exact line and circle cases open.
    law_use twist(new constant_law(0.0));
    return zk_offset_planar_coedge(coedge, offset, dist.get(), twist.get(), normal, make_spline, zero_tol);
}

curve *zk_offset_planar_coedge(COEDGE *coedge, vector const &offset, law *, law *twist, unit_vector const &normal,
                               int make_spline, double zero_tol) {
    if (zero_tol < resmch)
        zero_tol = resmch;
    if (coedge == nullptr || coedge->edge() == nullptr || coedge->edge()->geometry() == nullptr)
        return nullptr;
    EDGE *edge = coedge->edge();
    std::unique_ptr<curve> copy(edge->geometry()->equation().make_copy());
    // The curve turns when the two senses differ, the range whenever the coedge is reversed. With
    // both reversed the curve stays as it is and a range [-5, -2] becomes [2, 5].
    if (coedge->sense() != edge->sense())
        copy->negate();
    interval range = edge->param_range();
    if (coedge->sense())
        range = -range;
    // This comes before the plane is sought, so a negligible offset succeeds even on a coedge that
    // is not planar. It also keeps normalise(offset) below away from a null vector.
    if (offset.len() < zero_tol) {
        if (copy->type() == intcurve_kind || !make_spline)
            return copy.release();
        return spline_form(*copy, range);
    }
    unit_vector N;
    if (is_null_ref(normal)) {
        bs3_owner bs(bs3c_from_coedge(coedge));
        if (bs.get() == nullptr)
            return nullptr;
        unit_vector found;
        int const planar = bs3_curve_planar(bs.get(), found);
        if (planar == 0 || planar == -2)
            return nullptr;
        // A straight coedge lies in every plane through it: the one across the offset.
        N = planar == -1 ? normalise(normalise(offset) * bs3_curve_start_tangent(bs.get())) : found;
    } else {
        N = normal;
    }
    unit_vector const t = normalise(copy->eval_deriv(range.start_pt()));
    unit_vector const f = normalise(t * N);
    // Take t = +X, N = +Z and offset (1, -2, 3). Then f = -Y and d = 2, the translation is (1, 0,
    // 3), and the planar offset adds (0, -2, 0) at the start, which together make up the whole
    // vector. d is negative when the offset points to the left of travel.
    double const d = offset % f;
    // Only the part across the start tangent, in the plane, is left for the offset.
    *copy *= translate_transf((offset % N) * N + (offset % t) * t);
    // The tolerance matters only if the curve ends up in the fitted construction; exact lines and
    // circles ignore it.
    double const fitol = copy->type() == ellipse_kind ? 10.0 * resfit : resfit;
    law_use dist(new constant_law(d));
    return zk_offset_planar_curve(*copy, range, fitol, dist.get(), twist, N, make_spline, zero_tol);
}

curve *zk_offset_wire_curve(curve const &c, unit_vector normal, law *dist, law *twist, interval range) {
    bool const constant = constant_law_of(dist);
    double const d = value_at_one(dist);
    // Standing before the switch, this copies a curve at zero distance even if its type is one the
    // switch refuses.
    if (constant && fabs(d) < resabs)
        return c.make_copy();
    switch (c.type()) {
    case straight_kind:
        if (constant && no_twist(twist))
            return offset_line(static_cast<straight const &>(c), d, normal).make_copy();
        // normal and range are this function's own copies, so the non-const references bind to
        // them and the caller's values stay out of reach.
        return zk_offset_planar_curve(c, range, resfit, dist, twist, normal, 0, resabs);
    case ellipse_kind: {
        ellipse const &e = static_cast<ellipse const &>(c);
        // A ratio that differs from 1 by less than resmch fails this test but is still made an
        // exact circle by zk_offset_planar_curve, which compares with a tolerance.
        if (e.radius_ratio == 1.0 && constant && no_twist(twist))
            return offset_circle(e, offset_radius(e, d, normal));
        return zk_offset_planar_curve(c, range, 10.0 * resfit, dist, twist, normal, 0, resabs);
    }
    case intcurve_kind:
        return zk_offset_planar_curve(c, range, resfit, dist, twist, normal, 0, resabs);
    default:
        return nullptr;
    }
}
