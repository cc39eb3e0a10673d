/*
 * Keeps a face's links, flags, cached box and use of a surface in step while it is edited, rolled
 * back, transformed, saved, restored or copied. Edits go through setters that back the face up,
 * and a transform works downwards from the surface to the loops. Restoring takes two passes:
 * restore_common reads file references into the pointer fields and fix_common turns them into
 * addresses. Copying pairs copy_scan, which lists what the face points to, with copy_common, which
 * looks the copies up. A new pointer field has to join all of these and face_fields too.
 */
#include "kernel/kerndata/top/face.h"

#include <typeinfo>
#include <utility>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/top_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(FACE, ENTITY, "face")
TOPOLOGY_BOXED_COPY_DEF(FACE)

void FACE_anchor() {}

namespace {
// Constant initialization means a hook set by another file's load-time code can't be overwritten
// by a later initializer here.
constinit face_unshare_pcurves_function unshare_pcurves = nullptr;
}  // namespace

// Returns the hook it replaces, so a caller can put that one back afterwards.
face_unshare_pcurves_function set_face_unshare_pcurves_function(face_unshare_pcurves_function f) {
    return std::exchange(unshare_pcurves, f);
}

face_unshare_pcurves_function face_unshare_pcurves_hook() { return unshare_pcurves; }

FACE::FACE()
    : next_ptr_(nullptr), loop_ptr_(nullptr), shell_ptr_(nullptr), subshell_ptr_(nullptr), geometry_ptr_(nullptr),
      flags_{0, 0, 1} {}

FACE::FACE(LOOP *loops, FACE *next, SURFACE *geometry, int sense)
    : next_ptr_(next), loop_ptr_(loops), shell_ptr_(nullptr), subshell_ptr_(nullptr), geometry_ptr_(nullptr),
      flags_{0, 0, 1} {
    // The field is signed and two bits wide, so 1 reads back as 1 but 2 as -2 and 3 as -1. Code
    // should test for zero or non-zero rather than compare with 1.
    flags_.sense = sense & 3;
    // geometry_ptr_ was initialized to null rather than to geometry, because set_geometry does
    // nothing for the surface already held and would then take no use.
    set_geometry(geometry);
    for (LOOP *l = loops; l; l = l->next())
        l->set_face(this);
}

// The box is not taken from the model, since the new face has loops of its own. Without a model
// only the loops are attached, and link has no effect.
FACE::FACE(FACE *model, LOOP *loops, int link)
    : next_ptr_(nullptr), loop_ptr_(loops), shell_ptr_(nullptr), subshell_ptr_(nullptr), geometry_ptr_(nullptr),
      flags_{0, 0, 1} {
    if (model) {
        flags_ = model->flags_;
        shell_ptr_ = model->shell_ptr_;
        subshell_ptr_ = model->subshell_ptr_;
        set_geometry(model->geometry_ptr_);
    }
    for (LOOP *l = loops; l; l = l->next())
        l->set_face(this);
    if (model && link) {
        // The subshell is tried first, because a face with a subshell is in that subshell's list
        // and not directly in the shell's. The old head must be read before set_face replaces it:
        // with a list A, B the new face N gives N, A, B.
        if (subshell_ptr_) {
            next_ptr_ = subshell_ptr_->face_list();
            subshell_ptr_->set_face(this);
        } else if (shell_ptr_) {
            next_ptr_ = shell_ptr_->face_list();
            shell_ptr_->set_face(this);
        }
    }
}

FACE::~FACE() {
    check_destroy();
}

ENTITY *FACE::owner() const { return shell_ptr_; }

// Continues past the end of the face's own list. After the last face held directly by the shell
// comes the face of the first subshell that has one; a face in a subshell leaves the step to
// subshell_next_face. Without a shell the walk ends with the list. Code that edits links needs
// next_in_list instead.
FACE *FACE::next() const {
    if (next_ptr_)
        return next_ptr_;
    if (shell_ptr_ == nullptr)
        return nullptr;
    if (subshell_ptr_)
        return subshell_next_face(subshell_ptr_);
    for (SUBSHELL *s = shell_ptr_->subshell(); s; s = s->sibling())
        if (FACE *f = s->face())
            return f;
    return nullptr;
}

