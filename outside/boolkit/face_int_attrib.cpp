/*
 * Keeps an intersection list in a counted holder that copies of the attribute share. The
 * constructor starts the count at one, copy construction and assignment raise it, and let_go,
 * called from assignment and the destructor, lowers it and frees the list with its last user. The
 * imprint finds the record for a pair of faces through find_faceint_attrib.
 */
#include "outside/boolkit/face_int_attrib.h"

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/boolkit/boolkit_errmod.h"

ENTITY_DEF_LISTS(ATTRIB_FACEINT, ATTRIB_SYS, "bool_faceint", "bool_faceint", "ATTRIBUTE")

struct ATTRIB_FACEINT::held_list {
    int uses;
    surf_surf_int *list;
};

namespace {

void let_go(ATTRIB_FACEINT *, void *held);

}  // namespace

// A null list gets no holder, so list() answers null for it.
ATTRIB_FACEINT::ATTRIB_FACEINT(FACE *tool_face, FACE *blank_face, surf_surf_int *list)
    : ATTRIB_SYS(tool_face), blank_face_(blank_face), held_(list ? new held_list{1, list} : nullptr) {}

ATTRIB_FACEINT::ATTRIB_FACEINT(ATTRIB_FACEINT const &other)
    : ATTRIB_SYS(other), blank_face_(other.blank_face_), held_(other.held_) {
    if (held_)
        ++held_->uses;
}

ATTRIB_FACEINT &ATTRIB_FACEINT::operator=(ATTRIB_FACEINT const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    // If both attributes already share a holder with two uses, the count goes 2, 3, 2 and the list
    // survives.
    if (other.held_)
        ++other.held_->uses;
    let_go(this, held_);
    blank_face_ = other.blank_face_;
    held_ = other.held_;
    return *this;
}

ATTRIB_FACEINT::~ATTRIB_FACEINT() {
    check_destroy();
    let_go(this, held_);
}

surf_surf_int *ATTRIB_FACEINT::list() const { return held_ ? held_->list : nullptr; }

namespace {

void let_go(ATTRIB_FACEINT *, void *p) {
    auto *held = static_cast<ATTRIB_FACEINT::held_list *>(p);
    if (held && --held->uses <= 0) {
        delete_surf_surf_list(held->list);
        delete held;
    }
}

}  // namespace

// Transient: the intersection means nothing outside the imprint that made it.
void ATTRIB_FACEINT::save_common(ENTITY_LIST &) const { sys_error(BOOL_BAD_OP_ON_ATT); }

void ATTRIB_FACEINT::restore_common() {
    // Cleared before the error is raised, so that destroying this attribute later does not let go
    // of a holder it never counted.
    blank_face_ = nullptr;
    held_ = nullptr;
    ATTRIB_SYS::restore_common();
    sys_error(BOOL_BAD_OP_ON_ATT);
}

void ATTRIB_FACEINT::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }

void ATTRIB_FACEINT::copy_common(ENTITY_LIST &list, ATTRIB_FACEINT const *from) {
    // The source keeps its holder and this attribute gets none, as sharing it without raising the
    // count would free the list too early.
    blank_face_ = nullptr;
    held_ = nullptr;
    ATTRIB_SYS::copy_common(list, from);
    sys_error(BOOL_BAD_OP_ON_ATT);
}

void ATTRIB_FACEINT::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }

void ATTRIB_FACEINT::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }

// A tool face can carry one record for each of several blank faces, so the blank face picks among
// them; the first match is answered.
ATTRIB_FACEINT *find_faceint_attrib(FACE const *tool_face, FACE const *blank_face) {
    for (ATTRIB *a = find_attrib(tool_face, ATTRIB_SYS_TYPE, ATTRIB_FACEINT_TYPE); a;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_FACEINT_TYPE))
        if (static_cast<ATTRIB_FACEINT *>(a)->blank_face() == blank_face)
            return static_cast<ATTRIB_FACEINT *>(a);
    return nullptr;
}

int faceint_attribs_in_use() {
    free_list_desc &d = ATTRIB_FACEINT::free_list();
    return d.data ? d.data->in_use : 0;
}
