/*
 * Collects a wire's edges through get_edges and judges their shape. For the two plane enquiries it
 * builds a bounded curve for each edge and passes the whole array to the plane fitting functions;
 * the curves are freed when the enquiry returns. The straightness enquiry walks the edges itself,
 * comparing each later one with the line of the first and stopping at the first mismatch.
 */
#include "kernel/geomhusk/wire_plane.h"

#include <memory>
#include <vector>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/plane_fitting.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The bounded curves of the wire's edges in order; null entries are left out.
struct wire_curves {
    // Owns the curves, while the vector below lists the same objects in the same order as the
    // plain pointers the fitting functions take.
    std::vector<std::unique_ptr<bounded_curve>> owned;
    std::vector<bounded_curve *> curves;

    wire_curves(WIRE *wire, int model, bool along_coedges) {
        ENTITY_LIST edges;
        get_edges(wire, edges);
        for (int i = 0; i < edges.count(); ++i) {
            EDGE *edge = static_cast<EDGE *>(edges[i]);
            std::unique_ptr<bounded_curve> bc(get_bounded_curve(edge, model));
            if (!bc)
                continue;
            // The bounded curve already runs the way its edge runs, so only a coedge running
            // against its edge turns it (also for an edge running against its curve).
            if (along_coedges && edge->coedge() && edge->coedge()->sense())
                bc->negate();
            // The plain pointer is taken before the move, which leaves bc empty.
            curves.push_back(bc.get());
            owned.push_back(std::move(bc));
        }
    }
};

// The cast is unchecked, so call this only for an edge that is_linear_edge has accepted.
straight const &straight_of(EDGE *edge) { return static_cast<straight const &>(edge->geometry()->equation()); }

}  // namespace

// Coedge directions are left out, since lying in a plane does not depend on which way a curve
// runs.
int is_planar_wire(WIRE *wire, position &point, unit_vector &normal, int model) {
    wire_curves w(wire, model, false);
    return get_plane_from_curves((int)w.curves.size(), w.curves.data(), point, normal);
}

int get_wire_plane(WIRE *wire, position &point, unit_vector &normal, int model) {
    wire_curves w(wire, model, true);
    return get_plane_from_non_planar_curves((int)w.curves.size(), w.curves.data(), point, normal);
}

int is_linear_wire(WIRE *wire, position &point, unit_vector &direction, int &is_point) {
    is_point = 0;
    ENTITY_LIST edges;
    get_edges(wire, edges);
    int n = edges.count();
    // A wire without edges counts as not straight, and point and direction are left as they were.
    if (n == 0)
        return 0;
    EDGE *first = static_cast<EDGE *>(edges[0]);
    straight L;
    if (is_linear_edge(first)) {
        L = straight_of(first);
        point = L.root_point;
        direction = L.direction;
        if (n == 1)
            return 1;
    } else if (is_circular_edge(first)) {
        return 0;
    } else {
        std::unique_ptr<bounded_curve> bc(get_bounded_curve(first, 1));
        if (!bc || !is_curve_linear(bc.get(), point, direction, is_point))
            return 0;
        if (n == 1)
            return 1;
        // L keeps the line of the first edge, because is_curve_linear writes later edges' answers
        // into point and direction.
        L = straight(point, direction, 1.0);
    }
    for (int i = 1; i < n; ++i) {
        EDGE *edge = static_cast<EDGE *>(edges[i]);
        if (is_linear_edge(edge)) {
            straight const &s = straight_of(edge);
            // The root may lie anywhere along L, but the direction must agree in sense too:
            // against (1, 0, 0), a root of (5, 0, 0) on the x axis passes while a direction of
            // (-1, 0, 0) fails.
            if (!L.test_point_tol(s.root_point, resabs) || !same_vector(s.direction, L.direction, resabs))
                return 0;
        } else if (is_circular_edge(edge)) {
            return 0;
        } else {
            std::unique_ptr<bounded_curve> bc(get_bounded_curve(edge, 1));
            if (!bc || !is_curve_linear(bc.get(), point, direction, is_point))
                return 0;
            if (!L.test_point_tol(point, resabs) || !same_vector(direction, L.direction, resabs))
                return 0;
        }
    }
    return 1;
}
