/*
 * Derives range, period and box from what a concrete definition supplies through its virtual
 * methods. A period of 0 stands for "not periodic", also when there is no curve.
 */
#include "kernel/kerngeom/pcurve/par_cur.h"

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "outside/nurbkit/bs2_curve.h"

module_debug pcurve_module_header("pcurve");

par_cur::par_cur() {}
par_cur::~par_cur() {}

void par_cur::set_surface(surface const &) {}

interval par_cur::param_range() const { return bs2_curve_range(cur()); }

double par_cur::param_period() const {
    bs2_curve c = cur();
    if (c == nullptr || !bs2_curve_periodic(c))
        return 0.0;
    return bs2_curve_range(c).length();
}

par_box par_cur::bound() const {
    bool tr = pcurve_module_header.level >= 30 && debug_file_ptr != nullptr;
    interval r = param_range();
    if (tr) {
        obri_fprintf(debug_file_ptr, "par_cur::bound()\n\tcurve range ");
        r.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    double tol = 0.0;
    if (surface const *s = surf()) {
        par_pos uv;
        eval(r.mid_pt(), uv);
        position P;
        vector d[2] = {vector(0.0, 0.0, 0.0), vector(0.0, 0.0, 0.0)};
        s->eval(uv, P, d);
        // The slower surface direction gives the larger, more cautious tolerance. With derivative
        // lengths 2 and 4, range lengths 1 and 3 and fitol 0.001: m = 2, L = 3, tol = 0.0005, and
        // the box grows by 0.001. With m = 0, tol is L / 2 = 1.5.
        double su = d[0].len(), sv = d[1].len();
        double m = su < sv ? su : sv;
        double lu = s->param_range_u().length(), lv = s->param_range_v().length();
        double L = lu > lv ? lu : lv;
        if (L < 0.0)
            L = 0.0;
        // Below m·L/2, fitol / m is at most L/2 and m is not 0.
        tol = fitol() < m * L / 2.0 ? fitol() / m : L / 2.0;
    }
    return bs2_curve_box(cur(), 2.0 * tol);
}
