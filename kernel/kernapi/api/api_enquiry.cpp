/*
 * Puts the husk's enquiry functions behind the api frame, which declares the result each function
 * returns. The curve enquiries turn a false return into an error outcome, the topology gatherers
 * share one helper, and the box enquiry passes on the outcome it is given.
 */
#include "kernel/kernapi/api/api_enquiry.h"

#include "kernel/geomhusk/curve_edge_enquiry.h"
#include "kernel/geomhusk/entity_box.h"
#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"

outcome api_get_curve_ends(EDGE *edge, position &start, position &end) {
    API_NOP_BEGIN
        if (!get_curve_ends(edge, start, end))
            result = outcome(NOT_A_CURVE);
    API_NOP_END
    return result;
}

// Fails for an edge whose curve is another kind; the output arguments are meaningful only when the
// outcome is good.
outcome api_get_ellipse_parameters(EDGE *edge, position &centre, unit_vector &normal, vector &major_axis,
                                   double &radius_ratio, double &start, double &end) {
    API_NOP_BEGIN
        if (!get_ellipse_parameters(edge, centre, normal, major_axis, radius_ratio, start, end))
            result = outcome(NOT_AN_ELLIPSE);
    API_NOP_END
    return result;
}

namespace {

// The plain frame round one of the topology gatherers, traced as the api_ function that asks.
outcome gathered(char const *name, void (*gather)(ENTITY *, ENTITY_LIST &), ENTITY *e, ENTITY_LIST &list) {
    // The frame takes the name as an argument because its own function name here would be that of
    // this helper.
    API_NOP_BEGIN_AS(name)
        gather(e, list);
    API_NOP_END_AS(name)
    return result;
}

}  // namespace

// __func__ has to be written in each wrapper: it expands to the name of the function that contains
// it, here api_get_lumps.
outcome api_get_lumps(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_lumps, e, list); }
outcome api_get_shells(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_shells, e, list); }
outcome api_get_faces(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_faces, e, list); }
outcome api_get_loops(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_loops, e, list); }
outcome api_get_coedges(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_coedges, e, list); }
outcome api_get_edges(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_edges, e, list); }
outcome api_get_vertices(ENTITY *e, ENTITY_LIST &list) { return gathered(__func__, get_vertices, e, list); }

outcome api_get_owner(ENTITY *e, ENTITY *&owner) {
    API_NOP_BEGIN
        owner = get_owner(e);
    API_NOP_END
    return result;
}

outcome api_get_entity_box(ENTITY_LIST const &list, WCS *wcs, position &low, position &high) {
    // The full frame is needed although this is an enquiry, since computing a box may store it in
    // the entities.
    API_BEGIN
        result = get_entity_box(list, wcs, low, high);
    API_END
    return result;
}
