// One special point of a torus pair given to the marching intersector: placed on both surface
// points, checked against the bounds and boundaries, and recorded by its kind.

#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/tolerance.h"

// True when sv is within resabs of an edge in a direction that is not periodic. Edge indices 0 and
// 2 belong to u, 1 and 3 to v. With i = 0 and j = 1 on a surface periodic in u only, the u test
// fails and the v test answers true.
bool on_closing_boundary(SVEC &sv) {
    BOUNDED_SURFACE *b = sv.bsf();
    if (!b)
        return false;
    int i = -1, j = -1;
    if (b->on_boundary(sv, i, j, resabs) == BSF_INSIDE)
        return false;
    auto is_u = [](int k) { return k == 0 || k == 2; };
    auto is_v = [](int k) { return k == 1 || k == 3; };
    return (!b->periodic_u() && (is_u(i) || is_u(j))) || (!b->periodic_v() && (is_v(i) || is_v(j)));
}

void tor_tor_place(SVEC &sv, position const &p) {
    sv.overwrite(p, 99, 99);
    par_pos const uv = sv.uv();
    // Writing the parameters back makes P() the surface's own point at uv instead of the given p,
    // so the distance test in place_special_point compares two real surface points.
    sv.overwrite(uv, 99, 99);
}

HELP_POINT *place_special_point(SSI &ssi, int kind, position const &p, SVEC &first, par_pos const *uv_first,
                                SVEC &second, par_pos const *uv_second, int keep_boundary,
                                bool mark_out_of_bounds) {
    if (uv_first)
        first.overwrite(*uv_first, 99, 99);
    else
        tor_tor_place(first, p);
    if (uv_second)
        second.overwrite(*uv_second, 99, 99);
    else
        tor_tor_place(second, p);
    if ((first.P() - second.P()).len() > resabs)
        return nullptr;
    SSI_FVAL &v = ssi.ssi_fval();
    ssi.evaluate(v);
    if (ssi.out_of_bounds(v, null)) {
        // A special point lost to the bounds may leave a curve without its seed, so the march is
        // told to start from the boundaries too.
        if (mark_out_of_bounds)
            ssi.set_completeness(3);
        return nullptr;
    }
    // A point on such an edge is left to the boundary search when that is on. The apex callers
    // pass keep_boundary as 1 to get past this test.
    if (!keep_boundary && ssi.do_boundaries() && (on_closing_boundary(first) || on_closing_boundary(second)))
        return nullptr;
    // Must be settled before the switch, which has no case for tor_tor_by_conic.
    if (kind == tor_tor_by_conic)
        kind = v.conic_closed() ? tor_tor_isolated : tor_tor_terminator;
    switch (kind) {
    case tor_tor_help:
        return ssi.add_help_point(v, null);
    case tor_tor_isolated:
        return ssi.add_isolated_point(v, null);
    case tor_tor_terminator:
        // Without a flat v no terminator is added: the completeness and safe area settings take
        // its place, and the caller gets null as for a rejected point.
        if (v.flat())
            return ssi.add_terminator(v, null, NULL_REF, 0, nullptr);
        ssi.set_completeness(5);
        ssi.set_safe_area(0);
        return nullptr;
    default:
        return nullptr;
    }
}

HELP_POINT *tor_tor_add_point(SSI &ssi, int kind, position const &p, par_pos const *uv1, par_pos const *uv2,
                              int keep_boundary) {
    return place_special_point(ssi, kind, p, ssi.svec0(), uv1, ssi.svec1(), uv2, keep_boundary, true);
}
