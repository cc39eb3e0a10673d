// The parser's prototypes, registered from this one ordered list: among keywords of equal
// length the parser takes the class registered last, so the order is behaviour.

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_list.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "kernel/kernutil/law/wire_law_data.h"

namespace {

// The operand is null because a prototype only stands for its class, so T's constructor must
// accept null. The pointer to the list entry is not kept here; the registry is emptied in
// ~law_prototype_registration.
template <class T>
void unary() {
    new law_list(new T(nullptr));
}

template <class T>
void binary() {
    new law_list(new T(nullptr, nullptr));
}

// For laws that take an operand array and its count; the prototype has no array and a count of 0.
template <class T>
void multiple() {
    new law_list(new T(nullptr, 0));
}

// The constructor fills both registries and the destructor empties them, so one static object ties
// their content to its own lifetime.
struct law_prototype_registration {
    law_prototype_registration() {
        new law_list(new pi_law());
        new law_list(new e_law());
        // Built directly because its constructor takes more than operands, which none of the three
        // helpers can pass.
        new law_list(new derivative_law(nullptr, 0, 1));
        multiple<max_law>();
        multiple<matrix_law>();
        multiple<min_law>();
        multiple<vector_law>();
        multiple<term_law>();
        multiple<domain_law>();
        multiple<dot_law>();
        multiple<cross_law>();
        multiple<log_law>();
        multiple<twist_path_law>();
        multiple<surfvec_law>();
        multiple<step_law>();
        multiple<min_rotation_law>();
        binary<plus_law>();
        binary<minus_law>();
        binary<times_law>();
        binary<division_law>();
        binary<exponent_law>();
        binary<composite_law>();
        binary<less_than_law>();
        binary<greater_than_law>();
        binary<less_than_or_equal_law>();
        binary<greater_than_or_equal_law>();
        binary<equal_law>();
        binary<not_equal_law>();
        binary<and_law>();
        unary<not_law>();
        binary<or_law>();
        unary<set_law>();
        unary<negate_law>();
        unary<natural_log_law>();
        unary<exp_law>();
        unary<sin_law>();
        unary<cos_law>();
        unary<tan_law>();
        unary<cot_law>();
        unary<sec_law>();
        unary<csc_law>();
        unary<arcsin_law>();
        unary<arccos_law>();
        unary<arctan_law>();
        unary<arccot_law>();
        unary<arcsec_law>();
        unary<arccsc_law>();
        unary<sinh_law>();
        unary<cosh_law>();
        unary<tanh_law>();
        unary<coth_law>();
        unary<sech_law>();
        unary<csch_law>();
        unary<arcsinh_law>();
        unary<arccosh_law>();
        unary<arctanh_law>();
        unary<arccoth_law>();
        unary<arcsech_law>();
        unary<arccsch_law>();
        unary<abs_law>();
        unary<sqrt_law>();
        unary<norm_law>();
        unary<frenet_law>();
        unary<surfnorm_law>();
        unary<curvature_law>();
        unary<intersect_law>();
        unary<distance_law>();
        unary<curve_law>();
        unary<surface_law>();
        unary<wire_law>();
        // These take an operand array like the group near the top, but they are registered after
        // the unary laws. Moving them up there would let a unary law win wherever the keywords
        // have equal length.
        multiple<map_law>();
        multiple<dcurve_law>();
        multiple<dwire_law>();
        multiple<dsurface_law>();
        multiple<transform_law>();
        multiple<rotate_law>();
        multiple<surfperp_law>();

        // Data items: the head of the data registry is the transform item.
        new law_data_list(new curve_law_data(nullptr, 0.0, 0.0));
        new law_data_list(new surface_law_data(nullptr, nullptr, nullptr));
        // The cast gives the null a type and so picks the constructor that takes a WIRE.
        new law_data_list(new wire_law_data(static_cast<WIRE *>(nullptr)));
        // Registered last, which makes it the head; an item added below this line would take its
        // place.
        new law_data_list(new transform_law_data(nullptr));
    }
    // Runs during static destruction, so destructors of other static objects must not count on the
    // parser still knowing its keywords.
    ~law_prototype_registration() {
        clear_law_list();
        clear_law_data_list();
    }
};

// Registration happens during static initialization, whose order between source files is not
// fixed, so initializers elsewhere must not parse law text. No other file can name anything
// defined here, so a linker taking this object from a static library has to be told to keep it.
law_prototype_registration const registration;

}  // namespace
