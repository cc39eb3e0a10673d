/*
 * Places the section curves along v and answers questions about that placement. One routine finds
 * the span holding a v. Another spaces the interior knots by the chord lengths between the
 * sections at one u, a fraction from 0 to 1 of each section's range. The third reruns that spacing
 * at nearby u values and differences the results, since the knots move with u.
 */
#include "kernel/zk_husk/skin/skin_vknots.h"

#include <math.h>

#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"

int zk_find_vind(double v, double const *knots, int n) {
    if (n < 2)
        return -1;
    if (!(v > knots[0]))
        return 0;
    if (v >= knots[n - 1])
        return n - 2;
    int i = 1;
    while (i < n - 1 && v > knots[i])
        ++i;
    if (surface_module_header.level >= 30 && debug_file_ptr != nullptr)
        obri_fprintf(debug_file_ptr, "zk_find_vind returns : %d\n", i - 1);
    return i - 1;
}

void zk_recalculate_vknots(double u, ENTITY_LIST const &curves, int n, double v_first, double v_last, double *out) {
    if (n <= 0)
        return;
    std::vector<position> P(n);
    for (int i = 0; i < n; ++i) {
        curve const *c = reinterpret_cast<curve const *>(curves[i]);
        interval const r = c->param_range();
        P[i] = c->eval_position(r.start_pt() + u * r.length());
    }
    std::vector<double> K(n, 0.0);
    // The floor of resfit keeps the sums increasing where sections touch, so the division by K[n -
    // 1] below is never by zero. Chords 1 and 3 over v 0 to 1 give knots 0, 0.25, 1.
    for (int i = 1; i < n; ++i)
        K[i] = K[i - 1] + fmax((P[i] - P[i - 1]).len(), resfit);
    out[0] = v_first;
    for (int i = 1; i < n - 1; ++i)
        out[i] = v_first + (v_last - v_first) * K[i] / K[n - 1];
    if (n > 1)
        out[n - 1] = v_last;
}

// Each output triple holds value, d/du and d2/du2 of one knot. A triple whose knot does not exist
// is left untouched, so the caller must preset it.
void zk_calculate_vknots_dervs(double u, ENTITY_LIST const &curves, int n, int span, double v_first, double v_last,
                               double *out0, double *out1, double *out2, double *out3) {
    double h = 0.0001;
    // Rows of knots at u + m h (one-sided) or at u - h, u, u + h (central).
    std::vector<double> rows;
    bool const central = u - h >= 0.0 && u + h <= 1.0;
    int const samples = central ? 3 : 5;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        rows.assign((size_t)samples * n, 0.0);
        if (central) {
            zk_recalculate_vknots(u - h, curves, n, v_first, v_last, &rows[0]);
            zk_recalculate_vknots(u, curves, n, v_first, v_last, &rows[n]);
            zk_recalculate_vknots(u + h, curves, n, v_first, v_last, &rows[2 * n]);
        } else {
            if (u + h > 1.0)
                h = -h;
            // Five rows, because the second derivative differences three slopes that each span
            // three rows. Near u = 1 the negative h steps inward, and its sign carries through the
            // divisions.
            for (int m = 0; m < 5; ++m)
                zk_recalculate_vknots(u + m * h, curves, n, v_first, v_last, &rows[(size_t)m * n]);
        }
        auto triple = [&](int j, double *out) {
            if (out == nullptr || j < 0 || j >= n)
                return;
            if (central) {
                double const a = rows[j], b = rows[n + j], c = rows[2 * n + j];
                out[0] = b;
                out[1] = (c - a) / (2.0 * h);
                out[2] = (c + a - 2.0 * b) / (h * h);
            } else {
                double g[3];
                for (int m = 0; m < 3; ++m)
                    g[m] = (-3.0 * rows[(size_t)m * n + j] + 4.0 * rows[(size_t)(m + 1) * n + j] -
                            rows[(size_t)(m + 2) * n + j]) /
                           (2.0 * h);
                out[0] = rows[j];
                out[1] = g[0];
                out[2] = (-3.0 * g[0] + 4.0 * g[1] - g[2]) / (2.0 * h);
            }
        };
        triple(span, out0);
        triple(span + 1, out1);
        // The first span has no knot before it, so out2 takes knot 2 and out3 is not written.
        if (span == 0) {
            triple(2, out2);
        } else {
            triple(span - 1, out2);
            if (n != span + 2)
                triple(span + 2, out3);
        }
    EXCEPTION_CATCH(true)
        rows.clear();
        rows.shrink_to_fit();
    EXCEPTION_END
}
