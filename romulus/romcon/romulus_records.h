#pragma once
// Checked access to the reader's tables for the body builder: every record, property, value
// and pointer is checked before use and fails with ROM_BAD_RECORD.

#include "romulus/romcon/romulus_read.h"

// A record type as the builder sees it: absent types have no records.
struct rom_type_info {
    int index;  // schema index, -1 when absent
    int first;
    int count;
    bool holds(int recno) const { return count > 0 && recno >= first && recno - first < count; }
};
rom_type_info rom_type(char const *name);

// The property's index in its type's schema entry (the later of two of one name), or -1.
int rom_prop(rom_type_info const &t, char const *name);
// Fails unless the property's declared value type is the one given.
void rom_require_type(rom_type_info const &t, int prop, int value_type);

rom_property const &rom_value(int recno, int prop);
int rom_int(int recno, int prop, int i = 0);
double rom_real(int recno, int prop, int i = 0);
int rom_count(int recno, int prop);
// A pointer value that must name a record of the target type (0 allowed when zero_ok).
int rom_ptr(int recno, int prop, int i, rom_type_info const &target, bool zero_ok = false);
void rom_set_int(int recno, int prop, int i, int value);
[[noreturn]] void rom_bad_record();
