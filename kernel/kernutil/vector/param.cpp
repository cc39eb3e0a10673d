/*
 * Supplies the null sentinels and the printing for parameters, points, displacements and
 * directions in parameter space. Each type has its own sentinel, because a null test compares
 * addresses within one type. Printing ends in debug_dist for each value and does nothing without a
 * stream.
 */
#include "kernel/kernutil/vector/param.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"

namespace {
constinit parameter null_parameter_ref(0.0);
constinit par_pos null_par_pos_ref(0.0, 0.0);
constinit par_vec null_par_vec_ref(0.0, 0.0);
// Uses the default constructor because constinit needs a constant expression, and the normalising
// constructor is not constexpr.
constinit par_dir null_par_dir_ref;
}  // namespace

template <>
parameter &null_ref_object<parameter>() {
    return null_parameter_ref;
}
template <>
par_pos &null_ref_object<par_pos>() {
    return null_par_pos_ref;
}
template <>
par_vec &null_ref_object<par_vec>() {
    return null_par_vec_ref;
}
template <>
par_dir &null_ref_object<par_dir>() {
    return null_par_dir_ref;
}

void parameter::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_dist(value_, fp);
}

void par_pos::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    parameter(u).debug(fp);
    obri_fprintf(fp, ", ");
    parameter(v).debug(fp);
}

void par_vec::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_dist(u, fp);
    obri_fprintf(fp, ", ");
    debug_dist(v, fp);
}

void par_dir::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_dist(u, fp);
    obri_fprintf(fp, ", ");
    debug_dist(v, fp);
}
