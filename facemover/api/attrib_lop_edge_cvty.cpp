/*
 * Computes an edge's convexity when the attribute is put on it and holds the value until
 * ATTRIB_LOP_EDGE::set_convexity reads it and loses the attribute. In between, merge_owner folds
 * in the value of another edge merged with this one. Both writes go through backed_up_set, so a
 * roll back can bring the earlier value back.
 */
#include "facemover/api/attrib_lop_edge_cvty.h"

#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF(ATTRIB_LOP_EDGE_CVTY, ATTRIB_SYS, "lop_edge_cvty_att")

ATTRIB_LOP_EDGE_CVTY::ATTRIB_LOP_EDGE_CVTY(ENTITY *owner) : ATTRIB_SYS(owner) {
    if (owner != nullptr)
        set_convexity();
}

ATTRIB_LOP_EDGE_CVTY::ATTRIB_LOP_EDGE_CVTY(ATTRIB_LOP_EDGE_CVTY const *) : ATTRIB_SYS(nullptr) {
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

// Refused before anything is made, so nothing is left behind.
ATTRIB_LOP_EDGE_CVTY *ATTRIB_LOP_EDGE_CVTY::copy() const {
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
    return nullptr;
}

bool ATTRIB_LOP_EDGE_CVTY::operator==(ATTRIB_LOP_EDGE_CVTY const &other) const {
    return identity(0) == other.identity(0);
}

void ATTRIB_LOP_EDGE_CVTY::set_convexity() {
    ENTITY *e = owner();
    // An owner that is not an edge gives cvty_unknown. The tolerance is the one get_convexity uses
    // when it has to compute the value itself.
    LOP_EDGE_cvty const c = is_EDGE(e) ? lop_calc_convexity(static_cast<EDGE *>(e), resnor) : cvty_unknown;
    backed_up_set(this, convexity_, c);
}

void ATTRIB_LOP_EDGE_CVTY::merge_owner(ENTITY *other, int deleting_owner) {
    // The value stays as it is when the owner is going away or the other entity is not an edge.
    if (deleting_owner || !is_EDGE(other))
        return;
    ATTRIB_LOP_EDGE_CVTY const *theirs = find_lop_cvty_attrib(static_cast<EDGE *>(other));
    if (theirs == nullptr || theirs->convexity_ == convexity_)
        return;
    // Here both edges carry a value and the two differ, so equal values never reach the merge.
    backed_up_set(this, convexity_, lop_merge_convexity(convexity_, theirs->convexity_));
}

ATTRIB_LOP_EDGE_CVTY *find_lop_cvty_attrib(EDGE *edge) {
    return static_cast<ATTRIB_LOP_EDGE_CVTY *>(find_attrib(edge, ATTRIB_SYS_TYPE, ATTRIB_LOP_EDGE_CVTY_TYPE));
}

// Written as far as the id and the system attribute's data, then refused.
void ATTRIB_LOP_EDGE_CVTY::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_edge_cvty_att", ATTRIB_LOP_EDGE_CVTY_LEVEL);
    ATTRIB_SYS::save_common(list);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_EDGE_CVTY::restore_common() {
    ATTRIB_SYS::restore_common();
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_EDGE_CVTY::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }

void ATTRIB_LOP_EDGE_CVTY::copy_common(ENTITY_LIST &list, ATTRIB_LOP_EDGE_CVTY const *from) {
    ATTRIB_SYS::copy_common(list, from);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_EDGE_CVTY::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }

void ATTRIB_LOP_EDGE_CVTY::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }
