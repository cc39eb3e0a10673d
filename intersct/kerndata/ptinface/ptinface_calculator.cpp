#include "intersct/kerndata/ptinface/ptinface_calculator.h"

#include "kernel/kerngeom/surface/surface.h"

namespace {
// Lives in crossings, so that unlinking at unload reaches nothing of another library.
constinit polyadic_function_header *ptinface_table = nullptr;
}  // namespace

ptinface_calculator::ptinface_calculator(int type, ptinface_function routine)
    : monadic_function_entry(type, ptinface_table), fn(routine) {}

ptinface_function find_ptinface_function(surface const &surf) {
    if (is_null_ref(surf))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(surf.type(), ptinface_table);
    return e ? static_cast<ptinface_calculator *>(e)->routine() : nullptr;
}
