#include "intersct/kernbody/faceprop/facearea_calculator.h"

#include "kernel/kerngeom/surface/surface.h"

namespace {
// Lives in crossings, so that unlinking at unload reaches nothing of another library.
constinit polyadic_function_header *facearea_table = nullptr;
}  // namespace

facearea_calculator::facearea_calculator(int type, facearea_function calculator)
    : monadic_function_entry(type, facearea_table), fn(calculator) {}

facearea_function find_facearea_function(surface const &surf) {
    if (is_null_ref(surf))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(surf.type(), facearea_table);
    return e ? static_cast<facearea_calculator *>(e)->calculator() : nullptr;
}
