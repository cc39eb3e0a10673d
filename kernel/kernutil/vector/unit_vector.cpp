#include "kernel/kernutil/vector/unit_vector.h"

// The named unit vectors hold exactly what the normalising constructor makes of their
// components ((1, 0, 0) normalises to itself, (0, 0, 0) to the null unit vector), and are
// constant-initialised so that every static initialiser of any library can read them.
struct unit_vector_constants {
    static constexpr unit_vector make(double x, double y, double z) {
        return unit_vector(unit_vector::as_given{}, x, y, z);
    }
};

constinit unit_vector const x_axis = unit_vector_constants::make(1.0, 0.0, 0.0);
constinit unit_vector const y_axis = unit_vector_constants::make(0.0, 1.0, 0.0);
constinit unit_vector const z_axis = unit_vector_constants::make(0.0, 0.0, 1.0);
constinit unit_vector const null_unitvec = unit_vector_constants::make(0.0, 0.0, 0.0);

namespace {
constinit unit_vector null_unit_vector_ref = unit_vector_constants::make(0.0, 0.0, 0.0);
}  // namespace

template <>
unit_vector &null_ref_object<unit_vector>() {
    return null_unit_vector_ref;
}
