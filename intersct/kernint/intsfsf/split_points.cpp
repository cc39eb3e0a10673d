#include "intersct/kernint/intsfsf/split_points.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"

namespace {
// The B-spline of an exact curve, or null: an intcurve on its own B-spline, not periodic,
// evaluated through it over the spline's whole range (an exact definition's range is its
// spline's), so that its extremes are the spline's, and the curve's points there the spline
// evaluator's.
bs3_curve exact_spline(curve const *cu) {
    if (typeid(*cu) != typeid(intcurve))
        return nullptr;
    intcurve const &ic = *static_cast<intcurve const *>(cu);
    if (ic.undef())
        return nullptr;
    int_cur const &def = ic.get_int_cur();
    bs3_curve const bs = ic.cur();
    if (typeid(def) != typeid(exact_int_cur) || !bs || def.periodic())
        return nullptr;
    return bs;
}

// Whether the extremes' bound from bs3_curve_extrema_bounds (cells, lo, hi) puts every extreme
// at a point the region holds.
bool bound_within(int cells, double const lo[3], double const hi[3], box const &region) {
    if (cells < 0)
        return false;
    if (cells == 0)
        return true;
    interval const ranges[3] = {region.x_range(), region.y_range(), region.z_range()};
    for (int i = 0; i < 3; ++i) {
        interval const &R = ranges[i];
        if (R.empty() || (R.bounded_below() && !(lo[i] >= R.start_pt())) || (R.bounded_above() && !(hi[i] <= R.end_pt())))
            return false;
    }
    return true;
}

// The split candidates of one record in one direction, added to the ascending list; within
// when every extreme is known to lie in the region.
void add_extrema(surf_surf_int const *r, unit_vector const &dir, box const &region, std::vector<double> &cands,
                 bool within) {
    curve const *cu = r->int_curve;
    double const period = cu->param_period();
    // Extremes the region holds are no candidates: where all of them are, none need finding.
    if (within && period == 0.0)
        return;
    curve_extremum *ext = cu->find_extrema(dir);
    for (curve_extremum *e = ext; e; e = e->next) {
        double t = e->param;
        if (r->start_term && t < r->start_param) {
            if (period == 0.0)
                continue;
            t += period;
        }
        if (r->end_term && t > r->end_param)
            continue;
        if (cu->eval_position(t) << region)
            continue;
        double const speed = cu->eval_deriv(t).len();
        double const dt = speed == 0.0 ? 0.0 : resabs / speed;
        auto near = [&](double c) { return c >= t - dt && c < t + dt; };
        if (std::any_of(cands.begin(), cands.end(), near))
            continue;
        cands.insert(std::upper_bound(cands.begin(), cands.end(), t), t);
    }
    delete_curve_extrema(ext);
}

// The region's extent along one axis.
interval axis_range(box const &b, int axis) { return axis == 0 ? b.x_range() : axis == 1 ? b.y_range() : b.z_range(); }
}  // namespace

surf_surf_int *construct_split_points_in_box(surf_surf_int *list, box const &region) {
    bool const trace = intsfsf_module().level >= DEBUG_DETAILS;
    FILE *fp = debug_file_ptr;
    surf_surf_list_owner held{list};
    surf_surf_int **at = &held.list;
    while (surf_surf_int *r = *at) {
        curve const *cu = r->int_curve;
        if (!cu || r->split_params) {
            at = &r->next;
            continue;
        }
        // An exact curve not subsetted runs over its spline's whole range, so its box over that
        // range is the spline's own (grown by the fit tolerance), as the curve would answer it.
        bs3_curve const exact = exact_spline(cu);
        bool const whole = exact && !cu->subsetted() && !bs3_curve_range(exact).scalar();
        interval const range = whole ? interval() : cu->param_range();
        bool const bounded = whole || range.bounded();
        box b;
        if (bounded) {
            b = whole ? bs3_curve_box(exact, static_cast<intcurve const *>(cu)->fitol()) : cu->bound(range);
            if (trace) {
                obri_fprintf(fp, "Find split points, curve box\n\t");
                b.debug("\t", fp);
                debug_newline(fp);
            }
            if (!(b && region)) {
                *at = r->next;
                r->next = nullptr;
                delete r;
                continue;
            }
            if (b << region) {
                at = &r->next;
                continue;
            }
        } else if (trace) {
            obri_fprintf(fp, "Find split points, no curve box\n");
        }
        std::vector<double> cands;
        unit_vector const axes[3] = {unit_vector(1, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1)};
        // The axes the curve's box leaves the region along, and for an exact curve whether its
        // extremes along each are known to lie in the region (their bounds made together).
        int const all[3] = {0, 1, 2};
        int which[3], n = 0;
        for (int i : all)
            if (!(bounded && (axis_range(b, i) << axis_range(region, i))))
                which[n++] = i;
        bool within[3] = {false, false, false};
        if (n > 0) {
            if (exact) {
                unit_vector dirs[3];
                int cells[3];
                double lo[3][3], hi[3][3];
                for (int j = 0; j < n; ++j)
                    dirs[j] = axes[which[j]];
                bs3_curve_extrema_bounds(exact, n, dirs, cells, lo, hi);
                for (int j = 0; j < n; ++j)
                    within[j] = bound_within(cells[j], lo[j], hi[j], region);
            }
        }
        for (int j = 0; j < n; ++j) {
            int const i = which[j];
            if (trace)
                obri_fprintf(fp, "check in %c direction:\n", "XYZ"[i]);
            // Only an exact curve, never periodic, is known to hold its extremes in the region:
            // add_extrema would find nothing to add.
            if (within[j])
                continue;
            add_extrema(r, axes[i], region, cands, within[j]);
        }
        if (!cands.empty()) {
            r->split_params = new double[cands.size()];
            std::copy(cands.begin(), cands.end(), r->split_params);
            r->split_count = (int32_t)cands.size();
        }
        at = &r->next;
    }
    return held.release();
}
