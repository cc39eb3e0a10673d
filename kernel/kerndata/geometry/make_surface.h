#pragma once
// make_surface: the surface entity for a bare surface. Types the core knows are made
// directly; other subsystems add their own through SURFACE_constructor registrations.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kernutil/registry/polyadic_function.h"

typedef SURFACE *(*surface_entity_maker)(surface const &);

// A registration of the maker of entities for surfaces of one type; a static object.
class SURFACE_constructor : public monadic_function_entry {
    surface_entity_maker make_;

public:
    SURFACE_constructor(int type, surface_entity_maker make);
    surface_entity_maker maker() const { return make_; }
};

// The maker registered for a surface type, null when none is.
surface_entity_maker registered_surface_maker(int type);

// A new entity with use count 0 holding a copy of s; null for a null s or an unknown type.
SURFACE *make_surface(surface const &s);

// Hooks for the spline (type 10) and strip (type 20) entities until they are built here.
surface_entity_maker set_spline_entity_maker(surface_entity_maker make);
surface_entity_maker set_stripc_entity_maker(surface_entity_maker make);
