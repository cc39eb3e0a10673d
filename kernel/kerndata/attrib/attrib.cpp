/*
 * Keeps the attribute list of each owner and carries events on the owner to its attributes. The
 * constructor and move link an attribute at the head, unhook takes it out, and lose unhooks before
 * the entity itself is lost. Saving and copying turn the three links into indices, which
 * fix_common turns back into pointers. split_attrib, merge_attrib and trans_attrib walk a list and
 * call the matching virtual, while the find functions search it by type.
 */
#include "kernel/kerndata/attrib/attrib.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

module_debug attrib_module_header("attrib");

ENTITY_DEF_LISTS(ATTRIB, ENTITY, "attrib", "attrib", "ATTRIBUTE")

namespace {

void lose_one(ATTRIB *a) { a->lose(); }

// Constructing the single static object registers lose_one during static initialisation, before
// main code asks for an attribute to be lost.
struct attrib_lose_at_load {
    attrib_lose_at_load() { set_attrib_lose_function(lose_one); }
} attrib_lose_registered;

// Includes the test of debug_file_ptr, so the callers print to it without testing it again.
bool tracing() { return attrib_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

void trace_entity(ENTITY const *e) {
    if (e)
        obri_fprintf(debug_file_ptr, "%s ", e->type_name());
    debug_pointer(e, debug_file_ptr);
}

// A restored link must name an attribute: anything else is a damaged file.
ATTRIB *fixed_attrib(ENTITY **array, ATTRIB *index) {
    // Until this step the link holds an array index in the form of a pointer and must not be
    // dereferenced.
    ENTITY *e = read_array(array, pointer_index(index));
    if (e != nullptr && !is_ATTRIB(e)) {
        sys_error(BAD_ENTITY_ID);
        return nullptr;
    }
    return static_cast<ATTRIB *>(e);
}

bool matches(ATTRIB const *a, int const pattern[5]) {
    // Item i is compared at level i + 2, as ATTRIB itself is level 1. With the pattern 0, T, -1
    // level 2 is skipped and level 3 must be T; a pattern starting with -1 matches every
    // attribute.
    for (int i = 0; pattern[i] >= 0; ++i)
        if (pattern[i] != 0 && a->identity(i + 2) != pattern[i])
            return false;
    return true;
}

ATTRIB *find_from(ATTRIB *a, int t2, int t3, int t4, int t5) {
    // The closing -1 ends the loop in matches even when all four items are in use.
    int const pattern[5] = {t2, t3, t4, t5, -1};
    for (; a; a = a->next())
        if (matches(a, pattern))
            return a;
    return nullptr;
}

}  // namespace

ATTRIB::ATTRIB(ENTITY *owner) : next_ptr_(nullptr), previous_ptr_(nullptr), entity_ptr_(owner) {
    if (owner == nullptr)
        return;
    // The old head is read before set_attrib replaces it; otherwise the rest of the list would be
    // lost.
    next_ptr_ = owner->attrib();
    if (next_ptr_) {
        next_ptr_->backup();
        next_ptr_->previous_ptr_ = this;
    }
    owner->set_attrib(this);
}

ATTRIB::~ATTRIB() { check_destroy(); }

ATTRIB *ATTRIB::unhook() {
    if (previous_ptr_) {
        previous_ptr_->backup();
        previous_ptr_->next_ptr_ = next_ptr_;
    } else if (entity_ptr_ && entity_ptr_->attrib() == this) {
        // Without a previous attribute this one should be the head, but the owner is changed only
        // if it really points here.
        entity_ptr_->set_attrib(next_ptr_);
    }
    if (next_ptr_) {
        next_ptr_->backup();
        next_ptr_->previous_ptr_ = previous_ptr_;
    }
    // The attribute's own record is taken while its links are still intact, so a roll back puts it
    // in its old place.
    backup();
    entity_ptr_ = nullptr;
    previous_ptr_ = nullptr;
    next_ptr_ = nullptr;
    return this;
}

ATTRIB *ATTRIB::move(ENTITY *owner) {
    // Comes first because it clears all three links, and its backup also covers the links set
    // below. Moving to the present owner just brings the attribute to the head.
    unhook();
    entity_ptr_ = owner;
    if (owner) {
        next_ptr_ = owner->attrib();
        if (next_ptr_) {
            next_ptr_->backup();
            next_ptr_->previous_ptr_ = this;
        }
        owner->set_attrib(this);
    }
    return this;
}

void ATTRIB::lose() {
    // Neighbours and owner must stop pointing here before the entity is lost.
    unhook();
    ENTITY::lose();
}

// By default an attribute ignores these events and stays where it is; derived classes override
// what concerns them.
void ATTRIB::split_owner(ENTITY *) {}
void ATTRIB::merge_owner(ENTITY *, int) {}
void ATTRIB::trans_owner(transf const &) {}

void ATTRIB::save_common(ENTITY_LIST &list) const {
    write_id_level("attrib", ATTRIB_LEVEL);
    ENTITY::save_common(list);
    // The order next, previous, owner is the file layout, and restore_common must read it in the
    // same order.
    write_ptr(next_ptr_, list);
    write_ptr(previous_ptr_, list);
    write_ptr(entity_ptr_, list);
}

void ATTRIB::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<ATTRIB *>(read_ptr());
    previous_ptr_ = reinterpret_cast<ATTRIB *>(read_ptr());
    entity_ptr_ = read_ptr();
}

