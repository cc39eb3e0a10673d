#pragma once
// proj_int_interp: the fitter of the normal projection of a range of a curve onto a surface.
// Its true points are the feet on the surface of the feet on the curve, with the projected
// tangent; the fitted parameter curve on the projection surface is par_bs(0) (or par_bs(1)).

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/curve_interp.h"

class curve;
class surface;

class proj_int_interp : public curve_interp {
    curve const *proj_curve;  // the caller's; must outlive the fitter
    interval proj_range;
    int on_surf1;             // 1: project onto the surface of record 0, else record 1
    // Whether the surface projected onto is singular at its u start, u end, v start, v end:
    // asked once (a spline answers from its whole control net).
    mutable int singular_ends[4] = {-1, -1, -1, -1};

public:
    // The curve and its range, the first and (may be NULL_REF) second surface, the slot flag,
    // the point count (negative for a periodic curve), the points, their directions, the
    // (u, v) starting values on each surface (either may be null) and the fit tolerance.
    proj_int_interp(curve const &c, interval const &range, surface const &s1, surface const &s2, int on_surf1,
                    int n, position const *pts, vector const *dirs, par_pos const *uv1, par_pos const *uv2,
                    double fitol);
    ~proj_int_interp() override;

    void true_point(double tol, point_data &pt) const override;
    // The projection curve over the fitted curve and parameter curves, which stay available
    // through par_bs as well.
    int_cur *make_int_cur() override;
    int surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const override;
};
