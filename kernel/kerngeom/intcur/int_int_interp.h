#pragma once
// int_int_interp: the fitter of the intersection curve of two surfaces. Its true points are
// where the tangent planes at the feet of the point on both surfaces meet nearest to the
// midpoint of the feet, repeated until the point stays put.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/curve_interp.h"

class surface;

class int_int_interp : public curve_interp {
public:
    // Either array of parameter guesses may be null.
    int_int_interp(surface const &s1, surface const &s2, int n, position const *pts, vector const *dirs,
                   double fitol, par_pos const *uv1 = nullptr, par_pos const *uv2 = nullptr);
    ~int_int_interp() override;

    void true_point(double tol, point_data &pt) const override;
    int_cur *make_int_cur() override;
    int surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const override;
};

// Passes of true_point before it answers its last point.
extern int const int_int_interp_pass_limit;
