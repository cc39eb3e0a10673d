// Commands of the generic attribute library: linked so that the files the program reads may
// hold its attributes; it has no commands of its own.

#include "genattr/genattr.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const genattr_library("genattr", initialize_generic_attributes, terminate_generic_attributes);
}  // namespace
