/*
 * Holds the links of one subshell in a tree of parents, children and siblings, and finds the first
 * or next face or wire across that tree. The walks go depth first, each subshell's own list before
 * those of its children, and climb through the parent links, so parent and child links must agree.
 * transform_shell_lists does the descent for shells and subshells alike. Saving, restoring and
 * copying move the five links one by one, with indices standing in the fields between
 * restore_common and fix_common.
 */
#include "kernel/kerndata/top/subshell.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(SUBSHELL, ENTITY, "subshell")
TOPOLOGY_BOXED_COPY_DEF(SUBSHELL)

void SUBSHELL_anchor() {}

SUBSHELL::SUBSHELL()
    : parent_ptr_(nullptr), sibling_ptr_(nullptr), child_ptr_(nullptr), face_ptr_(nullptr), wire_ptr_(nullptr) {}

// Children and faces are pointed back at this subshell, but its own parent stays null until a
// parent is built over it or set_parent is called. The sibling is linked and not altered, and the
// shell of the faces is not set here.
SUBSHELL::SUBSHELL(FACE *faces, SUBSHELL *children, SUBSHELL *sibling)
    : parent_ptr_(nullptr), sibling_ptr_(sibling), child_ptr_(children), face_ptr_(faces), wire_ptr_(nullptr) {
    for (SUBSHELL *c = children; c; c = c->sibling())
        c->set_parent(this);
    for (FACE *f = faces; f; f = f->next_in_list())
        f->set_subshell(this);
}

SUBSHELL::~SUBSHELL() {
    check_destroy();
}

// A subshell keeps no link to its shell, so one at the top of the tree answers null.
ENTITY *SUBSHELL::owner() const { return parent_ptr_; }

// This and subshells_first_face call each other, which takes the search down through the children
// until a face turns up.
FACE *SUBSHELL::face() const { return face_ptr_ ? face_ptr_ : subshells_first_face(child_ptr_); }

WIRE *SUBSHELL::wire() const { return wire_ptr_ ? wire_ptr_ : subshells_first_wire(child_ptr_); }

// Continues the walk once sub's own list is used up. Take a root with two children and one
// sibling, all with faces: after the root comes the first child, then the second, and after that
// the climb back to the root finds its sibling. Null ends the walk.
FACE *subshell_next_face(SUBSHELL const *sub) {
    if (sub == nullptr)
        return nullptr;
    if (FACE *x = subshells_first_face(sub->child()))
        return x;
    // The climb starts at sub itself, so its own siblings come before those of its ancestors. An
    // ancestor's own list is not looked at again, as it comes before its children.
    for (SUBSHELL const *s = sub; s; s = s->parent())
        if (FACE *x = subshells_first_face(s->sibling()))
            return x;
    return nullptr;
}

// Passes over a subshell only when its whole subtree has no face. It does not climb, so the search
// stays within first, its later siblings and what lies below them.
FACE *subshells_first_face(SUBSHELL const *first) {
    for (SUBSHELL const *s = first; s; s = s->sibling())
        if (FACE *x = s->face())
            return x;
    return nullptr;
}

// The same walk over the wire lists; a subshell with faces but no wires in its subtree is passed
// over.
WIRE *subshell_next_wire(SUBSHELL const *sub) {
    if (sub == nullptr)
        return nullptr;
    if (WIRE *x = subshells_first_wire(sub->child()))
        return x;
    for (SUBSHELL const *s = sub; s; s = s->parent())
        if (WIRE *x = subshells_first_wire(s->sibling()))
            return x;
    return nullptr;
}

WIRE *subshells_first_wire(SUBSHELL const *first) {
    for (SUBSHELL const *s = first; s; s = s->sibling())
        if (WIRE *x = s->wire())
            return x;
    return nullptr;
}

// Like the other setters, this changes one link only. The caller must also keep the parent's child
// chain in step, or the climb in subshell_next_face goes astray.
void SUBSHELL::set_parent(SUBSHELL *s) { backed_up_set(this, parent_ptr_, s); }

void SUBSHELL::set_sibling(SUBSHELL *s) { backed_up_set(this, sibling_ptr_, s); }

void SUBSHELL::set_child(SUBSHELL *s) { backed_up_set(this, child_ptr_, s); }

void SUBSHELL::set_face(FACE *f) { backed_up_set(this, face_ptr_, f); }

