/*
 * Reads the filled tables for the body builder, ending in rom_bad_record when a record number,
 * property, index or pointer does not fit. A caller finds a type with rom_type and its properties
 * with rom_prop, then asks for values by record number. The value accessors all go through
 * rom_value, so the range checks on record and property sit there.
 */
#include "romulus/romcon/romulus_records.h"

#include <stdlib.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "romulus/romcon/romcon_errmod.h"

void rom_bad_record() {
    sys_error(ROM_BAD_RECORD);
    abort();  // sys_error returns only at debug level 40 of "error"; a bad record never goes on
}

// The count is the gap between neighbouring starting numbers: first = 1, 3, 3, 6 gives type 2
// first 3 and count 3.
rom_type_info rom_type(char const *name) {
    romulus_tables const &t = rom_tables();
    int const i = find_rec_type(name);
    if (i < 0)
        return {-1, 0, 0};
    return {i, t.first[i], t.first[i + 1] - t.first[i]};
}

int rom_prop(rom_type_info const &t, char const *name) {
    if (t.index < 0)
        return -1;
    rom_schema_entry const &s = rom_tables().schema[t.index];
    int found = -1;
    for (int i = 0; i < s.nprops; ++i)
        if (rom_same_name(s.props[i].name, name))
            found = i;
    return found;
}

void rom_require_type(rom_type_info const &t, int prop, int value_type) {
    // An absent type or property passes; only one that is declared can have the wrong type.
    if (t.index < 0 || prop < 0)
        return;
    int const declared = rom_tables().schema[t.index].props[prop].type;
    // Integers, pointers and indexes share the ints array, so a request for ROM_INTEGER takes all
    // three.
    bool const ok = value_type == ROM_INTEGER
                        ? declared == ROM_INTEGER || declared == ROM_POINTER || declared == ROM_INDEX
                        : declared == value_type;
    if (!ok)
        rom_bad_record();
}

rom_property const &rom_value(int recno, int prop) {
    romulus_tables const &t = rom_tables();
    if (t.records == nullptr || recno <= 0 || recno >= t.first[t.nrec_types] || t.records[recno] == nullptr)
        rom_bad_record();
    rom_record const *r = t.records[recno];
    if (prop < 0 || prop >= r->nprops)
        rom_bad_record();
    return r->props[prop];
}

int rom_count(int recno, int prop) { return rom_value(recno, prop).count; }

int rom_int(int recno, int prop, int i) {
    rom_property const &p = rom_value(recno, prop);
    if (p.ints == nullptr || i < 0 || i >= p.count)
        rom_bad_record();
    return p.ints[i];
}

double rom_real(int recno, int prop, int i) {
    rom_property const &p = rom_value(recno, prop);
    if (p.reals == nullptr || i < 0 || i >= p.count)
        rom_bad_record();
    return p.reals[i];
}

int rom_ptr(int recno, int prop, int i, rom_type_info const &target, bool zero_ok) {
    rom_property const &p = rom_value(recno, prop);
    if (p.type != ROM_POINTER)
        rom_bad_record();
    int const v = rom_int(recno, prop, i);
    if (v == 0 && zero_ok)
        return 0;
    if (!target.holds(v))
        rom_bad_record();
    return v;
}

void rom_set_int(int recno, int prop, int i, int value) {
    rom_property const &p = rom_value(recno, prop);
    if (p.ints == nullptr || i < 0 || i >= p.count)
        rom_bad_record();
    // The property is const but the array it points to is not, so later reads see the new value.
    p.ints[i] = value;
}
