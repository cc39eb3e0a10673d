/*
 * Maps error numbers to identifiers, texts and module names. A message_module takes an index in a
 * registry when built and gives up its slot when destroyed. The code of its entry i is (index + 1)
 * * capacity + i, and the lookups divide by capacity to get back. With a capacity of 1000, entry 5
 * of index 2 has code 3005: 3005 / 1000 - 1 is 2 and 3005 % 1000 is 5. Code 0 means success and
 * belongs to no module.
 */
#include "kernel/kernutil/errorsys/errmsg.h"

#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"

message_registry &error_registry() {
    static constinit message_registry registry;
    return registry;
}

int message_registry::add(message_module *m) {
    // Entry numbers must stay below capacity, or they would run into the next module's codes.
    // Growth shifts the codes of all modules, since message_code reads the current capacity on
    // each call.
    while (m->count() >= capacity)
        capacity *= 10;
    if (registered >= slots) {
        int32_t grown = slots == 0 ? 60 : slots + 10;
        message_module **fresh = (message_module **)calloc((size_t)grown, sizeof(message_module *));
        if (modules)
            memcpy(fresh, modules, (size_t)slots * sizeof(message_module *));
        free(modules);
        modules = fresh;
        slots = grown;
    }
    int index = registered;
    modules[index] = m;
    ++registered;
    ++alive;
    if ((unsigned)(capacity / 4) * (unsigned)registered > 0x40000000u) {
        obri_fprintf(stderr, "Too many modules/messages %d/%d\n", (int)registered, (int)capacity);
        // An exit callback can veto this; the call then returns and the module stays registered.
        obri_exit(2);
    }
    return index;
}

void message_registry::drop(message_module *m) {
    if (m->index() < 0 || m->index() >= registered || modules[m->index()] != m)
        return;
    // The slot is nulled, not closed up, so the other modules keep their indexes and codes.
    modules[m->index()] = nullptr;
    if (--alive == 0) {
        free(modules);
        modules = nullptr;
        slots = 0;
    }
}

message_module *message_registry::module_of(int n) const {
    if (n == 0 || modules == nullptr)
        return nullptr;
    // Codes below capacity, negative ones included, give a negative k and so no module. A dropped
    // module's slot answers null.
    int k = n / capacity - 1;
    if (k < 0 || k >= registered)
        return nullptr;
    return modules[k];
}

char const *message_registry::find_err_mess(int n) const {
    if (n == 0)
        return "success";
    message_module const *m = module_of(n);
    message_list const *e = m ? m->message(n % capacity) : nullptr;
    return e ? e->message : "unknown error";
}

char const *message_registry::find_err_ident(int n) const {
    if (n == 0)
        return "SUCCESS";
    message_module const *m = module_of(n);
    message_list const *e = m ? m->message(n % capacity) : nullptr;
    return e ? e->ident : "UNKNOWN";
}

char const *message_registry::find_err_module(int n) const {
    if (n == 0)
        return "<internal>";
    message_module const *m = module_of(n);
    return m ? m->module() : "unknown";
}

namespace {
// The table ends at the first entry with a null ident; a null table counts as empty.
int count_entries(message_list const *table) {
    int n = 0;
    if (table)
        while (table[n].ident != nullptr)
            ++n;
    return n;
}
}  // namespace

message_module::message_module(char const *path, message_list const *table)
    : message_module(path, table, error_registry()) {}

message_module::message_module(char const *path, message_list const *table, message_registry &registry)
    : path_(path), index_(-1), count_(count_entries(table)), table_(table), registry_(&registry) {
    // count_ is already set by now, which add needs to fit capacity to it.
    index_ = registry.add(this);
}

message_module::~message_module() { registry_->drop(this); }

int message_module::message_code(int i) const { return (index_ + 1) * registry_->capacity + i; }

message_list const *message_module::message(int i) const {
    if (i < 0 || i >= count_)
        return nullptr;
    return &table_[i];
}

char const *find_err_mess(int n) { return error_registry().find_err_mess(n); }
char const *find_err_ident(int n) { return error_registry().find_err_ident(n); }
char const *find_err_module(int n) { return error_registry().find_err_module(n); }

void print_warnerr_mess(char const *kind, int n, FILE *f) {
    message_registry const &r = error_registry();
    message_module const *m = r.module_of(n);
    bool matched = n == 0 || (m != nullptr && m->message(n % r.capacity) != nullptr);
    obri_fprintf(f, "*** %s (%s:%s)\n    %s", kind, r.find_err_module(n), r.find_err_ident(n),
                 r.find_err_mess(n));
    // The generic text says nothing about which code was raised, so the number itself is added.
    if (!matched)
        obri_fprintf(f, " %d", n);
    obri_fprintf(f, "\n");
}

void print_error_mess(int n, FILE *f) { print_warnerr_mess("Error", n, f); }
void print_warning_mess(int n, FILE *f) { print_warnerr_mess("Warning", n, f); }
