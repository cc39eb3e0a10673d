/*
 * Finds the function that rebuilds a saved surface, by name or by number, and runs it. Static
 * entries link themselves into one list as they are constructed; restore_surface reads the key
 * from the save data and the matching dispatch walks the list. A kind can be restored only while
 * its entry is linked.
 */
#include "kernel/kerngeom/surface/restore_su_def.h"

#include <string.h>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"

// Has to be null before dynamic initialisation starts: entries in other files may be constructed
// first, and a later run-time initialiser here would drop them.
constinit restore_su_def *surface_restore_list = nullptr;

namespace {

// A saved null surface reads nothing.
surface *restore_null_surface() { return nullptr; }

restore_su_def null_surface_def(-1, "null_surface", restore_null_surface);

constexpr int name_size = 256;

}  // namespace

restore_su_def::restore_su_def(int type_number, char const *saved_name, surface *(*fn)())
    : next(surface_restore_list), type(type_number), name(saved_name), restore_fn(fn) {
    surface_restore_list = this;
}

restore_su_def::~restore_su_def() {
    // link addresses the pointer that leads to each entry, so unlinking the head needs no special
    // case.
    for (restore_su_def **link = &surface_restore_list; *link; link = &(*link)->next)
        if (*link == this) {
            *link = next;
            break;
        }
}

surface *dispatch_restore_su(char const *name) {
    if (name != nullptr)
        for (restore_su_def *d = surface_restore_list; d; d = d->next)
            if (d->name && strcmp(d->name, name) == 0)
                return d->restore_fn ? d->restore_fn() : nullptr;
    sys_error(UNIMPLEMENTED_SURFACE);
    return nullptr;
}

surface *dispatch_restore_su(int type) {
    for (restore_su_def *d = surface_restore_list; d; d = d->next)
        if (d->type == type)
            return d->restore_fn ? d->restore_fn() : nullptr;
    sys_error(UNIMPLEMENTED_SURFACE);
    return nullptr;
}

surface *restore_surface() {
    if (restore_version_number >= 103) {
        char name[name_size];
        name[0] = 0;
        read_id(name, name_size);
        return dispatch_restore_su(name);
    }
    return dispatch_restore_su(read_int());
}
