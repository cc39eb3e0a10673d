#include "kernel/kerngeom/splsur/tube_spl_sur.h"

#include "kernel/kernutil/subtype/subtype_object.h"

tube_spl_sur::~tube_spl_sur() {}

int tube_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int tube_spl_sur::type() const { return id(); }
