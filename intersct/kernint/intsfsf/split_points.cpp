#include "intersct/kernint/intsfsf/split_points.h"

#include <algorithm>
#include <vector>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// The split candidates of one record in one direction, added to the ascending list.
void add_extrema(surf_surf_int const *r, unit_vector const &dir, box const &region, std::vector<double> &cands) {
    curve const *cu = r->int_curve;
    double const period = cu->param_period();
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
        interval const range = cu->param_range();
        bool const bounded = range.bounded();
        box b;
        if (bounded) {
            b = cu->bound(range);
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
        for (int i = 0; i < 3; ++i) {
            if (bounded && (axis_range(b, i) << axis_range(region, i)))
                continue;
            if (trace)
                obri_fprintf(fp, "check in %c direction:\n", "XYZ"[i]);
            add_extrema(r, axes[i], region, cands);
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
