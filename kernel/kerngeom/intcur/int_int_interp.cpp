/*
 * Supplies the fitting of an intersection curve with its geometry: true_point moves a trial point
 * onto both surfaces, surf_eval evaluates one of them, and make_int_cur turns the finished fit
 * into an int_int_cur. All three read the surfaces from surf_data, which the constructor fills,
 * and cope with an absent one.
 */
#include "kernel/kerngeom/intcur/int_int_interp.h"

#include <math.h>

#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/interp_trace.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

int const int_int_interp_pass_limit = 50;

namespace {
bool tracing() { return interp_tracing(intcur_module_header); }
}  // namespace

int_int_interp::int_int_interp(surface const &s1, surface const &s2, int n, position const *pts, vector const *dirs,
                               double fitol, par_pos const *uv1, par_pos const *uv2)
    : curve_interp(n, pts, dirs, fitol, 2) {
    // A NULL_REF surface is stored as a null pointer, which is what the other methods test for.
    set_surface(0, is_null_ref(s1) ? nullptr : &s1, uv1);
    set_surface(1, is_null_ref(s2) ? nullptr : &s2, uv2);
}

int_int_interp::~int_int_interp() {}

// Each pass drops P onto both surfaces and moves to where the two tangent planes meet, until the
// step is within tol. If the pass limit is reached, the last try is taken without any signal to
// the caller.
void int_int_interp::true_point(double tol, point_data &pt) const {
    bool tr = tracing();
    if (tr) {
        interp_trace_initial_point(pt);
    }
    surface const *S1 = surf_data[0].surf, *S2 = surf_data[1].surf;
    if (S1 == nullptr || S2 == nullptr)
        return;
    position P = pt.point;
    vector T(0.0, 0.0, 0.0);
    // Bounded, and stopped where the normals are parallel: there the tangent planes do not
    // meet in a line and the midpoint of the feet is the best point there is.
    for (int pass = 0; pass < int_int_interp_pass_limit; ++pass) {
        position F1, F2;
        unit_vector N1, N2;
        if (pt.nsurf > 0) {
            // The guess is copied first because pt.uv[0] also receives the result.
            par_pos g = pt.uv[0];
            S1->point_perp(P, F1, N1, g, pt.uv[0]);
        } else
            S1->point_perp(P, F1, N1);
        if (tr) {
            interp_trace_pos("\t\t\t\tfoot1 ", F1, ", normal1 ");
            vector(N1).debug(debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
        if (pt.nsurf > 1) {
            par_pos g = pt.uv[1];
            S2->point_perp(P, F2, N2, g, pt.uv[1]);
        } else
            S2->point_perp(P, F2, N2);
        if (tr) {
            interp_trace_pos("\t\t\t\tfoot2 ", F2, ", normal2 ");
            vector(N2).debug(debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
        T = N1 * N2;
        double TT = T % T;
        position mid = interpolate(0.5, F1, F2);
        position next = mid;
        bool parallel = TT < resnor * resnor;
        if (!parallel) {
            vector D = F2 - F1;
            // The correction puts the next try in both tangent planes. For the planes z = 0 and x
            // = 0 and P = (1,0,1), the feet are (1,0,0) and (0,0,1), the midpoint is (0.5,0,0.5),
            // and the step leads to (0,0,0) in one pass.
            next = mid - (1.0 / (2.0 * TT)) * (((D % N1) * N2 + (D % N2) * N1) * T);
        }
        if (tr)
            interp_trace_pos("\t\t\tnext try ", next, "\n");
        double move = (next - P).len();
        P = next;
        if (parallel || move <= tol)
            break;
    }
    pt.point = P;
    double L = T.len();
    // The magnitude is the sine of the angle between the normals. When it is exactly zero, the
    // direction and magnitude already in pt are kept.
    if (L > 0.0) {
        pt.direction = normalise(T);
        pt.magnitude = L;
    }
}

// A wrong index or an absent surface returns 0 and leaves P and Suv unwritten.
int int_int_interp::surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const {
    if (i < 0 || i > 1 || surf_data[i].surf == nullptr)
        return 0;
    surf_data[i].surf->eval(uv, P, Suv);
    return 1;
}

int_cur *int_int_interp::make_int_cur() {
    surface const *S1 = surf_data[0].surf, *S2 = surf_data[1].surf;
    bs3_curve c = obj_bs(0);
    if (c == nullptr || S1 == nullptr || S2 == nullptr) {
        // The fitted curve has no owner once the definition cannot be built, so it is released
        // here.
        bs3_curve_delete(c);
        return nullptr;
    }
    // The definition takes copies: par_bs still hands the fitted curves out.
    bs2_curve p[2];
    for (int i = 0; i < 2; ++i) {
        p[i] = surf_data[i].bs();
        surf_data[i].set(bs2_curve_copy(p[i]));
    }
    // No safe range is passed, so the constructor computes it from the curve's ends.
    return new int_int_cur(c, obj_fitol(0), *S1, *S2, p[0], p[1]);
}
