/*
 * Allocates a new entity for a bare curve, chosen by the curve's type number. The switch settles
 * the types it names; only other types are looked up among the CURVE_constructor entries, which
 * join the list headed by curve_constructors as they are constructed. Type 11 goes through a
 * replaceable function pointer instead.
 */
#include "kernel/kerndata/geometry/make_curve.h"

#include <utility>

#include "kernel/kerndata/geometry/degenerate_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/undefc_ent.h"

namespace {

// Constant initialisation makes this head null before registration objects in other files are
// constructed, whatever order they load in.
constinit polyadic_function_header *curve_constructors = nullptr;
constinit curve_entity_maker intcurve_maker = nullptr;

constexpr int straight_type = 1;
constexpr int ellipse_type = 2;
constexpr int degenerate_type = 3;
constexpr int intcurve_type = 11;
constexpr int undefc_type = 21;

}  // namespace

CURVE_constructor::CURVE_constructor(int type, curve_entity_maker make)
    : monadic_function_entry(type, curve_constructors), make_(make) {}

// Returns the maker it replaces, so that a caller can put it back later.
curve_entity_maker set_intcurve_entity_maker(curve_entity_maker make) {
    return std::exchange(intcurve_maker, make);
}

CURVE *make_curve(curve const &c) {
    if (is_null_ref(c))
        return nullptr;
    switch (c.type()) {
    case straight_type:
        return new STRAIGHT(static_cast<straight const &>(c));
    case ellipse_type:
        return new ELLIPSE(static_cast<ellipse const &>(c));
    case degenerate_type:
        return new DEGENERATE(static_cast<degenerate_curve const &>(c));
    case intcurve_type:
        // Without a maker the answer is null at once; the registration list is not tried for this
        // type.
        return intcurve_maker ? intcurve_maker(c) : nullptr;
    case undefc_type:
        return new UNDEFC(static_cast<undefc const &>(c));
    default:
        break;
    }
    if (monadic_function_entry *e = find_monadic_function_entry(c.type(), curve_constructors))
        return static_cast<CURVE_constructor *>(e)->maker()(c);
    return nullptr;
}
