#include "intersct/kernbody/massprop/mass_props.h"

#include <math.h>

#include <memory>

#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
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
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A run of passes that keeps renewing its estimates is cut off here; the last pass stands.
constexpr int max_passes = 16;

bool tracing(int level) { return massprop_module_header.level >= (unsigned)level && debug_file_ptr; }

double side(interval const &i) {
    double const l = i.length();
    return l > 0 ? l : 0.0;
}

mass_property body_pass(BODY *body, plane const &proj, int which, double tv, double tm, double ti, int &count) {
    mass_property sum;
    for (LUMP *lump = body->lump(); lump; lump = lump->next())
        for (SHELL *shell = lump->shell(); shell; shell = shell->next())
            for (FACE *face = shell->first_face(); face; face = face->next())
                sum += face_mass_pr(face, proj, which, tv, tm, ti, count);
    return sum;
}

}  // namespace

curve *coedge_mass_curve(COEDGE *coedge) {
    EDGE *const edge = coedge->edge();
    CURVE *const geometry = edge != nullptr ? edge->geometry() : nullptr;
    curve *const cu = geometry != nullptr ? geometry->trans_curve(NULL_REF, coedge->sense() != edge->sense()) : nullptr;
    if (cu == nullptr)
        sys_error(MASS_UNDEF_COEDGE_GEOM);
    return cu;
}

mass_property face_mass_pr(FACE *face, plane const &proj, int which, double tv, double tm, double ti, int &count) {
    if (face->sides() == 1)
        return mass_property();
    SURFACE *geometry = face->geometry();
    if (geometry == nullptr)
        sys_error(MASS_UNDEF_FACE_GEOM);
    // Owned here, so that an error of the calculator frees it too.
    std::unique_ptr<surface> surf(geometry->trans_surface(NULL_REF, face->sense()));
    // A surface of a kind restore kept but does not know has no equation.
    massprop_function fn = surf != nullptr ? find_massprop_function(*surf) : nullptr;
    if (fn == nullptr)
        sys_error(MASS_UNKNOWN_GEOM);
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "face ");
        debug_pointer(face, debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": tolerances %g %g %g\n", tv, tm, ti);
    }
    return fn(face, *surf, proj, which, tv, tm, ti, count);
}

mass_property body_mass_pr(BODY *body, plane const &proj, int which, double r, int &count) {
    if (tracing(DEBUG_CALLS)) {
        obri_fprintf(debug_file_ptr, "body_mass_pr: body ");
        debug_pointer(body, debug_file_ptr);
        obri_fprintf(debug_file_ptr, ", accuracy %g\n", r);
    }
    plane local(proj);
    TRANSFORM *placed = body->transform();
    if (placed)
        local *= placed->transform().inverse();

    box const b = get_body_box(body);
    double const dx = side(b.x_range()), dy = side(b.y_range()), dz = side(b.z_range());
    double V = 0.1 * dx * dy * dz;
    double const L = V > 0 ? cbrt(V) : 0.0;
    double M = L * V / 3;
    double I = 1.25 * (1.0 / 3) * L * M;

    count = 0;
    body_pass(body, local, 3, 0, 0, 0, count);

    mass_property sum;
    for (int pass = 0; pass < max_passes; ++pass) {
        double tv = 0.9 * r * V, tm = 0.9 * r * M, ti = 0.9 * r * I;
        if (count > 0) {
            double const root = sqrt((double)count);
            tv /= root;
            tm /= root;
            ti /= root;
        }
        if (tracing(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "pass %d: %d integrals, tolerances %g %g %g\n", pass + 1, count, tv, tm, ti);
        count = 0;
        sum = body_pass(body, local, which, tv, tm, ti, count);
        double const volume = sum.volume();
        double const e = volume > resabs * resabs * resabs ? sum.zeroth_error() / volume : -1.0;
        if (e <= r || volume >= 0.9 * V)
            break;
        if (which == 0) {
            symtensor const m2 = sum.second_moment();
            I = m2.diagonal().len() + m2.off_diagonal().len();
        }
        if (which <= 1) {
            double const floor = L * V / 3;
            M = sum.first_moment().len();
            if (M < floor)
                M = floor;
        }
        V = volume;
    }
    if (tracing(DEBUG_CALLS)) {
        obri_fprintf(debug_file_ptr, "body_mass_pr: ");
        sum.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (placed)
        sum *= placed->transform();
    return sum;
}
