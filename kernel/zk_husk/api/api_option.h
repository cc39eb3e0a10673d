#pragma once
// Setting an option by name. API_FAILED for a name no option answers to, and for a value of
// another kind than the option's (the option is then left as it was).

#include "kernel/kernapi/api/outcome.h"

outcome api_set_int_option(char const *name, int value);
outcome api_set_dbl_option(char const *name, double value);
outcome api_set_str_option(char const *name, char const *value);