void SUBSHELL::set_wire(WIRE *w) { backed_up_set(this, wire_ptr_, w); }

void SUBSHELL::set_bound(box *b) { backed_up_set(this, box_, b); }

void SUBSHELL::lose() {
    box_.clear();
    ENTITY::lose();
}

// Goes down into the children but not on to this subshell's siblings, which the loop in
// transform_shell_lists takes.
int SUBSHELL::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    if (!transform_visit_boxed(this, t, done))
        return 1;
    transform_shell_lists(face_ptr_, wire_ptr_, child_ptr_, t, done, reverse);
    return 1;
}

// Handles one level; deeper ones are reached because each subshell's apply_transform calls back
// here with its own lists. An empty list is simply skipped, and the same done list is handed to
// every member.
void transform_shell_lists(FACE *faces, WIRE *wires, SUBSHELL *subshells, transf const &t, ENTITY_LIST &done,
                           int reverse) {
    for (FACE *f = faces; f; f = f->next_in_list())
        f->apply_transform(t, done, reverse);
    for (WIRE *w = wires; w; w = w->next_in_list())
        w->apply_transform(t, done, reverse);
    for (SUBSHELL *s = subshells; s; s = s->sibling())
        s->apply_transform(t, done, reverse);
}

void SUBSHELL::save_common(ENTITY_LIST &list) const {
    write_id_level("subshell", SUBSHELL_LEVEL);
    ENTITY::save_common(list);
    write_ptr(parent_ptr_, list);
    write_ptr(sibling_ptr_, list);
    write_ptr(child_ptr_, list);
    write_ptr(face_ptr_, list);
    // Older formats have no place for wires, so saving as version 106 drops them; restore_common
    // uses the same limit, written as 107 and above.
    if (save_version_number > 106)
        write_ptr(wire_ptr_, list);
}

void SUBSHELL::restore_common() {
    ENTITY::restore_common();
    parent_ptr_ = reinterpret_cast<SUBSHELL *>(read_ptr());
    sibling_ptr_ = reinterpret_cast<SUBSHELL *>(read_ptr());
    child_ptr_ = reinterpret_cast<SUBSHELL *>(read_ptr());
    face_ptr_ = reinterpret_cast<FACE *>(read_ptr());
    wire_ptr_ = reinterpret_cast<WIRE *>(restore_version_number >= 107 ? read_ptr() : index_pointer(-1));
}

// Each link is resolved from its own index and none is derived from another, so agreement between
// parent and child links rests on the file. check_restored_structure compares them.
void SUBSHELL::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    set_parent(fixed_reference(array, parent_ptr_, is_SUBSHELL));
    set_sibling(fixed_reference(array, sibling_ptr_, is_SUBSHELL));
    set_child(fixed_reference(array, child_ptr_, is_SUBSHELL));
    set_face(fixed_reference(array, face_ptr_, is_FACE));
    set_wire(fixed_reference(array, wire_ptr_, is_WIRE));
}

// The links are written directly and not through the setters; box_ is not carried over.
void SUBSHELL::copy_common(ENTITY_LIST &list, SUBSHELL const *from) {
    ENTITY::copy_common(list, from);
    parent_ptr_ = copied_reference<SUBSHELL>(list, from->parent_ptr_);
    sibling_ptr_ = copied_reference<SUBSHELL>(list, from->sibling_ptr_);
    child_ptr_ = copied_reference<SUBSHELL>(list, from->child_ptr_);
    face_ptr_ = copied_reference<FACE>(list, from->face_ptr_);
    wire_ptr_ = copied_reference<WIRE>(list, from->wire_ptr_);
}

// Parent and sibling are added as well as the contents, so a scan started from one subshell can
// reach the rest of its tree.
void SUBSHELL::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(parent_ptr_);
    list.add(sibling_ptr_);
    list.add(child_ptr_);
    list.add(face_ptr_);
    list.add(wire_ptr_);
}

void SUBSHELL::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Parent subshell", parent_ptr_, fp);
    debug_sib_pointer("Next subshell", sibling_ptr_, fp);
    debug_new_pointer("Child list", child_ptr_, fp);
    debug_new_pointer("Face list", face_ptr_, fp);
    debug_new_pointer("Wire list", wire_ptr_, fp);
    debug_box(box_.get(), fp);
}
