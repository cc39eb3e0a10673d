#pragma once
// The boundaries of a bounded surface that run along a tangent circle handed to the marching
// intersector, marked processed so that it does not trace the circle again (the cone-torus and
// torus-torus tangent circles).

#include <math.h>

#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

// The circle boundaries of b (which: 0 the marcher's base, 1 its other surface) of the given
// radius whose index wanted(index) accepts: one centred at centre is on the circle, another
// when point(boundary, index), a point of it, lies on the other surface.
template <class Wanted, class Point>
void mark_tangent_circle_boundaries(SSI &ssi, int which, BOUNDED_SURFACE *b, surface const &other,
                                    position const &centre, double radius, Wanted wanted, Point point) {
    int const n = b->number_of_geometric_boundaries();
    for (int j = 0; j < n; ++j) {
        GEOMETRIC_BOUNDARY *gb = b->geometric_boundary(j);
        if (!gb || !gb->cu() || gb->cu()->type() != 2)
            continue;
        int const idx = gb->index();
        if (!wanted(idx))
            continue;
        ellipse const &E = *static_cast<ellipse const *>(gb->cu());
        if (fabs(E.major_axis.len() - radius) >= resabs)
            continue;
        bool on = (E.centre - centre).len() < resabs;
        if (!on) {
            position const X = point(gb, idx);
            position foot;
            other.point_perp(X, foot);
            on = (X - foot).len() < resabs;
        }
        if (!on)
            continue;
        if (which == 0)
            ssi.set_base_bdry_processed(j, 1);
        else
            ssi.set_other_bdry_processed(j, 1);
    }
}
