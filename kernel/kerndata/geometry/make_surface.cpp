/*
 * Allocates a new entity for a bare surface, chosen by the surface's type number. Four types are
 * built directly, types 10 and 20 go through function pointers that their entities' files fill at
 * load, and only the remaining types are looked up among the SURFACE_constructor entries.
 */
#include "kernel/kerndata/geometry/make_surface.h"

#include <utility>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"

namespace {

// These three are constant-initialised, so a maker or registration installed while other files
// load cannot be wiped by a later initialisation here.
constinit polyadic_function_header *surface_constructors = nullptr;
constinit surface_entity_maker spline_maker = nullptr;
constinit surface_entity_maker stripc_maker = nullptr;

constexpr int plane_type = 1;
constexpr int cone_type = 2;
constexpr int sphere_type = 3;
constexpr int torus_type = 4;
constexpr int spline_type = 10;
constexpr int stripc_type = 20;

}  // namespace

SURFACE_constructor::SURFACE_constructor(int type, surface_entity_maker make)
    : monadic_function_entry(type, surface_constructors), make_(make) {}

surface_entity_maker set_spline_entity_maker(surface_entity_maker make) {
    return std::exchange(spline_maker, make);
}

surface_entity_maker set_stripc_entity_maker(surface_entity_maker make) {
    return std::exchange(stripc_maker, make);
}

// Looks in the registration list only, not at the switch or the hooks: a type that make_surface
// builds directly still gives null here unless someone has also registered it.
surface_entity_maker registered_surface_maker(int type) {
    monadic_function_entry *e = find_monadic_function_entry(type, surface_constructors);
    return e ? static_cast<SURFACE_constructor *>(e)->maker() : nullptr;
}

SURFACE *make_surface(surface const &s) {
    if (is_null_ref(s))
        return nullptr;
    switch (s.type()) {
    case plane_type:
        return new PLANE(static_cast<plane const &>(s));
    case cone_type:
        return new CONE(static_cast<cone const &>(s));
    case sphere_type:
        return new SPHERE(static_cast<sphere const &>(s));
    case torus_type:
        return new TORUS(static_cast<torus const &>(s));
    case spline_type:
        // Null until a maker is set; the registration list is not consulted for type 10.
        return spline_maker ? spline_maker(s) : nullptr;
    case stripc_type:
        // The switch owns this type: a registration for it is never used.
        return stripc_maker ? stripc_maker(s) : nullptr;
    default:
        break;
    }
    if (monadic_function_entry *e = find_monadic_function_entry(s.type(), surface_constructors))
        return static_cast<SURFACE_constructor *>(e)->maker()(s);
    return nullptr;
}
