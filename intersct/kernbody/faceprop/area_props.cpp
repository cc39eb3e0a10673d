/*
 * Finds area properties by asking a calculator chosen by surface type for each face and summing
 * the results upwards through shell, lump and body. Calculators work to an absolute tolerance, so
 * face_area_prop turns the relative accuracy r into one from an estimate of the area and repeats
 * while that estimate proves too large. Each level passes up its achieved accuracy, which
 * accuracy_sum weights by area. Sums are made in the body's space, and only body_area_prop applies
 * the body's transform. planar_face_pr stays in the face's own frame to derive centroid and
 * principal moments.
 */
#include "intersct/kernbody/faceprop/area_props.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A run of passes that keeps renewing its estimate is cut off here; the last pass stands.
constexpr int max_passes = 16;

bool tracing(int level) { return faceprop_module_header.level >= (unsigned)level && debug_file_ptr; }

double side(interval const &i) {
    // A negative length counts as 0, which keeps the area estimate and the tolerance from going
    // below 0.
    double const l = i.length();
    return l > 0 ? l : 0.0;
}

// Σ area_i · e_i over the children with e_i > 0, divided by the total area.
struct accuracy_sum {
    area_property total;
    double weighted = 0;
    void add(area_property const &a, double e) {
        total += a;
        // A child that reports -1 still adds its area but no error. Areas 10 and 30 with
        // accuracies 0.01 and 0.02 give (0.1 + 0.6) / 40 = 0.0175.
        if (e > 0)
            weighted += a.area() * e;
    }
    double achieved() const {
        double const A = total.area();
        return A > resabs * resabs ? weighted / A : -1.0;
    }
};

}  // namespace

curve *coedge_area_curve(COEDGE *coedge) {
    EDGE *const edge = coedge->edge();
    CURVE *const geometry = edge != nullptr ? edge->geometry() : nullptr;
    // The curve is reversed when exactly one of coedge and edge is reversed, so it runs in the
    // coedge's direction; two reversals cancel out.
    curve *const cu = geometry != nullptr ? geometry->trans_curve(NULL_REF, coedge->sense() != edge->sense()) : nullptr;
    if (cu == nullptr)
        sys_error(AREA_UNDEF_EDGE_GEOM);
    return cu;
}

area_property face_area_prop(FACE *face, double r, double &achieved, position &origin, unit_vector &e1,
                             unit_vector &e2) {
    SURFACE *geometry = face->geometry();
    if (geometry == nullptr)
        sys_error(AREA_UNDEF_FACE_GEOM);
    // Owned here, so that an error of the calculator frees it too.
    std::unique_ptr<surface> surf(geometry->trans_surface(NULL_REF, face->sense()));
    box const b = get_face_box(face);
    double const dx = side(b.x_range()), dy = side(b.y_range()), dz = side(b.z_range());
    // Half the surface of the face's box serves as the first guess at the area: a flat 10 by 10
    // box gives 100.
    double estimate = dx * dy + dy * dz + dz * dx;
    position O(0, 0, 0);
    unit_vector a1(1, 0, 0), a2(0, 1, 0);
    // A surface of a kind restore kept but does not know has no equation.
    facearea_function fn = surf != nullptr ? find_facearea_function(*surf) : nullptr;
    if (fn == nullptr)
        sys_error(AREA_UNKNOWN_GEOM);
    area_property value;
    double e = -1;
    for (int pass = 0; pass < max_passes; ++pass) {
        // The factor 0.9 matches the test that ends the loop: once the area is at least 0.9 of the
        // estimate, this tolerance is at most r times the area. With r = 0.01 and estimate 100 it
        // is 0.9. An area of 50 with error 0.6 achieves only 0.012, so the next pass uses estimate
        // 50 and tolerance 0.45.
        double const tol = r * 0.9 * estimate;
        double abs_error = 0;
        value = fn(face, *surf, tol, abs_error, O, a1, a2);
        double const A = value.area();
        e = A <= resabs * resabs ? -1.0 : abs_error / A;
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(debug_file_ptr, "face ");
            debug_pointer(face, debug_file_ptr);
            obri_fprintf(debug_file_ptr, ": tolerance %g, area %g, achieved %g\n", tol, A, e);
        }
        // An area too small for a ratio has e = -1 and stops here for any r from 0 up. The negated
        // comparison also stops on an area that is not a number.
        if (e <= r || !(A < 0.9 * estimate))
            break;
        estimate = A;
    }
    surf.reset();
    if (!is_null_ref(achieved))
        achieved = e;
    // Without an origin the caller has no frame to read the moments in, so e1 and e2 are left
    // unwritten even if given and the value is moved to the body's space below.
    if (!is_null_ref(origin)) {
        origin = O;
        if (!is_null_ref(e1))
            e1 = a1;
        if (!is_null_ref(e2))
            e2 = a2;
        return value;
    }
    value.set_origin(position(0, 0, 0));
    value *= coordinate_transf(O, a1, a2);
    return value;
}

