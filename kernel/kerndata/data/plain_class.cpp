/*
 * Fills a fixed array of class declarations and a hash table over it, keyed by the address of the
 * type record, as the declaration objects are constructed; lookups then just read the two.
 */
#include "kernel/kerndata/data/plain_class.h"

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/savres/restore_checks.h"

namespace {

constexpr int most_plain_classes = 24;
constinit plain_class declared[most_plain_classes] = {};
constinit int declared_count = 0;

}  // namespace

constinit plain_class const *plain_class_table[plain_class_slots] = {};

plain_class_declaration::plain_class_declaration(std::type_info const &type,
                                                 int (*scan)(ENTITY const *, ENTITY *[plain_most_scanned]),
                                                 bool (*image)(ENTITY const *), int (*is_class)(ENTITY const *)) {
    // A class declared twice, or more than the table holds, is a fault of the code: the test
    // of the declarations finds the class missing.
    if (plain_class_of(&type) != nullptr || declared_count >= most_plain_classes)
        return;
    plain_class &p = declared[declared_count++];
    p = plain_class{&type, scan, image, is_class};
    unsigned i = (unsigned)((uintptr_t)&type >> 4) & (plain_class_slots - 1);
    // At most 24 classes share 64 slots, so a free slot is always found and a lookup's probe ends
    // at a null. A record at address 0x1230 starts at slot 35 (0x123 & 63) and moves to 36 if that
    // is taken.
    while (plain_class_table[i] != nullptr)
        i = (i + 1) & (plain_class_slots - 1);
    plain_class_table[i] = &p;
    add_followed_class(type);
    if (is_class)
        add_class_test_by_type(is_class);
}

plain_class const *plain_class_of(ENTITY const *e) { return e ? plain_class_of(&typeid(*e)) : nullptr; }

int plain_class_count() { return declared_count; }
plain_class const &plain_class_at(int i) { return declared[i]; }
