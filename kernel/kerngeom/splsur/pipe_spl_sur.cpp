#include "kernel/kerngeom/splsur/pipe_spl_sur.h"

#include "kernel/kernutil/subtype/subtype_object.h"

pipe_spl_sur::~pipe_spl_sur() {}

int pipe_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int pipe_spl_sur::type() const { return id(); }
