/*
 * Implements the test entities' setters, notification count, save, restore, copy and debug output.
 * Restore and copy both work in two steps: the references are first held as indices dressed as
 * pointers, then fix_common turns them into entities through the array.
 */
#include "tests/kernel/kerndata/data/test_entities.h"

#include "kernel/kerndata/data/entity_debug.h"

int TEST_ENT::notified[4];

ENTITY_DEF(TEST_ENT, ENTITY, "tent")
ENTITY_DEF(TEST_SUB, TEST_ENT, "tsub")
ENTITY_NO_FIELDS_DEF(TEST_SUB, TEST_ENT, "tsub")

TEST_ENT::TEST_ENT(int value, ENTITY *first, ENTITY *second) : value_(value), first_(first), second_(second) {}

TEST_ENT::~TEST_ENT() { check_destroy(); }

void TEST_ENT::set_value(int v) {
    // The backup has to come before the assignment, or the copy would hold the new value.
    backup();
    value_ = v;
}

void TEST_ENT::set_first(ENTITY *e) {
    backup();
    first_ = e;
}

void TEST_ENT::roll_notify(BULLETIN_TYPE type, ENTITY *) { ++notified[type]; }

void TEST_ENT::save_common(ENTITY_LIST &list) const {
    // The order written here is the order restore_common reads: the base part, the value, then
    // both references.
    write_id_level("tent", TEST_ENT_LEVEL);
    ENTITY::save_common(list);
    write_int(value_);
    write_ptr(first_, list);
    write_ptr(second_, list);
}

void TEST_ENT::restore_common() {
    ENTITY::restore_common();
    value_ = read_int();
    // Until fix_common has run, these hold indices and must not be dereferenced.
    first_ = read_ptr();
    second_ = read_ptr();
}

void TEST_ENT::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    first_ = read_array(array, pointer_index(first_));
    second_ = read_array(array, pointer_index(second_));
}

void TEST_ENT::copy_common(ENTITY_LIST &list, TEST_ENT const *from) {
    ENTITY::copy_common(list, from);
    value_ = from->value_;
    // A null reference is stored as index -1, which read_array turns back into null.
    first_ = index_pointer(from->first_ ? list.lookup(from->first_) : -1);
    second_ = index_pointer(from->second_ ? list.lookup(from->second_) : -1);
}

void TEST_ENT::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(first_);
    list.add(second_);
}

void TEST_ENT::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_int("Value", value_, fp);
    debug_new_pointer("First", first_, fp);
    debug_new_pointer("Second", second_, fp);
}

ENTITY_DEF(TEST_LONG_NAME, ENTITY, "test_entity_with_a_rather_long_saved_name")
ENTITY_NO_FIELDS_DEF(TEST_LONG_NAME, ENTITY, "test_entity_with_a_rather_long_saved_name")
