#include "intersct/kernbody/massprop/massprop_calculator.h"

#include "kernel/kerngeom/surface/surface.h"

namespace {
// Lives in crossings, so that unlinking at unload reaches nothing of another library.
constinit polyadic_function_header *massprop_table = nullptr;
}  // namespace

massprop_calculator::massprop_calculator(int type, massprop_function routine)
    : monadic_function_entry(type, massprop_table), fn(routine) {}

massprop_function find_massprop_function(surface const &surf) {
    if (is_null_ref(surf))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(surf.type(), massprop_table);
    return e ? static_cast<massprop_calculator *>(e)->routine() : nullptr;
}
