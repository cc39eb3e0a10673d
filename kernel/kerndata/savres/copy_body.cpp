/*
 * Runs the general entity copy and checks the result's class before casting it to BODY.
 */
#include "kernel/kerndata/savres/copy_body.h"

#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/body.h"

BODY *copy_body_from_body(BODY *body) {
    if (body == nullptr)
        return nullptr;
    ENTITY *copy = copy_entity_from_entity(body);
    return copy && is_BODY(copy) ? static_cast<BODY *>(copy) : nullptr;
}
