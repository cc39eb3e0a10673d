#pragma once
// The use-counted start and stop of the generic attribute library.

#include "kernel/kernapi/api/outcome.h"

int initialize_generic_attributes();
int terminate_generic_attributes();
outcome api_initialize_generic_attributes();
outcome api_terminate_generic_attributes();
