#pragma once
// par_int_interp: the fitter of the image of a pcurve on its surface; it makes a par_int_cur.

#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/curve_interp.h"

class pcurve;
struct par_int_samples;

class par_int_interp : public curve_interp {
    pcurve const *pcur;  // the caller's; must outlive the fitter
    int on_surf1;

    par_int_interp(pcurve const &pc, int n, double fitol, int on_surf1, par_int_samples const &s);

public:
    // n points (negative: a periodic curve through |n| points; fewer than two: the ends) over
    // the interval of the pcurve's parameter, the fit tolerance and the slot of the made curve.
    par_int_interp(pcurve const &pc, int n, interval const &range, double fitol, int on_surf1);
    ~par_int_interp() override;

    void true_point(double tol, point_data &pt) const override;
    // A par_int_cur on the pcurve's surface over the fitted curve and a copy of the pcurve's
    // parameter-space curve.
    int_cur *make_int_cur() override;
};
