/*
 * Implements the attributes that carry a single value on top of ATTRIB_GEN_NAME, which looks after
 * the owner, the name and the three actions. Setters and value-changing transforms call backup()
 * before they touch value_. Saving writes the id, then the base part, then the value, and
 * restoring reads the base part and the value in that same order. Entity pointers take a second
 * step: a restore leaves a record index in value_, and fix_common later turns it into an address.
 * The string owns its text, the plain pointer shares its target with copies, and the entity
 * reference has its target copied too.
 */
#include "genattr/attrib_gen_typed.h"

#include <string.h>

#include "genattr/attrib_values.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/transf.h"

// The quoted names are also the ids that save_common writes, so changing one changes the saved
// form and must be done in both places.
ENTITY_DEF(ATTRIB_GEN_INTEGER, ATTRIB_GEN_NAME, "integer_attrib")
ENTITY_DEF(ATTRIB_GEN_REAL, ATTRIB_GEN_NAME, "real_attrib")
ENTITY_DEF(ATTRIB_GEN_POSITION, ATTRIB_GEN_NAME, "position_attrib")
ENTITY_DEF(ATTRIB_GEN_VECTOR, ATTRIB_GEN_NAME, "vector_attrib")
ENTITY_DEF(ATTRIB_GEN_STRING, ATTRIB_GEN_NAME, "string_attrib")
ENTITY_DEF(ATTRIB_GEN_POINTER, ATTRIB_GEN_NAME, "pointer_attrib")
ENTITY_DEF(ATTRIB_GEN_ENTITY, ATTRIB_GEN_NAME, "entity_attrib")

using namespace genattr_values;

