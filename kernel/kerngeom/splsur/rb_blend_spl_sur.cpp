#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"

#include "kernel/kernutil/subtype/subtype_object.h"

rb_blend_spl_sur::~rb_blend_spl_sur() {}

int rb_blend_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int rb_blend_spl_sur::type() const { return id(); }
