/*
 * Refuses a null or owned entity before handing it to transform_entity inside an api frame, each
 * refusal becoming an outcome in result, so nothing moves unless both checks pass.
 */
#include "kernel/geomhusk/transform_any.h"

#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/entity_transform.h"

outcome transform_any_entity(ENTITY *e, transf const &t) {
    API_BEGIN
        if (e == nullptr)
            result = outcome(NOT_VALID_ENTITY);
        else if (!is_toplevel(e))
            result = outcome(NOT_TOP_LEVEL);
        else if (!transform_entity(e, t))
            result = outcome(NOT_VALID_ENTITY);
    API_END
    return result;
}
