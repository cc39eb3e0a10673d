#include "kernel/kerndata/savres/restore_checks.h"

namespace {
constinit restored_structure_check structure_check = nullptr;
// Few: one per subsystem.
constexpr int max_records_checks = 16;
constinit restored_structure_check records_checks[max_records_checks] = {};
constinit int records_check_count = 0;
}  // namespace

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
