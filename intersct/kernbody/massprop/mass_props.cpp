#include "intersct/kernbody/massprop/mass_props.h"

#include <float.h>
#include <math.h>

#include <algorithm>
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

// The product a·b (both at least 0), or -1 when it exceeds the largest double: tested before it
// is formed, as the overflow trap would fault on it.
double product_or_none(double a, double b) { return b <= 1 || a <= DBL_MAX / b ? a * b : -1.0; }

// An estimate of a moment: the product when it fits; else, for a moment not asked for, 1 (its
// tolerance only needs to be positive, its error staying 0); a moment asked for that does not fit
// is refused.
double estimate(double product, bool asked) {
    if (product >= 0)
        return product;
    if (asked)
        sys_error(MASS_LARGE_MOMENTS);
    return 1.0;
}

// Whether the moments of order k (0 the volume) of a body in the box fit a double about root: the
// body's integrands reach 256 R^(k + 3) at most, R the distance of the box's farthest corner from
// root (their sums over the faces' prisms cancel down to the moment itself). Worked in halves and
// logarithms, so that nothing is formed that overflows.
bool moments_fit(box const &b, position const &root, int k) {
    if (b.empty())
        return true;
    auto far_half = [](double lo, double hi, double at) {
        return std::max(fabs(lo / 2 - at / 2), fabs(hi / 2 - at / 2));
    };
    double const hx = far_half(b.low().x(), b.high().x(), root.x()), hy = far_half(b.low().y(), b.high().y(), root.y()),
                 hz = far_half(b.low().z(), b.high().z(), root.z());
    double const half = hypot(hx, hypot(hy, hz));
    if (!(half > 0))
        return true;
    return (k + 3) * (log2(half) + 1) + 8 <= log2(DBL_MAX);
}

// The length of a moment, its squares kept within a double for a body far from the unit size.
double moment_len(vector const &v) {
    double const m = std::max(fabs(v.x()), std::max(fabs(v.y()), fabs(v.z())));
    return m < 1e150 ? v.len() : hypot(v.x(), hypot(v.y(), v.z()));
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
    // Every moment asked for must fit a double: the volume always, the first for which 0 and 1,
    // the second for 0. One not asked for is not formed when it would overflow.
    int const highest = which == 0 ? 2 : which == 1 ? 1 : 0;
    if (which <= 2 && !moments_fit(b, local.root_point, highest))
        sys_error(MASS_LARGE_MOMENTS);
    double const area = product_or_none(dx, dy);
    double const box_volume = area >= 0 ? product_or_none(area, dz) : -1.0;
    double V = estimate(box_volume >= 0 ? 0.1 * dx * dy * dz : -1.0, which <= 2);
    double const L = V > 0 ? cbrt(V) : 0.0;
    double M = estimate(product_or_none(L, V) >= 0 ? L * V / 3 : -1.0, which <= 1);
    double const LM = product_or_none(L, M);
    double I = estimate(LM >= 0 ? 1.25 * (1.0 / 3) * L * M : -1.0, which == 0);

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
            I = moment_len(m2.diagonal()) + moment_len(m2.off_diagonal());
        }
        if (which <= 1) {
            double const floor = L * V / 3;
            M = moment_len(sum.first_moment());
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
