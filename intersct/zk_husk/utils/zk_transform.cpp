/*
 * Turns a missing entity or owner transform into NULL_REF, otherwise passing the reference on.
 */
#include "intersct/zk_husk/utils/zk_transform.h"

#include "kernel/geomhusk/topology_enquiry.h"

transf const &zk_get_transform(ENTITY *e) {
    transf const *t = e ? get_owner_transf_ptr(e) : nullptr;
    return t ? *t : NULL_REF;
}
