/*
 * Implements a wire: a connected set of coedges reached from one start coedge, held in a list of a
 * body, a shell or a subshell. One owner field serves for both body and shell, told apart by its
 * type, and a separate field names the subshell. Setters back the wire up before storing.
 * Restoring and copying leave indexes in the pointer fields, and fix_common must resolve them
 * before the owner queries or the walk to the next wire can be used.
 */
#include "kernel/kerndata/top/wire.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/top_errmod.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(WIRE, ENTITY, "wire")
TOPOLOGY_BOXED_COPY_DEF(WIRE)

void WIRE_anchor() {}

WIRE::WIRE()
    : next_ptr_(nullptr), coedge_ptr_(nullptr), owner_ptr_(nullptr), subshell_ptr_(nullptr), cont_data_(0) {}

// Links one way only: the coedge is not told of the wire, and the owner stays null until set_body
// or set_shell is called.
WIRE::WIRE(COEDGE *coedge, WIRE *next)
    : next_ptr_(next), coedge_ptr_(coedge), owner_ptr_(nullptr), subshell_ptr_(nullptr), cont_data_(0) {}

WIRE::~WIRE() {
    check_destroy();
}

// Goes beyond the wire's own list: after the last wire directly in a shell comes the first one
// found in its subshells. For a wire owned by a body the list end is the end. The plain link is
// what edits of a list need.
WIRE *WIRE::next() const {
    if (next_ptr_)
        return next_ptr_;
    SHELL *s = shell();
    if (s == nullptr)
        return nullptr;
    if (subshell_ptr_)
        return subshell_next_wire(subshell_ptr_);
    for (SUBSHELL *sub = s->subshell(); sub; sub = sub->sibling())
        if (WIRE *w = sub->wire())
            return w;
    return nullptr;
}

// Looks at the type of the owner, so it needs a real entity in the field and not an index from
// restoring.
BODY *WIRE::body() const { return is_BODY(owner_ptr_) ? static_cast<BODY *>(owner_ptr_) : nullptr; }
SHELL *WIRE::shell() const { return is_SHELL(owner_ptr_) ? static_cast<SHELL *>(owner_ptr_) : nullptr; }

void WIRE::set_next(WIRE *w) { backed_up_set(this, next_ptr_, w); }

void WIRE::set_coedge(COEDGE *c) { backed_up_set(this, coedge_ptr_, c); }

void WIRE::set_owner(ENTITY *owner) { backed_up_set(this, owner_ptr_, owner); }

// Shares its field with set_shell, so setting either replaces the other; the subshell link is
// separate and has to be cleared on its own.
void WIRE::set_body(BODY *b) { set_owner(b); }
void WIRE::set_shell(SHELL *s) { set_owner(s); }

void WIRE::set_subshell(SUBSHELL *s) { backed_up_set(this, subshell_ptr_, s); }

void WIRE::set_cont(int c) { backed_up_set(this, cont_data_, c); }

void WIRE::set_bound(box *b) { backed_up_set(this, box_, b); }

void WIRE::lose() {
    box_.clear();
    ENTITY::lose();
}

int WIRE::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    // Returning here for a wire already visited also keeps a reversal from being applied twice,
    // which would undo it.
    if (!transform_visit_boxed(this, t, done))
        return 1;
    if (reverse)
        set_cont(cont_data_ ? 0 : 1);
    // Every coedge reached from the wire's, through its neighbours and partners, once each.
    ENTITY_LIST work;
    work.add(coedge_ptr_);
    // The count is read anew at each step because the list grows inside the loop. The list takes
    // each coedge once, so going round a closed ring ends by itself.
    for (int i = 0; i < work.count(); ++i) {
        COEDGE *c = static_cast<COEDGE *>(work[i]);
        if (c == nullptr)
            continue;
        // Neighbours are listed before the links are swapped below. The list may receive a null at
        // the end of an open chain, hence the test above.
        work.add(c->previous());
        work.add(c->next());
        work.add(c->partner());
        c->apply_transform(t, done, reverse);
        if (reverse) {
            // Saved because set_next overwrites it. A coedge between a and b, with a before it,
            // ends with b before it and a after it.
            COEDGE *n = c->next();
            c->set_sense(c->sense() ? 0 : 1);
            c->set_next(c->previous());
            c->set_previous(n);
        }
    }
    return 1;
}

