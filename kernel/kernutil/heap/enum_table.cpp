/*
 * Linear lookups in both directions over a null-terminated table; the first match wins among
 * duplicates.
 */
#include "kernel/kernutil/heap/enum_table.h"

#include <string.h>

int enum_table::value(char const *name) const {
    enum_entry const *e = table_;
    for (; e->name != nullptr; ++e)
        if (name != nullptr && strcmp(e->name, name) == 0)
            return e->value;
    // The loop stopped on the terminating entry, so e->value is the default.
    return e->value;
}

char const *enum_table::string(int value) const {
    for (enum_entry const *e = table_; e->name != nullptr; ++e)
        if (e->value == value)
            return e->name;
    return nullptr;
}
