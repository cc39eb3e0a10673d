/*
 * Defines the shared NULL_REF object and the sentinels behind omitted double and int arguments.
 */
#include "kernel/kernutil/vector/null_ref.h"

null_ref_t const NULL_REF{};

namespace {
constinit double null_double = 0.0;
constinit int null_int = 0;
}  // namespace

template <>
double &null_ref_object<double>() {
    return null_double;
}

template <>
int &null_ref_object<int>() {
    return null_int;
}
