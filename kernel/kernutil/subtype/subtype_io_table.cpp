#include "kernel/kernutil/subtype/subtype_io_table.h"

#include <stdlib.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/kernutil/subtype/subtype_object.h"

namespace {

constexpr int table_step = 62;

struct subtype_table {
    subtype_object **entries;
    int count;
    int capacity;
};

constinit subtype_table table = {nullptr, 0, 0};

bool grow() {
    int wanted = table.capacity + table_step;
    void *grown = realloc(table.entries, (size_t)wanted * sizeof(subtype_object *));
    if (grown == nullptr) {
        sys_error(FREE_STORE_OVERFLOW);
        return false;
    }
    table.entries = (subtype_object **)grown;
    table.capacity = wanted;
    return true;
}

}  // namespace

void init_subtype_io_table() { empty_subtype_io_table(); }

void empty_subtype_io_table() {
    // Taken out first: a use count released here may end objects whose destructors release
    // other entries.
    subtype_object **entries = table.entries;
    int count = table.count;
    table = {nullptr, 0, 0};
    for (int i = 0; i < count; ++i)
        if (entries[i])
            entries[i]->remove_ref();
    free(entries);
}

int lookup_subtype_io_table(subtype_object const *obj) {
    if (obj == nullptr)
        return -1;
    for (int i = 0; i < table.count; ++i)
        if (table.entries[i] == obj)
            return i;
    return -1;
}

int add_to_subtype_io_table(subtype_object *obj) {
    if (table.count == table.capacity && !grow())
        return -1;
    if (obj)
        obj->add_ref();
    table.entries[table.count] = obj;
    return table.count++;
}

subtype_object *subtype_io_table_entry(int index) {
    if (index < 0 || index >= table.count)
        return nullptr;
    return table.entries[index];
}

void set_subtype_io_table_entry(int index, subtype_object *obj) {
    if (index == table.count) {
        add_to_subtype_io_table(obj);
        return;
    }
    if (index < 0 || index > table.count)
        return;
    subtype_object *old = table.entries[index];
    if (obj)
        obj->add_ref();
    table.entries[index] = obj;
    if (old)
        old->remove_ref();
}

int subtype_io_table_count() { return table.count; }