void ATTRIB::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    next_ptr_ = fixed_attrib(array, next_ptr_);
    previous_ptr_ = fixed_attrib(array, previous_ptr_);
    entity_ptr_ = read_array(array, pointer_index(entity_ptr_));
}

void ATTRIB::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    // Adding the neighbours and the owner brings them into the copy as well, so that lookup can
    // find them in copy_common.
    list.add(next_ptr_);
    list.add(previous_ptr_);
    list.add(entity_ptr_);
}

void ATTRIB::copy_common(ENTITY_LIST &list, ATTRIB const *from) {
    ENTITY::copy_common(list, from);
    // A null link becomes index -1; the others become their place in the list, encoded as
    // fix_common expects.
    next_ptr_ = reinterpret_cast<ATTRIB *>(index_pointer(from->next_ptr_ ? list.lookup(from->next_ptr_) : -1));
    previous_ptr_ =
        reinterpret_cast<ATTRIB *>(index_pointer(from->previous_ptr_ ? list.lookup(from->previous_ptr_) : -1));
    entity_ptr_ = index_pointer(from->entity_ptr_ ? list.lookup(from->entity_ptr_) : -1);
}

void ATTRIB::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning entity", entity_ptr_, fp);
    debug_old_pointer("Previous attrib", previous_ptr_, fp);
    debug_new_pointer("Next attribute", next_ptr_, fp);
}

void split_attrib(ENTITY *from, ENTITY *new_part) {
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "Split attributes from ");
        trace_entity(from);
        obri_fprintf(debug_file_ptr, " to ");
        trace_entity(new_part);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (from == nullptr || new_part == nullptr)
        return;
    for (ATTRIB *a = from->attrib(); a;) {
        // Taken before the call, since an override may move or lose the attribute and unhook
        // clears its next link.
        ATTRIB *next = a->next();
        a->split_owner(new_part);
        a = next;
    }
}

void merge_attrib(ENTITY *survivor, ENTITY *merged) {
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "merge attributes from ");
        trace_entity(merged);
        obri_fprintf(debug_file_ptr, " into ");
        trace_entity(survivor);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (survivor == nullptr || merged == nullptr)
        return;
    // The survivor's attributes are told first. Those that the second loop moves over to the
    // survivor are therefore not told twice.
    for (ATTRIB *a = survivor->attrib(); a;) {
        ATTRIB *next = a->next();
        a->merge_owner(merged, 0);
        a = next;
    }
    for (ATTRIB *a = merged->attrib(); a;) {
        ATTRIB *next = a->next();
        a->merge_owner(survivor, 1);
        a = next;
    }
}

void trans_attrib(ENTITY *entity, transf const &t) {
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "Transform attributes in ");
        trace_entity(entity);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (entity == nullptr)
        return;
    for (ATTRIB *a = entity->attrib(); a;) {
        ATTRIB *next = a->next();
        a->trans_owner(t);
        a = next;
    }
}

ATTRIB *find_attrib(ENTITY const *entity, int t2, int t3, int t4, int t5) {
    return entity ? find_from(entity->attrib(), t2, t3, t4, t5) : nullptr;
}

ATTRIB *find_next_attrib(ATTRIB const *attrib, int t2, int t3, int t4, int t5) {
    // Starts after the given attribute, which must still be linked: once unhooked it has no next
    // and the search ends at once.
    return attrib ? find_from(attrib->next(), t2, t3, t4, t5) : nullptr;
}

ATTRIB *find_leaf_attrib(ENTITY const *entity, int type) {
    if (entity == nullptr)
        return nullptr;
    for (ATTRIB *a = entity->attrib(); a; a = a->next())
        if (a->identity(0) == type)
            return a;
    return nullptr;
}

ATTRIB *find_next_leaf_attrib(ATTRIB const *attrib) {
    if (attrib == nullptr)
        return nullptr;
    // The given attribute supplies the type, so repeated calls step through its owner's attributes
    // of that same class.
    int type = attrib->identity(0);
    for (ATTRIB *a = attrib->next(); a; a = a->next())
        if (a->identity(0) == type)
            return a;
    return nullptr;
}
