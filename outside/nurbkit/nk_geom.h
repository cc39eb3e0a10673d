#pragma once
// Small geometric helpers on solidcore's value types that stay within their inline parts.

#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs_core.h"

namespace nk {

// The unit vector along (x, y, z); null for a null vector.
inline unit_vector unit_of(double x, double y, double z) {
    unit_vector u;
    double L = sqrt(x * x + y * y + z * z);
    if (L > 0.0) {
        u.set_x(x / L);
        u.set_y(y / L);
        u.set_z(z / L);
    } else {
        u.set_x(0.0);
        u.set_y(0.0);
        u.set_z(0.0);
    }
    return u;
}
inline unit_vector unit_of(vector const &v) { return unit_of(v.x(), v.y(), v.z()); }

// Applies T to the control points of a space record (exact for rational curves too).
inline void transform_points(curve_rec *c, transf const &T) {
    matrix M = T.affine();
    vector t = T.translation();
    double s = T.scaling();
    for (int i = 0; i < c->ncp; ++i) {
        double *p = c->cp + (size_t)i * 3;
        double q[3];
        for (int j = 0; j < 3; ++j)
            q[j] = (p[0] * M.element(0, j) + p[1] * M.element(1, j) + p[2] * M.element(2, j)) * s + t.component(j);
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
    }
}

}  // namespace nk
