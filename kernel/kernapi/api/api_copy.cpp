/*
 * Wraps the two copy routines in the api frame and turns a null copy into API_FAILED, so callers
 * can rely on the outcome alone.
 */
#include "kernel/kernapi/api/api_copy.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/savres/copy_body.h"
#include "kernel/kerndata/savres/savres.h"

outcome api_copy_body(BODY *body, BODY *&copy) {
    API_BEGIN
        if (api_check_on())
            check_body(body);
        copy = copy_body_from_body(body);
        if (copy == nullptr)
            result = outcome(API_FAILED);
    API_END
    return result;
}

outcome api_copy_entity(ENTITY *e, ENTITY *&copy) {
    API_BEGIN
        if (api_check_on())
            check_entity(e);
        // With argument checks off a null e gets this far; it becomes a null copy and so
        // API_FAILED.
        copy = e ? copy_entity_from_entity(e) : nullptr;
        if (copy == nullptr)
            result = outcome(API_FAILED);
    API_END
    return result;
}
