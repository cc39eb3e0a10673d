#pragma once
// The state the visibility of points and the ray tests share while one sub-face is tested.

#include <vector>

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/transf.h"

class HFACE;
class LOOP_OF_MEDGES;
class SFACE;
class surface;

namespace phl_hdn {

struct net_point {
    par_pos uv;
    par_pos xy;
};

struct state {
    SFACE *sface = nullptr;
    HFACE *hface = nullptr;
    surface const *surf = nullptr;
    LOOP_OF_MEDGES *loops = nullptr;
    int orientation = 0;
    // The diagonal of the face's box in space; negative until asked for.
    double extent = -1;

    // Per point.
    int on_hface = 0;
    int on_sface = 0;
    int silhouette_point = 0;
    int turning_point = 0;
    int coincident = 0;

    // Cone.
    transf cone_frame;
    double k = 0, R = 0, rho2 = 1;
    // Torus.
    transf torus_frame;
    double r = 0, RR = 0, four_R2 = 0, R2_r2 = 0, R_r = 0;
    int torus_as_spline = 0;
    // Spline net.
    int nu = 0, nv = 0;
    double du = 0, dv = 0, cell_area = 0, cell_size = 0;
    std::vector<net_point> net;
};

state &current();
bool level(unsigned n);

}  // namespace phl_hdn
