// Commands of the rendering library: linked so that its message modules are known; it has no
// commands of its own.

#include "renderkit/renderkit.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const renderkit_library("renderkit", initialize_rendering, terminate_rendering);
}  // namespace
