/*
 * Builds parameter-line curves on a spline and moves the approximations of split pieces back onto
 * the caller's parameter, choosing the u or v kit routine once per call.
 */
#include "kernel/zk_husk/skin/param_direction.h"

#include <memory>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"

curve *spline_param_line(spline const &owner, par_int_cur_dir dir, double fixed) {
    std::unique_ptr<par_int_cur> def(new par_int_cur(owner, dir, fixed, 1));
    std::unique_ptr<intcurve> c(new intcurve(def.get()));
    // Released only after the intcurve exists, so a throw while constructing it still deletes the
    // definition.
    def.release();
    return c.release();
}

void shift_split_pieces(int in_u, double d, bs3_surface a, bs3_surface b) {
    void (*const shift)(double, bs3_surface) = in_u ? bs3_surface_shift_u : bs3_surface_shift_v;
    if (a != nullptr)
        shift(d, a);
    if (b != nullptr)
        shift(d, b);
}

void reparam_split_pieces(int in_u, double x, interval const &R, bs3_surface lower, bs3_surface upper) {
    void (*const reparam)(double, double, bs3_surface) = in_u ? bs3_surface_reparam_u : bs3_surface_reparam_v;
    // The strict test skips a zero-length piece: with R = [0, 4] and x = 0, only upper is mapped,
    // onto [0, 4].
    if (lower != nullptr && x > R.start_pt())
        reparam(R.start_pt(), x, lower);
    if (upper != nullptr && R.end_pt() > x)
        reparam(x, R.end_pt(), upper);
}
