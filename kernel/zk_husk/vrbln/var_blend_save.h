#pragma once
// The saved form of the variable-radius blends: the load-time registrations of the class and
// the names of the closures of the older record.

#include "kernel/kernutil/heap/enum_table.h"

// Called by initialize_kernel so that the registrations below are linked.
void var_blend_spl_sur_anchor();

// 0 "open", 1 "closed", 2 "periodic", 3 "unset"; a name not in it reads as -9999.
extern enum_table const closed_forms_table;
