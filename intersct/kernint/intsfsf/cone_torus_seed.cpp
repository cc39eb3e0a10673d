// The seeding functions of the cone-torus pair: one point of the intersection handed to the
// marching intersector, and the parameters of an apex point as seen along a direction.

#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

HELP_POINT *add_special_point(SSI *marcher, int kind, position const &P, par_pos const *torus_uv,
                              par_pos const *cone_uv, int skip) {
    SSI &ssi = *marcher;
    bool const torus_first = ssi.sf0().type() == 4;
    SVEC &st = torus_first ? ssi.svec0() : ssi.svec1();
    SVEC &sc = torus_first ? ssi.svec1() : ssi.svec0();
    if (torus_uv)
        st.overwrite(*torus_uv, 99, 99);
    else
        tor_tor_place(st, P);
    if (cone_uv)
        sc.overwrite(*cone_uv, 99, 99);
    else
        tor_tor_place(sc, P);
    if ((st.P() - sc.P()).len() > resabs)
        return nullptr;
    SSI_FVAL &v = ssi.ssi_fval();
    ssi.evaluate(v);
    if (ssi.out_of_bounds(v, null))
        return nullptr;
    int const c = ssi.completeness();
    if (!skip && (c == 3 || c == 5) && (on_closing_boundary(st) || on_closing_boundary(sc)))
        return nullptr;
    if (kind == cone_torus_by_conic)
        kind = v.conic_closed() ? cone_torus_isolated : cone_torus_terminator;
    switch (kind) {
    case cone_torus_help:
        return ssi.add_help_point(v, null);
    case cone_torus_isolated:
        return ssi.add_isolated_point(v, null);
    case cone_torus_terminator:
        if (v.flat())
            return ssi.add_terminator(v, null, NULL_REF, 0, nullptr);
        ssi.set_completeness(5);
        ssi.set_safe_area(0);
        return nullptr;
    default:
        return nullptr;
    }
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
