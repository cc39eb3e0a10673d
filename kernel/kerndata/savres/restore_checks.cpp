#include "kernel/kerndata/savres/restore_checks.h"

namespace {
constinit restored_structure_check structure_check = nullptr;
}  // namespace

void set_restored_structure_check(restored_structure_check check) { structure_check = check; }

restored_structure_check get_restored_structure_check() { return structure_check; }
