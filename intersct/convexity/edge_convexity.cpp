/*
 * Classifies an edge by comparing the normals of its two faces along the edge direction, and turns
 * to the curvatures across the edge when the normals are parallel within a tolerance. The mid-edge
 * functions reduce to one such evaluation at the middle parameter. Nothing is kept between calls,
 * and the trace output does not affect the result.
 */
#include "intersct/convexity/edge_convexity.h"

#include <math.h>

#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
module_debug ed_cvxty_module_header("ed_cvxty");

bool tracing() { return ed_cvxty_module_header.level >= 40u && debug_file_ptr; }
}  // namespace

char const *bl_ed_convexity_name(int c) {
    // The order must follow the enum values 0 to 8.
    static char const *const names[] = {"undefined",      "convex", "concave",     "convex_smooth", "concave_smooth",
                                        "smooth",         "convex_cusp", "concave_cusp", "cusp"};
    return c >= 0 && c <= 8 ? names[c] : "?";
}

bl_ed_convexity bl_edge_param_convex(EDGE *edge, double t) {
    COEDGE *first = edge ? edge->coedge() : nullptr;
    if (first == nullptr || first->partner() == nullptr || first->loop() == nullptr)
        return bl_ed_undefined;
    COEDGE *left = first->sense() ? first->partner() : first;
    COEDGE *right = left->partner();
    if (left->loop() == nullptr || right == nullptr || right->loop() == nullptr)
        return bl_ed_undefined;
    // A reversed coedge runs against the edge, so its parameter is the negated edge parameter: t =
    // 3 becomes -3.
    double const tl = left->sense() ? -t : t;
    double const tr = right->sense() ? -t : t;
    unit_vector const nl = coedge_param_norm(left, tl);
    unit_vector const nr = coedge_param_norm(right, tr);
    unit_vector const ed = edge_param_dir(edge, t);
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "bl_edge_param_convex:");
        obri_fprintf(debug_file_ptr, "left_face_normal ");
        nl.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "right_face_normal ");
        nr.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "this_edge_dir ");
        ed.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // Sine of the angle between the normals, signed by the edge direction. With the edge along x,
    // left normal z and right normal -y, as on a block, z × -y = x gives 1: convex.
    double const x = (nl * nr) % ed;
    double const cl = coedge_param_cross(left, t);
    double const cr = coedge_param_cross(right, -t);
    // The tangency band widens with the curvatures; for flat faces the root is 0 and resnor takes
    // over.
    double tol = sqrt((fabs(cl) + fabs(cr)) * 0.5 * resabs);
    if (tol < resnor)
        tol = resnor;
    bl_ed_convexity c = bl_ed_undefined;
    if (x < -tol) {
        c = bl_ed_concave;
    } else if (x > tol) {
        c = bl_ed_convex;
    } else {
        double const k = resnor / resabs;
        // Decides when the curvatures have opposite signs: 0.5 and -0.2 give 0.15, convex smooth
        // if k is smaller.
        double const m = (cl + cr) * 0.5;
        if (nl % nr > 0.0) {
            if ((cl > k && cr > -k) || (cl > -k && cr > k))
                c = bl_ed_convex_smooth;
            else if ((cr < -k && cl < k) || (cl < -k && cr < k))
                c = bl_ed_concave_smooth;
            else
                c = m > k ? bl_ed_convex_smooth : m < -k ? bl_ed_concave_smooth : bl_ed_smooth;
        } else {
            // The normals oppose each other here, so the faces fold back and the sign of the mean
            // reads the other way round.
            c = m > k ? bl_ed_concave_cusp : m < -k ? bl_ed_convex_cusp : bl_ed_cusp;
        }
    }
    if (tracing())
        obri_fprintf(debug_file_ptr, "bl_edge_param_convex at %g on edge %p gives %s\n", t, (void *)edge,
                     bl_ed_convexity_name(c));
    return c;
}

bl_ed_convexity bl_edge_mid_convex(EDGE *edge) {
    if (edge == nullptr)
        return bl_ed_undefined;
    return bl_edge_param_convex(edge, (edge->start_param() + edge->end_param()) * 0.5);
}

int bl_edge_mid_cvx(EDGE *edge) {
    bl_ed_convexity const c = bl_edge_mid_convex(edge);
    return c == bl_ed_convex || c == bl_ed_convex_smooth || c == bl_ed_convex_cusp;
}
