/*
 * Keeps a lump's place between its body and its shells, with a cached box, through edits,
 * transforms, saving and copying. Transforms pass down the shell list. Restored pointers are only
 * file indices until fix_common has run, so nothing may follow them before that. The three links
 * appear in the same order in save, restore, fix, copy, scan and lump_fields, which have to change
 * together.
 */
#include "kernel/kerndata/top/lump.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(LUMP, ENTITY, "lump")
TOPOLOGY_BOXED_COPY_DEF(LUMP)

void LUMP_anchor() {}

LUMP::LUMP() : next_ptr_(nullptr), shell_ptr_(nullptr), body_ptr_(nullptr) {}

// Only the shells are given a back pointer. The lump's own body stays null until set_body is
// called, and the lumps after it are not touched.
LUMP::LUMP(SHELL *shells, LUMP *next) : next_ptr_(next), shell_ptr_(shells), body_ptr_(nullptr) {
    for (SHELL *s = shells; s; s = s->next())
        s->set_lump(this);
}

LUMP::~LUMP() {
    check_destroy();
}

ENTITY *LUMP::owner() const { return body_ptr_; }

void LUMP::set_next(LUMP *l) { backed_up_set(this, next_ptr_, l); }

void LUMP::set_shell(SHELL *s) { backed_up_set(this, shell_ptr_, s); }

void LUMP::set_body(BODY *b) { backed_up_set(this, body_ptr_, b); }

void LUMP::set_bound(box *b) { backed_up_set(this, box_, b); }

// Drops only the cached box and the lump itself; the shells are not lost with it, nor are their
// pointers to it cleared.
void LUMP::lose() {
    box_.clear();
    ENTITY::lose();
}

int LUMP::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    // A false answer means there is nothing to do here, and the shells are skipped as well.
    if (!transform_visit_boxed(this, t, done))
        return 1;
    // A lump has no orientation of its own, so reverse goes down unchanged.
    for (SHELL *s = shell_ptr_; s; s = s->next())
        s->apply_transform(t, done, reverse);
    return 1;
}

void LUMP::save_common(ENTITY_LIST &list) const {
    write_id_level("lump", LUMP_LEVEL);
    ENTITY::save_common(list);
    write_ptr(next_ptr_, list);
    write_ptr(shell_ptr_, list);
    write_ptr(body_ptr_, list);
}

void LUMP::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<LUMP *>(read_ptr());
    shell_ptr_ = reinterpret_cast<SHELL *>(read_ptr());
    body_ptr_ = reinterpret_cast<BODY *>(read_ptr());
}

void LUMP::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    // Each argument reads the index out of the field before the setter overwrites it with the
    // address.
    set_next(fixed_reference(array, next_ptr_, is_LUMP));
    set_shell(fixed_reference(array, shell_ptr_, is_SHELL));
    set_body(fixed_reference(array, body_ptr_, is_BODY));
}

void LUMP::copy_common(ENTITY_LIST &list, LUMP const *from) {
    ENTITY::copy_common(list, from);
    next_ptr_ = copied_reference<LUMP>(list, from->next_ptr_);
    shell_ptr_ = copied_reference<SHELL>(list, from->shell_ptr_);
    body_ptr_ = copied_reference<BODY>(list, from->body_ptr_);
}

// The body is listed too, so a copy started from one lump reaches the body and the following lumps
// as well as the shells.
void LUMP::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(next_ptr_);
    list.add(shell_ptr_);
    list.add(body_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(LUMP) == 64 && sizeof(LUMP) <= plain_image_most, "lump: check its plain declaration again");

namespace {

int lump_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    LUMP const *l = static_cast<LUMP const *>(e);
    to[0] = l->next();
    to[1] = l->shell();
    to[2] = l->body();
    // The count must equal the number of entries filled above.
    return 3;
}

bool lump_image(ENTITY const *e) {
    // A held box rules out a byte image, because its pointer would be duplicated without the box.
    return static_cast<LUMP const *>(e)->bound() == nullptr && LUMP::free_list().data != nullptr;
}

plain_class_declaration const lump_plain(typeid(LUMP), lump_fields, lump_image, is_LUMP);

}  // namespace

void LUMP::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning body", body_ptr_, fp);
    debug_sib_pointer("Next lump", next_ptr_, fp);
    debug_new_pointer("Shell list", shell_ptr_, fp);
    debug_box(box_.get(), fp);
}
