#include "kernel/geomhusk/curve_edge_enquiry.h"

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

double const two_pi = 6.2831853071796;

transf const *owner_transform(ENTITY *e) {
    ENTITY *top = get_owner(e);
    if (top == nullptr || !is_BODY(top))
        return nullptr;
    TRANSFORM *t = static_cast<BODY *>(top)->transform();
    return t ? &t->transform() : nullptr;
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
    ellipse e(static_cast<ellipse const &>(edge->geometry()->equation()));
    if (transf const *t = owner_transform(edge))
        e *= *t;
    centre = e.centre;
    normal = e.normal;
    major_axis = e.major_axis;
    radius_ratio = e.radius_ratio;
    start = edge->start_param();
    end = edge->end_param();
    if (end == start)
        end += two_pi;
    return 1;
}