void FACE::set_next(FACE *f) { backed_up_set(this, next_ptr_, f); }

void FACE::set_loop(LOOP *l) { backed_up_set(this, loop_ptr_, l); }

void FACE::set_shell(SHELL *s) { backed_up_set(this, shell_ptr_, s); }

void FACE::set_subshell(SUBSHELL *s) { backed_up_set(this, subshell_ptr_, s); }

void FACE::set_sense(int s) {
    // The backup has to come before the write, or it would record the new flags. A bit-field can't
    // be bound to a reference, so the flag setters do by hand what backed_up_set does for the
    // pointers.
    backup();
    flags_.sense = s & 3;
}

void FACE::set_sides(int s) {
    backup();
    flags_.sides = s & 3;
}

void FACE::set_cont(int c) {
    backup();
    flags_.cont = c & 3;
}

void FACE::set_bound(box *b) { backed_up_set(this, box_, b); }

void FACE::set_geometry(SURFACE *s) { set_geometry_use(this, geometry_ptr_, s); }

void FACE::lose() {
    box_.clear();
    // The base class's lose is passed as a callback, so the helper fixes its order relative to the
    // release of the surface.
    lose_geometry_use(this, geometry_ptr_, [this] { ENTITY::lose(); });
}

void FACE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    // The other entity may be null, and then a null surface is passed; otherwise it must be a
    // FACE, as the cast is unchecked.
    roll_geometry_use(type, geometry_ptr_, other, other ? static_cast<FACE *>(other)->geometry_ptr_ : nullptr);
}

int FACE::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    if (!transform_visit_boxed(this, t, done))
        return 1;
    // A null reference stands for no transform, so this is tested before t.reflect() is called.
    bool const moved = !is_null_ref(t);
    bool const reflect = moved && t.reflect();
    // The loops are about to be reversed, and each parameter curve with them.
    if ((reverse != 0) != reflect && unshare_pcurves)
        unshare_pcurves(this);
    // The surface is never asked to reverse: the face records its reversal in its own sense below.
    if (geometry_ptr_)
        geometry_ptr_->apply_transform(t, done, 0);
    if (reverse) {
        set_sense(sense(1));
        // Only a double-sided face swaps its containment; a single-sided one keeps the stored
        // value, which has no meaning for it.
        if (sides())
            set_cont(cont() ? 0 : 1);
    }
    // Each loop repeats the test made above. With reverse 1 and no reflection the rings turn
    // round; with reverse 1 and a reflecting transform the two cancel and the rings keep their
    // order.
    for (LOOP *l = loop_ptr_; l; l = l->next())
        l->apply_transform(t, done, reverse);
    return 1;
}

void FACE::save_common(ENTITY_LIST &list) const {
    write_id_level("face", FACE_LEVEL);
    ENTITY::save_common(list);
    write_ptr(next_ptr_, list);
    write_ptr(loop_ptr_, list);
    write_ptr(shell_ptr_, list);
    write_ptr(subshell_ptr_, list);
    write_ptr(geometry_ptr_, list);
    write_logical(flags_.sense, "forward", "reversed");
    // Files up to version 104 have no place for sides, so a double-sided face is written there
    // without them, with a warning, and reads back single-sided. The fields and their order must
    // match restore_common.
    if (save_version_number > 104) {
        write_logical(flags_.sides, "single", "double");
        if (flags_.sides)
            write_logical(flags_.cont, "out", "in");
    } else if (flags_.sides) {
        sys_warning(OLD_DOUBLE_SIDE);
    }
}

