/*
 * Keeps the registered curve kinds on one linked list and turns the kind read from a save file
 * into a call of that kind's restore function. Constructing an entry links it in and destroying it
 * takes it out; restore_curve reads a name or a number and hands it to the matching dispatch.
 */
#include "kernel/kerngeom/curve/restore_cu_def.h"

#include <string.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace {

// Constant-initialised, so a registration running before this file's initialisers finds it.
constinit restore_cu_def *restore_cu_head = nullptr;

// Gives null without an error, so a saved null curve reads back as null.
curve *restore_null_curve() { return nullptr; }

restore_cu_def null_curve_def(-1, "null_curve", restore_null_curve);

constexpr int name_size = 256;

}  // namespace

restore_cu_def::restore_cu_def(int type, char const *saved_name, curve *(*fn)())
    : next(restore_cu_head), type_number(type), name(saved_name), restore_fn(fn) {
    restore_cu_head = this;
}

restore_cu_def::~restore_cu_def() {
    // Walking the links themselves lets the head be unlinked like any other entry.
    for (restore_cu_def **link = &restore_cu_head; *link; link = &(*link)->next)
        if (*link == this) {
            *link = next;
            break;
        }
}

restore_cu_def *restore_cu_list() { return restore_cu_head; }

// A null or empty name raises like an unmatched one; a matched entry without a restore function
// quietly gives null.
curve *dispatch_restore_cu(char const *name) {
    if (name != nullptr && name[0] != 0)
        for (restore_cu_def *d = restore_cu_head; d; d = d->next)
            if (d->name && strcmp(d->name, name) == 0)
                return d->restore_fn ? d->restore_fn() : nullptr;
    sys_error(UNIMPLEMENTED_CURVE);
    return nullptr;
}

curve *dispatch_restore_cu(int type) {
    for (restore_cu_def *d = restore_cu_head; d; d = d->next)
        if (d->type_number == type)
            return d->restore_fn ? d->restore_fn() : nullptr;
    sys_error(UNIMPLEMENTED_CURVE);
    return nullptr;
}

curve *restore_curve() {
    if (restore_version_number >= 103) {
        char name[name_size];
        name[0] = 0;
        read_id(name, name_size);
        return dispatch_restore_cu(name);
    }
    return dispatch_restore_cu(read_int());
}
