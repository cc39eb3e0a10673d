#pragma once
// The core library's side of nurbkit's host table: nurbkit's message module and the option
// "check_output" live here, and the table is filled at load.

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"

// Messages of nurbkit ("outside/nurbkit"), in the order of nurbkit_error.
extern message_module outside_nurbkit_errmod;
// Print the findings of the B-spline checks (off by default).
extern option_header check_output_option;
