/*
 * Builds a spline that continues another past its sides. The two distance overloads hand their
 * lengths to extend_by, which measures the derivative at each side, turns the lengths into
 * parameter steps and passes the widened box to the box overload. That one decides whether
 * anything has to be made and creates the new surface. The caller owns the result.
 */
#include "kernel/derived/extend_spline.h"

#include <memory>

#include "kernel/derived/sub_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

module_debug zk_splsur_module_header("zk_splsur");

namespace {

bool tracing() { return zk_splsur_module_header.level >= 30 && debug_file_ptr != nullptr; }

// The parameter step that covers distance along the parameter line at P: distance / |dP|,
// none where the derivative cannot be measured.
double step_for(double distance, vector const &d) {
    // With |dP| = 4 a distance of 2 gives a step of 0.5. The guard avoids dividing by a length
    // near zero, and leaves that side where it is.
    double const L = d.len();
    return L > resnor ? distance / L : 0.0;
}

// The ranges with each side moved by its distance; use[side] says whether it is measured.
spline *extend_by(spline const &s, double const dist[2][2], bool const use[2][2]) {
    if (s.periodic_u() && s.periodic_v())
        return nullptr;
    interval U = s.param_range_u(), V = s.param_range_v();
    // One point at the middle of each side stands for the whole side, so where the derivative
    // varies along the side the distance is only approximate elsewhere.
    double const um = U.mid_pt(), vm = V.mid_pt();
    if (!s.periodic_u()) {
        double a = U.start_pt(), b = U.end_pt();
        position P;
        vector d[2];
        if (use[0][0]) {
            s.eval(par_pos(a, vm), P, d);
            a -= step_for(dist[0][0], d[0]);
        }
        if (use[0][1]) {
            s.eval(par_pos(b, vm), P, d);
            b += step_for(dist[0][1], d[0]);
        }
        U = interval(a, b);
    }
    if (!s.periodic_v()) {
        double a = V.start_pt(), b = V.end_pt();
        position P;
        vector d[2];
        if (use[1][0]) {
            s.eval(par_pos(um, a), P, d);
            a -= step_for(dist[1][0], d[1]);
        }
        if (use[1][1]) {
            s.eval(par_pos(um, b), P, d);
            b += step_for(dist[1][1], d[1]);
        }
        V = interval(a, b);
    }
    // If no side moved, the box equals the old range and the box overload returns null.
    return extend_spline(s, par_box(U, V));
}

}  // namespace

spline *extend_spline(spline const &s, par_box const &box) {
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "extend_spline: new range\n\t\t");
        box.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\t");
        s.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    par_box const R = s.param_range();
    int const pu = s.periodic_u(), pv = s.periodic_v();
    // Only directions that can grow are compared: on a surface periodic in u the u range of the
    // box has no say, and one periodic in both has nothing to extend.
    bool nothing;
    if (pu && pv)
        nothing = true;
    else if (pu)
        nothing = box.v_range() << R.v_range();
    else if (pv)
        nothing = box.u_range() << R.u_range();
    else
        nothing = box << R;
    if (nothing)
        return nullptr;
    // Held here until release(), so the spline is deleted if negate() or the trace throws.
    std::unique_ptr<spline> made(new spline(new sub_spl_sur(s, box)));
    if (s.reversed())
        made->negate();
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "extend_spline: result ");
        made->debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return made.release();
}

spline *extend_spline(spline const &s, double const distances[2][2]) {
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "extend_spline: distance ");
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                debug_real(distances[i][j], debug_file_ptr);
                if (i + j < 2)
                    obri_fprintf(debug_file_ptr, " ");
            }
        obri_fprintf(debug_file_ptr, "\n");
    }
    bool use[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            use[i][j] = distances[i][j] > resabs;
    return extend_by(s, distances, use);
}

spline *extend_spline(spline const &s, double distance) {
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "extend_spline: distance ");
        debug_real(distance, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // A negative distance ends here as well, so no side is pulled inwards.
    if (distance < resabs)
        return nullptr;
    double const all[2][2] = {{distance, distance}, {distance, distance}};
    bool const use[2][2] = {{true, true}, {true, true}};
    return extend_by(s, all, use);
}
