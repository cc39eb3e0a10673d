#pragma once
// The four registries of extenders, keyed by the type code of a surface or a curve, or by the
// subtype id of a procedural spline-surface or intersection-curve definition (numbered at first
// use, so a registration asks the kind for its id while it registers).
//
// An extender changes the geometry in place so that its range grows towards the request and
// returns the whole new range; it writes the statuses of each record that is not NULL_REF.
// The flag passes unchanged into every nested extension.
//
// Registrations are static objects of the unit that holds the extender; they link at load and
// unlink at unload (the entry's destructor touches only its own registry and never raises).
// The entry registered last for a key is found first.

#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kernutil/registry/polyadic_function.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"

class surface;
class spl_sur;
class int_cur;
class curve;

typedef par_box (*surface_extender)(surface &sf, par_box const &request, int flag, extension_info &u_ext,
                                    extension_info &v_ext);
typedef par_box (*splsur_extender)(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                                   extension_info &v_ext);
typedef interval (*intcur_extender)(int_cur &def, interval const &request, int flag, extension_info &ext);
typedef interval (*curve_extender)(curve &cu, interval const &request, int flag, extension_info &ext);

// Keyed by surface::type.
class surface_extend_calculator : public monadic_function_entry {
    surface_extender fn;

public:
    surface_extend_calculator(int type, surface_extender extender);
    surface_extender extender() const { return fn; }
};

// Keyed by the definition kind's id.
class splsur_extend_calculator : public monadic_function_entry {
    splsur_extender fn;

public:
    splsur_extend_calculator(int id, splsur_extender extender);
    splsur_extender extender() const { return fn; }
};

// Keyed by the definition kind's id.
class intcur_extend_calculator : public monadic_function_entry {
    intcur_extender fn;

public:
    intcur_extend_calculator(int id, intcur_extender extender);
    intcur_extender extender() const { return fn; }
};

// Keyed by curve::type.
class curve_extend_calculator : public monadic_function_entry {
    curve_extender fn;

public:
    curve_extend_calculator(int type, curve_extender extender);
    curve_extender extender() const { return fn; }
};

// The extender registered for the object's type code or subtype id; null when none is, and
// for NULL_REF without a lookup.
surface_extender find_surface_extend_function(surface const &sf);
splsur_extender find_splsur_extend_function(spl_sur const &def);
intcur_extender find_intcur_extend_function(int_cur const &def);
curve_extender find_curve_extend_function(curve const &cu);
