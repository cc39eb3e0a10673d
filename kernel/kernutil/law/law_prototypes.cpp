// The parser's prototypes, registered from this one ordered list: among keywords of equal
// length the parser takes the class registered last, so the order is behaviour.

#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_list.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "kernel/kernutil/law/transform_law_data.h"

namespace {

template <class T>
void unary() {
    new law_list(new T(nullptr));
}

template <class T>
void binary() {
    new law_list(new T(nullptr, nullptr));
}

template <class T>
void multiple() {
    new law_list(new T(nullptr, 0));
}

struct law_prototype_registration {
    law_prototype_registration() {
        new law_list(new pi_law());
        new law_list(new e_law());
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
        // twist_path_law "TWIST", surfvec_law "SURFVEC", step_law "STEP",
        // min_rotation_law "MINROT": path and frame laws register here.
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
        // norm_law "NORM", frenet_law "FRENET", surfnorm_law "SURFNORM", curvature_law "CURC",
        // intersect_law "CURI", distance_law "CURD", curve_law "CUR", surface_law "SURF",
        // wire_law "WIRE", map_law "MAP", dcurve_law "DCUR", dwire_law "DWIRE",
        // dsurface_law "DSURF", transform_law "TRANS", rotate_law "ROTATE",
        // surfperp_law "SURFPERP": geometric laws register here.

        // Data items, in this order: curve "EDGE", surface "SURF" and wire "WIRE" items
        // register here with the geometric items, then the transform.
        new law_data_list(new transform_law_data(nullptr));
    }
    ~law_prototype_registration() {
        clear_law_list();
        clear_law_data_list();
    }
};

law_prototype_registration const registration;

}  // namespace
