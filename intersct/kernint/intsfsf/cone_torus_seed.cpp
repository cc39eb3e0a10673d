// The seeding functions of the cone-torus pair: one point of the intersection handed to the
// marching intersector, and the parameters of an apex point as seen along a direction.

#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

static_assert(int(cone_torus_help) == tor_tor_help && int(cone_torus_terminator) == tor_tor_terminator &&
                  int(cone_torus_isolated) == tor_tor_isolated && int(cone_torus_by_conic) == tor_tor_by_conic,
              "the point kinds of the two torus pairs are one");

HELP_POINT *add_special_point(SSI *marcher, int kind, position const &P, par_pos const *torus_uv,
                              par_pos const *cone_uv, int skip) {
    SSI &ssi = *marcher;
    bool const torus_first = ssi.sf0().type() == 4;
    SVEC &st = torus_first ? ssi.svec0() : ssi.svec1();
    SVEC &sc = torus_first ? ssi.svec1() : ssi.svec0();
    return place_special_point(ssi, kind, P, st, torus_uv, sc, cone_uv, skip, false);
}

par_pos torus_apex_par_pos(position const &P, vector const &d, torus const &to) {
    par_pos uv;
    return tor_tor_apex_uv(uv, P, d, to);
}

par_pos cone_apex_par_pos(position const &P, vector const &d, cone const &co) {
    double const u = co.param(P).u;
    vector step = (1000.0 * resabs) * d;
    if ((((P - co.base.centre) % d) > 0.0) == (co.cosine_angle > 0.0))
        step = -step;
    return par_pos(u, co.param(P + step).v);
}
