#pragma once
// extension_info: what an extension of a curve, or of one parameter direction of a surface,
// achieved. A status is 0 when that end of the range now reaches the requested bound (or never
// had to move) and 1 when it does not (closed or periodic direction, blocked end, no extender,
// or the geometry cannot be carried so far). The discontinuities are those that the extension
// created, normally of order 2 where the new part joins the old one.
//
// Both statuses start at 0, so that an extender that does not write one still leaves a defined
// answer.
//
// Callers that want no report pass NULL_REF; extenders test is_null_ref before writing.

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kernutil/vector/null_ref.h"

class int_cur;

class extension_info {
    int low_status;
    int high_status;
    discontinuity_info disc;

public:
    extension_info() : low_status(0), high_status(0), disc() {}
    extension_info(extension_info const &other) = default;
    extension_info &operator=(extension_info const &other) = default;
    ~extension_info() = default;

    int start_status() const { return low_status; }
    int end_status() const { return high_status; }
    void set_start_status(int s) { low_status = s; }
    void set_end_status(int s) { high_status = s; }
    void set_statuses(int s) { low_status = high_status = s; }

    discontinuity_info &discontinuities() { return disc; }
    discontinuity_info const &discontinuities() const { return disc; }
};

// The sentinel passed as NULL_REF for an omitted record.
template <>
extension_info &null_ref_object<extension_info>();

// The sentinel of an omitted procedural curve definition: a definition of no kind (type 0).
template <>
int_cur &null_ref_object<int_cur>();
