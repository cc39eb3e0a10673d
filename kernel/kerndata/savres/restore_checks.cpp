#include "kernel/kerndata/savres/restore_checks.h"

#include <stdlib.h>

namespace {
constinit restored_structure_check structure_check = nullptr;
// Few: one per subsystem.
constexpr int max_records_checks = 16;
constinit restored_structure_check records_checks[max_records_checks] = {};
constinit int records_check_count = 0;
}  // namespace

constinit std::type_info const *followed_classes[max_followed_classes] = {};
constinit int followed_class_count = 0;
constinit noted_slots *noting_slots = nullptr;

noted_slots::~noted_slots() { free(at); }

bool noted_slots::grow() {
    size_t const more = room < 1024 ? 1024 : 2 * room;
    int *const bigger = ents != nullptr ? (int *)realloc(at, more * sizeof *at) : nullptr;
    if (bigger == nullptr) {
        ents = nullptr;
        return false;
    }
    at = bigger;
    room = more;
    return true;
}

void add_followed_class(std::type_info const &type) {
    for (int i = 0; i < followed_class_count; ++i)
        if (*followed_classes[i] == type)
            return;
    if (followed_class_count < max_followed_classes)
        followed_classes[followed_class_count++] = &type;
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

void run_restored_records_checks(ENTITY **ents, int count) {
    for (int i = 0; i < records_check_count; ++i)
        records_checks[i](ents, count);
}