area_property shell_area_prop(SHELL *shell, double r, double &achieved) {
    accuracy_sum s;
    for (FACE *face = shell->first_face(); face; face = face->next()) {
        double e = 0;
        area_property const a = face_area_prop(face, r, e);
        s.add(a, e);
    }
    if (!is_null_ref(achieved))
        achieved = s.achieved();
    return s.total;
}

area_property lump_area_prop(LUMP *lump, double r, double &achieved) {
    accuracy_sum s;
    for (SHELL *shell = lump->shell(); shell; shell = shell->next()) {
        double e = 0;
        area_property const a = shell_area_prop(shell, r, e);
        s.add(a, e);
    }
    if (!is_null_ref(achieved))
        achieved = s.achieved();
    return s.total;
}

area_property body_area_prop(BODY *body, double r, double &achieved) {
    accuracy_sum s;
    for (LUMP *lump = body->lump(); lump; lump = lump->next()) {
        double e = 0;
        area_property const a = lump_area_prop(lump, r, e);
        s.add(a, e);
    }
    // Taken before the transform: the weighted errors are in body units, and dividing them by a
    // scaled area would give a wrong ratio.
    if (!is_null_ref(achieved))
        achieved = s.achieved();
    if (TRANSFORM *placed = body->transform())
        s.total *= placed->transform();
    return s.total;
}

area_property ent_area_prop(ENTITY *ent, double r, double &achieved) {
    if (is_BODY(ent))
        return body_area_prop(static_cast<BODY *>(ent), r, achieved);
    if (is_LUMP(ent))
        return lump_area_prop(static_cast<LUMP *>(ent), r, achieved);
    if (is_SHELL(ent))
        return shell_area_prop(static_cast<SHELL *>(ent), r, achieved);
    // The frame arguments default to null references, so a face answers in the body's space like
    // the other kinds.
    if (is_FACE(ent))
        return face_area_prop(static_cast<FACE *>(ent), r, achieved);
    sys_error(NO_AREA);
    return area_property();
}

double ent_area(ENTITY *ent, double r, double &achieved) { return ent_area_prop(ent, r, achieved).area(); }

void planar_face_pr(FACE *face, double r, double &area, position &centroid, double &moment_a, double &moment_b,
                    unit_vector &axis_a, unit_vector &axis_b, double &achieved) {
    position O(0, 0, 0);
    unit_vector e1(1, 0, 0), e2(0, 1, 0);
    double e = 0;
    area_property const a = face_area_prop(face, r, e, O, e1, e2);
    if (!is_null_ref(achieved))
        achieved = e;
    double const A = a.area();
    area = A;
    // Written as a negation so that an area that is not a number also ends here, before the
    // divisions by A.
    if (!(A >= resabs)) {
        sys_warning(TINY_AREA);
        centroid = O;
        moment_a = moment_b = 0;
        axis_a = e1;
        axis_b = e2;
        return;
    }
    // The moment about axis b measures distance along e1, hence the crossed names. A 2 by 2 square
    // with its corner at the origin has area 4 and first moments 4, so its centroid is at (1, 1).
    // Moving the second moment 16/3 to the centroid takes off 4 · 1² and leaves 4/3.
    double const xbar = a.first_moment_b() / A, ybar = a.first_moment_a() / A;
    centroid = O + xbar * e1 + ybar * e2;
    double const Ia = a.second_moment_a() - A * ybar * ybar, Ib = a.second_moment_b() - A * xbar * xbar;
    double const Iab = a.second_moment_ab() - A * xbar * ybar;
    if (tracing(DEBUG_ALL))
        obri_fprintf(debug_file_ptr, "section moments %g %g %g\n", Ia, Ib, Iab);
    moment_a = Ia;
    moment_b = Ib;
    axis_a = e1;
    axis_b = e2;
    // A zero product term is principal already (and would divide by zero below).
    if (Iab == 0 || sqrt(fabs(Ia * Ib)) * resnor > fabs(Iab))
        return;
    // One rotation that removes the product term. t is the smaller root of t² + 2·theta·t - 1 = 0,
    // so the axes turn by at most 45 degrees and the larger moment need not come first. Ia = Ib =
    // 2 and Iab = 1 give theta = 0, t = 1, c = 0.707 and s = -0.707, hence moments 1 and 3 with
    // axis a along e1 + e2.
    double const theta = (Ib - Ia) / (2 * Iab);
    double const t = (theta >= 0 ? 1.0 : -1.0) / (fabs(theta) + sqrt(theta * theta + 1));
    double const c = 1 / sqrt(t * t + 1), s = -t * c;
    moment_a = c * c * Ia + 2 * c * s * Iab + s * s * Ib;
    moment_b = s * s * Ia - 2 * c * s * Iab + c * c * Ib;
    axis_a = normalise(c * e1 - s * e2);
    axis_b = normalise(c * e2 + s * e1);
}
