/*
 * Stores on an entity the coedge or vertex it was derived from and carries that link through
 * splitting, copying, saving and restoring. The constructors go through the two setters, which
 * keep at most one of the pointers set. While a copy or restore is under way the pointers hold
 * indices, and fix_common turns them into real ones, so nothing may follow them before that.
 */
#include "offset/zk_husk/cur_off/attrib_offrel.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "offset/zk_husk/cur_off/offset_segment.h"

ENTITY_DEF(ATTRIB_OFFREL, ATTRIB_ZK, "offrel")

void ATTRIB_OFFREL_anchor() {}

// Both pointers are null before the setter runs, because it backs the attribute up before it
// stores the source.
ATTRIB_OFFREL::ATTRIB_OFFREL(ENTITY *owner, COEDGE *source) : ATTRIB_ZK(owner), coedge_(nullptr), vertex_(nullptr) {
    set_coedge(source);
}

ATTRIB_OFFREL::ATTRIB_OFFREL(ENTITY *owner, VERTEX *source) : ATTRIB_ZK(owner), coedge_(nullptr), vertex_(nullptr) {
    set_vertex(source);
}

ATTRIB_OFFREL::ATTRIB_OFFREL(ENTITY *owner, offset_segment const &segment)
    : ATTRIB_ZK(owner), coedge_(nullptr), vertex_(nullptr) {
    if (segment.coedge_offset())
        set_coedge(segment.original_coedge());
    else
        set_vertex(segment.original_vertex());
}

ATTRIB_OFFREL::~ATTRIB_OFFREL() { check_destroy(); }

void ATTRIB_OFFREL::set_coedge(COEDGE *source) {
    // The backup must precede the assignments, or the recorded state would already hold the new
    // source.
    backup();
    coedge_ = source;
    vertex_ = nullptr;
}

void ATTRIB_OFFREL::set_vertex(VERTEX *source) {
    backup();
    coedge_ = nullptr;
    vertex_ = source;
}

void ATTRIB_OFFREL::lose() { ATTRIB_ZK::lose(); }

// The constructor attaches the new attribute to new_part, so its address is not kept. An attribute
// without a source takes the vertex branch and gives one without a source.
void ATTRIB_OFFREL::split_owner(ENTITY *new_part) {
    if (coedge_)
        new ATTRIB_OFFREL(new_part, coedge_);
    else
        new ATTRIB_OFFREL(new_part, vertex_);
}

void ATTRIB_OFFREL::save_common(ENTITY_LIST &list) const {
    write_id_level("offrel", ATTRIB_OFFREL_LEVEL);
    ATTRIB_ZK::save_common(list);
    // Coedge first, then vertex: restore_common reads them back in this order.
    write_ptr(coedge_, list);
    write_ptr(vertex_, list);
}

void ATTRIB_OFFREL::restore_common() {
    ATTRIB_ZK::restore_common();
    // What is read is an index in the form of a pointer, hence the cast without a check; the class
    // is checked in fix_common.
    coedge_ = reinterpret_cast<COEDGE *>(read_ptr());
    vertex_ = reinterpret_cast<VERTEX *>(read_ptr());
}

// Restores and copies both hold indices here: a damaged file naming an entity of another class
// is refused.
void ATTRIB_OFFREL::fix_common(ENTITY **array) {
    ATTRIB_ZK::fix_common(array);
    coedge_ = fixed_reference<COEDGE>(array, coedge_, is_COEDGE);
    vertex_ = fixed_reference<VERTEX>(array, vertex_, is_VERTEX);
}

void ATTRIB_OFFREL::copy_common(ENTITY_LIST &list, ATTRIB_OFFREL const *from) {
    ATTRIB_ZK::copy_common(list, from);
    // A source outside the copied list leaves the copy without that link.
    coedge_ = copied_reference<COEDGE>(list, from->coedge_);
    vertex_ = copied_reference<VERTEX>(list, from->vertex_);
}

// The sources are not copied with the attribute.
void ATTRIB_OFFREL::copy_scan(ENTITY_LIST &list) const { ATTRIB_ZK::copy_scan(list); }

void ATTRIB_OFFREL::restore_scan(ENTITY_LIST &list) const {
    ATTRIB_ZK::restore_scan(list);
    if (coedge_)
        list.add(coedge_);
    if (vertex_)
        list.add(vertex_);
}

void ATTRIB_OFFREL::debug_ent(FILE *fp) const {
    ATTRIB_ZK::debug_ent(fp);
    if (fp == nullptr)
        return;
    if (coedge_)
        debug_old_pointer("From coedge", coedge_, fp);
    else if (vertex_)
        debug_old_pointer("From vertex", vertex_, fp);
    else
        debug_string("From entity", "none", fp);
}
