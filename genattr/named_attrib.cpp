/*
 * Attaches named values to entities and finds or removes them by name, kind and value. The base
 * attribute holds just a name; the derived kinds add an integer, logical, real, string, position
 * or vector. Every search goes through one name search along the attribute chain, and the typed
 * searches then test the kind and compare the value. Adding constructs an attribute on the entity
 * and removing makes it lose itself, both inside an api frame that reports through an outcome. The
 * kinds held by value share one macro, while the string kind is written out because it owns a
 * buffer.
 */
#include "genattr/named_attrib.h"

#include <math.h>
#include <string.h>

#include "genattr/attrib_values.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/transf.h"

// The save_common methods pass these same identifiers to write_id_level, so change them in both
// places together.
ENTITY_DEF(NAMED_ATTRIB, ATTRIB_KW, "named_attribute")
ENTITY_DEF(NAMED_INT_ATTRIB, NAMED_ATTRIB, "named_int_attribute")
ENTITY_DEF(NAMED_LOGICAL_ATTRIB, NAMED_ATTRIB, "named_logical_attribute")
ENTITY_DEF(NAMED_REAL_ATTRIB, NAMED_ATTRIB, "named_real_attribute")
ENTITY_DEF(NAMED_STRING_ATTRIB, NAMED_ATTRIB, "named_string_attribute")
ENTITY_DEF(NAMED_POS_ATTRIB, NAMED_ATTRIB, "named_pos_attribute")
ENTITY_DEF(NAMED_VEC_ATTRIB, NAMED_ATTRIB, "named_vec_attribute")

using namespace genattr_values;

// ---- the base

NAMED_ATTRIB::NAMED_ATTRIB() : ATTRIB_KW(nullptr), name_(nullptr) {}

// The name is copied, so the caller keeps ownership of the string it passed.
NAMED_ATTRIB::NAMED_ATTRIB(ENTITY *owner, char const *name) : ATTRIB_KW(owner), name_(copy_text(name)) {}

// Each attribute deletes its own name, so a copy needs a buffer of its own.
NAMED_ATTRIB::NAMED_ATTRIB(NAMED_ATTRIB const &other) : ATTRIB_KW(other), name_(copy_text(other.name_)) {}

NAMED_ATTRIB &NAMED_ATTRIB::operator=(NAMED_ATTRIB const &other) {
    // Self-assignment is skipped, so name_ is never replaced from its own buffer.
    if (this != &other) {
        ATTRIB_KW::operator=(other);
        replace_text(name_, other.name_);
    }
    return *this;
}

NAMED_ATTRIB::~NAMED_ATTRIB() { delete[] name_; }

void NAMED_ATTRIB::set_name(char const *name) { replace_text(name_, name); }

// A null argument is a wildcard that accepts every attribute, including one without a name. Any
// other argument, even an empty string, fails on an attribute whose name is null.
int NAMED_ATTRIB::is_named(char const *name) const {
    if (name == nullptr)
        return 1;
    return name_ != nullptr && strcmp(name_, name) == 0;
}

// Derived kinds call this before they write their value, so the name precedes the value in the
// file. A null name is saved as an empty string.
void NAMED_ATTRIB::save_common(ENTITY_LIST &list) const {
    write_id_level("named_attribute", NAMED_ATTRIB_LEVEL);
    ATTRIB_KW::save_common(list);
    write_string(name_ ? name_ : "");
}

void NAMED_ATTRIB::restore_common() {
    ATTRIB_KW::restore_common();
    int length = 0;
    // The returned buffer is adopted, not copied; the old name is deleted once the new one has
    // been read.
    char *name = read_string(length);
    delete[] name_;
    name_ = name;
}

void NAMED_ATTRIB::fix_common(ENTITY **array) { ATTRIB_KW::fix_common(array); }

void NAMED_ATTRIB::copy_common(ENTITY_LIST &list, NAMED_ATTRIB const *from) {
    ATTRIB_KW::copy_common(list, from);
    // The source keeps its own buffer, and this attribute gets a separate copy.
    replace_text(name_, from->name_);
}

void NAMED_ATTRIB::copy_scan(ENTITY_LIST &list) const { ATTRIB_KW::copy_scan(list); }

void NAMED_ATTRIB::debug_ent(FILE *fp) const {
    ATTRIB_KW::debug_ent(fp);
    if (fp != nullptr)
        debug_string("name", name_ ? name_ : "", fp);
}

// ---- the kinds held by value