void WIRE::save_common(ENTITY_LIST &list) const {
    write_id_level("wire", WIRE_LEVEL);
    ENTITY::save_common(list);
    write_ptr(next_ptr_, list);
    write_ptr(coedge_ptr_, list);
    write_ptr(owner_ptr_, list);
    // Older formats have no place for the subshell or the containment, so these are dropped with a
    // warning. At most one warning is given, and the one for a shell's wire takes precedence over
    // the one for containment.
    if (save_version_number > 106) {
        write_ptr(subshell_ptr_, list);
        write_logical(cont_data_, "out", "in");
    } else if (shell()) {
        sys_warning(OLD_SHELL_WIRE);
    } else if (cont_data_) {
        sys_warning(OLD_INSIDE_WIRE);
    }
}

void WIRE::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<WIRE *>(read_ptr());
    coedge_ptr_ = reinterpret_cast<COEDGE *>(read_ptr());
    owner_ptr_ = read_ptr();
    // An index of -1 stands for no reference. It remains for versions below 107, which have no
    // subshell field, so that fix_common finds an index in every pointer field.
    subshell_ptr_ = reinterpret_cast<SUBSHELL *>(index_pointer(-1));
    cont_data_ = 0;
    if (restore_version_number >= 107) {
        subshell_ptr_ = reinterpret_cast<SUBSHELL *>(read_ptr());
        cont_data_ = read_logical("out", "in");
    }
}

void WIRE::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    WIRE *n = fixed_reference(array, next_ptr_, is_WIRE);
    COEDGE *c = fixed_reference(array, coedge_ptr_, is_COEDGE);
    ENTITY *o = fixed_owner(array, owner_ptr_, is_BODY, is_SHELL);
    SUBSHELL *sub = fixed_reference(array, subshell_ptr_, is_SUBSHELL);
    // All indexes are resolved into locals and the fields nulled before the first setter runs,
    // since each setter backs the wire up and would otherwise do so with indexes posing as
    // pointers.
    next_ptr_ = nullptr;
    coedge_ptr_ = nullptr;
    owner_ptr_ = nullptr;
    subshell_ptr_ = nullptr;
    set_next(n);
    set_coedge(c);
    set_owner(o);
    set_subshell(sub);
}

void WIRE::copy_common(ENTITY_LIST &list, WIRE const *from) {
    ENTITY::copy_common(list, from);
    next_ptr_ = copied_reference<WIRE>(list, from->next_ptr_);
    coedge_ptr_ = copied_reference<COEDGE>(list, from->coedge_ptr_);
    owner_ptr_ = copied_reference<ENTITY>(list, from->owner_ptr_);
    subshell_ptr_ = copied_reference<SUBSHELL>(list, from->subshell_ptr_);
    // A plain value, copied at once; the pointers above become positions in the list, to be
    // resolved by fix_common.
    cont_data_ = from->cont_data_;
}

void WIRE::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    // Listing the next wire and the owner means that the scan of one wire also draws in its
    // siblings and what it belongs to.
    list.add(next_ptr_);
    list.add(coedge_ptr_);
    list.add(owner_ptr_);
    list.add(subshell_ptr_);
}

void WIRE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning entity", owner_ptr_, fp);
    if (subshell_ptr_)
        debug_old_pointer("Parent subshell", subshell_ptr_, fp);
    debug_sib_pointer("Next wire", next_ptr_, fp);
    debug_new_pointer("Start coedge", coedge_ptr_, fp);
    debug_string("Containment", cont_data_ ? "inside" : "outside", fp);
    debug_box(box_.get(), fp);
}
