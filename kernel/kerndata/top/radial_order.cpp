/*
 * Puts the coedges around an edge in the order of the angle at which their faces leave it, and
 * relinks their partner ring to match. sort_coedges collects the ring, measures each coedge at the
 * edge's middle with into_face and a signed surface curvature, sorts three parallel arrays and
 * writes back the links that differ. Two optional hooks run before the edge direction and the
 * surfaces are evaluated. A static object hands the sort to the restore code while the program
 * loads.
 */
#include "kernel/kerndata/top/radial_order.h"

#include <math.h>

#include <cmath>
#include <utility>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_errmod.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

module_debug coedge_sort_module_header("coedge_sort");

namespace {

constexpr double two_pi = 6.2831853071796;

// Both hooks are constant-initialised, so one set during another file's static initialisation is
// not overwritten afterwards.
constinit radial_curve_side_hook curve_side_hook = nullptr;
constinit radial_surface_neighborhood_hook surface_neighborhood_hook = nullptr;

bool tracing() { return coedge_sort_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

void curve_side(EDGE *edge) {
    if (curve_side_hook)
        curve_side_hook(edge);
}

void surface_neighborhood(COEDGE *coedge, double t) {
    if (surface_neighborhood_hook)
        surface_neighborhood_hook(coedge, t);
}

// The face of the coedge's loop; null when it has none, or no surface.
FACE *face_with_surface(COEDGE const *c) {
    LOOP *loop = c->loop();
    FACE *face = loop ? loop->face() : nullptr;
    return face && face->geometry() ? face : nullptr;
}

// The edge's middle as a curve parameter. The range is not cached: sorting changes partners
// only.
double mid_curve_param(EDGE const *edge) {
    // The range belongs to the edge, and a reversed edge runs along its curve with the parameter
    // negated. A reversed edge from 2 to 6 has its middle at 4, which is -4 on the curve.
    double const t = (static_cast<double>(edge->start_param()) + static_cast<double>(edge->end_param())) * 0.5;
    return edge->sense() == 1 ? -t : t;
}

// Whether the pair (i, i + 1) is out of order: by angle, then by curvature, then reversed
// before forward. Infinite curvatures are only compared, never subtracted.
bool out_of_order(std::vector<COEDGE *> const &c, std::vector<double> const &angle,
                  std::vector<double> const &curv, size_t i) {
    if (fabs(angle[i] - angle[i + 1]) >= resnor)
        return angle[i + 1] < angle[i];
    double const k0 = curv[i], k1 = curv[i + 1];
    // Two equal infinities skip this block and are settled by sense; an infinite value against a
    // finite one is settled by the comparison alone.
    if (k0 != k1) {
        if (!std::isfinite(k0) || !std::isfinite(k1) || fabs(k0 - k1) >= resnor)
            return k1 < k0;
    }
    // Sense 0 ends up ahead of sense 1. Equal senses answer false, so a full tie is never
    // exchanged and the passes in sort_coedges can come to an end.
    return c[i]->sense() == 1 && c[i + 1]->sense() == 0;
}

// The hook of the restore of old files: every restored edge is sorted.
void sort_restored(ENTITY *e) {
    if (e && is_EDGE(e))
        sort_coedges(static_cast<EDGE *>(e));
}

struct sort_coedges_hook_registration {
    sort_coedges_hook_registration() { set_savres_sort_coedges_hook(sort_restored); }
} const register_sort_coedges_hook;

}  // namespace

radial_curve_side_hook set_radial_curve_side_hook(radial_curve_side_hook hook) {
    return std::exchange(curve_side_hook, hook);
}

radial_surface_neighborhood_hook set_radial_surface_neighborhood_hook(radial_surface_neighborhood_hook hook) {
    return std::exchange(surface_neighborhood_hook, hook);
}

unit_vector into_face(COEDGE const *coedge, double const &t, position const &pos, unit_vector const &dir) {
    LOOP *loop = coedge->loop();
    FACE *face = loop ? loop->face() : nullptr;
    if (face == nullptr) {
        sys_error(NULL_FACE_DERIV);
        return unit_vector();
    }
    if (face->geometry() == nullptr) {
        sys_error(NULL_SURFACE_DERIV);
        return unit_vector();
    }
    EDGE *edge = coedge->edge();
    curve const &K = edge->geometry()->equation();
    double param;
    // A given t wins over pos and the two are not compared, so a caller passing both must pass a
    // matching pair.
    if (!is_null_ref(t))
        param = t;
    else if (!is_null_ref(pos))
        param = K.param(pos);
    else
        param = mid_curve_param(edge);
    position const P = is_null_ref(pos) ? K.eval_position(param) : pos;
    curve_side(edge);
    unit_vector D = dir;
    // A direction passed in must already follow the edge; only the one evaluated here is turned
    // for a reversed edge.
    if (is_null_ref(dir)) {
        D = K.eval_direction(param);
        if (edge->sense() == 1)
            D = -D;
    }
    surface_neighborhood(const_cast<COEDGE *>(coedge), param);
    unit_vector N = face->geometry()->equation().point_normal(P);
    if (face->sense() == 1)
        N = -N;
    // This flip and the face's cancel each other: a reversed coedge on a reversed face gives the
    // same vector as a forward one on a forward face.
    if (coedge->sense() == 1)
        D = -D;
    // With the normal up and the coedge running ahead, the face lies to the left: normal z and
    // direction x give y.
    return normalise(N * D);
}

void sort_coedges(EDGE *edge) {
    bool const trace = tracing();
    if (trace)
        obri_fprintf(debug_file_ptr, "sort_coedges: begin\n");
    COEDGE *first = edge ? edge->coedge() : nullptr;
    if (first == nullptr || face_with_surface(first) == nullptr)
        return;
    std::vector<COEDGE *> coedges;
    // The walk ends at a null partner or at any coedge already collected, so a chain that closes
    // on a middle member ends too.
    for (COEDGE *c = first; c;) {
        bool seen = false;
        for (COEDGE *d : coedges)
            seen = seen || d == c;
        if (seen)
            break;
        coedges.push_back(c);
        c = c->partner();
    }
    size_t const n = coedges.size();
    // Two coedges have only one cyclic order, so there is nothing to sort.
    if (n < 3)
        return;
    // Every coedge needs a face to turn into, and the edge a curve to turn about.
    if (edge->geometry() == nullptr)
        return;
    // All are tested before any link is changed, so giving up here leaves the ring as it was.
    for (COEDGE *c : coedges)
        if (face_with_surface(c) == nullptr)
            return;

    std::vector<double> angle(n, 0.0), curv(n, 0.0);
    curve const &K = edge->geometry()->equation();
    for (size_t i = 0; i < n; ++i) {
        COEDGE *c = coedges[i];
        double const t = mid_curve_param(edge);
        position const p = K.eval_position(t);
        curve_side(edge);
        unit_vector d = K.eval_direction(t);
        if (edge->sense() == 1)
            d = -d;
        unit_vector const u = into_face(first, t, p, d);
        unit_vector const w = into_face(c, t, p, d);
        // The sine is measured along the edge direction d, so angles grow in one sense about it.
        // With u = x, d = z and w = -y, atan2(-1, 0) gives -1.571, which becomes 4.712 below.
        double a = atan2((u * w) % d, u % w);
        if (a < 0.0)
            a += two_pi;
        // Just short of a full turn is the reference direction with rounding. Left at 6.283 it
        // would sort last, instead of tying with the first coedge and being settled by curvature.
        if (fabs(a - two_pi) < resnor)
            a = 0.0;
        if (trace)
            obri_fprintf(debug_file_ptr, "Angle = %lf\n", a);
        // The first coedge is the reference and keeps exactly 0.
        if (i > 0)
            angle[i] = a;
        surface_neighborhood(c, t);
        FACE *face = c->loop()->face();
        // Curvature across the edge separates faces that leave it at the same angle. The sign
        // changes for a reversed face and again for a reversed coedge, so the values can be
        // compared whatever the senses.
        double k = -face->geometry()->equation().point_cross(p, d);
        if (face->sense() == 1)
            k = -k;
        if (c->sense() == 1)
            k = -k;
        curv[i] = k;
        if (trace) {
            obri_fprintf(debug_file_ptr, "Curvature = %lf\n", k);
            obri_fprintf(debug_file_ptr, "%p\n", (void const *)c);
        }
    }

    // Exchange passes alternately up and down until one exchanges nothing.
    auto exchange = [&](size_t i) {
        if (!out_of_order(coedges, angle, curv, i))
            return false;
        if (trace)
            obri_fprintf(debug_file_ptr, "swapping coedges %p %p angles %f %f curvature %f %f\n",
                         (void const *)coedges[i], (void const *)coedges[i + 1], angle[i], angle[i + 1], curv[i],
                         curv[i + 1]);
        std::swap(coedges[i], coedges[i + 1]);
        std::swap(angle[i], angle[i + 1]);
        std::swap(curv[i], curv[i + 1]);
        return true;
    };
    for (bool up = true;; up = !up) {
        bool swapped = false;
        if (up) {
            // exchange stands first in the "or" so that it runs for every pair; the other way
            // round, the first swap would cut off the rest of the pass.
            for (size_t i = 0; i + 1 < n; ++i)
                swapped = exchange(i) || swapped;
        } else {
            // The test lowers the unsigned index before the body uses it: with n = 4 the pairs
            // start at 2, 1 and 0.
            for (size_t i = n - 1; i-- > 0;)
                swapped = exchange(i) || swapped;
        }
        if (!swapped)
            break;
    }

    for (size_t i = 0; i < n; ++i) {
        // The remainder closes the ring, the last coedge taking the first as its partner.
        COEDGE *c = coedges[i], *next = coedges[(i + 1) % n];
        if (c->partner() == next)
            continue;
        if (trace)
            obri_fprintf(debug_file_ptr, "resetting partner on %p to %p\n", (void const *)c, (void const *)next);
        c->set_partner(next);
    }
    if (trace)
        obri_fprintf(debug_file_ptr, "sort_coedges: end\n");
}
