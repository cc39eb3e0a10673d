#pragma once
// Tables of value and name pairs, ended by an entry whose name is null; the value of that
// terminating entry answers names that the table does not hold.

#include <stdint.h>

struct enum_entry {
    int32_t value;
    char const *name;  // null ends the table
};

class enum_table {
    enum_entry const *table_;
public:
    constexpr explicit enum_table(enum_entry const *table) : table_(table) {}

    // The value of the entry whose name equals name exactly (case counts), else the
    // terminating entry's value (also for a null name).
    int value(char const *name) const;
    // The name of the first entry with that value, else null.
    char const *string(int value) const;

    enum_entry const *entries() const { return table_; }
};
