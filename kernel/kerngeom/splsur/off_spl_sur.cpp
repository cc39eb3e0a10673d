/*
 * Keeps a private copy of the progenitor surface in step with the approximation: it is copied,
 * transformed and deleted together with the object.
 */
#include "kernel/kerngeom/splsur/off_spl_sur.h"

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/subtype/subtype_object.h"

off_spl_sur::off_spl_sur(surface const &prog) : progenitor(is_null_ref(prog) ? nullptr : prog.make_copy()) {}

// A deep copy, because each object deletes its own progenitor; a null one stays null.
off_spl_sur::off_spl_sur(off_spl_sur const &other)
    : spl_sur(other), progenitor(other.progenitor ? other.progenitor->make_copy() : nullptr) {}

off_spl_sur::~off_spl_sur() { delete progenitor; }

surface const &off_spl_sur::get_progenitor() const {
    if (progenitor == nullptr)
        return null_ref_object<surface>();
    return *progenitor;
}

int off_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int off_spl_sur::type() const { return id(); }

void off_spl_sur::operator*=(transf const &t) {
    spl_sur::operator*=(t);
    if (progenitor)
        *progenitor *= t;
}
