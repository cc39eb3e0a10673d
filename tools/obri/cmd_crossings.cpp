// Commands of the crossings library. The library registers its options and modules at load,
// so the core library's "options" command lists them once it is linked; the library's own
// commands join here as its solvers land.

#include "intersct/crossings.h"
#include "tools/obri/obri_command.h"

namespace {
// Started and stopped around every command (and kept a dependency of the program before it
// has commands of its own).
obri_library const crossings_library("crossings", initialize_intersectors, terminate_intersectors);
}  // namespace
