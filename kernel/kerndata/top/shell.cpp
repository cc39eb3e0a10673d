/*
 * Holds a shell's links to its lump, next shell, subshells, faces and wires, and carries them
 * through saving, restoring, copying and transforming. Restoring takes two steps: restore_common
 * leaves record indices in the pointer fields, and fix_common must turn them into addresses before
 * anything follows them. The setters go through backed_up_set, while construction, reading and
 * copying write the fields directly. At load the class is also registered as a plain one, with a
 * function that lists its pointer fields.
 */
#include "kernel/kerndata/top/shell.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(SHELL, ENTITY, "shell")
TOPOLOGY_BOXED_COPY_DEF(SHELL)

void SHELL_anchor() {}

namespace {
// Every face of the subshells from sub on (siblings, and each one's children) gets the shell.
void give_shell_to_tree(SUBSHELL *sub, SHELL *shell) {
    // Siblings are taken by the loop and children by recursion, so the call depth follows the
    // nesting of the tree and not its width.
    for (; sub; sub = sub->sibling()) {
        for (FACE *f = sub->face_list(); f; f = f->next_in_list())
            f->set_shell(shell);
        give_shell_to_tree(sub->child(), shell);
    }
}
}  // namespace

SHELL::SHELL()
    : next_ptr_(nullptr), subshell_ptr_(nullptr), face_ptr_(nullptr), wire_ptr_(nullptr), lump_ptr_(nullptr) {}

// The new shell has no wires and no lump; owner() answers null until set_lump is called.
SHELL::SHELL(FACE *faces, SUBSHELL *subshells, SHELL *next)
    : next_ptr_(next), subshell_ptr_(subshells), face_ptr_(faces), wire_ptr_(nullptr), lump_ptr_(nullptr) {
    for (FACE *f = faces; f; f = f->next_in_list())
        f->set_shell(this);
    give_shell_to_tree(subshells, this);
}

SHELL::~SHELL() {
    check_destroy();
}

ENTITY *SHELL::owner() const { return lump_ptr_; }

// Null means that neither the own list nor any subshell below holds a face.
FACE *SHELL::face() const { return face_ptr_ ? face_ptr_ : subshells_first_face(subshell_ptr_); }

WIRE *SHELL::wire() const { return wire_ptr_ ? wire_ptr_ : subshells_first_wire(subshell_ptr_); }

void SHELL::set_next(SHELL *s) { backed_up_set(this, next_ptr_, s); }

void SHELL::set_subshell(SUBSHELL *s) { backed_up_set(this, subshell_ptr_, s); }

void SHELL::set_face(FACE *f) { backed_up_set(this, face_ptr_, f); }

void SHELL::set_wire(WIRE *w) { backed_up_set(this, wire_ptr_, w); }

void SHELL::set_lump(LUMP *l) { backed_up_set(this, lump_ptr_, l); }

void SHELL::set_bound(box *b) { backed_up_set(this, box_, b); }

// The box goes first, since ENTITY::lose then gives up the entity itself.
void SHELL::lose() {
    box_.clear();
    ENTITY::lose();
}

// The next shell is not followed here; walking a chain of shells is left to the caller. The result
// is 1 whether or not the lists were visited.
int SHELL::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    if (!transform_visit_boxed(this, t, done))
        return 1;
    transform_shell_lists(face_ptr_, wire_ptr_, subshell_ptr_, t, done, reverse);
    return 1;
}

// The order of the writes is the file format: restore_common reads next, subshell, face, wire and
// lump in the same order, so a change here needs its match there.
void SHELL::save_common(ENTITY_LIST &list) const {
    write_id_level("shell", SHELL_LEVEL);
    ENTITY::save_common(list);
    write_ptr(next_ptr_, list);
    write_ptr(subshell_ptr_, list);
    write_ptr(face_ptr_, list);
    // Saving as version 106 or earlier leaves the shell's own wire list out of the record.
    if (save_version_number > 106)
        write_ptr(wire_ptr_, list);
    // Shells then belonged to their body directly.
    if (save_version_number < 101 && lump_ptr_)
        write_ptr(lump_ptr_->body(), list);
    else
        write_ptr(lump_ptr_, list);
}

