#include "kernel/kerngeom/splsur/sum_spl_sur.h"

#include "kernel/kernutil/subtype/subtype_object.h"

sum_spl_sur::~sum_spl_sur() {}

int sum_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int sum_spl_sur::type() const { return id(); }
