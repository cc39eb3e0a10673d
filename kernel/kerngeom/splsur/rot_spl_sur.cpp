#include "kernel/kerngeom/splsur/rot_spl_sur.h"

#include "kernel/kernutil/subtype/subtype_object.h"

rot_spl_sur::~rot_spl_sur() {}

int rot_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int rot_spl_sur::type() const { return id(); }
