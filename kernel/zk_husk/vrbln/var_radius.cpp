#include "kernel/zk_husk/vrbln/var_radius.h"

#include <string.h>

#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"

var_radius::~var_radius() {}

namespace {
// Constant-initialised head: a registration running first finds it ready.
var_radius_restore_def *registry_head = nullptr;
int registered_forms = 0;
}  // namespace

var_radius_restore_def::var_radius_restore_def(char const *name, var_radius_restore_fn fn, int &form)
    : name_(name), fn_(fn), next_(registry_head) {
    registry_head = this;
    form = registered_forms++;
}

var_radius_restore_def::~var_radius_restore_def() {
    for (var_radius_restore_def **p = &registry_head; *p != nullptr; p = &(*p)->next_)
        if (*p == this) {
            *p = next_;
            break;
        }
}

var_radius_restore_fn var_radius_restore_def::find(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (var_radius_restore_def const *d = registry_head; d != nullptr; d = d->next_)
        if (strcmp(d->name_, name) == 0)
            return d->fn_;
    return nullptr;
}

var_radius *restore_radius() {
    char name[257];
    if (restore_version_number >= 200) {
        read_id(name, sizeof name);
    } else {
        int const n = read_int();
        if (n != 0 && n != 1)
            return nullptr;
        strcpy(name, n == 0 ? "two_ends" : "functional");
    }
    var_radius_restore_fn fn = var_radius_restore_def::find(name);
    if (fn == nullptr)
        sys_error(UNIMPLEMENTED_SURFACE);
    return fn();
}