#define NAMED_VALUE_MEMBERS(X, P, NAME, D)                                                        \
    X::X() : NAMED_ATTRIB(), value_(D) {}                                                         \
    X::X(ENTITY *owner, char const *name, P value) : NAMED_ATTRIB(owner, name), value_(value) {}  \
    void X::save_common(ENTITY_LIST &list) const {                                                \
        write_id_level(NAME, X##_LEVEL);                                                          \
        NAMED_ATTRIB::save_common(list);                                                          \
        write_value(value_);                                                                      \
    }                                                                                             \
    void X::restore_common() {                                                                    \
        NAMED_ATTRIB::restore_common();                                                           \
        read_value(value_);                                                                       \
    }                                                                                             \
    void X::fix_common(ENTITY **array) { NAMED_ATTRIB::fix_common(array); }                       \
    void X::copy_common(ENTITY_LIST &list, X const *from) {                                       \
        NAMED_ATTRIB::copy_common(list, from);                                                    \
        value_ = from->value_;                                                                    \
    }                                                                                             \
    void X::copy_scan(ENTITY_LIST &list) const { NAMED_ATTRIB::copy_scan(list); }

// Each use writes the constructors and the save, restore, fix, copy and scan methods of one class.
// The last argument is the value of a default-constructed attribute, for example 0 or the position
// (0, 0, 0). The type of value_ selects the write_value and read_value overloads, and the value
// follows the base part in both directions, so the two methods must be changed together.
NAMED_VALUE_MEMBERS(NAMED_INT_ATTRIB, int, "named_int_attribute", 0)
NAMED_VALUE_MEMBERS(NAMED_LOGICAL_ATTRIB, int, "named_logical_attribute", 0)
NAMED_VALUE_MEMBERS(NAMED_REAL_ATTRIB, double, "named_real_attribute", 0.0)
NAMED_VALUE_MEMBERS(NAMED_POS_ATTRIB, position const &, "named_pos_attribute", position(0, 0, 0))
NAMED_VALUE_MEMBERS(NAMED_VEC_ATTRIB, vector const &, "named_vec_attribute", vector(0, 0, 0))

#undef NAMED_VALUE_MEMBERS

void NAMED_INT_ATTRIB::trans_owner(transf const &) {}
void NAMED_LOGICAL_ATTRIB::trans_owner(transf const &) {}
// A real is treated as a plain number: even if it stands for a length, a scaling transform of the
// owner does not change it.
void NAMED_REAL_ATTRIB::trans_owner(transf const &) {}

// Unlike the numeric kinds, a position follows its owner. The backup comes first so that it holds
// the value from before the transform.
void NAMED_POS_ATTRIB::trans_owner(transf const &t) {
    backup();
    value_ *= t;
}

void NAMED_VEC_ATTRIB::trans_owner(transf const &t) {
    // As for positions, the old value has to be recorded before it is overwritten.
    backup();
    value_ *= t;
}

void NAMED_INT_ATTRIB::debug_ent(FILE *fp) const {
    NAMED_ATTRIB::debug_ent(fp);
    if (fp != nullptr)
        debug_int("value", value_, fp);
}

// Any nonzero value prints as TRUE, which agrees with how same_logical compares.
void NAMED_LOGICAL_ATTRIB::debug_ent(FILE *fp) const {
    NAMED_ATTRIB::debug_ent(fp);
    if (fp != nullptr)
        debug_string("value", value_ ? "TRUE" : "FALSE", fp);
}

void NAMED_REAL_ATTRIB::debug_ent(FILE *fp) const {
    NAMED_ATTRIB::debug_ent(fp);
    if (fp != nullptr)
        debug_real("value", value_, fp);
}

void NAMED_POS_ATTRIB::debug_ent(FILE *fp) const {
    NAMED_ATTRIB::debug_ent(fp);
    if (fp != nullptr)
        debug_field("value", value_, fp);
}

void NAMED_VEC_ATTRIB::debug_ent(FILE *fp) const {
    NAMED_ATTRIB::debug_ent(fp);
    if (fp != nullptr)
        debug_field("value", value_, fp);
}

// ---- the string kind

NAMED_STRING_ATTRIB::NAMED_STRING_ATTRIB() : NAMED_ATTRIB(), value_(nullptr) {}

// Both strings are copied, and a null value stays null instead of becoming an empty string.
NAMED_STRING_ATTRIB::NAMED_STRING_ATTRIB(ENTITY *owner, char const *name, char const *value)
    : NAMED_ATTRIB(owner, name), value_(copy_text(value)) {}

// The base copies the name and this class the value; sharing value_ would have both destructors
// delete the same buffer.
NAMED_STRING_ATTRIB::NAMED_STRING_ATTRIB(NAMED_STRING_ATTRIB const &other)
    : NAMED_ATTRIB(other), value_(copy_text(other.value_)) {}

NAMED_STRING_ATTRIB &NAMED_STRING_ATTRIB::operator=(NAMED_STRING_ATTRIB const &other) {
    if (this != &other) {
        // The base assignment replaces the name, so only the value is left to do here.
        NAMED_ATTRIB::operator=(other);
        replace_text(value_, other.value_);
    }
    return *this;
}

// Only the value is released here; the base destructor runs afterwards and deletes the name.
NAMED_STRING_ATTRIB::~NAMED_STRING_ATTRIB() { delete[] value_; }

void NAMED_STRING_ATTRIB::set_value(char const *value) { replace_text(value_, value); }

void NAMED_STRING_ATTRIB::save_common(ENTITY_LIST &list) const {
    write_id_level("named_string_attribute", NAMED_STRING_ATTRIB_LEVEL);
    NAMED_ATTRIB::save_common(list);
    // Null and empty values look the same in the file, although the comparison used by the
    // searches tells them apart.
    write_string(value_ ? value_ : "");
}

// Reads the name through the base first, matching the order in save_common.
void NAMED_STRING_ATTRIB::restore_common() {
    NAMED_ATTRIB::restore_common();
    int length = 0;
    // Ownership of the buffer passes to value_, so it must not be deleted here.
    char *value = read_string(length);
    delete[] value_;
    value_ = value;
}

void NAMED_STRING_ATTRIB::fix_common(ENTITY **array) { NAMED_ATTRIB::fix_common(array); }

void NAMED_STRING_ATTRIB::copy_common(ENTITY_LIST &list, NAMED_STRING_ATTRIB const *from) {
    NAMED_ATTRIB::copy_common(list, from);
    // A pointer assignment would leave two owners for one buffer, so the text is copied.
    replace_text(value_, from->value_);
}

void NAMED_STRING_ATTRIB::copy_scan(ENTITY_LIST &list) const { NAMED_ATTRIB::copy_scan(list); }

void NAMED_STRING_ATTRIB::debug_ent(FILE *fp) const {
    NAMED_ATTRIB::debug_ent(fp);
    if (fp != nullptr)
        debug_string("value", value_ ? value_ : "", fp);
}

// ---- finding

NAMED_ATTRIB *find_named_attribute(ENTITY const *start, char const *name) {
    if (start == nullptr)
        return nullptr;
    // The start may be an entity or a named attribute. From an entity the search begins with its
    // first named attribute, from a named attribute with the one after it, so a result can be
    // passed back in to continue. With a chain "x", "y", "x", the first call for "x" gives the
    // first, the next call the third, and the call after that null. It follows that attributes
    // hanging on a named attribute are not found by starting from it.
    ATTRIB *a = is_NAMED_ATTRIB(start) ? find_next_attrib(static_cast<ATTRIB const *>(start), ATTRIB_KW_TYPE,
                                                           NAMED_ATTRIB_TYPE)
                                       : find_attrib(start, ATTRIB_KW_TYPE, NAMED_ATTRIB_TYPE);
    for (; a; a = find_next_attrib(a, ATTRIB_KW_TYPE, NAMED_ATTRIB_TYPE))
        if (static_cast<NAMED_ATTRIB *>(a)->is_named(name))
            return static_cast<NAMED_ATTRIB *>(a);
    return nullptr;
}

namespace {

bool same(int a, int b) { return a == b; }
// Reals match when they differ by strictly less than the tolerance, so exact equality is not
// needed. A NaN matches nothing, not even another NaN.
bool same(double a, double b) { return fabs(a - b) < get_resmch(); }
bool same(position const &a, position const &b) { return is_equal(a, b); }
bool same(vector const &a, vector const &b) { return is_equal(a, b); }
// Null equals only null: a search for an empty string does not find a null value.
bool same(char const *a, char const *b) { return a == nullptr || b == nullptr ? a == b : strcmp(a, b) == 0; }
// Compares truth, not numbers: 1 and 5 match, 0 and 1 do not.
bool same_logical(int a, int b) { return (a != 0) == (b != 0); }

// K appears only in the body, so callers must name it. The name search returns attributes of any
// kind, and the kind test must stay in front of the cast, which is valid only for a K. If "n"
// exists as the real 3.0 and as the integer 3, a search for the integer steps over the real one.
template <class K, class V, class Same>
NAMED_ATTRIB *find_kind(ENTITY const *start, char const *name, int (*is_kind)(ENTITY const *), V const &value,
                        Same same_value) {
    for (NAMED_ATTRIB *a = find_named_attribute(start, name); a; a = find_named_attribute(a, name))
        if (is_kind(a) && same_value(static_cast<K *>(a)->get_value(), value))
            return a;
    return nullptr;
}

// Every match loses itself and the search goes on from the last attribute kept (or the
// entity): the lost one is out of the chain.
template <class K, class V, class Same>
void remove_kind(ENTITY *e, char const *name, int (*is_kind)(ENTITY const *), V const &value, Same same_value) {
    // Take values 1, 2, 1 under one name and remove 1. The first is lost and place stays at the
    // entity; the search then finds 2, which is kept and becomes place; from there the last 1 is
    // found and lost, and the next search returns null. A null entity ends the loop at once.
    ENTITY const *place = e;
    while (NAMED_ATTRIB *a = find_named_attribute(place, name)) {
        if (is_kind(a) && same_value(static_cast<K *>(a)->get_value(), value))
            a->lose();
        else
            place = a;
    }
}

}  // namespace

// The add and remove functions change the model in the api frame, without traces or checks.
#define NAMED_FRAME_BEGIN                                                                         \
    error_begin();                                                                                \
    api_bb_begin(1);                                                                              \
    API_FRAME_TRY_(1)

// Closes what NAMED_FRAME_BEGIN opened, in reverse order. A return statement inside the frame body
// would skip api_bb_end and error_end, which is why the functions return result only after the
// frame.
#define NAMED_FRAME_END                                                                           \
    API_FRAME_CATCH_(1)                                                                           \
    api_bb_end(result, 1);                                                                        \
    error_end();

// The pointer from new is not kept, because the constructor is given the entity and attaches the
// attribute to it. Nothing checks for an existing name, so adding the same name twice gives two
// attributes.
#define NAMED_ADD(SIGNATURE, MAKE)                                                                \
    outcome SIGNATURE {                                                                           \
        NAMED_FRAME_BEGIN                                                                         \
            MAKE;                                                                                 \
        NAMED_FRAME_END                                                                           \
        return result;                                                                            \
    }

// The type of the value argument chooses the kind: 1 makes an integer attribute, 1.0 a real one
// and "1" a string one. A bool is promoted to int and so makes an integer attribute; logicals have
// a function name of their own because they also take an int.
NAMED_ADD(add_named_attribute(ENTITY *e, char const *name), new NAMED_ATTRIB(e, name))
NAMED_ADD(add_named_attribute(ENTITY *e, char const *name, int value), new NAMED_INT_ATTRIB(e, name, value))
NAMED_ADD(add_named_logical_attribute(ENTITY *e, char const *name, int value),
          new NAMED_LOGICAL_ATTRIB(e, name, value))
NAMED_ADD(add_named_attribute(ENTITY *e, char const *name, double value), new NAMED_REAL_ATTRIB(e, name, value))
NAMED_ADD(add_named_attribute(ENTITY *e, char const *name, char const *value),
          new NAMED_STRING_ATTRIB(e, name, value))
NAMED_ADD(add_named_attribute(ENTITY *e, char const *name, position const &value),
          new NAMED_POS_ATTRIB(e, name, value))
NAMED_ADD(add_named_attribute(ENTITY *e, char const *name, vector const &value), new NAMED_VEC_ATTRIB(e, name, value))

#undef NAMED_ADD

// The search, and the removal, of one kind of value.
#define NAMED_KIND(FIND, REMOVE, K, P, SAME)                                                      \
    NAMED_ATTRIB *FIND(ENTITY *start, char const *name, P value) {                                \
        return find_kind<K>(start, name, is_##K, value, SAME);                                    \
    }                                                                                             \
    outcome REMOVE(ENTITY *e, char const *name, P value) {                                        \
        NAMED_FRAME_BEGIN                                                                         \
            remove_kind<K>(e, name, is_##K, value, SAME);                                         \
        NAMED_FRAME_END                                                                           \
        return result;                                                                            \
    }

NAMED_KIND(find_named_attribute, remove_named_attribute, NAMED_INT_ATTRIB, int, [](int a, int b) { return same(a, b); })
NAMED_KIND(find_named_logical_attribute, remove_named_logical_attribute, NAMED_LOGICAL_ATTRIB, int, same_logical)
NAMED_KIND(find_named_attribute, remove_named_attribute, NAMED_REAL_ATTRIB, double,
           [](double a, double b) { return same(a, b); })
NAMED_KIND(find_named_attribute, remove_named_attribute, NAMED_STRING_ATTRIB, char const *,
           [](char const *a, char const *b) { return same(a, b); })
NAMED_KIND(find_named_attribute, remove_named_attribute, NAMED_POS_ATTRIB, position const &,
           [](position const &a, position const &b) { return same(a, b); })
NAMED_KIND(find_named_attribute, remove_named_attribute, NAMED_VEC_ATTRIB, vector const &,
           [](vector const &a, vector const &b) { return same(a, b); })

#undef NAMED_KIND

outcome remove_named_attribute(ENTITY *e, char const *name) {
    // Removes every kind of named attribute that matches, and with a null name all named
    // attributes of the entity, since is_named accepts null. The search can restart from the
    // entity each time because no match is kept; the loop ends once lose() has taken the last one
    // off the chain.
    NAMED_FRAME_BEGIN
        while (NAMED_ATTRIB *a = find_named_attribute(e, name))
            a->lose();
    NAMED_FRAME_END
    return result;
}
