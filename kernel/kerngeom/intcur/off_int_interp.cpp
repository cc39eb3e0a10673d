/*
 * Fits the curve along which two offset surfaces meet. The constructors pass the sample points to
 * curve_interp and register both surfaces with their parameter guesses. true_point then pulls an
 * approximate point onto the two offsets, working on surf_data and updating the point_data it is
 * given. Once the fit has produced the curves, make_int_cur wraps them in an off_int_cur. A
 * surface passed as a null reference is kept as a null pointer; true_point then leaves its point
 * alone and make_int_cur returns null.
 */
#include "kernel/kerngeom/intcur/off_int_interp.h"

#include <math.h>

#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/intcur/interp_trace.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

int const off_int_interp_pass_limit = 50;

namespace {
bool tracing() { return interp_tracing(intcur_module_header); }
void trace_foot(char const *a, position const &F, char const *b, unit_vector const &N) {
    interp_trace_pos(a, F, b);
    vector(N).debug(debug_file_ptr);
    debug_newline(debug_file_ptr);
}
}  // namespace

off_int_interp::off_int_interp(surface const &s1, surface const &s2, double offset1, double offset2, int n,
                               position const *pts, vector const *dirs, par_pos const *uv1, par_pos const *uv2,
                               double fitol)
    : curve_interp(n, pts, dirs, fitol, 2), offset1_(offset1), offset2_(offset2) {
    set_surface(0, is_null_ref(s1) ? nullptr : &s1, uv1);
    set_surface(1, is_null_ref(s2) ? nullptr : &s2, uv2);
}

off_int_interp::off_int_interp(surface const &s1, surface const &s2, double offset, int n, position const *pts,
                               vector const *dirs, par_pos const *uv1, par_pos const *uv2, double fitol)
    : off_int_interp(s1, s2, offset, offset, n, pts, dirs, uv1, uv2, fitol) {}

void off_int_interp::true_point(double tol, point_data &pt) const {
    bool tr = tracing();
    if (tr) {
        interp_trace_initial_point(pt);
    }
    surface const *S1 = surf_data[0].surf, *S2 = surf_data[1].surf;
    if (S1 == nullptr || S2 == nullptr)
        return;
    position P = pt.point;
    vector D = pt.direction;
    vector T = D;
    // Bounded: the move may settle into a cycle larger than the tolerance.
    for (int pass = 0; pass < off_int_interp_pass_limit; ++pass) {
        position prev = P;
        position F1, F2;
        unit_vector N1, N2;
        par_pos f1(0.0, 0.0), f2(0.0, 0.0);
        if (pt.nsurf > 0)
            S1->point_perp(P, F1, N1, pt.uv[0], f1);
        else
            S1->point_perp(P, F1, N1, NULL_REF, f1);
        if (tr)
            trace_foot("\t\t\t\tfoot1 ", F1, ", normal1 ", N1);
        // The cross product with the unit normal is the distance of P from the normal line through
        // F1. The foot counts only when that is below resabs; a larger value means P does not
        // project squarely onto the surface there.
        bool on1 = ((P - F1) * N1).len() < resabs;
        if (pt.nsurf > 1)
            S2->point_perp(P, F2, N2, pt.uv[1], f2);
        else
            S2->point_perp(P, F2, N2, NULL_REF, f2);
        if (tr)
            trace_foot("\t\t\t\tfoot2 ", F2, ", normal2 ", N2);
        bool on2 = ((P - F2) * N2).len() < resabs;
        position Q1 = F1 + offset1_ * N1, Q2 = F2 + offset2_ * N2;
        if (on1 && on2) {
            // uv has entries only for the first nsurf surfaces. The stored foot becomes the
            // starting guess of the next pass.
            if (pt.nsurf > 0)
                pt.uv[0] = f1;
            if (pt.nsurf > 1)
                pt.uv[1] = f2;
            T = N1 * N2;
            if (T.len() >= resnor) {
                vector w = Q2 - Q1;
                // Solves for the point on both tangent planes nearest the midpoint. With N1 =
                // (1,0,0), N2 = (0,1,0), Q1 = (1,0,0) and Q2 = (0,2,0), the midpoint (0.5,1,0) is
                // corrected by (0.5,1,0) to (1,2,0), which has x from Q1 and y from Q2.
                P = interpolate(0.5, Q1, Q2) - (1.0 / (2.0 * (T % T))) * (((w % N1) * N2 + (w % N2) * N1) * T);
            } else {
                P = interpolate(0.5, Q1, Q2);
                // Parallel normals give no crossing direction, so the original one is used,
                // flattened into the tangent plane.
                T = D - (D % N1) * N1;
            }
            if (tr)
                interp_trace_pos("\t\t\tnext try ", P, "\n");
            if ((P - prev).len() > tol)
                continue;
            break;
        }
        if (on1) {
            if (pt.nsurf > 0)
                pt.uv[0] = f1;
            // With a proper foot on one surface only, the point goes to that surface's offset and
            // the iteration ends; with none it stays where it is.
            P = Q1;
            T = T - (T % N1) * N1;
            if (tr)
                interp_trace_pos("\t\t\toff 2: next try ", P, "\n");
        } else if (on2) {
            if (pt.nsurf > 1)
                pt.uv[1] = f2;
            P = Q2;
            T = T - (T % N2) * N2;
            if (tr)
                interp_trace_pos("\t\t\toff 1: next try ", P, "\n");
        } else if (tr) {
            interp_trace_pos("\t\t\toff both: next try ", P, "\n");
        }
        break;
    }
    pt.point = P;
    double L = T.len();
    // A zero tangent cannot be normalised, so the old direction and magnitude stay.
    if (L > 0.0) {
        pt.direction = normalise(T);
        pt.magnitude = L;
    }
}

int_cur *off_int_interp::make_int_cur() {
    surface const *S1 = surf_data[0].surf, *S2 = surf_data[1].surf;
    bs3_curve c = obj_bs(0);
    if (c == nullptr || S1 == nullptr || S2 == nullptr) {
        bs3_curve_delete(c);
        return nullptr;
    }
    // The definition takes copies: par_bs still hands the fitted curves out.
    bs2_curve p[2];
    for (int i = 0; i < 2; ++i) {
        p[i] = surf_data[i].bs();
        // surf_data is left holding the copy, while the curve it held until now goes into the new
        // off_int_cur.
        surf_data[i].set(bs2_curve_copy(p[i]));
    }
    return new off_int_cur(c, obj_fitol(0), *S1, *S2, offset1_, offset2_, p[0], p[1]);
}