void FACE::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<FACE *>(read_ptr());
    loop_ptr_ = reinterpret_cast<LOOP *>(read_ptr());
    shell_ptr_ = reinterpret_cast<SHELL *>(read_ptr());
    subshell_ptr_ = reinterpret_cast<SUBSHELL *>(read_ptr());
    geometry_ptr_ = reinterpret_cast<SURFACE *>(read_ptr());
    flags_.sense = read_logical("forward", "reversed") & 3;
    // Set first because the file may hold neither value. A single-sided face therefore comes back
    // with cont 0, even if it was built with the default of 1.
    flags_.sides = 0;
    flags_.cont = 0;
    if (restore_version_number >= 105) {
        flags_.sides = read_logical("single", "double") & 3;
        if (flags_.sides)
            flags_.cont = read_logical("out", "in") & 3;
    }
}

void FACE::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    // With a backup already made the fields can be written directly; otherwise the setters make
    // one first.
    if (backed_up_already(this)) {
        next_ptr_ = fixed_reference(array, next_ptr_, is_FACE);
        loop_ptr_ = fixed_reference(array, loop_ptr_, is_LOOP);
        shell_ptr_ = fixed_reference(array, shell_ptr_, is_SHELL);
        subshell_ptr_ = fixed_reference(array, subshell_ptr_, is_SUBSHELL);
    } else {
        set_next(fixed_reference(array, next_ptr_, is_FACE));
        set_loop(fixed_reference(array, loop_ptr_, is_LOOP));
        set_shell(fixed_reference(array, shell_ptr_, is_SHELL));
        set_subshell(fixed_reference(array, subshell_ptr_, is_SUBSHELL));
    }
    // The restored face takes its own use of the surface.
    SURFACE *const held = geometry_ptr_;
    // Until now the field holds a file index, not a surface. It is cleared so that set_geometry
    // doesn't try to release that index as the old surface; a negative index leaves the face
    // without one.
    geometry_ptr_ = nullptr;
    if (pointer_index(held) >= 0)
        set_geometry(fixed_reference(array, held, is_SURFACE));
}

void FACE::copy_common(ENTITY_LIST &list, FACE const *from) {
    ENTITY::copy_common(list, from);
    next_ptr_ = copied_reference<FACE>(list, from->next_ptr_);
    loop_ptr_ = copied_reference<LOOP>(list, from->loop_ptr_);
    shell_ptr_ = copied_reference<SHELL>(list, from->shell_ptr_);
    subshell_ptr_ = copied_reference<SUBSHELL>(list, from->subshell_ptr_);
    geometry_ptr_ = copied_reference<SURFACE>(list, from->geometry_ptr_);
    flags_ = from->flags_;
}

// Includes the owners and the next face, so a copy that starts from one face also reaches its
// shell and its neighbours.
void FACE::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(next_ptr_);
    list.add(loop_ptr_);
    list.add(shell_ptr_);
    list.add(subshell_ptr_);
    list.add(geometry_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(FACE) == 88 && sizeof(FACE) <= plain_image_most, "face: check its plain declaration again");

namespace {

int face_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    FACE const *f = static_cast<FACE const *>(e);
    // The stored link, not next(), which could return a face from another subshell that is no
    // field of this one.
    to[0] = f->next_in_list();
    to[1] = f->loop();
    to[2] = f->shell();
    to[3] = f->subshell();
    to[4] = f->geometry();
    return 5;
}

bool face_image(ENTITY const *e) {
    // A byte image of a face with a box would hold the same box pointer, giving one box two
    // owners.
    return static_cast<FACE const *>(e)->bound() == nullptr && FACE::free_list().data != nullptr;
}

plain_class_declaration const face_plain(typeid(FACE), face_fields, face_image, is_FACE);

}  // namespace

void FACE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning shell", shell_ptr_, fp);
    debug_old_pointer("Parent subshell", subshell_ptr_, fp);
    debug_sib_pointer("Next face", next_ptr_, fp);
    debug_new_pointer("Loop list", loop_ptr_, fp);
    debug_new_pointer("Surface geometry", geometry_ptr_, fp);
    debug_string("Sense", flags_.sense ? "reversed" : "forward", fp);
    if (flags_.sides)
        debug_string("Double-sided", flags_.cont ? "inside" : "outside", fp);
    debug_box(box_.get(), fp);
}
