#pragma once
// make_curve: the curve entity for a bare curve. Types the core knows are made directly;
// other subsystems add their own through CURVE_constructor registrations made at load.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kernutil/registry/polyadic_function.h"

typedef CURVE *(*curve_entity_maker)(curve const &);

// A registration of the maker of entities for curves of one type; a static object.
class CURVE_constructor : public monadic_function_entry {
    curve_entity_maker make_;

public:
    CURVE_constructor(int type, curve_entity_maker make);
    curve_entity_maker maker() const { return make_; }
};

// A new entity with use count 0 holding a copy of c; null for a null c or an unknown type.
CURVE *make_curve(curve const &c);

// Hook for the intersection-curve entity until it is built here: the maker for type 11.
curve_entity_maker set_intcurve_entity_maker(curve_entity_maker make);
