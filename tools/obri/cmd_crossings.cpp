// Commands of the crossings library. The library registers its options and modules at load,
// so the core library's "options" command lists them once it is linked; the library's own
// commands join here as its solvers land.

#include "intersct/crossings.h"
#include "tools/obri/obri_command.h"

namespace {
// Keeps the library a dependency of the program even before it has commands of its own.
[[maybe_unused]] int (*const crossings_start)() = initialize_intersectors;
}  // namespace
