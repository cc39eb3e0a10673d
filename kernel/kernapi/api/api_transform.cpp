/*
 * Moves entities and body placements inside the full frame, so a failing outcome also closes the
 * board as unsuccessful. Failure arrives in three ways: as an outcome taken over unchanged, as a
 * logical value turned into API_FAILED, or as a raised error caught by the trap.
 */
#include "kernel/kernapi/api/api_transform.h"

#include "kernel/geomhusk/transform_any.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kernutil/vector/transf.h"

outcome api_transform_entity(ENTITY *e, transf const &t) {
    API_BEGIN
        result = transform_any_entity(e, t);
    API_END
    return result;
}

outcome api_apply_transf(ENTITY *e, transf const &t) {
    API_BEGIN
        if (api_check_on())
            check_entity(e);
        // A refusal is reported: answering success would claim a move that never happened.
        result = api_result(transform_entity(e, t));
    API_END
    return result;
}

outcome api_remove_transf(ENTITY *e) {
    API_BEGIN
        if (api_check_on())
            check_entity(e);
        // Takes the same route as api_apply_transf, with NULL_REF in place of a transform.
        result = api_result(transform_entity(e, NULL_REF));
    API_END
    return result;
}

outcome api_change_body_trans(BODY *body, TRANSFORM *tr, int negate) {
    API_BEGIN
        if (api_check_on()) {
            check_body(body);
            check_transform(tr);
        }
        change_body_trans(body, tr, negate);
    API_END
    return result;
}
