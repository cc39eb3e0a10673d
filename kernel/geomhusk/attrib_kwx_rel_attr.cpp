/*
 * Carries the four references of a relation attribute through the events of its owner: splitting,
 * copying, saving, restoring and debugging. Each hook runs the ATTRIB_ZK part and then, where the
 * event concerns them, handles the references as bare pointers. Nothing here owns what they point
 * to, so losing the attribute leaves the coedges and vertices alone.
 */
#include "kernel/geomhusk/attrib_kwx_rel_attr.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"

ENTITY_DEF_LISTS(ATTRIB_KWX_REL_ATTR, ATTRIB_ZK, "kwx_rel_attr", "kwx_rel_attr", "ATTRIBUTE")

ATTRIB_KWX_REL_ATTR::ATTRIB_KWX_REL_ATTR(ENTITY *owner, COEDGE *from_coedge, COEDGE *to_coedge, VERTEX *from_vertex,
                                         VERTEX *to_vertex)
    : ATTRIB_ZK(owner), from_coed_(from_coedge), to_coed_(to_coedge), from_vertex_(from_vertex),
      to_vertex_(to_vertex) {}

ATTRIB_KWX_REL_ATTR::~ATTRIB_KWX_REL_ATTR() { check_destroy(); }

void ATTRIB_KWX_REL_ATTR::lose() { ATTRIB_ZK::lose(); }

// The copy keeps the four references as they are: they are not part of the copy scan.
void ATTRIB_KWX_REL_ATTR::fixup_copy(ENTITY *copy) const {
    ATTRIB_ZK::fixup_copy(copy);
    auto *c = static_cast<ATTRIB_KWX_REL_ATTR *>(copy);
    c->from_coed_ = from_coed_;
    c->to_coed_ = to_coed_;
    c->from_vertex_ = from_vertex_;
    c->to_vertex_ = to_vertex_;
}

void ATTRIB_KWX_REL_ATTR::split_owner(ENTITY *new_part) {
    if (new_part == nullptr)
        return;
    // identity(1) gives the type at the first level below ENTITY, so an object of a class derived
    // from COEDGE or VERTEX takes the same branch as its base.
    int const kind = new_part->identity(1);
    if (kind == COEDGE_TYPE)
        new ATTRIB_KWX_REL_ATTR(new_part, from_coed_, static_cast<COEDGE *>(new_part), from_vertex_, to_vertex_);
    else if (kind == VERTEX_TYPE)
        new ATTRIB_KWX_REL_ATTR(new_part, from_coed_, to_coed_, from_vertex_, static_cast<VERTEX *>(new_part));
    else
        new ATTRIB_KWX_REL_ATTR(new_part, from_coed_, to_coed_, from_vertex_, to_vertex_);
}

// Only the attribute part is written: the references do not outlive the session.
void ATTRIB_KWX_REL_ATTR::save_common(ENTITY_LIST &list) const {
    write_id_level("kwx_rel_attr", ATTRIB_KWX_REL_ATTR_LEVEL);
    ATTRIB_ZK::save_common(list);
}

// Reads no references, in step with save_common; a field added to one must be added to the other
// in the same place.
void ATTRIB_KWX_REL_ATTR::restore_common() { ATTRIB_ZK::restore_common(); }

void ATTRIB_KWX_REL_ATTR::fix_common(ENTITY **array) { ATTRIB_ZK::fix_common(array); }

void ATTRIB_KWX_REL_ATTR::copy_common(ENTITY_LIST &list, ATTRIB_KWX_REL_ATTR const *from) {
    ATTRIB_ZK::copy_common(list, from);
    from_coed_ = from->from_coed_;
    to_coed_ = from->to_coed_;
    from_vertex_ = from->from_vertex_;
    to_vertex_ = from->to_vertex_;
}

// The references are left out of the list, so copying the owner does not drag the related coedges
// and vertices into the copy.
void ATTRIB_KWX_REL_ATTR::copy_scan(ENTITY_LIST &list) const { ATTRIB_ZK::copy_scan(list); }

void ATTRIB_KWX_REL_ATTR::debug_ent(FILE *fp) const {
    ATTRIB_ZK::debug_ent(fp);
    if (fp == nullptr)
        return;
    // titles and refs are matched by index, so their order must stay the same.
    char const *const titles[4] = {"from coedge : ", "to coedge : ", "from vertex : ", "to vertex : "};
    void const *const refs[4] = {from_coed_, to_coed_, from_vertex_, to_vertex_};
    for (int i = 0; i < 4; ++i) {
        obri_fprintf(fp, "%s", titles[i]);
        debug_pointer(refs[i], fp);
        obri_fprintf(fp, "\n");
    }
}
