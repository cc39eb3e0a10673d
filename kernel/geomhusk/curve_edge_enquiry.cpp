/*
 * Answers questions about an edge's curve by two routes, both leaving the edge unchanged. The ends
 * and the ellipse data come from the stored geometry, moved by the owning body's transform;
 * length, normal and parameter range come from a temporary bounded curve that is deleted on
 * return. An unsuitable edge yields 0, not an error.
 */
#include "kernel/geomhusk/curve_edge_enquiry.h"

#include <math.h>

#include <memory>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

double const two_pi = 6.2831853071796;

// Points into the body's TRANSFORM, so the caller must not delete it; null when the owner is no
// body or has no transform.
transf const *owner_transform(ENTITY *e) {
    ENTITY *top = get_owner(e);
    if (top == nullptr || !is_BODY(top))
        return nullptr;
    TRANSFORM *t = static_cast<BODY *>(top)->transform();
    return t ? &t->transform() : nullptr;
}

transf const &owner_transform_ref(ENTITY *e) {
    transf const *t = owner_transform(e);
    return t ? *t : NULL_REF;
}

position vertex_position(VERTEX *v) {
    return v && v->geometry() ? v->geometry()->coords() : position(0.0, 0.0, 0.0);
}

}  // namespace

int get_curve_ends(EDGE *edge, position &start, position &end) {
    if (!is_curve_edge(edge))
        return 0;
    transf const *t = owner_transform(edge);
    start = vertex_position(edge->start()) * t;
    end = vertex_position(edge->end()) * t;
    return 1;
}

int get_ellipse_parameters(EDGE *edge, position &centre, unit_vector &normal, vector &major_axis,
                           double &radius_ratio, double &start, double &end) {
    if (!is_elliptical_edge(edge))
        return 0;
    // Works on a local copy, so the transform does not alter the ellipse stored in the edge.
    ellipse e(static_cast<ellipse const &>(edge->geometry()->equation()));
    if (transf const *t = owner_transform(edge))
        e *= *t;
    centre = e.centre;
    normal = e.normal;
    major_axis = e.major_axis;
    radius_ratio = e.radius_ratio;
    // Equal stored values, say 0 and 0, come out as 0 and 6.2831853071796, so that end - start is
    // the full turn.
    start = edge->start_param();
    end = edge->end_param();
    // A whole ellipse: the two ends agree up to the tolerance, not only exactly.
    if (fabs(end - start) <= resabs)
        end += two_pi;
    return 1;
}

int is_closed_curve(EDGE *edge) {
    if (!is_curve_edge(edge))
        return 0;
    // The tolerance applies to the stored distance, before a body transform could scale it.
    return same_point(vertex_position(edge->start()), vertex_position(edge->end()), resabs);
}

double curve_length(EDGE *edge) {
    std::unique_ptr<bounded_curve> bc(get_bounded_curve(edge, 1));
    if (!bc)
        return 0.0;
    return bc->length(bc->get_start_param(), bc->get_end_param());
}

namespace {

// The edge's ellipse under its body's placement; false for another kind.
bool model_ellipse(EDGE *edge, ellipse &out) {
    if (!is_elliptical_edge(edge))
        return false;
    // The edge's sense plays no part here, so the axes and normal are those of the curve itself.
    std::unique_ptr<curve> c(edge->geometry()->trans_curve(owner_transform_ref(edge)));
    if (!c || !is_ellipse(c.get()))
        return false;
    out = *static_cast<ellipse const *>(c.get());
    return true;
}

}  // namespace

int get_curve_radius(EDGE *edge, double &radius) {
    radius = 0.0;
    ellipse e;
    if (!(is_circular_edge(edge) || is_elliptical_edge(edge)) || !model_ellipse(edge, e))
        return 0;
    // Measured after the transform: a circle of radius 2 in a body scaled by 3 gives 6. For a true
    // ellipse this is the longer half axis.
    radius = e.major_axis.len();
    return 1;
}

int get_curve_center(EDGE *edge, position &centre) {
    ellipse e;
    if (!model_ellipse(edge, e))
        return 0;
    centre = e.centre;
    return 1;
}

int get_curve_major_axis(EDGE *edge, vector &major_axis) {
    ellipse e;
    if (!model_ellipse(edge, e))
        return 0;
    major_axis = e.major_axis;
    return 1;
}

int get_curve_normal(EDGE *edge, unit_vector &normal) {
    std::unique_ptr<bounded_curve> bc(get_bounded_curve(edge, 1));
    if (!bc)
        return 0;
    // A curve without a plane normal, such as a straight, gives the zero vector here; the caller's
    // normal is then left untouched.
    unit_vector n = bc->get_normal();
    if (n.is_zero(resabs))
        return 0;
    normal = n;
    return 1;
}

int get_curve_parameter_range(EDGE *edge, double &start, double &end) {
    std::unique_ptr<bounded_curve> bc(get_bounded_curve(edge, 1));
    if (!bc)
        return 0;
    start = bc->get_start_param();
    end = bc->get_end_param();
    return 1;
}