// What read_ptr returns here is a record index in the shape of a pointer, and must not be
// dereferenced before fix_common.
void SHELL::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<SHELL *>(read_ptr());
    subshell_ptr_ = reinterpret_cast<SUBSHELL *>(read_ptr());
    face_ptr_ = reinterpret_cast<FACE *>(read_ptr());
    // Records up to version 106 have no wire field. Reading one anyway would take the lump's index
    // as the wire and shift what follows.
    wire_ptr_ = reinterpret_cast<WIRE *>(restore_version_number >= 107 ? read_ptr() : index_pointer(-1));
    // In files before version 101 this index names a body, whatever the field's type says.
    lump_ptr_ = reinterpret_cast<LUMP *>(read_ptr());
}

void SHELL::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    set_next(fixed_reference(array, next_ptr_, is_SHELL));
    set_subshell(fixed_reference(array, subshell_ptr_, is_SUBSHELL));
    set_face(fixed_reference(array, face_ptr_, is_FACE));
    set_wire(fixed_reference(array, wire_ptr_, is_WIRE));
    // At version 100, for example, the field is resolved as a body first, and the lump is then
    // asked of that body; a null body leaves the lump null.
    if (restore_version_number >= 101) {
        set_lump(fixed_reference(array, lump_ptr_, is_LUMP));
    } else {
        // The owner is a body, which gives its shells a lump of its own.
        BODY *body = fixed_reference(array, reinterpret_cast<BODY *>(lump_ptr_), is_BODY);
        set_lump(body ? body->lump_of_old_file(array) : nullptr);
    }
}

// box_ is not among the fields carried over.
void SHELL::copy_common(ENTITY_LIST &list, SHELL const *from) {
    ENTITY::copy_common(list, from);
    next_ptr_ = copied_reference<SHELL>(list, from->next_ptr_);
    subshell_ptr_ = copied_reference<SUBSHELL>(list, from->subshell_ptr_);
    face_ptr_ = copied_reference<FACE>(list, from->face_ptr_);
    wire_ptr_ = copied_reference<WIRE>(list, from->wire_ptr_);
    lump_ptr_ = copied_reference<LUMP>(list, from->lump_ptr_);
}

// The owning lump and the next shell are added too, so a scan that goes on from this list reaches
// the shell's surroundings as well as its contents.
void SHELL::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(next_ptr_);
    list.add(subshell_ptr_);
    list.add(face_ptr_);
    list.add(wire_ptr_);
    list.add(lump_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(SHELL) == 80 && sizeof(SHELL) <= plain_image_most, "shell: check its plain declaration again");

namespace {

// Uses the raw list heads and not face() or wire(), which may answer a member of a subshell that
// none of this shell's own fields point at. Returns the number of slots filled.
int shell_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    SHELL const *s = static_cast<SHELL const *>(e);
    to[0] = s->next();
    to[1] = s->subshell();
    to[2] = s->face_list();
    to[3] = s->wire_list();
    to[4] = s->lump();
    return 5;
}

// The box is owned, so a byte image of a shell with one would hold a second pointer to it; such a
// shell is refused.
bool shell_image(ENTITY const *e) {
    return static_cast<SHELL const *>(e)->bound() == nullptr && SHELL::free_list().data != nullptr;
}

plain_class_declaration const shell_plain(typeid(SHELL), shell_fields, shell_image, is_SHELL);

}  // namespace

void SHELL::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning lump", lump_ptr_, fp);
    debug_sib_pointer("Next shell", next_ptr_, fp);
    debug_new_pointer("Subshell list", subshell_ptr_, fp);
    debug_new_pointer("Face list", face_ptr_, fp);
    debug_new_pointer("Wire list", wire_ptr_, fp);
    debug_box(box_.get(), fp);
}
