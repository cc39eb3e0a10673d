// Commands of the faceter. Linking it makes its records (the faces' mesh attributes) restore
// as themselves; it has no commands of its own yet.

#include "outside/tesskit/tesskit.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const tesskit_library("tesskit", initialize_faceter, terminate_faceter);
}  // namespace
