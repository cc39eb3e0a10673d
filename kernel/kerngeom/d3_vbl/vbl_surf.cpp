#include "kernel/kerngeom/d3_vbl/vbl_surf.h"

#include "kernel/kernutil/subtype/subtype_object.h"

VBL_SURF::~VBL_SURF() {}

int VBL_SURF::id() {
    static int const number = assign_subtype_number();
    return number;
}

int VBL_SURF::type() const { return id(); }

VBL_OFFSURF::~VBL_OFFSURF() {}

int VBL_OFFSURF::id() {
    static int const number = assign_subtype_number();
    return number;
}

int VBL_OFFSURF::type() const { return id(); }