// The members every class with a value held by value shares; D the default value.
#define GENATTR_VALUE_MEMBERS(X, P, NAME, D)                                                      \
    X::X() : ATTRIB_GEN_NAME(), value_(D) {}                                                      \
    X::X(ENTITY *owner, char const *name, P value, split_action split, merge_action merge,        \
         trans_action trans)                                                                      \
        : ATTRIB_GEN_NAME(owner, name, split, merge, trans), value_(value) {}                     \
    void X::set_value(P value) {                                                                  \
        backup();                                                                                 \
        value_ = value;                                                                           \
    }                                                                                             \
    ATTRIB_GEN_NAME *X::duplicate(ENTITY *new_owner) const {                                      \
        return new X(new_owner, name(), value_, split_act(), merge_act(), trans_act());           \
    }                                                                                             \
    void X::save_common(ENTITY_LIST &list) const {                                                \
        write_id_level(NAME, X##_LEVEL);                                                          \
        ATTRIB_GEN_NAME::save_common(list);                                                       \
        write_value(value_);                                                                      \
    }                                                                                             \
    void X::restore_common() {                                                                    \
        ATTRIB_GEN_NAME::restore_common();                                                        \
        read_value(value_);                                                                       \
    }                                                                                             \
    void X::fix_common(ENTITY **array) { ATTRIB_GEN_NAME::fix_common(array); }                    \
    void X::copy_common(ENTITY_LIST &list, X const *from) {                                       \
        ATTRIB_GEN_NAME::copy_common(list, from);                                                 \
        value_ = from->value_;                                                                    \
    }                                                                                             \
    void X::copy_scan(ENTITY_LIST &list) const { ATTRIB_GEN_NAME::copy_scan(list); }              \
    void X::debug_ent(FILE *fp) const {                                                           \
        ATTRIB_GEN_NAME::debug_ent(fp);                                                           \
        if (fp != nullptr)                                                                        \
            debug_value(value_, fp);                                                              \
    }

// The last argument is the value an attribute made by the default constructor holds until
// restore_common, copy_common or set_value replaces it. The reading, writing and debug helpers are
// chosen by the type of value_, so a further value type needs its own overloads of them.
GENATTR_VALUE_MEMBERS(ATTRIB_GEN_INTEGER, int, "integer_attrib", 0)
GENATTR_VALUE_MEMBERS(ATTRIB_GEN_REAL, double, "real_attrib", 0.0)
GENATTR_VALUE_MEMBERS(ATTRIB_GEN_POSITION, position const &, "position_attrib", position(0, 0, 0))
GENATTR_VALUE_MEMBERS(ATTRIB_GEN_VECTOR, vector const &, "vector_attrib", vector(0, 0, 0))

#undef GENATTR_VALUE_MEMBERS

void ATTRIB_GEN_INTEGER::do_transform(transf const &) {}
// The shared class macro declares this override for every value class, so plain numbers need a
// body as well; an empty one keeps the number as it is when the owner moves.
void ATTRIB_GEN_REAL::do_transform(transf const &) {}

void ATTRIB_GEN_POSITION::do_transform(transf const &t) {
    backup();
    // With a pure translation by (1, 0, 0), the position (2, 3, 4) becomes (3, 3, 4).
    value_ *= t;
}

void ATTRIB_GEN_VECTOR::do_transform(transf const &t) {
    backup();
    // The same translation by (1, 0, 0) leaves the vector (2, 3, 4) unchanged, since the type of
    // value_ selects the product without translation.
    value_ *= t;
}

// ---- string

ATTRIB_GEN_STRING::ATTRIB_GEN_STRING() : ATTRIB_GEN_NAME(), value_(nullptr) {}

// The text is copied, so the caller may free or reuse its buffer afterwards.
ATTRIB_GEN_STRING::ATTRIB_GEN_STRING(ENTITY *owner, char const *name, char const *value, split_action split,
                                     merge_action merge, trans_action trans)
    : ATTRIB_GEN_NAME(owner, name, split, merge, trans), value_(copy_text(value)) {}

// A memberwise copy would leave two attributes holding one buffer, and both destructors would free
// it.
ATTRIB_GEN_STRING::ATTRIB_GEN_STRING(ATTRIB_GEN_STRING const &other)
    : ATTRIB_GEN_NAME(other), value_(copy_text(other.value_)) {}

ATTRIB_GEN_STRING &ATTRIB_GEN_STRING::operator=(ATTRIB_GEN_STRING const &other) {
    // Self-assignment leaves here, so replace_text is not handed one buffer as both its target and
    // its source.
    if (this == &other)
        return *this;
    ATTRIB_GEN_NAME::operator=(other);
    replace_text(value_, other.value_);
    return *this;
}

// The array form of delete means that whatever is put in value_ must come from new[].
ATTRIB_GEN_STRING::~ATTRIB_GEN_STRING() { delete[] value_; }

void ATTRIB_GEN_STRING::set_value(char const *value) {
    backup();
    replace_text(value_, value);
}

ATTRIB_GEN_NAME *ATTRIB_GEN_STRING::duplicate(ENTITY *new_owner) const {
    return new ATTRIB_GEN_STRING(new_owner, name(), value_, split_act(), merge_act(), trans_act());
}

void ATTRIB_GEN_STRING::save_common(ENTITY_LIST &list) const {
    write_id_level("string_attrib", ATTRIB_GEN_STRING_LEVEL);
    ATTRIB_GEN_NAME::save_common(list);
    // Null and the empty text give the same record, so the difference between them does not
    // survive a save.
    write_string(value_ ? value_ : "");
}

void ATTRIB_GEN_STRING::restore_common() {
    ATTRIB_GEN_NAME::restore_common();
    int length = 0;
    char *value = read_string(length);
    // The new text is read before the old one is freed, and the attribute then owns the buffer
    // read_string returned. The length is taken because the call asks for it and is not used.
    delete[] value_;
    value_ = value;
}

void ATTRIB_GEN_STRING::fix_common(ENTITY **array) { ATTRIB_GEN_NAME::fix_common(array); }

void ATTRIB_GEN_STRING::copy_common(ENTITY_LIST &list, ATTRIB_GEN_STRING const *from) {
    ATTRIB_GEN_NAME::copy_common(list, from);
    replace_text(value_, from->value_);
}

void ATTRIB_GEN_STRING::copy_scan(ENTITY_LIST &list) const { ATTRIB_GEN_NAME::copy_scan(list); }

void ATTRIB_GEN_STRING::debug_ent(FILE *fp) const {
    ATTRIB_GEN_NAME::debug_ent(fp);
    if (fp != nullptr)
        debug_string("value", value_ ? value_ : "", fp);
}

// ---- plain pointer

ATTRIB_GEN_POINTER::ATTRIB_GEN_POINTER() : ATTRIB_GEN_NAME(), value_(nullptr), index_held_(false) {}

ATTRIB_GEN_POINTER::ATTRIB_GEN_POINTER(ENTITY *owner, char const *name, ENTITY *value, split_action split,
                                       merge_action merge, trans_action trans)
    : ATTRIB_GEN_NAME(owner, name, split, merge, trans), value_(value), index_held_(false) {}

// After a restore, call this once fix_common has run: index_held_ is not changed here, and an
// address stored earlier would be taken for a record index.
void ATTRIB_GEN_POINTER::set_value(ENTITY *value) {
    backup();
    value_ = value;
}

// Both pieces of a split end up pointing at the same target.
ATTRIB_GEN_NAME *ATTRIB_GEN_POINTER::duplicate(ENTITY *new_owner) const {
    return new ATTRIB_GEN_POINTER(new_owner, name(), value_, split_act(), merge_act(), trans_act());
}

void ATTRIB_GEN_POINTER::save_common(ENTITY_LIST &list) const {
    write_id_level("pointer_attrib", ATTRIB_GEN_POINTER_LEVEL);
    ATTRIB_GEN_NAME::save_common(list);
    write_ptr(value_, list);
}

void ATTRIB_GEN_POINTER::restore_common() {
    ATTRIB_GEN_NAME::restore_common();
    value_ = read_ptr();
    // Tells fix_common that value_ holds a record index in the guise of a pointer and must not be
    // followed yet.
    index_held_ = true;
}

void ATTRIB_GEN_POINTER::fix_common(ENTITY **array) {
    ATTRIB_GEN_NAME::fix_common(array);
    // Clearing the flag makes the conversion happen once. After a copy the flag is false, so the
    // real address set by copy_common is left alone instead of being used as an index.
    if (index_held_) {
        index_held_ = false;
        value_ = read_array(array, pointer_index(value_));
    }
}

void ATTRIB_GEN_POINTER::copy_common(ENTITY_LIST &list, ATTRIB_GEN_POINTER const *from) {
    ATTRIB_GEN_NAME::copy_common(list, from);
    value_ = from->value_;
    index_held_ = false;
}

// The target stays out of the list, which is why copy_common keeps the address and does not look
// up an index; the two have to change together.
void ATTRIB_GEN_POINTER::copy_scan(ENTITY_LIST &list) const { ATTRIB_GEN_NAME::copy_scan(list); }

void ATTRIB_GEN_POINTER::restore_scan(ENTITY_LIST &list) const {
    ATTRIB_GEN_NAME::restore_scan(list);
    // A null target adds nothing to the list.
    if (value_ != nullptr)
        list.add(value_);
}

void ATTRIB_GEN_POINTER::debug_ent(FILE *fp) const {
    ATTRIB_GEN_NAME::debug_ent(fp);
    if (fp != nullptr)
        debug_old_pointer("value", value_, fp);
}

// ---- entity reference

ATTRIB_GEN_ENTITY::ATTRIB_GEN_ENTITY() : ATTRIB_GEN_NAME(), value_(nullptr) {}

ATTRIB_GEN_ENTITY::ATTRIB_GEN_ENTITY(ENTITY *owner, char const *name, ENTITY *value, split_action split,
                                     merge_action merge, trans_action trans)
    : ATTRIB_GEN_NAME(owner, name, split, merge, trans), value_(value) {}

void ATTRIB_GEN_ENTITY::set_value(ENTITY *value) {
    backup();
    value_ = value;
}

ATTRIB_GEN_NAME *ATTRIB_GEN_ENTITY::duplicate(ENTITY *new_owner) const {
    // The split piece gets a copy of its own; a copy that fails leaves it without a value.
    ENTITY *copy = nullptr;
    if (!api_copy_entity(value_, copy).ok())
        copy = nullptr;
    // The new attribute refers to the copied entity, so a later transform of one piece leaves the
    // other's entity in place.
    return new ATTRIB_GEN_ENTITY(new_owner, name(), copy, split_act(), merge_act(), trans_act());
}

// No backup() is needed for the attribute itself, because value_ keeps the same address and the
// change is made in the entity it points to.
void ATTRIB_GEN_ENTITY::do_transform(transf const &t) {
    // A failure leaves the entity as it was; the owner's transform goes on.
    (void)api_apply_transf(value_, t);
}

void ATTRIB_GEN_ENTITY::save_common(ENTITY_LIST &list) const {
    write_id_level("entity_attrib", ATTRIB_GEN_ENTITY_LEVEL);
    ATTRIB_GEN_NAME::save_common(list);
    write_ptr(value_, list);
}

void ATTRIB_GEN_ENTITY::restore_common() {
    ATTRIB_GEN_NAME::restore_common();
    value_ = read_ptr();
}

// Converts without a flag, unlike ATTRIB_GEN_POINTER, because restore_common and copy_common both
// leave an index in value_. It must run once after either of them; a second run would read an
// address as an index.
void ATTRIB_GEN_ENTITY::fix_common(ENTITY **array) {
    ATTRIB_GEN_NAME::fix_common(array);
    value_ = read_array(array, pointer_index(value_));
}

void ATTRIB_GEN_ENTITY::copy_common(ENTITY_LIST &list, ATTRIB_GEN_ENTITY const *from) {
    ATTRIB_GEN_NAME::copy_common(list, from);
    // Stores the target's place in the copy list, not its address. A target at place 5 is held as
    // index 5, and fix_common then takes entry 5 of the array it is given; a null reference is
    // held as -1.
    value_ = index_pointer(from->value_ ? list.lookup(from->value_) : -1);
}

// Must run before copy_common, whose lookup relies on the target already being in the list.
void ATTRIB_GEN_ENTITY::copy_scan(ENTITY_LIST &list) const {
    ATTRIB_GEN_NAME::copy_scan(list);
    if (value_ != nullptr)
        list.add(value_);
}

void ATTRIB_GEN_ENTITY::debug_ent(FILE *fp) const {
    ATTRIB_GEN_NAME::debug_ent(fp);
    if (fp != nullptr)
        debug_new_pointer("value", value_, fp);
}
