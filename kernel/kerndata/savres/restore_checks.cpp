/*
 * Holds the state behind the restore checks: tables that subsystems fill at load, and the
 * out-of-line halves of the header's inline lookups. Registration ignores a repeated entry, and
 * the lookups then read the tables on each reference or record. Every table is
 * constant-initialized, so a registration made from another file's static initializer finds it
 * ready.
 */
#include "kernel/kerndata/savres/restore_checks.h"

#include <stdlib.h>

namespace {
constinit restored_structure_check structure_check = nullptr;
// Few: one per subsystem.
constexpr int max_records_checks = 16;
constinit restored_structure_check records_checks[max_records_checks] = {};
constinit int records_check_count = 0;
}  // namespace

constinit std::type_info const *followed_at[followed_slots] = {};
constinit noted_slots *noting_slots = nullptr;
constinit known_record_types const *record_types = nullptr;
constinit class_answer class_answers[class_answer_slots] = {};

namespace {
// Few: the topology's and the geometry's.
constexpr int max_tests_by_type = 32;
typedef int (*class_test)(ENTITY const *);
constinit class_test tests_by_type[max_tests_by_type] = {};
constinit int test_by_type_count = 0;
}  // namespace

void add_class_test_by_type(int (*is_class)(ENTITY const *)) {
    for (int i = 0; i < test_by_type_count; ++i)
        if (tests_by_type[i] == is_class)
            return;
    // A test that finds no room still works; its answers are just computed on every call.
    if (test_by_type_count < max_tests_by_type)
        tests_by_type[test_by_type_count++] = is_class;
}

void forget_class_answers() {
    for (class_answer &a : class_answers)
        a = class_answer{nullptr, nullptr, false};
}

bool class_answer_of(std::type_info const *t, int (*is_class)(ENTITY const *), ENTITY const *e) {
    bool const answer = is_class(e) != 0;
    // Only registered tests are kept, since another may answer by the entity's own data. The store
    // overwrites whichever pair held the slot; restored_is compares both type and test, so a
    // collision costs only a recomputation.
    for (int i = 0; i < test_by_type_count; ++i)
        if (tests_by_type[i] == is_class) {
            class_answers[class_answer_slot(t, is_class)] = class_answer{t, is_class, answer};
            break;
        }
    return answer;
}

noted_slots::~noted_slots() { free(at); }

bool noted_slots::grow() {
    size_t const more = room < 1024 ? 1024 : 2 * room;
    // Null ents marks noting as stopped, so later calls do not allocate again. A failed realloc
    // leaves the old block in at, which the destructor frees.
    int *const bigger = ents != nullptr ? (int *)realloc(at, more * sizeof *at) : nullptr;
    if (bigger == nullptr) {
        ents = nullptr;
        return false;
    }
    at = bigger;
    room = more;
    return true;
}

namespace {
constinit std::type_info const *followed_classes[max_followed_classes] = {};
constinit int followed_class_count = 0;
}  // namespace

void add_followed_class(std::type_info const &type) {
    for (int i = 0; i < followed_class_count; ++i)
        if (*followed_classes[i] == type)
            return;
    if (followed_class_count >= max_followed_classes)
        return;
    followed_classes[followed_class_count++] = &type;
    unsigned i = followed_slot(&type);
    // Linear probing with wrap: if slots 62 and 63 are taken, 0 is tried next. At most 24 of 64
    // slots fill, so a null always ends this loop and the one in followed_class.
    while (followed_at[i] != nullptr)
        i = (i + 1) & (followed_slots - 1);
    followed_at[i] = &type;
}

void set_restored_structure_check(restored_structure_check check) { structure_check = check; }

restored_structure_check get_restored_structure_check() { return structure_check; }

void add_restored_records_check(restored_structure_check check) {
    for (int i = 0; i < records_check_count; ++i)
        if (records_checks[i] == check)
            return;
    if (records_check_count < max_records_checks)
        records_checks[records_check_count++] = check;
}

// Checks run in the order they were added.
void run_restored_records_checks(ENTITY **ents, int count) {
    for (int i = 0; i < records_check_count; ++i)
        records_checks[i](ents, count);
}
