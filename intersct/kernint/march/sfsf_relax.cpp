// Relaxation of a point onto two or three surfaces: project onto each surface, move to the
// line (or point) where the tangent planes meet, and repeat until the move is below resabs.

#include "intersct/kernint/march/sfsf_relax.h"

#include <math.h>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

// An ordinary static module: made at load, gone with the library.
module_debug sfsfsf_module_header("sfsfsf");

int const pass_limit = 100;

bool tracing(unsigned level) { return sfsfsf_module_header.level >= level && debug_file_ptr != nullptr; }

void trace_point(char const *lead, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", lead);
    p.debug(debug_file_ptr);
    debug_newline(debug_file_ptr);
}

// One projection: the foot, its normal, and the foot's parameters as the next guess.
struct foot_of {
    position F;
    unit_vector N;
    par_pos uv;
    bool have_uv = false;

    void project(surface const &sf, position const &P) {
        par_pos out(0, 0);
        sf.point_perp(P, F, N, NULL_REF, have_uv ? uv : NULL_REF, out);
        uv = out;
        have_uv = true;
    }
    void seed(par_pos const &g) {
        if (!is_null_ref(g)) {
            uv = g;
            have_uv = true;
        }
    }
};

void trace_foot(int i, foot_of const &f) {
    obri_fprintf(debug_file_ptr, "\t\t\t\tfoot%d ", i);
    f.F.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, ", normal%d ", i);
    f.N.debug(debug_file_ptr);
    debug_newline(debug_file_ptr);
}

// The point of the line where the tangent planes at a and b meet that lies nearest the
// midpoint of the feet. K = Na x Nb, not parallel.
position plane_line_root(foot_of const &a, foot_of const &b, vector const &K) {
    vector const D = b.F - a.F;
    position const M = a.F + 0.5 * D;
    vector const W = ((D % a.N) * vector(b.N) + (D % b.N) * vector(a.N)) * K;
    return M - W / (2.0 * (K % K));
}

}  // namespace

module_debug &sfsfsf_module() { return sfsfsf_module_header; }
int sfsf_relax_pass_limit() { return pass_limit; }

int surf_surf_relax(position &point, double step, surface const &sf0, surface const &sf1, par_pos const &g0,
                    par_pos const &g1) {
    position P = point;
    if (tracing(30))
        trace_point("\t\t\tinitial point ", P);
    foot_of f0, f1;
    f0.seed(g0);
    f1.seed(g1);
    for (int pass = 0; pass < pass_limit; ++pass) {
        position const prev = P;
        f0.project(sf0, P);
        f1.project(sf1, P);
        if (tracing(35)) {
            trace_foot(0, f0);
            trace_foot(1, f1);
        }
        vector const K = f0.N * f1.N;
        if (K % K < resnor) {
            // Parallel normals: only a point already on both counts.
            if ((P - f0.F).len() <= resabs && (P - f1.F).len() <= resabs) {
                point = P;
                return 1;
            }
            return 0;
        }
        P = plane_line_root(f0, f1, K);
        if (tracing(30))
            trace_point("\t\t\tnext try ", P);
        double const d = (P - prev).len();
        if (d > 2.0 * step) {
            if (tracing(30)) {
                obri_fprintf(debug_file_ptr, "\t\t\tmoved too far (");
                debug_real(d, debug_file_ptr);
                obri_fprintf(debug_file_ptr, "), assume no intersection\n");
            }
            return 0;
        }
        if (d <= resabs) {
            point = P;
            return 1;
        }
    }
    // No convergence within the pass bound (an oscillating pair): no intersection nearby.
    return 0;
}

int surf_surf_surf_relax(position &point, double, surface const &sf0, surface const &sf1, surface const &sf2,
                         par_pos const &g0, par_pos const &g1, par_pos const &g2) {
    position P = point;
    if (tracing(30))
        trace_point("\t\t\tinitial point ", P);
    foot_of f[3];
    f[0].seed(g0);
    f[1].seed(g1);
    f[2].seed(g2);
    surface const *sf[3] = {&sf0, &sf1, &sf2};
    double best_err = 0;
    for (int pass = 0; pass < pass_limit; ++pass) {
        position const prev = P;
        double e = 0;
        for (int i = 0; i < 3; ++i) {
            f[i].project(*sf[i], P);
            double const di = (P - f[i].F).len();
            if (di > e)
                e = di;
        }
        if (tracing(35))
            for (int i = 0; i < 3; ++i)
                trace_foot(i, f[i]);
        if (pass > 0 && e > best_err + resabs) {
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "\t\toff-surface error increasing - no int");
            return 0;
        }
        if (pass == 0 || e < best_err)
            best_err = e;
        // The pair whose tangent planes meet in a line, the third plane to slide onto.
        int a = 0, b = 1, c = 2;
        vector K = f[0].N * f[1].N;
        if (K.len() < 0.1) {
            vector const K2 = f[1].N * f[2].N;
            if (K2.len() > K.len()) {
                K = K2;
                a = 1;
                b = 2;
                c = 0;
            }
        }
        if (K.len() < resnor) {
            if (e > resabs)
                return 0;
            point = P;
            return 1;
        }
        position A = plane_line_root(f[a], f[b], K);
        if (tracing(35)) {
            obri_fprintf(debug_file_ptr, "\t\t\t\tline root ");
            A.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, ", direction ");
            K.debug(debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
        double const t = (f[c].F - A) % f[c].N;
        double const m = K % f[c].N;
        if (m * m >= resnor)
            A = A + (t / m) * K;
        else if (fabs(t) > resabs)
            return 0;  // the line runs beside the third plane
        P = A;
        if (tracing(30))
            trace_point("\t\t\tnext try ", P);
        if ((P - prev).len() <= resabs) {
            point = P;
            return 1;
        }
    }
    return 0;
}

