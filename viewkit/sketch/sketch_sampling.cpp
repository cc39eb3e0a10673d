// Sketch options, the faceting tolerance and the sampling of curves into polylines.

#include "viewkit/sketch/sketch_sampling.h"

#include <math.h>

#include "intersct/zk_husk/utils/facet_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/geomhusk/check_outcome.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

// Turns curves into polylines, with a fineness that follows the active view.
// sample_curve_polylines breaks a composite curve into its elements and calls itself on their
// curves; any other curve goes to sample_curve, which picks the number of segments by kind and
// fills a buffer of sketch_max_points supplied by the caller. Finished polylines leave through the
// sink. The options are globals shared with the sketch methods, and pixel_tol scales the
// tolerance.
option_header u_param_lines_option("u_par#am_lines", -1);
option_header v_param_lines_option("v_par#am_lines", -1);
option_header plane_param_lines_option("plane_par#am_lines", 0);
option_header cone_param_lines_option("cone_par#am_lines", 0);
option_header sphere_param_lines_option("sphere_par#am_lines", 0);
option_header torus_param_lines_option("torus_par#am_lines", 0);
option_header spline_param_lines_option("spline_par#am_lines", 1);
option_header silhouettes_option("sil#houettes", 1);
option_header plane_silhouettes_option("plane_sil#houettes", 0);
option_header cone_silhouettes_option("cone_sil#houettes", 1);
option_header sphere_silhouettes_option("sphere_sil#houettes", 1);
option_header torus_silhouettes_option("torus_sil#houettes", 1);
option_header spline_silhouettes_option("spline_sil#houettes", 1);
option_header face_normals_option("face_norm#als", 0);
option_header display_facets_option("display_facet#s", 0);
option_header display_fwd_facets_option("display_fwd_facet#s", 0);
option_header facet_normals_option("facet_norm#als", 0);
option_header fwd_facet_normals_option("fwd_facet_norm#als", 0);
option_header pixel_tol_option("pixel_tol", 1);
option_header sketch_mesh_option("sketch_mesh", "face");
module_debug sketchvmr_module_header("sketchvmr");

double get_facet_tol() {
    double w = 100.0, n = 300.0;
    if (view3d *view = get_All_Views().get_active_viewport()) {
        int x = 0, y = 0, vw = 0, vh = 0;
        view->get_viewport(x, y, vw, vh);
        w = view->get_width();
        // A viewport of no width would divide by 0: take the default pixel count.
        n = vw > 0 ? (double)vw : 300.0;
    }
    // The model width of one pixel times the option. With no active view this is 100 / 300 * 1,
    // about 0.33; a view 50 wide on 1000 pixels gives 0.05.
    return w / n * (double)pixel_tol_option.count();
}

int sample_curve(curve const &c, double t0, double t1, position *points) {
    // A range that wraps round a periodic curve is unrolled: 5 to 1 with a period of 6.28 becomes
    // 5 to 7.28. With a period of 0 it stays empty and nothing is sampled.
    if (t1 <= t0) {
        t1 += c.param_period();
        if (t1 <= t0)
            return 0;
    }
    double const tol = get_facet_tol();
    int segments = 0;
    if (dynamic_cast<straight const *>(&c) != nullptr) {
        segments = 1;
    } else if (auto const *e = dynamic_cast<ellipse const *>(&c)) {
        double const pi = 3.1415926535898, two_pi = 6.2831853071796;
        double const r = e->major_axis.len();
        double k = 12.0;
        if (tol <= 0.0) {
            // No tolerance: as fine as a polyline may be.
            k = 255.0;
        } else if (r - tol > 0.0) {
            // A chord over the angle 2 * half leaves a circle of radius r by r * (1 - cos(half));
            // setting that to tol gives half. For r 10 and tol 0.1, acos(0.99) is 0.1415 and a
            // full turn needs 23 segments, kept between 12 and 255.
            double cosine = (r - tol) / r;
            cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
            double const half = acos(cosine);
            double const need = half > 0.0 ? ceil(pi / half) : 255.0;
            k = need > 12.0 ? (need < 255.0 ? need : 255.0) : 12.0;
        }
        // Scales the full turn to the range: a quarter turn at 23 takes 5.75, rounded up to 6.
        double const s = ceil(k * (t1 - t0) / two_pi);
        segments = s > 255.0 ? 255 : (int)s;
    } else if (dynamic_cast<intcurve const *>(&c) != nullptr) {
        int count = 0;
        double params[sketch_max_points];
        check_outcome(api_facet_curve(c, t0, t1, tol, sketch_max_points, count, points, params));
        // A count that reaches the limit may mean the curve was cut short, so the points are then
        // overwritten by equal steps that end at t1.
        if (count < sketch_max_points)
            return count;
        segments = sketch_max_points - 1;
    }
    if (segments <= 0)
        return 0;
    double const step = (t1 - t0) / segments;
    for (int i = 0; i < segments; ++i)
        points[i] = c.eval_position(t0 + i * step, i == 0 ? 0 : 1);
    // Evaluated at t1 itself, so that rounding in the steps cannot leave a gap at the end.
    points[segments] = c.eval_position(t1, 1);
    return segments + 1;
}

void sample_curve_polylines(curve const &c, double t0, double t1, sample_sink &out) {
    position points[sketch_max_points];
    if (c.type() != 40) {
        int const n = sample_curve(c, t0, t1, points);
        if (n > 0)
            out.polyline(n, points);
        return;
    }
    auto const &cc = static_cast<compcurv const &>(c);
    com_cur const *def = cc.get_com_cur();
    if (def == nullptr || def->element() == nullptr || t1 <= t0)
        return;
    if (cc.reversed()) {
        double const s = -t1;
        t1 = -t0;
        t0 = s;
    }
    ELEM1D *const first = def->element();
    ELEM1D *e = first;
    do {
        interval const span = e->param_range();
        double const ts = span.start_pt();
        // Clips the range to the element: 1.5 to 4 on an element from 1 to 3 leaves 1.5 to 3. An
        // element outside the range gives b <= a and is skipped.
        double const a = t0 > ts ? t0 : ts, b = t1 < span.end_pt() ? t1 : span.end_pt();
        if (b > a) {
            if (curve const *ec = e->equation_ptr()) {
                // Element parameters are offset from the composite's by the start node's.
                double const low = ec->param_range().start_pt();
                // In that example, a curve starting at 0 is sampled from 0.5 to 2.
                sample_curve_polylines(*ec, low + (a - ts), low + (b - ts), out);
            } else if (e->start() != nullptr && e->end() != nullptr) {
                // No curve: the straight between the nodes.
                double const len = span.end_pt() - ts;
                position const p0 = e->start()->coords(), p1 = e->end()->coords();
                double const f0 = len > 0.0 ? (a - ts) / len : 0.0, f1 = len > 0.0 ? (b - ts) / len : 1.0;
                points[0] = p0 + f0 * (p1 - p0);
                points[1] = p0 + f1 * (p1 - p0);
                out.polyline(2, points);
            }
        }
        // A closed composite comes back to the first element, an open one ends at null.
        e = static_cast<ELEM1D *>(e->next());
    } while (e != nullptr && e != first);
}
