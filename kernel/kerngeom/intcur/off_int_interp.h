#pragma once
// off_int_interp: the fitter of the intersection curve of two offset surfaces. Its true points
// are where the tangent planes of both offset surfaces meet nearest to the midpoint of the
// offset feet, repeated while the point moves.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/curve_interp.h"

class surface;

class off_int_interp : public curve_interp {
    double offset1_, offset2_;

public:
    // Either array of parameter guesses may be null.
    off_int_interp(surface const &s1, surface const &s2, double offset1, double offset2, int n, position const *pts,
                   vector const *dirs, par_pos const *uv1, par_pos const *uv2, double fitol);
    off_int_interp(surface const &s1, surface const &s2, double offset, int n, position const *pts,
                   vector const *dirs, par_pos const *uv1, par_pos const *uv2, double fitol);

    void true_point(double tol, point_data &pt) const override;
    int_cur *make_int_cur() override;
};

// Passes of true_point before it answers its last point.
extern int const off_int_interp_pass_limit;
