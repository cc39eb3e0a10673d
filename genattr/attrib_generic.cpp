/*
 * Carries out what an attribute's three stored actions ask for when its owner is split, merged or
 * transformed. The owner callbacks switch on the action and lose, move, copy or leave the
 * attribute, or call a function registered under the attribute's name. Those functions sit in one
 * linked list shared by the three setters; the list is not part of the saved model, so a program
 * that restores custom actions has to register its methods again. Saving and restoring handle the
 * fields in the same fixed order.
 */
#include "genattr/attrib_generic.h"

#include <string.h>

#include "genattr/attrib_values.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/fileio/savres_io.h"

// ATTRIB_GENERIC adds no fields, so a macro supplies its entity methods; ATTRIB_GEN_NAME has
// fields and defines its own below.
ENTITY_DEF(ATTRIB_GENERIC, ATTRIB, "gen")
ENTITY_NO_FIELDS_DEF(ATTRIB_GENERIC, ATTRIB, "gen")

ENTITY_DEF(ATTRIB_GEN_NAME, ATTRIB_GENERIC, "name_attrib")

using namespace genattr_values;

namespace {

constexpr enum_entry split_entries[] = {
    {SplitLose, "lose"}, {SplitKeep, "keep"}, {SplitCopy, "copy"}, {SplitCustom, "custom"}, {-9999, nullptr}};
constexpr enum_entry merge_entries[] = {{MergeLose, "lose"},         {MergeKeepKept, "keep_kept"},
                                        {MergeKeepLost, "keep_lost"}, {MergeKeepOne, "keep_one"},
                                        {MergeKeepAll, "keep_all"},   {MergeCustom, "custom"},
                                        {-9999, nullptr}};
constexpr enum_entry trans_entries[] = {
    {TransLose, "lose"}, {TransIgnore, "ignore"}, {TransApply, "apply"}, {TransCustom, "custom"}, {-9999, nullptr}};

// Initialised at compile time, so code run from a static constructor elsewhere already finds the
// tables complete.
constinit enum_table const split_table(split_entries);
constinit enum_table const merge_table(merge_entries);
constinit enum_table const trans_table(trans_entries);

// Both null, or both given and equal byte for byte.
bool same_name(char const *a, char const *b) {
    // At least one pointer is null here, so comparing the pointers is true just when both are.
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}

// The custom methods by name, newest first; entries live while the library is loaded.
struct method_entry {
    // One entry serves all three events of a name. A null function pointer means that nothing is
    // registered for that event.
    method_entry *next;
    // Owned by the entry: a copy of the registered name, deleted at unload.
    char *name;
    split_method_fn split;
    merge_method_fn merge;
    trans_method_fn trans;
};

constinit method_entry *methods = nullptr;

struct methods_at_unload {
    ~methods_at_unload() {
        // The head moves on before its entry is deleted, so the list stays well formed and ends up
        // null.
        while (method_entry *e = methods) {
            methods = e->next;
            delete[] e->name;
            delete e;
        }
    }
} methods_freed;

method_entry *find_entry(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (method_entry *e = methods; e; e = e->next)
        if (strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// Looks before it adds, so a name has at most one entry. Clearing a method for an unknown name
// also makes an entry, with three null pointers.
method_entry *entry_for(char const *name) {
    if (method_entry *e = find_entry(name))
        return e;
    auto *e = new method_entry{methods, copy_text(name), nullptr, nullptr, nullptr};
    methods = e;
    return e;
}

// The member pointer picks which of the three functions is exchanged. For one name, setting f,
// then g, then null returns null, f and g in turn; the entry itself stays in the list.
template <class F>
F replaced_method(char const *name, F method_entry::*slot, F method) {
    if (name == nullptr)
        return nullptr;
    method_entry *e = entry_for(name);
    F const was = e->*slot;
    e->*slot = method;
    return was;
}

// A value without a name in its table is printed as a number, which matters because the
// constructor keeps such values.
void debug_action(char const *title, int value, enum_table const &table, FILE *fp) {
    if (char const *name = table.string(value))
        debug_string(title, name, fp);
    else
        debug_int(title, value, fp);
}

// Written as a name from its table from version 200 on, as an integer before.
void write_action(int value, enum_table const &table) {
    if (save_version_number >= 200)
        write_enum(value, table);
    else
        write_int(value);
}

}  // namespace

// The caller receives the addresses of static tables and must not delete them.
void get_attrib_enum_tables(enum_table const *&split, enum_table const *&merge, enum_table const *&trans) {
    split = &split_table;
    merge = &merge_table;
    trans = &trans_table;
}

split_method_fn set_split_method(char const *name, split_method_fn method) {
    return replaced_method(name, &method_entry::split, method);
}

merge_method_fn set_merge_method(char const *name, merge_method_fn method) {
    return replaced_method(name, &method_entry::merge, method);
}

trans_method_fn set_trans_method(char const *name, trans_method_fn method) {
    return replaced_method(name, &method_entry::trans, method);
}

ATTRIB_GEN_NAME::ATTRIB_GEN_NAME()
    : ATTRIB_GENERIC(nullptr), split_(SplitKeep), merge_(MergeKeepKept), trans_(TransIgnore), name_(nullptr) {}

ATTRIB_GEN_NAME::ATTRIB_GEN_NAME(ENTITY *owner, char const *name, split_action split, merge_action merge,
                                 trans_action trans)
    : ATTRIB_GENERIC(owner), split_(split), merge_(merge), trans_(trans), name_(copy_text(name)) {}

// The name is copied, not shared, because each destructor deletes its own buffer.
ATTRIB_GEN_NAME::ATTRIB_GEN_NAME(ATTRIB_GEN_NAME const &other)
    : ATTRIB_GENERIC(other), split_(other.split_), merge_(other.merge_), trans_(other.trans_),
      name_(copy_text(other.name_)) {}

ATTRIB_GEN_NAME &ATTRIB_GEN_NAME::operator=(ATTRIB_GEN_NAME const &other) {
    if (this == &other)
        return *this;
    ATTRIB_GENERIC::operator=(other);
    split_ = other.split_;
    merge_ = other.merge_;
    trans_ = other.trans_;
    replace_text(name_, other.name_);
    return *this;
}

ATTRIB_GEN_NAME::~ATTRIB_GEN_NAME() { delete[] name_; }

void ATTRIB_GEN_NAME::set_name(char const *name) {
    // The backup has to precede the change, or it would record the new name. The name is also the
    // key into the method list, so renaming an attribute with a custom action changes which method
    // runs.
    backup();
    replace_text(name_, name);
}

// SplitCopy reaches this through a virtual call. A derived class that holds a value must override
// it, or its copies become plain ATTRIB_GEN_NAME objects without that value.
ATTRIB_GEN_NAME *ATTRIB_GEN_NAME::duplicate(ENTITY *new_owner) const {
    return new ATTRIB_GEN_NAME(new_owner, name_, split_, merge_, trans_);
}

void ATTRIB_GEN_NAME::do_transform(transf const &) {}

// SplitKeep and values outside the table take the default branch: the attribute stays on the old
// owner and the new part gets nothing.
void ATTRIB_GEN_NAME::split_owner(ENTITY *new_part) {
    switch (split_) {
    case SplitLose:
        lose();
        break;
    case SplitCopy:
        // What hangs on this attribute is told of the split with the copy as its new part.
        split_attrib(this, duplicate(new_part));
        break;
    case SplitCustom:
        // Without a registered split method the attribute is left as it is, as with SplitKeep.
        if (method_entry *e = find_entry(name_); e && e->split)
            e->split(this, new_part);
        break;
    default:
        break;
    }
}

// MergeKeepKept takes the default branch: the attribute on the surviving owner stays, and the one
// on the owner being deleted is not moved.
void ATTRIB_GEN_NAME::merge_owner(ENTITY *other, int deleting_owner) {
    switch (merge_) {
    case MergeLose:
        lose();
        break;
    case MergeKeepLost:
        // The reverse of keeping the survivor's: the attribute of the deleted owner moves to the
        // other entity, while the one on the surviving owner is lost.
        if (deleting_owner)
            move(other);
        else
            lose();
        break;
    case MergeKeepOne:
        // If the deleted owner and the other entity both carry "id", the deleted owner's one does
        // not move; if only the deleted owner has it, it does. Two null names count as equal here.
        if (deleting_owner && find_named_attrib(other, name_) == nullptr)
            move(other);
        break;
    case MergeKeepAll:
        // Moves without looking for the same name, so the other entity may end up with several
        // attributes of one name.
        if (deleting_owner)
            move(other);
        break;
    case MergeCustom:
        if (method_entry *e = find_entry(name_); e && e->merge)
            e->merge(this, other, deleting_owner);
        break;
    default:
        break;
    }
}

void ATTRIB_GEN_NAME::trans_owner(transf const &t) {
    switch (trans_) {
    case TransLose:
        lose();
        break;
    case TransApply:
        // do_transform is virtual and empty in this class, so a derived class that holds a value
        // transforms it there.
        trans_attrib(this, t);
        do_transform(t);
        break;
    case TransCustom:
        if (method_entry *e = find_entry(name_); e && e->trans)
            e->trans(this, t);
        break;
    default:
        break;
    }
}

// The order of the writes is the file format: restore_common must read the base part, the three
// actions and the name in this same order. A null name is written as an empty string, so the file
// does not tell the two apart.
void ATTRIB_GEN_NAME::save_common(ENTITY_LIST &list) const {
    write_id_level("name_attrib", ATTRIB_GEN_NAME_LEVEL);
    ATTRIB_GENERIC::save_common(list);
    write_action(split_, split_table);
    write_action(merge_, merge_table);
    write_action(trans_, trans_table);
    write_string(name_ ? name_ : "");
}

void ATTRIB_GEN_NAME::restore_common() {
    ATTRIB_GENERIC::restore_common();
    // Either form reads back: a name in text from 200 on, a number before.
    split_ = (split_action)read_enum(split_table);
    merge_ = (merge_action)read_enum(merge_table);
    trans_ = (trans_action)read_enum(trans_table);
    int length = 0;
    // The buffer returned becomes this attribute's own and is later released with delete[]. The
    // length is required by the call but not used.
    char *name = read_string(length);
    delete[] name_;
    name_ = name;
}

void ATTRIB_GEN_NAME::fix_common(ENTITY **array) { ATTRIB_GENERIC::fix_common(array); }

void ATTRIB_GEN_NAME::copy_common(ENTITY_LIST &list, ATTRIB_GEN_NAME const *from) {
    ATTRIB_GENERIC::copy_common(list, from);
    split_ = from->split_;
    merge_ = from->merge_;
    trans_ = from->trans_;
    // Takes a separate copy, so both attributes can be deleted independently.
    replace_text(name_, from->name_);
}

void ATTRIB_GEN_NAME::copy_scan(ENTITY_LIST &list) const { ATTRIB_GENERIC::copy_scan(list); }

void ATTRIB_GEN_NAME::debug_ent(FILE *fp) const {
    ATTRIB_GENERIC::debug_ent(fp);
    // The base class is called even for a null file; only the lines of this class are skipped.
    if (fp == nullptr)
        return;
    debug_action("split action", split_, split_table, fp);
    debug_action("merge action", merge_, merge_table, fp);
    debug_action("trans action", trans_, trans_table, fp);
    debug_string("name", name_ ? name_ : "", fp);
}

ATTRIB_GEN_NAME *find_named_attrib(ENTITY const *owner, char const *name) {
    if (owner == nullptr)
        return nullptr;
    // Limiting the search to ATTRIB_GEN_NAME_TYPE is what makes the static_cast below valid.
    for (ATTRIB *a = find_attrib(owner, ATTRIB_GENERIC_TYPE, ATTRIB_GEN_NAME_TYPE); a;
         a = find_next_attrib(a, ATTRIB_GENERIC_TYPE, ATTRIB_GEN_NAME_TYPE)) {
        auto *g = static_cast<ATTRIB_GEN_NAME *>(a);
        if (same_name(g->name(), name))
            return g;
    }
    return nullptr;
}

// Feeding each result back in visits the attributes of one name in turn. Fetch the next one before
// losing or moving the current one, since the search continues from its place on the owner.
ATTRIB_GEN_NAME *find_next_named_attrib(ATTRIB_GEN_NAME const *attrib) {
    if (attrib == nullptr)
        return nullptr;
    for (ATTRIB *a = find_next_attrib(attrib, ATTRIB_GENERIC_TYPE, ATTRIB_GEN_NAME_TYPE); a;
         a = find_next_attrib(a, ATTRIB_GENERIC_TYPE, ATTRIB_GEN_NAME_TYPE)) {
        auto *g = static_cast<ATTRIB_GEN_NAME *>(a);
        if (same_name(g->name(), attrib->name()))
            return g;
    }
    return nullptr;
}
